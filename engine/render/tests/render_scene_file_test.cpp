// A whole scene on the dummy back end: meshes with the dummy's vertex streams,
// material groups of the material library, a program of the built-in shader
// library, a morphing mesh with its key track, saved with a configuration
// through the run-time, read back and saved again to the same bytes, then
// drawn in a frame.
#include "engine/gfx/testing/recording_backend.h"
#include "engine/render/dummy_backend.h"
#include "engine/render/engine_start.h"
#include "engine/render/shader_library.h"
#include "engine/render/testing/render_fakes.h"
#include "engine/scene/cube_texture.h"
#include "engine/scene/engine_log.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/item_kinds.h"
#include "engine/scene/material_library.h"
#include "engine/scene/object_material.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/variable_list.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/executive_services.h"
#include "simulation/runtime/message_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace tarvik {
namespace {

// Connects the executive's save and load to the scene section. The result of the load is kept in
// read, so a test can tell a scene that was read from a file that merely opened.
struct SceneLinks : RuntimeLinks {
    void SaveScene(Archive& archive) override { SaveSceneSection(archive); }
    bool LoadScene(Archive& archive, float version) override
    {
        return read = LoadSceneSection(archive, version, &progress);
    }
    testing::RecordingLoadProgress progress;
    bool read = false;
};

// Runs the material library, the engine and an executive together for one test. These work through
// global objects, so the fixture notes the material tracker and value materials it found and puts
// them back at the end.
class DummySceneFile : public ::testing::Test {
protected:
    DummySceneFile()
    {
        // Both earlier values have to be noted before the material library is installed, since the
        // destructor restores exactly these.
        previousTracker = SetMaterialUseTracker(nullptr);
        previousValues = GetValueMaterials();
        InstallMaterialLibrary();
        InstallSceneVariables();
        EXPECT_TRUE(StartEngine(2));
        // The process id in the folder name keeps test processes running at the same time out of
        // each other's files.
        folder = std::filesystem::temp_directory_path() / ("tarvik-render-scene-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        executive = std::make_unique<SimulationExecutive>();
        executive->Install();
        executive->system.BuildTypeLibrary();
        executive->links = &links;
        GetMessageLog().ClearLog();
    }
    ~DummySceneFile() override
    {
        // The executive holds a pointer to links, which is declared after it and would be
        // destroyed first, so it is released by hand here. Scene, cube textures and materials are
        // then cleared while the engine still runs, and only afterwards does the engine stop.
        executive.reset();
        TheSceneEngine.ClearScene();
        DeleteAllCubeTextures();
        TheMaterialContainer.Clear();
        StopEngine();
        GetEngineLog().Close();
        SetMaterialUseTracker(previousTracker);
        SetValueMaterials(previousValues);
        GetMessageLog().ClearLog();
        // The overload with an error code reports a failed removal through the code, so a leftover
        // file does not throw out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Saves through the executive and returns the file's bytes, read in binary mode so that no
    // newline is translated and two saves can be compared exactly.
    std::string Save(const std::string& name)
    {
        std::string path = (folder / name).string();
        EXPECT_TRUE(executive->Save(&path, nullptr, 0, false));
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // Creates the stream for the given frame if needed and fills it with i + seed, cut to a byte.
    // Different seeds make the streams distinguishable after a reload. A failed lock leaves only
    // this function, not the calling test.
    static void Fill(SceneNodeTriMesh& mesh, uint32_t frame, int bytes, int seed)
    {
        auto* data = static_cast<unsigned char*>(mesh.FindStream(frame, true)->LockVertices());
        ASSERT_NE(data, nullptr);
        for (int i = 0; i < bytes; ++i)
            data[i] = static_cast<unsigned char>(i + seed);
        mesh.FindStream(frame, false)->UnlockVertices();
    }

    // Looks only at direct children of the geometry root and stops at the first item with the
    // name. If that item has another type the result is null, just as when no item matches.
    template <class Item> static Item* Find(const std::string& name)
    {
        for (EngineSlot* slot : TheSceneEngine.GetGeometryRoot()->GetChildren())
            if (slot->GetItem() && slot->GetItem()->GetName() == name)
                return dynamic_cast<Item*>(slot->GetItem());
        return nullptr;
    }

    MaterialUseTracker* previousTracker = nullptr;
    ValueMaterials* previousValues = nullptr;
    std::filesystem::path folder;
    std::unique_ptr<SimulationExecutive> executive;
    SceneLinks links;
};

TEST_F(DummySceneFile, AWholeSceneComesBackToTheSameBytesAndDraws)
{
    // A new document starts from a cleared scene (after an engine restart the
    // scene groups are empty until then).
    TheSceneEngine.ClearScene();
    EngineSlot* root = TheSceneEngine.GetGeometryRoot();
    ASSERT_NE(root, nullptr);
    ShaderProgram* lit = TheShaderLibrary().FindProgram(1);
    ASSERT_NE(lit, nullptr) << "the built-in library is loaded";

    auto* tank = new TriMeshItem(root, nullptr, false);
    tank->SetName("Tank");
    tank->mesh.SetFormat(274, 6, false);
    // Six vertices of 32 bytes each.
    Fill(tank->mesh, 0, 6 * 32, 7);
    const MaterialId steel = TheMaterialContainer.GetByName("Steel", true);
    for (uint32_t g = 0; g < 2; ++g) {
        MaterialGroup* group = tank->mesh.GetGroup(g);
        // The two groups split the six vertices evenly: group 0 starts at 0 and group 1 at 3, with
        // three each.
        group->first = static_cast<int32_t>(3 * g);
        group->count = 3;
        static_cast<ObjectMaterial&>(*group->material).SetPrimary(steel);
    }
    tank->mesh.SetProgram(lit);
    tank->mesh.RebuildBatches();
    OrientedBox box;
    box.halfSize = {10, 10, 10};
    box.valid = true;
    tank->SetBox(box);

    auto* flag = new AnimatedTriMeshItem(root, nullptr, false);
    flag->SetName("Flag");
    flag->mesh.SetFormat(274, 3, false);
    // The mesh gets one stream for frame 0 and one for frame 10, which makes it a morphing mesh;
    // the key track below has its own frames, 0 and 40.
    Fill(flag->mesh, 0, 3 * 32, 1);
    Fill(flag->mesh, 10, 3 * 32, 11);
    flag->mesh.GetGroup(0)->count = 3;
    flag->mesh.SetProgram(TheShaderLibrary().FindProgram(2));
    for (const uint32_t frame : {0u, 40u}) {
        PositionKey position;
        position.frame = frame;
        position.position = {static_cast<float>(frame), 1.0f, 2.0f};
        flag->track.positions.push_back(position);
        RotationKey rotation;
        rotation.frame = frame;
        Matrix3 turn;
        turn.FromAxisAngle({0, 1, 0}, static_cast<float>(frame) * 0.01f);
        // The scale grows from 1 at frame 0 to 1 + 40/40 = 2 at frame 40, the value checked after
        // the reload.
        rotation.Set(turn, 1.0f + static_cast<float>(frame) / 40.0f);
        flag->track.rotations.push_back(rotation);
    }
    const uint64_t streamBytes = GetVertexStreamBytes();
    const std::string first = Save("plant.sos");

    // The scene is emptied before opening, so what is found later can only come from the file. The
    // item pointers from above must not be used from here on, while lit stays valid because the
    // shader library is left alone.
    TheSceneEngine.ClearScene();
    DeleteAllCubeTextures();
    ASSERT_TRUE(executive->Open((folder / "plant.sos").string(), true, ""));
    ASSERT_TRUE(links.read);
    // The total would be too high if clearing had left the old streams behind, and too low if a
    // frame's stream had not come back.
    EXPECT_EQ(GetVertexStreamBytes(), streamBytes) << "the streams are the dummy's again, as many bytes";

    TriMeshItem* tankRead = Find<TriMeshItem>("Tank");
    AnimatedTriMeshItem* flagRead = Find<AnimatedTriMeshItem>("Flag");
    ASSERT_NE(tankRead, nullptr);
    ASSERT_NE(flagRead, nullptr);
    EXPECT_NE(dynamic_cast<VertexStreamDummy*>(tankRead->mesh.FindStream(0, false)), nullptr);
    EXPECT_EQ(tankRead->mesh.GetProgram(), lit) << "the stored id finds the library's program";
    ASSERT_EQ(tankRead->mesh.GetGroups().size(), 2u);
    const auto& material = static_cast<const ObjectMaterial&>(*tankRead->mesh.GetGroups()[1]->material);
    EXPECT_EQ(TheMaterialContainer.Find(material.GetPrimary())->name, "Steel");
    const auto* bytes = static_cast<unsigned char*>(flagRead->mesh.FindStream(10, false)->LockVertices());
    ASSERT_NE(bytes, nullptr);
    // Byte 5 of the frame 10 stream was written as 5 + 11 = 16; the frame 0 stream would hold 6
    // there.
    EXPECT_EQ(bytes[5], 16);
    ASSERT_EQ(flagRead->track.rotations.size(), 2u);
    EXPECT_EQ(flagRead->track.rotations[1].scale, 2.0f);
    // Saving under another name must still give equal bytes, so nothing in the file may depend on
    // its path, on addresses or on the order of loading.
    EXPECT_EQ(Save("plant-again.sos"), first);

    // The reloaded scene draws on the dummy: the first frame draws the whole
    // graph once; later frames of the scene view render the graph in its two
    // passes, and these level-0 meshes draw in both.
    testing::SurfaceViewDummy view;
    EXPECT_TRUE(view.RenderFrame(true));
    EXPECT_EQ(view.GetFrameDrawnNodes(), 2);
    EXPECT_TRUE(view.RenderFrame(true));
    // The count covers one frame: two meshes in two passes make 4, where a running total would
    // read 6.
    EXPECT_EQ(view.GetFrameDrawnNodes(), 4);
}

} // namespace
} // namespace tarvik
