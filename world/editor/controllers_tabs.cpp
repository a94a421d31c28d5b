/*
 * Turns pointer drags on the selected shape into edits of its position, rotation, size, faces,
 * textures, lights and wall openings. Each controller's BeginDrag keeps the target only when there
 * is something to move, Drag applies the change since the previous pixel, and EndDrag forgets the
 * target after refreshing the panels if anything moved. Steps during a drag refresh the shape
 * cheaply where they can, and the full rebuild mostly waits for EndDrag. The free functions hold
 * the geometry, and the controllers reach it through them. The chosen light, the placement mode
 * and the gathered rotation are shared state outside the controllers, read again at each step.
 */
#include "world/editor/controllers_tabs.h"

#include "core/math/plane.h"
#include "engine/gfx/light_parameters.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/scene_nodes.h"
#include "engine/scene/vertex_formats.h"
#include "engine/scene/vertex_stream.h"
#include "world/editor/editor_document.h"
#include "world/editor/output_window.h"
#include "world/editor/panels/connections_panel.h"
#include "world/editor/panels/lights_panel.h"
#include "world/editor/panels/placement_panel.h"
#include "world/editor/panels/texture_panel.h"
#include "world/editor/panels/tool_panes.h"
#include "world/model/face_textures.h"
#include "world/model/polygon.h"
#include "world/model/polygonal_shape.h"
#include "world/model/portal_positionable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace tarvik {

namespace {

// Gives null when there is no pane manager, no pane with this id, or a panel of another type in
// it, so each caller tests the pointer and skips a pane that is not there.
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
    // The parameter is not limited to 0..1, so the point may lie behind the ray's start or past
    // its end. From y 10 to y 0, the height 5 gives 0.5 and the height -10 gives 2.
    const float t = (y - from.y) / dy;
    out = from + (to - from) * t;
    return out.IsFinite();
}

// An opening without points counts as none, which is what lets MoveWallOpening read the first
// point unchecked. The pointer leads into the wall's own list and holds only while that entry
// stays there. Negative faces, the floor and the ceiling, have no openings here.
LocalConnection* LastOpening(PolygonalPortalShape& shape, int32_t wall)
{
    if (wall < 0 || wall >= static_cast<int32_t>(shape.wallTextures.size()))
        return nullptr;
    std::list<LocalConnection>& openings = shape.wallTextures[static_cast<size_t>(wall)].connections;
    return openings.empty() || openings.back().points.empty() ? nullptr : &openings.back();
}

// The face that a mesh group of the shape draws: the face whose record
// points at it, else by the generators' order (floor, ceiling, edge strips,
// then the walls); -3 for none.
int32_t FaceOfGroup(const PolygonalPortalShape& shape, const MaterialGroup* group, size_t index, bool interior)
{
    if (shape.floorTextures.Select(interior).faceGroup == group)
        return -1;
    if (shape.ceilingTextures.Select(interior).faceGroup == group)
        return -2;
    for (size_t i = 0; i < shape.wallTextures.size(); ++i)
        if (shape.wallTextures[i].Select(interior).faceGroup == group)
            return static_cast<int32_t>(i);
    // No record claims the group, so its place in the list decides: 0 is the floor, 1 the ceiling,
    // 2 the edge strips that belong to no face, and 3 onwards the walls. Group 5 is wall 2,
    // provided the base ring has more than two vertices.
    if (index == 0)
        return -1;
    if (index == 1)
        return -2;
    // For an index of 2 this unsigned subtraction wraps round; the test for index >= 3 below
    // throws that value away.
    const size_t wall = index - 3;
    return index >= 3 && !shape.polygons.empty() && wall < shape.polygons.front().vertices.size() ? static_cast<int32_t>(wall) : -3;
}

