// The walk view's window and the host's walk operations: opening the view at
// a process area, preparing the scene's walk data, the walker's position as
// the run-time sees it (relative to a process area's shape), its recorded
// walks, and the end of the view.
#include "world/editor/walk_view.h"

#include "core/math/matrix.h"
#include "engine/gfx/input_device.h"
#include "engine/gfx/object_factory.h"
#include "engine/render/gfx_view.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/item_link.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/scene_nodes.h"
#include "engine/scene/walk_graph.h"
#include "engine/scene/walking_area.h"
#include "language/procedures/procedure.h"
#include "language/procedures/procedure_kinds.h"
#include "sceneeditor/engine_editor.h"
#include "sceneeditor/walk_window.h"
#include "simulation/objects/process_area.h"
#include "simulation/objects/program_block.h"
#include "simulation/objects/simobj.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/message_log.h"
#include "world/editor/editor_document.h"
#include "world/editor/editor_host.h"
#include "world/editor/editor_marker_nodes.h"
#include "world/editor/editor_preferences.h"
#include "world/editor/output_window.h"
#include "world/model/portal_shape.h"
#include "world/model/shape_handle.h"
#include "world/model/shape_walk.h"

#include <wx/cursor.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <algorithm>
#include <exception>
#include <vector>

namespace tarvik {

namespace {

std::unique_ptr<WalkViewShell>& InstalledShell()
{
    static std::unique_ptr<WalkViewShell> shell;
    return shell;
}

GFX* BackEnd()
{
    return TheObjectFactory ? TheObjectFactory->GetOwner() : nullptr;
}

int EscMode()
{
    return TheSceneEngine.GetWalkSettings().sixthValue;
}

bool InvertMouseY()
{
    return TheSceneEngine.GetWalkSettings().flag;
}

// Pointer warping needs X11; on Wayland mouse look turns while a button is held.
bool PointerWarps()
{
    return wxGetDisplayInfo().type != wxDisplayWayland;
}

// The process area with that id and the shape that anchors it; null when the
// id names no process area or the area has no shape.
PortalShape* AnchorOfArea(int32_t id, ProcessArea** area = nullptr)
{
    SimObjBase* object = GetSimulationExecutive().system.FindItem(id);
    if (!object || !object->IsKindOf(kTypeProcessArea))
        return nullptr;
    if (area)
        *area = static_cast<ProcessArea*>(object);
    return ShapeOfItem(object);
}

// The process area a shape stands for: its object when that is one, else the
// area its object belongs to.
ProcessArea* AreaOfShape(const PortalShape* shape)
{
    SimObjBase* object = shape ? shape->GetSimObject() : nullptr;
    if (!object)
        return nullptr;
    if (object->IsKindOf(kTypeProcessArea))
        return static_cast<ProcessArea*>(object);
    return object->processArea;
}

// The shape whose own walking area this is, below slot; without recursion.
PortalShape* ShapeOfWalkingArea(EngineSlot* slot, const WalkingArea* area)
{
    std::vector<EngineSlot*> pending{slot};
    while (!pending.empty()) {
        EngineSlot* at = pending.back();
        pending.pop_back();
        if (!at)
            continue;
        for (EngineItem* item : at->GetItems())
            if (auto* shape = dynamic_cast<PortalShape*>(item); shape && !shape->GetWalkData().IsEmpty())
                if (shape->GetShapeWalkingArea() == area)
                    return shape;
        for (EngineSlot* child : at->GetChildren())
            pending.push_back(child);
    }
    return nullptr;
}

// A run-time location from a world position: relative to the area's shape.
Location3D LocationInArea(ProcessArea* area, const Vec3& world, float yaw, float pitch)
{
    Location3D location;
    location.rotation_x = pitch;
    location.rotation_y = yaw;
    PortalShape* anchor = area ? ShapeOfItem(area) : nullptr;
    if (!anchor) {
        location.x = world.x;
        location.y = world.y;
        location.z = world.z;
        return location;
    }
    location.area_id = area->id;
    const Vec3 relative = TransformCoord(world, anchor->GetWorldMatrix().Inverse());
    location.x = relative.x;
    location.y = relative.y;
    location.z = relative.z;
    return location;
}

Vec3 WorldPosition(const PortalShape& anchor, const Location3D& location)
{
    return TransformCoord(Vec3(location.x, location.y, location.z), anchor.GetWorldMatrix());
}

ItemLocation LocationAt(PortalShape* anchor, const Vec3& position, float yaw, float pitch)
{
    Placement place;
    place.position = position;
    place.firstAngle = yaw;
    place.secondAngle = pitch;
    return ItemLocation(anchor, place);
}

void EnableMainFrame(bool enable)
{
    wxFrame* frame = EditorMainFrame();
    if (!frame)
        return;
    if (wxMenuBar* menus = frame->GetMenuBar())
        for (size_t i = 0; i < menus->GetMenuCount(); ++i)
            menus->EnableTop(i, enable);
    if (wxToolBar* tools = frame->GetToolBar())
        tools->Enable(enable);
}

// The item's click procedure: kind 11 of its object in the current scenario,
// else in the base table, when that is not empty.
ProcedureForSimObj* ClickProcedureOf(SimObjBase* object)
{
    auto* item = dynamic_cast<SimObj*>(object);
    if (!item || !item->programBlocks)
        return nullptr;
    for (ProgramBlock* block : {&item->programBlocks->CurrentBlock(), &item->programBlocks->DefaultBlock()})
        if (ProcedureForSimObj* procedure = block->list.Find(ProcedureKind::LeftClick3D); procedure && !procedure->IsEmpty())
            return procedure;
    return nullptr;
}

// Prepares one slot's shapes for the walk: each is built once, its nodes
// follow its hidden flag while walking, clickable ones go into the view's
// candidates, and the slot's own item builds its walk graph.
void PrepareSlot(EngineSlot* slot, GFXView* view)
{
    for (EngineItem* item : slot->GetItems()) {
        auto* shape = dynamic_cast<PortalShape*>(item);
        if (!shape)
            continue;
        if (!shape->builtOnce)
            shape->Refresh();
        const bool hidden = shape->IsHidden();
        for (SceneNodeTriMesh* node : {shape->InteriorMesh(), shape->ExteriorMesh()})
            if (node)
                node->hiddenAlt = hidden;
        if (shape->IsPolyObject() && ClickProcedureOf(shape->GetSimObject())) {
            // Picking looks only at items that can flash.
            shape->GetFlashModifier(true);
            view->PickCandidates().emplace_back(shape);
        }
    }
    BuildSlotWalkGraph(*slot);
}

// Children before their parents, without recursion.
void PrepareScene(EngineSlot* root, GFXView* view)
{
    struct Visit {
        EngineSlot* slot;
        bool childrenDone;
    };
    std::vector<Visit> pending{{root, false}};
    while (!pending.empty()) {
        Visit visit = pending.back();
        pending.pop_back();
        if (!visit.slot)
            continue;
        if (visit.childrenDone) {
            PrepareSlot(visit.slot, view);
            continue;
        }
        pending.push_back({visit.slot, true});
        const auto& children = visit.slot->GetChildren();
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.push_back({*child, false});
    }
}

// The view's input is being held: a walk key or a mouse button is down.
bool HoldingInput(const InputDeviceHandler* input)
{
    if (!input || !input->IsEnabled())
        return false;
    if (std::any_of(input->buttons.begin(), input->buttons.end(), [](bool b) { return b; }))
        return true;
    const WalkKeys& keys = GetWalkKeys();
    for (uint8_t key : {keys.forward, keys.backward, keys.left, keys.right, keys.up, keys.down})
        if (input->IsKeyDown(key))
            return true;
    return false;
}

} // namespace

std::unique_ptr<WalkPicture> WalkViewShell::MakePicture(wxWindow*)
{
    return nullptr;
}

void WalkViewShell::CallHandler(ProcedureForSimObj* handler)
{
    try {
        GetSimulationExecutive().RunHandler(handler);
    } catch (const std::exception&) {
        GetMessageLog().PostText("*** Handler failed due to internal software error.  Try building the engine.");
    } catch (...) {
        GetMessageLog().PostText("*** Handler failed due to internal software error.  Try building the engine.");
    }
}

WalkViewShell& GetWalkViewShell()
{
    static WalkViewShell fallback;
    return InstalledShell() ? *InstalledShell() : fallback;
}

void InstallWalkViewShell(std::unique_ptr<WalkViewShell> shell)
{
    InstalledShell() = std::move(shell);
}

// --- The window.

std::string wxWalkWnd::TitleFor(int escMode)
{
    switch (escMode) {
    case 0: return "Walk view (press ESC to close the application)";
    case 1: return "Walk view (press ESC to close the window)";
    case 2: return "Walk view (press ESC to toggle mouse mode)";
    default: return "Walk";
    }
}

wxWalkWnd::wxWalkWnd(CEditorDocument* document, wxWindow* parent, bool flag, const wxPoint& position,
                     const wxSize& size)
    : wxDialog(parent, wxID_ANY, "Walk", position, size,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX, "WalkView"),
      startFlag(flag), document(document),
      frameLoop(this, [this] { return prepared && view; }, [this] { RenderFrame(); })
{
    SetTitle(TitleFor(EscMode()));
    picture = GetWalkViewShell().MakePicture(this);
    SetBackgroundColour(*wxBLACK);
    canvas = MakeWalkCanvas(this);

    Bind(wxEVT_CLOSE_WINDOW, &wxWalkWnd::OnCloseRequest, this);
    Bind(wxEVT_SIZE, &wxWalkWnd::OnSize, this);
    Bind(wxEVT_ACTIVATE, &wxWalkWnd::OnActivate, this);
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        frameLoop.Update();
    });
    Bind(wxEVT_ICONIZE, [this](wxIconizeEvent& event) {
        event.Skip();
        frameLoop.Update();
    });
    canvas->Bind(wxEVT_PAINT, &wxWalkWnd::OnPaint, this);
    canvas->Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    // ESC acts wherever the focus is.
    for (wxWindow* target : {static_cast<wxWindow*>(this), canvas})
        target->Bind(wxEVT_KEY_UP, &wxWalkWnd::OnKeyUp, this);
    canvas->Bind(wxEVT_MOTION, &wxWalkWnd::OnMouseMove, this);
    canvas->Bind(wxEVT_RIGHT_UP, &wxWalkWnd::OnRightUp, this);
    canvas->Bind(wxEVT_SET_FOCUS, &wxWalkWnd::OnSetFocus, this);
    canvas->Bind(wxEVT_KILL_FOCUS, &wxWalkWnd::OnKillFocus, this);
    canvas->Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { firstMotion = true; });

    if (GFX* backEnd = BackEnd()) {
        view = backEnd->CreateView(static_cast<WindowHandle>(canvas), "Walk View", 32, 32, false, 32);
        if (view) {
            backEnd->SetActiveView(view);
            view->opaqueDrawing = true; // a walker does not see through buildings
            view->Projection().fieldOfView = PerspectiveFieldOfView;
            view->Projection().SetPerspective();
            view->SetCameraLocation(ItemLocation());
            view->SetRoot(TheSceneEngine.GetWorldRoot());
            view->SetInputHandler(TheObjectFactory->CreateInputDeviceHandler(static_cast<WindowHandle>(canvas)));
            // Rebuilt around the centre whenever the view is resized.
            view->BuildCrosshair();
        }
    }
    SetMouseMode(true);
}

