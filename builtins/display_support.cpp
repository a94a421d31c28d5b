// Helpers of the 2D display built-ins.
#include "builtins/display_support.h"

#include "language/eval/call_nodes.h"
#include "language/eval/value_nodes.h"
#include "language/parser/alpha_node.h"
#include "language/values/numobj.h"
#include "simulation/objects/simobj_base.h"

namespace tarvik {

// Resolves call arguments and display elements to the objects behind them. The pointers handed out
// are borrowed, and null stands for a missing argument, item or element, so the result of one
// helper can go into the next without a check in between.
NumObj* ArgumentValue(HSANParameter* argument, int index)
{
    // A list shorter than the index ends the walk with null, which the next test catches.
    for (int i = 0; i < index && argument; ++i)
        argument = argument->nextArgument.get();
    if (!argument || !argument->argumentVariable)
        return nullptr;
    if (argument->indexedNode)
        return argument->argumentVariable->GetElement(argument->indexedNode->currentIndex);
    return argument->argumentVariable;
}

uint8_t CheckVariableOrGroup(const Function& function, AlphaNode* callNode, ProcedureContext& context)
{
    AlphaNode* argument = callNode ? callNode->child0.get() : nullptr;
    if (argument && argument->variable)
        return argument->variable->Kind() == KindString ? 1 : 0;
    // Reached only without a variable. A result of 0 therefore means either a non-string variable
    // or a reported error.
    if (argument && (!argument->name.empty() || argument->kind == AlphaKind::Constant || argument->child0 ||
                     argument->child1))
        return 1;
    context.ReportError("First parameter of " + function.GetName() + " must be a defined variable.", -1);
    return 0;
}

SOBDrawingData* DrawingOf(SimObjBase* item)
{
    return item ? &item->drawing : nullptr;
}

NODrawingData* FirstElementShowing(SOBDrawingData* drawing, const NumObj* value)
{
    if (!drawing || !value)
        return nullptr;
    // Compares addresses, not contents: two variables that both hold 5 do not match.
    for (auto& element : drawing->elements)
        if (element->variable == value)
            return element.get();
    return nullptr;
}

void AssignInteger(NumObj* target, int32_t value)
{
    // A float holds integers exactly up to 16777216; 16777217 is stored as 16777216.
    if (target)
        target->SetFloat(static_cast<float>(value));
}

} // namespace tarvik
