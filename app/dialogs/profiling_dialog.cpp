/*
 * Shows the run times gathered by the simulation executive and sets how many steps are to be
 * profiled. RefreshLists reads the executive's phase totals and procedure statistics, works out
 * averages and fills both lists. Typing in the two number fields changes the executive's step
 * counters at once, and Clear zeroes counters and measurements together. The profiling switch
 * itself is set from those counters when the dialog is left through its Cancel button.
 */
#include "app/dialogs/profiling_dialog.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "core/base/float_to_int.h"
#include "core/base/number_text.h"
#include "language/procedures/procedure_kinds.h"
#include "simulation/objects/simobj_base.h"
#include "simulation/runtime/executive.h"

namespace tarvik {

namespace {

// The phases in the order the list shows them before it is sorted.
struct PhaseRow {
    // Also the index of the phase's totals in the executive's profile array.
    ProfilePhase phase;
    const char* name;
};
// This order decides between phases with equal sort keys, so moving a row can change the displayed
// order.
constexpr PhaseRow kPhaseRows[] = {
    {kProfilePreSimulate, "PreSimulate"},   {kProfileUserEntries, "ProcessUserEntries"},
    {kProfileInitialPull, "SimIOs InitialPull"}, {kProfileRunCommit, "SimIO Run Commit"},
    {kProfileDiscrete, "Discrete"},         {kProfileLoop, "Simulation Loop"},
    {kProfilePostSimulate, "PostSimulate"}, {kProfileBalance, "Balance"},
    {kProfileSimulate, "Simulate"},         {kProfileEndOfPass, "End of Pass"},
};

// What "%f" shows, in the "C" form whatever LC_NUMERIC the toolkit took from the desktop.
wxString FixedFormat(double value)
{
    return FixedText(value);
}

wxString Format(int32_t value)
{
    return wxString::Format("%d", value);
}

void SetRow(wxListCtrl* list, long row, const wxString& average, const wxString& count)
{
    list->SetItem(row, 0, average);
    list->SetItem(row, 1, count);
}

} // namespace

// Accepts the text only if all of it is one decimal number that fits. "12" and "-5" pass; an empty
// text, "12a", " 12", "+5" and "3000000000" give no value. An empty optional is thus distinct from
// a typed 0.
std::optional<int32_t> ParseWholeInt32(const std::string& text)
{
    int32_t value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value, 10);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

wxBEGIN_EVENT_TABLE(ProfilingDialog, wxDialog)
    EVT_TEXT(XRCID("ID_PROFILING_TARGET_TEXT"), ProfilingDialog::OnTargetText)
    EVT_TEXT(XRCID("ID_PROFILING_CURRENT_TEXT"), ProfilingDialog::OnCurrentText)
    EVT_BUTTON(XRCID("ID_PROFILING_CLEAR_BUTTON"), ProfilingDialog::OnClear)
    EVT_BUTTON(wxID_CANCEL, ProfilingDialog::OnCancel)
    EVT_CLOSE(ProfilingDialog::OnClose)
wxEND_EVENT_TABLE()

ProfilingDialog::ProfilingDialog(wxWindow* parent)
{
    wxXmlResource::Get()->LoadDialog(this, parent, "ID_PROFILING_DIALOG");
    // The form's sizers would fit the dialog to its texts; it keeps its own size.
    SetSize(wxSize(500, 400));
    systemList = XRCCTRL(*this, "ID_PROFILING_SYSTEM_LIST", wxListCtrl);
    itemList = XRCCTRL(*this, "ID_PROFILING_ITEM_LIST", wxListCtrl);
    targetText = XRCCTRL(*this, "ID_PROFILING_TARGET_TEXT", wxTextCtrl);
    currentText = XRCCTRL(*this, "ID_PROFILING_CURRENT_TEXT", wxTextCtrl);
    // One missing control clears all four pointers, so testing systemList alone is enough in
    // RefreshLists.
    if (!systemList || !itemList || !targetText || !currentText) {
        systemList = itemList = nullptr;
        targetText = currentText = nullptr;
        return;
    }
    systemList->AppendColumn("Average", wxLIST_FORMAT_LEFT, 60);
    systemList->AppendColumn("Count", wxLIST_FORMAT_LEFT, 50);
    systemList->AppendColumn("Value", wxLIST_FORMAT_LEFT, 400);
    itemList->AppendColumn("Average", wxLIST_FORMAT_LEFT, 60);
    itemList->AppendColumn("Count", wxLIST_FORMAT_LEFT, 50);
    itemList->AppendColumn("Source", wxLIST_FORMAT_LEFT, 100);
    itemList->AppendColumn("Item", wxLIST_FORMAT_LEFT, 400);
    RefreshLists();
}

void ProfilingDialog::RefreshLists()
{
    if (!systemList)
        return;
    SimulationExecutive& executive = GetSimulationExecutive();
    // ChangeValue sends no text event, so showing the counters doesn't run the handlers that write
    // them back to the executive.
    targetText->ChangeValue(Format(executive.profileStepsRequested));
    currentText->ChangeValue(Format(executive.profileStepsDone));

    // One line of the phase list: `key` serves only for sorting, and the displayed average is
    // worked out again from `profile`.
    struct Phase {
        int32_t key;
        const PhaseProfile* profile;
        const char* name;
    };
    std::vector<Phase> phases;
    for (const PhaseRow& row : kPhaseRows) {
        const PhaseProfile& profile = executive.profile[static_cast<std::size_t>(row.phase)];
        // A phase that has not run has count 0 and gets the average 0 instead of a division by
        // zero.
        const double average = profile.count == 0 ? 0.0 : static_cast<double>(profile.milliseconds) / profile.count;
        // Whole milliseconds decide the order. 7 ms in 3 runs average 2.33 and get key 2, the same
        // as an average of 2.9, so those two stay in the order of the phase table.
        phases.push_back({TruncateToInt32(average), &profile, row.name});
    }
    // Largest first; equal keys keep the phase order.
    std::stable_sort(phases.begin(), phases.end(), [](const Phase& a, const Phase& b) { return a.key > b.key; });
    systemList->DeleteAllItems();
    for (const Phase& phase : phases) {
        const long row = systemList->InsertItem(systemList->GetItemCount(), wxEmptyString);
        const PhaseProfile& profile = *phase.profile;
        if (profile.count == 0)
            SetRow(systemList, row, "0", "0");
        else
            SetRow(systemList, row, FixedFormat(static_cast<double>(static_cast<float>(profile.milliseconds) /
                                                                         static_cast<float>(profile.count))),
                   Format(profile.count));
        systemList->SetItem(row, 2, phase.name);
    }
    // Averages show whole; the last column takes the rest of the width.
    systemList->SetColumnWidth(0, wxLIST_AUTOSIZE_USEHEADER);
    systemList->SetColumnWidth(2, wxLIST_AUTOSIZE_USEHEADER);

    // Pairs an average with a pointer into `statistics`, so sorting moves small records only. That
    // vector must not grow or go away while the records are in use.
    struct Record {
        double average;
        const ProcedureStatistic* statistic;
    };
    std::vector<ProcedureStatistic> statistics;
    executive.system.CollectAllStatistics(statistics);
    std::vector<Record> records;
    records.reserve(statistics.size());
    for (const ProcedureStatistic& statistic : statistics) {
        // Seconds become milliseconds per run: 0.5 seconds over 4 runs give 125. An entry without
        // runs gets 0.
        const double average = statistic.runCount > 0 ? statistic.seconds * 1000.0 / statistic.runCount : 0.0;
        records.push_back({average, &statistic});
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b) { return a.average < b.average; });
    itemList->DeleteAllItems();
    // Caps the number of rows at kMaxItemRows; with fewer records than that, all of them are
    // shown.
    const std::size_t shown = std::min<std::size_t>(records.size(), kMaxItemRows);
    for (std::size_t i = 0; i < shown; ++i) {
        const ProcedureStatistic& statistic = *records[i].statistic;
        const long row = itemList->InsertItem(static_cast<long>(i), wxEmptyString);
        SetRow(itemList, row, FixedFormat(static_cast<double>(static_cast<float>(records[i].average))),
               Format(statistic.runCount));
        itemList->SetItem(row, 2, wxString::From8BitData(ProcedureKindName(statistic.kind).c_str()));
        // A statistic without an item still gets its row, with an empty name.
        const std::string name = statistic.item ? executive.system.GetItemFullName(statistic.item) : std::string();
        itemList->SetItem(row, 3, wxString::From8BitData(name.c_str()));
    }
    itemList->SetColumnWidth(0, wxLIST_AUTOSIZE_USEHEADER);
    itemList->SetColumnWidth(2, wxLIST_AUTOSIZE_USEHEADER);
    itemList->SetColumnWidth(3, wxLIST_AUTOSIZE_USEHEADER);
}

