// The two polygon controllers of the top view: drawing a new ring and
// editing the vertices of an existing one.
#include "core/base/float_to_int.h"
#include "core/math/closed_polygon.h"
#include "engine/scene/engine_slot.h"
#include "world/editor/editor_controller.h"
#include "world/editor/editor_document.h"
#include "world/editor/editor_host.h"
#include "world/editor/output_window.h"
#include "world/editor/panels/placeholder_panel.h"
#include "world/editor/panels/polygon_panels.h"
#include "world/model/polygon.h"
#include "world/model/polygonal_shape.h"
#include "world/model/portal_process_area.h"

#include <wx/event.h>

#include <cmath>
#include <deque>
#include <memory>
#include <vector>

namespace tarvik {

namespace {

// The mode before the drawing began, which Cancel puts back.
unsigned ModeBeforeDrawing()
{
    PaneManager* panes = EditorPanes();
    return panes ? panes->ModeBeforeNewPolygon() : ModeDefault;
}

// The pointer's point in the ground plane of the top view.
Vec3 GroundPointAt(wxOutputWnd* owner, int x, int y)
{
    // The height is zeroed so that steps and distances between two ground points depend on x and z
    // only.
    Vec3 world;
    owner->ScreenToWorld(x, y, world);
    world.y = 0.0f;
    return world;
}

// The parent fields of the ring being drawn, while "Limit to parent's shape"
// is set: the outline of the shape it is drawn in, taken into the drawn
// shape's coordinates and closed (the ring's crossing test leaves out an
// outline's last two edges, so the first two vertices are repeated), and
// triangles over that outline in world coordinates.
struct ParentLimit {
    // These two pointers are compared by address only, to tell whether the outline below still
    // belongs to the ring and parent at hand.
    const OnePolygon* ring = nullptr;      // the ring they were made for
    const PortalShape* parent = nullptr;
    std::unique_ptr<OnePolygon> outline;
};
// Owns the outline that the drawn ring's parentOutline borrows. There is one for all views, so it
// serves one drawn ring at a time.
ParentLimit Limit;

// Runs on every pointer move and before every inserted point, so the outline and triangles are
// built once and then reused until the ring or its parent changes.
void PrepareParentLimit(PolygonalPortalShape* shape, OnePolygon* polygon)
{
    polygon->limitToParent = LimitToParentShape;
    auto* parent = dynamic_cast<PolygonalPortalShape*>(shape->GetParentItem());
    // Without a polygonal parent whose first ring has at least three vertices there is no area to
    // keep within, so the limit is switched off for this ring whatever the setting says.
    if (!LimitToParentShape || !parent || parent->polygons.empty() || parent->polygons.front().Count() < 3) {
        polygon->limitToParent = false;
        return;
    }
    // The third test catches a ring whose borrowed pointer was reset while its address stayed the
    // same; it gets a new outline.
    if (Limit.ring == polygon && Limit.parent == parent && polygon->parentOutline == Limit.outline.get())
        return;
    const OnePolygon& source = parent->polygons.front();
    const Matrix4& toWorld = parent->GetWorldMatrix();
    // This destroys the previous outline, so parentOutline must be set again before anything reads
    // the ring.
    Limit.outline = std::make_unique<OnePolygon>(nullptr);
    ClosedPolygon floor;
    // With four parent vertices k runs from 0 to 5 and k % m gives 0, 1, 2, 3, 0, 1. The floor
    // takes only the first four, as its triangles need no repeated corners.
    for (int k = 0, m = source.Count(); k < m + 2; ++k) {
        const Vec3 world = TransformCoord(source.vertices[static_cast<size_t>(k % m)].position, toWorld);
        PolygonVertex vertex;
        polygon->WorldToLocalXZ(vertex.position, world);
        Limit.outline->vertices.push_back(vertex);
        if (k < m)
            floor.points.emplace_back(world.x, world.z);
    }
    // The parent's ring may run either way round, so the winding is settled before the triangles
    // are made.
    floor.MakeCounterClockwise();
    std::deque<Triangle2> triangles;
    floor.Triangulate(triangles);
    std::vector<Vec3> corners;
    // The second coordinate of a floor point is world z, so a corner (3, 7) becomes (3, 0, 7).
    for (const Triangle2& t : triangles)
        for (const Vec2& c : t.corner)
            corners.emplace_back(c.x, 0.0f, c.y);
    polygon->parentOutline = Limit.outline.get();
    polygon->SetParentTriangles(std::move(corners));
    Limit.ring = polygon;
    Limit.parent = parent;
}

// A finished or dropped ring keeps no pointer to the limit's outline.
void ForgetParentLimit(OnePolygon* polygon)
{
    // The ring lets go of the outline before Limit is reset below, because that reset frees it. A
    // null ring still gets the reset.
    if (polygon) {
        polygon->parentOutline = nullptr;
        polygon->limitToParent = false;
        polygon->SetParentTriangles({});
    }
    Limit = ParentLimit();
}

// Rebuilds first, so that the selection and the panel buttons are updated from the changed shape.
// A null view is accepted and only skips the steps that need one.
void AfterPolygonChange(wxOutputWnd* owner, PolygonalPortalShape* shape)
{
    shape->Rebuild();
    if (owner && owner->GetDocument())
        owner->GetDocument()->UpdateSelection(shape);
    if (wxCreateNewPolygon* panel = NewPolygonPanel())
        panel->UpdateButtons();
    if (owner)
        owner->Refresh(false);
}

} // namespace

// While a ring is open its last vertex is the one that follows the pointer. It becomes a fixed
// corner only when InsertPoint commits it.
void ControllerTopOrthoEditPolyNewPoly::MoveLastVertexTo(int x, int y, bool ortho)
{
    PolygonalPortalShape* shape = SelectedPolygonalShape();
    OnePolygon* polygon = SelectedPolygon();
    if (!shape || !polygon || polygon->closed || polygon->vertices.empty())
        return;
    PrepareParentLimit(shape, polygon);
    const Vec3 world = GroundPointAt(owner, x, y);
    // Starts as a copy of the vertex, so a component the conversion leaves alone keeps its value.
    Vec3 point = polygon->vertices.back().position;
    polygon->WorldToLocalXZ(point, world);
    if (ortho && polygon->Count() >= 2) {
        // The new edge keeps to the axis it is nearer to.
        const Vec3 previous = polygon->vertices[polygon->vertices.size() - 2].position;
        // From a previous corner at (0, 0), a pointer at x 3, z 10 gives (0, 10). On a tie z is
        // kept and the edge runs along x.
        if (std::fabs(point.x - previous.x) < std::fabs(point.z - previous.z))
            point.x = previous.x;
        else
            point.z = previous.z;
    }
    polygon->MoveLastVertex(point);
    // The crosshair gets the pointer's own point, not the one held to an axis.
    owner->ShowCrosshair(dynamic_cast<PortalShape*>(shape->GetParentItem()), world);
}

void ControllerTopOrthoEditPolyNewPoly::OnMouseMove(wxMouseEvent& event, int previousX, int previousY, int x, int y)
{
    EditorController::OnMouseMove(event, previousX, previousY, x, y);
    // With the middle button down the base class alone handles the move, and the loose vertex
    // stays where it was.
    if (event.MiddleIsDown())
        return;
    MoveLastVertexTo(x, y, OrthoModeOnShiftCtrl && (event.ShiftDown() || event.ControlDown()));
    if (wxCreateNewPolygon* panel = NewPolygonPanel())
        panel->UpdateButtons();
    owner->Refresh(false);
}

void ControllerTopOrthoEditPolyNewPoly::OnLeftUp(wxMouseEvent& event)
{
    // Brings the loose vertex to the point of release first, so the click counts there even if no
    // move event came just before it.
    MoveLastVertexTo(event.GetX(), event.GetY(), OrthoModeOnShiftCtrl && (event.ShiftDown() || event.ControlDown()));
    OnePolygon* polygon = SelectedPolygon();
    if (!polygon || polygon->closed)
        return;
    // A click on the first vertex closes the ring.
    if (polygon->Count() >= 4) {
        // Four vertices mean three placed corners and the loose one, the least that can enclose an
        // area. With the first corner at (0, 0), a release at (0.5, 0.5) is about 0.71 away and
        // closes the ring.
        const Vec3 first = polygon->vertices.front().position;
        const Vec3 last = polygon->vertices.back().position;
        const Vec3 d = last - first;
        if (std::sqrt(d.x * d.x + d.z * d.z) < 1.0f) {
            Finish();
            return;
        }
    }
    // The fourth vertex completes a rectangle, so the ring is finished here instead of getting a
    // fifth.
    if (CreateRectangle && polygon->Count() == 4) {
        Finish();
        return;
    }
    InsertPoint();
}

void ControllerTopOrthoEditPolyNewPoly::OnRightUp(wxMouseEvent&)
{
    Finish();
}

void ControllerTopOrthoEditPolyNewPoly::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER)
        Finish();
    else if (key == WXK_ESCAPE)
        Cancel();
}

