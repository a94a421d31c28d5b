#pragma once
// The IO options dialog: which kinds of DCS server (I/O systems) the
// simulation uses. It lists the server families the DCS library offers,
// checks those the run-time already holds, and gives the checked type codes.
#include <vector>

#include <wx/dialog.h>

#include "dcs/interfaces.h"

class wxCheckListBox;

namespace tarvik {

class wxIOOptionsDlg : public wxDialog {
public:
    wxIOOptionsDlg(wxWindow* parent, Ptr<DCSIServerFactory> factory);

    // The checked type codes in row order, after the dialog closed with OK.
    const std::vector<int>& SelectedTypes() const { return selectedTypes_; }
    wxCheckListBox* CheckList() const { return checkList_; }

private:
    void OnOk(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    Ptr<DCSIServerFactory> factory_;
    wxCheckListBox* checkList_ = nullptr;
    std::vector<int> rowTypes_;
    std::vector<int> selectedTypes_;

    wxDECLARE_EVENT_TABLE();
};

} // namespace tarvik
