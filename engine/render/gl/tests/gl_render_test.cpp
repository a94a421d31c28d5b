// Off-screen frames on Mesa through EGL: chosen pixels of small scenes,
// within a tolerance, and the state caches through the device's call log.
#include "engine/render/engine_start.h"
#include "engine/render/gl/gfx_gl.h"
#include "engine/render/gl/renderers_gl.h"
#include "engine/render/gl/testing/gl_test_engine.h"
#include "engine/render/gl/texture_gl.h"
#include "engine/render/gl/view_gl.h"
#include "engine/render/testing/render_fakes.h"
#include "engine/scene/engine_log.h"
#include "engine/scene/material_image.h"
#include "engine/scene/material_library.h"
#include "engine/scene/object_light.h"
#include "engine/scene/object_material.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/scene_nodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tarvik::gl {
namespace {

using testing::EnterPrivateFolder;
using testing::ExpectNear;
using testing::LeavePrivateFolder;
// With 64 pixels a side, the view's axis falls on pixel 32, so Edge / 2 in both directions is
// where geometry at x = y = 0 shows.
constexpr int Edge = testing::GLEngineTest::Edge;

// A file that can't be opened gives an empty string, so the searches for log lines then report
// them as missing instead of failing here.
std::string ReadFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A vertex of format 66: position and colour.
struct ColourVertex {
    // Three floats and a word, 16 bytes without padding. The arrays are copied byte for byte into
    // the stream, so the order and size of the fields must match the format.
    float x, y, z;
    uint32_t colour;
};
// A vertex of format 274: position, normal, one texture set.
struct TexturedVertex {
    // Eight floats, 32 bytes a vertex, copied byte for byte like ColourVertex.
    float x, y, z, nx, ny, nz, u, v;
};

// Adds mesh building to the shared fixture. The helpers keep each node in meshes and hand out a
// reference, so a test can draw a node in several frames and change it in between.
class GLEngine : public testing::GLEngineTest {
protected:
    void TearDown() override
    {
        // The meshes must go while the engine still runs. Left to the fixture's destructor they
        // would be destroyed after TearDown, when the view and the engine are gone.
        meshes.clear();
        GLEngineTest::TearDown();
    }

    // A square of side 2 x half in the plane z, facing the eye.
    SceneNodeTriMesh& ColourSquare(float cx, float cy, float z, float half, uint32_t colour)
    {
        // Held by pointer, so the reference returned below stays valid when later squares make the
        // vector grow.
        auto node = std::make_unique<SceneNodeTriMesh>(nullptr);
        node->SetFormat(66, 6, false);
        // Counter-clockwise on the screen: the front faces of the engine's culling.
        const ColourVertex v[6] = {{cx - half, cy - half, z, colour}, {cx + half, cy + half, z, colour},
                                   {cx - half, cy + half, z, colour}, {cx - half, cy - half, z, colour},
                                   {cx + half, cy - half, z, colour}, {cx + half, cy + half, z, colour}};
        VertexStream* stream = node->FindStream(0, true);
        std::memcpy(stream->LockVertices(), v, sizeof v);
        stream->UnlockVertices();
        node->GetGroup(0)->count = 6;
        node->RebuildBatches();
        meshes.push_back(std::move(node));
        return *meshes.back();
    }

    // Builds the square around x = y = 0; a test that wants it elsewhere moves it by the node's
    // matrix. The materials are looked up by IdOf, so their ids must be in ids already, as
    // SolidMaterial leaves them; for others IdOf returns a default id.
    SceneNodeTriMesh& TexturedSquare(float half, float z, Material* primary, Material* secondary = nullptr)
    {
        auto node = std::make_unique<SceneNodeTriMesh>(nullptr);
        node->SetFormat(274, 6, false);
        // The normal is -z, towards the eye. The texture runs u from left to right and v from top
        // to bottom: the top left corner (-half, half) has (0, 0) and the bottom right one (1, 1),
        // so the left half of a picture shows on the left of the screen.
        const TexturedVertex v[6] = {{-half, -half, z, 0, 0, -1, 0, 1}, {half, half, z, 0, 0, -1, 1, 0},
                                     {-half, half, z, 0, 0, -1, 0, 0},  {-half, -half, z, 0, 0, -1, 0, 1},
                                     {half, -half, z, 0, 0, -1, 1, 1},  {half, half, z, 0, 0, -1, 1, 0}};
        VertexStream* stream = node->FindStream(0, true);
        std::memcpy(stream->LockVertices(), v, sizeof v);
        stream->UnlockVertices();
        MaterialGroup* group = node->GetGroup(0);
        group->count = 6;
        // The cast depends on InstallObjectMaterials having run in SetUp. EXPECT with a test of
        // the pointer is used because gtest's ASSERT macros can't leave a function that returns a
        // value.
        auto* material = dynamic_cast<ObjectMaterial*>(group->material.get());
        EXPECT_NE(material, nullptr);
        if (material) {
            material->SetPrimary(IdOf(primary));
            if (secondary)
                material->SetSecondary(IdOf(secondary));
        }
        node->RebuildBatches();
        meshes.push_back(std::move(node));
        return *meshes.back();
    }