wxWalkWnd::~wxWalkWnd()
{
    // Destroyed without the teardown (the program closing): give the view back.
    ShutDownView();
    // The drawing child would otherwise go in the base's destructor, after
    // this one, and the focus it loses on the way would reach its handlers
    // here on a window that is no longer this one.
    delete canvas;
    canvas = nullptr;
    if (TheEditorHost.walkWindow == this) {
        TheEditorHost.walkWindow = nullptr;
        WalkModeActive = false;
    }
}

void wxWalkWnd::PrepareWalkView(PortalShape* anchor, const Vec3& position, float yaw, float pitch)
{
    if (!anchor)
        return;
    SceneNode::useAltHidden = true;
    isMainView = true;
    const wxSize client = canvas->GetClientSize();
    savedViewWidth = The3DViewSize.width;
    savedViewHeight = The3DViewSize.height;
    The3DViewSize.width = client.GetWidth();
    The3DViewSize.height = client.GetHeight();
    WalkModeActive = true;
    if (!view)
        return;
    view->viewMode = ViewModeWalk;
    view->PickCandidates().clear();

    EngineSlot* root = TheSceneEngine.GetWorldRoot();
    PrepareScene(root, view);
    BuildWalkDataForScene(root);
    if (root)
        root->Refresh(true);

    view->SetCameraLocation(LocationAt(anchor, position, yaw, pitch));
    ApplyPitchLimits();
    view->UpdateCameraMatrix();

    if (root && !root->GetChildren().empty()) {
        EngineSlot* first = root->GetChildren().front();
        auto* ground = first->GetItems().empty() ? nullptr : dynamic_cast<PortalShape*>(first->GetItems().front());
        if (ground && ground->IsGround())
            view->attachedLink.Attach(ground);
    }
    if (client.GetWidth() > 0 && client.GetHeight() > 0)
        ResizeRenderTarget(view, client.GetWidth(), client.GetHeight());
    view->SetTextureFilter(3, 2, 2, 4);
    view->drawAll = true;
    prepared = true;
    frameLoop.Update();
}

