/*
 * Offers the live and the dummy variant of one server type and keeps chosenType_ in step with the
 * selected radio button. The constructor asks the factory for both codes, loads the form, then
 * takes the first choice from the live variant's availability. Later clicks go through ChooseLive
 * or ChooseDummy, and the caller reads ChosenType and SkipScan once the modal loop has ended.
 */
#include "app/dialogs/io_default_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/xrc/xmlres.h>

#include "core/base/user_notice.h"

namespace tarvik {

wxBEGIN_EVENT_TABLE(wxIODefaultDlg, wxDialog)
    EVT_RADIOBUTTON(XRCID("ID_IODEFAULT_OPTION_1_RADIO"), wxIODefaultDlg::OnLive)
    EVT_RADIOBUTTON(XRCID("ID_IODEFAULT_OPTION_2_RADIO"), wxIODefaultDlg::OnDummy)
    EVT_CHECKBOX(XRCID("ID_IODEFAULT_DATABASE_CHECK"), wxIODefaultDlg::OnSkipScan)
    EVT_BUTTON(XRCID("ID_IODEFAULT_OK_BUTTON"), wxIODefaultDlg::OnOk)
    EVT_CLOSE(wxIODefaultDlg::OnClose)
wxEND_EVENT_TABLE()

bool IsIOStructureChanged(Ptr<DCSIServerFactory> factory, int type, int* liveType)
{
    if (!factory)
        return false;
    const int live = factory->GetLiveType(type);
    // Written even when the result is false; with an empty factory it stays untouched.
    if (liveType)
        *liveType = live;
    // Two different codes mean there is a choice: live 3 and dummy 7 give true, 3 and 3 give
    // false.
    return factory->GetDummyType(type) != live;
}

wxIODefaultDlg::wxIODefaultDlg(int type, wxWindow* parent, Ptr<DCSIServerFactory> factory)
    : factory_(std::move(factory)), chosenType_(type)
{
    if (factory_) {
        liveType_ = factory_->GetLiveType(type);
        dummyType_ = factory_->GetDummyType(type);
    }
    wxXmlResource::Get()->LoadDialog(this, parent, "ID_IO_DEFAULT_MAIN");
    liveOption_ = XRCCTRL(*this, "ID_IODEFAULT_OPTION_1_RADIO", wxRadioButton);
    dummyOption_ = XRCCTRL(*this, "ID_IODEFAULT_OPTION_2_RADIO", wxRadioButton);
    skipCheck_ = XRCCTRL(*this, "ID_IODEFAULT_DATABASE_CHECK", wxCheckBox);
    if (!liveOption_ || !dummyOption_ || !skipCheck_)
        return; // the form is missing: the kind given stays chosen
    auto name = [this](int kind) {
        const char* text = factory_ ? factory_->GetConnectionName(kind) : nullptr;
        return wxString::From8BitData(text ? text : "");
    };
    liveOption_->SetLabel(name(liveType_));
    dummyOption_->SetLabel(name(dummyType_));

    // Only 1 leaves the live option open. 2 falls back to the dummy with a notice, and other
    // values, or no factory, do so silently.
    const int availability = factory_ ? factory_->GetLiveAvailability(liveType_) : 0;
    if (availability == 1) {
        ChooseLive();
    } else {
        if (availability == 2)
            GetUserNotice().Show("Another simulation is running and has reserved the live interface.", "Tarvik");
        ChooseDummy();
        liveOption_->Enable(false);
    }
    skipCheck_->SetValue(skipScan_);
}

void wxIODefaultDlg::OnLive(wxCommandEvent&)
{
    if (liveOption_)
        ChooseLive();
}

void wxIODefaultDlg::OnDummy(wxCommandEvent&)
{
    if (dummyOption_)
        ChooseDummy();
}

void wxIODefaultDlg::OnSkipScan(wxCommandEvent& event)
{
    skipScan_ = event.IsChecked();
}

void wxIODefaultDlg::OnOk(wxCommandEvent&)
{
    EndModal(wxID_OK);
}

void wxIODefaultDlg::OnClose(wxCloseEvent& event)
{
    // A close that may be refused is refused, so closing the window does not count as an answer.
    if (event.CanVeto())
        event.Veto();
    else
        EndModal(wxID_CANCEL);
}

void wxIODefaultDlg::ChooseLive()
{
    liveOption_->SetValue(true);
    dummyOption_->SetValue(false);
    chosenType_ = liveType_;
    skipCheck_->Enable(true);
}

void wxIODefaultDlg::ChooseDummy()
{
    liveOption_->SetValue(false);
    dummyOption_->SetValue(true);
    chosenType_ = dummyType_;
    // Only the box is greyed; skipScan_ keeps its value, so SkipScan can still return true for the
    // dummy.
    skipCheck_->Enable(false);
}

} // namespace tarvik
