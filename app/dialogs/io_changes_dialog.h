#pragma once
// The IO changes dialog: scans the external DCS database through a server,
// shows how the DCS's tags compare with the simulation's (new, lost,
// mismatched and matched elements), writes the differences to a text report
// and, on "&Update simulation", applies the scan to the simulation.
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "dcs/interfaces.h"
#include "simulation/runtime/executive.h"

class wxButton;
class wxCheckBox;
class wxListCtrl;
class wxStaticText;

namespace tarvik {

// The report's text: the lost entries, then the changed ones, each section
// with its header line, one full line per element and a continuation line per
// further connection of the same element. An empty list of tags gives the
// section's "no ... tags" line instead.
std::string TagChangesReport(const std::vector<TagConnection>& lost, bool noLostTags,
                             const std::vector<TagConnection>& changed, bool noChangedTags);

// One entry per connection of each listed tag's parameters to the simulation,
// or one "no existing connections" entry for a tag that reaches nothing.
std::vector<TagConnection> ConnectionEntries(SimulationExecutive& executive, DCSIServer& server,
                                             const std::vector<std::string>& tags);

// Asks where the report goes; empty when the user chose nothing. The shell's
// file dialog unless replaced (tests answer it).
using ReportPathChooser = std::string (*)(wxWindow* parent);
ReportPathChooser SetReportPathChooser(ReportPathChooser chooser);

class wxIOChangesDetectedDlg : public wxDialog {
public:
    wxIOChangesDetectedDlg(SimulationExecutive* owner, Ptr<DCSIServer> server, wxWindow* parent);

    bool ScanFailed() const { return scanFailed_; }
    const std::vector<TagConnection>& LostEntries() const { return lostEntries_; }
    const std::vector<TagConnection>& ChangedEntries() const { return changedEntries_; }

private:
    void Scan();
    void Fill();
    void FillList(wxListCtrl* list, const std::vector<TagConnection>& entries);
    void Judge();
    void OnPrint(wxCommandEvent& event);
    void OnUpdate(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    Ptr<DCSIServer> server_;
    SimulationExecutive* owner_;
    bool scanFailed_ = false;
    std::vector<TagConnection> lostEntries_;
    std::vector<TagConnection> changedEntries_;

    wxStaticText* newCount_ = nullptr;
    wxStaticText* lostCount_ = nullptr;
    wxStaticText* mismatchedCount_ = nullptr;
    wxStaticText* matchedCount_ = nullptr;
    wxListCtrl* newList_ = nullptr;
    wxListCtrl* lostList_ = nullptr;
    wxListCtrl* mismatchedList_ = nullptr;
    wxCheckBox* removeCheck_ = nullptr;
    wxButton* printButton_ = nullptr;
    wxButton* updateButton_ = nullptr;
    wxWindow* exitButton_ = nullptr;
    wxStaticText* message_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};

} // namespace tarvik
