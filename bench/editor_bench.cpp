// The world editor's walk view, one frame at 1280 x 720 over a plant of
// about 10,000 lit triangles (a hall of process-area tanks on a ground), on
// the OpenGL back end on Mesa. Run under Xvfb with room for two windows one
// above the other (xvfb-run -a -s "-screen 0 1920x1600x24"). Two settings,
// each against its bound in the same run:
//   on screen (the wx window host): the walk view's frame, presented into its
//   window, against the engine view alone drawing the same scene from the
//   same place into a bare wxGLCanvas;
//   off screen (EGL, no window host): the same walk view against a plain GL
//   3.3 program drawing the same vertex buffers, batch by batch, with the
//   same lights (the view's first default light and each shape's own list).
// And the time from StartEngine to the walk view's first frame, the plant's
// meshes included.
#include "gl_peer.h"

#include <benchmark/benchmark.h>

#include "engine/gfx/node_modifier.h"
#include "engine/render/engine_start.h"
#include "engine/render/gfx_view.h"
#include "engine/render/gl/gfx_gl.h"
#include "engine/render/gl/gl_api.h"
#include "engine/render/gl/gl_device.h"
#include "engine/render/gl/vertex_stream_gl.h"
#include "engine/render/gl/view_gl.h"
#include "engine/render/gl/wx_window_host.h"
#include "engine/render/gl/gl_window_host.h"
#include "engine/render/testing/wx_test_program.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/object_material.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/scene_nodes.h"
#include "sceneeditor/walk_window.h"
#include "simulation/objects/process_area.h"
#include "simulation/objects/type_names.h"
#include "simulation/runtime/executive.h"
#include "world/editor/avi_player.h"
#include "world/editor/editor_host.h"
#include "world/editor/walk_view.h"
#include "world/meshgen/floor_ceiling.h"
#include "world/model/polygon.h"
#include "world/model/portal_ground.h"
#include "world/model/portal_process_area.h"
#include "world/model/shape_handle.h"
#include "world/editor/tests/avi_fixture.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/image.h>
#include <wx/mediactrl.h>
#include <wx/panel.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// --- Editing in the sample plant (first, each with its own engine on the
// dummy renderer, torn down before the walk views start theirs):
//   a pick: the ray from the pointer of the sample's perspective view to the
//   face under it on the pump house's ground floor, against a plain loop
//   testing the same ray against the same triangles, taken from the same
//   meshes into world space once before the timing;
//   a Scale drag step on a poly object of about 5,000 triangles (the resize
//   through the shape's own operations and its mesh rebuild) against
//   rebuilding the same mesh alone.
#include "app/shape_records.h"
#include "core/math/plane.h"
#include "engine/scene/material_image.h"
#include "engine/scene/material_library.h"
#include "engine/scene/variable_list.h"
#include "engine/scene/vertex_formats.h"
#include "engine/scene/vertex_stream.h"
#include "samples/plant_scene.h"
#include "world/editor/controllers_tabs.h"
#include "world/editor/primitives.h"
#include "world/model/portal_poly_object.h"

