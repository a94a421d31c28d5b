#pragma once
// One block per object for the parts an object has from the start: the
// object itself with its program-block map and default block when it is
// made, and the ports and values a configuration file lists for it when it
// is read (a configuration read as a whole carves its items one after the
// other from a run of larger blocks).
// A part keeps its address for its life and is freed on its own; the block
// goes back to the heap once its last part is freed. Parts made while no
// block is open (ports added later, scenario blocks, copies) come from the
// heap one by one, so nothing that outlives its block's other parts pins
// more than its own bytes' worth of bookkeeping.
#include <cstddef>
#include <cstdint>
#include <new>

namespace tarvik {

class PartBlock {
public:
    // The room a part of `size` bytes takes in a block.
    static constexpr size_t SlotSize(size_t size) { return RoundUp(kHeader + size); }

    // A part of `size` bytes: carved from the block open on this thread when
    // it has room, else from the heap.
    static void* Allocate(size_t size);
    // Frees a part of `size` bytes made by Allocate (null is ignored).
    static void Free(void* part, size_t size) noexcept;

    // Opens a block of `room` bytes for the parts made on this thread until
    // Close. Refused (false) while another block is open, or for no room.
    static bool Open(size_t room);
    // Allocate from a new block of `room` bytes that stays open for the
    // parts made next: the object that owns the block comes first in it.
    static void* OpenWithFirst(size_t size, size_t room);
    // Opens a run of blocks of `room` bytes each: when one is full, the next
    // is opened in its place, so that everything made until Close is carved
    // one part after the other. A part that the open block cannot hold and
    // that takes over a quarter of `room` comes from the heap instead.
    // Refused (false) while another block is open.
    static bool OpenRun(size_t room);
    static void Close() noexcept;
    // Closes the open block when `part` opened it.
    static void CloseIfFirst(const void* part) noexcept;

    // Opens a block for its lifetime when none is open.
    class Scope {
    public:
        explicit Scope(size_t room) : opened_(Open(room)) {}
        ~Scope()
        {
            if (opened_)
                Close();
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        bool opened_;
    };

    // Opens a run of blocks for its lifetime when none is open.
    class RunScope {
    public:
        explicit RunScope(size_t room) : opened_(OpenRun(room)) {}
        ~RunScope()
        {
            if (opened_)
                Close();
        }
        RunScope(const RunScope&) = delete;
        RunScope& operator=(const RunScope&) = delete;

    private:
        bool opened_;
    };

    // Whether a part lies in a block shared with other parts (for tests).
    static bool IsCarved(const void* part);

private:
    // A carved part is preceded by one word naming its block and lies 8 past
    // a multiple of 16; a part of its own from the heap lies on a multiple of
    // 16 and carries nothing, so that it costs what a plain allocation does.
    static constexpr size_t kHeader = 8;
    static constexpr size_t RoundUp(size_t size) { return (size + 15) & ~size_t{15}; }
};

// A standard allocator over part blocks, for the single nodes of node-based
// containers; arrays come from the heap.
template <class T>
struct PartAllocator {
    using value_type = T;
    PartAllocator() = default;
    template <class U>
    PartAllocator(const PartAllocator<U>&) noexcept {}
    T* allocate(size_t n)
    {
        static_assert(alignof(T) <= 8, "parts are carved at 8-byte steps");
        if (n == 1)
            return static_cast<T*>(PartBlock::Allocate(sizeof(T)));
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept
    {
        if (n == 1)
            PartBlock::Free(p, sizeof(T));
        else
            ::operator delete(p);
    }
    template <class U>
    bool operator==(const PartAllocator<U>&) const noexcept { return true; }
};

} // namespace tarvik
