/*
 * Holds the 3D scene's contents and runs its clock, so nearly everything here works on the lists
 * and root slots of one engine object. Tick drives each frame: it stamps the current time, drops
 * frames that come too soon, runs the scheduled procedures that are due, then advances the flash
 * colour and the node modifiers. Pause and Resume keep that clock honest by shifting the start
 * stamps of all live scheduled calls by the length of the pause. Lights are addressed by position,
 * so loading and purging them must keep the numbers held by the meshes in step. CreateSceneGraph
 * has to run before code that needs the root slots; ClearScene empties a scene but keeps those
 * roots.
 */
#include "engine/scene/scene_engine.h"

#include "core/archive/archive.h"
#include "engine/gfx/node_modifier.h"
#include "engine/gfx/object_factory.h"
#include "engine/gfx/sound.h"
#include "engine/scene/engine_log.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/item_kinds.h"
#include "engine/scene/item_link.h"
#include "engine/scene/version_gate.h"
#include "engine/scene/walking_area.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tarvik {

// Constructed during static initialisation, so the constructor creates neither slots nor time
// stamps; these come with CreateSceneGraph and the first Tick.
SceneEngine TheSceneEngine;

namespace {

// Never destroyed: calls still scheduled when the program ends leave it from
// the scene container's destructor, which may run after function statics die.
std::set<ScheduledCall*>& Live()
{
    static auto* calls = new std::set<ScheduledCall*>;
    return *calls;
}

// Returns null while there is no object factory; callers have to test the result before marking or
// comparing it.
std::unique_ptr<TimeEvent> MakeTimeEvent()
{
    return TheObjectFactory ? TheObjectFactory->CreateTimeEvent() : nullptr;
}

std::unique_ptr<TimeEvent> CloneOf(const TimeEvent* event)
{
    return std::unique_ptr<TimeEvent>(event ? event->Clone() : nullptr);
}

} // namespace

ScheduledCall::ScheduledCall(int32_t delayMilliseconds, const ProcedureHook& hook)
    : start(MakeTimeEvent()), delay(delayMilliseconds), hook(hook)
{
    if (start)
        start->Mark();
    Live().insert(this);
}

// The copy clones the stamp, so its delay still counts from the moment the original was scheduled.
// It must enter itself in the live set, since Resume reaches calls only through that set.
ScheduledCall::ScheduledCall(const ScheduledCall& other)
    : start(CloneOf(other.start.get())), delay(other.delay), hook(other.hook)
{
    Live().insert(this);
}

// The set holds addresses, and assignment changes no address, so the registration stays as it is.
ScheduledCall& ScheduledCall::operator=(const ScheduledCall& other)
{
    if (this != &other) {
        start = CloneOf(other.start.get());
        delay = other.delay;
        hook = other.hook;
    }
    return *this;
}

ScheduledCall::~ScheduledCall()
{
    Live().erase(this);
}

const std::set<ScheduledCall*>& ScheduledCall::LiveCalls()
{
    return Live();
}

// With a delay of 500 and 520 ms elapsed, lateness is -20; at 499 ms the call is not due and
// lateness is left untouched. The 100 for a call without a stamp is above any stamped result, so
// Tick sorts such calls last.
bool ScheduledCall::IsDue(const TimeEvent& now, int64_t& lateness) const
{
    if (!start) {
        lateness = 100;
        return true;
    }
    const int64_t elapsed = start->MillisecondsTo(now);
    if (elapsed < delay)
        return false;
    lateness = delay - elapsed;
    return true;
}

// The values carry no tags, so Load must read them in exactly this order; an added value needs a
// version test there, as unitFlag has.
void WalkSettings::Save(Archive& archive) const
{
    archive.WriteFloat(forwardSpeed);
    archive.WriteFloat(sideSpeed);
    archive.WriteFloat(verticalSpeed);
    archive.WriteBool(flag);
    archive.WriteLong(sixthValue);
    archive.WriteLong(unitFlag);
}

