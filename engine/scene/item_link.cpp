/*
 * Keeps handles on scene items usable across rebuilds and saved files. ItemLink registers itself
 * with its item through Attach and Detach, and Detach leaves the item's path behind, which
 * AttachAgain later resolves to an item again. Links own their children through counted references
 * while parents are only observed, which makes the order of clearing matter. ItemLocation pairs an
 * item or a walking area with a link to an anchor item, and finds that anchor anew when it is
 * loaded.
 */
#include "engine/scene/item_link.h"

#include "core/archive/archive.h"
#include "engine/scene/engine_item.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/item_kinds.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/version_gate.h"
#include "engine/scene/walking_area.h"

#include <cstring>
#include <limits>
#include <vector>

namespace tarvik {

ItemLink::ItemLink() = default;

ItemLink::ItemLink(const WalkingAreaReference& area)
    : walkingArea(WalkingAreaReference::Observing(area.Get()))
{
}

// Only observes the parent; the parent's list of children gets this link through AddChild.
ItemLink::ItemLink(const ItemLinkReference& parentLink)
    : parent(ItemLinkReference::Observing(parentLink.Get()))
{
}

ItemLink::ItemLink(EngineItem* target)
{
    Attach(target);
}

ItemLink::ItemLink(const ItemLink& other) : Pointer()
{
    Assign(other);
}

ItemLink::~ItemLink()
{
    Detach();
    ClearChildren();
}

void ItemLink::ClearChildren()
{
    // A child that outlives this link (held elsewhere) must not keep pointing
    // at it through its back reference.
    for (ItemLinkReference& child : children) {
        // A child hung below another link since then has a different parent and keeps it.
        if (ItemLink* link = child.Get(); link && link->parent.Get() == this)
            link->parent.Reset();
    }
    children.clear();
}

void ItemLink::Attach(EngineItem* target)
{
    Detach();
    item = target;
    if (item)
        item->AddLink(this);
}

void ItemLink::Detach()
{
    if (!item)
        return;
    // The path is taken while the item is still attached. A link without an item returned above,
    // so it keeps the path it had.
    rememberedPath = item->GetPath();
    EngineItem* old = item;
    // Cleared before the call, so a Detach reached from RemoveLink would return at once.
    item = nullptr;
    old->RemoveLink(this);
}

ItemLink& ItemLink::Assign(const ItemLink& other)
{
    if (&other == this)
        return *this;
    Detach();
    Attach(other.item);
    name = other.name;
    // Must follow Detach, which may just have put the old item's path here.
    rememberedPath = other.rememberedPath;
    walkingArea = WalkingAreaReference::Observing(other.walkingArea.Get());
    parent = ItemLinkReference::Observing(other.parent.Get());
    procedure = other.procedure;
    value = other.value;
    pickable = other.pickable;
    return *this;
}

void ItemLink::AttachAgain()
{
    for (ItemLinkReference& child : children) {
        if (ItemLink* link = child.Get())
            link->AttachAgain();
    }
    // A link that still has its item is left alone; when the path leads nowhere the link stays
    // detached and keeps the path for another try.
    if (!item) {
        if (EngineItem* found = ResolveItemPath(rememberedPath))
            Attach(found);
    }
}

void ItemLink::AddChild(ItemLink* child)
{
    child->parent = ItemLinkReference::Observing(this);
    children.emplace_back(child);
}

namespace {

// Splits at the first separator; a path without it is all head.
void SplitPath(const std::string& path, std::string& head, std::string& tail)
{
    // The path "a/:/b/:/c" gives head "a" and tail "b/:/c".
    const std::size_t at = path.find(ChildPathSeparator);
    if (at == std::string::npos) {
        head = path;
        tail.clear();
    } else {
        head = path.substr(0, at);
        tail = path.substr(at + std::strlen(ChildPathSeparator));
    }
}

} // namespace

ItemLink* ItemLink::FindChild(const std::string& path) const
{
    const ItemLink* link = this;
    std::string rest = path;
    // An empty path yields null, not this link.
    while (!rest.empty()) {
        std::string head, tail;
        SplitPath(rest, head, tail);
        const ItemLink* next = nullptr;
        // The first child with the name wins and the walk does not come back: the children of a
        // later one with the same name are not searched.
        for (const ItemLinkReference& child : link->children) {
            if (child.Get() && child->GetName() == head) {
                next = child.Get();
                break;
            }
        }
        if (!next)
            return nullptr;
        if (tail.empty())
            return const_cast<ItemLink*>(next);
        link = next;
        rest = tail;
    }
    return nullptr;
}

bool ItemLink::RemoveFromTree(const ItemLinkReference& link)
{
    if (link.IsEmpty())
        return false;
    // Direct children are looked at before any subtree, by identity and not by name.
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (it->SameTarget(link)) {
            // The caller's link may keep the child alive after the erase, so its back reference
            // has to go first.
            if (it->Get()->parent.Get() == this)
                it->Get()->parent.Reset();
            children.erase(it);
            return true;
        }
    }
    for (ItemLinkReference& child : children) {
        if (child.Get() && child->RemoveFromTree(link))
            return true;
    }
    return false;
}

