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

#include <algorithm>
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

bool Holds(const PortalShape* outer, const PortalShape* inner)
{
    for (const PortalShape* at = inner ? inner->GetParentShape() : nullptr; at; at = at->GetParentShape())
        if (at == outer)
            return true;
    return false;
}

} // namespace

PortalShape* ControllerTabPickItem::ItemOnRay(const Vec3& from, const Vec3& to)
{
    struct Hit {
        PortalShape* shape;
        float fraction;
    };
    std::vector<Hit> hits;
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
            float nearest = std::numeric_limits<float>::max();
            for (SceneNodeTriMesh* mesh : {shape->InteriorMesh(), shape->ExteriorMesh()}) {
                float fraction = 0.0f;
                if (mesh && !mesh->IsHidden() && wxOutputWnd::HitNode(*mesh, from, to, &fraction))
                    nearest = std::min(nearest, fraction);
            }
            if (nearest < std::numeric_limits<float>::max())
                hits.push_back({shape, nearest});
        }
        for (EngineSlot* child : slot->GetChildren())
            pending.push_back(child);
    }
    // The editor shows what a building holds through its walls: a shape
    // that the ray meets inside another wins over the one that holds it,
    // and of the rest the nearest.
    PortalShape* best = nullptr;
    float bestFraction = std::numeric_limits<float>::max();
    for (const Hit& hit : hits) {
        bool holdsAnother = false;
        for (const Hit& other : hits)
            holdsAnother = holdsAnother || Holds(hit.shape, other.shape);
        if (!holdsAnother && hit.fraction < bestFraction) {
            best = hit.shape;
            bestFraction = hit.fraction;
        }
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
