// The VRML export: the exact text of a small scene, the Transform chain
// carried back onto the engine's world points in metres in both axis
// settings, a scene read back by a small reader of its own (handedness
// against the walk view, faces, units, unlit materials, texture files, DEF
// names), the PNG files, hostile and long names and a file that cannot be
// written.
#include "core/base/user_notice.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/material_library.h"
#include "engine/scene/object_material.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/vertex_stream.h"
#include "world/export/vrml_exporter.h"
#include "engine/render/view_camera.h"
#include "world/model/portal_ground.h"
#include "world/model/portal_poly_object.h"
#include "world/tests/world_fixture.h"

#include <wx/image.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <sstream>

namespace tarvik::testing {
namespace {

namespace fs = std::filesystem;

// Builds small scenes under the global scene engine, exports them into a temporary folder and
// checks the text, or the geometry parsed back out of it. VRMLTest owns what a test shares: the
// shapes, the folder and this recorder, which stands in for the user notice so a test can count
// messages. VrmlReader tokenizes, parses and walks a whole file in its constructor, so a test
// reads finished shapes in world coordinates. The exporter, the material container and the scene
// engine are globals, so the fixture sets the exporter's switches before each test and undoes the
// rest in a fixed order.
class Notices : public UserNotice {
public:
    void Show(const std::string& text, const std::string&) override { shown.push_back(text); }
    bool Ask(const std::string&, const std::string&) override { return false; }
    std::vector<std::string> shown;
};

// A test prism with a world matrix of its own.
class PlacedPrism : public TestPrismShape {
public:
    using TestPrismShape::TestPrismShape;
    // The matrix is returned as it stands and nothing multiplies a parent into it. A prism placed
    // below another must therefore be given its complete world matrix, as the transform chain test
    // does with tilt * lift * parentWorld.
    const Matrix4& GetWorldMatrix() const override { return world; }
    Matrix4 world;
};

// Reads in binary mode so that the comparison sees the bytes as written, with no line end
// conversion. A file that cannot be opened gives an empty string, so a test that expects text
// fails on the comparison rather than here.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class VRMLTest : public WorldTest {
protected:
    VRMLTest()
    {
        InstallMaterialLibrary();
        // The handlers are added only when PNG has none yet. The destructor removes them all, so
        // each test that starts without them adds them again.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxInitAllImageHandlers();
        // The earlier notice is kept because the destructor has to put it back before the notices
        // member dies; otherwise the global would point at a destroyed object.
        previousNotice = SetUserNotice(&notices);
        // A scene graph that exists already is used and left alone. Only one made here sets
        // madeGraph, and only then does the destructor delete it.
        if (!TheSceneEngine.GetWorldRoot()) {
            TheSceneEngine.CreateSceneGraph();
            madeGraph = true;
        }
        // mkdtemp writes the chosen name over the X characters, so the pattern has to be a
        // writable array and not a string literal. The result points into that array and is copied
        // into folder before the array goes.
        char pattern[] = "/tmp/vrml_test_XXXXXX";
        folder = mkdtemp(pattern);
        // The exporter is a global and keeps its switches from test to test. The transform chain
        // test, for one, ends with switchYZ still true.
        TheVRMLExporter.switchYZ = false;
        TheVRMLExporter.skipInvisible = false;
    }
    ~VRMLTest() override
    {
        // The shapes go first, by hand. Left to the member destructors they would die after this
        // body, when the scene graph that holds their parent slots is already deleted.
        shapes.clear();
        if (madeGraph)
            TheSceneEngine.DeleteSceneGraph();
        // Cleared after the shapes, whose mesh groups refer to these materials by id.
        TheMaterialContainer.Clear();
        SetUserNotice(previousNotice);
        // With an error code remove_all reports a failure through it instead of throwing a
        // filesystem error, which would end the program if it left a destructor.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        // No wx application runs here to remove the image handlers at exit.
        wxImage::CleanUpHandlers();
    }

    // Makes a textured material and hands it to the global container under a new id. Each call
    // gives a separate material even when the name repeats, which the tests of equal names depend
    // on.
    static MaterialId TexturedMaterial(const std::string& name, int edge)
    {
        auto material = std::make_unique<Material>(1);
        material->name = name;
        material->parameters = std::make_unique<MaterialParameters>();
        material->parameters->diffuse = Vec4(0.5f, 0.25f, 1.0f, 1.0f);
        material->parameters->specular = Vec4(0.1f, 0.2f, 0.3f, 1.0f);
        // The exported shininess is the power divided by 128: 12.5 / 128 is 0.098, written as
        // 0.10.
        material->parameters->power = 12.5f;
        wxImage picture(edge, edge);
        // Red grows with x and green with y, so no two pixels are alike and a shifted, mirrored or
        // transposed picture cannot pass the comparison. At the edges used here, 4 and 8, the
        // largest value is 7 * 30 = 210 and fits a byte; from x = 9 on, 270 would wrap.
        for (int y = 0; y < edge; ++y)
            for (int x = 0; x < edge; ++x)
                picture.SetRGB(x, y, static_cast<unsigned char>(x * 30), static_cast<unsigned char>(y * 30),
                               static_cast<unsigned char>((x + y) * 10));
        material->image = std::make_unique<MaterialImage>();
        material->image->SetFromPicture(picture);
        material->textureSize = edge;
        MaterialId id = MaterialId::New();
        TheMaterialContainer.Insert(id, std::move(material));
        return id;
    }
    // Sets the material of the first mesh group only. The ASSERT returns from this helper and not
    // from the test that called it, so after a failure the test runs on with the old material.
    static void UseMaterial(SceneNodeTriMesh* node, const MaterialId& id)
    {
        auto* material = dynamic_cast<ObjectMaterial*>(node->GetGroup(0)->material.get());
        ASSERT_NE(material, nullptr);
        material->SetPrimary(id);
    }
    // Adds a ground below the world root and gives its ownership to the fixture. The returned
    // pointer is good until the destructor clears shapes.
    PortalGround* AddGround(float width, float length)
    {
        ShapeContext context;
        context.parentSlot = TheSceneEngine.GetWorldRoot();
        auto ground = std::make_unique<PortalGround>(context, width, length, false);
        ground->SetName("Ground");
        // Both sides get the same texture frame: origin at the first corner, one axis along +x and
        // the other along -z, no rotation. The expected texture coordinates follow from it: 200 by
        // 100 units come out as u from -1 to 1 and v from 0 to 1, one repeat for each 100 units.
        for (const bool interior : {true, false}) {
            INT_EXT_FACE_TEX_INFO& side = ground->surfaceTextures.Select(interior);
            side.SetFrame(ground->corners[0], Vec3(1.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, -1.0f));
            side.rotation = 0;
        }
        // With both tesselations at 0 each side is a single rectangle, the four points and two
        // triangles of the expected text.
        ground->SetTesselationU(0);
        ground->SetTesselationV(0);
        PortalGround* raw = ground.get();
        shapes.push_back(std::move(ground));
        return raw;
    }
    // Adds a prism with a floor at 0 and a ceiling at 50, so its middle lies 25 above its own
    // origin. Markers that must be centred on a point are placed 25 lower for that reason. The
    // fixture owns the prism and the caller gets a borrowed pointer.
    PlacedPrism* AddPrism(EngineSlot* parent, const Matrix4& world, const std::string& name)
    {
        ShapeContext context;
        context.parentSlot = parent;
        auto prism = std::make_unique<PlacedPrism>(context);
        prism->polygons.push_back(Square(prism.get(), 100.0f, 0.0f));
        prism->polygons.push_back(Square(prism.get(), 100.0f, 50.0f));
        prism->world = world;
        prism->SetName(name);
        // The textures are synced once both rings are in and before Refresh builds the meshes,
        // since the build works with the floor and ceiling textures. The cylinder and the sliver
        // further down keep the same order.
        prism->SyncFaceTextures();
        prism->Refresh();
        // Taken before the move, which leaves the unique pointer empty.
        PlacedPrism* raw = prism.get();
        shapes.push_back(std::move(prism));
        return raw;
    }

