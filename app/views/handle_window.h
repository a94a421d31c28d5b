#pragma once
// The window of an element or item handle: the handle owns it until it is
// created, its parent from then on, and the handle only watches it, so that
// either may go first.
#include <wx/app.h>
#include <wx/weakref.h>

namespace tarvik {

// Lets go of the handle's window. The handle may go from inside its own
// window's handler (a click that rebuilds the picture): a created window
// forgets its element or item and hides now, and goes when the event is over.
template <class Window>
void ReleaseHandleWindow(Window* window)
{
    if (!window)
        return;
    if (!window->IsCreated()) {
        delete window;
        return;
    }
    window->Detach();
    window->Hide();
    if (wxTheApp)
        wxTheApp->CallAfter([ref = wxWeakRef<Window>(window)] {
            if (ref)
                ref->Destroy();
        });
    else
        window->Destroy();
}

} // namespace tarvik
