// What a display element window does for the user: in the editor, moving and
// resizing through the picture view and the element menu; at run time, the
// hand cursor, the mouse-enter and mouse-leave handlers, clicks and double
// clicks handed to the picture, and typing a new value in place.
//
// Handlers and picture actions may rebuild the picture, which takes this
// window's element away (the window itself goes after the event): everything
// they need is collected first, and after the call nothing of the element is
// touched unless the window still has it.
#include "app/views/display_element_window.h"

#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/weakref.h>

#include "app/central_command.h"
#include "app/menus.h"
#include "app/shell_state.h"
#include "app/tarvik_app.h"
#include "app/user_options.h"
#include "app/views/edit_window.h"
#include "app/views/picture_base_2d.h"
#include "app/views/picture_view.h"
#include "app/views/picture_window.h"
#include "core/base/display_texts.h"
#include "core/base/number_text.h"
#include "language/values/numobj.h"
#include "simulation/objects/drawing_data.h"
#include "simulation/objects/simobj_base.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/object_system.h"

namespace tarvik {

namespace {

// The side of the square at the bottom-right corner that resizes an element.
constexpr int kHandle = 8;

bool RunInProgress()
{
    return GetSimulationExecutive().runState == 1;
}

// The editor holds while the program takes display interaction and no run is in progress.
bool InEditor()
{
    return g_ShellState.displayInteraction && !RunInProgress();
}

int32_t IdOf(const SimObjBase* item)
{
    return item ? item->id : 0;
}

// Elements without an owner live in the system's external drawing; IdOf gives their owner the id
// 0.
SOBDrawingData& OwnerDrawing(SimObjBase* owner)
{
    return owner ? owner->drawing : GetSimulationExecutive().system.ExternalDrawing();
}

std::string To8Bit(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.To8BitData();
    return std::string(bytes.data(), bytes.length());
}

bool IsTrendKind(int kind)
{
    return kind == 5 || kind == 8;
}

} // namespace

NODrawingData& DefaultElementAttributes()
{
    // One set for the whole program, made at first use. OnCopyToDefault fills it and
    // OnResizeToDefault reads it.
    static NODrawingData defaults(nullptr);
    return defaults;
}

// --- Mouse capture ------------------------------------------------------------

void wxDisplayNO::Capture()
{
    // wxWidgets stacks repeated captures, and each would need its own release. The test keeps it
    // to one, so a single ReleaseCapture is enough.
    if (!HasCapture())
        CaptureMouse();
}

void wxDisplayNO::ReleaseCapture()
{
    // ReleaseMouse may only be called by the window that holds the capture.
    if (HasCapture())
        ReleaseMouse();
}

// wxWidgets requires a window that captures the mouse to handle this event. The capture is already
// gone, so the state is reset without releasing anything.
void wxDisplayNO::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // Another window took the mouse: whatever this one was doing with it ends.
    dragging_ = pressed_ = false;
    if (resizeHover_) {
        resizeHover_ = false;
        SetCursor(wxNullCursor);
    }
    if (buttonDown_) {
        buttonDown_ = false;
        Refresh(false);
    }
}

// --- Handlers ---------------------------------------------------------------------

bool wxDisplayNO::RunElementHandler(int32_t kind, bool& ran)
{
    // The result tells the caller whether the window and its element are still there, and ran
    // whether a handler was called. After false the caller must return without touching a member.
    ran = false;
    if (!element_)
        return false;
    // A picture's copy has its handlers looked up on the element it was made from.
    ProcedureForSimObj* handler = (element_->source ? element_->source : element_)->GetHandler(kind);
    if (!handler)
        return true;
    // The handler may destroy this window, and then the weak reference turns null.
    wxWeakRef<wxDisplayNO> self(this);
    g_CentralCommand.CallHandler(handler);
    ran = true;
    // The reference is tested first, because element_ cannot be read once the window is gone.
    return self && element_;
}

// --- Buttons ----------------------------------------------------------------------

bool wxDisplayNO::CanMoveOrResize() const
{
    // Even a movable element stays put while the drawing it belongs to is marked.
    return element_ && (source_->FlagsA() & kA_Movable) &&
           !(element_->drawing && (element_->drawing->flags & SOBDrawingData::kFlagMarked));
}

