/*
 * Lists the ports of an object or library template, edits them, and runs the dialog for port
 * types. SetObject stores the source and fills the rows, each with a plain pointer to its port;
 * the menu and row activation lead from there to EditPort and OnDelete. Changing a port means
 * creating a replacement, removing the old one and adding the new one. Since the object or
 * template owns the ports, the rows have to be refilled after a removal, before a stored pointer
 * is used again. The type dialog writes to the shared port-type table, from which SetObject takes
 * the type names.
 */
#include "app/dialogs/ports_list.h"

#include <algorithm>
#include <memory>

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "app/central_command.h"
#include "app/dialogs/add_port_dialog.h"
#include "app/dialogs/dialog_text.h"
#include "app/dialogs/selected_port.h"
#include "app/menus.h"
#include "app/notification_codes.h"
#include "core/base/user_notice.h"
#include "core/exception_code.h"
#include "libraries/library_entry.h"
#include "simulation/objects/port.h"
#include "simulation/objects/simobj.h"

namespace tarvik {

// Registered by hand so that the class goes by the name the form gives it,
// without the namespace that the registration macro would put in front.
wxObject* wxPortsList::wxCreateObject()
{
    return new wxPortsList;
}
// The text is the name by which a form finds the class, and the last argument is the function that
// makes an instance for it. Renaming the class in the form or here alone breaks that lookup.
wxClassInfo wxPortsList::ms_classInfo(wxT("wxPortsList"), wxCLASSINFO(wxListCtrl), nullptr,
                                      static_cast<int>(sizeof(wxPortsList)), wxPortsList::wxCreateObject);
wxClassInfo* wxPortsList::GetClassInfo() const
{
    return &wxPortsList::ms_classInfo;
}

wxBEGIN_EVENT_TABLE(wxPortsList, wxListCtrl)
    EVT_RIGHT_DOWN(wxPortsList::OnRightDown)
    EVT_MENU(kIdPortAdd, wxPortsList::OnAddPort)
    EVT_MENU(kIdPortDelete, wxPortsList::OnDelete)
    EVT_LIST_ITEM_ACTIVATED(wxID_ANY, wxPortsList::OnItemActivated)
wxEND_EVENT_TABLE()

namespace {

// 1 and 2 are the one-way directions; every other number shows as two-way.
const char* DirectionText(int32_t direction)
{
    return direction == 1 ? "<--" : direction == 2 ? "-->" : "<-->";
}

void Tell(const char* text)
{
    GetUserNotice().Show(text, "Tarvik");
}

} // namespace

void wxPortsList::SetObject(SimObj* object, LibraryEntry* entry)
{
    // The list is made by its default constructor, so the columns wait for the first call here.
    // The state goes from 1 to 2 then, and later refills don't insert them a second time.
    if (columnState < 2) {
        InsertColumn(0, "Name", wxLIST_FORMAT_LEFT, 100);
        InsertColumn(1, "Dir.", wxLIST_FORMAT_LEFT, 50);
        InsertColumn(2, "Type", wxLIST_FORMAT_LEFT, 100);
        columnState = 2;
    }
    simObject = object;
    libraryEntry = entry;
    // Having nothing to show disables the list, and so does a lock on either source. The rows of a
    // locked source are still filled in below.
    if ((!object && !entry) || (object && object->locked) || (entry && entry->locked))
        Enable(false);
    DeleteAllItems();
    const std::vector<std::unique_ptr<Port>>* ports =
        object ? &object->ports : entry ? &entry->portList.ports : nullptr;
    if (!ports)
        return;
    PortTypeTable& table = GetPortTypeTable();
    long row = 0;
    for (const auto& port : *ports) {
        InsertItem(row, From8Bit(port->name));
        SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(port.get()));
        // A type id that the table doesn't know still gets a row, with question marks for
        // direction and type, so the port can be seen and picked.
        if (const Port* type = table.FindTypeById(port->typeId)) {
            SetItem(row, 1, DirectionText(port->direction));
            SetItem(row, 2, From8Bit(type->name));
        } else {
            SetItem(row, 1, "????");
            SetItem(row, 2, "????");
        }
        ++row;
    }
}

