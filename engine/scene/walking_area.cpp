/*
 * Keeps a walking area's record, links and identity, and ties areas read from a file back to the
 * items of the world. Construction enters the area's address and serial in a table and destruction
 * takes them out, so a plain address held elsewhere can be checked before use. Save and Load go
 * through the same sequence of fields, with version gates on the reading side, while variable
 * references travel in a pass of their own through the installed records object. Areas whose
 * anchor link has no item can then be matched to world items by the bytes of their walk data.
 */
#include "engine/scene/walking_area.h"

#include "core/archive/archive.h"
#include "engine/scene/scene_nodes.h"
#include "engine/scene/version_gate.h"
#include "engine/scene/engine_item.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/walk_data.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tarvik {

namespace {

VariableReferenceRecords* variableRecords = nullptr;

// The live areas by address, each with its serial. Never destroyed: the
// scene container, itself a static object, may release areas at exit after
// function-local statics are gone.
std::unordered_map<const WalkingArea*, uint64_t>& LiveAreas()
{
    static auto* live = new std::unordered_map<const WalkingArea*, uint64_t>();
    return *live;
}
// Counts up from 1, so a new area never repeats the serial of one that lived at its address
// before. Neither the counter nor the table has a lock: creation, destruction and lookup must not
// run at the same time.
uint64_t nextSerial = 1;

// Save puts a constant 1 in front of the hook. For another value no hook bytes are consumed, and
// the next read starts right behind the flag.
void ReadHookAfterFlag(Archive& archive, ProcedureHook& hook)
{
    if (archive.ReadLong() == 1)
        hook.Load(archive);
    else
        hook.Reset();
}

// The links of a tree that lost their item and remember where it was.
void CollectBroken(ItemLink& link, std::vector<ItemLink*>& broken)
{
    // An explicit stack, so that a deep tree does not deepen the call stack. Children are visited
    // whether or not their parent is broken, which finds a broken link below an intact one.
    std::vector<ItemLink*> pending{&link};
    while (!pending.empty()) {
        ItemLink* at = pending.back();
        pending.pop_back();
        // A link with neither an item nor a remembered path has nothing to return to and does not
        // count as broken.
        if (!at->GetItem() && !at->GetRememberedPath().empty())
            broken.push_back(at);
        for (const ItemLinkReference& child : at->GetChildren())
            if (child.Get())
                pending.push_back(child.Get());
    }
}

} // namespace

VariableReferenceRecords* SetVariableReferenceRecords(VariableReferenceRecords* records)
{
    // With the previous records in hand, a caller can install its own for a while and put the old
    // ones back afterwards.
    return std::exchange(variableRecords, records);
}

// The address serves only as a key and is not dereferenced, so it may belong to an area long gone.
// If the area with serial 7 was destroyed and one with serial 9 now lives there, a lookup with 7
// finds the address but returns null.
WalkingArea* FindLiveWalkingArea(const WalkingArea* observed, uint64_t serial)
{
    const auto found = LiveAreas().find(observed);
    return found != LiveAreas().end() && found->second == serial ? const_cast<WalkingArea*>(observed) : nullptr;
}

// A new area loaded from a record without walk data keeps this empty object, since Load leaves
// walkData alone when the flag is not 1.
WalkingArea::WalkingArea() : walkData(new WalkData()), serial(nextSerial++)
{
    LiveAreas()[this] = serial;
}

WalkingArea::~WalkingArea()
{
    // Goes first, so that lookups already return null while the rest is torn down.
    LiveAreas().erase(this);
    environmentMaps.clear();
    // A link held elsewhere outlives the area: it must not observe it any more.
    for (ItemLinkReference& link : links) {
        // A link that by now names another area keeps it.
        if (ItemLink* held = link.Get(); held && held->GetWalkingArea().Get() == this)
            held->ClearWalkingArea();
    }
}

ItemLink* WalkingArea::AddLink(const std::string& linkName)
{
    // The list entry takes the link over and the caller gets a borrowed pointer. The link only
    // observes the area: a counted reference back would make a cycle that keeps both alive.
    auto* link = new ItemLink(WalkingAreaReference::Observing(this));
    link->SetName(linkName);
    links.emplace_back(link);
    return link;
}

