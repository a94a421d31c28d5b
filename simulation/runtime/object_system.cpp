/*
 * Owns the items of a configuration and keeps the ways to find them in step: an ordered map by id,
 * an id index, a name index and a cached list. New items are cloned from a library of prototypes,
 * so BuildTypeLibrary has to run before Add can succeed, while loaded items arrive ready-made with
 * their own ids. Items refer to one another through ids, raw pointers and drawing elements, so
 * deletion first cuts these ties and frees the item last. DeleteItem does this for one item and
 * its members, Clear for everything in a single pass. Searches, dumps and statistics walk the map
 * and so see items in id order.
 */
#include "simulation/runtime/object_system.h"

#include "core/base/wrapping.h"
#include "simulation/objects/display_element.h"
#include "simulation/objects/display_item.h"
#include "simulation/objects/io_values.h"
#include "simulation/objects/plugs.h"
#include "simulation/objects/port.h"
#include "simulation/objects/process_area.h"
#include "simulation/objects/simio.h"
#include "simulation/objects/simobj.h"
#include "simulation/runtime/message_log.h"
#include "simulation/runtime/sound_set.h"
#include "core/base/atomic_file.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <cstdio>
#include <unordered_set>
#include <utility>

namespace tarvik {

namespace {
// Not owned. The destructor resets it when it points to the system being destroyed, so that
// look-ups such as those of the message log get null instead of a dangling pointer.
SimulationObjectSystem* liveSystem = nullptr;
LibraryGenerationSource generationSource = nullptr;

// Text beyond 255 characters is cut off by snprintf rather than written past the buffer.
std::string Format(const char* pattern, int a, int b = 0) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern, a, b);
    return buffer;
}
} // namespace

SimulationObjectSystem* GetLiveObjectSystem() { return liveSystem; }
void SetLiveObjectSystem(SimulationObjectSystem* system) { liveSystem = system; }

// Hands back the previous source, so a caller can put it back later.
LibraryGenerationSource SetLibraryGenerationSource(LibraryGenerationSource source) {
    return std::exchange(generationSource, source);
}

int32_t CurrentLibraryGeneration() { return generationSource ? generationSource() : 0; }

SimulationObjectSystem::SimulationObjectSystem() {
    globalStatic.SetScope(4);
    globalDynamic.SetScope(3);
    displayVariables.SetScope(1);
    globalScopeChain.AddList(&globalStatic);
    globalScopeChain.AddList(&globalDynamic);
    globalScopeChain.AddList(&displayVariables);
    ResetSettings();
}

SimulationObjectSystem::~SimulationObjectSystem() {
    // Items go first, while the root drawing, the reserved plug and the prototypes still exist.
    // Clear itself works on the root drawing, so that cannot be emptied of its owner beforehand.
    Clear();
    rootDrawing.Clear(false, false);
    reservedPlug_.reset();
    while (!typeLibrary_.empty())
        typeLibrary_.pop_back();
    if (liveSystem == this)
        liveSystem = nullptr;
}

bool SimulationObjectSystem::BuildTypeLibrary() {
    // A second call changes nothing; building twice would add every prototype again and replace
    // the reserved plug that ports may be connected to.
    if (libraryBuilt_)
        return libraryBuilt_;
    RegisterSimObjTypeNames();
    BuildStateSetRegistry();
    typeLibrary_.push_back(std::make_unique<SimObjBase>());
    typeLibrary_.push_back(std::make_unique<ProcessArea>());
    typeLibrary_.push_back(std::make_unique<SimIO>());
    typeLibrary_.push_back(std::make_unique<Digital>());
    typeLibrary_.push_back(std::make_unique<Analog>());
    typeLibrary_.push_back(std::make_unique<SimObj>());
    typeLibrary_.push_back(std::make_unique<PlugReserved>());
    typeLibrary_.push_back(std::make_unique<CustomSimObj>());
    typeLibrary_.push_back(std::make_unique<Characters>());
    typeLibrary_.push_back(std::make_unique<UnknownItem>());
    typeLibrary_.push_back(std::make_unique<DisplayElement2D>());
    // Add clones from the library, so this must follow the pushes above. The plug stays
    // unregistered: it takes no id from nextId_, no look-up finds it, and reservedPlug_ owns it
    // instead of items_.
    SimObjBase* plug = Add(kTypePlugReserved, false);
    reservedPlug_.reset(static_cast<PlugReserved*>(plug));
    if (reservedPlug_) {
        reservedPlug_->PrepareBuild(this);
        reservedPlug_->SetName("Reserved Plug");
    }
    libraryBuilt_ = true;
    return true;
}

