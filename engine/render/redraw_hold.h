#pragma once
// Windows that the engine may ask to redraw, and the holds that editor code
// takes on one around a change: nested holds coalesce into one redraw when
// the outermost ends; nothing is ever deleted.
#include <cstdint>

namespace tarvik {

class RedrawableWindow {
public:
    virtual void Redraw() = 0; // 0: draw the window's content now
    virtual ~RedrawableWindow() = default; // 1

    int32_t holdCount = 0;
};

// Stores window in a fresh holder and counts a hold on it (none for null).
void RefPtrAssign(RedrawableWindow*& holder, RedrawableWindow* window);
// Ends the holder's hold; the last one redraws the window.
void RefPtrRelease(RedrawableWindow*& holder);

// A hold for a scope, released also on the exception path.
class RedrawHold {
public:
    explicit RedrawHold(RedrawableWindow* window) { RefPtrAssign(holder, window); }
    ~RedrawHold() { RefPtrRelease(holder); }
    RedrawHold(const RedrawHold&) = delete;
    RedrawHold& operator=(const RedrawHold&) = delete;

private:
    RedrawableWindow* holder = nullptr;
};

} // namespace tarvik
