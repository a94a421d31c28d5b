/*
 * Gives callers one interface, NumObjQueue, to push, pop and index a queue without knowing its
 * element kind. The float calls, the pops and Size are non-virtual and test kind first: a float
 * queue is served straight from its ring, other kinds go on to a Do... hook. NumObjQueueOf holds
 * the container and reaches it through storage while kind matches, so a redirected queue reads and
 * changes the elements of the one it refers to. The final classes settle what a pushed value of a
 * foreign type becomes: a placeholder, a default record or a new owned value.
 */
#pragma once
// Queue values: double-ended sequences of one element kind, indexed from 0 at
// the front. Out-of-range indexes never throw: readers give fixed defaults,
// setters do nothing, Erase answers false. Setting a location or resource
// queue through an overload of another type throws ExceptionCode code 6.
#include <deque>
#include <memory>
#include <string>
#include <type_traits>

#include "language/values/numobj.h"
#include "language/values/object_values.h"
#include "language/values/ring_queue.h"

namespace tarvik {

// Overriding one PushBack, PushFront or SetIndexedValue overload hides the others of that name in
// the derived class, which is why classes below repeat using-declarations for them.
class NumObjQueue : public NumObj {
public:
    bool IsStructured() const override { return true; }
    int GetElementCount() const override { return Size(); }

    using NumObj::SetIndexedValue;
    virtual bool Erase(int index);
    virtual std::string GetIndexedText(int index) const;
    virtual int32_t GetIndexedLong(int index) const;
    virtual Location3D GetIndexedLocation3D(int index) const;
    virtual MaterialId GetIndexedResource(int index) const;
    virtual VariableReference GetIndexedVariableReference(int index) const;
    virtual void PushBack(const MaterialId& value) = 0;
    virtual void PushBack(const Location3D& value) = 0;
    virtual void PushBack(const std::string& value) = 0;
    virtual void PushFront(const MaterialId& value) = 0;
    virtual void PushFront(const Location3D& value) = 0;
    virtual void PushFront(const std::string& value) = 0;
    virtual void Clear() = 0;
    virtual void SetIndexedValue(int index, const VariableReference& value);
    virtual void SetIndexedValue(int index, const MaterialId& value);
    virtual void SetIndexedValue(int index, const Location3D& value);
    virtual void SetIndexedValue(int index, const std::string& value) = 0;

    // The operations procedures run most, on floats: a float queue serves them
    // inline, every other kind through its Do... operation.
    int Size() const { return kind == KindQueueFloat ? static_cast<int>(Floats().size()) : DoSize(); }
    float GetIndexedFloat(int index) const
    {
        // Other kinds must leave before Floats() is called, because their storage does not point
        // to a ring of floats.
        if (kind != KindQueueFloat)
            return DoGetIndexedFloat(index);
        const RingQueue<float>& d = Floats();
        // With three elements, indexes 0 to 2 read the ring, while -1 and 3 give NoFloat. The ring
        // checks no bounds: it masks the position into its block, so an unchecked index would read
        // an unrelated slot.
        return index >= 0 && static_cast<std::size_t>(index) < d.size() ? d[static_cast<std::size_t>(index)] : NoFloat;
    }
    void PushBack(float value)
    {
        // While kind is KindQueueFloat the hook is bypassed, so a change to
        // NumObjQueueFloat::DoPushBack alone does not alter what this call does.
        if (kind == KindQueueFloat)
            Floats().push_back(value);
        else
            DoPushBack(value);
    }
    void PushFront(float value)
    {
        if (kind == KindQueueFloat)
            Floats().push_front(value);
        else
            DoPushFront(value);
    }
    void PopBack()
    {
        // An empty queue stays as it is. The ring's own pop only moves a position: at size 0 it
        // would put tail_ one below head_, and size() would wrap to a huge count.
        if (kind != KindQueueFloat)
            DoPopBack();
        else if (!Floats().empty())
            Floats().pop_back();
    }
    void PopFront()
    {
        // The same guard at the other end, where head_ would step past tail_.
        if (kind != KindQueueFloat)
            DoPopFront();
        else if (!Floats().empty())
            Floats().pop_front();
    }

