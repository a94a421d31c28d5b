#pragma once
// The general-purpose question for one line of text under two prompts. The
// answer is the text as typed, trimmed, and the number it begins with.
#include <optional>
#include <string>

#include <wx/dialog.h>

class wxButton;
class wxStaticText;
class wxTextCtrl;

namespace tarvik {

class wxGenericUserInputDlg : public wxDialog {
public:
    // Starts from a text; a maximum length of 0 or less sets no limit.
    wxGenericUserInputDlg(wxWindow* parent, const std::string& lowerPrompt, const std::string& initialText,
                          int32_t maxLength, const std::string& upperPrompt);
    // Starts from a number, shown as "%f" shows it.
    wxGenericUserInputDlg(wxWindow* parent, const std::string& lowerPrompt, float initialValue,
                          const std::string& upperPrompt);

    wxStaticText* upperPrompt = nullptr;
    wxStaticText* lowerPrompt = nullptr;
    wxTextCtrl* enteredText = nullptr;
    wxButton* okButton = nullptr;
    std::string resultText;
    float resultNumber = 0.0f;

private:
    void LoadForm(wxWindow* parent, const std::string& lowerText, const std::string& upperText);
    void SelectEntry();
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnTextChanged(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    wxDECLARE_EVENT_TABLE();
};

} // namespace tarvik