void WalkSettings::Load(Archive& archive, float version)
{
    forwardSpeed = archive.ReadFloat();
    sideSpeed = archive.ReadFloat();
    verticalSpeed = archive.ReadFloat();
    flag = archive.ReadBool();
    sixthValue = archive.ReadLong();
    if (VersionAbove(version, 2.275))
        unitFlag = archive.ReadLong();
}

SceneEngine::SceneEngine()
{
    SetSceneDirectory(this);
}

// Unregisters first, so names are no longer looked up in lists that are being emptied, and only if
// no other directory has taken the place since.
SceneEngine::~SceneEngine()
{
    if (GetSceneDirectory() == this)
        SetSceneDirectory(nullptr);
    DeleteTimeStamps();
    scheduledCalls.clear();
    sceneGroups.clear();
    lights.clear();
    itemLinks.clear();
    walkingAreas.clear();
    delete geometryRoot;
    geometryRoot = nullptr;
    delete worldRoot;
    worldRoot = nullptr;
}

// Both root pointers are simply overwritten, so an existing graph has to go through
// DeleteSceneGraph first.
void SceneEngine::CreateSceneGraph()
{
    auto* world = new EngineSlot(nullptr, true);
    new EmptyItem(nullptr, world, false);
    worldRoot = world;
    auto* geometry = new EngineSlot(nullptr, true);
    auto* geometryItem = new EmptyItem(nullptr, geometry, false);
    geometryItem->SetName("Geometry Root");
    geometryRoot = geometry;
}

void SceneEngine::DeleteTimeStamps()
{
    now.reset();
    pauseStart.reset();
    lastTick.reset();
}

void SceneEngine::DeleteSceneGraph()
{
    DeleteTimeStamps();
    sceneGroups.clear();
    variables.clear();
    itemLinks.clear();
    walkingAreas.clear();
    DeleteLights();
    GetEngineLog().Write("Deleting scene graph");
    hooksAfter.clear();
    hooksBefore.clear();
    delete geometryRoot;
    geometryRoot = nullptr;
    delete worldRoot;
    worldRoot = nullptr;
    environmentMaps.clear();
}

// Render hooks, scheduled calls and walk settings are left alone. One default scene group is put
// back at once, because the group list must not stay empty.
void SceneEngine::ClearScene()
{
    lightBase = 0;
    sceneGroups.clear();
    sceneGroups.emplace_back();
    walkingAreas.clear();
    itemLinks.clear();
    variables.clear();
    DeleteLights();
    environmentMaps.clear();
    if (geometryRoot) {
        // Walks a copy, so the loop stays valid if deleting a slot changes its parent's child
        // list.
        const std::list<EngineSlot*> children = geometryRoot->GetChildren();
        for (EngineSlot* child : children)
            delete child;
    }
}

namespace {

// Splits at the first separator only; without one the whole path is the head and the tail is
// empty.
void SplitAt(const std::string& path, const char* separator, std::string& head, std::string& tail)
{
    const std::size_t at = path.find(separator);
    if (at == std::string::npos) {
        head = path;
        tail.clear();
    } else {
        head = path.substr(0, at);
        tail = path.substr(at + std::strlen(separator));
    }
}

} // namespace

ItemLink* SceneEngine::FindByPath(const std::string& path) const
{
    if (const std::size_t at = path.find(AreaPathSeparator); at != std::string::npos) {
        // Only the walking area named before the separator may resolve the
        // rest, among its own links, whatever the top-level links are called.
        const std::string areaName = path.substr(0, at);
        for (const WalkingAreaReference& area : walkingAreas) {
            if (!area.IsEmpty() && area->GetName() == areaName)
                return area->FindLinkByPath(path.substr(at + std::strlen(AreaPathSeparator)));
        }
        return nullptr;
    }
    std::string head, tail;
    SplitAt(path, ChildPathSeparator, head, tail);
    for (const ItemLinkReference& link : itemLinks) {
        if (link.IsEmpty() || link->GetName() != head)
            continue;
        // The first link with the right name decides: if the child is not below it, later links of
        // the same name are not tried.
        return tail.empty() ? link.Get() : link->FindChild(tail);
    }
    return nullptr;
}