namespace {

bool PickableHit(ItemLink& link, const Vec3& origin, const Vec3& direction, float& distance)
{
    const EngineItem* item = link.GetItem();
    // Links on other kinds of item, or without a valid procedure, count as a miss and do not block
    // what lies behind.
    if (!item || (item->GetType() != PointerTypeTriMeshItem && item->GetType() != PointerTypeAnimatedTriMeshItem))
        return false;
    if (!link.GetProcedure().IsValid())
        return false;
    return IntersectItemMesh(*item, origin, direction, distance);
}

} // namespace

ItemLink* ItemLink::Pick(const Vec3& origin, const Vec3& direction, float& distance)
{
    distance = std::numeric_limits<float>::max();
    ItemLink* best = nullptr;
    float d = 0.0f;
    if (pickable && PickableHit(*this, origin, direction, d) && d <= LinkPickRange) {
        best = this;
        distance = d;
    }
    for (ItemLinkReference& child : children) {
        // Strictly nearer: at equal distance the link found first stays, this one before its
        // children and those in list order.
        if (child.Get() && PickableHit(*child.Get(), origin, direction, d) && d < distance && d <= LinkPickRange) {
            best = child.Get();
            distance = d;
        }
    }
    return best;
}

bool IntersectItemMesh(const EngineItem& item, const Vec3& origin, const Vec3& direction, float& distance)
{
    const auto* meshItem = dynamic_cast<const TriMeshItem*>(&item);
    float fraction = 0.0f;
    // direction need not have length 1: the hit comes back as a fraction of it, so 0.5 along a
    // direction of length 4 is a distance of 2. On a miss distance is left alone.
    if (!meshItem || !IntersectMeshLine(meshItem->mesh, origin, origin + direction, fraction))
        return false;
    distance = fraction * direction.Length();
    return true;
}

void ItemLink::Save(Archive& archive, bool worldKeys) const
{
    archive.WriteString(name);
    // An item can have an empty path, which is written like no item at all.
    const std::string path = !item ? std::string() : worldKeys ? StoredItemPath(*item) : item->GetPath();
    archive.WriteBool(!path.empty());
    if (!path.empty())
        archive.WriteString(path);
    archive.WriteString(rememberedPath);
    archive.WriteLong(value);
    archive.WriteBool(pickable);
    procedure.Save(archive);
    archive.WriteLong(static_cast<int32_t>(children.size()));
    for (const ItemLinkReference& child : children)
        child->Save(archive, worldKeys);
}

void ItemLink::Load(Archive& archive, float version)
{
    LoadAt(archive, version, 0);
}

void ItemLink::LoadAt(Archive& archive, float version, int depth)
{
    // The top record has depth 0, so 256 levels below it are accepted; the failed archive also
    // ends the callers' loops over their children.
    if (depth > MaxLinkDepth) {
        archive.MarkFailed();
        return;
    }
    Detach();
    name = archive.ReadStringObject();
    if (archive.ReadLong() == 1) {
        const std::string path = archive.ReadStringObject();
        // An unknown path is no error: the link loads without an item.
        if (EngineItem* found = ResolveItemPath(path))
            Attach(found);
    }
    if (VersionBelow(version, 2.181)) {
        if (VersionAbove(version, 2.165))
            archive.ReadLong();
        if (VersionAbove(version, 2.167) && archive.ReadLong() == 1) {
            if (archive.ReadLong() != 0)
                archive.ReadLong();
            // Old variable references: a long flag, then an index after a non-zero flag.
            const int32_t count = archive.ReadLong();
            // Good() ends the loop once reading has failed, whatever count claimed; a negative
            // count reads nothing.
            for (int32_t i = 0; i < count && archive.Good(); ++i) {
                if (archive.ReadLong() != 0)
                    archive.ReadLong();
            }
        }
    }
    // The tests follow the order of the fields in the record, not of the versions: pickable needs
    // a version above 2.235 and the procedure only one above 2.225, yet pickable lies first.
    if (VersionAbove(version, 2.205))
        rememberedPath = archive.ReadStringObject();
    if (VersionAbove(version, 2.219))
        value = archive.ReadLong();
    if (VersionAbove(version, 2.235))
        pickable = archive.ReadBool();
    if (VersionAbove(version, 2.225))
        procedure.Load(archive);
    if (VersionAbove(version, 2.229)) {
        const int32_t count = archive.ReadLong();
        for (int32_t i = 0; i < count && archive.Good(); ++i) {
            auto* child = new ItemLink(ItemLinkReference::Observing(this));
            // Added before it is read, so this link owns the child even when its record fails.
            AddChild(child);
            child->LoadAt(archive, version, depth + 1);
        }
    }
}

