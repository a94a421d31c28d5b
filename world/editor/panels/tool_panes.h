#pragma once
// The editor's tool panels live in small floating tool windows, the panes.
// The manager owns them, keeps the set of panes that fit the editing mode and
// the selection, marks one pane of that set as the active one, and enables
// or disables the panels as a group.
#include "world/editor/editor_document.h"

#include <wx/frame.h>
#include <wx/panel.h>

#include <map>
#include <string>
#include <vector>

namespace tarvik {

enum PaneId : int {
    PaneMain = 0,
    PaneTextures = 1,
    PaneTexturesOnStairs = 2,
    PaneLights = 3,
    PanePlacement = 4,
    PanePolyObject = 5,
    PaneConnections = 6,
    PaneStairway = 7,
    PaneEmpty = 8,
    PaneImages = 9,
    PanePlaceholder = 10,
    PanePipes = 11,
    PaneNewPolygon = 12,
    PaneEditPolygon = 13,
    PaneWalkPosition = 14,
    PanePick = 15,
    PaneParticles = 16,
    PaneCount = 17,
};

extern const char* const PaneTitles[PaneCount];
extern const char* const PaneResources[PaneCount];

// Set while "Single tool window mode" is on: at most one pane stays visible
// when another becomes active.
inline bool SingleToolWindowMode = false;
// Set while the poly object editor edits one ring of its object.
inline bool PolyObjectRingEdited = false;

// What the pane choice needs to know of the selection.
enum class PaneSelectionKind {
    Other,
    Empty,                      // an empty not bound to a process area
    ProcessAreaEmpty,           // the empty anchor of a process area
    Stairway,
    StairwayInProcessArea,      // a stairway whose parent item is a process area
    EditablePolyObject,         // a poly object with its editable-geometry flag
};

struct PaneChoice {
    std::vector<int> set;
    int named = -1; // the pane that becomes active, -1 none
};

// The panes offered in a mode for a selection of that kind.
PaneChoice ChoosePanes(unsigned mode, PaneSelectionKind kind, bool placeholderEditingZone, bool ringEdited);
PaneSelectionKind PaneSelectionKindOf(EngineItem* item);

// The base of the tool panels.
class wxCustomPanel : public wxPanel {
public:
    wxCustomPanel() = default;
    virtual void OnPaneActivated() {}
    virtual void OnPaneDeactivated() {}
    // The placeholder panel answers whether it is editing a zone polygon.
    virtual bool IsEditingZonePolygon() const { return false; }
};

class PaneManager;

// One pane: a floating tool window over the main frame holding one panel.
class wxToolWindow : public wxFrame {
public:
    wxToolWindow(PaneManager* manager, wxWindow* parent, int id, bool isModePane);
    ~wxToolWindow() override;
    void SetPanel(wxCustomPanel* newPanel);

    void MarkActive();
    void MarkInactive();
    // A control inside took the keyboard focus.
    void OnFocus();

    PaneManager* manager;
    std::string title;
    int paneId;
    bool isModePane;
    wxCustomPanel* panel = nullptr; // a child of the window

private:
    void OnClose(wxCloseEvent& event);
};

class PaneManager final : public ToolPaneManager {
public:
    explicit PaneManager(CEditorDocument* document);
    ~PaneManager() override;

    // Makes the seventeen tool windows over `parent` with their panels.
    void CreatePanes(wxWindow* parent);
    // Takes a window the manager then owns (tests add windows of their own).
    void AddPane(wxToolWindow* pane);

    void TogglePane(int id);
    void ActivatePane(wxToolWindow* pane);
    void DeactivateAll() override;
    void SelectPanesForShape(unsigned mode, EngineItem* selected) override;
    void EnablePanes(bool enable) override { EnablePanesInSet(enable); }
    bool IsPaneInSet(int id) const;
    void EnablePanesInSet(bool enable);
    void HideInactivePanes();
    void OnPaneHidden(wxToolWindow* pane);

    // A pane being destroyed leaves the manager.
    void Forget(wxToolWindow* pane);
    wxToolWindow* FindPane(int id) const;
    // The tool window that holds `window`, or null.
    wxToolWindow* FindToolWindowOf(wxWindow* window) const;
    const std::vector<int>& CurrentSet() const { return currentSet; }
    wxToolWindow* ActivePane() const { return activePane; }
    // The mode that was left for the drawing of a new polygon.
    unsigned ModeBeforeNewPolygon() const { return modeBeforeNewPolygon; }

    CEditorDocument* document;
    wxCustomPanel* placeholderPanel = nullptr;

private:
    std::map<int, wxToolWindow*> paneById;
    std::vector<wxToolWindow*> allPanes;
    std::vector<int> currentSet;
    wxToolWindow* activePane = nullptr;
    wxToolWindow* lastActivePane = nullptr;
    unsigned modeBeforeChange = ModeDefault;
    unsigned modeBeforeNewPolygon = ModeDefault;
};

// The document's pane manager, or null.
PaneManager* EditorPanes();
// Makes the document's pane manager and its panes over the main frame, and
// puts the editing controllers into the output window.
void CreateToolPanes(CEditorDocument& document);

// A poly object whose geometry the user may edit (made as "Arbitrary").
bool PolyObjectIsEditable(const PortalShape* polyObject);

// The frame's pane tools: asked whenever the pane set changes. The shell
// installs it; without it nothing is refreshed.
inline void (*RefreshPaneTools)() = nullptr;

} // namespace tarvik