bool SceneEngine::RemoveWalkingArea(const WalkingAreaReference& reference)
{
    if (reference.IsEmpty())
        return false;
    for (auto it = walkingAreas.begin(); it != walkingAreas.end(); ++it) {
        if (it->SameTarget(reference)) {
            walkingAreas.erase(it);
            return true;
        }
    }
    return false;
}

bool SceneEngine::RemoveItemLink(const ItemLinkReference& reference)
{
    if (reference.IsEmpty())
        return false;
    // The caller's reference keeps the link alive while it leaves every list.
    const ItemLinkReference hold = reference.Counted();
    bool removed = false;
    for (auto it = itemLinks.begin(); it != itemLinks.end(); ++it) {
        if (it->SameTarget(hold)) {
            itemLinks.erase(it);
            removed = true;
            // The erased iterator is no longer valid, so the loop has to end here. The walking
            // areas below are still searched even after a hit.
            break;
        }
        if (!it->IsEmpty() && (*it)->RemoveFromTree(hold)) {
            removed = true;
            break;
        }
    }
    for (const WalkingAreaReference& area : walkingAreas) {
        if (!area.IsEmpty() && area->RemoveLink(hold))
            removed = true;
    }
    return removed;
}

void SceneEngine::RunWalkingAreaHooks()
{
    // From a copy: a procedure may change the scene's list of areas.
    const WalkingAreaReferenceList areas = walkingAreas;
    for (const WalkingAreaReference& area : areas) {
        if (!area.IsEmpty())
            area->onWalkViewStart.Run();
    }
}

void SceneEngine::ScheduleCall(int32_t delayMilliseconds, const ProcedureHook& hook)
{
    scheduledCalls.emplace_back(delayMilliseconds, hook);
}

// A rejected frame does not move lastTick, so short gaps add up: ticks 10 ms apart give -1, then
// 20. The very first call only starts the clock, as lastTick is marked after the stamp it is
// compared with.
int64_t SceneEngine::ElapsedSinceLastTick(const TimeEvent* stamp)
{
    if (!stamp)
        return -1;
    if (!lastTick) {
        lastTick = MakeTimeEvent();
        if (!lastTick)
            return -1;
        lastTick->Mark();
    }
    const int64_t d = lastTick->MillisecondsTo(*stamp);
    if (d <= 15)
        return -1;
    lastTick->CopyFrom(*stamp);
    return d;
}