    // Disambiguates string literals.
    void PushBack(const char* text) { PushBack(std::string(text)); }
    void PushFront(const char* text) { PushFront(std::string(text)); }

protected:
    // storage must point to the container that belongs to kind, because Floats() and Elements()
    // cast it back without a check.
    NumObjQueue(std::string name, const Unit* unit, int32_t kind, void* storage)
        : NumObj(std::move(name), kind, storage, unit, 0) {}
    // Measured with Size(), so after a redirect the bounds are those of the queue referred to.
    bool InRange(int index) const { return index >= 0 && index < Size(); }

    virtual int DoSize() const = 0;
    // Not pure, unlike the other hooks: the queues of longs, strings, records and owned values do
    // not override it and use this base version.
    virtual float DoGetIndexedFloat(int index) const;
    virtual void DoPushBack(float value) = 0;
    virtual void DoPushFront(float value) = 0;
    virtual void DoPopBack() = 0;
    virtual void DoPopFront() = 0;

private:
    // Only for kind 14, whose storage is its ring of floats.
    RingQueue<float>& Floats() const { return *static_cast<RingQueue<float>*>(storage); }
};

// Common storage of the queues of plain Elements(): numbers in one ring,
// other elements in a deque.
template <class T, class Container = std::deque<T>>
class NumObjQueueOf : public NumObjQueue {
public:
    bool Erase(int index) final
    {
        // The containers' erase needs an existing position, so a bad index, which includes any
        // index into an empty queue, has to be turned away first.
        if (!InRange(index))
            return false;
        // In a ring of five, erasing index 1 moves one element and pops the front, and erasing
        // index 3 moves one element and pops the back. Later elements move down by one index
        // either way.
        Elements().erase(Elements().begin() + index);
        return true;
    }
    // Empties the container in use, so a redirected queue clears the one it refers to. In a queue
    // of owned values this also deletes the values.
    void Clear() final { Elements().clear(); }

    // The Elements() this value reads and writes: its own, or after ReferTo those
    // of the queue of the same kind it refers to.
    Container& Elements() { return kind == ownKind ? *static_cast<Container*>(storage) : elements; }
    const Container& Elements() const
    {
        // The cast is valid only while kind is the one this class was built with. Otherwise
        // storage may designate another type, and the own container is used instead.
        return kind == ownKind ? *static_cast<const Container*>(storage) : elements;
    }

protected:
    // The base gets the address of elements before that member is constructed, so base
    // constructors may keep the pointer but must not use the container through it.
    NumObjQueueOf(std::string name, const Unit* unit, int32_t kind)
        : NumObjQueue(std::move(name), unit, kind, &elements), ownKind(kind) {}
    // Assign: Elements() become `element(other, index)` of every element of
    // another queue; false when the source is no other queue.
    template <class Element>
    bool CopyElements(NumObj* source, Element element)
    {
        // Cleared before the source is examined, so a null source or one that is not a queue
        // leaves this queue empty besides giving false.
        Elements().clear();
        // The cast of a null source gives null, so the test below covers that case too.
        auto* other = dynamic_cast<NumObjQueue*>(source);
        if (!other || other == this)
            return false;
        // The source may be a queue of another kind: `element` receives it as a NumObjQueue and
        // picks the getter that suits T.
        for (int i = 0; i < other->Size(); ++i)
            Elements().push_back(element(*other, i));
        return true;
    }
    // The pointer leads into the container itself. A push may grow a ring and move its elements to
    // a new block, so do not keep it across changes.
    const T* At(int index) const { return InRange(index) ? &Elements()[static_cast<std::size_t>(index)] : nullptr; }
    T* At(int index) { return InRange(index) ? &Elements()[static_cast<std::size_t>(index)] : nullptr; }
    int DoSize() const final { return static_cast<int>(Elements().size()); }
    void DoPopBack() final
    {
        // Popping an empty deque or ring is undefined or corrupts its size, so it is skipped.
        if (!Elements().empty())
            Elements().pop_back();
    }
    void DoPopFront() final
    {
        if (!Elements().empty())
            Elements().pop_front();
    }