    std::vector<std::unique_ptr<SceneNodeTriMesh>> meshes;
};

TEST_F(GLEngine, AKnownVertexLandsOnThePixelTheEnginesMathsGiveIt)
{
    // A small square around a point off the axis: row vectors, left-handed,
    // through the same view and projection as the engine's culling.
    const Vec3 point(12.0f, -7.0f, 20.0f);
    // The square is 3 units wide, little more than a pixel at this distance, so a small error in
    // the transform already moves it off the pixel checked.
    SceneNodeTriMesh& square = ColourSquare(point.x, point.y, point.z, 1.5f, 0xFFFF0000u);
    Frame({&square});
    const auto [x, y] = PixelOf(point);
    // Keeps the pixel clear of the left and right edges.
    ASSERT_GT(x, 2);
    ASSERT_LT(x, Edge - 3);
    ASSERT_GT(y, Edge / 2) << "below the centre on screen: y runs down";
    ExpectNear(At(x, y), {255, 0, 0});
    // The two mirrored places must stay black: a flipped x or y axis would draw the square there
    // instead.
    ExpectNear(At(Edge - 1 - x, y), {0, 0, 0});
    ExpectNear(At(x, Edge - 1 - y), {0, 0, 0});
}

TEST_F(GLEngine, NearAndFarGeometryIsKeptAndSortedByDepth)
{
    // Far first, then near: the depth buffer, not the order, decides.
    const float nearZ = -100.0f + view->Projection().nearPlane + 1.0f;
    // The eye is at z = -100, so both depths are counted from there: one unit beyond the near
    // plane and nine tenths of the way to the far plane.
    const float farZ = -100.0f + view->Projection().farPlane * 0.9f;
    // At this distance a square must be huge to fill the view, so its half side grows with the
    // depth. The near one is half a unit to each side and covers just the middle.
    SceneNodeTriMesh& farSquare = ColourSquare(0, 0, farZ, farZ * 10.0f, 0xFF0000FFu);
    SceneNodeTriMesh& nearSquare = ColourSquare(0, 0, nearZ, 0.5f, 0xFF00FF00u);
    SceneNodeTriMesh& behindNear = ColourSquare(0, 0, nearZ + 2.0f, 100.0f, 0xFFFF0000u);
    // The red square is drawn last but lies 2 units behind the green one. Without a depth test it
    // would cover the centre; with it the centre stays green, while at (2, 2) red hides blue.
    Frame({&farSquare, &nearSquare, &behindNear});
    ExpectNear(At(Edge / 2, Edge / 2), {0, 255, 0});
    {
        SCOPED_TRACE("the larger square just behind the near one covers the far one");
        ExpectNear(At(2, 2), {255, 0, 0});
    }

    // Now the far square is drawn last and must lose the centre to the near one. With the red
    // square left out, blue is what remains at (2, 2).
    Frame({&nearSquare, &farSquare});
    ExpectNear(At(Edge / 2, Edge / 2), {0, 255, 0});
    {
        SCOPED_TRACE("geometry close to the far plane is not clipped");
        ExpectNear(At(2, 2), {0, 0, 255});
    }
}

TEST_F(GLEngine, PreTransformedVerticesHitThePixelsTheyName)
{
    // The second argument marks the vertices as pre-transformed: x and y are pixels already and
    // the camera has no part in where they land.
    SceneNodePolygon line(nullptr, true);
    line.lines = {{Vec3(10.0f, 20.0f, 0.5f), 0xFFFFFFFFu}, {Vec3(50.0f, 20.0f, 0.5f), 0xFFFFFFFFu}};
    Frame({&line});
    // The samples stay 2 pixels inside the ends at 10 and 50, since line rasterisation may leave
    // out an end pixel.
    for (int x : {12, 30, 48})
        ExpectNear(At(x, 20), {255, 255, 255}, 2);
    // The rows above and below must stay black, so a shift by one pixel or a thicker line is
    // noticed.
    for (int x : {12, 30, 48}) {
        ExpectNear(At(x, 19), {0, 0, 0}, 2);
        ExpectNear(At(x, 21), {0, 0, 0}, 2);
    }
}

TEST_F(GLEngine, PolygonPointsAreTenPixelsAndThePointSizeReturnsToOne)
{
    SceneNodePolygon points(nullptr, true);
    points.points = {{Vec3(20.0f, 20.0f, 0.5f), 0xFF00FF00u}};
    Frame({&points});
    // Ten pixels around x = 20 reach about from 15 to 25: 16 and 24 lie inside, 27 lies outside.
    ExpectNear(At(20, 20), {0, 255, 0}, 2);
    ExpectNear(At(16, 20), {0, 255, 0}, 2);
    ExpectNear(At(24, 20), {0, 255, 0}, 2);
    ExpectNear(At(27, 20), {0, 0, 0}, 2);
    // The cache holds 32-bit integers, so a float state is kept as its bit pattern and compared as
    // such. The size must be back at 1 when the node is done, or the next points drawn would be
    // ten pixels too.
    EXPECT_EQ(gfx->GetCachedRenderState(RsPointSize), static_cast<int32_t>(std::bit_cast<uint32_t>(1.0f)));
}

TEST_F(GLEngine, TheCrosshairCrossesTheViewsCentre)
{
    view->BuildCrosshair();
    ASSERT_NE(view->GetOverlay(), nullptr);
    Frame({view->GetOverlay()});
    int lit = 0;
    // Looks at 25 steps along both arms at once. A step counts once when the horizontal or the
    // vertical pixel is lit, and more than 8 are enough, so the cross may have a gap or short
    // arms.
    for (int d = -12; d <= 12; ++d)
        lit += At(Edge / 2 + d, Edge / 2).r > 100 || At(Edge / 2, Edge / 2 + d).r > 100 ? 1 : 0;
    EXPECT_GT(lit, 8);
    ExpectNear(At(2, 2), {0, 0, 0}, 2);
}

TEST_F(GLEngine, ThePolygonRendererMakesNewBuffersWhenTheVertexSizeChanges)
{
    SceneNodePolygon polygon(nullptr, false);
    polygon.lines = {{Vec3(-10, 0, 0), 0xFFFFFFFFu}, {Vec3(10, 0, 0), 0xFFFFFFFFu}};
    Frame({&polygon});
    // The cast to the back end's own class is needed to read the count of buffer makes.
    auto* renderer = dynamic_cast<NodeRendererPolygonGL*>(polygon.GetRenderer());
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetBufferMakes(), 1);
    Frame({&polygon});
    EXPECT_EQ(renderer->GetBufferMakes(), 1) << "an unchanged node keeps its buffers";
    polygon.lines[0].colour = 0xFFFF0000u;
    // The list is changed in place, so the flag has to be set by hand to have it read again. It
    // still holds two vertices of the same size, so the buffer fits.
    polygon.rebuild = true;
    Frame({&polygon});
    EXPECT_EQ(renderer->GetBufferMakes(), 1) << "same counts: refilled in place";
    // Same counts, other vertex size: 20 bytes a vertex would overflow 16-byte buffers.
    polygon.preTransformed = true;
    polygon.lines = {{Vec3(5, 40, 0.5f), 0xFFFFFFFFu}, {Vec3(60, 40, 0.5f), 0xFFFFFFFFu}};
    polygon.rebuild = true;
    Frame({&polygon});
    // Two vertices of x, y, z and colour take 32 bytes; with rhw added they take 40. Comparing the
    // counts alone would keep the 32-byte buffer.
    EXPECT_EQ(renderer->GetBufferMakes(), 2);
    // The line on row 40 shows that the new buffer is read with the new vertex layout too.
    ExpectNear(At(30, 40), {255, 255, 255}, 2);
}

TEST_F(GLEngine, TheFloorDrawsItsGridAndIsBuiltOnceUntilReleased)
{
    SceneNodeFloor floor(nullptr);
    floor.fixed = true;
    view->Camera().SetPosition(Vec3(0.0f, 300.0f, -700.0f));
    // The eye is 300 up and 700 back, and atan(300 / 700) is about 0.405, so this pitch turns the
    // view towards the origin.
    view->Camera().SetPitch(0.4f);
    view->UpdateCameraMatrix();
    Frame({&floor});
    auto* renderer = dynamic_cast<NodeRendererFloorGL*>(floor.GetRenderer());
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GridLines().size(), 86u);
    int white = 0;
    // Steps over whole pixels of four bytes. A pixel counts as white when red, green and blue are
    // all above 200, which lets slightly blended line pixels count.
    for (size_t i = 0; i < pixels.size(); i += 4)
        white += pixels[i] > 200 && pixels[i + 1] > 200 && pixels[i + 2] > 200 ? 1 : 0;
    EXPECT_GT(white, 50) << "grid lines in white";
    // The second frame draws from the buffer of the first. After ReleaseGeometry the following
    // frame has to build it again, which brings the count to 2.
    Frame({&floor});
    EXPECT_EQ(renderer->GetBuildCount(), 1);
    renderer->ReleaseGeometry();
    Frame({&floor});
    EXPECT_EQ(renderer->GetBuildCount(), 2);
}

