#pragma once
// The one simulation executive: owns the object system of the configuration in
// hand, the IO systems (DCS servers), the per-phase lists of items that a run
// pass walks, the discrete schedule, the interval counter with the pacing
// state, the random source and the queue of values typed in by the user. The
// document builds, initialises, starts, steps and stops the simulation
// through it; built-ins call its scheduling, random and IO-system operations.
#include "core/exception_code.h"
#include "dcs/interfaces.h"
#include "language/values/location3d.h"
#include "language/values/object_values.h"
#include "simulation/runtime/executive_services.h"
#include "simulation/runtime/object_system.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarvik {

class NumObj;
class ProcedureForSimObj;
class SimIO;
class SimObj;

// The program-wide values that the run step reads from the shell: the user
// options of run control and the run-limit kind. The shell copies its options
// in before a run; tests set them directly.
struct RunSettings {
    bool continuousExecutive = true;
    bool discreteExecutive = true;
    int32_t maxBalancePasses = 15;
    int32_t maxTimePerPass = 0; // milliseconds of passes per step
    int32_t intervalBurst = 10;
    int32_t runLimitKind = 0;   // 4: the run lasts a given number of intervals
    int32_t previousRunLimitKind = 0;
    bool trendHistory = true;   // the main frame's trend-history switch
    bool viewMode = false;      // the application's view-mode switch
    bool startedWithSimulationFile = false;
};

// One value typed into a 2D display element, applied at the next run step.
struct UserEntry {
    NumObj* target = nullptr; // not owned
    std::string text;
    float number = 0.0f;
    int32_t kind = 0; // 0 text, 1 number
};

// One simulation element connected to a DCS tag parameter.
struct TagConnection {
    std::string elementName;  // the tag
    std::string parameter;    // empty for a connection to the tag itself
    std::string variableName; // the variable the IO object serves
    std::string processItem;  // full name of the item that holds the variable
};

// Per-phase totals of the profiled run step.
struct PhaseProfile {
    const char* name;
    int32_t milliseconds = 0;
    int32_t count = 0;
};

class SimulationExecutive {
public:
    SimulationExecutive();
    ~SimulationExecutive();
    SimulationExecutive(const SimulationExecutive&) = delete;
    SimulationExecutive& operator=(const SimulationExecutive&) = delete;

    // Makes this the system that messages and procedures see, and its
    // scenario table the one that program blocks ask.
    void Install();
    void Clear();
    // Drops the item from the phase lists and the discrete schedule.
    void ForgetItem(SimObjBase* item);

    // --- IO systems.
    void AddIOSystem(Ptr<DCSIServer> server);
    Ptr<DCSIServer> FindIOSystem(int32_t family) const;
    // The first server in use whose own type code (not its family) is `type`.
    Ptr<DCSIServer> GetIOServer(int32_t type) const;
    Ptr<DCSIServer> FindIOSystemByName(const std::string& serverName) const;
    void RemoveIOSystem(DCSIServer* server);
    std::vector<Ptr<DCSIServer>>& IOSystems() { return ioSystems; }

    // --- Connections of the IO objects to DCS tags (io_connections.cpp).
    // Binds again, from the servers, every IO object that holds a connection
    // to one of the tags (the tag itself or any of its parameters), and marks
    // it changed so that its value is exchanged again.
    void ApplyTagChanges(const std::vector<std::string>& tagNames);
    // Appends the IO objects connected to `tag`.`parameter` (to `tag` itself
    // for an empty parameter), in id order, and answers how many. The index
    // behind it is made at the first look-up and shows the IO objects as they
    // were then: ForgetConnections drops it.
    size_t FindConnections(const std::string& tag, const std::string& parameter, std::vector<TagConnection>& into);
    void ForgetConnections();

    // The background image of pictures without a process area.
    MaterialId backgroundImage;

    // --- Build and initialisation.
    bool Build(bool quiet);
    uint16_t Initialise();
    bool RequestInitialisation(uint16_t bits);
    void BuildClean();
    void SetRunMode(int32_t mode);
    bool SetScenario(Scenario* scenario);
    bool SetScenarioByName(const std::string& scenarioName);