void SceneEngine::Tick()
{
    if (paused)
        return;
    if (!now)
        now = MakeTimeEvent();
    if (!now)
        return;
    now->Mark();
    const int64_t frame = ElapsedSinceLastTick(now.get());
    // Set before the test below, so a rejected frame publishes -1 as the frame time.
    SetFrameTime(frame);
    if (frame < 0)
        return;
    ProcedureCaller* caller = GetProcedureCaller();
    // Most overdue first; calls equally late keep the order of the list.
    std::vector<std::pair<int64_t, ProcedureHook>> due;
    // Due calls leave the list before any of them runs. A procedure may therefore schedule or
    // discard calls without disturbing this loop, and a call it schedules waits for a later tick
    // at the earliest. Without a caller, due calls are dropped unrun.
    for (auto it = scheduledCalls.begin(); it != scheduledCalls.end();) {
        int64_t lateness = 0;
        if (it->IsDue(*now, lateness)) {
            if (caller)
                due.emplace_back(lateness, it->GetHook());
            it = scheduledCalls.erase(it);
        } else {
            ++it;
        }
    }
    // Lateness is zero or negative for stamped calls, so ascending order puts -50 before -20.
    std::stable_sort(due.begin(), due.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The caller is asked again for each call: a procedure may end the
    // simulation and take the caller with it.
    for (const auto& [lateness, hook] : due) {
        if (ProcedureCaller* current = GetProcedureCaller())
            current->Run(hook);
    }
    UpdateFlashColour();
    AdvanceNodeModifiers();
}

void SceneEngine::Pause(bool pauseSounds)
{
    // A second Pause must not mark pauseStart again, or Resume would shift the stamps by too
    // little.
    if (paused)
        return;
    paused = true;
    if (!pauseStart)
        pauseStart = MakeTimeEvent();
    if (pauseStart)
        pauseStart->Mark();
    if (pauseSounds)
        PauseAllSounds();
    soundsPausedWith = pauseSounds;
}

void SceneEngine::Resume()
{
    if (!pauseStart || !paused)
        return;
    std::unique_ptr<TimeEvent> resumed = MakeTimeEvent();
    if (resumed) {
        resumed->Mark();
        // Moving the start stamps keeps paused time out of the delays: a call with delay 1000,
        // paused after 400 ms, still has 600 ms to wait however long the pause lasted.
        for (ScheduledCall* call : ScheduledCall::LiveCalls()) {
            if (TimeEvent* start = call->GetStart())
                start->Shift(*pauseStart, *resumed);
        }
    }
    if (soundsPausedWith)
        ResumeAllSounds();
    // The frame clock moves as well, so the first frame after the pause does not count the pause
    // as elapsed time.
    if (lastTick && resumed)
        lastTick->Shift(*pauseStart, *resumed);
    paused = false;
    soundsPausedWith = true;
}

void SceneEngine::SaveLights(Archive& archive) const
{
    archive.WriteLong(static_cast<int32_t>(lights.size()));
    for (const auto& light : lights)
        light->Save(archive);
}

void SceneEngine::LoadLights(Archive& archive, bool deleteFirst, float version)
{
    if (deleteFirst)
        DeleteLights();
    // Taken after the optional deletion, so it is 0 for a fresh load. With three lights kept, it
    // is 3, and light 0 of the record ends up as number 3.
    lightBase = static_cast<int32_t>(lights.size());
    const int32_t count = archive.ReadLong();
    // One light at a time: a count beyond the data ends at the first failed read.
    for (int32_t i = 0; i < count && archive.Good(); ++i) {
        lights.push_back(std::make_unique<ObjectLight>());
        lights.back()->Load(archive, version);
    }
}

void SceneEngine::DeleteLights()
{
    lights.clear();
}

namespace {

// Visits the root and all slots below it depth first, using its own stack instead of recursion.
// Children are pushed in reverse so that the first child is popped first. The root must not be
// null.
template <class Visit>
void ForEachTriMesh(EngineSlot* root, const Visit& visit)
{
    std::vector<EngineSlot*> pending{root};
    while (!pending.empty()) {
        EngineSlot* slot = pending.back();
        pending.pop_back();
        for (EngineItem* item : slot->GetItems()) {
            if (auto* mesh = dynamic_cast<TriMeshItem*>(item))
                visit(*mesh);
        }
        const auto& children = slot->GetChildren();
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

} // namespace

// Works in two passes over the meshes, marking and then renumbering. With four lights of which 1
// and 3 are used, newNumber becomes -1, 0, -1, 1, and a mesh list of 3, 7 turns into 1, -1.
// Without a geometry root there are no meshes to judge by, so every light stays.
void SceneEngine::PurgeUnusedLights()
{
    if (!geometryRoot)
        return;
    std::vector<bool> used(lights.size(), false);
    ForEachTriMesh(geometryRoot, [&](TriMeshItem& item) {
        for (const int32_t light : item.mesh.lights) {
            if (light >= 0 && static_cast<std::size_t>(light) < used.size())
                used[static_cast<std::size_t>(light)] = true;
        }
    });
    std::vector<int32_t> newNumber(lights.size(), -1);
    std::deque<std::unique_ptr<ObjectLight>> kept;
    for (std::size_t i = 0; i < lights.size(); ++i) {
        if (used[i]) {
            newNumber[i] = static_cast<int32_t>(kept.size());
            kept.push_back(std::move(lights[i]));
        }
    }
    lights = std::move(kept);
    // A number that named no light names none afterwards (-1).
    ForEachTriMesh(geometryRoot, [&](TriMeshItem& item) {
        for (int32_t& light : item.mesh.lights) {
            const bool valid = light >= 0 && static_cast<std::size_t>(light) < newNumber.size();
            light = valid ? newNumber[static_cast<std::size_t>(light)] : -1;
        }
    });
}

} // namespace tarvik
