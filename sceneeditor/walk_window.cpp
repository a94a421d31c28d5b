#include "sceneeditor/walk_window.h"

#include "engine/gfx/input_device.h"
#include "engine/gfx/object_factory.h"
#include "engine/render/gfx_view.h"
#include "engine/scene/item_link.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/scene_variable.h"
#include "engine/scene/walk_graph.h"
#include "engine/scene/walking_area.h"
#include "sceneeditor/engine_editor.h"

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/glcanvas.h>
#include <wx/stopwatch.h>
#include <wx/window.h>

#include <algorithm>

namespace tarvik {

namespace {

constexpr float kRadiansPerPixel = 0.005f;

GFX* BackEnd()
{
    return EngineRuns() ? TheObjectFactory->GetOwner() : nullptr;
}

int EscMode()
{
    return TheSceneEngine.GetWalkSettings().sixthValue;
}

// Prepares every link of the tree for picking, without recursion.
void PrepareLinkTree(const ItemLinkReference& top)
{
    std::vector<ItemLinkReference> pending{top};
    while (!pending.empty()) {
        ItemLinkReference link = pending.back();
        pending.pop_back();
        if (link.IsEmpty())
            continue;
        // A link whose procedure has a handler can be clicked.
        if (link.Get()->GetProcedure().IsValid())
            link.Get()->SetPickable(true);
        for (const ItemLinkReference& child : link.Get()->GetChildren())
            pending.push_back(child);
    }
}

void PrepareLinksForPicking()
{
    for (const WalkingAreaReference& area : TheSceneEngine.GetWalkingAreas())
        if (!area.IsEmpty())
            for (const ItemLinkReference& link : area.Get()->GetLinks())
                PrepareLinkTree(link);
    for (const ItemLinkReference& link : TheSceneEngine.GetItemLinks())
        PrepareLinkTree(link);
}

} // namespace

namespace {

// The display's refresh period, 60 Hz where the display does not say.
int RefreshPeriod(const wxWindow* window)
{
    const int at = wxDisplay::GetFromWindow(window);
    const int hertz = wxDisplay(at == wxNOT_FOUND ? 0u : static_cast<unsigned>(at)).GetCurrentMode().refresh;
    return hertz >= 20 && hertz <= 1000 ? (1000 + hertz / 2) / hertz : 16;
}

} // namespace

WalkFrameLoop::WalkFrameLoop(wxTopLevelWindow* window, std::function<bool()> wanted, std::function<void()> frame)
    : window(window), wanted(std::move(wanted)), frame(std::move(frame)), period(RefreshPeriod(window))
{
}

WalkFrameLoop::~WalkFrameLoop()
{
    wxTimer::Stop();
}

bool WalkFrameLoop::Wanted() const
{
    return window && window->IsShown() && !window->IsIconized() && wanted();
}

void WalkFrameLoop::Update()
{
    if (!Wanted())
        Halt();
    else if (!wxTimer::IsRunning())
        wxTimer::StartOnce(1);
}

void WalkFrameLoop::Halt()
{
    wxTimer::Stop();
}

void WalkFrameLoop::SetPeriod(int milliseconds)
{
    period = std::max(1, milliseconds);
}

void WalkFrameLoop::Notify()
{
    if (!Wanted())
        return;
    wxStopWatch took;
    // The frame may close the window: the loop is then halted, and this
    // object lives on until the toolkit deletes the window.
    frame();
    if (Wanted() && !wxTimer::IsRunning())
        wxTimer::StartOnce(std::max({1, period / 4, period - static_cast<int>(took.Time())}));
}

wxWindow* MakeWalkCanvas(wxWindow* parent)
{
    const long style = wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE;
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
    if (wxGLCanvas::IsDisplaySupported(attributes))
        return new wxGLCanvas(parent, attributes, wxID_ANY, wxDefaultPosition, parent->GetClientSize(), style,
                              "walkcanvas");
    return new wxWindow(parent, wxID_ANY, wxDefaultPosition, parent->GetClientSize(), style, "walkcanvas");
}

bool RecentrePointerAtBorder(wxWindow* canvas, int x, int y, int width, int height, int& anchorX, int& anchorY)
{
    if (x > 0 && y > 0 && x < width - 1 && y < height - 1)
        return false;
    anchorX = width / 2;
    anchorY = height / 2;
    canvas->WarpPointer(anchorX, anchorY);
    return true;
}

void ResetPerWalkState(bool stopSounds)
{
    TheSceneEngine.RestartFrameClock();
    if (!stopSounds)
        return;
    // A copy: stopping a sound may not change the set, but nothing here relies on it.
    const std::vector<SoundVariable*> sounds(SoundVariable::All().begin(), SoundVariable::All().end());
    for (SoundVariable* sound : sounds)
        if (sound->IsPlaying())
            sound->Stop();
}

void ResizeRenderTarget(GFXView* target, int width, int height)
{
    if (!target)
        return;
    target->Resize(width, height, false);
    target->width = width;
    target->height = height;
    // A walk view's crosshair stays on the centre.
    if (target->GetOverlay())
        target->BuildCrosshair();
}

std::string WalkWindow::ViewText(int escMode)
{
    switch (escMode) {
    case 0: return "Walk View (press ESC to exit)";
    case 1: return "Walk View (press ESC to close the walk window)";
    case 2: return "Walk View (press ESC to toggle mouse mode)";
    default: return "";
    }
}

WalkWindow::WalkWindow(const ItemLocation& start, const wxPoint& position, const wxSize& size)
    : wxDialog(nullptr, wxID_ANY, "Walk window (ESC toggles the focus))", position, size,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER | wxWANTS_CHARS,
               "dialog"),
      location(start),
      frameLoop(this, [this] { return view && !TheSceneEngine.IsPaused(); }, [this] { RenderFrame(); })
{
    TheEngineEditor.SetWalkWindow(this);
    ForgetMousePosition();
    canvas = MakeWalkCanvas(this);

    Bind(wxEVT_CLOSE_WINDOW, &WalkWindow::OnClose, this);
    Bind(wxEVT_SIZE, &WalkWindow::OnSize, this);
    Bind(wxEVT_ACTIVATE, &WalkWindow::OnActivate, this);
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        frameLoop.Update();
    });
    Bind(wxEVT_ICONIZE, [this](wxIconizeEvent& event) {
        event.Skip();
        frameLoop.Update();
    });
    // The child gets the input and the paints; the dialog's own keys too, so
    // that ESC acts wherever the focus is.
    canvas->Bind(wxEVT_PAINT, &WalkWindow::OnPaint, this);
    canvas->Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    for (wxWindow* target : {static_cast<wxWindow*>(this), canvas}) {
        target->Bind(wxEVT_KEY_DOWN, [](wxKeyEvent&) {});
        target->Bind(wxEVT_KEY_UP, &WalkWindow::OnKeyUp, this);
    }
    canvas->Bind(wxEVT_MOTION, &WalkWindow::OnMouseMove, this);
    canvas->Bind(wxEVT_RIGHT_UP, &WalkWindow::OnRightUp, this);
    // The pointer goes first when the window is minimised or loses the focus:
    // the mode is still the one to come back to.
    canvas->Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        lostInMouseMode = mouseMode;
        mouseMode = false;
    });

    GFX* backEnd = BackEnd();
    if (!backEnd)
        return;
    for (GFXView* target : backEnd->GetViews()) {
        savedTargets.push_back({target, target->width, target->height});
        ResizeRenderTarget(target, 16, 16);
    }
    view = backEnd->CreateView(static_cast<WindowHandle>(canvas), ViewText(EscMode()), 32, 32, false, 0);
    if (!view)
        return;
    backEnd->SetActiveView(view);
    view->viewMode = ViewModeWalk;
    view->opaqueDrawing = true; // a walker does not see through buildings
    PrepareLinksForPicking();
    view->SetInputHandler(TheObjectFactory->CreateInputDeviceHandler(static_cast<WindowHandle>(canvas)));
    view->SetRoot(TheSceneEngine.GetGeometryRoot());
    view->BuildCrosshair(); // sized with the view below
    const wxSize client = canvas->GetClientSize();
    clientWidth = client.GetWidth();
    clientHeight = client.GetHeight();
    if (clientWidth > 0 && clientHeight > 0)
        ResizeRenderTarget(view, clientWidth, clientHeight);
    // Placing the viewer runs the start area's enter procedure.
    view->SetCameraLocation(location);
    view->UpdateCameraMatrix();
    RenderFrame();
    mouseMode = true;
    SetWalkViewOpen(true);
    frameLoop.Update();
}