// ---------------------------------------------------------------- records

void WalkingArea::Save(Archive& archive) const
{
    archive.WriteString(name);
    // Load reads this flag with ReadLong() == 1, so the bool has to be stored as a long. The same
    // holds for the flag of each link.
    archive.WriteBool(!walkData.IsEmpty());
    if (!walkData.IsEmpty())
        walkData->Save(archive);
    archive.WriteLong(static_cast<int32_t>(links.size()));
    for (const ItemLinkReference& link : links) {
        // An empty entry is stored as its flag alone. Load puts an empty entry back, so the count
        // and the positions of the other links hold.
        archive.WriteBool(!link.IsEmpty());
        if (!link.IsEmpty())
            link->Save(archive);
    }
    placement.Save(archive);
    anchorLink.Save(archive, false);
    // The enter and leave hooks have a flag in front; the two hooks after them are written bare
    // and read that way.
    archive.WriteLong(1);
    onEnter.Save(archive);
    archive.WriteLong(1);
    onLeave.Save(archive);
    onWalkViewStart.Save(archive);
    onRegionChange.Save(archive);
    archive.WriteLong(simItemId);
    archive.WriteLong(static_cast<int32_t>(environmentMaps.size()));
    // Without an id table every texture is written as 0, which keeps the count in step with the
    // values. On loading, an id that finds no texture is dropped, so the list can come back
    // shorter.
    CubeTextureIds* ids = GetCubeTextureIds();
    for (const ObjectCubeTexture* texture : environmentMaps)
        archive.WriteLong(ids ? ids->IdOf(texture) : 0);
}

// The gates must keep Save's order, since reading a value that an older file lacks would shift
// everything after it. A file of version 2.2, for instance, gives the placement and the anchor
// link, but no hooks, item id or maps.
void WalkingArea::Load(Archive& archive, float version)
{
    links.clear();
    name = archive.ReadStringObject();
    if (archive.ReadLong() == 1) {
        if (walkData.IsEmpty())
            walkData.Assign(WalkDataReference(new WalkData()));
        walkData->Load(archive, version);
    }
    const int32_t count = archive.ReadLong();
    // One link at a time: a damaged count ends at the end of the data.
    for (int32_t i = 0; i < count && archive.Good(); ++i) {
        if (archive.ReadLong() != 1) {
            links.emplace_back();
            continue;
        }
        ItemLinkReference link(new ItemLink(WalkingAreaReference::Observing(this)));
        link->Load(archive, version);
        // Done before the link joins the list, so that it is compared with the links read earlier
        // and not with itself. FindLinkByPath depends on distinct names, as it goes by the first
        // match.
        MakeUniqueItemLinkName(link, links);
        links.push_back(std::move(link));
    }
    if (VersionAbove(version, 2.189))
        placement.Load(archive);
    if (VersionAbove(version, 2.199))
        anchorLink.Load(archive, version);
    if (VersionAbove(version, 2.217)) {
        ReadHookAfterFlag(archive, onEnter);
        ReadHookAfterFlag(archive, onLeave);
    }
    if (VersionAbove(version, 2.231))
        onWalkViewStart.Load(archive);
    if (VersionAbove(version, 2.241))
        onRegionChange.Load(archive);
    // Stands behind hooks that came with later versions: the place in the record decides the order
    // here, not the version number.
    if (VersionAbove(version, 2.219))
        simItemId = archive.ReadLong();
    if (VersionAtLeast(version, 2.267)) {
        const int32_t maps = archive.ReadLong();
        CubeTextureIds* ids = GetCubeTextureIds();
        for (int32_t i = 0; i < maps && archive.Good(); ++i) {
            const int32_t id = archive.ReadLong();
            if (ObjectCubeTexture* texture = ids ? ids->Find(id) : nullptr)
                environmentMaps.push_back(texture);
        }
    }
}

