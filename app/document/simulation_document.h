#pragma once
// The one simulation document: loads a configuration with its IO systems,
// builds, runs and stops it through the executive, and drives the run from
// the main frame's 500 ms tick. The simulation itself lives in the executive;
// the document keeps only file names and the run loop's timing fields. It
// holds its file's path absolute; a file whose 3D scene the load could not
// read is never replaced by a save that asks nothing. It installs the
// program's one set of shape-record services (app/shape_records.h), for
// configurations read before or without an engine.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "app/document.h"
#include "simulation/runtime/message_log.h"

namespace tarvik {

class RuntimeLinks;
class SimulationExecutive;

// A source of text that is collected into the message log after loads and runs.
class PendingTextSource {
public:
    virtual ~PendingTextSource() = default;
    virtual std::string PendingText() const = 0;
    virtual void ResetPendingText() = 0;
};
void RegisterPendingTextSource(PendingTextSource* source);
void UnregisterPendingTextSource(PendingTextSource* source);
// Posts every non-empty pending text; true when at least one was posted.
bool PostPendingTexts();

// 1 while a load runs.
extern bool g_Loading;
// Set by run steps and by built-ins that create items: the next refresh is a full one.
extern bool g_FullRefreshPending;
// Set by the auto-start and by the built-in that starts the engine; the tick turns it into Run.
extern bool g_RunRequest;
// The stop condition to go back to after a stop by the user, a test or a message.
extern int32_t g_SavedRunKind;
// The message posted, with its location, when a run stops with condition 10.
extern MessageLocation g_StopMessage;

class SimulationDocument final : public CTarvikDoc {
public:
    SimulationDocument();
    ~SimulationDocument() override;

    // --- What the shell calls.
    void New() override { Load(); }
    void Tick() override;
    void RefreshTitle() override { UpdateTitle(); }
    void EndOfRun() override { EndRun(); }

    // --- Load and title.
    void Reset();
    void Load();
    void SetLoadedFile(const std::string& name) { loadedFile = name; }
    void UpdateTitle();
    std::string ComposeTitle() const;

    // --- Build, run, stop.
    // True when the build completed without errors.
    bool Build();
    void Run();
    void RunToStop();
    void EndRun();
    void ReportRunEnd();
    // A procedure asked the program to close: the run-time layout goes at
    // once; the editor closes as its Exit command does, asking about unsaved
    // changes, so that a procedure under test never throws an author's work away.
    void CloseForProcedure();
    void RefreshStep();
    void LiveRefresh();

    // --- File commands: the configuration is saved under its name or a new one;
    // true when the file was written.
    bool Save();
    bool SaveAs(const std::string& name);

    std::string fileName;
    std::string autosavePath;
    int32_t runCountdown = 0;
    bool continueFlag = false;
    std::time_t lastRefreshTime = 0;
    std::time_t runStartTime = 0;
    int32_t elapsedSeconds = 0;
    int32_t passCounter = 0;
    int32_t lastRunStatus = -99999;
    std::string loadedFile;
    // The program's own file, which may carry an appended simulation.
    std::string programFile = "/proc/self/exe";
    // Set by a good build (the needs-build flag is the hub's modified flag).
    bool built = false;
    // Set by the first load: the one of the simulation named at launch.
    bool loadedBefore = false;
    // The named file could not be read: the document keeps its name, but
    // nothing replaces that file unasked (it may still be recoverable).
    bool openFailed = false;
    // The file whose 3D scene the last load could not read (the simulation
    // loaded without it): a save over it asks first. Empty: none.
    std::string unreadSceneFile;

private:
    void ConnectIOSystems(const std::string& file);
    void ReportRunError();
    void RunOneStep();
};

// Installs the document as the one the shell creates at start-up.
void InstallSimulationDocument();
// What the executive asks of the shell: status and progress texts, and the
// user options block of the configuration file.
RuntimeLinks& ShellRuntimeLinks();
// The built-ins that procedures compile against, created once.
void PrepareFunctionLibrary();
// Empties the library set (the built-ins stay) and gives the templates the
// configuration's global variables; the document does it when created and loaded.
void ResetLibraries();

} // namespace tarvik
