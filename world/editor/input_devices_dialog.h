#pragma once
// The input devices dialog, in which the user sees which device drives each
// walk action and changes it, with its two choosers: one of a device, one of
// an action. All three are modal and built from the editor's forms. The
// dialog works on a copy of the input device's mappings; "Save" puts the copy
// in place and keeps it in the user's settings folder, "Cancel" drops it.
#include "engine/gfx/input_mappings.h"

#include <wx/dialog.h>
#include <wx/listctrl.h>

#include <map>
#include <string>
#include <vector>

class wxChoice;
class wxMouseEvent;

namespace tarvik {

class InputDevice;
class wxInputDevicesDialog;

// The walk actions by identifier: "Walk forward" (0) to "Turn head vertical" (6).
const std::map<int32_t, std::string>& WalkActionTable();

// The graphics back end's input device; null without an engine or with a
// back end that reads no devices.
InputDevice* CurrentInputDevice();

// A list of mappings that tells its owner which cell was double-clicked.
// Registered with wx RTTI so that the form creates it as its lists' subclass.
class wxActionMapListCtrl : public wxListCtrl {
public:
    wxActionMapListCtrl() = default;
    ~wxActionMapListCtrl() override = default;

    void SetOwner(wxInputDevicesDialog* owner) { owner_ = owner; }
    // The column that holds x (in the list's own coordinates), counted as the
    // columns whose right edge lies left of it; the column count when past the last.
    int ColumnAt(int x) const;

private:
    void OnLeftDoubleClick(wxMouseEvent& event);

    wxInputDevicesDialog* owner_ = nullptr;

    wxDECLARE_DYNAMIC_CLASS(wxActionMapListCtrl);
    wxDECLARE_EVENT_TABLE();
};

class wxInputDevicesDialog : public wxDialog {
public:
    wxInputDevicesDialog(wxWindow* parent, InputDevice* device);

    // Refills both lists from the mappings being edited.
    void FillMappingLists();
    // A double click on a cell: the "Device" column (1) of a row opens the
    // device chooser, whose choice the row's entry takes.
    void OnMappingCellActivated(wxListCtrl* list, long row, int column);

    // The mappings as they stand in the dialog.
    const InputMappings& EditedMappings() const { return edited; }
    wxChoice* DeviceChoice() const { return devices; }
    wxActionMapListCtrl* MappingList() const { return mappingList; }
    wxActionMapListCtrl* AlternativeList() const { return alternativeList; }

private:
    void AddRow(wxListCtrl* list, long row, int32_t action, InputMappingEntry& entry);
    void OnNew(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);

    InputDevice* device;
    InputMappings edited;
    wxChoice* devices = nullptr;
    wxActionMapListCtrl* mappingList = nullptr;
    wxActionMapListCtrl* alternativeList = nullptr;
};

class wxInputDeviceSelectionDialog : public wxDialog {
public:
    wxInputDeviceSelectionDialog(wxWindow* parent, InputDevice* device);

    // The chosen device value; empty until Ok.
    const std::string& ChosenDevice() const { return chosen; }
    wxChoice* Choice() const { return choice; }

private:
    void OnOk(wxCommandEvent& event);

    wxChoice* choice = nullptr;
    std::vector<std::string> values; // by the choice's rows
    std::string chosen;
};

class wxActionSelectionDialog : public wxDialog {
public:
    explicit wxActionSelectionDialog(wxWindow* parent);

    // The chosen action; -1 until Ok.
    int32_t ChosenAction() const { return chosen; }
    wxChoice* Choice() const { return choice; }

private:
    void OnOk(wxCommandEvent& event);

    wxChoice* choice = nullptr;
    std::vector<int32_t> actions; // by the choice's rows
    int32_t chosen = -1;
};

} // namespace tarvik
