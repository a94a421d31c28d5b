// A walk through the sample plant in the world editor's walk view at
// 1280 x 720, off screen on the OpenGL back end (EGL, Mesa's llvmpipe):
// a fixed path from the yard over the apron, through the door into the
// ground floor, up the stairway and onto the upper floor, one frame a step.
// The bound, in the same run and frame by frame alternating with it: a plain
// GL 3.3 program drawing the same meshes from the same place with the same
// state (depth test, back faces culled as the walk view culls them, each
// batch's colour times its texture, unshaded), one
// vertex array per mesh over the mesh's buffer made once, the matrices set
// per node, no read-back on either side. The walk view draws opaque, and
// here with its lighting off, so that every batch shows its colour and
// texture as they are on both sides. The bench checks that before it times
// anything, and stops where the walk view would shade a batch by its lights,
// for the plain program would then draw less than the walk view. The bound draws the shapes that the
// walk view draws: those in the subtree of the slot of the camera's location,
// then those of the item drawn with every frame (the ground), as often as the
// walk view draws them. The plant's world is built as the
// sample's maker builds it. The walk view is a window: run under Xvfb
// (xvfb-run -a bench/plant_walk_bench).
#include "sceneeditor/scene_names.h"
#include "needs_display.h"

#include <benchmark/benchmark.h>

#include "app/shape_records.h"
#include "engine/gfx/node_modifier.h"
#include "engine/render/engine_start.h"
#include "engine/render/gfx_view.h"
#include "engine/render/gl/d3d_constants.h"
#include "engine/render/gl/gl_api.h"
#include "engine/render/gl/gl_device.h"
#include "engine/render/gl/gl_window_host.h"
#include "engine/render/gl/texture_gl.h"
#include "engine/render/gl/vertex_stream_gl.h"
#include "engine/render/gl/view_gl.h"
#include "engine/render/testing/wx_test_program.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/material_group.h"
#include "engine/scene/material_image.h"
#include "engine/scene/material_library.h"
#include "engine/scene/object_material.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/scene_nodes.h"
#include "engine/scene/variable_list.h"
#include "language/values/location3d.h"
#include "samples/plant_scene.h"
#include "simulation/objects/simobj_base.h"
#include "simulation/runtime/executive.h"
#include "world/editor/editor_host.h"
#include "world/editor/walk_view.h"
#include "world/model/portal_shape.h"
#include "world/model/shape_nodes.h"

#include <wx/app.h>
#include <wx/image.h>

#include <algorithm>
#include <map>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace tarvik;
using namespace tarvik::gl;
using Names = SamplePlantSceneNames;

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr int StepsPerLeg = 40;

// One step of the walk: where the walker stands (world), on which shape, and
// where it looks.
struct Step {
    PortalShape* on = nullptr;
    Vec3 at;
    float yaw = 0.0f;
    float pitch = 0.0f;
};

PortalShape* Shape(const char* name)
{
    return SamplePlantShape(GetSimulationExecutive().system, name);
}

float FloorOf(const char* name)
{
    PortalShape* shape = Shape(name);
    return shape ? shape->GetFloorPoint(true).y : 0.0f;
}

// Legs of straight lines, each split into equal steps.
std::vector<Step> ThePath()
{
    const float half = SamplePlantSceneMeasures::HouseSize / 2.0f;
    const float ground = FloorOf(Names::GroundFloor), upper = FloorOf(Names::UpperFloor);
    struct Leg {
        const char* on;
        Vec3 from, to;
        float yaw, pitch;
    };
    // The stairway rises over x from -60 to 300 between z = 220 and 400.
    const Leg legs[] = {
        {Names::Site, Vec3(0.0f, 0.0f, -half - 380.0f), Vec3(0.0f, 0.0f, -half - 40.0f), 0.0f, 0.0f},
        {Names::GroundFloor, Vec3(0.0f, ground, -half + 20.0f), Vec3(-150.0f, ground, 310.0f), 0.3f, 0.0f},
        {Names::Stairway, Vec3(-60.0f, ground, 310.0f), Vec3(300.0f, upper, 310.0f), 1.57f, -0.3f},
        {Names::UpperFloor, Vec3(300.0f, upper, 310.0f), Vec3(-250.0f, upper, -250.0f), -2.4f, 0.0f},
    };
    std::vector<Step> path;
    for (const Leg& leg : legs) {
        PortalShape* on = Shape(leg.on);
        for (int i = 0; i < StepsPerLeg; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(StepsPerLeg - 1);
            path.push_back({on, leg.from + (leg.to - leg.from) * t, leg.yaw, leg.pitch});
        }
    }
    return path;
}

