// The shape controllers of the editing modes: a click selects the shape under
// the pointer, a drag on the selection goes to the active pane's tab controller.
#include "engine/scene/engine_slot.h"
#include "engine/scene/scene_engine.h"
#include "world/editor/controllers_tabs.h"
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

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvik {

namespace {

struct Hit {
    PortalShape* shape = nullptr;
    float t = std::numeric_limits<float>::max();
};

// Where along the ray a pipe that its own test says is hit lies: at the
// ray's closest approach to the nearest of its path points.
float PipeHitFraction(const PortalPipe& pipe, const Segment3& ray)
{
    const Vec3 d = ray.p1 - ray.p0;
    const float dd = d.Dot(d);
    float best = std::numeric_limits<float>::max(), fraction = 0.0f;
    for (const PipePoint& p : pipe.path) {
        const Vec3 world = TransformCoord(p.position, pipe.GetWorldMatrix());
        const float t = dd > 0.0f ? std::clamp((world - ray.p0).Dot(d) / dd, 0.0f, 1.0f) : 0.0f;
        const float miss = (ray.p0 + d * t - world).Length();
        if (miss < best) {
            best = miss;
            fraction = t;
        }
    }
    return fraction;
}

// Whether the ray hits the shape, and where along it: polygonal shapes by
// their faces, pipes by their own path test, the ground by its surface.
bool HitsShape(PortalShape* shape, const Segment3& ray, float& t)
{
    if (auto* polygonal = dynamic_cast<PolygonalPortalShape*>(shape)) {
        Vec3 point;
        return polygonal->HitTestSegment(ray, &point, &t);
    }
    if (auto* pipe = dynamic_cast<PortalPipe*>(shape)) {
        const Matrix4 toPipe = pipe->GetWorldMatrix().Inverse();
        if (!pipe->HitTest(Segment3(TransformCoord(ray.p0, toPipe), TransformCoord(ray.p1, toPipe))))
            return false;
        t = PipeHitFraction(*pipe, ray);
        return true;
    }
    if (shape->IsGround())
        if (SceneNodeTriMesh* surface = shape->InteriorMesh())
            return wxOutputWnd::HitNode(*surface, ray.p0, ray.p1, &t);
    return false;
}

void FindNearestHit(EngineSlot* slot, const Segment3& ray, Hit& best, int depth)
{
    // Deep trees are cut off rather than walked without end.
    if (!slot || depth > 256)
        return;
    for (EngineItem* item : slot->GetItems()) {
        auto* shape = dynamic_cast<PortalShape*>(item);
        float t = 0.0f;
        if (shape && !shape->IsHidden() && HitsShape(shape, ray, t) && t < best.t) {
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

void RefreshPanels()
{
    ControllerTabPlacement::UpdatePanel();
    ControllerTabTextureOperator::UpdatePanel();
}

} // namespace

ShapeEditingController::ShapeEditingController(wxOutputWnd* owner, int flag)
    : EditorController(owner, flag), placement(std::make_unique<ControllerTabPlacement>(owner, flag)),
      textures(std::make_unique<ControllerTabTextureOperator>(owner, flag)),
      connections(std::make_unique<ControllerTabConnections>(owner, flag))
{
}

ShapeEditingController::~ShapeEditingController() = default;

void ShapeEditingController::OnLeftDown(wxMouseEvent& event)
{
    CEditorDocument* document = owner->GetDocument();
    Vec3 from, to;
    if (!document || !owner->GetPickRay(event.GetX(), event.GetY(), from, to))
        return;
    Hit hit;
    FindNearestHit(TheSceneEngine.GetWorldRoot(), Segment3(from, to), hit, 0);
    // A drag whose release was lost ends before anything else happens.
    EndDrag();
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
    // A second press on the selection starts a drag; the active pane's tab decides what it does.
    PaneManager* panes = EditorPanes();
    const int active = panes && panes->ActivePane() ? panes->ActivePane()->paneId : -1;
    if (active == PaneTextures || active == PaneTexturesOnStairs) {
        tab = Tab::Textures;
        dragging = textures->BeginDrag(hit.shape);
    } else if (active == PaneConnections) {
        tab = Tab::Connections;
        dragging = connections->BeginDrag(hit.shape);
    } else {
        tab = Tab::Placement;
        dragging = placement->BeginDrag(hit.shape);
    }
}

void ShapeEditingController::OnMouseMove(wxMouseEvent& event, int previousX, int previousY, int x, int y)
{
    EditorController::OnMouseMove(event, previousX, previousY, x, y);
    if (!dragging)
        return;
    if (!event.LeftIsDown()) {
        // The release happened where this window did not see it.
        EndDrag();
        return;
    }
    bool changed = false;
    switch (tab) {
    case Tab::Textures: changed = textures->Drag(previousX, previousY, x, y); break;
    case Tab::Connections: changed = connections->Drag(previousX, previousY, x, y); break;
    case Tab::Placement: changed = placement->Drag(previousX, previousY, x, y); break;
    }
    if (changed) {
        moved = true;
        owner->Refresh(false);
    }
}

void ShapeEditingController::OnLeftUp(wxMouseEvent&)
{
    EndDrag();
}

void ShapeEditingController::EndDrag()
{
    if (dragging) {
        switch (tab) {
        case Tab::Textures: textures->EndDrag(moved); break;
        case Tab::Connections: connections->EndDrag(moved); break;
        case Tab::Placement: placement->EndDrag(moved); break;
        }
    }
    dragging = false;
    moved = false;
}

} // namespace tarvik
