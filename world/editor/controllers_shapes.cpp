// The shape controllers of the editing modes: a click selects the shape under
// the pointer, a drag moves a placed one across the ground plane.
#include "engine/scene/engine_slot.h"
#include "engine/scene/scene_engine.h"
#include "world/editor/editor_controller.h"
#include "world/editor/editor_document.h"
#include "world/editor/output_window.h"
#include "world/editor/panels/placement_panel.h"
#include "world/editor/panels/texture_panel.h"
#include "world/editor/panels/tool_panes.h"
#include "world/model/polygonal_shape.h"
#include "world/model/portal_area.h"
#include "world/model/portal_empty.h"
#include "world/model/portal_pipe.h"
#include "world/model/portal_positionable.h"

#include <wx/event.h>

#include <cmath>
#include <limits>

namespace tarvik {

namespace {

struct Hit {
    PolygonalPortalShape* shape = nullptr;
    float t = std::numeric_limits<float>::max();
};

void FindNearestHit(EngineSlot* slot, const Segment3& ray, Hit& best, int depth)
{
    // Deep trees are cut off rather than walked without end.
    if (!slot || depth > 256)
        return;
    for (EngineItem* item : slot->GetItems()) {
        auto* shape = dynamic_cast<PolygonalPortalShape*>(item);
        float t = 0.0f;
        Vec3 point;
        if (shape && !shape->IsHidden() && shape->HitTestSegment(ray, &point, &t) && t < best.t) {
            best.shape = shape;
            best.t = t;
        }
    }
    for (EngineSlot* child : slot->GetChildren())
        FindNearestHit(child, ray, best, depth + 1);
}

// The editing mode that fits a selected shape.
unsigned ModeFor(PortalShape* shape)
{
    if (!shape)
        return ModeDefault;
    if (shape->IsGround())
        return ModeGround;
    if (shape->IsProcessAreaShape())
        return ModeProcessArea;
    if (shape->IsStairway())
        return ModeStairway;
    if (shape->IsPolyObject())
        return ModeEditPolyObject;
    if (dynamic_cast<PortalPipe*>(shape))
        return ModePipes;
    if (dynamic_cast<PortalArea*>(shape))
        return ModeEditArea;
    return ModeDefault;
}

// The ray's point at the height y, or false when it runs along the plane.
bool PointAtHeight(const Vec3& from, const Vec3& to, float y, Vec3& out)
{
    const float dy = to.y - from.y;
    if (std::fabs(dy) < 1e-8f)
        return false;
    const float t = (y - from.y) / dy;
    out = from + (to - from) * t;
    return out.IsFinite();
}

template <class Panel>
Panel* PaneFor(int id)
{
    PaneManager* panes = EditorPanes();
    wxToolWindow* pane = panes ? panes->FindPane(id) : nullptr;
    return pane ? dynamic_cast<Panel*>(pane->panel) : nullptr;
}

void RefreshPanels()
{
    if (auto* placement = PaneFor<wxPlacementDialog>(PanePlacement))
        placement->UpdateFromSelection();
    if (auto* textures = PaneFor<wxTextureDialog>(PaneTextures))
        textures->UpdateFromShape();
}

} // namespace

void ShapeEditingController::OnLeftDown(wxMouseEvent& event)
{
    CEditorDocument* document = owner->GetDocument();
    Vec3 from, to;
    if (!document || !owner->GetPickRay(event.GetX(), event.GetY(), from, to))
        return;
    Hit hit;
    FindNearestHit(TheSceneEngine.GetWorldRoot(), Segment3(from, to), hit, 0);
    dragging = false;
    moved = false;
    if (!hit.shape)
        return;
    if (hit.shape != document->selectedItem) {
        document->selectedItem = hit.shape;
        document->SetMode(ModeFor(hit.shape));
        document->UpdateSelection(hit.shape);
        RefreshPanels();
        owner->Refresh(false);
        return;
    }
    // A second press on the selection starts a drag of a placed shape.
    dragging = PlacementOf(hit.shape) != nullptr && g_PlacementMode == 0;
    if (dragging)
        if (PortalPositionable* placement = PlacementOf(hit.shape))
            placement->PushHistory();
}

void ShapeEditingController::OnMouseMove(wxMouseEvent& event, int previousX, int previousY, int x, int y)
{
    EditorController::OnMouseMove(event, previousX, previousY, x, y);
    CEditorDocument* document = owner->GetDocument();
    auto* shape = document ? dynamic_cast<PortalShape*>(document->selectedItem) : nullptr;
    PortalPositionable* placement = PlacementOf(shape);
    if (!dragging || !placement || !event.LeftIsDown())
        return;
    Vec3 from0, to0, from1, to1, a, b;
    const float level = placement->GetWorldPosition().y;
    if (!owner->GetPickRay(previousX, previousY, from0, to0) || !owner->GetPickRay(x, y, from1, to1) ||
        !PointAtHeight(from0, to0, level, a) || !PointAtHeight(from1, to1, level, b))
        return;
    placement->position += Vec3(b.x - a.x, 0.0f, b.z - a.z);
    SetNodeTransformsInSlot(shape->GetSlot(), false);
    moved = true;
    owner->Refresh(false);
}

void ShapeEditingController::OnLeftUp(wxMouseEvent&)
{
    CEditorDocument* document = owner->GetDocument();
    auto* shape = document ? dynamic_cast<PortalShape*>(document->selectedItem) : nullptr;
    if (dragging && moved && shape) {
        shape->Rebuild();
        document->UpdateSelection(shape);
        RefreshPanels();
    }
    dragging = false;
    moved = false;
}

} // namespace tarvik