void wxWalkWnd::MoveWalker(PortalShape* anchor, const Vec3& position, float yaw, float pitch, bool keepAngles)
{
    if (!view || !anchor || !view->GetInputHandler())
        return;
    view->GetInputHandler()->ReleaseAll();
    const ViewCamera& now = view->GetCamera();
    view->SetCameraLocation(LocationAt(anchor, position, keepAngles ? now.GetYaw() : yaw,
                                       keepAngles ? now.GetPitch() : pitch));
    ApplyPitchLimits();
    view->UpdateCameraMatrix();
    if (!suppressPresent)
        RenderFrame();
}

bool wxWalkWnd::GetWalkerLocation(PortalShape*& item, Vec3& position, float& yaw, float& pitch) const
{
    if (!view)
        return false;
    const ViewCamera& camera = view->GetCamera();
    item = nullptr;
    if (!camera.walkingArea.IsEmpty())
        item = ShapeOfWalkingArea(TheSceneEngine.GetWorldRoot(), camera.walkingArea.Get());
    if (!item)
        item = dynamic_cast<PortalShape*>(camera.itemLink.GetItem());
    position = camera.GetPosition();
    yaw = camera.GetYaw();
    pitch = camera.GetPitch();
    return true;
}

void wxWalkWnd::ApplyMouseMode()
{
    InputDeviceHandler* input = view ? view->GetInputHandler() : nullptr;
    // A window not yet on the screen cannot hold the pointer; focus applies it later.
    if (mouseMode && PointerWarps() && canvas->IsShownOnScreen() && !canvas->HasCapture()) {
        canvas->CaptureMouse();
        canvas->SetCursor(document && document->invisibleCursor ? *document->invisibleCursor
                                                                : TheEngineEditor.GetInvisibleCursor());
    } else if (!mouseMode && canvas->HasCapture()) {
        canvas->ReleaseMouse();
        canvas->SetCursor(wxNullCursor);
    }
    if (input) {
        if (mouseMode)
            input->Enable();
        else
            input->Disable();
    }
    if (view)
        view->pickAlongView = mouseMode;
}

