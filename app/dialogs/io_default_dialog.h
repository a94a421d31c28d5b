#pragma once
// The IO default dialog: for a server kind that exists both live and as a
// dummy (simulated) connection, which of the two to connect, and whether the
// scan of the external database may be skipped.
#include <wx/dialog.h>

#include "dcs/interfaces.h"

class wxCheckBox;
class wxRadioButton;

namespace tarvik {

// True when `type` has a live and a dummy variant, which the user then picks
// between; `liveType` receives the live variant. False for an empty factory.
bool IsIOStructureChanged(Ptr<DCSIServerFactory> factory, int type, int* liveType);

class wxIODefaultDlg : public wxDialog {
public:
    wxIODefaultDlg(int type, wxWindow* parent, Ptr<DCSIServerFactory> factory);

    int ChosenType() const { return chosenType_; }
    bool SkipScan() const { return skipScan_; }

private:
    void ChooseLive();
    void ChooseDummy();
    void OnLive(wxCommandEvent& event);
    void OnDummy(wxCommandEvent& event);
    void OnSkipScan(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    Ptr<DCSIServerFactory> factory_;
    int liveType_ = 0, dummyType_ = 0, chosenType_ = 0;
    bool skipScan_ = true;
    wxRadioButton* liveOption_ = nullptr;
    wxRadioButton* dummyOption_ = nullptr;
    wxCheckBox* skipCheck_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};

} // namespace tarvik