    Notices notices;
    UserNotice* previousNotice = nullptr;
    bool madeGraph = false;
    std::string folder;
    std::vector<std::unique_ptr<PortalShape>> shapes;
};

// Compares the whole file with a literal, then exports the same scene again with other switches
// and looks only for the parts that must change. Each export goes to the same name, so it also
// replaces the file before it.
TEST_F(VRMLTest, SmallSceneIsWrittenExactly)
{
    PortalGround* ground = AddGround(200.0f, 100.0f);
    const MaterialId brick = TexturedMaterial("Brick", 4);
    // Only the inner side gets the brick. The outer side keeps what it was made with, and that is
    // why the expected text has NULL for its material and its texture.
    UseMaterial(ground->InteriorMesh(), brick);
    ASSERT_TRUE(TheVRMLExporter.Export(folder, "plant.wrl"));
    // The points are listed in sorted order, x first, then y, then z, and the faces refer to them
    // by number. Triangle 0, 1, 3 runs from (-100, -50) to (-100, 50) to (100, 50) in x and z; the
    // cross product of its edges points to +y, as its normal does. The outer side lists the same
    // corners the other way round.
    const std::string expected = R"(#VRML V2.0 utf8

WorldInfo {
	title "VRML Export"
}

DEF Root Transform {
  scale 0.01000 0.01000 0.01000
  children [
    DEF Ground Transform {
      children [
        Shape {	#interior
          appearance Appearance {
            material Material {
              diffuseColor 0.50 0.25 1.00
              emissiveColor 0.00 0.00 0.00
              specularColor 0.10 0.20 0.30
              shininess 0.10
            }
            texture ImageTexture {
              url "VRLM_textures/Brick.png"
            }
          }
          geometry IndexedFaceSet {
            solid TRUE
            ccw TRUE
            coord Coordinate {
              point [ -100.00 -1.00 -50.00, -100.00 -1.00 50.00, 100.00 -1.00 -50.00, 100.00 -1.00 50.00 ]
            }
            normal Normal {
              vector [ 0.00 1.00 0.00 ]
            }
            texCoord TextureCoordinate {
              point [ -1.00 1.00, -1.00 0.00, 1.00 1.00, 1.00 0.00 ]
            }
            coordIndex [ 0, 1, 3, -1, 0, 3, 2, -1 ]
            normalIndex [ 0, 0, 0, -1, 0, 0, 0, -1 ]
            texCoordIndex [ 3, 2, 0, -1, 3, 0, 1, -1 ]
          }
        }
        Shape {	#exterior
          appearance Appearance {
            material NULL
            texture NULL
          }
          geometry IndexedFaceSet {
            solid TRUE
            ccw TRUE
            coord Coordinate {
              point [ -100.00 -1.00 -50.00, -100.00 -1.00 50.00, 100.00 -1.00 -50.00, 100.00 -1.00 50.00 ]
            }
            normal Normal {
              vector [ 0.00 -1.00 0.00 ]
            }
            texCoord TextureCoordinate {
              point [ -1.00 1.00, -1.00 0.00, 1.00 1.00, 1.00 0.00 ]
            }
            coordIndex [ 0, 3, 1, -1, 0, 2, 3, -1 ]
            normalIndex [ 0, 0, 0, -1, 0, 0, 0, -1 ]
            texCoordIndex [ 3, 0, 2, -1, 3, 1, 0, -1 ]
          }
        }
      ]
    }
  ]
}
)";
    EXPECT_EQ(ReadText(fs::path(folder) / "plant.wrl"), expected);
    EXPECT_TRUE(notices.shown.empty());

    // The image reads back pixel for pixel.
    wxImage saved;
    ASSERT_TRUE(saved.LoadFile((fs::path(folder) / "VRLM_textures" / "Brick.png").string(), wxBITMAP_TYPE_PNG));
    const wxImage original = TheMaterialContainer.Find(brick)->image->GetPicture();
    // The sizes are asserted first because the byte comparison below reads 4 * 4 * 3 = 48 bytes,
    // three for each pixel, from both pictures whatever their size.
    ASSERT_EQ(saved.GetWidth(), 4);
    ASSERT_EQ(saved.GetHeight(), 4);
    EXPECT_EQ(std::memcmp(saved.GetData(), original.GetData(), 4 * 4 * 3), 0);

    // With y and z exchanged the points turn and the triangles keep their order.
    TheVRMLExporter.switchYZ = true;
    ASSERT_TRUE(TheVRMLExporter.Export(folder, "plant.wrl"));
    const std::string swapped = ReadText(fs::path(folder) / "plant.wrl");
    EXPECT_NE(swapped.find("point [ -100.00 -50.00 -1.00, -100.00 50.00 -1.00, 100.00 -50.00 -1.00, 100.00 50.00 -1.00 ]"),
              std::string::npos);
    // Sorting the exchanged points renumbers them: old 0, 1, 2, 3 become 1, 0, 3, 2. The first
    // triangle 0, 1, 3 is therefore written as 1, 0, 2 and the second, 0, 3, 2, as 1, 2, 3. The
    // winding still agrees with the normal, which now points to +z.
    EXPECT_NE(swapped.find("coordIndex [ 1, 0, 2, -1, 1, 2, 3, -1 ]"), std::string::npos) << swapped;
    EXPECT_NE(swapped.find("vector [ 0.00 0.00 1.00 ]"), std::string::npos);

