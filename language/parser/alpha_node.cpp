#include "language/parser/alpha_node.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <ostream>

#include <sys/mman.h>
#include <utility>
#include <vector>

namespace tarvik {

const std::string& AlphaText::EmptyText() {
    static const std::string empty;
    return empty;
}

std::ostream& operator<<(std::ostream& out, const AlphaText& text) { return out << text.str(); }

// Two cache lines: a tree is built and deleted at the speed its memory moves.
static_assert(sizeof(AlphaNode) <= 128);

namespace {

// A tree is many small nodes that are built and freed together. Taking them
// in address order from blocks of our own, and keeping freed ones on a list,
// is several times faster than the general allocator and keeps a tree close
// together in memory. When no node is alive the blocks are handed out from
// the start again. Blocks are kept for reuse until the program ends, so the
// pool holds the largest number of nodes ever alive at once. Like the
// parser's shared lexer, it serves the GUI thread only, so it takes no lock.
class NodePool {
public:
    void* Take() {
        ++alive_;
        if (free_) {
            FreeSlot* slot = free_;
            free_ = slot->next;
            return slot;
        }
        if (nextSlot_ == kSlotsPerBlock) {
            ++nextBlock_;
            nextSlot_ = 0;
        }
        if (nextBlock_ == blocks_.size()) blocks_.push_back(NewBlock());
        return blocks_[nextBlock_][nextSlot_++].bytes;
    }
    void Give(void* memory) {
        if (--alive_ == 0) {
            free_ = nullptr;
            nextBlock_ = 0;
            nextSlot_ = 0;
            return;
        }
        auto* slot = static_cast<FreeSlot*>(memory);
        slot->next = free_;
        free_ = slot;
    }

private:
    struct FreeSlot {
        FreeSlot* next;
    };
    struct Slot {
        alignas(AlphaNode) unsigned char bytes[sizeof(AlphaNode)];
    };
    // Blocks of 2 MiB, offered to the kernel as huge pages: a large tree then
    // costs a few page faults instead of thousands.
    static constexpr size_t kBlockBytes = size_t(2) << 20;
    static constexpr size_t kSlotsPerBlock = kBlockBytes / sizeof(Slot);
    struct BlockFree {
        void operator()(Slot* block) const { std::free(block); }
    };
    using Block = std::unique_ptr<Slot[], BlockFree>;
    static Block NewBlock() {
        void* memory = std::aligned_alloc(kBlockBytes, kBlockBytes);
        if (!memory) throw std::bad_alloc();
        madvise(memory, kBlockBytes, MADV_HUGEPAGE);
        return Block(static_cast<Slot*>(memory));
    }

    size_t alive_ = 0;
    FreeSlot* free_ = nullptr;
    size_t nextBlock_ = 0;
    size_t nextSlot_ = 0;
    std::vector<Block> blocks_;
};

NodePool& Pool() {
    static NodePool* pool = new NodePool; // lives to the end of the program, after every tree
    return *pool;
}

} // namespace

void* AlphaNode::operator new(std::size_t size) {
    if (size != sizeof(AlphaNode)) return ::operator new(size);
    if (AlphaArena* arena = tAlphaArena) return arena->Take();
    return Pool().Take();
}

namespace {

// Destroys a node that has no links left and frees its slot.
inline void DestroyUnlinked(AlphaNode* node, NodePool& pool) {
    const bool inArena = node->InArena();
    node->~AlphaNode();
    if (inArena) AlphaArena::Release(node);
    else pool.Give(node);
}

} // namespace

void AlphaNode::operator delete(AlphaNode* node, std::destroying_delete_t) noexcept {
    if (!node) return;
    if (node->child0 || node->child1 || node->child2 || node->next || node->child4 || node->child5)
        node->DeleteLinks();
    DestroyUnlinked(node, Pool());
}

namespace {

// The larger blocks of arenas that went, kept for the next large tree: the
// C library would hand them back to the kernel, which would clear and map
// each page again on the next tree's first touch. Per size up to 32 of the
// 2 MiB blocks (64 MiB) and 4 of each smaller size (under 8 MiB in all);
// they live to the end of the program, after every tree.
class BlockCache {
public:
    // Sizes from kSmallestKept up to 2 MiB, each twice the one before.
    static constexpr std::size_t kSmallestKept = std::size_t(64) << 10;
    void* Take(std::size_t bytes) {
        std::lock_guard lock(mutex_);
        std::vector<void*>& kept = blocks_[SizeIndex(bytes)];
        if (kept.empty()) return nullptr;
        void* block = kept.back();
        kept.pop_back();
        return block;
    }
    void Give(void* block, std::size_t bytes) {
        const std::size_t index = SizeIndex(bytes);
        {
            std::lock_guard lock(mutex_);
            std::vector<void*>& kept = blocks_[index];
            if (kept.size() < (index + 1 == kSizes ? kKeptLargest : kKeptSmaller)) {
                kept.push_back(block);
                return;
            }
        }
        std::free(block);
    }

private:
    static constexpr std::size_t kSizes = 6; // 64 KiB ... 2 MiB
    static constexpr std::size_t kKeptLargest = 32;
    static constexpr std::size_t kKeptSmaller = 4;
    static std::size_t SizeIndex(std::size_t bytes) {
        std::size_t index = 0;
        while (index + 1 < kSizes && (kSmallestKept << index) < bytes) ++index;
        return index;
    }
    std::mutex mutex_;
    std::vector<void*> blocks_[kSizes];
};

BlockCache& KeptBlocks() {
    static BlockCache* cache = new BlockCache;
    return *cache;
}

} // namespace

void AlphaArena::Grow() {
    // Blocks double from 4 KiB, so that a small procedure takes little, up
    // to 2 MiB offered to the kernel as huge pages, so that a large tree
    // costs a few page faults instead of thousands.
    constexpr std::size_t kFirst = 4096 / sizeof(Slot), kLargest = (std::size_t(2) << 20) / sizeof(Slot);
    const std::size_t count = blocks_.empty() ? kFirst : std::min(blocks_.back().count * 2, kLargest);
    const bool huge = count == kLargest;
    const bool kept = count * sizeof(Slot) >= BlockCache::kSmallestKept;
    void* memory = kept ? KeptBlocks().Take(count * sizeof(Slot)) : nullptr;
    if (!memory && !huge) {
        memory = std::malloc(count * sizeof(Slot));
    } else if (!memory) {
        memory = std::aligned_alloc(std::size_t(2) << 20, std::size_t(2) << 20);
        if (memory) madvise(memory, std::size_t(2) << 20, MADV_HUGEPAGE);
    }
    if (!memory) throw std::bad_alloc();
    blocks_.reserve(blocks_.size() + 1);
    blocks_.push_back(Block{static_cast<Slot*>(memory), count, kept});
    used_ = 0;
    capacity_ = count;
}

AlphaArena::~AlphaArena() {
    constexpr std::size_t kSweepAhead = 64;
    // One pass in address order over the slots: a live node's links all lead
    // to nodes of this arena, which the pass meets anyway, so only its two
    // texts are freed; the links, bindings and numbers need nothing.
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
        const Block& block = blocks_[b];
        const std::size_t used = b + 1 == blocks_.size() ? used_ : block.count;
        for (std::size_t i = 0; i < used; ++i) {
            // The memory is read once, in order: fetched well ahead, it
            // arrives before the pass needs it.
            __builtin_prefetch(block.slots + std::min(i + kSweepAhead, used - 1));
            void* slot = block.slots + i;
            if (*static_cast<const std::uintptr_t*>(slot) == kFreeMark) continue;
            auto* node = static_cast<AlphaNode*>(slot);
            std::destroy_at(&node->name);
            std::destroy_at(&node->text2);
        }
        if (block.kept) KeptBlocks().Give(block.slots, block.count * sizeof(Slot));
        else std::free(block.slots);
    }
}

