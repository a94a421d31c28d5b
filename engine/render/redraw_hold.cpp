#include "engine/render/redraw_hold.h"

namespace tarvik {

void RefPtrAssign(RedrawableWindow*& holder, RedrawableWindow* window)
{
    holder = window;
    if (window)
        ++window->holdCount;
}

void RefPtrRelease(RedrawableWindow*& holder)
{
    if (!holder)
        return;
    // The holder lets go, so that a second release cannot end another's hold.
    RedrawableWindow* window = holder;
    holder = nullptr;
    if (--window->holdCount == 0)
        window->Redraw();
}

} // namespace tarvik
