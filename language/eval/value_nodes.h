#pragma once
// Nodes that read variables: plain values through their storage, single
// characters of a text, elements of vectors and queues, members of objects,
// components of a Location3D and new objects.
#include "core/base/float_to_int.h"
#include "language/eval/high_speed_alpha_node.h"
#include "language/values/object_values.h"

#include <type_traits>

namespace tarvik {

class NumObj;
class NumObjQueue;
class NumObjObject;
class NumObjLocation3D;
class ProcedureContext;

// Whether the builder fuses what it knows at build time (element reads and
// stores straight into the vector's list, index and operand reads in place,
// typed division). Off, it builds the plain nodes, whose results the fused
// ones must give to the bit; the comparison test builds both.
inline bool evaluationFusion = true;

// Readers through the storage taken at build time, or (float and int, in a
// tree built for sharing) through a slot of the running frame.
template <class T>
class HSANStoredNumber final : public HighSpeedAlphaNode {
public:
    explicit HSANStoredNumber(const T* storage) : storage_(storage)
    {
        if constexpr (std::is_same_v<T, float> || std::is_same_v<T, int32_t>)
            SetLeaf(storage);
    }
    explicit HSANStoredNumber(FrameSlot slot)
        requires(std::is_same_v<T, float> || std::is_same_v<T, int32_t>)
        : storage_(nullptr)
    {
        SetSlotLeaf(slot.index, std::is_same_v<T, int32_t>);
    }
    float GetNumber() override
    {
        if (storage_)
            return static_cast<float>(*storage_);
        return Number();
    }
    static void* operator new(std::size_t size) { return TakeLeafNode(size); }
    static void operator delete(void* memory, std::size_t size) noexcept { GiveLeafNode(memory, size); }

private:
    const T* storage_;
};
using HSANFloat = HSANStoredNumber<float>;
using HSANDouble = HSANStoredNumber<double>;
using HSANShort = HSANStoredNumber<int16_t>;
using HSANLong = HSANStoredNumber<int32_t>;
using HSANInt = HSANLong;

// Throws the code-5 failure of an index outside the container.
[[noreturn]] void ThrowIndexOutOfRange(const std::string& name, int32_t index);
// The index expression's value truncated toward zero.
int32_t EvaluateIndex(HighSpeedAlphaNode& index);

// An index expression as an element node reads it: a float or int variable
// (in place or through a frame slot), possibly plus or minus a constant
// ("v[i - 1]"), is read where it lies, with the float arithmetic of the
// operator node it stands for; any other expression through its node. The
// index node itself stays the element node's `first`.
class IndexReader {
public:
    // Looks at the built index node; a reader not set up asks the node.
    void SetUp(const HighSpeedAlphaNode& index);
    [[gnu::always_inline]] int32_t Read(HighSpeedAlphaNode& index) const
    {
        float value;
        switch (form_) {
        case Form::Float: value = *static_cast<const float*>(storage_); break;
        case Form::Int: value = static_cast<float>(*static_cast<const int32_t*>(storage_)); break;
        case Form::SlotFloat: value = HighSpeedAlphaNode::ReadFloatSlot(slot_); break;
        case Form::SlotInt: value = HighSpeedAlphaNode::ReadIntSlot(slot_); break;
        default: return EvaluateIndex(index);
        }
        if (step_ == Step::Add)
            value = value + constant_;
        else if (step_ == Step::Subtract)
            value = value - constant_;
        return TruncateToInt32(value);
    }