// Clones the prototype of the type and returns the copy. With registerItem the registry owns it;
// without, the caller does. An unknown type is logged and answered with an UnknownItem, so callers
// must check the type of what they get before casting it. Null means that no usable prototype or
// clone was to be had.
SimObjBase* SimulationObjectSystem::Add(int32_t typeId, bool registerItem) {
    auto findPrototype = [this](int32_t kind) -> SimObjBase* {
        for (auto& prototype : typeLibrary_)
            if (prototype->typeId == kind)
                return prototype.get();
        return nullptr;
    };
    MessageLog& log = GetMessageLog();
    SimObjBase* prototype = findPrototype(typeId);
    if (!prototype) {
        log.PostText(Format("\nSimulationObjectSystem::Add(%d) Cannot find this type in TheSimObjTypeLibrary, "
                            "using UnknownItem...", typeId));
        prototype = findPrototype(kTypeUnknownItem);
        if (!prototype) {
            log.PostText("\nSimulationObjectSystem::Add(BT_SimObj_UnkownItem) Cannot find this type in "
                         "TheSimObjTypeLibrary...");
            return nullptr;
        }
    }
    if (prototype->typeId != typeId && prototype->typeId != kTypeUnknownItem) {
        log.PostText(Format("\nSimulationObjectSystem::Add(%d) Looked this type up in TheSimObjTypeLibrary and "
                            "found a type %d instead.", typeId, prototype->typeId));
        return nullptr;
    }
    std::unique_ptr<SimObjBase> clone = prototype->Clone();
    if (!clone) {
        log.PostText(Format("\nSimulationObjectSystem::Add(%d) Unable to clone object from TheSimObjTypeLibrary...",
                            typeId));
        return nullptr;
    }
    if (clone->typeId != typeId && clone->typeId != kTypeUnknownItem) {
        log.PostText(Format("\nSimulationObjectSystem::Add(%d) Cloned INCORRECT object %d from "
                            "TheSimObjTypeLibrary, probable error in that object's .h", typeId, clone->typeId));
        return clone.release(); // unregistered; the caller owns it
    }
    SimObjBase* item = clone.release();
    // Registration comes before the area services see the item, so by then it is in the indexes.
    if (registerItem)
        RegisterNewItem(item);
    if (ItemShapeServices* shapes = GetItemShapeServices())
        shapes->HangItemUnderArea(item);
    return item;
}

// Gives the item the next free number, places it in the map and both indexes, and only then
// prepares it for building, so that PrepareBuild can already find it through the system. From here
// on the map owns the item.
void SimulationObjectSystem::RegisterNewItem(SimObjBase* item) {
    if (!item)
        return;
    const int32_t newId = nextId_;
    nextId_ = WrapAdd(newId, 1);
    // Must come before the indexing, since IndexName files the item under item->id.
    item->ClaimId(newId, this);
    auto [it, inserted] = items_.try_emplace(newId, item);
    if (inserted) {
        itemListValid_ = false;
        byId_.Insert(newId, item);
        IndexName(item);
    }
    item->PrepareBuild(this);
}

// Registers an item that brings its own id. The system takes ownership in either case: when the id
// is already in use, the earlier item stays, the new one is destroyed on return and the answer is
// false.
bool SimulationObjectSystem::RegisterLoadedItem(std::unique_ptr<SimObjBase> item) {
    if (!item)
        return false;
    SimObjBase* raw = item.get();
    raw->ownerSystem = this;
    // A file lists its items in ascending id order: each goes in at the end
    // without a walk down the tree.
    if (items_.empty() || items_.rbegin()->first < raw->id) {
        items_.emplace_hint(items_.end(), raw->id, std::move(item));
        // Appending keeps a valid cached list in id order, because this id is above all the
        // others. An invalid list is left for ItemList to rebuild.
        if (itemListValid_)
            itemList_.push_back(raw);
    } else {
        auto [it, inserted] = items_.try_emplace(raw->id, std::move(item));
        if (!inserted)
            return false;
        itemListValid_ = false;
    }
    byId_.Insert(raw->id, raw);
    IndexName(raw);
    // An id at the 32-bit top wraps as stored numbers do.
    if (raw->id >= nextId_)
        nextId_ = WrapAdd(raw->id, 1);
    return true;
}

void SimulationObjectSystem::ReserveItems(size_t count) {
    byId_.Reserve(count);
    byName_.Reserve(count);
}

// Takes the item out of the map and the indexes and hands its ownership to the caller; letting the
// result go out of scope destroys it. Throws the int -1 for null, for an unknown id, or when
// another item holds that id.
std::unique_ptr<SimObjBase> SimulationObjectSystem::UnregisterItem(SimObjBase* item) {
    auto it = item ? items_.find(item->id) : items_.end();
    if (it == items_.end() || it->second.get() != item)
        throw -1;
    // Moved out before the erase, which would otherwise destroy the item while its id and name are
    // still needed for the indexes below.
    std::unique_ptr<SimObjBase> owned = std::move(it->second);
    items_.erase(it);
    itemListValid_ = false;
    byId_.Erase(item->id);
    UnindexName(item, item->GetName());
    return owned;
}

