#pragma once
// The IO flags dialog: two 16-bit flag words with the meaning of the DCS
// library's item flags, one for the I/O system and one for the simulation,
// each edited through twelve check boxes and a choice of presets.
#include <array>
#include <cstdint>

#include <wx/dialog.h>

class wxCheckBox;
class wxChoice;

namespace tarvik {

// A named flag word offered by the presets choices.
struct IOFlagsPreset {
    const char* name;
    uint16_t flags;
};

// The presets in choice order; the zero word comes last and stands for any
// combination that no other preset gives.
const std::array<IOFlagsPreset, 6>& IOFlagsPresets();
// The preset shown for a flag word: the first whose word equals its always,
// never and dirty bits, else the last zero preset.
int IOFlagsPresetFor(uint16_t flags);

class wxIOFlagsDlg : public wxDialog {
public:
    // The mask of the check box of each row, top to bottom.
    static constexpr std::array<uint16_t, 12> kRowBits = {0x0002, 0x0004, 0x0008, 0x0010, 0x0020, 0x0040,
                                                          0x0200, 0x0400, 0x0800, 0x1000, 0x2000, 0x4000};

    wxIOFlagsDlg(wxWindow* parent, uint16_t ioFlags, uint16_t simulationFlags);

    // The two words after the dialog closed with OK.
    uint16_t IOFlags() const { return ioFlags_; }
    uint16_t SimulationFlags() const { return simulationFlags_; }

private:
    struct Column {
        wxChoice* presets = nullptr;
        std::array<wxCheckBox*, 12> checks{};
    };

    Column FindColumn(const char* prefix);
    static void ShowFlags(Column& column, uint16_t flags);
    static uint16_t ReadFlags(const Column& column);
    void OnPreset(wxCommandEvent& event);
    void OnCheck(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    std::array<Column, 2> columns_; // the I/O system, then the simulation
    uint16_t ioFlags_ = 0;
    uint16_t simulationFlags_ = 0;

    wxDECLARE_EVENT_TABLE();
};

} // namespace tarvik
