#pragma once
// A reference to an item shown in a 2D picture together with the drawing-order
// number remembered with it, ordered the way the picture lists move items.
#include <cstdint>

namespace tarvik {

// What a referenced entry offers: its current order number, the order write,
// and raising its display element's window.
class OrderedEntry {
public:
    virtual ~OrderedEntry() = default;
    virtual int32_t GetOrder() const = 0;
    // Writes the number into the entry (and into whatever the entry's kind
    // links to); answers what OrderedEntryRef::SetOrder answers.
    virtual bool SetOrder(int32_t order) = 0;
    virtual void RaiseWindow() = 0;
};

class OrderedEntryRef {
public:
    // 0 empty, 1 an object or process area shown in a picture, 2 a port shown in a picture.
    int32_t kind = 0;
    int32_t storedOrder = 0;
    OrderedEntry* entry = nullptr;

    void SetKind1(OrderedEntry* item, int32_t order) { Set(1, item, order); }
    void SetKind2(OrderedEntry* item, int32_t order) { Set(2, item, order); }
    int32_t GetOrder() const { return entry ? entry->GetOrder() : -1; }
    bool SetOrder(int32_t order) { return entry ? entry->SetOrder(order) : false; }
    void RaiseWindow() { if (entry) entry->RaiseWindow(); }

    bool IsBefore(const OrderedEntryRef& other) const;
    bool IsSame(const OrderedEntryRef& other) const;
    bool IsSameOrBefore(const OrderedEntryRef& other) const { return IsSame(other) || IsBefore(other); }

private:
    void Set(int32_t newKind, OrderedEntry* item, int32_t order);
};

} // namespace tarvik