TEST_F(GLEngine, ALitTexturedSquareTakesTheLightAndTheTexture)
{
    // A directional light straight along +z onto a face whose normal points at the eye.
    auto light = std::make_unique<ObjectLight>();
    LightParameters parameters;
    parameters.type = LightTypeDirectional;
    // The light runs along +z against a normal of -z, so the cosine is 1 and the full diffuse
    // colour arrives.
    parameters.direction = Vec3(0.0f, 0.0f, 1.0f);
    parameters.diffuse = Vec4(0.5f, 0.5f, 0.5f, 1.0f);
    parameters.ambient = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    light->SetKey(0, parameters);
    // The key is set and evaluated before the light is handed over, because the pointer is moved
    // into the engine on the next line.
    light->Evaluate(0);
    TheSceneEngine.AddLight(std::move(light));
    Material* texture = SolidMaterial(0xFFFF00);
    texture->parameters = std::make_unique<MaterialParameters>();
    // A white diffuse colour leaves the product to the light and the texture: 0.5 x 255 gives 128
    // in red and green, and the texture has no blue.
    texture->parameters->diffuse = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    SceneNodeTriMesh& square = TexturedSquare(20.0f, 0.0f, texture);
    // The node names its lights by index in the engine; this is the first one added, and TearDown
    // deletes the lights again.
    square.lights = {0};
    Frame({&square});
    // Half the light times yellow.
    ExpectNear(At(Edge / 2, Edge / 2), {128, 128, 0}, 10);
}

// Under a red light, each kind of node drawn lit and drawn without light
// shading: unlit, a node shows its vertex colours, its material's colour or
// its texture as they are, and a material that is unlit itself looks the same
// either way.
TEST_F(GLEngine, ANodeDrawnUnlitShowsItsColoursAndTexturesAsTheyAre)
{
    auto light = std::make_unique<ObjectLight>();
    LightParameters parameters;
    parameters.type = LightTypeDirectional;
    parameters.direction = Vec3(0.0f, 0.0f, 1.0f);
    parameters.diffuse = Vec4(0.5f, 0.0f, 0.0f, 1.0f);
    // No specular colour, so a highlight can't add to the values worked out below.
    parameters.specular = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    parameters.ambient = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    light->SetKey(0, parameters);
    light->Evaluate(0);
    TheSceneEngine.AddLight(std::move(light));

    Material* yellow = SolidMaterial(0xFFFF00);
    yellow->parameters = std::make_unique<MaterialParameters>();
    yellow->parameters->diffuse = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    Material* cyan = SolidMaterial(0x00FFFF);
    cyan->parameters = std::make_unique<MaterialParameters>();
    cyan->parameters->diffuse = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    cyan->parameters->unlit = true;
    // A material with a colour and no picture.
    auto plain = std::make_unique<Material>(-1);
    // Entered by hand because SolidMaterial gives its materials a picture. The raw pointer is
    // taken before the move, and the id is kept in ids so that IdOf finds it.
    plain->parameters = std::make_unique<MaterialParameters>();
    plain->parameters->diffuse = Vec4(0.2f, 0.4f, 0.8f, 1.0f);
    Material* blue = plain.get();
    ids.push_back(MaterialId::New());
    TheMaterialContainer.Insert(ids.back(), std::move(plain));

    // A square of format 82: position, normal towards the eye, grey colour.
    struct LitColourVertex {
        // Six floats and a word, 28 bytes a vertex; the helpers of the fixture make formats 66 and
        // 274, so this mesh is built here.
        float x, y, z, nx, ny, nz;
        uint32_t colour;
    };
    auto coloured = std::make_unique<SceneNodeTriMesh>(nullptr);
    coloured->SetFormat(82, 6, false);
    const float h = 20.0f;
    const uint32_t grey = 0xFF808080;
    const LitColourVertex v[6] = {{-h, -h, 0, 0, 0, -1, grey}, {h, h, 0, 0, 0, -1, grey},  {-h, h, 0, 0, 0, -1, grey},
                                  {-h, -h, 0, 0, 0, -1, grey}, {h, -h, 0, 0, 0, -1, grey}, {h, h, 0, 0, 0, -1, grey}};
    VertexStream* stream = coloured->FindStream(0, true);
    std::memcpy(stream->LockVertices(), v, sizeof v);
    stream->UnlockVertices();
    coloured->GetGroup(0)->count = 6;
    coloured->RebuildBatches();
    meshes.push_back(std::move(coloured));

    struct Case {
        const char* what;
        SceneNodeTriMesh* node;
        testing::Rgb lit, unlit;
    };
    // Braced initialisers run in order, so meshes.back() is read while the coloured square is
    // still the last mesh; the TexturedSquare calls after it append more. The lit values: grey 0.5
    // x red light 0.5 is 64, plus 128 emissive gives 191; blue's red 0.2 x 0.5 x 255 gives 26; the
    // yellow texture keeps red at 0.5, 128, and loses green because the light has none.
    const Case cases[] = {
        // Lit, the vertex colour is the emissive colour too, and the light adds to it.
        {"vertex colours", meshes.back().get(), {191, 128, 128}, {128, 128, 128}},
        {"a material's colour", &TexturedSquare(20.0f, 0.0f, blue), {26, 0, 0}, {51, 102, 204}},
        {"a texture", &TexturedSquare(20.0f, 0.0f, yellow), {128, 0, 0}, {255, 255, 0}},
        {"a material that is unlit itself", &TexturedSquare(20.0f, 0.0f, cyan), {0, 255, 255}, {0, 255, 255}},
    };
    for (const Case& c : cases) {
        // The same node is drawn lit first and unlit after, so the change of the flag has to take
        // effect on a node that was drawn before.
        for (bool lit : {true, false}) {
            SCOPED_TRACE(::testing::Message() << c.what << (lit ? ", lit" : ", unlit"));
            c.node->lights = {0};
            c.node->lit = lit;
            Frame({c.node});
            ExpectNear(At(Edge / 2, Edge / 2), lit ? c.lit : c.unlit, 10);
        }
    }
}

