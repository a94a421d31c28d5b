#include "language/eval/call_nodes.h"

#include "core/exception_code.h"
#include "language/functions/function.h"

namespace tarvik {

HSANParameter::HSANParameter() = default;

HSANParameter::~HSANParameter()
{
    // Long argument chains unlink one by one.
    std::unique_ptr<HSANParameter> rest = std::move(nextArgument);
    while (rest)
        rest = std::move(rest->nextArgument);
}

void HSANParameter::Store()
{
    switch (argumentKind) {
    case DeliverNumber:
        holderValue->SetFloat(first->GetNumber());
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
        if (holderValue->Kind() == Kind3D)
            holderValue->As3D() = reference;
        break;
    }
    default:
        break;
    }
}

float HSANParameter::GetNumber()
{
    for (HSANParameter* argument = this; argument; argument = argument->nextArgument.get())
        argument->Store();
    return 0.0f;
}

HSANFunctionCall::HSANFunctionCall(Function* function, std::unique_ptr<Function> ownClone)
    : function_(ownClone ? ownClone.get() : function), ownClone_(std::move(ownClone))
{
}

HSANFunctionCall::~HSANFunctionCall()
{
    argumentChain.reset();
    ownClone_.reset();
}

Function& HSANFunctionCall::Prepare()
{
    if (!function_)
        throw ExceptionCode(6, -1, "Call of a function that was not found.");
    for (HSANParameter* argument = argumentChain.get(); argument; argument = argument->nextArgument.get())
        argument->Store();
    function_->arguments = argumentChain.get();
    return *function_;
}

float HSANFunctionCall::GetNumber()
{
    return Prepare().Evaluate();
}

std::string HSANFunctionCall::GetString()
{
    return Prepare().EvaluateString();
}

Location3D HSANFunctionCall::GetLocation3D()
{
    return Prepare().EvaluateLocation3D();
}

MaterialHandle HSANFunctionCall::GetResource()
{
    return Prepare().EvaluateResource();
}

void HSANFunctionCall::Reset()
{
    if (argumentChain && argumentChain->first)
        argumentChain->first->Reset();
}

} // namespace tarvik
