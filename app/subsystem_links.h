#pragma once
// The calls that the shell makes into the other subsystems: the simulation
// run-time, the procedure libraries and units, the 3D engine and world
// editor, the scene editor and the picture views. The defaults call the
// subsystems that the program has (the simulation objects and run-time, the
// message log, the unit converter); for the others they answer as the program
// does without them (no engine, no 3D window, plain panes for the pictures).
// Tests install fakes; a subsystem may install its own implementation.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class wxWindow;
class wxKeyEvent;
class wxPoint;
class wxSize;

namespace tarvik {

class CTarvikDoc;
class FloatingViewPanes;
class ItemShape;
class PictureBase;
class Port;
class ProcedureForSimObj;
class SimObj;
class SimObjBase;

class SimulationLink {
public:
    virtual ~SimulationLink() = default;
    virtual void RegisterSimObjTypeNames();
    virtual void BuildTypeLibrary();
    virtual void BuildDigitalStateNames();
    virtual void ReleaseDigitalStateNames() {}
    // Makes the run-time's message log the one that running procedures post
    // their break messages and trace lines to.
    virtual void ConnectMessageLog();
    // The executive's trend-history switch: off, saved dynamic data carry no
    // trend history.
    virtual void SetTrendHistorySwitch(bool on);
    // Writes the quiz list of a simulation file into `outputFile` through a
    // temporary executive that is destroyed afterwards.
    // False when the list could not be written.
    virtual bool ExportQuizList(const std::string& simulationFile, const std::string& outputFile, bool xml);
    // Stops the executive at shutdown.
    virtual void StopExecutive();
    // Sets the executive's stop-request flag.
    virtual void RequestRunStop();
    // The scenario list of the loaded configuration, by name, and the index of
    // the current one (-1 for none).
    virtual std::vector<std::string> ScenarioNames() const;
    virtual int CurrentScenario() const;
    // -1 makes no scenario current.
    virtual void SetScenario(int index);

    // The run-time's message log as the message view reads it: each message's
    // display text with its location, the count of messages dropped because
    // the log was full, and the flag that tells whether the view is up to date
    // (every post and clear resets it).
    virtual std::vector<std::string> MessageTexts() const;
    virtual int MessagesDropped() const;
    virtual bool MessageViewUpToDate() const;
    virtual void SetMessageViewUpToDate(bool value);
    virtual void ClearMessageLog();
    virtual void PostMessage(const std::string& text);
    // The last `count` messages as texts, oldest first.
    virtual std::vector<std::string> LastMessages(int count) const;

    // --- Objects as the hub's selection and port operations see them.
    enum class ObjectKind { Other, Custom, ProcessArea };
    virtual ObjectKind KindOf(const SimObjBase* object) const;
    virtual SimObj* AsSimObj(SimObjBase* object) const;
    // The object's id field (what the walk view stores as the avatar's area).
    virtual uint32_t IdOf(const SimObjBase* object) const;
    // The process area whose id the object records, or null.
    virtual SimObjBase* ProcessAreaOf(const SimObj* object) const;
    virtual void SetCurrentProcessArea(SimObjBase* area);
    struct PortEnds {
        Port* otherEnd = nullptr;
        SimObjBase* owner = nullptr;
        SimObjBase* otherOwner = nullptr;
    };
    // False when the port has no connection.
    virtual bool GetConnection(const Port* port, PortEnds& ends) const;
    // The owner disconnects the port; false when it could not.
    virtual bool DisconnectPort(SimObjBase* owner, Port* port);
    virtual void DropPendingPlugConnection() {}
    // Sets the run state to "build required".
    virtual void SetBuildRequired();
    // Runs one engine handler; may throw.
    virtual void RunHandler(ProcedureForSimObj* handler);

    // --- Auto-start settings of the loaded configuration.
    struct AutoStartSettings {
        SimObjBase* startArea = nullptr;
        SimObjBase* startObject = nullptr;
        bool startRunning = false;
        SimObjBase* endObject = nullptr;
        bool reportTermination = false;
    };
    virtual AutoStartSettings GetAutoStartSettings() const { return {}; }
    virtual bool HasProcedure(const SimObjBase* /*object*/) const { return false; }
    // Evaluates the object's procedure for the current scenario; may throw.
    virtual void EvaluateProcedure(SimObjBase* /*object*/) {}
    virtual bool IsRunActive() const;
    // Keeps the active run's mode as the previous mode.
    virtual void RememberRunMode() {}
    // The flag that the document's tick turns into Run.
    virtual void SetPendingRun() {}
};

// The unit converter is the program-wide one; the procedure-library manager
// plugs in when it exists.
class LibraryLink {
public:
    virtual ~LibraryLink() = default;
    // Builds the measurement system; its messages (from the load of the
    // user's file on) go to the run-time's message log.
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
    // dummy renderer by itself. True when the hardware back end started: on
    // the dummy the engine runs, but without 3D output.
    virtual bool StartEngine(int renderer);
    virtual void StopEngine();
    // Plays a sound of the engine once: a compiled-in one ("ding.wav") by its
    // name, any other as a media file. Silent without a running engine.
    virtual void PlayEngineSound(const std::string& name);
    // Stops every sound of the engine.
    virtual void StopEngineSounds();
    virtual bool EditorKeyDown(int /*keyCode*/, bool /*control*/, bool /*shift*/) { return false; }
    virtual bool EditorKeyUp(int /*keyCode*/, bool /*control*/, bool /*shift*/) { return false; }
    virtual bool IsWalkViewActive() const { return false; }
    virtual void EndWalkView() {}
    // The editor's tool window that holds `window`, or null; activating it
    // makes its pane the active one when the pane is offered. Both reach the
    // editor's panes (app/editor_panes_link.cpp).
    virtual wxWindow* FindToolWindow(wxWindow* window) const;
    virtual void ActivateToolWindow(wxWindow* toolWindow);
    // True when `window` is (inside) the editor's 3D output window.
    virtual bool IsInOutputWindow(wxWindow* /*window*/) const { return false; }
    // The editor's 3D window, or null.
    virtual wxWindow* Get3DWindow() const { return nullptr; }
    // Empties the global material library at exit.
    virtual void ClearMaterials();
    // The 3D world editor's document and, in the editor layout, its output
    // window inside `parent`; the document's load and new call it.
    virtual void CreateEditorWindows(wxWindow* /*parent*/) {}

