/*
 * Translates wxWidgets keys and modifiers into the numbers that hot keys use. Letters, digits and
 * function keys are worked out by range, and the remaining keys are looked up in a constant table;
 * the modifiers become bits of one value. Neither function keeps any state.
 */
#include "app/virtual_keys.h"

#include <wx/defs.h>
#include <wx/event.h>

namespace tarvik {
namespace {

// Several wx codes may share one virtual key, so the table cannot be turned round: WXK_RETURN and
// WXK_NUMPAD_ENTER both give 0x0D.
struct KeyPair {
    int wx;
    int virtualKey;
};

// Searched from the top, so the first row with a matching wx code wins. Letters, digits and F1 to
// F24 are answered before the search and need no rows.
constexpr KeyPair kKeys[] = {
    {WXK_BACK, 0x08},          {WXK_TAB, 0x09},           {WXK_RETURN, 0x0D},        {WXK_NUMPAD_ENTER, 0x0D},
    {WXK_SHIFT, 0x10},         {WXK_CONTROL, 0x11},       {WXK_ALT, 0x12},           {WXK_PAUSE, 0x13},
    {WXK_CAPITAL, 0x14},       {WXK_ESCAPE, 0x1B},        {WXK_SPACE, 0x20},         {WXK_PAGEUP, 0x21},
    {WXK_PAGEDOWN, 0x22},      {WXK_END, 0x23},           {WXK_HOME, 0x24},          {WXK_LEFT, 0x25},
    {WXK_UP, 0x26},            {WXK_RIGHT, 0x27},         {WXK_DOWN, 0x28},          {WXK_SELECT, 0x29},
    {WXK_PRINT, 0x2A},         {WXK_EXECUTE, 0x2B},       {WXK_SNAPSHOT, 0x2C},      {WXK_INSERT, 0x2D},
    {WXK_DELETE, 0x2E},        {WXK_HELP, 0x2F},          {WXK_WINDOWS_LEFT, 0x5B},  {WXK_WINDOWS_RIGHT, 0x5C},
    {WXK_WINDOWS_MENU, 0x5D},  {WXK_NUMPAD0, 0x60},       {WXK_NUMPAD1, 0x61},       {WXK_NUMPAD2, 0x62},
    {WXK_NUMPAD3, 0x63},       {WXK_NUMPAD4, 0x64},       {WXK_NUMPAD5, 0x65},       {WXK_NUMPAD6, 0x66},
    {WXK_NUMPAD7, 0x67},       {WXK_NUMPAD8, 0x68},       {WXK_NUMPAD9, 0x69},       {WXK_MULTIPLY, 0x6A},
    {WXK_NUMPAD_MULTIPLY, 0x6A}, {WXK_ADD, 0x6B},         {WXK_NUMPAD_ADD, 0x6B},    {WXK_SEPARATOR, 0x6C},
    {WXK_NUMPAD_SEPARATOR, 0x6C}, {WXK_SUBTRACT, 0x6D},   {WXK_NUMPAD_SUBTRACT, 0x6D}, {WXK_DECIMAL, 0x6E},
    {WXK_NUMPAD_DECIMAL, 0x6E}, {WXK_DIVIDE, 0x6F},       {WXK_NUMPAD_DIVIDE, 0x6F}, {WXK_NUMLOCK, 0x90},
    {WXK_SCROLL, 0x91},        {WXK_NUMPAD_SPACE, 0x20},  {WXK_NUMPAD_TAB, 0x09},    {WXK_NUMPAD_HOME, 0x24},
    {WXK_NUMPAD_LEFT, 0x25},   {WXK_NUMPAD_UP, 0x26},     {WXK_NUMPAD_RIGHT, 0x27},  {WXK_NUMPAD_DOWN, 0x28},
    {WXK_NUMPAD_PAGEUP, 0x21}, {WXK_NUMPAD_PAGEDOWN, 0x22}, {WXK_NUMPAD_END, 0x23},  {WXK_NUMPAD_BEGIN, 0x0C},
    {WXK_NUMPAD_INSERT, 0x2D}, {WXK_NUMPAD_DELETE, 0x2E}, {WXK_CLEAR, 0x0C},         {WXK_MENU, 0x12},
    // The punctuation keys arrive as their characters, shifted or not.
    {'=', 0xBB},               {'+', 0xBB},               {',', 0xBC},               {'<', 0xBC},
    {'-', 0xBD},               {'_', 0xBD},               {'.', 0xBE},               {'>', 0xBE},
};

} // namespace

int VirtualKeyFromWxKey(int wxKeyCode)
{
    // For example 'c' gives 99 - 97 + 65 = 67, the code of 'C'.
    if (wxKeyCode >= 'a' && wxKeyCode <= 'z')
        return wxKeyCode - 'a' + 'A';
    if ((wxKeyCode >= 'A' && wxKeyCode <= 'Z') || (wxKeyCode >= '0' && wxKeyCode <= '9'))
        return wxKeyCode;
    // Relies on the function key codes being consecutive on both sides: F5 gives 0x70 + 4 = 0x74,
    // and F24 gives 0x87.
    if (wxKeyCode >= WXK_F1 && wxKeyCode <= WXK_F24)
        return 0x70 + (wxKeyCode - WXK_F1);
    for (const KeyPair& pair : kKeys) {
        if (pair.wx == wxKeyCode)
            return pair.virtualKey;
    }
    // Characters without a row, such as ';', end here.
    return 0;
}

uint16_t HotKeyModifiers(const wxKeyEvent& event)
{
    // Each modifier has its own bit, so they combine freely: Ctrl with Shift gives 1 | 4 = 5, and
    // no modifier gives 0.
    uint16_t modifiers = 0;
    if (event.ControlDown())
        modifiers |= 1;
    if (event.AltDown())
        modifiers |= 2;
    if (event.ShiftDown())
        modifiers |= 4;
    return modifiers;
}

} // namespace tarvik
