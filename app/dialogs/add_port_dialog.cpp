/*
 * Lets the user name a port and choose its type and direction, for a new port or starting from an
 * existing one. The constructor fills the list from the port type table and leaves each type's
 * address in its row, which OnTypeSelected reads back to show the type's variables. The handlers
 * keep the OK button in step with the name and type texts. OnOk checks the entries and leaves them
 * in the result fields for the caller; the port itself is not changed here.
 */
#include "app/dialogs/add_port_dialog.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "app/dialogs/dialog_text.h"
#include "core/base/user_notice.h"
#include "simulation/objects/port.h"

namespace tarvik {

wxBEGIN_EVENT_TABLE(wxAddPortDlg, wxDialog)
    EVT_CLOSE(wxAddPortDlg::OnClose)
    EVT_BUTTON(XRCID("ID_ADDPORT_OK_BUTTON"), wxAddPortDlg::OnOk)
    EVT_BUTTON(wxID_CANCEL, wxAddPortDlg::OnCancel)
    EVT_LIST_ITEM_SELECTED(XRCID("ID_ADDPORT_PORT_LIST"), wxAddPortDlg::OnItemSelected)
    EVT_LIST_ITEM_DESELECTED(XRCID("ID_ADDPORT_PORT_LIST"), wxAddPortDlg::OnItemDeselected)
    EVT_TEXT(XRCID("ID_ADDPORT_NAME_TEXT"), wxAddPortDlg::OnNameChanged)
wxEND_EVENT_TABLE()

wxAddPortDlg::wxAddPortDlg(wxWindow* parent, Port* port) : editedPort(port)
{
    wxXmlResource::Get()->LoadDialog(this, parent, "ID_ADD_PORT_MAIN");
    portList = XRCCTRL(*this, "ID_ADDPORT_PORT_LIST", wxListCtrl);
    parameterList = XRCCTRL(*this, "ID_ADDPORT_PARAMETER_LIST", wxListCtrl);
    nameText = XRCCTRL(*this, "ID_ADDPORT_NAME_TEXT", wxTextCtrl);
    typeText = XRCCTRL(*this, "ID_ADDPORT_TYPE_TEXT", wxTextCtrl);
    bidirectionalRadio = XRCCTRL(*this, "ID_ADDPORT_BIDIRECTIONAL_RADIO", wxRadioButton);
    inputRadio = XRCCTRL(*this, "ID_ADDPORT_INPUT_RADIO", wxRadioButton);
    outputRadio = XRCCTRL(*this, "ID_ADDPORT_OUTPUT_RADIO", wxRadioButton);
    okButton = XRCCTRL(*this, "ID_ADDPORT_OK_BUTTON", wxButton);
    if (!portList || !parameterList || !nameText || !typeText || !bidirectionalRadio || !inputRadio ||
        !outputRadio || !okButton) {
        okButton = nullptr; // a form without its controls accepts nothing
        return;
    }
    typeText->Enable(false);
    portList->InsertColumn(0, "Port Type", wxLIST_FORMAT_LEFT, 115);
    portList->InsertColumn(1, "Description", wxLIST_FORMAT_LEFT, 200);
    parameterList->InsertColumn(0, wxEmptyString, wxLIST_FORMAT_LEFT, 120);

    PortTypeTable& table = GetPortTypeTable();
    long row = 0;
    for (const auto& type : table.types) {
        portList->InsertItem(row, From8Bit(type->name));
        // The row holds a bare pointer into the table, so the table's types must outlive the
        // dialog.
        portList->SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(type.get()));
        if (!type->description.empty())
            portList->SetItem(row, 1, From8Bit(type->description));
        ++row;
    }

