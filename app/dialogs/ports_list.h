#pragma once
// The ports of one simulation object or library template as a report list:
// a right click offers "Add Port" and "Delete", activating a row modifies its
// port through the add-port dialog. Registered with wx RTTI so that a form can
// place it. Beside it the port-type dialog, which adds a type to the port-type
// table or changes the description of one.
#include <cstdint>
#include <string>

#include <wx/dialog.h>
#include <wx/listctrl.h>

class wxMenu;
class wxTextCtrl;

namespace tarvik {

class LibraryEntry;
class Port;
class SimObj;

class wxPortsList : public wxListCtrl {
public:
    wxPortsList() = default;

    // Shows the ports of `object`, or of `entry` without one; the object wins.
    void SetObject(SimObj* object, LibraryEntry* entry);
    // Adds a port (null) or modifies the given one.
    void EditPort(Port* port);
    // The right-click menu for a click at `position` (client coordinates); sets the popup row.
    wxMenu* BuildPopupMenu(const wxPoint& position);

    int32_t columnState = 1;
    int32_t popupRow = -1;
    LibraryEntry* libraryEntry = nullptr;
    SimObj* simObject = nullptr;

private:
    void OnRightDown(wxMouseEvent& event);
    void OnAddPort(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnItemActivated(wxListEvent& event);

    // Refills the rows from the stored object and template.
    void Refill() { SetObject(simObject, libraryEntry); }
    // Disconnects a port of the object; false, after telling the user, when it cannot be done.
    bool DisconnectForRemoval(Port* port);
    void RemoveFromTemplate(Port* port);

    wxDECLARE_DYNAMIC_CLASS(wxPortsList);
    wxDECLARE_EVENT_TABLE();
};

class wxPortTypeDlg : public wxDialog {
public:
    // `type` is the port type whose description is changed, or null for a new type.
    wxPortTypeDlg(wxWindow* parent, Port* type);

    wxTextCtrl* typeText = nullptr;
    wxTextCtrl* descriptionText = nullptr;
    Port* editedType = nullptr;
    std::string resultTypeName;

private:
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnInitDialog(wxInitDialogEvent& event);

    wxDECLARE_EVENT_TABLE();
};

} // namespace tarvik
