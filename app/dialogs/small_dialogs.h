#pragma once
// Three small modal dialogs: the about box, the choice of one entry of a
// drop-down list, and the yes / yes-to-all / no question about a template that
// a library already holds.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <wx/dialog.h>

class wxButton;
class wxChoice;

namespace tarvik {

class wxAboutDlg : public wxDialog {
public:
    explicit wxAboutDlg(wxWindow* parent);

private:
    void OnOk(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    wxDECLARE_EVENT_TABLE();
};

class wxComboComparisonDlg : public wxDialog {
public:
    // The entries to choose from, each with the data that OK returns for it;
    // `selected` is the entry chosen at the start (-1 for none, OK then disabled).
    wxComboComparisonDlg(wxWindow* parent, const std::vector<std::pair<std::string, void*>>& entries,
                         int selected = -1);

    wxChoice* choice = nullptr;
    wxButton* okButton = nullptr;
    void* result = nullptr;

private:
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnChoice(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};

class wxYesToAllDlg : public wxDialog {
public:
    wxYesToAllDlg(wxWindow* parent, const std::string& templateName, const std::string& oldDate,
                  const std::string& newDate);

    uint8_t noFlag = 0;       // 1 when the user answered No, 0 when the dialog was cancelled
    uint8_t yesToAllFlag = 0; // 1 for "Yes to all", 0 for "Yes"

private:
    void OnYes(wxCommandEvent& event);
    void OnYesToAll(wxCommandEvent& event);
    void OnNo(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    wxDECLARE_EVENT_TABLE();
};

} // namespace tarvik