namespace {

using namespace tarvik;

// The editor's engine on the dummy renderer with the sample plant built.
struct EditingPlant {
    bool ready = false;
    bool Enter()
    {
        SimulationExecutive& executive = GetSimulationExecutive();
        executive.system.BuildTypeLibrary();
        EnsureImageHandlers();
        InstallMaterialLibrary();
        InstallObjectMaterials();
        InstallSceneVariables();
        InstallShapeRecords();
        ready = TheEditorHost.StartEngine(2) && BuildSamplePlantScene(executive);
        if (ready)
            PrepareSamplePlantScene(executive.system);
        return ready;
    }
    ~EditingPlant()
    {
        GetSimulationExecutive().system.Clear();
        TheSceneEngine.ClearScene();
        TheMaterialContainer.Clear();
        TheEditorHost.StopEngine();
    }
};

// The world triangles of the shape's two meshes, three corners each.
std::vector<Vec3> WorldTriangles(const PortalShape& shape)
{
    std::vector<Vec3> out;
    for (const SceneNodeTriMesh* node : {shape.InteriorMesh(), shape.ExteriorMesh()}) {
        if (!node || node->primitiveKind != 1)
            continue;
        const auto stream = node->GetStreams().find(0);
        const VertexInfo* info = VertexInfoForFVF(node->GetVertexFormat());
        if (stream == node->GetStreams().end() || !info)
            continue;
        const auto* bytes = static_cast<const unsigned char*>(stream->second->LockVertices());
        for (uint32_t i = 0; bytes && i + 2 < node->GetVertexCount(); ++i) {
            Vec3 p;
            std::memcpy(&p, bytes + static_cast<size_t>(i) * info->size + info->position, sizeof p);
            out.push_back(TransformCoord(p, node->matrix));
        }
        stream->second->UnlockVertices();
        out.resize(out.size() / 3 * 3);
    }
    return out;
}

void BM_PickFaceAgainstPlainTriangleLoop(benchmark::State& state)
{
    EditingPlant plant;
    auto* floor = plant.Enter() ? dynamic_cast<PolygonalPortalShape*>(
                                      SamplePlantShape(GetSimulationExecutive().system, SamplePlantSceneNames::GroundFloor))
                                : nullptr;
    if (!floor) {
        state.SkipWithError("the sample plant's ground floor was not built");
        return;
    }
    // The perspective view's pointer: from an eye above and before the
    // house, through the ground floor's centre; the first face it meets
    // there is the floor's ceiling, seen from above.
    const Vec3 target = floor->GetWorldCenter();
    const Vec3 eye = target + Vec3(-2500.0f, 1800.0f, -3000.0f);
    const Vec3 from = eye, to = eye + (target - eye) * 4.0f;
    const std::vector<Vec3> triangles = WorldTriangles(*floor);
    FacePick pick;
    if (!PickFace(*floor, from, to, pick)) {
        state.SkipWithError("the ray meets no face");
        return;
    }
    double pickSeconds = 0.0, loopSeconds = 0.0;
    int64_t faces = 0;
    float nearest = 0.0f;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        FacePick hit;
        PickFace(*floor, from, to, hit);
        benchmark::DoNotOptimize(hit);
        const auto t1 = std::chrono::steady_clock::now();
        float best = 2.0f;
        for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
            float t = 0.0f;
            if (IntersectLineTriangle(triangles[i], triangles[i + 1], triangles[i + 2], from, to, nullptr, &t) &&
                t >= 0.0f && t < best)
                best = t;
        }
        benchmark::DoNotOptimize(best);
        const auto t2 = std::chrono::steady_clock::now();
        faces += hit.face;
        nearest = best;
        pickSeconds += std::chrono::duration<double>(t1 - t0).count();
        loopSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    benchmark::DoNotOptimize(faces);
    const double n = static_cast<double>(state.iterations());
    state.counters["pick_us"] = pickSeconds * 1e6 / n;
    state.counters["bound_us"] = loopSeconds * 1e6 / n;
    state.counters["ratio"] = pickSeconds / loopSeconds;
    state.counters["triangles"] = static_cast<double>(triangles.size() / 3);
    state.counters["face"] = pick.face;
    state.counters["same_hit"] = std::fabs(nearest - pick.t) < 1e-4f ? 1.0 : 0.0;
}
BENCHMARK(BM_PickFaceAgainstPlainTriangleLoop)->Unit(benchmark::kMicrosecond)->UseManualTime()->MinTime(2.0);

void BM_ScaleDragStepAgainstMeshRebuild(benchmark::State& state)
{
    EditingPlant plant;
    if (!plant.Enter()) {
        state.SkipWithError("no engine");
        return;
    }
    ShapeContext context;
    context.parentSlot = TheSceneEngine.GetWorldRoot();
    PortalPolyObject object(context);
    // 64 sides and 40 rings: the skin's 64 x 39 quads, tessellated, and the
    // two caps make about 5,000 triangles.
    ApplyPrimitive(object, MakeCylinderRings(64, 40, 300.0f, 900.0f));
    object.SetTesselationU(0);
    object.Refresh();
    object.SetNodeTransforms(false);
    const int triangles = static_cast<int>(WorldTriangles(object).size() / 3);
    double dragSeconds = 0.0, rebuildSeconds = 0.0;
    bool grow = true;
    for (auto _ : state) {
        // One pixel of a drag to the right, then one back.
        const float factor = std::exp2((grow ? 1.0f : -1.0f) / ScaleDragPixelsPerDoubling);
        grow = !grow;
        const auto t0 = std::chrono::steady_clock::now();
        ResizeShape(object, object.GetMaxWidth() * factor, object.GetMaxDepth() * factor, 0.0f);
        const auto t1 = std::chrono::steady_clock::now();
        object.Refresh();
        const auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(object.ExteriorMesh()->GetVertexCount());
        dragSeconds += std::chrono::duration<double>(t1 - t0).count();
        rebuildSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["drag_ms"] = dragSeconds * 1e3 / n;
    state.counters["bound_ms"] = rebuildSeconds * 1e3 / n;
    state.counters["ratio"] = dragSeconds / rebuildSeconds;
    state.counters["triangles"] = triangles;
}
BENCHMARK(BM_ScaleDragStepAgainstMeshRebuild)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

} // namespace

