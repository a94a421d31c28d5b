/*
 * Lets the user edit which device drives which walk action. The dialog works on its own copy of
 * the mappings: double clicks, the New button and the Delete button change that copy, and the OK
 * button copies it into the device and saves it to the device's mapping file, if it has one. List
 * rows hold raw pointers into the copy, so a change that adds or removes entries has to be
 * followed by FillMappingLists before a row is used again. Controls that the form lacks are left
 * null and skipped.
 */
#include "world/editor/input_devices_dialog.h"

#include "core/base/user_notice.h"
#include "engine/gfx/input_device.h"
#include "engine/gfx/object_factory.h"
#include "world/editor/editor_host.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/xrc/xmlres.h>

namespace tarvik {

namespace {

// What a mapping's "Device" cell shows: the device's name, the device value
// of one that is not attached now, nothing for an entry without a device.
wxString DeviceLabel(const InputDevice* device, const InputMappingEntry& entry)
{
    if (entry.device.empty())
        return wxString();
    // Without a device to ask, the name is empty as well, so the stored value is shown with the
    // suffix.
    const std::string name = device ? device->DeviceNameOf(entry.device) : std::string();
    return wxString::FromUTF8(name.empty() ? entry.device + " (not attached)" : name);
}

// Loads the form into the dialog; without it (forms not loaded) a bare dialog stands in.
void LoadForm(wxDialog* dialog, wxWindow* parent, const char* form, const char* title)
{
    // The node is looked up first, so LoadDialog is tried just for a form that exists. The bare
    // dialog has none of the form's controls, which is why callers check what Find returns.
    wxXmlResource* forms = wxXmlResource::Get();
    if (!forms->GetResourceNode(form) || !forms->LoadDialog(dialog, parent, form))
        dialog->Create(parent, wxID_ANY, title);
}

template <class Control>
Control* Find(wxWindow* dialog, const char* name)
{
    return dynamic_cast<Control*>(dialog->FindWindow(XRCID(name)));
}

} // namespace

const std::map<int32_t, std::string>& WalkActionTable()
{
    static const std::map<int32_t, std::string> table = {
        {0, "Walk forward"}, {1, "Walk back"},  {2, "Strafe left"},          {3, "Strafe right"},
        {4, "Use item"},     {5, "Turn head horizontal"}, {6, "Turn head vertical"},
    };
    return table;
}

InputDevice* CurrentInputDevice()
{
    if (!TheObjectFactory || !TheObjectFactory->GetOwner())
        return nullptr;
    return TheObjectFactory->GetOwner()->GetInputDevice();
}

// ---------------------------------------------------------------- wxActionMapListCtrl

// Registered by hand so that the class goes by the name the form gives it,
// without the namespace that the registration macro would put in front.
wxObject* wxActionMapListCtrl::wxCreateObject()
{
    return new wxActionMapListCtrl;
}
// Constructing this object enters the class in wx's run-time class list under the given string,
// from where wxCreateObject can be called by name. The null pointer says there is no second base
// class.
wxClassInfo wxActionMapListCtrl::ms_classInfo(wxT("wxActionMapListCtrl"), wxCLASSINFO(wxListCtrl), nullptr,
                                              static_cast<int>(sizeof(wxActionMapListCtrl)),
                                              wxActionMapListCtrl::wxCreateObject);
wxClassInfo* wxActionMapListCtrl::GetClassInfo() const
{
    return &wxActionMapListCtrl::ms_classInfo;
}

wxBEGIN_EVENT_TABLE(wxActionMapListCtrl, wxListCtrl)
    EVT_LEFT_DCLICK(wxActionMapListCtrl::OnLeftDoubleClick)
wxEND_EVENT_TABLE()

int wxActionMapListCtrl::ColumnAt(int x) const
{
    // Adds up widths until the right edge reaches x. With widths 110, 165 and 101, x = 200 passes
    // 110 and stops at 275, giving column 1; x = 110 still gives 0. An x beyond 376 gives 3, one
    // past the last column.
    int column = 0;
    int right = 0;
    for (int c = 0; c < GetColumnCount(); ++c) {
        right += GetColumnWidth(c);
        if (right >= x)
            break;
        ++column;
    }
    return column;
}

void wxActionMapListCtrl::OnLeftDoubleClick(wxMouseEvent& event)
{
    event.Skip();
    int flags = 0;
    const long row = HitTest(event.GetPosition(), flags);
    if (row == wxNOT_FOUND || !(flags & (wxLIST_HITTEST_ONITEMICON | wxLIST_HITTEST_ONITEMLABEL |
                                         wxLIST_HITTEST_ONITEMSTATEICON)))
        return;
    if (owner_)
        owner_->OnMappingCellActivated(this, row, ColumnAt(event.GetPosition().x));
}

// ---------------------------------------------------------------- wxInputDevicesDialog

wxInputDevicesDialog::wxInputDevicesDialog(wxWindow* parent, InputDevice* device)
    : device(device), edited(device ? device->mappings : DefaultInputMappings())
{
    // The form comes first, because Find searches the controls it creates. Without a device, the
    // edited mappings start from the defaults.
    LoadForm(this, parent, "ID_EDITOR3D_INPUT_DEVICES_DIALOG", "Input devices");
    devices = Find<wxChoice>(this, "ID_EDITOR3D_INPUT_DEVICES_IDS_CHOICE");
    mappingList = Find<wxActionMapListCtrl>(this, "ID_EDITOR3D_INPUT_DEVICES_ACTION_MAPPING_LISTCTRL");
    alternativeList = Find<wxActionMapListCtrl>(this, "ID_EDITOR3D_INPUT_DEVICES_ALTERNATIVE_MAPPINGS_LISTCTRL");
    if (mappingList)
        mappingList->SetOwner(this);
    if (alternativeList)
        alternativeList->SetOwner(this);

    // Each entry carries its device value as client data, which the choice owns and deletes.
    if (devices && device)
        for (size_t i = 0; i < device->deviceNames.size(); ++i)
            devices->Append(wxString::FromUTF8(device->deviceNames[i]),
                            new wxStringClientData(wxString::FromUTF8(device->DeviceValue(i))));
    if (devices && devices->GetCount() > 0)
        devices->SetSelection(0);
    // The columns must exist before the fill, which writes to column 1 of its rows.
    if (mappingList) {
        mappingList->InsertColumn(0, "Action", wxLIST_FORMAT_LEFT, 110);
        mappingList->InsertColumn(1, "Device", wxLIST_FORMAT_LEFT, 165);
        mappingList->InsertColumn(2, "Key", wxLIST_FORMAT_LEFT, 101);
    }
    if (alternativeList) {
        alternativeList->InsertColumn(0, "Action", wxLIST_FORMAT_LEFT, 110);
        alternativeList->InsertColumn(1, "Device", wxLIST_FORMAT_LEFT, 120);
        alternativeList->InsertColumn(2, "Key", wxLIST_FORMAT_LEFT, 68);
    }
    FillMappingLists();

    Bind(wxEVT_BUTTON, &wxInputDevicesDialog::OnNew, this,
         XRCID("ID_EDITOR3D_INPUT_DEVICES_ALTERNATIVE_MAPPINGS_NEW_BUTTON"));
    Bind(wxEVT_BUTTON, &wxInputDevicesDialog::OnDelete, this,
         XRCID("ID_EDITOR3D_INPUT_DEVICES_ALTERNATIVE_MAPPINGS_DELETE_BUTTON"));
    Bind(wxEVT_BUTTON, &wxInputDevicesDialog::OnSave, this, XRCID("ID_EDITOR3D_INPUT_DEVICES_OK_BUTTON"));
}

void wxInputDevicesDialog::AddRow(wxListCtrl* list, long row, int32_t action, InputMappingEntry& entry)
{
    const auto& actions = WalkActionTable();
    const auto name = actions.find(action);
    // InsertItem returns the row's real index, used from here on. An action outside the table gets
    // a blank name.
    const long at = list->InsertItem(row, name == actions.end() ? wxString() : wxString(name->second));
    // The rows point into the mappings being edited, which stay put until the next fill.
    list->SetItemPtrData(at, reinterpret_cast<wxUIntPtr>(&entry));
    list->SetItem(at, 1, DeviceLabel(device, entry));
}

// Rebuilds both lists from the edited mappings, which also renews the row pointers and loses the
// selection. Alternative rows count on across actions: two entries for action 0 and one for action
// 2 fill rows 0, 1 and 2.
void wxInputDevicesDialog::FillMappingLists()
{
    if (mappingList) {
        mappingList->DeleteAllItems();
        long row = 0;
        for (auto& [action, entry] : edited.primary)
            AddRow(mappingList, row++, action, entry);
    }
    if (alternativeList) {
        alternativeList->DeleteAllItems();
        long row = 0;
        for (auto& [action, list] : edited.alternatives)
            for (InputMappingEntry& entry : list)
                AddRow(alternativeList, row++, action, entry);
    }
}

void wxInputDevicesDialog::OnMappingCellActivated(wxListCtrl* list, long row, int column)
{
    if (!list || row < 0 || row >= list->GetItemCount() || column != 1)
        return;
    auto* entry = reinterpret_cast<InputMappingEntry*>(list->GetItemData(row));
    if (!entry)
        return;
    wxInputDeviceSelectionDialog chooser(this, device);
    if (chooser.ShowModal() != wxID_OK)
        return;
    // The pointer leads into the edited mappings, so this changes them directly; the refill
    // updates the label.
    entry->device = chooser.ChosenDevice();
    FillMappingLists();
}

void wxInputDevicesDialog::OnNew(wxCommandEvent&)
{
    wxActionSelectionDialog chooser(this);
    if (chooser.ShowModal() != wxID_OK || chooser.ChosenAction() < 0)
        return;
    // The index operator creates the action's list if there is none. The push can move the list's
    // entries in memory, leaving old row pointers dangling until the refill below.
    edited.alternatives[chooser.ChosenAction()].push_back(InputMappingEntry{});
    FillMappingLists();
}

void wxInputDevicesDialog::OnDelete(wxCommandEvent&)
{
    if (!alternativeList)
        return;
    const long row = alternativeList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0)
        return;
    // The entry is found by address rather than by content, so of two equal entries the selected
    // one goes. The pointer is just compared, not followed.
    const auto* selected = reinterpret_cast<const InputMappingEntry*>(alternativeList->GetItemData(row));
    for (auto action = edited.alternatives.begin(); action != edited.alternatives.end(); ++action) {
        std::vector<InputMappingEntry>& list = action->second;
        for (auto entry = list.begin(); entry != list.end(); ++entry) {
            if (&*entry != selected)
                continue;
            list.erase(entry);
            // An action whose last alternative is gone leaves the map too. Both erasures
            // invalidate iterators of these loops, so the method returns at once.
            if (list.empty())
                edited.alternatives.erase(action);
            FillMappingLists();
            return;
        }
    }
}

