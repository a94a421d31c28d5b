// The 3D settings block of a configuration file, byte by byte.
#include "core/archive/archive.h"
#include "engine/gfx/object_factory.h"
#include "engine/scene/scene_engine.h"
#include "world/editor/editor_host.h"
#include "world/editor/editor_preferences.h"
#include "world/tests/world_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvik {
namespace {

std::string WrittenSettings()
{
    MemoryStream stream;
    {
        Archive archive(&stream, true);
        TheEditorHost.WriteSceneSettings(archive);
    }
    return std::string(stream.View());
}

TEST(HostSettings, BlockIsWrittenValueByValue)
{
    WalkSettings& walk = TheSceneEngine.GetWalkSettings();
    const WalkSettings savedWalk = walk;
    const float savedFieldOfView = PerspectiveFieldOfView;
    const bool savedAutoWalk = AutoWalkingEnabled;
    PerspectiveFieldOfView = 60.0f;
    walk.forwardSpeed = 250.0f; // eye height
    walk.sideSpeed = 0.5f;      // walk speed
    walk.verticalSpeed = 0.25f; // slide speed
    walk.flag = true;           // invert mouse y
    walk.sixthValue = 1;        // ESC closes the walk window
    AutoWalkingEnabled = false;

    // The walk values are written in the walk settings' own unit; without
    // an engine the directional light counts as off.
    for (int unitMode : {0, 1}) {
        SCOPED_TRACE(unitMode);
        walk.unitFlag = unitMode;
        const float factor = unitMode == 1 ? 2.5f : 1.0f;
        testing::Bytes expected;
        expected.Float(60.0f).Float(250.0f / factor).Long(1).Float(0.5f / factor).Float(0.25f / factor).Long(0);
        expected.Float(0.0f).Long(1);
        EXPECT_EQ(WrittenSettings(), expected.s);
    }

    // With an engine the light factor tells whether the light is on.
    ASSERT_TRUE(TheEditorHost.StartEngine(2));
    walk.unitFlag = 0;
    for (float red : {0.7f, 0.0f}) {
        GetDefaultLights().directional.diffuse = Vec4(red, 0.2f, 0.2f, 1.0f);
        testing::Bytes expected;
        expected.Float(60.0f).Float(250.0f).Long(1).Float(0.5f).Float(0.25f).Long(0);
        expected.Float(red != 0.0f ? 1.0f : 0.0f).Long(1);
        EXPECT_EQ(WrittenSettings(), expected.s) << red;
    }
    TheEditorHost.StopEngine();

    walk = savedWalk;
    PerspectiveFieldOfView = savedFieldOfView;
    AutoWalkingEnabled = savedAutoWalk;
}

} // namespace
} // namespace tarvik