namespace {

using namespace tarvik;
using namespace tarvik::gl;

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr int TankRows = 2;
constexpr int TankSides = 8;

void Settle()
{
    testing::SettleEvents();
}

// A ring of `sides` corners around (x, z) at height y.
void Ring(PolygonalPortalShape* shape, float x, float z, float radius, int sides, float y)
{
    OnePolygon ring(shape);
    ring.MakeSquare(1.0f, y);
    ring.vertices.resize(static_cast<size_t>(sides), ring.vertices.front());
    for (int i = 0; i < sides; ++i) {
        // Clockwise from above, as the square's corners run.
        const float a = -6.283f * static_cast<float>(i) / static_cast<float>(sides);
        ring.vertices[static_cast<size_t>(i)].position = Vec3(x + radius * std::cos(a), y, z + radius * std::sin(a));
    }
    shape->polygons.push_back(ring);
}

void Square(PolygonalPortalShape* shape, float size, float y)
{
    OnePolygon ring(shape);
    ring.MakeSquare(size, y);
    shape->polygons.push_back(ring);
}

int Triangles(const PortalShape& shape)
{
    int n = 0;
    for (const SceneNodeTriMesh* node : {shape.InteriorMesh(), shape.ExteriorMesh()})
        if (node && node->primitiveKind == 1)
            n += static_cast<int>(node->GetVertexCount() / 3);
    return n;
}

// The plant: a ground, a hall of 6000 x 6000 and 600 high, and 81 tanks of
// 24 sides inside it, each its own process-area shape with floor, roof and
// walls seen from inside and out, every shape lit by its own lights.
struct Plant {
    Plant()
    {
        SimulationExecutive& executive = GetSimulationExecutive();
        executive.system.BuildTypeLibrary();
        EngineSlot* root = TheSceneEngine.GetWorldRoot();
        ShapeContext groundContext;
        groundContext.parentSlot = root;
        ground = std::make_unique<PortalGround>(groundContext, 12000.0f, 12000.0f, true);
        ground->MakeDefaultLights();
        ground->Refresh();
        shapes.push_back(ground.get());

        hallObject = static_cast<ProcessArea*>(executive.system.Add(kTypeProcessArea, true));
        ShapeContext hallContext;
        hallContext.parentSlot = root;
        hallContext.simObject = hallObject;
        auto hall = std::make_unique<PortalProcessArea>(hallContext, true);
        Square(hall.get(), 6000.0f, 0.0f);
        Square(hall.get(), 6000.0f, 600.0f);
        hall->SyncFaceTextures();
        hall->MakeDefaultLights();
        hall->Refresh();
        hallShape = hall.get();
        shapes.push_back(hall.get());
        hallObject->drawing.shape3D = std::make_unique<ShapeHandle>(std::move(hall));

        for (int row = 0; row < TankRows; ++row)
            for (int column = 0; column < TankRows; ++column) {
                ShapeContext context;
                context.parentSlot = hallShape->GetSlot();
                auto tank = std::make_unique<PortalProcessArea>(context, true);
                const float x = -500.0f + 500.0f * static_cast<float>(column);
                const float z = -600.0f + 500.0f * static_cast<float>(row);
                Ring(tank.get(), x, z, 90.0f, TankSides, 0.0f);
                Ring(tank.get(), x, z, 90.0f, TankSides, 250.0f);
                tank->SyncFaceTextures();
                tank->MakeDefaultLights();
                tank->Refresh();
                shapes.push_back(tank.get());
                tanks.push_back(std::move(tank));
            }
        for (const PortalShape* shape : shapes)
            triangles += Triangles(*shape);

    }
    ~Plant()
    {
        tanks.clear();
        GetSimulationExecutive().system.Clear();
        ground.reset();
        DestroyMeshGenerators();
    }

    // From the hall's front wall, looking over the tanks.
    Location3D Start() const
    {
        Location3D at;
        at.area_id = hallObject->id;
        at.y = 250.0f;
        at.z = -1500.0f;
        at.rotation_x = 0.25f; // a little down
        return at;
    }

    std::unique_ptr<PortalGround> ground;
    ProcessArea* hallObject = nullptr;
    PortalShape* hallShape = nullptr;
    std::vector<std::unique_ptr<PortalProcessArea>> tanks;
    std::vector<PortalShape*> shapes;
    int triangles = 0;
};

enum class Mode { None, OnScreen, OffScreen };

struct Setup {
    Mode mode = Mode::None;
    std::unique_ptr<WxWindowHost> host;
    std::unique_ptr<Plant> plant;
    wxFrame* bareFrame = nullptr;
    GFXView* bareView = nullptr;
    bool ready = false;

    void TearDown()
    {
        if (TheEditorHost.walkWindow)
            TheEditorHost.EndWalkView();
        Settle();
        if (bareView && TheObjectFactory && TheObjectFactory->GetOwner())
            TheObjectFactory->GetOwner()->DestroyView(bareView);
        bareView = nullptr;
        if (bareFrame)
            bareFrame->Destroy();
        bareFrame = nullptr;
        Settle();
        plant.reset();
        StopEngine();
        DeleteNodeModifiers();
        SetGLWindowHost(nullptr);
        host.reset();
        mode = Mode::None;
        ready = false;
    }

