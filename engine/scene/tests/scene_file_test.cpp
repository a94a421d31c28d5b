// The scene section of a simulation file: a scene built in code goes out
// with a real configuration through the run-time and comes back to the same
// bytes; damaged, cut or too old sections end with a message and leave the
// simulation loaded.
#include "engine/scene/cube_texture.h"
#include "engine/scene/item_link.h"
#include "engine/scene/material_library.h"
#include "engine/scene/scene_variable.h"
#include "engine/scene/tests/scene_fixture.h"
#include "engine/scene/variable_list.h"
#include "engine/scene/walking_area.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/executive_services.h"
#include "simulation/runtime/message_log.h"
#include "simulation/objects/simobj.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace tarvik::testing {
namespace {

// The run-time's calls for the scene, as the program makes them.
struct SceneSectionLinks : RuntimeLinks {
    // With damaged set, a plain string takes the place of the section, so only the scene part of
    // the file is unreadable and the configuration around it stays whole.
    void SaveScene(Archive& archive) override
    {
        if (damaged)
            archive.WriteString("not a scene");
        else
            SaveSceneSection(archive);
    }
    // Keeps the result in read, because opening a configuration succeeds even when its scene does
    // not, and a test could not tell the two apart otherwise.
    bool LoadScene(Archive& archive, float version) override
    {
        return read = LoadSceneSection(archive, version, &progress);
    }
    RecordingLoadProgress progress;
    bool read = false;
    bool damaged = false;
};

class SceneFileTest : public SceneTest {
protected:
    SceneFileTest()
    {
        previousTracker = SetMaterialUseTracker(nullptr);
        // Read before the installs below, so that the destructor can put back what was there
        // before this fixture.
        previousValues = GetValueMaterials();
        InstallMaterialLibrary();
        InstallSceneVariables();
        // The process id keeps test processes that run at the same time out of each other's files.
        folder = std::filesystem::temp_directory_path() / ("tarvik-scene-file-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        executive = std::make_unique<SimulationExecutive>();
        executive->Install();
        executive->system.BuildTypeLibrary();
        executive->links = &links;
        // The tests count messages, so the log has to start empty after the set-up.
        GetMessageLog().ClearLog();
    }
    ~SceneFileTest() override
    {
        // The executive goes first, while the links it points to still exist. The scene and its
        // materials are emptied next, and only then do the earlier tracker and value materials
        // return.
        executive.reset();
        TheSceneEngine.ClearScene();
        DeleteAllCubeTextures();
        TheMaterialContainer.Clear();
        SetMaterialUseTracker(previousTracker);
        SetValueMaterials(previousValues);
        GetMessageLog().ClearLog();
        std::error_code ignored;
        // The overload with an error code reports a failed removal there instead of throwing out
        // of a destructor.
        std::filesystem::remove_all(folder, ignored);
    }

    // Items, links, areas, variables, lights, a cube texture and groups.
    void BuildScene()
    {
        TheSceneEngine.ClearScene(); // the scene groups start with one list
        EmptyItem* tank = Group("Tank");
        Group("Inlet", tank->GetSlot());
        auto* sky = new DeviceLessCubeTexture;
        sky->name = "sky";
        // Only one of the six faces gets a material, so the section also has to carry a partly
        // filled texture.
        sky->SetFace(0, TheMaterialContainer.GetByName("Clouds", true));
        TheSceneEngine.GetEnvironmentMaps().push_back(sky);
        TheSceneEngine.AddLight(std::make_unique<ObjectLight>());

        WalkingAreaReference hall(new WalkingArea);
        hall.Get()->SetName("Hall");
        TheSceneEngine.GetWalkingAreas().push_back(hall);
        // An empty reference is a valid entry and must come back as one, in the same place.
        TheSceneEngine.GetWalkingAreas().emplace_back();
        ItemLinkReference valve(new ItemLink);
        valve.Get()->SetName("Valve");
        valve.Get()->Attach(tank);
        TheSceneEngine.GetItemLinks().push_back(valve);

        auto* level = new FloatVariable;
        level->name = "level";
        level->value = 2.5f;
        TheSceneEngine.GetVariables().emplace_back(level);
        auto* target = new LinkVariable;
        target->name = "target";
        target->link = valve;
        TheSceneEngine.GetVariables().emplace_back(target);
        auto* zone = new ExclusionZoneVariable;
        zone->name = "door";
        // The zone refers to the hall and is itself held by the hall's list, so the section has to
        // restore a reference that points back to its holder.
        zone->SetArea(hall);
        zone->zone = 4;
        hall.Get()->GetVariables().emplace_back(zone);
        // The level variable now has two holders, the scene and the hall. Loading must join them
        // again to one object, not make two equal ones.
        hall.Get()->GetVariables().push_back(TheSceneEngine.GetVariables().front());

        TheSceneEngine.GetSceneGroups().front().groups.emplace_back("mirror");
    }

    // Writes a whole simulation file and returns its bytes for comparison. It uses EXPECT because
    // gtest's ASSERT returns without a value and would not compile in a function with a result.
    std::string Save(const std::string& name)
    {
        std::string path = (folder / name).string();
        EXPECT_TRUE(executive->Save(&path, nullptr, 0, false));
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // Writes the section alone, outside a simulation file, so it has to begin the material
    // container's write itself. LoadSection begins the read in the same way.
    std::string SceneBytes()
    {
        TheMaterialContainer.BeginWrite();
        return Written([](Archive& archive) { SaveSceneSection(archive); });
    }
    bool LoadSection(const std::string& bytes, float version)
    {
        TheMaterialContainer.BeginRead(false);
        bool read = false;
        ReadBack(bytes, [&](Archive& archive) { read = LoadSceneSection(archive, version, &links.progress); });
        return read;
    }
    std::vector<std::string> LogTexts() const
    {
        std::vector<std::string> texts;
        for (const MessageLocation& m : GetMessageLog().Messages())
            texts.push_back(m.text);
        return texts;
    }

    MaterialUseTracker* previousTracker = nullptr;
    ValueMaterials* previousValues = nullptr;
    std::filesystem::path folder;
    SceneSectionLinks links;
    std::unique_ptr<SimulationExecutive> executive;
};

TEST_F(SceneFileTest, ASceneSavedWithItsConfigurationComesBackToTheSameBytes)
{
    BuildScene();
    auto* item = static_cast<SimObj*>(executive->system.Add(kTypeSimObj, true));
    item->SetName("Pump");
    std::string first = Save("plant.sos");
    // Taken before the scene is cleared, as the yardstick for the section written after loading.
    std::string firstScene = SceneBytes();

    TheSceneEngine.ClearScene();
    DeleteAllCubeTextures();
    ASSERT_TRUE(executive->Open((folder / "plant.sos").string(), true, "")) << ::testing::PrintToString(LogTexts());
    ASSERT_TRUE(links.read) << ::testing::PrintToString(LogTexts());
    // The two area entries are the hall and the empty one; the three slots are Tank, Inlet and the
    // root above them.
    EXPECT_EQ(links.progress.GetTotalSteps(), 2u + 3u) << "walking-area entries and slots";

    // What came back.
    ASSERT_EQ(Root()->GetChildren().size(), 1u);
    EXPECT_EQ(Root()->GetChildren().front()->GetItem()->GetName(), "Tank");
    ASSERT_EQ(TheSceneEngine.GetWalkingAreas().size(), 2u);
    EXPECT_TRUE(TheSceneEngine.GetWalkingAreas().back().IsEmpty());
    WalkingArea* hall = TheSceneEngine.GetWalkingAreas().front().Get();
    ASSERT_NE(hall, nullptr);
    ASSERT_EQ(TheSceneEngine.GetVariables().size(), 2u);
    // Compares addresses, not values: a duplicated variable would hold 2.5 as well and pass a
    // check by value.
    EXPECT_EQ(TheSceneEngine.GetVariables()[0].Get(), hall->GetVariables()[1].Get()) << "one variable, two holders";
    std::string text;
    TheSceneEngine.GetVariables()[1].Get()->GetText(text);
    EXPECT_EQ(text, "Valve");
    hall->GetVariables()[0].Get()->GetText(text);
    // The text starts with the area's name and ends with the zone number 4 set in BuildScene.
    EXPECT_EQ(text, "Hall/0/4");
    EXPECT_EQ(TheSceneEngine.GetLights().size(), 1u);
    ASSERT_EQ(TheSceneEngine.GetEnvironmentMaps().size(), 1u);
    EXPECT_EQ(TheSceneEngine.GetEnvironmentMaps().front()->name, "sky");
    EXPECT_EQ(TheSceneEngine.GetSceneGroups().front().groups.front().name, "mirror");

    // Equal bytes also cover whatever the checks above do not name, such as the link's attachment
    // and the variable's value.
    EXPECT_EQ(SceneBytes(), firstScene);
    EXPECT_EQ(Save("again.sos"), first);
}

TEST_F(SceneFileTest, DamagedCutOrOldSectionsEndWithAMessage)
{
    BuildScene();
    std::string scene = SceneBytes();
    struct Case {
        const char* what;
        std::string bytes;
        float version;
    };
    // Each case has a single cause: the first has whole bytes and only an old version, the others
    // a good version and bytes that stop early, at three different depths.
    const std::vector<Case> cases = {
        {"too old", scene, 2.160f},
        {"cut in the scene graph", scene.substr(0, scene.size() / 3), 2.296f},
        {"cut at the end", scene.substr(0, scene.size() - 2), 2.296f},
        {"ends after the lights", scene.substr(0, 10), 2.296f},
    };
    for (const Case& c : cases) {
        GetMessageLog().ClearLog();
        EXPECT_FALSE(LoadSection(c.bytes, c.version)) << c.what;
        EXPECT_EQ(LogTexts().size(), 1u) << c.what;
        // Code such as BuildScene takes the front list without asking, so one has to exist even
        // after a failed load.
        EXPECT_FALSE(TheSceneEngine.GetSceneGroups().empty()) << c.what;
    }

    // A section written while no engine ran is empty: no scene, no message.
    GetMessageLog().ClearLog();
    EXPECT_FALSE(LoadSection(std::string(), 2.296f));
    EXPECT_TRUE(LogTexts().empty());

    // Through the run-time: the configuration loads and keeps its items.
    auto* item = static_cast<SimObj*>(executive->system.Add(kTypeSimObj, true));
    item->SetName("Pump");
    // Only saving looks at this flag. The file is then opened through the normal path, which has
    // to report the bad scene once and carry on.
    links.damaged = true;
    Save("damaged.sos");
    GetMessageLog().ClearLog();
    ASSERT_TRUE(executive->Open((folder / "damaged.sos").string(), true, ""));
    EXPECT_FALSE(links.read);
    EXPECT_EQ(LogTexts().size(), 1u) << ::testing::PrintToString(LogTexts());
    // The item was added before saving, so finding it shows that the configuration came through
    // although the scene was refused.
    EXPECT_NE(executive->system.FindItemByName("Pump", 0), nullptr);
}

// Meshes carry their vertex bytes per frame and their material groups in the
// stream records, and animated items their key tracks after the mesh.
TEST_F(SceneFileTest, MeshesWithStreamsAndKeyTracksComeBackToTheSameBytes)
{
    BuildScene();
    auto* morph = new AnimatedTriMeshItem(Root(), nullptr, false);
    morph->SetName("Flag");
    morph->mesh.SetFormat(274, 3, false);
    // Two frames give two vertex streams. The argument true creates a frame's stream when it is
    // missing; the later lookups pass false because it must exist by then.
    for (const uint32_t frame : {0u, 10u}) {
        auto* bytes = static_cast<unsigned char*>(morph->mesh.FindStream(frame, true)->LockVertices());
        ASSERT_NE(bytes, nullptr);
        // Fills 3 vertices of 32 bytes, 96 in all. Adding the frame makes the two streams differ,
        // and the largest value, 95 + 10, still fits a byte.
        for (int i = 0; i < 3 * 32; ++i)
            bytes[i] = static_cast<unsigned char>(i + frame);
        morph->mesh.FindStream(frame, false)->UnlockVertices();
    }
    MaterialGroup* group = morph->mesh.GetGroup(0);
    group->count = 3;
    group->key = 2;
    // The second key gets values of its own: x = 40, an angle of 0.4 radians and a scale of 1 + 40
    // / 40 = 2. Swapped or dropped keys would show.
    for (const uint32_t frame : {0u, 40u}) {
        PositionKey position;
        position.frame = frame;
        position.position = {static_cast<float>(frame), 1.0f, 2.0f};
        morph->track.positions.push_back(position);
        RotationKey rotation;
        rotation.frame = frame;
        Matrix3 turn;
        turn.FromAxisAngle({0, 1, 0}, static_cast<float>(frame) * 0.01f);
        rotation.Set(turn, 1.0f + static_cast<float>(frame) / 40.0f);
        morph->track.rotations.push_back(rotation);
    }
    const std::string first = Save("mesh.sos");

    TheSceneEngine.ClearScene();
    DeleteAllCubeTextures();
    ASSERT_TRUE(executive->Open((folder / "mesh.sos").string(), true, "")) << ::testing::PrintToString(LogTexts());
    ASSERT_TRUE(links.read) << ::testing::PrintToString(LogTexts());
    AnimatedTriMeshItem* read = nullptr;
    // BuildScene put Tank under the same root, so the mesh is looked up by name. The cast gives
    // null if the item came back as another type, and the check below then stops the test.
    for (EngineSlot* slot : Root()->GetChildren()) {
        if (slot->GetItem()->GetName() == "Flag")
            read = dynamic_cast<AnimatedTriMeshItem*>(slot->GetItem());
    }
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->mesh.GetStreams().size(), 2u);
    const auto* bytes = static_cast<unsigned char*>(read->mesh.FindStream(10, false)->LockVertices());
    ASSERT_NE(bytes, nullptr);
    // Byte 5 of frame 10 was written as 5 + 10; a mix-up with the stream of frame 0 would give 5.
    EXPECT_EQ(bytes[5], 15);
    read->mesh.FindStream(10, false)->UnlockVertices();
    ASSERT_EQ(read->mesh.GetGroups().size(), 1u);
    EXPECT_EQ(read->mesh.GetGroups()[0]->count, 3);
    EXPECT_EQ(read->mesh.GetGroups()[0]->key, 2);
    ASSERT_EQ(read->track.rotations.size(), 2u);
    // 2 is exact in a float, so an exact comparison is sound here.
    EXPECT_EQ(read->track.rotations[1].scale, 2.0f);
    EXPECT_EQ(read->track.positions[1].position.x, 40.0f);
    EXPECT_EQ(Save("mesh-again.sos"), first);
}

} // namespace
} // namespace tarvik::testing
