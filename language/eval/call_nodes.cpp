/*
 * Evaluates function calls: the argument nodes write their values into the function's parameters,
 * the chain is published in function_->arguments, and then the function's Evaluate variant for the
 * wanted result type runs. Parameters belong to the function and not to the call, so a call made
 * while activeCalls is above zero goes through NestedCall, which saves and restores them. Number
 * calls have two shortcuts, chosen beforehand by FindDirectArguments.
 */
#include "language/eval/call_nodes.h"

#include "core/exception_code.h"
#include "language/eval/value_nodes.h"
#include "language/functions/function.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tarvik {

HSANParameter::HSANParameter() = default;

HSANParameter::~HSANParameter()
{
    // Long argument chains unlink one by one.
    std::unique_ptr<HSANParameter> rest = std::move(nextArgument);
    // The move empties the old node's nextArgument before that node is deleted, so its destructor
    // finds no chain to follow and the recursion stays one level deep.
    while (rest)
        rest = std::move(rest->nextArgument);
}

// Evaluates and stores in one step, which suits calls whose parameters are not in use. An unknown
// kind does nothing, and its expression is not evaluated.
void HSANParameter::Store()
{
    switch (argumentKind) {
    case DeliverNumber:
        holderValue->SetFloat(first->Number());
        break;
    case DeliverText:
        holderValue->SetString(first->GetString());
        break;
    case DeliverLocation3D:
        holderValue->SetLocation3D(first->GetLocation3D());
        break;
    case DeliverResource:
        holderValue->SetResource(first->GetResource());
        break;
    case Deliver3D: {
        VariableReference reference = first->Get3D();
        // A holder of another kind drops the reference, though the expression has already been
        // evaluated.
        if (holderValue->Kind() == Kind3D)
            holderValue->As3D() = reference;
        break;
    }
    default:
        break;
    }
}

// Fills just the field that matches argumentKind; Put reads the same field back, so the kind must
// not change between the two.
HSANParameter::Value HSANParameter::Fetch() const
{
    Value value;
    switch (argumentKind) {
    case DeliverNumber: value.number = first->Number(); break;
    case DeliverText: value.text = first->GetString(); break;
    case DeliverLocation3D: value.location = first->GetLocation3D(); break;
    case DeliverResource: value.resource = first->GetResource(); break;
    case Deliver3D: value.reference = first->Get3D(); break;
    default: break;
    }
    return value;
}

void HSANParameter::Put(const Value& value)
{
    switch (argumentKind) {
    case DeliverNumber: holderValue->SetFloat(value.number); break;
    case DeliverText: holderValue->SetString(value.text); break;
    case DeliverLocation3D: holderValue->SetLocation3D(value.location); break;
    case DeliverResource: holderValue->SetResource(value.resource); break;
    case Deliver3D:
        if (holderValue->Kind() == Kind3D)
            holderValue->As3D() = value.reference;
        break;
    default: break;
    }
}

// Walks the chain in a loop, so a long argument list costs no call depth.
float HSANParameter::GetNumber()
{
    for (HSANParameter* argument = this; argument; argument = argument->nextArgument.get())
        argument->Store();
    return 0.0f;
}

// function_ is declared before ownClone_ and so is initialized first, while the parameter ownClone
// still holds the clone; swapping the two members would read an emptied pointer.
HSANFunctionCall::HSANFunctionCall(Function* function, std::unique_ptr<Function> ownClone)
    : function_(ownClone ? ownClone.get() : function), ownClone_(std::move(ownClone))
{
}

HSANFunctionCall::~HSANFunctionCall()
{
    // Default destruction runs in reverse order of declaration and would delete the clone first.
    // The argument nodes keep raw pointers for storing into its parameters, so they go before it.
    argumentChain.reset();
    ownClone_.reset();
}