void ControllerTopOrthoEditPolyNewPoly::InsertPoint()
{
    PolygonalPortalShape* shape = SelectedPolygonalShape();
    OnePolygon* polygon = SelectedPolygon();
    if (!shape || !polygon || polygon->closed)
        return;
    // Ensures that the calls to back() below have a vertex to read.
    if (polygon->vertices.empty())
        polygon->ResetToOneVertex();
    PrepareParentLimit(shape, polygon);
    // The parent is tested first, so a point outside it is never offered for committing. Either
    // refusal leaves only a hint.
    if (!polygon->IsInsideParent(polygon->vertices.back().position))
        owner->hintText = "The point is outside the parent's shape";
    else if (!polygon->CommitLastVertex(polygon->vertices.back().position))
        owner->hintText = "The point is not allowed here";
    else
        owner->hintText.clear();
    // Also runs after a refusal, since its refresh is what brings the new hint to the view.
    AfterPolygonChange(owner, shape);
}

// Shared end of drawing for a click on the first vertex, the right button and the Enter keys.
// False means that nothing was finished.
bool ControllerTopOrthoEditPolyNewPoly::Finish()
{
    PolygonalPortalShape* shape = SelectedPolygonalShape();
    OnePolygon* polygon = SelectedPolygon();
    CEditorDocument* document = owner ? owner->GetDocument() : EditorDocumentPointer;
    if (!shape || !polygon || !document)
        return false;
    // A ring that is already closed skips TryClose. On failure the edit lock and the mode stay as
    // they are, so drawing can go on.
    if (!polygon->closed && !polygon->TryClose()) {
        owner->hintText = "The polygon cannot be closed yet";
        owner->Refresh(false);
        return false;
    }
    // Finished rings are left in one direction, however the user went round, before anything is
    // rebuilt from them.
    if (polygon->IsReversed())
        polygon->Reverse();
    // Must come before every way out below, as the ring outlives the drawing and the outline does
    // not.
    ForgetParentLimit(polygon);
    owner->hintText.clear();
    // A zone outline goes back to the placeholder panel that started it.
    if (RunningZoneEdit)
        return RunningZoneEdit->Finish(*document);
    // A zone edit has returned by now, so the lock and mode are changed here only for ordinary
    // rings and new areas.
    PolygonEditLock = false;
    if (document->newShapeKind == 5) {
        document->newShapeKind = 0;
        if (auto* area = dynamic_cast<PortalProcessArea*>(shape)) {
            // The area's rings stand between its two levels.
            area->SetPolygonHeightsFromFirst(TruncateToInt32(area->lowerLevel), TruncateToInt32(area->upperLevel));
            for (OnePolygon& ring : area->polygons)
                ring.closed = true;
            area->SyncFaceTextures();
        }
        // Counterpart of DropNewShape in Cancel: a finished new shape stays in the world.
        TheEditorHost.KeepNewShape();
        shape->Refresh();
        shape->UpdateBoundingBox();
        document->UpdateSelection(shape);
        document->SetMode(ModeProcessArea);
    } else {
        shape->Refresh();
        shape->UpdateBoundingBox();
        document->UpdateSelection(shape);
        document->SetMode(ModeBeforeDrawing());
    }
    // Comes last, when the ring, its heights and the bounding box are final.
    if (EngineSlot* slot = shape->GetSlot())
        slot->Refresh(true);
    return true;
}

