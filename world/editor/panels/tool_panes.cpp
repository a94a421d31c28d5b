#include "world/editor/panels/tool_panes.h"

#include "engine/scene/engine_slot.h"
#include "world/editor/editor_host.h"
#include "world/editor/panels/panel_factory.h"
#include "world/model/portal_empty.h"
#include "world/model/portal_poly_object.h"
#include "world/model/portal_shape.h"
#include "world/model/portal_stairway.h"

#include <wx/display.h>
#include <wx/gdicmn.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>

#include <algorithm>

namespace tarvik {

const char* const PaneTitles[PaneCount] = {
    "Main",       "Textures",    "Textures on stairs", "Lights",         "Placement",         "Polyobj",
    "Connections", "Stairway",   "Empty",              "Images",         "Exclusion zone",    "Pipes",
    "New polygon", "Edit polygon", "Get walk position", "Pick an item", "Particle systems",
};

const char* const PaneResources[PaneCount] = {
    "ID_EDITOR3D_MAIN_DIALOG",
    "ID_EDITOR3D_TEXTURES_DIALOG",
    "ID_EDITOR3D_TEXTURES_DIALOG",
    "ID_EDITOR3D_LIGHTS_DIALOG",
    "ID_EDITOR3D_PLACEMENT_DIALOG",
    "ID_EDITOR3D_POLYGON_OBJECT_EDITOR_DIALOG",
    "ID_EDITOR3D_CONNECTIONS_DIALOG",
    "ID_EDITOR3D_STAIRWAY_DIALOG",
    "ID_EDITOR3D_EMPTY_DIALOG",
    "ID_EDITOR3D_IMAGES_DIALOG",
    "ID_EDITOR3D_PLACEHOLDER_DIALOG",
    "ID_EDITOR3D_PIPES_DIALOG",
    "ID_EDITOR3D_CREATE_NEW_POLYGON_DIALOG",
    "ID_EDITOR3D_EDIT_EXISTING_POLYGON_DIALOG",
    "ID_EDITOR3D_GET_WALK_POSITION_DIALOG",
    "ID_EDITOR3D_PICK_DIALOG",
    "ID_EDITOR3D_PARTICLE_SYSTEM_DIALOG",
};

PaneChoice ChoosePanes(unsigned mode, PaneSelectionKind kind, bool placeholderEditingZone, bool ringEdited)
{
    using K = PaneSelectionKind;
    switch (mode) {
    case ModeDefault:
        if (kind == K::ProcessAreaEmpty)
            return {{0, 4, 8, 15, 10}, -1};
        if (kind == K::Empty)
            return {{8, 15}, -1};
        return {};
    case ModeNewPolygon: return {{12}, 12};
    case ModeEditPolygon: return {{13}, 13};
    case ModeGetWalkPosition: return {{14}, 14};
    case ModeGround: return {{0, 1, 3, 10, 15}, placeholderEditingZone ? 10 : -1};
    case ModeEditArea: return {{0, 1, 4, 15}, -1};
    case ModeStairway:
        if (kind == K::StairwayInProcessArea)
            return {{0, 7, 2, 3, 15, 4}, -1};
        return {{0, 7, 2, 3, 15}, -1};
    case ModeEditPolyObject:
        if (kind == K::EditablePolyObject)
            return {{0, 4, 5, 3, 1, 9, 15}, ringEdited ? 5 : -1};
        return {{0, 4, 3, 1, 9, 15}, -1};
    case ModeProcessArea: return {{0, 1, 3, 5, 6, 4, 10, 15}, placeholderEditingZone ? 10 : -1};
    case ModePipes: return {{0, 11, 1, 4, 3, 9, 15}, -1};
    default: return {};
    }
}

PaneSelectionKind PaneSelectionKindOf(EngineItem* item)
{
    if (auto* empty = dynamic_cast<PortalEmpty*>(item))
        return empty->IsBoundToProcessArea() ? PaneSelectionKind::ProcessAreaEmpty : PaneSelectionKind::Empty;
    if (auto* stairway = dynamic_cast<PortalStairway*>(item)) {
        auto* parent = dynamic_cast<PortalShape*>(stairway->GetParentItem());
        return parent && parent->IsProcessAreaShape() ? PaneSelectionKind::StairwayInProcessArea
                                                      : PaneSelectionKind::Stairway;
    }
    if (auto* shape = dynamic_cast<PortalShape*>(item); shape && PolyObjectIsEditable(shape))
        return PaneSelectionKind::EditablePolyObject;
    return PaneSelectionKind::Other;
}

bool PolyObjectIsEditable(const PortalShape* polyObject)
{
    auto* poly = dynamic_cast<const PortalPolyObject*>(polyObject);
    return poly && poly->arbitraryShape;
}

// --- wxToolWindow

wxToolWindow::wxToolWindow(PaneManager* manager, wxWindow* parent, int id, bool isModePane)
    : wxFrame(parent, wxID_ANY, PaneTitles[id], wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxCLOSE_BOX | wxRESIZE_BORDER | wxFRAME_TOOL_WINDOW |
                  (parent ? wxFRAME_FLOAT_ON_PARENT : 0)),
      manager(manager), title(PaneTitles[id]), paneId(id), isModePane(isModePane)
{
    Bind(wxEVT_CLOSE_WINDOW, &wxToolWindow::OnClose, this);
}

wxToolWindow::~wxToolWindow()
{
    if (manager)
        manager->Forget(this);
}

void wxToolWindow::SetPanel(wxCustomPanel* newPanel)
{
    panel = newPanel;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND);
    SetSizerAndFit(sizer);
}

