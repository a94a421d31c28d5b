#pragma once
// The parameters of the selected port in a three-column list: the name, the
// value at the port and the value of the same-named parameter at its partner.
// A double click on a value edits it; on a name it expands an array into its
// elements or folds them back. The panel keeps the list sized to itself and
// follows the selected port.
#include <wx/listctrl.h>
#include <wx/window.h>

#include "app/tarvik_view.h"

namespace tarvik {

class NumObj;
class wxPortValuesPanel;

class wxPortValuesList : public wxListCtrl {
public:
    explicit wxPortValuesList(wxPortValuesPanel* panel);

    wxPortValuesPanel* panel;

private:
    void OnDoubleClick(wxMouseEvent& event);
    // Edits `value` under the prompt of the port that holds it; true when it changed.
    bool EditValue(NumObj* value, const class Port* holder);

    wxDECLARE_EVENT_TABLE();
};

class wxPortValuesPanel : public wxWindow, public wxTarvikView {
public:
    explicit wxPortValuesPanel(wxWindow* parent, wxWindowID id = wxID_ANY);

    using wxWindow::Refresh;
    // Expands or folds the row of `value` (when given), then rewrites every value column.
    void Refresh(NumObj* value);
    // One row per parameter of the selected port, in the order of its parameter list.
    void Fill();
    void OnNotify(const NotificationCode* code) override;

    wxPortValuesList* list = nullptr;
    bool hidden = false;

private:
    void OnSize(wxSizeEvent& event);

    wxDECLARE_EVENT_TABLE();
};

} // namespace tarvik