void ControllerTopOrthoEditPolyNewPoly::Cancel()
{
    CEditorDocument* document = owner ? owner->GetDocument() : EditorDocumentPointer;
    // Cancelling works only while a ring is being drawn, so Escape at another time changes
    // nothing.
    if (!document || !PolygonEditLock || document->GetMode() != ModeNewPolygon)
        return;
    if (RunningZoneEdit) {
        owner->hintText.clear();
        RunningZoneEdit->Cancel(*document);
        owner->Refresh(false);
        return;
    }
    const unsigned previous = ModeBeforeDrawing();
    // Done while the ring still exists; the branches below may erase it or drop the whole shape.
    if (OnePolygon* polygon = SelectedPolygon())
        ForgetParentLimit(polygon);
    if (document->newShapeKind == 5 && TheEditorHost.HasNewShape()) {
        document->newShapeKind = 0;
        TheEditorHost.DropNewShape();
    } else if (OnePolygon* polygon = SelectedPolygon(); polygon && !polygon->closed) {
        PolygonalPortalShape* shape = SelectedPolygonalShape();
        // The unfinished ring goes; a shape keeps its other rings.
        if (shape && shape->polygons.size() > 1 && polygon != &shape->polygons.front()) {
            // The rings lie in one array, so the pointer difference is the ring's index: 2 for the
            // third. After the erase, polygon no longer points to this ring.
            shape->polygons.erase(shape->polygons.begin() + (polygon - shape->polygons.data()));
        } else {
            // The first ring is emptied rather than erased, so the shape keeps an entry that
            // InsertPoint can start again from.
            polygon->vertices.clear();
        }
        if (shape)
            shape->Rebuild();
    }
    owner->hintText.clear();
    PolygonEditLock = false;
    // If drawing was itself the remembered mode, going back to it would not leave it, so the
    // default is used.
    document->SetMode(previous == ModeNewPolygon ? ModeDefault : previous);
    owner->Refresh(false);
}

