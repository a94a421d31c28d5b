/*
 * Supplies what an object answers when its class does not override an operation. Setters and
 * container changes are refused with false, while the read, write and cycle steps answer true, so
 * a server that exchanges nothing still gets through a cycle. The two lookups at the end do real
 * work: they walk the children through the virtual GetCount and GetItem, so a container gains both
 * by overriding that pair.
 */
#include "dcs/interfaces.h"

#include <cstring>
#include <string_view>

namespace tarvik {

// The root's vtable lives here, with the interfaces that both builds carry;
// the counting itself is the library's export (unknown.cpp).
void DCSIUnknown::OnFinalRelease()
{
    // An object whose count can fall to zero must therefore come from new. One on the stack, like
    // the scratch tag in HoneywellServerDefault::SerializeValues, must not reach this.
    delete this;
}

// ---- ValueInterface -----------------------------------------------------

CValue* ValueInterface::GetValue() { return &CValueNone::Shared(); }
std::string ValueInterface::GetTextValue() { return "???###"; }
bool ValueInterface::SetTextValue(const std::string&) { return false; }
bool ValueInterface::SetValue(const CValue&) { return false; }
// Goes through the virtual GetValue, so a class that overrides only that has its own value reset.
bool ValueInterface::ResetValue() { return GetValue()->Set(false); }
bool ValueInterface::AcceptsValue(const CValue&) { return true; }

// Does not consult GetValue: the target receives the none value even if the class has a real one,
// so such a class needs its own override.
bool ValueInterface::CopyValueTo(CValue& target)
{
    target.SetFromValue(CValueNone::Shared());
    return true;
}

bool ValueInterface::ValueQuery1(int) { return false; }
bool ValueInterface::ValueQuery2(int) { return false; }
bool ValueInterface::ValueQuery3(int) { return false; }
bool ValueInterface::ValueQuery4(int) { return false; }
bool ValueInterface::ValueQuery5(int) { return false; }
const char* ValueInterface::GetValueTypeName() { return CValueNone::Shared().GetTypeName(); }

// ---- DCSIItemContainer --------------------------------------------------

bool DCSIItemContainer::IsEmpty() { return GetCount() == 0; }
// IsEmpty is derived from this, so overriding the count alone keeps the two in agreement.
int DCSIItemContainer::GetCount() { return 0; }
bool DCSIItemContainer::Add(DCSIItem*) { return false; }
bool DCSIItemContainer::Remove(DCSIItem*) { return false; }
bool DCSIItemContainer::Insert(int, DCSIItem*) { return false; }
DCSIItem* DCSIItemContainer::GetItem(int) { return nullptr; }

// ---- DCSMasterMethodsInterface -----------------------------------------

int DCSMasterMethodsInterface::GetServerType() { return -1; }
// -1 matches none of the DCSServerType codes.
int DCSMasterMethodsInterface::GetLiveServerType() { return -1; }
bool DCSMasterMethodsInterface::RunCycle() { return true; }
bool DCSMasterMethodsInterface::ApplyBitsToChildren(int, int) { return false; }
bool DCSMasterMethodsInterface::AfterRead() { return true; }
bool DCSMasterMethodsInterface::EndCycle() { return true; }
bool DCSMasterMethodsInterface::BeforeWrite() { return true; }
bool DCSMasterMethodsInterface::PrepareCycle(int, int*) { return true; }
int DCSMasterMethodsInterface::GetCycleState() { return 0; }
bool DCSMasterMethodsInterface::IsBusy(int) { return false; }
bool DCSMasterMethodsInterface::WriteValuesWithProgress(ProgressCallback) { return true; }
bool DCSMasterMethodsInterface::WriteValues() { return true; }
bool DCSMasterMethodsInterface::ReadValues() { return true; }

// ---- DCSConnectionInterface ---------------------------------------------

bool DCSConnectionInterface::Connect() { return false; }
bool DCSConnectionInterface::Disconnect() { return false; }
bool DCSConnectionInterface::IsConnected() { return false; }

// ---- DCSDiagnosticInterface ---------------------------------------------

bool DCSDiagnosticInterface::Initialize(bool) { return false; }
bool DCSDiagnosticInterface::IsDiagnosticEnabled() { return false; }
int DCSDiagnosticInterface::GetDiagnosticLength() { return 0; }
int DCSDiagnosticInterface::GetDiagnosticText(char*, unsigned) { return 0; }
bool DCSDiagnosticInterface::ClearDiagnostics(int) { return true; }

// ---- DCSIItem -----------------------------------------------------------

SerializeStatus DCSIItem::Serialize(IRepository*) { return -1; }
// Replaces the type name inherited from ValueInterface with null, so a caller working on items has
// to allow for null.
const char* DCSIItem::GetValueTypeName() { return nullptr; }
const char* DCSIItem::GetInfo() { return nullptr; }
bool DCSIItem::SetName(const char*) { return false; }
const char* DCSIItem::GetName() { return nullptr; }
bool DCSIItem::GetNameInto(char*, int) { return false; }
Ptr<DCSIItem> DCSIItem::GetParent() { return {}; }
bool DCSIItem::SetParent(Ptr<DCSIItem>) { return false; }
DCSIServer* DCSIItem::GetOwnerServer() { return nullptr; }
bool DCSIItem::ReservedQuery(int) { return false; }
bool DCSIItem::SetAlias(const char*) { return false; }
const char* DCSIItem::GetAlias() { return nullptr; }
bool DCSIItem::SerializeValues(IRepository*) { return false; }

// Compares whole names, case included, among direct children only. With duplicates the lowest
// index wins, and a child without a name cannot match. GetItem lends a raw pointer; the result
// here holds its own reference.
Ptr<DCSIItem> DCSIItem::FindItem(const char* name)
{
    if (!name)
        return {};
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        DCSIItem* item = GetItem(i);
        if (!item)
            continue;
        const char* itemName = item->GetName();
        if (itemName && std::strcmp(itemName, name) == 0)
            return Ptr<DCSIItem>(item);
    }
    return {};
}

Ptr<DCSIItem> DCSIItem::FindItemByPath(const char* path)
{
    if (!path)
        return {};
    // Names may contain dots themselves, as a Honeywell tag called "FIC101.PV" does. Splitting
    // first would look for a child "FIC101" and miss it.
    if (Ptr<DCSIItem> whole = FindItem(path))
        return whole;
    std::string_view text(path);
    auto dot = text.find('.');
    // A path with no dot has nothing left to try, and one such as ".PV" has no head. "TAG." is
    // turned away below for its empty rest.
    if (dot == std::string_view::npos || dot == 0)
        return {};
    std::string head(text.substr(0, dot));
    std::string rest(text.substr(dot + 1));
    if (rest.empty())
        return {};
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        DCSIItem* child = GetItem(i);
        if (!child)
            continue;
        const char* childName = child->GetName();
        // A child without a name is not ruled out, unlike in FindItem: it is searched for the rest
        // too.
        if (childName && head != childName)
            continue;
        // The split is at the first dot, so "A.B.PV" asks child "A" for "B.PV", which it tries as
        // a whole name before splitting again. The path shrinks at each level, which ends the
        // recursion. If this child has no match, the loop goes on to others with the same name.
        if (Ptr<DCSIItem> found = child->FindItemByPath(rest.c_str()))
            return found;
    }
    return {};
}

} // namespace tarvik
