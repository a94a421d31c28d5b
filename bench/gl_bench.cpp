// One frame off screen on Mesa (EGL, llvmpipe) of 2,000 tri-mesh items of 24
// vertices, one texture and two lights, through the whole engine: a walk
// view's RenderFrame on the OpenGL back end. Against it, frame by frame in
// the same run, the peer: a plain GL 3.3 program drawing the same vertex
// buffers with one hand-written shader, the same transforms, the same two
// lights and the same texture. Wall and main-thread CPU time of both.
#include "gl_peer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/engine_start.h"
#include "engine/render/gl/gfx_gl.h"
#include "engine/render/gl/gl_api.h"
#include "engine/render/gl/texture_gl.h"
#include "engine/render/gl/view_gl.h"
#include "engine/render/gl/vertex_stream_gl.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/item_kinds.h"
#include "engine/scene/material_image.h"
#include "engine/scene/material_library.h"
#include "engine/scene/object_light.h"
#include "engine/scene/object_material.h"
#include "engine/scene/scene_engine.h"

namespace {

using namespace tarvik;
using namespace tarvik::gl;

// The grid has ItemCount / Columns = 40 rows, and the layout in Fixture subtracts a literal 20,
// half of that, to centre them. Changing either constant moves the grid off centre unless that 20
// follows.
constexpr int ItemCount = 2000;
constexpr int Columns = 50;
constexpr int Width = 800;
constexpr int Height = 600;

// Eight floats without padding, 32 bytes: position at 0, normal at 12, texture coordinates at 24.
// The peer's attribute pointers repeat these numbers by hand, and the raw copy into the engine's
// stream relies on them too.
struct Vertex {
    float x, y, z, nx, ny, nz, u, v;
};

// Four faces of a box, two triangles each: 24 vertices of format 274.
std::vector<Vertex> BoxFaces(float h)
{
    struct Face {
        Vec3 n, a, b;
    };
    // In each row the cross product a x b is -n, which lets one corner order below wind all four
    // faces the same way. A row that broke this would be culled from outside.
    const Face faces[4] = {{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
                           {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
                           {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                           {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}};
    std::vector<Vertex> out;
    for (const Face& f : faces) {
        // s and t run from -1 to 1 across the face, and v falls as t rises. With h = 3, corner(-1,
        // -1) of the first face is (-3, -3, -3) with texture coordinates (0, 1).
        auto corner = [&](float s, float t) {
            const Vec3 p = f.n * h + f.a * (s * h) + f.b * (t * h);
            return Vertex{p.x, p.y, p.z, f.n.x, f.n.y, f.n.z, (s + 1) / 2, (1 - t) / 2};
        };
        // Clockwise as seen from outside: the engine's front faces.
        out.push_back(corner(-1, -1));
        out.push_back(corner(-1, 1));
        out.push_back(corner(1, 1));
        out.push_back(corner(-1, -1));
        out.push_back(corner(1, 1));
        out.push_back(corner(1, -1));
    }
    return out;
}

struct Fixture {
    // Builds the scene in dependency order: engine, view, material, lights, items, then two frames
    // to prove that it draws. An early return leaves ready false and the pointers null, so callers
    // test ready before using anything else.
    Fixture()
    {
        InstallObjectMaterials();
        EnsureImageHandlers();
        if (!StartEngine(0) || !HasVideoOutput())
            return;
        gfx = GFX_GL::Current();
        view = dynamic_cast<GFXViewGL*>(gfx->CreateView(nullptr, "", Width, Height, false, 0));

        auto material = std::make_unique<Material>(-1);
        material->image = std::make_unique<MaterialImage>();
        wxImage picture(64, 64);
        // Red grows with x and green with y, up to 252, while blue alternates in 8-pixel squares,
        // so a flipped or shifted texture shows in the saved pictures. Pixel (0, 0) is (0, 0, 64)
        // and pixel (8, 0) is (32, 0, 255).
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                picture.SetRGB(x, y, static_cast<unsigned char>(x * 4), static_cast<unsigned char>(y * 4),
                               ((x / 8 + y / 8) % 2) ? 255 : 64);
        material->image->SetFromPicture(picture);
        material->textureSize = 64;
        material->parameters = std::make_unique<MaterialParameters>();
        material->parameters->diffuse = Vec4(1, 1, 1, 1);
        material->parameters->ambient = Vec4(0.3f, 0.3f, 0.3f, 1);
        materialId = MaterialId::New();
        // The container takes the material over and the local pointer is null from here on; later
        // code reaches it through materialId.
        TheMaterialContainer.Insert(materialId, std::move(material));

        // The order matters: light 0 is the directional one and light 1 the point light, and the
        // peer reads them by these indices. Both get a direction and a position, but the peer uses
        // only the direction of the first and the position of the second.
        for (int i = 0; i < 2; ++i) {
            LightParameters l;
            l.type = i == 0 ? LightTypeDirectional : LightTypePoint;
            l.direction = Vec3(0.3f, -0.5f, 1.0f);
            l.position = Vec3(0.0f, 200.0f, 200.0f);
            l.diffuse = i == 0 ? Vec4(0.6f, 0.6f, 0.6f, 1) : Vec4(0.5f, 0.4f, 0.3f, 1);
            l.ambient = Vec4(0.1f, 0.1f, 0.1f, 1);
            auto light = std::make_unique<ObjectLight>();
            light->SetKey(0, l);
            light->Evaluate(0);
            // The peer's copy, which carries the same colours and whatever fall-off values
            // LightParameters starts with, so both sides are lit from one set of numbers.
            lights.push_back(l);
            TheSceneEngine.AddLight(std::move(light));
        }

        const std::vector<Vertex> box = BoxFaces(3.0f);
        // The walk view draws the slot its camera is in.
        auto* container = new EmptyItem(TheSceneEngine.GetGeometryRoot(), nullptr, false);
        container->SetName("Plant");
        for (int n = 0; n < ItemCount; ++n) {
            auto* item = new TriMeshItem(container->GetSlot(), nullptr, false);
            SceneNodeTriMesh& mesh = item->mesh;
            mesh.SetFormat(274, static_cast<int32_t>(box.size()), false);
            VertexStream* stream = mesh.FindStream(0, true);
            // Copies 24 * 32 = 768 bytes unconverted, so the stream's format must have exactly the
            // layout of Vertex.
            std::memcpy(stream->LockVertices(), box.data(), box.size() * sizeof(Vertex));
            stream->UnlockVertices();
            MaterialGroup* group = mesh.GetGroup(0);
            group->count = static_cast<int32_t>(box.size());
            static_cast<ObjectMaterial*>(group->material.get())->SetPrimary(materialId);
            mesh.RebuildBatches();
            mesh.lights = {0, 1};
            // Items stand 8 apart and are 6 wide, so neighbours do not touch. Item 0 lands at
            // (-200, -160, 400) and item 1999 at ((49 - 25) * 8, (39 - 20) * 8, 400) = (192, 152,
            // 400).
            mesh.matrix.SetTranslation(static_cast<float>((n % Columns - Columns / 2) * 8),
                                       static_cast<float>((n / Columns - 20) * 8), 400.0f);
            // The box takes a copy of the matrix, so it has to be filled after the translation is
            // set. Its half size of 3 must match the argument given to BoxFaces.
            OrientedBox boxBounds;
            boxBounds.transform = mesh.matrix;
            boxBounds.halfSize = {3, 3, 3};
            boxBounds.valid = true;
            item->SetBox(boxBounds);
            items.push_back(item);
        }
        TheSceneEngine.GetGeometryRoot()->Refresh(true);
        view->SetRoot(TheSceneEngine.GetGeometryRoot());
        view->viewMode = ViewModeWalk;
        view->Camera().itemLink.Attach(container);
        view->Camera().SetPosition(Vec3(0.0f, 0.0f, -100.0f));
        view->UpdateCameraMatrix();
        view->RenderFrame(true); // the first frame draws everything at once
        view->RenderFrame(true);
        // The peer draws all the items without any visibility test, so a frame in which the engine
        // left some out would compare unequal work. Such a scene counts as not ready, and the
        // counts go to stderr.
        ready = view->GetFrameDrawnNodes() == ItemCount;
        if (!ready)
            std::fprintf(stderr, "gl_bench: %d of %d items drawn\n", view->GetFrameDrawnNodes(), ItemCount);
    }

    GFX_GL* gfx = nullptr;
    GFXViewGL* view = nullptr;
    MaterialId materialId;
    std::vector<LightParameters> lights;
    std::vector<TriMeshItem*> items;
    bool ready = false;
};

Fixture& Scene()
{
    // Built on the first call rather than at program start. The library may enter the benchmark
    // function several times while it settles the iteration count, and those calls share this one
    // scene.
    static Fixture fixture;
    return fixture;
}

// The peer: one program for the two lights, lit as the engine lights them
// (camera space; the ambient of the lights and the point light's fall-off
// with distance), one vertex array per mesh over the engine's own buffers,
// the same matrices, the same texture, back faces culled as the engine culls
// them.
const char* PeerVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec3 aNormal;
layout(location = 5) in vec2 aTex;
uniform mat4 uWorld, uView, uProjection;
uniform vec3 uDirection, uPoint;         // camera space; the direction towards the scene, normalised
uniform vec3 uDiffuse0, uDiffuse1, uAmbient0, uAmbient1, uAttenuation;
uniform vec3 uMatDiffuse, uMatAmbient;
out vec3 vColour;
out vec2 vTex;
void main() {
  mat4 worldView = uView * uWorld;
  vec4 P = worldView * vec4(aPosition, 1.0);
  gl_Position = uProjection * P;
  vec3 N = normalize(mat3(worldView) * aNormal);
  vec3 D = uPoint - P.xyz;
  float d = length(D);
  float a = 1.0 / max(uAttenuation.x + uAttenuation.y * d + uAttenuation.z * d * d, 1e-6);
  vec3 ambient = uAmbient0 + uAmbient1 * a;
  vec3 diffuse = uDiffuse0 * max(dot(N, -uDirection), 0.0) + uDiffuse1 * max(dot(N, D / d), 0.0) * a;
  vColour = clamp(ambient * uMatAmbient + diffuse * uMatDiffuse, 0.0, 1.0);
  vTex = aTex;
}
)";
// The light is worked out per vertex and arrives interpolated, which leaves one texture read and
// one multiplication per fragment.
const char* PeerFragment = R"(#version 330 core
in vec3 vColour;
in vec2 vTex;
uniform sampler2D uTexture;
out vec4 colour;
void main() { colour = vec4(vColour, 1.0) * texture(uTexture, vTex); }
)";

// The engine's frame and the peer's, alternating frame by frame in one run
// (the side that goes first changing every round), each finished on the
// device; wall and main-thread CPU time of both.
void BM_EngineFrameAgainstPlainGL(benchmark::State& state)
{
    Fixture& f = Scene();
    if (!f.ready) {
        state.SkipWithError("no OpenGL back end");
        return;
    }
    bench::PlainProgram program;
    if (!program.Make(PeerVertex, PeerFragment)) {
        state.SkipWithError("the peer's program does not link");
        return;
    }
    // Each vertex array remembers its buffer and attribute layout, so the timed loop needs a
    // single bind per item instead of setting the attributes again.
    std::vector<GLuint> arrays(f.items.size());
    glGenVertexArrays(static_cast<GLsizei>(arrays.size()), arrays.data());
    for (size_t i = 0; i < f.items.size(); ++i) {
        glBindVertexArray(arrays[i]);
        auto* stream = static_cast<VertexStreamGL*>(f.items[i]->mesh.GetStreams().begin()->second.get());
        // glVertexAttribPointer records the buffer bound at the time of the call, so this bind
        // must come before the three pointers below. Their locations 0, 2 and 5 are those declared
        // in PeerVertex.
        glBindBuffer(GL_ARRAY_BUFFER, stream->GetBuffer());
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(0));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(12));
        glEnableVertexAttribArray(5);
        glVertexAttribPointer(5, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(24));
    }
    glBindVertexArray(0);
    Material* material = TheMaterialContainer.Find(f.materialId);
    const GLuint texture = static_cast<ObjectTextureGL*>(material->GetTexture())->GetName();
    const MaterialParameters& surface = *material->parameters;
    const GLuint framebuffer = f.view->GetFramebuffer();
    // The engine culls the faces it names as the screen shows them; see how
    // its last frame left the device.
    f.view->RenderFrame(true);
    glFinish();
    const bool cull = glIsEnabled(GL_CULL_FACE);
    GLint frontFace = GL_CCW;
    glGetIntegerv(GL_FRONT_FACE, &frontFace);

