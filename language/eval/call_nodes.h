#pragma once
// Calls of built-in and user-defined functions. Arguments are passed by value
// into the function's own declared parameters; each argument node also keeps
// the argument's own variable and element index for functions that act on
// the caller's variable.
#include "language/eval/high_speed_alpha_node.h"
#include "language/functions/function.h"
#include "language/values/numobj_list.h"

namespace tarvik {


// Argument kinds: what the argument delivers into its parameter.
enum ArgumentDelivery : int32_t {
    DeliverNumber = 0,
    DeliverText = 1,
    DeliverLocation3D = 2,
    DeliverResource = 3,
    Deliver3D = 4,
};

class HSANIndexedNO;

class HSANParameter : public HighSpeedAlphaNode {
public:
    HSANParameter();
    ~HSANParameter() override;
    // Stores this argument and the ones after it.
    float GetNumber() override;
    // Stores this argument only.
    void Store();
    // The two halves of Store, for a call whose arguments must all be
    // evaluated before any of them lands in the parameters.
    struct Value {
        float number = 0.0f;
        std::string text;
        Location3D location;
        MaterialHandle resource;
        VariableReference reference;
    };
    Value Fetch() const;
    void Put(const Value& value);

    std::unique_ptr<HSANParameter> nextArgument;
    // The value through which the argument lands in the declared parameter ("x").
    NumObjList holder{ScopeLocal};
    NumObj* holderValue = nullptr;
    VariableReference holderReference; // the storage of a 3D holder
    NumObj* argumentVariable = nullptr; // the argument's own variable, or null
    HSANIndexedNO* indexedNode = nullptr; // `first` when it is an element read
    int32_t argumentKind = DeliverNumber;
    // The float that a number delivered into a float parameter lands in
    // (the holder's storage), or null.
    float* numberTarget = nullptr;
};
class HSANParamEnd final : public HSANParameter {
public:
    float GetNumber() override
    {
        Store();
        return 0.0f;
    }
};

class HSANFunctionCall final : public HighSpeedAlphaNode {
public:
    HSANFunctionCall(Function* function, std::unique_ptr<Function> ownClone);
    ~HSANFunctionCall() override;
    float GetNumber() override;
    std::string GetString() override;
    Location3D GetLocation3D() override;
    MaterialHandle GetResource() override;
    void Reset() override;

    std::unique_ptr<HSANParameter> argumentChain;
    Function* function() const { return function_; }
    // Called once the argument chain is complete: a call whose arguments
    // are all numbers into float parameters stores them straight into the
    // parameters' floats.
    void FindDirectArguments();
    // True when the call hands its arguments' numbers straight to the
    // function's computation (FindDirectArguments found one).
    bool HandsNumbersOver() const { return directOne_ || directTwo_; }
    bool HasOwnInstance() const { return ownClone_ != nullptr; }

private:
    Function& Prepare();
    // Prepare and `evaluate` for a call of a function that is already running
    // or storing the arguments of another call: the arguments are evaluated
    // while the parameters still hold that call's values, and those values
    // are given back when this call returns.
    template <typename Result, typename Evaluate>
    Result NestedCall(Evaluate evaluate);
    Function* function_;
    std::unique_ptr<Function> ownClone_;
    bool directArguments_ = false;
    // Set when the function names its computation for this many number
    // arguments (Function::directOne, directTwo): the call then hands the
    // arguments' numbers to it and touches neither parameters nor marks.
    Function::DirectOne directOne_ = nullptr;
    Function::DirectTwo directTwo_ = nullptr;
    HighSpeedAlphaNode* firstArgument_ = nullptr;
    HighSpeedAlphaNode* secondArgument_ = nullptr;
};

// The variable behind argument `index` of a call's argument chain (its element
// when the argument is an indexed element), or null: for functions that act
// on the caller's variable.
NumObj* ArgumentTarget(HSANParameter* arguments, int index);

} // namespace tarvik