struct Setup {
    bool ready = false;
    std::vector<Step> path;

    bool Enter()
    {
        if (ready)
            return true;
        SimulationExecutive& executive = GetSimulationExecutive();
        executive.system.BuildTypeLibrary();
        EnsureImageHandlers();
        InstallMaterialLibrary();
        InstallObjectMaterials();
        InstallSceneNames();
        InstallShapeRecords();
        if (!StartEngine(0) || !HasVideoOutput())
            return false;
        if (!BuildSamplePlantScene(executive))
            return false;
        // The sample's materials are lit; this case compares the unshaded
        // walk, so its copy of the world draws them unlit.
        for (const auto& [id, material] : TheMaterialContainer)
            if (material && material->parameters)
                material->parameters->unlit = true;
        path = ThePath();
        for (const Step& step : path)
            if (!step.on)
                return false;
        // The walk view's own start: at the first step, as a procedure opens it.
        Location3D start;
        start.area_id = path.front().on->GetSimObject()->id;
        const Vec3 local = TransformCoord(path.front().at, path.front().on->GetWorldMatrix().Inverse());
        start.x = local.x;
        start.y = local.y;
        start.z = local.z;
        if (!TheEditorHost.StartWalkView(true, start, nullptr, wxPoint(0, 0), wxSize(Width, Height)))
            return false;
        testing::SettleEvents();
        TheEditorHost.walkWindow->SetClientSize(Width, Height);
        testing::SettleEvents();
        GFXView* view = TheEditorHost.walkWindow->GetView();
        ready = view && view->width == Width && view->height == Height;
        return ready;
    }

    void TearDown()
    {
        if (TheEditorHost.walkWindow)
            TheEditorHost.EndWalkView();
        testing::SettleEvents();
        GetSimulationExecutive().system.Clear();
        TheSceneEngine.ClearScene();
        TheMaterialContainer.Clear();
        StopEngine();
        ready = false;
    }
};

Setup& Scene()
{
    static Setup setup;
    return setup;
}

GFXViewGL* View()
{
    return TheEditorHost.walkWindow ? dynamic_cast<GFXViewGL*>(TheEditorHost.walkWindow->GetView()) : nullptr;
}

void StandAt(const Step& step)
{
    TheEditorHost.walkWindow->MoveWalker(step.on, step.at, step.yaw, step.pitch, false);
}

// One walk-view frame as its paint handler draws it, finished on the device.
void WalkFrame()
{
    SetFrameTime(-1); // the walker stands where the step put it
    TheEditorHost.walkWindow->RenderFrame();
    glFinish();
}

void SavePicture(GFXViewGL& view, const std::string& name)
{
    const std::vector<unsigned char> pixels = view.ReadPixels();
    wxImage picture(view.width, view.height);
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x) {
            const unsigned char* p = pixels.data() + (static_cast<size_t>(y) * view.width + x) * 4;
            picture.SetRGB(x, y, p[0], p[1], p[2]);
        }
    picture.SaveFile(name, wxBITMAP_TYPE_PNG);
}

// --- The plain GL 3.3 program.

const char* PlainVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 5) in vec2 aUv;
uniform mat4 uWorldView, uProjection;
out vec2 vUv;
void main() {
  gl_Position = uProjection * (uWorldView * vec4(aPosition, 1.0));
  vUv = aUv;
}
)";
const char* PlainFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec3 uColour;
out vec4 colour;
void main() { colour = vec4(uColour, 1.0) * texture(uTexture, vUv); }
)";

GLuint Compile(GLenum kind, const char* text)
{
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    return s;
}

struct PlainBatch {
    GLuint texture = 0; // the white texture for a batch without one
    Vec3 colour;
    GLint first = 0;
    GLsizei count = 0;
};

struct PlainNode {
    GLuint array = 0;
    const Matrix4* world = nullptr;
    std::vector<PlainBatch> batches;
};

// The byte offsets of the format's elements in one vertex, and its size.
struct Layout {
    int texture = -1;
    int stride = 0;
};

Layout LayoutOf(int32_t format)
{
    Layout layout;
    int at = 12; // position
    if (format & FvfNormal)
        at += 12;
    if (format & FvfPointSize)
        at += 4;
    if (format & FvfDiffuse)
        at += 4;
    if (format & (FvfTex1 | FvfTex2)) {
        layout.texture = at;
        at += 8;
    }
    if (format & FvfTex2)
        at += 8;
    layout.stride = at;
    return layout;
}

