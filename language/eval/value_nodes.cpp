/*
 * Evaluates the nodes that read variables, each turning its stored pointer and optional index
 * expression into a number, text, location, resource, 3D reference or object. Element reads share
 * one path: the index is evaluated and truncated, checked against the container's present size,
 * and only then used. Vector nodes can shorten that path through Fuse(), which must run after the
 * index node is in place; it sets the list and the IndexReader that Element() uses instead of
 * PlainElement().
 */
#include "language/eval/value_nodes.h"

#include "core/base/float_to_int.h"
#include "core/exception_code.h"
#include "language/eval/operator_nodes.h"
#include "language/eval/resource_lookup.h"
#include "language/procedures/procedure_context.h"
#include "language/values/object_values.h"
#include "language/values/queue_values.h"

namespace tarvik {

void ThrowIndexOutOfRange(const std::string& name, int32_t index)
{
    throw ExceptionCode(5, -1, name, nullptr, static_cast<float>(index));
}

int32_t EvaluateIndex(HighSpeedAlphaNode& index)
{
    // Truncation comes before the callers' range checks, so 2.9 selects element 2 and -0.5 becomes
    // 0 and is accepted.
    return TruncateToInt32(index.Number());
}

float HSANNumObj::GetNumber()
{
    return variable_->GetFloat();
}

std::string HSANNumObj::GetString()
{
    return variable_->GetString();
}

Location3D HSANNumObj::GetLocation3D()
{
    return variable_->AsLocation3D();
}

MaterialHandle HSANNumObj::GetResource()
{
    return variable_->AsResource();
}

std::string HSANTrueString::GetString()
{
    std::string text = variable_->GetString();
    if (!first)
        return text;
    int32_t index = EvaluateIndex(*first);
    // The size is that of the text as just read, so a three-character text takes 0 to 2 and an
    // empty one throws for every index.
    if (index < 0 || static_cast<std::size_t>(index) >= text.size())
        ThrowIndexOutOfRange(ValueName(*variable_), index);
    return std::string(1, text[static_cast<std::size_t>(index)]);
}

MaterialHandle HSANTrueString::GetResource()
{
    // Any index is ignored here: the whole text is looked up.
    return ResourceFromText(variable_->GetString(), "Warning! Assigning a string variable to a resource is obsolete.");
}

Location3D HSANLocation3D::GetLocation3D()
{
    // A value of another kind gives a default location instead of being converted.
    if (ValueKind(*variable_) != kValueLocation3D)
        return Location3D();
    return variable_->AsLocation3D();
}

VariableReference HSAN3D::Get3D()
{
    if (ValueKind(*variable_) != kValue3D)
        return VariableReference();
    return variable_->As3D();
}

MaterialHandle HSANResource::GetResource()
{
    if (ValueKind(*variable_) != kValueResource)
        return MaterialHandle();
    return variable_->AsResource();
}

// The cast gives null for a value that is not a queue, and ElementIndex() uses the result
// directly, so an indexed node needs a queue variable.
HSANQueueBase::HSANQueueBase(NumObj* variable) : HSANNumObj(variable), queue_(AsQueue(variable)) {}

int32_t HSANQueueBase::ElementIndex()
{
    // A negative index expression throws below, so -1 reaches the typed readers only when there is
    // no index, and they answer it with their default.
    if (!first)
        return -1;
    int32_t index = EvaluateIndex(*first);
    if (index < 0 || index >= queue_->Size())
        ThrowIndexOutOfRange(ValueName(*variable_), index);
    return index;
}

float HSANQueueFloat::GetNumber()
{
    int32_t index = ElementIndex();
    return index < 0 ? Infinity() : queue_->GetIndexedFloat(index);
}

float HSANQueueLong::GetNumber()
{
    int32_t index = ElementIndex();
    return index < 0 ? Infinity() : static_cast<float>(queue_->GetIndexedLong(index));
}

std::string HSANQueueString::GetString()
{
    int32_t index = ElementIndex();
    return index < 0 ? std::string("???") : queue_->GetIndexedText(index);
}

Location3D HSANQueueLocation3D::GetLocation3D()
{
    int32_t index = ElementIndex();
    return index < 0 ? Location3D() : queue_->GetIndexedLocation3D(index);
}

MaterialHandle HSANQueueResource::GetResource()
{
    int32_t index = ElementIndex();
    return index < 0 ? MaterialHandle() : queue_->GetIndexedResource(index);
}

bool IndexReader::SetLeaf(const HighSpeedAlphaNode& leaf)
{
    // Slot 0 is a valid slot, hence the test for >= 0 rather than for nonzero.
    if (const int32_t slot = leaf.SlotLeaf(); slot >= 0) {
        form_ = leaf.SlotLeafIsInt() ? Form::SlotInt : Form::SlotFloat;
        slot_ = static_cast<uint32_t>(slot);
    } else if (leaf.FloatLeaf()) {
        form_ = Form::Float;
        storage_ = leaf.FloatLeaf();
    } else if (leaf.IntLeaf()) {
        form_ = Form::Int;
        storage_ = leaf.IntLeaf();
    } else {
        // The reader is left as it was, so the caller can still try another operand. Double and
        // int16_t variables set no leaf and end here, to be read through their node.
        return false;
    }
    return true;
}

void IndexReader::SetUp(const HighSpeedAlphaNode& index)
{
    *this = IndexReader();
    if (SetLeaf(index))
        return;
    // A variable plus or minus a constant, or a constant plus a variable.
    const bool add = dynamic_cast<const HSANAdd*>(&index) != nullptr;
    // Other operators keep Form::Node, which makes Read() evaluate the index expression itself.
    if (!add && !dynamic_cast<const HSANSubtract*>(&index))
        return;
    const HighSpeedAlphaNode* left = index.first.get();
    const HighSpeedAlphaNode* right = index.second.get();
    if (!left || !right)
        return;
    auto constant = [](const HighSpeedAlphaNode* node) { return dynamic_cast<const HSANConstant*>(node); };
    // For v[i - 1] this stores where i lies, Step::Subtract and 1, so i = 3 reads element 2. A
    // constant on the left is taken for addition only, as 1 - i is not i - 1.
    if (constant(right) && SetLeaf(*left)) {
        step_ = add ? Step::Add : Step::Subtract;
        constant_ = *right->FloatLeaf();
    } else if (add && constant(left) && SetLeaf(*right)) {
        // Addition of two floats gives the same float either way round.
        step_ = Step::Add;
        constant_ = *left->FloatLeaf();
    } else {
        *this = IndexReader();
    }
}

HSANVectorNOL::HSANVectorNOL(NumObj* vector) : vector_(vector), name_(ValueName(*vector)) {}

void HSANVectorNOL::Fuse()
{
    if (!first)
        return;
    // Null when the vector is of another class; Element() then falls back to PlainElement().
    list_ = dynamic_cast<NumObjVectorNOL*>(vector_);
    index_.SetUp(*first);
}

NumObj& HSANVectorNOL::PlainElement()
{
    int32_t index = EvaluateIndex(*first);
    // Stored before the range check, as in the fused path, so currentIndex holds the rejected
    // index after a throw.
    currentIndex = index;
    if (index < 0 || index >= vector_->GetElementCount())
        ThrowIndexOutOfRange(name_, index);
    return *vector_->GetElement(index);
}

float HSANVectorNOL::GetNumber()
{
    // Elements of other numeric kinds convert through the value itself
    // rather than having their storage read as a float.
    return Element().GetFloat();
}

std::string HSANVectorNOL::GetString()
{
    return Element().GetString();
}

Location3D HSANVectorNOLLocation3D::GetLocation3D()
{
    return Element().AsLocation3D();
}

MaterialHandle HSANVectorNOLResource::GetResource()
{
    return Element().AsResource();
}

VariableReference HSANVectorNOL3D::Get3D()
{
    return Element().As3D();
}

// The same object is kept twice: queue_ gives the size for the range check, variable_ the element
// itself.
HSANQueueNO::HSANQueueNO(NumObj* queue) : variable_(queue), queue_(AsQueue(queue)), name_(ValueName(*queue)) {}

NumObj* HSANQueueNO::Element()
{
    if (!first)
        return nullptr;
    int32_t index = EvaluateIndex(*first);
    currentIndex = index;
    if (index < 0 || index >= queue_->Size())
        ThrowIndexOutOfRange(name_, index);
    return variable_->GetElement(index);
}

float HSANQueueNO::GetNumber()
{
    NumObj* element = Element();
    return element ? element->GetFloat() : Infinity();
}

std::string HSANQueueNO::GetString()
{
    NumObj* element = Element();
    return element ? element->GetString() : std::string("???");
}

void HSANObject::GetObject(ObjectRef& result)
{
    ObjectValueOf(*object_, result);
}

NumObj& HSANObjectParameter::Member()
{
    // The lookup is repeated on every read and no member pointer is kept, so the range check
    // applies to the list the object holds now.
    return *ObjectMember(*object_, member_);
}

float HSANObjectParameterFloat::GetNumber()
{
    return Member().GetFloat();
}

float HSANObjectParameterLong::GetNumber()
{
    // A float holds whole numbers exactly up to 16777216; larger ones may be rounded.
    return static_cast<float>(Member().GetLong());
}

std::string HSANObjectParameterString::GetString()
{
    return Member().GetString();
}

Location3D HSANObjectParameterLocation3D::GetLocation3D()
{
    return Member().AsLocation3D();
}

MaterialHandle HSANObjectParameterResource::GetResource()
{
    return Member().AsResource();
}

float HSANLocation3DParameter::GetNumber()
{
    return location_->GetIndexedValue(component_);
}

void HSANNewObject::GetObject(ObjectRef& result)
{
    // Each evaluation asks for another copy of the definition; a type name with no definition
    // gives an empty reference, not an exception.
    NewObjectValue(typeName_, table_, result);
}

} // namespace tarvik
