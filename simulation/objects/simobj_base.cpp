/*
 * Implements the common base of simulation items: three variable lists, a drawing, two-sided
 * attachments to other items, and saving and loading. Definition and drawing copies go through an
 * in-memory archive, so they use the same stream code as files. Loading takes two steps:
 * Encountered reads the item's own data, then Deserialize2 resolves the attached ids through the
 * system, which must know those items by then. Every reader must mirror its writer field for
 * field, with version tests for older layouts. Attach and Detach keep both items' lists in step by
 * calling each other once.
 */
#include "simulation/objects/simobj_base.h"

#include "core/exception_code.h"
#include "simulation/objects/process_area.h"
#include "simulation/objects/simio.h"
#include "simulation/objects/io_values.h"
#include "simulation/runtime/message_log.h"
#include "simulation/runtime/object_system.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace tarvik {

// The lists join the chain in the order static, dynamic, local, the same order in which
// FindVariable searches them.
SimObjBase::SimObjBase() {
    staticVariables.SetScope(2);
    dynamicVariables.SetScope(1);
    localVariables.SetScope(0);
    scopeChain.AddList(&staticVariables);
    scopeChain.AddList(&dynamicVariables);
    scopeChain.AddList(&localVariables);
    drawing.SetOwner(this);
}

SimObjBase::~SimObjBase() {
    // The derived part is already gone here, so this item's own OnDetached runs as the base
    // version, while the partners still get their overrides.
    DetachAll();
    drawing.Clear(false, false);
}

// Makes an empty item of the same class; nothing is copied from this one. CopyDefinitionFrom and
// CopyDrawingDataFrom bring over the contents.
std::unique_ptr<SimObjBase> SimObjBase::Clone() const {
    return std::make_unique<SimObjBase>();
}

// Copies run-time values by saving the other item's dynamic part and loading it here. Both items
// must have the same type and id. Returns 1 on success, -1 for no source, -2 for a different type
// and -3 for a different id; on a negative result nothing has been changed.
int SimObjBase::CopyDynamicDataFrom(SimObjBase* other, void* context) {
    if (!other)
        return -1;
    if (other->typeId != typeId)
        return -2;
    if (other->id != id)
        return -3;
    std::stringbuf buffer;
    {
        Archive out(&buffer, true);
        other->SaveDynamic(out);
    }
    Archive in(&buffer, false);
    LoadDynamic(in, context, nullptr, CurrentFileVersion);
    return 1;
}

void SimObjBase::CopyDefinitionFrom(SimObjBase* other, SimulationObjectSystem* system) {
    if (!other)
        return;
    std::stringbuf buffer;
    {
        Archive out(&buffer, true);
        out.WriteString(other->name_);
        out.WriteString(other->description);
        out.WriteLong(other->processAreaId);
        other->staticVariables.Save(out);
        other->dynamicVariables.Save(out);
    }
    Archive in(&buffer, false);
    // Read in exactly the order written above. SetName is used rather than a plain assignment so
    // that a registered item's system hears of the new name.
    SetName(in.ReadStringObject());
    description = in.ReadStringObject();
    processAreaId = in.ReadLong();
    ObjectTable* registry = system ? system->ObjectDefinitionContext() : nullptr;
    staticVariables.Load(in, false, registry, false);
    dynamicVariables.Load(in, false, registry, false);
}

void SimObjBase::CopyDrawingDataFrom(SimObjBase* other, SimulationObjectSystem* system, int) {
    if (!other || !system)
        return;
    std::stringbuf buffer;
    {
        Archive out(&buffer, true);
        other->drawing.Save(out);
        other->drawing.Serialize2(out, system, nullptr);
    }
    Archive in(&buffer, false);
    drawing.Load(in, CurrentFileVersion);
    drawing.Deserialize2(in, system, nullptr, CurrentFileVersion, true);
}

void SimObjBase::SetRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    drawing.SetRect(x1, y1, x2, y2);
}

void SimObjBase::GetExtent(int32_t& right, int32_t& bottom) {
    drawing.GetExtent(right, bottom);
}

void SimObjBase::OnVariableRemoved(NumObj* variable) {
    drawing.OnVariableRemoved(variable);
}

