/*
 * Checks a parsed procedure tree and completes it in place: names are bound to variables, object
 * members or functions, declarations create their locals, and an include gets the template's tree
 * hung below it. CheckAlphaTree starts the walk, CheckChain follows `next` links in a loop, and
 * child links go through CheckBelow, so the nesting counter in the context measures depth and not
 * the length of a program. Errors go to the context, and the walk mostly continues after one, so
 * that a single compile can report several. The visiting order matters, because a declaration
 * creates its variable only when its node is reached.
 */
#include "language/procedures/semantic_checks.h"

#include "core/base/float_to_int.h"
#include "core/exception_code.h"
#include "language/functions/function_library.h"
#include "language/parser/alpha_node.h"
#include "language/procedures/procedure.h"
#include "language/procedures/procedure_context.h"
#include "language/values/location_values.h"
#include "language/values/object_values.h"
#include "language/values/scope_chain.h"

#include <cmath>
#include <string>
#include <vector>

namespace tarvik {

namespace {

enum class Outcome {
    Continue, // go on with the node's children and successors
    Stop,     // the handling ended the check of this node and its successors
};

// The two fields are independent: a failed check may still continue, so that errors in the node's
// children and successors are reported as well.
struct Step {
    bool result = true;
    Outcome outcome = Outcome::Continue;
};

// For checks after which neither the node's children nor the rest of its chain are to be visited.
Step Stop(bool result)
{
    return {result, Outcome::Stop};
}

// Declared ahead because CheckBelow and CheckChain call each other.
bool CheckChain(AlphaNode* node, ProcedureContext& context, int32_t kind, IncludeStack& includes);

// The checks recurse once per level of nesting; the conversion and the
// evaluation that follow them do too. The limit is checked here, where every
// compile passes, and reported once per compile.
[[gnu::noinline]] void ReportNesting(ProcedureContext& context, int32_t line)
{
    // A tree with many deep branches meets the limit many times but gives one message. The flag
    // stays set until CheckAlphaTree starts a new outermost check.
    if (context.nestingRefused)
        return;
    context.nestingRefused = true;
    context.ReportError("Expression nested too deeply (more than " + std::to_string(kMaxAlphaNesting) + " levels).",
                        line);
}

// One level deeper for as long as it lives, also when a check throws.
class NestingLevel {
public:
    // Raising and lowering are tied to one object's lifetime. A copy would lower the counter a
    // second time, which is why copying is deleted.
    explicit NestingLevel(ProcedureContext& context) : context_(context) { ++context_.checkNesting; }
    ~NestingLevel() { --context_.checkNesting; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;

private:
    ProcedureContext& context_;
};

// The list that a link of a node at the current level holds.
bool CheckBelow(AlphaNode* node, ProcedureContext& context, int32_t kind, IncludeStack& includes)
{
    if (!node)
        return true;
    // Tested before the level is entered, so the counter never passes the limit through this
    // function. A missing child returned earlier and costs no level.
    if (context.checkNesting >= kMaxAlphaNesting) {
        ReportNesting(context, node->line);
        return false;
    }
    NestingLevel level(context);
    return CheckChain(node, context, kind, includes);
}

// The parameter type code of an object's member in its definition, or 0.
int32_t MemberType(NumObjObject& object, int32_t member)
{
    // The type is looked up in the object's definition, by the definition name in its record, and
    // not in the object's own members. A missing record, a missing definition and an index outside
    // the definition all give 0.
    ObjectRecord* record = object.Record().Get();
    NumObjList* definition = record ? GetObjectDefinitions().Find(record->definitionName) : nullptr;
    if (!definition || member < 0 || member >= definition->Count())
        return 0;
    return definition->At(member)->Kind();
}

// Binds a name to its variable and narrows the node's kind by what the name selects: a new object,
// an object member, a Location3D member or a whole object. Other variables keep the kind they came
// with.
Step CheckVariableUse(AlphaNode& node, ProcedureContext& context)
{
    const std::string prefix = "_new.";
    // "_new.Pump" looks up "Pump", the part behind the five characters of the prefix. Such a name
    // is never searched among the variables.
    if (node.name.compare(0, prefix.size(), prefix) == 0) {
        node.kind = AlphaKind::NewObject;
        if (!GetObjectDefinitions().Find(node.name.substr(prefix.size()))) {
            // A new object has to stand alone, without children or successor. Stopping here skips
            // nothing, since there is nothing left to visit.
            context.ReportError("'" + node.name + "' contains an undefined object.", node.line);
        } else if (!node.child0 && !node.child1 && !node.child2 && !node.next) {
            return Stop(true);
        } else {
            context.ReportError("Wrong syntax for '" + node.name + "'.", node.line);
        }
        return {};
    }
    std::string member;
    // Finds the variable and puts the member part of the name, if there is one, into `member`.
    // When nothing is found the node's variable is null and the check fails, but its children are
    // still visited.
    NumObj* variable = context.ResolveVariable(node.name, member, node.line);
    node.variable = variable;
    if (!variable)
        return {false, Outcome::Continue};
    variable->SetInUse(true);
    // -1 stands for "no member selected". A member index from 0 up replaces it below, and the
    // later branches test for that.
    node.value = -1.0f;
    auto* object = variable->Kind() == KindObject ? dynamic_cast<NumObjObject*>(variable) : nullptr;
    auto* location = variable->Kind() == KindLocation3D ? dynamic_cast<NumObjLocation3D*>(variable) : nullptr;
    // GetMemberIndex reports an unknown member by throwing. The exception is turned into an
    // ordinary compile error here, and the rest of this chain is not checked.
    try {
        if (object)
            node.value = static_cast<float>(object->GetMemberIndex(member));
        else if (location)
            node.value = static_cast<float>(location->GetMemberIndex(member));
    } catch (const ExceptionCode&) {
        if (object)
            context.ReportError("Undefined variable '" + variable->GetName() + "'.", node.line);
        else
            context.ReportError("Undefined Location3D parameter '" + variable->GetName() + "'.", node.line);
        return Stop(false);
    }
    if (node.value >= 0.0f && object) {
        node.index = TruncateToInt32(node.value);
        // The member's declared type picks one of five node kinds: float and double share one, as
        // do short, long and int. Types outside the list, such as a vector member, are refused.
        switch (MemberType(*object, node.index)) {
        case KindFloat:
        case KindDouble: node.kind = AlphaKind::ObjectParameterFloat; break;
        case KindShort:
        case KindLong:
        case KindInt: node.kind = AlphaKind::ObjectParameterLong; break;
        case KindString: node.kind = AlphaKind::ObjectParameterString; break;
        case KindLocation3D: node.kind = AlphaKind::ObjectParameterLocation3D; break;
        case KindResource: node.kind = AlphaKind::ObjectParameterResource; break;
        default: {
            int32_t type = MemberType(*object, node.index);
            std::string what = type == KindVector ? "vector, " : type == KindQueueFloat ? "queue," : "unknown, ";
            context.ReportError("Unsupported object parameter: " + what + "for variable '" + variable->GetName() + "'.",
                                node.line);
            return Stop(false);
        }
        }
    } else if (node.value >= 0.0f && location) {
        node.kind = AlphaKind::Location3DParameter;
    } else if (object) {
        // No member was selected, so the name means the object as a whole.
        node.kind = AlphaKind::ObjectVariable;
    }
    return {};
}

// The element count of a declaration's index ("int v[3];"): a whole
// constant from 1 up to the limit, else 0.
int32_t DeclaredElementCount(const AlphaNode& index)
{
    if (index.kind != AlphaKind::Constant || index.next)
        return 0;
    const float count = index.value;
    // Written as a negated range so that NaN fails it too. The range is tested before the cast,
    // which is then always within int32_t. A count of 3 passes, while 2.5 fails against its floor
    // of 2.
    if (!(count >= 1.0f && count <= static_cast<float>(kMaxLocalVectorElements)) || count != std::floor(count))
        return 0;
    return static_cast<int32_t>(count);
}

// Creates the local at check time, so names visited later can resolve to it. A TypeName node
// carries its type word in text2; a plain Declaration is an int, and only that form may have an
// index.
Step CheckDeclaration(AlphaNode& node, ProcedureContext& context)
{
    const AlphaNode* index = node.kind == AlphaKind::Declaration ? node.child1.get() : nullptr;
    NumObj* variable = nullptr;
    if (!index) {
        variable = context.DeclareLocal(node.name, node.kind == AlphaKind::TypeName ? node.text2 : "int");
    } else if (int32_t count = DeclaredElementCount(*index)) {
        // An unusable index gives a count of 0 and skips this branch. The variable then stays null
        // and the error below is reported.
        variable = context.DeclareLocalVector(node.name, count);
    }
    if (!variable) {
        context.ReportError("Unable to create variable '" + node.name + "'.", node.line);
        return {false, Outcome::Continue};
    }
    // The initial value is copied from the child node now and not evaluated at run time. With an
    // index, every element gets the same value: 7 on a vector of 3 fills all three with 7.
    if (node.kind == AlphaKind::Declaration && node.child0) {
        if (index) {
            for (int i = 0; i < variable->GetElementCount(); ++i)
                variable->GetElement(i)->SetFloat(node.child0->value);
        } else {
            variable->SetFloat(node.child0->value);
        }
    }
    return {};
}

// Looks only at the kind of the left child, which has not been visited yet at this point. In a
// fresh tree that is VariableUse; the narrower kinds occur when a tree is checked again.
Step CheckAssign(AlphaNode& node, ProcedureContext& context)
{
    if (!node.child0) {
        context.ReportError("Missing variable on left side of '='.", node.line);
        return {false, Outcome::Continue};
    }
    int32_t target = node.child0->kind;
    // The range test needs the ObjectParameter kinds to stay consecutive from Float to Resource,
    // with no other kind numbered in between.
    bool variable = target == AlphaKind::VariableUse || target == AlphaKind::ObjectVariable ||
                    target == AlphaKind::Location3DParameter ||
                    (target >= AlphaKind::ObjectParameterFloat && target <= AlphaKind::ObjectParameterResource);
    if (!variable) {
        context.ReportError("Only a variable may exist on the left side of '='.", node.line);
        return {false, Outcome::Continue};
    }
    return {};
}

// Arguments hang from child0 and are linked through child2, so f(a, b) counts 2. CheckBelow
// follows the same links, so each further argument also takes one nesting level.
Step CheckCall(AlphaNode& node, ProcedureContext& context)
{
    int32_t count = 0;
    for (AlphaNode* argument = node.child0.get(); argument; argument = argument->child2.get())
        ++count;
    FunctionLibrary& library = GetFunctionLibrary();
    // Name and count must both fit. The second lookup, by name alone, only decides whether the
    // message speaks of a wrong count or an undefined function.
    node.function = library.FindWithCount(node.name, count);
    if (node.function)
        return {};
    if (library.Find(node.name))
        context.ReportError("Function '" + node.name + "' does not accept " + std::to_string(count) + " parameters.",
                            node.line);
    else
        context.ReportError("Undefined function '" + node.name + "'.", node.line);
    return {false, Outcome::Continue};
}

// The scopes of a template's variables, in the order they are compared and merged.
constexpr int32_t kIncludeScopes[] = {ScopeStatic, ScopeDynamic, ScopeGlobalStatic, ScopeGlobalDynamic};

// Simulate, Balance, Init and EndOfPass. The other kinds, event handlers and function bodies
// alike, may not contain an include.
bool IsPassKind(int32_t kind)
{
    return kind == 0 || kind == 1 || kind == 2 || kind == 4;
}

// The include's own result; the caller goes on with its successors. Not
// inlined: its frame would weigh on every level of the recursion.
[[gnu::noinline]] bool CheckInclude(AlphaNode& node, ProcedureContext& context, int32_t kind, IncludeStack& includes)
{
    const std::string& name = node.name;
    TemplateLibraryView* library = GetTemplateLibrary();
    ProcedureLibraryEntry* entry = library ? library->FindTemplate(name) : nullptr;
    if (!entry) {
        context.ReportError("Unable to find template '" + name + "' in the Template Library.", node.line);
        return false;
    }
    if (!context.scopeChain) {
        context.ReportError("While including procedure '" + name + "', unable to locate variable lists.", node.line);
        return false;
    }
    if (!IsPassKind(kind)) {
        context.ReportError("'#include' not allowed in this location.", node.line);
        return false;
    }
    // All four scopes are compared, and then the ports, before anything is merged. A conflict in
    // the last scope therefore leaves the including procedure's lists as they were.
    for (int32_t scope : kIncludeScopes) {
        NumObjList* own = entry->GetVariableList(scope);
        NumObjList* target = context.scopeChain->GetList(scope);
        if (!own || !target)
            continue;
        if (NumObj* conflict = own->CastToOtherNOL(target, 0)) {
            context.ReportError("While including procedure '" + name + "', " + target->GetScopeName() +
                                    " variable conflict with '" + conflict->GetName() + "'.",
                                node.line);
            return false;
        }
    }
    // The first MergePorts call only looks for a clash and returns the name of the port in
    // question; the call further down does the merging.
    if (context.ownerObject) {
        if (const std::string* port = entry->MergePorts(context, true)) {
            context.ReportError("While including procedure '" + name + "', port '" + *port +
                                    "' already exists and is of a different type.",
                                node.line);
            return false;
        }
    }
    // Every scope passed the comparison above, so the variables can now be merged. Mode 0
    // compares, mode 2 merges.
    for (int32_t scope : kIncludeScopes) {
        NumObjList* own = entry->GetVariableList(scope);
        NumObjList* target = context.scopeChain->GetList(scope);
        if (own && target)
            own->CastToOtherNOL(target, 2);
    }
    entry->MergePorts(context, false);
    entry->SetUsed();
    // `includes` holds the templates being expanded on the current path, not all that were ever
    // used. Including one template twice in a row is fine, while a template that reaches itself
    // through another one is found here.
    for (ProcedureLibraryEntry* onPath : includes) {
        if (onPath == entry) {
            context.ReportError("While including procedure '" + name +
                                    "' an infinite recursive call was detected.  In some fashion the invoked "
                                    "template is invoking itself.",
                                node.line);
            return false;
        }
    }
    includes.push_back(entry);
    bool result = true;
    Procedure* procedure = entry->GetPassProcedure(kind);
    if (procedure && procedure->treeForm) {
        if (procedure->syntaxTree) {
            node.child0 = CloneAlphaTree(*procedure->syntaxTree);
        } else {
            node.child0 = std::make_unique<AlphaNode>();
            node.child0->kind = AlphaKind::Empty;
        }
        result = CheckBelow(node.child0.get(), context, kind, includes);
    } else if (context.checkNesting >= kMaxAlphaNesting) {
        ReportNesting(context, node.line);
        result = false;
    } else {
        // The included tree hangs below the include: its checks go on from here.
        NestingLevel level(context);
        std::string errorText;
        bool errorFlag = false;
        // Passing `includes` on lets includes inside the template's text see the path so far.
        // Without it a template that includes itself through its text would not be recognized.
        node.child0 = CompileProcedureText(context, entry->GetProcedureText(kind), errorText, errorFlag, kind, &includes);
        if (!node.child0) {
            context.ReportError("While including procedure '" + name + "' errors occured.", node.line);
            // The parser's own text says where in the template; its line is the template's.
            if (errorFlag && !errorText.empty())
                context.ReportError(errorText, -1);
            result = false;
        }
    }
    // Taken off again once this template's tree is done, also after a failure, so that a later
    // include of the same template is not mistaken for recursion.
    includes.pop_back();
    // A later check of the tree sends this kind through CheckInclude again, which replaces child0
    // with a tree made from the template as it is then.
    node.kind = AlphaKind::IncludedProcedure;
    return result;
}

// One node by its kind. Not inlined, like CheckInclude.
[[gnu::noinline]] Step CheckOne(AlphaNode& node, ProcedureContext& context)
{
    // Kinds the checks give are checked again as what they were, so that a
    // tree saved after its checks compiles like a fresh one.
    switch (node.kind) {
    case AlphaKind::VariableUse:
    case AlphaKind::ObjectVariable:
    case AlphaKind::NewObject:
    case AlphaKind::Location3DParameter:
    case AlphaKind::ObjectParameterFloat:
    case AlphaKind::ObjectParameterLong:
    case AlphaKind::ObjectParameterString:
    case AlphaKind::ObjectParameterLocation3D:
    case AlphaKind::ObjectParameterResource:
        return CheckVariableUse(node, context);
    case AlphaKind::TypeName:
    case AlphaKind::Declaration:
        return CheckDeclaration(node, context);
    case AlphaKind::Assign:
        return CheckAssign(node, context);
    case AlphaKind::FunctionCall:
        return CheckCall(node, context);
    // The remaining kinds need no check of their own, but their children are still visited.
    default:
        return {};
    }
}

bool CheckChain(AlphaNode* node, ProcedureContext& context, int32_t kind, IncludeStack& includes)
{
    // In the lines below the call stands before `&& result`. The other way round, the first
    // failure would short-circuit all later checks: their errors would go unreported and their
    // nodes unresolved.
    bool result = true;
    // The chain of next links is walked in a loop. A node's condition and third
    // clause (child4, child5) are checked after the rest of its chain, as they
    // follow `next` in the link order.
    std::vector<AlphaNode*> deferred;
    for (AlphaNode* current = node; current; current = current->next.get()) {
        // CheckInclude has already checked the tree it hung below the node. Going on to the
        // children here would check that tree twice.
        if (current->kind == AlphaKind::Include || current->kind == AlphaKind::IncludedProcedure) {
            result = CheckInclude(*current, context, kind, includes) && result;
            continue;
        }
        Step step = CheckOne(*current, context);
        result = step.result && result;
        // Ends only the walk along this chain. Clauses deferred by earlier nodes are still checked
        // below.
        if (step.outcome == Outcome::Stop)
            break;
        result = CheckBelow(current->child0.get(), context, kind, includes) && result;
        result = CheckBelow(current->child1.get(), context, kind, includes) && result;
        result = CheckBelow(current->child2.get(), context, kind, includes) && result;
        if (current->child4 || current->child5)
            deferred.push_back(current);
    }
    // Backwards, as a recursion that follows `next` first would unwind: with clauses on nodes A
    // and B in that order, B's two are checked before A's two.
    for (auto it = deferred.rbegin(); it != deferred.rend(); ++it) {
        result = CheckBelow((*it)->child4.get(), context, kind, includes) && result;
        result = CheckBelow((*it)->child5.get(), context, kind, includes) && result;
    }
    return result;
}

} // namespace

bool CheckAlphaTree(AlphaNode* node, ProcedureContext& context, int32_t kind, IncludeStack& includes)
{
    if (!node)
        return true;
    // Above 0 this call was made from within a running check. The flag must then survive, or the
    // nesting error would be reported a second time.
    if (context.checkNesting == 0)
        context.nestingRefused = false;
    return CheckChain(node, context, kind, includes);
}

// Measures a finished tree as a whole. If the checks have already refused the nesting it returns
// false at once, without measuring and without a second message.
bool CheckNesting(const AlphaNode& root, ProcedureContext& context)
{
    if (context.nestingRefused)
        return false;
    if (!AlphaTreeNestedDeeperThan(root, kMaxAlphaNesting))
        return true;
    ReportNesting(context, root.line);
    return false;
}

} // namespace tarvik
