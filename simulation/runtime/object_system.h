#pragma once
// The container of every item of one simulation configuration: unique ids,
// creation from the type library, look-up by id, name, link id and path, full
// names for messages, deletion together with every reference to the item, and
// plugging of unconnected ports into the reserved plug.
#include "language/procedures/procedure_services.h"
#include "language/values/numobj_list.h"
#include "language/values/scope_chain.h"
#include "simulation/objects/drawing_data.h"
#include "simulation/runtime/item_id_index.h"
#include "simulation/runtime/item_name_index.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarvik {

class NODrawingData;
class ObjectTable;
class NumObj;
class Port;
class PlugReserved;
class ProcessArea;
class SimObj;
class SimObjBase;
class SoundSet;
class SoundViewer;

// What the run-time services kept with the configuration (trends, scenarios
// with their test actions, hot keys, watch lists, display entries, sound sets)
// must do when the object system deletes an item or is cleared. The run-time
// installs its implementation; without one there is nothing to release.
class ObjectSystemServices {
public:
    virtual ~ObjectSystemServices() = default;
    // Releases every trend on the variable; answers how many were dropped.
    virtual int ReleaseTrendsOf(NumObj* variable) = 0;
    // Test actions and watch entries forget the variable.
    virtual void ForgetVariable(NumObj* variable) = 0;
    // Test actions forget the item; display entries clear their reference to it.
    virtual void ForgetItem(SimObjBase* item) = 0;
    // Area hot keys that show the area are removed.
    virtual void RemoveAreaHotKeys(ProcessArea* area) = 0;
    // Trends, trend exports and the scenario table are emptied (start of Clear).
    virtual void ClearServices() = 0;
    // A trend for a display element of kind 5; the handle is released with ReleaseTrend.
    virtual void* AddTrend(SimObjBase* owner, NumObj* variable, int32_t capacity, int32_t interval) = 0;
    virtual void ReleaseTrend(void* trend) = 0;
    virtual void SetTrendShape(void* trend, int32_t capacity, int32_t interval) = 0;
};

// A numbered place on the 2D pictures where code shows another item's drawing
// (the change-zone built-ins). Zones are made only by code; they are not
// stored with the configuration.
struct ChangeZone {
    int32_t number = 0;
    int32_t x = 0, y = 0;
    SimObjBase* item = nullptr; // not owned; cleared when the item is deleted
};

// Told before an item is deleted, while it is still whole: the 2D pictures
// drop their copies of its drawing, which refer to it.
class ItemDeletionObserver {
public:
    virtual ~ItemDeletionObserver() = default;
    virtual void OnItemDeleting(SimObjBase* item) = 0;
};

// The start settings handed to the auto-start of the command hub.
struct StartSettings {
    bool flagA = false;
    ProcessArea* area = nullptr;
    SimObj* item = nullptr;
    bool flagB = true;
    bool flagC = true;
    SimObj* item2 = nullptr;
};

class SimulationObjectSystem : public ObjectSystemView {
public:
    SimulationObjectSystem();
    ~SimulationObjectSystem() override;
    SimulationObjectSystem(const SimulationObjectSystem&) = delete;
    SimulationObjectSystem& operator=(const SimulationObjectSystem&) = delete;

    bool BuildTypeLibrary();
    SimObjBase* Add(int32_t typeId, bool registerItem);
    void RegisterNewItem(SimObjBase* item);
    // Takes ownership of an item that already carries its id (the configuration reader).
    // False when the id is taken: the first item keeps it and the newcomer is destroyed.
    bool RegisterLoadedItem(std::unique_ptr<SimObjBase> item);
    // Makes room in the look-up tables for this many more items, so that a
    // reader that knows its count does not grow them step by step.
    void ReserveItems(size_t count);
    // Gives up ownership of the item (throws int -1 when its id is not registered).
    std::unique_ptr<SimObjBase> UnregisterItem(SimObjBase* item);