void wxToolWindow::MarkActive()
{
    SetTitle(title + " <<<<<<<");
    if (panel)
        panel->OnPaneActivated();
}

void wxToolWindow::MarkInactive()
{
    SetTitle(title);
    if (panel)
        panel->OnPaneDeactivated();
}

void wxToolWindow::OnFocus()
{
    if (!manager)
        return;
    for (int id : manager->CurrentSet())
        if (manager->FindPane(id) == this) {
            manager->ActivatePane(this);
            return;
        }
}

void wxToolWindow::OnClose(wxCloseEvent& event)
{
    if (!event.CanVeto()) {
        Destroy();
        return;
    }
    event.Veto();
    if (isModePane)
        return;
    Hide();
    if (manager)
        manager->OnPaneHidden(this);
}

// --- PaneManager

PaneManager::PaneManager(CEditorDocument* document) : document(document) {}

PaneManager::~PaneManager()
{
    // The windows are top-level children of the frame, which destroys those
    // that are left when it goes first.
    for (wxToolWindow* pane : allPanes) {
        pane->manager = nullptr;
        pane->Destroy();
    }
}

void PaneManager::Forget(wxToolWindow* pane)
{
    std::erase(allPanes, pane);
    for (auto& [id, entry] : paneById)
        if (entry == pane)
            entry = nullptr;
    if (activePane == pane)
        activePane = nullptr;
    if (lastActivePane == pane)
        lastActivePane = nullptr;
    if (pane->panel == placeholderPanel)
        placeholderPanel = nullptr;
}

void PaneManager::AddPane(wxToolWindow* pane)
{
    paneById[pane->paneId] = pane;
    allPanes.push_back(pane);
}

void PaneManager::CreatePanes(wxWindow* parent)
{
    // The panes stand in a column beside the frame's right-hand edge, each a
    // little lower than the one before, where the screen has room for them
    // there; else as far right as the screen lets them, over the frame's
    // edge rather than its middle. The drawing modes' panes, which are
    // shown alone, stand at the top.
    const wxRect frame = parent ? parent->GetScreenRect() : wxRect(0, 0, 0, 0);
    const wxRect screen = wxGetClientDisplayRect();
    for (int id = 0; id < PaneCount; ++id) {
        const bool modePane = id == PaneNewPolygon || id == PaneEditPolygon || id == PaneWalkPosition;
        auto* pane = new wxToolWindow(this, parent, id, modePane);
        wxCustomPanel* panel = MakeToolPanel(id, pane, document);
        pane->SetPanel(panel);
        if (id == PanePlaceholder)
            placeholderPanel = panel;
        const wxSize size = pane->GetSize();
        const wxPoint step = modePane ? wxPoint(0, 0) : wxPoint(12 * (id % 4), 28 * (id % 8));
        const int x = std::max(screen.GetLeft(), std::min(frame.GetRight() + 4 + step.x, screen.GetRight() + 1 - size.x));
        const int y =
            std::max(screen.GetTop(), std::min(frame.GetTop() + 60 + step.y, screen.GetBottom() + 1 - size.y));
        pane->Move(parent ? wxPoint(x, y) : wxPoint(40, 40) + step);
        AddPane(pane);
    }
}

wxToolWindow* PaneManager::FindPane(int id) const
{
    auto found = paneById.find(id);
    return found == paneById.end() ? nullptr : found->second;
}

wxToolWindow* PaneManager::FindToolWindowOf(wxWindow* window) const
{
    for (wxWindow* at = window; at; at = at->GetParent())
        for (wxToolWindow* pane : allPanes)
            if (pane == at)
                return pane;
    return nullptr;
}

bool PaneManager::IsPaneInSet(int id) const
{
    return std::find(currentSet.begin(), currentSet.end(), id) != currentSet.end();
}

