#pragma once
// The message pane of the main frame: the run-time's message log as read-only
// text, rebuilt on a notification only when the log changed.
#include <string>
#include <vector>

#include <wx/textctrl.h>
#include <wx/window.h>

#include "app/tarvik_view.h"

namespace tarvik {

class wxMessageTextCtrl : public wxTextCtrl {
public:
    explicit wxMessageTextCtrl(wxWindow* parent);
    // Copies of the texts shown, one per message, in display order.
    std::vector<std::string> records;

private:
    void OnClear(wxCommandEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnRightDown(wxMouseEvent& event);

    wxDECLARE_EVENT_TABLE();
};

// The text the pane shows for the given messages; empty without messages.
std::string MessagePaneText(const std::vector<std::string>& messages, int dropped);

class wxMessageView : public wxWindow, public wxTarvikView {
public:
    wxMessageView(wxWindow* parent, const wxSize& size);
    void OnNotify(const NotificationCode* code) override;
    // Rebuilds the text when the log changed since the last rebuild.
    void RebuildText();
    wxMessageTextCtrl* TextCtrl() const { return text_; }

private:
    void OnSize(wxSizeEvent& event);

    wxMessageTextCtrl* text_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};

} // namespace tarvik
