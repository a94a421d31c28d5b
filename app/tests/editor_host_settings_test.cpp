// The 3D settings block of the sample plant's configuration: written by the
// document's save with the values of the walk settings, read back by a
// reload, and read for older file versions only as far as their gates allow.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/central_command.h"
#include "app/document/simulation_document.h"
#include "app/user_options.h"
#include "core/archive/archive.h"
#include "core/base/user_notice.h"
#include "engine/gfx/object_factory.h"
#include "engine/scene/scene_engine.h"
#include "simulation/runtime/executive.h"
#include "world/editor/editor_host.h"
#include "world/editor/editor_preferences.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;

class QuietNotice : public UserNotice {
public:
    void Show(const std::string&, const std::string&) override {}
    bool Ask(const std::string&, const std::string&) override { return false; }
};

// What the block restores.
struct Settings {
    float fieldOfView;
    bool invertMouse;
    bool autoWalking;
    float light;
    int32_t escMode;
};

Settings Current()
{
    const WalkSettings& walk = TheSceneEngine.GetWalkSettings();
    return {PerspectiveFieldOfView, walk.flag, AutoWalkingEnabled, GetDefaultLights().directional.diffuse.x,
            walk.sixthValue};
}

void Apply(const Settings& settings)
{
    WalkSettings& walk = TheSceneEngine.GetWalkSettings();
    PerspectiveFieldOfView = settings.fieldOfView;
    walk.flag = settings.invertMouse;
    AutoWalkingEnabled = settings.autoWalking;
    GetDefaultLights().directional.diffuse = Vec4(settings.light, settings.light, settings.light, 1.0f);
    walk.sixthValue = settings.escMode;
}

const Settings Defaults{45.0f, false, true, 0.5f, 2};
const Settings Chosen{60.0f, true, false, 1.0f, 1};

class EditorHostSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("tarvik-editor-settings-" + std::to_string(getpid()));
        fs::create_directories(folder);
        for (const char* name : {"plant.sos", "plant.sos.dcs"})
            fs::copy_file(fs::path(TARVIK_SAMPLE_PLANT).parent_path() / name, folder / name,
                          fs::copy_options::overwrite_existing);
        previousNotice = SetUserNotice(&notice);
        InstallSimulationDocument();
        document = std::make_unique<SimulationDocument>();
        g_TarvikDoc = document.get();
        g_CentralCommand.document = document.get();
        // The light factor is written only while an engine runs.
        ASSERT_TRUE(TheEditorHost.StartEngine(2));
    }
    void TearDown() override
    {
        TheEditorHost.StopEngine();
        Apply(Defaults);
        g_CentralCommand.document = nullptr;
        g_TarvikDoc = nullptr;
        document.reset();
        SetUserNotice(previousNotice);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    void Open(const fs::path& file)
    {
        g_CentralCommand.SetSimulationFile(file.string());
        document->Load();
    }

    fs::path folder;
    QuietNotice notice;
    UserNotice* previousNotice = nullptr;
    std::unique_ptr<SimulationDocument> document;
};

TEST_F(EditorHostSettings, SavedPlantCarriesTheBlockAndReadsItBackAtEachGate)
{
    Open(folder / "plant.sos");
    ASSERT_GT(GetSimulationExecutive().system.ItemCount(), 0u);
    Apply(Chosen);
    const fs::path saved = folder / "saved.sos";
    const std::string savedName = saved.string();
    ASSERT_TRUE(GetSimulationExecutive().Save(&savedName, nullptr, 0, false));

    // The block follows the version, the marker 1 and the IO-system codes;
    // each value is read with its own type, so a wrong tag fails the archive.
    auto openAtBlock = [&](Archive& archive) {
        if (!archive.Open(savedName, "r"))
            return false;
        archive.ReadFloat();
        archive.ReadLong();
        const int32_t codes = archive.ReadLong();
        for (int32_t i = 0; i < codes && archive.Good(); ++i)
            archive.ReadLong();
        return archive.Good();
    };
    {
        Archive archive;
        ASSERT_TRUE(openAtBlock(archive));
        const WalkSettings& walk = TheSceneEngine.GetWalkSettings();
        EXPECT_EQ(archive.ReadFloat(), 60.0f);
        EXPECT_EQ(archive.ReadFloat(), walk.GetForwardSpeed());
        EXPECT_EQ(archive.ReadLong(), 1);
        EXPECT_EQ(archive.ReadFloat(), walk.GetSideSpeed());
        EXPECT_EQ(archive.ReadFloat(), walk.GetVerticalSpeed());
        EXPECT_EQ(archive.ReadLong(), 0);
        EXPECT_EQ(archive.ReadFloat(), 1.0f);
        EXPECT_EQ(archive.ReadLong(), 1);
        EXPECT_TRUE(archive.Good());
    }

    // A reload of the saved file restores every value.
    Apply(Defaults);
    Open(saved);
    const Settings reloaded = Current();
    EXPECT_EQ(reloaded.fieldOfView, Chosen.fieldOfView);
    EXPECT_EQ(reloaded.invertMouse, Chosen.invertMouse);
    EXPECT_EQ(reloaded.autoWalking, Chosen.autoWalking);
    EXPECT_EQ(reloaded.light, Chosen.light);
    EXPECT_EQ(reloaded.escMode, Chosen.escMode);

    // Older files: the stored version, widened to double, is compared with
    // each gate (2.173f and 2.18f lie above their gates, 2.175f and 2.179f below).
    const struct {
        float version;
        bool flags;
        bool light;
        bool esc;
    } gates[] = {
        {2.172f, false, false, false}, {2.173f, true, false, false}, {2.174f, true, false, false},
        {2.175f, true, false, false},  {2.176f, true, true, false},  {2.179f, true, true, false},
        {2.18f, true, true, true},     {2.296f, true, true, true},
    };
    for (const auto& gate : gates) {
        SCOPED_TRACE(gate.version);
        Apply(Defaults);
        Archive archive;
        ASSERT_TRUE(openAtBlock(archive));
        ShellRuntimeLinks().Read3DWorldSettings(archive, gate.version);
        EXPECT_TRUE(archive.Good());
        const Settings read = Current();
        EXPECT_EQ(read.fieldOfView, Chosen.fieldOfView);
        EXPECT_EQ(read.invertMouse, gate.flags ? Chosen.invertMouse : Defaults.invertMouse);
        EXPECT_EQ(read.autoWalking, gate.flags ? Chosen.autoWalking : Defaults.autoWalking);
        EXPECT_EQ(read.light, gate.light ? Chosen.light : Defaults.light);
        EXPECT_EQ(read.escMode, gate.esc ? Chosen.escMode : Defaults.escMode);
    }
}

} // namespace
} // namespace tarvik

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