    // Skipping invisible slots leaves a hidden subtree out entirely, and a
    // hidden slot with shown children writes its Transform without shapes.
    TheVRMLExporter.switchYZ = false;
    TheVRMLExporter.skipInvisible = true;
    PlacedPrism* hut = AddPrism(ground->GetSlot(), Matrix4(), "Hut");
    // The hut is hidden with all that hangs below it, the ground only by itself. The shed, added
    // below the hidden ground, stays visible and must still be written.
    hut->GetSlot()->SetSubtreeVisible(false);
    ground->GetSlot()->SetVisible(false);
    AddPrism(ground->GetSlot(), Matrix4(), "Shed");
    ASSERT_TRUE(TheVRMLExporter.Export(folder, "plant.wrl"));
    const std::string skipped = ReadText(fs::path(folder) / "plant.wrl");
    EXPECT_EQ(skipped.find("Hut"), std::string::npos);
    // The search text goes straight from the ground's children list to the shed's Transform, so a
    // Shape written for the hidden ground in between would break the match.
    const size_t groundAt = skipped.find("DEF Ground Transform {\n      children [\n        DEF Shed Transform");
    EXPECT_NE(groundAt, std::string::npos) << skipped;
    // The same scene without the switch brings the hut back, which shows that the switch left it
    // out and not its placement.
    TheVRMLExporter.skipInvisible = false;
    ASSERT_TRUE(TheVRMLExporter.Export(folder, "plant.wrl"));
    EXPECT_NE(ReadText(fs::path(folder) / "plant.wrl").find("DEF Hut Transform"), std::string::npos);
}

// Without any shape there is not even a Root Transform, and the texture folder is not created.
TEST_F(VRMLTest, EmptySceneWritesOnlyTheHeader)
{
    ASSERT_TRUE(TheVRMLExporter.Export(folder, "empty.wrl"));
    EXPECT_EQ(ReadText(fs::path(folder) / "empty.wrl"), "#VRML V2.0 utf8\n\nWorldInfo {\n\ttitle \"VRML Export\"\n}\n\n");
    EXPECT_FALSE(fs::exists(fs::path(folder) / "VRLM_textures"));
}

// The order compares x, then y, then z, and a later coordinate counts only when the earlier ones
// tie. So (0, 5, 5) comes before (1, 0, 0) although its y and z are larger. Equal points must
// compare false, or an ordered container would never find them again.
TEST_F(VRMLTest, PointKeysSortAndMergeWithinTheTolerance)
{
    EXPECT_TRUE(VRMLPointKey::Less(Vec3(0, 5, 5), Vec3(1, 0, 0)));
    EXPECT_TRUE(VRMLPointKey::Less(Vec3(1, 0, 5), Vec3(1, 1, 0)));
    EXPECT_TRUE(VRMLPointKey::Less(Vec3(1, 1, 0), Vec3(1, 1, 1)));
    EXPECT_FALSE(VRMLPointKey::Less(Vec3(1, 1, 1), Vec3(1, 1, 1)));
    EXPECT_FALSE(VRMLPointKey::Less(Vec3(1, 1, 1), Vec3(1, 1, 1.0f + 1e-9f)));
    EXPECT_FALSE(VRMLPointKey::Less(Vec3(2, 0, 0), Vec3(1, 9, 9)));
}

// The point lists as an ordered map with the tolerance order builds them:
// values inserted in vertex order (the first of equal ones kept), numbered in
// map order, each vertex looked up (0 when the map cannot find it).
void NumberPointsPlainly(const std::vector<Vec3>& keys, std::vector<Vec3>& values, std::vector<int32_t>& numbers)
{
    std::map<Vec3, int32_t, VRMLPointLess> map;
    for (const Vec3& k : keys)
        map.emplace(k, 0);
    // Numbers are given in a second pass because a point's place is known only once all points are
    // in. For x values 2, 1, 2 the map holds 1 and 2, and the numbers come out as 1, 0, 1.
    int32_t number = 0;
    for (auto& [value, index] : map) {
        values.push_back(value);
        index = number++;
    }
    for (const Vec3& k : keys) {
        const auto found = map.find(k);
        numbers.push_back(found == map.end() ? 0 : found->second);
    }
}

TEST_F(VRMLTest, PointListsNumberAsTheOrderedMapDoes)
{
    // A fixed seed makes a run repeatable, so a failing case comes up again with the same keys.
    std::mt19937 random(7);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Each case draws every coordinate from its pool of values. Where the
    // tolerance order is an order the lists are the map's; where it is none
    // (values closer than the tolerance, NaN) a map may read outside its
    // tree, and the lists need only be sound: every number names a value.
    struct Pool {
        std::vector<float> values;
        // True where the tolerance comparison is a proper ordering of the pool. With close
        // neighbours it is not: a may tie with b and b with c while a is still less than c.
        // std::map requires that ties carry over, so the plain version is not run for such a pool.
        bool ordered;
    };
    const std::vector<Pool> pools = {
        {{0.0f, 1.0f, 2.5f, -3.0f}, true},                           // plain, many repeats
        {{0.0f, -0.0f, 1.0f}, true},                                 // signed zeros are one value
        {{1e-40f, -1e-40f, 0.0f, 1e-39f}, true},                     // subnormals: all one value
        {{1000.0f, 1000.5f, 999.25f, -1000.0f, 0.01f, 0.02f}, true}, // a floor's coordinates
        {{1.0f, inf, -inf}, true},                                   // infinities
        {{0.0f, 5e-9f, 1e-8f, 1.5e-8f, 0.3f}, false},                // neighbours closer than the tolerance
        {{0.1f, std::nextafter(0.1f, 1.0f), 0.2f}, false},           // one step apart near 0.1
        {{1.0f, nan, 2.0f}, false},                                  // NaN
    };
    for (size_t c = 0; c < pools.size(); ++c)
        for (size_t count : {size_t{0}, size_t{1}, size_t{7}, size_t{300}}) {
            const std::vector<float>& pool = pools[c].values;
            std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
            std::vector<Vec3> keys;
            // Pools with an odd index keep z at 0, so only x and y vary and the same point turns
            // up more often. The others draw all three coordinates.
            for (size_t i = 0; i < count; ++i)
                keys.emplace_back(pool[pick(random)], pool[pick(random)], c % 2 ? 0.0f : pool[pick(random)]);
            std::vector<Vec3> values;
            std::vector<int32_t> numbers;
            VRMLNumberPoints(keys, values, numbers);
            SCOPED_TRACE("pool " + std::to_string(c) + ", " + std::to_string(count) + " values");
            ASSERT_EQ(numbers.size(), keys.size());
            if (!pools[c].ordered) {
                // The bound is at least 1 so that the number 0 is still accepted when the list of
                // values is empty.
                for (int32_t number : numbers)
                    EXPECT_TRUE(number >= 0 && static_cast<size_t>(number) < std::max<size_t>(values.size(), 1));
                continue;
            }
            std::vector<Vec3> expectedValues;
            std::vector<int32_t> expectedNumbers;
            NumberPointsPlainly(keys, expectedValues, expectedNumbers);
            ASSERT_EQ(values.size(), expectedValues.size());
            // Compared as bytes because 0.0f == -0.0f is true. Only the bytes show whether the
            // first inserted of two tied points was kept.
            for (size_t i = 0; i < values.size(); ++i)
                EXPECT_EQ(std::memcmp(&values[i], &expectedValues[i], sizeof(Vec3)), 0) << "value " << i;
            EXPECT_EQ(numbers, expectedNumbers);
        }
}

