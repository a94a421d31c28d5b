#pragma once
// The one container of the 3D scene, `TheSceneEngine`: the two root slots, the
// walking areas and top-level item links, the scene groups, the lights, the
// render hooks, the scheduled procedure calls, the walk settings, and scene
// time (tick, pause, resume). It holds no back-end object beyond its own time
// stamps.
//
// Lights record: long count, then each light's record (object_light.h).
//
// Walk settings record: float, float, float (the first three values), long
// flag, long, long unit flag (the last only in files above 2.275).
#include "engine/gfx/media.h"
#include "engine/gfx/time_event.h"
#include "engine/scene/pointer.h"
#include "engine/scene/object_light.h"
#include "engine/scene/procedure_hook.h"
#include "engine/scene/scene_group.h"
#include "language/values/scene_links.h"

#include <deque>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tarvik {

class Archive;
class EngineSlot;
class LoadProgressInterface;
class ObjectCubeTexture;
class ItemLink;
class ViewSurface;

// Drawn into a view before or after the scene graph; the scene engine owns it.
class RenderHook {
public:
    virtual ~RenderHook() = default;
    virtual void Draw(ViewSurface* view) = 0;
};

// A procedure hook waiting for its delay. Every live call is entered in one
// set, so that a pause can move all of their start stamps.
class ScheduledCall {
public:
    // The start stamp is marked now (a call made without a factory has none
    // and is due at once).
    ScheduledCall(int32_t delayMilliseconds, const ProcedureHook& hook);
    ScheduledCall(const ScheduledCall& other);
    ScheduledCall& operator=(const ScheduledCall& other);
    ~ScheduledCall();

    // Due when the delay has passed by now; lateness is delay - elapsed (0 or
    // below), 100 for a call without a stamp.
    bool IsDue(const TimeEvent& now, int64_t& lateness) const;
    const ProcedureHook& GetHook() const { return hook; }
    TimeEvent* GetStart() const { return start.get(); }

    static const std::set<ScheduledCall*>& LiveCalls();

private:
    std::unique_ptr<TimeEvent> start;
    int32_t delay;
    ProcedureHook hook;
};

struct WalkSettings {
    float forwardSpeed = 180.0f;
    float sideSpeed = 0.45f;
    float verticalSpeed = 0.18f;
    float fourthValue = 0.15f;
    float fifthValue = 3.5f;
    bool flag = false;
    int32_t sixthValue = 2;
    int32_t unitFlag = 0;

    // The first four values, divided by 2.5 when the unit flag is 1.
    float GetForwardSpeed() const { return forwardSpeed / Scale(); }
    float GetSideSpeed() const { return sideSpeed / Scale(); }
    float GetVerticalSpeed() const { return verticalSpeed / Scale(); }
    float GetFourthValue() const { return fourthValue / Scale(); }

    void Save(Archive& archive) const;
    void Load(Archive& archive, float version);

private:
    float Scale() const { return unitFlag == 1 ? 2.5f : 1.0f; }
};

class SceneEngine : public SceneDirectory {
public:
    SceneEngine();
    ~SceneEngine() override;
    SceneEngine(const SceneEngine&) = delete;
    SceneEngine& operator=(const SceneEngine&) = delete;

    // The world root and the geometry root, each a slot with an empty item;
    // the geometry root's item is named "Geometry Root".
    void CreateSceneGraph();
    void DeleteSceneGraph();
    // Empties the scene before a load; both roots stay.
    void ClearScene();

    // The scene section of the simulation file (scene_file.cpp). Nothing is
    // written without a geometry root. A load that fails says why in
    // `message` (empty when the section holds nothing at all); what it read
    // stays.
    void SaveScene(Archive& archive);
    bool LoadScene(Archive& archive, float version, LoadProgressInterface* progress, std::string& message);
    // The section's rows in their groups, for a reader that converts older
    // scenes between them (the scene editor); LoadScene runs them in a row.
    // Each false names the damage in `message` and marks the archive failed,
    // except a head that found no scene at all (head.empty, message empty).
    struct SceneSectionHead {
        bool startInWalkView = false;
        uint32_t progressTotal = 0;
        bool empty = false;
    };
    bool LoadSceneHead(Archive& archive, float version, LoadProgressInterface* progress, SceneSectionHead& head,
                       std::string& message);
    bool LoadSceneLists(Archive& archive, float version, std::string& message);
    bool LoadSceneExtras(Archive& archive, float version, std::string& message);
    bool LoadSceneTail(Archive& archive, float version, std::string& message);
    // The scene's share of a run-time snapshot: the variables' values.
    void SaveDynamicState(Archive& archive) const;
    bool LoadDynamicState(Archive& archive, float version);
    // The scene-level variables, which procedures reach by name.
    std::vector<VariableReference>& GetVariables() { return variables; }
    // The scene's environment (cube) maps; not owned.
    std::list<ObjectCubeTexture*>& GetEnvironmentMaps() { return environmentMaps; }

