// The device list over SDL2's joysticks, with SDL's virtual joystick standing
// in for a real one; and the key table's mapping from wx key codes.
#include "engine/render/input/input_devices.h"
#include "engine/render/input/key_codes.h"

#include "core/base/user_folders.h"

#include <SDL.h>
#include <csignal>
#include <signal.h>
#include <wx/defs.h>

#include <gtest/gtest.h>

namespace tarvik {
namespace {

// The virtual joystick needs a running subsystem, so the test starts it first. SDL counts the
// starts, and the device's own start and stop inside the block therefore leave the joystick
// attached.
TEST(InputDevices, KeyboardAndMouseComeFirstThenTheJoysticks)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = 2;
    desc.nbuttons = 4;
    desc.name = "Test Stick";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    {
        InputDeviceSDL device;
        EXPECT_TRUE(device.HasJoysticks());
        // At least three, because the machine may have real joysticks as well. The virtual one was
        // attached last and is looked for at the end.
        ASSERT_GE(device.deviceNames.size(), 3u);
        EXPECT_EQ(device.deviceNames[0], "Keyboard");
        EXPECT_EQ(device.deviceNames[1], "Mouse");
        EXPECT_EQ(device.deviceNames.back(), "Test Stick");
        const size_t once = device.deviceNames.size();
        device.EnumerateDevices();
        EXPECT_EQ(device.deviceNames.size(), 2 * once) << "a second enumeration lists every device again";
        EXPECT_EQ(device.controls.size(), 7u);
    }
    SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

// Reads the joystick's GUID directly from SDL and expects the same text as the device's value.
// Names and values must run in parallel, since one index is used for both.
TEST(InputDevices, EachDeviceHasItsValueAJoystickItsGuidAndTheMappingsComeFromTheSettingsFolder)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = 2;
    desc.nbuttons = 4;
    desc.name = "Test Stick";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    char guid[33] = {};
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
    {
        InputDeviceSDL device;
        ASSERT_EQ(device.deviceValues.size(), device.deviceNames.size());
        EXPECT_EQ(device.deviceValues[0], "keyboard");
        EXPECT_EQ(device.deviceValues[1], "mouse");
        // Compared as text: deviceValues holds strings, and guid is converted for the comparison.
        EXPECT_EQ(device.deviceValues.back(), guid);
        EXPECT_EQ(std::string(guid).size(), 32u);
        EXPECT_TRUE(IsValidDeviceValue(guid));
        // The way back from a stored value to the name to be shown.
        EXPECT_EQ(device.DeviceNameOf(guid), "Test Stick");
        EXPECT_EQ(device.mappingFile, UserConfigFile("inputmappings.txt"));
    }
    SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

// Compares the whole list, so it needs a machine without joysticks.
TEST(InputDevices, WithoutJoysticksTheListStillHoldsKeyboardAndMouseAndTheSignalsStayThePrograms)
{
    InputDeviceSDL device;
    EXPECT_EQ(device.deviceNames, (std::vector<std::string>{"Keyboard", "Mouse"}));
    for (const int signal : {SIGINT, SIGTERM}) {
        // The word struct is required, because the function of the same name hides the type.
        struct sigaction action {};
        // With a null new action the call just reads the current one. SIG_DFL shows that starting
        // the joysticks left the signal alone.
        ASSERT_EQ(sigaction(signal, nullptr, &action), 0);
        EXPECT_EQ(action.sa_handler, SIG_DFL) << "SDL installed a handler for signal " << signal;
    }
}

TEST(InputDevices, AHandlerWithoutAWindowHasNoDevicesAndReportsNothing)
{
    InputDeviceHandlerWx handler(nullptr);
    EXPECT_FALSE(handler.HasDevices());
    SetInputActive(true);
    // Active input is not enough: Acquire returns early without a window.
    EXPECT_FALSE(handler.IsAcquired());
    // Set by hand, so that a table left alone can be told from one that Poll has cleared.
    handler.keys[kKeyW] = 0x80;
    handler.Poll();
    EXPECT_EQ(handler.mouseX, 0);
    EXPECT_EQ(handler.keys[kKeyW], 0x80) << "without a keyboard the key states are left alone";
    // The switch is shared by all handlers, so it is turned off again for the tests that follow.
    SetInputActive(false);
}

// Covers both letter cases, a shifted digit, and the modifiers with left, right and unknown raw
// codes. The last two cases have no entry in the table and must give 0.
TEST(KeyCodes, WxKeysMapOntoTheKeyTable)
{
    const struct {
        int key;
        uint32_t raw;
        uint8_t code;
    } cases[] = {
        {'W', 0, kKeyW},   {'w', 0, kKeyW},     {'A', 0, kKeyA},     {'S', 0, kKeyS},
        {'D', 0, kKeyD},   {'1', 0, 0x02},      {'0', 0, 0x0B},      {'!', 0, 0x02},
        {WXK_ESCAPE, 0, kKeyEscape},            {WXK_SPACE, 0, kKeySpace},
        {WXK_UP, 0, kKeyUp}, {WXK_DOWN, 0, kKeyDown}, {WXK_LEFT, 0, kKeyLeft}, {WXK_RIGHT, 0, kKeyRight},
        {WXK_PAGEUP, 0, kKeyPageUp},            {WXK_NUMPAD_ENTER, 0, kKeyNumpadEnter},
        {WXK_SHIFT, 0xffe1, kKeyLeftShift},     {WXK_SHIFT, 0xffe2, kKeyRightShift},
        {WXK_CONTROL, 0xffe3, kKeyLeftControl}, {WXK_CONTROL, 0xffe4, kKeyRightControl},
        {WXK_ALT, 0, kKeyLeftAlt},              {WXK_ALT, 0xffea, kKeyRightAlt},
        {WXK_F1, 0, 0x3B}, {WXK_F12, 0, 0x58},  {WXK_PAUSE, 0, kKeyPause}, {WXK_NUMPAD5, 0, 0x4C},
        {WXK_NONE, 0, 0},  {0x2603, 0, 0},
    };
    // The key code is printed on failure, as the loop would not show which case it was.
    for (const auto& c : cases)
        EXPECT_EQ(DirectInputKeyFor(c.key, c.raw), c.code) << c.key;
}

} // namespace
} // namespace tarvik