// Does not move the vertex; it only brings the shape, selection, panel and view up to date after a
// change made elsewhere.
void ControllerTopOrthoEditPolyNewPoly::LastVertexMovedFromWorld()
{
    if (PolygonalPortalShape* shape = SelectedPolygonalShape())
        AfterPolygonChange(owner, shape);
}

void ControllerTopOrthoEditPolyNewPoly::LastVertexMovedFromRelative()
{
    LastVertexMovedFromWorld();
}

// --- Editing an existing polygon.

void ControllerTopOrthoEditPolyEditExisting::OnLeftDown(wxMouseEvent& event)
{
    OnePolygon* polygon = SelectedPolygon();
    pickedVertex = -1;
    dragging = false;
    if (!polygon)
        return;
    const Vec3 world = GroundPointAt(owner, event.GetX(), event.GetY());
    Vec3 local = world;
    polygon->WorldToLocalXZ(local, world);
    // The tolerance is a few pixels of the top view.
    Vec3 a, b;
    // Eight pixels are measured in world units, so the reach follows the zoom: at 0.5 units a
    // pixel it is 4, and at 0.05 the 0.4 is raised to 1.
    owner->ScreenToWorld(0, 0, a);
    owner->ScreenToWorld(8, 0, b);
    const float tolerance = std::max(std::fabs(b.x - a.x), 1.0f);
    float best = tolerance;
    for (int32_t i = 0; i < polygon->Count(); ++i) {
        const Vec3 d = polygon->vertices[static_cast<size_t>(i)].position - local;
        const float distance = std::sqrt(d.x * d.x + d.z * d.z);
        // Of vertices at equal distance the later one wins, and one exactly at the tolerance still
        // counts.
        if (distance <= best) {
            best = distance;
            pickedVertex = i;
        }
    }
    // Operation 0 moves one vertex and needs a hit; the others act on the whole ring, so their
    // drag may start anywhere.
    dragging = pickedVertex >= 0 || EditPolygonOperation != 0;
    if (wxEditPolygonDialog* panel = EditPolygonPanel()) {
        // The panel gets a pointer into the ring's vertex array, valid only until that array is
        // resized. It is cleared when no vertex was hit.
        panel->currentVertexPosition =
            pickedVertex >= 0 ? &polygon->vertices[static_cast<size_t>(pickedVertex)].position : nullptr;
        panel->UpdateControls();
    }
    if (dragging && owner->GetDocument() && owner->GetDocument()->invisibleCursor)
        owner->SetCursor(*owner->GetDocument()->invisibleCursor);
}