    bool OpenWalkView()
    {
        if (!TheEditorHost.StartWalkView(true, plant->Start(), nullptr, wxPoint(0, 0), wxSize(Width, Height)))
            return false;
        Settle();
        wxWalkWnd* window = TheEditorHost.walkWindow;
        // The window's client area is the frame's size, whatever the decorations.
        window->SetClientSize(Width, Height);
        Settle();
        GFXView* view = window->GetView();
        return view && view->width == Width && view->height == Height;
    }

    bool Enter(Mode wanted)
    {
        if (mode == wanted)
            return ready;
        TearDown();
        mode = wanted;
        if (wanted == Mode::OnScreen) {
            host = std::make_unique<WxWindowHost>();
            SetGLWindowHost(host.get());
        }
        InstallObjectMaterials();
        if (!StartEngine(0) || !HasVideoOutput())
            return false;
        plant = std::make_unique<Plant>();
        if (!OpenWalkView())
            return false;
        if (wanted == Mode::OnScreen) {
            // Below the walk view, not over it: a covered window presents for less.
            bareFrame = new wxFrame(nullptr, wxID_ANY, "bare", wxPoint(0, Height + 80), wxSize(Width, Height));
            wxGLCanvas* canvas = WxWindowHost::MakeCanvas(bareFrame);
            bareFrame->SetClientSize(Width, Height);
            bareFrame->Show();
            Settle();
            canvas->SetSize(bareFrame->GetClientSize());
            bareView = TheObjectFactory->GetOwner()->CreateView(canvas, "", Width, Height, false, 0);
            if (!bareView)
                return false;
            GFXView* walk = TheEditorHost.walkWindow->GetView();
            // The same scene from the same place, as the walk view shows it.
            bareView->SetRoot(walk->GetRoot());
            bareView->viewMode = ViewModeWalk;
            bareView->SetCameraLocation(walk->GetCamera());
            bareView->Camera().SetPitch(walk->GetCamera().GetPitch());
            bareView->Camera().SetYaw(walk->GetCamera().GetYaw());
            bareView->attachedLink.Assign(walk->attachedLink);
            bareView->Projection().fieldOfView = walk->Projection().fieldOfView;
            bareView->Projection().SetPerspective();
            bareView->SetTextureFilter(3, 2, 2, 4);
            bareView->UpdateCameraMatrix();
        }
        ready = true;
        return true;
    }
};

Setup& Scene()
{
    static Setup setup;
    return setup;
}

GFXView* WalkView()
{
    return TheEditorHost.walkWindow ? TheEditorHost.walkWindow->GetView() : nullptr;
}

// One walk-view frame as its paint handler draws it, finished on the device.
void WalkFrame()
{
    SetFrameTime(-1); // the walker stays where it is
    TheEditorHost.walkWindow->RenderFrame();
    glFinish();
}

// Frames of the two sides alternate, each timed on its own, so that the load
// of a shared machine falls on both alike; the benchmark's time is the walk
// view's, the bound's is a counter beside it, with their ratio.
template <typename Walk, typename Bound>
void Alternate(benchmark::State& state, Walk walk, Bound bound)
{
    using Clock = std::chrono::steady_clock;
    double walkSeconds = 0.0, boundSeconds = 0.0;
    walk();
    bound();
    bool walkFirst = true;
    // Which side goes first changes every iteration: what one frame leaves
    // behind (a copy to the screen still under way) falls on both alike.
    const auto timed = [](auto& frame) {
        const auto t0 = Clock::now();
        frame();
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    for (auto _ : state) {
        double w = 0.0, b = 0.0;
        if (walkFirst) {
            w = timed(walk);
            b = timed(bound);
        } else {
            b = timed(bound);
            w = timed(walk);
        }
        walkFirst = !walkFirst;
        walkSeconds += w;
        boundSeconds += b;
        state.SetIterationTime(w);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["walk_ms"] = walkSeconds * 1000.0 / n;
    state.counters["bound_ms"] = boundSeconds * 1000.0 / n;
    state.counters["ratio"] = walkSeconds / boundSeconds;
}

void BM_WalkViewOnScreenAgainstBareCanvas(benchmark::State& state)
{
    if (!Scene().Enter(Mode::OnScreen) || !Scene().bareView) {
        state.SkipWithError("no on-screen OpenGL back end");
        return;
    }
    GFXView* bare = Scene().bareView;
    Alternate(state, WalkFrame, [bare] {
        SetFrameTime(-1);
        bare->RenderFrame(true);
        glFinish();
    });
    state.counters["triangles"] = Scene().plant->triangles;
    state.counters["drawn"] = WalkView()->GetFrameDrawnNodes();
    state.counters["bound_drawn"] = bare->GetFrameDrawnNodes();
}
BENCHMARK(BM_WalkViewOnScreenAgainstBareCanvas)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

// --- The plain GL 3.3 program.

constexpr int MaxLights = 8;

// What a plain program keeps of a light: its kind and, in world space, what
// the shading reads. The lights and the nodes do not move, so each node's
// block is uploaded once and a frame only binds it.
struct PeerLight {
    int kind = 1; // 1 point, 3 directional
    Vec3 position, direction, diffuse, ambient, attenuation;
};

// One program per sequence of light kinds, its loop unrolled with the kinds
// known, as the engine's own programs are made.
std::string PeerVertexSource(const std::vector<PeerLight>& lights)
{
    std::string s = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec3 aNormal;
uniform mat4 uViewProjection;
uniform vec3 uMaterial;
layout(std140) uniform Node {
  mat4 uWorld;
  vec4 uPosition[8];
  vec4 uDirection[8];   // towards the scene, normalised
  vec4 uDiffuse[8];
  vec4 uAmbient[8];
  vec4 uAttenuation[8];
};
out vec3 vColour;
void main() {
  vec4 P = uWorld * vec4(aPosition, 1.0);
  gl_Position = uViewProjection * P;
  vec3 N = normalize(mat3(uWorld) * aNormal);
  vec3 c = vec3(0.0);
)";
    for (size_t i = 0; i < lights.size(); ++i) {
        std::string k("[");
        k += std::to_string(i);
        k += ']';
        if (lights[i].kind == 3) {
            s += "  c += uAmbient" + k + ".rgb + uDiffuse" + k + ".rgb * max(dot(N, -uDirection" + k + ".xyz), 0.0);\n";
        } else {
            s += "  { vec3 D = uPosition" + k + ".xyz - P.xyz; float d = length(D); vec3 L = D / max(d, 1e-6);\n"
                 "    vec3 at = uAttenuation" + k + ".xyz;\n"
                 "    c += (uAmbient" + k + ".rgb + uDiffuse" + k + ".rgb * max(dot(N, L), 0.0)) / "
                 "max(at.x + at.y * d + at.z * d * d, 1e-6); }\n";
        }
    }
    s += "  vColour = clamp(c * uMaterial, 0.0, 1.0);\n}\n";
    return s;
}
const char* PeerFragment = R"(#version 330 core
in vec3 vColour;
out vec4 colour;
void main() { colour = vec4(vColour, 1.0); }
)";

// The node's uniform block, std140.
struct NodeBlock {
    float world[16];
    float position[MaxLights][4];
    float direction[MaxLights][4];
    float diffuse[MaxLights][4];
    float ambient[MaxLights][4];
    float attenuation[MaxLights][4];
};

struct PeerNode {
    float distance = 0.0f; // of the shape's centre from the eye
    GLuint array = 0;
    GLuint block = 0;
    size_t program = 0;
    std::vector<DrawBatch> batches;
};

void BM_WalkViewOffScreenAgainstPlainGL(benchmark::State& state)
{
    if (!Scene().Enter(Mode::OffScreen)) {
        state.SkipWithError("no off-screen OpenGL back end");
        return;
    }
    auto* view = dynamic_cast<GFXViewGL*>(WalkView());
    if (!view) {
        state.SkipWithError("the walk view is not an OpenGL view");
        return;
    }
    struct Program {
        std::string kinds;
        GLuint name = 0, vs = 0, fs = 0;
        GLint viewProjection = -1;
    };
    std::vector<Program> programs;
    const Matrix4 projection = GLDevice::RemapDepth(view->Projection().matrix);
    const Matrix4 viewProjection = view->GetViewMatrix() * projection;
    const auto programFor = [&](const std::vector<PeerLight>& lights) {
        std::string kinds;
        for (const PeerLight& light : lights)
            kinds += light.kind == 3 ? 'd' : 'p';
        for (size_t i = 0; i < programs.size(); ++i)
            if (programs[i].kinds == kinds)
                return i;
        Program p;
        p.kinds = kinds;
        p.name = glCreateProgram();
        p.vs = bench::CompileShader(GL_VERTEX_SHADER, PeerVertexSource(lights));
        p.fs = bench::CompileShader(GL_FRAGMENT_SHADER, PeerFragment);
        glAttachShader(p.name, p.vs);
        glAttachShader(p.name, p.fs);
        glLinkProgram(p.name);
        glUniformBlockBinding(p.name, glGetUniformBlockIndex(p.name, "Node"), 0);
        glUseProgram(p.name);
        glUniform3f(glGetUniformLocation(p.name, "uMaterial"), 0.8f, 0.8f, 0.8f);
        p.viewProjection = glGetUniformLocation(p.name, "uViewProjection");
        programs.push_back(p);
        return programs.size() - 1;
    };

    // Every mesh node of every shape, with the lights the shape lights it by:
    // the view's first default light, then the shape's own list.
    std::vector<PeerNode> nodes;
    for (PortalShape* shape : Scene().plant->shapes) {
        for (bool interior : {true, false}) {
            SceneNodeTriMesh* node = interior ? shape->InteriorMesh() : shape->ExteriorMesh();
            if (!node || node->GetVertexCount() == 0 || node->GetStreams().empty() || node->IsHidden())
                continue;
            std::vector<LightParameters> lights{GetDefaultLights().points[0]};
            for (const LightParameters& light : interior ? shape->interiorLights : shape->exteriorLights)
                if (static_cast<int>(lights.size()) < std::min(MaxLights, view->lightSlots))
                    lights.push_back(light);
            std::vector<PeerLight> peerLights;
            NodeBlock block{};
            std::memcpy(block.world, &node->matrix.m[0][0], sizeof block.world);
            for (size_t i = 0; i < lights.size(); ++i) {
                const LightParameters& l = lights[i];
                PeerLight peer;
                peer.kind = l.type == 3 ? 3 : 1;
                peerLights.push_back(peer);
                const Vec3 direction = l.direction.Normalized();
                const float* columns[] = {&l.position.x, &direction.x};
                for (int c = 0; c < 3; ++c) {
                    block.position[i][c] = columns[0][c];
                    block.direction[i][c] = columns[1][c];
                }
                const float diffuse[] = {l.diffuse.x, l.diffuse.y, l.diffuse.z};
                const float ambient[] = {l.ambient.x, l.ambient.y, l.ambient.z};
                const float attenuation[] = {l.attenuation0, l.attenuation1, l.attenuation2};
                std::memcpy(block.diffuse[i], diffuse, sizeof diffuse);
                std::memcpy(block.ambient[i], ambient, sizeof ambient);
                std::memcpy(block.attenuation[i], attenuation, sizeof attenuation);
            }
            PeerNode peer;
            peer.distance = shape->GetWorldCenter().Distance(view->GetCamera().GetPosition());
            peer.batches = node->GetBatches();
            peer.program = programFor(peerLights);
            glGenBuffers(1, &peer.block);
            glBindBuffer(GL_UNIFORM_BUFFER, peer.block);
            glBufferData(GL_UNIFORM_BUFFER, sizeof block, &block, GL_STATIC_DRAW);
            glGenVertexArrays(1, &peer.array);
            glBindVertexArray(peer.array);
            auto* stream = static_cast<VertexStreamGL*>(node->GetStreams().begin()->second.get());
            glBindBuffer(GL_ARRAY_BUFFER, stream->GetBuffer());
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(0));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(12));
            nodes.push_back(std::move(peer));
        }
    }
    glBindVertexArray(0);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    // Nearest first, so that the depth test spares the most shading: the
    // best order a plain program can pick.
    std::sort(nodes.begin(), nodes.end(), [](const PeerNode& a, const PeerNode& b) { return a.distance < b.distance; });