// Rebuilds the cached list only after a change to the registry. The caller gets a copy, so it may
// add or delete items while walking it, but pointers to items deleted meanwhile stay in that copy
// and must not be followed.
std::vector<SimObjBase*> SimulationObjectSystem::ItemList() const {
    if (!itemListValid_) {
        itemList_.clear();
        itemList_.reserve(items_.size());
        for (const auto& [id, item] : items_)
            itemList_.push_back(item.get());
        itemListValid_ = true;
    }
    return itemList_;
}

// Meant to be called once per step of a walk over the items. Each one is fetched in stages: at
// position 10 the object of item 13 is requested, then the parts of item 12, then the contents of
// the parts of item 11. Each stage reads what an earlier step asked for, so it seldom has to wait.
// The list must hold live items, since IsKindOf is called on them.
void SimulationObjectSystem::FetchAhead(const std::vector<SimObjBase*>& items, size_t at) {
    if (at + 3 < items.size()) {
        // The item itself: what every pass reads first, and the list heads.
        const char* item = reinterpret_cast<const char*>(items[at + 3]);
        // The size of a SimObj is used for every item, also for other types. A prefetch is only a
        // hint and does not fault on an address outside the object.
        for (size_t offset = 0; offset < sizeof(SimObj); offset += 64)
            __builtin_prefetch(item + offset);
    }
    if (at + 2 < items.size() && items[at + 2]->IsKindOf(kTypeSimObj))
        static_cast<const SimObj*>(items[at + 2])->FetchParts();
    if (at + 1 < items.size() && items[at + 1]->IsKindOf(kTypeSimObj))
        static_cast<const SimObj*>(items[at + 1])->FetchPartContents();
}

void SimulationObjectSystem::IndexName(SimObjBase* item) {
    byName_.Insert(item->GetName(), item->id, item);
}

void SimulationObjectSystem::UnindexName(SimObjBase* item, const std::string& itemName) {
    byName_.Erase(itemName, item->id, item);
}

// Called after the item took its new name: the old entry is removed under oldName and the new one
// made from GetName(). An item that is not registered, such as the reserved plug, has no entry to
// move and is ignored.
void SimulationObjectSystem::OnItemRenamed(SimObjBase* item, const std::string& oldName) {
    if (byId_.Find(item->id) != item)
        return;
    UnindexName(item, oldName);
    IndexName(item);
}

// Only a SimObj can own procedures here; an item of another kind gives null, just as an unknown
// number does.
ProcedureOwner* SimulationObjectSystem::FindOwner(int32_t itemNumber) {
    SimObjBase* item = FindItem(itemNumber);
    return item && item->IsKindOf(kTypeSimObj) ? static_cast<SimObj*>(item) : nullptr;
}

SimObjBase* SimulationObjectSystem::FindItem(int32_t id) const {
    return byId_.Find(id);
}

// Steps through items of equal name: with items 3 and 8 named Tank, afterId 0 gives 3, 3 gives 8,
// and 8 gives null.
SimObjBase* SimulationObjectSystem::FindItemByName(const std::string& itemName, int32_t afterId) const {
    // An id that is no longer registered ends the walk. Code that deletes items on the way must
    // therefore ask for the next one before deleting the present one.
    if (afterId != 0 && !FindItem(afterId))
        return nullptr;
    return byName_.FirstAfter(itemName, afterId);
}

// Scans all items, as link ids have no index. 0 stands for no link, and of several items with the
// same link id the one with the lowest id wins.
SimObjBase* SimulationObjectSystem::FindItemByLinkId(int32_t value) const {
    if (value == 0)
        return nullptr;
    for (const auto& [id, item] : items_)
        if (item->linkId == value)
            return item.get();
    return nullptr;
}

// Builds the path from the outermost area inwards, for example "Plant/Unit/Pump" for a Pump whose
// area Unit lies in Plant. An area id that finds no item ends the path there, so the name is then
// shorter but still usable.
std::string SimulationObjectSystem::GetItemFullName(const SimObjBase* item) const {
    if (!item)
        return {};
    std::string full = item->GetName();
    // A chain of areas that loops back is cut where it repeats.
    std::vector<const SimObjBase*> seen{item};
    for (int32_t areaId = item->processAreaId; areaId != 0;) {
        const SimObjBase* area = FindItem(areaId);
        if (!area || std::find(seen.begin(), seen.end(), area) != seen.end())
            break;
        seen.push_back(area);
        full = area->GetName() + "/" + full;
        areaId = area->processAreaId;
    }
    return full;
}

