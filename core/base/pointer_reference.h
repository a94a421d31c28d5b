#pragma once
// Objects that other objects point at, and the counted references that keep
// them alive. Every reference that points somewhere is counted in the one
// `ReferenceRegistry` under the tag of its reference class; the last counted
// reference of a class to a target deletes the target. Nothing ever clears a
// reference behind its holder's back: an owner releases its references.
//
// A back reference that would close a cycle (a child's parent, say) is an
// observing reference: it points like any other but is not counted, so that
// trees die when their owners release them. The owner at the other end keeps
// it valid: it clears its children's back references before it goes.
//
// The scene's objects and the values' scene variables are such targets; the
// typed references of each live with their target classes.
#include <cstdint>
#include <map>

namespace tarvik {

// The root of every tracked object. It carries no count: the registry governs
// the lifetime of referenced objects.
class Pointer {
public:
    virtual ~Pointer() = default;
    // The type code other code switches on; 0 for every class without one.
    virtual int GetType() const { return 0; }
};

// The identity of one reference class: compared and ordered by address only.
struct OwnerTagIdentity {
    const char* className;
};
using OwnerTag = const OwnerTagIdentity*;

class ReferenceRegistry {
public:
    using TargetCounts = std::map<Pointer*, uint32_t>;

    // Null targets are never registered, counted or deleted.
    void AddUse(Pointer* target, OwnerTag tag);
    // The last use of a pair deletes the target; an unregistered pair is ignored.
    void RemoveUse(Pointer* target, OwnerTag tag);
    // Empty when the tag has no references.
    const TargetCounts& TargetsOf(OwnerTag tag) const;
    uint32_t UseCount(Pointer* target, OwnerTag tag) const;
    bool HasTag(OwnerTag tag) const { return uses.count(tag) != 0; }

private:
    std::map<OwnerTag, TargetCounts> uses;
};

// The one registry. It outlives every static object that holds references, so
// that references released at program exit still find it; targets left at
// exit are not deleted.
ReferenceRegistry& GetReferenceRegistry();

class PointerReference {
public:
    PointerReference() = default;
    PointerReference(Pointer* target, OwnerTag tag);
    PointerReference(const PointerReference& other);
    // A move hands the use over without touching the registry.
    PointerReference(PointerReference&& other) noexcept;
    PointerReference& operator=(const PointerReference& other) { return Assign(other); }
    PointerReference& operator=(PointerReference&& other) noexcept;
    virtual ~PointerReference();

    virtual void Reset();

    // Points where other points, with its tag and its counting; the old target
    // loses its use afterwards and may be deleted by it.
    PointerReference& Assign(const PointerReference& other);
    // Tags are not compared.
    bool SameTarget(const PointerReference& other) const { return target == other.target; }
    // The count of (tag, target); 0 for an empty reference.
    uint32_t GetUseCount() const;

    Pointer* GetPointer() const { return target; }
    OwnerTag GetTag() const { return tag; }
    bool IsEmpty() const { return target == nullptr; }
    bool IsObserving() const { return !counted; }

protected:
    // A reference that points without counting (a back reference).
    static PointerReference Observe(Pointer* target, OwnerTag tag);
    // A counted reference to where this one points.
    PointerReference CountedCopy() const { return PointerReference(target, tag); }

private:
    void Release();

    Pointer* target = nullptr;
    OwnerTag tag = nullptr;
    bool counted = true;
};

// The typed references: each class has its tag and hands its target out as
// the target class. Members that need the target class are instantiated where
// it is complete.
template <class Target, const OwnerTagIdentity* Identity>
class TypedReference : public PointerReference {
public:
    static OwnerTag Tag() { return Identity; }

    TypedReference() = default;
    template <class T = Target>
    explicit TypedReference(T* target) : PointerReference(static_cast<Pointer*>(target), Identity)
    {
    }
    // A back reference to target that does not keep it alive.
    template <class T = Target>
    static TypedReference Observing(T* target)
    {
        TypedReference reference;
        reference.PointerReference::operator=(Observe(static_cast<Pointer*>(target), Identity));
        return reference;
    }
    // A counted reference to this one's target (from an observing one, say).
    TypedReference Counted() const
    {
        TypedReference reference;
        reference.PointerReference::operator=(CountedCopy());
        return reference;
    }

    template <class T = Target>
    T* Get() const
    {
        return static_cast<T*>(GetPointer());
    }
    template <class T = Target>
    T* operator->() const
    {
        return Get<T>();
    }
};

} // namespace tarvik
