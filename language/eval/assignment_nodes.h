#pragma once
// Assignments: one class per destination type, so that each does a single
// typed store. After the store they run on like every statement. Element
// assignments check the index before the value is evaluated.
#include "language/eval/statement_nodes.h"
#include "language/eval/value_nodes.h"

#include <typeinfo>

namespace tarvik {

class NumObj;
class NumObjQueue;
class NumObjObject;

// Any value object, through its number setter.
class HSANAssign final : public HSANCompute {
public:
    explicit HSANAssign(NumObj* destination) : destination_(destination) {}
    float Execute() override;

private:
    NumObj* destination_;
};
// Float and int stores go to the storage taken at build time, or (in a tree
// built for sharing) to a slot of the running frame.
// A value that is a typed operator over two leaves is computed in place
// (FindComputation).
class HSANAssignNumber : public HSANCompute {
public:
    void FindComputation() { computation_ = second ? second->Inline() : nullptr; }

protected:
    float Value() { return computation_ ? computation_->Compute() : second->Number(); }
    const InlineNumber* computation_ = nullptr;
};
class HSANAssignFloat : public HSANAssignNumber {
public:
    explicit HSANAssignFloat(float* storage) : storage_(storage) {}
    explicit HSANAssignFloat(FrameSlot slot) : storage_(nullptr), slot_(slot.index) {}
    float Execute() override
    {
        *Target() = Value();
        return 0.0f;
    }

    // The store's storage, or null when it stores through frame slot Slot().
    float* Storage() const { return storage_; }
    uint32_t Slot() const { return slot_; }

protected:
    HSANAssignFloat(const HSANAssignFloat& plain) : HSANAssignNumber(), storage_(plain.storage_), slot_(plain.slot_) {}
    float* Target() const { return storage_ ? storage_ : static_cast<float*>(currentEvaluationFrame.slots[slot_]); }

private:
    float* storage_;
    uint32_t slot_ = 0;
};
class HSANAssignInt : public HSANAssignNumber {
public:
    explicit HSANAssignInt(int32_t* storage) : storage_(storage) {}
    explicit HSANAssignInt(FrameSlot slot) : storage_(nullptr), slot_(slot.index) {}
    float Execute() override;

