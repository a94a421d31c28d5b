// A walk through the sample plant in the world editor's walk view at
// 1280 x 720, off screen on the OpenGL back end (EGL, Mesa's llvmpipe):
// a fixed path from the yard over the apron, through the door into the
// ground floor, up the stairway and onto the upper floor, one frame a step.
// Each bound is a plain GL 3.3 program drawing, in the same run and frame by
// frame alternating with the walk view, the same meshes from the same place:
// one vertex array per mesh over the mesh's buffer made once, the matrices
// set per node, each batch's texture, back faces culled as the walk view
// culls them, each frame finished on the device on both sides. Wall and
// main-thread CPU time of both sides are reported (llvmpipe shades vertices
// and sets up triangles on the drawing thread).
//   Unshaded: the walk view with its lighting off, so that every batch shows
//   its colour and texture as they are; the bound draws each batch's colour
//   times its texture. The bench checks that before it times anything, and
//   stops where the walk view would shade a batch by its lights.
//   Lit and textured: the walk view as the sample shows it; the bound lights
//   each mesh by the lights the walk view sets for it (the view's first
//   default light, then the shape's own list moved by its placing node, as
//   far as the view has slots), with one program per sequence of light kinds
//   and the lights of each mesh in a uniform block made once, and each
//   batch's material colours. The bench stops where the walk view would draw
//   a batch otherwise (a light map, vertex colours, an alpha test, a shade
//   stage, a spot light).
// The bounds draw the shapes that the walk view draws, in its order: those in
// the subtree of the slot of the camera's location (a slot's children that go
// first, then the others, then its own items), then those of the item drawn
// with every frame (the ground), as often as the walk view draws them. The
// order matters: drawn in another order, the plain program shaded up to twice
// the fragments that the depth test spares the walk view. The plant's
// world is built as the sample's maker builds it. The walk view is a window:
// run under Xvfb (xvfb-run -a bench/plant_walk_bench).
#include "sceneeditor/scene_names.h"
#include "gl_peer.h"

#include <benchmark/benchmark.h>

#include "app/shape_records.h"
#include "engine/gfx/node_modifier.h"
#include "engine/gfx/object_factory.h"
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
#include <cstring>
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
    // Every material's block with its own unlit flag.
    std::vector<std::pair<MaterialParameters*, bool>> unlit;

    // The sample's materials are lit; the unshaded case draws them unlit.
    void DrawUnlit(bool on)
    {
        for (auto& [parameters, own] : unlit)
            parameters->unlit = on || own;
    }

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
        for (const auto& [id, material] : TheMaterialContainer)
            if (material && material->parameters)
                unlit.emplace_back(material->parameters.get(), material->parameters->unlit);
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
        unlit.clear();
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

// The move draws the new place at once, as the walk window shows a moved
// walker; that frame is finished here, untimed, or the next timed frame
// would wait for its rasterisation too.
void StandAt(const Step& step)
{
    TheEditorHost.walkWindow->MoveWalker(step.on, step.at, step.yaw, step.pitch, false);
    glFinish();
}

// One walk-view frame as its paint handler draws it, finished on the device.
void WalkFrame()
{
    SetFrameTime(-1); // the walker stands where the step put it
    TheEditorHost.walkWindow->RenderFrame();
    glFinish();
}

// --- The plain GL 3.3 programs.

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

constexpr int MaxLights = 8;

