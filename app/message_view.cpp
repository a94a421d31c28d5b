/*
 * Shows the simulation's message log in a text control that fills the pane. A notification reaches
 * RebuildText, which does nothing while the log says the view is up to date, and otherwise copies
 * the messages and formats them through MessagePaneText. The control's popup menu clears the log
 * or copies the selected text.
 */
#include "app/message_view.h"

#include <memory>

#include <wx/menu.h>

#include "app/menus.h"
#include "app/subsystem_links.h"

namespace tarvik {

wxBEGIN_EVENT_TABLE(wxMessageTextCtrl, wxTextCtrl)
    EVT_MENU(kIdMessageClear, wxMessageTextCtrl::OnClear)
    EVT_MENU(kIdMessageCopy, wxMessageTextCtrl::OnCopy)
    EVT_RIGHT_DOWN(wxMessageTextCtrl::OnRightDown)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(wxMessageView, wxWindow)
    EVT_SIZE(wxMessageView::OnSize)
wxEND_EVENT_TABLE()

wxMessageTextCtrl::wxMessageTextCtrl(wxWindow* parent)
    : wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxPoint(0, 0), parent->GetClientSize(),
                 wxTE_READONLY | wxTE_MULTILINE | wxTE_RICH2 | wxHSCROLL | wxTE_DONTWRAP, wxDefaultValidator,
                 "text")
{
}

void wxMessageTextCtrl::OnClear(wxCommandEvent&)
{
    Simulation().ClearMessageLog();
    records.clear();
    SetValue(wxEmptyString);
}

void wxMessageTextCtrl::OnCopy(wxCommandEvent&)
{
    Copy();
}

void wxMessageTextCtrl::OnRightDown(wxMouseEvent& event)
{
    std::unique_ptr<wxMenu> menu(CreateMessagePopupMenu());
    // PopupMenu returns only once the menu is dismissed, so the menu outlives its use. The
    // commands arrive at this control because it is the window that shows the menu.
    PopupMenu(menu.get(), event.GetPosition());
}

// Messages "a" and "b" give two lines and then two empty ones; a nonzero dropped puts the notice
// after them. Without messages dropped is ignored.
std::string MessagePaneText(const std::vector<std::string>& messages, int dropped)
{
    if (messages.empty())
        return {};
    std::string text;
    for (const std::string& message : messages) {
        text += message;
        text += '\n';
    }
    if (dropped != 0)
        text += "\n***Too many messages for the buffer.";
    text += "\n\n";
    return text;
}

wxMessageView::wxMessageView(wxWindow* parent, const wxSize& size) : wxWindow(parent, wxID_ANY, wxDefaultPosition, size)
{
    text_ = new wxMessageTextCtrl(this);
    text_->Show();
}

void wxMessageView::OnNotify(const NotificationCode*)
{
    RebuildText();
}

void wxMessageView::RebuildText()
{
    SimulationLink& log = Simulation();
    if (log.MessageViewUpToDate())
        return;
    // Set before the texts are read, so if the flag is reset meanwhile, the next notification
    // rebuilds again.
    log.SetMessageViewUpToDate(true);
    text_->records = log.MessageTexts();
    std::string text = MessagePaneText(text_->records, log.MessagesDropped());
    text_->SetValue(wxString::From8BitData(text.c_str(), text.size()));
    text_->ShowPosition(text_->GetLastPosition());
}

void wxMessageView::OnSize(wxSizeEvent& event)
{
    // text_ is null until the constructor has made the control, and a size event may come earlier.
    if (text_)
        text_->SetSize(0, 0, event.GetSize().x, event.GetSize().y);
}

} // namespace tarvik
