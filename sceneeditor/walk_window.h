#pragma once
// The walk window: a top-level dialog in which the trainee walks through the
// scene. One engine view renders into its drawing child (an OpenGL canvas
// where the display has a GL visual, else a plain child window); mouse
// movement turns the viewer while mouse mode is on, ESC acts by the walk
// settings' ESC mode (0 ends the program, 1 closes the window, 2 toggles
// mouse mode), and the scene clock and the process priority follow focus and
// mouse mode. Frames are driven by paint events: continuously while mouse
// mode is on, once per invalidation otherwise.
#include "engine/scene/item_link.h"

#include <wx/dialog.h>

#include <climits>
#include <string>
#include <vector>

class wxActivateEvent;
class wxCloseEvent;
class wxKeyEvent;
class wxMouseEvent;
class wxPaintEvent;
class wxSizeEvent;

namespace tarvik {

class GFXView;

class WalkWindow : public wxDialog {
public:
    WalkWindow(const ItemLocation& start, const wxPoint& position, const wxSize& size);
    ~WalkWindow() override;

    // The next motion only records where the pointer is.
    void ForgetMousePosition()
    {
        lastX = INT_MAX;
        lastY = INT_MAX;
    }

    GFXView* GetView() const { return view; }
    wxWindow* GetCanvas() const { return canvas; }
    bool IsMouseMode() const { return mouseMode; }
    const ItemLocation& GetLocation() const { return location; }
    // The replaced-a-view-window mark: 1 when a switch built-in opened this
    // window in place of a view window, which the switch back then reopens.
    int switchedFrom2D = 0;
    // The window is laid out and drawn again at its next update.
    void InvalidatePlacement();

    // The view's text for an ESC mode ("" for an unknown mode).
    static std::string ViewText(int escMode);

    void OnClose(wxCloseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnRightUp(wxMouseEvent& event);

private:
    struct SavedTarget {
        GFXView* target;
        int width;
        int height;
    };

    void EnterMouseMode();
    void LeaveMouseMode();
    void RenderFrame();
    void ShutDownView();

    wxWindow* canvas = nullptr; // a child: wx deletes it
    int clientWidth = 0;
    int clientHeight = 0;
    GFXView* view = nullptr; // made by the back end, destroyed here
    std::vector<SavedTarget> savedTargets;
    bool mouseMode = false;
    bool savedMouseMode = false;
    int lastX = INT_MAX;
    int lastY = INT_MAX;
    ItemLocation location;
};

// Opens the walk window at the location with that rectangle, unless one is
// open or the location has no walk data; every waiting scheduled procedure
// call is dropped first.
void OpenWalkWindowAt(const ItemLocation& start, const wxPoint& position, const wxSize& size);

// Sizes a render target (width, height and the back end's surface).
void ResizeRenderTarget(GFXView* target, int width, int height);

// What the walk windows share. The drawing child: an OpenGL canvas where the
// display offers a GL visual, so that an OpenGL back end can render into it;
// otherwise a plain child.
wxWindow* MakeWalkCanvas(wxWindow* parent);
// A pointer on the window's border row or column is moved to the centre,
// which becomes the anchor of the next mouse-look step; true when it was.
bool RecentrePointerAtBorder(wxWindow* canvas, int x, int y, int width, int height, int& anchorX, int& anchorY);

} // namespace tarvik
