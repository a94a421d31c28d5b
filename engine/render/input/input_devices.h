#pragma once
// Input of the drawing back end. Keyboard and mouse come from the wx events
// of the view's window, held as a device state between polls: the key table
// of DirectInput codes, the buttons, and mouse movement summed while the
// devices are taken. Mouse look keeps the pointer inside the window by
// warping it back to the centre (X11 only; elsewhere the mouse turns only
// while a button is held). Joysticks and the device list come from SDL2.
#include "engine/gfx/input_device.h"

#include <array>
#include <cstdint>

class wxEvent;
class wxKeyEvent;
class wxMouseEvent;
class wxFocusEvent;
class wxWindowDestroyEvent;
class wxWindow;

namespace tarvik {

// The machine's input devices: "Keyboard" and "Mouse" (the view windows'),
// then every joystick that SDL2 finds, its device value its GUID as text.
// Without SDL's joysticks only the first two. The walk actions' mappings are
// read from the user's settings folder when it is made.
class InputDeviceSDL : public InputDevice {
public:
    InputDeviceSDL();
    ~InputDeviceSDL() override;
    void EnumerateDevices() override;

    bool HasJoysticks() const { return joysticks; }

private:
    bool joysticks = false; // SDL's joystick subsystem started
};

// Keyboard and mouse of one window (a wxWindow*, or null for none).
class InputDeviceHandlerWx : public InputDeviceHandler {
public:
    explicit InputDeviceHandlerWx(WindowHandle window);
    ~InputDeviceHandlerWx() override;

    void ReleaseAll() override {}
    void UpdateAcquisition() override;
    void Poll() override;

    // Whether mouse look warps the pointer; on by default under X11.
    void SetPointerWarp(bool warp) { warpPointer = warp; }
    bool WarpsPointer() const { return warpPointer; }
    bool HasDevices() const { return target != nullptr; }
    bool IsAcquired() const { return acquired; }

private:
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnFocusLost(wxFocusEvent& event);
    void OnDestroy(wxWindowDestroyEvent& event);
    void Key(wxKeyEvent& event, bool down);
    void Acquire();
    void Unacquire();

    wxWindow* target = nullptr; // null without devices, or once the window is gone
    bool acquired = false;
    bool warpPointer = false;
    // The device state that the events keep.
    std::array<uint8_t, 256> liveKeys{};
    std::array<bool, 4> liveButtons{};
    int32_t pendingX = 0, pendingY = 0, pendingWheel = 0;
    bool hasLast = false;
    int lastX = 0, lastY = 0;
};

} // namespace tarvik