namespace {

// The values of a function's declared parameters at the moment a nested call
// of it begins. Numbers keep their exact storage kind (an int32 parameter
// round-trips through double unchanged); parameters of other kinds receive no
// argument values and are left alone.
class KeptParameters {
public:
    // A double holds any int32_t exactly, where a float would turn 16777217 into 16777216.
    explicit KeptParameters(NumObjList& parameters) : parameters_(parameters)
    {
        const int count = parameters.Count();
        kept_.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            NumObj* parameter = parameters.At(i);
            Kept& kept = kept_[static_cast<std::size_t>(i)];
            if (IsNumericKind(parameter->Kind()))
                kept.number = parameter->GetDouble();
            else if (parameter->Kind() == KindString)
                kept.text = parameter->GetString();
        }
    }
    ~KeptParameters()
    {
        // The smaller count keeps both lists in bounds if the parameter list has changed size
        // since the constructor ran.
        const int count = std::min(parameters_.Count(), static_cast<int>(kept_.size()));
        for (int i = 0; i < count; ++i) {
            NumObj* parameter = parameters_.At(i);
            const Kept& kept = kept_[static_cast<std::size_t>(i)];
            if (IsNumericKind(parameter->Kind()))
                parameter->SetDouble(kept.number);
            else if (parameter->Kind() == KindString)
                parameter->SetString(kept.text);
        }
    }
    KeptParameters(const KeptParameters&) = delete;
    KeptParameters& operator=(const KeptParameters&) = delete;

private:
    struct Kept {
        double number = 0.0;
        std::string text;
    };
    NumObjList& parameters_;
    std::vector<Kept> kept_;
};

// Counts a call as running while its arguments are stored, so that a call of
// the same function inside an argument takes the nested path.
struct CallMark {
    // Being a guard object, it lowers the count again even when an argument throws. In f(1, f(2,
    // 3)) the outer mark sends the inner call to NestedCall, which puts the 1 back after using the
    // parameter for 2.
    explicit CallMark(Function& function) : calls(function.activeCalls) { ++calls; }
    ~CallMark() { --calls; }
    CallMark(const CallMark&) = delete;
    CallMark& operator=(const CallMark&) = delete;
    int32_t& calls;
};

} // namespace

template <typename Result, typename Evaluate>
Result HSANFunctionCall::NestedCall(Evaluate evaluate)
{
    // Declared first and so destroyed last: the argument chain is restored, then the parameters.
    // Both happen after the result has been built, and also when evaluation throws.
    KeptParameters kept(function_->parameters);
    struct KeptArguments {
        Function& function;
        HSANParameter* arguments;
        ~KeptArguments() { function.arguments = arguments; }
    } keptArguments{*function_, function_->arguments};
    // Every argument is evaluated before any is stored: the argument
    // expressions may read the parameters of the call that is running.
    std::vector<HSANParameter::Value> values;
    // With x = 3 and y = 4 running, a nested f(y, x) fetches 4 and 3 before storing. Storing one
    // by one would set x to 4 and then read that 4 for y.
    for (HSANParameter* argument = argumentChain.get(); argument; argument = argument->nextArgument.get())
        values.push_back(argument->Fetch());
    std::size_t at = 0;
    for (HSANParameter* argument = argumentChain.get(); argument; argument = argument->nextArgument.get())
        argument->Put(values[at++]);
    function_->arguments = argumentChain.get();
    return evaluate(*function_);
}

// The mark covers the storing of arguments and is gone when this returns, before the caller starts
// the evaluation.
Function& HSANFunctionCall::Prepare()
{
    if (!function_)
        throw ExceptionCode(6, -1, "Call of a function that was not found.");
    CallMark mark(*function_);
    for (HSANParameter* argument = argumentChain.get(); argument; argument = argument->nextArgument.get())
        argument->Store();
    function_->arguments = argumentChain.get();
    return *function_;
}