    SimObjBase* FindItem(int32_t id) const;
    // Asks ahead for where FindItem(id) will look: a reader that expects
    // the id soon (the next one of a file) calls this.
    void FetchItemSlot(int32_t id) const { byId_.Fetch(id); }
    // The same for registering an item of this id and name (a reader that
    // has both long before the item is whole).
    void FetchRegistrySlots(int32_t id, const std::string& itemName) const
    {
        byId_.Fetch(id);
        byName_.Fetch(itemName);
    }
    SimObjBase* FindItemByName(const std::string& itemName, int32_t afterId) const;
    SimObjBase* FindItemByLinkId(int32_t value) const;
    std::string GetItemFullName(const SimObjBase* item) const;
    std::string GetItemFullNameById(int32_t id) const;
    SimObjBase* FindItemByPath(const std::string& path) const;
    bool IsInArea(const SimObjBase* item, const SimObjBase* area) const;
    bool IsTopLevelNameFree(const SimObjBase* item) const;
    std::vector<NODrawingData*> GetDisplayGroup(const std::string& groupName) const;

    void DeleteItem(SimObjBase* item);
    void AddDeletionObserver(ItemDeletionObserver* observer);
    void RemoveDeletionObserver(ItemDeletionObserver* observer);
    int Clear();
    void ResetSettings();

    void ConnectPlugPortAtBuild(SimObj* item, Port* port);
    void ConnectPlugAtInitialize(bool initialize);
    bool SyncPortTypes();
    void GroupDisplayElements();

    void ResetAllStatistics();
    void CollectAllStatistics(std::vector<struct ProcedureStatistic>& list);
    void ClearAllIoTags();
    int FindTextInItems(const std::string& text, std::vector<std::string>& list);
    void ReportItemsByName(const std::string& part);
    // The simulation items whose names hold `text`, whatever the case, as
    // message locations in full-name order; an empty text finds nothing.
    std::vector<class MessageLocation> FindItems(const std::string& text) const;
    // Writes one text file per simulation item into `folder` (made when
    // missing), each named after its item's id and a safe form of its name;
    // answers how many were written.
    int DumpToFiles(const std::string& folder) const;
    void RemoveServerTags(const std::vector<std::string>& serverNames);
    // Drops every IO tag connection's reference to its DCS item; the
    // connections stay, to be bound again to the servers connected next.
    void ReleaseIOTagLinks();
    StartSettings GetStartSettings() const;
    // The display elements shown on the top-level picture: those of the root
    // drawing and the external ones whose process area is gone, in item order.
    std::vector<NODrawingData*> ExternalElements() const;
    // The drawing that holds an element of no owner.
    SOBDrawingData& ExternalDrawing() { return rootDrawing; }

    // When the procedure libraries' generation differs from the one stored
    // here, every item takes the new procedures over (its procedures compile
    // again at the next build), the generation is stored and the answer is
    // true; otherwise false.
    bool TakeOverChangedLibraries();
    // The items use the libraries as they are now (after a load or a build).
    void StoreLibraryGeneration();

    // The items in ascending id order.
    const std::map<int32_t, std::unique_ptr<SimObjBase>>& Items() const { return items_; }
    // The same items in a plain list, for passes that visit every item (a
    // save makes two): the map is walked once, and a pass asks for the items
    // it visits next while it works on the present one.
    std::vector<SimObjBase*> ItemList() const;
    // A pass asks for the lines of the item three ahead, for the lists that
    // hang off the item two ahead once its lines are in, and for what those
    // lists hold (ports, variables) one ahead.
    static void FetchAhead(const std::vector<SimObjBase*>& items, size_t at);
    size_t ItemCount() const { return items_.size(); }
    PlugReserved* ReservedPlug() const { return reservedPlug_.get(); }
    const std::vector<std::unique_ptr<SimObjBase>>& TypeLibrary() const { return typeLibrary_; }
    int32_t NextId() const { return nextId_; }

    // The context that variable-list readers get (the object-definition registry).
    ObjectTable* ObjectDefinitionContext() const { return objectDefinitionContext; }
    // The context that procedures of the items get.
    void* ProcedureContext() const { return procedureContext; }

    // What procedures see of the system.
    std::string FullItemName(int32_t itemNumber) override { return GetItemFullNameById(itemNumber); }
    uint32_t IntervalCount() override { return intervalCount; }
    ProcedureOwner* FindOwner(int32_t itemNumber) override;
    ObjectTable* ObjectRecords() override { return objectDefinitionContext; }

