/*
 * Works out where the centre, north and west panes of a floating window go, and passes change
 * codes on to its panes. Layout reads the sizes and flags from g_UserOptions and leaves the
 * arithmetic to ComputeFloatingLayout, which touches no shared state. Notify reads the border
 * sizes afresh on each call. An empty slot in the pane array is skipped throughout.
 */
#include "app/floating_panes.h"

#include <algorithm>

#include <wx/window.h>

#include "app/user_options.h"

namespace tarvik {
namespace {

int Clamp(int value)
{
    // Borders wider than the window would give negative sizes, and wx reads -1 as "default" rather
    // than as a size.
    return std::max(0, value);
}

int BorderSize(int pane)
{
    switch (pane) {
    case FloatingViewPanes::North: return g_UserOptions.northHeight;
    case FloatingViewPanes::East: return g_UserOptions.eastWidth;
    case FloatingViewPanes::South: return g_UserOptions.southHeight;
    case FloatingViewPanes::West: return g_UserOptions.westWidth;
    default: return 1;
    }
}

} // namespace

FloatingLayout ComputeFloatingLayout(int w, int h, int n, int e, int s, int west, uint32_t flags)
{
    const bool cornersToBorders = (flags & 0x100000) != 0;
    FloatingLayout layout;
    layout.centre = wxRect(west, n, Clamp(w - west - e), Clamp(h - s - n));
    int northWidth;
    // With 0x100000 set, w = 800 and e = 100, the north pane is 700 wide, or the full 800 when
    // 0x20000 is set too.
    if (cornersToBorders)
        northWidth = (flags & 0x20000) ? w : w - e;
    else
        northWidth = (flags & 0x20000) ? w - west : w - west - e;
    layout.north = wxRect(0, 0, Clamp(northWidth), Clamp(n));
    int westHeight;
    if (cornersToBorders)
        westHeight = (flags & 0x80000) ? h - n - s : h - n;
    else
        westHeight = (flags & 0x40000) ? h - s : h;
    layout.west = wxRect(0, n, Clamp(west), Clamp(westHeight));
    return layout;
}

bool FloatingViewPanes::BorderPaneTakes(int32_t code)
{
    switch (code) {
    case 3: case 5: case 6: case 7: case 10: case 15: case 16: case 19: return true;
    default: return false;
    }
}

void FloatingViewPanes::Notify(const NotificationCode& code)
{
    if (panes[Centre])
        panes[Centre]->Notify(&code);
    // The centre pane has had the code by now, whatever it is; this filter holds for the border
    // panes alone.
    if (!BorderPaneTakes(code.code))
        return;
    for (int pane = North; pane <= West; ++pane) {
        if (panes[pane] && BorderSize(pane) > 0)
            panes[pane]->Notify(&code);
    }
}

void FloatingViewPanes::Layout(int width, int height)
{
    FloatingLayout layout = ComputeFloatingLayout(width, height, g_UserOptions.northHeight, g_UserOptions.eastWidth,
                                                  g_UserOptions.southHeight, g_UserOptions.westWidth,
                                                  static_cast<uint32_t>(g_UserOptions.flags));
    if (panes[Centre])
        panes[Centre]->GetWindow()->SetSize(layout.centre);
    if (panes[North])
        panes[North]->GetWindow()->SetSize(layout.north);
    if (panes[West])
        panes[West]->GetWindow()->SetSize(layout.west);
}

PictureBase* FloatingViewPanes::CentrePicture() const
{
    return panes[Centre] ? panes[Centre]->GetPicture() : nullptr;
}

} // namespace tarvik