// A small VRML reader of its own: tokens (comments and commas count as
// space), nodes with their DEF names and fields, and every Shape's points and
// normals carried through its Transforms' scale, rotation and translation
// into the file's world frame.
struct VrmlNode {
    std::string type, def;
    // Strings keep their quotes, so a url is stored as "VRLM_textures/Brick.png" with the quote
    // marks as its first and last characters.
    std::map<std::string, std::vector<std::string>> values; // plain values as tokens
    std::map<std::string, std::vector<VrmlNode>> nodes;     // node fields and node lists
};

struct VrmlShape {
    std::string transform; // the DEF name of the Transform that holds it
    std::vector<Vec3> points, normals;
    // Both lists run in parallel: faceNormals[f] holds one index into normals for each corner of
    // faces[f].
    std::vector<std::array<int, 3>> faces, faceNormals;
    // Points into the node tree held by the reader's top, so it is good only while that reader
    // lives.
    const VrmlNode* material = nullptr; // null for NULL
    std::string url;                    // empty without a texture
};

class VrmlReader {
public:
    // Works in three passes: the text becomes tokens, the tokens become the tree in top, and the
    // walk over the finished tree fills defs and shapes. A caller must look at failed before
    // trusting the results.
    explicit VrmlReader(const std::string& text)
    {
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '#') {
                while (i < text.size() && text[i] != '\n')
                    ++i;
            } else if (c == '"') {
                // A quoted string is taken whole, so spaces, commas, braces and # inside it do not
                // split it or start a comment. A string that is never closed takes the rest of the
                // text.
                const size_t end = text.find('"', i + 1);
                tokens.push_back(text.substr(i, end - i + 1));
                i = end == std::string::npos ? text.size() : end;
            } else if (c == '{' || c == '}' || c == '[' || c == ']') {
                tokens.emplace_back(1, c);
            } else if (!std::isspace(static_cast<unsigned char>(c)) && c != ',') {
                // A character starts a new token when a space, comma, bracket or quote stands
                // before it and otherwise extends the last one. Thus "-1.00, 0" gives the two
                // tokens -1.00 and 0.
                if (i == 0 || std::isspace(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == ',' ||
                    std::strchr("{}[]\"", text[i - 1]))
                    tokens.emplace_back();
                tokens.back() += c;
            }
        }
        // Each call of Node consumes at least one token, so the loop ends even on malformed text.
        while (!failed && at < tokens.size())
            top.push_back(Node());
        for (const VrmlNode& node : top)
            Walk(node, {}, "");
    }

    bool failed = false;
    std::vector<VrmlNode> top;
    // In file order with repeats kept, so that a name used twice can be noticed.
    std::vector<std::string> defs;
    std::vector<VrmlShape> shapes;

    // The pointers lead into shapes and last as long as the reader. An unknown name gives an empty
    // list, the same as a Transform without shapes, so a test that needs shapes has to check for
    // that.
    std::vector<const VrmlShape*> ShapesOf(const std::string& def) const
    {
        std::vector<const VrmlShape*> found;
        for (const VrmlShape& shape : shapes)
            if (shape.transform == def)
                found.push_back(&shape);
        return found;
    }
    std::vector<Vec3> PointsOf(const std::string& def) const
    {
        std::vector<Vec3> points;
        for (const VrmlShape* shape : ShapesOf(def))
            points.insert(points.end(), shape->points.begin(), shape->points.end());
        return points;
    }

