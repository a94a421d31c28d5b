/*
 * Compares picture entries by remembered order number, then by kind, then by the entry's current
 * order.
 */
#include "app/ordered_entry_ref.h"

#include "app/generic_event.h"

namespace tarvik {

wxEvent* GenericEvent::Clone() const
{
    auto* copy = new GenericEvent(action);
    copy->payload = payload;
    copy->value = value;
    copy->secondValue = secondValue;
    return copy;
}

void OrderedEntryRef::Set(int32_t newKind, OrderedEntry* item, int32_t order)
{
    if (!item) {
        kind = 0;
        storedOrder = 0;
        entry = nullptr;
        return;
    }
    kind = newKind;
    storedOrder = order;
    entry = item;
}

// A negative stored number sorts before any other: -1 comes before 4. On equal numbers, or when
// both are negative, kind 1 comes after the other kinds, and only then do the current orders
// decide; an empty reference counts as -1 there.
bool OrderedEntryRef::IsBefore(const OrderedEntryRef& other) const
{
    bool mine = storedOrder >= 0;
    bool theirs = other.storedOrder >= 0;
    if (theirs) {
        if (!mine)
            return true;
        if (storedOrder != other.storedOrder)
            return storedOrder < other.storedOrder;
    } else if (mine) {
        return false;
    }
    if (other.kind == 1 && kind != 1)
        return true;
    if (kind == 1 && other.kind != 1)
        return false;
    return GetOrder() < other.GetOrder();
}

bool OrderedEntryRef::IsSame(const OrderedEntryRef& other) const
{
    return storedOrder == other.storedOrder && kind == other.kind && GetOrder() == other.GetOrder();
}

} // namespace tarvik