// Finds the shortcuts for GetNumber. It reads the argument kinds, holders and parameter count as
// they are now, so it must run again if the chain changes.
void HSANFunctionCall::FindDirectArguments()
{
    directArguments_ = false;
    directOne_ = nullptr;
    directTwo_ = nullptr;
    if (!function_)
        return;
    int count = 0;
    bool numbers = true;
    for (HSANParameter* argument = argumentChain.get(); argument; argument = argument->nextArgument.get()) {
        ++count;
        numbers = numbers && argument->argumentKind == DeliverNumber && argument->first;
    }
    // The count must match the declared parameters too: one argument to a function with two
    // parameters does not qualify.
    if (numbers && count == 1 && function_->directOne && function_->parameters.Count() == 1) {
        directOne_ = function_->directOne;
        firstArgument_ = argumentChain->first.get();
    } else if (numbers && count == 2 && function_->directTwo && function_->parameters.Count() == 2) {
        directTwo_ = function_->directTwo;
        firstArgument_ = argumentChain->first.get();
        secondArgument_ = argumentChain->nextArgument->first.get();
    }
    for (HSANParameter* argument = argumentChain.get(); argument; argument = argument->nextArgument.get()) {
        argument->numberTarget = nullptr;
        // One unsuitable argument rules out the whole shortcut, since directArguments_ is set
        // after the loop. A call without arguments passes and gets it.
        if (argument->argumentKind != DeliverNumber || !argument->holderValue || !argument->first)
            return;
        argument->numberTarget = argument->holderValue->FloatStorage();
        if (!argument->numberTarget)
            return;
    }
    directArguments_ = true;
}

// Tries the cheapest way first: the function's bare computation, then direct float stores, then
// the nested or the general path. A null function_ falls through to Prepare, which throws.
float HSANFunctionCall::GetNumber()
{
    if (directOne_)
        return directOne_(firstArgument_->Number());
    if (directTwo_) {
        // A local fixes the order, first argument before second; as two call arguments their order
        // would be open.
        const float a = firstArgument_->Number();
        return directTwo_(a, secondArgument_->Number());
    }
    // directArguments_ implies that function_ is not null. While the function is active its
    // parameters are in use, so the direct stores are skipped in favour of NestedCall.
    if (directArguments_ && function_->activeCalls == 0) {
        // Prepare's work for numbers only, without its dispatch on kinds.
        {
            CallMark mark(*function_);
            for (HSANParameter* argument = argumentChain.get(); argument; argument = argument->nextArgument.get())
                *argument->numberTarget = argument->first->Number();
        }
        function_->arguments = argumentChain.get();
        return function_->Evaluate();
    }
    if (function_ && function_->activeCalls > 0)
        return NestedCall<float>([](Function& function) { return function.Evaluate(); });
    return Prepare().Evaluate();
}

// The number shortcuts do not apply to text, so the arguments are stored in the parameters even
// when directOne_ or directTwo_ is set.
std::string HSANFunctionCall::GetString()
{
    if (function_ && function_->activeCalls > 0)
        return NestedCall<std::string>([](Function& function) { return function.EvaluateString(); });
    return Prepare().EvaluateString();
}

Location3D HSANFunctionCall::GetLocation3D()
{
    if (function_ && function_->activeCalls > 0)
        return NestedCall<Location3D>([](Function& function) { return function.EvaluateLocation3D(); });
    return Prepare().EvaluateLocation3D();
}

MaterialHandle HSANFunctionCall::GetResource()
{
    if (function_ && function_->activeCalls > 0)
        return NestedCall<MaterialHandle>([](Function& function) { return function.EvaluateResource(); });
    return Prepare().EvaluateResource();
}

// Passes the reset on to the first argument's expression alone; later arguments are left as they
// are.
void HSANFunctionCall::Reset()
{
    if (argumentChain && argumentChain->first)
        argumentChain->first->Reset();
}

// Counts from 0 along the chain and gives null past its end or for an argument with no variable of
// its own.
NumObj* ArgumentTarget(HSANParameter* argument, int index)
{
    for (int i = 0; i < index && argument; ++i)
        argument = argument->nextArgument.get();
    if (!argument || !argument->argumentVariable)
        return nullptr;
    // Uses the index held in the element node instead of evaluating the index expression again,
    // which could repeat its side effects.
    if (argument->indexedNode)
        return argument->argumentVariable->GetElement(argument->indexedNode->currentIndex);
    return argument->argumentVariable;
}

} // namespace tarvik