// The lit program for one sequence of light kinds ('p' point, 'd'
// directional), its loop unrolled with the kinds known, as the engine makes
// its own: the walk view's lighting (ambient, diffuse and the point lights'
// fall-off with distance, the material's emissive colour), in world space
// with the node's lights from its uniform block; with specular highlights
// when the kinds end in 's'.
std::string LitVertexSource(const std::string& kinds)
{
    const bool specular = !kinds.empty() && kinds.back() == 's';
    const size_t lights = kinds.size() - (specular ? 1 : 0);
    std::string s = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec3 aNormal;
layout(location = 5) in vec2 aUv;
uniform mat4 uViewProjection;
uniform vec3 uEye;
uniform vec3 uMatDiffuse, uMatAmbient, uMatEmissive, uMatSpecular;
uniform float uMatPower;
layout(std140) uniform Node {
  mat4 uWorld;
  vec4 uPosition[8];
  vec4 uDirection[8];   // towards the scene, normalised
  vec4 uDiffuse[8];
  vec4 uSpecular[8];
  vec4 uAmbient[8];
  vec4 uAttenuation[8];
};
out vec3 vColour;
out vec3 vSpecular;
out vec2 vUv;
void main() {
  vec4 P = uWorld * vec4(aPosition, 1.0);
  gl_Position = uViewProjection * P;
  vec3 N = normalize(mat3(uWorld) * aNormal);
  vec3 V = normalize(uEye - P.xyz);
  vec3 ambient = vec3(0.0), diffuse = vec3(0.0), specular = vec3(0.0);
)";
    for (size_t i = 0; i < lights; ++i) {
        std::string k("["); // built up: GCC 12 misreads a short literal plus a string as an overlapping copy
        k += std::to_string(i);
        k += ']';
        if (kinds[i] == 'd') {
            s += "  { vec3 L = -uDirection" + k + ".xyz; float a = 1.0;\n";
        } else {
            s += "  { vec3 D = uPosition" + k + ".xyz - P.xyz; float d = length(D); vec3 L = D / max(d, 1e-6);\n"
                 "    vec3 at = uAttenuation" + k + ".xyz;\n"
                 "    float a = 1.0 / max(at.x + at.y * d + at.z * d * d, 1e-6);\n";
        }
        s += "    float nl = max(dot(N, L), 0.0);\n"
             "    ambient += uAmbient" + k + ".rgb * a;\n"
             "    diffuse += uDiffuse" + k + ".rgb * nl * a;\n";
        if (specular)
            s += "    if (nl > 0.0) specular += uSpecular" + k + ".rgb * pow(max(dot(N, normalize(L + V)), 0.0), uMatPower) * a;\n";
        s += "  }\n";
    }
    s += "  vColour = clamp(uMatEmissive + ambient * uMatAmbient + diffuse * uMatDiffuse, 0.0, 1.0);\n"
         "  vSpecular = clamp(specular * uMatSpecular, 0.0, 1.0);\n"
         "  vUv = aUv;\n}\n";
    return s;
}
const char* LitFragment = R"(#version 330 core
in vec3 vColour;
in vec3 vSpecular;
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 colour;
void main() {
  vec4 c = vec4(vColour, 1.0) * texture(uTexture, vUv);
  colour = vec4(clamp(c.rgb + vSpecular, 0.0, 1.0), c.a);
}
)";

struct PlainBatch {
    GLuint texture = 0; // the white texture for a batch without one
    Vec3 colour;        // unshaded: the colour the batch shows
    Vec3 diffuse, ambient, emissive, specular; // lit: the material's colours
    float power = 0.0f;
    bool culled = true; // back faces culled
    GLint first = 0;
    GLsizei count = 0;
};

struct PlainNode {
    GLuint array = 0;
    const Matrix4* world = nullptr;
    GLuint block = 0;       // lit: the node's uniform block
    size_t program = 0;     // lit: which program
    std::vector<PlainBatch> batches;
};

// The byte offsets of the format's elements in one vertex, and its size.
struct Layout {
    int normal = -1;
    int texture = -1;
    int stride = 0;
};