    // --- Scheduling, random source, user entries.
    void ScheduleItem(SimObj* item, int32_t intervals);
    void Seed(int32_t value);
    float Random(float low, float high);
    void AddUserEntry(const UserEntry& entry) { userEntries.push_back(entry); }
    // What the user typed into a display element, for the next run step: a
    // number as the value shows it (in its display unit), or a text.
    void QueueUserEntry(NumObj* value, double number);
    void QueueUserEntry(NumObj* value, const std::string& text) { AddUserEntry({value, text, 0.0f, 0}); }
    void ProcessUserEntries();

    // --- Run step (run_step.cpp).
    void RunStep();
    int32_t RunStepProfiled();
    void PreSimulate();
    void PostSimulate();

    // --- Sound sets and tracking in the run step (sound_tracking.cpp).
    int AddSoundEntry(SimObjBase* object, const std::vector<std::string>& files,
                      const std::vector<int32_t>& repetitions);
    // Whether the first boundary area from `first` itself outwards is the
    // first from `second`'s area outwards; false when second is null.
    bool IsSameProcessArea(const SimObjBase* first, const SimObjBase* second) const;
    void ResetAvatarArea() { lastAvatarAreaId = 0; }
    void PreSimulateSounds();
    void PostSimulateSounds();
    bool StartTracking();
    // A queue variable named by its item (0, or an item without it: a global)
    // and its name, found again when filled so that a rebuild or deletion in
    // between is harmless.
    struct TrackingTarget {
        int32_t itemId = 0;
        std::string variableName;
    };
    bool FinishTracking(const std::string& fileName, const std::array<TrackingTarget, 5>& targets);
    void SetPlayback(std::vector<Location3D> positions, std::vector<int32_t> times, std::vector<int32_t> items,
                     std::vector<int32_t> images, std::vector<int32_t> handlers);
    void RecordTrackingEvent(const SimObjBase* object, int32_t imageId, int32_t kind);
    void EndOfStepTracking();
    // Adds the run time since the tracking clock last took the tick.
    void AdvanceTrackingClock();
    int16_t RunDueTestActions();

    // --- Handler runs and execution errors (handler.cpp).
    [[noreturn]] void ReportExecutionError(ExceptionCode exception, SimObjBase* item, int32_t kind);
    void RunHandler(ProcedureForSimObj* procedure);

    // --- Files (sim_file.cpp).
    bool SetFileNames(const std::string& fileName);
    bool Open(const std::string& fileName, bool quiet, const std::string& executableName);
    bool Load(bool quiet, const std::string& executableName);
    // True when the simulation file, and the IO database when there are IO
    // systems, were written; every failure has been shown to the user.
    bool Save(const std::string* fileName, const std::string* ioDatabaseName, int32_t exportContext,
              bool markerless);
    bool SaveDynamicData(const std::string& fileName);
    void WriteDynamicData(Archive& archive);
    // 1 read, -1 the file does not open, 0 no name.
    int32_t LoadDynamicData(const std::string* fileName, int32_t context);

    // --- State.
    SimulationObjectSystem system;
    RuntimeTables tables;     // trends, scenarios, hot keys, watch and display entries
    ObjectTable objectTable;  // object records of the configuration's values
    RuntimeLinks* links;      // never null; the default does nothing
    RunSettings settings;

    std::string simulationFileName;
    std::string ioDatabaseFileName;
    std::string pendingDynamicSaveName;
    std::string pendingDynamicLoadName;
    std::string pendingScenarioName;
    bool rebuildRequested = false;
    bool structureChanged = false;
    bool stopRequested = false;

    std::vector<Ptr<DCSIServer>> ioSystems;

    // An object of a phase list with the procedure it runs in the current
    // scenario, looked up when the lists are made or the scenario changes.
    struct PhaseEntry {
        SimObj* item;
        ProcedureForSimObj* procedure;
    };
    std::vector<PhaseEntry> balanceList;
    std::vector<PhaseEntry> simulateList;
    std::vector<PhaseEntry> endOfPassList;
    std::vector<SimIO*> simioList;

    struct ScheduleEntry {
        SimObj* item;
        uint64_t sequence; // order of scheduling
    };
    std::multimap<double, ScheduleEntry> discreteSchedule;

    int32_t runState = -1;
    uint16_t pendingInitialisation = 5;