    // Called by SimObjBase::SetName so that look-ups by name stay constant-time.
    void OnItemRenamed(SimObjBase* item, const std::string& oldName);

    ObjectSystemServices* services = nullptr; // not owned
    uint32_t intervalCount = 0;                // kept by the executive

    int32_t startItemId = 0;
    int32_t startAreaId = 0;
    int32_t startLocationAreaId = 0; // the area id of the start location
    float startLocation[5] = {};     // position x, y, z, rotation x, rotation y
    bool startFlagA = false;
    bool startFlagB = true;
    int32_t startItem2Id = 0;
    bool startFlagC = true;
    bool built = true;
    int32_t portTypeStamp = 0;
    int32_t borderPaneItemIds[4] = {};
    std::map<std::string, std::vector<NODrawingData*>> displayGroups;
    std::map<int32_t, ChangeZone> changeZones; // by zone number
    // --- Sound sets (sound_set.cpp).
    // The set's id: a new one, or that of a set with the same object, files
    // and position; -1 when files is empty or the counts do not match it.
    int PlaySoundSet(SimObjBase* object, const std::vector<std::string>& files,
                     const std::vector<int32_t>& repetitions);
    // -1 when no set has the id, else 0.
    int PauseSoundSet(int32_t id, int16_t newState);
    int ResumeSoundSet(int32_t id);
    int DeleteSoundSet(int32_t id);
    void StopAllSoundSets();
    // Ascending id (ids only rise, so a new set goes at the end); a vector,
    // as the run step walks every set each step.
    std::vector<std::unique_ptr<SoundSet>> soundSets;
    SoundSet* FindSoundSet(int32_t id) const;
    int32_t soundSetCounter = 0;
    SoundViewer* soundViewer = nullptr; // not owned; the engine's sounds and the 3D viewer
    std::string configurationText;
    ProcessArea* currentArea = nullptr;
    NumObjList globalStatic;
    NumObjList globalDynamic;
    std::string testResultText;
    ScopeChain globalScopeChain;
    SOBDrawingData rootDrawing;
    NumObjList displayVariables;
    ObjectTable* objectDefinitionContext = nullptr;
    void* procedureContext = nullptr;
    int32_t libraryGeneration = 0;    // the libraries' generation the items last took over
    int32_t libraryChangeCounter = 0; // raised by Run each time it finds changed libraries

private:
    void IndexName(SimObjBase* item);
    void UnindexName(SimObjBase* item, const std::string& itemName);
    // Drops the variables from the run-time services and from every drawing,
    // visiting each drawing once for all of them.
    void ReleaseVariables(const std::vector<NumObj*>& variables);
    bool PlugPort(SimObj* item, Port* port);

    int32_t nextId_ = 1;
    std::vector<ItemDeletionObserver*> deletionObservers_; // not owned
    std::map<int32_t, std::unique_ptr<SimObjBase>> items_; // owns; ascending id order
    // ItemList's answer, kept until the items change: a walk of the tree's
    // nodes waits on memory at every node.
    mutable std::vector<SimObjBase*> itemList_;
    mutable bool itemListValid_ = false;
    ItemIdIndex byId_;                                     // constant-time FindItem
    // Ids of the items of each name, ascending, so that look-up by name does not scan.
    ItemNameIndex byName_;
    std::unique_ptr<PlugReserved> reservedPlug_;
    bool libraryBuilt_ = false;
    std::vector<std::unique_ptr<SimObjBase>> typeLibrary_;
};

// The live system that messages name items from (the executive installs it).
SimulationObjectSystem* GetLiveObjectSystem();
void SetLiveObjectSystem(SimulationObjectSystem* system);

// The procedure libraries' generation counter, which lives above the objects:
// the shell installs the libraries' own; without one it stays 0.
using LibraryGenerationSource = int32_t (*)();
LibraryGenerationSource SetLibraryGenerationSource(LibraryGenerationSource source);
int32_t CurrentLibraryGeneration();

} // namespace tarvik