Layout LayoutOf(int32_t format)
{
    Layout layout;
    int at = 12; // position
    if (format & FvfNormal) {
        layout.normal = at;
        at += 12;
    }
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

// The shapes of the slot's subtree in the order the engine draws a slot:
// its children that go first, then the others, each with its own subtree,
// then the slot's own items.
void CollectShapes(EngineSlot* slot, std::vector<PortalShape*>& shapes)
{
    if (!slot)
        return;
    for (bool first : {true, false})
        for (EngineSlot* child : slot->GetChildren())
            if (child->IsFirstPass() == first)
                CollectShapes(child, shapes);
    for (EngineItem* item : slot->GetItems())
        if (auto* shape = dynamic_cast<PortalShape*>(item))
            shapes.push_back(shape);
}

std::vector<PortalShape*> ShapesBelow(EngineSlot* top)
{
    std::vector<PortalShape*> shapes;
    CollectShapes(top, shapes);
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

// The lights the walk view sets for a mesh of the shape (what the shape's
// node record applies): the view's first default light, then the shape's
// list moved by its placing node, as far as the view has slots.
std::vector<LightParameters> LightsOf(const ShapeNodeRecord& record, bool interior, const GFXView& view)
{
    std::vector<LightParameters> lights{GetDefaultLights().points[0]};
    const std::vector<LightParameters>* list = interior ? record.interiorLights : record.exteriorLights;
    const SceneNode* placing = interior ? record.interiorLightNode : record.exteriorLightNode;
    if (list)
        for (size_t k = 0; k < list->size() && static_cast<int>(lights.size()) < view.lightSlots; ++k) {
            LightParameters light = (*list)[k];
            if (placing)
                light.position = TransformCoord(light.position, placing->matrix);
            lights.push_back(light);
        }
    return lights;
}

// Why the lit bound could not draw a batch as the walk view does, or empty.
std::string NotDrawnAlike(const SceneNodeTriMesh& node, const DrawBatch& batch, const GFXView& view)
{
    const ObjectMaterial* material = MaterialOf(batch);
    if (!material)
        return "a batch without a material";
    if (material->GetSecondaryTexture())
        return "a light map";
    if (node.HasDiffuse())
        return "vertex colours";
    if (node.alphaTest || (node.alphaBlend && !view.opaqueDrawing))
        return "an alpha test or blend";
    const float shade = (view.shadeOffset + 1.0f) * view.shadeFactor - 1.0f;
    if (shade != 0.0f || node.colour.x != 0.0f || node.colour.y != 0.0f || node.colour.z != 0.0f)
        return "a shade stage";
    return {};
}

// The node's uniform block, std140.
struct NodeBlock {
    float world[16];
    float position[MaxLights][4];
    float direction[MaxLights][4];
    float diffuse[MaxLights][4];
    float specular[MaxLights][4];
    float ambient[MaxLights][4];
    float attenuation[MaxLights][4];
};

// The lit programs, one per sequence of light kinds, made as the nodes ask.
struct LitPrograms {
    struct Entry {
        std::string kinds;
        bench::PlainProgram program;
        GLint viewProjection = -1, eye = -1, diffuse = -1, ambient = -1, emissive = -1, specular = -1, power = -1;
    };
    std::vector<Entry> entries;
    std::string failure;

    size_t For(const std::string& kinds)
    {
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].kinds == kinds)
                return i;
        Entry e;
        e.kinds = kinds;
        if (!e.program.Make(LitVertexSource(kinds), LitFragment))
            failure = "the lit program for lights '" + kinds + "' does not link";
        const GLuint name = e.program.name;
        glUniformBlockBinding(name, glGetUniformBlockIndex(name, "Node"), 0);
        glUseProgram(name);
        glUniform1i(e.program.At("uTexture"), 0);
        glUseProgram(0);
        e.viewProjection = e.program.At("uViewProjection");
        e.eye = e.program.At("uEye");
        e.diffuse = e.program.At("uMatDiffuse");
        e.ambient = e.program.At("uMatAmbient");
        e.emissive = e.program.At("uMatEmissive");
        e.specular = e.program.At("uMatSpecular");
        e.power = e.program.At("uMatPower");
        entries.push_back(std::move(e));
        return entries.size() - 1;
    }
    void Release()
    {
        for (Entry& e : entries)
            e.program.Release();
        entries.clear();
    }
};

