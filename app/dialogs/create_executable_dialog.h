#pragma once
// The file name of an executable to be written and whether it loads and runs
// its simulation or only loads it. The program writes no executables, so no
// command opens this dialog.
#include <cstdint>
#include <string>

#include <wx/dialog.h>

class wxRadioButton;
class wxStaticText;

namespace tarvik {

class wxCreateExecutableDlg : public wxDialog {
public:
    wxCreateExecutableDlg(wxWindow* parent, const std::string& fileName, bool run);

    wxStaticText* fileNameLabel = nullptr;
    wxRadioButton* loadAndRunRadio = nullptr;
    wxRadioButton* loadOnlyRadio = nullptr;
    std::string fileName;
    uint8_t runFlag = 0;

private:
    void OnClose(wxCloseEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnLoadOnly(wxCommandEvent& event);
    void OnLoadAndRun(wxCommandEvent& event);
    void OnChangeFile(wxCommandEvent& event);
    void OnAutoStart(wxCommandEvent& event);
    void UpdateControls();

    wxDECLARE_EVENT_TABLE();
};

} // namespace tarvik