private:
    // One Transform of the chain. The defaults are those VRML gives fields that are left out: no
    // turn, no shift and a scale of one.
    struct Frame {
        Vec3 axis{0, 0, 1};
        float angle = 0.0f;
        Vec3 translation;
        Vec3 scale{1, 1, 1};
    };

    // Looking past the last token marks the parse as failed and returns an empty string. That
    // string is static because the function returns a reference, and the failed flag is what stops
    // the loops in Node on a truncated file.
    const std::string& Peek(size_t ahead = 0)
    {
        static const std::string end;
        if (at + ahead >= tokens.size()) {
            failed = true;
            return end;
        }
        return tokens[at + ahead];
    }
    std::string Next()
    {
        std::string t = Peek();
        ++at;
        return t;
    }
    // A node opens either with DEF or with a type name followed by a brace. The second test needs
    // one token of lookahead; it tells "material Material {" from "material NULL".
    bool NodeStarts() { return Peek() == "DEF" || Peek(1) == "{"; }
    bool Plain()
    {
        const std::string& t = Peek();
        // Decides where a value without brackets ends: in "scale 0.01 0.01 0.01 children" it
        // accepts the three numbers and stops at the field name. The test for an empty token comes
        // first because strchr also finds the terminating zero and would accept it.
        return !t.empty() && (std::isdigit(static_cast<unsigned char>(t[0])) || std::strchr("-+.\"", t[0]) ||
                              t == "TRUE" || t == "FALSE" || t == "NULL");
    }
    // Parses one node by recursion. It starts on DEF or the type name and, on success, leaves the
    // position just behind the closing brace, where the caller goes on.
    VrmlNode Node()
    {
        VrmlNode node;
        if (Peek() == "DEF") {
            ++at;
            node.def = Next();
        }
        node.type = Next();
        failed = failed || Next() != "{";
        while (!failed && Peek() != "}") {
            const std::string field = Next();
            if (Peek() == "[") {
                ++at;
                // Elements of a bracketed list are sorted one by one into child nodes or plain
                // tokens, so children lists and point lists share this loop.
                while (!failed && Peek() != "]")
                    if (NodeStarts())
                        node.nodes[field].push_back(Node());
                    else
                        node.values[field].push_back(Next());
                ++at;
            } else if (NodeStarts()) {
                node.nodes[field].push_back(Node());
            } else {
                // A field must have a value. Without this check a name followed by something that
                // is neither node nor value would pass unnoticed.
                failed = failed || !Plain();
                while (!failed && Plain())
                    node.values[field].push_back(Next());
            }
        }
        ++at;
        return node;
    }

    // Returns the given default when the field is absent or has too few values, so callers state
    // the default where they read the field.
    static float Number(const VrmlNode& node, const std::string& field, size_t i, float otherwise)
    {
        const auto found = node.values.find(field);
        return found == node.values.end() || i >= found->second.size() ? otherwise
                                                                       : std::strtof(found->second[i].c_str(), nullptr);
    }
    static Vec3 Triple(const VrmlNode& node, const std::string& field, const Vec3& otherwise)
    {
        return Vec3(Number(node, field, 0, otherwise.x), Number(node, field, 1, otherwise.y),
                    Number(node, field, 2, otherwise.z));
    }
    // Rodrigues' formula for a turn by an angle about an axis through the origin. Half a turn
    // about z has cosine -1 and sine 0 and takes (1, 0, 0) to (-1, 0, 0). The formula needs a unit
    // axis, and one read from decimal text is only nearly that, hence the normalizing.
    static Vec3 Turn(const Frame& f, const Vec3& p)
    {
        const float c = std::cos(f.angle), s = std::sin(f.angle);
        const Vec3 k = f.axis.Normalized();
        return p * c + k.Cross(p) * s + k * (k.Dot(p) * (1.0f - c));
    }
    static std::vector<Vec3> Triples(const VrmlNode* node, const std::string& field)
    {
        std::vector<Vec3> out;
        if (!node || !node->values.contains(field))
            return out;
        // Stops before an incomplete triple at the end, so a count that is not a multiple of three
        // drops the rest.
        for (size_t i = 0; i + 2 < node->values.at(field).size(); i += 3)
            out.push_back(Vec3(Number(*node, field, i, 0), Number(*node, field, i + 1, 0), Number(*node, field, i + 2, 0)));
        return out;
    }
    // Splits an index list at its -1 marks: 0 1 3 -1 0 3 2 -1 becomes {0, 1, 3} and {0, 3, 2}.
    // Malformed lists fail the running test through the EXPECTs, and a face without exactly three
    // corners is left out.
    static std::vector<std::array<int, 3>> Faces(const VrmlNode& node, const std::string& field)
    {
        std::vector<std::array<int, 3>> faces;
        std::vector<int> face;
        if (node.values.contains(field))
            for (const std::string& t : node.values.at(field)) {
                const int i = std::atoi(t.c_str());
                if (i >= 0) {
                    face.push_back(i);
                    continue;
                }
                EXPECT_EQ(face.size(), 3u) << "a face of the export is a triangle";
                if (face.size() == 3)
                    faces.push_back({face[0], face[1], face[2]});
                face.clear();
            }
        EXPECT_TRUE(face.empty()) << "every face ends with -1";
        return faces;
    }
    // Passes a null node through, so lookups can be chained without checks between them. A field
    // written as NULL was stored as a plain value and not as a node, so it gives null here as
    // well.
    static const VrmlNode* Child(const VrmlNode* node, const std::string& field)
    {
        if (!node || !node->nodes.contains(field) || node->nodes.at(field).empty())
            return nullptr;
        return &node->nodes.at(field).front();
    }

    // The chain is taken by value: each Transform adds its frame to its own copy, and its siblings
    // do not see it. Nodes other than Transform and Shape, such as WorldInfo, only have their DEF
    // name recorded.
    void Walk(const VrmlNode& node, std::vector<Frame> chain, const std::string& transform)
    {
        if (!node.def.empty())
            defs.push_back(node.def);
        if (node.type == "Transform") {
            Frame f;
            f.axis = Vec3(Number(node, "rotation", 0, 0), Number(node, "rotation", 1, 0), Number(node, "rotation", 2, 1));
            f.angle = Number(node, "rotation", 3, 0);
            f.translation = Triple(node, "translation", Vec3());
            f.scale = Triple(node, "scale", Vec3(1, 1, 1));
            chain.push_back(f);
            if (node.nodes.contains("children"))
                for (const VrmlNode& child : node.nodes.at("children"))
                    Walk(child, chain, node.def);
            return;
        }
        if (node.type != "Shape")
            return;
        VrmlShape shape;
        shape.transform = transform;
        const VrmlNode* appearance = Child(&node, "appearance");
        shape.material = Child(appearance, "material");
        if (const VrmlNode* texture = Child(appearance, "texture"); texture && texture->values.contains("url"))
            shape.url = texture->values.at("url").front();
        const VrmlNode* geometry = Child(&node, "geometry");
        shape.points = Triples(Child(geometry, "coord"), "point");
        shape.normals = Triples(Child(geometry, "normal"), "vector");
        if (geometry) {
            shape.faces = Faces(*geometry, "coordIndex");
            shape.faceNormals = Faces(*geometry, "normalIndex");
        }
        // The chain runs from the root inwards, so it is applied from its end: the innermost
        // Transform acts first and the root last. Within each, scale comes before rotation and
        // rotation before translation, as VRML defines it. A root scale of 0.01 thus takes x = 100
        // to 1 metre.
        for (auto f = chain.rbegin(); f != chain.rend(); ++f) {
            for (Vec3& p : shape.points)
                p = Turn(*f, Vec3(p.x * f->scale.x, p.y * f->scale.y, p.z * f->scale.z)) + f->translation;
            // Normals are directions, so a shift does not apply to them. The scale is left out
            // too; a uniform one would change their length but not where they point.
            for (Vec3& n : shape.normals)
                n = Turn(*f, n);
        }
        shapes.push_back(std::move(shape));
    }

    std::vector<std::string> tokens;
    size_t at = 0;
};

// The mean of the points, which is the centre only for evenly spread ones such as the prisms and
// the cylinder here. An empty list returns early instead of dividing by zero.
Vec3 Centroid(const std::vector<Vec3>& points)
{
    Vec3 sum;
    for (const Vec3& p : points)
        sum = sum + p;
    return points.empty() ? sum : sum * (1.0f / static_cast<float>(points.size()));
}

// Compares two independent routes to a point: the engine's vertex times its world matrix, and the
// file's point taken through all its nested Transforms. As the children lie inside their parent's
// Transform in the file, they match only if the export wrote them relative to the parent.
TEST_F(VRMLTest, TransformChainCarriesChildPointsOntoTheWorldPointsInMetres)
{
    Matrix4 turn, move;
    turn.SetRotationY(0.7f);
    move.SetTranslation(300.0f, 20.0f, -150.0f);
    const Matrix4 parentWorld = turn * move;
    PlacedPrism* parent = AddPrism(TheSceneEngine.GetWorldRoot(), parentWorld, "Process area 1");
    Matrix4 tilt, lift, spin;
    tilt.SetRotationX(0.4f);
    lift.SetTranslation(40.0f, 10.0f, 25.0f);
    spin.SetRotationZ(3.14159f); // half a turn: the other branch of the axis
    // The parent's matrix stands last, so the child's tilt and lift act within the parent's
    // placement.
    const Matrix4 childWorld = tilt * lift * parentWorld;
    PlacedPrism* child = AddPrism(parent->GetSlot(), childWorld, "Pump");
    PlacedPrism* flipped = AddPrism(parent->GetSlot(), spin * parentWorld, "Flipped");

    for (const bool swap : {false, true}) {
        TheVRMLExporter.switchYZ = swap;
        ASSERT_TRUE(TheVRMLExporter.Export(folder, "chain.wrl"));
        const VrmlReader reader(ReadText(fs::path(folder) / "chain.wrl"));
        ASSERT_FALSE(reader.failed);
        for (PlacedPrism* shape : {parent, child, flipped}) {
            // The name goes through VRMLDefName first because "Process area 1" has spaces and is
            // not written that way in the file.
            const std::vector<Vec3> read = reader.PointsOf(VRMLDefName(shape->GetName()));
            ASSERT_FALSE(read.empty()) << shape->GetName();
            // Every engine world point of the shape is among the exported
            // ones: in metres, and in VRML's right-handed frame (z negated,
            // or y and z exchanged).
            std::vector<Vec3> world;
            for (SceneNodeTriMesh* node : {shape->InteriorMesh(), shape->ExteriorMesh()}) {
                const auto* v = static_cast<const MeshVertex*>(node->GetStreams().at(0)->LockVertices());
                for (uint32_t i = 0; i < node->GetVertexCount(); ++i) {
                    const Vec3 p = TransformCoord(v[i].position, shape->GetWorldMatrix()) * 0.01f;
                    world.push_back(swap ? Vec3(p.x, p.z, p.y) : Vec3(p.x, p.y, -p.z));
                }
            }
            ASSERT_FALSE(world.empty());
            for (const Vec3& p : world) {
                float best = 1e30f;
                for (const Vec3& q : read)
                    best = std::min(best, p.Distance(q));
                // The tolerance is half a millimetre, or 0.05 engine units. Points are written
                // with two decimals, so rounding shifts a coordinate by at most 0.005 units, a
                // tenth of that.
                EXPECT_LT(best, 5e-4f) << shape->GetName() << (swap ? " swapped" : "") << " at " << p.x << ", "
                                       << p.y << ", " << p.z;
            }
        }
    }
}