// The nearest hit of the ray (in the node's own space) on the triangles of
// a triangle-list node that face the ray, as the renderer shows them.
void PickFaceOfNode(const PolygonalPortalShape& shape, const SceneNodeTriMesh& node, bool interior, const Vec3& from,
                    const Vec3& to, FacePick& best, bool& found)
{
    const auto stream = node.GetStreams().find(0);
    const VertexInfo* info = VertexInfoForFVF(node.GetVertexFormat());
    if (node.primitiveKind != 1 || stream == node.GetStreams().end() || !info || info->position < 0)
        return;
    // Read only: the bytes stay as they are, so the stream is not unlocked,
    // which would send the unchanged buffer to the device again on every
    // move of the pointer.
    const auto* bytes = static_cast<const unsigned char*>(stream->second->LockVertices());
    if (!bytes)
        return;
    const int64_t vertexCount = node.GetVertexCount();
    // Copies the vector out by the format's stride and offset, since the raw bytes carry no type
    // or alignment that a Vec3 pointer could rely on.
    const auto read = [&](int64_t i, int32_t offset) {
        Vec3 p;
        std::memcpy(&p, bytes + static_cast<size_t>(i) * static_cast<size_t>(info->size) + offset, sizeof p);
        return p;
    };
    const Vec3 direction = to - from;
    const auto& groups = node.GetGroups();
    for (size_t g = 0; g < groups.size(); ++g) {
        const MaterialGroup& group = *groups[g];
        const int32_t face = FaceOfGroup(shape, &group, g, interior);
        if (face < -2)
            continue;
        // A group's range is cut to the vertices that exist: a negative start becomes 0, a
        // negative count gives an empty range, and the end stops at the vertex count. The loop
        // takes whole triangles only, so a start of 6 with a count of 7 reads those at 6 and 9 and
        // leaves vertex 12 alone.
        const int64_t first = std::max<int64_t>(group.first, 0);
        const int64_t end = std::min<int64_t>(first + std::max<int64_t>(group.count, 0), vertexCount);
        for (int64_t i = first; i + 2 < end; i += 3) {
            // A triangle seen from behind is the other mesh's to show.
            if (info->normal >= 0 && read(i, info->normal).Dot(direction) > 0.0f)
                continue;
            float t = 0.0f;
            // Only hits between the ray's two ends count. The best hit is carried over from the
            // groups and the mesh searched before, and the strict comparison keeps the earlier one
            // when two are equally near.
            if (IntersectLineTriangle(read(i, info->position), read(i + 1, info->position),
                                      read(i + 2, info->position), from, to, nullptr, &t) &&
                t >= 0.0f && t <= 1.0f && (!found || t < best.t)) {
                best.face = face;
                best.interior = interior;
                best.t = t;
                found = true;
            }
        }
    }
}

// Visits the shapes of a slot before those of its children. The depth limit ends the recursion
// even if the slots should form a loop or a very deep chain.
template <class Visit>
void ForEachShape(EngineSlot* slot, Visit& visit, int depth)
{
    if (!slot || depth > 256)
        return;
    for (EngineItem* item : slot->GetItems())
        if (auto* shape = dynamic_cast<PortalShape*>(item))
            visit(*shape);
    for (EngineSlot* child : slot->GetChildren())
        ForEachShape(child, visit, depth + 1);
}

// The closest point of the line p + s n to the line q + u r: its s.
bool ClosestAlong(const Vec3& p, const Vec3& n, const Vec3& q, const Vec3& r, float& s)
{
    // Solves for the two parameters at which the lines come nearest, and keeps the one on the
    // first line. With p at the origin, n (0, 1, 0), q (5, 3, -10) and r (0, 0, 20), a is 1, b 0,
    // c 400 and d -3, so s is 1200 / 400 = 3: the height at which the second line passes.
    const Vec3 w = p - q;
    const float a = n.Dot(n), b = n.Dot(r), c = r.Dot(r), d = n.Dot(w), e = r.Dot(w);
    // This is the product of the squared lengths times the squared sine of the angle between the
    // lines. Comparing it with a * c makes the test depend on the angle alone, however long the
    // pick ray is.
    const float denominator = a * c - b * b;
    if (std::fabs(denominator) < 1e-12f * std::max(a * c, 1e-30f))
        return false; // the pointer looks along the normal
    s = (b * e - c * d) / denominator;
    return std::isfinite(s);
}

