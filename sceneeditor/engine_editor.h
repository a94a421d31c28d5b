#pragma once
// The program-wide engine editor, `TheEngineEditor`, through which the
// simulation side reaches the 3D scene: it loads the editor's forms at
// start-up, reads the scene section of every simulation file into the scene
// container (converting scenes of older versions and tying walking areas and
// item links to simulation items), and holds what the walk window shares
// with the rest of the program.
#include "engine/scene/item_link.h"

#include <memory>
#include <string>

class wxCursor;
class wxPoint;
class wxSize;
class wxWindow;

namespace tarvik {

class Archive;
class WalkWindow;

class EngineEditor {
public:
    EngineEditor();
    ~EngineEditor();
    EngineEditor(const EngineEditor&) = delete;
    EngineEditor& operator=(const EngineEditor&) = delete;

    // The main frame, which the walk window disables and hides while it is open.
    void SetParentWindow(wxWindow* window) { parentWindow = window; }
    wxWindow* GetParentWindow() const { return parentWindow; }

    // While the engine runs: removes the linked simulation items, then empties
    // the scene. Every File/New and load calls it before the simulation is read.
    void ResetScene();
    // The scene section, the archive standing after its leading flag. True when
    // the scene was read. A damaged section posts its reason to the message
    // log and leaves an empty scene; the simulation part stays loaded.
    bool LoadScene(Archive& archive, float version);
    // Set by the last LoadScene when the file held a scene section that could
    // not be read (a clean end of the data is no scene, and no damage).
    bool SceneUnreadable() const { return sceneUnreadable; }

    // Opens the walk window at the location, unless one is open or the
    // location has no walk data.
    void OpenWalkWindow(const ItemLocation& start, const wxPoint& position, const wxSize& size);
    // The walk window's close calls it once its view is gone.
    void CloseWalkWindow();
    WalkWindow* GetWalkWindow() const { return walkWindow; }
    // The walk window's field, which its constructor fills.
    void SetWalkWindow(WalkWindow* window) { walkWindow = window; }

    // Every pixel transparent; made on first use (a display is needed).
    const wxCursor& GetInvisibleCursor();

    bool startInWalkView = false;

private:
    wxWindow* parentWindow = nullptr; // not owned
    WalkWindow* walkWindow = nullptr; // the window owns itself
    std::unique_ptr<wxCursor> invisibleCursor;
    bool sceneUnreadable = false;
};

extern EngineEditor TheEngineEditor;

// Puts the compiled-in "engine_editor.xrc" into the memory file system and
// the XRC resources. False when it could not be loaded.
bool LoadEngineEditorForms();

// True while the engine runs: the object factory exists and holds a back end.
bool EngineRuns();

// Set while a walk window has its view.
bool IsWalkViewOpen();
void SetWalkViewOpen(bool open);

} // namespace tarvik
