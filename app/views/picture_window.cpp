/*
 * Puts a 2D picture into a wxWidgets pane and frames such panes in a floating dialog. Paint, size
 * and mouse events and the forwarding calls all end at the one picture that the pane owns, while
 * g_CentralCommand learns of that picture in Create and loses it in Destroy or the destructor. The
 * dialog only borrows its record of panes: SetPanes stores the pointer and later size events lay
 * the panes out through it, until Destroy clears it.
 */
#include "app/views/picture_window.h"

#include <wx/dcclient.h>

#include "app/generic_event.h"
#include "app/views/picture_base_2d.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/object_system.h"

namespace tarvik {

// --- Picture window ---------------------------------------------------------------

wxBEGIN_EVENT_TABLE(wxPictureWindow, wxWindow)
    EVT_PAINT(wxPictureWindow::OnPaint)
    EVT_SIZE(wxPictureWindow::OnSize)
    EVT_MOTION(wxPictureWindow::OnMotion)
    EVT_ERASE_BACKGROUND(wxPictureWindow::OnEraseBackground)
wxEND_EVENT_TABLE()

wxPictureWindow::wxPictureWindow(CTarvikDoc*, PictureBase_2D* parentPicture)
    : picture_(std::make_unique<PictureBase_2D>(this, parentPicture, false))
{
}

wxPictureWindow::~wxPictureWindow()
{
    // A pane destroyed with its floating window comes only here: no
    // destroyed picture may stay registered.
    g_CentralCommand.UnregisterPicture(picture_.get());
    // The hub must not go on naming a picture that the reset below deletes; if another picture is
    // current, that choice stays.
    if (g_CentralCommand.currentPicture == picture_.get())
        g_CentralCommand.SetCurrentPicture(nullptr);
    picture_.reset();
}

bool wxPictureWindow::Create(wxWindow* parent, const wxPoint& position, const wxSize& size)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxWindow::Create(parent, wxID_ANY, position, size, wxCLIP_CHILDREN, "panel"))
        return false;
    // Registered only once the native window exists, so a failed Create adds no entry to the hub.
    g_CentralCommand.RegisterPicture(picture_.get());
    Show();
    return true;
}

bool wxPictureWindow::Destroy()
{
    // The destructor makes this call again, so on this path the hub is asked twice to drop the
    // same picture.
    g_CentralCommand.UnregisterPicture(picture_.get());
    return wxWindow::Destroy();
}

PictureBase* wxPictureWindow::GetPicture()
{
    return picture_.get();
}

bool wxPictureWindow::ProcessEvent(wxEvent& event)
{
    // The event tables go first. A handler that calls Skip counts as not handled, so size and
    // motion events also reach the cast below, which fails for them and returns false.
    if (wxWindow::ProcessEvent(event))
        return true;
    auto* generic = dynamic_cast<GenericEvent*>(&event);
    if (!generic)
        return false;
    if (generic->action == 1)
        picture_->SetItem(generic->value);
    else if (generic->action == 2)
        picture_->ActivateElement(generic->value, generic->secondValue);
    // An action other than 1 or 2 changes nothing here but still counts as handled.
    return true;
}

void wxPictureWindow::Notify(const NotificationCode* code)
{
    if (code)
        picture_->OnNotify(*code);
}

void wxPictureWindow::SetItem(int32_t itemId)
{
    if (picture_)
        picture_->SetItem(itemId);
}

void wxPictureWindow::ShowObject(int32_t itemId, int32_t zone)
{
    picture_->SetChangeZone(zone, GetSimulationExecutive().system.FindItem(itemId), true);
}

void wxPictureWindow::UpdatePicture(int32_t zone)
{
    picture_->ClearChangeZone(zone);
}

void wxPictureWindow::ActivateElement(int32_t ownerId, int32_t elementId)
{
    picture_->ActivateElement(ownerId, elementId);
}

bool wxPictureWindow::RunDoubleClickProcedure(int32_t ownerId, int32_t elementId)
{
    return picture_->RunDoubleClickProcedure(ownerId, elementId);
}

void wxPictureWindow::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    picture_->Paint(dc);
}

void wxPictureWindow::OnSize(wxSizeEvent& event)
{
    // The client area is what the picture can draw on; the size in the event is that of the whole
    // window, borders included.
    wxSize size = GetClientSize();
    picture_->Resize(size.x, size.y);
    Refresh(false);
    event.Skip();
}

void wxPictureWindow::OnMotion(wxMouseEvent& event)
{
    // Border panes are built with the centre's picture as parent, so the mouse over a border makes
    // the centre picture current. A picture without a parent names itself.
    PictureBase_2D* parent = picture_->GetParentPicture();
    g_CentralCommand.SetCurrentPicture(parent ? parent : picture_.get());
    event.Skip();
}

// --- Floating window ----------------------------------------------------------------

wxBEGIN_EVENT_TABLE(wxFloatingWindow, wxDialog)
    EVT_CLOSE(wxFloatingWindow::OnClose)
    EVT_SIZE(wxFloatingWindow::OnSize)
wxEND_EVENT_TABLE()

wxFloatingWindow::wxFloatingWindow(bool destroyOnClose) : destroyOnClose_(destroyOnClose)
{
}

wxFloatingWindow::~wxFloatingWindow()
{
    g_CentralCommand.UnregisterFloatingWindow(this);
}

bool wxFloatingWindow::Create(wxWindow* parent, const wxPoint& position, const wxSize& size, const wxString& title)
{
    return wxDialog::Create(parent, wxID_ANY, title, position, size,
                            wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, "dialog");
}

void wxFloatingWindow::SetPanes(FloatingViewPanes* panes)
{
    if (!panes)
        return;
    panes_ = panes;
    // Size events that came before the panes were set laid nothing out, so it is done once here.
    wxSize client = GetClientSize();
    panes_->Layout(client.x, client.y);
}

bool wxFloatingWindow::Destroy()
{
    // A dialog may be deleted some time after Destroy returns; with the pointer cleared, a size
    // event in between no longer touches the hub's record.
    panes_ = nullptr;
    g_CentralCommand.UnregisterFloatingWindow(this);
    return wxDialog::Destroy();
}

void wxFloatingWindow::OnClose(wxCloseEvent& event)
{
    // A close that cannot be vetoed, such as Close(true), destroys the window even when
    // destroyOnClose_ is false. Otherwise that flag chooses between destroying and hiding, and a
    // hidden window keeps its panes.
    if (!event.CanVeto() || destroyOnClose_)
        Destroy();
    else
        Hide();
}

void wxFloatingWindow::OnSize(wxSizeEvent& event)
{
    if (panes_) {
        wxSize client = GetClientSize();
        panes_->Layout(client.x, client.y);
    }
    event.Skip();
}

} // namespace tarvik