// Squares in one frame, each differing from the one drawn before it in one
// thing that picks the program (a texture or none, a second light, normals,
// lighting off): each looks as it does drawn alone, in either order, so no
// draw keeps the program of the draw before it.
TEST_F(GLEngine, NodesDrawnInARowEachTakeTheirOwnProgram)
{
    for (int i = 0; i < 2; ++i) {
        auto light = std::make_unique<ObjectLight>();
        LightParameters parameters;
        parameters.type = LightTypeDirectional;
        parameters.direction = Vec3(0.0f, 0.0f, 1.0f);
        // The first light is grey with some ambient, the second blue alone, so adding the second
        // changes blue and leaves red and green as they were.
        parameters.diffuse = i == 0 ? Vec4(0.5f, 0.5f, 0.5f, 1.0f) : Vec4(0.0f, 0.0f, 0.4f, 1.0f);
        parameters.ambient = i == 0 ? Vec4(0.2f, 0.2f, 0.2f, 1.0f) : Vec4(0.0f, 0.0f, 0.0f, 1.0f);
        light->SetKey(0, parameters);
        light->Evaluate(0);
        TheSceneEngine.AddLight(std::move(light));
    }
    Material* white = SolidMaterial(0xFFFFFF);
    white->parameters = std::make_unique<MaterialParameters>();
    white->parameters->diffuse = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    auto plain = std::make_unique<Material>(-1);
    plain->parameters = std::make_unique<MaterialParameters>();
    // With blue at 0.6 the second light adds 0.6 x 0.4 x 255 = 61, well above the 30 by which
    // neighbouring squares must differ.
    plain->parameters->diffuse = Vec4(0.2f, 1.0f, 0.6f, 1.0f);
    Material* untextured = plain.get();
    ids.push_back(MaterialId::New());
    TheMaterialContainer.Insert(ids.back(), std::move(plain));

    // Vertex colours with normals towards the eye (format 82), lit by the lights.
    struct LitColourVertex {
        // The same 28-byte layout of format 82 as in the test before.
        float x, y, z, nx, ny, nz;
        uint32_t colour;
    };
    const float h = 5.0f;
    const uint32_t orange = 0xFFC06020u;
    const LitColourVertex v[6] = {{-h, -h, 0, 0, 0, -1, orange}, {h, h, 0, 0, 0, -1, orange},
                                  {-h, h, 0, 0, 0, -1, orange},  {-h, -h, 0, 0, 0, -1, orange},
                                  {h, -h, 0, 0, 0, -1, orange},  {h, h, 0, 0, 0, -1, orange}};
    auto withNormals = std::make_unique<SceneNodeTriMesh>(nullptr);
    withNormals->SetFormat(82, 6, false);
    VertexStream* stream = withNormals->FindStream(0, true);
    std::memcpy(stream->LockVertices(), v, sizeof v);
    stream->UnlockVertices();
    withNormals->GetGroup(0)->count = 6;
    withNormals->RebuildBatches();
    meshes.push_back(std::move(withNormals));
    // Refers to the node, not to the vector's slot, so it stays valid when the helpers below
    // append more meshes.
    SceneNodeTriMesh& normals = *meshes.back();

    // Two rows of three, 20 units apart. The squares are 10 wide, so none covers another and the
    // depth test has no say in the result.
    const Vec3 at[6] = {{-20, 10, 0}, {0, 10, 0}, {20, 10, 0}, {-20, -10, 0}, {0, -10, 0}, {20, -10, 0}};
    SceneNodeTriMesh& textured = TexturedSquare(h, 0.0f, white);
    SceneNodeTriMesh& oneLight = TexturedSquare(h, 0.0f, untextured);
    SceneNodeTriMesh& twoLights = TexturedSquare(h, 0.0f, untextured);
    SceneNodeTriMesh& noNormals = ColourSquare(at[4].x, at[4].y, 0.0f, h, orange);
    SceneNodeTriMesh& unlit = ColourSquare(at[5].x, at[5].y, 0.0f, h, orange);
    // The order matters: neighbours differ in texture, number of lights, source of the colour,
    // normals and lighting, in that order, so a program kept from the draw before shows up.
    SceneNodeTriMesh* squares[6] = {&textured, &oneLight, &twoLights, &normals, &noNormals, &unlit};
    for (SceneNodeTriMesh* square : squares)
        square->lights = {0, 1};
    // Comes after the loop that gives the squares both lights, and takes the second light from the
    // first two again.
    textured.lights = oneLight.lights = {0};
    // Differs from the square before it in this flag and its place alone.
    unlit.lit = false;
    // The first four squares were built around the origin and are moved here. The last two have
    // their place in their vertices already, and a translation would move them twice.
    for (int i = 0; i < 4; ++i)
        squares[i]->matrix.SetTranslation(at[i]);

    testing::Rgb alone[6];
    for (int i = 0; i < 6; ++i) {
        Frame({squares[i]});
        const auto [x, y] = PixelOf(at[i]);
        alone[i] = At(x, y);
        // Black sums to 0. Without this check a square that is missing both alone and in the row
        // would count as equal.
        EXPECT_GT(alone[i].r + alone[i].g + alone[i].b, 60) << "square " << i << " is drawn";
    }
    // Each square apart from the one before it.
    for (int i = 1; i < 6; ++i) {
        const testing::Rgb& a = alone[i - 1];
        const testing::Rgb& b = alone[i];
        // If two neighbours looked alike, a draw with the wrong program would go unnoticed.
        EXPECT_GT(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 30) << "squares " << i - 1 << " and " << i;
    }
    Frame({squares[0], squares[1], squares[2], squares[3], squares[4], squares[5]});
    // Copied, because the next Frame overwrites pixels.
    const std::vector<unsigned char> forwards = pixels;
    Frame({squares[5], squares[4], squares[3], squares[2], squares[1], squares[0]});
    const std::vector<unsigned char> backwards = pixels;
    for (const auto* frame : {&forwards, &backwards}) {
        // At reads from pixels, so the saved frame is put back before it is sampled.
        pixels = *frame;
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(::testing::Message() << "square " << i << (frame == &forwards ? ", forwards" : ", backwards"));
            const auto [x, y] = PixelOf(at[i]);
            ExpectNear(At(x, y), alone[i], 2);
        }
    }
}

// A mesh's stream that lets its buffer go and makes a new one, while other
// buffers, among them another mesh's, take the names there are: the mesh
// draws its own new vertices, not whatever holds the name it had.
TEST_F(GLEngine, AMeshDrawsTheBufferItsStreamMadeAgain)
{
    // Red on the left. The green replacement goes to the same place, and the blue square further
    // down is at the right, so colour and place tell which buffer was drawn.
    SceneNodeTriMesh& mesh = ColourSquare(-16.0f, 0.0f, 0.0f, 6.0f, 0xFFFF0000u);
    mesh.lit = false;
    const auto [leftX, leftY] = PixelOf(Vec3(-16.0f, 0.0f, 0.0f));
    const auto [rightX, rightY] = PixelOf(Vec3(16.0f, 0.0f, 0.0f));
    Frame({&mesh});
    ExpectNear(At(leftX, leftY), {255, 0, 0});

    VertexStream* stream = mesh.FindStream(0, false);
    ASSERT_NE(stream, nullptr);
    // Gives the buffer's name back to GL, while the renderer may still remember it from the frame
    // before.
    stream->FreeBuffer();
    GLuint taken[4] = {};
    // GL may hand out a freed name again, so four new names are likely to include the old one, and
    // the stream's next buffer then gets a different name.
    glGenBuffers(4, taken);
    const float h = 6.0f, cx = -16.0f;
    const uint32_t green = 0xFF00FF00u;
    const ColourVertex v[6] = {{cx - h, -h, 0, green}, {cx + h, h, 0, green}, {cx - h, h, 0, green},
                               {cx - h, -h, 0, green}, {cx + h, -h, 0, green}, {cx + h, h, 0, green}};
    void* bytes = stream->LockVertices();
    ASSERT_NE(bytes, nullptr);
    std::memcpy(bytes, v, sizeof v);
    stream->UnlockVertices();
    // Made last, so that its buffer is the one bound when the mesh is drawn.
    ColourSquare(16.0f, 0.0f, 0.0f, 6.0f, 0xFF0000FFu).lit = false;
    // The blue square is not in the frame, though its buffer exists.
    Frame({&mesh});
    // The names are given back after the frame, so they stay taken while the mesh is drawn.
    glDeleteBuffers(4, taken);
    ExpectNear(At(leftX, leftY), {0, 255, 0});
    // The blue square's vertices lie here: any colour at this pixel means the mesh was drawn from
    // the other mesh's buffer.
    ExpectNear(At(rightX, rightY), {0, 0, 0});
}