// The outward normal of a face in the shape's own space.
Vec3 FaceNormal(const PolygonalPortalShape& shape, int32_t face)
{
    if (face == -1)
        return Vec3(0.0f, -1.0f, 0.0f);
    if (face == -2)
        return Vec3(0.0f, 1.0f, 0.0f);
    const OnePolygon& ring = shape.polygons.front();
    const Vec3 a = ring.GetVertex(face).position, b = ring.GetVertex(face + 1).position;
    // Perpendicular to the base edge and level, then turned away from the centroid, so the ring's
    // winding does not matter. An edge from (0, 0, 0) to (4, 0, 0) gives (0, 0, 1); with the
    // centroid at (2, 0, 2) that points inwards and is flipped to (0, 0, -1).
    Vec3 n = Vec3(-(b.z - a.z), 0.0f, b.x - a.x).Normalized();
    if (n.Dot((a + b) * 0.5f - ring.GetCentroid()) < 0.0f)
        n = n * -1.0f;
    return n;
}

} // namespace

// Both meshes compete in one search, with the interior first, so it wins a tie. Hidden meshes
// cannot be picked, and `out` stays as it was when nothing is hit.
bool PickFace(PolygonalPortalShape& shape, const Vec3& from, const Vec3& to, FacePick& out)
{
    bool found = false;
    FacePick best;
    for (const bool interior : {true, false}) {
        SceneNodeTriMesh* node = interior ? shape.InteriorMesh() : shape.ExteriorMesh();
        if (!node || node->IsHidden())
            continue;
        // The ray goes into the node's space once rather than every vertex
        // into the world; the parameter along it stays the same, and the
        // node's matrix only moves and turns, so normals compare there too.
        const Matrix4 toNode = node->matrix.Inverse();
        PickFaceOfNode(shape, *node, interior, TransformCoord(from, toNode), TransformCoord(to, toNode), best, found);
    }
    if (found)
        out = best;
    return found;
}

bool HasRoundBase(const PolygonalPortalShape& shape)
{
    if (!shape.IsPolyObject() || shape.polygons.empty())
        return false;
    const OnePolygon& base = shape.polygons.front();
    // The corners of a square are all equally far from its centre, so the radius test alone would
    // take it for round. Six vertices are the least accepted.
    if (base.Count() < 6)
        return false;
    const Vec3 c = base.GetCentroid();
    float low = std::numeric_limits<float>::max(), high = 0.0f;
    for (const PolygonVertex& v : base.vertices) {
        const float r = std::hypot(v.position.x - c.x, v.position.z - c.z);
        low = std::min(low, r);
        high = std::max(high, r);
    }
    // Radii from 99 to 100 pass, as the spread of 1 is within 2 percent of 100, while 97 to 100 do
    // not. A ring shrunk to a point is not round.
    return high > 1e-6f && (high - low) <= 0.02f * high;
}

void ResizeShape(PolygonalPortalShape& shape, float width, float depth, float height)
{
    const bool wide = std::isfinite(width) && width >= 1e-8f;
    const bool deep = std::isfinite(depth) && depth >= 1e-8f;
    const bool high = std::isfinite(height) && height >= 1e-8f;
    // Nothing usable was given, so the shape is not rebuilt for no change.
    if (!wide && !deep && !high)
        return;
    const Vec3 centre = shape.GetWorldCenter();
    // The two tangent calls must enclose both the width and the depth change: the first works on
    // the edges as they were, the second on the edges as they have become. Height alone leaves the
    // ring's edges, so it needs neither.
    const bool tangents = shape.IsPolyObject() && (wide || deep);
    if (tangents)
        shape.ScaleRingTangentsByEdges(false);
    if (wide)
        shape.SetWidth(width);
    if (deep)
        shape.SetDepth(depth);
    if (tangents)
        shape.ScaleRingTangentsByEdges(true);
    if (high)
        shape.SpreadPolygonHeights(height);
    // Resizing can shift the world centre, so the placement takes the opposite shift: a centre
    // that went from x 10 to x 12 moves the position by -2. The transforms and the rebuild come
    // after this so that they use the final position.
    if (PortalPositionable* placement = PlacementOf(&shape))
        placement->position += centre - shape.GetWorldCenter();
    shape.Refresh();
    shape.UpdateBoundingBox();
    shape.SetNodeTransforms(false);
    shape.Rebuild();
}