// Sets buttonDown_, without which FinishClick does nothing. In the editor, a press on an element
// that can't be moved, or on the resize handle, returns before that and so never becomes a click.
void wxDisplayNO::PressAt(const wxPoint& at, bool editor)
{
    if (editor && !CanMoveOrResize()) {
        pressed_ = false;
        return;
    }
    if (editor && resizeHover_) {
        // The press on the handle resizes once the mouse moves.
        pressPosition_ = at;
        return;
    }
    pressPosition_ = at;
    pressed_ = true;
    // In the editor each such press may become a drag, which the next motion decides; at run time
    // it can only be a click.
    dragging_ = editor;
    buttonDown_ = true;
    Capture();
    if (!editor)
        Refresh(false);
}

void wxDisplayNO::OnLeftDown(wxMouseEvent& event)
{
    const bool editor = InEditor();
    if (editor)
        g_CentralCommand.SetCurrentPictureFromWindow(GetParent());
    PressAt(event.GetPosition(), editor);
}

void wxDisplayNO::FinishClick()
{
    if (!buttonDown_)
        return;
    // All state is reset and the ids are copied before the element is activated, since the window
    // may have lost its element when that call returns.
    buttonDown_ = false;
    dragging_ = false;
    ReleaseCapture();
    Refresh(false);
    if (!element_)
        return;
    const int32_t ownerId = IdOf(element_->owner), elementId = element_->id;
    wxWindow* parent = GetParent();
    if (auto* view = dynamic_cast<wxPictureView*>(parent))
        view->ActivateElement(ownerId, elementId);
    else if (auto* pane = dynamic_cast<wxPictureWindow*>(parent))
        pane->ActivateElement(ownerId, elementId);
}

void wxDisplayNO::OnLeftUp(wxMouseEvent&)
{
    pressed_ = false;
    FinishClick();
}

void wxDisplayNO::OnLeftDClick(wxMouseEvent& event)
{
    if (!element_)
        return;
    const int32_t ownerId = IdOf(element_->owner), elementId = element_->id;
    // The procedure may take the window away, so the reference is tested after each call out of
    // this method.
    wxWeakRef<wxDisplayNO> self(this);
    bool ran = false;
    wxWindow* parent = GetParent();
    if (auto* view = dynamic_cast<wxPictureView*>(parent))
        ran = view->RunDoubleClickProcedure(ownerId, elementId);
    else if (auto* pane = dynamic_cast<wxPictureWindow*>(parent))
        ran = pane->RunDoubleClickProcedure(ownerId, elementId);
    if (!self || !element_)
        return;
    if (!ran) {
        // No double-click procedure: the second click counts as a click.
        PressAt(event.GetPosition(), InEditor());
        // Cleared ahead of FinishClick, as in OnLeftUp, because no member may be written after it
        // without a new test.
        pressed_ = false;
        FinishClick();
        if (!self || !element_)
            return;
    }
    Refresh(false);
}

// --- Motion -----------------------------------------------------------------------

void wxDisplayNO::OnMotion(wxMouseEvent& event)
{
    if (InEditor()) {
        g_CentralCommand.SetCurrentPictureFromWindow(GetParent());
        EditorMotion(event);
    } else {
        RunTimeMotion(event);
    }
}

void wxDisplayNO::EditorMotion(const wxMouseEvent& event)
{
    auto* view = dynamic_cast<wxPictureView*>(GetParent());
    if (dragging_) {
        // The capture is given up before the view takes over the drag.
        ReleaseCapture();
        dragging_ = false;
        if (event.LeftIsDown() && view && element_) {
            // The view drags the element from here on; this press is over.
            pressed_ = buttonDown_ = false;
            // The view gets the point where the button went down, not where the mouse is now,
            // converted to its own coordinates by way of the screen.
            view->StartMoveElement(view->ScreenToClient(ClientToScreen(pressPosition_)), IdOf(element_->owner),
                                   element_->id);
        }
        return;
    }
    const wxSize size = GetClientSize();
    const wxPoint at = event.GetPosition();
    // In a window of 100 by 50 the handle covers x from 92 to 99 and y from 42 to 49. The upper
    // bounds matter because a captured mouse also reports positions outside the window.
    const bool onHandle = at.x >= size.x - kHandle && at.y >= size.y - kHandle && at.x < size.x && at.y < size.y;
    // While the mouse rests on the handle, the next motion either starts the resize, if the button
    // is down, or ends the hover once the mouse has left the corner.
    if (resizeHover_) {
        if (event.LeftIsDown()) {
            ReleaseCapture();
            resizeHover_ = false;
            SetCursor(wxNullCursor);
            dragging_ = false;
            if (view && element_)
                view->StartResizeElement(IdOf(element_->owner), element_->id);
        } else if (!onHandle) {
            resizeHover_ = false;
            SetCursor(wxNullCursor);
            ReleaseCapture();
        }
        return;
    }
    // The button must be up, so that a drag begun elsewhere doesn't turn into a resize by crossing
    // the corner. The capture then lets this window notice the mouse leaving.
    if (onHandle && !event.LeftIsDown() && CanMoveOrResize() && ownerPicture_ && ownerPicture_->IsInPictureView()) {
        resizeHover_ = true;
        Capture();
        SetCursor(wxCursor(wxCURSOR_SIZENWSE));
    }
}

