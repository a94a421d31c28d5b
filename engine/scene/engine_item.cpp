/*
 * Ties a scene item to its slot, steps its frame, answers questions about its box and name, stores
 * it in an archive, and converts between items and textual paths. The constructor enters the item
 * in a slot's list and the destructor takes it out again. Box queries fall back to the slot's
 * subtree box when the item has no valid box. GetPath climbs from the slot to the geometry root
 * and ResolveItemPath descends by the same names, while items below the world root go through the
 * installed key provider, a pointer shared by the whole program.
 */
#include "engine/scene/engine_item.h"

#include "core/archive/archive.h"
#include "engine/gfx/node_modifier.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/item_link.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/version_gate.h"
#include "engine/scene/walk_data.h"

#include <algorithm>
#include <vector>

namespace tarvik {

namespace {

// GetWorldMatrix hands this out by reference, so it has to outlive the call.
const Matrix4 IdentityMatrix;

Vec3 ScaledCorner(const OrientedBox& box, int corner)
{
    return UnitCubeCorners[corner].Scaled(box.halfSize.x);
}

} // namespace

AnimationInterface::~AnimationInterface()
{
    delete currentAnimation;
}

void AnimationInterface::Step(uint32_t delta)
{
    const uint32_t last = GetLastFrame();
    if (GetFirstFrame() == last)
        return;
    uint32_t frame = GetCurrentFrame() + delta;
    // With last frame 10, frame 9 plus 3 gives 12 and wraps to 2, while exactly 10 stays 10. The
    // test for 0 avoids a modulo by zero.
    if (frame > last)
        frame = last == 0 ? 0 : frame % last;
    SetFrame(frame);
}

EngineItem::EngineItem(EngineSlot* parent, EngineSlot* slot, bool firstPass, bool slotOwnsItems)
    : firstPass(firstPass)
{
    if (!slot)
        slot = new EngineSlot(parent, slotOwnsItems);
    this->slot = slot;
    // The flag is only ever raised here: a later item without firstPass leaves the slot's flag
    // set.
    if (firstPass)
        slot->firstPass = true;
    slot->items.push_back(this);
}

EngineItem::~EngineItem()
{
    delete flashModifier;
    DetachLinks();
    if (slot) {
        EngineSlot* own = slot;
        // Cleared before RemoveItem, so code reached from there finds the item already without a
        // slot.
        slot = nullptr;
        own->RemoveItem(this);
        // A slot that doesn't own its items goes with its last one, so pointers to it must not be
        // used after that item is deleted.
        if (!own->ownsItems && own->items.empty())
            delete own;
    }
}

Vec3 EngineItem::GetBaseCorner0() const { return ScaledCorner(EffectiveBox(), 0); }
Vec3 EngineItem::GetBaseCorner1() const { return ScaledCorner(EffectiveBox(), 5); }
Vec3 EngineItem::GetBaseCorner2() const { return ScaledCorner(EffectiveBox(), 1); }
Vec3 EngineItem::GetBaseCorner3() const { return ScaledCorner(EffectiveBox(), 4); }

Vec3 EngineItem::GetAnchor() const
{
    // The corner methods are virtual, so a kind that overrides one of them moves its anchor as
    // well.
    Vec3 sum = GetBaseCorner0() + GetBaseCorner1();
    sum += GetBaseCorner2();
    sum += GetBaseCorner3();
    return sum / 4.0f;
}

const Matrix4& EngineItem::GetWorldMatrix() const
{
    return IdentityMatrix;
}

float EngineItem::GetRadius() const
{
    return EffectiveBox().Radius();
}

bool EngineItem::HitTest(const Segment3&) const
{
    return false;
}

void EngineItem::Render(ViewSurface*, int) {}

Vec3 EngineItem::GetBoxCentre() const
{
    // Unlike the base corners, this uses all three half-sizes and the box's transform.
    const OrientedBox& b = EffectiveBox();
    Vec3 sum;
    for (const Vec3& corner : UnitCubeCorners)
        sum += TransformCoord(corner.Modulate(b.halfSize), b.transform);
    return sum / 8.0f;
}

const OrientedBox& EngineItem::EffectiveBox() const
{
    // Without a slot an invalid box is returned as it is, so callers can still receive one.
    if (box.valid || !slot)
        return box;
    return slot->subtreeBox;
}

void EngineItem::AddLink(ItemLink* link)
{
    // Removing first keeps a link in the list once; adding it again moves it to the end.
    links.remove(link);
    links.push_back(link);
}

void EngineItem::RemoveLink(ItemLink* link)
{
    links.remove(link);
}

void EngineItem::DetachLinks()
{
    // Each detach calls back RemoveLink, so the list is walked from a copy.
    const std::vector<ItemLink*> copy(links.begin(), links.end());
    for (ItemLink* link : copy)
        link->Detach();
    links.clear();
}

EngineItem* EngineItem::GetParentItem() const
{
    if (!slot)
        return nullptr;
    const EngineSlot* parent = slot->GetParent();
    return parent ? parent->GetItem() : nullptr;
}

EngineItem* EngineItem::FindWalkDataOwner() const
{
    // The search starts at the parent, so the item's own walk data doesn't count.
    for (EngineItem* item = GetParentItem(); item; item = item->GetParentItem()) {
        if (item->walkData.GetPointer())
            return item;
    }
    return nullptr;
}

NodeModifier* EngineItem::GetFlashModifier(bool create)
{
    // The base MakeSelectionFlash returns null, so the result can be null even with create set,
    // and the next such call tries again.
    if (!flashModifier && create)
        flashModifier = MakeSelectionFlash();
    return flashModifier;
}

void EngineItem::SetName(std::string_view text)
{
    if (text.empty()) {
        name.reset();
        return;
    }
    name.emplace(text);
}

bool EngineItem::IsNameUnique() const
{
    // A nameless item counts as not unique, which is why MakeUniqueName sets a name before it
    // loops on this test.
    if (!name)
        return false;
    if (!slot || !slot->parent)
        return true;
    for (const EngineSlot* sibling : slot->parent->children) {
        for (const EngineItem* item : sibling->items) {
            if (item != this && item->name && *item->name == *name)
                return false;
        }
    }
    return true;
}

void EngineItem::MakeUniqueName()
{
    if (!name)
        SetName("unnamed");
    const std::string base = *name;
    // Each try starts from the base name: Valve, then Valve0, then Valve1, never Valve01.
    for (uint32_t i = 0; !IsNameUnique(); ++i)
        *name = base + std::to_string(i);
}

std::string EngineItem::GetPath() const
{
    const EngineSlot* geometryRoot = TheSceneEngine.GetGeometryRoot();
    if (!name || !slot || !geometryRoot)
        return {};
    if (slot == geometryRoot)
        return std::string(GeometryRootToken);
    // Walk up to the geometry root, then join the names top down; an item with
    // no path on the way (a nameless parent, the world root) makes the whole
    // path empty.
    std::vector<const EngineItem*> chain{this};
    for (const EngineSlot* s = slot;;) {
        const EngineSlot* up = s->GetRawParent();
        const EngineItem* parentItem = up ? up->GetItem() : nullptr;
        if (!parentItem)
            return {};
        if (up == geometryRoot) {
            if (!parentItem->name)
                return {};
            break;
        }
        if (!parentItem->name || !parentItem->slot)
            return {};
        chain.push_back(parentItem);
        s = up;
    }
    std::string path(GeometryRootToken);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        path += ItemPathSeparator;
        path += *(*it)->name;
    }
    return path;
}

