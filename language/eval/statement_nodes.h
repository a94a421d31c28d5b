#pragma once
// Statements: expression statements, if and if-else, the three loops,
// return, break, trace and the included procedure. Each runs its own work in
// Execute; HSANCompute::GetNumber walks the chain.
#include "core/base/float_to_int.h"
#include "language/eval/high_speed_alpha_node.h"
#include "language/eval/operator_nodes.h"
#include "language/procedures/procedure_services.h"

#include <algorithm>
#include <array>
#include <memory>
#include <type_traits>
#include <vector>

namespace tarvik {

class ProcedureContext;
class ProcedureOwner;

// A plain statement: evaluates `first` for its effect. Also the base of
// HSANComputeLocal, whose `first` is the included procedure.
class HSANComputePlain : public HSANCompute {
public:
    float Execute() override
    {
        if (first)
            first->Number();
        return 0.0f;
    }
};
class HSANComputeLocal final : public HSANComputePlain {};

class HSANComputeReturn final : public HSANCompute {
public:
    float Execute() override { throw 0; }
};
class HSANComputeReturnValue final : public HSANCompute {
public:
    float Execute() override { throw first->Number(); }
};

// Loops count their iterations and look at the wall clock now and then, so
// that a runaway loop stops with an execution error naming the procedure and
// line instead of freezing the program.
class LoopWatch {
public:
    LoopWatch(const ProcedureContext& context, int32_t line);
    void Tick()
    {
        if (++count_ >= CheckEvery) {
            count_ = 0;
            CheckClock();
        }
    }

private:
    static constexpr uint32_t CheckEvery = 4096;
    void CheckClock();
    uint32_t count_ = 0;
    int32_t line_;
    std::string where_;
    // In a shared tree the running frame's context names the object.
    bool whereAtRun_ = false;
};

// Runs a body: through the chain's own walk when the builder found `first`
// or `second` to be statement chains (FindChains), else as any node.
class HSANBodies {
public:
    // Called once the bodies are in place.
    void FindChains(HighSpeedAlphaNode& node)
    {
        firstChain_ = dynamic_cast<HSANCompute*>(node.first.get());
        secondChain_ = dynamic_cast<HSANCompute*>(node.second.get());
    }

protected:
    static float Run(HSANCompute* chain, HighSpeedAlphaNode& body) { return chain ? chain->RunChain() : body.Number(); }
    HSANCompute* firstChain_ = nullptr;
    HSANCompute* secondChain_ = nullptr;
};

// A condition as ifs and loops test it: a comparison or arithmetic of two
// leaves in place (FindComputation), any other through its node.
class HSANCondition {
public:
    void FindComputation(const HighSpeedAlphaNode& condition) { computation_ = condition.Inline(); }

protected:
    bool TestCondition(HighSpeedAlphaNode& condition) const
    {
        return computation_ ? computation_->Holds() : condition.Test();
    }
    const InlineNumber* computation_ = nullptr;
};

// The counter of a counted loop: a float or int variable that the loop's
// condition compares with a leaf, and that a store adds a constant to or
// subtracts one from ("i < n", "i = i + 1"). The loop runs both in place,
// with the same reads, float arithmetic and store as their nodes.
class LoopCounter {
public:
    // Whether `condition` and the store `step` (a statement of its own, the
    // last of its chain) have that shape; the counter is then set up.
    bool Find(const HighSpeedAlphaNode& condition, const HSANCompute& step);
    bool IsInt() const { return isInt_; }
    InlineOperation Comparison() const { return comparison_; }