void WalkingArea::SaveVariableReferences(Archive& archive) const
{
    if (!variableRecords) {
        // Nothing could read the references back in step.
        archive.WriteLong(0);
        if (!variables.empty())
            archive.MarkFailed();
        return;
    }
    archive.WriteLong(static_cast<int32_t>(variables.size()));
    for (const VariableReference& variable : variables)
        variableRecords->WriteReference(archive, variable);
}

void WalkingArea::LoadVariableReferences(Archive& archive, float version)
{
    if (VersionBelow(version, 2.193))
        return;
    // With a null target the references are still parsed, which moves the archive past them.
    const auto readReferences = [&](std::vector<VariableReference>* into) {
        const int32_t count = archive.ReadLong();
        // A count of 0 is fine without records; a positive one would call through the null pointer
        // below.
        if (count > 0 && !variableRecords) {
            archive.MarkFailed();
            return;
        }
        for (int32_t i = 0; i < count && archive.Good(); ++i) {
            VariableReference reference = variableRecords->ReadReference(archive, version);
            if (into)
                into->push_back(std::move(reference));
        }
    };
    readReferences(&variables);
    // The old per-link blocks are read and dropped.
    if (VersionAbove(version, 2.221) && VersionAtMost(version, 2.223)) {
        // One block per entry of links, so Load must have filled the list before this pass. Only
        // versions such as 2.222 or 2.223 get here.
        for (std::size_t i = 0; i < links.size() && archive.Good(); ++i)
            readReferences(nullptr);
    }
}

// ---------------------------------------------------------------- links

ItemLocation WalkingArea::GetLocation() const
{
    return ItemLocation(WalkingAreaReference(const_cast<WalkingArea*>(this)), placement);
}

// Matches the first name here and leaves the rest to the link. For "hall/:/lamp/:/bulb" the
// separator is found at 4, head is "hall", and FindChild gets the text from 4 + 3 = 7 on,
// "lamp/:/bulb".
ItemLink* WalkingArea::FindLinkByPath(const std::string& path) const
{
    const std::size_t at = path.find(ChildPathSeparator);
    const std::string head = at == std::string::npos ? path : path.substr(0, at);
    for (const ItemLinkReference& link : links) {
        if (link.IsEmpty() || link->GetName() != head)
            continue;
        if (at == std::string::npos)
            return link.Get();
        // The first link with the name decides: when the child is not below it, later links are
        // not tried.
        return link->FindChild(path.substr(at + std::strlen(ChildPathSeparator)));
    }
    return nullptr;
}

// Looks through the area's own entries first and then through their trees, and stops at the first
// removal.
bool WalkingArea::RemoveLink(const ItemLinkReference& link)
{
    if (link.IsEmpty())
        return false;
    for (auto it = links.begin(); it != links.end(); ++it) {
        if (it->SameTarget(link)) {
            // Must come before the erase, which may release the link; one that is held elsewhere
            // would go on observing this area.
            if (ItemLink* held = it->Get(); held->GetWalkingArea().Get() == this)
                held->ClearWalkingArea();
            links.erase(it);
            return true;
        }
    }
    for (ItemLinkReference& entry : links) {
        if (!entry.IsEmpty() && entry->RemoveFromTree(link))
            return true;
    }
    return false;
}

// The broken links are gathered before anything is attached, because afterwards they look like
// links that never lost their item. With three broken links of which two find theirs, and a broken
// anchor link that does too, the result is 3.
int32_t WalkingArea::RestoreBrokenLinks()
{
    std::vector<ItemLink*> broken;
    for (ItemLinkReference& link : links)
        if (link.Get())
            CollectBroken(*link.Get(), broken);
    for (ItemLinkReference& link : links)
        if (link.Get())
            link->AttachAgain();
    int32_t restored = 0;
    for (const ItemLink* link : broken)
        restored += link->GetItem() ? 1 : 0;
    const bool anchorBroken = !anchorLink.GetItem() && !anchorLink.GetRememberedPath().empty();
    anchorLink.AttachAgain();
    if (anchorBroken && anchorLink.GetItem())
        ++restored;
    return restored;
}