void EngineItem::Save(Archive& archive) const
{
    // Values carry no field names to search by, so this order and the one in Load have to change
    // together.
    archive.WriteBool(firstPass);
    archive.WriteBool(anchor);
    archive.WriteLong(0);
    archive.WriteBool(name.has_value());
    if (name)
        archive.WriteString(*name);
    box.Save(archive);
    archive.WriteBool(!walkData.IsEmpty());
    if (!walkData.IsEmpty())
        walkData->Save(archive);
    archive.WriteBool(slot != nullptr);
    if (slot) {
        slot->itemsBox.Save(archive);
        slot->subtreeBox.Save(archive);
    }
    archive.WriteLong(static_cast<int32_t>(currentFrame));
}

void EngineItem::Load(Archive& archive, float version)
{
    firstPass = archive.ReadBool();
    anchor = archive.ReadBool();
    archive.ReadLong();
    name.reset();
    if (archive.ReadBool())
        name = archive.ReadStringObject();
    box.Load(archive, version);
    // The version is tested first, so the flag is read only from files that hold it; reading it
    // from an older file would shift every value after it.
    if (VersionAbove(version, 2.145) && archive.ReadBool()) {
        walkData.Assign(WalkDataReference(new WalkData()));
        walkData->Load(archive, version);
    }
    if (VersionAbove(version, 2.187) && archive.ReadBool()) {
        if (slot) {
            slot->itemsBox.Load(archive, version);
            slot->subtreeBox.Load(archive, version);
        } else {
            // The two boxes are read even with no slot to take them, so that the archive stands at
            // the current frame next.
            OrientedBox dropped;
            dropped.Load(archive, version);
            dropped.Load(archive, version);
        }
    }
    if (VersionAbove(version, 2.207))
        currentFrame = static_cast<uint32_t>(archive.ReadLong());
}