    uint32_t& intervalCounter; // the object system's, so that procedures read it
    uint32_t intervalLength = 1000;
    float intervalFraction = 1.0f;
    int32_t burstRequest = 0;
    uint32_t lastStepTick = 0;
    int32_t passTime = 0;
    int32_t passCount = 0;
    float averagePassTime = 0.0f;
    bool firstStep = true;
    bool freshPacing = false;
    int32_t balancePassIndex = 0;

    int32_t seeds[3] = {9123, 8844, 20846};

    // Sound sets: the avatar's area at the last PreSimulate (by id, 0 none).
    int32_t lastAvatarAreaId = 0;
    bool areaSoundsReset = false;

    // Tracking: the five tracks, the finish targets and the requests.
    std::vector<Location3D> trackPositions;
    std::vector<int32_t> trackTimes, trackItems, trackImages, trackHandlers;
    std::array<TrackingTarget, 5> finishTargets;
    std::string finishFileName;
    int32_t trackingClock = 0;   // milliseconds of run since tracking started
    uint32_t trackingTick = 0;   // the clock's tick the tracking clock last took
    bool startRequested = false;
    bool finishRequested = false;
    bool trackingActive = false;
    bool playbackRequested = false;

    std::vector<UserEntry> userEntries;

    // Per-pass bookkeeping for error texts.
    SimObj* currentItem = nullptr;
    int32_t currentPhase = 0;
    int32_t currentKind = -2;

    // Profiling.
    bool profiling = false;
    int32_t profileStepsRequested = 0;
    int32_t profileStepsDone = 0;
    std::array<PhaseProfile, 10> profile;

    // The updated-items counter shown while a server updates its tags.
    int32_t updatedItems = -1;

    // The IO database that the last load found but could not read, and the IO
    // systems' structure as that load left them: a save keeps the file unless
    // the structure has changed since, so that a damaged or unreadable file is
    // never replaced by an empty one. Empty names: nothing is kept.
    std::string keptIoDatabase;
    std::string keptIoStructure;
    // Set by the last load when the file held a 3D scene section that could
    // not be read: the simulation loaded without its scene.
    bool sceneUnreadable = false;

private:
    bool ReadSimulation(bool quiet, const std::string& executableName);
    // The IO systems' structure as the IO database would store it; empty when it cannot be written.
    std::string IoStructureBytes();
    template <bool Profiled>
    void RunStepBody();
    template <bool Profiled>
    void RunPass(int32_t& n, bool& burst, bool lastPass);
    template <bool Profiled>
    void RunProcedure(SimObj* item, ProcedureForSimObj* procedure);
    void RefreshPhaseProcedures();
    void ResetSchedule();
    bool ReinitialiseObjects();
    bool StartConnections();
    std::vector<SimObjBase*> ItemSnapshot() const;
    void SortIntoLists();

    // The IO objects' connections by the tag of the DCS item name they give
    // ("TAG" or "TAG.PARAMETER"): each tag leads to a chain of links in id
    // order, each link to a parameter and to the variable and item of one IO
    // object. The chain last found is kept, as a tag is asked for once per parameter.
    struct ConnectedItem {
        std::string variableName;
        std::string processItem;
    };
    struct ConnectionLink {
        uint32_t item;
        uint32_t next;
        std::string parameter;
    };
    struct ConnectionChain {
        uint32_t first;
        uint32_t last;
    };
    void IndexConnections();
    std::unordered_map<std::string, ConnectionChain> connectionIndex_;
    std::vector<ConnectionLink> connectionLinks_;
    std::vector<ConnectedItem> connectedItems_;
    bool connectionsIndexed_ = false;
    std::string lastTag_;
    const ConnectionChain* lastChain_ = nullptr;
    uint64_t scheduleSequence_ = 0;
    int32_t seenStaticChanges_ = 0;
    int32_t seenDynamicChanges_ = 0;
    uint32_t lcgState_ = 0;
    RuntimeLinks defaultLinks_;
};

// The program's executive.
SimulationExecutive& GetSimulationExecutive();

// Phase numbers of the profile table.
enum ProfilePhase : int {
    kProfilePreSimulate,
    kProfileUserEntries,
    kProfileInitialPull,
    kProfileBalance,
    kProfileSimulate,
    kProfileEndOfPass,
    kProfileRunCommit,
    kProfileDiscrete,
    kProfileLoop,
    kProfilePostSimulate,
};

} // namespace tarvik
