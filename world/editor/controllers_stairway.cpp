// The stairway controller: the shapes' click and drag, with the stairway
// pane and the floors around the stairway kept in step.
#include "world/editor/editor_controller.h"
#include "world/editor/editor_document.h"
#include "world/editor/output_window.h"
#include "world/editor/panels/stairway_panel.h"
#include "world/editor/panels/tool_panes.h"
#include "world/model/portal_stairway.h"

#include <wx/event.h>

namespace tarvik {

namespace {

wxStairwayDialog* StairwayPanel()
{
    PaneManager* panes = EditorPanes();
    wxToolWindow* pane = panes ? panes->FindPane(PaneStairway) : nullptr;
    return pane ? dynamic_cast<wxStairwayDialog*>(pane->panel) : nullptr;
}

PortalStairway* SelectedStairway(const wxOutputWnd* owner)
{
    CEditorDocument* document = owner ? owner->GetDocument() : nullptr;
    return document ? dynamic_cast<PortalStairway*>(document->selectedItem) : nullptr;
}

} // namespace

void ControllerStairway::OnLeftDown(wxMouseEvent& event)
{
    ShapeEditingController::OnLeftDown(event);
    if (wxStairwayDialog* panel = StairwayPanel())
        panel->SetStairway(SelectedStairway(owner));
}

void ControllerStairway::OnLeftUp(wxMouseEvent& event)
{
    const bool wasMoved = dragging && moved;
    ShapeEditingController::OnLeftUp(event);
    PortalStairway* stairway = SelectedStairway(owner);
    if (!wasMoved || !stairway)
        return;
    // The parent's floor and the opening above follow the stairway's place.
    RefreshWithParent(*stairway);
    stairway->Rebuild();
    if (CEditorDocument* document = owner->GetDocument())
        document->UpdateSelection(stairway);
    owner->Refresh(false);
}

} // namespace tarvik
