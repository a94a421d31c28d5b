#include "engine/scene/pointer.h"

#include "core/archive/archive.h"
#include "engine/scene/item_link.h"
#include "engine/scene/walking_area.h"

#include <new>
#include <utility>

namespace tarvik {

const OwnerTagIdentity WalkingAreaReferenceTag{"WalkingAreaReference"};
const OwnerTagIdentity ItemLinkReferenceTag{"ItemLinkReference"};
const OwnerTagIdentity WalkDataReferenceTag{"WalkDataReference"};
const OwnerTagIdentity VariableReferenceTag{"VariableReference"};

namespace {
SceneDirectory* sceneDirectory = nullptr;
} // namespace

// ---------------------------------------------------------------- registry

ReferenceRegistry& GetReferenceRegistry()
{
    // Built on first use and never destroyed: references held by static
    // objects are released after every ordinary static has gone.
    alignas(ReferenceRegistry) static unsigned char storage[sizeof(ReferenceRegistry)];
    static ReferenceRegistry* registry = new (storage) ReferenceRegistry();
    return *registry;
}

void ReferenceRegistry::AddUse(Pointer* target, OwnerTag tag)
{
    if (!target)
        return;
    ++uses[tag][target];
}

void ReferenceRegistry::RemoveUse(Pointer* target, OwnerTag tag)
{
    if (!target)
        return;
    const auto outer = uses.find(tag);
    if (outer == uses.end())
        return;
    const auto inner = outer->second.find(target);
    if (inner == outer->second.end())
        return;
    if (--inner->second != 0)
        return;
    // Both entries go before the target does: its destructor releases the
    // references it holds and so comes back here.
    outer->second.erase(inner);
    if (outer->second.empty())
        uses.erase(outer);
    delete target;
}

const ReferenceRegistry::TargetCounts& ReferenceRegistry::TargetsOf(OwnerTag tag) const
{
    static const TargetCounts none;
    const auto outer = uses.find(tag);
    return outer == uses.end() ? none : outer->second;
}

uint32_t ReferenceRegistry::UseCount(Pointer* target, OwnerTag tag) const
{
    if (!target)
        return 0;
    const auto outer = uses.find(tag);
    if (outer == uses.end())
        return 0;
    const auto inner = outer->second.find(target);
    return inner == outer->second.end() ? 0 : inner->second;
}

// ---------------------------------------------------------------- references

PointerReference::PointerReference(Pointer* target, OwnerTag tag) : target(target), tag(tag)
{
    GetReferenceRegistry().AddUse(target, tag);
}

PointerReference::PointerReference(const PointerReference& other)
    : target(other.target), tag(other.tag), counted(other.counted)
{
    if (counted)
        GetReferenceRegistry().AddUse(target, tag);
}

PointerReference::PointerReference(PointerReference&& other) noexcept
    : target(std::exchange(other.target, nullptr)), tag(std::exchange(other.tag, nullptr)),
      counted(std::exchange(other.counted, true))
{
}

PointerReference& PointerReference::operator=(PointerReference&& other) noexcept
{
    if (this == &other)
        return *this;
    Pointer* oldTarget = std::exchange(target, std::exchange(other.target, nullptr));
    OwnerTag oldTag = std::exchange(tag, std::exchange(other.tag, nullptr));
    const bool oldCounted = std::exchange(counted, std::exchange(other.counted, true));
    if (oldCounted)
        GetReferenceRegistry().RemoveUse(oldTarget, oldTag);
    return *this;
}

PointerReference::~PointerReference()
{
    Release();
}

void PointerReference::Release()
{
    if (counted)
        GetReferenceRegistry().RemoveUse(target, tag);
}

void PointerReference::Reset()
{
    Assign(PointerReference());
}

PointerReference& PointerReference::Assign(const PointerReference& other)
{
    // The new pair gains its use before the old one loses its own, so that
    // assigning a reference to itself or to its own target deletes nothing.
    Pointer* oldTarget = target;
    OwnerTag oldTag = tag;
    const bool oldCounted = counted;
    if (other.counted)
        GetReferenceRegistry().AddUse(other.target, other.tag);
    target = other.target;
    tag = other.tag;
    counted = other.counted;
    if (oldCounted)
        GetReferenceRegistry().RemoveUse(oldTarget, oldTag);
    return *this;
}

uint32_t PointerReference::GetUseCount() const
{
    return GetReferenceRegistry().UseCount(target, tag);
}

PointerReference PointerReference::Observe(Pointer* target, OwnerTag tag)
{
    PointerReference reference;
    reference.target = target;
    reference.tag = tag;
    reference.counted = false;
    return reference;
}

// ---------------------------------------------------------------- walking areas by name

SceneDirectory* SetSceneDirectory(SceneDirectory* directory)
{
    return std::exchange(sceneDirectory, directory);
}

SceneDirectory* GetSceneDirectory()
{
    return sceneDirectory;
}

std::string WalkingAreaReference::GetName() const
{
    return IsEmpty() ? std::string() : Get()->GetName();
}

void WalkingAreaReference::Save(Archive& archive) const
{
    if (IsEmpty()) {
        archive.WriteLong(0);
        return;
    }
    archive.WriteLong(1);
    archive.Write(Get()->GetName());
}

void WalkingAreaReference::Load(Archive& archive)
{
    if (archive.ReadLong() != 1)
        return;
    const std::string name = archive.ReadStringObject();
    Assign(FindWalkingAreaByName(name));
}

WalkingAreaReference FindWalkingAreaByName(const std::string& name, const WalkingAreaReferenceList& areas)
{
    for (const WalkingAreaReference& area : areas)
        if (!area.IsEmpty() && area->GetName() == name)
            return area.Counted();
    return WalkingAreaReference();
}

WalkingAreaReference FindWalkingAreaByName(const std::string& name)
{
    return sceneDirectory ? FindWalkingAreaByName(name, sceneDirectory->WalkingAreas()) : WalkingAreaReference();
}

// ---------------------------------------------------------------- unique names

namespace {

// The naming rule shared by areas and links; only the separator differs.
template <class Reference, class List>
bool MakeUniqueName(const Reference& reference, const List& list, const char* separator)
{
    if (reference.IsEmpty())
        return false;
    auto* object = reference.Get();
    if (object->GetName().empty())
        object->SetName("Unnamed");
    const std::string base = object->GetName();
    bool changed = false;
    // Every clash restarts the walk, so names are compared until one whole
    // pass meets none; the counter only grows, so this ends.
    for (int n = 0;;) {
        bool clash = false;
        for (const Reference& entry : list) {
            if (entry.IsEmpty() || entry.SameTarget(reference))
                continue;
            if (entry->GetName() == object->GetName()) {
                object->SetName(base + separator + std::to_string(n));
                changed = true;
                ++n;
                clash = true;
                break;
            }
        }
        if (!clash)
            return changed;
    }
}

} // namespace

bool MakeUniqueWalkingAreaName(const WalkingAreaReference& reference, const WalkingAreaReferenceList& list)
{
    return MakeUniqueName(reference, list, " ");
}


bool MakeUniqueItemLinkName(const ItemLinkReference& reference, const ItemLinkReferenceList& list)
{
    return MakeUniqueName(reference, list, "");
}

// ---------------------------------------------------------------- link paths

std::string ItemLinkPath(const ItemLink& link)
{
    // Built from the leaf up; a parent chain is as deep as the link tree that
    // was read, which the link reader limits.
    std::string path = link.GetName();
    for (const ItemLink* at = &link;;) {
        if (!at->GetWalkingArea().IsEmpty())
            return at->GetWalkingArea().GetName() + AreaPathSeparator + path;
        at = at->GetParent().Get();
        if (!at)
            return path;
        path = at->GetName() + ChildPathSeparator + path;
    }
}

std::string ItemLinkReference::GetPath() const
{
    return IsEmpty() ? std::string() : ItemLinkPath(*Get());
}

void ItemLinkReference::Save(Archive& archive) const
{
    if (IsEmpty()) {
        archive.WriteLong(0);
        return;
    }
    archive.WriteLong(1);
    archive.Write(ItemLinkPath(*Get()));
}

void ItemLinkReference::Load(Archive& archive)
{
    if (archive.ReadLong() == 0)
        return;
    const std::string path = archive.ReadStringObject();
    ItemLink* link = sceneDirectory ? sceneDirectory->FindByPath(path) : nullptr;
    Assign(ItemLinkReference(link));
}

} // namespace tarvik