std::string SimulationObjectSystem::GetItemFullNameById(int32_t id) const {
    if (id == 0)
        return {};
    return GetItemFullName(FindItem(id));
}

// Reverses GetItemFullName: "Plant/Unit/Pump" is split at the slashes, Plant is sought among the
// top-level items, and each further segment among the members of the area found before it. Empty
// segments are kept, so a doubled or trailing slash asks for a member with an empty name.
SimObjBase* SimulationObjectSystem::FindItemByPath(const std::string& path) const {
    if (path.empty())
        return nullptr;
    std::vector<std::string> segments;
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        segments.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    SimObjBase* found = nullptr;
    // Items of the first name that lie inside an area are passed over, so a Plant nested elsewhere
    // does not hide the top-level one. Of several at top level, the one with the lowest id is
    // taken, with no return to the others if the rest of the path fails.
    for (int32_t after = 0;;) {
        found = FindItemByName(segments[0], after);
        if (!found || found->processAreaId == 0)
            break;
        after = found->id;
    }
    for (size_t i = 1; i < segments.size() && found; ++i) {
        // Checked before the cast: a path that goes on below something that is not an area finds
        // nothing.
        if (!found->IsKindOf(kTypeProcessArea))
            return nullptr;
        found = static_cast<ProcessArea*>(found)->FindMemberByName(segments[i]);
    }
    return found;
}

// Climbs from the item through its enclosing areas, so indirect members count too. A null area
// stands for the whole configuration and contains every item, and an item counts as being in
// itself.
bool SimulationObjectSystem::IsInArea(const SimObjBase* item, const SimObjBase* area) const {
    if (!item)
        return false;
    if (!area || area == item)
        return true;
    if (!area->IsKindOf(kTypeProcessArea))
        return false;
    std::vector<const SimObjBase*> seen;
    for (int32_t areaId = item->processAreaId; areaId != 0;) {
        if (areaId == area->id)
            return true;
        // An area id without an item, or a chain that comes back to an area already visited, ends
        // the climb with false instead of looping forever.
        const SimObjBase* next = FindItem(areaId);
        if (!next || std::find(seen.begin(), seen.end(), next) != seen.end())
            return false;
        seen.push_back(next);
        areaId = next->processAreaId;
    }
    return false;
}

// A name counts as taken only by another SimObj or area outside any area; namesakes inside areas
// or of other kinds do not matter. A null item gives false.
bool SimulationObjectSystem::IsTopLevelNameFree(const SimObjBase* item) const {
    if (!item)
        return false;
    bool free = true;
    byName_.ForEach(item->GetName(), [&](int32_t, const SimObjBase* other) {
        if (other != item && other->processAreaId == 0 &&
            (other->IsKindOf(kTypeSimObj) || other->IsKindOf(kTypeProcessArea)))
            free = false;
        // Returning true stops the walk at the first clash.
        return !free;
    });
    return free;
}

// Answers a copy of the group, empty for an unknown name. The elements still belong to the root
// drawing, so the pointers hold only until one of them is removed.
std::vector<NODrawingData*> SimulationObjectSystem::GetDisplayGroup(const std::string& groupName) const {
    auto it = displayGroups.find(groupName);
    return it == displayGroups.end() ? std::vector<NODrawingData*>{} : it->second;
}

namespace {

// The variables of an item that procedures or displays use.
void CollectInUseVariables(SimObjBase& item, std::vector<NumObj*>& into) {
    for (NumObjList* list : {&item.dynamicVariables, &item.staticVariables})
        for (int i = 0; i < list->Count(); ++i)
            if (NumObj* variable = list->At(i); variable->IsInUse())
                into.push_back(variable);
}

} // namespace

// Cuts the ties to variables that are about to go. Call it while they still exist: trends are
// released first, then the drawings drop their elements, and last the services forget the
// variables.
void SimulationObjectSystem::ReleaseVariables(const std::vector<NumObj*>& variables) {
    if (variables.empty())
        return;
    if (services)
        for (NumObj* variable : variables)
            services->ReleaseTrendsOf(variable);
    // Every drawing is told, not only the item's own: an element anywhere that
    // still showed a variable would point into a deleted item.
    const std::unordered_set<const NumObj*> released(variables.begin(), variables.end());
    for (auto& [id, item] : items_)
        item->drawing.OnVariablesRemoved(released);
    rootDrawing.OnVariablesRemoved(released);
    if (services)
        for (NumObj* variable : variables)
            services->ForgetVariable(variable);
}

