// The shape controllers of the editing modes: a click selects the shape under
// the pointer, a drag on the selection goes to the active pane's tab controller.
#include "engine/scene/engine_slot.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/scene_nodes.h"
#include "world/editor/controllers_tabs.h"
#include "world/editor/editor_controller.h"
#include "world/editor/editor_document.h"
#include "world/editor/editor_host.h"
#include "world/editor/output_window.h"
#include "simulation/objects/simobj_base.h"
#include "world/editor/panels/connections_panel.h"
#include "world/editor/panels/main_panel.h"
#include "world/editor/panels/placement_panel.h"
#include "world/editor/panels/texture_panel.h"
#include "world/editor/panels/tool_panes.h"
#include "world/model/shape_state.h"
#include "world/model/polygonal_shape.h"
#include "world/model/portal_area.h"
#include "world/model/portal_empty.h"
#include "world/model/portal_pipe.h"
#include "world/model/portal_process_area.h"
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

// Whether the ray hits a shape that is not polygonal, and where along it:
// pipes by their own path test, the ground by its surface.
bool HitsShape(PortalShape* shape, const Segment3& ray, float& t)
{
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
        if (!shape || shape->IsHidden() || slot->IsSuppressed())
            continue;
        if (auto* polygonal = dynamic_cast<PolygonalPortalShape*>(shape)) {
            Vec3 point;
            if (!polygonal->HitTestSegment(ray, &point, &t))
                continue;
            // What the view shows is what a click meets: the shape's own faces
            // seen from the pointer's side, not its volume (a camera inside a
            // room would otherwise never reach what stands in it).
            FacePick face;
            const bool meshed = (shape->InteriorMesh() && shape->InteriorMesh()->GetVertexCount() > 0) ||
                                (shape->ExteriorMesh() && shape->ExteriorMesh()->GetVertexCount() > 0);
            if (meshed) {
                if (!PickFace(*polygonal, ray.p0, ray.p1, face))
                    continue;
                t = face.t;
            }
        } else if (!HitsShape(shape, ray, t)) {
            continue;
        }
        if (t < best.t) {
            best.shape = shape;
            best.t = t;
        }
    }
    for (EngineSlot* child : slot->GetChildren())
        FindNearestHit(child, ray, best, depth + 1);
}

void RefreshPanels()
{
    ControllerTabPlacement::UpdatePanel();
    ControllerTabTextureOperator::UpdatePanel();
    ControllerTabLights::UpdatePanel();
}

int ActivePaneId()
{
    PaneManager* panes = EditorPanes();
    return panes && panes->ActivePane() ? panes->ActivePane()->paneId : -1;
}

bool IsFacePane(int pane)
{
    return pane == PaneTextures || pane == PaneTexturesOnStairs || pane == PaneConnections;
}

std::string FaceName(int32_t face)
{
    if (face == -1)
        return "the floor";
    if (face == -2)
        return "the ceiling";
    return "wall " + std::to_string(face + 1);
}

// What a drag on the selection does under the placement tool.
std::string PlacementHint(PortalShape* shape)
{
    const bool placed = PlacementOf(shape) != nullptr;
    const bool polygonal = dynamic_cast<PolygonalPortalShape*>(shape) != nullptr;
    switch (g_PlacementMode) {
    case 0:
        if (!placed)
            return "This shape is not moved as a whole";
        return ApplyPositionOnChildren ? "Drag: move it with its children" : "Drag: move it (children stay)";
    case 1: return polygonal ? "Drag: scale it (right: wider, up: higher)" : "This shape is not scaled here";
    case 2:
        if (!placed)
            return "This shape is not turned as a whole";
        return Rotate15DegreesOnly ? "Drag: turn it in 15 degree steps" : "Drag: turn it";
    case 3: return polygonal ? "Drag: move the plane of the face under the pointer" : "This shape has no planes to move";
    default: return std::string();
    }
}

} // namespace

ShapeEditingController::ShapeEditingController(wxOutputWnd* owner, int flag)
    : EditorController(owner, flag), placement(std::make_unique<ControllerTabPlacement>(owner, flag)),
      textures(std::make_unique<ControllerTabTextureOperator>(owner, flag)),
      connections(std::make_unique<ControllerTabConnections>(owner, flag)),
      lights(std::make_unique<ControllerTabLights>(owner, flag))
{
}

ShapeEditingController::~ShapeEditingController() = default;