    const GLuint framebuffer = view->GetFramebuffer();
    size_t drawnNodes = 0;
    const auto plainFrame = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, Width, Height);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        // The camera is the frame's one change: once per program.
        for (const Program& program : programs) {
            glUseProgram(program.name);
            glUniformMatrix4fv(program.viewProjection, 1, GL_FALSE, &viewProjection.m[0][0]);
        }
        size_t current = programs.size();
        drawnNodes = 0;
        for (const PeerNode& node : nodes) {
            if (node.program != current) {
                glUseProgram(programs[node.program].name);
                current = node.program;
            }
            glBindBufferBase(GL_UNIFORM_BUFFER, 0, node.block);
            glBindVertexArray(node.array);
            for (const DrawBatch& batch : node.batches)
                glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.first), static_cast<GLsizei>(batch.count));
            ++drawnNodes;
        }
        glFinish();
    };
    Alternate(state, WalkFrame, plainFrame);
    bench::SavePicture(*view, "editor_bench_plain_gl.png");
    WalkFrame();
    bench::SavePicture(*view, "editor_bench_walk_view.png");
    for (PeerNode& node : nodes) {
        glDeleteVertexArrays(1, &node.array);
        glDeleteBuffers(1, &node.block);
    }
    for (const Program& program : programs) {
        glDeleteProgram(program.name);
        glDeleteShader(program.vs);
        glDeleteShader(program.fs);
    }
    glUseProgram(0);
    glBindVertexArray(0);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, 0);
    glDisable(GL_CULL_FACE);
    state.counters["triangles"] = Scene().plant->triangles;
    state.counters["drawn"] = WalkView()->GetFrameDrawnNodes();
    state.counters["bound_drawn"] = static_cast<double>(drawnNodes);
    state.counters["bound_programs"] = static_cast<double>(programs.size());
}
BENCHMARK(BM_WalkViewOffScreenAgainstPlainGL)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

