/*
 * Shows the selected port's parameters beside those of its partner port and lets a double click
 * edit either side. Fill builds one row per parameter and stores a plain pointer to the value in
 * the row's item data; Refresh then writes the value columns and, when given a value, first
 * expands or folds that row. A double click leads through hit test and column search to Refresh or
 * EditValue. Notifications enter at OnNotify and end in the same two methods. The rows own
 * nothing, so stored pointers are compared with the port's current parameters before their values
 * are used.
 */
#include "app/dialogs/port_values_list.h"

#include <string>

#include "app/dialogs/dialog_text.h"
#include "app/dialogs/selected_port.h"
#include "app/dialogs/user_input_dialog.h"
#include "core/base/number_text.h"
#include "language/values/numobj.h"
#include "language/values/numobj_list.h"
#include "simulation/objects/port.h"
#include "simulation/objects/simobj.h"

namespace tarvik {

namespace {

// Accepts null, so the result of a Find can be passed in directly.
bool IsArray(const NumObj* value)
{
    return value && value->Kind() == KindVector;
}

wxString ValueText(const NumObj* value)
{
    if (value->Kind() == KindString)
        return From8Bit(value->GetString());
    return FixedText(value->GetDouble());
}

// Gives for example "gain[2]" for index 2 of "gain". Refresh recognises element rows by this
// bracket and cuts the array name off in front of it, so the two must change together.
wxString ElementName(const NumObj* array, int index)
{
    return From8Bit(array->GetName()) + "[" + std::to_string(index) + "]";
}

// The item data was set by Fill or Refresh and may outlive the value it points to. Check it with
// Contains on the current port before reading through it.
NumObj* RowValue(const wxListCtrl& list, long row)
{
    return reinterpret_cast<NumObj*>(list.GetItemData(row));
}

// The value of the same name at the partner port: for an array element, the
// element of the same index in the partner's array of the same name.
NumObj* PartnerValue(const Port& port, const NumObj* value)
{
    if (!port.peer)
        return nullptr;
    const NumObjList& own = port.variables;
    const NumObjList& other = port.peer->variables;
    // An element is recognised by its address, not by its name. If `value` is element 2 of the
    // port's "gain", the result is element 2 of the partner's "gain".
    for (int at = 0; at < own.Count(); ++at) {
        const NumObj* array = own.At(at);
        if (!IsArray(array))
            continue;
        for (int index = 0; index < array->GetElementCount(); ++index) {
            if (array->GetElement(index) != value)
                continue;
            const NumObj* partner = other.Find(array->GetName());
            // Null when the partner has no such parameter, when its parameter is not an array, or
            // when its array is too short: index 2 finds nothing in an array of two.
            return IsArray(partner) && index < partner->GetElementCount() ? partner->GetElement(index) : nullptr;
        }
    }
    return other.Find(value->GetName());
}

// Two lines, the owner's name above the port's name; without an owner the first line stays empty.
std::string PromptFor(const Port& port)
{
    return (port.owner ? port.owner->GetName() : std::string()) + "\n" + port.name;
}

} // namespace

wxBEGIN_EVENT_TABLE(wxPortValuesList, wxListCtrl)
    EVT_LEFT_DCLICK(wxPortValuesList::OnDoubleClick)
wxEND_EVENT_TABLE()

wxPortValuesList::wxPortValuesList(wxPortValuesPanel* owner)
    : wxListCtrl(owner, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL), panel(owner)
{
    InsertColumn(0, "Parameter", wxLIST_FORMAT_LEFT, 120);
    InsertColumn(1, "Value", wxLIST_FORMAT_LEFT, 100);
    InsertColumn(2, "Connected value", wxLIST_FORMAT_LEFT, 100);
}

// The kind of the value picks the text or the number form of the dialog, and the result goes back
// through the matching setter, so an edit leaves the kind alone. OK counts as a change even if the
// entry is the same; any other answer leaves the value untouched.
bool wxPortValuesList::EditValue(NumObj* value, const Port* holder)
{
    const std::string upper = PromptFor(*holder);
    if (value->Kind() == KindString) {
        wxGenericUserInputDlg dialog(this, value->GetName(), value->GetString(), -1, upper);
        if (dialog.ShowModal() != wxID_OK)
            return false;
        value->SetString(dialog.resultText);
    } else {
        wxGenericUserInputDlg dialog(this, value->GetName(), static_cast<float>(value->GetDouble()), upper);
        if (dialog.ShowModal() != wxID_OK)
            return false;
        value->SetDouble(dialog.resultNumber);
    }
    return true;
}

void wxPortValuesList::OnDoubleClick(wxMouseEvent& event)
{
    const Port* port = SelectedPort();
    if (!port)
        return;
    int flags = 0;
    const long row = HitTest(event.GetPosition(), flags);
    if (row < 0 || !(flags & wxLIST_HITTEST_ONITEM))
        return;
    int column = 0;
    // Adds up the current widths until the right edge reaches the click. With widths 120, 100 and
    // 100, x = 150 passes 120 and stops at 220, which is column 1. A click beyond the last edge
    // leaves column 3, which no branch below handles.
    for (int edge = 0; column < GetColumnCount(); ++column) {
        edge += GetColumnWidth(column);
        if (edge >= event.GetX())
            break;
    }
    NumObj* value = RowValue(*this, row);
    if (!port->variables.Contains(value))
        return;
    if (column == 0) {
        panel->Refresh(value);
    } else if (column == 1 && !IsArray(value)) {
        if (EditValue(value, port))
            panel->Refresh(nullptr);
    } else if (column == 2 && !IsArray(value) && port->peer) {
        // The edit goes to the partner's own value, so the dialog is headed by the partner port's
        // names instead of this one's.
        if (NumObj* partner = PartnerValue(*port, value); partner && EditValue(partner, port->peer))
            panel->Refresh(nullptr);
    }
}

wxBEGIN_EVENT_TABLE(wxPortValuesPanel, wxWindow)
    EVT_SIZE(wxPortValuesPanel::OnSize)
wxEND_EVENT_TABLE()

wxPortValuesPanel::wxPortValuesPanel(wxWindow* parent, wxWindowID id) : wxWindow(parent, id)
{
    list = new wxPortValuesList(this);
    Fill();
}

// Rebuilds from nothing, so expanded arrays come back folded. Without a selected port the list
// stays empty.
void wxPortValuesPanel::Fill()
{
    list->DeleteAllItems();
    const Port* port = SelectedPort();
    if (!port)
        return;
    for (int at = 0; at < port->variables.Count(); ++at) {
        NumObj* value = port->variables.At(at);
        list->InsertItem(at, From8Bit(value->GetName()));
        list->SetItemPtrData(at, reinterpret_cast<wxUIntPtr>(value));
        if (IsArray(value))
            list->SetItem(at, 1, wxString::Format("array (%d entries)", value->GetElementCount()));
    }
    // Null means that no row is expanded or folded; this call only fills in the scalar values that
    // the loop above left blank.
    Refresh(nullptr);
}

void wxPortValuesPanel::Refresh(NumObj* value)
{
    const Port* port = SelectedPort();
    if (!port)
        return;
    // Finds the row by the stored pointer. It stays -1 without a value or a match, and then only
    // the columns are rewritten.
    long row = value ? list->FindItem(-1, reinterpret_cast<wxUIntPtr>(value)) : -1;
    if (row >= 0) {
        const wxString text = list->GetItemText(row);
        if (text.Contains("[")) {
            const wxString base = text.BeforeFirst('[');
            const wxString prefix = base + "[";
            // Any element row may have been clicked, so go up to the first of its group, then
            // delete the ones after it. From "gain[1]" in a group of three, one row remains, and
            // it becomes the row of the whole array again.
            while (row > 0 && list->GetItemText(row - 1).StartsWith(prefix))
                --row;
            while (row + 1 < list->GetItemCount() && list->GetItemText(row + 1).StartsWith(prefix))
                list->DeleteItem(row + 1);
            NumObj* array = port->variables.Find(To8Bit(base));
            list->SetItemText(row, base);
            list->SetItem(row, 1, wxString::Format("array (%d entries)", array ? array->GetElementCount() : 0));
            list->SetItem(row, 2, wxEmptyString);
            list->SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(array));
        } else if (IsArray(value)) {
            list->DeleteItem(row);
            // Every insert lands on the same row and pushes the earlier ones down, so three
            // elements read [2], [1], [0] from the top. Each row carries the pointer of its own
            // element.
            for (int index = 0; index < value->GetElementCount(); ++index) {
                list->InsertItem(row, ElementName(value, index));
                list->SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(value->GetElement(index)));
            }
        }
    }
    for (long at = 0; at < list->GetItemCount(); ++at) {
        const NumObj* shown = RowValue(*list, at);
        // Array rows keep their entry count as text, and rows whose value is no longer among the
        // port's parameters are passed over.
        if (!shown || IsArray(shown) || !port->variables.Contains(shown))
            continue;
        list->SetItem(at, 1, ValueText(shown));
        if (const NumObj* partner = PartnerValue(*port, shown))
            list->SetItem(at, 2, ValueText(partner));
    }
}

void wxPortValuesPanel::OnNotify(const NotificationCode* code)
{
    if (!code)
        return;
    // A new selection needs new rows, while changed values only need new texts, which keeps
    // expanded arrays open.
    if (code->code == kNotifySelectedPort)
        Fill();
    else if (code->code == kNotifyValues)
        Refresh(nullptr);
}

void wxPortValuesPanel::OnSize(wxSizeEvent& event)
{
    const wxSize size = event.GetSize();
    list->SetSize(0, 0, size.GetWidth(), size.GetHeight());
    // Below 20 pixels in either direction the panel hides itself. The flag makes Hide and Show run
    // only when the limit is crossed: 15 by 200 hides it, and 20 by 20 brings it back.
    const bool tooSmall = size.GetWidth() < 20 || size.GetHeight() < 20;
    if (tooSmall && !hidden) {
        hidden = true;
        Hide();
    } else if (!tooSmall && hidden) {
        hidden = false;
        Show();
    }
}

} // namespace tarvik