void Placement::Save(Archive& archive) const
{
    position.Save(archive);
    archive.WriteLong(linkField);
    archive.WriteFloat(firstAngle);
    archive.WriteFloat(secondAngle);
}

void Placement::Load(Archive& archive)
{
    position.Load(archive);
    linkField = archive.ReadLong();
    firstAngle = archive.ReadFloat();
    secondAngle = archive.ReadFloat();
}

ItemLocation::ItemLocation(EngineItem* item)
{
    itemLink.Attach(item);
    AnchorAt(item);
}

ItemLocation::ItemLocation(const WalkingAreaReference& area) : walkingArea(area) {}

ItemLocation::ItemLocation(EngineItem* item, const Placement& place) : ItemLocation(item)
{
    placement = place;
}

ItemLocation::ItemLocation(const WalkingAreaReference& area, const Placement& place) : ItemLocation(area)
{
    placement = place;
}

ItemLocation::ItemLocation(const ItemLocation& other)
    : anchorLink(other.anchorLink), itemLink(other.itemLink), walkingArea(other.walkingArea),
      placement(other.placement)
{
}

ItemLocation& ItemLocation::Assign(const ItemLocation& other)
{
    anchorLink.Assign(other.anchorLink);
    itemLink.Assign(other.itemLink);
    walkingArea = other.walkingArea;
    return *this;
}

void ItemLocation::AnchorAt(EngineItem* item)
{
    EngineItem* anchor = nullptr;
    // Starts at the item's own slot, so an item that is an anchor anchors itself.
    for (const EngineSlot* slot = item ? item->GetSlot() : nullptr; slot; slot = slot->GetRawParent()) {
        EngineItem* candidate = slot->GetItem();
        if (candidate && candidate->IsAnchor()) {
            anchor = candidate;
            break;
        }
    }
    // A null item ends up here too. Without a world root the anchor link is left detached.
    if (!anchor && TheSceneEngine.GetWorldRoot())
        anchor = TheSceneEngine.GetWorldRoot()->GetItem();
    anchorLink.Attach(anchor);
}

EngineSlot* ItemLocation::GetSlot() const
{
    if (const EngineItem* item = itemLink.GetItem())
        return item->GetSlot();
    if (!walkingArea.IsEmpty()) {
        // The area's own item holds it (a shape's floor); else the saved scene.
        if (const EngineItem* own = walkingArea->GetAnchorLink().GetItem())
            return own->GetSlot();
        return TheSceneEngine.GetGeometryRoot();
    }
    return TheSceneEngine.GetWorldRoot();
}

const WalkDataReference& ItemLocation::GetWalkData() const
{
    // A reference is returned, so the empty answer needs an object that outlives the call.
    static const WalkDataReference none;
    if (const EngineItem* item = itemLink.GetItem())
        return item->GetWalkData();
    if (!walkingArea.IsEmpty())
        return walkingArea->GetWalkData();
    return none;
}

void ItemLocation::Save(Archive& archive) const
{
    // The item goes first when both are set. The anchor is not written, as Load works it out
    // again, and the placement has its own record.
    if (const EngineItem* item = itemLink.GetItem()) {
        archive.WriteLong(1);
        archive.WriteString(StoredItemPath(*item));
    } else if (!walkingArea.IsEmpty()) {
        archive.WriteLong(2);
        walkingArea.Save(archive);
    } else {
        archive.WriteLong(0);
    }
}

void ItemLocation::Load(Archive& archive, float)
{
    // Everything is dropped first, so a path that no longer resolves leaves the location empty
    // instead of at its former place.
    anchorLink.Detach();
    itemLink.Detach();
    walkingArea.Reset();
    switch (archive.ReadLong()) {
    case 1: {
        const std::string path = archive.ReadStringObject();
        if (EngineItem* item = ResolveItemPath(path)) {
            itemLink.Attach(item);
            AnchorAt(item);
        }
        break;
    }
    case 2:
        walkingArea.Load(archive);
        // An area takes the geometry root's item as anchor, without the climb that AnchorAt makes.
        if (const EngineSlot* root = TheSceneEngine.GetGeometryRoot())
            anchorLink.Attach(root->GetItem());
        break;
    default: break;
    }
}

void ItemLocation::SaveWithPlacement(Archive& archive) const
{
    placement.Save(archive);
    Save(archive);
}

void ItemLocation::LoadWithPlacement(Archive& archive, float version)
{
    placement.Load(archive);
    Load(archive, version);
}

} // namespace tarvik
