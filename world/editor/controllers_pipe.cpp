// The pipe tool of mode 9: the path of the selected pipe edited with the
// mouse in the two views of the output window.
#include "world/editor/editor_controller.h"
#include "world/editor/editor_document.h"
#include "world/editor/output_window.h"
#include "world/editor/panels/pipe_panel.h"
#include "world/model/portal_pipe.h"

#include <wx/event.h>

#include <cmath>

namespace tarvik {

namespace {

// A press this close to a point's place on screen takes the point.
constexpr float PickPixels = 7.0f;
// A new pipe's points are this thick until the author says otherwise.
constexpr float DefaultPipeRadius = 5.0f;

const char* const PipeHint = "Click to add a point, drag a point to move it, Delete removes the selected point";

PortalPipe* SelectedPipe(wxOutputWnd* owner)
{
    CEditorDocument* document = owner ? owner->GetDocument() : nullptr;
    return document ? dynamic_cast<PortalPipe*>(document->selectedItem) : nullptr;
}

// The path point whose place on screen is nearest the pointer, within the
// pick distance; -1 when there is none.
int PointAt(wxOutputWnd* owner, const PortalPipe& pipe, int x, int y)
{
    int best = -1;
    float bestDistance = PickPixels;
    for (size_t i = 0; i < pipe.path.size(); ++i) {
        const Vec2 at = owner->WorldToScreen(TransformCoord(pipe.path[i].position, pipe.GetWorldMatrix()));
        const float d = std::hypot(at.x - static_cast<float>(x), at.y - static_cast<float>(y));
        if (d <= bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// The pointer's place in the pipe's own coordinates, at the given world height.
Vec3 PipePointAt(wxOutputWnd* owner, const PortalPipe& pipe, int x, int y, float worldHeight)
{
    Vec3 world;
    owner->ScreenToWorld(x, y, world);
    world.y = worldHeight;
    return TransformCoord(world, pipe.GetWorldMatrix().Inverse());
}

float WorldHeightOf(const PortalPipe& pipe, size_t i)
{
    return TransformCoord(pipe.path[i].position, pipe.GetWorldMatrix()).y;
}

// A changed path: the tube, the overlay, the box and the pane follow.
void AfterPathChange(wxOutputWnd* owner, PortalPipe& pipe)
{
    pipe.Refresh();
    pipe.UpdateBoundingBox();
    pipe.Rebuild();
    if (CEditorDocument* document = owner->GetDocument())
        document->UpdateSelection(&pipe);
    if (wxPipesDialog* panel = PipesPanel())
        panel->UpdateControls();
    owner->Refresh(false);
}

} // namespace

void ControllerPipes::OnLeftDown(wxMouseEvent& event)
{
    PortalPipe* pipe = SelectedPipe(owner);
    draggedPoint = -1;
    heightDrag = false;
    if (!pipe || PolygonEditLock) {
        ShapeEditingController::OnLeftDown(event);
        return;
    }
    const int hit = PointAt(owner, *pipe, event.GetX(), event.GetY());
    if (owner->GetActiveView() == 1) {
        // In the perspective view only the selected point is lifted; any
        // other press selects or places shapes as in the other modes.
        if (hit >= 0 && hit == pipe->selectedPoint) {
            draggedPoint = hit;
            heightDrag = true;
            owner->hintText = "Drag up or down to change the point's height";
            return;
        }
        ShapeEditingController::OnLeftDown(event);
        return;
    }
    if (hit >= 0) {
        pipe->selectedPoint = hit;
        draggedPoint = hit;
        owner->hintText = "Drag to move the point across the ground";
    } else {
        const PipePoint& last = pipe->path.back();
        PipePoint added;
        added.position = PipePointAt(owner, *pipe, event.GetX(), event.GetY(), WorldHeightOf(*pipe, pipe->path.size() - 1));
        added.radius = last.radius > 0.0f ? last.radius : DefaultPipeRadius;
        // The first point of a new pipe takes the thickness too.
        if (pipe->path.size() == 1 && !(pipe->path.front().radius > 0.0f))
            pipe->path.front().radius = added.radius;
        pipe->path.push_back(added);
        pipe->selectedPoint = static_cast<int32_t>(pipe->path.size() - 1);
        owner->hintText = PipeHint;
    }
    AfterPathChange(owner, *pipe);
}

void ControllerPipes::OnMouseMove(wxMouseEvent& event, int previousX, int previousY, int x, int y)
{
    PortalPipe* pipe = SelectedPipe(owner);
    if (!pipe || draggedPoint < 0 || static_cast<size_t>(draggedPoint) >= pipe->path.size()) {
        ShapeEditingController::OnMouseMove(event, previousX, previousY, x, y);
        if (pipe && owner->GetActiveView() == 0 && !event.LeftIsDown()) {
            pipe->rubberEnd = PipePointAt(owner, *pipe, x, y, WorldHeightOf(*pipe, pipe->path.size() - 1));
            pipe->Rebuild();
            owner->hintText = PipeHint;
            owner->Refresh(false);
        }
        return;
    }
    if (!event.LeftIsDown()) {
        draggedPoint = -1; // the release happened outside the window
        return;
    }
    PipePoint& point = pipe->path[static_cast<size_t>(draggedPoint)];
    if (heightDrag) {
        // A pixel up lifts the point by one world unit.
        point.position.y += static_cast<float>(previousY - y);
    } else {
        point.position = PipePointAt(owner, *pipe, x, y, WorldHeightOf(*pipe, static_cast<size_t>(draggedPoint)));
    }
    AfterPathChange(owner, *pipe);
}

void ControllerPipes::OnLeftUp(wxMouseEvent& event)
{
    if (draggedPoint < 0) {
        ShapeEditingController::OnLeftUp(event);
        return;
    }
    draggedPoint = -1;
    heightDrag = false;
    owner->hintText = PipeHint;
    owner->Refresh(false);
}

void ControllerPipes::OnMouseLeave(wxMouseEvent&)
{
    PortalPipe* pipe = SelectedPipe(owner);
    if (!pipe || !pipe->rubberEnd)
        return;
    pipe->rubberEnd.reset();
    pipe->Rebuild();
    owner->Refresh(false);
}

void ControllerPipes::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    PortalPipe* pipe = SelectedPipe(owner);
    if (!pipe || (key != WXK_DELETE && key != WXK_NUMPAD_DELETE)) {
        ShapeEditingController::OnKeyDown(event);
        return;
    }
    RemoveSelectedPipePoint(*pipe, owner);
}

bool RemoveSelectedPipePoint(PortalPipe& pipe, wxOutputWnd* owner)
{
    const int32_t i = pipe.selectedPoint;
    if (i < 0 || static_cast<size_t>(i) >= pipe.path.size())
        return false;
    if (pipe.path.size() == 1) {
        if (owner)
            owner->hintText = "A pipe keeps at least one point";
        return false;
    }
    pipe.path.erase(pipe.path.begin() + i);
    pipe.selectedPoint = std::min<int32_t>(i, static_cast<int32_t>(pipe.path.size()) - 1);
    if (owner)
        AfterPathChange(owner, pipe);
    return true;
}

} // namespace tarvik