namespace {

// The name cut before its last underscore, or empty when it has none.
std::string_view StemBeforeLastUnderscore(std::string_view name)
{
    const std::size_t at = name.rfind('_');
    return at == std::string_view::npos ? std::string_view() : name.substr(0, at);
}

EngineItem* ResolveBelow(std::string_view path, const EngineSlot* start, int depth)
{
    if (depth > MaxSlotDepth)
        return nullptr;
    for (const EngineSlot* child : start->GetChildren()) {
        const EngineItem* item = child->GetItem();
        if (!item || !item->HasName())
            continue;
        const std::string name = item->GetName();
        if (!path.starts_with(name))
            continue;
        std::string_view rest = path.substr(name.size());
        if (!rest.empty() && !rest.starts_with(ItemPathSeparator))
            continue;
        if (rest.empty())
            return const_cast<EngineItem*>(item);
        if (rest.size() < ItemPathSeparator.size())
            return nullptr;
        // The first child that matches decides; a later sibling of the same name isn't tried if
        // the rest fails below this one.
        return ResolveBelow(rest.substr(ItemPathSeparator.size()), child, depth + 1);
    }
    // The looser match below is for the last name only; an unmatched name in mid-path is a
    // mismatch.
    if (path.find(ItemPathSeparator) != std::string_view::npos)
        return nullptr;
    // A last name without a match may name an item that got a number suffix
    // (Valve for Valve_3).
    for (const EngineSlot* child : start->GetChildren()) {
        const EngineItem* item = child->GetItem();
        if (!item || !item->HasName())
            continue;
        const std::string name = item->GetName();
        const std::string_view stem = StemBeforeLastUnderscore(name);
        if (!stem.empty() && stem == path)
            return const_cast<EngineItem*>(item);
    }
    return nullptr;
}

} // namespace

namespace {

WorldItemKeys* worldItemKeys = nullptr;

// Whether the item's slot hangs (at any depth) below the world root.
bool IsBelowWorldRoot(const EngineItem& item)
{
    const EngineSlot* worldRoot = TheSceneEngine.GetWorldRoot();
    const EngineSlot* slot = item.GetSlot();
    if (!worldRoot || !slot || slot == worldRoot)
        return false;
    // The depth limit ends the climb even if the chain of parents is longer than MaxSlotDepth.
    for (int depth = 0; slot && depth <= MaxSlotDepth; ++depth) {
        slot = slot->GetRawParent();
        if (slot == worldRoot)
            return true;
    }
    return false;
}

} // namespace

WorldItemKeys* SetWorldItemKeys(WorldItemKeys* keys)
{
    WorldItemKeys* previous = worldItemKeys;
    worldItemKeys = keys;
    return previous;
}

std::string StoredItemPath(const EngineItem& item)
{
    std::string path = item.GetPath();
    // A path from the geometry root takes precedence; the keys are asked only when there is none.
    if (!path.empty() || !worldItemKeys || !IsBelowWorldRoot(item))
        return path;
    const std::string key = worldItemKeys->KeyOf(item);
    if (key.empty())
        return {};
    path = WorldRootToken;
    path += ItemPathSeparator;
    return path + key;
}

EngineItem* ResolveItemPath(std::string_view path, const EngineSlot* start)
{
    const EngineSlot* geometryRoot = TheSceneEngine.GetGeometryRoot();
    if (path.empty() || !geometryRoot)
        return nullptr;
    // A path relative to start holds names alone, with no root token in front.
    if (start)
        return ResolveBelow(path, start, 0);
    if (path.starts_with(WorldRootToken)) {
        const std::string_view rest = path.substr(WorldRootToken.size());
        // The token by itself, or followed by a separator and no key, names nothing.
        if (!worldItemKeys || !rest.starts_with(ItemPathSeparator) || rest.size() == ItemPathSeparator.size())
            return nullptr;
        EngineItem* item = worldItemKeys->ItemOf(rest.substr(ItemPathSeparator.size()));
        // Only an item that is still below the world root.
        return item && IsBelowWorldRoot(*item) ? item : nullptr;
    }
    if (!path.starts_with(GeometryRootToken))
        return nullptr;
    const std::string_view rest = path.substr(GeometryRootToken.size());
    // The bare token names the root's own item, matching what GetPath returns for an item in the
    // root slot.
    if (rest.empty())
        return geometryRoot->GetItem();
    if (rest.size() < ItemPathSeparator.size() || !rest.starts_with(ItemPathSeparator))
        return nullptr;
    return ResolveBelow(rest.substr(ItemPathSeparator.size()), geometryRoot, 0);
}

} // namespace tarvik
