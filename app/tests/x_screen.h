#pragma once
// A window's rectangle as the X server shows it. The toolkit's screen context
// keeps the first picture it read of a GL window, so a frame presented later
// is read from the server itself (the program runs with GDK_BACKEND=x11).
#include <wx/gdicmn.h>
#include <wx/image.h>

namespace tarvik {

// The rectangle in screen coordinates; an empty image when no display could
// be opened or the server refused the read.
wxImage CaptureScreenRect(const wxRect& rect);

} // namespace tarvik