// A clickable element only gets its cursor back, while others run handler 9, the counterpart of
// handler 8 in RunTimeMotion. The hover flag is cleared before that call, so the handler doesn't
// find the hover still on.
void wxDisplayNO::EndHover()
{
    ReleaseCapture();
    if (resizeHover_) {
        resizeHover_ = false;
        SetCursor(wxNullCursor);
    }
    if (hover_) {
        hover_ = false;
        if (clickable_) {
            SetCursor(wxNullCursor);
        } else {
            bool ran = false;
            if (!RunElementHandler(9, ran))
                return;
            if (ran)
                Refresh(false);
        }
    }
    if (buttonDown_) {
        buttonDown_ = false;
        Refresh(false);
    }
}

void wxDisplayNO::RunTimeMotion(const wxMouseEvent& event)
{
    const wxPoint at = event.GetPosition();
    // Positions outside arrive only while the mouse is captured, and this is how a hover normally
    // ends. With the button held the hover lasts until a later motion.
    if (!wxRect(GetClientSize()).Contains(at)) {
        if (!event.LeftIsDown() && (hover_ || dragging_ || resizeHover_))
            EndHover();
        return;
    }
    const uint32_t flagsB = source_ ? source_->FlagsB() : 0;
    // A hover is entered once, unless kB_KeepHover is set: then each motion goes on and runs
    // handler 8 again. A motion event at the very point of the press is no movement and leaves the
    // press as it is.
    if ((hover_ && !(flagsB & kB_KeepHover)) || (pressed_ && at == pressPosition_))
        return;
    pressed_ = false;
    if (clickable_) {
        SetCursor(wxCursor(wxCURSOR_HAND));
        hover_ = true;
        Capture();
        return;
    }
    bool ran = false;
    if (!RunElementHandler(8, ran))
        return;
    if (ran) {
        Refresh(false);
        hover_ = true;
        Capture();
    } else {
        ReleaseCapture();
    }
}

void wxDisplayNO::OnLeaveWindow(wxMouseEvent& event)
{
    // Without the capture no motion outside arrives: the leave event ends the hover instead.
    if (!HasCapture() && !event.LeftIsDown() && !InEditor() && (hover_ || dragging_))
        EndHover();
}

// --- The element menu -----------------------------------------------------------------

std::unique_ptr<wxMenu> wxDisplayNO::MakePopupMenu(const wxPoint& at)
{
    std::unique_ptr<wxMenu> menu(CreateDisplayElementPopupMenu());
    if (!element_)
        return menu;
    // The chain member that the menu's commands act on; SelectedSource and OnDelete read it later.
    // It starts as the window's own element.
    selectedRow_ = element_->id;
    const int kind = source_->displayKind;
    if (!IsTrendKind(kind)) {
        menu->Enable(kIdElementAddTrend, false);
        menu->Enable(kIdElementRemoveTrend, false);
    } else if (!element_->next) {
        menu->Enable(kIdElementRemoveTrend, false);
    } else {
        const wxRect legend = GetLegendRect();
        // Outside the legend no single trend is picked, so the commands that need one are off.
        if (at.x < legend.x || at.x >= legend.x + legend.width - 1 || at.y < legend.y ||
            at.y >= legend.y + legend.height) {
            menu->Enable(kIdElementRemoveTrend, false);
            menu->Enable(kIdElementProperties, false);
        } else {
            // The rows are the chain's named values, as the legend draws them.
            const int row = rowHeight_ > 0 ? (at.y - legend.y) / rowHeight_ : 0;
            int n = 0;
            for (const NODrawingData* e = element_; e; e = e->next.get()) {
                if (!e->variable || e->variable->GetName().empty())
                    continue;
                // With rows 16 high, a click 35 pixels below the legend's top gives row 35 / 16 =
                // 2, the third named member.
                if (n++ == row) {
                    selectedRow_ = e->id;
                    break;
                }
            }
            // The first element carries the chain, so it can't be removed as a trend. A click
            // below the last name also ends up here.
            if (selectedRow_ == element_->id)
                menu->Enable(kIdElementRemoveTrend, false);
        }
    }
    return menu;
}