    // The counter's storage in the running frame.
    template <class Counter>
    Counter* Storage() const
    {
        // The frame does not change while its tree runs (a nested shared
        // tree puts it back), so a loop looks the slot up once.
        return static_cast<Counter*>(storage_ ? storage_ : currentEvaluationFrame.slots[slot_]);
    }
    template <class Compare, class Counter>
    bool Holds(const Counter* counter) const
    {
        return Compare()(static_cast<float>(*counter), ReadBound());
    }
    template <class Counter>
    void Step(Counter* counter) const
    {
        const float value = static_cast<float>(*counter);
        const float stepped = subtracts_ ? value - by_ : value + by_;
        if constexpr (std::is_same_v<Counter, int32_t>)
            *counter = TruncateToInt32(stepped);
        else
            *counter = stepped;
    }

private:
    float ReadBound() const
    {
        switch (boundForm_) {
        case OperandForm::Float: return ReadOperand<OperandForm::Float>(nullptr, bound_);
        case OperandForm::Int: return ReadOperand<OperandForm::Int>(nullptr, bound_);
        case OperandForm::SlotFloat: return ReadOperand<OperandForm::SlotFloat>(nullptr, bound_);
        case OperandForm::SlotInt: return ReadOperand<OperandForm::SlotInt>(nullptr, bound_);
        default: return ReadOperand<OperandForm::Constant>(nullptr, bound_);
        }
    }
    void* storage_ = nullptr; // null: frame slot slot_
    uint32_t slot_ = 0;
    OperandForm boundForm_ = OperandForm::Node;
    OperandPlace bound_{nullptr};
    float by_ = 0.0f;
    bool subtracts_ = false;
    bool isInt_ = false;
    InlineOperation comparison_ = InlineOperation::Other;
};

// The member function `Run<IsInt, Compare>` of `Loop` that fits the counter,
// or null for a comparison it does not know.
template <class Loop>
float (Loop::*CountedRun(const LoopCounter& counter))()
{
    auto pick = [&counter]<class Compare>() {
        return counter.IsInt() ? &Loop::template RunCounted<true, Compare>
                               : &Loop::template RunCounted<false, Compare>;
    };
    switch (counter.Comparison()) {
    case InlineOperation::Less: return pick.template operator()<NumbersLess>();
    case InlineOperation::LessOrEqual: return pick.template operator()<NumbersLessOrEqual>();
    case InlineOperation::Greater: return pick.template operator()<NumbersGreater>();
    case InlineOperation::GreaterOrEqual: return pick.template operator()<NumbersGreaterOrEqual>();
    case InlineOperation::Equal: return pick.template operator()<NumbersEqual>();
    case InlineOperation::NotEqual: return pick.template operator()<NumbersNotEqual>();
    default: return nullptr;
    }
}

class HSANComputeIf : public HSANCompute, public HSANBodies, public HSANCondition {
public:
    HSANComputeIf(const ProcedureContext& context, int32_t line) : watch_(context, line) {}
    float Execute() override;
    bool ResetOwn() override;

    std::unique_ptr<HighSpeedAlphaNode> condition;

protected:
    bool Holds() { return TestCondition(*condition); }
    float RunFirst() { return Run(firstChain_, *first); }
    float RunSecond() { return Run(secondChain_, *second); }
    LoopWatch watch_;
};
class HSANComputeIfElse final : public HSANComputeIf {
public:
    using HSANComputeIf::HSANComputeIf;
    float Execute() override;
};
class HSANComputeWhile final : public HSANComputeIf {
public:
    using HSANComputeIf::HSANComputeIf;
    float Execute() override;
    // Called by the builder once the parts are in place: a loop whose body
    // ends with the store that steps the counter its condition tests ("while
    // (n < 200) { ...; n = n + 1; }") runs the condition and that store in
    // place (LoopCounter).
    void FindCounter();
    bool Counted() const { return counted_ != nullptr; }

private:
    template <bool IntCounter, class Compare>
    float RunCounted();
    template <class Loop>
    friend float (Loop::*CountedRun(const LoopCounter&))();

    float (HSANComputeWhile::*counted_)() = nullptr;
    LoopCounter counter_;
    // The body's last statement, the store that steps the counter.
    HSANCompute* step_ = nullptr;
};
class HSANComputeDoWhile final : public HSANComputeIf {
public:
    using HSANComputeIf::HSANComputeIf;
    float Execute() override;
};
// first = initialisation, second = body, condition, step.
class HSANComputeForLoop final : public HSANCompute, public HSANBodies, public HSANCondition {
public:
    HSANComputeForLoop(const ProcedureContext& context, int32_t line) : watch_(context, line) {}
    float Execute() override;
    bool ResetOwn() override;
    // Called by the builder once the parts are in place. A counted loop, whose
    // condition compares a float or int variable with a leaf and whose step
    // adds a constant to that variable or subtracts one from it ("for (i = 0;
    // i < n; i = i + 1)"), runs its condition and step itself, in place, with
    // the same reads, float arithmetic and store as their nodes.
    void FindCounter();
    bool Counted() const { return counted_ != nullptr; }