// Every visible mesh node of the shapes in the slot's subtree, its buffers as
// the engine uploaded them, a vertex array of the bound's own over them; lit,
// with the node's lights in a uniform block and its program.
std::vector<PlainNode> PlainNodes(EngineSlot* top, GLuint white, const GFXView& view, LitPrograms* lit,
                                  size_t& triangles)
{
    std::vector<PlainNode> nodes;
    triangles = 0;
    for (PortalShape* shape : ShapesBelow(top)) {
        const ShapeNodeRecord* record = shape->GetNodes();
        for (SceneNodeTriMesh* node : {shape->InteriorMesh(), shape->ExteriorMesh()}) {
            if (!Drawn(node) || !record)
                continue;
            const Layout layout = LayoutOf(node->GetVertexFormat());
            if (layout.texture < 0 || (lit && layout.normal < 0))
                continue;
            PlainNode plain;
            plain.world = &node->matrix;
            bool specular = false;
            for (const DrawBatch& batch : node->GetBatches()) {
                if (batch.count == 0 || !MaterialOf(batch))
                    continue;
                PlainBatch b{};
                b.texture = TextureOf(batch, white);
                b.colour = UnshadedColour(batch);
                const MaterialParameters& p = MaterialOf(batch)->GetParameters();
                b.diffuse = Vec3(p.diffuse.x, p.diffuse.y, p.diffuse.z);
                b.ambient = Vec3(p.ambient.x, p.ambient.y, p.ambient.z);
                b.emissive = Vec3(p.emissive.x, p.emissive.y, p.emissive.z);
                b.specular = Vec3(p.specular.x, p.specular.y, p.specular.z);
                b.power = p.power;
                // As the walk view draws it: highlights where its node and
                // material ask for them.
                if (node->lit && node->specular && p.power >= 5.0f)
                    specular = true;
                else
                    b.specular = Vec3(0.0f, 0.0f, 0.0f);
                b.culled = !MaterialOf(batch)->GetFlag();
                b.first = static_cast<GLint>(batch.first);
                b.count = static_cast<GLsizei>(batch.count);
                plain.batches.push_back(b);
            }
            triangles += node->GetVertexCount() / 3;
            if (lit) {
                const std::vector<LightParameters> lights = LightsOf(*record, node == shape->InteriorMesh(), view);
                NodeBlock block{};
                std::memcpy(block.world, &node->matrix.m[0][0], sizeof block.world);
                std::string kinds;
                for (size_t i = 0; i < lights.size(); ++i) {
                    const LightParameters& l = lights[i];
                    kinds += l.type == LightTypeDirectional ? 'd' : 'p';
                    const Vec3 direction = l.direction.Normalized();
                    const float rows[][3] = {{l.position.x, l.position.y, l.position.z},
                                             {direction.x, direction.y, direction.z},
                                             {l.diffuse.x, l.diffuse.y, l.diffuse.z},
                                             {l.specular.x, l.specular.y, l.specular.z},
                                             {l.ambient.x, l.ambient.y, l.ambient.z},
                                             {l.attenuation0, l.attenuation1, l.attenuation2}};
                    float(*targets[])[4] = {block.position, block.direction, block.diffuse,
                                            block.specular, block.ambient, block.attenuation};
                    for (int t = 0; t < 6; ++t)
                        std::memcpy(targets[t][i], rows[t], sizeof rows[t]);
                }
                if (specular)
                    kinds += 's';
                plain.program = lit->For(kinds);
                glGenBuffers(1, &plain.block);
                glBindBuffer(GL_UNIFORM_BUFFER, plain.block);
                glBufferData(GL_UNIFORM_BUFFER, sizeof block, &block, GL_STATIC_DRAW);
                glBindBuffer(GL_UNIFORM_BUFFER, 0);
            }
            glGenVertexArrays(1, &plain.array);
            glBindVertexArray(plain.array);
            auto* stream = static_cast<VertexStreamGL*>(node->GetStreams().begin()->second.get());
            glBindBuffer(GL_ARRAY_BUFFER, stream->GetBuffer());
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, layout.stride, reinterpret_cast<const void*>(0));
            if (lit) {
                glEnableVertexAttribArray(2);
                glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, layout.stride,
                                      reinterpret_cast<const void*>(static_cast<intptr_t>(layout.normal)));
            }
            glEnableVertexAttribArray(5);
            glVertexAttribPointer(5, 2, GL_FLOAT, GL_FALSE, layout.stride,
                                  reinterpret_cast<const void*>(static_cast<intptr_t>(layout.texture)));
            nodes.push_back(std::move(plain));
        }
    }
    glBindVertexArray(0);
    return nodes;
}