void wxWalkWnd::SetMouseMode(bool on)
{
    if (on == mouseMode)
        return;
    mouseMode = on;
    firstMotion = true;
    ApplyMouseMode();
}

void wxWalkWnd::ApplyPitchLimits()
{
    if (!view || !view->GetInputHandler())
        return;
    const float up = std::min(GetWalkViewShell().MaxPanAngleUp(), 90.0f);
    const float down = std::min(GetWalkViewShell().MaxPanAngleDown(), 90.0f);
    view->Camera().SetPitchLimits(-DegreesToRadians(down), DegreesToRadians(up));
}

void wxWalkWnd::RenderFrame()
{
    if (!view)
        return;
    GetWalkViewShell().HoldRefresh(HoldingInput(view->GetInputHandler()));
    PortalShape* standing = nullptr;
    Vec3 position;
    float yaw = 0.0f, pitch = 0.0f;
    GetWalkerLocation(standing, position, yaw, pitch);
    if (standing && standing != lastItem)
        GetSimulationExecutive().system.currentArea = AreaOfShape(standing);
    lastItem = standing;
    // While the walk data is computed the window shows the frame it has.
    view->RenderFrame(true, !suppressPresent);
    // The scene's events may run procedures that end the walk view.
    TheSceneEngine.Tick();
}

