#pragma once
// The five panes of a floating display window: a centre picture and four
// border panes that share its picture, each shown only when its size from the
// user options is above 0.
#include <array>
#include <cstdint>

#include <wx/gdicmn.h>

#include "app/notification_codes.h"

class wxWindow;

namespace tarvik {

class PictureBase;

// One pane as the hub drives it.
class FloatingPane {
public:
    virtual ~FloatingPane() = default;
    virtual wxWindow* GetWindow() = 0;
    virtual PictureBase* GetPicture() = 0;
    virtual void Notify(const NotificationCode* code) = 0;
};

// Where the centre, north and west panes go in a window of w x h, from the
// border sizes and the flag word's layout bits; the east and south panes stay
// where they were made.
struct FloatingLayout {
    wxRect centre, north, west;
};
FloatingLayout ComputeFloatingLayout(int width, int height, int north, int east, int south, int west,
                                     uint32_t flags);

class FloatingViewPanes {
public:
    enum { Centre, North, East, South, West };
    // Border panes receive only the codes that change what a picture shows.
    static bool BorderPaneTakes(int32_t code);

    void Notify(const NotificationCode& code);
    void Layout(int width, int height);
    PictureBase* CentrePicture() const;

    std::array<FloatingPane*, 5> panes{};
};

} // namespace tarvik
