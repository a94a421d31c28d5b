// The ground tool of mode 4: the corners of the selected ground dragged with
// the mouse; the bilinear surface between them follows.
#include "world/editor/editor_controller.h"
#include "world/editor/editor_document.h"
#include "world/editor/output_window.h"
#include "world/model/portal_ground.h"

#include <wx/event.h>

#include <cmath>

namespace tarvik {

namespace {

constexpr float PickPixels = 8.0f;

PortalGround* SelectedGround(wxOutputWnd* owner)
{
    CEditorDocument* document = owner ? owner->GetDocument() : nullptr;
    return document ? dynamic_cast<PortalGround*>(document->selectedItem) : nullptr;
}

// The corner whose place on screen is nearest the pointer, within reach; -1 when none is.
int CornerAt(wxOutputWnd* owner, const PortalGround& ground, int x, int y)
{
    int best = -1;
    // Starting from the reach makes it the limit. With `<=` below, a corner exactly 8 pixels away
    // still counts, and of two equally near corners the later index wins.
    float bestDistance = PickPixels;
    for (int i = 0; i < 4; ++i) {
        const Vec2 at = owner->WorldToScreen(ground.corners[i]); // the ground's frame is the world's
        const float d = std::hypot(at.x - static_cast<float>(x), at.y - static_cast<float>(y));
        if (d <= bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

} // namespace

void ControllerGround::OnLeftDown(wxMouseEvent& event)
{
    // Cleared before anything else, so a drag whose release never arrived cannot carry on under a
    // new press.
    draggedCorner = -1;
    PortalGround* ground = SelectedGround(owner);
    if (ground && !PolygonEditLock) {
        draggedCorner = CornerAt(owner, *ground, event.GetX(), event.GetY());
        if (draggedCorner >= 0) {
            owner->hintText = owner->GetActiveView() == 1 ? "Drag up or down to change the corner's height"
                                                          : "Drag to move the corner";
            // The base class does not see a press that took a corner; a press that missed goes on
            // to it below.
            return;
        }
    }
    ShapeEditingController::OnLeftDown(event);
    // Asked again, since the base class may have changed the selection while handling the press.
    if (SelectedGround(owner))
        owner->hintText = "Drag a corner to move it; in the perspective view, to raise or lower it";
}

void ControllerGround::OnMouseMove(wxMouseEvent& event, int previousX, int previousY, int x, int y)
{
    PortalGround* ground = SelectedGround(owner);
    if (!ground || draggedCorner < 0) {
        ShapeEditingController::OnMouseMove(event, previousX, previousY, x, y);
        return;
    }
    // The button came up where no release was reported. The drag ends here and the corner keeps
    // its last place.
    if (!event.LeftIsDown()) {
        draggedCorner = -1;
        return;
    }
    Vec3& corner = ground->corners[draggedCorner];
    if (owner->GetActiveView() == 1) {
        // Screen y grows downwards, so a move from y 200 to 197 raises the corner by 3; x and z
        // stay.
        corner.y += static_cast<float>(previousY - y); // a pixel up, a world unit up
    } else {
        Vec3 world;
        owner->ScreenToWorld(x, y, world);
        // Only x and z are taken from the pointer, so the corner keeps its height.
        corner.x = world.x;
        corner.z = world.z;
    }
    ground->Refresh();
    ground->UpdateBoundingBox();
    ground->Rebuild();
    if (CEditorDocument* document = owner->GetDocument())
        document->UpdateSelection(ground);
    owner->Refresh(false);
}

void ControllerGround::OnLeftUp(wxMouseEvent& event)
{
    // Without a corner drag the press went to the base class, so its release must go there too.
    if (draggedCorner < 0) {
        ShapeEditingController::OnLeftUp(event);
        return;
    }
    draggedCorner = -1;
    owner->Refresh(false);
}

} // namespace tarvik