WalkWindow::~WalkWindow()
{
    ShutDownView();
    if (TheEngineEditor.GetWalkWindow() == this)
        TheEngineEditor.CloseWalkWindow();
}

void WalkWindow::RenderFrame()
{
    if (!view)
        return;
    TheSceneEngine.Tick();
    // A procedure run by the scene's events may have closed the window.
    if (view)
        view->RenderFrame(true);
}

void WalkWindow::EnterMouseMode()
{
    if (canvas->HasCapture())
        return;
    canvas->CaptureMouse();
    canvas->SetCursor(TheEngineEditor.GetInvisibleCursor());
    if (view && view->GetInputHandler())
        view->GetInputHandler()->Enable();
}

void WalkWindow::LeaveMouseMode()
{
    if (!canvas->HasCapture())
        return;
    canvas->ReleaseMouse();
    canvas->SetCursor(wxNullCursor);
    if (view && view->GetInputHandler())
        view->GetInputHandler()->Disable();
}

void WalkWindow::OnPaint(wxPaintEvent&)
{
    // The frame loop draws the walk; a paint draws the frame once more (an
    // expose while paused) and restarts the loop where it may run again.
    wxPaintDC dc(canvas);
    RenderFrame();
    frameLoop.Update();
}

void WalkWindow::OnSize(wxSizeEvent& event)
{
    event.Skip();
    if (!view)
        return;
    canvas->SetSize(GetClientSize());
    const wxSize client = canvas->GetClientSize();
    clientWidth = client.GetWidth();
    clientHeight = client.GetHeight();
    if (clientWidth > 0 && clientHeight > 0) {
        ResizeRenderTarget(view, clientWidth, clientHeight);
        RenderFrame();
    }
}

