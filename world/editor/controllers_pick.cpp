// The pick controller: Shift and a move of the pointer highlight the item
// under it for the pick panel.
#include "engine/scene/engine_slot.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/scene_nodes.h"
#include "world/editor/controller_pick.h"
#include "world/editor/editor_document.h"
#include "world/editor/output_window.h"
#include "world/editor/panels/pick_panels.h"
#include "world/editor/panels/tool_panes.h"
#include "world/model/portal_shape.h"

#include <wx/event.h>

#include <limits>
#include <vector>

namespace tarvik {

namespace {

wxPickItemDialog* OfferedPickPanel()
{
    PaneManager* panes = EditorPanes();
    if (!panes || !panes->IsPaneInSet(PanePick))
        return nullptr;
    wxToolWindow* pane = panes->FindPane(PanePick);
    if (!pane || !pane->IsShown())
        return nullptr;
    return dynamic_cast<wxPickItemDialog*>(pane->panel);
}

} // namespace

PortalShape* ControllerTabPickItem::ItemOnRay(const Vec3& from, const Vec3& to)
{
    PortalShape* best = nullptr;
    float nearest = std::numeric_limits<float>::max();
    // The slot tree without recursion; deep trees are walked all the same.
    std::vector<EngineSlot*> pending;
    if (EngineSlot* root = TheSceneEngine.GetWorldRoot())
        pending.push_back(root);
    while (!pending.empty()) {
        EngineSlot* slot = pending.back();
        pending.pop_back();
        for (EngineItem* item : slot->GetItems()) {
            auto* shape = dynamic_cast<PortalShape*>(item);
            if (!shape || !shape->GetSimObject() || shape->IsHidden())
                continue;
            for (SceneNodeTriMesh* mesh : {shape->InteriorMesh(), shape->ExteriorMesh()}) {
                float fraction = 0.0f;
                if (mesh && !mesh->IsHidden() && wxOutputWnd::HitNode(*mesh, from, to, &fraction) && fraction < nearest) {
                    nearest = fraction;
                    best = shape;
                }
            }
        }
        for (EngineSlot* child : slot->GetChildren())
            pending.push_back(child);
    }
    return best;
}

void ControllerTabPickItem::OnMouseMove(wxMouseEvent& event, int, int, int x, int y)
{
    if (!owner || !event.ShiftDown())
        return;
    wxPickItemDialog* panel = OfferedPickPanel();
    if (!panel)
        return;
    Vec3 from, to;
    PortalShape* item = owner->GetPickRay(x, y, from, to) ? ItemOnRay(from, to) : nullptr;
    if (item == panel->GetHighlightedItem())
        return;
    panel->SetHighlightedItem(item);
    owner->Refresh(false);
}

} // namespace tarvik