void wxWalkWnd::OnPaint(wxPaintEvent&)
{
    // The frame loop draws the walk; a paint (an expose) draws once more.
    wxPaintDC dc(canvas);
    if (!prepared || !view)
        return;
    RenderFrame();
    frameLoop.Update();
}

void wxWalkWnd::OnSize(wxSizeEvent& event)
{
    event.Skip();
    canvas->SetSize(GetClientSize());
    const wxSize client = canvas->GetClientSize();
    if (view && client.GetWidth() > 0 && client.GetHeight() > 0)
        ResizeRenderTarget(view, client.GetWidth(), client.GetHeight());
    if (isMainView) {
        The3DViewSize.width = client.GetWidth();
        The3DViewSize.height = client.GetHeight();
    }
    pictureSize[0] = client.GetWidth();
    pictureSize[1] = client.GetHeight();
}

void wxWalkWnd::OnKeyUp(wxKeyEvent& event)
{
    if (!view || event.GetKeyCode() != WXK_ESCAPE) {
        event.Skip();
        return;
    }
    switch (EscMode()) {
    case 0:
    case 1: Close(); return;
    case 2:
        SetMouseMode(!mouseMode);
        if (TheObjectFactory) {
            if (mouseMode)
                TheObjectFactory->RaisePriority();
            else
                TheObjectFactory->RestorePriority();
        }
        return;
    default: return;
    }
}

void wxWalkWnd::OnMouseMove(wxMouseEvent& event)
{
    if (!view)
        return;
    if (hasFocus)
        ApplyMouseMode();
    ApplyPitchLimits();
    const int x = event.GetX();
    const int y = event.GetY();
    if (firstMotion) {
        mouseAnchor[0] = x;
        mouseAnchor[1] = y;
        firstMotion = false;
    }
    const wxSize client = canvas->GetClientSize();
    const bool warps = PointerWarps();
    const bool looking = mouseMode && (warps || event.ButtonIsDown(wxMOUSE_BTN_ANY));
    if (looking) {
        if (warps && RecentrePointerAtBorder(canvas, x, y, client.GetWidth(), client.GetHeight(), mouseAnchor[0],
                                             mouseAnchor[1]))
            return;
        // The one viewer freeze: the walk modifier holds the walker from 1 on,
        // mouse look stops from 2 on.
        if (!view->IsPlaying() && GetViewerFreeze() < 2) {
            const float divisor = MouseLookFactor * 150.0f;
            const float dy = static_cast<float>(y - mouseAnchor[1]) / divisor;
            ViewCamera camera = view->GetCamera();
            camera.AddYaw(static_cast<float>(x - mouseAnchor[0]) / divisor);
            camera.AddPitch(InvertMouseY() ? -dy : dy);
            view->SetCamera(camera);
            view->UpdateCameraMatrix();
        }
    } else if (!mouseMode && client.GetWidth() > 0 && client.GetHeight() > 0) {
        // The pick ray through the pointer, from the near plane to the far one.
        const float sx = static_cast<float>(x) / static_cast<float>(client.GetWidth()) * 2.0f - 1.0f;
        const float sy = 1.0f - static_cast<float>(y) / static_cast<float>(client.GetHeight()) * 2.0f;
        const Matrix4 inverse = view->GetViewProjection().Inverse();
        view->pickSegment = Segment3(TransformCoord(Vec3(sx, sy, 0.0f), inverse),
                                     TransformCoord(Vec3(sx, sy, 1.0f), inverse));
        view->pickAlongView = false;
    }
    mouseAnchor[0] = x;
    mouseAnchor[1] = y;
}

