/*
 * Lists the input devices and turns window events into a state that is read by polling. Event
 * handlers write to the live tables and the pending sums at any time; Poll copies them to the
 * members that callers read, so those stay the same between polls. Movement and wheel are summed
 * while the handler is acquired, but keys and buttons are tracked regardless, so that a handler
 * acquired again knows what is held. The window may go before its handler: OnDestroy then clears
 * the target, which the other methods test.
 */
#include "engine/render/input/input_devices.h"

#include "engine/render/input/key_codes.h"

#include "core/base/user_folders.h"

#include <SDL.h>

#include <wx/event.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <cstdlib>

namespace tarvik {

// ---------------------------------------------------------------- InputDeviceSDL

InputDeviceSDL::InputDeviceSDL()
{
    // SDL's events would otherwise take over SIGINT and SIGTERM from the program.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL returns 0 on success. The result is kept because the destructor may give back the
    // subsystem only if this call started it.
    joysticks = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    EnumerateDevices();
    mappingFile = UserConfigFile(kInputMappingsFileName);
    LoadMappings();
}

InputDeviceSDL::~InputDeviceSDL()
{
    if (joysticks)
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

// Appends to the lists without clearing them, so a second call lists every device again.
void InputDeviceSDL::EnumerateDevices()
{
    AddDevice("Keyboard", kKeyboardDeviceValue);
    AddDevice("Mouse", kMouseDeviceValue);
    if (!joysticks)
        return;
    SDL_JoystickUpdate(); // takes in joysticks plugged in since the last look
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_JoystickNameForIndex(i);
        // The GUID names the kind of stick, so a mapping holds when it is plugged into another port.
        char guid[33] = {};
        // A GUID is written as 32 hex digits, and the 33rd byte holds the terminating zero.
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(i), guid, sizeof guid);
        AddDevice(name ? name : "Joystick", guid);
    }
}

// ---------------------------------------------------------------- InputDeviceHandlerWx

namespace {

// Pointer warping needs a display server that allows it: X11, not Wayland.
bool DisplayAllowsWarp(const wxWindow* window)
{
    return window && wxGetDisplayInfo().type == wxDisplayX11;
}

// Index into liveButtons, or -1 for a button that has no place in its four entries.
int ButtonIndex(const wxMouseEvent& event)
{
    switch (event.GetButton()) {
    case wxMOUSE_BTN_LEFT: return 0;
    case wxMOUSE_BTN_RIGHT: return 1;
    case wxMOUSE_BTN_MIDDLE: return 2;
    case wxMOUSE_BTN_AUX1: return 3;
    default: return -1;
    }
}

} // namespace

InputDeviceHandlerWx::InputDeviceHandlerWx(WindowHandle window)
    : InputDeviceHandler(window), target(static_cast<wxWindow*>(window)), warpPointer(DisplayAllowsWarp(static_cast<wxWindow*>(window)))
{
    if (!target)
        return;
    target->Bind(wxEVT_KEY_DOWN, &InputDeviceHandlerWx::OnKeyDown, this);
    target->Bind(wxEVT_KEY_UP, &InputDeviceHandlerWx::OnKeyUp, this);
    for (const auto& type : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP,
                             wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_AUX1_DOWN, wxEVT_AUX1_UP, wxEVT_MOUSEWHEEL})
        target->Bind(type, &InputDeviceHandlerWx::OnMouse, this);
    target->Bind(wxEVT_KILL_FOCUS, &InputDeviceHandlerWx::OnFocusLost, this);
    // Needed so that neither a poll nor the destructor touches a window that is already gone.
    target->Bind(wxEVT_DESTROY, &InputDeviceHandlerWx::OnDestroy, this);
}

InputDeviceHandlerWx::~InputDeviceHandlerWx()
{
    Unacquire();
    if (!target)
        return;
    // Mirrors the constructor's Bind calls one for one; a binding left behind would call into a
    // deleted handler.
    target->Unbind(wxEVT_KEY_DOWN, &InputDeviceHandlerWx::OnKeyDown, this);
    target->Unbind(wxEVT_KEY_UP, &InputDeviceHandlerWx::OnKeyUp, this);
    for (const auto& type : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP,
                             wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_AUX1_DOWN, wxEVT_AUX1_UP, wxEVT_MOUSEWHEEL})
        target->Unbind(type, &InputDeviceHandlerWx::OnMouse, this);
    target->Unbind(wxEVT_KILL_FOCUS, &InputDeviceHandlerWx::OnFocusLost, this);
    target->Unbind(wxEVT_DESTROY, &InputDeviceHandlerWx::OnDestroy, this);
}