    Container elements;
    // The kind given at construction; Elements() compares the current kind with it before trusting
    // storage.
    int32_t ownKind;
};

class NumObjQueueFloat final : public NumObjQueueOf<float, RingQueue<float>> {
public:
    explicit NumObjQueueFloat(std::string name, const Unit* unit = nullptr)
        : NumObjQueueOf(std::move(name), unit, KindQueueFloat) {}

    void Save(Archive& archive) const override;
    void Load(Archive& archive, ObjectTable* context, bool noDefaultUnit, float version, bool& sameKind) override;
    bool Assign(NumObj* source) override;
    float GetElementValue(int index) const override;
    void AssignValue(NumObj* source) override;
    // GetIndexedFloat comes here only when kind is no longer KindQueueFloat; otherwise it has
    // answered from the ring already.
    float DoGetIndexedFloat(int index) const override;
    void SetIndexedValue(int index, float value) override;
    // Text is ignored and the element keeps its number.
    void SetIndexedValue(int, const std::string&) override {}
    using NumObjQueue::SetIndexedValue;
    // A material, location or text is stored as NoFloat, so the queue still grows by one and later
    // indexes stay in step with the pushes.
    void PushBack(const MaterialId&) override { Elements().push_back(NoFloat); }
    void PushBack(const Location3D&) override { Elements().push_back(NoFloat); }
    void PushBack(const std::string&) override { Elements().push_back(NoFloat); }
    void DoPushBack(float value) override { Elements().push_back(value); }
    void PushFront(const MaterialId&) override { Elements().push_front(NoFloat); }
    void PushFront(const Location3D&) override { Elements().push_front(NoFloat); }
    void PushFront(const std::string&) override { Elements().push_front(NoFloat); }
    void DoPushFront(float value) override { Elements().push_front(value); }
    using NumObjQueue::PushBack;
    using NumObjQueue::PushFront;
};

class NumObjQueueLong final : public NumObjQueueOf<int32_t, RingQueue<int32_t>> {
public:
    explicit NumObjQueueLong(std::string name, const Unit* unit = nullptr)
        : NumObjQueueOf(std::move(name), unit, KindQueueLong) {}

    void Save(Archive& archive) const override;
    void Load(Archive& archive, ObjectTable* context, bool noDefaultUnit, float version, bool& sameKind) override;
    bool Assign(NumObj* source) override;
    float GetElementValue(int index) const override;
    void AssignValue(NumObj* source) override;
    int32_t GetIndexedLong(int index) const override;
    void SetIndexedValue(int index, float value) override;
    void SetIndexedValue(int index, const std::string& value) override;
    using NumObjQueue::SetIndexedValue;
    // Foreign types are stored as 0, which readers cannot tell from a pushed 0.
    void PushBack(const MaterialId&) override { Elements().push_back(0); }
    void PushBack(const Location3D&) override { Elements().push_back(0); }
    void PushBack(const std::string&) override { Elements().push_back(0); }
    // A plain cast of NaN or of a float beyond the int32_t range would be undefined, so the
    // conversion is left to TruncateToInt32.
    void DoPushBack(float value) override { Elements().push_back(TruncateToInt32(value)); }
    void PushFront(const MaterialId&) override { Elements().push_front(0); }
    void PushFront(const Location3D&) override { Elements().push_front(0); }
    void PushFront(const std::string&) override { Elements().push_front(0); }
    void DoPushFront(float value) override { Elements().push_front(TruncateToInt32(value)); }
    using NumObjQueue::PushBack;
    using NumObjQueue::PushFront;
};

class NumObjQueueString final : public NumObjQueueOf<std::string> {
public:
    explicit NumObjQueueString(std::string name) : NumObjQueueOf(std::move(name), nullptr, KindQueueString) {}