    // --- What the 2D picture view asks of the 3D world editor. While the
    // editor is busy the view asks nothing of it.
    virtual bool IsEditorBusy() const { return false; }
    // Selects the item's 3D counterpart; null clears the editor's selection.
    virtual void SelectEditorItem(ItemShape* /*item*/, bool /*force*/) {}
    // Makes the 3D counterparts that the items lack, innermost first.
    virtual void CreateMissingEditorItems(const std::vector<SimObjBase*>& /*chain*/) {}
    // Selects the editor's current selection again (editing mode 0 without one).
    virtual void ReselectEditorSelection() {}
    // The 3D output window's size, kept for later while it is not shown.
    virtual void ResizeEditorOutput(int /*width*/, int /*height*/) {}
    virtual void RefreshEditorOutput() {}
    // Redraws the 2D texts of the 3D objects that show display elements; true when any changed.
    virtual bool RefreshAllPolyObjectTexts() { return false; }
};

class SceneEditorLink {
public:
    virtual ~SceneEditorLink() = default;
    virtual void LoadEngineEditorForms() {}
    // True when the loaded scene asks to start in the walk view and holds at
    // least one walking area.
    virtual bool WantsRuntime3DWindow() const { return false; }
    // Opens the walk window at the first walking area.
    virtual void Open3DWindow(const wxPoint& /*position*/, const wxSize& /*size*/) {}
    virtual void ReleaseWindow(wxWindow* /*window*/) {}
    // Deletes the procedure caller through which the scene engine runs the
    // objects' procedures; the hub made it when it was built, and its
    // shutdown calls this once.
    virtual void ReleaseProcedureCaller();

    // --- The main frame's 3D commands. Without a 3D editor document the
    // editor operations do nothing.
    virtual bool HasEditorDocument() const { return false; }
    // The document's editing mode (3: walk).
    virtual void SetEditorMode(int /*mode*/) {}
    // True when the editor's selected shape is a portal stairway.
    virtual bool IsStairwaySelected() const { return false; }
    // The editor's panes (app/editor_panes_link.cpp): show or raise one, and
    // whether it is shown and whether the current mode offers it.
    virtual void TogglePane(int pane);
    virtual bool IsPaneShown(int pane) const;
    virtual bool IsPaneInSet(int pane) const;
    // Each true flips that view toggle; false keeps it.
    virtual void SetEditorViewToggles(bool /*flipFirst*/, bool /*flipSecond*/) {}
    virtual bool IsPerspectiveReady() const { return false; }
    // Flips the byte flag of the editor's view state; it exists without a document.
    virtual void ToggleEditorFlag() {}
    // The editor's 3D output window (null without one), its active view
    // (0 top, 1 perspective, -1 none) and, for the View menu's checks, the
    // two view toggles and the editor flag (0, 1, 2).
    virtual wxWindow* GetEditorOutputWindow() const { return nullptr; }
    virtual void SetEditorActiveView(int /*which*/) {}
    virtual int GetEditorActiveView() const { return -1; }
    virtual bool IsEditorViewToggleOn(int /*which*/) const { return false; }
    virtual void OpenSettingsDialog() {}
    virtual void OpenInputDevicesDialog() {}
    virtual void ExportVRMLWithPrompt() {}
    virtual void OpenShaderLibrary() {}
};

class ViewLink {
public:
    virtual ~ViewLink() = default;
    // The main 2D picture view and, in the editor layout, its container.
    virtual wxWindow* CreatePictureView(wxWindow* parent, CTarvikDoc* document, const wxSize& size);
    virtual wxWindow* CreatePictureViewContainer(wxWindow* parent, const wxSize& size);
    // A floating display window (no parent) with its five panes filled in;
    // null when the picture views are not there.
    virtual wxWindow* CreateFloatingWindow(const wxPoint& /*position*/, const wxSize& /*size*/,
                                           FloatingViewPanes& /*panes*/)
    {
        return nullptr;
    }
    // Shows a display item in a picture.
    virtual void ShowItem(PictureBase* /*picture*/, void* /*item*/) {}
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
