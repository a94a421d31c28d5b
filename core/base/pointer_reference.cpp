/*
 * Counts references per pair of tag and target in one registry, and deletes a target when a pair's
 * count reaches 0. Counted references add a use when built or copied and drop it when reassigned
 * or destroyed; moves carry it along, and observing ones add none. Counts under different tags are
 * separate, so a target counted under two would be deleted when the first runs out.
 */
#include "core/base/pointer_reference.h"

#include <new>
#include <utility>

namespace tarvik {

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
    // Missing entries start at 0, so the first use makes the count 1.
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
    // HasTag tests for the entry alone, so a tag without targets must not stay in the map.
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

// The source ends as a default reference; its destructor then passes a null target, which
// RemoveUse ignores.
PointerReference::PointerReference(PointerReference&& other) noexcept
    : target(std::exchange(other.target, nullptr)), tag(std::exchange(other.tag, nullptr)),
      counted(std::exchange(other.counted, true))
{
}

PointerReference& PointerReference::operator=(PointerReference&& other) noexcept
{
    if (this == &other)
        return *this;
    // The fields are all in place before the old use goes, since that may run a target's
    // destructor. If both references count one target, its count drops from 2 to 1 and it lives.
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

// Leaves the fields as they are, so a second call would drop another use; only the destructor
// calls it.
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
    // other is not read after this, so it may sit inside the object being deleted, as when a list
    // head takes its first node's next.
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
    // Set field by field, because the constructor taking a target would add a use.
    PointerReference reference;
    reference.target = target;
    reference.tag = tag;
    reference.counted = false;
    return reference;
}

} // namespace tarvik