    std::unique_ptr<HighSpeedAlphaNode> condition;
    std::unique_ptr<HSANCompute> step;

private:
    template <bool IntCounter, class Compare>
    float RunCounted();
    template <class Loop>
    friend float (Loop::*CountedRun(const LoopCounter&))();
    float RunBody()
    {
        return singleBody_ ? singleBody_->Execute() : Run(secondChain_, *second);
    }

    LoopWatch watch_;
    // A body of one statement, run without the chain's walk.
    HSANCompute* singleBody_ = nullptr;
    float (HSANComputeForLoop::*counted_)() = nullptr;
    LoopCounter counter_;
};

// Posts "**Break" with the statement's location and stops the run (code 3).
class HSANComputeBreak : public HSANCompute {
public:
    HSANComputeBreak(const ProcedureContext& context, int32_t line);
    float Execute() override;

protected:
    [[noreturn]] void PostAndThrow(const std::string& text);
    MessageRecord location_;
};
class HSANComputeBreakValue final : public HSANComputeBreak {
public:
    using HSANComputeBreak::HSANComputeBreak;
    float Execute() override;
};

// A procedure's hold on an evaluation tree that objects with the same text
// share: the object's own storage table and context, set as the running
// frame for the length of the tree's run (also when it throws). The table
// lies in the node itself (MakeSharedTree), so that a run step over many
// objects reads their tables in the order they were built.
class HSANSharedTree : public HSANCompute {
public:
    float Execute() final
    {
        struct Restore {
            EvaluationFrame kept;
            ~Restore() { currentEvaluationFrame = kept; }
        } restore{currentEvaluationFrame};
        currentEvaluationFrame = EvaluationFrame{slots_, context_};
        return tree_->GetNumber();
    }
    bool ResetOwn() final
    {
        tree_->Reset();
        return true;
    }
    const HighSpeedAlphaNode* Tree() const { return tree_.get(); }
    void* const* Slots() const { return slots_; }
    uint32_t SlotCount() const { return count_; }

protected:
    HSANSharedTree(std::shared_ptr<HighSpeedAlphaNode> tree, const ProcedureContext& context, uint32_t count)
        : tree_(std::move(tree)), context_(&context), count_(count) {}
    void* const* slots_ = nullptr;

private:
    std::shared_ptr<HighSpeedAlphaNode> tree_;
    const ProcedureContext* context_;
    uint32_t count_;
};

// The hold with room for `Room` slots in the node (0: in a vector).
template <std::size_t Room>
class HSANSharedTreeSlots final : public HSANSharedTree {
public:
    HSANSharedTreeSlots(std::shared_ptr<HighSpeedAlphaNode> tree, const std::vector<void*>& slots,
                        const ProcedureContext& context)
        : HSANSharedTree(std::move(tree), context, static_cast<uint32_t>(slots.size()))
    {
        if constexpr (Room == 0) {
            table_ = slots;
            slots_ = table_.data();
        } else {
            std::copy(slots.begin(), slots.end(), table_.begin());
            slots_ = table_.data();
        }
    }

private:
    std::conditional_t<Room == 0, std::vector<void*>, std::array<void*, Room == 0 ? 1 : Room>> table_{};
};

// The hold that fits the table.
std::unique_ptr<HSANSharedTree> MakeSharedTree(std::shared_ptr<HighSpeedAlphaNode> tree,
                                               const std::vector<void*>& slots, const ProcedureContext& context);

class HSANComputeTrace : public HSANCompute {
public:
    explicit HSANComputeTrace(const ProcedureContext& context);
    float Execute() override;

protected:
    void PostTraceLine();
    // The operand as a trace shows it: its text in quotes, else its number.
    static std::string ValueText(HighSpeedAlphaNode& operand);
    ObjectSystemView* objectSystem_;
    bool hasOwner_;
    std::string itemName_;
};
class HSANComputeTraceValue final : public HSANComputeTrace {
public:
    using HSANComputeTrace::HSANComputeTrace;
    float Execute() override;
};
class HSANComputeTraceTwoValues final : public HSANComputeTrace {
public:
    using HSANComputeTrace::HSANComputeTrace;
    float Execute() override;
};

} // namespace tarvik