void wxWalkWnd::OnRightUp(wxMouseEvent&)
{
    UseItem();
}

void wxWalkWnd::UseItem()
{
    if (!view)
        return;
    auto* shape = dynamic_cast<PortalShape*>(view->GetTargetLink().GetItem());
    SimObjBase* object = shape ? shape->GetSimObject() : nullptr;
    ProcedureForSimObj* procedure = ClickProcedureOf(object);
    if (!procedure)
        return;
    GetSimulationExecutive().RecordTrackingEvent(object, 0, ProcedureKind::LeftClick3D);
    // The procedure may end the walk view: nothing of this window is touched after it.
    GetWalkViewShell().CallHandler(procedure);
}

void wxWalkWnd::OnSetFocus(wxFocusEvent& event)
{
    event.Skip();
    if (picture)
        picture->MakeCurrent();
    hasFocus = true;
    ApplyMouseMode();
}

void wxWalkWnd::OnKillFocus(wxFocusEvent& event)
{
    event.Skip();
    hasFocus = false;
    firstMotion = true;
    if (view && view->GetInputHandler())
        view->GetInputHandler()->ReleaseAll();
    ApplyPitchLimits();
}

void wxWalkWnd::OnActivate(wxActivateEvent& event)
{
    event.Skip();
    const bool active = event.GetActive();
    SetInputActive(active);
    if (!TheObjectFactory)
        return;
    if (active && mouseMode)
        TheObjectFactory->RaisePriority();
    else if (!active)
        TheObjectFactory->RestorePriority();
}

void wxWalkWnd::OnCloseRequest(wxCloseEvent& event)
{
    if (busy && event.CanVeto()) {
        event.Veto();
        return;
    }
    prepared = false;
    if (TheEditorHost.walkWindow == this)
        TheEditorHost.EndWalkView();
    else
        CloseWalkView();
}

void wxWalkWnd::SetItemExistence(EngineItem* item, bool exists)
{
    auto* shape = dynamic_cast<PortalShape*>(item);
    if (!shape)
        return;
    for (SceneNodeTriMesh* node : {shape->InteriorMesh(), shape->ExteriorMesh()})
        if (node)
            node->hiddenAlt = !exists;
}

void wxWalkWnd::ShutDownView()
{
    if (!view)
        return;
    prepared = false;
    frameLoop.Halt();
    SetMouseMode(false);
    view->PickCandidates().clear();
    view->attachedLink.Detach();
    GetWalkViewShell().HoldRefresh(false);
    if (isMainView) {
        isMainView = false;
        SceneNode::useAltHidden = false;
        The3DViewSize.width = savedViewWidth;
        The3DViewSize.height = savedViewHeight;
    }
    view->StopRecording();
    if (GFX* backEnd = BackEnd())
        backEnd->DestroyView(view);
    view = nullptr;
}

void wxWalkWnd::CloseWalkView()
{
    ShutDownView();
    Destroy();
}

// --- The host's walk operations.

