#pragma once
// The root of the scene objects that other objects point at (items, slots,
// links, walking areas, walk data, variables) and the counted references that
// keep them alive. Every reference that points somewhere is counted in the one
// `ReferenceRegistry` under the tag of its reference class; the last counted
// reference of a class to a target deletes the target. Nothing ever clears a
// reference behind its holder's back: an owner releases its references.
//
// A back reference that would close a cycle (a child link's parent, a link's
// walking area) is an observing reference: it points and names like any other
// but is not counted, so that trees die when their owners release them. The
// owner at the other end keeps it valid: it clears its children's back
// references before it goes.
#include <cstdint>
#include <list>
#include <map>
#include <string>

namespace tarvik {

class Archive;
class ItemLink;
class WalkData;
class WalkingArea;

// Type codes of `Pointer::GetType`; other code switches on them.
enum PointerTypeCode : int {
    PointerTypeOther = 0,         // every class without a code of its own
    PointerTypeTriMeshItem = 1,
    PointerTypeEmptyItem = 2,
    PointerTypeExternalSceneItem = 3,
    // 4 is used by no class.
    PointerTypeAnimatedTriMeshItem = 5,
    PointerTypeEngineSlot = 6,
    PointerTypeItemLink = 7,
    PointerTypeWalkingArea = 8,
};

// The root of every tracked scene object. It carries no count: the registry
// governs the lifetime of referenced objects.
class Pointer {
public:
    virtual ~Pointer() = default;
    virtual int GetType() const { return PointerTypeOther; }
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

extern const OwnerTagIdentity WalkingAreaReferenceTag;
extern const OwnerTagIdentity ItemLinkReferenceTag;
extern const OwnerTagIdentity WalkDataReferenceTag;
// The tag under which the references to scene variables count.
extern const OwnerTagIdentity VariableReferenceTag;

class WalkingAreaReference : public TypedReference<WalkingArea, &WalkingAreaReferenceTag> {
public:
    using TypedReference::TypedReference;
    WalkingAreaReference() = default;
    WalkingAreaReference(const TypedReference& other) : TypedReference(other) {}

    // Empty for an empty reference.
    std::string GetName() const;
    // Long 0 for an empty reference, else long 1 and the area's name.
    void Save(Archive& archive) const;
    // After a flag 1 the name is bound through `FindWalkingAreaByName` (empty
    // when no area has it); after a flag 0 the reference keeps its value.
    void Load(Archive& archive);
};

class ItemLinkReference : public TypedReference<ItemLink, &ItemLinkReferenceTag> {
public:
    using TypedReference::TypedReference;
    ItemLinkReference() = default;
    ItemLinkReference(const TypedReference& other) : TypedReference(other) {}

    // The link's path (`ItemLinkPath`); empty for an empty reference.
    std::string GetPath() const;
    // Long 0 for an empty reference, else long 1 and the link's path.
    void Save(Archive& archive) const;
    // After a non-zero flag the path is bound through the scene's `FindByPath`
    // (empty when it does not resolve); after a flag 0 it keeps its value.
    void Load(Archive& archive);
};

class WalkDataReference : public TypedReference<WalkData, &WalkDataReferenceTag> {
public:
    using TypedReference::TypedReference;
    WalkDataReference() = default;
    WalkDataReference(const TypedReference& other) : TypedReference(other) {}
};

using WalkingAreaReferenceList = std::list<WalkingAreaReference>;
using ItemLinkReferenceList = std::list<ItemLinkReference>;

// What the references need of the scene container: its walking areas in list
// order and the link that a path names. The container installs itself; tests
// install a small directory of their own. Without one, names and paths bind
// nothing.
class SceneDirectory {
public:
    virtual ~SceneDirectory() = default;
    virtual const WalkingAreaReferenceList& WalkingAreas() const = 0;
    virtual ItemLink* FindByPath(const std::string& path) const = 0;
};
SceneDirectory* SetSceneDirectory(SceneDirectory* directory); // returns the previous one
SceneDirectory* GetSceneDirectory();

// The first listed area whose name equals name byte for byte, or an empty reference.
WalkingAreaReference FindWalkingAreaByName(const std::string& name, const WalkingAreaReferenceList& areas);
// The same over the installed directory's areas.
WalkingAreaReference FindWalkingAreaByName(const std::string& name);

// Renames the referenced object until no other object of the list has its
// name: an empty name becomes "Unnamed"; a clash appends a number to the base
// name, with a blank for areas and without one for links, counting from 0
// and starting the walk again. True when the name changed.
bool MakeUniqueWalkingAreaName(const WalkingAreaReference& reference, const WalkingAreaReferenceList& list);
bool MakeUniqueItemLinkName(const ItemLinkReference& reference, const ItemLinkReferenceList& list);

// The path of a link: "area///name" for a link of a walking area (the area
// wins over a parent), "parent path/:/name" below a parent link, else the
// name alone.
std::string ItemLinkPath(const ItemLink& link);
inline constexpr const char* AreaPathSeparator = "///";
inline constexpr const char* ChildPathSeparator = "/:/";

} // namespace tarvik