void SimObjBase::OnVariableChanged(int32_t a, int32_t b) {
    drawing.OnVariableChanged(a, b);
}

void SimObjBase::OnVariableReplaced(NumObj* old, NumObj* replacement) {
    drawing.OnVariableReplaced(old, replacement);
}

// An item without a system or with id 0 is renamed silently. The system is told after name_ has
// changed and gets the old name as well, so it can find the entry held under it.
void SimObjBase::SetName(const std::string& text) {
    if (text == name_)
        return;
    std::string old = std::move(name_);
    name_ = text;
    if (ownerSystem && id != 0)
        ownerSystem->OnItemRenamed(this, old);
}

bool SimObjBase::ClaimId(int32_t newId, SimulationObjectSystem* system) {
    if (!system || (ownerSystem && ownerSystem != system))
        return false;
    // The item is bound to the system before the id is tested, so after a failure on a taken id a
    // second try must name the same system.
    if (!ownerSystem)
        ownerSystem = system;
    if (system->FindItem(newId))
        return false;
    id = newId;
    return true;
}

void SimObjBase::SetProcessArea(ProcessArea* area) {
    // No area, or the item itself as its area, clears the setting. Pointer and id are set together
    // so that the saved id matches the pointer.
    if (!area || area == this) {
        processArea = nullptr;
        processAreaId = 0;
        return;
    }
    processArea = area;
    processAreaId = area->id;
}

bool SimObjBase::IsAttached(const SimObjBase* other) const {
    return std::find(attachedItems.begin(), attachedItems.end(), other) != attachedItems.end();
}

bool SimObjBase::Attach(SimObjBase* other) {
    if (!other || IsAttached(other))
        return false;
    // Marks digital items that share a tag name on one item. If the earlier one already has
    // entries in its tagList, the newcomer becomes the duplicate; if its count is 0, the earlier
    // one is marked instead. The test runs whichever side starts the attachment, because the call
    // from the digital item comes back here with the roles swapped.
    if (other->typeId == kTypeDigital && IsKindOf(kTypeSimObj)) {
        auto* newcomer = static_cast<SimIO*>(other);
        if (!newcomer->tagName.empty()) {
            for (SimObjBase* present : attachedItems) {
                if (present == other || present->typeId != kTypeDigital)
                    continue;
                auto* earlier = static_cast<SimIO*>(present);
                if (earlier->tagName != newcomer->tagName)
                    continue;
                if (earlier->tagList.count > 0)
                    newcomer->duplicate = true;
                else
                    earlier->duplicate = true;
            }
        }
    }
    // The entry must be in the list before the partner is called: its Attach asks IsAttached on
    // this item, and without the entry the two would call each other endlessly. The partner's
    // OnAttached therefore runs before this item's.
    attachedItems.push_back(other);
    if (!other->IsAttached(this))
        other->Attach(this);
    OnAttached(other);
    return true;
}

// Both items must agree through CanAttach; Attach itself doesn't ask.
bool SimObjBase::TryAttach(SimObjBase* other) {
    if (!other || !other->CanAttach(this) || !CanAttach(other))
        return false;
    return Attach(other);
}

bool SimObjBase::Detach(SimObjBase* other) {
    auto it = std::find(attachedItems.begin(), attachedItems.end(), other);
    bool held = it != attachedItems.end();
    if (held)
        attachedItems.erase(it);
    // This side's entry is already erased, so the partner's Detach finds nothing to call back for.
    // A link held only by the partner is removed too, though the result then is false.
    if (other && other->IsAttached(this))
        other->Detach(this);
    OnDetached(other);
    return held;
}

void SimObjBase::DetachAll() {
    while (!attachedItems.empty())
        Detach(attachedItems.back());
}

// Pass the last result as after to step through all items of one exact type. If after is no longer
// attached, the search starts again from the front.
SimObjBase* SimObjBase::FindAttachedOfKind(int32_t kind, const SimObjBase* after) const {
    auto it = attachedItems.begin();
    if (after) {
        auto at = std::find(attachedItems.begin(), attachedItems.end(), after);
        if (at != attachedItems.end())
            it = at + 1;
    }
    for (; it != attachedItems.end(); ++it)
        if ((*it)->typeId == kind)
            return *it;
    return nullptr;
}