void wxInputDevicesDialog::OnSave(wxCommandEvent&)
{
    if (device) {
        // The device takes the mappings before the save, so they stay in force if writing fails.
        // An empty file name skips both save and notice, and the dialog ends with OK in either
        // case.
        device->mappings = edited;
        std::string error;
        if (!device->mappingFile.empty() && !device->SaveMappings(&error))
            GetUserNotice().Show("The input mappings apply until the program ends, but they could not be kept in '" +
                                     device->mappingFile + "': " + error,
                                 "Tarvik");
    }
    EndModal(wxID_OK);
}

// ---------------------------------------------------------------- the two choosers

wxInputDeviceSelectionDialog::wxInputDeviceSelectionDialog(wxWindow* parent, InputDevice* device)
{
    LoadForm(this, parent, "ID_EDITOR3D_INPUT_DEVICE_SELECTION_DIALOG", "Input Device Selection");
    choice = Find<wxChoice>(this, "ID_EDITOR3D_INPUT_DEVICE_SELECTION_LISTCTRL");
    // Values are kept in step with the rows, so that the selected row indexes the chosen device's
    // value.
    if (choice && device) {
        for (size_t i = 0; i < device->deviceNames.size(); ++i) {
            choice->Append(wxString::FromUTF8(device->deviceNames[i]));
            values.push_back(device->DeviceValue(i));
        }
        if (!values.empty())
            choice->SetSelection(0);
    }
    Bind(wxEVT_BUTTON, &wxInputDeviceSelectionDialog::OnOk, this,
         XRCID("ID_EDITOR3D_INPUT_DEVICE_SELECTION_OK_BUTTON"));
}

