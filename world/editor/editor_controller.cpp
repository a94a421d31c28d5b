/*
 * Moves the active editor camera on middle-button drags and wheel steps, and opens the walk view
 * on a click. The window's active view picks the camera: 0 is the top view, and a drag needs 1 for
 * the perspective view. A change to the perspective camera is followed by UpdateCamera and then a
 * redraw of the window. A walk takes its area from the document's selection and its place from the
 * window's mouse point.
 */
#include "world/editor/editor_controller.h"

#include "engine/scene/engine_item.h"
#include "simulation/objects/process_area.h"
#include "world/editor/editor_document.h"
#include "world/editor/editor_host.h"
#include "world/editor/output_window.h"
#include "world/model/portal_shape.h"

#include <wx/event.h>

namespace tarvik {

namespace {

// The process area that a walk started over the shape walks in: the shape's
// own object when that is one, else the area its object belongs to, looked
// for from the shape up through its parents.
int32_t WalkAreaOf(EngineItem* item)
{
    // A shape without an object, or whose object has no area, passes the search to its parent. If
    // a wall has no object and its parent's object belongs to area 12, the result is 12. A null
    // item, or one that is no PortalShape, gives 0, which callers take as no area.
    for (auto* shape = dynamic_cast<PortalShape*>(item); shape; shape = shape->GetParentShape()) {
        SimObjBase* object = shape->GetSimObject();
        if (!object)
            continue;
        if (dynamic_cast<ProcessArea*>(object))
            return object->id;
        if (object->processArea)
            return object->processArea->id;
    }
    return 0;
}

} // namespace

EditorController::EditorController(wxOutputWnd* owner, int flag) : owner(owner), flag(flag) {}

EditorController::~EditorController() = default;

void EditorController::OnMouseMove(wxMouseEvent& event, int previousX, int previousY, int x, int y)
{
    if (!owner || !event.MiddleIsDown())
        return;
    if (owner->GetActiveView() == 0) {
        if (TopView* top = owner->GetTopView()) {
            // The point under the pointer stays under it.
            Vec3 delta = owner->GetPreviousMouseWorld() - owner->GetMouseWorld();
            // A pan stays level, whatever heights the two mouse points have.
            delta.y = 0.0f;
            top->Pan(delta);
            owner->Redraw();
        }
    } else if (owner->GetActiveView() == 1) {
        if (PerspectiveView* perspective = owner->GetPerspectiveView()) {
            const int from[2] = {previousX, previousY};
            const int to[2] = {x, y};
            perspective->DragCenter(from, to);
            perspective->UpdateCamera();
            owner->Redraw();
        }
    }
}

void EditorController::OnLeftDown(wxMouseEvent&) {}
void EditorController::OnLeftUp(wxMouseEvent&) {}
void EditorController::OnRightDown(wxMouseEvent&) {}
void EditorController::OnRightUp(wxMouseEvent&) {}
void EditorController::OnMouseLeave(wxMouseEvent&) {}
void EditorController::OnKeyDown(wxKeyEvent&) {}
void EditorController::OnKeyUp(wxKeyEvent&) {}

// A step forward multiplies by 0.9 and a step back by its inverse, so a top view distance of 100
// goes to 90 and back to 100. At the limits kept by the cameras' Zoom the two no longer cancel
// out.
void EditorController::OnWheelForward()
{
    if (!owner)
        return;
    if (owner->GetActiveView() == 0) {
        if (TopView* top = owner->GetTopView())
            top->Zoom(WheelZoomStep);
    } else if (PerspectiveView* perspective = owner->GetPerspectiveView()) {
        perspective->Zoom(WheelZoomStep);
        perspective->UpdateCamera();
    }
    owner->Redraw();
}

void EditorController::OnWheelBack()
{
    if (!owner)
        return;
    if (owner->GetActiveView() == 0) {
        if (TopView* top = owner->GetTopView())
            top->Zoom(1.0f / WheelZoomStep);
    } else if (PerspectiveView* perspective = owner->GetPerspectiveView()) {
        perspective->Zoom(1.0f / WheelZoomStep);
        perspective->UpdateCamera();
    }
    owner->Redraw();
}

void ControllerGetWalkPosition::OnLeftUp(wxMouseEvent&)
{
    if (!owner || owner->GetActiveView() != 0 || !owner->GetDocument())
        return;
    EngineItem* selection = owner->GetDocument()->selectedItem;
    const int32_t area = WalkAreaOf(selection);
    if (area == 0)
        return;
    // The walker stands where the user clicked, on the floor of the area.
    Vec3 where = owner->GetMouseWorld();
    // Only the height changes here; x and z stay those of the click. The floor point is local to
    // the shape, so it goes through the world matrix first.
    if (auto* shape = dynamic_cast<PortalShape*>(selection))
        where.y = TransformCoord(shape->GetFloorPoint(true), shape->GetWorldMatrix()).y;
    const float world[3] = {where.x, where.y, where.z};
    Location3D start;
    start.SetInArea(area, world);
    TheEditorHost.StartWalkView(true, start, nullptr, wxDefaultPosition, wxDefaultSize);
}

} // namespace tarvik