    // For readers of a variable (Read without a node): whether `other`
    // reads the same one, its value as Read reads it, and the index Read
    // makes of that value.
    bool ReadsVariable() const { return form_ != Form::Node; }
    bool SameVariable(const IndexReader& other) const
    {
        return form_ == other.form_ && storage_ == other.storage_ && slot_ == other.slot_;
    }
    float Variable() const
    {
        switch (form_) {
        case Form::Float: return *static_cast<const float*>(storage_);
        case Form::Int: return static_cast<float>(*static_cast<const int32_t*>(storage_));
        case Form::SlotFloat: return HighSpeedAlphaNode::ReadFloatSlot(slot_);
        default: return HighSpeedAlphaNode::ReadIntSlot(slot_);
        }
    }
    int32_t IndexOf(float value) const
    {
        if (step_ == Step::Add)
            value = value + constant_;
        else if (step_ == Step::Subtract)
            value = value - constant_;
        return TruncateToInt32(value);
    }

private:
    enum class Form : uint8_t { Node, Float, Int, SlotFloat, SlotInt };
    enum class Step : uint8_t { None, Add, Subtract };
    bool SetLeaf(const HighSpeedAlphaNode& leaf);
    Form form_ = Form::Node;
    Step step_ = Step::None;
    float constant_ = 0.0f;
    uint32_t slot_ = 0;
    const void* storage_ = nullptr;
};

// A value answered through the value object's own operations.
class HSANNumObj : public HighSpeedAlphaNode {
public:
    explicit HSANNumObj(NumObj* variable) : variable_(variable) {}
    float GetNumber() override;
    std::string GetString() override;
    Location3D GetLocation3D() override;
    MaterialHandle GetResource() override;

protected:
    NumObj* variable_;
};

// A text, or with an index one character of it.
class HSANTrueString final : public HSANNumObj {
public:
    using HSANNumObj::HSANNumObj;
    std::string GetString() override;
    MaterialHandle GetResource() override;
};
class HSANLocation3D final : public HSANNumObj {
public:
    using HSANNumObj::HSANNumObj;
    Location3D GetLocation3D() override;
};
class HSAN3D final : public HSANNumObj {
public:
    using HSANNumObj::HSANNumObj;
    VariableReference Get3D() override;
    NumObj* Variable() const { return variable_; }
};
class HSANResource final : public HSANNumObj {
public:
    using HSANNumObj::HSANNumObj;
    MaterialHandle GetResource() override;
};

// Elements of the typed queues; without an index they give their defaults.
class HSANQueueBase : public HSANNumObj {
public:
    HSANQueueBase(NumObj* variable);

protected:
    // The element index, or -1 when the node has no index; throws when out of range.
    int32_t ElementIndex();
    NumObjQueue* queue_;
};
class HSANQueueFloat final : public HSANQueueBase {
public:
    using HSANQueueBase::HSANQueueBase;
    float GetNumber() override;
};
class HSANQueueLong final : public HSANQueueBase {
public:
    using HSANQueueBase::HSANQueueBase;
    float GetNumber() override;
};
class HSANQueueString final : public HSANQueueBase {
public:
    using HSANQueueBase::HSANQueueBase;
    std::string GetString() override;
};
class HSANQueueLocation3D final : public HSANQueueBase {
public:
    using HSANQueueBase::HSANQueueBase;
    Location3D GetLocation3D() override;
};
class HSANQueueResource final : public HSANQueueBase {
public:
    using HSANQueueBase::HSANQueueBase;
    MaterialHandle GetResource() override;
};

// An element read that remembers the index of its last evaluation, which
// built-in functions read through the argument chain.
class HSANIndexedNO : public HighSpeedAlphaNode {
public:
    int32_t currentIndex = 0;
};

// An element of a vector (an array of value objects).
class HSANVectorNOL : public HSANIndexedNO {
public:
    explicit HSANVectorNOL(NumObj* vector);
    float GetNumber() override;
    std::string GetString() override;
    // Called by the builder once the index is in place: the element is then
    // found in the vector's list without a call into the vector, and the
    // index read in place where it can be.
    void Fuse();
    // The element's number as a float or int element vector gives it, read
    // without a virtual call (typed operators call it for their operands).
    float ElementNumber()
    {
        const void* storage = ValueStorage(Element());
        return intElements_ ? static_cast<float>(*static_cast<const int32_t*>(storage))
                            : *static_cast<const float*>(storage);
    }