TEST_F(GLEngine, ShadeStagesSubtractAndAddThroughTheTextureFactor)
{
    Material* white = SolidMaterial(0xFFFFFF);
    white->parameters = std::make_unique<MaterialParameters>();
    // Unlit and white, so the picture starts at 255 in each channel and the later values show the
    // shade stages alone.
    white->parameters->unlit = true;
    white->parameters->diffuse = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    SceneNodeTriMesh& square = TexturedSquare(20.0f, 0.0f, white);
    Frame({&square});
    ExpectNear(At(Edge / 2, Edge / 2), {255, 255, 255});

    view->shadeFactor = 0.5f; // shade -0.5: 127 off each channel
    Frame({&square});
    ExpectNear(At(Edge / 2, Edge / 2), {128, 128, 128}, 4);

    // A flashing highlight adds 63 to a darkened picture.
    view->shadeFactor = 0.5f;
    square.colour = Vec4(0.75f, 0.75f, 0.75f, 0.0f); // -0.5 + 0.75 = +0.25
    Frame({&square});
    // 255 + 63 is clamped to 255. The case still tells the sign: a subtraction would give 192.
    ExpectNear(At(Edge / 2, Edge / 2), {255, 255, 255}, 4);
    square.colour = Vec4(0.25f, 0.25f, 0.25f, 0.0f); // -0.25: 63 off
    Frame({&square});
    // The shade is -0.5 + 0.25 = -0.25, and 255 - 63 gives 192.
    ExpectNear(At(Edge / 2, Edge / 2), {192, 192, 192}, 4);
}

TEST_F(GLEngine, ConstantAlphaBlendsOverWhatIsBehind)
{
    SceneNodeTriMesh& back = ColourSquare(0, 0, 10.0f, 100.0f, 0xFF0000FFu);
    Material* red = SolidMaterial(0xFF0000);
    red->parameters = std::make_unique<MaterialParameters>();
    red->parameters->unlit = true;
    red->parameters->diffuse = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    SceneNodeTriMesh& front = TexturedSquare(20.0f, 0.0f, red);
    front.alphaBlend = true;
    front.constantAlpha = true;
    front.alphaValue = 0.5f;
    // The order matters here: blending mixes with what the framebuffer holds, so the square behind
    // has to be drawn first.
    Frame({&back, &front});
    // Half of red (255, 0, 0) plus half of blue (0, 0, 255).
    ExpectNear(At(Edge / 2, Edge / 2), {128, 0, 128}, 6);
    // The front square doesn't reach the corner, so the background keeps its full blue there.
    ExpectNear(At(1, 1), {0, 0, 255}, 2);
}

TEST_F(GLEngine, TheAlphaTestDiscardsTexelsThatFailIt)
{
    // The flag gives the picture an alpha of 0 in its left half and 255 in its right half.
    Material* green = SolidMaterial(0x00FF00, true);
    green->parameters = std::make_unique<MaterialParameters>();
    green->parameters->unlit = true;
    green->parameters->diffuse = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    SceneNodeTriMesh& square = TexturedSquare(20.0f, 0.0f, green);
    square.alphaTest = true;
    square.alphaFunc = CmpGreater;
    // A texel is kept when its alpha is greater than 128: 255 passes and 0 fails.
    square.alphaRef = 128.0f;
    Frame({&square});
    // Eight pixels to either side of the middle stay inside the square and away from the seam,
    // where filtering could mix the two alphas.
    ExpectNear(At(Edge / 2 + 8, Edge / 2), {0, 255, 0});
    {
        SCOPED_TRACE("the transparent half is discarded");
        ExpectNear(At(Edge / 2 - 8, Edge / 2), {0, 0, 0});
    }
}

TEST_F(GLEngine, ALightMappedEntryIsDrawnUnlitAsPrimaryTimesLightMap)
{
    Material* picture = SolidMaterial(0xFFFFFF);
    Material* lightMap = SolidMaterial(0x808040);
    SceneNodeTriMesh& square = TexturedSquare(20.0f, 0.0f, picture, lightMap);
    Frame({&square});
    // White times the light map leaves the map's own colour: 0x80, 0x80, 0x40 are 128, 128, 64.
    ExpectNear(At(Edge / 2, Edge / 2), {128, 128, 64}, 8);
    EXPECT_EQ(gfx->GetCachedRenderState(RsLighting), 0) << "no light reaches a light-mapped entry";
    // The function returns a reference to a flag shared by the process, so it has to be set back
    // at the end. The checks in between are EXPECTs, which don't leave the test early.
    AllowLightmaps() = false;
    Frame({&square});
    EXPECT_EQ(gfx->GetCachedRenderState(RsLighting), 1);
    AllowLightmaps() = true;
}