// The texture of the batches without one: one white texel. The engine
// keeps a cache of the GL state it set, so unit 0's binding is put back.
GLuint MakeWhiteTexture()
{
    GLuint white = 0;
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
    return white;
}

// The nodes a bound draws, one set for each pair of slots the walk view
// draws from (the camera's, the attached item's), made before the frames are
// timed or, for a pair first met on the way, between frames.
class NodeSets {
public:
    NodeSets(GFXViewGL& view, GLuint white, LitPrograms* lit) : view(view), white(white), lit(lit)
    {
        // The triangles counter is the whole world's.
        sets.emplace(std::make_pair(TheSceneEngine.GetWorldRoot(), nullptr),
                     PlainNodes(TheSceneEngine.GetWorldRoot(), white, view, lit, triangles));
    }
    ~NodeSets()
    {
        for (auto& [slots, set] : sets)
            for (PlainNode& node : set) {
                glDeleteVertexArrays(1, &node.array);
                if (node.block)
                    glDeleteBuffers(1, &node.block);
            }
    }
    NodeSets(const NodeSets&) = delete;
    NodeSets& operator=(const NodeSets&) = delete;

    // The set for where the walk view's camera stands now.
    const std::vector<PlainNode>& Current()
    {
        EngineSlot* slot = view.GetCamera().GetSlot();
        EngineItem* attached = view.attachedLink.GetItem();
        EngineSlot* with = attached ? attached->GetSlot() : nullptr;
        auto found = sets.find({slot, with});
        if (found == sets.end()) {
            size_t count = 0;
            std::vector<PlainNode> set = PlainNodes(slot, white, view, lit, count);
            for (PlainNode& node : PlainNodes(with, white, view, lit, count))
                set.push_back(std::move(node));
            found = sets.emplace(std::make_pair(slot, with), std::move(set)).first;
        }
        return found->second;
    }
    size_t triangles = 0;

private:
    GFXViewGL& view;
    GLuint white;
    LitPrograms* lit;
    std::map<std::pair<EngineSlot*, EngineSlot*>, std::vector<PlainNode>> sets;
};

// The walk against a bound, step by step: the walker moves (not timed), then
// both sides draw the same place, the side that goes first changing every
// step, so that the load of a shared machine falls on both alike. The bound
// draws from where the walk view's camera stands after its frame. Pictures of
// the same places from both sides are kept beside the program to compare.
template <typename BoundFrame>
void WalkAgainst(benchmark::State& state, GFXViewGL& view, NodeSets& sets, BoundFrame& boundFrame,
                 const std::string& pictures)
{
    const std::vector<Step>& path = Scene().path;
    bench::SideTimes walk, bound;
    const std::vector<PlainNode>* nodes = nullptr;
    const auto plain = [&] { boundFrame(*nodes); };
    const auto timedBound = [&] {
        const bench::KeptGLState kept;
        glFinish();
        bound.Time(plain);
    };
    StandAt(path.front());
    WalkFrame();
    nodes = &sets.Current();
    {
        const bench::KeptGLState kept;
        plain();
    }
    size_t index = 0;
    bool walkFirst = true;
    double drawn = 0.0, boundDrawn = 0.0;
    for (auto _ : state) {
        StandAt(path[index]);
        index = (index + 1) % path.size();
        double w = 0.0;
        if (walkFirst) {
            w = walk.Time(WalkFrame);
            nodes = &sets.Current();
            timedBound();
        } else {
            WalkFrame();
            nodes = &sets.Current();
            timedBound();
            w = walk.Time(WalkFrame);
        }
        walkFirst = !walkFirst;
        drawn += view.GetFrameDrawnNodes();
        boundDrawn += static_cast<double>(nodes->size());
        state.SetIterationTime(w);
    }
    bench::ReportSides(state, "walk", walk, bound);
    // Mesh nodes a frame: the walk view's (after its culling) and the bound's.
    if (state.iterations() > 0) {
        state.counters["drawn"] = drawn / static_cast<double>(state.iterations());
        state.counters["bound_drawn"] = boundDrawn / static_cast<double>(state.iterations());
    }
    state.counters["triangles"] = static_cast<double>(sets.triangles);
    state.counters["steps"] = static_cast<double>(path.size());
    for (size_t k : {size_t{0}, path.size() / 4 + 10, path.size() / 2 + 20, path.size() - 1}) {
        StandAt(path[k]);
        WalkFrame();
        nodes = &sets.Current();
        bench::SavePicture(view, pictures + "_view_" + std::to_string(k) + ".png");
        const bench::KeptGLState kept;
        plain();
        bench::SavePicture(view, pictures + "_plain_gl_" + std::to_string(k) + ".png");
    }
}

