#pragma once
// The items of each name, in ascending id order, for look-up by name without
// a scan. One flat table: a name's entry holds its hash and, for the usual
// name held by one item, that item itself, so that indexing a loaded
// configuration waits on memory once per item rather than once per node of
// a hash chain and an ordered map. Names held by several items keep them in
// an ordered map of their own. The name itself is read from the items, which
// tell the index of every rename (after the item took its new name, so an
// entry is taken out by its hash and item, not by comparing names).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

class SimObjBase;

class ItemNameIndex {
public:
    void Reserve(size_t count);
    // Asks for the line where a look-up or insert of the name begins, ahead of it.
    void Fetch(const std::string& name) const;
    void Clear();
    // Adds the item under the name; an id already there keeps its item.
    void Insert(const std::string& name, int32_t id, SimObjBase* item);
    // Takes the item out of the name, when it is the one held under its id.
    void Erase(const std::string& name, int32_t id, const SimObjBase* item);
    // The item of the name with the lowest id above afterId, or null.
    SimObjBase* FirstAfter(const std::string& name, int32_t afterId) const;
    // Calls visit(id, item) for the items of the name in id order until it returns true.
    template <class Visit>
    void ForEach(const std::string& name, Visit visit) const
    {
        const Entry* entry = Find(name);
        if (!entry)
            return;
        if (!entry->more) {
            visit(entry->firstId, entry->first);
            return;
        }
        for (const auto& [id, item] : *entry->more)
            if (visit(id, item))
                return;
    }

private:
    struct Entry {
        size_t hash = 0;
        int32_t firstId = 0;
        SimObjBase* first = nullptr; // the one item, while the name has one; else null
        std::unique_ptr<std::map<int32_t, SimObjBase*>> more; // every item, once it has several
        bool Used() const { return first || more; }
        const std::string& Name() const;
    };
    static size_t HashOf(const std::string& name);
    const Entry* Find(const std::string& name) const;
    size_t SlotOf(const std::string& name, size_t hash) const; // its slot, or the free one it would take
    size_t FreeSlotOf(size_t hash) const;
    void Grow(size_t capacity);
    void RemoveAt(size_t slot);

    std::vector<Entry> slots_; // a power of two long, at most 70% used
    size_t used_ = 0;
};

} // namespace tarvik