TEST_F(GLEngine, CoordinateAxesAreClippedToTheFrustum)
{
    using Vertex = NodeRendererCoordSystemGL::ScreenVertex;
    // ClipAxis works with the view's frustum, and an empty frame brings that up to date with the
    // camera.
    view->RenderFrame(false);
    // Six is the most ClipAxis writes, for a thick axis made of two triangles.
    Vertex out[6];
    Matrix4 place(true);
    // The axis from -1 to 1 becomes 60 units long, from x = -30 to 30.
    place.SetScaling(30.0f);
    // Through the middle of the view: a line, or a band of six vertices.
    EXPECT_EQ(NodeRendererCoordSystemGL::ClipAxis(*view, place, Vec3(-1, 0, 0), Vec3(1, 0, 0), Vec4(1, 0, 0, 1), 1, out), 2);
    EXPECT_EQ(out[0].y, out[1].y);
    EXPECT_EQ(NodeRendererCoordSystemGL::ClipAxis(*view, place, Vec3(-1, 0, 0), Vec3(1, 0, 0), Vec4(1, 0, 0, 1), 5, out), 6);
    // Wholly behind the eye.
    Matrix4 behind(true);
    // The eye is at z = -100 and looks along +z, so z = -500 is behind it.
    behind.SetTranslation(0.0f, 0.0f, -500.0f);
    EXPECT_EQ(NodeRendererCoordSystemGL::ClipAxis(*view, behind, Vec3(-1, 0, 0), Vec3(1, 0, 0), Vec4(1, 0, 0, 1), 1, out), 0);
    // Past the top-left corner of the frustum (about 55 x 41 units across at
    // this distance): one end outside the left plane only, the other outside
    // the top plane only, so clipping crosses the ends.
    EXPECT_EQ(NodeRendererCoordSystemGL::ClipAxis(*view, Matrix4(true), Vec3(-80, 20, 0), Vec3(-20, 80, 0),
                                                  Vec4(1, 0, 0, 1), 1, out),
              0);
    // With the left plane near x = -55 and the top plane near y = 41, this segment meets the left
    // plane at y = 12.5, below the top, and so enters. The one before it meets x = -55 at y = 45,
    // already above the top, so nothing of it is left.
    EXPECT_EQ(NodeRendererCoordSystemGL::ClipAxis(*view, Matrix4(true), Vec3(-80, 0, 0), Vec3(-20, 30, 0),
                                                  Vec4(1, 0, 0, 1), 1, out),
              2)
        << "a segment that enters the frustum is kept";

    SceneNodeCoordSystem axes(nullptr);
    axes.matrix = place;
    axes.xThick = true;
    axes.view = view;
    Frame({&axes});
    ExpectNear(At(Edge / 2 + 5, Edge / 2), {255, 0, 0}, 2);
    {
        SCOPED_TRACE("the thick axis is five pixels wide");
        // One row below the centre: a band of five pixels covers it, a line of one pixel would
        // not.
        ExpectNear(At(Edge / 2 + 5, Edge / 2 + 1), {255, 0, 0}, 2);
    }
    // Lighting must be on again after the axes, for whatever node is drawn next.
    EXPECT_EQ(gfx->GetCachedRenderState(RsLighting), 1);
}

TEST_F(GLEngine, AMirrorMasksWhatIsDrawnBehindItThroughTheStencil)
{
    // The mirror's pass: its surface marks the stencil without writing depth;
    // the reflected scene is then kept only where the mark is.
    SceneNodeTriMesh& mirror = ColourSquare(0, 0, 0.0f, 10.0f, 0xFF202020u);
    SceneNodeTriMesh& reflected = ColourSquare(0, 0, 20.0f, 100.0f, 0xFF00FF00u);
    // Follows the steps of Frame by hand, because the stencil and depth states have to change
    // between the two nodes.
    view->RenderFrame(false);
    view->Clear();
    view->SetDefaultStates();
    view->BeginScene();
    view->ApplyProjectionTransform();
    view->ApplyViewTransform();
    // The test passes everywhere and replaces the stencil value by 1 where the mirror is drawn.
    gfx->SetStencil(true, CmpAlways, 1, StencilOpReplace, StencilOpKeep, StencilOpKeep, 0xFFFFFFFFu, 0xFFFFFFFFu);
    // The mirror at z = 0 is nearer than the reflected square at z = 20. If it wrote its depth,
    // the reflection would fail the depth test and the centre would stay dark.
    gfx->SetDepthWrite(false);
    mirror.Render(view);
    gfx->SetDepthWrite(true);
    // From here a pixel passes only where the stencil holds 1, and the keep operations leave the
    // mark as it is.
    gfx->SetStencil(true, CmpEqual, 1, StencilOpKeep, StencilOpKeep, StencilOpKeep, 0xFFFFFFFFu, 0xFFFFFFFFu);
    reflected.Render(view);
    gfx->SetStencil(false, CmpAlways, 0, StencilOpKeep, StencilOpKeep, StencilOpKeep, 0xFFFFFFFFu, 0xFFFFFFFFu);
    pixels = view->ReadPixels();
    ExpectNear(At(Edge / 2, Edge / 2), {0, 255, 0});
    // The reflected square is large enough to cover this corner; it is black because the stencil
    // has no mark there.
    ExpectNear(At(2, 2), {0, 0, 0});
    EXPECT_EQ(gfx->GetCachedRenderState(RsStencilEnable), 0);
}

// --- The layer: caches, start and textures.

TEST_F(GLEngine, StateCachesDropInvalidIndicesAndPassEachValueOnce)
{
    std::vector<std::string> calls;
    // Points the device at a local vector, so it has to be set back to null before the test ends;
    // no ASSERT stands in between that could leave early.
    gfx->GetDevice().callLog = &calls;
    GetEngineLog().Close();
    GetEngineLog().Open();
    // Six calls, two for each cache, each with one index out of range: the state number, the
    // sampler or the stage. None may reach the device, and each leaves a line in the log.
    gfx->SetRenderStateCached(210, 1);
    gfx->SetRenderStateCached(-1, 1);
    gfx->SetSamplerStateCached(8, 1, 1);
    gfx->SetSamplerStateCached(0, 14, 1);
    gfx->SetTextureStageStateCached(8, 1, 1);
    gfx->SetTextureStageStateCached(0, 33, 1);
    EXPECT_TRUE(calls.empty());
    gfx->SetRenderStateCached(RsAlphaRef, 77);
    gfx->SetRenderStateCached(RsAlphaRef, 77);
    gfx->SetTextureStageStateCached(2, TssColorOp, TopAdd);
    gfx->SetTextureStageStateCached(2, TssColorOp, TopAdd);
    gfx->SetSamplerStateCached(3, SampAddressU, AddressClamp);
    gfx->SetSamplerStateCached(3, SampAddressU, AddressClamp);
    // One entry for each pair of equal calls: the kind, the indices and the value. For example,
    // setting stage 2, state 1 to 7 is logged as tss 2 1 7, and its repeat is held back by the
    // cache.
    EXPECT_EQ(calls, (std::vector<std::string>{"rs 24 77", "tss 2 1 7", "samp 3 1 3"}));
    gfx->GetDevice().callLog = nullptr;
    // After the reload the caches hold what the device reports: -2 for numbers that name no state,
    // and still 77 for the alpha reference, which had reached the device.
    gfx->ReloadStateCaches();
    for (int invalid : {0, 61, 127})
        EXPECT_EQ(gfx->GetCachedRenderState(invalid), -2);
    EXPECT_EQ(gfx->GetCachedRenderState(RsAlphaRef), 77);
    // Closed before it is read, so that the lines written so far are in the file.
    GetEngineLog().Close();
    const std::string log = ReadFile(EngineLogPath().c_str());
    // Counts how often the line occurs, continuing one character after each find until nothing
    // more turns up.
    auto count = [&log](const std::string& line) {
        size_t n = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("Invalid render state!!!\n"), 2u);
    EXPECT_EQ(count("Invalid sampler state!!!\n"), 2u);
    EXPECT_EQ(count("Invalid texture stage state!!!\n"), 2u);
}