    if (port) {
        // ChangeValue, unlike SetValue, sends no text event, so OnNameChanged does not run while
        // the form is being filled.
        nameText->ChangeValue(From8Bit(port->name));
        const wxString typeName = From8Bit(table.TypeName(port->typeId));
        typeText->ChangeValue(typeName);
        // A type the rows do not hold (the reserved plug, a type since removed)
        // stays shown in the type text with no row selected.
        for (long at = 0; at < portList->GetItemCount(); ++at) {
            if (portList->GetItemText(at).IsSameAs(typeName, false)) {
                portList->SetItemState(at, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
                portList->EnsureVisible(at);
                OnTypeSelected(at); // GTK may deliver the selection event later, or not at all
                break;
            }
        }
        (port->direction == 1 ? inputRadio : port->direction == 2 ? outputRadio : bidirectionalRadio)->SetValue(true);
    } else {
        bidirectionalRadio->SetValue(true);
    }
    EnableOk();
    nameText->SelectAll();
    nameText->SetFocus();
}

void wxAddPortDlg::EnableOk()
{
    // The type text counts, not a selected row, so a port whose type has no row can still be
    // renamed.
    okButton->Enable(!nameText->GetValue().empty() && !typeText->GetValue().empty());
}

// Runs directly and from selection events, perhaps twice for one row; emptying the list first
// keeps a repeat from doubling the variables. Row -1 stands for no selection.
void wxAddPortDlg::OnTypeSelected(long row)
{
    if (!okButton)
        return;
    parameterList->DeleteAllItems();
    const Port* type = row == -1 ? nullptr : reinterpret_cast<const Port*>(portList->GetItemData(row));
    if (!type) {
        typeText->ChangeValue(wxEmptyString);
        okButton->Enable(false);
        return;
    }
    typeText->ChangeValue(portList->GetItemText(row));
    okButton->Enable(!nameText->GetValue().empty());
    for (int at = 0; at < type->variables.Count(); ++at)
        parameterList->InsertItem(at, From8Bit(type->variables.At(at)->GetName()));
}

void wxAddPortDlg::OnItemSelected(wxListEvent& event)
{
    OnTypeSelected(event.GetIndex());
}

void wxAddPortDlg::OnItemDeselected(wxListEvent&)
{
    // Empties the type text, so OK stays disabled until a row is selected again.
    OnTypeSelected(-1);
}

void wxAddPortDlg::OnNameChanged(wxCommandEvent&)
{
    if (okButton)
        EnableOk();
}

void wxAddPortDlg::OnOk(wxCommandEvent&)
{
    if (!okButton)
        return;
    // Written before the checks, so the caller may use the results only when the dialog ends with
    // wxID_OK.
    resultName = To8Bit(nameText->GetValue());
    resultTypeName = To8Bit(typeText->GetValue());
    // The same codes that the constructor reads: 1 input, 2 output, 0 bidirectional.
    resultDirection = inputRadio->GetValue() ? 1 : outputRadio->GetValue() ? 2 : 0;
    if (editedPort) {
        PortTypeTable& table = GetPortTypeTable();
        // An edit that changes nothing ends as a cancel, before any question about the connection.
        if (resultName == editedPort->name && resultDirection == editedPort->direction &&
            resultTypeName == table.TypeName(editedPort->typeId)) {
            EndModal(wxID_CANCEL);
            return;
        }
        // The reserved plug, or the port itself, does not count as another port. Answering no
        // gives up the whole edit; yes breaks nothing here and only lets the checks go on.
        const Port* other = editedPort->peer;
        if (other && other->typeId != kPortReservedPlug && other != editedPort &&
            !GetUserNotice().Ask("This port has a connection to another port.  For the modification to proceed "
                                 "the connection will be broken.  Do you wish to proceed?",
                                 "Tarvik")) {
            EndModal(wxID_CANCEL);
            return;
        }
    }
    // Port names obey the rule for type names. A refused entry leaves the dialog open for another
    // try.
    if (!PortTypeTable::IsValidTypeName(resultName)) {
        GetUserNotice().Show("You did not enter a legal port name.", "Tarvik");
        return;
    }
    if (resultTypeName.empty()) {
        GetUserNotice().Show("You did not select a port type.", "Tarvik");
        return;
    }
    EndModal(wxID_OK);
}

void wxAddPortDlg::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

void wxAddPortDlg::OnClose(wxCloseEvent& event)
{
    // A close that may be refused is refused, so the user leaves through a button; one that cannot
    // be vetoed counts as a cancel.
    if (event.CanVeto())
        event.Veto();
    else
        EndModal(wxID_CANCEL);
}

} // namespace tarvik