    // What a fused sum reads the element by: the vector's list (null when
    // not fused), the index reader, the element type.
    NumObjVectorNOL* List() const { return list_; }
    const IndexReader& Index() const { return index_; }
    bool IntElements() const { return intElements_; }
    // Keeps `index` as the current index and throws when it lies outside
    // the `count` elements.
    void CheckIndex(int32_t index, int count)
    {
        currentIndex = index;
        if (index < 0 || index >= count)
            ThrowIndexOutOfRange(name_, index);
    }

protected:
    [[gnu::always_inline]] NumObj& Element()
    {
        if (!list_)
            return PlainElement();
        const int32_t index = index_.Read(*first);
        currentIndex = index;
        const NumObjList& elements = list_->Elements();
        if (index < 0 || index >= elements.Count())
            ThrowIndexOutOfRange(name_, index);
        return *elements.At(index);
    }
    NumObj& PlainElement();
    NumObj* vector_;
    // The vector as its own class, when fused (null: through NumObj's table).
    NumObjVectorNOL* list_ = nullptr;
    IndexReader index_;
    bool intElements_ = false;
    std::string name_;
};
class HSANVectorNOLFloat final : public HSANVectorNOL {
public:
    using HSANVectorNOL::HSANVectorNOL;
    float GetNumber() override { return *static_cast<const float*>(ValueStorage(Element())); }
};
class HSANVectorNOLInt final : public HSANVectorNOL {
public:
    explicit HSANVectorNOLInt(NumObj* vector) : HSANVectorNOL(vector) { intElements_ = true; }
    float GetNumber() override { return static_cast<float>(*static_cast<const int32_t*>(ValueStorage(Element()))); }
};
class HSANVectorNOLLocation3D final : public HSANVectorNOL {
public:
    using HSANVectorNOL::HSANVectorNOL;
    Location3D GetLocation3D() override;
};
class HSANVectorNOLResource final : public HSANVectorNOL {
public:
    using HSANVectorNOL::HSANVectorNOL;
    MaterialHandle GetResource() override;
};
class HSANVectorNOL3D final : public HSANVectorNOL {
public:
    using HSANVectorNOL::HSANVectorNOL;
    VariableReference Get3D() override;
};

// An element of a queue of values.
class HSANQueueNO final : public HSANIndexedNO {
public:
    explicit HSANQueueNO(NumObj* queue);
    float GetNumber() override;
    std::string GetString() override;

private:
    NumObj* Element();
    NumObj* variable_;
    NumObjQueue* queue_;
    std::string name_;
};

// A whole object variable.
class HSANObject final : public HighSpeedAlphaNode {
public:
    explicit HSANObject(NumObjObject* object) : object_(object) {}
    void GetObject(ObjectRef& result) override;

private:
    NumObjObject* object_;
};

// A member of an object, looked up in the object's current member list.
class HSANObjectParameter : public HighSpeedAlphaNode {
public:
    HSANObjectParameter(NumObjObject* object, int32_t member) : object_(object), member_(member) {}

protected:
    NumObj& Member();
    NumObjObject* object_;
    int32_t member_;
};
class HSANObjectParameterFloat final : public HSANObjectParameter {
public:
    using HSANObjectParameter::HSANObjectParameter;
    float GetNumber() override;
};
class HSANObjectParameterLong final : public HSANObjectParameter {
public:
    using HSANObjectParameter::HSANObjectParameter;
    float GetNumber() override;
};
class HSANObjectParameterString final : public HSANObjectParameter {
public:
    using HSANObjectParameter::HSANObjectParameter;
    std::string GetString() override;
};
class HSANObjectParameterLocation3D final : public HSANObjectParameter {
public:
    using HSANObjectParameter::HSANObjectParameter;
    Location3D GetLocation3D() override;
};
class HSANObjectParameterResource final : public HSANObjectParameter {
public:
    using HSANObjectParameter::HSANObjectParameter;
    MaterialHandle GetResource() override;
};

// One component of a Location3D: 0 x, 1 y, 2 z, 3 rotation_x, 4 rotation_y, 5 area id.
class HSANLocation3DParameter final : public HighSpeedAlphaNode {
public:
    HSANLocation3DParameter(NumObj* location, int32_t component) : location_(location), component_(component) {}
    float GetNumber() override;

private:
    NumObj* location_;
    int32_t component_;
};

// A new object made from a registered object definition, owned by the
// configuration's object table when there is one.
class HSANNewObject final : public HighSpeedAlphaNode {
public:
    HSANNewObject(std::string typeName, ObjectTable* table) : typeName_(std::move(typeName)), table_(table) {}
    void GetObject(ObjectRef& result) override;

private:
    std::string typeName_;
    ObjectTable* table_;
};

} // namespace tarvik