SimIO* SimObjBase::FindAttachedIoByTag(const std::string& tag) const {
    if (tag.empty())
        return nullptr;
    for (SimObjBase* item : attachedItems)
        if (item->IsKindOf(kTypeSimIO)) {
            auto* io = static_cast<SimIO*>(item);
            if (io->tagName == tag)
                return io;
        }
    return nullptr;
}

// Makes sure the named dynamic variable has an attached input/output item of the given kind,
// creating one when needed. An item created here is deleted again on every failing path, so a
// false result leaves no stray item in the system.
bool SimObjBase::EnsureIoFor(SimulationObjectSystem* system, int32_t kind, int32_t stateSetId,
                             const std::string& variable) {
    if (!system || variable.empty() || !dynamicVariables.Find(variable))
        return false;
    if (SimIO* io = FindAttachedIoByTag(variable); io && io->typeId == kind)
        return true;
    SimObjBase* created = system->Add(kind, true);
    if (!created)
        return false;
    auto* io = dynamic_cast<SimIO*>(created);
    if (!io) {
        system->DeleteItem(created);
        return false;
    }
    if (kind == kTypeDigital && !static_cast<Digital*>(io)->SetStateSetById(stateSetId)) {
        system->DeleteItem(created);
        return false;
    }
    // The tag name must be set before attaching, because Attach compares it to find duplicates.
    io->tagName = variable;
    if (TryAttach(io))
        return true;
    system->DeleteItem(created);
    return false;
}

bool SimObjBase::EnsureAnalogFor(SimulationObjectSystem* system, const std::string& variable) {
    return EnsureIoFor(system, kTypeAnalog, 0, variable);
}

bool SimObjBase::EnsureDigitalFor(SimulationObjectSystem* system, int32_t stateSetId, const std::string& variable) {
    return EnsureIoFor(system, kTypeDigital, stateSetId, variable);
}

void SimObjBase::ClearIoTags() {
    for (int i = 0; i < dynamicVariables.Count(); ++i) {
        NumObj* variable = dynamicVariables.At(i);
        if (SimIO* io = FindAttachedIoByTag(variable->GetName()))
            while (io->tagList.count > 0)
                io->tagList.RemoveConnection(0);
    }
}

NumObj* SimObjBase::FindVariable(const std::string& variableName) {
    if (NumObj* v = staticVariables.Find(variableName))
        return v;
    if (NumObj* v = dynamicVariables.Find(variableName))
        return v;
    return localVariables.Find(variableName);
}

void SimObjBase::Save(Archive& ar, const void* exportContext) {
    Archive::Fields(ar).String(GetTypeName()).Long(id).String(name_).String(description).Long(processAreaId);
    staticVariables.Save(ar);
    drawing.Save(ar);
    dynamicVariables.Save(ar);
    // Anything saved with an export context is stored as locked, whatever the item's own flag
    // says; the item itself isn't changed.
    Archive::Fields(ar).Short(discrete ? 1 : 0).Short(libraryFlag2 ? 1 : 0).Short((locked || exportContext) ? 1 : 0);
}

