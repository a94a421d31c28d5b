#include "language/values/part_block.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A freed part, and the room a block was not filled with, stay unreadable,
// so that the address checker still sees a use after free inside a block.
#define TARVIK_POISON(at, size) ASAN_POISON_MEMORY_REGION(at, size)
#else
#define TARVIK_POISON(at, size) ((void)(at), (void)(size))
#endif

namespace tarvik {

namespace {
// A block starts with its count of live parts (the open block counts one
// more, for whoever may still carve from it), padded so that each slot's
// header begins on a multiple of 16 and its part 8 further on.
struct alignas(16) BlockHead {
    std::atomic<size_t> live; // parts of one item may be freed on another thread than it was made on
};
static_assert(sizeof(BlockHead) == 16);

constexpr size_t kAlignment = 16;

bool IsCarvedAddress(const void* part) {
    return (reinterpret_cast<uintptr_t>(part) & (kAlignment - 1)) == 8;
}

struct OpenBlock {
    BlockHead* head = nullptr;
    char* next = nullptr;
    char* end = nullptr;
    const void* first = nullptr; // the part that opened the block, if one did
    size_t runRoom = 0;          // of each block of a run; 0 for a single block
};
thread_local OpenBlock t_open;

void Release(BlockHead* head) noexcept {
    if (head->live.fetch_sub(1, std::memory_order_acq_rel) == 1)
        std::free(head);
}

void* FromHeap(size_t size) {
    void* raw = std::aligned_alloc(kAlignment, (size + kAlignment - 1) & ~(kAlignment - 1));
    if (!raw)
        throw std::bad_alloc();
    return raw;
}
} // namespace

void* PartBlock::Allocate(size_t size) {
    const size_t slot = SlotSize(size);
    OpenBlock& open = t_open;
    if (open.head && static_cast<size_t>(open.end - open.next) < slot && open.runRoom >= 4 * slot) {
        // The run goes on in a new block; the full one is freed with its last part.
        const size_t room = open.runRoom;
        Close();
        if (Open(room))
            t_open.runRoom = room;
    }
    if (open.head && static_cast<size_t>(open.end - open.next) >= slot) {
        char* at = open.next;
        open.next += slot;
        *reinterpret_cast<BlockHead**>(at) = open.head;
        open.head->live.fetch_add(1, std::memory_order_relaxed);
        return at + kHeader;
    }
    return FromHeap(size);
}

void PartBlock::Free(void* part, size_t size) noexcept {
    if (!part)
        return;
    if (!IsCarvedAddress(part)) {
        std::free(part);
        return;
    }
    BlockHead* head = *reinterpret_cast<BlockHead**>(static_cast<char*>(part) - kHeader);
    TARVIK_POISON(part, size);
    Release(head);
}

bool PartBlock::Open(size_t room) {
    if (t_open.head || room == 0)
        return false;
    auto* head = static_cast<BlockHead*>(std::aligned_alloc(kAlignment, sizeof(BlockHead) + RoundUp(room)));
    if (!head)
        return false; // the parts come from the heap one by one
    new (&head->live) std::atomic<size_t>(1);
    char* start = reinterpret_cast<char*>(head + 1);
    t_open = {head, start, start + room};
    return true;
}

bool PartBlock::OpenRun(size_t room) {
    if (!Open(room))
        return false;
    t_open.runRoom = room;
    return true;
}

void* PartBlock::OpenWithFirst(size_t size, size_t room) {
    if (t_open.head || !Open(SlotSize(size) + room))
        return Allocate(size);
    void* first = Allocate(size);
    t_open.first = first;
    return first;
}

void PartBlock::CloseIfFirst(const void* part) noexcept {
    if (part && t_open.head && t_open.first == part)
        Close();
}

void PartBlock::Close() noexcept {
    OpenBlock& open = t_open;
    if (!open.head)
        return;
    BlockHead* head = open.head;
    TARVIK_POISON(open.next, static_cast<size_t>(open.end - open.next));
    open = {};
    Release(head);
}

bool PartBlock::IsCarved(const void* part) {
    return part && IsCarvedAddress(part);
}

} // namespace tarvik
