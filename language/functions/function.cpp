/*
 * Supplies the defaults that the language's functions inherit and the checks they use on a call's
 * arguments. A derived class overrides the Evaluate form it supports and may override CheckCall to
 * examine the syntax tree. There the two argument checks find the node by position, compare its
 * variable's kind with the wanted one, and report mismatches to the context. They return the
 * variable or null, and null does not always mean an error.
 */
#include "language/functions/function.h"

#include "language/parser/alpha_node.h"
#include "language/procedures/procedure_context.h"
#include "language/values/queue_values.h"

namespace tarvik {

// "average(float a, float b)" gives "average"; a text without '(' is returned whole, since substr
// accepts npos as a length. The view points into the caller's characters and must not outlive
// them.
std::string_view FunctionKey(std::string_view name)
{
    return name.substr(0, name.find('('));
}

namespace {
Current2DWindowLocator* windowLocator = nullptr;
}

Current2DWindowLocator* SetCurrent2DWindowLocator(Current2DWindowLocator* locator)
{
    Current2DWindowLocator* previous = windowLocator;
    windowLocator = locator;
    return previous;
}

bool Function::GetCurrent2DWindowRect(int32_t position[2], int32_t size[2])
{
    // Filled with -1 first, so without a locator the caller gets false and defined values.
    position[0] = position[1] = -1;
    size[0] = size[1] = -1;
    return windowLocator && windowLocator->Locate(position, size);
}

Function::Function(ProcedureContext*) {}

Function::~Function()
{
    parameters.Clear();
}

void Function::ClearParameters()
{
    parameters.Clear();
}

// Reached when a derived class does not override it. The caller receives an ordinary number and no
// error, and the same holds for the string, location and resource forms below.
float Function::Evaluate()
{
    return -7777.77f;
}

std::string Function::EvaluateString()
{
    return "???";
}

Location3D Function::EvaluateLocation3D()
{
    return Location3D();
}

MaterialHandle Function::EvaluateResource()
{
    return MaterialHandle();
}

std::string Function::GetHelpText() const
{
    return "not available";
}

// Counts the declared parameters; CustomFunction overrides this with the count from its last
// successful parse.
int32_t Function::GetParameterCount() const
{
    return parameters.Count();
}

// Accepts every call; functions that need particular arguments override it.
void Function::CheckCall(AlphaNode*, ProcedureContext&) {}

bool Function::NeedsOwnInstance() const
{
    return false;
}

int Function::SaveBody(Archive&)
{
    return 1;
}

int Function::SaveHeader(Archive&)
{
    return 1;
}

// Stores the text as given, prototype included. Views obtained from GetKey earlier must not be
// used after this.
void Function::SetName(const std::string& text, uint8_t newFlag)
{
    name = text;
    flag = newFlag;
}

std::string_view Function::GetKey() const
{
    return FunctionKey(name);
}

bool IsStringValue(const NumObj& value)
{
    return value.Kind() == KindString || value.Kind() == KindLocalString;
}

// A queue can show its string content in two ways: by its own kind, or as a general queue whose
// element kind is string.
bool IsStringQueue(const NumObj& value)
{
    return value.Kind() == KindQueueString || (value.Kind() == KindQueue && value.GetKind(true) == KindString);
}

namespace {

// The syntax node of argument `index`; reports a call with too few arguments.
AlphaNode* FindArgument(AlphaNode* callNode, ProcedureContext& context, int32_t index, const std::string& name)
{
    if (!callNode || index < 0)
        return nullptr;
    // Arguments form a chain: the first is the call's child0 and each next one is the child2 of
    // the one before. Index 2 is thus child0, then child2 twice.
    AlphaNode* argument = callNode->child0.get();
    for (int32_t i = 0; i < index && argument; ++i)
        argument = argument->child2.get();
    // Only a chain that is too short is reported; a null call node or a negative index returned
    // null silently above.
    if (!argument)
        context.ReportError("Fatal error in " + name, -1);
    return argument;
}

bool Fits(const NumObj& variable, int32_t kind)
{
    switch (kind) {
    case Function::AnyArgument: return true;
    // A number is whatever is not a string, so the other kinds pass here too.
    case Function::NumberArgument: return !IsStringValue(variable);
    case Function::StringArgument: return IsStringValue(variable);
    case Function::StringQueueArgument: return IsStringQueue(variable);
    case Function::IntegerQueueArgument: return variable.Kind() == KindQueueLong;
    case Function::LocationQueueArgument: return variable.Kind() == KindQueueLocation3D;
    case Function::ResourceQueueArgument: return variable.Kind() == KindQueueResource;
    default: return false;
    }
}

} // namespace

// For arguments that are only read, so a literal is acceptable. It returns null without a report
// for a matching literal, or for anything that is not a variable under AnyArgument; callers must
// not take null as proof of an error.
NumObj* Function::CheckValueArgument(AlphaNode* callNode, ProcedureContext& context, int32_t index, int32_t kind) const
{
    AlphaNode* argument = FindArgument(callNode, context, index, name);
    if (!argument)
        return nullptr;
    if (NumObj* variable = argument->variable) {
        // The upper bound relies on the numeric order of the argument kinds, so inserting or
        // reordering kinds changes what is accepted here.
        if (kind <= IntegerQueueArgument && Fits(*variable, kind))
            return variable;
    } else {
        if (kind == AnyArgument)
            return nullptr;
        if (kind == NumberArgument && argument->kind == AlphaKind::Constant)
            return nullptr;
        if (kind == StringArgument && argument->kind == AlphaKind::ConstantText)
            return nullptr;
    }
    const char* ending;
    switch (kind) {
    case NumberArgument: ending = " must be a value of type number."; break;
    case StringArgument: ending = " must be a value of type string."; break;
    case StringQueueArgument: ending = " must be a value of type queue<string>."; break;
    case IntegerQueueArgument: ending = " must be a value of type queue<int>."; break;
    default: ending = " has the wrong value type."; break;
    }
    // The position is zero-based, as the message says: index 1 is the call's second argument.
    context.ReportError("Parameter " + std::to_string(index) + " (counting from 0) of item " + name + ending, -1);
    return nullptr;
}

// For arguments that receive a result. It is stricter than CheckValueArgument: literals are
// refused, and even AnyArgument demands a variable.
NumObj* Function::CheckVariableArgument(AlphaNode* callNode, ProcedureContext& context, int32_t index,
                                        int32_t kind) const
{
    AlphaNode* argument = FindArgument(callNode, context, index, name);
    if (!argument)
        return nullptr;
    const std::string start = "Parameter " + std::to_string(index) + " (counting from 0) of " + name;
    if (NumObj* variable = argument->variable) {
        if (kind >= AnyArgument && kind <= ResourceQueueArgument && Fits(*variable, kind))
            return variable;
    } else {
        context.ReportError(start + " must be a defined variable.", -1);
    }
    const char* ending;
    switch (kind) {
    case NumberArgument: ending = " must be a variable of type number."; break;
    case StringArgument: ending = " must be a variable of type string."; break;
    case StringQueueArgument: ending = " must be a variable of type queue<string>."; break;
    case IntegerQueueArgument: ending = " must be a variable of type queue<int>."; break;
    default: ending = " has the wrong variable type."; break;
    }
    context.ReportError(start + ending, -1);
    return nullptr;
}

} // namespace tarvik
