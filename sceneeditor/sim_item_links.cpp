/*
 * Creates the simulation items that stand for walking areas and item links, and keeps the two maps
 * that lead from an item's id back to its scene object. Linking makes an item, writes its id into
 * the scene object and its procedure records, and adds the map entry. Unlinking starts from that
 * stored id, and does nothing unless the map knows it. Rebuild derives both maps from the stored
 * ids alone and creates no items.
 */
#include "sceneeditor/sim_item_links.h"

#include "engine/scene/item_link.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/walking_area.h"
#include "language/procedures/procedure_kinds.h"
#include "sceneeditor/shell_services.h"
#include "simulation/objects/program_block.h"
#include "simulation/objects/simobj.h"
#include "simulation/objects/type_names.h"
#include "simulation/runtime/executive.h"

#include <vector>

namespace tarvik {

SimItemLinks TheSimItemLinks;

namespace {

SimulationObjectSystem& Items()
{
    return GetSimulationExecutive().system;
}

// The four event records of an area, by their kinds 12 to 15.
ProcedureHook* AreaRecord(WalkingArea& area, int32_t kind)
{
    switch (kind) {
    case ProcedureKind::Ex3DInit: return &area.onWalkViewStart;
    case ProcedureKind::Ex3DEnterArea: return &area.onEnter;
    case ProcedureKind::Ex3DExitArea: return &area.onLeave;
    case ProcedureKind::Ex3DChangeZone: return &area.onRegionChange;
    default: return nullptr;
    }
}

// Removes the item with that id, when it is still there.
void RemoveLinkedItem(int32_t id)
{
    SimObjBase* item = Items().FindItem(id);
    if (!item)
        return;
    Items().DeleteItem(item);
    GetSceneEditorShell().Broadcast(kNotifyConnectionsChanged, 0);
}

} // namespace

SimItemLinks::~SimItemLinks()
{
    Forget();
}

void SimItemLinks::Forget()
{
    areaByItemId.clear();
    linkByItemId.clear();
}

SimObj* SimItemLinks::CreateLinkedItem(const std::string& name)
{
    std::string base = name;
    if (base.empty() || !GetSceneEditorShell().IsValidItemName(base))
        base = "Unnamed";
    SimObjBase* made = Items().Add(kTypeCustom, true);
    auto* object = made && made->IsKindOf(kTypeSimObj) ? static_cast<SimObj*>(made) : nullptr;
    if (!object) {
        // Not programmable: it cannot stand for a scene object.
        if (made)
            Items().DeleteItem(made);
        return nullptr;
    }
    object->SetName(base);
    // The number is added to the base, not to the last name tried: if "Hall" and "Hall2" are
    // taken, the item becomes "Hall3".
    for (int32_t n = 2; !Items().IsTopLevelNameFree(object); ++n)
        object->SetName(base + std::to_string(n));
    return object;
}

void SimItemLinks::LinkWalkingArea(const WalkingAreaReference& reference)
{
    if (reference.IsEmpty())
        return;
    WalkingArea& area = *reference.Get();
    SimObj* object = CreateLinkedItem(area.GetName());
    if (!object)
        return;
    areaByItemId.emplace(object->id, reference);
    area.simItemId = object->id;
    // The loop relies on the kinds 12 to 15 being consecutive and on AreaRecord having a case for
    // each, since the record it returns is used without a null test.
    for (int32_t kind = ProcedureKind::Ex3DInit; kind <= ProcedureKind::Ex3DChangeZone; ++kind) {
        if (object->programBlocks)
            object->programBlocks->DefaultBlock().list.FindOrCreate(kind, &Items());
        ProcedureHook* record = AreaRecord(area, kind);
        record->objectId = object->id;
        record->procedureId = kind;
    }
}

void SimItemLinks::LinkItemLink(const ItemLinkReference& reference)
{
    if (reference.IsEmpty())
        return;
    ItemLink& link = *reference.Get();
    SimObj* object = CreateLinkedItem(link.GetName());
    if (!object)
        return;
    // The value is the key by which UnlinkItemLink and AddLinkTree find this link again, so it
    // must equal the key of the map entry added below.
    link.SetValue(object->id);
    link.GetProcedure().objectId = object->id;
    // The default block's first procedure.
    link.GetProcedure().procedureId = ProcedureKind::Simulate;
    linkByItemId.emplace(object->id, reference);
}

void SimItemLinks::UnlinkWalkingArea(const WalkingAreaReference& reference)
{
    if (reference.IsEmpty())
        return;
    const auto found = areaByItemId.find(reference.Get()->simItemId);
    if (found == areaByItemId.end())
        return;
    // The id is copied first, because erasing the entry invalidates the iterator. With the entry
    // gone, a second unlink of the same area returns early.
    const int32_t id = found->first;
    areaByItemId.erase(found);
    RemoveLinkedItem(id);
}

void SimItemLinks::UnlinkItemLink(const ItemLinkReference& reference)
{
    if (reference.IsEmpty())
        return;
    const auto found = linkByItemId.find(reference.Get()->GetValue());
    if (found == linkByItemId.end())
        return;
    const int32_t id = found->first;
    linkByItemId.erase(found);
    RemoveLinkedItem(id);
}

void SimItemLinks::UnlinkAll()
{
    // Copies: each unlink erases its own entry.
    const std::map<int32_t, WalkingAreaReference> areas = areaByItemId;
    for (const auto& [id, reference] : areas)
        UnlinkWalkingArea(reference);
    const std::map<int32_t, ItemLinkReference> links = linkByItemId;
    for (const auto& [id, reference] : links)
        UnlinkItemLink(reference);
    // An unlink looks up the id its object holds now. An entry filed under a different id would
    // survive the loops, so the maps are cleared here in any case.
    Forget();
}

void SimItemLinks::AddLinkTree(const ItemLinkReference& top)
{
    // Iteratively, in list order: link trees may be deep.
    std::vector<ItemLinkReference> pending{top};
    while (!pending.empty()) {
        ItemLinkReference link = pending.back();
        pending.pop_back();
        if (link.IsEmpty())
            continue;
        // A link with the value 0 has no item and gets no entry, but its children are still
        // visited. For a repeated id, emplace leaves the earlier entry as it is.
        if (link.Get()->GetValue() != 0)
            linkByItemId.emplace(link.Get()->GetValue(), link);
        const auto& children = link.Get()->GetChildren();
        // Pushed in reverse because the last one pushed is popped first: children A, B go on as B,
        // A and are visited as A, B. The order decides which link keeps a repeated id.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(*it);
    }
}

void SimItemLinks::Rebuild()
{
    areaByItemId.clear();
    for (const WalkingAreaReference& area : TheSceneEngine.GetWalkingAreas())
        if (!area.IsEmpty() && area.Get()->simItemId != 0)
            areaByItemId.emplace(area.Get()->simItemId, area);
    linkByItemId.clear();
    // The scene's own link trees go in before those hanging in walking areas, so they win when
    // both hold the same id.
    for (const ItemLinkReference& link : TheSceneEngine.GetItemLinks())
        AddLinkTree(link);
    for (const WalkingAreaReference& area : TheSceneEngine.GetWalkingAreas())
        if (!area.IsEmpty())
            for (const ItemLinkReference& link : area.Get()->GetLinks())
                AddLinkTree(link);
}

} // namespace tarvik