    EngineSlot* GetWorldRoot() const { return worldRoot; }
    EngineSlot* GetGeometryRoot() const { return geometryRoot; }

    // SceneDirectory: the references bind names and paths through these.
    const WalkingAreaReferenceList& WalkingAreas() const override { return walkingAreas; }
    ItemLink* FindByPath(const std::string& path) const override;
    WalkingAreaReferenceList& GetWalkingAreas() { return walkingAreas; }
    ItemLinkReferenceList& GetItemLinks() { return itemLinks; }

    bool RemoveWalkingArea(const WalkingAreaReference& reference);
    bool RemoveItemLink(const ItemLinkReference& reference);
    // Runs every walking area's walk-view-start procedure, in list order.
    void RunWalkingAreaHooks();

    void AddRenderHookBefore(std::unique_ptr<RenderHook> hook) { hooksBefore.push_back(std::move(hook)); }
    void AddRenderHookAfter(std::unique_ptr<RenderHook> hook) { hooksAfter.push_back(std::move(hook)); }
    const std::vector<std::unique_ptr<RenderHook>>& GetRenderHooksBefore() const { return hooksBefore; }
    const std::vector<std::unique_ptr<RenderHook>>& GetRenderHooksAfter() const { return hooksAfter; }

    void ScheduleCall(int32_t delayMilliseconds, const ProcedureHook& hook);
    const std::list<ScheduledCall>& GetScheduledCalls() const { return scheduledCalls; }
    // Drops every waiting call without running it.
    void DiscardScheduledCalls() { scheduledCalls.clear(); }

    // Milliseconds since the last accepted frame when more than 15 have
    // passed (the frame is then accepted), else -1.
    int64_t ElapsedSinceLastTick(const TimeEvent* now);
    void Tick();
    void Pause(bool pauseSounds);
    void Resume();
    // The next frame starts the frame clock afresh: a new walk's first frame
    // does not take the time since the last walk's last one.
    void RestartFrameClock() { lastTick.reset(); }
    bool IsPaused() const { return paused; }

    // Lights: a light's number is its position in the list.
    void SaveLights(Archive& archive) const;
    // Appends the record's lights (after deleting the present ones when
    // asked); the light base becomes the number present before, so that
    // meshes read next offset their light numbers by it.
    void LoadLights(Archive& archive, bool deleteFirst, float version);
    void DeleteLights();
    // Keeps only the lights that some tri-mesh item below the geometry root
    // uses, in their old order, and renumbers the items' light lists.
    void PurgeUnusedLights();
    const std::deque<std::unique_ptr<ObjectLight>>& GetLights() const { return lights; }
    void AddLight(std::unique_ptr<ObjectLight> light) { lights.push_back(std::move(light)); }

    // Never empty, except between DeleteSceneGraph and the next ClearScene.
    std::deque<SceneGroupList>& GetSceneGroups() { return sceneGroups; }

    WalkSettings& GetWalkSettings() { return walkSettings; }
    int32_t GetLightBase() const { return lightBase; }
    void SetLightBase(int32_t base) { lightBase = base; }
    const std::string& GetMediaFolder() const { return mediaFolder; }
    // The sound-file opener tries the folder too.
    void SetMediaFolder(const std::string& folder)
    {
        mediaFolder = folder;
        tarvik::SetMediaFolder(folder);
    }

private:
    void DeleteTimeStamps();

    std::unique_ptr<TimeEvent> lastTick;
    std::unique_ptr<TimeEvent> now;
    std::unique_ptr<TimeEvent> pauseStart;
    bool paused = false;
    bool soundsPausedWith = true;
    int32_t lightBase = 0;
    std::string spareText;
    std::string mediaFolder;
    std::vector<VariableReference> variables;
    std::list<ObjectCubeTexture*> environmentMaps; // not owned
    WalkingAreaReferenceList walkingAreas;
    ItemLinkReferenceList itemLinks;
    std::deque<SceneGroupList> sceneGroups{1};
    std::vector<std::unique_ptr<RenderHook>> hooksBefore;
    std::vector<std::unique_ptr<RenderHook>> hooksAfter;
    EngineSlot* worldRoot = nullptr;    // owned
    EngineSlot* geometryRoot = nullptr; // owned
    std::list<ScheduledCall> scheduledCalls;
    WalkSettings walkSettings;
    std::deque<std::unique_ptr<ObjectLight>> lights;
};

extern SceneEngine TheSceneEngine;

// What the run-time calls for the scene section of a simulation file; a load
// that fails posts its reason to the message log.
void SaveSceneSection(Archive& archive);
bool LoadSceneSection(Archive& archive, float version, LoadProgressInterface* progress);

} // namespace tarvik
