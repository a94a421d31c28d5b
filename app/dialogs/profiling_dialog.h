#pragma once
// Where a running simulation spends its time: the total and average of each
// phase of the executive's pass and of each procedure of each item, and the
// number of passes to profile, which the user arms by closing the dialog.
#include <optional>
#include <string>

#include <wx/dialog.h>

class wxListCtrl;
class wxTextCtrl;

namespace tarvik {

// A whole text as a base-10 32-bit number; nothing for any other text,
// including one past the 32-bit range.
std::optional<int32_t> ParseWholeInt32(const std::string& text);

class ProfilingDialog : public wxDialog {
public:
    static constexpr int kMaxItemRows = 500;

    explicit ProfilingDialog(wxWindow* parent);

    // Fills the texts and both lists from the counters and the items' records.
    void RefreshLists();

    wxListCtrl* systemList = nullptr;
    wxListCtrl* itemList = nullptr;
    wxTextCtrl* targetText = nullptr;
    wxTextCtrl* currentText = nullptr;

private:
    void OnTargetText(wxCommandEvent& event);
    void OnCurrentText(wxCommandEvent& event);
    void OnClear(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    wxDECLARE_EVENT_TABLE();
};

} // namespace tarvik