// From StartEngine to the walk view's first finished frame: the back end,
// the plant's meshes, the walk view with its walk data, one frame.
void BM_StartEngineToFirstFrame(benchmark::State& state)
{
    for (auto _ : state) {
        Scene().TearDown();
        const auto start = std::chrono::steady_clock::now();
        Scene().mode = Mode::OffScreen;
        InstallObjectMaterials();
        if (!StartEngine(0) || !HasVideoOutput()) {
            state.SkipWithError("no off-screen OpenGL back end");
            return;
        }
        Scene().plant = std::make_unique<Plant>();
        if (!TheEditorHost.StartWalkView(true, Scene().plant->Start(), nullptr, wxPoint(0, 0),
                                         wxSize(Width, Height))) {
            state.SkipWithError("the walk view did not open");
            return;
        }
        WalkFrame();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        Settle();
    }
    Scene().ready = true;
}
BENCHMARK(BM_StartEngineToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The video player: from its construction until the video's size is known
// and playing is asked for (the fit applied), against a bare wxMediaCtrl
// loading the same file until its size is known, alternately in the same run.
// The clip is a small uncompressed AVI with no sound.
template <class Done>
bool PumpUntil(Done done, double seconds)
{
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
        wxTheApp->ProcessPendingEvents();
        while (wxTheApp->Pending())
            wxTheApp->Dispatch();
        wxTheApp->Yield(true);
        if (done())
            return true;
        wxMilliSleep(1);
    }
    return done();
}

