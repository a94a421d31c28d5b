/*
 * Keeps the OK button in step with the typed name: each text change stores the name in enteredName
 * and looks it up among the units of metric. The caller sets metric between construction and
 * showing, and reads enteredName after wxID_OK.
 */
#include "app/dialogs/unit_name_dialog.h"

#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "app/dialogs/dialog_text.h"
#include "language/units/unit_converter.h"

namespace tarvik {

wxBEGIN_EVENT_TABLE(wxUnitNameDlg, wxDialog)
    EVT_BUTTON(XRCID("ID_NEW_UNIT_OK_BUTTON"), wxUnitNameDlg::OnOk)
    EVT_BUTTON(wxID_CANCEL, wxUnitNameDlg::OnCancel)
    EVT_CLOSE(wxUnitNameDlg::OnClose)
    EVT_TEXT(XRCID("ID_NEW_UNIT_ENTERED_TEXT"), wxUnitNameDlg::OnTextChanged)
wxEND_EVENT_TABLE()

wxUnitNameDlg::wxUnitNameDlg(wxWindow* parent)
{
    wxXmlResource::Get()->LoadDialog(this, parent, "ID_NEW_UNIT_DIALOG");
    okButton = XRCCTRL(*this, "ID_NEW_UNIT_OK_BUTTON", wxButton);
    textControl = XRCCTRL(*this, "ID_NEW_UNIT_ENTERED_TEXT", wxTextCtrl);
    if (!okButton || !textControl) {
        okButton = nullptr;
        textControl = nullptr;
        return;
    }
    // The button starts disabled, and OnTextChanged enables it once a usable name is typed.
    okButton->Enable(false);
    textControl->SetFocus();
}

wxUnitNameDlg::~wxUnitNameDlg() = default;

void wxUnitNameDlg::OnTextChanged(wxCommandEvent&)
{
    if (!textControl)
        return;
    enteredName = To8Bit(textControl->GetValue());
    // Until the caller has set metric there is nothing to look the name up in, so the button keeps
    // its state.
    if (!metric)
        return;
    okButton->Enable(!enteredName.empty() && !GetUnitConverter().FindUnit(metric->GetName(), enteredName));
}

void wxUnitNameDlg::OnOk(wxCommandEvent&)
{
    if (textControl && !textControl->GetValue().empty())
        EndModal(wxID_OK);
}

void wxUnitNameDlg::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

void wxUnitNameDlg::OnClose(wxCloseEvent&)
{
    // The close box counts as Cancel here, with no veto.
    EndModal(wxID_CANCEL);
}

} // namespace tarvik