bool MoveFacePlane(PolygonalPortalShape& shape, int32_t face, float distance)
{
    if (!std::isfinite(distance) || shape.polygons.empty() || face < -2)
        return false;
    if (face == -1 || face == -2) {
        OnePolygon& ring = face == -1 ? shape.polygons.front() : shape.polygons.back();
        const OnePolygon& other = face == -1 ? shape.polygons.back() : shape.polygons.front();
        // With a single ring the floor and the ceiling would be the same polygon, and there is no
        // height between them to change.
        if (ring.vertices.empty() || other.vertices.empty() || &ring == &other)
            return false;
        // The floor stays below the ceiling.
        const float y = ring.vertices.front().position.y + (face == -1 ? -distance : distance);
        const float limit = other.vertices.front().position.y;
        // At least one unit of height must remain, and a step that would leave less is refused
        // whole, not shortened. With the floor at 0 and the ceiling at 100, a floor distance of
        // -98 is taken and one of -99.5 is not.
        if (face == -1 ? y > limit - 1.0f : y < limit + 1.0f)
            return false;
        // The whole ring takes the height worked out from its first vertex, so a ring of uneven
        // heights comes out level.
        for (PolygonVertex& v : ring.vertices)
            v.position.y = y;
        return true;
    }
    const OnePolygon& base = shape.polygons.front();
    if (face >= base.Count())
        return false;
    // The step is worked out before the loop because the loop moves the base ring's own vertices,
    // from which the normal comes.
    const Vec3 step = FaceNormal(shape, face) * distance;
    for (OnePolygon& ring : shape.polygons) {
        const int32_t n = ring.Count();
        // A ring with another number of vertices has no column that matches this wall, so it stays
        // where it is.
        if (n != base.Count() || n < 3)
            continue;
        // The wall between vertex k and the next moves by its two columns, and the remainder
        // closes the ring: with four vertices, wall 3 moves vertices 3 and 0. The walls on either
        // side share those columns and change with it.
        for (const int32_t k : {face, (face + 1) % n}) {
            ring.vertices[static_cast<size_t>(k)].position.x += step.x;
            ring.vertices[static_cast<size_t>(k)].position.z += step.z;
        }
    }
    return true;
}

void UpdatePlacementAxes(CEditorDocument* document, bool placementPaneActive)
{
    PortalShape* selection = document ? dynamic_cast<PortalShape*>(document->selectedItem) : nullptr;
    PortalPositionable* target = placementPaneActive ? PlacementOf(selection) : nullptr;
    g_PlacementAxesShown = target != nullptr;
    // The axes are hidden on each call, even with a target; whether they are wanted is told by
    // g_PlacementAxesShown.
    if (g_PlacementAxes)
        g_PlacementAxes->hidden = true;
    // The target is passed over, so a lock it already holds is not dropped on the way. Without a
    // target each placement found under the world root is unlocked.
    auto unlock = [target](PortalShape& shape) {
        if (PortalPositionable* placement = PlacementOf(&shape); placement && placement != target)
            placement->positionLocked = false;
    };
    ForEachShape(TheSceneEngine.GetWorldRoot(), unlock, 0);
    if (target)
        target->LockPosition();
}

std::vector<LightParameters>* ChosenLightList(PortalShape* shape)
{
    if (!shape)
        return nullptr;
    return SelectedLight.side == 0 ? &shape->interiorLights : &shape->exteriorLights;
}

// SelectedLight is not tied to a shape, so its index is checked against this shape's list each
// time. The pointer leads into a vector and is lost when lights are added or removed; look it up
// again rather than keep it.
LightParameters* ChosenLight(PortalShape* shape)
{
    std::vector<LightParameters>* list = ChosenLightList(shape);
    if (!list || SelectedLight.index < 0 || SelectedLight.index >= static_cast<int>(list->size()))
        return nullptr;
    return &(*list)[static_cast<size_t>(SelectedLight.index)];
}

float TakeDragRotation(float& accumulated, float delta, bool stepped)
{
    if (!std::isfinite(delta))
        return 0.0f;
    // Free turning drops the gathered rest, so switching to steps later starts from zero.
    if (!stepped) {
        accumulated = 0.0f;
        return delta;
    }
    accumulated += delta;
    // Truncation goes towards zero, so left and right behave alike. A step is about 0.262: 30
    // pixels to the right gather 0.3, of which one step is returned and about 0.038 waits for the
    // next move.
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
    // The limits apply to the opening as a whole, so it stops at the wall's edge without losing
    // its form. An opening from 0.2 to 0.5 asked to move by 0.7 moves by 0.5 and ends at 0.7 to 1.
    du = std::clamp(du, -lowU, 1.0f - highU);
    dv = std::clamp(dv, -1.0f - lowV, -highV);
    for (Vec2& p : opening->points) {
        p.x += du;
        p.y += dv;
    }
    // Also true when the limits left nothing of the step, so the drag still counts as moved.
    return true;
}