// Reads what Save wrote. A wrong type name is only reported and reading goes on. When readContextA
// is given it must point to an ItemFilePosition; its index counts from 0, so index 4 of 10 is
// reported as item 5 of 10.
void SimObjBase::Encountered(Archive& ar, void* readContextA, ObjectTable* readContextB, float version) {
    const double v = version;
    std::string storedType = ar.ReadStringObject();
    const bool strange = storedType != GetTypeName();
    std::string strangeText;
    if (strange) {
        strangeText = "SimObjBase::Encountered strange type '" + storedType + "' doesn't = '" + GetTypeName() + "'.";
        std::printf("%s\n", strangeText.c_str());
    }
    const int32_t storedId = ar.ReadLong();
    // The log says it too, with the item's place in the file, as the load's other problems are said.
    if (strange) {
        std::string where = " Item id " + std::to_string(storedId);
        if (const auto* position = static_cast<const ItemFilePosition*>(readContextA))
            where = " Item " + std::to_string(position->index + 1) + " of " + std::to_string(position->count) +
                    " in the file, id " + std::to_string(storedId);
        GetMessageLog().PostText(strangeText + where + ".");
    }
    // A reader hands over new items (id 0), which no system has indexed: the
    // name is taken in place, with no look-up asking whether to index it.
    if (id == 0) {
        ar.ReadStringObject(name_);
        id = storedId;
        // The rest of the item is read before the reader registers it: the
        // index lines it will take are asked for now.
        if (ownerSystem)
            ownerSystem->FetchRegistrySlots(id, name_);
    } else {
        id = storedId;
        SetName(ar.ReadStringObject());
    }
    description = ar.ReadStringObject();
    processAreaId = ar.ReadLong();
    // Fields found only in some versions must still be read and dropped, or everything after them
    // would be read out of place. A version 1.6 file, for instance, has this extra long and the
    // tagged value after the drawing, but neither libraryFlag2 nor locked.
    if (v > 1.545 && v < 1.679)
        ar.ReadLong();
    staticVariables.Load(ar, false, readContextB, false);
    drawing.Load(ar, version);
    if (v > 1.4 && v < 1.613)
        SkipTaggedValue(ar);
    dynamicVariables.Load(ar, false, readContextB, false);
    if (v > 1.73 && v < 1.773) {
        NumObjList dropped;
        dropped.Load(ar, false, readContextB, false);
    }
    discrete = ar.ReadShort() == 1;
    if (v > 2.211)
        libraryFlag2 = ar.ReadShort() == 1;
    if (v > 1.745)
        locked = ar.ReadShort() != 0;
    if (v > 1.765 && v < 2.003) {
        if (ar.ReadShort() == 1) {
            ar.ReadStringObject();
            ar.ReadShort();
            ar.ReadLong();
            for (int i = 0; i < 6; ++i)
                ar.ReadFloat();
        }
    }
}

void SimObjBase::Serialize2(Archive& ar, SimulationObjectSystem* system, const void* exportContext) {
    {
        Archive::Fields out(ar);
        out.Float(kReferenceMarker);
        // The count is stored as a 16-bit number. Without the cap, 40000 attachments would be
        // written as -25536 and the reader's loop would take no ids at all.
        const size_t count = std::min<size_t>(attachedItems.size(), 32767);
        out.Short(static_cast<int16_t>(count));
        for (size_t i = 0; i < count; ++i)
            out.Long(attachedItems[i]->id);
        out.Float(kReferenceMarker);
    }
    drawing.Serialize2(ar, system, exportContext);
}

namespace {
// Throws when the stream isn't at a marker, which shows that reader and writer have fallen out of
// step.
void ExpectMarker(Archive& ar) {
    if (ar.ReadFloat() != kReferenceMarker)
        throw ExceptionCode(8, -1, "SimObjBase::Deserialize2() bad reference marker");
}
} // namespace

void SimObjBase::Deserialize2(Archive& ar, SimulationObjectSystem* system, void* context, float version) {
    ExpectMarker(ar);
    const int16_t n = ar.ReadShort();
    for (int16_t i = 0; i < n && ar.Good(); ++i) {
        const int32_t attachedId = ar.ReadLong();
        SimObjBase* found = system ? system->FindItem(attachedId) : nullptr;
        // Both partners list each other, so the second one to load finds the link already made and
        // its Attach changes nothing. An unknown id is logged and skipped, and the load continues.
        if (found)
            Attach(found);
        else
            GetMessageLog().PostText("SimObjBase::Deserialize2() Unable to find attached SimObjBase\n");
    }
    ExpectMarker(ar);
    if (static_cast<double>(version) > 1.46)
        drawing.Deserialize2(ar, system, context, version, false);
}

void SimObjBase::SaveDynamic(Archive& ar) {
    dynamicVariables.Save(ar);
}

void SimObjBase::LoadDynamic(Archive& ar, void*, ObjectTable* readContextB, float version) {
    dynamicVariables.Load(ar, false, readContextB, false);
    // Files before 1.715 carry one more short after the variables; it is read only to move past
    // it.
    if (static_cast<double>(version) < 1.715)
        ar.ReadShort();
}

} // namespace tarvik