TEST_F(VRMLTest, TurnedCylinderReadsBackRightHandedInMetresWithItsMaterials)
{
    // The walk view's camera, turned a little; the cylinder stands ahead
    // and to its right, and two markers show the viewer's place and its
    // view direction in the file.
    ViewCamera camera;
    camera.SetPosition(Vec3(100.0f, 60.0f, -200.0f));
    camera.SetYaw(0.3f);
    Vec3 forward, up;
    camera.GetOrientation(&forward, &up);
    const Vec3 eye = camera.GetPosition();
    const Matrix4 view = LookAt(eye, eye + forward, up);
    // In the engine's left-handed frame up x forward points to the viewer's right, so the cylinder
    // stands 600 units ahead and 250 to the right. The assertion below confirms this through the
    // view matrix before anything rests on it.
    const Vec3 cylinderCentre = eye + forward * 600.0f + up.Cross(forward) * 250.0f;
    ASSERT_GT(TransformCoord(cylinderCentre, view).x, 200.0f) << "the engine's view has it on the right";

    // Reused for each placement below. That works because AddPrism copies the matrix into the
    // prism.
    Matrix4 at;
    AddPrism(TheSceneEngine.GetWorldRoot(), at.SetTranslation(eye - Vec3(0, 25, 0)), "Eye");
    AddPrism(TheSceneEngine.GetWorldRoot(), at.SetTranslation(eye + forward * 300.0f - Vec3(0, 25, 0)), "Ahead");

    ShapeContext context;
    context.parentSlot = TheSceneEngine.GetWorldRoot();
    auto cylinder = std::make_unique<PortalPolyObject>(context);
    for (const float y : {-75.0f, 75.0f}) {
        OnePolygon ring(cylinder.get());
        ring.MakeRegularPolygon(16, 40.0f, y);
        cylinder->polygons.push_back(ring);
    }
    Matrix4 lean, swing;
    lean.SetRotationZ(1.1f);
    swing.SetRotationY(-0.6f);
    cylinder->rotation = lean * swing;
    cylinder->position = cylinderCentre;
    cylinder->SetName("Column");
    cylinder->SyncFaceTextures();
    cylinder->Refresh();
    ASSERT_NE(cylinder->ExteriorMesh(), nullptr);
    ASSERT_GT(cylinder->ExteriorMesh()->GetVertexCount(), 0u);
    // Its centre in the engine's world, wherever the placement turns about.
    Vec3 engineCentre;
    {
        SceneNodeTriMesh* node = cylinder->ExteriorMesh();
        const auto* v = static_cast<const MeshVertex*>(node->GetStreams().at(0)->LockVertices());
        Vec3 low(1e30f, 1e30f, 1e30f), high(-1e30f, -1e30f, -1e30f);
        for (uint32_t i = 0; i < node->GetVertexCount(); ++i) {
            const Vec3 p = TransformCoord(v[i].position, cylinder->GetWorldMatrix());
            low = Vec3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
            high = Vec3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
        }
        // The middle of the bounding box is the centre here because the 16-sided cylinder is
        // symmetric about its own centre, however it is turned.
        engineCentre = (low + high) * 0.5f;
    }
    ASSERT_GT(TransformCoord(engineCentre, view).x, 150.0f);

    // Makes a material without a picture. With white specular throughout, a specular colour of
    // black in the file can come only from the handling of unlit materials.
    auto colour = [](const std::string& name, const Vec4& diffuse, float power, bool unlit) {
        auto material = std::make_unique<Material>(1);
        material->name = name;
        material->parameters = std::make_unique<MaterialParameters>();
        material->parameters->diffuse = diffuse;
        material->parameters->specular = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
        material->parameters->power = power;
        material->parameters->unlit = unlit;
        MaterialId id = MaterialId::New();
        TheMaterialContainer.Insert(id, std::move(material));
        return id;
    };
    const MaterialId lit = colour("Red paint", Vec4(0.8f, 0.1f, 0.1f, 1.0f), 64.0f, false);
    const MaterialId flat = colour("Signal green", Vec4(0.2f, 0.6f, 0.4f, 1.0f), 20.0f, true);
    const MaterialId concrete = TexturedMaterial("Concrete", 4);
    // Unlit with a picture, while the underside gets unlit without one. The export treats the two
    // differently, so the ground covers both cases.
    TheMaterialContainer.Find(concrete)->parameters->unlit = true;
    const MaterialId brick1 = TexturedMaterial("Brick", 4);
    const MaterialId brick2 = TexturedMaterial("Brick", 8);
    TheMaterialContainer.Find(brick2)->parameters->power = 1000.0f;
    for (SceneNodeTriMesh* node : {cylinder->ExteriorMesh()})
        for (auto& group : node->GetGroups())
            if (auto* m = dynamic_cast<ObjectMaterial*>(group->material.get()))
                m->SetPrimary(lit);
    PortalGround* ground = AddGround(3000.0f, 3000.0f);
    UseMaterial(ground->InteriorMesh(), concrete);
    UseMaterial(ground->ExteriorMesh(), flat);
    PlacedPrism* hut = AddPrism(TheSceneEngine.GetWorldRoot(), at.SetTranslation(-500, 0, 0), "Hut");
    // Named like the prism before it on purpose; the file must call this one Hut_2.
    PlacedPrism* shed = AddPrism(TheSceneEngine.GetWorldRoot(), at.SetTranslation(-800, 0, 0), "Hut");
    UseMaterial(hut->ExteriorMesh(), brick1);
    UseMaterial(shed->ExteriorMesh(), brick2);
    // Names a reader takes for its own words, and a shape without points.
    AddPrism(TheSceneEngine.GetWorldRoot(), at.SetTranslation(0, 0, 900), "USE");
    AddPrism(TheSceneEngine.GetWorldRoot(), at.SetTranslation(0, 0, 1200), "DEF");
    auto flatObject = std::make_unique<PortalPolyObject>(context);
    flatObject->polygons.push_back(Square(flatObject.get(), 100.0f, 0.0f));
    // Two corners enclose no area, so this object ends up without points. The copy made in the
    // next line gives the ceiling the same two corners.
    flatObject->polygons.back().vertices.resize(2);
    flatObject->polygons.push_back(flatObject->polygons.back());
    flatObject->SetName("Sliver");
    flatObject->SyncFaceTextures();
    flatObject->Refresh();
    // From here the fixture owns both objects, so they are destroyed before the scene graph like
    // all the others. The local pointers are empty afterwards.
    shapes.push_back(std::move(cylinder));
    shapes.push_back(std::move(flatObject));

    ASSERT_TRUE(TheVRMLExporter.Export(folder, "plant.wrl"));
    EXPECT_TRUE(notices.shown.empty());
    const VrmlReader reader(ReadText(fs::path(folder) / "plant.wrl"));
    ASSERT_FALSE(reader.failed);

    // Right-handed: the cylinder lies to the right of the view direction,
    // as far as in the walk view, in metres.
    const Vec3 eyeRead = Centroid(reader.PointsOf("Eye"));
    const Vec3 aheadRead = Centroid(reader.PointsOf("Ahead"));
    EXPECT_NEAR(eyeRead.Distance(aheadRead), 3.0f, 0.01f) << "300 units are 3 m";
    // In the right-handed file the viewer's right is forward x up, the reverse of the order used
    // with the engine's vectors. An export that forgot to change handedness would put the column
    // on the other side and flip the sign of the dot product below. Plain +y serves as up because
    // the camera is only yawed.
    const Vec3 right = (aheadRead - eyeRead).Cross(Vec3(0, 1, 0)).Normalized();
    const std::vector<Vec3> column = reader.PointsOf("Column");
    ASSERT_FALSE(column.empty());
    const Vec3 centre = Centroid(column);
    EXPECT_NEAR((centre - eyeRead).Dot(right), TransformCoord(engineCentre, view).x * 0.01f, 0.02f);
    // Its size in metres: no point farther from its centre than the corner
    // of a radius of 0.4 m and a half height of 0.75 m, and some that far.
    float farthest = 0.0f;
    for (const Vec3& p : column)
        farthest = std::max(farthest, p.Distance(centre));
    EXPECT_NEAR(farthest, std::sqrt(0.4f * 0.4f + 0.75f * 0.75f), 0.01f);

    // Every face faces out of the solid, counter-clockwise from outside as
    // VRML reads it, and agrees with its normals.
    size_t faces = 0;
    for (const VrmlShape* shape : reader.ShapesOf("Column")) {
        ASSERT_EQ(shape->faces.size(), shape->faceNormals.size());
        for (size_t f = 0; f < shape->faces.size(); ++f) {
            const Vec3& a = shape->points.at(shape->faces[f][0]);
            const Vec3& b = shape->points.at(shape->faces[f][1]);
            const Vec3& c = shape->points.at(shape->faces[f][2]);
            // For corners listed counter-clockwise as seen by a viewer the cross product points
            // towards that viewer. The cylinder is convex, so on each face it must point away from
            // the centre, and the file's own normals must lie on the same side.
            const Vec3 winding = (b - a).Cross(c - a);
            // A face with almost no area has no dependable direction. It is skipped and not
            // counted, and the total further down keeps the loop from passing on skipped faces
            // alone.
            if (winding.Length() < 1e-6f)
                continue;
            ++faces;
            EXPECT_GT(winding.Dot((a + b + c) * (1.0f / 3.0f) - centre), 0.0f) << "face " << f;
            for (const int n : shape->faceNormals[f])
                EXPECT_GT(winding.Dot(shape->normals.at(n)), 0.0f) << "face " << f;
        }
    }
    // The 16 sides have two triangles each, which makes 32, and a cap of 16 corners splits into
    // 14, twice 28: at least 60 faces.
    EXPECT_GE(faces, 16u * 2 + 2 * 14);

    // Unlit where the engine draws unlit; shininess in VRML's range.
    auto colourOf = [](const VrmlShape* shape, const std::string& field) {
        if (!shape->material || !shape->material->values.contains(field))
            return std::string("none");
        std::string out;
        for (const std::string& t : shape->material->values.at(field))
            out += (out.empty() ? "" : " ") + t;
        return out;
    };
    const std::vector<const VrmlShape*> columnShapes = reader.ShapesOf("Column");
    ASSERT_FALSE(columnShapes.empty());
    ASSERT_NE(columnShapes[0]->material, nullptr);
    EXPECT_EQ(colourOf(columnShapes[0], "diffuseColor"), "0.80 0.10 0.10");
    // 64 / 128 is 0.50.
    EXPECT_EQ(colourOf(columnShapes[0], "shininess"), "0.50");
    const std::vector<const VrmlShape*> groundShapes = reader.ShapesOf("Ground");
    ASSERT_EQ(groundShapes.size(), 2u); // the textured top and the untextured underside
    EXPECT_EQ(groundShapes[0]->material, nullptr) << "unlit and textured: no Material";
    EXPECT_FALSE(groundShapes[0]->url.empty());
    ASSERT_NE(groundShapes[1]->material, nullptr);
    EXPECT_TRUE(groundShapes[1]->url.empty());
    // An unlit colour moves to the emissive field while diffuse and specular go black, so the
    // lights of a VRML scene add nothing to it.
    EXPECT_EQ(colourOf(groundShapes[1], "diffuseColor"), "0.00 0.00 0.00");
    EXPECT_EQ(colourOf(groundShapes[1], "emissiveColor"), "0.20 0.60 0.40");
    EXPECT_EQ(colourOf(groundShapes[1], "specularColor"), "0.00 0.00 0.00");

    // The two materials named Brick keep a picture each.
    std::vector<std::string> brickUrls, brickShininess;
    for (const std::string def : {"Hut", "Hut_2"})
        for (const VrmlShape* shape : reader.ShapesOf(def))
            if (!shape->url.empty()) {
                // Cuts off the quotes that the reader leaves on a string.
                brickUrls.push_back(shape->url.substr(1, shape->url.size() - 2));
                brickShininess.push_back(colourOf(shape, "shininess"));
            }
    ASSERT_EQ(brickUrls.size(), 2u);
    EXPECT_NE(brickUrls[0], brickUrls[1]);
    for (size_t i = 0; i < 2; ++i) {
        // The url is also used as a path just below, so it must hold nothing a browser would
        // decode or read differently: no space, percent sign or backslash.
        EXPECT_EQ(brickUrls[i].find_first_of(" %\\"), std::string::npos) << brickUrls[i];
        wxImage saved;
        ASSERT_TRUE(saved.LoadFile((fs::path(folder) / brickUrls[i]).string(), wxBITMAP_TYPE_PNG)) << brickUrls[i];
        // The urls were collected in the order Hut, Hut_2, so the first must lead to the 4 pixel
        // picture and the second to the 8 pixel one. Swapped pictures would fail here although
        // both files exist.
        EXPECT_EQ(saved.GetWidth(), i == 0 ? 4 : 8);
    }
    EXPECT_EQ(brickShininess, (std::vector<std::string>{"0.10", "1.00"})) << "12.5 / 128, and 1000 / 128 clamped";

    // DEF names: unique, none a keyword; the shape without points writes none.
    const std::set<std::string> keywords = {"DEF",  "EXTERNPROTO", "FALSE",   "IS",       "NULL",
                                            "PROTO", "ROUTE",      "TO",      "TRUE",     "USE",
                                            "eventIn", "eventOut", "exposedField", "field"};
    std::set<std::string> unique;
    for (const std::string& def : reader.defs) {
        // The prisms named USE and DEF were added for this check.
        EXPECT_FALSE(keywords.contains(def)) << def;
        EXPECT_TRUE(unique.insert(def).second) << def << " twice";
    }
    EXPECT_TRUE(unique.contains("Sliver"));
    // The sliver keeps its Transform and its DEF name but gets no Shape.
    EXPECT_TRUE(reader.ShapesOf("Sliver").empty());
    for (const VrmlShape& shape : reader.shapes)
        EXPECT_FALSE(shape.points.empty() || shape.faces.empty()) << shape.transform;
}

