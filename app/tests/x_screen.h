#pragma once
// A window's rectangle as the X server shows it. The toolkit's screen context
// keeps the first picture it read of a GL window, so a frame presented later
// is read from the server itself (the program runs with GDK_BACKEND=x11).
#include <wx/gdicmn.h>
#include <wx/image.h>

#include <string>

class wxTopLevelWindow;

namespace tarvik {

// The rectangle in screen coordinates; an empty image when no display could
// be opened or the server refused the read.
wxImage CaptureScreenRect(const wxRect& rect);

// Input and window state through the X server, as a user and a window manager
// would give them (bare Xvfb runs no window manager). The window is found by
// its title among the server's top-level windows; false when it is not there.
// Raises the window and gives it the keyboard focus.
bool FocusOnServer(const wxTopLevelWindow& window);
// Unmaps the window as a window manager does when it minimises it (the
// toolkit then takes it for iconified), or maps it again.
bool MinimiseOnServer(const wxTopLevelWindow& window, bool minimise);
// Resizes the window as a user dragging its border would.
bool ResizeOnServer(const wxTopLevelWindow& window, int width, int height);
// Asks the window to close, as a window manager's close button does.
bool CloseOnServer(const wxTopLevelWindow& window);
// Runs xdotool with the arguments (keydown Up, mousemove 10 20 ...); false
// when it failed. Its key and pointer events go through the XTEST extension.
bool Xdotool(const std::string& arguments);

} // namespace tarvik
