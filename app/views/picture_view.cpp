/*
 * Keeps one picture registered with the hub for the life of the window and turns window events and
 * notifications into calls on it. A drag starts by looking up its target, capturing the mouse and
 * recording a rectangle; mouse moves change only that rectangle, and EndDrag writes it to the
 * drawing data and broadcasts the edit. Items and elements are remembered by id and looked up
 * again when needed, with owner id 0 standing for the external drawing. The hub holds plain
 * pointers to the picture, so Unregister must run before the picture is destroyed.
 */
#include "app/views/picture_view.h"

#include <vector>

#include <wx/dcclient.h>
#include <wx/menu.h>

#include "app/floating_panes.h"
#include "app/generic_event.h"
#include "app/menus.h"
#include "app/shell_state.h"
#include "app/subsystem_links.h"
#include "app/user_options.h"
#include "app/views/picture_base_2d.h"
#include "core/exception_code.h"
#include "simulation/objects/process_area.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/object_system.h"

namespace tarvik {

namespace {

// With this bit set a selection notification skips the floating panes, and Properties prefers the
// displayed area to the current one.
constexpr uint32_t kIndependentGraphics = 0x400;

// Launch modes 1 and 2 rule out moving items and the right-click menu.
bool EditorMode()
{
    return LaunchMode != 1 && LaunchMode != 2;
}

SimulationObjectSystem& System()
{
    return GetSimulationExecutive().system;
}

// One hook shared by all views. It stays empty until SetPropertiesDialog fills it, so callers must
// test it before the call.
wxPictureView::PropertiesDialog& PropertiesHook()
{
    static wxPictureView::PropertiesDialog dialog;
    return dialog;
}

} // namespace

// --- Container ------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(wxPictureViewContainer, wxWindow)
    EVT_SIZE(wxPictureViewContainer::OnSize)
    EVT_ERASE_BACKGROUND(wxPictureViewContainer::OnEraseBackground)
wxEND_EVENT_TABLE()

wxPictureViewContainer::wxPictureViewContainer(wxWindow* parent, const wxSize& size)
    : wxWindow(parent, wxID_ANY, wxPoint(0, 0), size, wxNO_BORDER, "panel")
{
}

void wxPictureViewContainer::OnSize(wxSizeEvent& event)
{
    for (wxWindow* child : GetChildren())
        child->SetSize(0, 0, event.GetSize().x, event.GetSize().y, wxSIZE_AUTO_WIDTH | wxSIZE_AUTO_HEIGHT);
}

// --- Picture view ---------------------------------------------------------------

wxBEGIN_EVENT_TABLE(wxPictureView, wxWindow)
    EVT_SIZE(wxPictureView::OnSize)
    EVT_CLOSE(wxPictureView::OnClose)
    EVT_PAINT(wxPictureView::OnPaint)
    EVT_ERASE_BACKGROUND(wxPictureView::OnEraseBackground)
    EVT_RIGHT_DOWN(wxPictureView::OnRightDown)
    EVT_MENU(wxPictureView::kIdProperties, wxPictureView::OnProperties)
    EVT_MENU(wxPictureView::kIdAddValue, wxPictureView::OnNothing)
    EVT_MENU(wxPictureView::kIdAddTag, wxPictureView::OnNothing)
    EVT_MENU(wxPictureView::kIdFetch, wxPictureView::OnFetch)
    EVT_MOTION(wxPictureView::OnMotion)
    EVT_LEFT_UP(wxPictureView::OnLeftUp)
    EVT_MOUSE_CAPTURE_LOST(wxPictureView::OnCaptureLost)
    EVT_SET_FOCUS(wxPictureView::OnFocus)
wxEND_EVENT_TABLE()

wxPictureView::wxPictureView(CTarvikDoc*, wxWindow* parent, const wxSize& size)
    : wxWindow(parent, wxID_ANY, wxPoint(0, 0), size, wxCLIP_CHILDREN | wxFULL_REPAINT_ON_RESIZE, "panel")
{
    // Tells wx that the paint handler covers the background itself, so no erase comes first and
    // flickers.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    picture_ = std::make_unique<PictureBase_2D>(this, nullptr, true);
    // From here on the hub refers to the picture in three places: its list, currentPicture and
    // savedPicture. Unregister takes back each of them.
    g_CentralCommand.RegisterPicture(picture_.get());
    g_CentralCommand.SetCurrentPicture(picture_.get());
    g_CentralCommand.savedPicture = picture_.get();
}

void wxPictureView::Unregister()
{
    // Destroy and then the destructor both come here; the flag turns the second call into nothing.
    if (unregistered_)
        return;
    unregistered_ = true;
    // The comparison leaves another picture, such as that of a floating window, current.
    if (g_CentralCommand.currentPicture == picture_.get())
        g_CentralCommand.SetCurrentPicture(nullptr);
    if (g_CentralCommand.savedPicture == picture_.get())
        g_CentralCommand.savedPicture = nullptr;
    g_CentralCommand.UnregisterPicture(picture_.get());
}

wxPictureView::~wxPictureView()
{
    Unregister();
    // The picture's windows are children of this window: they go before it.
    picture_.reset();
}

bool wxPictureView::Destroy()
{
    // wxWindow::Destroy may delete this object at once, so the hub must let go first and no member
    // may be touched afterwards.
    Unregister();
    return wxWindow::Destroy();
}

PictureBase* wxPictureView::GetPicture()
{
    return picture_.get();
}

void wxPictureView::SetPropertiesDialog(PropertiesDialog dialog)
{
    PropertiesHook() = std::move(dialog);
}

bool wxPictureView::ProcessEvent(wxEvent& event)
{
    // The event tables go first; only a GenericEvent that nobody there took is handled below.
    if (wxWindow::ProcessEvent(event))
        return true;
    auto* generic = dynamic_cast<GenericEvent*>(&event);
    if (!generic)
        return false;
    // Action 1 carries an item id in value. Action 2 carries the owner id in value and the element
    // id in secondValue.
    if (generic->action == 1)
        picture_->SetItem(generic->value);
    else if (generic->action == 2)
        picture_->ActivateElement(generic->value, generic->secondValue);
    // A GenericEvent counts as used even when its action is neither 1 nor 2.
    return true;
}

// --- Notifications --------------------------------------------------------------

void wxPictureView::OnNotify(const NotificationCode* code)
{
    if (!code)
        return;
    // An ExceptionCode thrown by any step ends the whole notification: the steps after it are
    // skipped and its text is posted as a message.
    try {
        if (code->code == kNotifySelection && g_UserOptions.IsFlagSet(kIndependentGraphics)) {
            FollowSelectionIn3D();
            picture_->OnNotify(*code);
            return;
        }
        picture_->OnNotify(*code);
        // A floating window may close while it is notified: each is looked up again.
        std::vector<wxWindow*> windows;
        // The copied pointers serve only as keys for PanesOf and are not dereferenced, so a window
        // closed meanwhile does no harm here.
        for (const auto& entry : g_CentralCommand.floatingWindows)
            windows.push_back(entry.first);
        for (wxWindow* window : windows)
            if (FloatingViewPanes* panes = g_CentralCommand.PanesOf(window))
                panes->Notify(*code);
        EngineLink& engine = Engine();
        switch (code->code) {
        case kNotifyPortDisconnected:
            if (!engine.IsEditorBusy())
                engine.ReselectEditorSelection();
            break;
        case kNotifySelection:
            FollowSelectionIn3D();
            break;
        case kNotifyLiveValues:
        case kNotifyPictureContent:
            // The order of the operands matters: the texts are refreshed even while the editor is
            // busy, and only the redrawing of its output is held back.
            if (engine.RefreshAllPolyObjectTexts() && !engine.IsEditorBusy())
                engine.RefreshEditorOutput();
            break;
        case kNotifyRunState3D:
            // While the 3D output window stands in the picture's place the
            // picture stays hidden.
            if (!g_ShellState.show3DPane) {
                Enable();
                Show();
            }
            // If this notification comes back to this view it takes the case above, which
            // broadcasts nothing, so the two do not call each other without end.
            g_CentralCommand.Broadcast(kNotifyPictureContent);
            break;
        default:
            break;
        }
    } catch (const ExceptionCode& failure) {
        Simulation().PostMessage(failure.text);
    }
}

void wxPictureView::FollowSelectionIn3D()
{
    EngineLink& engine = Engine();
    // A busy editor is left alone, so its selection stays behind until a later notification.
    if (engine.IsEditorBusy())
        return;
    SimObjBase* object = g_CentralCommand.selectedObject;
    if (!object) {
        engine.SelectEditorItem(nullptr, false);
        return;
    }
    if (!object->drawing.shape3D) {
        // Collects the item and its enclosing areas, innermost first, up to and including the
        // first that already has a shape. For an item in area A inside area B, where only B has a
        // shape, the chain is item, A, B. Without any shape it runs to the outermost area.
        std::vector<SimObjBase*> chain;
        for (SimObjBase* item = object; item; item = item->processArea) {
            chain.push_back(item);
            if (item->drawing.shape3D)
                break;
        }
        engine.CreateMissingEditorItems(chain);
    }
    // The shape is read again here because the call above may just have created it.
    engine.SelectEditorItem(object->drawing.shape3D.get(), false);
}

// --- Operations of the element and image windows -------------------------------

void wxPictureView::SelectObject(int32_t objectId)
{
    // An unknown id leaves the selection as it is and sends no notification.
    if (SimObjBase* object = System().FindItem(objectId)) {
        g_CentralCommand.SetSelectedObject(object, true);
        g_CentralCommand.Broadcast(kNotifyProcessArea);
    }
}

void wxPictureView::Capture()
{
    // A drag can start while this window still holds the mouse. wx does not allow a window to
    // capture twice, and EndDrag releases only once.
    if (!HasCapture())
        CaptureMouse();
}

void wxPictureView::StartMoveObject(const wxPoint& point, int32_t objectId)
{
    if (!EditorMode())
        return;
    // Any earlier drag is dropped before the lookup, so a failed start leaves no drag behind.
    dragMode_ = kDragNone;
    SimObjBase* object = System().FindItem(objectId);
    SOBDrawingData* drawing = object ? picture_->FindObjectDrawing(object) : nullptr;
    if (!drawing || !drawing->window)
        return;
    Capture();
    dragMode_ = kDragObject;
    dragObjectId_ = objectId;
    ItemWindow::Rect r = drawing->window->GetRect();
    dragRect_ = wxRect(r.x, r.y, r.width, r.height);
    // Holds the rectangle relative to the grab point, so that adding a mouse position gives the
    // new place. A window at 100,50 grabbed at 110,55 gives -10,-5; with the mouse at 150,80 it
    // lands at 140,75. The point must be in this view's coordinates, like the positions in
    // OnMotion.
    grabRect_ = wxRect(r.x - point.x, r.y - point.y, r.width, r.height);
    Refresh(false);
}

void wxPictureView::StartElementDrag(DragMode mode, const wxPoint* point, int32_t ownerId, int32_t elementId)
{
    dragMode_ = kDragNone;
    dragObjectId_ = 0;
    NODrawingData* element = picture_->FindShownElement(ownerId, elementId);
    // Without a window there is no rectangle to start from. This returns before the capture, so
    // the mouse stays free.
    if (!element || !element->window)
        return;
    Capture();
    dragMode_ = mode;
    dragOwnerId_ = ownerId;
    dragElementId_ = elementId;
    ElementWindow::Rect r = element->window->GetRect();
    dragRect_ = wxRect(r.x, r.y, r.width, r.height);
    // A resize passes no point: OnMotion then keeps the top left corner and works on dragRect_
    // alone.
    grabRect_ = point ? wxRect(r.x - point->x, r.y - point->y, r.width, r.height) : dragRect_;
    Refresh(false);
}

void wxPictureView::StartMoveElement(const wxPoint& point, int32_t ownerId, int32_t elementId)
{
    StartElementDrag(kDragElement, &point, ownerId, elementId);
}

void wxPictureView::StartResizeElement(int32_t ownerId, int32_t elementId)
{
    StartElementDrag(kDragResize, nullptr, ownerId, elementId);
}

void wxPictureView::ActivateElement(int32_t ownerId, int32_t elementId)
{
    picture_->ActivateElement(ownerId, elementId);
}

bool wxPictureView::RunDoubleClickProcedure(int32_t ownerId, int32_t elementId)
{
    return picture_->RunDoubleClickProcedure(ownerId, elementId);
}

void wxPictureView::RemoveElement(int32_t ownerId, int32_t elementId)
{
    SimObjBase* owner = ownerId ? System().FindItem(ownerId) : nullptr;
    SOBDrawingData& drawing = owner ? owner->drawing : System().ExternalDrawing();
    if (NODrawingData* element = drawing.FindElementById(elementId)) {
        // The pictures' copies take their attributes from the element: they go first.
        for (PictureBase* picture : g_CentralCommand.pictures)
            if (auto* picture2D = dynamic_cast<PictureBase_2D*>(picture))
                picture2D->DropContent();
        // The element pointer must not be used after this.
        drawing.RemoveElement(element);
    }
    g_CentralCommand.Broadcast(kNotifyPictureContent);
}

void wxPictureView::ShowObject(int32_t itemId, int32_t zone)
{
    picture_->SetChangeZone(zone, System().FindItem(itemId), true);
}

void wxPictureView::UpdatePicture(int32_t zone)
{
    picture_->ClearChangeZone(zone);
}

// --- Events ---------------------------------------------------------------------

void wxPictureView::OnSize(wxSizeEvent& event)
{
    // The event carries the outer size. The picture needs the client area, which is what gets
    // painted.
    wxSize size = GetClientSize();
    picture_->Resize(size.x, size.y);
    Engine().ResizeEditorOutput(size.x, size.y);
    Refresh(false);
    event.Skip();
}

void wxPictureView::OnClose(wxCloseEvent& event)
{
    // Only the role of current picture is given up here; the registration lasts until Unregister
    // runs.
    if (g_CentralCommand.currentPicture == picture_.get())
        g_CentralCommand.SetCurrentPicture(nullptr);
    event.Skip();
}

void wxPictureView::OnPaint(wxPaintEvent&)
{
    // wx requires a wxPaintDC in each paint handler, even when nothing is drawn. Without it some
    // platforms keep the area invalid and send paint events again and again.
    wxPaintDC dc(this);
    picture_->Paint(dc);
    // The rubber band is drawn over the fresh picture, never by inverting
    // pixels: every drag step repaints.
    if (dragMode_ != kDragNone) {
        dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SOLID));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(dragRect_);
        dc.SetPen(wxNullPen);
        dc.SetBrush(wxNullBrush);
    }
}