// Deletes a registered item, and with an area all its members. Everything that points to the item
// is cleared while it is still whole, then it leaves the registry and is destroyed. Null is
// ignored.
void SimulationObjectSystem::DeleteItem(SimObjBase* item) {
    if (!item)
        return;
    // Runs over a copy, because an observer may add or remove observers during the call, which
    // would invalidate iterators into the member list.
    for (ItemDeletionObserver* observer : std::vector<ItemDeletionObserver*>(deletionObservers_))
        observer->OnItemDeleting(item);
    // Remembered so that the display groups are rebuilt at the end only if the root drawing lost
    // elements.
    const size_t rootElements = rootDrawing.ElementCount();
    // The start settings hold ids, with 0 for none. The location is given relative to no other
    // item, so it is zeroed together with its area.
    if (item->id == startAreaId)
        startAreaId = 0;
    if (item->id == startItemId)
        startItemId = 0;
    if (item->id == startLocationAreaId) {
        startLocationAreaId = 0;
        for (float& f : startLocation)
            f = 0.0f;
    }
    if (item->id == startItem2Id)
        startItem2Id = 0;
    for (auto& [number, zone] : changeZones)
        if (zone.item == item)
            zone.item = nullptr;
    std::vector<NumObj*> inUse;
    CollectInUseVariables(*item, inUse);
    ReleaseVariables(inUse);

    if (item->processAreaId != 0) {
        SimObjBase* area = FindItem(item->processAreaId);
        if (area && area->IsKindOf(kTypeProcessArea))
            static_cast<ProcessArea*>(area)->RemoveMember(item);
        std::vector<SimObjBase*> seen;
        // The item may be shown in the drawing of any enclosing area, not just its own, so the
        // whole chain upwards is cleared. The seen list stops a chain that loops.
        for (SimObjBase* a = area; a && std::find(seen.begin(), seen.end(), a) == seen.end();
             a = a->processAreaId ? FindItem(a->processAreaId) : nullptr) {
            seen.push_back(a);
            a->drawing.RemoveElementsOf(item);
        }
    }
    if (item->IsKindOf(kTypeProcessArea)) {
        auto* area = static_cast<ProcessArea*>(item);
        // Always takes the front member, since the list shrinks on every turn and iterators into
        // it would not survive. The member leaves the area before its own deletion, and one that
        // is no longer registered is only detached.
        while (!area->members.empty()) {
            SimObjBase* member = area->members.front();
            area->RemoveMember(member);
            if (FindItem(member->id) == member)
                DeleteItem(member);
        }
        // Other items' drawings can show the area as well, so an area costs a pass over all items
        // where a plain item does not.
        for (auto& [id, other] : items_) {
            if (other.get() == item)
                continue;
            other->drawing.RemoveElementsShowingArea(area);
            // An item that names the area without being one of its members must not keep its pointer.
            if (other->processArea == area)
                other->SetProcessArea(nullptr);
        }
        rootDrawing.RemoveElementsShowingArea(area);
        if (services)
            services->RemoveAreaHotKeys(area);
    }
    rootDrawing.RemoveElementsOf(item);
    if (currentArea == item)
        currentArea = nullptr;
    // The services are told while the item is alive and still registered, so they can look at it.
    if (services)
        services->ForgetItem(item);
    std::unique_ptr<SimObjBase> owned = UnregisterItem(item);
    owned.reset();
    // The display groups point into the system's own drawing.
    if (!displayGroups.empty() && rootDrawing.ElementCount() != rootElements)
        GroupDisplayElements();
}

int SimulationObjectSystem::Clear() {
    if (services)
        services->ClearServices();
    // Every item goes: what items hold of each other (variables shown by
    // drawings, areas and their members, the root display's elements) is
    // dropped in one pass over everything, not once per deleted item, which
    // would make closing a large configuration quadratic.
    // Pictures that show these items drop their copies before anything goes.
    const std::vector<ItemDeletionObserver*> observers(deletionObservers_);
    // The observers are called from within a walk over items_, so they must not add or delete
    // items here.
    for (auto& [id, item] : items_)
        for (ItemDeletionObserver* observer : observers)
            observer->OnItemDeleting(item.get());
    // Change zones belong to the configuration that made them.
    changeZones.clear();
    // First pass: gathers the variables in use, all items and all areas, so that each drawing
    // below is searched once against whole sets.
    std::vector<NumObj*> inUse;
    std::unordered_set<const SimObjBase*> all;
    std::vector<ProcessArea*> areaList;
    all.reserve(items_.size());
    for (auto& [id, item] : items_) {
        CollectInUseVariables(*item, inUse);
        all.insert(item.get());
        if (item->IsKindOf(kTypeProcessArea))
            areaList.push_back(static_cast<ProcessArea*>(item.get()));
    }
    const std::unordered_set<const ProcessArea*> areas(areaList.begin(), areaList.end());
    ReleaseVariables(inUse);
    for (auto& [id, item] : items_) {
        item->drawing.RemoveElementsShowingAreas(areas);
        // Set to null while all items still exist, so that no item is left pointing to an area
        // destroyed before it.
        item->processArea = nullptr;
    }
    rootDrawing.RemoveElementsShowingAreas(areas);
    rootDrawing.RemoveElementsOfAny(all);
    for (ProcessArea* area : areaList) {
        // The areas do not own their members; items_ does. Emptying the lists therefore destroys
        // nothing.
        area->members.clear();
        if (services)
            services->RemoveAreaHotKeys(area);
    }
    currentArea = nullptr;
    // The registry and its indexes are emptied at once; the items are then
    // destroyed in id order, as every traversal of the items goes.
    std::map<int32_t, std::unique_ptr<SimObjBase>> doomed = std::move(items_);
    // A moved-from map is valid but its contents are unspecified, so it is emptied explicitly
    // before anyone looks up an item.
    items_.clear();
    itemListValid_ = false;
    byId_.Clear();
    byName_.Clear();
    // Look-ups already find nothing at this point, so code run by ForgetItem or a destructor
    // cannot reach a half-destroyed neighbour through the system.
    for (auto& [id, item] : doomed) {
        if (services)
            services->ForgetItem(item.get());
        item.reset();
    }
    if (!displayGroups.empty())
        GroupDisplayElements();
    // Numbering starts over, so ids kept from before the call may later name different items.
    nextId_ = 1;
    ResetSettings();
    return 1;
}

