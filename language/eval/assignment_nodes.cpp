/*
 * Runs the stores of assignment statements: a node evaluates its value expression `second` and
 * writes the result to a destination chosen when the node was built. Vector and queue nodes also
 * evaluate `first` as the index, through Element or CheckedIndex, which throw before the value is
 * touched if the index lies outside the container. Destination pointers are raw and not owned, so
 * the variables must outlive the nodes. Execute returns 0.0f throughout, so its result says
 * nothing about the store.
 */
#include "language/eval/assignment_nodes.h"

#include "core/base/float_to_int.h"
#include "core/exception_code.h"
#include "language/eval/operator_nodes.h"
#include "language/eval/value_nodes.h"
#include "language/procedures/procedure_context.h"
#include "language/values/object_values.h"
#include "language/values/queue_values.h"

namespace tarvik {

float HSANAssign::Execute()
{
    destination_->SetFloat(second->Number());
    return 0.0f;
}

// A plain cast of a NaN, or of a float beyond the int32_t range, is undefined in C++, so the
// conversion goes through TruncateToInt32.
float HSANAssignInt::Execute()
{
    *Target() = TruncateToInt32(Value());
    return 0.0f;
}

float HSANAssignString::Execute()
{
    destination_->SetString(second->GetString());
    return 0.0f;
}

float HSANAssignLocation3D::Execute()
{
    destination_->SetLocation3D(second->GetLocation3D());
    return 0.0f;
}

float HSANAssignLocation3DParameter::Execute()
{
    destination_->SetIndexedValue(component_, second->Number());
    return 0.0f;
}

float HSANAssignResource::Execute()
{
    destination_->SetResource(second->GetResource());
    return 0.0f;
}

// The class of the value node picks the store: a 3D variable, a constant text, or else a number. A
// text expression that is not an HSANConstantText therefore goes through Number(). Code 11 reports
// a missing target or scene, code 12 a value that was not accepted.
float HSANAssign3D::Execute()
{
    SceneVariable* target = destination_->As3D().Get();
    SceneNameResolver* scene = GetSceneNameResolver();
    if (!target || !scene)
        throw ExceptionCode(11, -1, "");
    bool accepted = false;
    if (auto* source = dynamic_cast<HSAN3D*>(second.get())) {
        SceneVariable* from = source->Variable()->As3D().Get();
        // An empty source reference counts as not accepted and ends in code 12 without a call to
        // the scene.
        accepted = from && scene->AssignVariable(*target, *from);
    } else if (auto* text = dynamic_cast<HSANConstantText*>(second.get())) {
        accepted = scene->AssignText(*target, text->Text());
    } else {
        accepted = scene->AssignNumber(*target, second->Number());
    }
    if (!accepted)
        throw ExceptionCode(12, -1, "");
    return 0.0f;
}

NumObj& HSANAssignObject::Member()
{
    return *ObjectMember(*object_, member_);
}

// `second` is handed over as a node, not as a computed value, and member_ plays no part in a
// whole-object store.
float HSANAssignObject::Execute()
{
    AssignObjectFrom(*object_, *second);
    return 0.0f;
}

float HSANAssignObjectParameterFloat::Execute()
{
    Member().SetFloat(second->Number());
    return 0.0f;
}

float HSANAssignObjectParameterLong::Execute()
{
    Member().SetLong(TruncateToInt32(second->Number()));
    return 0.0f;
}

float HSANAssignObjectParameterString::Execute()
{
    Member().SetString(second->GetString());
    return 0.0f;
}

float HSANAssignObjectParameterLocation3D::Execute()
{
    Member().SetLocation3D(second->GetLocation3D());
    return 0.0f;
}

float HSANAssignObjectParameterResource::Execute()
{
    Member().SetResource(second->GetResource());
    return 0.0f;
}

// list_ is still null here, so until Fuse runs Element goes through PlainElement.
HSANAssignVector::HSANAssignVector(NumObj* vector) : vector_(vector), name_(ValueName(*vector)) {}

void HSANAssignVector::Fuse()
{
    if (!first)
        return;
    // A vector of another class gives null, which keeps Element on PlainElement; index_ is then
    // set up but not read.
    list_ = dynamic_cast<NumObjVectorNOL*>(vector_);
    index_.SetUp(*first);
}

// With 5 elements, indexes 0 to 4 pass, while -1 and 5 throw.
NumObj& HSANAssignVector::PlainElement()
{
    int32_t index = EvaluateIndex(*first);
    if (index < 0 || index >= vector_->GetElementCount())
        ThrowIndexOutOfRange(name_, index);
    return *vector_->GetElement(index);
}

// Also the store of elements of the other numeric kinds (double, short),
// which the setter converts rather than having a float written over them.
float HSANAssignVectorFloat::Execute()
{
    NumObj& element = Element();
    element.SetFloat(second->Number());
    return 0.0f;
}

float HSANAssignVectorInt::Execute()
{
    // The element is fetched in its own statement on purpose: inside the assignment below, C++17
    // would evaluate the right side first, and the value would run before the index check. The
    // write has no kind check, so the element's storage must be an int32_t.
    NumObj& element = Element();
    *static_cast<int32_t*>(ValueStorage(element)) = TruncateToInt32(second->Number());
    return 0.0f;
}

// Same 32-bit store as HSANAssignVectorInt, but FuseStoreOf matches exact types, so this class is
// not replaced by a fused store.
float HSANAssignVectorLong::Execute()
{
    NumObj& element = Element();
    *static_cast<int32_t*>(ValueStorage(element)) = TruncateToInt32(second->Number());
    return 0.0f;
}

float HSANAssignVectorString::Execute()
{
    NumObj& element = Element();
    element.SetString(second->GetString());
    return 0.0f;
}

// An object element takes the object value's member list, as a whole object
// variable does.
float HSANAssignVectorObject::Execute()
{
    NumObj& element = Element();
    // If the element is not an object, nothing is stored and `second` is not handed on; the index
    // has been checked all the same.
    if (NumObjObject* object = AsObject(&element))
        AssignObjectFrom(*object, *second);
    return 0.0f;
}

float HSANAssignVectorLocation3D::Execute()
{
    NumObj& element = Element();
    element.SetLocation3D(second->GetLocation3D());
    return 0.0f;
}

float HSANAssignVectorResource::Execute()
{
    NumObj& element = Element();
    element.SetResource(second->GetResource());
    return 0.0f;
}

// Both pointers refer to the same queue: queue_ gives the size, variable_ hands out the element.
HSANAssignQueue::HSANAssignQueue(NumObj* queue) : variable_(queue), queue_(AsQueue(queue)), name_(ValueName(*queue)) {}

NumObj& HSANAssignQueue::Element()
{
    int32_t index = EvaluateIndex(*first);
    if (index < 0 || index >= queue_->Size())
        ThrowIndexOutOfRange(name_, index);
    return *variable_->GetElement(index);
}

float HSANAssignQueueNOFloat::Execute()
{
    NumObj& element = Element();
    element.SetFloat(second->Number());
    return 0.0f;
}

float HSANAssignQueueNOInt::Execute()
{
    NumObj& element = Element();
    element.SetLong(TruncateToInt32(second->Number()));
    return 0.0f;
}

float HSANAssignQueueNOString::Execute()
{
    NumObj& element = Element();
    element.SetString(second->GetString());
    return 0.0f;
}

float HSANAssignQueueObject::Execute()
{
    NumObj& element = Element();
    if (NumObjObject* object = AsObject(&element))
        AssignObjectFrom(*object, *second);
    return 0.0f;
}

HSANAssignTypedQueue::HSANAssignTypedQueue(NumObj* queue) : queue_(AsQueue(queue)), name_(ValueName(*queue)) {}

// Typed queues are written by position, so this returns the checked index where
// HSANAssignQueue::Element returns a value object.
int32_t HSANAssignTypedQueue::CheckedIndex()
{
    int32_t index = EvaluateIndex(*first);
    if (index < 0 || index >= queue_->Size())
        ThrowIndexOutOfRange(name_, index);
    return index;
}

float HSANAssignQueueFloat::Execute()
{
    // Kept apart from the store because C++ leaves the order of call arguments open: as an
    // argument, the index check could run after the value.
    int32_t index = CheckedIndex();
    queue_->SetIndexedValue(index, second->Number());
    return 0.0f;
}

float HSANAssignQueueLong::Execute()
{
    int32_t index = CheckedIndex();
    // Goes back to float for the same numeric setter as above, with the fraction dropped: 7.9 is
    // stored as 7.0.
    queue_->SetIndexedValue(index, static_cast<float>(TruncateToInt32(second->Number())));
    return 0.0f;
}

float HSANAssignQueueString::Execute()
{
    int32_t index = CheckedIndex();
    queue_->SetIndexedValue(index, second->GetString());
    return 0.0f;
}

float HSANAssignQueueLocation3D::Execute()
{
    int32_t index = CheckedIndex();
    queue_->SetIndexedValue(index, second->GetLocation3D());
    return 0.0f;
}

float HSANAssignQueueResource::Execute()
{
    int32_t index = CheckedIndex();
    queue_->SetIndexedValue(index, second->GetResource());
    return 0.0f;
}

} // namespace tarvik
