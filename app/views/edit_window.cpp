/*
 * Turns a finishing key or the loss of focus into a CommitEdit call on the parent element window,
 * and lets other keys through to the text control.
 */
#include "app/views/edit_window.h"

#include "app/views/display_element_window.h"

namespace tarvik {

wxBEGIN_EVENT_TABLE(wxEditWindow, wxTextCtrl)
    EVT_KEY_DOWN(wxEditWindow::OnKeyDown)
    EVT_KILL_FOCUS(wxEditWindow::OnKillFocus)
wxEND_EVENT_TABLE()

wxEditWindow::wxEditWindow(bool multiLine) : multiLine_(multiLine) {}

wxEditWindow::~wxEditWindow() = default;

bool wxEditWindow::IsFinishingKey(int keyCode) const
{
    if (keyCode == WXK_ESCAPE)
        return true;
    return !multiLine_ && (keyCode == WXK_RETURN || keyCode == WXK_NUMPAD_ENTER);
}

void wxEditWindow::OnKeyDown(wxKeyEvent& event)
{
    if (IsFinishingKey(event.GetKeyCode()))
        Finish();
    else
        event.Skip();
}

void wxEditWindow::OnKillFocus(wxFocusEvent& event)
{
    // The toolkit still needs the event to move the focus on.
    event.Skip();
    Finish();
}

void wxEditWindow::Finish()
{
    // Finish can run twice for one edit, since closing the box may also take its focus; CommitEdit
    // clears its box pointer first, so a second call does nothing.
    if (auto* element = dynamic_cast<wxDisplayNO*>(GetParent()))
        element->CommitEdit();
}

} // namespace tarvik