    void Save(Archive& archive) const override;
    void Load(Archive& archive, ObjectTable* context, bool noDefaultUnit, float version, bool& sameKind) override;
    bool Assign(NumObj* source) override;
    void AssignValue(NumObj* source) override;
    std::string GetIndexedText(int index) const override;
    void SetIndexedValue(int index, float value) override;
    void SetIndexedValue(int index, const std::string& value) override;
    using NumObjQueue::SetIndexedValue;
    void PushBack(const MaterialId&) override { Elements().emplace_back("???"); }
    void PushBack(const Location3D&) override { Elements().emplace_back("???"); }
    void PushBack(const std::string& value) override { Elements().push_back(value); }
    void DoPushBack(float) override { Elements().emplace_back("???"); }
    void PushFront(const MaterialId&) override { Elements().emplace_front("???"); }
    void PushFront(const Location3D&) override { Elements().emplace_front("???"); }
    void PushFront(const std::string& value) override { Elements().push_front(value); }
    void DoPushFront(float) override { Elements().emplace_front("???"); }
    using NumObjQueue::PushBack;
    using NumObjQueue::PushFront;
};

// Queues of whole records (locations, resources): a record of the queue's
// own type is pushed as it is, anything else as a default record. The
// operations of each record type are its final class's.
template <class Record>
class NumObjQueueOfRecords : public NumObjQueueOf<Record> {
public:
    void PushBack(const MaterialId& value) override { Push<true>(value); }
    void PushBack(const Location3D& value) override { Push<true>(value); }
    void PushBack(const std::string& value) override { Push<true>(value); }
    // A float is never the record type, so this adds a default record whatever the value.
    void DoPushBack(float value) override { Push<true>(value); }
    void PushFront(const MaterialId& value) override { Push<false>(value); }
    void PushFront(const Location3D& value) override { Push<false>(value); }
    void PushFront(const std::string& value) override { Push<false>(value); }
    void DoPushFront(float value) override { Push<false>(value); }
    using NumObjQueue::PushBack;
    using NumObjQueue::PushFront;

protected:
    using NumObjQueueOf<Record>::NumObjQueueOf;

private:
    // Back picks the end at compile time, and Value is deduced from the overload that called, so
    // the eight overrides above share this one body.
    template <bool Back, class Value>
    void Push(const Value& value)
    {
        // Taken from Elements(), not from the member of the same name, so a push on a redirected
        // queue lands in the queue it refers to.
        auto& elements = this->Elements();
        // Must be `if constexpr`: the branch not taken is discarded, so a text or float never has
        // to convert to Record for this to compile.
        if constexpr (std::is_same_v<Value, Record>) {
            if constexpr (Back)
                elements.push_back(value);
            else
                elements.push_front(value);
        } else if constexpr (Back) {
            // In a queue of materials this is the empty id 0, which adds no use to the count.
            elements.emplace_back();
        } else {
            elements.emplace_front();
        }
    }
};

// Only the Location3D overloads of PushBack and PushFront keep their argument; a pushed material,
// text or float becomes a default location.
class NumObjQueueLocation3D final : public NumObjQueueOfRecords<Location3D> {
public:
    explicit NumObjQueueLocation3D(std::string name)
        : NumObjQueueOfRecords(std::move(name), nullptr, KindQueueLocation3D) {}

    void Save(Archive& archive) const override;
    void Load(Archive& archive, ObjectTable* context, bool noDefaultUnit, float version, bool& sameKind) override;
    bool Assign(NumObj* source) override;
    void AssignValue(NumObj* source) override;
    Location3D GetIndexedLocation3D(int index) const override;
    void SetIndexedValue(int index, float value) override;
    void SetIndexedValue(int index, const std::string& value) override;
    void SetIndexedValue(int index, const MaterialId& value) override;
    void SetIndexedValue(int index, const Location3D& value) override;
    void SetIndexedValue(int index, const VariableReference& value) override;
};

// Elements are counted handles: a pushed copy registers a use of its id, and popping, erasing or
// clearing releases it. A copy of an untracked id is itself tracked, so it counts once stored
// here.
class NumObjQueueResource final : public NumObjQueueOfRecords<MaterialId> {
public:
    explicit NumObjQueueResource(std::string name)
        : NumObjQueueOfRecords(std::move(name), nullptr, KindQueueResource) {}

