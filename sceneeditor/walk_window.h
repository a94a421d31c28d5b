#pragma once
// The walk window: a top-level dialog in which the trainee walks through the
// scene. One engine view renders into its drawing child (an OpenGL canvas
// where the display has a GL visual, else a plain child window); mouse
// movement turns the viewer while mouse mode is on, ESC acts by the walk
// settings' ESC mode (0 ends the program, 1 closes the window, 2 toggles
// mouse mode), and the scene clock and the process priority follow focus and
// mouse mode. A frame loop draws while the window is on the screen and its
// walk is not paused; a paint draws one frame.
#include "engine/scene/item_link.h"

#include <wx/dialog.h>
#include <wx/timer.h>

#include <climits>
#include <functional>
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

// The frame loop of a walk window: a timer at the display's refresh rate that
// draws a frame while the window is shown, not minimised, and its own
// condition holds. A paint alone draws once, and the toolkit's paints cannot
// be relied on to keep coming, so without it the window would look frozen.
// Each frame re-arms the timer for the rest of the period, and for at least a
// quarter of it: frames slower than the period, re-armed a millisecond after
// each other, kept the toolkit's queue from ever emptying on a loaded machine
// (idle work starved, and a yield to the toolkit never returned). The walker's steps are scaled by the scene's frame
// time, so its speed does not follow the rate.
class WalkFrameLoop : private wxTimer {
public:
    // wanted: the window's own condition (prepared, not paused); frame draws one.
    WalkFrameLoop(wxTopLevelWindow* window, std::function<bool()> wanted, std::function<void()> frame);
    ~WalkFrameLoop() override;
    WalkFrameLoop(const WalkFrameLoop&) = delete;
    WalkFrameLoop& operator=(const WalkFrameLoop&) = delete;

    // Starts or stops the loop by the window's state; the window calls it
    // whenever that may have changed (shown, minimised, paused, prepared).
    void Update();
    void Halt();
    bool IsRunning() const { return wxTimer::IsRunning(); }
    int GetPeriod() const { return period; }
    // The period in milliseconds; the display's refresh period by default.
    void SetPeriod(int milliseconds);

private:
    bool Wanted() const;
    void Notify() override;

    wxTopLevelWindow* window;
    std::function<bool()> wanted;
    std::function<void()> frame;
    int period;
};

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
    WalkFrameLoop& FrameLoop() { return frameLoop; }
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
    bool lostInMouseMode = false; // the capture went while mouse mode was on
    int lastX = INT_MAX;
    int lastY = INT_MAX;
    ItemLocation location;
    WalkFrameLoop frameLoop;
};

// Opens the walk window at the location with that rectangle, unless one is
// open or the location has no walk data; every waiting scheduled procedure
// call is dropped first.
void OpenWalkWindowAt(const ItemLocation& start, const wxPoint& position, const wxSize& size);

// What one walk leaves behind for the next: the scene's frame clock starts
// afresh, and at the end of a walk (stopSounds) the scene's sounds that the
// walk's procedures started stop.
void ResetPerWalkState(bool stopSounds);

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
