#pragma once
// What the run-time keeps with a configuration besides its items (trends,
// scenarios, hot keys, watch lists, display entries) and the calls it makes
// into subsystems that plug in from outside (the shell's progress display
// and options, the 3D world, the scene, the procedure libraries, sounds and
// tracking). Each outside subsystem installs an implementation of
// RuntimeLinks; the default does nothing and reads and writes no section.
#include "simulation/runtime/hot_key.h"
#include "simulation/runtime/object_system.h"
#include "simulation/runtime/scenario.h"
#include "simulation/runtime/trend.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

class Archive;
class DCSIServer;
class SimulationExecutive;

class RuntimeLinks {
public:
    virtual ~RuntimeLinks() = default;

    // --- Shell (progress display, status bar, command hub).
    virtual void SetStatusText(const std::string&) {}
    // Moves the progress display to its next step and sets its total.
    virtual void NextProgressStep(double /*total*/) {}
    virtual void SetProgressValue(double) {}
    virtual void ShowProgress(bool /*shown*/) {}
    virtual void BroadcastRefresh() {}
    virtual void ClearSceneCompatibility() {}
    // The run-limit kind with no scenario (the shell's toolbar).
    virtual void OnNoScenario() {}
    // The DCS scan result dialog; true when it ended with OK.
    virtual bool ShowIOChanges(DCSIServer*) { return false; }

    // --- Sections of the configuration file owned elsewhere.
    virtual void WriteUserOptionDefaults(Archive&) {}
    virtual void ReadUserOptionDefaults(Archive&) {}
    virtual void LoadUserOptionsFile() {}
    virtual void Write3DWorldSettings(Archive&) {}
    // The block's fields are gated on the file's version.
    virtual void Read3DWorldSettings(Archive&, float /*version*/) {}
    // exportForm: the reduced form of an exported configuration, which
    // carries the libraries themselves, written with the save mode.
    virtual void WriteLibraries(Archive&, bool /*exportForm*/, int32_t /*saveMode*/) {}
    virtual void ReadLibraries(Archive&, bool /*exportForm*/) {}
    virtual void UseDefaultLibraries() {}
    virtual void ResetMaterialReferences() {}
    virtual void WriteBackground(Archive&) {}
    virtual void ReadBackground(Archive&) {}
    // An older file names its background by a texture file.
    virtual void SetBackgroundTexture(const std::string&) {}

    // --- 3D world and scene.
    virtual void HangItemUnderArea(SimObjBase*) {}
    virtual void Refresh3DItems() {}
    virtual void RebuildShapeImages() {}
    virtual void SaveScene(Archive&) {}
    // True when the scene was read; the version is the file's, which the
    // scene's records are gated on.
    virtual bool LoadScene(Archive&, float /*version*/) { return false; }
    virtual void PrepareSceneDynamic() {}
    virtual void SaveSceneDynamic(Archive&) {}
    virtual void ResetSceneDynamic() {}
    virtual void LoadSceneDynamic(Archive&, float /*version*/) {}
    virtual void PlayEngineSound(const std::string&) {}
    // Stops every sound that the simulation objects play.
    virtual void StopAllSounds() {}
};

// A watched variable of the editor's watch lists.
struct WatchEntry {
    int32_t sequence = 0;
    SimObjBase* item = nullptr; // not owned
    NumObj* variable = nullptr; // not owned
    std::string name;
};

// What a 2D picture keeps by object id.
struct DisplayEntry {
    int32_t objectId = 0;
    int32_t valueA = 0;
    int32_t valueB = 0;
    int16_t flags = 0;
    SimObjBase* item = nullptr; // not owned
    std::string name;
};

class RuntimeTables : public ObjectSystemServices {
public:
    int ReleaseTrendsOf(NumObj* variable) override;
    void ForgetVariable(NumObj* variable) override;
    void ForgetItem(SimObjBase* item) override;
    void RemoveAreaHotKeys(ProcessArea* area) override { areaHotKeys.RemoveArea(area); }
    void ClearServices() override;
    void* AddTrend(SimObjBase* owner, NumObj* variable, int32_t capacity, int32_t interval) override {
        return trends.AddTrend(owner, variable, capacity, interval);
    }
    void ReleaseTrend(void* trend) override { trends.ReleaseTrend(static_cast<TrendHistory*>(trend)); }
    void SetTrendShape(void* trend, int32_t capacity, int32_t interval) override;

    TrendTable trends;
    ScenarioTable scenarios;
    HotKeyList areaHotKeys;
    std::vector<WatchEntry> watchA;
    std::vector<WatchEntry> watchB;
    std::vector<DisplayEntry> displayEntries;
    // Told when an item goes, so that the executive's phase lists never keep it.
    SimulationExecutive* executive = nullptr;
};

} // namespace tarvik