    void Save(Archive& archive) const override;
    void Load(Archive& archive, ObjectTable* context, bool noDefaultUnit, float version, bool& sameKind) override;
    bool Assign(NumObj* source) override;
    void AssignValue(NumObj* source) override;
    MaterialId GetIndexedResource(int index) const override;
    void SetIndexedValue(int index, float value) override;
    void SetIndexedValue(int index, const std::string& value) override;
    void SetIndexedValue(int index, const MaterialId& value) override;
    void SetIndexedValue(int index, const Location3D& value) override;
    void SetIndexedValue(int index, const VariableReference& value) override;
};

// Kind 13: owned values of one element kind, each named "x" with the queue's unit.
class NumObjQueueNO final : public NumObjQueueOf<std::unique_ptr<NumObj>> {
public:
    // The element kind is narrowed to 16 bits, so it must fit int16_t.
    NumObjQueueNO(std::string name, const Unit* unit, int32_t elementKind)
        : NumObjQueueOf(std::move(name), unit, KindQueue), elementType(static_cast<int16_t>(elementKind)) {}

    void Save(Archive& archive) const override;
    void Load(Archive& archive, ObjectTable* context, bool noDefaultUnit, float version, bool& sameKind) override;
    // Answers the constant KindQueue, not the current kind field; with ofElements it gives the
    // kind of the values held.
    int32_t GetKind(bool ofElements = false) const override { return ofElements ? int32_t(elementType) : int32_t(KindQueue); }
    // The queue owns its elements through unique_ptr, so a raw pointer to one dangles once that
    // element is popped, erased or cleared.
    NumObj* GetElement(int index) const override;
    bool Assign(NumObj* source) override;
    bool GetFlag() const override { return flag; }
    void SetFlag(bool value) override { flag = value; }
    float GetElementValue(int index) const override;
    void AssignValue(NumObj* source) override;
    bool ChangeUnit(const Unit* newUnit) override;
    std::string GetIndexedText(int index) const override;
    void SetIndexedValue(int index, float value) override;
    void SetIndexedValue(int index, const std::string& value) override;
    using NumObjQueue::SetIndexedValue;
    // The new element joins the queue first and is then set through its own setter, so its kind
    // decides what becomes of the value. The result of PushNew is used at once and must not be
    // null.
    void PushBack(const MaterialId& value) override { PushNew(true)->SetResource(value); }
    void PushBack(const Location3D& value) override { PushNew(true)->SetLocation3D(value); }
    void PushBack(const std::string& value) override { PushNew(true)->SetString(value); }
    void DoPushBack(float value) override { PushNew(true)->SetFloat(value); }
    void PushFront(const MaterialId& value) override { PushNew(false)->SetResource(value); }
    void PushFront(const Location3D& value) override { PushNew(false)->SetLocation3D(value); }
    void PushFront(const std::string& value) override { PushNew(false)->SetString(value); }
    void DoPushFront(float value) override { PushNew(false)->SetFloat(value); }
    using NumObjQueue::PushBack;
    using NumObjQueue::PushFront;

    // A new value of the element kind, named "x", with the queue's unit.
    std::unique_ptr<NumObj> MakeElement(int32_t elementKind) const;

private:
    // true adds at the back, false at the front. The queue keeps ownership of the element behind
    // the returned pointer.
    NumObj* PushNew(bool back);

    int16_t elementType;
    bool flag = false;
    std::string text1, text2;
    ObjectRef definition;
};

} // namespace tarvik
