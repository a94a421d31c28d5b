#include "world/editor/controllers_tabs.h"

#include "engine/scene/engine_slot.h"
#include "world/editor/editor_document.h"
#include "world/editor/output_window.h"
#include "world/editor/panels/connections_panel.h"
#include "world/editor/panels/placement_panel.h"
#include "world/editor/panels/texture_panel.h"
#include "world/editor/panels/tool_panes.h"
#include "world/model/face_textures.h"
#include "world/model/polygonal_shape.h"
#include "world/model/portal_positionable.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {

template <class Panel>
Panel* PanelOf(int id)
{
    PaneManager* panes = EditorPanes();
    wxToolWindow* pane = panes ? panes->FindPane(id) : nullptr;
    return pane ? dynamic_cast<Panel*>(pane->panel) : nullptr;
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

LocalConnection* LastOpening(PolygonalPortalShape& shape, int32_t wall)
{
    if (wall < 0 || wall >= static_cast<int32_t>(shape.wallTextures.size()))
        return nullptr;
    std::list<LocalConnection>& openings = shape.wallTextures[static_cast<size_t>(wall)].connections;
    return openings.empty() || openings.back().points.empty() ? nullptr : &openings.back();
}

} // namespace

float TakeDragRotation(float& accumulated, float delta, bool stepped)
{
    if (!std::isfinite(delta))
        return 0.0f;
    if (!stepped) {
        accumulated = 0.0f;
        return delta;
    }
    accumulated += delta;
    const float turn = std::trunc(accumulated / RotationStep) * RotationStep;
    accumulated -= turn;
    return turn;
}

bool MoveWallOpening(PolygonalPortalShape& shape, int32_t wall, float du, float dv)
{
    LocalConnection* opening = LastOpening(shape, wall);
    if (!opening || !std::isfinite(du) || !std::isfinite(dv))
        return false;
    // Along the wall from 0 to 1; up from -1 at the foot to 0 at the top.
    float lowU = opening->points.front().x, highU = lowU;
    float lowV = opening->points.front().y, highV = lowV;
    for (const Vec2& p : opening->points) {
        lowU = std::min(lowU, p.x);
        highU = std::max(highU, p.x);
        lowV = std::min(lowV, p.y);
        highV = std::max(highV, p.y);
    }
    du = std::clamp(du, -lowU, 1.0f - highU);
    dv = std::clamp(dv, -1.0f - lowV, -highV);
    for (Vec2& p : opening->points) {
        p.x += du;
        p.y += dv;
    }
    return true;
}

// --- Placement.

bool ControllerTabPlacement::BeginDrag(PortalShape* target)
{
    PortalPositionable* placement = PlacementOf(target);
    if (!placement || (g_PlacementMode != 0 && g_PlacementMode != 2))
        return false;
    shape = target;
    placement->PushHistory();
    placementActive = false;
    return true;
}

bool ControllerTabPlacement::Drag(int previousX, int previousY, int x, int y)
{
    PortalPositionable* placement = PlacementOf(shape);
    if (!placement || !owner)
        return false;
    if (g_PlacementMode == 2) {
        const float turn = TakeDragRotation(AccumulatedDragRotation,
                                            static_cast<float>(x - previousX) * DragRotationPerPixel,
                                            Rotate15DegreesOnly);
        if (turn == 0.0f)
            return false;
        Matrix4 r;
        r.SetRotationY(turn);
        placement->Rotate(r);
    } else {
        Vec3 from0, to0, from1, to1, a, b;
        const float level = placement->GetWorldPosition().y;
        if (!owner->GetPickRay(previousX, previousY, from0, to0) || !owner->GetPickRay(x, y, from1, to1) ||
            !PointAtHeight(from0, to0, level, a) || !PointAtHeight(from1, to1, level, b))
            return false;
        placement->position += Vec3(b.x - a.x, 0.0f, b.z - a.z);
    }
    SetNodeTransformsInSlot(shape->GetSlot(), false);
    return true;
}

void ControllerTabPlacement::EndDrag(bool moved)
{
    placementActive = true;
    if (moved && shape) {
        shape->Rebuild();
        if (CEditorDocument* document = owner ? owner->GetDocument() : nullptr)
            document->UpdateSelection(shape);
        UpdatePanel();
        ControllerTabTextureOperator::UpdatePanel();
    }
    shape = nullptr;
}

void ControllerTabPlacement::UpdatePanel()
{
    if (auto* placement = PanelOf<wxPlacementDialog>(PanePlacement))
        placement->UpdateFromSelection();
}

// --- Textures.

bool ControllerTabTextureOperator::BeginDrag(PortalShape* target)
{
    bool any = false;
    ForEachEditedTextureRecord(target, [&any](INT_EXT_FACE_TEX_INFO&) { any = true; });
    shape = any ? target : nullptr;
    return any;
}

bool ControllerTabTextureOperator::Drag(int previousX, int previousY, int x, int y)
{
    if (!shape || (x == previousX && y == previousY))
        return false;
    const float du = static_cast<float>(x - previousX) / TextureDragPixelsPerRepeat;
    const float dv = static_cast<float>(y - previousY) / TextureDragPixelsPerRepeat;
    // The texture slides with the pointer by its own repeat lengths.
    ForEachEditedTextureRecord(shape, [du, dv](INT_EXT_FACE_TEX_INFO& record) {
        record.shiftU += du * record.lengthU;
        record.shiftV += dv * record.lengthV;
    });
    shape->Refresh();
    return true;
}

void ControllerTabTextureOperator::EndDrag(bool moved)
{
    if (moved && shape) {
        shape->Rebuild();
        if (CEditorDocument* document = owner ? owner->GetDocument() : nullptr)
            document->UpdateSelection(shape);
        UpdatePanel();
    }
    shape = nullptr;
}

void ControllerTabTextureOperator::UpdatePanel()
{
    for (int id : {PaneTextures, PaneTexturesOnStairs})
        if (auto* textures = PanelOf<wxTextureDialog>(id))
            textures->UpdateFromShape();
}

// --- Connections.

bool ControllerTabConnections::BeginDrag(PortalShape* target)
{
    auto* polygonal = dynamic_cast<PolygonalPortalShape*>(target);
    if (!polygonal || !LastOpening(*polygonal, polygonal->currentFace))
        return false;
    shape = polygonal;
    wall = polygonal->currentFace;
    return true;
}

bool ControllerTabConnections::Drag(int previousX, int previousY, int x, int y)
{
    if (!shape || !owner || (x == previousX && y == previousY))
        return false;
    // A drag across the whole view carries an opening across the whole wall.
    const wxSize size = owner->GetClientSize();
    const float du = static_cast<float>(x - previousX) / static_cast<float>(std::max(size.x, 1));
    const float dv = static_cast<float>(previousY - y) / static_cast<float>(std::max(size.y, 1));
    if (!MoveWallOpening(*shape, wall, du, dv))
        return false;
    shape->Refresh();
    return true;
}

void ControllerTabConnections::EndDrag(bool moved)
{
    if (moved && shape) {
        shape->Rebuild();
        if (CEditorDocument* document = owner ? owner->GetDocument() : nullptr)
            document->UpdateSelection(shape);
        ControllerTabTextureOperator::UpdatePanel();
        if (auto* connections = PanelOf<wxConnectionsDialog>(PaneConnections))
            connections->UpdateFromShape();
    }
    shape = nullptr;
    wall = -1;
}

} // namespace tarvik