void ShapeEditingController::OnLeftDown(wxMouseEvent& event)
{
    CEditorDocument* document = owner->GetDocument();
    // A drag whose release was lost ends before anything else happens.
    EndDrag();
    if (!document)
        return;
    if (PolygonEditLock) {
        // A polygon is being drawn or edited: nothing else may change now.
        owner->hintText = "Finish the polygon first";
        owner->Refresh(false);
        return;
    }
    const int active = ActivePaneId();
    auto* selection = dynamic_cast<PortalShape*>(document->selectedItem);
    // The chosen light moves wherever the press is.
    if (active == PaneLights && ChosenLight(selection)) {
        tab = Tab::Lights;
        dragging = lights->BeginDrag(selection);
        return;
    }
    Vec3 from, to;
    if (!owner->GetPickRay(event.GetX(), event.GetY(), from, to))
        return;
    Hit hit;
    // The selection's own faces come first: what the panes edit is the
    // selection, and the shapes around it (the building around a room or
    // the machine in it) would otherwise take every press aimed through them.
    // A press where the selection is not selects what is under the pointer.
    FacePick facePick;
    auto* selectedPolygonal = dynamic_cast<PolygonalPortalShape*>(selection);
    const bool onSelectedFace = selectedPolygonal && !selectedPolygonal->IsHidden() &&
                                PickFace(*selectedPolygonal, from, to, facePick) && facePick.face >= -2;
    if (onSelectedFace)
        hit.shape = selectedPolygonal;
    else
        FindNearestHit(TheSceneEngine.GetWorldRoot(), Segment3(from, to), hit, 0);
    if (!hit.shape)
        return;
    if (hit.shape != document->selectedItem) {
        // Selected as everywhere else: its mode, panes, flash and marker.
        TheEditorHost.SelectItem(hit.shape, false);
        RefreshPanels();
        owner->Refresh(false);
        return;
    }
    // A press on the selection with a face pane active picks the face under
    // the pointer first; the drag that follows acts on it.
    if (onSelectedFace && IsFacePane(active)) {
        const FacePick& pick = facePick;
        {
            if (active != PaneConnections)
                TextureSide = pick.interior ? 0 : 1;
            selectedPolygonal->SelectFace(pick.face, false);
            ControllerTabTextureOperator::UpdatePanel();
            wxToolWindow* pane = EditorPanes() ? EditorPanes()->FindPane(PaneConnections) : nullptr;
            if (auto* connections = pane ? dynamic_cast<wxConnectionsDialog*>(pane->panel) : nullptr)
                connections->UpdateFromShape();
            owner->Refresh(false);
        }
    }
    // The active pane's tab decides what the drag does.
    if (active == PaneTextures || active == PaneTexturesOnStairs) {
        tab = Tab::Textures;
        dragging = textures->BeginDrag(hit.shape);
    } else if (active == PaneConnections) {
        tab = Tab::Connections;
        dragging = connections->BeginDrag(hit.shape);
    } else if (active == PaneLights) {
        tab = Tab::Lights;
        dragging = false; // no light chosen
    } else {
        tab = Tab::Placement;
        dragging = placement->BeginDrag(hit.shape, event.GetX(), event.GetY());
    }
}

void ShapeEditingController::UpdateHint(int x, int y)
{
    CEditorDocument* document = owner->GetDocument();
    Vec3 from, to;
    if (!document || !owner->GetPickRay(x, y, from, to))
        return;
    std::string hint;
    const int active = ActivePaneId();
    auto* selection = dynamic_cast<PortalShape*>(document->selectedItem);
    if (PolygonEditLock) {
        hint = "Finish the polygon first";
    } else if (active == PaneLights && ChosenLight(selection)) {
        hint = "Drag: move light " + std::to_string(SelectedLight.index + 1) +
               (SelectedLight.side == 0 ? " (interior)" : " (exterior)");
    } else {
        Hit hit;
        FacePick pick;
        auto* selectedPolygonal = dynamic_cast<PolygonalPortalShape*>(selection);
        const bool onSelectedFace = selectedPolygonal && !selectedPolygonal->IsHidden() &&
                                    PickFace(*selectedPolygonal, from, to, pick) && pick.face >= -2;
        if (onSelectedFace)
            hit.shape = selectedPolygonal;
        else
            FindNearestHit(TheSceneEngine.GetWorldRoot(), Segment3(from, to), hit, 0);
        if (!hit.shape) {
            hint.clear();
        } else if (hit.shape != selection) {
            SimObjBase* object = hit.shape->GetSimObject();
            hint = "Click: select " + (object && !object->GetName().empty() ? object->GetName() : std::string("this shape"));
        } else if (IsFacePane(active)) {
            const std::string face = onSelectedFace ? FaceName(pick.face) + (pick.interior ? " (inside)" : " (outside)")
                                                    : std::string("the face");
            hint = active == PaneConnections ? "Click: pick " + face + "; drag: move its last opening"
                                             : "Click: pick " + face + "; drag: slide its texture";
        } else if (active == PaneLights) {
            hint = "Choose a light in the Lights pane to drag it";
        } else {
            hint = PlacementHint(hit.shape);
        }
        auto* area = dynamic_cast<PortalProcessArea*>(selection);
        if (area && document->GetMode() == ModeProcessArea && CountChildAreas(*area) > 0)
            owner->hintText2 = "S: divide into " + std::to_string(CountChildAreas(*area)) + " storeys";
        else
            owner->hintText2.clear();
    }
    if (hint != owner->hintText) {
        owner->hintText = hint;
        owner->Refresh(false);
    }
}

void ShapeEditingController::OnMouseMove(wxMouseEvent& event, int previousX, int previousY, int x, int y)
{
    EditorController::OnMouseMove(event, previousX, previousY, x, y);
    if (!dragging) {
        if (!event.LeftIsDown() && !event.MiddleIsDown())
            UpdateHint(x, y);
        return;
    }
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
    case Tab::Lights: changed = lights->Drag(previousX, previousY, x, y); break;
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
        case Tab::Lights: lights->EndDrag(moved); break;
        }
    }
    dragging = false;
    moved = false;
}

void ControllerProcessArea::OnKeyDown(wxKeyEvent& event)
{
    CEditorDocument* document = owner ? owner->GetDocument() : nullptr;
    auto* area = document ? dynamic_cast<PortalProcessArea*>(document->selectedItem) : nullptr;
    if (!area || document->GetMode() != ModeProcessArea || PolygonEditLock || event.HasAnyModifiers() ||
        event.GetKeyCode() != DivideIntoStoreysKey)
        return;
    if (DivideIntoChildStoreys(*area, document)) {
        owner->statusText = "Divided into " + std::to_string(CountChildAreas(*area)) + " storeys";
        RefreshPanels();
    }
}

} // namespace tarvik
