#pragma once
// The host of the 3D side: it starts and stops the engine for the whole
// program, makes the editor's document and output window, and offers the
// services through which the shell, the simulation objects, the run-time,
// the built-ins and the picture views reach the 3D world. Every service does
// nothing (or answers false or 0) while no engine or no document exists.
#include "core/math/vector.h"
#include "engine/gfx/object_factory.h"
#include "language/values/location3d.h"

#include <memory>
#include <string>
#include <vector>

class wxFrame;
class wxPoint;
class wxSize;
class wxWindow;

namespace tarvik {

class Archive;
class CEditorDocument;
class EngineItem;
class EngineSlot;
class ItemShapeServices;
class ObjectSound;
class PortalGround;
class PortalPipe;
class PortalPolyObject;
class PortalPositionable;
class PortalProcessArea;
class PortalShape;
class SimObjBase;
class wxOutputWnd;
class wxWalkWnd;
struct ShapeContext;

// The renderer type that the program starts with (the hardware back end).
inline constexpr int kDefaultRendererType = 3;

class EditorHost {
public:
    // --- Engine start and stop.
    // Opens the engine log, makes the back end of the type (falling back to
    // the dummy when it does not start) and the scene graph. False only when
    // no back end could be made at all; the hub's hardware flag tells which
    // back end runs.
    bool StartEngine(int rendererType, InstanceHandle instance = nullptr);
    // Makes the editor document and, in the editor layout, the output window
    // inside `parent` (hidden), then puts the document into mode 0. The
    // command line and the int are not used.
    void CreateEditorWindows(const std::string& commandLine, wxWindow* second, int unused, wxWindow* parent,
                             wxWindow* third);
    // Removes what StartEngine and CreateEditorWindows made, in their reverse order.
    void StopEngine();

    // --- Services.
    // Clears the document's selection when it is the item, then deletes it.
    void DeleteEngineItem(EngineItem* item);
    // Records the size; it is applied once the editor is ready.
    void ResizeEditorOutput(int width, int height);
    bool WriteShapeToArchive(Archive& archive, PortalShape& shape);
    // Reads with the node switch set to `createNodes` for the time of the read.
    bool ReadShapeFromArchive(Archive& archive, float version, std::unique_ptr<PortalShape>& out,
                              const ShapeContext& context, bool createNodes);
    // The 3D settings block of a simulation file.
    void WriteSceneSettings(Archive& archive);
    void ReadSceneSettings(Archive& archive, float fileVersion);

    // The engine's one sound without placement: a new one replaces the last.
    void PlayEngineSound(const std::string& fileName, bool loop);
    void StopEngineSounds();

    // Sound objects of the run-time's sound sets; each does nothing (or
    // answers 0) for a null sound.
    std::unique_ptr<ObjectSound> CreateSoundObject();
    bool OpenSoundFile(ObjectSound* sound, const std::string& fileName);
    void PlaySoundObject(ObjectSound* sound, bool loop);
    void StopSoundObject(ObjectSound* sound);
    void SetSound3D(ObjectSound* sound, bool on);
    void SetSoundPosition(ObjectSound* sound, const Vec3& position);
    // Decibels; 0 is full volume.
    void SetSoundVolume(ObjectSound* sound, float volume);
    float GetSoundDuration(ObjectSound* sound);
    float GetSoundPlayPosition(ObjectSound* sound);
    void SetSoundPlayPosition(ObjectSound* sound, float fraction);
    // Hands the sound back to its system, which deletes it.
    void ReleaseSoundObject(std::unique_ptr<ObjectSound> sound);

    // The first object gets an empty anchor at the top of the scene when it
    // has none; every further one gets a new one inside the first's slot.
    void EnsureProcessAreaAnchors(const std::vector<SimObjBase*>& objects);
    // Hangs the shape under its object's process area, or under the root.
    void AttachShapeToProcessArea(PortalShape* shape);
    void LinkShapeToSimObject(PortalShape* shape, SimObjBase* object, SimObjBase* second);
    void RemoveSceneMaterials();
    void ReselectCurrentItem();
    void Set3DItemExistence(EngineItem* item, bool exists);
    void ApplyParentLights();
    // A text poly object paints its display element into its plane; true
    // when its picture changed. False for anything but a poly object.
    bool RefreshPolyObjectText(PortalShape* polyObject, bool flag);
    // Every text poly object, without forcing; true when any changed.
    bool RefreshAllPolyObjectTexts();
    void RefreshEditorOutput();
    void ResetSceneSlots();
    // Parents before their children, with the hub's progress display when asked.
    void RefreshAllShapes(bool withProgress);
    // Each of -1 keep, 0 off, 1 on, 2 toggle: the perspective camera's mode
    // flag and its freeze flag.
    void SetEditorViewToggles(int cameraMode, int cameraFreeze);
    void SetCameraOptionsTool(bool on);
    void SetWalkTool(bool on);
    bool SetExclusionZoneTransition(int32_t objectId, int zone, int transition, bool enabled);
    // Asks for a file and writes the scene as VRML.
    void ExportSceneAsVRML();
    // The question for the export's file: false on Cancel, else the chosen
    // folder and file name. The toolkit's save dialog by default; tests
    // answer it themselves.
    using ExportFileChooser = bool (*)(std::string& folder, std::string& fileName);
    static ExportFileChooser chooseExportFile;
    // The modal input devices dialog over the back end's input device (input_devices_dialog.cpp);
    // nothing when the back end reads no devices.
    void ShowInputDevicesDialog();
    // The modal 3D settings dialog for the document (settings_dialog.cpp);
    // nothing without a document.
    void ShowSettingsDialog();
    // Selects the item in the editor: nothing while the builder is busy; null
    // clears the selection and sets mode 0; otherwise, unless a polygon is
    // being drawn or edited, the item becomes the document's selection and
    // the current item, the document enters the mode that edits its kind
    // (which offers its panes), the item flashes, the marker shows it and the
    // top view, when active, is fitted to it. An item already selected is
    // selected again only when forced.
    void SelectItem(EngineItem* item, bool force, int unused = 0);
    // The selection is about to be deleted with its scene (a load or a new
    // configuration): the document and the host let go of it, nothing else.
    void ForgetSelection();

