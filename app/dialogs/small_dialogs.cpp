/*
 * Runs three modal forms loaded from XRC resources, each reporting its answer through the modal
 * return code and, where that is too coarse, through public members that the caller reads
 * afterwards. The constructors fill the controls, and the button handlers store the answer before
 * they call EndModal. All three share one close rule, VetoOrCancel, so a close that can be vetoed
 * does not end them.
 */
#include "app/dialogs/small_dialogs.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "app/dialogs/dialog_text.h"

namespace tarvik {

namespace {

// The system's dialogs refuse a close that may be vetoed.
void VetoOrCancel(wxDialog& dialog, wxCloseEvent& event)
{
    // A forced close cannot be vetoed, so it ends the modal loop with the code of a cancel.
    if (event.CanVeto())
        event.Veto();
    else
        dialog.EndModal(wxID_CANCEL);
}

} // namespace

// The cancel id leads to OnOk, so leaving the about box by that button returns wxID_OK.
wxBEGIN_EVENT_TABLE(wxAboutDlg, wxDialog)
    EVT_BUTTON(wxID_CANCEL, wxAboutDlg::OnOk)
    EVT_CLOSE(wxAboutDlg::OnClose)
wxEND_EVENT_TABLE()

wxAboutDlg::wxAboutDlg(wxWindow* parent)
{
    wxXmlResource::Get()->LoadDialog(this, parent, "ID_ABOUT_MAIN");
}

void wxAboutDlg::OnOk(wxCommandEvent&)
{
    EndModal(wxID_OK);
}

void wxAboutDlg::OnClose(wxCloseEvent& event)
{
    VetoOrCancel(*this, event);
}

wxBEGIN_EVENT_TABLE(wxComboComparisonDlg, wxDialog)
    EVT_BUTTON(XRCID("ID_COMBO_COMPARISION_OK_BUTTON"), wxComboComparisonDlg::OnOk)
    EVT_BUTTON(wxID_CANCEL, wxComboComparisonDlg::OnCancel)
    EVT_CLOSE(wxComboComparisonDlg::OnClose)
    EVT_CHOICE(XRCID("ID_COMBO_COMPARISION_CHOICE"), wxComboComparisonDlg::OnChoice)
wxEND_EVENT_TABLE()

wxComboComparisonDlg::wxComboComparisonDlg(wxWindow* parent,
                                           const std::vector<std::pair<std::string, void*>>& entries,
                                           int selected)
{
    wxXmlResource::Get()->LoadDialog(this, parent, "ID_COMBO_COMPARISION_MAIN");
    choice = XRCCTRL(*this, "ID_COMBO_COMPARISION_CHOICE", wxChoice);
    okButton = XRCCTRL(*this, "ID_COMBO_COMPARISION_OK_BUTTON", wxButton);
    // A null choice marks an incomplete form even if the button was found, so the handlers test
    // choice before they touch okButton.
    if (!choice || !okButton) {
        choice = nullptr;
        return;
    }
    // The data pointers are stored as untyped client data, which the control does not own or
    // delete.
    for (const auto& [text, data] : entries)
        choice->Append(From8Bit(text), data);
    // With three entries 0 to 2 are accepted; -1 or 3 selects nothing here, and the button then
    // follows whatever selection the control has.
    if (selected >= 0 && static_cast<unsigned>(selected) < choice->GetCount())
        choice->SetSelection(selected);
    okButton->Enable(choice->GetSelection() >= 0);
}

void wxComboComparisonDlg::OnChoice(wxCommandEvent&)
{
    if (choice)
        okButton->Enable(choice->GetSelection() >= 0);
}

void wxComboComparisonDlg::OnOk(wxCommandEvent&)
{
    // Without a selection result stays null, also when the dialog ends with wxID_OK.
    if (choice && choice->GetSelection() >= 0)
        result = choice->GetClientData(static_cast<unsigned>(choice->GetSelection()));
    EndModal(wxID_OK);
}

void wxComboComparisonDlg::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

void wxComboComparisonDlg::OnClose(wxCloseEvent& event)
{
    VetoOrCancel(*this, event);
}

wxBEGIN_EVENT_TABLE(wxYesToAllDlg, wxDialog)
    EVT_BUTTON(XRCID("ID_YESTOALL_YES_BUTTON"), wxYesToAllDlg::OnYes)
    EVT_BUTTON(XRCID("ID_YESTOALL_YESTOALL_BUTTON"), wxYesToAllDlg::OnYesToAll)
    EVT_BUTTON(XRCID("ID_YESTOALL_NO_BUTTON"), wxYesToAllDlg::OnNo)
    EVT_BUTTON(wxID_CANCEL, wxYesToAllDlg::OnCancel)
    EVT_CLOSE(wxYesToAllDlg::OnClose)
wxEND_EVENT_TABLE()

wxYesToAllDlg::wxYesToAllDlg(wxWindow* parent, const std::string& templateName, const std::string& oldDate,
                             const std::string& newDate)
{
    wxXmlResource::Get()->LoadDialog(this, parent, "ID_YES_TO_ALL_MAIN");
    const std::pair<const char*, const std::string*> texts[] = {
        {"ID_YESTOALL_NAME_STATIC", &templateName},
        {"ID_YESTOALL_OLD_DATE_STATIC", &oldDate},
        {"ID_YESTOALL_NEW_DATE_STATIC", &newDate},
    };
    // A label missing from the form is skipped and the others are still filled.
    for (const auto& [name, text] : texts)
        if (auto* label = XRCCTRL(*this, name, wxStaticText))
            label->SetLabel(From8Bit(*text));
}

void wxYesToAllDlg::OnYes(wxCommandEvent&)
{
    // Yes and yes-to-all both return wxID_OK, so the caller needs this flag to tell them apart.
    yesToAllFlag = 0;
    EndModal(wxID_OK);
}

void wxYesToAllDlg::OnYesToAll(wxCommandEvent&)
{
    yesToAllFlag = 1;
    EndModal(wxID_OK);
}

void wxYesToAllDlg::OnNo(wxCommandEvent&)
{
    // No shares wxID_CANCEL with a real cancel; noFlag is the difference. A forced close leaves it
    // at its initial 0 and so counts as a cancel.
    noFlag = 1;
    EndModal(wxID_CANCEL);
}

void wxYesToAllDlg::OnCancel(wxCommandEvent&)
{
    noFlag = 0;
    EndModal(wxID_CANCEL);
}

void wxYesToAllDlg::OnClose(wxCloseEvent& event)
{
    VetoOrCancel(*this, event);
}

} // namespace tarvik
