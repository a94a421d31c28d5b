#pragma once
// The options of a run burst: how many intervals to run as fast as possible,
// and what happens when the burst is over (a sound, a switch to run forever).
#include <string>

#include <wx/dialog.h>

class wxCheckBox;
class wxTextCtrl;

namespace tarvik {

// The burst length a text gives: its leading base-10 number as the C library
// reads one (blanks, a sign, digits), held to the 32-bit range; 1 for a text
// without digits and for a number below 1.
int32_t BurstLengthFromText(const std::string& text);

class RunBurstDialog : public wxDialog {
public:
    static constexpr uint32_t kSoundAfterBurst = 0x8000000;
    static constexpr uint32_t kRunOnAfterBurst = 0x10000000;

    explicit RunBurstDialog(wxWindow* parent);

    wxTextCtrl* iterationsText = nullptr;
    wxCheckBox* audibleCheck = nullptr;
    wxCheckBox* runForeverCheck = nullptr;

private:
    void OnRun(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    wxDECLARE_EVENT_TABLE();
};

} // namespace tarvik