void wxPictureView::OnRightDown(wxMouseEvent& event)
{
    if (!EditorMode())
        return;
    // Kept for OnFetch, which places the item where the menu was opened.
    menuPoint_ = event.GetPosition();
    // PopupMenu does not take ownership of the menu, so the pointer here frees it on return.
    std::unique_ptr<wxMenu> menu(CreateValuePopupMenu());
    SimObjBase* selected = g_CentralCommand.selectedObject;
    if (selected && (selected->drawing.flags & SOBDrawingData::kFlagMarked))
        menu->Enable(kIdFetch, false);
    if (!System().currentArea) {
        menu->Enable(kIdAddValue, false);
        menu->Enable(kIdAddTag, false);
    }
    PopupMenu(menu.get(), menuPoint_);
}

void wxPictureView::OnProperties(wxCommandEvent&)
{
    ProcessArea* area = picture_->GetDisplayedArea();
    // Falls back to the current area when the picture displays none or the option bit is clear.
    if (!area || !g_UserOptions.IsFlagSet(kIndependentGraphics))
        area = System().currentArea;
    const PropertiesDialog& dialog = PropertiesHook();
    // Calling an empty std::function would throw. A dialog that was cancelled leaves the document
    // unmodified and sends nothing.
    if (dialog && dialog(this, area)) {
        g_CentralCommand.SetModified(true);
        g_CentralCommand.Broadcast(kNotifyProcessArea);
    }
}

