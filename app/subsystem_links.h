#pragma once
// The calls that the shell makes into subsystems that plug in from outside:
// the simulation run-time, the procedure libraries and units, the 3D engine
// and world editor, the scene editor and the picture views. Each subsystem
// installs its implementation at start-up; until one is installed, the
// default answers as the program does without that subsystem (no engine, no
// 3D window, no scenarios, nothing to save).
#include <memory>
#include <string>
#include <vector>

class wxWindow;
class wxKeyEvent;
class wxPoint;
class wxSize;

namespace tarvik {

class CTarvikDoc;

class SimulationLink {
public:
    virtual ~SimulationLink() = default;
    virtual void RegisterSimObjTypeNames() {}
    virtual void BuildTypeLibrary() {}
    virtual void BuildDigitalStateNames() {}
    virtual void ReleaseDigitalStateNames() {}
    // Writes the quiz list of a simulation file into `outputFile` through a
    // temporary executive that is destroyed afterwards.
    virtual void ExportQuizList(const std::string& simulationFile, const std::string& outputFile, bool xml);
    // Stops and resets the executive at shutdown.
    virtual void StopExecutive() {}
    // Sets the executive's stop-request flag.
    virtual void RequestRunStop() {}
    // The scenario list of the loaded configuration, by name, and the index of
    // the current one (-1 for none).
    virtual std::vector<std::string> ScenarioNames() const { return {}; }
    virtual int CurrentScenario() const { return -1; }
    // -1 makes no scenario current.
    virtual void SetScenario(int /*index*/) {}

    // The run-time's message log as the message view reads it: each message's
    // display text with its location, the count of messages dropped because
    // the log was full, and the flag that tells whether the view is up to date
    // (every post and clear resets it).
    virtual std::vector<std::string> MessageTexts() const { return {}; }
    virtual int MessagesDropped() const { return 0; }
    virtual bool MessageViewUpToDate() const { return true; }
    virtual void SetMessageViewUpToDate(bool /*value*/) {}
    virtual void ClearMessageLog() {}
};

// The unit converter is the program-wide one; the procedure-library manager
// plugs in when it exists.
class LibraryLink {
public:
    virtual ~LibraryLink() = default;
    virtual void InitializeUnitConverter();
    virtual bool UnitConverterChanged() const;
    virtual void SaveUnitConverter();
    virtual void ReleaseUnitConverter();
    virtual void ClearLibraries() {}
    virtual bool LibrariesChanged() const { return false; }
    virtual void SaveAllLibraries() {}
};

class EngineLink {
public:
    virtual ~EngineLink() = default;
    // Renderer 3 asks for the hardware back end; the engine falls back to its
    // dummy renderer by itself. True when the hardware back end started.
    virtual bool StartEngine(int /*renderer*/) { return false; }
    virtual void StopEngine() {}
    virtual void PlayEngineSound(const std::string& /*name*/) {}
    virtual void StopEngineSounds() {}
    virtual bool EditorKeyDown(int /*keyCode*/, bool /*control*/, bool /*shift*/) { return false; }
    virtual bool EditorKeyUp(int /*keyCode*/, bool /*control*/, bool /*shift*/) { return false; }
    virtual bool IsWalkViewActive() const { return false; }
    virtual void EndWalkView() {}
    // The editor's tool window that holds `window`, or null.
    virtual wxWindow* FindToolWindow(wxWindow* /*window*/) const { return nullptr; }
    virtual void ActivateToolWindow(wxWindow* /*toolWindow*/) {}
    // True when `window` is (inside) the editor's 3D output window.
    virtual bool IsInOutputWindow(wxWindow* /*window*/) const { return false; }
    // The editor's 3D window, or null.
    virtual wxWindow* Get3DWindow() const { return nullptr; }
    // Empties the global material library at exit.
    virtual void ClearMaterials() {}
};

class SceneEditorLink {
public:
    virtual ~SceneEditorLink() = default;
    virtual void LoadEngineEditorForms() {}
    // True when the loaded scene asks to start in its 3D window and has a named location.
    virtual bool WantsRuntime3DWindow() const { return false; }
    // Opens the scene's 3D window at the first named location.
    virtual void Open3DWindow(const wxPoint& /*position*/, const wxSize& /*size*/) {}
    virtual void ReleaseWindow(wxWindow* /*window*/) {}
};

class ViewLink {
public:
    virtual ~ViewLink() = default;
    // The main 2D picture view and, in the editor layout, its container.
    virtual wxWindow* CreatePictureView(wxWindow* parent, CTarvikDoc* document, const wxSize& size);
    virtual wxWindow* CreatePictureViewContainer(wxWindow* parent, const wxSize& size);
};

// The installed links (a default until something is installed).
SimulationLink& Simulation();
LibraryLink& Libraries();
EngineLink& Engine();
SceneEditorLink& SceneEditor();
ViewLink& Views();
void InstallSimulationLink(std::unique_ptr<SimulationLink> link);
void InstallLibraryLink(std::unique_ptr<LibraryLink> link);
void InstallEngineLink(std::unique_ptr<EngineLink> link);
void InstallSceneEditorLink(std::unique_ptr<SceneEditorLink> link);
void InstallViewLink(std::unique_ptr<ViewLink> link);

} // namespace tarvik