// Shared by the constructor and Clear, so a new system and an emptied one start from the same
// values.
void SimulationObjectSystem::ResetSettings() {
    startLocationAreaId = 0;
    for (float& f : startLocation)
        f = 0.0f;
    startItemId = 0;
    startAreaId = 0;
    startItem2Id = 0;
    for (int32_t& pane : borderPaneItemIds)
        pane = 0;
    startFlagA = false;
    startFlagB = true;
    startFlagC = true;
}

bool SimulationObjectSystem::PlugPort(SimObj* item, Port* port) {
    if (!reservedPlug_)
        return false;
    Port* plugPort = reservedPlug_->EnsurePort("plug", 0);
    if (!plugPort)
        return false;
    return item->Connect(port->name, reservedPlug_.get(), plugPort->name);
}

void SimulationObjectSystem::ConnectPlugPortAtBuild(SimObj* item, Port* port) {
    // A port that already has a peer, or that belongs to another item, is left as it is without a
    // message.
    if (!item || !port || port->owner != item || port->peer)
        return;
    if (!PlugPort(item, port))
        GetMessageLog().PostText("Build unable to connect plug port '" + port->name + "' on item '" +
                                 item->GetName() + "'.");
}

// Connects every open port of every SimObj to the reserved plug and, when asked, initializes each
// item once its own ports are done.
void SimulationObjectSystem::ConnectPlugAtInitialize(bool initialize) {
    for (auto& [id, entry] : items_) {
        if (!entry->IsKindOf(kTypeSimObj))
            continue;
        auto* item = static_cast<SimObj*>(entry.get());
        // Ports are taken by name: connecting can add free ports to the list.
        std::vector<std::string> names;
        for (auto& port : item->ports)
            names.push_back(port->name);
        for (const std::string& portName : names) {
            Port* port = item->FindPort(portName);
            // Looked up again by name, because an earlier connection may have changed the list. A
            // port that is its own peer counts as open; one with another peer is skipped.
            if (!port || (port->peer && port->peer != port))
                continue;
            // Clears a self-connection and reports it before the new connection is made.
            port->peer = nullptr;
            item->PortPeerChanged(port);
            if (!PlugPort(item, port)) {
                GetMessageLog().PostText("Initialize unable to connect plug");
                // The first failure ends the whole pass: this item and the ones with higher ids
                // are not initialized.
                return;
            }
        }
        if (initialize)
            item->Initialize(1);
    }
}

// Compares the load count of the port type table with the one seen last, so repeated calls cost
// nothing until the table is loaded again. True means that the port variables were refreshed.
bool SimulationObjectSystem::SyncPortTypes() {
    const int32_t stamp = GetPortTypeTable().loads;
    if (portTypeStamp == stamp)
        return false;
    for (auto& [id, item] : items_)
        if (item->IsKindOf(kTypeSimObj))
            static_cast<SimObj*>(item.get())->RefreshAllPortVariables();
    portTypeStamp = stamp;
    return true;
}

// Rebuilds the groups from scratch, as they hold plain pointers into the root drawing. DeleteItem
// and Clear call it after removing elements.
void SimulationObjectSystem::GroupDisplayElements() {
    displayGroups.clear();
    for (NODrawingData* element = rootDrawing.FirstElement(); element; element = rootDrawing.NextElement(element)) {
        std::string key = element->variable ? element->variable->GetName() : std::string();
        // The group is what follows the second underscore: "A_12_Pumps" gives "Pumps" and
        // "A_12_Pumps_Old" gives "Pumps_Old". A name with fewer underscores, such as "Tank_Level",
        // is used whole. Elements without a variable share one group.
        size_t first = key.find('_');
        size_t second = first == std::string::npos ? std::string::npos : key.find('_', first + 1);
        if (second != std::string::npos)
            key = key.substr(second + 1);
        displayGroups[key].push_back(element);
    }
}