// Runs on every change of the text. While the entry is not a whole number, such as an empty field
// or a lone "-", the executive keeps its last value; a negative number is stored as 0.
void ProfilingDialog::OnTargetText(wxCommandEvent&)
{
    if (std::optional<int32_t> value = ParseWholeInt32(targetText->GetValue().ToStdString()))
        GetSimulationExecutive().profileStepsRequested = std::max(*value, 0);
}

void ProfilingDialog::OnCurrentText(wxCommandEvent&)
{
    if (std::optional<int32_t> value = ParseWholeInt32(currentText->GetValue().ToStdString()))
        GetSimulationExecutive().profileStepsDone = std::max(*value, 0);
}

// Resets both step counters, the phase totals and the procedure statistics, then refreshes so that
// fields and lists show the zeroes. The profiling switch is left as it is.
void ProfilingDialog::OnClear(wxCommandEvent&)
{
    SimulationExecutive& executive = GetSimulationExecutive();
    executive.profileStepsRequested = 0;
    executive.profileStepsDone = 0;
    for (PhaseProfile& phase : executive.profile) {
        phase.count = 0;
        phase.milliseconds = 0;
    }
    executive.system.ResetAllStatistics();
    RefreshLists();
}

// Leaves the dialog and decides whether profiling runs: it is on while fewer steps are done than
// requested. With 100 requested and 0 done it goes on; with 0 and 0, as after Clear, or with 100
// and 100 it goes off.
void ProfilingDialog::OnCancel(wxCommandEvent&)
{
    SimulationExecutive& executive = GetSimulationExecutive();
    // Negative counters are raised to 0 before the comparison, so -5 done against 0 requested
    // doesn't switch profiling on.
    executive.profileStepsRequested = std::max(executive.profileStepsRequested, 0);
    executive.profileStepsDone = std::max(executive.profileStepsDone, 0);
    executive.profiling = executive.profileStepsDone < executive.profileStepsRequested;
    EndModal(wxID_OK);
}

// A close request that can be refused is refused, and the dialog stays open. Only a forced close
// ends it here, with wxID_CANCEL and without touching the profiling switch.
void ProfilingDialog::OnClose(wxCloseEvent& event)
{
    if (event.CanVeto())
        event.Veto();
    else
        EndModal(wxID_CANCEL);
}

} // namespace tarvik