void wxDisplayNO::OnRightDown(wxMouseEvent& event)
{
    // Works in a picture view only but, unlike the other editor actions, also during a run.
    if (!g_ShellState.displayInteraction || !dynamic_cast<wxPictureView*>(GetParent()) || !element_)
        return;
    g_CentralCommand.SetCurrentPictureFromWindow(GetParent());
    std::unique_ptr<wxMenu> menu = MakePopupMenu(event.GetPosition());
    // The chosen command runs once the menu's own loop is over, so that a
    // command that rebuilds the picture never has this window go inside it;
    // nothing of the window is used after the command.
    const int chosen = GetPopupMenuSelectionFromUser(*menu, event.GetPosition());
    menu.reset();
    if (chosen == wxID_NONE)
        return;
    wxCommandEvent command(wxEVT_MENU, chosen);
    command.SetEventObject(this);
    // The event goes to this window's handlers first and then, being a command event, up to its
    // parents.
    ProcessWindowEvent(command);
}

NODrawingData* wxDisplayNO::SelectedSource() const
{
    if (!element_)
        return nullptr;
    // Commands must change the element itself and not the picture's copy, so the copy's source is
    // returned. An id not in the chain is looked up in the owner's drawing, and the result may be
    // null.
    for (NODrawingData* e = element_; e; e = e->next.get())
        if (e->id == selectedRow_)
            return e->source ? e->source : e;
    return OwnerDrawing(element_->owner).FindElementById(selectedRow_);
}

void wxDisplayNO::OnCopyToDefault(wxCommandEvent&)
{
    NODrawingData* e = SelectedSource();
    if (!e)
        return;
    // The look is stored twice: as the defaults used in this session and, field by field, in the
    // user options.
    DefaultElementAttributes().CopyAttributesFrom(*e);
    UserOptions& o = g_UserOptions;
    const DisplayProperties& f = e->format;
    o.foregroundRed = f.foreground[0];
    o.foregroundGreen = f.foreground[1];
    o.foregroundBlue = f.foreground[2];
    o.backgroundRed = f.background[0];
    o.backgroundGreen = f.background[1];
    o.backgroundBlue = f.background[2];
    o.blinkRed = f.blink[0];
    o.blinkGreen = f.blink[1];
    o.blinkBlue = f.blink[2];
    const uint32_t flagsA = e->FlagsA();
    o.enableBlinkOption = (flagsA & kA_Blink) ? 1 : 0;
    // 1 centres the text across the element, 0 starts it at the left.
    o.textAlignment = (e->FlagsB() & kB_CentreX) ? 1 : 0;
    o.fontName = e->fontName;
    o.fontBold = (flagsA & kA_Bold) ? 1 : 0;
    o.fontItalics = (flagsA & kA_Italic) ? 1 : 0;
    o.fontUnderline = (flagsA & kA_Underline) ? 1 : 0;
    // 2D and 3D elements keep separate default font heights, so only the matching one is replaced.
    if (e->item3D)
        o.fontHeightPoint3D = e->field0to50;
    else
        o.fontHeightPoint2D = e->field0to50;
}

void wxDisplayNO::OnResizeToDefault(wxCommandEvent&)
{
    NODrawingData* e = SelectedSource();
    if (!e)
        return;
    const NODrawingData& defaults = DefaultElementAttributes();
    e->width = defaults.width;
    e->height = defaults.height;
    ++e->changeCounter;
    g_CentralCommand.Broadcast(kNotifyPictureContent);
}

void wxDisplayNO::OnRemoveTrend(wxCommandEvent&)
{
    NODrawingData* member = SelectedSource();
    // An element without a head is itself the start of a chain and is not removed here.
    if (!member || !member->head)
        return;
    NODrawingData* primary = member->head;
    // Climbs to the top of the chain, since the member is removed through its primary.
    while (primary->head)
        primary = primary->head;
    // The pictures' copies take their attributes from the chain: they go first.
    for (PictureBase* picture : g_CentralCommand.pictures)
        if (auto* picture2D = dynamic_cast<PictureBase_2D*>(picture))
            picture2D->DropContent();
    primary->RemoveMember(member);
    ApplyAttributes();
    g_CentralCommand.SetModified(true);
    // The pictures show the chain as it now is.
    g_CentralCommand.Broadcast(kNotifyPictureContent);
}