void WalkWindow::OnKeyUp(wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_ESCAPE)
        return;
    const int mode = EscMode();
    if (mode == 0 || mode == 1) {
        Close();
        return;
    }
    if (mode != 2)
        return;
    lostInMouseMode = false;
    mouseMode = !mouseMode;
    if (mouseMode) {
        EnterMouseMode();
        if (TheObjectFactory)
            TheObjectFactory->RaisePriority();
        TheSceneEngine.Resume();
    } else {
        LeaveMouseMode();
        if (TheObjectFactory)
            TheObjectFactory->RestorePriority();
        TheSceneEngine.Pause(true);
    }
    frameLoop.Update();
    canvas->Refresh(false);
}

void WalkWindow::OnMouseMove(wxMouseEvent& event)
{
    if (!view)
        return;
    if (!mouseMode) {
        LeaveMouseMode();
        ForgetMousePosition();
        return;
    }
    EnterMouseMode();
    const int x = event.GetX();
    const int y = event.GetY();
    if (RecentrePointerAtBorder(canvas, x, y, clientWidth, clientHeight, lastX, lastY))
        return;
    // From 2 on the viewer freeze stops looking around too.
    if (lastX == INT_MAX || lastY == INT_MAX || GetViewerFreeze() >= 2) {
        lastX = x;
        lastY = y;
        return;
    }
    ViewCamera camera = view->GetCamera();
    camera.AddYaw(kRadiansPerPixel * static_cast<float>(x - lastX));
    const float sign = TheSceneEngine.GetWalkSettings().flag ? 1.0f : -1.0f;
    camera.AddPitch(kRadiansPerPixel * static_cast<float>(lastY - y) * sign);
    view->SetCamera(camera);
    view->UpdateCameraMatrix();
    lastX = x;
    lastY = y;
}