    // --- Shape creation (defined in shape_creation.cpp). An empty becomes a
    // process area (code 10), a poly object (code 8) or a pipe (code 13); the new shape takes
    // the empty's place as its object's anchor.
    PortalShape* CreateShape(SimObjBase* object, EngineSlot* parentSlot, EngineSlot* ownSlot, int code);
    PortalProcessArea* CreateProcessArea(SimObjBase* object, EngineSlot* parentSlot, EngineSlot* ownSlot);
    // Asks for the kind and size, builds the primitive and places it.
    PortalPolyObject* CreatePolyObject(SimObjBase* object, EngineSlot* parentSlot, EngineSlot* ownSlot);
    // A pipe of one point where the empty was (code 13), whose path the pipe
    // tool of mode 9 then draws.
    PortalPipe* CreatePipe(SimObjBase* object, EngineSlot* parentSlot, EngineSlot* ownSlot);
    // The default world position of a new object inside `parent`.
    Vec3 PlaceNewObject(PortalShape* parent, PortalPositionable* object);
    // Width or depth not above 0: 470 feet each.
    PortalGround* CreateGround(SimObjBase* object, SimObjBase* second, EngineSlot* ownSlot, float width,
                               float depth);
    // Puts the editor into the state in which the user completes the item.
    void EditItem(EngineItem* item);
    void BeginEditSelected();
    void SetWalkMouseMode(bool on);
    bool ForwardKeyDown(int keyCode, int, int) { (void)keyCode; return false; }
    bool ForwardKeyUp(int keyCode, int, int) { (void)keyCode; return false; }
    // A process area whose outline is still being drawn: finishing keeps it,
    // cancelling deletes it and gives the anchor back to the empty it replaced.
    void KeepNewShape();
    void DropNewShape();
    bool HasNewShape() const;
    // The engine stops: an unfinished shape is dropped and the shapes made
    // without an object go, while their slots still exist.
    void ReleaseNewShapes();
    // --- End of shape creation.

    // --- The walk view (defined in walk_view.cpp).
    bool StartWalkView(bool show, const Location3D& start, wxWindow* ignored, const wxPoint& position,
                       const wxSize& size);
    int EndWalkView();
    bool IsWalkViewActive() const;
    void GetLastViewerPosition(Location3D& out);
    void SetViewerPositionAtProcessArea(const Location3D& location, bool keepAngles);
    bool StartWalkRecording(int interval);
    void TakeRecordedWalk(std::vector<Location3D>& out);
    bool PlayRecordedWalk(const std::vector<Location3D>& walk, int mode);
    void SetViewerPositionFrozen(int value);
    // The walk part of Set3DItemExistence: the item's nodes are left out of
    // the open walk view's frames while it does not exist.
    void SetWalkItemExistence(EngineItem* item, bool exists);
    // --- End of the walk view's block.

    wxOutputWnd* outputWindow = nullptr;
    wxWalkWnd* walkWindow = nullptr;
    bool resizePending = false;
    int pendingWidth = -1;
    int pendingHeight = -1;
    bool walkStarting = false;
    // Set while the editor is not ready for a resize; cleared once it is.
    bool blocked = true;
    bool builderBusy = false;
    bool editorReady = false;
    EngineItem* currentItem = nullptr;

private:
    void ApplyPendingResize();
};

// The three windows handed to CreateEditorWindows; the walk view disables
// those that are present while it is open.
struct EditorHostWindows {
    wxWindow* parent = nullptr;
    wxWindow* second = nullptr;
    wxWindow* third = nullptr;
};

inline EditorHost TheEditorHost;
// True while the walk view is open.
inline bool WalkModeActive = false;
inline EditorHostWindows HostWindows;
// Where the walker was when the last walk view closed.
inline Location3D LastViewerPosition;

// The frame whose menus and toolbar the editor enables and disables, and
// whose toolbar holds the camera-options and walk tools. The shell sets it
// once its main frame exists; null leaves them alone.
wxFrame* EditorMainFrame();
void SetEditorMainFrame(wxFrame* frame);

// Makes the document's tool panes over the main frame, in the editor layout.
// The panes' panels call the host, so the host does not reach down to them:
// the pane factory (`panels/panel_factory.cpp`) installs this when the
// program loads; without it the editor has no panes.
inline void (*MakeToolPanes)(CEditorDocument& document) = nullptr;

// The editor layout (the program started with " /editor"): only there the
// document gets an output window and a mode. The shell sets it from the
// command line before the engine starts; the run-time layout is the default.
bool IsEditorLayout();
void SetEditorLayout(bool editor);

// The shape services of the simulation objects (shape records, empty and
// copied shapes, their place below the process areas), with every shape
// class registered. The host installs them while its engine runs; the
// document installs them for configurations read without one.
ItemShapeServices& EditorShapeServices();

// The hub's flag that the hardware back end runs (the dummy gives no 3D
// output); the shell reads it through the engine link.
bool EngineHardwareActive();
// The output window clears it when it falls back to the dummy itself.
void SetEngineHardwareActive(bool active);

// Toolbar ids of the host's tools.
inline constexpr int kCameraOptionsToolId = 6127;
inline constexpr int kWalkToolId = 6128;

} // namespace tarvik
