#include "language/eval/conversion.h"

#include "core/base/float_to_int.h"
#include "language/eval/assignment_nodes.h"
#include "language/eval/call_nodes.h"
#include "language/eval/operator_nodes.h"
#include "language/eval/statement_nodes.h"
#include "language/eval/sum_nodes.h"
#include "language/eval/value_nodes.h"
#include "language/functions/function.h"
#include "language/parser/alpha_node.h"
#include "language/procedures/procedure_context.h"

#include <cstring>

namespace tarvik {

namespace {

// Syntax kinds that only the stored trees carry.
constexpr int32_t kFirstDerivative = 41;
constexpr int32_t kSecondDerivative = 42;
constexpr int32_t kPlainStatement = 101;

// The conversion recurses once per level of nesting (the checks limit it to
// kMaxAlphaNesting), through BuildOne and the builders of nodes with
// children. Their frames stay small, also under the sanitizers: the many
// node classes are made, and messages composed, in helpers that are not
// inlined.

// A fixed message, composed outside the caller's frame.
[[gnu::noinline]] void Report(ProcedureContext& context, const char* text, int32_t line)
{
    context.ReportError(text, line);
}

// A node that keeps something of its object's own (a pointer to a value
// other than a float or int, the object's location, a call's own instance):
// the tree is not shared.
void NotShareable(ProcedureContext& context)
{
    // The conversion only ever clears this flag, so one such node anywhere decides for the whole
    // tree. Outside a shared build the call does nothing, which lets builders call it without a
    // test of their own.
    if (context.sharedBuild)
        context.sharedBuild->shareable = false;
}

// The frame slot of a float or int variable's storage; one slot per storage.
[[gnu::noinline]] FrameSlot SlotFor(ProcedureContext& context, void* storage)
{
    // Callers must be in a shared build, since the pointer is used untested. The search ends at
    // the storage or at slots.size(), which is then the index that push_back gives it: with slots
    // {A, B}, asking for C returns 2 and leaves {A, B, C}, and asking for B again returns 1.
    std::vector<void*>& slots = context.sharedBuild->slots;
    uint32_t index = 0;
    while (index < slots.size() && slots[index] != storage)
        ++index;
    if (index == slots.size())
        slots.push_back(storage);
    // The slot goes into the record as well, so that builds whose variables coincide differently
    // do not look alike: a + a notes s0 and s0, a + b notes s0 and s1.
    context.sharedBuild->record += 's';
    context.sharedBuild->record += std::to_string(index);
    return FrameSlot{index};
}

// What a syntax node gives the build beyond the text: the kind its checks
// chose, the kind of the value it names, the function it calls.
[[gnu::noinline]] void Record(const AlphaNode& node, ProcedureContext& context)
{
    // Appends one entry of the form |kind,variable kind:element kind,function,index,value
    // bits,name length:name. SlotFor writes to the same string, so a variable's slot stands right
    // behind the entry of its node.
    std::string& record = context.sharedBuild->record;
    record += '|';
    record += std::to_string(node.kind);
    record += ',';
    // Without a variable the field stays empty but its comma remains, so the later fields keep
    // their places.
    if (node.variable) {
        record += std::to_string(node.variable->Kind());
        record += ':';
        record += std::to_string(node.variable->GetKind(true));
    }
    record += ',';
    // The address stands for the function's identity, with 0 for none: two records agree here only
    // if both name the very same Function object.
    record += std::to_string(reinterpret_cast<uintptr_t>(node.function));
    record += ',';
    record += std::to_string(node.index);
    record += ',';
    // The value is noted as its bit pattern. std::to_string prints a float with six decimals, so
    // 1e-7 would read 0.000000 and pass for 0; the bits keep such values apart, and also 0.0 from
    // -0.0.
    uint32_t bits = 0;
    static_assert(sizeof(bits) == sizeof(node.value));
    std::memcpy(&bits, &node.value, sizeof(bits));
    record += std::to_string(bits);
    record += ',';
    // The length in front tells where the name ends, so a text that itself contains '|' or ','
    // cannot be taken for the fields of the next node.
    record += std::to_string(node.name.size());
    record += ':';
    record += node.name;
}

// Declarations leave no code; a chain steps over them.
bool LeavesNoCode(const AlphaNode& node)
{
    // Empty blocks are not counted here, because they do convert, to a terminator. ChainSuccessors
    // and BuildStatementList test for them separately.
    return node.kind == AlphaKind::TypeName || node.kind == AlphaKind::Declaration;
}

// Null has two meanings: there was no child, or its conversion failed and was reported. A caller
// that must tell them apart tests the child first, as Operand does.
std::unique_ptr<HighSpeedAlphaNode> Convert(AlphaNode* node, ProcedureContext& context)
{
    return node ? BuildEvaluationNode(*node, context) : nullptr;
}

// A missing condition (or derivative operand) becomes a stand-in that fails
// when it is evaluated.
std::unique_ptr<HighSpeedAlphaNode> Condition(AlphaNode* node, ProcedureContext& context)
{
    std::unique_ptr<HighSpeedAlphaNode> condition = Convert(node, context);
    if (!condition)
        condition = std::make_unique<HighSpeedAlphaNode>();
    return condition;
}

// An operand of an operator. One that the syntax node lacks (a damaged
// stored tree) becomes the stand-in that fails when it is evaluated, so the
// operator never reaches for a missing node.
std::unique_ptr<HighSpeedAlphaNode> Operand(AlphaNode* node, ProcedureContext& context)
{
    if (!node)
        return std::make_unique<HighSpeedAlphaNode>();
    return Convert(node, context);
}

// A statement with its parts, without its successors; null when reported.
// `isStatement` tells whether the result is an HSANCompute.
std::unique_ptr<HighSpeedAlphaNode> BuildOne(AlphaNode& node, ProcedureContext& context, bool& isStatement);

// What BuildOne made, as a statement: an expression becomes a plain statement.
std::unique_ptr<HSANCompute> AsStatement(std::unique_ptr<HighSpeedAlphaNode> built, bool isStatement)
{
    // The unchecked cast holds because BuildOne leaves isStatement true only for HSANCompute
    // nodes.
    if (isStatement)
        return std::unique_ptr<HSANCompute>(static_cast<HSANCompute*>(built.release()));
    // An expression that failed arrives as null and still becomes a statement, one whose first is
    // null. The list thus always has a node on which to hang the next statement.
    auto plain = std::make_unique<HSANComputePlain>();
    plain->first = std::move(built);
    return plain;
}

// Appends the statements that follow `node` in its list to `statement`.
// The list is walked in a loop, so its length needs no stack.
void ChainSuccessors(HSANCompute& statement, AlphaNode& node, ProcedureContext& context)
{
    // tail is the statement whose next is to be filled. AsStatement gives a node even for a
    // successor that failed, so tail stays valid through the loop.
    HSANCompute* tail = &statement;
    for (AlphaNode* successor = node.next.get(); successor; successor = successor->next.get()) {
        // Declarations and empty blocks inside a list leave no code; an empty
        // block must not end the list (the statements after it would never run).
        if (LeavesNoCode(*successor) || successor->kind == AlphaKind::Empty)
            continue;
        bool isStatement = false;
        // BuildEvaluationNode would be wrong here: it chains the successors of a statement itself,
        // so the rest of the list would be converted again at each step, one call deeper each
        // time.
        std::unique_ptr<HighSpeedAlphaNode> built = BuildOne(*successor, context, isStatement);
        tail->next = AsStatement(std::move(built), isStatement);
        tail = tail->next.get();
    }
    // Set even when nothing followed, so the next of a chained statement is never null.
    // BuildStatementList relies on this when it looks at head->next.
    tail->next = std::make_unique<HSANComputeTerminate>();
}

// Kind() tells what holds the value, such as KindVector, and GetKind(true) what the elements are,
// such as KindFloat. Vector nodes and the stores into a KindQueue are chosen by the second.
int32_t ElementKindOf(const NumObj& variable)
{
    return variable.GetKind(true);
}

// What a variable's node does with an index after the name.
enum class IndexUse {
    None,     // a plain value: an index is ignored
    Optional, // texts, queues, locations ...: converted when written
    Required, // vector elements: the node fails without it
};

// A variable's node without its index; null when reported.
[[gnu::noinline]] std::unique_ptr<HighSpeedAlphaNode> MakeVariable(AlphaNode& node, ProcedureContext& context,
                                                                   IndexUse& index)
{
    // Set on every path, together with the result: BuildVariable converts the index in child0 only
    // when this is not None.
    index = IndexUse::None;
    NumObj* variable = node.variable;
    if (!variable) {
        context.ReportError("HSAN: Unable to finish build operation.  Corrupt variable.", node.line);
        return nullptr;
    }
    index = IndexUse::Optional;
    if (context.sharedBuild) {
        // Only these three kinds can be reached through a frame slot. A node for any other kind is
        // bound to this object's variable, so the tree is given up for sharing.
        const bool number =
            variable->Kind() == KindFloat || variable->Kind() == KindLong || variable->Kind() == KindInt;
        if (!number) {
            NotShareable(context);
        } else {
            // The slot is asked for even in a build in place, so both sorts of shared build note
            // it in the record. Only the build that is not in place puts it into the node; the
            // other goes on to the direct pointers below.
            const FrameSlot slot = SlotFor(context, variable->Storage());
            if (!context.sharedBuild->inPlace) {
                index = IndexUse::None;
                if (variable->Kind() == KindFloat)
                    return std::make_unique<HSANFloat>(slot);
                return std::make_unique<HSANLong>(slot);
            }
        }
    }
    // Single numbers are bound to the address of their storage, so that storage must stay where it
    // is for as long as the node is evaluated. The queue, text and location nodes are given the
    // NumObj instead.
    switch (variable->Kind()) {
    case KindFloat:
    case KindObject:
        index = IndexUse::None;
        return std::make_unique<HSANFloat>(static_cast<const float*>(variable->Storage()));
    case KindDouble:
        index = IndexUse::None;
        return std::make_unique<HSANDouble>(static_cast<const double*>(variable->Storage()));
    case KindShort:
        index = IndexUse::None;
        return std::make_unique<HSANShort>(static_cast<const int16_t*>(variable->Storage()));
    case KindLong:
    case KindInt:
        index = IndexUse::None;
        return std::make_unique<HSANLong>(static_cast<const int32_t*>(variable->Storage()));
    case KindVector:
        // A vector cannot be read as a whole, so a missing index expression is refused before a
        // node is chosen.
        if (!node.child0) {
            context.ReportError("Syntax error: vector '" + variable->GetName() + "' must have an index.", -1);
            return nullptr;
        }
        index = IndexUse::Required;
        switch (ElementKindOf(*variable)) {
        case KindFloat: return std::make_unique<HSANVectorNOLFloat>(variable);
        case KindInt: return std::make_unique<HSANVectorNOLInt>(variable);
        case KindLocation3D: return std::make_unique<HSANVectorNOLLocation3D>(variable);
        case KindResource: return std::make_unique<HSANVectorNOLResource>(variable);
        case Kind3D: return std::make_unique<HSANVectorNOL3D>(variable);
        default: return std::make_unique<HSANVectorNOL>(variable);
        }
    case KindString: return std::make_unique<HSANTrueString>(variable);
    case KindQueue: return std::make_unique<HSANQueueNO>(variable);
    case KindQueueFloat: return std::make_unique<HSANQueueFloat>(variable);
    case KindQueueLong: return std::make_unique<HSANQueueLong>(variable);
    case KindQueueString: return std::make_unique<HSANQueueString>(variable);
    case KindLocation3D: return std::make_unique<HSANLocation3D>(variable);
    case KindQueueLocation3D: return std::make_unique<HSANQueueLocation3D>(variable);
    case KindResource: return std::make_unique<HSANResource>(variable);
    case KindQueueResource: return std::make_unique<HSANQueueResource>(variable);
    case Kind3D: return std::make_unique<HSAN3D>(variable);
    default:
        // A kind without a node of its own is read through the general one, and an index written
        // after it is not converted.
        index = IndexUse::None;
        return std::make_unique<HSANNumObj>(variable);
    }
}

[[gnu::noinline]] std::unique_ptr<HighSpeedAlphaNode> BuildVariable(AlphaNode& node, ProcedureContext& context)
{
    IndexUse index = IndexUse::None;
    std::unique_ptr<HighSpeedAlphaNode> result = MakeVariable(node, context, index);
    // A null result was already reported and is passed on. A node that takes no index is complete
    // here, and so is one whose index is optional and was not written.
    if (!result || index == IndexUse::None || !node.child0)
        return result;
    result->first = Convert(node.child0.get(), context);
    // A vector node must not get out without its index, so a failed index discards the whole node.
    // The other kinds are kept, with first left null.
    if (index == IndexUse::Required && !result->first)
        return nullptr;
    // Fuse is called only now because the index has to be in first before the element node can be
    // joined with it.
    if (evaluationFusion && result->first)
        if (auto* element = dynamic_cast<HSANVectorNOL*>(result.get()))
            element->Fuse();
    return result;
}

bool IsTextSceneVariable(NumObj* variable)
{
    if (!variable || variable->Kind() != Kind3D)
        return false;
    // What the variable refers to during the conversion decides, and the comparison chosen from it
    // stays in the tree. A variable that refers to nothing counts as not being a text.
    SceneVariable* target = variable->As3D().Get();
    return target && target->GetVariableKind() == 6;
}

template <class Equal, class NotEqual>
std::unique_ptr<HighSpeedAlphaNode> Choose(bool equal)
{
    if (equal)
        return std::make_unique<Equal>();
    return std::make_unique<NotEqual>();
}

// The comparison that fits the left operand, without its operands.
[[gnu::noinline]] std::unique_ptr<HighSpeedAlphaNode> MakeEquality(const AlphaNode& node, bool equal)
{
    // Only the left operand picks the comparison. With a float variable on the left and a text
    // literal on the right the numeric HSANEqualTo is made; with the two swapped it is
    // HSANStringEqualTo.
    const AlphaNode* left = node.child0.get();
    NumObj* variable = left ? left->variable : nullptr;
    // A left side without a variable, such as a sum, gets -1 and ends at the numeric comparison
    // unless it is a text literal. A location kind can only come from a variable, so the test
    // further down may read left->kind without checking left.
    int32_t elementKind = variable ? ElementKindOf(*variable) : -1;
    std::unique_ptr<HighSpeedAlphaNode> result;
    if (elementKind == KindString || elementKind == KindQueueString ||
        (left && left->kind == AlphaKind::ConstantText) || IsTextSceneVariable(variable))
        result = Choose<HSANStringEqualTo, HSANStringNotEqualTo>(equal);
    // Elements of location and resource queues compare like their values (as
    // text queues compare as texts), not as the numbers they do not have.
    else if (elementKind == KindResource || elementKind == KindQueueResource)
        result = Choose<HSANResourceEqualTo, HSANResourceNotEqualTo>(equal);
    else if ((elementKind == KindLocation3D || elementKind == KindQueueLocation3D) &&
             left->kind != AlphaKind::Location3DParameter)
        result = Choose<HSANLocation3DEqualTo, HSANLocation3DNotEqualTo>(equal);
    else
        result = Choose<HSANEqualTo, HSANNotEqualTo>(equal);
    return result;
}

[[gnu::noinline]] std::unique_ptr<HighSpeedAlphaNode> BuildEquality(AlphaNode& node, ProcedureContext& context,
                                                                    bool equal)
{
    // The class is chosen from the syntax alone, before either operand is converted. Left is then
    // converted ahead of right, which fixes the order of their slots and record entries.
    std::unique_ptr<HighSpeedAlphaNode> result = MakeEquality(node, equal);
    result->first = Operand(node.child0.get(), context);
    result->second = Operand(node.child1.get(), context);
    // Numbers compare in the form that reads leaf operands in place.
    const bool numbers = dynamic_cast<HSANEqualTo*>(result.get()) || dynamic_cast<HSANNotEqualTo*>(result.get());
    // The typed form needs both operands; if one failed, the plain operator is returned with that
    // operand null. Otherwise the operands move into a new node and the one made above is dropped,
    // having served to show that numbers are compared.
    if (numbers && result->first && result->second && evaluationFusion) {
        if (equal)
            return TypedOperands<HSANEqualTo, NumbersEqual>(std::move(result->first), std::move(result->second));
        return TypedOperands<HSANNotEqualTo, NumbersNotEqual>(std::move(result->first), std::move(result->second));
    }
    return result;
}

std::unique_ptr<HSANCompute> BuildVectorAssignment(AlphaNode& node, NumObj& vector, ProcedureContext& context)
{
    // MakeAssignment found the vector through child0, so child0 exists here. This function only
    // picks the store; BuildAssignment converts the index and the value afterwards.
    AlphaNode& target = *node.child0;
    if (!target.child0) {
        context.ReportError("Syntax error: vector '" + vector.GetName() + "' must have an index.", -1);
        return nullptr;
    }
    if (!node.child1) {
        context.ReportError("SYSTEM ERROR: HSANAssignVector missing right side of assignment.", -1);
        return nullptr;
    }
    switch (ElementKindOf(vector)) {
    case KindLong: return std::make_unique<HSANAssignVectorLong>(&vector);
    case KindInt: return std::make_unique<HSANAssignVectorInt>(&vector);
    case KindObject: return std::make_unique<HSANAssignVectorObject>(&vector);
    case KindString: return std::make_unique<HSANAssignVectorString>(&vector);
    case KindLocation3D: return std::make_unique<HSANAssignVectorLocation3D>(&vector);
    case KindResource: return std::make_unique<HSANAssignVectorResource>(&vector);
    case Kind3D:
        // No store exists for such elements; refused here rather than built
        // as a read that cannot assign.
        context.ReportError("Unable to assign to an element of the 3D vector '" + vector.GetName() + "'.", node.line);
        return nullptr;
    // Float elements and the kinds without a case of their own share the float store.
    default: return std::make_unique<HSANAssignVectorFloat>(&vector);
    }
}

std::unique_ptr<HSANCompute> BuildQueueAssignment(AlphaNode& node, NumObj& queue, ProcedureContext& context)
{
    // Unlike for vectors, a missing right side is not tested here. MakeAssignment does that after
    // a store was chosen, so a missing index is the first thing reported.
    if (!node.child0->child0) {
        context.ReportError("Syntax error: queue '" + queue.GetName() + "' must have an index.", -1);
        return nullptr;
    }
    switch (queue.Kind()) {
    // KindQueue says nothing of its elements, so their kind is asked for separately. The other
    // queue kinds name it themselves.
    case KindQueue:
        switch (ElementKindOf(queue)) {
        case KindInt:
        case KindLong: // long elements are integers like int ones
            return std::make_unique<HSANAssignQueueNOInt>(&queue);
        case KindObject: return std::make_unique<HSANAssignQueueObject>(&queue);
        case KindString: return std::make_unique<HSANAssignQueueNOString>(&queue);
        default: return std::make_unique<HSANAssignQueueNOFloat>(&queue);
        }
    case KindQueueFloat: return std::make_unique<HSANAssignQueueFloat>(&queue);
    case KindQueueLong: return std::make_unique<HSANAssignQueueLong>(&queue);
    case KindQueueString: return std::make_unique<HSANAssignQueueString>(&queue);
    case KindQueueLocation3D: return std::make_unique<HSANAssignQueueLocation3D>(&queue);
    // Only KindQueueResource gets here, since MakeAssignment calls this function for the six queue
    // kinds alone.
    default: return std::make_unique<HSANAssignQueueResource>(&queue);
    }
}

// The assignment that fits the target, without its operands; null when
// reported. `indexed`: the target's index is the node's first operand.
[[gnu::noinline]] std::unique_ptr<HSANCompute> MakeAssignment(AlphaNode& node, ProcedureContext& context,
                                                              bool& indexed)
{
    indexed = false;
    // The target is not converted like a variable that is read. Its NumObj is taken straight from
    // the syntax node, because a store needs the place and not the value.
    AlphaNode* target = node.child0.get();
    NumObj* variable = target ? target->variable : nullptr;
    if (!variable) {
        context.ReportError("SYSTEM ERROR: HSANAssign missing destination variable.", -1);
        return nullptr;
    }
    std::unique_ptr<HSANCompute> result;
    // KindLong is left out, unlike in MakeVariable: it has no case below and ends at the general
    // HSANAssign, which is given the NumObj, so the tree cannot be shared.
    const bool number = variable->Kind() == KindFloat || variable->Kind() == KindInt;
    if (context.sharedBuild && !number)
        NotShareable(context);
    // A build in place records the slot it would use, and binds the storage.
    const bool slotted = context.sharedBuild && number;
    // The target's slot is noted before the value is converted: a = a + b gives s0 for the target,
    // then s0 and s1 for the operands. FrameSlot{0} is a filler, used by no node, as throughFrame
    // is false whenever slotted is.
    const FrameSlot slot = slotted ? SlotFor(context, variable->Storage()) : FrameSlot{0};
    const bool throughFrame = slotted && !context.sharedBuild->inPlace;
    switch (variable->Kind()) {
    case KindFloat:
        if (throughFrame)
            result = std::make_unique<HSANAssignFloat>(slot);
        else
            result = std::make_unique<HSANAssignFloat>(static_cast<float*>(variable->Storage()));
        break;
    case KindInt:
        if (throughFrame)
            result = std::make_unique<HSANAssignInt>(slot);
        else
            result = std::make_unique<HSANAssignInt>(static_cast<int32_t*>(variable->Storage()));
        break;
    case KindVector:
        result = BuildVectorAssignment(node, *variable, context);
        // Set even when the store was refused, which does no harm because BuildAssignment looks at
        // the result first.
        indexed = true;
        break;
    case KindObject: {
        NumObjObject* object = AsObject(variable);
        // The syntax kind of the target tells whether one member is assigned and of which type,
        // and target->index tells which one. Any other kind assigns the object as a whole, with -1
        // in place of a member.
        int32_t member = target->index;
        switch (target->kind) {
        case AlphaKind::ObjectParameterFloat: result = std::make_unique<HSANAssignObjectParameterFloat>(object, member); break;
        case AlphaKind::ObjectParameterLong: result = std::make_unique<HSANAssignObjectParameterLong>(object, member); break;
        case AlphaKind::ObjectParameterString: result = std::make_unique<HSANAssignObjectParameterString>(object, member); break;
        case AlphaKind::ObjectParameterLocation3D: result = std::make_unique<HSANAssignObjectParameterLocation3D>(object, member); break;
        case AlphaKind::ObjectParameterResource: result = std::make_unique<HSANAssignObjectParameterResource>(object, member); break;
        default: result = std::make_unique<HSANAssignObject>(object, -1); break;
        }
        break;
    }
    case KindString: result = std::make_unique<HSANAssignString>(variable); break;
    case KindQueue:
    case KindQueueFloat:
    case KindQueueLong:
    case KindQueueString:
    case KindQueueLocation3D:
    case KindQueueResource:
        result = BuildQueueAssignment(node, *variable, context);
        indexed = true;
        break;
    case KindLocation3D:
        // The number of the location's parameter travels in the node's float value and is cut to
        // an integer, so 2.0 gives 2.
        if (target->kind == AlphaKind::Location3DParameter)
            result = std::make_unique<HSANAssignLocation3DParameter>(variable, TruncateToInt32(target->value));
        else
            result = std::make_unique<HSANAssignLocation3D>(variable);
        break;
    case KindResource: result = std::make_unique<HSANAssignResource>(variable); break;
    case Kind3D: result = std::make_unique<HSANAssign3D>(variable); break;
    default: result = std::make_unique<HSANAssign>(variable); break;
    }
    // Element assignments report a missing index first, and vectors their own
    // text for a missing value.
    if (result && !node.child1) {
        // Reached only when a store was chosen, so an assignment that was already refused is not
        // reported a second time. The chosen store is thrown away.
        context.ReportError("SYSTEM ERROR: HSANAssign missing right side of '='.", -1);
        return nullptr;
    }
    return result;
}

[[gnu::noinline]] std::unique_ptr<HighSpeedAlphaNode> PlainStatement()
{
    // Its first stays null. The failed statement thus keeps a place in its list, and the
    // statements after it are still converted and their errors reported.
    return std::make_unique<HSANComputePlain>();
}

// An assignment statement; a plain statement stands in for one that failed
// (already reported).
[[gnu::noinline]] std::unique_ptr<HighSpeedAlphaNode> BuildAssignment(AlphaNode& node, ProcedureContext& context)
{
    bool indexed = false;
    // MakeAssignment picks the store, then the index goes to first and the value to second. If any
    // step fails, the half-made store is swapped for a plain statement, so no store is left with
    // an operand missing.
    std::unique_ptr<HSANCompute> result = MakeAssignment(node, context, indexed);
    if (!result)
        return PlainStatement();
    if (indexed) {
        // indexed together with a non-null result means that child0->child0 exists, because both
        // element builders refuse a target without an index.
        result->first = Convert(node.child0->child0.get(), context);
        if (!result->first)
            return PlainStatement();
        if (evaluationFusion)
            if (auto* element = dynamic_cast<HSANAssignVector*>(result.get()))
                element->Fuse();
    }
    result->second = Convert(node.child1.get(), context);
    if (!result->second)
        return PlainStatement();
    // Both attempts come after the operands are in place. The value node is asked first whether it
    // can be joined with the store; if so, the new statement takes over both operands and the old
    // one is dropped. Only when that yields nothing does a number assignment look for a
    // computation of its own.
    if (evaluationFusion) {
        if (std::unique_ptr<HSANCompute> fused = result->second->FuseNumberStore(*result)) {
            fused->first = std::move(result->first);
            fused->second = std::move(result->second);
            return fused;
        }
        if (auto* number = dynamic_cast<HSANAssignNumber*>(result.get()))
            number->FindComputation();
    }
    return result;
}

// The holder through which argument `k` lands in declared parameter `k`,
// without the argument's own node.
[[gnu::noinline]] std::unique_ptr<HSANParameter> MakeParameter(const AlphaNode& argument, NumObj* declared)
{
    std::unique_ptr<HSANParameter> result;
    // Arguments are linked through child2, so one without it is the last and gets the closing
    // class.
    if (argument.child2)
        result = std::make_unique<HSANParameter>();
    else
        result = std::make_unique<HSANParamEnd>();
    // declared is null when the call has more arguments than the function has parameters. A number
    // holder serves until FinishParameter reports the surplus.
    int32_t declaredKind = declared ? declared->GetKind(true) : KindFloat;
    switch (declaredKind) {
    case KindString:
        // A holder belongs to one parameter alone, so they can all use the name "x". The delivery
        // kind set in this switch follows the declaration and is provisional: FinishParameter may
        // replace it.
        result->holderValue = result->holder.AddString("x");
        result->argumentKind = DeliverText;
        break;
    case KindLocation3D:
        result->holderValue = result->holder.AddLocation3D("x");
        result->argumentKind = DeliverLocation3D;
        break;
    case KindResource:
        result->holderValue = result->holder.AddResource("x");
        result->argumentKind = DeliverResource;
        break;
    case Kind3D:
        result->holderValue = result->holder.Add("x", &result->holderReference);
        result->argumentKind = Deliver3D;
        break;
    default:
        result->holderValue = result->holder.AddLocalFloat("x");
        result->argumentKind = DeliverNumber;
        break;
    }
    return result;
}

// Binds a parameter whose argument node was made; false when reported.
[[gnu::noinline]] bool FinishParameter(HSANParameter& result, const AlphaNode& argument, NumObj* declared,
                                       ProcedureContext& context)
{
    // An argument that names a variable is delivered as what the variable is, not as what was
    // declared: a location passed to a float parameter turns DeliverNumber into DeliverLocation3D.
    // An argument without a variable, such as a sum, keeps the kind MakeParameter chose.
    if (NumObj* variable = argument.variable) {
        result.argumentVariable = variable;
        switch (variable->GetKind(true)) {
        case KindLocation3D:
        case KindQueueLocation3D: result.argumentKind = DeliverLocation3D; break;
        case KindString:
        case KindQueueString: result.argumentKind = DeliverText; break;
        case KindResource:
        case KindQueueResource: result.argumentKind = DeliverResource; break;
        case Kind3D: result.argumentKind = Deliver3D; break;
        default: result.argumentKind = DeliverNumber; break;
        }
        // A borrowed pointer to the node that first owns, valid only as long as first is not
        // replaced. It is null when the argument is not an indexed node.
        result.indexedNode = dynamic_cast<HSANIndexedNO*>(result.first.get());
    }
    // A text literal delivers its text: into a number parameter it stores
    // nothing (the parameter keeps its value) instead of failing the call.
    if (argument.kind == AlphaKind::ConstantText)
        result.argumentKind = DeliverText;
    // A surplus argument stops here, before the holder is made to refer to a parameter that does
    // not exist.
    if (!declared) {
        context.ReportError("SYSTEM ERROR: HSANParameter failed to locate a parameter in the function call.", -1);
        return false;
    }
    result.holderValue->ReferTo(declared);
    return true;
}

std::unique_ptr<HSANParameter> BuildArgument(AlphaNode& argument, Function* function, int32_t k,
                                             ProcedureContext& context, bool& stop)
{
    // k counts from 0: with two declared parameters the third argument has k = 2, gets null here,
    // is still converted, and is then reported by FinishParameter.
    NumObj* declared = k < function->parameters.Count() ? function->parameters.At(k) : nullptr;
    std::unique_ptr<HSANParameter> result = MakeParameter(argument, declared);
    result->first = BuildEvaluationNode(argument, context);
    if (!result->first) {
        Report(context, "SYSTEM ERROR: HSANParameter failed to locate data for the function call.", -1);
        // The parameter is returned even when stop is set, so BuildCall always has a node to put
        // into the chain. stop only keeps it from going on to the next argument.
        stop = true;
        return result;
    }
    stop = !FinishParameter(*result, argument, declared, context);
    return result;
}

// The call of the node's function (its own instance when it needs one),
// without arguments.
[[gnu::noinline]] std::unique_ptr<HSANFunctionCall> MakeCall(const AlphaNode& node, ProcedureContext& context)
{
    // A node without a function still gives a call object; BuildCall reports the lack if there are
    // arguments to bind.
    Function* function = node.function;
    std::unique_ptr<Function> clone;
    if (function && function->NeedsOwnInstance())
        clone = function->CloneForCall(context);
    return std::make_unique<HSANFunctionCall>(function, std::move(clone));
}

[[gnu::noinline]] std::unique_ptr<HighSpeedAlphaNode> BuildCall(AlphaNode& node, ProcedureContext& context)
{
    std::unique_ptr<HSANFunctionCall> call = MakeCall(node, context);
    // Asked of the call and not read from the node, because MakeCall may have handed the call an
    // instance of its own. The arguments are bound to, and checked against, the function that the
    // call names.
    Function* used = call->function();
    if (node.child0) {
        if (!used) {
            Report(context, "SYSTEM ERROR: No function found.", -1);
            return call;
        }
        // slot points at the link to fill: argumentChain at first, then nextArgument of the
        // parameter just made. The chain so keeps the written order, and the first argument needs
        // no special case.
        std::unique_ptr<HSANParameter>* slot = &call->argumentChain;
        int32_t k = 0;
        bool stop = false;
        for (AlphaNode* argument = node.child0.get(); argument && !stop; argument = argument->child2.get(), ++k) {
            *slot = BuildArgument(*argument, used, k, context, stop);
            slot = &(*slot)->nextArgument;
        }
    }
    // This check runs for a call without arguments too, and also when the loop above stopped
    // early.
    if (used)
        used->CheckCall(&node, context);
    // Called once the chain has its final length, and before HandsNumbersOver is asked below.
    call->FindDirectArguments();
    // A call that hands its numbers straight over keeps nothing of the
    // object; others may keep the call site's own instance or the
    // arguments' variables.
    if (context.sharedBuild && !call->HandsNumbersOver()) {
        // One reason is enough: the call's own instance, or a single argument tied to a variable
        // or an indexed node. The loop ends at the first one it finds.
        bool own = call->HasOwnInstance();
        for (HSANParameter* argument = call->argumentChain.get(); argument && !own;
             argument = argument->nextArgument.get())
            own = argument->argumentVariable || argument->indexedNode;
        if (own)
            NotShareable(context);
    }
    return call;
}

template <class Statement>
[[gnu::noinline]] std::unique_ptr<HighSpeedAlphaNode> WithOperands(std::unique_ptr<Statement> statement,
                                                                   AlphaNode& node, ProcedureContext& context)
{
    if (node.child0)
        statement->first = Convert(node.child0.get(), context);
    if (node.child1)
        statement->second = Convert(node.child1.get(), context);
    return statement;
}

// `Unary`: the operator reads `first` only (a second child is still converted).
template <class Operator, bool Unary = false>
[[gnu::noinline]] std::unique_ptr<HighSpeedAlphaNode> Operands(AlphaNode& node, ProcedureContext& context)
{
    auto result = std::make_unique<Operator>();
    result->first = Operand(node.child0.get(), context);
    result->second = Unary ? Convert(node.child1.get(), context) : Operand(node.child1.get(), context);
    return result;
}

// A numeric operator, in the form that reads its leaf operands in place.
template <class Operator, class Compute>
[[gnu::noinline]] std::unique_ptr<HighSpeedAlphaNode> NumberOperands(AlphaNode& node, ProcedureContext& context)
{
    // Two separate statements on purpose: C++ does not fix the order in which the arguments of one
    // call are evaluated, and this order decides the slots and the record. For a - b it is a
    // first, with s0, then b with s1.
    std::unique_ptr<HighSpeedAlphaNode> left = Operand(node.child0.get(), context);
    std::unique_ptr<HighSpeedAlphaNode> right = Operand(node.child1.get(), context);
    // Typed forms are made from existing operands, so a side that failed leads to the plain
    // operator with that side null. The same plain operator is used throughout when fusion is off.
    if (!left || !right || !evaluationFusion) {
        auto result = std::make_unique<Operator>();
        result->first = std::move(left);
        result->second = std::move(right);
        return result;
    }
    // Sums and differences first try to become one element sum. When that returns null, left and
    // right must still be whole, because the typed form below is made from them.
    if constexpr (std::is_same_v<Operator, HSANAdd> || std::is_same_v<Operator, HSANSubtract>)
        if (std::unique_ptr<HighSpeedAlphaNode> sum =
                FuseElementSum(std::is_same_v<Operator, HSANSubtract>, left, right))
            return sum;
    return TypedOperands<Operator, Compute>(std::move(left), std::move(right));
}

// Division, in the form that reads its operands in place.
[[gnu::noinline]] std::unique_ptr<HighSpeedAlphaNode> BuildDivide(AlphaNode& node, ProcedureContext& context)
{
    std::unique_ptr<HighSpeedAlphaNode> left = Operand(node.child0.get(), context);
    std::unique_ptr<HighSpeedAlphaNode> right = Operand(node.child1.get(), context);
    // The same fallback as in NumberOperands; division differs in having a typed class of its own
    // in place of an operator paired with a computation.
    if (!left || !right || !evaluationFusion) {
        auto result = std::make_unique<HSANDivide>();
        result->first = std::move(left);
        result->second = std::move(right);
        return result;
    }
    return MakeTypedForms<HSANTypedDivide>(std::move(left), std::move(right));
}

template <class Loop>
[[gnu::noinline]] std::unique_ptr<HighSpeedAlphaNode> BuildIfOrLoop(AlphaNode& node, ProcedureContext& context,
                                                                    bool withElse)
{
    auto result = std::make_unique<Loop>(context, node.line);
    // child4 holds the condition, child0 the body or true branch, child1 the false branch. The
    // condition is converted first, so its variables take the lower slots.
    result->condition = Condition(node.child4.get(), context);
    if (!node.child0)
        Report(context, "SYSTEM ERROR: HSANComputeIf missing 'true' execution branch.", -1);
    else
        result->first = BuildStatementList(node.child0.get(), context);
    // Without withElse a child1 is neither looked at nor converted, and second stays null.
    if (withElse) {
        if (!node.child1)
            Report(context, "SYSTEM ERROR: HSANComputeIfElse missing 'false' execution branch.", -1);
        else
            result->second = BuildStatementList(node.child1.get(), context);
    }
    // A failed body is already reported; the stand-in keeps the node safe.
    if (!result->first)
        result->first = BuildStatementList(nullptr, context);
    // BuildStatementList turns null into a single terminator, so a missing branch acts as an empty
    // one and FindChains meets no null branch in an if-else.
    if (withElse && !result->second)
        result->second = BuildStatementList(nullptr, context);
    // These steps come last, once condition and branches are in place. FindChains runs in every
    // build, the others only with fusion on; of the four classes made here only HSANComputeWhile
    // looks for a counter.
    result->FindChains(*result);
    if (evaluationFusion) {
        result->FindComputation(*result->condition);
        if constexpr (std::is_same_v<Loop, HSANComputeWhile>)
            result->FindCounter();
    }
    return result;
}

[[gnu::noinline]] std::unique_ptr<HighSpeedAlphaNode> BuildFor(AlphaNode& node, ProcedureContext& context)
{
    auto result = std::make_unique<HSANComputeForLoop>(context, node.line);
    result->condition = Condition(node.child4.get(), context);
    // The report does not stop the build: the step is still converted, whatever its kind. A loop
    // without a step is no error, and its step becomes a lone terminator.
    if (node.child5 && node.child5->kind != AlphaKind::Assign)
        Report(context, "Syntax error: assignment in 'for' loop must have an '='.", -1);
    result->step = BuildStatementList(node.child5.get(), context);
    // child0 and child1 may be missing without a test, because BuildStatementList never returns
    // null.
    result->first = BuildStatementList(node.child0.get(), context);
    result->second = BuildStatementList(node.child1.get(), context);
    result->FindChains(*result);
    if (evaluationFusion) {
        result->FindComputation(*result->condition);
        result->FindCounter();
    }
    return result;
}

// A node whose first operand is a value that must exist (a stand-in that
// fails when evaluated takes the place of a missing one).
template <class Node, class... Arguments>
[[gnu::noinline]] std::unique_ptr<HighSpeedAlphaNode> WithValue(AlphaNode& node, ProcedureContext& context,
                                                                const Arguments&... arguments)
{
    // The extra arguments go to the node's constructor, while context serves the conversion. That
    // is why BuildOne passes the context twice for nodes that need it themselves.
    auto result = std::make_unique<Node>(arguments...);
    result->first = Condition(node.child0.get(), context);
    return result;
}

[[gnu::noinline]] std::unique_ptr<HighSpeedAlphaNode> BuildTraceTwoValues(AlphaNode& node, ProcedureContext& context)
{
    auto result = std::make_unique<HSANComputeTraceTwoValues>(context);
    result->first = Condition(node.child0.get(), context);
    result->second = Condition(node.child1.get(), context);
    return result;
}

[[gnu::noinline]] std::unique_ptr<HighSpeedAlphaNode> BuildIncluded(AlphaNode& node, ProcedureContext& context)
{
    // BuildStatementList wraps a leading expression and chains what follows it.
    // BuildEvaluationNode would return a leading call alone, and the rest of the procedure would
    // be lost.
    auto result = std::make_unique<HSANComputeLocal>();
    if (!node.child0)
        Report(context, "SYSTEM ERROR: HSANComputeLocal missing left operation branch.", -1);
    else
        // The whole included procedure runs, also when it begins with a call.
        result->first = BuildStatementList(node.child0.get(), context);
    return result;
}

// A node with no operands to convert, or the report of a kind that has no
// node; null when reported.
[[gnu::noinline]] std::unique_ptr<HighSpeedAlphaNode> MakeLeaf(AlphaNode& node, ProcedureContext& context,
                                                               bool& isStatement)
{
    isStatement = false;
    // Sorts out what may be shared before any node is made. Constants return at once, as Record
    // has already noted their value or text; plain statements, returns and empty blocks hold
    // nothing of the object.
    switch (node.kind) {
    case AlphaKind::Constant: return std::make_unique<HSANConstant>(node.value);
    case AlphaKind::ConstantText: return std::make_unique<HSANConstantText>(node.name);
    case kPlainStatement:
    case AlphaKind::Return:
    case AlphaKind::Empty: break;
    default:
        // Objects, their members, locations, new objects and breaks keep
        // pointers or texts of their own object.
        NotShareable(context);
        break;
    }
    switch (node.kind) {
    case AlphaKind::ObjectVariable:
        // Leaving this switch by break means the variable is missing or of the wrong kind. The
        // node then reaches the corrupt variable report at the end.
        if (!node.variable || !AsObject(node.variable))
            break;
        return std::make_unique<HSANObject>(AsObject(node.variable));
    case AlphaKind::NewObject: {
        const std::string prefix = "_new.";
        // The name must start with the prefix, which is cut off before the rest goes to the node:
        // "_new.Box" passes on "Box". A name without it is refused with null.
        if (node.name.compare(0, prefix.size(), prefix) != 0) {
            context.ReportError("SYSTEM ERROR: HSANNewObject '_new.object.' incorrect", -1);
            return nullptr;
        }
        // Without an object system the node is still made, with a null table.
        ObjectTable* table = context.objectSystem ? context.objectSystem->ObjectRecords() : nullptr;
        return std::make_unique<HSANNewObject>(node.name.substr(prefix.size()), table);
    }
    case AlphaKind::Location3DParameter:
        if (!node.variable)
            break;
        return std::make_unique<HSANLocation3DParameter>(node.variable, TruncateToInt32(node.value));
    case AlphaKind::ObjectParameterFloat:
    case AlphaKind::ObjectParameterLong:
    case AlphaKind::ObjectParameterString:
    case AlphaKind::ObjectParameterLocation3D:
    case AlphaKind::ObjectParameterResource: {
        // A missing variable and one that is no object are treated alike: both end at the corrupt
        // variable report.
        NumObjObject* object = node.variable ? AsObject(node.variable) : nullptr;
        if (!object)
            break;
        switch (node.kind) {
        case AlphaKind::ObjectParameterFloat: return std::make_unique<HSANObjectParameterFloat>(object, node.index);
        case AlphaKind::ObjectParameterLong: return std::make_unique<HSANObjectParameterLong>(object, node.index);
        case AlphaKind::ObjectParameterString: return std::make_unique<HSANObjectParameterString>(object, node.index);
        case AlphaKind::ObjectParameterLocation3D: return std::make_unique<HSANObjectParameterLocation3D>(object, node.index);
        default: return std::make_unique<HSANObjectParameterResource>(object, node.index);
        }
    }
    default: break;
    }

    // The flag may stay true only along with a returned node. BuildEvaluationNode casts and uses
    // the result without a null test when it is set, hence the reset to false before the reports
    // below.
    isStatement = true;
    switch (node.kind) {
    case kPlainStatement: return std::make_unique<HSANComputePlain>();
    case AlphaKind::Return: return std::make_unique<HSANComputeReturn>();
    case AlphaKind::Empty: return std::make_unique<HSANComputeTerminate>();
    case AlphaKind::Break: return std::make_unique<HSANComputeBreak>(context, node.line);
    default: break;
    }
    isStatement = false;
    // Picks out the kinds that have a node but lacked a usable variable. The range test counts on
    // the object parameter kinds lying together, from Float to Resource.
    if (node.kind == AlphaKind::VariableUse || node.kind == AlphaKind::ObjectVariable ||
        node.kind == AlphaKind::Location3DParameter ||
        (node.kind >= AlphaKind::ObjectParameterFloat && node.kind <= AlphaKind::ObjectParameterResource)) {
        context.ReportError("HSAN: Unable to finish build operation.  Corrupt variable.", node.line);
        return nullptr;
    }
    // Whatever no switch has handled ends here; the message gives the kind as its number.
    context.ReportError("During conversion to high speed, encountered an unknown AlphaNode type = '" +
                            std::to_string(node.kind) + "'.",
                        node.line);
    return nullptr;
}

std::unique_ptr<HighSpeedAlphaNode> BuildOne(AlphaNode& node, ProcedureContext& context, bool& isStatement)
{
    isStatement = false;
    if (context.sharedBuild) {
        // Noted before any child is built, so the record lists a parent ahead of its children.
        // Declarations are skipped before they reach BuildOne and leave no entry.
        Record(node, context);
        switch (node.kind) {
        case kFirstDerivative:
        case kSecondDerivative:
        case AlphaKind::Trace:
        case AlphaKind::TraceValue:
        case AlphaKind::TraceTwoValues:
        case AlphaKind::BreakValue:
            // History of their own, or the object's name and place in a message.
            NotShareable(context);
            break;
        default: break;
        }
    }
    // Expressions come first, with isStatement still false. A function call is one of them, since
    // its value can be an operand; inside a list AsStatement wraps it.
    switch (node.kind) {
    case AlphaKind::Add: return NumberOperands<HSANAdd, AddNumbers>(node, context);
    case AlphaKind::Subtract: return NumberOperands<HSANSubtract, SubtractNumbers>(node, context);
    case AlphaKind::LogicalAnd: return Operands<HSANLogicalAnd>(node, context);
    case AlphaKind::LogicalOr: return Operands<HSANLogicalOr>(node, context);
    case AlphaKind::Multiply: return NumberOperands<HSANMultiply, MultiplyNumbers>(node, context);
    case AlphaKind::Divide: return BuildDivide(node, context);
    case AlphaKind::Exponent: return Operands<HSANExponent>(node, context);
    case AlphaKind::Negate: return Operands<HSANNegate, true>(node, context);
    case AlphaKind::Not: return Operands<HSANNot, true>(node, context);
    case AlphaKind::EqualTo: return BuildEquality(node, context, true);
    case AlphaKind::NotEqualTo: return BuildEquality(node, context, false);
    case AlphaKind::GreaterThan: return NumberOperands<HSANGreaterThan, NumbersGreater>(node, context);
    case AlphaKind::GreaterThanOrEqualTo:
        return NumberOperands<HSANGreaterThanOrEqualTo, NumbersGreaterOrEqual>(node, context);
    case AlphaKind::LessThan: return NumberOperands<HSANLessThan, NumbersLess>(node, context);
    case AlphaKind::LessThanOrEqualTo: return NumberOperands<HSANLessThanOrEqualTo, NumbersLessOrEqual>(node, context);
    case AlphaKind::VariableUse: return BuildVariable(node, context);
    case kFirstDerivative: return WithValue<HSANFirstDerivative>(node, context);
    case kSecondDerivative: return WithValue<HSANSecondDerivative>(node, context);
    case AlphaKind::FunctionCall: return BuildCall(node, context);
    default: break;
    }

    // Set ahead of the switch because each case returns directly. The kinds left over go to
    // MakeLeaf, which sets the flag anew.
    isStatement = true;
    switch (node.kind) {
    case AlphaKind::Assign: return BuildAssignment(node, context);
    case AlphaKind::ReturnValue: return WithValue<HSANComputeReturnValue>(node, context);
    case AlphaKind::While: return BuildIfOrLoop<HSANComputeWhile>(node, context, false);
    case AlphaKind::DoWhile: return BuildIfOrLoop<HSANComputeDoWhile>(node, context, false);
    case AlphaKind::ForLoop: return BuildFor(node, context);
    case AlphaKind::If: return BuildIfOrLoop<HSANComputeIf>(node, context, false);
    case AlphaKind::IfElse: return BuildIfOrLoop<HSANComputeIfElse>(node, context, true);
    case AlphaKind::IncludedProcedure: return BuildIncluded(node, context);
    case AlphaKind::BreakValue: return WithValue<HSANComputeBreakValue>(node, context, context, node.line);
    case AlphaKind::Trace: return WithOperands(std::make_unique<HSANComputeTrace>(context), node, context);
    case AlphaKind::TraceValue: return WithValue<HSANComputeTraceValue>(node, context, context);
    case AlphaKind::TraceTwoValues: return BuildTraceTwoValues(node, context);
    default: break;
    }
    return MakeLeaf(node, context, isStatement);
}

} // namespace

std::unique_ptr<HighSpeedAlphaNode> BuildEvaluationNode(AlphaNode& node, ProcedureContext& context)
{
    if (LeavesNoCode(node)) {
        // Declarations are skipped in a loop, so the recursive call below happens at most once:
        // the node it gets leaves code.
        AlphaNode* successor = node.next.get();
        while (successor && LeavesNoCode(*successor))
            successor = successor->next.get();
        // A list of nothing but declarations is an empty program and not an error, so it gives a
        // terminator and not null.
        if (!successor)
            return std::make_unique<HSANComputeTerminate>();
        return BuildEvaluationNode(*successor, context);
    }
    bool isStatement = false;
    std::unique_ptr<HighSpeedAlphaNode> result = BuildOne(node, context, isStatement);
    // An expression is returned alone and its successors are not looked at; whoever needs the
    // whole list calls BuildStatementList.
    if (isStatement) {
        auto* statement = static_cast<HSANCompute*>(result.get());
        // A terminator is where evaluation of a list ends, so nothing is chained behind it.
        if (!statement->IsTerminator())
            ChainSuccessors(*statement, node, context);
    }
    return result;
}

std::unique_ptr<HSANCompute> BuildStatementList(AlphaNode* node, ProcedureContext& context)
{
    // An optional child can be passed as it is: null is the empty program. The function returns a
    // node on every path.
    if (!node)
        return std::make_unique<HSANComputeTerminate>();
    // Leading declarations and empty blocks leave no code.
    AlphaNode* start = node;
    // An empty block is skipped only if something follows it, since its terminator would end the
    // list at once. A declaration, an empty block and an assignment start at the assignment; an
    // empty block alone is kept and converted below.
    while (start && (LeavesNoCode(*start) || (start->kind == AlphaKind::Empty && start->next)))
        start = start->next.get();
    if (!start)
        return std::make_unique<HSANComputeTerminate>();
    bool isStatement = false;
    std::unique_ptr<HighSpeedAlphaNode> built = BuildOne(*start, context, isStatement);
    std::unique_ptr<HSANCompute> head = AsStatement(std::move(built), isStatement);
    if (head->IsTerminator())
        return std::make_unique<HSANComputeTerminate>();
    // Afterwards head->next is set even if nothing follows, so the test below can read it.
    ChainSuccessors(*head, *start, context);
    // A statement that only holds an empty program is the empty program.
    if (auto* inner = dynamic_cast<HSANCompute*>(head->first.get());
        inner && inner->IsTerminator() && head->next->IsTerminator())
        return std::make_unique<HSANComputeTerminate>();
    return head;
}

} // namespace tarvik