void AlphaTree::Set(std::unique_ptr<AlphaNode> root) {
    delete root_;
    root_ = root.release();
}

void AlphaTree::reset() noexcept {
    // A root from the shared pool is deleted with its links (any arena
    // nodes below it are released on the way); an arena root goes with
    // its arena.
    if (root_ && !root_->InArena()) delete root_;
    root_ = nullptr;
    arena_.reset();
}

AlphaNode::~AlphaNode() {
    // A delete has taken the links already; this is for a node on the stack.
    if (child0 || child1 || child2 || next || child4 || child5) DeleteLinks();
}

void AlphaNode::DeleteLinks() {
    // Breadth first over a work list instead of recursion, so that no depth
    // or length of tree can exhaust the stack. A node's links are appended
    // without a branch per link (which link is set is different at every
    // node), and each node is prefetched a few turns before its own.
    constexpr size_t kAhead = 8;
    constexpr size_t kTrim = 16384; // keep the list as long as the frontier, not as the tree
    std::vector<AlphaNode*> queue(64);
    size_t head = 0, tail = 0;
    auto detach = [&](AlphaNode& from) {
        if (queue.size() - tail < kLinkCount) queue.resize(queue.size() * 2);
        AlphaNode** out = queue.data() + tail;
        size_t n = 0;
        for (auto* link : {&from.child0, &from.child1, &from.child2, &from.next, &from.child4, &from.child5}) {
            AlphaNode* node = link->release();
            out[n] = node;
            n += node != nullptr;
        }
        tail += n;
    };
    detach(*this);
    NodePool& pool = Pool();
    while (head < tail) {
        if (head + kAhead < tail) {
            __builtin_prefetch(queue[head + kAhead]);
            __builtin_prefetch(reinterpret_cast<const char*>(queue[head + kAhead]) + 64);
        }
        AlphaNode* node = queue[head++];
        detach(*node);
        DestroyUnlinked(node, pool);
        if (head == kTrim) {
            queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(kTrim));
            tail -= kTrim;
            head = 0;
        }
    }
}

std::unique_ptr<AlphaNode> CloneAlphaTree(const AlphaNode& node) {
    auto copyFields = [](const AlphaNode& from) {
        auto to = std::make_unique<AlphaNode>();
        to->line = from.line;
        to->kind = from.kind;
        to->value = from.value;
        to->name = from.name;
        to->text2 = from.text2;
        return to;
    };
    auto root = copyFields(node);
    std::vector<std::pair<const AlphaNode*, AlphaNode*>> pending{{&node, root.get()}};
    while (!pending.empty()) {
        auto [from, to] = pending.back();
        pending.pop_back();
        for (int i = 0; i < AlphaNode::kLinkCount; ++i) {
            if (const AlphaNode* link = from->Link(i).get()) {
                to->Link(i) = copyFields(*link);
                pending.emplace_back(link, to->Link(i).get());
            }
        }
    }
    return root;
}

bool AlphaTreeNestedDeeperThan(const AlphaNode& root, int32_t limit) {
    std::vector<std::pair<const AlphaNode*, int32_t>> pending{{&root, 0}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        if (depth > limit) return true;
        for (int i = 0; i < AlphaNode::kLinkCount; ++i) {
            if (const AlphaNode* link = node->Link(i).get())
                pending.emplace_back(link, &node->Link(i) == &node->next ? depth : depth + 1);
        }
    }
    return false;
}

} // namespace tarvik