void SimulationObjectSystem::ResetAllStatistics() {
    for (auto& [id, item] : items_)
        item->ResetStatistics();
}

void SimulationObjectSystem::CollectAllStatistics(std::vector<ProcedureStatistic>& list) {
    for (auto& [id, item] : items_)
        item->CollectStatistics(list);
}

void SimulationObjectSystem::ClearAllIoTags() {
    for (auto& [id, item] : items_)
        item->ClearIoTags();
}

// Appends the lines of all hits to the list, ordered by the full names of their objects, and
// answers the sum of the hit counts.
int SimulationObjectSystem::FindTextInItems(const std::string& text, std::vector<std::string>& list) {
    // Hits are listed by the full names of their objects; only objects with a
    // hit have their full names made and sorted.
    struct Hits {
        std::string fullName;
        std::vector<std::string> lines;
    };
    std::vector<Hits> withHits;
    std::vector<std::string> lines;
    int found = 0;
    for (auto& [id, item] : items_) {
        if (!item->IsKindOf(kTypeSimObj))
            continue;
        const int hits = static_cast<SimObj*>(item.get())->FindText(text, lines);
        if (hits == 0 && lines.empty())
            continue;
        // Made only after a hit, since building a full name climbs the area chain.
        std::string fullName = GetItemFullName(item.get());
        // Of objects that share a full name only the first is searched.
        bool shadowed = false;
        const auto itemId = id; // clang 14 cannot capture a structured binding
        byName_.ForEach(item->GetName(), [&](int32_t otherId, SimObjBase* other) {
            // The ids come in ascending order, so on reaching its own id the item has met no
            // earlier namesake and the walk can stop.
            if (otherId >= itemId)
                return true;
            // Sharing the short name is not enough: Pump in area A and Pump in area B have
            // different full names and are both listed.
            shadowed = other->IsKindOf(kTypeSimObj) && GetItemFullName(other) == fullName;
            return shadowed;
        });
        if (!shadowed) {
            found += hits;
            withHits.push_back({std::move(fullName), std::move(lines)});
        }
        // Needed on both paths: a shadowed item leaves its lines behind, and a moved-from vector
        // has unspecified contents.
        lines.clear();
    }
    std::stable_sort(withHits.begin(), withHits.end(),
                     [](const Hits& a, const Hits& b) { return a.fullName < b.fullName; });
    for (Hits& hits : withHits)
        list.insert(list.end(), std::make_move_iterator(hits.lines.begin()), std::make_move_iterator(hits.lines.end()));
    return found;
}

// Posts the SimObjs whose own name contains the part, matching case. The map sorts them by full
// name, and try_emplace keeps the lowest id where full names coincide. The log's limit applies, so
// a long result may be cut short.
void SimulationObjectSystem::ReportItemsByName(const std::string& part) {
    std::map<std::string, SimObjBase*> byFullName;
    for (auto& [id, item] : items_)
        if (item->IsKindOf(kTypeSimObj) && item->GetName().find(part) != std::string::npos)
            byFullName.try_emplace(GetItemFullName(item.get()), item.get());
    for (auto& [fullName, item] : byFullName)
        GetMessageLog().PostMessage(MessageLocation(fullName, item, -1, -1));
}