void ControllerTopOrthoEditPolyEditExisting::OnMouseMove(wxMouseEvent& event, int previousX, int previousY, int x,
                                                         int y)
{
    EditorController::OnMouseMove(event, previousX, previousY, x, y);
    PolygonalPortalShape* shape = SelectedPolygonalShape();
    OnePolygon* polygon = SelectedPolygon();
    if (!dragging || !shape || !polygon || !event.LeftIsDown())
        return;
    // Each event applies only the step since the previous one, on top of what earlier events
    // already changed.
    const Vec3 from = GroundPointAt(owner, previousX, previousY);
    const Vec3 to = GroundPointAt(owner, x, y);
    const Vec3 delta(to.x - from.x, 0.0f, to.z - from.z);
    const Vec3 centre = polygon->GetCentroid();
    switch (EditPolygonOperation) {
    case 0:
        // The index dates from the press, so it is checked again against the ring as it is now.
        if (pickedVertex >= 0 && pickedVertex < polygon->Count())
            polygon->TranslateVertex(pickedVertex, delta);
        break;
    case 1:
        for (int32_t i = 0; i < polygon->Count(); ++i)
            polygon->TranslateVertex(i, delta);
        break;
    case 2: {
        // Turn about the centroid by the angle the pointer swept around it.
        const float a0 = std::atan2(from.z - centre.z, from.x - centre.x);
        const float a1 = std::atan2(to.z - centre.z, to.x - centre.x);
        // Only the sine and cosine of the difference are used, so crossing the half turn does no
        // harm: from 179 to -179 degrees gives -358, which acts as 2.
        const float c = std::cos(a1 - a0), s = std::sin(a1 - a0);
        for (PolygonVertex& v : polygon->vertices) {
            // Both offsets are read before either coordinate is written, as each result needs
            // both.
            const float dx = v.position.x - centre.x, dz = v.position.z - centre.z;
            v.position.x = centre.x + dx * c - dz * s;
            v.position.z = centre.z + dx * s + dz * c;
        }
        break;
    }
    case 3:
    case 4:
    case 5: {
        // The scale is the ratio of the pointer's distances from the centre: from 10 to 15 gives
        // 1.5, and a vertex 4 away on a scaled axis ends 6 away.
        const float before = std::hypot(from.x - centre.x, from.z - centre.z);
        const float after = std::hypot(to.x - centre.x, to.z - centre.z);
        // Too near the centre the ratio would explode or divide by zero, so this step scales
        // nothing.
        if (before < 1e-3f)
            break;
        const float factor = after / before;
        for (PolygonVertex& v : polygon->vertices) {
            // Operation 3 scales both axes, 4 only x and 5 only z.
            if (EditPolygonOperation != 5)
                v.position.x = centre.x + (v.position.x - centre.x) * factor;
            if (EditPolygonOperation != 4)
                v.position.z = centre.z + (v.position.z - centre.z) * factor;
        }
        break;
    }
    default: return;
    }
    shape->Rebuild();
    if (wxEditPolygonDialog* panel = EditPolygonPanel())
        panel->UpdateControls();
    owner->Refresh(false);
}

void ControllerTopOrthoEditPolyEditExisting::OnLeftUp(wxMouseEvent&)
{
    // The selection is updated once, at the end of a drag; the moves before it only rebuild the
    // shape.
    if (dragging)
        if (PolygonalPortalShape* shape = SelectedPolygonalShape()) {
            shape->Rebuild();
            if (owner->GetDocument())
                owner->GetDocument()->UpdateSelection(shape);
        }
    dragging = false;
    // Restored even when nothing was dragged, so the cursor hidden by the press cannot stay
    // hidden.
    if (owner->GetDocument() && owner->GetDocument()->normalCursor)
        owner->SetCursor(*owner->GetDocument()->normalCursor);
}

} // namespace tarvik
