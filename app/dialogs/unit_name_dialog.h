#pragma once
// Asks for the name of a new unit of one metric; OK only for a name that the
// metric does not hold yet.
#include <string>

#include <wx/dialog.h>

class wxButton;
class wxTextCtrl;

namespace tarvik {

class Metric;

class wxUnitNameDlg : public wxDialog {
public:
    explicit wxUnitNameDlg(wxWindow* parent);
    ~wxUnitNameDlg() override;

    wxButton* okButton = nullptr;
    wxTextCtrl* textControl = nullptr;
    Metric* metric = nullptr; // set by the caller before the dialog is shown; not owned
    std::string enteredName;

private:
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnTextChanged(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};

} // namespace tarvik