void PaneManager::TogglePane(int id)
{
    wxToolWindow* pane = FindPane(id);
    if (!pane)
        return;
    if (!pane->IsShown())
        pane->Show();
    else
        pane->Raise();
    if (IsPaneInSet(id))
        ActivatePane(pane);
}

void PaneManager::ActivatePane(wxToolWindow* pane)
{
    if (pane == activePane) {
        // The images panel re-reads its selection on every activation.
        if (pane && pane->paneId == PaneImages) {
            pane->MarkInactive();
            pane->MarkActive();
        }
        return;
    }
    if (activePane) {
        activePane->MarkInactive();
        if (SingleToolWindowMode)
            activePane->Hide();
    }
    activePane = pane;
    if (activePane)
        activePane->MarkActive();
}

void PaneManager::DeactivateAll()
{
    // The document asks this before it changes its mode.
    if (document)
        modeBeforeChange = document->GetMode();
    if (activePane) {
        lastActivePane = activePane;
        activePane->MarkInactive();
    }
    activePane = nullptr;
    for (wxToolWindow* pane : allPanes) {
        if (pane->panel)
            pane->panel->Enable(false);
        if (pane->isModePane)
            pane->Hide();
    }
}

namespace {

wxToolBar* FrameToolBar()
{
    wxFrame* frame = EditorMainFrame();
    return frame ? frame->GetToolBar() : nullptr;
}

void EnableFrameTool(int id, bool enable)
{
    if (wxToolBar* toolbar = FrameToolBar())
        toolbar->EnableTool(id, enable);
}

} // namespace

void PaneManager::SelectPanesForShape(unsigned mode, EngineItem* selected)
{
    if (mode == ModeNewPolygon && modeBeforeChange != ModeNewPolygon)
        modeBeforeNewPolygon = modeBeforeChange;
    currentSet.clear();
    EnableFrameTool(kCameraOptionsToolId, false);
    bool walkTarget = false;
    for (EngineItem* at = selected; at && !walkTarget; at = at->GetParentItem()) {
        auto* shape = dynamic_cast<PortalShape*>(at);
        walkTarget = shape && shape->HasWalkingArea();
    }
    EnableFrameTool(kWalkToolId, walkTarget);

    const bool editingZone = placeholderPanel && placeholderPanel->IsEditingZonePolygon();
    PaneChoice choice = ChoosePanes(mode, PaneSelectionKindOf(selected), editingZone, PolyObjectRingEdited);
    currentSet = choice.set;

    bool lastActiveInSet = false;
    for (int id : currentSet) {
        wxToolWindow*& pane = paneById[id];
        if (!pane)
            continue;
        if (pane->panel)
            pane->panel->Enable(true);
        lastActiveInSet = lastActiveInSet || pane == lastActivePane;
        if (id == PaneLights)
            EnableFrameTool(kCameraOptionsToolId, true);
    }

    wxToolWindow* named = choice.named >= 0 ? FindPane(choice.named) : nullptr;
    if (named) {
        activePane = named;
        if (!named->IsShown())
            named->Show();
        else
            named->Raise();
        named->MarkActive();
    } else {
        activePane = nullptr;
        if (lastActiveInSet && lastActivePane->IsShown()) {
            activePane = lastActivePane;
            activePane->MarkActive();
        } else {
            wxToolWindow* firstShown = nullptr;
            for (int id : currentSet)
                if (wxToolWindow* pane = FindPane(id); pane && pane->IsShown()) {
                    firstShown = pane;
                    break;
                }
            if (firstShown)
                ActivatePane(firstShown);
            else if (SingleToolWindowMode && lastActivePane)
                lastActivePane->Hide();
        }
    }
    if (RefreshPaneTools)
        RefreshPaneTools();
}

void PaneManager::EnablePanesInSet(bool enable)
{
    for (int id : currentSet)
        if (wxToolWindow* pane = FindPane(id); pane && pane->panel)
            pane->panel->Enable(enable);
}

void PaneManager::HideInactivePanes()
{
    if (!SingleToolWindowMode)
        return;
    for (wxToolWindow* pane : allPanes)
        if (pane != activePane)
            pane->Hide();
}

void PaneManager::OnPaneHidden(wxToolWindow* pane)
{
    if (pane != activePane)
        return;
    pane->MarkInactive();
    activePane = nullptr;
    for (int id : currentSet)
        if (wxToolWindow* next = FindPane(id); next && next->IsShown()) {
            activePane = next;
            next->MarkActive();
            return;
        }
}

PaneManager* EditorPanes()
{
    CEditorDocument* document = EditorDocumentPointer;
    return document ? dynamic_cast<PaneManager*>(document->paneManager.get()) : nullptr;
}

} // namespace tarvik
