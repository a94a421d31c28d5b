#pragma once
// X11 takes window sizes of 1 to 32767 and positions of 16 bits, and a
// refused size ends the program; sizes and places from a configuration are
// kept to them.
#include <algorithm>
#include <cstdint>

#include <wx/gdicmn.h>

namespace tarvik {

inline int X11Side(int64_t side)
{
    return static_cast<int>(std::clamp<int64_t>(side, 1, 32767));
}

inline int X11Position(int64_t position)
{
    return static_cast<int>(std::clamp<int64_t>(position, -32768, 32767));
}

inline wxRect X11Rect(int64_t x, int64_t y, int64_t width, int64_t height)
{
    return wxRect(X11Position(x), X11Position(y), X11Side(width), X11Side(height));
}

} // namespace tarvik