wxRect wxPictureView::Snapped(wxRect rect) const
{
    // Asks for gridActive only, so positions snap even when the grid lines are hidden.
    if (!g_UserOptions.gridActive)
        return rect;
    SOBDrawingData::Rect r = SOBDrawingData::SnapToGrid(1, {rect.x, rect.y, rect.width, rect.height},
                                                        GridStep(g_UserOptions.gridWidth),
                                                        GridStep(g_UserOptions.gridHeight));
    return wxRect(r.x, r.y, r.width, r.height);
}

void wxPictureView::OnFetch(wxCommandEvent&)
{
    SimObjBase* object = g_CentralCommand.selectedObject;
    if (!object)
        return;
    const SOBDrawingData& d = object->drawing;
    // Right and bottom are inclusive: left 10 and right 49 make a width of 40. The difference is
    // taken in 64 bits because two distant 32-bit edges could overflow.
    wxRect rect(menuPoint_.x, menuPoint_.y, static_cast<int>(int64_t{d.right} - d.left + 1),
                static_cast<int>(int64_t{d.bottom} - d.top + 1));
    rect = Snapped(rect);
    // Turns the width back into an inclusive edge: x 100 with width 40 ends at 139.
    object->SetRect(rect.x, rect.y, rect.x + rect.width - 1, rect.y + rect.height - 1);
    if (object->drawing.window && object->drawing.window->IsShown())
        object->drawing.window->Redraw();
    g_CentralCommand.SetModified(true);
    g_CentralCommand.Broadcast(kNotifyPictureContent);
}

