/*
 * Lets the user edit the burst options of g_UserOptions in a modal form. The constructor copies
 * the stored options into the controls, and OnRun alone copies them back, so leaving by Cancel
 * changes nothing. The three control pointers are either all set or all null, which is why OnRun
 * tests just one before using them.
 */
#include "app/dialogs/run_burst_dialog.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "app/user_options.h"

namespace tarvik {

int32_t BurstLengthFromText(const std::string& text)
{
    // strtoll saturates at the 64-bit range; the rest is held here.
    errno = 0;
    // "12abc" reads as 12, an empty text as 0 and so becomes 1, and "5000000000" fits 64 bits but
    // is held to 2147483647 below.
    const long long read = std::strtoll(text.c_str(), nullptr, 10);
    if (read < 1)
        return 1;
    if (read > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(read);
}

wxBEGIN_EVENT_TABLE(RunBurstDialog, wxDialog)
    EVT_BUTTON(XRCID("ID_RUN_BURST_OK_BUTTON"), RunBurstDialog::OnRun)
    EVT_BUTTON(wxID_CANCEL, RunBurstDialog::OnCancel)
    EVT_CLOSE(RunBurstDialog::OnClose)
wxEND_EVENT_TABLE()

RunBurstDialog::RunBurstDialog(wxWindow* parent)
{
    // The base was default-constructed, so the window and its controls exist only from this call
    // on.
    wxXmlResource::Get()->LoadDialog(this, parent, "ID_RUN_BURST_DIALOG");
    // The form's sizers would fit the dialog to its texts; it keeps its own size.
    SetSize(wxSize(315, 250));
    iterationsText = XRCCTRL(*this, "ID_RUNBURST_ITERATIONS_TEXT", wxTextCtrl);
    audibleCheck = XRCCTRL(*this, "ID_RUNBURST_AUDIBLE_CHECK", wxCheckBox);
    runForeverCheck = XRCCTRL(*this, "ID_RUNBURST_RUNFOREVER_CHECK", wxCheckBox);
    if (!iterationsText || !audibleCheck || !runForeverCheck) {
        iterationsText = nullptr;
        audibleCheck = runForeverCheck = nullptr;
        return;
    }
    audibleCheck->SetValue(g_UserOptions.IsFlagSet(kSoundAfterBurst));
    runForeverCheck->SetValue(g_UserOptions.IsFlagSet(kRunOnAfterBurst));
    iterationsText->ChangeValue(wxString::Format("%d", g_UserOptions.GetIntervalBurst()));
    iterationsText->SelectAll();
    iterationsText->SetFocus();
}

void RunBurstDialog::OnRun(wxCommandEvent&)
{
    if (iterationsText) {
        g_UserOptions.SetIntervalBurst(BurstLengthFromText(iterationsText->GetValue().ToStdString()));
        g_UserOptions.SetFlag(kSoundAfterBurst, audibleCheck->GetValue());
        g_UserOptions.SetFlag(kRunOnAfterBurst, runForeverCheck->GetValue());
    }
    EndModal(wxID_OK);
}

void RunBurstDialog::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

void RunBurstDialog::OnClose(wxCloseEvent& event)
{
    // A close that can be refused is refused, which leaves the buttons as the way out; a forced
    // one must still end the modal loop.
    if (event.CanVeto())
        event.Veto();
    else
        EndModal(wxID_CANCEL);
}

} // namespace tarvik