TEST_F(GLEngine, CullModesFollowTheFlipFlag)
{
    gfx->SetCullMode(1);
    EXPECT_EQ(gfx->GetCachedRenderState(RsCullMode), CullCW);
    gfx->cullFlip = true;
    // With the flip on, modes 1 and 2 trade windings: mode 1 gives CW without it and CCW with it,
    // and mode 2 with it gives CW.
    gfx->SetCullMode(1);
    EXPECT_EQ(gfx->GetCachedRenderState(RsCullMode), CullCCW);
    gfx->SetCullMode(2);
    EXPECT_EQ(gfx->GetCachedRenderState(RsCullMode), CullCW);
    gfx->SetCullMode(7);
    EXPECT_EQ(gfx->GetCachedRenderState(RsCullMode), CullCW) << "other modes change nothing";
    gfx->cullFlip = false;
    gfx->SetColorWriteMask(true, false, true, false);
    // The channels are bits, red 1, green 2, blue 4: red and blue together make 5.
    EXPECT_EQ(gfx->GetCachedRenderState(RsColorWriteEnable), 5);
}

TEST_F(GLEngine, CullingKeepsFacesThatRunCounterClockwiseOnTheScreen)
{
    // Mode 1 culls clockwise faces; under the flip flag (mirrored drawing)
    // the same square runs clockwise and goes.
    SceneNodeTriMesh& square = ColourSquare(0, 0, 0.0f, 10.0f, 0xFFFF0000u);
    Frame({&square});
    ExpectNear(At(Edge / 2, Edge / 2), {255, 0, 0});
    gfx->cullFlip = true;
    Frame({&square});
    // Set back before the check, so the flag doesn't outlive the frame it is meant for.
    gfx->cullFlip = false;
    ExpectNear(At(Edge / 2, Edge / 2), {0, 0, 0});
}

TEST_F(GLEngine, ViewsSmallerThanThirtyTwoPixelsGetNoSurfaceAndLargeOnesShrink)
{
    GFXView* tiny = gfx->CreateView(nullptr, "", 20, 20, false, 0);
    EXPECT_EQ(tiny, nullptr);
    // Makes surfaces above 995 pixels fail, so that a view of 1000 has to try again smaller.
    GFXViewGL::refuseAboveForTests = 995;
    auto* shrunk = dynamic_cast<GFXViewGL*>(gfx->CreateView(nullptr, "", 1000, 500, false, 0));
    // Set back before the ASSERT, which could leave the test with the limit still in force.
    GFXViewGL::refuseAboveForTests = 0;
    ASSERT_NE(shrunk, nullptr);
    // Both sides are scaled by 0.99, which keeps the shape: 1000 becomes 990 and 500 becomes 495.
    EXPECT_EQ(shrunk->width, 990);
    EXPECT_EQ(shrunk->height, 495);
    // TearDown destroys the fixture's own view, so this one has to go here.
    gfx->DestroyView(shrunk);
}

TEST_F(GLEngine, TextureFiltersFollowWhatTheContextOffers)
{
    const bool anisotropic = gfx->GetMaxAnisotropy() > 1;
    // Asks for more than may be there: 3 stands for anisotropic filtering and falls back to 2
    // where the context has none, and the anisotropy of 16 is cut to what the context offers.
    view->SetTextureFilter(3, 3, 3, 16);
    EXPECT_EQ(view->minFilter, anisotropic ? 3 : 2);
    EXPECT_EQ(view->magFilter, anisotropic ? 3 : 2);
    EXPECT_EQ(view->mipFilter, 2) << "there is no anisotropic mip filter";
    EXPECT_EQ(view->maxAnisotropy, std::min(16u, static_cast<unsigned>(gfx->GetMaxAnisotropy())));
    // Read from the device and not from the view, so this shows that the filters are passed on at
    // once.
    EXPECT_EQ(gfx->GetDevice().GetSamplerState(0, SampMinFilter), static_cast<uint32_t>(view->minFilter));
    EXPECT_EQ(gfx->GetDevice().GetSamplerState(4, SampMinFilter), static_cast<uint32_t>(FilterPoint))
        << "samplers 4 to 7 keep their filters";
    // A -1 keeps the setting it stands for, so the values of the call before remain.
    view->SetTextureFilter(-1, -1, -1, static_cast<unsigned>(-1));
    EXPECT_EQ(view->minFilter, anisotropic ? 3 : 2);
    EXPECT_EQ(view->mipFilter, 2);
    view->SetTextureFilter(1, 0, 0, 1);
    EXPECT_EQ(view->minFilter, 1);
    EXPECT_EQ(view->magFilter, 0);
    EXPECT_EQ(view->mipFilter, 0);
    EXPECT_EQ(gfx->GetDevice().GetSamplerState(0, SampMinFilter), 1u);
}

TEST_F(GLEngine, TheMaximumTextureSizeIsLoweredToTheLimit)
{
    int w = 0;
    int h = 0;
    gfx->GetMaxTextureSize(w, h);
    // An OpenGL 3.3 context allows at least 1024, so the lowered size is the same on each machine.
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 1024);
    EXPECT_GT(gfx->stencilBits, 0) << "depth 24 with stencil 8 comes first";
}

TEST_F(GLEngine, AResetKeepsViewsDrawingAndTheCachesMirrorTheDevice)
{
    SceneNodeTriMesh& square = ColourSquare(0, 0, 0.0f, 10.0f, 0xFFFF0000u);
    // Set to a value unlike the one the mesh test needs, so that it can be recognised after the
    // reset.
    gfx->SetRenderStateCached(RsAlphaRef, 33);
    gfx->ResetDevice();
    EXPECT_TRUE(view->HasSurface());
    EXPECT_EQ(gfx->GetCachedRenderState(RsAlphaRef), 33);
    // The square was made before the reset, so its vertices have to survive it or be restored.
    Frame({&square});
    ExpectNear(At(Edge / 2, Edge / 2), {255, 0, 0});
}

TEST(GLEngineStart, WithoutAStencilFormatViewsClearColourAndDepthOnly)
{
    EnterPrivateFolder();
    // The fixture would have started the engine already, and this has to be set before the depth
    // format is chosen, so the test starts and stops the engine itself.
    GFX_GL::failDepthFormatsForTests = 1; // depth 24 with stencil 8 refused
    ASSERT_TRUE(StartEngine(0));
    GFX_GL* gfx = GFX_GL::Current();
    ASSERT_NE(gfx, nullptr);
    EXPECT_EQ(gfx->stencilBits, 0);
    EXPECT_EQ(gfx->GetDepthFormat(), static_cast<GLenum>(GL_DEPTH_COMPONENT32));
    GFXView* view = gfx->CreateView(nullptr, "", 48, 48, false, 0);
    ASSERT_NE(view, nullptr);
    view->Clear();
    // The call asks for the stencil test; without stencil bits the request must leave the state
    // off.
    gfx->SetStencil(true, CmpAlways, 1, StencilOpReplace, StencilOpKeep, StencilOpKeep, ~0u, ~0u);
    EXPECT_EQ(gfx->GetCachedRenderState(RsStencilEnable), 0) << "no stencil bits, no stencil test";
    gfx->DestroyView(view);
    StopEngine();
    GFX_GL::failDepthFormatsForTests = 0;
    GetEngineLog().Close();
    LeavePrivateFolder();
}