void wxPictureView::OnMotion(wxMouseEvent& event)
{
    // Moving the mouse over the view is enough to make its picture current; no click is needed.
    g_CentralCommand.SetCurrentPicture(picture_.get());
    if (dragMode_ == kDragNone)
        return;
    // The button may have been released without a left-up event reaching this window; the drag
    // then ends at the last rectangle.
    if (!event.LeftIsDown()) {
        EndDrag();
        return;
    }
    const wxPoint at = event.GetPosition();
    if (dragMode_ == kDragResize) {
        // The top left corner stays fixed and each side keeps at least 3 pixels. With the left
        // edge at 100, a mouse at 160 gives a width of 60 and one at 90 gives 3.
        dragRect_.width = std::max(3, at.x - dragRect_.x);
        dragRect_.height = std::max(3, at.y - dragRect_.y);
    } else {
        // Each step starts from the grab rectangle, not from the last snapped one, so rounding
        // does not add up and slow moves still reach the next grid line.
        dragRect_ = Snapped(wxRect(grabRect_.x + at.x, grabRect_.y + at.y, grabRect_.width, grabRect_.height));
    }
    Refresh(false);
    g_CentralCommand.ShowRectInStatus(dragRect_.x, dragRect_.y, dragRect_.width, dragRect_.height);
}