namespace {

bool InEditorLayout(const EditorHost& host)
{
    return IsEditorLayout() && host.outputWindow;
}

// The host windows and the tool panes, held off while a walk view is open.
void EnableHostWindows(bool enable)
{
    for (wxWindow* window : {HostWindows.parent, HostWindows.second, HostWindows.third})
        if (window)
            window->Enable(enable);
    if (CEditorDocument* document = EditorDocumentPointer; document && document->paneManager)
        document->paneManager->EnablePanes(enable);
}

// The editor's side after a walk view: its windows enabled, the selection
// marker back, its own view at its size again and with the focus.
void RestoreEditor(EditorHost& host)
{
    if (!InEditorLayout(host))
        return;
    wxOutputWnd* output = host.outputWindow;
    CEditorDocument* document = EditorDocumentPointer;
    EnableHostWindows(true);
    if (document) {
        // The marker takes its hidden flag from the selection again.
        document->UpdateSelection(dynamic_cast<PortalShape*>(document->selectedItem));
        if (!document->selectedItem)
            document->SetMode(ModeDefault);
    }
    const wxSize client = output->GetCanvas() ? output->GetCanvas()->GetClientSize() : output->GetClientSize();
    ResizeRenderTarget(output->GetView(), client.GetWidth(), client.GetHeight());
    output->SetFocus();
    output->Refresh(false);
}

// Ends a half-made walk view without the program-closing step of the ESC mode:
// a start that failed must not end the program.
void AbandonWalkView(EditorHost& host)
{
    wxWalkWnd* window = host.walkWindow;
    host.walkWindow = nullptr;
    WalkModeActive = false;
    SetWalkViewOpen(false);
    GetSimulationExecutive().system.currentArea = nullptr;
    if (window)
        window->CloseWalkView();
    EnableMainFrame(true);
    RestoreEditor(host);
}

} // namespace

bool EditorHost::StartWalkView(bool show, const Location3D& start, wxWindow* ignored, const wxPoint& position,
                               const wxSize& size)
{
    if (walkWindow)
        return false;
    walkStarting = true;
    SetWalkViewOpen(true);
    // The avatar's area sounds start afresh with this walk, and so does the
    // scene's frame clock (the first frame must not take the time since the last walk).
    GetSimulationExecutive().ResetAvatarArea();
    TheSceneEngine.RestartFrameClock();
    const bool editor = InEditorLayout(*this);
    if (editor) {
        // The editor's own view gives the walk view the device's time.
        ResizeRenderTarget(outputWindow->GetView(), 64, 64);
        outputWindow->Redraw();
    }

    walkWindow = new wxWalkWnd(EditorDocumentPointer, nullptr, editor && ignored != nullptr, position, size);
    wxWalkWnd* window = walkWindow;
    if (!window->GetView()) {
        walkStarting = false;
        AbandonWalkView(*this);
        return false;
    }
    window->Refresh(false);
    window->busy = true;
    window->GetView()->RenderFrame(true);
    window->SetTitle("Walk View (computing, please stand by)");
    window->SetCursor(wxCursor(wxCURSOR_WAIT));
    window->suppressPresent = true;
    EnableMainFrame(false);

    PortalShape* anchor = AnchorOfArea(start.area_id);
    if (!anchor) {
        window->busy = false;
        walkStarting = false;
        AbandonWalkView(*this);
        return false;
    }
    window->PrepareWalkView(anchor, WorldPosition(*anchor, start), start.rotation_y, start.rotation_x);

    window->suppressPresent = false;
    window->SetCursor(wxNullCursor);
    // The stand-by title goes once the walk data is ready.
    window->SetTitle(wxWalkWnd::TitleFor(EscMode()));
    if (show)
        window->Show();
    if (editor) {
        if (SelectionBoxNode)
            SelectionBoxNode->hidden = true;
        EnableHostWindows(false);
    }
    window->busy = false;
    walkStarting = false;
    return true;
}