void BM_PlantWalkAgainstPlainGL(benchmark::State& state)
{
    if (!Scene().Enter() || !View()) {
        state.SkipWithError("no off-screen OpenGL walk view over the sample plant");
        return;
    }
    GFXViewGL& view = *View();
    // Unshaded, as the plain program draws.
    Scene().DrawUnlit(true);
    view.SetLighting(false);
    if (const size_t shaded = BatchesShadedByTheWalkView(TheSceneEngine.GetWorldRoot(), view)) {
        state.SkipWithError((std::to_string(shaded) +
                             " batches would be shaded by the walk view's lights; the plain program draws them unshaded")
                                .c_str());
        view.SetLighting(true);
        Scene().DrawUnlit(false);
        return;
    }
    const GLuint white = MakeWhiteTexture();
    bench::PlainProgram program;
    if (!program.Make(PlainVertex, PlainFragment)) {
        state.SkipWithError("the plain program does not link");
        return;
    }
    const GLint worldView = program.At("uWorldView");
    const GLint projectionAt = program.At("uProjection");
    const GLint colourAt = program.At("uColour");
    glUseProgram(program.name);
    glUniform1i(program.At("uTexture"), 0);
    glUseProgram(0);
    const GLuint framebuffer = view.GetFramebuffer();
    const auto plainFrame = [&](const std::vector<PlainNode>& nodes) {
        const Matrix4& viewMatrix = view.GetViewMatrix();
        const Matrix4 projection = GLDevice::RemapDepth(view.Projection().matrix);
        bench::BeginPlainFrame(framebuffer, Width, Height);
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glCullFace(GL_BACK);
        glUseProgram(program.name);
        glUniformMatrix4fv(projectionAt, 1, GL_FALSE, &projection.m[0][0]);
        glActiveTexture(GL_TEXTURE0);
        GLuint bound = 0;
        for (const PlainNode& node : nodes) {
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
    {
        NodeSets sets(view, white, nullptr);
        WalkAgainst(state, view, sets, plainFrame, "plant_walk");
    }
    program.Release();
    glDeleteTextures(1, &white);
    view.SetLighting(true);
    Scene().DrawUnlit(false);
}
BENCHMARK(BM_PlantWalkAgainstPlainGL)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

void BM_LitPlantWalkAgainstPlainGL(benchmark::State& state)
{
    if (!Scene().Enter() || !View()) {
        state.SkipWithError("no off-screen OpenGL walk view over the sample plant");
        return;
    }
    GFXViewGL& view = *View();
    view.SetLighting(true);
    Scene().DrawUnlit(false);
    // The walk view must draw every batch as the lit program does.
    for (PortalShape* shape : ShapesBelow(TheSceneEngine.GetWorldRoot())) {
        const ShapeNodeRecord* record = shape->GetNodes();
        for (const SceneNodeTriMesh* node : {shape->InteriorMesh(), shape->ExteriorMesh()}) {
            if (!Drawn(node) || !record)
                continue;
            for (const LightParameters& light : LightsOf(*record, node == shape->InteriorMesh(), view))
                if (light.type == LightTypeSpot) {
                    state.SkipWithError("a spot light; the lit program draws point and directional lights");
                    return;
                }
            for (const DrawBatch& batch : node->GetBatches()) {
                const std::string why = batch.count > 0 ? NotDrawnAlike(*node, batch, view) : std::string();
                if (!why.empty()) {
                    state.SkipWithError(("the walk view draws " + why + "; the lit program does not").c_str());
                    return;
                }
            }
        }
    }
    const GLuint white = MakeWhiteTexture();
    LitPrograms programs;
    const GLuint framebuffer = view.GetFramebuffer();
    const auto plainFrame = [&](const std::vector<PlainNode>& nodes) {
        const Matrix4 viewProjection = view.GetViewMatrix() * GLDevice::RemapDepth(view.Projection().matrix);
        const Vec3 eye = view.GetCamera().GetPosition();
        bench::BeginPlainFrame(framebuffer, Width, Height);
        glFrontFace(GL_CCW);
        glCullFace(GL_BACK);
        bool culling = true;
        glEnable(GL_CULL_FACE);
        // The camera is the frame's one change: once per program.
        for (const LitPrograms::Entry& e : programs.entries) {
            glUseProgram(e.program.name);
            glUniformMatrix4fv(e.viewProjection, 1, GL_FALSE, &viewProjection.m[0][0]);
            glUniform3f(e.eye, eye.x, eye.y, eye.z);
        }
        glActiveTexture(GL_TEXTURE0);
        GLuint bound = 0;
        size_t current = programs.entries.size();
        for (const PlainNode& node : nodes) {
            const LitPrograms::Entry& e = programs.entries[node.program];
            if (node.program != current) {
                glUseProgram(e.program.name);
                current = node.program;
            }
            glBindBufferBase(GL_UNIFORM_BUFFER, 0, node.block);
            glBindVertexArray(node.array);
            for (const PlainBatch& batch : node.batches) {
                if (batch.culled != culling) {
                    batch.culled ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
                    culling = batch.culled;
                }
                if (batch.texture != bound) {
                    glBindTexture(GL_TEXTURE_2D, batch.texture);
                    bound = batch.texture;
                }
                glUniform3f(e.diffuse, batch.diffuse.x, batch.diffuse.y, batch.diffuse.z);
                glUniform3f(e.ambient, batch.ambient.x, batch.ambient.y, batch.ambient.z);
                glUniform3f(e.emissive, batch.emissive.x, batch.emissive.y, batch.emissive.z);
                if (e.specular >= 0) {
                    glUniform3f(e.specular, batch.specular.x, batch.specular.y, batch.specular.z);
                    glUniform1f(e.power, batch.power);
                }
                glDrawArrays(GL_TRIANGLES, batch.first, batch.count);
            }
        }
        glBindVertexArray(0);
        glBindBufferBase(GL_UNIFORM_BUFFER, 0, 0);
        glUseProgram(0);
        glFinish();
    };
    {
        NodeSets sets(view, white, &programs);
        if (!programs.failure.empty()) {
            state.SkipWithError(programs.failure.c_str());
        } else {
            WalkAgainst(state, view, sets, plainFrame, "plant_walk_lit");
            state.counters["bound_programs"] = static_cast<double>(programs.entries.size());
        }
    }
    programs.Release();
    glDeleteTextures(1, &white);
}
BENCHMARK(BM_LitPlantWalkAgainstPlainGL)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

} // namespace

wxIMPLEMENT_APP_NO_MAIN(tarvik::testing::ThrowingWxApp);

int main(int argc, char** argv)
{
    return tarvik::bench::RunWithToolkit(argc, argv, "1920x1600x24", [] { Scene().TearDown(); });
}
