/*
 * Finds items by name in an open-addressed hash table with one entry per name. An entry holds a
 * single item directly, and moves to a map ordered by id once a second id shares the name. The
 * name itself is not stored but read from a held item, so look-ups need the indexed items alive,
 * and a renamed item has to be erased under its old name. Entries keep their hash, which lets
 * growing and removal move them without reading names.
 */
#include "simulation/runtime/item_name_index.h"

#include "simulation/objects/simobj_base.h"

#include <functional>
#include <string_view>
#include <utility>

namespace tarvik {

size_t ItemNameIndex::HashOf(const std::string& name) {
    return std::hash<std::string_view>{}(name);
}

const std::string& ItemNameIndex::Entry::Name() const {
    return first ? first->GetName() : more->begin()->second->GetName();
}

// Needs a table with slots, since the mask of an empty one would be meaningless. The search ends
// because Grow leaves free slots.
size_t ItemNameIndex::SlotOf(const std::string& name, size_t hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const Entry& entry = slots_[slot];
        if (!entry.Used() || (entry.hash == hash && entry.Name() == name))
            return slot;
    }
}

// No names are compared: the entries moved by Grow are already distinct.
size_t ItemNameIndex::FreeSlotOf(size_t hash) const {
    const size_t mask = slots_.size() - 1;
    size_t slot = hash & mask;
    while (slots_[slot].Used())
        slot = (slot + 1) & mask;
    return slot;
}

const ItemNameIndex::Entry* ItemNameIndex::Find(const std::string& name) const {
    if (used_ == 0)
        return nullptr;
    const Entry& entry = slots_[SlotOf(name, HashOf(name))];
    return entry.Used() ? &entry : nullptr;
}

void ItemNameIndex::Grow(size_t capacity) {
    size_t size = 16;
    // Keeps the table at most 70% full: 11 entries fit in 16 slots (112 against 110), while 12
    // need 32.
    while (size * 7 < capacity * 10)
        size *= 2;
    if (size <= slots_.size())
        return;
    std::vector<Entry> old = std::exchange(slots_, std::vector<Entry>(size));
    for (Entry& entry : old)
        if (entry.Used())
            slots_[FreeSlotOf(entry.hash)] = std::move(entry);
}

void ItemNameIndex::Fetch(const std::string& name) const {
    if (!slots_.empty())
        __builtin_prefetch(&slots_[HashOf(name) & (slots_.size() - 1)]);
}

void ItemNameIndex::Reserve(size_t count) {
    Grow(used_ + count);
}

void ItemNameIndex::Clear() {
    slots_.clear();
    used_ = 0;
}

void ItemNameIndex::Insert(const std::string& name, int32_t id, SimObjBase* item) {
    // Comes before the slot is looked up, because growing moves the entries and would leave the
    // reference dangling.
    Grow(used_ + 1);
    const size_t hash = HashOf(name);
    Entry& entry = slots_[SlotOf(name, hash)];
    if (!item)
        return;
    if (!entry.Used()) {
        entry.hash = hash;
        entry.firstId = id;
        entry.first = item;
        ++used_;
        return;
    }
    if (!entry.more) {
        if (entry.firstId == id)
            return;
        entry.more = std::make_unique<std::map<int32_t, SimObjBase*>>();
        entry.more->emplace(entry.firstId, entry.first);
        // Name() takes a null first as the sign to read from the map.
        entry.first = nullptr;
    }
    entry.more->emplace(id, item);
}

void ItemNameIndex::Erase(const std::string& name, int32_t id, const SimObjBase* item) {
    if (used_ == 0 || !item)
        return;
    // The item may carry its new name already: its entry is the one of the
    // old name's hash that holds it under its id.
    const size_t hash = HashOf(name);
    const size_t mask = slots_.size() - 1;
    for (size_t slot = hash & mask; slots_[slot].Used(); slot = (slot + 1) & mask) {
        Entry& entry = slots_[slot];
        if (entry.hash != hash)
            continue;
        if (!entry.more) {
            if (entry.firstId != id || entry.first != item)
                continue;
            RemoveAt(slot);
            return;
        }
        auto held = entry.more->find(id);
        if (held == entry.more->end() || held->second != item)
            continue;
        entry.more->erase(held);
        // An empty map must not stay, as Name() reads its first element. A map left with one item
        // is kept as a map.
        if (entry.more->empty())
            RemoveAt(slot);
        return;
    }
}

void ItemNameIndex::RemoveAt(size_t slot) {
    // Linear probing without tombstones: each later entry of the run moves
    // back into the hole when the hole lies on its way from its own slot.
    const size_t mask = slots_.size() - 1;
    slots_[slot] = Entry();
    --used_;
    size_t hole = slot;
    for (size_t next = (hole + 1) & mask; slots_[next].Used(); next = (next + 1) & mask) {
        const size_t home = slots_[next].hash & mask;
        // The first form is for a run that has not wrapped. With 16 slots, hole 15 and next 0, an
        // entry whose home is 15 moves back, while one whose home is 0 stays.
        const bool stays = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (stays)
            continue;
        slots_[hole] = std::move(slots_[next]);
        slots_[next] = Entry();
        hole = next;
    }
}

// Passing the id of the last result walks the items of a name in rising id order: with ids 3 and
// 8, after 3 comes 8, and after 8 null.
SimObjBase* ItemNameIndex::FirstAfter(const std::string& name, int32_t afterId) const {
    const Entry* entry = Find(name);
    if (!entry)
        return nullptr;
    if (!entry->more)
        return entry->firstId > afterId ? entry->first : nullptr;
    auto it = entry->more->upper_bound(afterId);
    return it == entry->more->end() ? nullptr : it->second;
}

} // namespace tarvik
