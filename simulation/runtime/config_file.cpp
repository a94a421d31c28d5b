/*
 * Writes an executive's whole configuration to an archive and reads it back, accepting versions
 * from 1.0 up to CurrentFileVersion. Sections follow each other without lengths or tags written
 * here, so writer and reader must go through them in the same order, and the reader's version
 * tests decide which sections an older file has. Items take two passes: first every type id and
 * body, then every reference section, once all items exist to be pointed at. A failed load returns
 * -1 and leaves behind whatever was read so far. ReadIoSystemCodes opens a file separately and
 * reads just its first few values.
 */
#include "simulation/runtime/config_file.h"

#include "core/archive/archive.h"
#include "core/base/number_text.h"
#include "core/base/user_notice.h"
#include "core/exception_code.h"
#include "language/values/numobj.h"
#include "language/values/object_values.h"
#include "simulation/objects/display_element.h"
#include "simulation/objects/part_block.h"
#include "simulation/objects/process_area.h"
#include "simulation/objects/simio.h"
#include "simulation/objects/simobj.h"
#include "simulation/runtime/dynamic.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/message_log.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>

namespace tarvik {

namespace {

const char kInvalidData[] = "The file you are trying to load does not contain valid data.";


// Shared by both watch lists and not reset between loads, so sequence numbers keep rising for the
// life of the process; the first one given is 1.
int32_t& WatchCounter() {
    static int32_t counter = 0;
    return counter;
}

// An entry without an item or variable still writes its id (0) and its name (empty), which keeps
// the fields of every entry in the same places.
void SaveWatchList(Archive& ar, const std::vector<WatchEntry>& list) {
    ar.WriteLong(static_cast<int32_t>(list.size()));
    for (const WatchEntry& w : list) {
        ar.WriteString(w.name);
        ar.WriteLong(w.item ? w.item->id : 0);
        ar.WriteString(w.variable ? w.variable->GetName() : std::string());
    }
}

// Needs the items to be in the system already, since entries are stored by item id and variable
// name. It replaces the list's old contents.
void LoadWatchList(Archive& ar, std::vector<WatchEntry>& list, SimulationObjectSystem& system) {
    list.clear();
    int32_t count = ar.ReadLong();
    // The count is taken from the file as it stands: a negative one gives an empty list, and one
    // that is too large stops at the first failed read.
    for (int32_t i = 0; i < count && ar.Good(); ++i) {
        WatchEntry w;
        w.name = ar.ReadStringObject();
        // The item must be resolved before the variable, because the variable's name is looked up
        // within that item.
        w.item = system.FindItem(ar.ReadLong());
        w.variable = FindDynamicVariable(w.item, ar.ReadStringObject());
        w.sequence = ++WatchCounter();
        // An entry cut off by the end of the file is dropped instead of being stored half read.
        if (ar.Good())
            list.push_back(std::move(w));
    }
}

void SaveDisplayEntries(Archive& ar, const std::vector<DisplayEntry>& list) {
    ar.WriteLong(static_cast<int32_t>(list.size()));
    for (const DisplayEntry& d : list) {
        ar.WriteLong(d.objectId);
        ar.WriteLong(d.valueA);
        ar.WriteLong(d.valueB);
        ar.WriteString(d.name);
        ar.WriteShort(d.flags);
        ar.WriteShort(d.item ? 1 : 0);
        ar.WriteLong(d.item ? d.item->id : 0);
    }
}

void LoadDisplayEntries(Archive& ar, double v, std::vector<DisplayEntry>& list, SimulationObjectSystem& system) {
    list.clear();
    int32_t count = ar.ReadLong();
    for (int32_t i = 0; i < count && ar.Good(); ++i) {
        DisplayEntry d;
        d.objectId = ar.ReadLong();
        d.valueA = ar.ReadLong();
        d.valueB = ar.ReadLong();
        d.name = ar.ReadStringObject();
        // Fields that came with later versions get a default in older files: up to 1.637 there are
        // no flags, and up to 1.641 no item, so d.item keeps its initial value.
        d.flags = v > 1.637 ? ar.ReadShort() : 0;
        if (v > 1.641) {
            // The short saying whether there is an item is skipped: the id is written either way,
            // so it alone decides the look-up.
            ar.ReadShort();
            d.item = system.FindItem(ar.ReadLong());
        }
        if (ar.Good())
            list.push_back(std::move(d));
    }
}

// The most items whose look-up room a load makes ahead of reading them.
constexpr int32_t kItemsReservedOnLoad = 1 << 16;
// The room of each block the items of a configuration are carved from.
constexpr size_t kItemRunRoom = 64 * 1024;

// A process-area chain that returns to an area already on it is cut where it
// closes, so that every walk up the chain ends.
int CutAreaCycles(SimulationObjectSystem& system) {
    int cut = 0;
    for (const auto& [id, owned] : system.Items()) {
        SimObjBase* item = owned.get();
        // The starting item counts as seen, so an area that is its own parent is caught at the
        // first step.
        std::set<const SimObjBase*> seen{item};
        SimObjBase* at = item;
        while (at->processArea) {
            // Suppose A is in B, B in C and C in B. The walk from A sees B, then C, then meets B
            // again while standing on C, so C's link is the one cut, leaving A in B in C with C at
            // the top.
            if (!seen.insert(at->processArea).second) {
                GetMessageLog().PostText("** The process area '" + at->GetName() +
                                         "' was inside itself; it has been moved to the top level.");
                at->SetProcessArea(nullptr);
                // The id is part of the saved item body, so it is zeroed too; otherwise the next
                // save would write the cut link again.
                at->processAreaId = 0;
                ++cut;
                break;
            }
            at = at->processArea;
        }
    }
    return cut;
}

} // namespace

// Any section added, moved or removed here needs the same change in ReadConfiguration, behind a
// version test so that older files still load. The first values, up to the server types, are also
// read by ReadIoSystemList.
void SerializeConfiguration(SimulationExecutive& executive, Archive& ar, int32_t exportContext) {
    SimulationObjectSystem& system = executive.system;
    RuntimeTables& tables = executive.tables;
    RuntimeLinks& links = *executive.links;
    // Null means an ordinary save. Otherwise it points at this function's own parameter, so
    // nothing called here may keep the pointer after the save.
    const void* context = exportContext ? &exportContext : nullptr;
    // Numbering comes before the first section and is undone by ClearIds after the last one, so
    // the ids serve this one save.
    executive.objectTable.NumberForSave();
    ar.WriteFloat(CurrentFileVersion);
    // A fixed check value: the reader refuses a file above version 1.613 that holds anything but 1
    // here.
    ar.WriteLong(1);
    ar.WriteLong(static_cast<int32_t>(executive.ioSystems.size()));
    for (const auto& server : executive.ioSystems)
        ar.WriteLong(server->GetLiveServerType());
    links.Write3DWorldSettings(ar);
    tables.scenarios.SaveScenarios(ar, true);
    GetObjectDefinitions().Save(ar);
    const bool exportForm = exportContext >= 1 && exportContext <= 3;
    // The stored sense is inverted: 0 marks the export form, and the reader turns a 0 back into
    // true for ReadLibraries. An export context of 4 still reaches the items as a context, but
    // writes 1 here.
    ar.WriteShort(exportForm ? 0 : 1);
    links.WriteLibraries(ar, exportForm, exportContext);
    links.ResetMaterialReferences();
    system.globalStatic.Save(ar);
    system.globalDynamic.Save(ar);
    ar.WriteString(system.configurationText);
    // The reader skips this value, yet it has to stay, since the item count is read right after
    // it.
    ar.WriteLong(1);
    ar.WriteLong(static_cast<int32_t>(system.ItemCount()));
    // Both passes below use this one list, so the reference sections come in the same order as the
    // bodies. The reader relies on that to match most items without a look-up.
    const std::vector<SimObjBase*> items = system.ItemList();
    for (size_t i = 0; i < items.size(); ++i) {
        SimObj::FetchForSave(items, i, false);
        // The type id goes ahead of the body because the reader must create an object of the right
        // kind before it can read one.
        ar.WriteShort(static_cast<int16_t>(items[i]->typeId));
        items[i]->Save(ar, context);
    }
    system.displayVariables.Save(ar);
    system.rootDrawing.Save(ar);
    for (int32_t pane : system.borderPaneItemIds)
        ar.WriteLong(pane);
    for (size_t i = 0; i < items.size(); ++i) {
        SimObj::FetchForSave(items, i, true);
        ar.WriteLong(items[i]->id);
        items[i]->Serialize2(ar, &system, context);
    }
    system.rootDrawing.Serialize2(ar, &system, context);
    links.WriteBackground(ar);
    tables.scenarios.SaveScenarios(ar, false);
    SaveWatchList(ar, tables.watchA);
    SaveWatchList(ar, tables.watchB);
    tables.trends.SaveTrendExports(ar);
    // Only the number of sound sets is stored here, and the reader discards it.
    ar.WriteLong(static_cast<int32_t>(system.soundSets.size()));
    SaveDisplayEntries(ar, tables.displayEntries);
    tables.areaHotKeys.SaveList(ar, &system);
    links.WriteUserOptionDefaults(ar);
    ar.WriteLong(system.currentArea ? system.currentArea->id : 0);
    ar.WriteShort(executive.settings.viewMode ? 1 : 0);
    ar.WriteShort(system.startFlagA ? 1 : 0);
    ar.WriteLong(system.startAreaId);
    ar.WriteLong(system.startItemId);
    // The five start location floats are not stored together: 0 to 2 come first, then the area id,
    // then 3 and 4. The reader follows the same split.
    for (int i = 0; i < 3; ++i)
        ar.WriteFloat(system.startLocation[i]);
    ar.WriteLong(system.startLocationAreaId);
    ar.WriteFloat(system.startLocation[3]);
    ar.WriteFloat(system.startLocation[4]);
    ar.WriteShort(system.startFlagB ? 1 : 0);
    ar.WriteLong(system.startItem2Id);
    ar.WriteShort(system.startFlagC ? 1 : 0);
    SaveDynamicBlock(executive, ar);
    executive.objectTable.ClearIds();
}

namespace {

// Returns the file's version, or -1 on failure. Besides the values it reads, it repairs the result
// at the end: duplicates and items tied to undrawn display variables are deleted, and looping
// process areas are cut.
float ReadConfiguration(SimulationExecutive& executive, Archive& ar, int32_t context) {
    SimulationObjectSystem& system = executive.system;
    RuntimeTables& tables = executive.tables;
    RuntimeLinks& links = *executive.links;
    MessageLog& log = GetMessageLog();
    ObjectTable& table = executive.objectTable;
    system.BuildTypeLibrary();
    // The old configuration goes before the version is looked at, so a file refused below does not
    // leave it in place.
    system.Clear();
    system.globalStatic.Clear();
    system.globalDynamic.Clear();
    system.displayVariables.Clear();
    system.configurationText.clear();
    system.currentArea = nullptr;

    const float version = ar.ReadFloat();
    // The limits below are double literals, and the float nearest to a decimal can lie slightly
    // above or below it. A new limit therefore belongs between two written versions, not on one.
    const double v = version;
    if (!ar.Good()) {
        log.PostText("Invalid version " + FixedText(version) + " encountered.  Unable to read file.");
        return -1.0f;
    }
    if (v < 2.065)
        links.ClearSceneCompatibility();
    if (v < 1.0) {
        log.PostText("Invalid version " + FixedText(version) + " encountered.  Unable to read file.");
        return -1.0f;
    }
    // Newer files are refused by the float itself, so that every file this
    // program writes is read back.
    if (version > CurrentFileVersion) {
        log.PostText("This executable is not able to read a file of version " + FixedText(version) + ".");
        return -1.0f;
    }
    if (v > 1.613 && ar.ReadLong() != 1) {
        GetUserNotice().Show(kInvalidData, "Tarvik");
        return -1.0f;
    }
    // The server types are read only to get past them. The list is slightly older than the check
    // value above: a file of version 1.612 has the count but no check value.
    if (v > 1.611) {
        int32_t count = ar.ReadLong();
        for (int32_t i = 0; i < count && ar.Good(); ++i)
            ar.ReadLong();
    }
    if (v > 2.171)
        links.Read3DWorldSettings(ar, version);
    if (v > 1.755)
        tables.scenarios.LoadScenarios(ar, version, &system);
    if (v > 2.247)
        GetObjectDefinitions().Load(ar);
    // Three layouts: above 1.757 a short gives the form and the libraries follow; above 1.741 the
    // libraries come without that short; older files store none, so the defaults are used.
    if (v > 1.757)
        links.ReadLibraries(ar, ar.ReadShort() == 0);
    else if (v > 1.741)
        links.ReadLibraries(ar, false);
    else
        links.UseDefaultLibraries();
    links.ResetMaterialReferences();
    if (v > 1.601)
        system.globalStatic.Load(ar, false, &table, false);
    system.globalDynamic.Load(ar, false, &table, false);
    system.configurationText = ar.ReadStringObject();
    ar.ReadLong();
    const int32_t n = ar.ReadLong();
    if (!ar.Good())
        return -1.0f;
    links.SetStatusText("Loading: step 1.");
    // The loop reports the values 0 to n - 1, so 100 items end at 99.
    links.NextProgressStep(static_cast<double>(n) - 1.0);
    std::vector<SimObjBase*> order;
    // The count is the file's, unchecked: room is made ahead for a sane number at most.
    system.ReserveItems(static_cast<size_t>(std::clamp<int32_t>(n, 0, kItemsReservedOnLoad)));
    {
        // The items, with the parts and values they are read with, are carved
        // one after the other from a run of blocks: few heap calls, and each
        // item's parts lie together for the passes that walk every item.
        PartBlock::RunScope itemBlocks(kItemRunRoom);
        // Here the count is not clamped: a negative one reads no items, and one beyond the file's
        // contents ends the load at the first failed read.
        for (int32_t i = 0; i < n; ++i) {
            links.SetProgressValue(i);
            const int16_t typeId = ar.ReadShort();
            if (!ar.Good())
                return -1.0f;
            // The item is held here and not yet registered, since its id is known only once
            // Encountered has read the body. Any early return before registration destroys it.
            std::unique_ptr<SimObjBase> item(system.Add(typeId, false));
            if (!item) {
                char text[120];
                std::snprintf(text, sizeof text,
                              "SimulationObjectSystem::Deserialize() Encountered undefined object BaseType #%d\n",
                              static_cast<int>(typeId));
                log.PostText(text);
                return -1.0f;
            }
            item->ownerSystem = &system;
            // Lives for one turn of the loop, so Encountered must not keep its address.
            ItemFilePosition position{i, n};
            item->Encountered(ar, &position, &table, version);
            if (!ar.Good())
                return -1.0f;
            // The pointer and the id are taken before the move: afterwards `item` is empty, and a
            // refused item may be gone by the time the message needs its id.
            SimObjBase* raw = item.get();
            const int32_t id = raw->id;
            // A damaged file can repeat an id; the second item is dropped, and with
            // it the load, since what follows may refer to either.
            if (!system.RegisterLoadedItem(std::move(item))) {
                char text[120];
                std::snprintf(text, sizeof text,
                              "SimulationObjectSystem::Deserialize() Encountered duplicate object id %d\n",
                              static_cast<int>(id));
                log.PostText(text);
                return -1.0f;
            }
            order.push_back(raw);
            // For files before 1.767 the tags go to the last I/O system in the executive's list.
            // Nothing in this read creates those systems, so they must be there before it starts.
            if (v < 1.767 && raw->IsKindOf(kTypeSimIO) && !executive.ioSystems.empty())
                static_cast<SimIO*>(raw)->tagList.AssignServerToAll({DcsServerId(executive.ioSystems.back().get())});
        }
    }
    if (v > 2.141) {
        system.displayVariables.Load(ar, false, &table, false);
        system.rootDrawing.Load(ar, version);
    }
    for (int32_t& pane : system.borderPaneItemIds)
        pane = v > 2.183 ? ar.ReadLong() : 0;
    links.SetStatusText("Loading: step 2.");
    // Every body is registered by now, so a reference section can name items that stood earlier or
    // later in the file.
    for (int32_t i = 0; i < n; ++i) {
        const int32_t id = ar.ReadLong();
        // The file names the items in the order they were read, as the save
        // wrote them: the list read in the first pass answers without a look-up.
        const size_t at = static_cast<size_t>(i);
        // If the ids come in some other order, the look-up by id still finds the item; only the
        // shortcut and the fetching ahead are lost.
        const bool inOrder = at < order.size() && order[at]->id == id;
        SimObjBase* item = inOrder ? order[at] : system.FindItem(id);
        // An item joins the ports of the items beside it: the one after it
        // is asked for a step earlier than a pass over single items would.
        if (inOrder) {
            SimulationObjectSystem::FetchAhead(order, at + 1);
            // References mostly name items near their own: where the look-up
            // of one two ahead begins is asked for too.
            if (at + 2 < order.size())
                system.FetchItemSlot(order[at + 2]->id);
        }
        if (!item || !ar.Good()) {
            char text[120];
            std::snprintf(text, sizeof text,
                          "\nSimulationObjectSystem::Deserialize() Encountered invalid object id %d heading attachments",
                          static_cast<int>(id));
            log.PostText(text);
            return -1.0f;
        }
        item->Deserialize2(ar, &system, nullptr, version);
    }
    if (v > 2.141)
        system.rootDrawing.Deserialize2(ar, &system, nullptr, version, false);
    // From above 1.669 up to 2.105 the background was a single texture name, and an empty name
    // leaves the background as it is.
    if (v > 2.105) {
        links.ReadBackground(ar);
    } else if (v > 1.669) {
        std::string texture = ar.ReadStringObject();
        if (!texture.empty())
            links.SetBackgroundTexture(texture);
    }
    if (v > 1.593)
        tables.scenarios.LoadScenarios(ar, version, &system);
    if (v > 1.605)
        LoadWatchList(ar, tables.watchA, system);
    if (v > 1.651)
        LoadWatchList(ar, tables.watchB, system);
    if (v > 1.627)
        tables.trends.LoadTrendExports(ar, version, system);
    if (v > 1.795)
        ar.ReadLong();
    if (v > 1.629)
        LoadDisplayEntries(ar, v, tables.displayEntries, system);
    if (v > 1.689)
        tables.areaHotKeys.LoadList(ar, version, &system);
    if (v > 1.643)
        links.ReadUserOptionDefaults(ar);
    else
        links.LoadUserOptionsFile();
    if (v > 1.645) {
        // The id could name an item of another kind, so the kind is tested before the cast;
        // anything but a process area leaves no current area.
        SimObjBase* area = system.FindItem(ar.ReadLong());
        system.currentArea = area && area->IsKindOf(kTypeProcessArea) ? static_cast<ProcessArea*>(area) : nullptr;
    }
    executive.settings.viewMode = v > 2.002 ? ar.ReadShort() == 1 : false;
    // The next few blocks belong to sections that only a span of versions had. Their values are
    // dropped, but each must be read with its exact types, or everything after it would be read
    // from the wrong place.
    if (v > 1.807 && v < 2.047) {
        ar.ReadLong();
        for (int i = 0; i < 5; ++i)
            ar.ReadFloat();
    }
    // In version 2.05, for example, each entry ends with the extra short and one more long follows
    // the list; in 2.06 the short remains but the long is gone.
    if (v > 2.047 && v < 2.067) {
        int32_t m = ar.ReadLong();
        for (int32_t i = 0; i < m && ar.Good(); ++i) {
            ar.ReadLong();
            ar.ReadFloat();
            ar.ReadFloat();
            ar.ReadStringObject();
            ar.ReadLong();
            for (int k = 0; k < 3; ++k)
                ar.ReadFloat();
            if (v > 2.049)
                ar.ReadShort();
        }
        if (v < 2.055)
            ar.ReadLong();
    }
    if (v > 2.061 && v < 2.063)
        ar.ReadLong();
    if (v > 2.063) {
        system.startFlagA = ar.ReadShort() == 1;
        system.startAreaId = ar.ReadLong();
        system.startItemId = ar.ReadLong();
        // Between 2.063 and 2.069 the start settings have no location, so startFlagB comes
        // straight after the item id.
        if (v > 2.069) {
            for (int i = 0; i < 3; ++i)
                system.startLocation[i] = ar.ReadFloat();
            system.startLocationAreaId = ar.ReadLong();
            system.startLocation[3] = ar.ReadFloat();
            system.startLocation[4] = ar.ReadFloat();
        }
        system.startFlagB = ar.ReadShort() == 1;
        if (v > 2.091) {
            system.startItem2Id = ar.ReadLong();
            system.startFlagC = ar.ReadShort() == 1;
        } else {
            system.startItem2Id = 0;
            system.startFlagC = true;
        }
    } else {
        system.startFlagA = false;
        system.startAreaId = system.startItemId = 0;
        system.startFlagB = true;
    }
    if (v > 2.099 && v < 2.215) {
        ar.ReadStringObject();
        ar.ReadShort();
        for (int i = 0; i < 7; ++i)
            ar.ReadLong();
    }
    table.ClearIds();
    LoadDynamicBlock(executive, ar, 1);
    // A file that ended before its last section is damaged, however much of it read.
    if (!ar.Good())
        return -1.0f;

    // Items to delete are gathered first, because deleting them inside the loops would change the
    // collection being walked. Duplicates also miss PrepareBuild.
    std::vector<SimObjBase*> lost;
    for (const auto& [id, item] : system.Items()) {
        if (item->IsDuplicate())
            lost.push_back(item.get());
        else
            item->PrepareBuild(&system);
    }
    // Has to come before the items are hung under their areas, so that any walk up the chain from
    // there on comes to an end.
    CutAreaCycles(system);
    // Display variables that no element of the root drawing shows. Their names are collected first
    // because Remove changes the list this loop walks. Files up to 2.141 load no display variables
    // and so have none to drop.
    std::vector<std::string> unshown;
    for (const auto& value : system.displayVariables.Values()) {
        bool shown = false;
        for (const auto& element : system.rootDrawing.elements)
            if (element->variable == value.get())
                shown = true;
        if (!shown)
            unshown.push_back(value->GetName());
    }
    for (const std::string& name : unshown) {
        NumObj* value = system.displayVariables.FindExact(name);
        // SimIO items bound to the undrawn variable go with it. The search in `lost` keeps an item
        // already noted as a duplicate from being listed, and so deleted, twice.
        for (const auto& [id, item] : system.Items())
            if (item->IsKindOf(kTypeSimIO) && static_cast<SimIO*>(item.get())->variable == value &&
                std::find(lost.begin(), lost.end(), item.get()) == lost.end())
                lost.push_back(item.get());
        // Comes after the loop above, which still compares items against the variable's address.
        system.displayVariables.Remove(name);
    }
    for (const auto& [id, item] : system.Items())
        links.HangItemUnderArea(item.get());
    if (!lost.empty()) {
        log.PostText("** A total of " + std::to_string(lost.size()) + " lost/disconnected objects were deleted.");
        for (auto it = lost.rbegin(); it != lost.rend(); ++it)
            system.DeleteItem(*it);
    }
    links.Refresh3DItems();
    (void)context;
    return version;
}

} // namespace

float DeserializeConfiguration(SimulationExecutive& executive, Archive& ar, int32_t context) {
    // A damaged file throws from deep inside an item's body (a wrong reference
    // marker, a text where a number stands); the read is abandoned like any
    // other failed read.
    try {
        // An exception destroys the item being read on its way out, while items already registered
        // stay in the system, as with the other failures.
        return ReadConfiguration(executive, ar, context);
    } catch (...) {
        GetMessageLog().PostText(DescribeCurrentException());
        return -1.0f;
    }
}

// The result has three forms: {-1} when the file has no readable list, {0} when the list is there
// but empty, and otherwise the server type codes in stored order.
static std::vector<int32_t> ReadIoSystemList(const std::string& fileName, RuntimeLinks* links) {
    (void)links;
    Archive ar;
    if (!ar.Open(fileName, "r"))
        return {-1};
    const float version = ar.ReadFloat();
    const double v = version;
    // Follows the same version limits as ReadConfiguration, but does not refuse newer files; that
    // is left to the full load.
    if (!ar.Good() || v <= 1.611)
        return {-1};
    if (v > 1.613 && ar.ReadLong() != 1) {
        GetUserNotice().Show(kInvalidData, "Tarvik");
        return {-1};
    }
    int32_t count = ar.ReadLong();
    if (!ar.Good() || count < 0)
        return {-1};
    if (count == 0)
        return {0};
    std::vector<int32_t> codes;
    for (int32_t i = 0; i < count; ++i) {
        int32_t code = ar.ReadLong();
        // A list cut short gives the codes read up to that point: with a count of 3 and two values
        // left in the file, two codes are returned.
        if (!ar.Good())
            break;
        codes.push_back(code);
    }
    return codes;
}

std::vector<int32_t> ReadIoSystemCodes(const std::string& fileName, RuntimeLinks* links) {
    // A text where a number is read throws; such a file holds no list, and
    // the load that follows reports it.
    try {
        return ReadIoSystemList(fileName, links);
    } catch (...) {
        return {-1};
    }
}

} // namespace tarvik