void wxDisplayNO::OnMoveToBottom(wxCommandEvent&)
{
    NODrawingData* e = SelectedSource();
    if (!e || !ownerPicture_)
        return;
    ownerPicture_->SendElementToBack(e);
    g_CentralCommand.Broadcast(kNotifyPictureContent);
}

void wxDisplayNO::OnMoveToTop(wxCommandEvent&)
{
    NODrawingData* e = SelectedSource();
    if (!e || !ownerPicture_)
        return;
    ownerPicture_->BringElementToFront(e);
    g_CentralCommand.Broadcast(kNotifyPictureContent);
}

void wxDisplayNO::OnDelete(wxCommandEvent&)
{
    if (!element_)
        return;
    // The row picked when the menu opened decides what goes, so in a trend chain this can be a
    // member other than the first.
    if (auto* view = dynamic_cast<wxPictureView*>(GetParent()))
        view->RemoveElement(IdOf(element_->owner), selectedRow_);
}

// --- In-place editing -----------------------------------------------------------------

void wxDisplayNO::BeginEdit(bool refresh)
{
    if (!element_ || !value_ || !IsCreated())
        return;
    // A refresh only renews the text of a box that is already open and that the user hasn't
    // changed, so typing is never overwritten.
    if (refresh && (!editBox_ || editBox_->IsModified()))
        return;
    const int kind = source_->displayKind;
    if (!editBox_) {
        const bool multiLine = kind == 6 && (source_->FlagsA() & kA_MultiLine);
        editBox_ = new wxEditWindow(multiLine);
        editBox_->Create(this, wxID_ANY, wxEmptyString, wxPoint(0, 0), GetClientSize(),
                         wxBORDER_SIMPLE | (multiLine ? wxTE_MULTILINE : 0), wxDefaultValidator, "text");
        editBox_->Show();
        if (wxTarvikApp* app = GetTarvikApp())
            app->SetTextCtrlFontScaled(*editBox_, font_);
    }
    // Kind 0 is formatted afresh from the current value; the others start from the text on
    // display.
    const wxString shown =
        kind == 0 ? wxString::From8BitData(ApplyNumberFormat(element_->formatText, value_->GetDouble()).c_str())
                  : text_;
    // ChangeValue sends no text event and leaves the box unmodified, which the refresh test above
    // depends on.
    editBox_->ChangeValue(shown);
    editBox_->SelectAll();
    editBox_->SetFocus();
}

void wxDisplayNO::CommitEdit()
{
    if (!editBox_)
        return;
    wxEditWindow* box = editBox_;
    // Cleared before anything else happens, because hiding the box can take its focus and lead
    // back here; that second call then finds no box and returns.
    editBox_ = nullptr;
    const std::string typed = To8Bit(box->GetValue());
    const bool running = RunInProgress();
    if (element_ && value_) {
        const int kind = source_->displayKind;
        if (kind == 6 || kind == 3) {
            // The label goes into both the picture's copy and the owner's element, so the new text
            // is still there when the picture is rebuilt from the owner.
            element_->label = typed;
            if (NODrawingData* own = OwnerDrawing(element_->owner).FindElementById(element_->id))
                own->label = typed;
            text_ = wxString::From8BitData(typed.c_str());
            if (kind == 6) {
                // During a run the entry is queued with the executive instead of being written to
                // the value directly.
                if (running)
                    GetSimulationExecutive().QueueUserEntry(value_, typed);
                else
                    value_->SetString(typed);
            }
        } else if (const std::optional<float> number = ReadTypedNumber(typed)) {
            // Text that doesn't read as a number doesn't get this far: the box closes and the
            // value stays as it was.
            if (running)
                GetSimulationExecutive().QueueUserEntry(value_, *number);
            else
                value_->SetDouble(*number);
        }
    }
    // The box is finishing from its own key or focus event: it goes once that is over.
    box->Hide();
    // The reference is weak because the box is a child of this window and may be destroyed with it
    // before the call comes.
    wxTheApp->CallAfter([ref = wxWeakRef<wxEditWindow>(box)] {
        if (ref)
            ref->Destroy();
    });
    // Outside a run, the other displays of the value are told here to show it.
    if (!running)
        g_CentralCommand.Broadcast(kNotifyLiveValues);
}

} // namespace tarvik
