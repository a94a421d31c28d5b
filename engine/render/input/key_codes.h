#pragma once
// The engine's key table holds the 256 DirectInput key codes (scan-code
// numbers of a PC keyboard), because walk-key settings are stored in them.
// This maps the keys that wxWidgets reports onto those codes.
#include <cstdint>

namespace tarvik {

// Key codes of the engine's key table (a few that the table below names).
enum DirectInputKey : uint8_t {
    kKeyEscape = 0x01, kKeyW = 0x11, kKeyA = 0x1E, kKeyS = 0x1F, kKeyD = 0x20,
    kKeyLeftShift = 0x2A, kKeyRightShift = 0x36, kKeyLeftControl = 0x1D, kKeyRightControl = 0x9D,
    kKeyLeftAlt = 0x38, kKeyRightAlt = 0xB8, kKeySpace = 0x39, kKeyUp = 0xC8, kKeyDown = 0xD0,
    kKeyLeft = 0xCB, kKeyRight = 0xCD, kKeyPageUp = 0xC9, kKeyPageDown = 0xD1,
    kKeyNumpadEnter = 0x9C, kKeyPause = 0xC5,
};

// The DirectInput code of a wxWidgets key code, 0 for a key the table does
// not have. `rawKey` is the X keysym when known (0 otherwise): it tells the
// left and right Shift, Control and Alt apart.
uint8_t DirectInputKeyFor(int wxKeyCode, uint32_t rawKey = 0);

} // namespace tarvik