    // Locations are looked up once here, which keeps the name searches out of the timed frames.
    const GLint world = program.At("uWorld"), viewAt = program.At("uView"), projectionAt = program.At("uProjection");
    const GLint directionAt = program.At("uDirection"), pointAt = program.At("uPoint");
    // glUniform calls act on the program in use, so it is bound first. The values stay with the
    // program object, which is why the colours, fall-off and sampler are set once, while the
    // matrices and camera-space lights are sent in each frame.
    glUseProgram(program.name);
    const auto v3 = [&](const char* name, const Vec4& c) { glUniform3f(program.At(name), c.x, c.y, c.z); };
    v3("uDiffuse0", f.lights[0].diffuse);
    v3("uDiffuse1", f.lights[1].diffuse);
    v3("uAmbient0", f.lights[0].ambient);
    v3("uAmbient1", f.lights[1].ambient);
    glUniform3f(program.At("uAttenuation"), f.lights[1].attenuation0, f.lights[1].attenuation1,
                f.lights[1].attenuation2);
    v3("uMatDiffuse", surface.diffuse);
    v3("uMatAmbient", surface.ambient);
    glUniform1i(program.At("uTexture"), 0);
    glUseProgram(0);

    const auto plainFrame = [&] {
        // The camera, and with it the lights in camera space, once a frame.
        const Matrix4& viewMatrix = f.view->GetViewMatrix();
        const Matrix4 projection = GLDevice::RemapDepth(f.view->Projection().matrix);
        // Multiplies v as a row vector by the view matrix. With w = 0 the translation row drops
        // out and the result is normalised, as the shader expects of a direction; with w = 1 the
        // translation counts and the length stays. For a view that only moves, (0.3, -0.5, 1)
        // becomes about (0.26, -0.43, 0.86).
        auto toCamera = [&](const Vec3& v, float w) {
            float out[3];
            for (int c = 0; c < 3; ++c)
                out[c] = v.x * viewMatrix.m[0][c] + v.y * viewMatrix.m[1][c] + v.z * viewMatrix.m[2][c] +
                         w * viewMatrix.m[3][c];
            const float length = w == 0.0f ? std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]) : 1.0f;
            return Vec3(out[0] / length, out[1] / length, out[2] / length);
        };
        const Vec3 direction = toCamera(f.lights[0].direction, 0.0f);
        const Vec3 point = toCamera(f.lights[1].position, 1.0f);
        bench::BeginPlainFrame(framebuffer, Width, Height);
        if (cull) {
            glEnable(GL_CULL_FACE);
            glFrontFace(static_cast<GLenum>(frontFace));
            glCullFace(GL_BACK);
        } else {
            glDisable(GL_CULL_FACE);
        }
        glUseProgram(program.name);
        // No transpose is asked for: the matrices keep their translation in row 3 and their rows
        // lie one after another in memory, which GL reads as columns. That makes them the right
        // form for the shader's matrix * vector order.
        glUniformMatrix4fv(viewAt, 1, GL_FALSE, &viewMatrix.m[0][0]);
        glUniformMatrix4fv(projectionAt, 1, GL_FALSE, &projection.m[0][0]);
        glUniform3f(directionAt, direction.x, direction.y, direction.z);
        glUniform3f(pointAt, point.x, point.y, point.z);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        for (size_t i = 0; i < f.items.size(); ++i) {
            glUniformMatrix4fv(world, 1, GL_FALSE, &f.items[i]->mesh.matrix.m[0][0]);
            glBindVertexArray(arrays[i]);
            // 24 is the vertex count BoxFaces returns, written out; the two must change together.
            glDrawArrays(GL_TRIANGLES, 0, 24);
        }
        // Waits until the device is done, so the drawing is charged to this side and does not
        // spill into the other's time.
        glFinish();
    };
    const auto engineFrame = [&] {
        f.view->RenderFrame(true);
        glFinish();
    };

    bench::SideTimes engine, bound;
    // The state is saved before Time starts its clock and put back after Time has returned, so
    // neither is measured. The engine's next frame then finds the state it left.
    const auto boundFrame = [&] {
        const bench::KeptGLState kept;
        return bound.Time(plainFrame);
    };
    // One untimed frame of each side, so that costs of first use stay out of the sums. The braces
    // make the GL state come back before the loop starts.
    engineFrame();
    {
        const bench::KeptGLState kept;
        plainFrame();
    }
    bool engineFirst = true;
    for (auto _ : state) {
        double w = 0.0;
        if (engineFirst) {
            w = engine.Time(engineFrame);
            boundFrame();
        } else {
            boundFrame();
            w = engine.Time(engineFrame);
        }
        engineFirst = !engineFirst;
        // Only the engine's wall time becomes the benchmark's own time; the peer's shows up solely
        // in the counters.
        state.SetIterationTime(w);
    }
    bench::ReportSides(state, "engine", engine, bound);
    state.counters["drawn"] = f.view->GetFrameDrawnNodes();
    {
        // Both sides draw into the view's framebuffer, so the peer's picture must be saved before
        // engineFrame below draws over it.
        const bench::KeptGLState kept;
        plainFrame();
        bench::SavePicture(*f.view, "gl_bench_plain_gl.png");
    }
    engineFrame();
    bench::SavePicture(*f.view, "gl_bench_engine.png");
    // Deleting the vertex arrays leaves the vertex buffers alone; those belong to the engine's
    // streams and are still needed if the function is entered again.
    glDeleteVertexArrays(static_cast<GLsizei>(arrays.size()), arrays.data());
    program.Release();
}
// Manual time makes the three-second minimum count engine frames only, so the real run lasts
// longer by the peer's frames and the state keeping.
BENCHMARK(BM_EngineFrameAgainstPlainGL)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
