#pragma once
// Function: the base of every function a procedure can call, built-in or
// user-defined. A call node evaluates its arguments into the function's
// declared parameter values, points `arguments` at its argument chain and
// asks the function for its result.
#include "language/eval/value_types.h"
#include "language/values/numobj_list.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tarvik {

class Archive;
class AlphaNode;
class HSANParameter;
class ProcedureContext;

class Function {
public:
    // Built-ins keep what they need of the compile context; the base keeps nothing.
    explicit Function(ProcedureContext* context = nullptr);
    Function(const Function&) = delete;
    Function& operator=(const Function&) = delete;
    virtual ~Function();

    virtual void ClearParameters();
    virtual float Evaluate();
    virtual std::string EvaluateString();
    virtual Location3D EvaluateLocation3D();
    virtual MaterialHandle EvaluateResource();
    virtual std::string GetHelpText() const;
    virtual int32_t GetParameterCount() const;
    // A new function of the same class for one call site.
    virtual std::unique_ptr<Function> CloneForCall(ProcedureContext& context) const = 0;
    // Compile-time check of one call; complaints go to the context.
    virtual void CheckCall(AlphaNode* callNode, ProcedureContext& context);
    // True when every call site needs its own instance.
    virtual bool NeedsOwnInstance() const;
    virtual int SaveBody(Archive& archive);
    virtual int SaveHeader(Archive& archive);

    void SetName(const std::string& text, uint8_t newFlag);
    const std::string& GetName() const { return name; }
    // The name by which procedures call the function: the prototype up to its
    // first "(". A view into the name, valid until the name changes.
    std::string_view GetKey() const;

    // Argument kinds of the two checks.
    enum ArgumentKind : int32_t {
        AnyArgument = 0,
        NumberArgument = 1,
        StringArgument = 2,
        StringQueueArgument = 3,
        IntegerQueueArgument = 4,
        LocationQueueArgument = 5,
        ResourceQueueArgument = 6,
    };
    // The variable bound to argument `index`, or null; reports a compile error
    // when the argument does not fit `kind`.
    NumObj* CheckValueArgument(AlphaNode* callNode, ProcedureContext& context, int32_t index, int32_t kind) const;
    NumObj* CheckVariableArgument(AlphaNode* callNode, ProcedureContext& context, int32_t index, int32_t kind) const;

    // Position and size of the window that shows the current 2D picture, for
    // the built-ins that open or switch 3D windows; false (with the toolkit's
    // default position and size, -1 each) when no such window is found.
    static bool GetCurrent2DWindowRect(int32_t position[2], int32_t size[2]);

    // A built-in whose number result depends on its number arguments alone
    // may name that computation: a call of it with exactly that many number
    // arguments then hands the numbers straight over, without storing them
    // into the parameters first.
    using DirectOne = float (*)(float);
    using DirectTwo = float (*)(float, float);
    DirectOne directOne = nullptr;
    DirectTwo directTwo = nullptr;

    // The declared parameters, in order; argument i lands in entry i.
    NumObjList parameters{ScopeLocal};
    // The argument chain of the call being evaluated.
    HSANParameter* arguments = nullptr;
    // Calls whose body is running (only user-defined functions have one). A
    // call made while it is non-zero keeps the running calls' parameter values
    // and gives them back when it returns.
    int32_t activeCalls = 0;
    uint8_t flag = 0;

protected:
    std::string name;
};

// The picture views answer where the current 2D picture is shown. Installed
// by the program; without it no window is found.
class Current2DWindowLocator {
public:
    virtual ~Current2DWindowLocator() = default;
    virtual bool Locate(int32_t position[2], int32_t size[2]) = 0;
};
Current2DWindowLocator* SetCurrent2DWindowLocator(Current2DWindowLocator* locator);

// The compile-time value classes the argument checks tell apart.
bool IsStringValue(const NumObj& value);
bool IsStringQueue(const NumObj& value);

// The key of a name: the text up to its first "(" (a view into `name`).
std::string_view FunctionKey(std::string_view name);

} // namespace tarvik