void BM_VideoPlayerLoadAgainstBareMediaCtrl(benchmark::State& state)
{
    const std::string clip = "/tmp/tarvik_bench_" + std::to_string(getpid()) + ".avi";
    if (!tarvik::testing::WriteFileBytes(clip,
                                         tarvik::testing::MakeSolidAvi(160, 120, 20, 10, {200, 40, 40}))) {
        state.SkipWithError("cannot write the clip");
        return;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "video", wxPoint(0, 0), wxSize(640, 400));
    auto* panel = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(400, 200));
    frame->Show();
    Settle();
    double playerSeconds = 0, bareSeconds = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto player = std::make_unique<tarvik::wxAVIPlayer>(panel, clip, true);
        if (!player->IsOk() || !PumpUntil([&] { return player->IsStarted(); }, 20)) {
            state.SkipWithError("the player did not load");
            break;
        }
        const double p = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        player.reset();
        Settle();

        start = std::chrono::steady_clock::now();
        auto* bare = new wxMediaCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE,
                                     wxMEDIABACKEND_GSTREAMER);
        if (!bare->Load(wxString::FromUTF8(clip.c_str())) ||
            !PumpUntil([&] { return bare->GetBestSize().x > 0; }, 20)) {
            state.SkipWithError("the bare control did not load");
            bare->Destroy();
            break;
        }
        const double b = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        bare->Stop();
        bare->Destroy();
        Settle();
        playerSeconds += p;
        bareSeconds += b;
        ++rounds;
        state.SetIterationTime(p);
    }
    if (rounds > 0) {
        state.counters["player_ms"] = 1000 * playerSeconds / static_cast<double>(rounds);
        state.counters["bare_ms"] = 1000 * bareSeconds / static_cast<double>(rounds);
        state.counters["ratio"] = playerSeconds / bareSeconds;
    }
    frame->Destroy();
    Settle();
    std::remove(clip.c_str());
}
BENCHMARK(BM_VideoPlayerLoadAgainstBareMediaCtrl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

} // namespace

wxIMPLEMENT_APP_NO_MAIN(tarvik::testing::ThrowingWxApp);

int main(int argc, char** argv)
{
    return tarvik::bench::RunWithToolkit(argc, argv, "1920x1600x24", [] { Scene().TearDown(); });
}

// --- Opening the 3D settings dialog, all ten pages filled, against a plain
// dialog holding as many of the same controls in one sizer, in the same run.
#include "world/editor/settings_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <map>

