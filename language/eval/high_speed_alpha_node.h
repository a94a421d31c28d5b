#pragma once
// The evaluation tree of a compiled procedure. Every node is typed when it is
// built from the checked syntax tree, so evaluation only walks the tree and
// calls typed getters: no name look-up and no dispatch on value kinds.
//
// Node families: statements (statement_nodes.h), assignments
// (assignment_nodes.h), operators, comparisons and constants
// (operator_nodes.h), values and elements (value_nodes.h), calls
// (call_nodes.h); the builder is conversion.h.
#include "language/eval/value_types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tarvik {

class ProcedureContext;
class HSANCompute;

// What the slot nodes of a shared evaluation tree bind through: the storage
// table and the context of the object whose procedure runs the tree. Objects
// with the same procedure text share one tree; each keeps its own table, and
// the procedure sets the frame for the length of its run (HSANSharedTree).
struct EvaluationFrame {
    void* const* slots = nullptr;
    const ProcedureContext* context = nullptr;
};
inline EvaluationFrame currentEvaluationFrame;

// The number of a frame slot, as the slot nodes are built with it.
struct FrameSlot {
    uint32_t index;
};

class HighSpeedAlphaNode {
public:
    HighSpeedAlphaNode() = default;
    HighSpeedAlphaNode(const HighSpeedAlphaNode&) = delete;
    HighSpeedAlphaNode& operator=(const HighSpeedAlphaNode&) = delete;
    virtual ~HighSpeedAlphaNode();

    // Nodes come from a pool of their own (high_speed_alpha_node.cpp).
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size) noexcept;

    // Each default getter throws code 6 with its "Looking for ..." text.
    virtual float GetNumber();
    // An object value is written into the caller's handle.
    virtual void GetObject(ObjectRef& result);
    virtual std::string GetString();
    virtual Location3D GetLocation3D();
    virtual MaterialHandle GetResource();
    virtual VariableReference Get3D();
    // Re-arms per-run state (the derivative nodes' history).
    virtual void Reset();
    // The node's number as a condition (NaN counts as zero); comparisons
    // answer it without making their 1.0 or 0.0 first.
    virtual bool Truth();
    // The node's computation as a parent may run it in place, without a
    // virtual call (operator_nodes.h); null for nodes that have none. Asked
    // only while a tree is built.
    virtual const class InlineNumber* Inline() const { return nullptr; }
    // The float or int store `store` (whose value this node is) as one node
    // that computes this node's number inline, or null. Asked only while a
    // tree is built.
    virtual std::unique_ptr<HSANCompute> FuseNumberStore(const HSANCompute& store);

    // GetNumber as parents call it: a node whose number sits in memory (a
    // float or int variable, a constant) is read in place, without a virtual
    // call; every other node answers through GetNumber. Half the nodes of a
    // typical expression are such leaves.
    float Number()
    {
        const uintptr_t leaf = leaf_;
        if (leaf == 0)
            return GetNumber();
        const uintptr_t tag = leaf & LeafTagMask;
        if (tag == LeafFloat)
            return *reinterpret_cast<const float*>(leaf - LeafFloat);
        if (tag == LeafInt)
            return static_cast<float>(*reinterpret_cast<const int32_t*>(leaf - LeafInt));
        return ReadSlot(leaf);
    }

    // Truth as conditions ask it: a leaf is read in place.
    bool Test()
    {
        if (leaf_ == 0)
            return Truth();
        const float value = Number();
        return value != 0.0f && value == value;
    }

    // The storage a leaf reads, or null when the node is no leaf of that type.
    const float* FloatLeaf() const
    {
        return (leaf_ & LeafTagMask) == LeafFloat ? reinterpret_cast<const float*>(leaf_ - LeafFloat) : nullptr;
    }
    const int32_t* IntLeaf() const
    {
        return (leaf_ & LeafTagMask) == LeafInt ? reinterpret_cast<const int32_t*>(leaf_ - LeafInt) : nullptr;
    }
    // The frame slot a slot leaf reads (-1 for other nodes), and its type.
    int32_t SlotLeaf() const
    {
        return (leaf_ & LeafTagMask) == LeafSlot ? static_cast<int32_t>(leaf_ >> LeafSlotShift) : -1;
    }
    bool SlotLeafIsInt() const { return (leaf_ & LeafSlotInt) != 0; }

    // The storage of frame slot `slot` in the running frame.
    static float ReadFloatSlot(uint32_t slot) { return *static_cast<const float*>(currentEvaluationFrame.slots[slot]); }
    static float ReadIntSlot(uint32_t slot)
    {
        return static_cast<float>(*static_cast<const int32_t*>(currentEvaluationFrame.slots[slot]));
    }

    std::unique_ptr<HighSpeedAlphaNode> first;
    std::unique_ptr<HighSpeedAlphaNode> second;

