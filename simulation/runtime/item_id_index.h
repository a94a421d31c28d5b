#pragma once
// The item of each id: one flat table probed from the id's own slot, so that
// a look-up (every reference a load resolves, every item a procedure names)
// reads one line, and indexing an item allocates nothing once room is made.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tarvik {

class SimObjBase;

class ItemIdIndex {
public:
    SimObjBase* Find(int32_t id) const
    {
        if (used_ == 0)
            return nullptr;
        const Slot& slot = slots_[SlotOf(id)];
        return slot.item;
    }
    // Adds the item under its id; an id already there keeps its item.
    void Insert(int32_t id, SimObjBase* item)
    {
        if (!item)
            return;
        Grow(used_ + 1);
        Slot& slot = slots_[SlotOf(id)];
        if (slot.item)
            return;
        slot = {id, item};
        ++used_;
    }
    void Erase(int32_t id)
    {
        if (used_ == 0)
            return;
        size_t hole = SlotOf(id);
        if (!slots_[hole].item)
            return;
        // Linear probing without tombstones: each later entry of the run moves
        // back into the hole when the hole lies on its way from its own slot.
        const size_t mask = slots_.size() - 1;
        slots_[hole] = {};
        --used_;
        for (size_t next = (hole + 1) & mask; slots_[next].item; next = (next + 1) & mask) {
            const size_t home = Home(slots_[next].id);
            const bool stays = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
            if (stays)
                continue;
            slots_[hole] = slots_[next];
            slots_[next] = {};
            hole = next;
        }
    }
    void Reserve(size_t count) { Grow(used_ + count); }
    // Asks for the line where a look-up of the id begins, ahead of it.
    void Fetch(int32_t id) const
    {
        if (!slots_.empty())
            __builtin_prefetch(&slots_[Home(id)]);
    }
    void Clear()
    {
        slots_.clear();
        used_ = 0;
    }

private:
    struct Slot {
        int32_t id = 0;
        SimObjBase* item = nullptr; // null: the slot is free
    };
    size_t Home(int32_t id) const
    {
        // Fibonacci hashing: consecutive ids spread over the table.
        return static_cast<size_t>((static_cast<uint64_t>(static_cast<uint32_t>(id)) * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    size_t SlotOf(int32_t id) const
    {
        const size_t mask = slots_.size() - 1;
        for (size_t slot = Home(id);; slot = (slot + 1) & mask)
            if (!slots_[slot].item || slots_[slot].id == id)
                return slot;
    }
    void Grow(size_t capacity)
    {
        size_t size = 16;
        int shift = 60;
        while (size * 7 < capacity * 10) {
            size *= 2;
            --shift;
        }
        if (size <= slots_.size())
            return;
        std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(size));
        shift_ = shift;
        for (const Slot& slot : old)
            if (slot.item)
                slots_[SlotOf(slot.id)] = slot;
    }

    std::vector<Slot> slots_; // a power of two long, at most 70% used
    size_t used_ = 0;
    int shift_ = 60;
};

} // namespace tarvik
