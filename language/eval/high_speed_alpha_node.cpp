#include "language/eval/high_speed_alpha_node.h"

#include "core/base/clock.h"
#include "core/exception_code.h"

namespace tarvik {

void ThrowWrongKind(const char* text)
{
    throw ExceptionCode(6, -1, text);
}

HighSpeedAlphaNode::~HighSpeedAlphaNode() = default;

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

HSANCompute::~HSANCompute()
{
    // Unlink the successors one by one so that a long chain is not destroyed
    // by recursion.
    std::unique_ptr<HSANCompute> rest = std::move(next);
    while (rest)
        rest = std::move(rest->next);
}

float HSANCompute::GetNumber()
{
    for (HSANCompute* statement = this; statement; statement = statement->next.get()) {
        if (statement->terminator_)
            return 0.0f;
        float stop = statement->Execute();
        if (stop != 0.0f)
            return stop;
    }
    return 0.0f;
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