namespace {

using namespace tarvik;

// How many controls of each kind the settings dialog holds (its tree and
// caption windows aside).
enum class Kind { Radio, Check, Button, Scroll, Text, Label, Panel };

std::map<Kind, int> CountControls(wxWindow* top)
{
    std::map<Kind, int> counts;
    std::vector<wxWindow*> pending{top};
    while (!pending.empty()) {
        wxWindow* window = pending.back();
        pending.pop_back();
        for (wxWindow* child : window->GetChildren())
            pending.push_back(child);
        if (dynamic_cast<wxRadioButton*>(window))
            ++counts[Kind::Radio];
        else if (dynamic_cast<wxCheckBox*>(window))
            ++counts[Kind::Check];
        else if (dynamic_cast<wxButton*>(window))
            ++counts[Kind::Button];
        else if (dynamic_cast<wxScrollBar*>(window))
            ++counts[Kind::Scroll];
        else if (dynamic_cast<wxTextCtrl*>(window))
            ++counts[Kind::Text];
        else if (dynamic_cast<wxStaticText*>(window))
            ++counts[Kind::Label];
        else if (dynamic_cast<wxPanel*>(window))
            ++counts[Kind::Panel];
    }
    return counts;
}

wxDialog* PlainDialog(const std::map<Kind, int>& counts)
{
    auto* dialog = new wxDialog(nullptr, wxID_ANY, "Settings...", wxDefaultPosition, wxSize(405, 525), wxCAPTION);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto count = [&](Kind kind) {
        const auto it = counts.find(kind);
        return it == counts.end() ? 0 : it->second;
    };
    for (int i = 0; i < count(Kind::Radio); ++i)
        sizer->Add(new wxRadioButton(dialog, wxID_ANY, "option", wxDefaultPosition, wxDefaultSize,
                                     i % 3 == 0 ? wxRB_GROUP : 0));
    for (int i = 0; i < count(Kind::Check); ++i)
        sizer->Add(new wxCheckBox(dialog, wxID_ANY, "switch"));
    for (int i = 0; i < count(Kind::Button); ++i)
        sizer->Add(new wxButton(dialog, wxID_ANY, "Do it!"));
    for (int i = 0; i < count(Kind::Scroll); ++i)
        sizer->Add(new wxScrollBar(dialog, wxID_ANY, wxDefaultPosition, wxSize(75, 15), wxSB_HORIZONTAL));
    for (int i = 0; i < count(Kind::Text); ++i)
        sizer->Add(new wxTextCtrl(dialog, wxID_ANY, "0.00", wxDefaultPosition, wxSize(80, -1)));
    for (int i = 0; i < count(Kind::Label); ++i)
        sizer->Add(new wxStaticText(dialog, wxID_ANY, "label"));
    for (int i = 0; i < count(Kind::Panel); ++i)
        sizer->Add(new wxPanel(dialog, wxID_ANY, wxDefaultPosition, wxSize(300, 25)));
    dialog->SetSizer(sizer);
    dialog->Layout();
    return dialog;
}

// Made, shown and painted once; the destruction is not timed. The share of
// the making goes to `made`.
template <typename Make>
double TimeOpening(Make make, double* made = nullptr)
{
    const auto t0 = std::chrono::steady_clock::now();
    wxDialog* dialog = make();
    const auto t1 = std::chrono::steady_clock::now();
    dialog->Show();
    dialog->Update();
    Settle();
    const auto t2 = std::chrono::steady_clock::now();
    if (made)
        *made += std::chrono::duration<double>(t1 - t0).count();
    dialog->Destroy();
    Settle();
    return std::chrono::duration<double>(t2 - t0).count();
}

void BM_SettingsDialogAgainstPlainDialog(benchmark::State& state)
{
    std::map<Kind, int> counts;
    {
        wxSettingsDialog probe(nullptr, nullptr);
        counts = CountControls(&probe);
    }
    int controls = 0;
    for (const auto& [kind, n] : counts)
        controls += n;
    const auto settings = [] { return static_cast<wxDialog*>(new wxSettingsDialog(nullptr, nullptr)); };
    const auto plain = [&counts] { return PlainDialog(counts); };
    TimeOpening(settings);
    TimeOpening(plain);
    double settingsSeconds = 0.0, plainSeconds = 0.0, settingsMade = 0.0, plainMade = 0.0;
    bool settingsFirst = true;
    for (auto _ : state) {
        double s = 0.0, p = 0.0;
        if (settingsFirst) {
            s = TimeOpening(settings, &settingsMade);
            p = TimeOpening(plain, &plainMade);
        } else {
            p = TimeOpening(plain, &plainMade);
            s = TimeOpening(settings, &settingsMade);
        }
        settingsFirst = !settingsFirst;
        settingsSeconds += s;
        plainSeconds += p;
        state.SetIterationTime(s);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["settings_ms"] = settingsSeconds * 1000.0 / n;
    state.counters["bound_ms"] = plainSeconds * 1000.0 / n;
    state.counters["ratio"] = settingsSeconds / plainSeconds;
    state.counters["settings_made_ms"] = settingsMade * 1000.0 / n;
    state.counters["bound_made_ms"] = plainMade * 1000.0 / n;
    state.counters["controls"] = controls;
}
BENCHMARK(BM_SettingsDialogAgainstPlainDialog)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

} // namespace