void wxInputDeviceSelectionDialog::OnOk(wxCommandEvent&)
{
    const int row = choice ? choice->GetSelection() : wxNOT_FOUND;
    // Having nothing selected ends as a cancel, so the calling dialog leaves its mappings alone.
    if (row == wxNOT_FOUND || static_cast<size_t>(row) >= values.size()) {
        EndModal(wxID_CANCEL);
        return;
    }
    chosen = values[static_cast<size_t>(row)];
    EndModal(wxID_OK);
}

wxActionSelectionDialog::wxActionSelectionDialog(wxWindow* parent)
{
    LoadForm(this, parent, "ID_EDITOR3D_ACTION_SELECTION_DIALOG", "Action Selection");
    choice = Find<wxChoice>(this, "ID_EDITOR3D_ACTION_SELECTION_LISTCTRL");
    if (choice) {
        // The map yields ascending keys; the actions vector records the key of each row, so a row
        // number need not equal its action.
        for (const auto& [action, name] : WalkActionTable()) {
            choice->Append(name);
            actions.push_back(action);
        }
        choice->SetSelection(0);
    }
    Bind(wxEVT_BUTTON, &wxActionSelectionDialog::OnOk, this, XRCID("ID_EDITOR3D_ACTION_SELECTION_OK_BUTTON"));
}

void wxActionSelectionDialog::OnOk(wxCommandEvent&)
{
    const int row = choice ? choice->GetSelection() : wxNOT_FOUND;
    if (row == wxNOT_FOUND || static_cast<size_t>(row) >= actions.size()) {
        EndModal(wxID_CANCEL);
        return;
    }
    chosen = actions[static_cast<size_t>(row)];
    EndModal(wxID_OK);
}

// ---------------------------------------------------------------- the host's opener

void EditorHost::ShowInputDevicesDialog()
{
    InputDevice* device = CurrentInputDevice();
    if (!device)
        return;
    wxInputDevicesDialog dialog(EditorMainFrame(), device);
    dialog.ShowModal();
}

} // namespace tarvik