int EditorHost::EndWalkView()
{
    if (!walkWindow || walkStarting)
        return 0;
    GetLastViewerPosition(LastViewerPosition);
    GetSimulationExecutive().system.currentArea = nullptr;
    SetWalkViewOpen(false);
    wxWalkWnd* window = walkWindow;
    walkWindow = nullptr;
    WalkModeActive = false;
    window->CloseWalkView();
    EnableMainFrame(true);
    RestoreEditor(*this);
    if (wxFrame* frame = EditorMainFrame(); frame && EscMode() == 0)
        frame->Close(false);
    return 1;
}

bool EditorHost::IsWalkViewActive() const
{
    return WalkModeActive;
}

void EditorHost::GetLastViewerPosition(Location3D& out)
{
    PortalShape* item = nullptr;
    Vec3 position;
    float yaw = 0.0f, pitch = 0.0f;
    if (!walkWindow || !walkWindow->GetWalkerLocation(item, position, yaw, pitch)) {
        out = LastViewerPosition;
        return;
    }
    out = LocationInArea(AreaOfShape(item), position, yaw, pitch);
}

void EditorHost::SetViewerPositionAtProcessArea(const Location3D& location, bool keepAngles)
{
    if (!walkWindow)
        return;
    PortalShape* anchor = AnchorOfArea(location.area_id);
    if (!anchor)
        return;
    walkWindow->MoveWalker(anchor, WorldPosition(*anchor, location), location.rotation_y, location.rotation_x,
                           keepAngles);
}

void EditorHost::SetWalkItemExistence(EngineItem* item, bool exists)
{
    if (walkWindow && item)
        walkWindow->SetItemExistence(item, exists);
}

bool EditorHost::StartWalkRecording(int interval)
{
    GFXView* view = walkWindow ? walkWindow->GetView() : nullptr;
    if (!view)
        return false;
    view->StartRecording(interval);
    // The view refuses an interval of no time.
    return view->IsRecording();
}

void EditorHost::TakeRecordedWalk(std::vector<Location3D>& out)
{
    out.clear();
    GFXView* view = walkWindow ? walkWindow->GetView() : nullptr;
    if (!view)
        return;
    view->StopRecording();
    const std::deque<ItemLocation>& history = view->GetHistory();
    EngineSlot* root = TheSceneEngine.GetWorldRoot();
    for (size_t i = 0; i + 1 < history.size(); ++i) {
        const ItemLocation& entry = history[i];
        PortalShape* shape = nullptr;
        if (!entry.walkingArea.IsEmpty())
            shape = ShapeOfWalkingArea(root, entry.walkingArea.Get());
        if (!shape)
            shape = dynamic_cast<PortalShape*>(entry.itemLink.GetItem());
        out.push_back(LocationInArea(AreaOfShape(shape), entry.placement.position, entry.placement.firstAngle,
                                     entry.placement.secondAngle));
    }
}

bool EditorHost::PlayRecordedWalk(const std::vector<Location3D>& walk, int mode)
{
    GFXView* view = walkWindow ? walkWindow->GetView() : nullptr;
    if (!view || walk.empty())
        return false;
    // The queue is filled through the camera, which is put back afterwards.
    const ViewCamera saved = view->GetCamera();
    view->StartRecording(1);
    view->StopRecording();
    bool placed = false;
    for (const Location3D& entry : walk) {
        PortalShape* anchor = AnchorOfArea(entry.area_id);
        if (!anchor)
            continue;
        const ItemLocation place = LocationAt(anchor, WorldPosition(*anchor, entry), entry.rotation_y, entry.rotation_x);
        // Assigning a location takes its links only; the placement is copied apart.
        view->Camera().Assign(place);
        view->Camera().placement = place.placement;
        view->RecordLocation();
        placed = true;
    }
    view->Camera() = saved;
    view->Camera().placement = saved.placement;
    if (!placed)
        return false;
    view->StartPlayback(mode);
    return view->IsPlaying();
}

void EditorHost::SetViewerPositionFrozen(int value)
{
    SetViewerFreeze(value);
}

} // namespace tarvik
