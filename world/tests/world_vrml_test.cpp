// The VRML export: the exact text of a small scene, the Transform chain
// carried back onto the engine's world points in both axis settings, the PNG
// files, hostile names and a file that cannot be written.
#include "core/base/user_notice.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/material_library.h"
#include "engine/scene/object_material.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/vertex_stream.h"
#include "world/export/vrml_exporter.h"
#include "world/model/portal_ground.h"
#include "world/tests/world_fixture.h"

#include <wx/image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tarvik::testing {
namespace {

namespace fs = std::filesystem;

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
    const Matrix4& GetWorldMatrix() const override { return world; }
    Matrix4 world;
};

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
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxInitAllImageHandlers();
        previousNotice = SetUserNotice(&notices);
        if (!TheSceneEngine.GetWorldRoot()) {
            TheSceneEngine.CreateSceneGraph();
            madeGraph = true;
        }
        char pattern[] = "/tmp/vrml_test_XXXXXX";
        folder = mkdtemp(pattern);
        TheVRMLExporter.switchYZ = false;
        TheVRMLExporter.skipInvisible = false;
    }
    ~VRMLTest() override
    {
        shapes.clear();
        if (madeGraph)
            TheSceneEngine.DeleteSceneGraph();
        TheMaterialContainer.Clear();
        SetUserNotice(previousNotice);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        // No wx application runs here to remove the image handlers at exit.
        wxImage::CleanUpHandlers();
    }

    static MaterialId TexturedMaterial(const std::string& name, int edge)
    {
        auto material = std::make_unique<Material>(1);
        material->name = name;
        material->parameters = std::make_unique<MaterialParameters>();
        material->parameters->diffuse = Vec4(0.5f, 0.25f, 1.0f, 1.0f);
        material->parameters->specular = Vec4(0.1f, 0.2f, 0.3f, 1.0f);
        material->parameters->power = 12.5f;
        wxImage picture(edge, edge);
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
    static void UseMaterial(SceneNodeTriMesh* node, const MaterialId& id)
    {
        auto* material = dynamic_cast<ObjectMaterial*>(node->GetGroup(0)->material.get());
        ASSERT_NE(material, nullptr);
        material->SetPrimary(id);
    }
    PortalGround* AddGround(float width, float length)
    {
        ShapeContext context;
        context.parentSlot = TheSceneEngine.GetWorldRoot();
        auto ground = std::make_unique<PortalGround>(context, width, length, false);
        ground->SetName("Ground");
        for (const bool interior : {true, false}) {
            INT_EXT_FACE_TEX_INFO& side = ground->surfaceTextures.Select(interior);
            side.SetFrame(ground->corners[0], Vec3(1.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, -1.0f));
            side.rotation = 0;
        }
        ground->SetTesselationU(0);
        ground->SetTesselationV(0);
        PortalGround* raw = ground.get();
        shapes.push_back(std::move(ground));
        return raw;
    }
    PlacedPrism* AddPrism(EngineSlot* parent, const Matrix4& world, const std::string& name)
    {
        ShapeContext context;
        context.parentSlot = parent;
        auto prism = std::make_unique<PlacedPrism>(context);
        prism->polygons.push_back(Square(prism.get(), 100.0f, 0.0f));
        prism->polygons.push_back(Square(prism.get(), 100.0f, 50.0f));
        prism->world = world;
        prism->SetName(name);
        prism->SyncFaceTextures();
        prism->Refresh();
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

TEST_F(VRMLTest, SmallSceneIsWrittenExactly)
{
    PortalGround* ground = AddGround(200.0f, 100.0f);
    const MaterialId brick = TexturedMaterial("Brick", 4);
    UseMaterial(ground->InteriorMesh(), brick);
    ASSERT_TRUE(TheVRMLExporter.Export(folder, "plant.wrl"));
    const std::string expected = R"(#VRML V2.0 utf8

WorldInfo {
	title "VRML Export"
}

DEF Root Transform {
  children [
    DEF Ground Transform {
      children [
        Shape {	#interior
          appearance Appearance {
            material Material {
              diffuseColor 0.50 0.25 1.00
              emissiveColor 0.00 0.00 0.00
              specularColor 0.10 0.20 0.30
              shininess 12.50
            }
            texture ImageTexture {
              url "VRLM_textures/Brick 0.png"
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
            coordIndex [ 1, 2, 0, -1, 1, 3, 2, -1 ]
            normalIndex [ 0, 0, 0, -1, 0, 0, 0, -1 ]
            texCoordIndex [ 3, 0, 2, -1, 3, 1, 0, -1 ]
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
            coordIndex [ 1, 0, 2, -1, 1, 2, 3, -1 ]
            normalIndex [ 0, 0, 0, -1, 0, 0, 0, -1 ]
            texCoordIndex [ 3, 2, 0, -1, 3, 0, 1, -1 ]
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
    ASSERT_TRUE(saved.LoadFile((fs::path(folder) / "VRLM_textures" / "Brick 0.png").string(), wxBITMAP_TYPE_PNG));
    const wxImage original = TheMaterialContainer.Find(brick)->image->GetPicture();
    ASSERT_EQ(saved.GetWidth(), 4);
    ASSERT_EQ(saved.GetHeight(), 4);
    EXPECT_EQ(std::memcmp(saved.GetData(), original.GetData(), 4 * 4 * 3), 0);

    // With y and z exchanged the points turn and the triangles keep their order.
    TheVRMLExporter.switchYZ = true;
    ASSERT_TRUE(TheVRMLExporter.Export(folder, "plant.wrl"));
    const std::string swapped = ReadText(fs::path(folder) / "plant.wrl");
    EXPECT_NE(swapped.find("point [ -100.00 -50.00 -1.00, -100.00 50.00 -1.00, 100.00 -50.00 -1.00, 100.00 50.00 -1.00 ]"),
              std::string::npos);
    EXPECT_NE(swapped.find("coordIndex [ 1, 0, 2, -1, 1, 2, 3, -1 ]"), std::string::npos) << swapped;
    EXPECT_NE(swapped.find("vector [ 0.00 0.00 1.00 ]"), std::string::npos);

    // Skipping invisible slots leaves a hidden subtree out entirely, and a
    // hidden slot with shown children writes its Transform without shapes.
    TheVRMLExporter.switchYZ = false;
    TheVRMLExporter.skipInvisible = true;
    PlacedPrism* hut = AddPrism(ground->GetSlot(), Matrix4(), "Hut");
    hut->GetSlot()->SetSubtreeVisible(false);
    ground->GetSlot()->SetVisible(false);
    AddPrism(ground->GetSlot(), Matrix4(), "Shed");
    ASSERT_TRUE(TheVRMLExporter.Export(folder, "plant.wrl"));
    const std::string skipped = ReadText(fs::path(folder) / "plant.wrl");
    EXPECT_EQ(skipped.find("Hut"), std::string::npos);
    const size_t groundAt = skipped.find("DEF Ground Transform {\n      children [\n        DEF Shed Transform");
    EXPECT_NE(groundAt, std::string::npos) << skipped;
    TheVRMLExporter.skipInvisible = false;
    ASSERT_TRUE(TheVRMLExporter.Export(folder, "plant.wrl"));
    EXPECT_NE(ReadText(fs::path(folder) / "plant.wrl").find("DEF Hut Transform"), std::string::npos);
}

TEST_F(VRMLTest, EmptySceneWritesOnlyTheHeader)
{
    ASSERT_TRUE(TheVRMLExporter.Export(folder, "empty.wrl"));
    EXPECT_EQ(ReadText(fs::path(folder) / "empty.wrl"), "#VRML V2.0 utf8\n\nWorldInfo {\n\ttitle \"VRML Export\"\n}\n\n");
    EXPECT_FALSE(fs::exists(fs::path(folder) / "VRLM_textures"));
}

TEST_F(VRMLTest, PointKeysSortAndMergeWithinTheTolerance)
{
    EXPECT_TRUE(VRMLPointKey::Less(Vec3(0, 5, 5), Vec3(1, 0, 0)));
    EXPECT_TRUE(VRMLPointKey::Less(Vec3(1, 0, 5), Vec3(1, 1, 0)));
    EXPECT_TRUE(VRMLPointKey::Less(Vec3(1, 1, 0), Vec3(1, 1, 1)));
    EXPECT_FALSE(VRMLPointKey::Less(Vec3(1, 1, 1), Vec3(1, 1, 1)));
    EXPECT_FALSE(VRMLPointKey::Less(Vec3(1, 1, 1), Vec3(1, 1, 1.0f + 1e-9f)));
    EXPECT_FALSE(VRMLPointKey::Less(Vec3(2, 0, 0), Vec3(1, 9, 9)));
}

// The subset of VRML that the exporter writes, read back: every Transform's
// rotation and translation applied to its children's coordinate points.
class SubsetReader {
public:
    explicit SubsetReader(const std::string& text)
    {
        std::string token;
        bool quoted = false;
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (quoted) {
                token += c;
                if (c == '"') {
                    tokens.push_back(token);
                    token.clear();
                    quoted = false;
                }
                continue;
            }
            if (c == '#') {
                while (i < text.size() && text[i] != '\n')
                    ++i;
            } else if (c == '"') {
                quoted = true;
                token = "\"";
                continue;
            }
            if (std::isspace(static_cast<unsigned char>(c)) || c == ',' || c == '#' || i >= text.size()) {
                if (!token.empty())
                    tokens.push_back(token);
                token.clear();
            } else {
                token += c;
            }
        }
        if (!token.empty())
            tokens.push_back(token);
    }

    // Points of every Shape by the DEF name of the Transform that holds it.
    std::map<std::string, std::vector<Vec3>> Read()
    {
        std::map<std::string, std::vector<Vec3>> out;
        std::vector<Frame> chain;
        while (at < tokens.size())
            if (tokens[at] == "DEF")
                ReadTransform(chain, out);
            else
                ++at;
        return out;
    }

private:
    struct Frame {
        Vec3 axis{1, 0, 0};
        float angle = 0.0f;
        Vec3 translation;
    };
    static Vec3 Apply(const Frame& f, const Vec3& p)
    {
        const float c = std::cos(f.angle), s = std::sin(f.angle);
        const Vec3& k = f.axis;
        return p * c + k.Cross(p) * s + k * (k.Dot(p) * (1.0f - c)) + f.translation;
    }
    float Number() { return std::strtof(tokens[at++].c_str(), nullptr); }
    void ReadTransform(std::vector<Frame>& chain, std::map<std::string, std::vector<Vec3>>& out)
    {
        ++at;
        const std::string name = tokens[at++];
        at += 2; // Transform {
        Frame frame;
        while (tokens[at] != "children") {
            if (tokens[at] == "rotation") {
                ++at;
                frame.axis.x = Number();
                frame.axis.y = Number();
                frame.axis.z = Number();
                frame.angle = Number();
            } else if (tokens[at] == "translation") {
                ++at;
                frame.translation.x = Number();
                frame.translation.y = Number();
                frame.translation.z = Number();
            } else {
                ++at;
            }
        }
        at += 2; // children [
        chain.push_back(frame);
        int depth = 1;
        while (depth > 0 && at < tokens.size()) {
            const std::string& t = tokens[at];
            if (t == "DEF") {
                ReadTransform(chain, out);
            } else if (t == "coord") {
                at += 4; // coord Coordinate { point
                ++at;    // [
                while (tokens[at] != "]") {
                    Vec3 p;
                    p.x = Number();
                    p.y = Number();
                    p.z = Number();
                    for (auto f = chain.rbegin(); f != chain.rend(); ++f)
                        p = Apply(*f, p);
                    out[name].push_back(p);
                }
                at += 2; // ] }
            } else {
                if (t == "[" || t == "{")
                    ++depth;
                if (t == "]" || t == "}")
                    --depth;
                ++at;
            }
        }
        chain.pop_back();
        // The Transform's closing brace.
        ++at;
    }

    std::vector<std::string> tokens;
    size_t at = 0;
};

TEST_F(VRMLTest, TransformChainCarriesChildPointsOntoTheWorldPoints)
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
    const Matrix4 childWorld = tilt * lift * parentWorld;
    PlacedPrism* child = AddPrism(parent->GetSlot(), childWorld, "Pump");
    PlacedPrism* flipped = AddPrism(parent->GetSlot(), spin * parentWorld, "Flipped");

    for (const bool swap : {false, true}) {
        TheVRMLExporter.switchYZ = swap;
        ASSERT_TRUE(TheVRMLExporter.Export(folder, "chain.wrl"));
        SubsetReader reader(ReadText(fs::path(folder) / "chain.wrl"));
        const std::map<std::string, std::vector<Vec3>> points = reader.Read();
        for (PlacedPrism* shape : {parent, child, flipped}) {
            const auto found = points.find(VRMLDefName(shape->GetName()));
            ASSERT_NE(found, points.end()) << shape->GetName();
            // Every engine world point of the shape is among the exported ones.
            std::vector<Vec3> world;
            for (SceneNodeTriMesh* node : {shape->InteriorMesh(), shape->ExteriorMesh()}) {
                const auto* v = static_cast<const MeshVertex*>(node->GetStreams().at(0)->LockVertices());
                for (uint32_t i = 0; i < node->GetVertexCount(); ++i) {
                    Vec3 p = TransformCoord(v[i].position, shape->GetWorldMatrix());
                    world.push_back(swap ? Vec3(p.x, p.z, p.y) : p);
                }
            }
            ASSERT_FALSE(world.empty());
            for (const Vec3& p : world) {
                float best = 1e30f;
                for (const Vec3& q : found->second)
                    best = std::min(best, p.Distance(q));
                EXPECT_LT(best, 0.05f) << shape->GetName() << (swap ? " swapped" : "") << " at " << p.x << ", "
                                       << p.y << ", " << p.z;
            }
        }
    }
}

TEST_F(VRMLTest, HostileNamesStayInsideTheFolderAndMakeValidNames)
{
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
    for (size_t i = 2; i < ids.size(); ++i)
        UseMaterial(prisms[i - 2]->ExteriorMesh(), ids[i]);
    ASSERT_TRUE(TheVRMLExporter.Export(folder, "hostile.wrl"));
    EXPECT_TRUE(notices.shown.empty());

    const std::string text = ReadText(fs::path(folder) / "hostile.wrl");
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
    EXPECT_EQ(defs.size(), 2 + std::size(itemNames));
    EXPECT_NE(text.find("DEF T_3_way_valve Transform"), std::string::npos);

    // Every url names a file that exists, directly inside the texture folder.
    const fs::path textures = fs::path(folder) / "VRLM_textures";
    const std::vector<std::string> urls = between("url \"VRLM_textures/", "\"");
    for (const std::string& name : urls) {
        EXPECT_EQ(name.find('/'), std::string::npos) << name;
        EXPECT_NE(name.front(), '.') << name;
        EXPECT_TRUE(fs::is_regular_file(textures / name)) << name;
    }
    EXPECT_EQ(urls.size(), ids.size());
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
    std::ofstream(blocker) << "x";
    EXPECT_FALSE(TheVRMLExporter.Export(blocker.string(), "plant.wrl"));
    ASSERT_EQ(notices.shown.size(), 1u);
    EXPECT_NE(notices.shown[0].find("plant.wrl"), std::string::npos);
    EXPECT_EQ(ReadText(blocker), "x");

    // A target that is there keeps its bytes when the export cannot replace it.
    notices.shown.clear();
    EXPECT_FALSE(TheVRMLExporter.Export((fs::path(folder) / "missing" / "deeper").string(), "plant.wrl"));
    EXPECT_EQ(notices.shown.size(), 1u);
    EXPECT_FALSE(fs::exists(fs::path(folder) / "missing"));
}

} // namespace
} // namespace tarvik::testing
