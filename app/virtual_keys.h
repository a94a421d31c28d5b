#pragma once
// Hot keys are stored and compared as the virtual-key codes that configuration
// files hold; this one table turns a wxWidgets key code into that code at the GUI.
#include <cstdint>

class wxKeyEvent;

namespace tarvik {

// 0 for a key without a virtual-key code. Letters map to their capital.
int VirtualKeyFromWxKey(int wxKeyCode);
// The modifiers of a hot key as stored: 1 Ctrl, 2 Alt, 4 Shift.
uint16_t HotKeyModifiers(const wxKeyEvent& event);

} // namespace tarvik
