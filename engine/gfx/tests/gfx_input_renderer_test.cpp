/*
 * Checks input handlers, the device list and the floor's grid with small subclasses that stand in
 * for real back ends. A handler is in a process-wide list for as long as it lives, and
 * SetInputActive goes through that list to update each one. The floor test is plain geometry and
 * compares the generated points by index.
 */
#include "engine/gfx/input_device.h"
#include "engine/gfx/node_renderer.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik {
namespace {

// Acquires as the hardware handler does: only while input is active and it is enabled.
class CountingHandler : public InputDeviceHandler {
public:
    using InputDeviceHandler::InputDeviceHandler;
    // The result depends on two flags and is stored, so it goes stale until this runs again after
    // either one changes.
    void UpdateAcquisition() override { acquired = GetInputActive() && IsEnabled(); }
    void Poll() override {}

    bool acquired = false;
};

TEST(GfxInput, SetInputActiveReachesEveryLiveHandler)
{
    // Handlers from elsewhere may already be listed, so the counts are relative.
    const std::size_t before = GetInputDeviceHandlers().size();
    CountingHandler a(nullptr);
    CountingHandler b(reinterpret_cast<WindowHandle>(0x10));
    {
        CountingHandler gone(nullptr);
        EXPECT_EQ(GetInputDeviceHandlers().size(), before + 3);
    }
    EXPECT_EQ(GetInputDeviceHandlers().size(), before + 2);
    b.Disable();
    SetInputActive(true);
    EXPECT_TRUE(a.acquired);
    EXPECT_FALSE(b.acquired);
    b.Enable();
    // Input is already active here; the repeated call must still reach the handlers for b to be
    // acquired.
    SetInputActive(true);
    EXPECT_TRUE(b.acquired);
    SetInputActive(false);
    EXPECT_FALSE(a.acquired);
    EXPECT_FALSE(b.acquired);
    EXPECT_FALSE(a.IsKeyDown(30));
    // The key's byte is indexed by its code, and 0x80 in it reads as pressed.
    a.keys[30] = 0x80;
    EXPECT_TRUE(a.IsKeyDown(30));
}

class ListedDevice : public InputDevice {
public:
    void EnumerateDevices() override { deviceNames.push_back("Keyboard"); }
};

TEST(GfxInput, ControlMapHoldsTheSevenKeysAndNamesAccumulate)
{
    ListedDevice device;
    ASSERT_EQ(device.controls.size(), 7u);
    for (const auto& [id, list] : device.controls) {
        EXPECT_GE(id, 0);
        EXPECT_LE(id, 6);
        EXPECT_TRUE(list.empty());
    }
    device.EnumerateDevices();
    // Enumerating again appends and does not clear, so the name appears twice.
    device.EnumerateDevices();
    EXPECT_EQ(device.deviceNames, (std::vector<std::string>{"Keyboard", "Keyboard"}));
}

class Floor : public NodeRendererFloor {
public:
    bool Render(SceneNode*, ViewSurface*) override { return true; }
    void ReleaseGeometry() override {}
};

TEST(GfxFloor, GridIsALineListAroundTheOrigin)
{
    Floor floor;
    const std::vector<Vec3> grid = floor.GridLines();
    // Each of the 20 tiles gives one line across and one along, 4 points in all. Two closing lines
    // and the upright add 6, so 20 x 4 + 6 = 86.
    ASSERT_EQ(grid.size(), 86u); // 43 lines
    const auto at = [&grid](std::size_t i) { return std::vector<float>{grid[i].x, grid[i].y, grid[i].z}; };
    using V = std::vector<float>;
    EXPECT_EQ(at(0), (V{-600, 0, -600}));  // first line across
    EXPECT_EQ(at(1), (V{600, 0, -600}));
    EXPECT_EQ(at(2), (V{-600, 0, -600}));  // first line along
    EXPECT_EQ(at(3), (V{-600, 0, 600}));
    // Tile 19 starts at point 4 x 19 = 76 and lies at -600 + 19 x 60 = 540.
    EXPECT_EQ(at(76), (V{-600, 0, 540})); // the last tile edge before the closing lines
    EXPECT_EQ(at(78), (V{540, 0, -600}));
    EXPECT_EQ(at(80), (V{600, 0, -600}));
    EXPECT_EQ(at(81), (V{600, 0, 600}));
    EXPECT_EQ(at(82), (V{-600, 0, 600}));
    EXPECT_EQ(at(83), (V{600, 0, 600}));
    EXPECT_EQ(at(84), (V{0, 0, 0}));
    EXPECT_EQ(at(85), (V{0, 600, 0}));   // upright

    // Two tiles give 2 x 4 + 6 = 14 points. A negative count gives no tile lines, and the 6
    // closing and upright points remain.
    floor.tileCount = 2;
    floor.tileSize = 10.0f;
    EXPECT_EQ(floor.GridLines().size(), 14u);
    floor.tileCount = -3;
    EXPECT_EQ(floor.GridLines().size(), 6u);
}

} // namespace
} // namespace tarvik
