#pragma once
// The ways back from simulation items to the scene objects they stand for:
// walking areas and item links name their linked item by id, and these maps
// find the area or link from the id. The maps are derived data, rebuilt after
// every scene load from the objects' own linked-item fields; an item link
// keeps its linked item's id in its value field. The linked items themselves
// are custom items made here, and removed again when the scene is reset.
#include "engine/scene/pointer.h"

#include <cstdint>
#include <map>
#include <string>

namespace tarvik {

class SimObj;

class SimItemLinks {
public:
    SimItemLinks() = default;
    ~SimItemLinks();
    SimItemLinks(const SimItemLinks&) = delete;
    SimItemLinks& operator=(const SimItemLinks&) = delete;

    // The maps again from the container's walking areas and item links (a
    // repeated id keeps the first in list order).
    void Rebuild();
    // Creates the area's (or link's) simulation item and binds it.
    void LinkWalkingArea(const WalkingAreaReference& reference);
    void LinkItemLink(const ItemLinkReference& reference);
    // Removes the linked item from the simulation and forgets the entry.
    void UnlinkWalkingArea(const WalkingAreaReference& reference);
    void UnlinkItemLink(const ItemLinkReference& reference);
    // Every linked item removed; both maps end empty.
    void UnlinkAll();
    // A new custom item with a name no other top-level item has (an empty or
    // invalid name becomes "Unnamed"; a taken one gets 2, 3 and so on), or
    // null when the new item is not programmable.
    SimObj* CreateLinkedItem(const std::string& name);

    // Forgets the maps without touching the simulation (program exit).
    void Forget();

    const std::map<int32_t, WalkingAreaReference>& AreaByItemId() const { return areaByItemId; }
    const std::map<int32_t, ItemLinkReference>& LinkByItemId() const { return linkByItemId; }

private:
    void AddLinkTree(const ItemLinkReference& link);

    std::map<int32_t, WalkingAreaReference> areaByItemId;
    std::map<int32_t, ItemLinkReference> linkByItemId;
};

extern SimItemLinks TheSimItemLinks;

} // namespace tarvik