protected:
    // Declares the node a leaf whose GetNumber reads exactly this storage.
    void SetLeaf(const float* storage) { leaf_ = reinterpret_cast<uintptr_t>(storage) | LeafFloat; }
    void SetLeaf(const int32_t* storage) { leaf_ = reinterpret_cast<uintptr_t>(storage) | LeafInt; }
    // Declares the node a leaf that reads slot `slot` of the running frame.
    void SetSlotLeaf(uint32_t slot, bool isInt)
    {
        leaf_ = (static_cast<uintptr_t>(slot) << LeafSlotShift) | (isInt ? LeafSlotInt : 0) | LeafSlot;
    }

private:
    static float ReadSlot(uintptr_t leaf)
    {
        const auto slot = static_cast<uint32_t>(leaf >> LeafSlotShift);
        return (leaf & LeafSlotInt) ? ReadIntSlot(slot) : ReadFloatSlot(slot);
    }
    // The storage address with its type in the low bits (both types are
    // 4-byte aligned), or a frame slot's number above three tag bits; 0 for
    // a node that is not such a leaf.
    static constexpr uintptr_t LeafFloat = 1;
    static constexpr uintptr_t LeafInt = 2;
    static constexpr uintptr_t LeafSlot = 3;
    static constexpr uintptr_t LeafTagMask = 3;
    static constexpr uintptr_t LeafSlotInt = 4;
    static constexpr int LeafSlotShift = 3;
    uintptr_t leaf_ = 0;
};

// Leaves that typed parents read in place (constants, number variables) come
// from a pool apart from the other nodes: a run then walks nodes that lie
// closer together, without the leaves between them.
void* TakeLeafNode(std::size_t size);
void GiveLeafNode(void* memory, std::size_t size) noexcept;

// Base of every statement. GetNumber runs this statement and its successors
// and returns the stop flag: 0 when the chain ran to its end, non-zero when
// an enclosing if or loop must stop at once.
class HSANCompute : public HighSpeedAlphaNode {
public:
    HSANCompute() = default;
    ~HSANCompute() override;

    // Runs the chain from here. The chain is walked in a loop rather than by
    // recursion through `next`, so long statement lists need no deep stack.
    float GetNumber() final { return RunChain(); }
    void Reset() final;

    // GetNumber's walk, for ifs and loops that know their body is a chain:
    // inline there, it saves the call into the chain.
    float RunChain()
    {
        for (HSANCompute* statement = this; statement; statement = statement->next.get()) {
            if (statement->terminator_)
                return 0.0f;
            const float stop = statement->Execute();
            if (stop != 0.0f)
                return stop;
        }
        return 0.0f;
    }

    // The statement's own work; a non-zero result stops the chain with it.
    virtual float Execute();
    bool IsTerminator() const { return terminator_; }
    // Re-arms the statement's own state; false when the reset pass stops here.
    virtual bool ResetOwn() { return true; }

    std::unique_ptr<HSANCompute> next;

protected:
    bool terminator_ = false;
};

// End of a chain.
class HSANComputeTerminate final : public HSANCompute {
public:
    HSANComputeTerminate() { terminator_ = true; }
    float Execute() override { return 0.0f; }
};

// Marks an evaluation in progress. The outermost one records where the stack
// stood, and when its first loop began, for the loops' runaway check; nested
// evaluations (a function body run from a call) share both.
class EvaluationScope {
public:
    EvaluationScope();
    ~EvaluationScope();
    EvaluationScope(const EvaluationScope&) = delete;
    EvaluationScope& operator=(const EvaluationScope&) = delete;
    static bool Active();
    static uint32_t StartTick();
    // Called by every loop as it starts. Only the evaluation's first loop
    // reads the clock: most procedures have no loop, and a clock read per
    // run is a good part of a short procedure's cost, while the code before
    // the first loop is straight and soon done.
    static void LoopStarts()
    {
        if (!loopClockRunning_)
            StartLoopClock();
    }
    // Bytes of stack the evaluations in progress hold below the outermost
    // one's start; 0 when none is active.
    static std::size_t StackUsed();

private:
    static void StartLoopClock();
    static inline bool loopClockRunning_ = false;
};

// How much stack nested evaluations may hold before a further one is refused.
// One procedure nests at most kMaxAlphaNesting deep, but function calls
// within calls multiply that depth. Several times what 200 nested calls of
// ordinary functions need, also with the sanitizers' larger frames, and a
// quarter of the usual 8 MiB stack.
inline constexpr std::size_t kEvaluationStackBudget = std::size_t(2) << 20;

// Throws the code-6 failure of a default getter.
[[noreturn]] void ThrowWrongKind(const char* text);

// Truth of a number, for conditions and logical operators: NaN counts as zero.
inline bool IsTrue(float value) { return value != 0.0f && value == value; }

} // namespace tarvik