namespace {

std::string Lowered(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Item names come from the configuration: only letters, digits, '-' and '_'
// reach a file name, so that no name leaves the folder or hides as a dot file.
std::string SafeFileStem(const std::string& name) {
    // "Tank 3/A" becomes "Tank_3_A". Different names can end up alike, which is why DumpToFiles
    // puts the id in front.
    std::string stem;
    for (char c : name)
        stem += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
    return stem;
}

} // namespace

// Unlike ReportItemsByName, ignores case, returns the hits instead of posting them, and finds
// nothing for an empty text.
std::vector<MessageLocation> SimulationObjectSystem::FindItems(const std::string& text) const {
    std::vector<MessageLocation> found;
    if (text.empty())
        return found;
    const std::string wanted = Lowered(text);
    std::map<std::string, const SimObjBase*> byFullName;
    for (auto& [id, item] : items_)
        if (item->IsKindOf(kTypeSimObj) && Lowered(item->GetName()).find(wanted) != std::string::npos)
            byFullName.try_emplace(GetItemFullName(item.get()), item.get());
    for (auto& [fullName, item] : byFullName)
        found.emplace_back(fullName, item, -1, -1);
    return found;
}

// Writes one text file per SimObj and answers how many were written. A folder that cannot be made
// raises no error here; it shows in a lower count.
int SimulationObjectSystem::DumpToFiles(const std::string& folder) const {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    int written = 0;
    for (auto& [id, item] : items_) {
        if (!item->IsKindOf(kTypeSimObj))
            continue;
        std::string text = "Name: " + GetItemFullName(item.get()) + "\nType: " + item->GetTypeName() +
                           "\nId: " + std::to_string(id) + "\n";
        const std::string path =
            (std::filesystem::path(folder) / (std::to_string(id) + "_" + SafeFileStem(item->GetName()) + ".txt")).string();
        if (WriteFileAtomically(path, text))
            ++written;
    }
    return written;
}

void SimulationObjectSystem::RemoveServerTags(const std::vector<std::string>& serverNames) {
    for (const std::string& serverName : serverNames)
        for (auto& [id, item] : items_)
            for (SimObjBase* attached : item->attachedItems) {
                if (!attached->IsKindOf(kTypeSimIO))
                    continue;
                IOTagList& tags = static_cast<SimIO*>(attached)->tagList;
                // Runs from the end, so that removing a tag does not shift those still to be
                // checked. An empty list starts at -1 and is skipped.
                for (int16_t i = static_cast<int16_t>(tags.count - 1); i >= 0; --i)
                    if (tags.ServerNameOf(i) == serverName)
                        tags.RemoveConnection(i);
            }
}

// Empties the links but leaves the entries in their lists, whereas RemoveServerTags removes whole
// tags.
void SimulationObjectSystem::ReleaseIOTagLinks() {
    for (auto& [id, item] : items_)
        for (SimObjBase* attached : item->attachedItems)
            if (attached->IsKindOf(kTypeSimIO))
                for (Ptr<DCSIItem>& link : static_cast<SimIO*>(attached)->tagList.items)
                    link = {};
}

// Resolves the stored ids to pointers at the time of the call. An id that is unknown or names an
// item of the wrong kind gives null, so callers must be ready for any of the pointers to be null.
StartSettings SimulationObjectSystem::GetStartSettings() const {
    StartSettings s;
    s.flagA = startFlagA;
    SimObjBase* area = FindItem(startAreaId);
    s.area = area && area->IsKindOf(kTypeProcessArea) ? static_cast<ProcessArea*>(area) : nullptr;
    SimObjBase* item = FindItem(startItemId);
    s.item = item && item->IsKindOf(kTypeSimObj) ? static_cast<SimObj*>(item) : nullptr;
    s.flagB = startFlagB;
    s.flagC = startFlagC;
    SimObjBase* item2 = FindItem(startItem2Id);
    s.item2 = item2 && item2->IsKindOf(kTypeSimObj) ? static_cast<SimObj*>(item2) : nullptr;
    return s;
}

// Marks every SimObj for recompiling when the library generation differs from the stored one, and
// answers whether it did. Any difference counts, not just a higher number.
bool SimulationObjectSystem::TakeOverChangedLibraries() {
    const int32_t current = CurrentLibraryGeneration();
    if (current == libraryGeneration)
        return false;
    for (const auto& [id, item] : items_)
        if (item->IsKindOf(kTypeSimObj))
            static_cast<SimObj*>(item.get())->MarkChangedAndRecompile();
    libraryGeneration = current;
    return true;
}

// Accepts the present generation without recompiling, so the next TakeOverChangedLibraries acts
// only on changes made after this call.
void SimulationObjectSystem::StoreLibraryGeneration() { libraryGeneration = CurrentLibraryGeneration(); }

} // namespace tarvik

namespace tarvik {

std::vector<NODrawingData*> SimulationObjectSystem::ExternalElements() const {
    std::vector<NODrawingData*> list;
    auto take = [&list](const SOBDrawingData& drawing, bool rootDrawingItself) {
        // Elements with a head or an area are left out everywhere. In the root drawing all others
        // count; in an item's drawing only those marked external do.
        for (const auto& element : drawing.elements)
            if (!element->head && (rootDrawingItself ? !element->area : element->external && !element->area))
                list.push_back(element.get());
    };
    take(rootDrawing, true);
    for (const auto& [id, item] : items_)
        take(item->drawing, false);
    return list;
}

// Null and repeated observers are ignored, so each is told once per deletion. The system does not
// own them, and an observer has to be removed before it is destroyed.
void SimulationObjectSystem::AddDeletionObserver(ItemDeletionObserver* observer) {
    if (observer && std::find(deletionObservers_.begin(), deletionObservers_.end(), observer) == deletionObservers_.end())
        deletionObservers_.push_back(observer);
}

void SimulationObjectSystem::RemoveDeletionObserver(ItemDeletionObserver* observer) {
    std::erase(deletionObservers_, observer);
}

} // namespace tarvik
