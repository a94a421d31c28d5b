/*
 * Writes and reads the values that a run changes as one archive block, in the same order both
 * ways: version, marker, object records, global list, item records, trends. The executive's object
 * table holds its ids only while a save or load is under way, and both functions clear them at the
 * end. Reading matches records to items by id, so the configuration must be in place before it
 * starts. Smaller differences between file and configuration go to the message log.
 */
#include "simulation/runtime/dynamic.h"

#include "core/archive/archive.h"
#include "core/base/user_notice.h"
#include "simulation/objects/simobj.h"
#include "simulation/objects/simobj_base.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/message_log.h"

#include <set>

namespace tarvik {

namespace {
constexpr float kDataVersion = 2.296f;
}

int SaveDynamicBlock(SimulationExecutive& executive, Archive& ar) {
    SimulationObjectSystem& system = executive.system;
    ar.WriteFloat(kDataVersion);
    ar.WriteLong(2);
    // The records need their numbers before the table is written, and the numbers must hold until
    // ClearIds at the end.
    executive.objectTable.NumberForSave();
    executive.objectTable.Save(ar);
    system.globalDynamic.Save(ar);
    ar.WriteLong(static_cast<int32_t>(system.ItemCount()));
    // In id order, as the items are held, with their parts asked for ahead.
    const std::vector<SimObjBase*> items = system.ItemList();
    size_t i = 0;
    for (const auto& [id, item] : system.Items()) {
        SimObj::FetchForSave(items, i++, false);
        Archive::Fields(ar).Long(id).Long(item->typeId);
        item->SaveDynamic(ar);
    }
    executive.tables.trends.SaveTrends(ar, executive.settings.trendHistory);
    executive.objectTable.ClearIds();
    return 1;
}

int LoadDynamicBlock(SimulationExecutive& executive, Archive& ar, int context) {
    SimulationObjectSystem& system = executive.system;
    ObjectTable& table = executive.objectTable;
    UserNotice& notice = GetUserNotice();
    MessageLog& log = GetMessageLog();
    const float version = ar.ReadFloat();
    const double v = version;
    if (ar.ReadLong() != 2 || !ar.Good()) {
        notice.Show("The dynamic file you are trying to load does not contain valid data.", "Tarvik");
        return 0;
    }
    // Versions between 2.247 and 2.259 carry no object records here, nor do those up to 1.555;
    // reading them anyway would shift the fields that follow. Version 2.25 skips the table, while
    // 2.296, as written above, loads it.
    if ((v > 1.555 && v < 2.247) || v > 2.259)
        table.Load(ar, version);
    if (v > 1.595)
        system.globalDynamic.Load(ar, true, &table, false);
    std::set<int32_t> withoutData;
    for (const auto& [id, item] : system.Items())
        withoutData.insert(id);
    const int32_t n = ar.ReadLong();
    executive.links->NextProgressStep(static_cast<double>(n) - 1.0);
    SimulationObjectSystem scratch;
    scratch.BuildTypeLibrary();
    for (int32_t i = 0; i < n && ar.Good(); ++i) {
        executive.links->SetProgressValue(i);
        const int32_t id = ar.ReadLong();
        const int32_t typeId = v > 1.579 ? ar.ReadLong() : 0;
        if (!ar.Good())
            break;
        if (SimObjBase* item = system.FindItem(id)) {
            item->LoadDynamic(ar, reinterpret_cast<void*>(static_cast<intptr_t>(context)), &table, version);
            withoutData.erase(id);
            continue;
        }
        if (v <= 1.579) {
            notice.Show("The dynamic data is incompatible with the current configuration.  Operation aborted.",
                        "Tarvik");
            table.ClearIds();
            return 0;
        }
        SimObjBase* stand = scratch.Add(typeId, true);
        if (!stand) {
            notice.Show("An error has occured between two different releases of the program.  You will not be "
                        "able to use this dynamic data.  (value=" +
                            std::to_string(typeId) + ")",
                        "Tarvik");
            table.ClearIds();
            return 0;
        }
        stand->LoadDynamic(ar, reinterpret_cast<void*>(static_cast<intptr_t>(context)), &table, version);
        log.PostText("Unrecognized item: " + stand->GetName());
        log.PostText("The dynamic save file contains data for a non-existant item '" + stand->GetName() +
                     "'; it probably has been deleted since the save.");
    }
    int hidden = 0;
    for (int32_t id : withoutData) {
        SimObjBase* item = system.FindItem(id);
        if (!item)
            continue;
        if (item->IsKindOf(kTypeSimObj) || item->IsKindOf(kTypeProcessArea))
            log.PostText("No data for '" + system.GetItemFullName(item) + "'.");
        else
            ++hidden;
    }
    if (hidden > 0)
        log.PostText("No data for " + std::to_string(hidden) + " non-visible items.");
    if (v > 1.695)
        executive.tables.trends.LoadTrends(ar, version, system);
    table.ClearIds();
    return 1;
}

} // namespace tarvik