void WalkWindow::OnActivate(wxActivateEvent& event)
{
    event.Skip();
    // A closed window waits for the toolkit to delete it: its deactivation
    // must not pause the scene after the walk has ended.
    if (TheEngineEditor.GetWalkWindow() != this)
        return;
    const bool active = event.GetActive();
    canvas->Refresh(false);
    SetInputActive(active);
    if (!active) {
        savedMouseMode = mouseMode || lostInMouseMode;
        lostInMouseMode = false;
        mouseMode = false;
        LeaveMouseMode();
    } else if (savedMouseMode) {
        mouseMode = true;
        EnterMouseMode();
        canvas->SetCursor(TheEngineEditor.GetInvisibleCursor());
    }
    if (active && mouseMode) {
        if (TheObjectFactory)
            TheObjectFactory->RaisePriority();
        TheSceneEngine.Resume();
    }
    if (!active) {
        if (TheObjectFactory)
            TheObjectFactory->RestorePriority();
        TheSceneEngine.Pause(true);
    }
    frameLoop.Update();
}

void WalkWindow::OnRightUp(wxMouseEvent&)
{
    if (!view || !canvas->HasCapture())
        return;
    const ItemLinkReference& link = view->GetFocusedLink();
    if (link.IsEmpty())
        return;
    // A copy: the procedure may delete the link, the scene or this window.
    const ProcedureHook record = link.Get()->GetProcedure();
    if (record.objectId != 0)
        record.Run();
}

void WalkWindow::ShutDownView()
{
    if (!view)
        return;
    frameLoop.Halt();
    SetWalkViewOpen(false);
    if (mouseMode)
        LeaveMouseMode();
    if (GFX* backEnd = BackEnd()) {
        // Only targets that are still there: another window may have gone.
        const std::vector<GFXView*>& live = backEnd->GetViews();
        for (const SavedTarget& saved : savedTargets)
            if (saved.target != view && std::find(live.begin(), live.end(), saved.target) != live.end())
                ResizeRenderTarget(saved.target, saved.width, saved.height);
        backEnd->DestroyView(view);
    }
    view = nullptr;
    savedTargets.clear();
}

void OpenWalkWindowAt(const ItemLocation& start, const wxPoint& position, const wxSize& size)
{
    // Only an open drops the calls, and a location without walk data opens nothing.
    const bool hasWalkData = !start.GetWalkData().IsEmpty() ||
                             (!start.walkingArea.IsEmpty() && !start.walkingArea->GetWalkData().IsEmpty());
    if (TheEngineEditor.GetWalkWindow() || !hasWalkData)
        return;
    // Calls scheduled for the window before are not this window's.
    TheSceneEngine.DiscardScheduledCalls();
    TheEngineEditor.OpenWalkWindow(start, position, size);
}

void WalkWindow::InvalidatePlacement()
{
    if (canvas)
        canvas->Refresh(false);
}

void WalkWindow::OnClose(wxCloseEvent&)
{
    // Calls scheduled in the walk are dropped with it.
    TheSceneEngine.DiscardScheduledCalls();
    if (view) {
        const ViewCamera& camera = view->GetCamera();
        location = static_cast<const ItemLocation&>(camera);
        view->SetCameraLocation(ItemLocation());
    }
    ShutDownView();
    TheEngineEditor.CloseWalkWindow();
    if (IsModal())
        EndModal(4);
    else
        Destroy();
}

} // namespace tarvik