// The caller owns the returned menu. The row is kept in popupRow because the later menu command
// carries no click position; a click beside the rows gives -1 and greys out Delete, while Add
// stays available.
wxMenu* wxPortsList::BuildPopupMenu(const wxPoint& position)
{
    int flags = 0;
    const long hit = HitTest(position, flags);
    popupRow = static_cast<int32_t>(hit);
    wxMenu* menu = CreatePortListPopupMenu();
    if (popupRow == -1 || !(flags & wxLIST_HITTEST_ONITEM))
        menu->Enable(kIdPortDelete, false);
    return menu;
}

void wxPortsList::OnRightDown(wxMouseEvent& event)
{
    // PopupMenu does not take the menu over, so it is freed here after the call returns.
    std::unique_ptr<wxMenu> menu(BuildPopupMenu(event.GetPosition()));
    PopupMenu(menu.get(), event.GetPosition());
}

void wxPortsList::OnAddPort(wxCommandEvent&)
{
    EditPort(nullptr);
}

void wxPortsList::OnItemActivated(wxListEvent& event)
{
    const long row = event.GetIndex();
    if (row < 0)
        return;
    if (auto* port = reinterpret_cast<Port*>(GetItemData(row)))
        EditPort(port);
}

// Turns a failed disconnect into a message and false, and the caller must then leave the port in
// place.
bool wxPortsList::DisconnectForRemoval(Port* port)
{
    try {
        g_CentralCommand.DisconnectPort(port);
    } catch (const ExceptionCode& failure) {
        GetUserNotice().Show(failure.text, "Tarvik");
        return false;
    }
    // Clears the selection, whichever port it was, so that it can't refer to the port about to be
    // removed.
    g_CentralCommand.SetSelectedPort(kNoSelectedPort);
    return true;
}

// Erasing destroys the port, because the vector holds it by unique_ptr. The argument is dangling
// after this call, and the refill drops the row that pointed to it.
void wxPortsList::RemoveFromTemplate(Port* port)
{
    auto& ports = libraryEntry->portList.ports;
    ports.erase(std::remove_if(ports.begin(), ports.end(), [port](const auto& held) { return held.get() == port; }),
                ports.end());
    Refill();
}

// Null adds a port. Otherwise the given port is replaced and must not be used after its removal.
void wxPortsList::EditPort(Port* port)
{
    if (!simObject && !libraryEntry) {
        Tell("SYSTEM ERROR: Configuration problem, operation canceled.");
        return;
    }
    wxAddPortDlg dialog(this, port);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // The replacement is created before anything is removed, so a failure here leaves the existing
    // port as it was.
    std::unique_ptr<Port> created =
        GetPortTypeTable().CreatePort(nullptr, dialog.GetTypeName(), dialog.resultDirection);
    if (!created) {
        if (port)
            Tell("Unknown problem, port not modified.");
        else
            GetUserNotice().Show("Problem creating port '" + dialog.GetPortName() + "'.", "Tarvik");
        return;
    }
    created->name = dialog.GetPortName();
    if (created->TemplateName().empty())
        created->SetTemplateName(created->name);

    // Look for a port that already has the chosen name, in the object if there is one, else in the
    // template.
    const Port* present = nullptr;
    if (simObject) {
        present = simObject->FindPort(created->name);
    } else {
        for (const auto& held : libraryEntry->portList.ports)
            if (held->name == created->name) {
                present = held.get();
                break;
            }
    }
    // A modified port may keep its own name, hence the comparison with `port`. Changing "In" to
    // "Out" while another port is called "Out" stops here, before the old port is touched.
    if (port && present && present != port) {
        Tell(present->typeId == created->typeId ? "This port name already exists."
                                                : "Another port with this name but a different type already exists.");
        return;
    }
    if (port) {
        if (simObject) {
            if (!DisconnectForRemoval(port))
                return; // the port stays as it was
            simObject->RemovePortByName(port->name);
            Refill();
        } else {
            RemoveFromTemplate(port);
        }
    }
    // An object builds its own port from name, type and direction, and `created` is freed on
    // return. A template takes `created` itself, at the end of its list, so a modified template
    // port moves there.
    if (simObject)
        simObject->AddPort(created->name, created->typeId, created->direction);
    else
        libraryEntry->portList.ports.push_back(std::move(created));
    Refill();
}