void wxPictureView::OnLeftUp(wxMouseEvent&)
{
    EndDrag();
}

// wx reports an error when a window that captures the mouse does not handle this event.
void wxPictureView::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // The capture is gone already; the drag ends where it was.
    EndDrag();
}

void wxPictureView::EndDrag()
{
    // Stands before the mode test so that the mouse is released even when no drag is on. Releasing
    // without holding the capture would be an error in wx.
    if (HasCapture())
        ReleaseMouse();
    if (dragMode_ == kDragNone)
        return;
    const int mode = dragMode_;
    // Cleared before anything else is called, so a second EndDrag returns above and a repaint
    // draws no rubber band.
    dragMode_ = kDragNone;
    Refresh(false);
    wxRect rect = dragRect_;
    // A rectangle dropped wholly outside the client area is not applied, so the target keeps its
    // old place and stays within reach.
    if (rect.Intersects(wxRect(GetClientSize()))) {
        if (mode == kDragObject) {
            if (SimObjBase* object = System().FindItem(dragObjectId_)) {
                rect = Snapped(rect);
                const int32_t right = rect.x + rect.width - 1, bottom = rect.y + rect.height - 1;
                object->SetRect(rect.x, rect.y, right, bottom);
                // The picture shows a copy with a rectangle of its own, so the copy is moved along
                // with the item.
                if (SOBDrawingData* copy = picture_->FindObjectDrawing(object))
                    copy->SetRect(rect.x, rect.y, right, bottom);
            }
        } else {
            SimObjBase* owner = dragOwnerId_ ? System().FindItem(dragOwnerId_) : nullptr;
            SOBDrawingData& drawing = owner ? owner->drawing : System().ExternalDrawing();
            // The element may have been removed during the drag; then nothing is written.
            if (NODrawingData* element = drawing.FindElementById(dragElementId_)) {
                // Only a move snaps. A resize keeps the size the mouse gave.
                if (mode == kDragElement)
                    rect = Snapped(rect);
                element->SetRect(rect.x, rect.y, rect.x + rect.width - 1, rect.y + rect.height - 1);
            }
        }
    }
    dragObjectId_ = dragOwnerId_ = dragElementId_ = 0;
    g_CentralCommand.SetModified(true);
    // Comes last, when the drag state is already cleared, because receivers may rebuild what the
    // picture shows.
    g_CentralCommand.Broadcast(kNotifyPictureEdited);
}

void wxPictureView::OnFocus(wxFocusEvent& event)
{
    g_CentralCommand.SetCurrentPicture(picture_.get());
    // Focus events must be skipped so that wx can do its own focus handling.
    event.Skip();
}

} // namespace tarvik