    int32_t* Storage() const { return storage_; }
    uint32_t Slot() const { return slot_; }

protected:
    HSANAssignInt(const HSANAssignInt& plain) : HSANAssignNumber(), storage_(plain.storage_), slot_(plain.slot_) {}
    int32_t* Target() const
    {
        return storage_ ? storage_ : static_cast<int32_t*>(currentEvaluationFrame.slots[slot_]);
    }

private:
    int32_t* storage_;
    uint32_t slot_ = 0;
};

// A float or int store whose value is a typed operator of class `Operation`:
// the operator's computation runs inline in the store (the value node is
// still the store's `second`, and still computes the same float).
template <class Operation>
class HSANAssignFloatOf final : public HSANAssignFloat {
public:
    explicit HSANAssignFloatOf(const HSANAssignFloat& plain) : HSANAssignFloat(plain) {}
    float Execute() override
    {
        *Target() = static_cast<Operation*>(second.get())->Operation::GetNumber();
        return 0.0f;
    }
};
template <class Operation>
class HSANAssignIntOf final : public HSANAssignInt {
public:
    explicit HSANAssignIntOf(const HSANAssignInt& plain) : HSANAssignInt(plain) {}
    float Execute() override
    {
        *Target() = TruncateToInt32(static_cast<Operation*>(second.get())->Operation::GetNumber());
        return 0.0f;
    }
};


class HSANAssignString final : public HSANCompute {
public:
    explicit HSANAssignString(NumObj* destination) : destination_(destination) {}
    float Execute() override;

private:
    NumObj* destination_;
};
class HSANAssignLocation3D : public HSANCompute {
public:
    explicit HSANAssignLocation3D(NumObj* destination) : destination_(destination) {}
    float Execute() override;

protected:
    NumObj* destination_;
};
class HSANAssignLocation3DParameter final : public HSANAssignLocation3D {
public:
    HSANAssignLocation3DParameter(NumObj* destination, int32_t component)
        : HSANAssignLocation3D(destination), component_(component) {}
    float Execute() override;

private:
    int32_t component_;
};
class HSANAssignResource final : public HSANCompute {
public:
    explicit HSANAssignResource(NumObj* destination) : destination_(destination) {}
    float Execute() override;

private:
    NumObj* destination_;
};
// A scene variable reached through a 3D value.
class HSANAssign3D final : public HSANCompute {
public:
    explicit HSANAssign3D(NumObj* destination) : destination_(destination) {}
    float Execute() override;

private:
    NumObj* destination_;
};

// Whole objects and object members (looked up at every evaluation, so that
// they follow a member list that an object assignment has replaced).
class HSANAssignObject : public HSANCompute {
public:
    HSANAssignObject(NumObjObject* object, int32_t member) : object_(object), member_(member) {}
    float Execute() override;

protected:
    NumObj& Member();
    NumObjObject* object_;
    int32_t member_;
};
#define TARVIK_MEMBER_ASSIGNMENT(Class)                  \
    class Class final : public HSANAssignObject {        \
    public:                                              \
        using HSANAssignObject::HSANAssignObject;        \
        float Execute() override;                        \
    };
TARVIK_MEMBER_ASSIGNMENT(HSANAssignObjectParameterFloat)
TARVIK_MEMBER_ASSIGNMENT(HSANAssignObjectParameterLong)
TARVIK_MEMBER_ASSIGNMENT(HSANAssignObjectParameterString)
TARVIK_MEMBER_ASSIGNMENT(HSANAssignObjectParameterLocation3D)
TARVIK_MEMBER_ASSIGNMENT(HSANAssignObjectParameterResource)
#undef TARVIK_MEMBER_ASSIGNMENT

// Elements of vectors: `first` is the index expression.
class HSANAssignVector : public HSANCompute {
public:
    explicit HSANAssignVector(NumObj* vector);
    // Called by the builder once the index is in place: the element is then
    // found in the vector's list, and the index read in place where it can be.
    void Fuse();

protected:
    [[gnu::always_inline]] NumObj& Element()
    {
        if (!list_)
            return PlainElement();
        const int32_t index = index_.Read(*first);
        const NumObjList& elements = list_->Elements();
        if (index < 0 || index >= elements.Count())
            ThrowIndexOutOfRange(name_, index);
        return *elements.At(index);
    }
    NumObj& PlainElement();
    // The element store of `plain` (its index node is moved over by the caller).
    HSANAssignVector(const HSANAssignVector& plain)
        : HSANCompute(), vector_(plain.vector_), list_(plain.list_), index_(plain.index_), name_(plain.name_) {}
    NumObj* vector_;
    NumObjVectorNOL* list_ = nullptr;
    IndexReader index_;
    std::string name_;
};
#define TARVIK_ELEMENT_ASSIGNMENT(Class, Base)           \
    class Class final : public Base {                    \
    public:                                              \
        using Base::Base;                                \
        float Execute() override;                        \
    };
// Float and int elements; a value that is a typed operator may run inline
// in the store (HSANAssignVectorFloatOf, HSANAssignVectorIntOf).
class HSANAssignVectorFloat : public HSANAssignVector {
public:
    using HSANAssignVector::HSANAssignVector;
    float Execute() override;
};
class HSANAssignVectorInt : public HSANAssignVector {
public:
    using HSANAssignVector::HSANAssignVector;
    float Execute() override;
};
TARVIK_ELEMENT_ASSIGNMENT(HSANAssignVectorLong, HSANAssignVector)
TARVIK_ELEMENT_ASSIGNMENT(HSANAssignVectorString, HSANAssignVector)
TARVIK_ELEMENT_ASSIGNMENT(HSANAssignVectorObject, HSANAssignVector)
TARVIK_ELEMENT_ASSIGNMENT(HSANAssignVectorLocation3D, HSANAssignVector)
TARVIK_ELEMENT_ASSIGNMENT(HSANAssignVectorResource, HSANAssignVector)

// Elements of a queue of values.
class HSANAssignQueue : public HSANCompute {
public:
    explicit HSANAssignQueue(NumObj* queue);

protected:
    NumObj& Element();
    NumObj* variable_;
    NumObjQueue* queue_;
    std::string name_;
};
TARVIK_ELEMENT_ASSIGNMENT(HSANAssignQueueNOFloat, HSANAssignQueue)
TARVIK_ELEMENT_ASSIGNMENT(HSANAssignQueueNOInt, HSANAssignQueue)
TARVIK_ELEMENT_ASSIGNMENT(HSANAssignQueueNOString, HSANAssignQueue)
TARVIK_ELEMENT_ASSIGNMENT(HSANAssignQueueObject, HSANAssignQueue)

// Elements of the typed queues.
class HSANAssignTypedQueue : public HSANCompute {
public:
    explicit HSANAssignTypedQueue(NumObj* queue);

protected:
    int32_t CheckedIndex();
    NumObjQueue* queue_;
    std::string name_;
};
TARVIK_ELEMENT_ASSIGNMENT(HSANAssignQueueFloat, HSANAssignTypedQueue)
TARVIK_ELEMENT_ASSIGNMENT(HSANAssignQueueLong, HSANAssignTypedQueue)
TARVIK_ELEMENT_ASSIGNMENT(HSANAssignQueueString, HSANAssignTypedQueue)
TARVIK_ELEMENT_ASSIGNMENT(HSANAssignQueueLocation3D, HSANAssignTypedQueue)
TARVIK_ELEMENT_ASSIGNMENT(HSANAssignQueueResource, HSANAssignTypedQueue)
#undef TARVIK_ELEMENT_ASSIGNMENT

template <class Operation>
class HSANAssignVectorFloatOf final : public HSANAssignVectorFloat {
public:
    explicit HSANAssignVectorFloatOf(const HSANAssignVectorFloat& plain) : HSANAssignVectorFloat(plain) {}
    float Execute() override
    {
        NumObj& element = Element();
        element.SetFloat(static_cast<Operation*>(second.get())->Operation::GetNumber());
        return 0.0f;
    }
};
template <class Operation>
class HSANAssignVectorIntOf final : public HSANAssignVectorInt {
public:
    explicit HSANAssignVectorIntOf(const HSANAssignVectorInt& plain) : HSANAssignVectorInt(plain) {}
    float Execute() override
    {
        NumObj& element = Element();
        *static_cast<int32_t*>(ValueStorage(element)) =
            TruncateToInt32(static_cast<Operation*>(second.get())->Operation::GetNumber());
        return 0.0f;
    }
};

// The store `store` of a number computed by `Operation`, as one node, or
// null for other stores (the caller moves the store's index and value over).
template <class Operation>
std::unique_ptr<HSANCompute> FuseStoreOf(const HSANCompute& store)
{
    const std::type_info& type = typeid(store);
    if (type == typeid(HSANAssignFloat))
        return std::make_unique<HSANAssignFloatOf<Operation>>(static_cast<const HSANAssignFloat&>(store));
    if (type == typeid(HSANAssignInt))
        return std::make_unique<HSANAssignIntOf<Operation>>(static_cast<const HSANAssignInt&>(store));
    if (type == typeid(HSANAssignVectorFloat))
        return std::make_unique<HSANAssignVectorFloatOf<Operation>>(static_cast<const HSANAssignVectorFloat&>(store));
    if (type == typeid(HSANAssignVectorInt))
        return std::make_unique<HSANAssignVectorIntOf<Operation>>(static_cast<const HSANAssignVectorInt&>(store));
    return nullptr;
}

template <class Operator, class Compute, OperandForm Left, OperandForm Right>
std::unique_ptr<HSANCompute> HSANTypedOperands<Operator, Compute, Left, Right>::FuseNumberStore(
    const HSANCompute& store)
{
    // Arithmetic only: comparisons as stored values are rare.
    if constexpr (std::is_same_v<decltype(Compute()(0.0f, 0.0f)), float>)
        return FuseStoreOf<HSANTypedOperands>(store);
    else
        return nullptr;
}

template <OperandForm Left, OperandForm Right>
std::unique_ptr<HSANCompute> HSANTypedDivide<Left, Right>::FuseNumberStore(const HSANCompute& store)
{
    return FuseStoreOf<HSANTypedDivide>(store);
}

} // namespace tarvik