TEST(GLTextureFormat, TheFormatDecidesTheSizeRule)
{
    EXPECT_EQ(ChooseTextureFormat(true).format, FormatDXT1);
    // DXT1 packs 16 texels into 8 bytes, which makes half a byte a texel.
    EXPECT_EQ(ChooseTextureFormat(true).bytesPerTexel, 0.5f);
    EXPECT_EQ(ChooseTextureFormat(false).format, FormatA8R8G8B8);
    EXPECT_EQ(ChooseTextureFormat(false).bytesPerTexel, 4.0f);
}

TEST_F(GLEngine, TexturesAreSizedByTheFormatTheContextAccepts)
{
    const bool s3tc = gfx->HasS3TC();
    ObjectTextureGL texture(gfx);
    const int32_t bytes = texture.Create(1000, 300, 8);
    // With S3TC the size is kept and there are several levels. Without it the texture becomes 256
    // x 256 with one level, 262144 bytes at 4 bytes a texel.
    if (s3tc) {
        EXPECT_EQ(texture.GetWidth(), 1000);
        EXPECT_EQ(texture.GetHeight(), 300);
        EXPECT_GT(texture.GetLevels(), 1);
    } else {
        EXPECT_EQ(texture.GetWidth(), 256);
        EXPECT_EQ(texture.GetHeight(), 256);
        EXPECT_EQ(texture.GetLevels(), 1);
        EXPECT_EQ(bytes, 256 * 256 * 4);
    }
    // A switch for the whole process, so it is set back before the results are checked. Under it
    // 48 x 20 becomes a square of the longer side, with one level.
    SetSmallTextures(true);
    ObjectTextureGL small(gfx);
    small.Create(48, 20, 4);
    SetSmallTextures(false);
    EXPECT_EQ(small.GetWidth(), 48);
    EXPECT_EQ(small.GetHeight(), 48);
    EXPECT_EQ(small.GetLevels(), 1);

    ObjectTextureGL::failCreationForTests = true;
    ObjectTextureGL failing(gfx);
    // A failed creation reports 0 bytes and leaves no texture name behind.
    EXPECT_EQ(failing.Create(64, 64, 1), 0);
    EXPECT_EQ(failing.GetName(), 0u);
    ObjectTextureGL::failCreationForTests = false;

    int pitch = 0;
    // Starts as a pointer that isn't null, so that finding null afterwards proves that the refused
    // Lock wrote it.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_FALSE(texture.Lock(0, pitch, bits));
    EXPECT_EQ(bits, nullptr);
}

TEST(GLEngineStart, NoContextFallsBackToTheDummyWithTheLogLines)
{
    EnterPrivateFolder();
    GFX_GL::failContextForTests = true;
    // Starting still succeeds: the engine runs on the dummy renderer, without video output and
    // without a current back end.
    ASSERT_TRUE(StartEngine(0));
    EXPECT_FALSE(HasVideoOutput());
    EXPECT_EQ(GFX_GL::Current(), nullptr);
    StopEngine();
    GFX_GL::failContextForTests = false;
    GetEngineLog().Close();
    const std::string log = ReadFile(EngineLogPath().c_str());
    const auto at = [&log](const char* line) { return log.find(line); };
    // These are ASSERTs because the order checks below need them: a missing line gives npos, the
    // largest value, and would pass as coming last.
    ASSERT_NE(at("Starting OpenGL renderer\n"), std::string::npos) << log;
    ASSERT_NE(at("Couldn't create OpenGL object\n"), std::string::npos) << log;
    ASSERT_NE(at("Starting Dummy renderer\n"), std::string::npos) << log;
    EXPECT_LT(at("Starting OpenGL renderer"), at("Starting engine"));
    EXPECT_LT(at("Starting engine"), at("Couldn't create OpenGL object"));
    EXPECT_LT(at("Couldn't create OpenGL object"), at("Starting Dummy renderer"));
    EXPECT_EQ(at("Display driver: "), std::string::npos);
    LeavePrivateFolder();
}

TEST(GLEngineStart, WithoutAPerformanceCounterNoContextIsMade)
{
    EnterPrivateFolder();
    {
        testing::FakeClock clock;
        // A frequency of 0 stands for a machine without a performance counter. The clock lives
        // until the end of the block, so the engine starts and stops while it is in place.
        clock.frequency = 0;
        ASSERT_TRUE(StartEngine(0));
        EXPECT_FALSE(HasVideoOutput());
        StopEngine();
    }
    GetEngineLog().Close();
    const std::string log = ReadFile(EngineLogPath().c_str());
    const auto at = [&log](const char* line) { return log.find(line); };
    ASSERT_NE(at("Unable to start engine, performance timer not found.\n"), std::string::npos) << log;
    // The start has to give up before this line is logged, and the dummy renderer takes over as
    // when there is no context.
    EXPECT_EQ(at("Starting engine\n"), std::string::npos) << log;
    EXPECT_EQ(at("Display driver: "), std::string::npos) << log;
    EXPECT_NE(at("Starting Dummy renderer\n"), std::string::npos) << log;
    LeavePrivateFolder();
}

TEST(GLEngineStart, ARunningBackEndLogsTheDriverAndItsLimitsAndStopsInOrder)
{
    EnterPrivateFolder();
    ASSERT_TRUE(StartEngine(3));
    EXPECT_TRUE(HasVideoOutput());
    StopEngine();
    GetEngineLog().Close();
    const std::string log = ReadFile(EngineLogPath().c_str());
    const auto at = [&log](const char* line) { return log.find(line); };
    // Checks that each line is there, in whatever order; the order of the release steps is
    // compared below.
    for (const char* line : {"Starting OpenGL renderer\n", "Starting engine\n", "Display driver: ", "Driver version: ",
                             "Vendor id: 0x\n", "vertex processing, HAL device\n", "Vertex shader: v3.0 or better\n",
                             "Number of simultaneous textures: 8\n", "W-buffer support: no\n", "Releasing gfx views\n",
                             "Releasing texture cache\n", "Releasing OpenGL objects\n"})
        EXPECT_NE(at(line), std::string::npos) << line << "\n" << log;
    // Views first, then textures, then the remaining OpenGL objects. The offsets can be compared
    // because the loop has looked for all three lines.
    EXPECT_LT(at("Releasing gfx views"), at("Releasing texture cache"));
    EXPECT_LT(at("Releasing texture cache"), at("Releasing OpenGL objects"));
    LeavePrivateFolder();
}

} // namespace
} // namespace tarvik::gl