const ObjectMaterial* MaterialOf(const DrawBatch& batch)
{
    return batch.group ? dynamic_cast<const ObjectMaterial*>(batch.group->material.get()) : nullptr;
}

GLuint TextureOf(const DrawBatch& batch, GLuint white)
{
    const ObjectMaterial* material = MaterialOf(batch);
    auto* texture = material ? dynamic_cast<ObjectTextureGL*>(material->GetPrimaryTexture()) : nullptr;
    return texture ? texture->GetName() : white;
}

std::vector<PortalShape*> ShapesBelow(EngineSlot* top)
{
    std::vector<PortalShape*> shapes;
    for (std::vector<EngineSlot*> pending{top}; !pending.empty();) {
        EngineSlot* slot = pending.back();
        pending.pop_back();
        if (!slot)
            continue;
        for (EngineItem* item : slot->GetItems())
            if (auto* shape = dynamic_cast<PortalShape*>(item))
                shapes.push_back(shape);
        pending.insert(pending.end(), slot->GetChildren().begin(), slot->GetChildren().end());
    }
    return shapes;
}

bool Drawn(const SceneNodeTriMesh* node)
{
    return node && node->GetVertexCount() > 0 && !node->GetStreams().empty() && !node->IsHidden() &&
           node->primitiveKind == 1;
}

// Whether the walk view draws the batch unshaded, its colour times its
// texture, as the plain program does: no light map, and no light adds to it
// (its node unlit, or its material's block without diffuse and ambient
// colour).
bool DrawnUnshaded(const DrawBatch& batch, bool nodeLit)
{
    const ObjectMaterial* material = MaterialOf(batch);
    if (!material || material->GetSecondaryTexture())
        return false;
    const MaterialParameters& p = material->GetParameters();
    const auto none = [](const Vec4& c) { return c.x == 0.0f && c.y == 0.0f && c.z == 0.0f; };
    return !nodeLit || (none(p.diffuse) && none(p.ambient));
}

// The colour an unshaded batch shows: emissive and diffuse together.
Vec3 UnshadedColour(const DrawBatch& batch)
{
    const MaterialParameters& p = MaterialOf(batch)->GetParameters();
    return Vec3(std::min(1.0f, p.emissive.x + p.diffuse.x), std::min(1.0f, p.emissive.y + p.diffuse.y),
                std::min(1.0f, p.emissive.z + p.diffuse.z));
}

// The batches below the slot that the walk view would shade by its lights.
size_t BatchesShadedByTheWalkView(EngineSlot* top, const GFXView& view)
{
    size_t count = 0;
    for (PortalShape* shape : ShapesBelow(top)) {
        const ShapeNodeRecord* record = shape->GetNodes();
        if (!record)
            continue;
        for (const SceneNodeTriMesh* node : {shape->InteriorMesh(), shape->ExteriorMesh()}) {
            if (!Drawn(node))
                continue;
            const bool lit = view.lighting;
            for (const DrawBatch& batch : node->GetBatches())
                if (batch.count > 0 && !DrawnUnshaded(batch, lit))
                    ++count;
        }
    }
    return count;
}

// Every visible mesh node of the shapes in the slot's subtree, its buffers as
// the engine uploaded them, a vertex array of the bound's own over them.
std::vector<PlainNode> PlainNodes(EngineSlot* top, GLuint white, size_t& triangles)
{
    std::vector<PlainNode> nodes;
    triangles = 0;
    for (PortalShape* shape : ShapesBelow(top)) {
        for (SceneNodeTriMesh* node : {shape->InteriorMesh(), shape->ExteriorMesh()}) {
            if (!Drawn(node))
                continue;
            const Layout layout = LayoutOf(node->GetVertexFormat());
            if (layout.texture < 0)
                continue;
            PlainNode plain;
            plain.world = &node->matrix;
            for (const DrawBatch& batch : node->GetBatches())
                plain.batches.push_back(
                    {TextureOf(batch, white), UnshadedColour(batch), static_cast<GLint>(batch.first),
                     static_cast<GLsizei>(batch.count)});
            triangles += node->GetVertexCount() / 3;
            glGenVertexArrays(1, &plain.array);
            glBindVertexArray(plain.array);
            auto* stream = static_cast<VertexStreamGL*>(node->GetStreams().begin()->second.get());
            glBindBuffer(GL_ARRAY_BUFFER, stream->GetBuffer());
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, layout.stride, reinterpret_cast<const void*>(0));
            glEnableVertexAttribArray(5);
            glVertexAttribPointer(5, 2, GL_FLOAT, GL_FALSE, layout.stride,
                                  reinterpret_cast<const void*>(static_cast<intptr_t>(layout.texture)));
            nodes.push_back(std::move(plain));
        }
    }
    glBindVertexArray(0);
    return nodes;
}