namespace {

// The saved form serves as the key for equality: two walk data objects match when they save to the
// same bytes. The result is a copy because the stream ends with this function.
std::string WalkDataBytes(const WalkData& data)
{
    MemoryStream stream;
    {
        Archive archive(&stream, true);
        data.Save(archive);
    }
    return std::string(stream.View());
}

} // namespace

// The nearest anchor wins, the floor item itself included. A null floor gives null, and a floor
// without a slot gives the floor.
EngineItem* WalkingAreaItemFor(EngineItem* floor)
{
    for (EngineSlot* slot = floor ? floor->GetSlot() : nullptr; slot; slot = slot->GetRawParent()) {
        EngineItem* candidate = slot->GetItem();
        if (candidate && candidate->IsAnchor())
            return candidate;
    }
    return floor;
}

// Sorts out the areas that need an item, lists the free items with their bytes, then picks one
// item per area. Areas earlier in the list choose first.
int32_t BindWalkingAreasToWorldItems(const WalkingAreaReferenceList& areas, EngineSlot* worldRoot)
{
    std::vector<WalkingArea*> unbound;
    std::vector<const EngineItem*> taken;
    for (const WalkingAreaReference& area : areas) {
        if (area.IsEmpty())
            continue;
        if (const EngineItem* own = area->GetAnchorLink().GetItem()) {
            if (!own->IsAnchor()) // an anchor stands for many areas' floors
                taken.push_back(own);
        }
        else if (!area->GetWalkData().IsEmpty())
            unbound.push_back(area.Get());
    }
    if (unbound.empty() || !worldRoot)
        return 0;
    // The items with walk data in the tree's order, parents first.
    std::vector<std::pair<EngineItem*, std::string>> candidates;
    std::vector<EngineSlot*> pending{worldRoot};
    while (!pending.empty()) {
        EngineSlot* slot = pending.back();
        pending.pop_back();
        for (EngineItem* item : slot->GetItems())
            if (item && !item->GetWalkData().IsEmpty() &&
                std::find(taken.begin(), taken.end(), item) == taken.end())
                candidates.emplace_back(item, WalkDataBytes(*item->GetWalkData().Get()));
        const std::list<EngineSlot*>& children = slot->GetChildren();
        // Pushed in reverse, so that the first child is popped first: children A and B go on as B,
        // A, and A's whole subtree comes before B.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    ItemWalkGraphs* graphs = GetItemWalkGraphs();
    // An entry point a little above a floor still stands on it.
    constexpr float EntryTolerance = 1.0f;
    int32_t bound = 0;
    for (WalkingArea* area : unbound) {
        const std::string bytes = WalkDataBytes(*area->GetWalkData().Get());
        const Vec3& entry = area->placement.position;
        // Points at the entry inside candidates, not at the item, so that the entry can be nulled
        // once it is used.
        EngineItem** chosen = nullptr;
        EngineItem** under = nullptr;
        float highest = 0.0f;
        for (auto& [item, itemBytes] : candidates) {
            if (!item || itemBytes != bytes)
                continue;
            // The first match in tree order is the fallback when no floor is found under the entry
            // point.
            if (!chosen)
                chosen = &item;
            float height = 0.0f;
            // With floors at 0, 3 and 6 and an entry at 3.2, the limit is 4.2: 0 and 3 qualify and
            // 3 wins. The test of under lets a first floor below zero count, although highest
            // starts at 0.
            if (graphs && graphs->FloorUnder(*item, entry.ToVec2XZ(), height) && height <= entry.y + EntryTolerance &&
                (!under || height > highest)) {
                under = &item;
                highest = height;
            }
        }
        if (under)
            chosen = under;
        if (!chosen)
            continue;
        EngineItem* item = *chosen;
        if (graphs)
            graphs->TakeWalkingArea(*item, *area);
        area->GetAnchorLink().Attach(WalkingAreaItemFor(item));
        *chosen = nullptr; // one area per item
        ++bound;
    }
    return bound;
}

} // namespace tarvik
