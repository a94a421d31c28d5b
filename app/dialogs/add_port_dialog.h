#pragma once
// A port's name, type (one of the port-type table's) and direction, for a new
// port or for one being modified. The dialog only collects and checks the
// choice; its caller applies it.
#include <cstdint>
#include <string>

#include <wx/dialog.h>

class wxButton;
class wxListCtrl;
class wxListEvent;
class wxRadioButton;
class wxTextCtrl;

namespace tarvik {

class Port;

class wxAddPortDlg : public wxDialog {
public:
    // `port` is the port being modified, or null for a new one.
    wxAddPortDlg(wxWindow* parent, Port* port);

    // Named apart from wxWindow::GetName, which it would otherwise override.
    std::string GetPortName() const { return resultName; }
    std::string GetTypeName() const { return resultTypeName; }

    wxListCtrl* portList = nullptr;
    wxListCtrl* parameterList = nullptr;
    wxTextCtrl* nameText = nullptr;
    wxTextCtrl* typeText = nullptr;
    wxRadioButton* bidirectionalRadio = nullptr;
    wxRadioButton* inputRadio = nullptr;
    wxRadioButton* outputRadio = nullptr;
    wxButton* okButton = nullptr;
    Port* editedPort = nullptr;
    std::string resultName;
    std::string resultTypeName;
    int32_t resultDirection = 0; // 0 bi-directional, 1 input, 2 output

private:
    void OnClose(wxCloseEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnItemSelected(wxListEvent& event);
    void OnItemDeselected(wxListEvent& event);
    void OnNameChanged(wxCommandEvent& event);

    void OnTypeSelected(long row);
    void EnableOk();

    wxDECLARE_EVENT_TABLE();
};

} // namespace tarvik
