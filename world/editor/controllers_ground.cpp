// The ground tool of mode 4, whose corners are dragged with the mouse (the
// bilinear surface between them follows), and the storeys key of mode 8.
#include "world/editor/editor_controller.h"
#include "world/editor/editor_document.h"
#include "world/editor/output_window.h"
#include "engine/scene/engine_slot.h"
#include "world/model/portal_ground.h"
#include "world/model/portal_process_area.h"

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
    draggedCorner = -1;
    PortalGround* ground = SelectedGround(owner);
    if (ground && !PolygonEditLock) {
        draggedCorner = CornerAt(owner, *ground, event.GetX(), event.GetY());
        if (draggedCorner >= 0) {
            owner->hintText = owner->GetActiveView() == 1 ? "Drag up or down to change the corner's height"
                                                          : "Drag to move the corner";
            return;
        }
    }
    ShapeEditingController::OnLeftDown(event);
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
    if (!event.LeftIsDown()) {
        draggedCorner = -1;
        return;
    }
    Vec3& corner = ground->corners[draggedCorner];
    if (owner->GetActiveView() == 1) {
        corner.y += static_cast<float>(previousY - y); // a pixel up, a world unit up
    } else {
        Vec3 world;
        owner->ScreenToWorld(x, y, world);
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
    if (draggedCorner < 0) {
        ShapeEditingController::OnLeftUp(event);
        return;
    }
    draggedCorner = -1;
    owner->Refresh(false);
}

namespace {

const char* const StoreysHint = "Press D to divide the area into storeys, one for each area inside it";

PortalProcessArea* SelectedProcessArea(wxOutputWnd* owner)
{
    CEditorDocument* document = owner ? owner->GetDocument() : nullptr;
    return document ? dynamic_cast<PortalProcessArea*>(document->selectedItem) : nullptr;
}

} // namespace

bool DivideIntoStoreysByChildAreas(PortalProcessArea& area)
{
    EngineSlot* slot = area.GetSlot();
    int32_t count = 0;
    if (slot)
        for (EngineSlot* child : slot->GetChildren())
            for (EngineItem* item : child->GetItems())
                if (dynamic_cast<PortalProcessArea*>(item))
                    ++count;
    if (count == 0)
        return false;
    area.DivideIntoStoreys(count);
    for (EngineSlot* child : slot->GetChildren())
        for (EngineItem* item : child->GetItems())
            if (auto* storey = dynamic_cast<PortalProcessArea*>(item)) {
                storey->SyncFaceTextures();
                storey->Refresh();
                storey->UpdateBoundingBox();
            }
    area.UpdateBoundingBox();
    slot->Refresh(true);
    return true;
}

void ControllerProcessArea::OnLeftDown(wxMouseEvent& event)
{
    ShapeEditingController::OnLeftDown(event);
    if (SelectedProcessArea(owner) && owner->hintText.empty())
        owner->hintText = StoreysHint;
}

void ControllerProcessArea::OnKeyDown(wxKeyEvent& event)
{
    PortalProcessArea* area = SelectedProcessArea(owner);
    const int key = event.GetKeyCode();
    if (!area || PolygonEditLock || (key != 'D' && key != 'd')) {
        ShapeEditingController::OnKeyDown(event);
        return;
    }
    if (!DivideIntoStoreysByChildAreas(*area)) {
        owner->hintText = "The area holds no areas to make storeys of";
    } else {
        owner->hintText = StoreysHint;
        if (CEditorDocument* document = owner->GetDocument())
            document->UpdateSelection(area);
    }
    owner->Refresh(false);
}

} // namespace tarvik
