#include "language/eval/high_speed_alpha_node.h"

#include "core/base/clock.h"
#include "core/exception_code.h"

#include <array>
#include <cstdlib>
#include <cstdint>
#include <new>

#include <sys/mman.h>

namespace tarvik {

namespace {

// An evaluation tree is a few dozen small nodes per procedure, and a run step
// walks the trees of every object in turn. Taken in build order from large
// blocks (huge pages where the kernel gives them) without the general
// allocator's per-block header, a tree lies close together and the trees of
// many objects need far fewer pages; freed nodes wait on a list for their
// size. Blocks stay mapped until the program ends. Nodes are built and freed on
// the GUI thread only, so the pool takes no lock. Under the address
// sanitizer nodes come from the general allocator, so that it still sees
// every node's lifetime.
class EvaluationNodePool {
public:
    // No node holds a member aligned beyond 8 bytes.
    static constexpr std::size_t kGrain = 8;
    static constexpr std::size_t kLargest = 512;

    void* Take(std::size_t size)
    {
        const std::size_t slots = (size + kGrain - 1) / kGrain;
        if (FreeSlot* slot = free_[slots]) {
            free_[slots] = slot->next;
            return slot;
        }
        const std::size_t bytes = slots * kGrain;
        if (left_ < bytes)
            NewBlock();
        void* result = next_;
        next_ += bytes;
        left_ -= bytes;
        return result;
    }

    void Give(void* memory, std::size_t size)
    {
        const std::size_t slots = (size + kGrain - 1) / kGrain;
        auto* slot = static_cast<FreeSlot*>(memory);
        slot->next = free_[slots];
        free_[slots] = slot;
    }

private:
    struct FreeSlot {
        FreeSlot* next;
    };
    static constexpr std::size_t kBlockBytes = std::size_t(2) << 20;

    // A block mapped on a 2 MiB boundary (twice the size mapped, the rest
    // given back), so that it can be one huge page.
    void NewBlock()
    {
        void* mapped = mmap(nullptr, 2 * kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        const auto start = reinterpret_cast<uintptr_t>(mapped);
        const uintptr_t aligned = (start + kBlockBytes - 1) & ~(uintptr_t(kBlockBytes) - 1);
        if (aligned > start)
            munmap(mapped, aligned - start);
        if (const uintptr_t tail = start + 2 * kBlockBytes - (aligned + kBlockBytes))
            munmap(reinterpret_cast<void*>(aligned + kBlockBytes), tail);
        madvise(reinterpret_cast<void*>(aligned), kBlockBytes, MADV_HUGEPAGE);
        next_ = reinterpret_cast<unsigned char*>(aligned);
        left_ = kBlockBytes;
    }

    std::array<FreeSlot*, kLargest / kGrain + 1> free_{};
    unsigned char* next_ = nullptr;
    std::size_t left_ = 0;
};

EvaluationNodePool& NodePool()
{
    static EvaluationNodePool* pool = new EvaluationNodePool; // lives after every tree
    return *pool;
}

EvaluationNodePool& LeafPool()
{
    static EvaluationNodePool* pool = new EvaluationNodePool;
    return *pool;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooledNodes = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooledNodes = false;
#else
constexpr bool kPooledNodes = true;
#endif
#else
constexpr bool kPooledNodes = true;
#endif

} // namespace

void* HighSpeedAlphaNode::operator new(std::size_t size)
{
    if (!kPooledNodes || size > EvaluationNodePool::kLargest)
        return ::operator new(size);
    return NodePool().Take(size);
}

void HighSpeedAlphaNode::operator delete(void* memory, std::size_t size) noexcept
{
    if (!memory)
        return;
    if (!kPooledNodes || size > EvaluationNodePool::kLargest)
        return ::operator delete(memory);
    NodePool().Give(memory, size);
}

void* TakeLeafNode(std::size_t size)
{
    if (!kPooledNodes || size > EvaluationNodePool::kLargest)
        return ::operator new(size);
    return LeafPool().Take(size);
}

void GiveLeafNode(void* memory, std::size_t size) noexcept
{
    if (!memory)
        return;
    if (!kPooledNodes || size > EvaluationNodePool::kLargest)
        return ::operator delete(memory);
    LeafPool().Give(memory, size);
}

void ThrowWrongKind(const char* text)
{
    throw ExceptionCode(6, -1, text);
}

HighSpeedAlphaNode::~HighSpeedAlphaNode() = default;

std::unique_ptr<HSANCompute> HighSpeedAlphaNode::FuseNumberStore(const HSANCompute&)
{
    return nullptr;
}

float HighSpeedAlphaNode::GetNumber()
{
    ThrowWrongKind("Looking for a value and found something else.");
}

void HighSpeedAlphaNode::GetObject(ObjectRef&)
{
    ThrowWrongKind("Looking for an object and found something else.");
}

std::string HighSpeedAlphaNode::GetString()
{
    ThrowWrongKind("Looking for a string and found something else.");
}

Location3D HighSpeedAlphaNode::GetLocation3D()
{
    ThrowWrongKind("Looking for a 3D location and found something else.");
}

MaterialHandle HighSpeedAlphaNode::GetResource()
{
    ThrowWrongKind("Looking for a resource and found something else.");
}

VariableReference HighSpeedAlphaNode::Get3D()
{
    ThrowWrongKind("Looking for a 3D variable and found something else.");
}

void HighSpeedAlphaNode::Reset()
{
    if (first)
        first->Reset();
    if (second)
        second->Reset();
}

bool HighSpeedAlphaNode::Truth()
{
    return IsTrue(GetNumber());
}

HSANCompute::~HSANCompute()
{
    // Unlink the successors one by one so that a long chain is not destroyed
    // by recursion.
    std::unique_ptr<HSANCompute> rest = std::move(next);
    while (rest)
        rest = std::move(rest->next);
}

void HSANCompute::Reset()
{
    // A plain statement re-arms only its successors; an if or loop re-arms its
    // condition and stops there.
    if (!ResetOwn())
        return;
    for (HSANCompute* statement = next.get(); statement; statement = statement->next.get()) {
        if (!statement->ResetOwn())
            return;
    }
}

float HSANCompute::Execute()
{
    return 0.0f;
}

namespace {
int evaluationDepth = 0;
uint32_t evaluationStart = 0;
uintptr_t evaluationStack = 0;

uintptr_t StackHere()
{
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
}
} // namespace

EvaluationScope::EvaluationScope()
{
    if (evaluationDepth++ == 0) {
        loopClockRunning_ = false;
        evaluationStack = StackHere();
    }
}

void EvaluationScope::StartLoopClock()
{
    if (evaluationDepth == 0)
        return;
    evaluationStart = GetClock().TickMilliseconds();
    loopClockRunning_ = true;
}

EvaluationScope::~EvaluationScope()
{
    --evaluationDepth;
}

bool EvaluationScope::Active()
{
    return evaluationDepth > 0;
}

uint32_t EvaluationScope::StartTick()
{
    return evaluationStart;
}

std::size_t EvaluationScope::StackUsed()
{
    // The stack grows downwards on every platform the program runs on.
    uintptr_t here = StackHere();
    return evaluationDepth > 0 && here < evaluationStack ? evaluationStack - here : 0;
}

} // namespace tarvik
