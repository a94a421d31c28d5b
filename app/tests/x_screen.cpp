#include "app/tests/x_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tarvik {

wxImage CaptureScreenRect(const wxRect& rect)
{
    if (rect.width <= 0 || rect.height <= 0)
        return {};
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    // What the program has sent reaches the server before it is read back.
    XSync(display, False);
    wxImage picture;
    if (XImage* image = XGetImage(display, DefaultRootWindow(display), rect.x, rect.y,
                                  static_cast<unsigned>(rect.width), static_cast<unsigned>(rect.height), AllPlanes,
                                  ZPixmap)) {
        picture.Create(rect.width, rect.height);
        for (int y = 0; y < rect.height; ++y)
            for (int x = 0; x < rect.width; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                const auto channel = [&](unsigned long mask) {
                    if (!mask)
                        return static_cast<unsigned char>(0);
                    int shift = 0;
                    while (!(mask >> shift & 1u))
                        ++shift;
                    const unsigned long top = mask >> shift;
                    return static_cast<unsigned char>(((p & mask) >> shift) * 255u / top);
                };
                picture.SetRGB(x, y, channel(image->red_mask), channel(image->green_mask), channel(image->blue_mask));
            }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return picture;
}

} // namespace tarvik