// --- Placement.

bool ControllerTabPlacement::BeginDrag(PortalShape* target, int x, int y)
{
    PortalPositionable* placement = PlacementOf(target);
    auto* polygonal = dynamic_cast<PolygonalPortalShape*>(target);
    // Modes 0 (move) and 2 (turn) work on the placement, 1 (scale) and 3 (face plane) on the
    // polygons. The target is stored only once the mode's needs are met, so a refused press leaves
    // no drag behind.
    switch (g_PlacementMode) {
    case 0:
    case 2:
        if (!placement)
            return false;
        break;
    case 1:
        if (!polygonal)
            return false;
        break;
    case 3: {
        // The plane under the pointer is the one that moves.
        Vec3 from, to;
        FacePick pick;
        if (!polygonal || !owner || !owner->GetPickRay(x, y, from, to) || !PickFace(*polygonal, from, to, pick) ||
            pick.face < -2)
            return false;
        planeFace = pick.face;
        planePoint = from + (to - from) * pick.t;
        // The normal is a direction, so only the rotation applies to it; the full matrix would add
        // the shape's position.
        const Matrix4 turn = polygonal->GetWorldMatrix().RotationPart();
        planeNormal = TransformCoord(FaceNormal(*polygonal, pick.face), turn).Normalized();
        break;
    }
    default: return false;
    }
    shape = target;
    // Recorded once, before the first change, so the whole drag makes one history entry instead of
    // one for each step.
    if (placement)
        placement->PushHistory();
    placementActive = false;
    return true;
}

bool ControllerTabPlacement::DragScale(int previousX, int previousY, int x, int y)
{
    auto* polygonal = dynamic_cast<PolygonalPortalShape*>(shape);
    if (!polygonal || (x == previousX && y == previousY))
        return false;
    // Right grows the footprint, up grows the height.
    const float across = std::exp2(static_cast<float>(x - previousX) / ScaleDragPixelsPerDoubling);
    const float up = std::exp2(static_cast<float>(previousY - y) / ScaleDragPixelsPerDoubling);
    const float height = polygonal->GetCeilingPoint(true).y - polygonal->GetFloorPoint(true).y;
    ResizeShape(*polygonal, x != previousX ? polygonal->GetMaxWidth() * across : 0.0f,
                x != previousX ? polygonal->GetMaxDepth() * across : 0.0f, y != previousY ? height * up : 0.0f);
    return true;
}

// Works from the current pixel and planePoint, not from the previous pixel. It relies on Drag
// having checked the owner.
bool ControllerTabPlacement::DragPlane(int, int, int x, int y)
{
    auto* polygonal = dynamic_cast<PolygonalPortalShape*>(shape);
    Vec3 from, to;
    float s = 0.0f;
    if (!polygonal || !owner->GetPickRay(x, y, from, to) || !ClosestAlong(planePoint, planeNormal, from, to - from, s) ||
        std::fabs(s) < 1e-4f || !MoveFacePlane(*polygonal, planeFace, s))
        return false;
    // Advanced only when the plane really moved. A step that was too small or was refused at the
    // height limit stays in the distance measured next time, so the plane meets the pointer again
    // instead of drifting from it.
    planePoint += planeNormal * s;
    polygonal->Refresh();
    polygonal->UpdateBoundingBox();
    return true;
}