// Two materials share a name of 4000 characters, so cutting it alone would give both the same
// file. The export has to shorten and still tell them apart, and do so within a second.
TEST_F(VRMLTest, LongMaterialNamesAreCutToTheFolderAndStayUnique)
{
    PortalGround* ground = AddGround(100.0f, 100.0f);
    const std::string name(4000, 'M');
    UseMaterial(ground->InteriorMesh(), TexturedMaterial(name, 4));
    UseMaterial(ground->ExteriorMesh(), TexturedMaterial(name, 4));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(TheVRMLExporter.Export(folder, "long.wrl"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(notices.shown.empty()) << notices.shown.front();
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(fs::path(folder) / "VRLM_textures")) {
        const std::string file = entry.path().filename().string();
        // 255 bytes is the usual limit for a single file name on Linux file systems.
        EXPECT_LE(file.size(), 255u);
        EXPECT_EQ(file.substr(0, 100), name.substr(0, 100));
        files.insert(file);
    }
    EXPECT_EQ(files.size(), 2u);
    const std::string text = ReadText(fs::path(folder) / "long.wrl");
    for (const std::string& file : files)
        EXPECT_NE(text.find("url \"VRLM_textures/" + file + "\""), std::string::npos) << file;
}

TEST_F(VRMLTest, HostileNamesStayInsideTheFolderAndMakeValidNames)
{
    // Parent folders, both kinds of separator, an empty name, a leading dot, wildcards, a line
    // break and an absolute path, with one ordinary name at the end.
    const char* materialNames[] = {"../../escape", "a/b\\c", "..", "", "...hidden", "con*?<>|:", "line\nbreak",
                                   "/absolute", "Brick"};
    PortalGround* ground = AddGround(100.0f, 100.0f);
    const char* itemNames[] = {"3 way valve", "a-b.c{}", "", "\xc3\xbcml", "Pump \"7\"", "_under", "123"};
    std::vector<PlacedPrism*> prisms;
    for (const char* name : itemNames)
        prisms.push_back(AddPrism(TheSceneEngine.GetWorldRoot(), Matrix4(), name));
    std::vector<MaterialId> ids;
    for (size_t i = 0; i < std::size(materialNames); ++i)
        ids.push_back(TexturedMaterial(materialNames[i], 4));
    UseMaterial(ground->InteriorMesh(), ids[0]);
    UseMaterial(ground->ExteriorMesh(), ids[1]);
    // The ground takes the first two of the nine materials, one for each side, and the seven
    // prisms take the rest. A name added to one list needs a partner in the other, or the index
    // runs past the prisms.
    for (size_t i = 2; i < ids.size(); ++i)
        UseMaterial(prisms[i - 2]->ExteriorMesh(), ids[i]);
    ASSERT_TRUE(TheVRMLExporter.Export(folder, "hostile.wrl"));
    EXPECT_TRUE(notices.shown.empty());

    const std::string text = ReadText(fs::path(folder) / "hostile.wrl");
    // Stricter than VRML itself: a letter first, then only ASCII letters, digits and underscores.
    // A leading underscore is refused too, so "_under" has to be changed by the export.
    auto validName = [](const std::string& name) {
        if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0])))
            return false;
        for (const char c : name)
            if (!(c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
                return false;
        return true;
    };
    // Each "DEF name Transform" with its name.
    auto between = [&](const std::string& open, const std::string& close) {
        std::vector<std::string> found;
        for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
            const size_t start = at + open.size();
            found.push_back(text.substr(start, text.find(close, start) - start));
        }
        return found;
    };
    const std::vector<std::string> defs = between("DEF ", " Transform");
    for (const std::string& name : defs)
        EXPECT_TRUE(validName(name)) << name;
    // The two extra names are Root and Ground.
    EXPECT_EQ(defs.size(), 2 + std::size(itemNames));
    // Shows both rules at once: a name that starts with a digit gets T_ in front, and spaces
    // become underscores.
    EXPECT_NE(text.find("DEF T_3_way_valve Transform"), std::string::npos);

    // Every url names a file that exists, directly inside the texture folder.
    const fs::path textures = fs::path(folder) / "VRLM_textures";
    const std::vector<std::string> urls = between("url \"VRLM_textures/", "\"");
    for (const std::string& name : urls) {
        // With no slash in the rest of the url the file can lie only in the texture folder itself,
        // neither above nor below it.
        EXPECT_EQ(name.find('/'), std::string::npos) << name;
        EXPECT_NE(name.front(), '.') << name;
        EXPECT_TRUE(fs::is_regular_file(textures / name)) << name;
    }
    // One url for each material: none was dropped because its name was empty or odd.
    EXPECT_EQ(urls.size(), ids.size());
    // Walks everything below the folder, so a leftover or misplaced file fails as well as a
    // wrongly named one.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        EXPECT_TRUE(entry.path().parent_path() == textures || entry.path() == textures ||
                    entry.path() == fs::path(folder) / "hostile.wrl")
            << entry.path();
}

