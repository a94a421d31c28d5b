/*
 * Translates wxWidgets key codes to the engine's key codes with a hash table that is built on the
 * first lookup and then shared. DirectInputKeyFor first picks out the right-hand modifiers by
 * their raw code, because wx gives both sides the same key code. Everything else goes through the
 * table, where a plain modifier stands for the left key.
 */
#include "engine/render/input/key_codes.h"

#include <wx/defs.h>

#include <unordered_map>

namespace tarvik {

namespace {

// X keysyms of the right-hand modifiers.
constexpr uint32_t kXShiftR = 0xffe2, kXControlR = 0xffe4, kXAltR = 0xffea, kXAltGr = 0xfe03;

const std::unordered_map<int, uint8_t>& Table()
{
    // The lambda runs once, when the function is first called; later calls return the same table.
    static const std::unordered_map<int, uint8_t> table = [] {
        std::unordered_map<int, uint8_t> t;
        // The letter rows of a PC keyboard, by scan code.
        const char* const rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
        // The code of each row's first letter; the others follow one by one. W is the second
        // letter of the first row, so 0x10 + 1 = 0x11, which is kKeyW.
        const uint8_t starts[] = {0x10, 0x1E, 0x2C};
        for (int r = 0; r < 3; ++r)
            for (int i = 0; rows[r][i]; ++i) {
                t[rows[r][i]] = static_cast<uint8_t>(starts[r] + i);
                // The lower-case letter gets the same code: 'W' - 'A' + 'a' is 'w'.
                t[rows[r][i] - 'A' + 'a'] = static_cast<uint8_t>(starts[r] + i);
            }
        // Digits 1..9, 0, and what Shift makes of them on a US layout.
        const char* const digits = "1234567890";
        const char* const shifted = "!@#$%^&*()";
        for (int i = 0; i < 10; ++i) {
            t[digits[i]] = static_cast<uint8_t>(0x02 + i);
            t[shifted[i]] = static_cast<uint8_t>(0x02 + i);
        }
        // Several wx codes may share one code. The numeric pad's 7 sends WXK_NUMPAD7 or
        // WXK_NUMPAD_HOME depending on Num Lock, and both give 0x47, while the separate Home key
        // has 0xC7.
        const struct {
            int key;
            uint8_t code;
        } pairs[] = {
            {WXK_ESCAPE, 0x01}, {'-', 0x0C}, {'_', 0x0C}, {'=', 0x0D}, {'+', 0x0D}, {WXK_BACK, 0x0E},
            {WXK_TAB, 0x0F}, {'[', 0x1A}, {'{', 0x1A}, {']', 0x1B}, {'}', 0x1B}, {WXK_RETURN, 0x1C},
            {WXK_CONTROL, 0x1D}, {';', 0x27}, {':', 0x27}, {'\'', 0x28}, {'"', 0x28}, {'`', 0x29}, {'~', 0x29},
            {WXK_SHIFT, 0x2A}, {'\\', 0x2B}, {'|', 0x2B}, {',', 0x33}, {'<', 0x33}, {'.', 0x34}, {'>', 0x34},
            {'/', 0x35}, {'?', 0x35}, {WXK_NUMPAD_MULTIPLY, 0x37}, {WXK_MULTIPLY, 0x37}, {WXK_ALT, 0x38},
            {WXK_SPACE, 0x39}, {WXK_CAPITAL, 0x3A}, {WXK_F1, 0x3B}, {WXK_F2, 0x3C}, {WXK_F3, 0x3D},
            {WXK_F4, 0x3E}, {WXK_F5, 0x3F}, {WXK_F6, 0x40}, {WXK_F7, 0x41}, {WXK_F8, 0x42}, {WXK_F9, 0x43},
            {WXK_F10, 0x44}, {WXK_NUMLOCK, 0x45}, {WXK_SCROLL, 0x46}, {WXK_NUMPAD7, 0x47}, {WXK_NUMPAD_HOME, 0x47},
            {WXK_NUMPAD8, 0x48}, {WXK_NUMPAD_UP, 0x48}, {WXK_NUMPAD9, 0x49}, {WXK_NUMPAD_PAGEUP, 0x49},
            {WXK_NUMPAD_SUBTRACT, 0x4A}, {WXK_SUBTRACT, 0x4A}, {WXK_NUMPAD4, 0x4B}, {WXK_NUMPAD_LEFT, 0x4B},
            {WXK_NUMPAD5, 0x4C}, {WXK_NUMPAD_BEGIN, 0x4C}, {WXK_NUMPAD6, 0x4D}, {WXK_NUMPAD_RIGHT, 0x4D},
            {WXK_NUMPAD_ADD, 0x4E}, {WXK_ADD, 0x4E}, {WXK_NUMPAD1, 0x4F}, {WXK_NUMPAD_END, 0x4F},
            {WXK_NUMPAD2, 0x50}, {WXK_NUMPAD_DOWN, 0x50}, {WXK_NUMPAD3, 0x51}, {WXK_NUMPAD_PAGEDOWN, 0x51},
            {WXK_NUMPAD0, 0x52}, {WXK_NUMPAD_INSERT, 0x52}, {WXK_NUMPAD_DECIMAL, 0x53}, {WXK_DECIMAL, 0x53},
            {WXK_NUMPAD_DELETE, 0x53}, {WXK_F11, 0x57}, {WXK_F12, 0x58}, {WXK_F13, 0x64}, {WXK_F14, 0x65},
            {WXK_F15, 0x66}, {WXK_NUMPAD_EQUAL, 0x8D}, {WXK_NUMPAD_ENTER, 0x9C}, {WXK_NUMPAD_SEPARATOR, 0xB3},
            {WXK_NUMPAD_DIVIDE, 0xB5}, {WXK_DIVIDE, 0xB5}, {WXK_SNAPSHOT, 0xB7}, {WXK_PRINT, 0xB7},
            {WXK_PAUSE, 0xC5}, {WXK_HOME, 0xC7}, {WXK_UP, 0xC8}, {WXK_PAGEUP, 0xC9}, {WXK_LEFT, 0xCB},
            {WXK_RIGHT, 0xCD}, {WXK_END, 0xCF}, {WXK_DOWN, 0xD0}, {WXK_PAGEDOWN, 0xD1}, {WXK_INSERT, 0xD2},
            {WXK_DELETE, 0xD3}, {WXK_WINDOWS_LEFT, 0xDB}, {WXK_WINDOWS_RIGHT, 0xDC}, {WXK_WINDOWS_MENU, 0xDD},
            {WXK_MENU, 0xDD},
        };
        for (const auto& p : pairs)
            t[p.key] = p.code;
        return t;
    }();
    return table;
}

} // namespace

// Shift with raw code 0xffe2 gives kKeyRightShift (0x36). With 0xffe1, or 0 for unknown, it falls
// through to the table and gives 0x2A, the left key.
uint8_t DirectInputKeyFor(int wxKeyCode, uint32_t rawKey)
{
    if (wxKeyCode == WXK_SHIFT && rawKey == kXShiftR)
        return kKeyRightShift;
    if (wxKeyCode == WXK_CONTROL && rawKey == kXControlR)
        return kKeyRightControl;
    if (wxKeyCode == WXK_ALT && (rawKey == kXAltR || rawKey == kXAltGr))
        return kKeyRightAlt;
    const auto found = Table().find(wxKeyCode);
    // Zero is free to mean "not found" because the lowest code in the table is 0x01.
    return found == Table().end() ? 0 : found->second;
}

} // namespace tarvik