bool ControllerTabPlacement::Drag(int previousX, int previousY, int x, int y)
{
    if (!shape || !owner)
        return false;
    if (g_PlacementMode == 1)
        return DragScale(previousX, previousY, x, y);
    if (g_PlacementMode == 3)
        return DragPlane(previousX, previousY, x, y);
    PortalPositionable* placement = PlacementOf(shape);
    if (!placement)
        return false;
    if (g_PlacementMode == 2) {
        const float turn = TakeDragRotation(AccumulatedDragRotation,
                                            static_cast<float>(x - previousX) * DragRotationPerPixel,
                                            Rotate15DegreesOnly);
        // With steps most small moves end here, the turn waiting in AccumulatedDragRotation.
        if (turn == 0.0f)
            return false;
        Matrix4 r;
        r.SetRotationY(turn);
        placement->Rotate(r);
    } else {
        // Both pixels are cast onto the level plane at the shape's height and only their
        // difference is used, so the shape does not jump to the pointer when it is gripped off
        // centre. Its height never changes here.
        Vec3 from0, to0, from1, to1, a, b;
        const float level = placement->GetWorldPosition().y;
        if (!owner->GetPickRay(previousX, previousY, from0, to0) || !owner->GetPickRay(x, y, from1, to1) ||
            !PointAtHeight(from0, to0, level, a) || !PointAtHeight(from1, to1, level, b))
            return false;
        // Children come along only when the pane says so.
        placement->MoveTo(placement->GetWorldPosition() + Vec3(b.x - a.x, 0.0f, b.z - a.z), ApplyPositionOnChildren);
    }
    SetNodeTransformsInSlot(shape->GetSlot(), false);
    return true;
}

void ControllerTabPlacement::EndDrag(bool moved)
{
    // Set before anything else and even when nothing moved, or the panel's typed inputs would stay
    // dead after a mere click. The face goes back to -3, which MoveFacePlane refuses.
    placementActive = true;
    planeFace = -3;
    if (moved && shape) {
        shape->Rebuild();
        if (PortalPositionable* placement = PlacementOf(shape))
            placement->Update();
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
    // Asks the same enumeration that Drag edits through, so a drag begins only if there is a
    // record for it to slide.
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

// --- Lights.

bool ControllerTabLights::BeginDrag(PortalShape* target)
{
    // Only the shape is kept; the light itself is looked up at each step, as its list may change
    // between them.
    shape = ChosenLight(target) ? target : nullptr;
    return shape != nullptr;
}

bool ControllerTabLights::Drag(int previousX, int previousY, int x, int y)
{
    LightParameters* light = ChosenLight(shape);
    if (!light || !owner || (x == previousX && y == previousY))
        return false;
    // The light's position is in the shape's space while the pointer moves in the world. It is
    // taken into the world, shifted level at its own height, and brought back, so it follows the
    // pointer on a turned shape too.
    const Matrix4 world = shape->GetWorldMatrix();
    const Vec3 at = TransformCoord(light->position, world);
    Vec3 from0, to0, from1, to1, a, b;
    if (!owner->GetPickRay(previousX, previousY, from0, to0) || !owner->GetPickRay(x, y, from1, to1) ||
        !PointAtHeight(from0, to0, at.y, a) || !PointAtHeight(from1, to1, at.y, b))
        return false;
    const Vec3 moved = TransformCoord(at + Vec3(b.x - a.x, 0.0f, b.z - a.z), world.Inverse());
    // A world matrix that cannot be inverted must not spoil the stored position; the light then
    // keeps its old one.
    if (!moved.IsFinite())
        return false;
    light->position = moved;
    return true;
}

void ControllerTabLights::EndDrag(bool moved)
{
    if (moved && shape)
        UpdatePanel();
    shape = nullptr;
}

void ControllerTabLights::UpdatePanel()
{
    if (auto* lights = PanelOf<wxLightEditorDialog>(PaneLights))
        lights->UpdateFromShape();
}

// --- Connections.

bool ControllerTabConnections::BeginDrag(PortalShape* target)
{
    auto* polygonal = dynamic_cast<PolygonalPortalShape*>(target);
    if (!polygonal || !LastOpening(*polygonal, polygonal->currentFace))
        return false;
    shape = polygonal;
    // Kept for the whole drag, so a later change of the current face does not carry the drag to
    // another wall.
    wall = polygonal->currentFace;
    return true;
}

bool ControllerTabConnections::Drag(int previousX, int previousY, int x, int y)
{
    if (!shape || !owner || (x == previousX && y == previousY))
        return false;
    // A drag across the whole view carries an opening across the whole wall.
    const wxSize size = owner->GetClientSize();
    // In a view 800 pixels wide, 80 pixels move the opening by 0.1 of the wall. The vertical
    // difference is reversed because pixels count downwards and the wall's coordinate upwards; the
    // lower bound of 1 avoids dividing by an empty view.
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