TEST_F(VRMLTest, UnwritableTargetIsReportedAndLeavesNoFile)
{
    AddGround(100.0f, 100.0f);
    // A folder that is a plain file: nothing can be made below it, even as root.
    const fs::path blocker = fs::path(folder) / "not a folder";
    // The temporary stream closes at the end of this statement, so the byte is on disk before the
    // export runs.
    std::ofstream(blocker) << "x";
    EXPECT_FALSE(TheVRMLExporter.Export(blocker.string(), "plant.wrl"));
    ASSERT_EQ(notices.shown.size(), 1u);
    EXPECT_NE(notices.shown[0].find("plant.wrl"), std::string::npos);
    // The file in the way must come through with its content unchanged.
    EXPECT_EQ(ReadText(blocker), "x");

    // A target that is there keeps its bytes when the export cannot replace it.
    notices.shown.clear();
    // Two folder levels are missing here. The export has to fail with one notice and must not
    // create them on the way.
    EXPECT_FALSE(TheVRMLExporter.Export((fs::path(folder) / "missing" / "deeper").string(), "plant.wrl"));
    EXPECT_EQ(notices.shown.size(), 1u);
    EXPECT_FALSE(fs::exists(fs::path(folder) / "missing"));
}

} // namespace
} // namespace tarvik::testing