// Does nothing when already acquired, so Poll can call it each time without losing the last
// pointer position.
void InputDeviceHandlerWx::Acquire()
{
    if (!target || acquired)
        return;
    acquired = true;
    // The first mouse event after this sets the reference point and adds no movement.
    hasLast = false;
}

// Drops movement not yet polled. The live keys and buttons stay, and the next successful poll
// reads them.
void InputDeviceHandlerWx::Unacquire()
{
    acquired = false;
    pendingX = pendingY = pendingWheel = 0;
}

void InputDeviceHandlerWx::UpdateAcquisition()
{
    if (GetInputActive()) {
        if (target && enabled)
            Acquire();
    } else {
        Unacquire();
    }
}

void InputDeviceHandlerWx::Poll()
{
    // The mouse.
    if (target && !enabled)
        Unacquire();
    // Movement is per poll, so it reads 0 when input is inactive, whereas buttons and keys keep
    // their last values.
    mouseX = mouseY = mouseWheel = 0;
    if (GetInputActive() && target && enabled) {
        Acquire();
        buttons = liveButtons;
        mouseX = pendingX;
        mouseY = pendingY;
        mouseWheel = pendingWheel;
        pendingX = pendingY = pendingWheel = 0;
    }
    // The keyboard.
    if (target && !enabled)
        Unacquire();
    if (!GetInputActive() || !target || !enabled)
        return;
    Acquire();
    keys = liveKeys;
}

void InputDeviceHandlerWx::Key(wxKeyEvent& event, bool down)
{
    // Skipping lets wx go on with the event; without it no character event would follow a key
    // press.
    event.Skip();
    const uint8_t code = DirectInputKeyFor(event.GetKeyCode(), event.GetRawKeyCode());
    // Code 0 means that the table lacks the key, so entry 0 is never written.
    if (code != 0)
        liveKeys[code] = down ? 0x80 : 0;
}

void InputDeviceHandlerWx::OnKeyDown(wxKeyEvent& event)
{
    Key(event, true);
}

void InputDeviceHandlerWx::OnKeyUp(wxKeyEvent& event)
{
    Key(event, false);
}

void InputDeviceHandlerWx::OnMouse(wxMouseEvent& event)
{
    event.Skip();
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MOUSEWHEEL) {
        if (acquired && event.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL)
            pendingWheel += event.GetWheelRotation();
        return;
    }
    if (type != wxEVT_MOTION) {
        const int button = ButtonIndex(event);
        // Buttons are recorded before the acquired test below, so a press or release made
        // meanwhile is not missed.
        if (button >= 0)
            liveButtons[static_cast<size_t>(button)] = event.ButtonDown();
    }
    const int x = event.GetX(), y = event.GetY();
    if (!acquired) {
        // Forgets the position, or the way the pointer went while not acquired would count as one
        // jump.
        hasLast = false;
        return;
    }
    const bool anyButton = liveButtons[0] || liveButtons[1] || liveButtons[2] || liveButtons[3];
    if (hasLast && (warpPointer || anyButton)) {
        pendingX += x - lastX;
        pendingY += y - lastY;
    }
    // Kept up to date even when the movement is not counted, so that pressing a button later adds
    // just the last short move.
    lastX = x;
    lastY = y;
    hasLast = true;
    // Mouse look: back to the centre before the pointer reaches an edge.
    if (warpPointer && target && target->HasFocus()) {
        const wxSize size = target->GetClientSize();
        const int cx = size.x / 2, cy = size.y / 2;
        // In a 400 x 300 window the centre is (200, 150) and the limits are 100 and 75: x = 350 is
        // 150 away and warps, x = 300 does not.
        if (std::abs(x - cx) > size.x / 4 || std::abs(y - cy) > size.y / 4) {
            target->WarpPointer(cx, cy);
            // With the centre as the last position, the motion event that the warp causes adds 0.
            lastX = cx;
            lastY = cy;
        }
    }
}

void InputDeviceHandlerWx::OnFocusLost(wxFocusEvent& event)
{
    event.Skip();
    // Keys released elsewhere never come back as key-up events here.
    liveKeys = {};
    liveButtons = {};
    hasLast = false;
}

void InputDeviceHandlerWx::OnDestroy(wxWindowDestroyEvent& event)
{
    event.Skip();
    // Destroy events also travel up from child windows, so the sender has to be compared.
    if (event.GetEventObject() == target) {
        target = nullptr;
        Unacquire();
    }
}

} // namespace tarvik
