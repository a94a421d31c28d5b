/*
 * Edits two flag words side by side, each as a column of check boxes with a preset choice above
 * the same bits. The constructor finds the controls of both columns and shows the incoming words.
 * From then on the boxes hold the state: a preset sets them, a click on one re-derives the preset,
 * and OnOk reads them back into the words. Missing controls are passed over throughout.
 */
#include "app/dialogs/io_flags_dialog.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/xrc/xmlres.h>

namespace tarvik {

namespace {

// The always, never and dirty bits of input and output: what the presets tell apart.
constexpr uint16_t kPresetMask = 0x3838;

// Runs parallel to kRowBits: entry n names the box that edits bit n of that table, so both must
// keep the same order and length. FindColumn builds identifiers from it, such as
// ID_IOFLAGS_IO_INPUT_ONCE_CHECK.
constexpr const char* kRowNames[] = {"INPUT_ONCE",   "INPUT_NORMAL",  "INPUT_ALWAYS",  "INPUT_NEVER",
                                     "INPUT_DIRTY",  "INPUT_ERROR",   "OUTPUT_ONCE",   "OUTPUT_NORMAL",
                                     "OUTPUT_ALWAYS", "OUTPUT_NEVER", "OUTPUT_DIRTY",  "OUTPUT_ERROR"};

} // namespace

const std::array<IOFlagsPreset, 6>& IOFlagsPresets()
{
    static const std::array<IOFlagsPreset, 6> presets = {{
        {"Always", 0x0808},
        {"Input always", 0x0008},
        {"Output always", 0x0800},
        {"Never", 0x1010},
        {"Dirty", 0x2020},
        {"Custom", 0x0000},
    }};
    return presets;
}

int IOFlagsPresetFor(uint16_t flags)
{
    const auto& presets = IOFlagsPresets();
    // Bits outside the mask do not affect the match: 0x080A masks to 0x0808 and gives index 0,
    // "Always".
    const uint16_t masked = flags & kPresetMask;
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].flags == masked)
            return static_cast<int>(i);
    // Reached when the masked word is not zero but fits no preset. 0x0010 alone, for example,
    // matches nothing above and ends at index 5, "Custom".
    for (size_t i = presets.size(); i-- > 0;)
        if (presets[i].flags == 0)
            return static_cast<int>(i);
    return 0;
}

wxBEGIN_EVENT_TABLE(wxIOFlagsDlg, wxDialog)
    EVT_CHOICE(XRCID("ID_IOFLAGS_IO_CHOICE"), wxIOFlagsDlg::OnPreset)
    EVT_CHOICE(XRCID("ID_IOFLAGS_SIMULATION_CHOICE"), wxIOFlagsDlg::OnPreset)
    EVT_CHECKBOX(wxID_ANY, wxIOFlagsDlg::OnCheck)
    EVT_BUTTON(XRCID("ID_IOFLAGS_OK_BUTTON"), wxIOFlagsDlg::OnOk)
    EVT_CLOSE(wxIOFlagsDlg::OnClose)
wxEND_EVENT_TABLE()

wxIOFlagsDlg::wxIOFlagsDlg(wxWindow* parent, uint16_t ioFlags, uint16_t simulationFlags)
    : ioFlags_(ioFlags), simulationFlags_(simulationFlags)
{
    wxXmlResource::Get()->LoadDialog(this, parent, "ID_IO_FLAGS_MAIN");
    columns_[0] = FindColumn("IO");
    columns_[1] = FindColumn("SIMULATION");
    ShowFlags(columns_[0], ioFlags);
    ShowFlags(columns_[1], simulationFlags);
}

wxIOFlagsDlg::Column wxIOFlagsDlg::FindColumn(const char* prefix)
{
    Column column;
    const wxString start = wxString("ID_IOFLAGS_") + prefix + "_";
    column.presets = XRCCTRL(*this, start + "CHOICE", wxChoice);
    if (column.presets)
        for (const IOFlagsPreset& preset : IOFlagsPresets())
            column.presets->Append(preset.name);
    for (size_t row = 0; row < kRowBits.size(); ++row)
        column.checks[row] = XRCCTRL(*this, start + kRowNames[row] + "_CHECK", wxCheckBox);
    return column;
}

void wxIOFlagsDlg::ShowFlags(Column& column, uint16_t flags)
{
    for (size_t row = 0; row < kRowBits.size(); ++row)
        if (column.checks[row])
            column.checks[row]->SetValue((flags & kRowBits[row]) != 0);
    if (column.presets)
        column.presets->SetSelection(IOFlagsPresetFor(flags));
}

uint16_t wxIOFlagsDlg::ReadFlags(const Column& column)
{
    uint16_t flags = 0;
    for (size_t row = 0; row < kRowBits.size(); ++row)
        if (column.checks[row] && column.checks[row]->GetValue())
            flags |= kRowBits[row];
    return flags;
}

void wxIOFlagsDlg::OnPreset(wxCommandEvent& event)
{
    for (Column& column : columns_) {
        if (!column.presets || column.presets->GetId() != event.GetId())
            continue;
        const int selected = column.presets->GetSelection();
        if (selected < 0 || selected >= static_cast<int>(IOFlagsPresets().size()))
            return;
        const uint16_t flags = IOFlagsPresets()[static_cast<size_t>(selected)].flags;
        // All twelve boxes are overwritten, including those the preset match ignores, so picking
        // "Custom" with its zero word clears the column. SetValue sends no check box event, so
        // OnCheck does not run in between.
        for (size_t row = 0; row < kRowBits.size(); ++row)
            if (column.checks[row])
                column.checks[row]->SetValue((flags & kRowBits[row]) != 0);
    }
}

// Bound to wxID_ANY, so it serves every check box of the form and finds the column by identifier.
void wxIOFlagsDlg::OnCheck(wxCommandEvent& event)
{
    for (Column& column : columns_)
        for (wxCheckBox* check : column.checks)
            if (check && check->GetId() == event.GetId() && column.presets)
                column.presets->SetSelection(IOFlagsPresetFor(ReadFlags(column)));
}

void wxIOFlagsDlg::OnOk(wxCommandEvent&)
{
    // The words are rebuilt from the boxes alone, so bits without a row are dropped: 0x8002 comes
    // back as 0x0002.
    ioFlags_ = ReadFlags(columns_[0]);
    simulationFlags_ = ReadFlags(columns_[1]);
    EndModal(wxID_OK);
}

void wxIOFlagsDlg::OnClose(wxCloseEvent& event)
{
    if (event.CanVeto())
        event.Veto();
    else
        EndModal(wxID_CANCEL);
}

} // namespace tarvik