void wxPortsList::OnDelete(wxCommandEvent&)
{
    if (popupRow < 0) {
        Tell("Please select an item to delete.");
    } else if (auto* port = reinterpret_cast<Port*>(GetItemData(popupRow))) {
        // Copied from the row first, since the name is needed for the removal and the row goes
        // away with the refill.
        const std::string name = To8Bit(GetItemText(popupRow));
        if (GetUserNotice().Ask("Are you sure you want to delete port '" + name + "'?", "Tarvik")) {
            if (libraryEntry && !simObject) {
                RemoveFromTemplate(port);
            } else if (simObject && DisconnectForRemoval(port)) {
                simObject->RemovePortByName(name);
                // The rows must not keep pointing at the port just deleted.
                Refill();
                g_CentralCommand.Broadcast(kNotifyPortList);
            }
        }
    }
    // Forget the row in every case, so a further delete command without a new right click gets the
    // message above instead of hitting whichever port has moved to that row.
    popupRow = -1;
}

wxBEGIN_EVENT_TABLE(wxPortTypeDlg, wxDialog)
    EVT_BUTTON(XRCID("ID_PORTDIALOG_OK_BUTTON"), wxPortTypeDlg::OnOk)
    EVT_BUTTON(wxID_CANCEL, wxPortTypeDlg::OnCancel)
    EVT_CLOSE(wxPortTypeDlg::OnClose)
    EVT_INIT_DIALOG(wxPortTypeDlg::OnInitDialog)
wxEND_EVENT_TABLE()

wxPortTypeDlg::wxPortTypeDlg(wxWindow* parent, Port* type) : editedType(type)
{
    wxXmlResource::Get()->LoadDialog(this, parent, "ID_PORT_DIALOG_MAIN");
    typeText = XRCCTRL(*this, "ID_PORTDIALOG_TYPE_TEXT", wxTextCtrl);
    descriptionText = XRCCTRL(*this, "ID_PORTDIALOG_DESCRIPTION_TEXT", wxTextCtrl);
    // A null typeText marks a form without the needed controls, and OnOk then does nothing.
    if (!typeText || !descriptionText) {
        typeText = nullptr;
        return;
    }
    if (type) {
        // An existing type keeps its name; only its description is edited.
        typeText->ChangeValue(From8Bit(type->name));
        typeText->Enable(false);
        descriptionText->ChangeValue(From8Bit(type->description));
        descriptionText->SetFocus();
    } else {
        typeText->SetFocus();
    }
}

void wxPortTypeDlg::OnInitDialog(wxInitDialogEvent&)
{
    TransferDataToWindow();
    UpdateWindowUI(wxUPDATE_UI_RECURSE);
}

// A new type is checked, added and then handled like an existing one. Every refusal returns
// without ending the dialog, so the user can correct the entry.
void wxPortTypeDlg::OnOk(wxCommandEvent&)
{
    if (!typeText)
        return;
    wxString typed = typeText->GetValue();
    // Blanks at both ends are dropped before the checks, so "  Flow " is compared and stored as
    // "Flow" and an entry of blanks counts as empty.
    typed.Trim(false).Trim(true);
    resultTypeName = To8Bit(typed);
    if (!editedType) {
        PortTypeTable& table = GetPortTypeTable();
        if (resultTypeName.empty()) {
            Tell("You have not entered a port type.");
            return;
        }
        if (table.FindType(resultTypeName)) {
            Tell("This port type already exists.");
            return;
        }
        // AddType gives an id, which is looked up again to get the table's own entry for the
        // description below.
        editedType = table.FindTypeById(table.AddType(resultTypeName));
        if (!editedType) {
            Tell("An unknown error has occured while attempting to create this port type.");
            return;
        }
    }
    // Writes straight into the type's entry. This happens only on OK, so cancelling or closing
    // leaves the description unchanged.
    editedType->description = To8Bit(descriptionText->GetValue());
    EndModal(wxID_OK);
}

void wxPortTypeDlg::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

void wxPortTypeDlg::OnClose(wxCloseEvent&)
{
    EndModal(wxID_CANCEL);
}

} // namespace tarvik