void BM_PlantWalkAgainstPlainGL(benchmark::State& state)
{
    if (!Scene().Enter() || !View()) {
        state.SkipWithError("no off-screen OpenGL walk view over the sample plant");
        return;
    }
    GFXViewGL& view = *View();
    // Unshaded, as the plain program draws.
    view.SetLighting(false);
    if (const size_t shaded = BatchesShadedByTheWalkView(TheSceneEngine.GetWorldRoot(), view)) {
        state.SkipWithError((std::to_string(shaded) +
                             " batches would be shaded by the walk view's lights; the plain program draws them unshaded")
                                .c_str());
        return;
    }
    // The texture of the batches without one: one white texel. The engine
    // keeps a cache of the GL state it set, so unit 0's binding is put back.
    GLuint white = 0;
    {
        GLint active = 0, before = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &before);
        const unsigned char texel[4] = {255, 255, 255, 255};
        glGenTextures(1, &white);
        glBindTexture(GL_TEXTURE_2D, white);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(before));
        glActiveTexture(static_cast<GLenum>(active));
    }
    size_t triangles = 0;
    // One set of nodes for each slot the walk view draws from, made before
    // the frames are timed.
    std::map<std::pair<EngineSlot*, EngineSlot*>, std::vector<PlainNode>> nodeSets;
    const std::vector<PlainNode>* nodes = nullptr;
    const auto drawnFrom = [&] {
        EngineSlot* slot = view.GetCamera().GetSlot();
        EngineItem* attached = view.attachedLink.GetItem();
        EngineSlot* with = attached ? attached->GetSlot() : nullptr;
        auto found = nodeSets.find({slot, with});
        if (found == nodeSets.end()) {
            size_t count = 0;
            std::vector<PlainNode> set = PlainNodes(slot, white, count);
            for (PlainNode& node : PlainNodes(with, white, count))
                set.push_back(std::move(node));
            found = nodeSets.emplace(std::make_pair(slot, with), std::move(set)).first;
        }
        nodes = &found->second;
    };
    // The triangles counter is the whole world's.
    nodeSets.emplace(std::make_pair(TheSceneEngine.GetWorldRoot(), nullptr),
                     PlainNodes(TheSceneEngine.GetWorldRoot(), white, triangles));

    const GLuint program = glCreateProgram();
    const GLuint vs = Compile(GL_VERTEX_SHADER, PlainVertex), fs = Compile(GL_FRAGMENT_SHADER, PlainFragment);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        state.SkipWithError("the plain program does not link");
        return;
    }
    const GLint worldView = glGetUniformLocation(program, "uWorldView");
    const GLint projectionAt = glGetUniformLocation(program, "uProjection");
    const GLint colourAt = glGetUniformLocation(program, "uColour");
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "uTexture"), 0);
    glUseProgram(0);

    const GLuint framebuffer = view.GetFramebuffer();
    const auto plainFrame = [&] {
        const Matrix4& viewMatrix = view.GetViewMatrix();
        const Matrix4 projection = GLDevice::RemapDepth(view.Projection().matrix);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, Width, Height);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glCullFace(GL_BACK);
        glUseProgram(program);
        glUniformMatrix4fv(projectionAt, 1, GL_FALSE, &projection.m[0][0]);
        glActiveTexture(GL_TEXTURE0);
        GLuint bound = 0;
        for (const PlainNode& node : *nodes) {
            const Matrix4 m = *node.world * viewMatrix;
            glUniformMatrix4fv(worldView, 1, GL_FALSE, &m.m[0][0]);
            glBindVertexArray(node.array);
            for (const PlainBatch& batch : node.batches) {
                if (batch.texture != bound) {
                    glBindTexture(GL_TEXTURE_2D, batch.texture);
                    bound = batch.texture;
                }
                glUniform3f(colourAt, batch.colour.x, batch.colour.y, batch.colour.z);
                glDrawArrays(GL_TRIANGLES, batch.first, batch.count);
            }
        }
        glBindVertexArray(0);
        glUseProgram(0);
        glDisable(GL_CULL_FACE);
        glFinish();
    };

    // The engine keeps a cache of the GL state it set; the bound leaves the
    // context as it found it (not timed), or the walk view's next frame would
    // draw under the bound's culling, blending and bindings.
    struct SavedState {
        GLboolean cull, blend, depth;
        GLint frontFace, cullFace, depthFunc, program, array, buffer, active, texture, framebuffer;
        GLint viewport[4];
        GLfloat clear[4];
    };
    const auto save = [] {
        SavedState s{};
        s.cull = glIsEnabled(GL_CULL_FACE);
        s.blend = glIsEnabled(GL_BLEND);
        s.depth = glIsEnabled(GL_DEPTH_TEST);
        glGetIntegerv(GL_FRONT_FACE, &s.frontFace);
        glGetIntegerv(GL_CULL_FACE_MODE, &s.cullFace);
        glGetIntegerv(GL_DEPTH_FUNC, &s.depthFunc);
        glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &s.array);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.buffer);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &s.active);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture);
        glActiveTexture(static_cast<GLenum>(s.active));
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s.framebuffer);
        glGetIntegerv(GL_VIEWPORT, s.viewport);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clear);
        return s;
    };
    const auto restore = [](const SavedState& s) {
        const auto enable = [](GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); };
        enable(GL_CULL_FACE, s.cull);
        enable(GL_BLEND, s.blend);
        enable(GL_DEPTH_TEST, s.depth);
        glFrontFace(static_cast<GLenum>(s.frontFace));
        glCullFace(static_cast<GLenum>(s.cullFace));
        glDepthFunc(static_cast<GLenum>(s.depthFunc));
        glUseProgram(static_cast<GLuint>(s.program));
        glBindVertexArray(static_cast<GLuint>(s.array));
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(s.buffer));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(s.texture));
        glActiveTexture(static_cast<GLenum>(s.active));
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(s.framebuffer));
        glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
        glClearColor(s.clear[0], s.clear[1], s.clear[2], s.clear[3]);
    };
    const auto plainFrameKeepingState = [&] {
        const SavedState s = save();
        plainFrame();
        restore(s);
    };

    // Each step: the walker moves (not timed), then both sides draw the same
    // place, the side that goes first changing every step, so that the load
    // of a shared machine falls on both alike.
    using Clock = std::chrono::steady_clock;
    const auto timed = [](const auto& frame) {
        const auto t0 = Clock::now();
        frame();
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    const std::vector<Step>& path = Scene().path;
    double walkSeconds = 0.0, boundSeconds = 0.0;
    size_t index = 0;
    bool walkFirst = true;
    StandAt(path.front());
    WalkFrame();
    drawnFrom();
    plainFrameKeepingState();
    for (auto _ : state) {
        StandAt(path[index]);
        index = (index + 1) % path.size();
        drawnFrom();
        double w = 0.0, b = 0.0;
        if (walkFirst) {
            w = timed(WalkFrame);
            const SavedState s = save();
            b = timed(plainFrame);
            restore(s);
        } else {
            // The bound draws from where the walk view's camera stands now.
            WalkFrame();
            const SavedState s = save();
            b = timed(plainFrame);
            restore(s);
            w = timed(WalkFrame);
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
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["steps"] = static_cast<double>(path.size());

    // The same place from both sides, kept beside the program to compare.
    for (size_t k : {size_t{0}, path.size() / 4 + 10, path.size() / 2 + 20, path.size() - 1}) {
        StandAt(path[k]);
        WalkFrame();
        drawnFrom();
        SavePicture(view, "plant_walk_view_" + std::to_string(k) + ".png");
        plainFrameKeepingState();
        SavePicture(view, "plant_walk_plain_gl_" + std::to_string(k) + ".png");
    }
    for (auto& [slot, set] : nodeSets)
        for (PlainNode& node : set)
            glDeleteVertexArrays(1, &node.array);
    glDeleteProgram(program);
    glDeleteTextures(1, &white);
    glDeleteShader(vs);
    glDeleteShader(fs);
    view.SetLighting(true);
}
BENCHMARK(BM_PlantWalkAgainstPlainGL)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

} // namespace

wxIMPLEMENT_APP_NO_MAIN(tarvik::testing::ThrowingWxApp);

int main(int argc, char** argv)
{
    if (const int failed = tarvik::bench::RunWithDisplay(argc, argv, "1920x1600x24"))
        return failed;
    benchmark::Initialize(&argc, argv);
    if (!tarvik::testing::StartToolkit())
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    Scene().TearDown();
    benchmark::Shutdown();
    tarvik::testing::EndToolkit();
    return 0;
}
