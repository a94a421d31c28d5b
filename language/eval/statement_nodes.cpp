/*
 * Runs the statements of an evaluation tree. A body's nonzero result ends the statement around it
 * and is passed up as 1, while break and runaway loops leave by throwing an ExceptionCode. Loops
 * call their LoopWatch after each full round. For and while loops have a general path through
 * their nodes and a counted path that tests and steps the variable in place. FindChains must run
 * before FindCounter, which reads the chains it finds, and both before Execute.
 */
#include "language/eval/statement_nodes.h"

#include "language/eval/assignment_nodes.h"

#include "core/base/clock.h"
#include "core/base/number_text.h"
#include "core/exception_code.h"
#include "language/functions/custom_function.h"
#include "language/procedures/procedure_context.h"

namespace tarvik {

// With a shared build that is not in place, the object is known just when the tree runs, so where_
// stays empty here and CheckClock fills it.
LoopWatch::LoopWatch(const ProcedureContext& context, int32_t line)
    : line_(line), whereAtRun_(context.sharedBuild != nullptr && !context.sharedBuild->inPlace)
{
    if (whereAtRun_)
        return;
    where_ = context.DescribeLocation();
    // A function body has no item of its own: its name says where the line is.
    if (context.ownerFunction) {
        const std::string function = "in '" + context.ownerFunction->GetName() + "'";
        // For a function Area and a described location L this gives "in 'Area', L".
        where_ = where_.empty() ? function : function + ", " + where_;
    }
}

// Tick comes here once in 4096 rounds, so a loop with slow rounds can overrun the limit by that
// many before it stops.
void LoopWatch::CheckClock()
{
    if (!EvaluationScope::Active())
        return;
    EvaluationScope::LoopStarts();
    // The time counts from the scope's start, not this loop's. Unsigned subtraction survives a
    // wrap of the tick: from 0xFFFFFFF0 to 0x10 is 32 ms.
    uint32_t elapsed = GetClock().TickMilliseconds() - EvaluationScope::StartTick();
    if (elapsed <= RunawayMilliseconds)
        return;
    // The 30 seconds are fixed text; the limit tested is RunawayMilliseconds, so change both
    // together.
    std::string text = "Procedure stopped after running longer than 30 seconds";
    if (whereAtRun_ && currentEvaluationFrame.context)
        where_ = currentEvaluationFrame.context->DescribeLocation();
    if (!where_.empty())
        text += " (" + where_ + ")";
    text += " in the loop at line " + std::to_string(line_) + ".";
    throw ExceptionCode(6, -1, text);
}

bool HSANComputeIf::ResetOwn()
{
    // The condition is held beside first and second, so it is reset here, also for the classes
    // derived from this one.
    condition->Reset();
    return false;
}

float HSANComputeIf::Execute()
{
    if (Holds() && RunFirst() != 0.0f)
        return 1.0f;
    return 0.0f;
}

float HSANComputeIfElse::Execute()
{
    if (Holds()) {
        if (RunFirst() != 0.0f)
            return 1.0f;
    } else if (RunSecond() != 0.0f) {
        return 1.0f;
    }
    return 0.0f;
}

float HSANComputeWhile::Execute()
{
    EvaluationScope::LoopStarts();
    if (counted_)
        return (this->*counted_)();
    while (Holds()) {
        if (RunFirst() != 0.0f)
            return 1.0f;
        watch_.Tick();
    }
    return 0.0f;
}

float HSANComputeDoWhile::Execute()
{
    // The body runs once before the first test, and this loop has no counted path.
    EvaluationScope::LoopStarts();
    do {
        if (RunFirst() != 0.0f)
            return 1.0f;
        watch_.Tick();
    } while (Holds());
    return 0.0f;
}

bool HSANComputeForLoop::ResetOwn()
{
    step->Reset();
    condition->Reset();
    return false;
}

// Accepts "i < n" with "i = i + 1", but not "i = 1 + i", whose constant is on the left, nor "i = j
// + 1", which reads another variable. Members are set after the last check, so a refusal leaves
// the counter unchanged.
bool LoopCounter::Find(const HighSpeedAlphaNode& condition, const HSANCompute& step)
{
    const InlineNumber* test = condition.Inline();
    if (!test || !step.second || !step.next || !step.next->IsTerminator())
        return false;
    const InlineNumber* value = step.second->Inline();
    if (!value || value->RightForm() != OperandForm::Constant ||
        (value->Shape() != InlineOperation::Add && value->Shape() != InlineOperation::Subtract))
        return false;
    // The step stores into the variable it reads, and the condition reads
    // that variable on its left.
    const OperandForm form = value->LeftForm();
    if (test->LeftForm() != form)
        return false;
    bool isInt = false;
    void* storage = nullptr;
    uint32_t slot = 0;
    if (const auto* store = dynamic_cast<const HSANAssignInt*>(&step)) {
        isInt = true;
        storage = store->Storage();
        slot = store->Slot();
    } else if (const auto* store = dynamic_cast<const HSANAssignFloat*>(&step)) {
        storage = store->Storage();
        slot = store->Slot();
    } else {
        return false;
    }
    // The store must agree with both reads in number type and in place: fixed storage needs the
    // same non-null pointer, a frame slot needs null storage and the same slot number.
    switch (form) {
    case OperandForm::Int:
    case OperandForm::Float:
        if (isInt != (form == OperandForm::Int) || !storage || value->Left().storage != storage ||
            test->Left().storage != storage)
            return false;
        break;
    case OperandForm::SlotInt:
    case OperandForm::SlotFloat:
        if (isInt != (form == OperandForm::SlotInt) || storage || value->Left().slot != slot ||
            test->Left().slot != slot)
            return false;
        break;
    default: return false;
    }
    // Keep this list in step with ReadBound, whose default case reads a form it does not know as a
    // constant.
    switch (test->RightForm()) {
    case OperandForm::Float:
    case OperandForm::Int:
    case OperandForm::Constant:
    case OperandForm::SlotFloat:
    case OperandForm::SlotInt: break;
    default: return false;
    }
    switch (test->Shape()) {
    case InlineOperation::Less:
    case InlineOperation::LessOrEqual:
    case InlineOperation::Greater:
    case InlineOperation::GreaterOrEqual:
    case InlineOperation::Equal:
    case InlineOperation::NotEqual: break;
    default: return false;
    }
    storage_ = storage;
    slot_ = slot;
    boundForm_ = test->RightForm();
    bound_ = test->Right();
    by_ = value->Right().value;
    subtracts_ = value->Shape() == InlineOperation::Subtract;
    isInt_ = isInt;
    comparison_ = test->Shape();
    return true;
}

template <bool IntCounter, class Compare>
float HSANComputeForLoop::RunCounted()
{
    // The initialisation runs before the first test, so with i = 0, i < 3 and a step of 1 the body
    // sees 0, 1 and 2, and the test at 3 ends the loop.
    first->Number();
    auto* counter = counter_.Storage<std::conditional_t<IntCounter, int32_t, float>>();
    for (;;) {
        // Counter and bound are read anew each round, so changes made by the body count.
        if (!counter_.Holds<Compare>(counter))
            return 0.0f;
        if (RunBody() != 0.0f)
            return 1.0f;
        counter_.Step(counter);
        watch_.Tick();
    }
}

void HSANComputeForLoop::FindCounter()
{
    // Exactly one statement before the terminator; the general path uses this shortcut too.
    if (secondChain_ && !secondChain_->IsTerminator() && secondChain_->next && secondChain_->next->IsTerminator())
        singleBody_ = secondChain_;
    if (condition && step && counter_.Find(*condition, *step))
        counted_ = CountedRun<HSANComputeForLoop>(counter_);
}

template <bool IntCounter, class Compare>
float HSANComputeWhile::RunCounted()
{
    auto* counter = counter_.Storage<std::conditional_t<IntCounter, int32_t, float>>();
    while (counter_.Holds<Compare>(counter)) {
        // The body's chain up to its last statement, which is the step.
        for (HSANCompute* statement = firstChain_; statement != step_; statement = statement->next.get())
            if (statement->Execute() != 0.0f)
                return 1.0f;
        counter_.Step(counter);
        watch_.Tick();
    }
    return 0.0f;
}

void HSANComputeWhile::FindCounter()
{
    // An empty body has no last statement to serve as the step.
    if (!firstChain_ || firstChain_->IsTerminator() || !condition)
        return;
    HSANCompute* last = firstChain_;
    while (last->next && !last->next->IsTerminator())
        last = last->next.get();
    if (!last->next || !counter_.Find(*condition, *last))
        return;
    step_ = last;
    counted_ = CountedRun<HSANComputeWhile>(counter_);
}

float HSANComputeForLoop::Execute()
{
    EvaluationScope::LoopStarts();
    if (counted_)
        return (this->*counted_)();
    first->Number();
    while (TestCondition(*condition)) {
        if (RunBody() != 0.0f)
            return 1.0f;
        // The step's result is ignored, unlike the body's.
        step->GetNumber();
        watch_.Tick();
    }
    return 0.0f;
}

HSANComputeBreak::HSANComputeBreak(const ProcedureContext& context, int32_t line)
{
    location_.place = MessagePlace::Object;
    location_.owner = context.ownerObject;
    location_.itemNumber = context.OwnerItemNumber();
    location_.line = line;
    location_.kind = context.kind;
}

void HSANComputeBreak::PostAndThrow(const std::string& text)
{
    // Filled in on a copy, so location_ stays as built for the next run.
    MessageRecord record = location_;
    record.text = text;
    PostMessageRecord(record);
    // The exception carries no text because the message is already posted.
    throw ExceptionCode(3, -1, "");
}

float HSANComputeBreak::Execute()
{
    PostAndThrow("**Break");
}

float HSANComputeBreakValue::Execute()
{
    // The value is computed first; if that throws, no break message appears.
    PostAndThrow("**Break, value=" + FixedText(first->Number()));
}

HSANComputeTrace::HSANComputeTrace(const ProcedureContext& context)
    : objectSystem_(context.objectSystem), hasOwner_(context.ownerObject != nullptr)
{
    // The name is taken once, at construction.
    if (hasOwner_ && objectSystem_)
        itemName_ = objectSystem_->FullItemName(context.ownerObject->GetItemNumber());
    else
        itemName_ = "??? no item name available";
}

void HSANComputeTrace::PostTraceLine()
{
    // The option silences just this location line; traced values are still posted.
    if (GetEvaluationOptions().showTraceLocation == 0)
        return;
    std::string line;
    if (objectSystem_)
        line = "TRACE: Interval " + FixedText(static_cast<double>(objectSystem_->IntervalCount())) + ",  ";
    else
        line = "TRACE: Interval #'** NOT AVAILABLE **'";
    if (hasOwner_)
        line += itemName_;
    PostMessage(line);
}

// An operand whose text is empty or throws is evaluated again as a number, and an exception from
// that second evaluation passes on.
std::string HSANComputeTrace::ValueText(HighSpeedAlphaNode& operand)
{
    std::string text;
    try {
        text = operand.GetString();
    } catch (...) {
        // Not a text: shown by its number.
    }
    if (!text.empty())
        return "'" + text + "'";
    return FixedText(operand.GetNumber());
}

float HSANComputeTrace::Execute()
{
    PostTraceLine();
    return 0.0f;
}

float HSANComputeTraceValue::Execute()
{
    PostTraceLine();
    PostMessage("Value= " + ValueText(*first));
    return 0.0f;
}

float HSANComputeTraceTwoValues::Execute()
{
    PostTraceLine();
    std::string text = "Values= " + ValueText(*first);
    // A separate statement, so the first operand is evaluated before the second.
    text += ", " + ValueText(*second);
    PostMessage(text);
    return 0.0f;
}

// Takes the smallest room that fits, as the constructor copies all slots into a fixed array: 5
// slots get room for 8, and 33 or more go to a vector.
std::unique_ptr<HSANSharedTree> MakeSharedTree(std::shared_ptr<HighSpeedAlphaNode> tree,
                                               const std::vector<void*>& slots, const ProcedureContext& context)
{
    const std::size_t n = slots.size();
    if (n <= 4)
        return std::make_unique<HSANSharedTreeSlots<4>>(std::move(tree), slots, context);
    if (n <= 8)
        return std::make_unique<HSANSharedTreeSlots<8>>(std::move(tree), slots, context);
    if (n <= 16)
        return std::make_unique<HSANSharedTreeSlots<16>>(std::move(tree), slots, context);
    if (n <= 32)
        return std::make_unique<HSANSharedTreeSlots<32>>(std::move(tree), slots, context);
    return std::make_unique<HSANSharedTreeSlots<0>>(std::move(tree), slots, context);
}

} // namespace tarvik
