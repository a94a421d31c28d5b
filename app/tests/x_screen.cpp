/*
 * Drives the program's windows and reads the screen over its own connection to the X server, apart
 * from the toolkit's. FindTopLevel turns a title into a server window, and OnServerWindow puts the
 * connection, the lookup and the final sync around one action, which the focus, minimise, resize
 * and close functions supply. CaptureScreenRect opens a connection of its own and turns root
 * window pixels into RGB. No state is kept between calls.
 */
#include "app/tests/x_screen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <wx/toplevel.h>

#include <cstdlib>

namespace tarvik {

namespace {

// The top-level window whose _NET_WM_NAME (or WM_NAME) is the title.
Window FindTopLevel(Display* display, const std::string& title)
{
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    // The children come in stacking order from the bottom, unmapped ones included. So a minimised
    // window can still be found, and of two windows with the same title the lower one wins.
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return 0;
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        std::string name;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // The length counts 32-bit units, so up to 4096 bytes of title are read. A window without
        // the property gives Success with null data, hence the second test before falling back to
        // WM_NAME.
        if (XGetWindowProperty(display, children[i], netName, 0, 1024, False, utf8, &type, &format, &items, &after,
                               &data) == Success && data) {
            name.assign(reinterpret_cast<const char*>(data), items);
            XFree(data);
        } else if (char* plain = nullptr; XFetchName(display, children[i], &plain) && plain) {
            name = plain;
            XFree(plain);
        }
        if (name == title)
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

template <class Act>
bool OnServerWindow(const wxTopLevelWindow& window, Act act)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Window target = FindTopLevel(display, window.GetTitle().utf8_string());
    if (target)
        act(display, target);
    // Xlib buffers requests; the sync sends them and waits until the server has processed them, so
    // the action has reached the server when the caller goes on.
    XSync(display, False);
    XCloseDisplay(display);
    return target != 0;
}

} // namespace

bool FocusOnServer(const wxTopLevelWindow& window)
{
    return OnServerWindow(window, [](Display* display, Window target) {
        XRaiseWindow(display, target);
        // The server refuses the focus to a window that is not viewable, so the window must be
        // mapped before this call.
        XSetInputFocus(display, target, RevertToPointerRoot, CurrentTime);
    });
}

bool MinimiseOnServer(const wxTopLevelWindow& window, bool minimise)
{
    return OnServerWindow(window, [minimise](Display* display, Window target) {
        if (minimise)
            XUnmapWindow(display, target);
        else
            XMapRaised(display, target);
    });
}

bool ResizeOnServer(const wxTopLevelWindow& window, int width, int height)
{
    return OnServerWindow(window, [width, height](Display* display, Window target) {
        XResizeWindow(display, target, static_cast<unsigned>(width), static_cast<unsigned>(height));
    });
}

bool CloseOnServer(const wxTopLevelWindow& window)
{
    return OnServerWindow(window, [](Display* display, Window target) {
        XEvent close{};
        close.xclient.type = ClientMessage;
        close.xclient.window = target;
        close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        close.xclient.format = 32;
        close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        close.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the server delivers the event to the client that created the
        // window, so the toolkit receives it although another connection sent it.
        XSendEvent(display, target, False, NoEventMask, &close);
    });
}

bool Xdotool(const std::string& arguments)
{
    return std::system(("xdotool " + arguments).c_str()) == 0;
}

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
                    // An empty mask has no set bit, and the loop below would never find one.
                    if (!mask)
                        return static_cast<unsigned char>(0);
                    int shift = 0;
                    while (!(mask >> shift & 1u))
                        ++shift;
                    const unsigned long top = mask >> shift;
                    // Scales the channel to 0..255 whatever its width. With mask 0xF800 the shift
                    // is 11 and top is 31, so a raw 16 becomes 16 * 255 / 31 = 131 and a raw 31
                    // becomes 255.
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
