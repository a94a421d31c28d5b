// The polygonal shapes' selection and edits: polygons, columns, vertices and
// faces selected with their markers, the face textures fitted and linked, and
// the sizes, spacings, scales and smoothness that the editor's tools change.
#include "world/model/polygonal_shape.h"

#include "engine/scene/engine_slot.h"
#include "engine/scene/scene_nodes.h"
#include "engine/scene/vertex_stream.h"
#include "world/model/editor_markers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tarvik {

namespace {

// The colour is taken by value, so the caller's own copy keeps its unclamped components. A
// highlight component of 0.8 scaled by 1.5 gives 1.2 and comes back as 1.0.
Vec4 Clamped(Vec4 c)
{
    c.ClampAll(0.0f, 1.0f);
    return c;
}

} // namespace

// Null comes back only when there are no polygons, so callers get the first ring when nothing is
// selected. The pointer goes into the polygons vector and dies when that vector grows or is
// cleared.
OnePolygon* PolygonalPortalShape::GetCurrentPolygon()
{
    if (polygons.empty())
        return nullptr;
    // An index past the list (a stale selection) counts as none.
    if (currentPolygon < 0 || currentPolygon >= static_cast<int32_t>(polygons.size()))
        return &polygons.front();
    return &polygons[static_cast<size_t>(currentPolygon)];
}

// currentPolygon and currentColumn are left as they are; SelectPolygon and SelectColumn overwrite
// them right after the call, while SelectVertex lets them stand.
void PolygonalPortalShape::ClearSelection()
{
    selectedVertex = selectedVertexPolygon = -1;
    selectedPolygons.clear();
    selectedColumns.clear();
    Rebuild();
    if (EditorMarkers* markers = GetEditorMarkers())
        markers->SetVertexMarkerHidden(true);
}

// With clearFirst false the index joins the set already selected, which is how several polygons
// are picked. The index is stored unchecked, so readers of currentPolygon must test its range as
// GetCurrentPolygon does.
void PolygonalPortalShape::SelectPolygon(int32_t index, bool clearFirst)
{
    if (clearFirst)
        ClearSelection();
    currentPolygon = index;
    currentColumn = -1;
    if (index != -1) {
        selectedPolygons.insert(index);
        Rebuild();
    }
}

// A current column and a current polygon exclude each other: each of the two select methods sets
// the other's index to -1.
void PolygonalPortalShape::SelectColumn(int32_t index, bool clearFirst)
{
    if (clearFirst)
        ClearSelection();
    currentPolygon = -1;
    currentColumn = index;
    if (index != -1) {
        selectedColumns.insert(index);
        Rebuild();
    }
}

// The old selection goes before the indices are tested, so a call with -1 or a polygon index out
// of range works as a plain deselect.
void PolygonalPortalShape::SelectVertex(int32_t polygonIndex, int32_t vertexIndex)
{
    ClearSelection();
    if (polygonIndex == -1 || vertexIndex == -1)
        return;
    if (polygonIndex < 0 || polygonIndex >= static_cast<int32_t>(polygons.size()))
        return;
    selectedVertex = vertexIndex;
    selectedVertexPolygon = polygonIndex;
    Rebuild();
    EditorMarkers* markers = GetEditorMarkers();
    if (!markers)
        return;
    markers->SetVertexMarkerHidden(false);
    const PolygonVertex v = polygons[static_cast<size_t>(polygonIndex)].GetVertex(vertexIndex);
    const Matrix4& world = GetWorldMatrix();
    // Directions take only the rotation part; the full matrix would add the shape's position to
    // them. The vertex position below does take the full matrix.
    const Matrix4 turn = world.RotationPart();
    Vec3 ring, cross;
    // A vertex that is not smooth has no handles to show, so the marker revealed above is hidden
    // again, though it is still moved to the vertex.
    if (!v.smooth) {
        markers->SetVertexMarkerHidden(true);
    } else {
        ring = TransformCoord(v.ringTangent.Normalized(), turn);
        cross = TransformCoord(v.crossTangent.Normalized(), turn);
    }
    markers->PlaceVertexMarker(TransformCoord(v.position, world), ring, cross);
}

// Groups are numbered from -3, so faceIndex -3 gives group 0, -2 gives group 1 and wall 0 gives
// group 3. Anything below -3 would turn into a huge unsigned index and is refused first.
std::pair<SceneNodeTriMesh*, MaterialGroup*> PolygonalPortalShape::GetFaceStream(int32_t faceIndex, bool interior)
{
    SceneNodeTriMesh* node = interior ? InteriorMesh() : ExteriorMesh();
    if (!node || faceIndex + 3 < 0)
        return {nullptr, nullptr};
    return {node, node->GetGroup(static_cast<uint32_t>(faceIndex + 3))};
}

// Face -1 takes the first ring, -2 the last, and other values the wall from that vertex to the
// next. A wall is measured on the current ring, or on the first one when the current index is out
// of range.
Triangle PolygonalPortalShape::GetFacePlane(int32_t face) const
{
    Triangle plane;
    if (polygons.empty())
        return plane;
    std::vector<Vec3> points;
    if (face == -1 || face == -2) {
        (face == -1 ? polygons.front() : polygons.back()).GetPositions(points);
        plane.FromPoints(points);
        return plane;
    }
    const OnePolygon& ring = currentPolygon >= 0 && currentPolygon < static_cast<int32_t>(polygons.size())
                                 ? polygons[static_cast<size_t>(currentPolygon)]
                                 : polygons.front();
    const Vec3 a = ring.GetVertex(face).position;
    const Vec3 b = ring.GetVertex(face + 1).position;
    const Vec3 h = GetCeilingPoint(true) - GetFloorPoint(true);
    const Matrix4& world = GetWorldMatrix();
    const Matrix4 turn = world.RotationPart();
    plane.corner = TransformCoord(a + h, world);
    plane.edge1 = TransformCoord(b - a, turn);
    plane.edge2 = TransformCoord(h, turn);
    return plane;
}

// Floor and ceiling get fixed directions, so the winding of their rings has no effect here. For a
// wall with edge1 (1,0,0) and edge2 (0,1,0) the cross product is (0,0,1), and the result is
// (0,0,-1).
Vec3 PolygonalPortalShape::GetFaceNormal() const
{
    if (currentFace == -1)
        return Vec3(0.0f, -1.0f, 0.0f);
    if (currentFace == -2)
        return Vec3(0.0f, 1.0f, 0.0f);
    const Triangle plane = GetFacePlane(currentFace);
    return (-plane.edge1.Cross(plane.edge2)).Normalized();
}

// The vertices are a plain triangle list, three per triangle without indices, and replace whatever
// the node held. The node is made visible at the end, so callers need not do it.
void PolygonalPortalShape::FillColouredMesh(SceneNodeTriMesh& node, const std::vector<ColouredVertex>& vertices)
{
    node.SetFormat(66, static_cast<int32_t>(vertices.size()), false);
    if (VertexStream* stream = node.FindStream(0, true)) {
        stream->EnsureSize();
        if (void* bytes = stream->LockVertices()) {
            // The vertices are copied as raw bytes, so the structure must have no padding: 12
            // bytes of position and 4 of packed colour.
            static_assert(sizeof(ColouredVertex) == 16);
            std::memcpy(bytes, vertices.data(), vertices.size() * sizeof(ColouredVertex));
            stream->UnlockVertices();
        }
    }
    // One group covers the whole list. Its range has to be set before the batches are rebuilt,
    // since a range left from an earlier, longer list would reach past the new vertices.
    MaterialGroup* group = node.GetGroup(0);
    group->first = 0;
    group->count = static_cast<int32_t>(vertices.size());
    node.RebuildBatches();
    node.hidden = false;
}

// Face -3 means none, -1 the floor, -2 the ceiling, and 0 upwards a wall. Besides drawing the
// highlight, this points currentFaceTextures at the record that the texture tools then edit, and
// it does so even when there are no markers.
void PolygonalPortalShape::SelectFace(int32_t face, bool single)
{
    EditorMarkers* markers = GetEditorMarkers();
    SceneNodeTriMesh* highlight = markers ? markers->FaceHighlight() : nullptr;
    if (face == -3) {
        if (highlight)
            highlight->hidden = true;
        // This compares with the previous face, so it must run before currentFace is overwritten
        // below.
        if (currentFace != -3)
            currentFaceTextures = nullptr;
    }
    currentFace = face;
    if (face == -3 || polygons.empty())
        return;
    const Vec4 base = markers ? markers->FaceHighlightColour() : Vec4(1.0f, 1.0f, 0.0f, 1.0f);
    const uint32_t outer = PackColorARGB(Clamped(base.Scaled(1.5f)));
    const uint32_t inner = PackColorARGB(Clamped(base));
    const Matrix4& world = GetWorldMatrix();
    std::vector<ColouredVertex> band;
    // Joins two closed outlines by one quad per edge. Each quad is written as two triangles in
    // both windings, 12 vertices, so it shows from either side; a four-cornered outline gives 48.
    // Both lists need the same number of corners, as the second is indexed by the size of the
    // first.
    auto addBand = [&](const std::vector<Vec3>& first, const std::vector<Vec3>& second) {
        const size_t n = first.size();
        for (size_t i = 0; i < n; ++i) {
            const Vec3 p0 = TransformCoord(first[i], world), p1 = TransformCoord(first[(i + 1) % n], world);
            const Vec3 q0 = TransformCoord(second[i], world), q1 = TransformCoord(second[(i + 1) % n], world);
            const ColouredVertex P0{p0, outer}, P1{p1, outer}, Q0{q0, inner}, Q1{q1, inner};
            for (const ColouredVertex& v : {P0, P1, Q1, P0, Q1, P1, P0, Q1, Q0, P0, Q0, Q1})
                band.push_back(v);
        }
    };
    // When the walls are handled as one, picking a wall marks the floor and ceiling rings instead
    // of a single wall, unless the caller asks for just that one.
    const bool together = face >= 0 && !single && (wallTextureMode == 0 || MultiWallMode != 0);
    auto ringBand = [&](const OnePolygon& ring) {
        std::vector<Vec3> outerRing, innerRing;
        ring.GetPositions(outerRing);
        // The offset follows the size of the shape, so the band keeps its proportion: a radius of
        // 10 gives -2.
        const float d = -0.2f * GetRadius();
        for (int32_t i = 0; i < ring.Count(); ++i)
            innerRing.push_back(ring.GetOffsetCorner(i, d));
        addBand(outerRing, innerRing);
    };
    if (face == -1 || together) {
        ringBand(polygons.front());
        currentFaceTextures = &floorTextures;
    }
    if (face == -2 || together) {
        ringBand(polygons.back());
        currentFaceTextures = &ceilingTextures;
    }
    if (face >= 0) {
        // This must follow the two ring cases, because a joint selection has just left the pointer
        // on the ceiling record.
        if (wallTextureMode == 0)
            currentFaceTextures = &allWallsTextures;
        // With single set, the wall's own record replaces the shared one even in mode 0, provided
        // such a record exists; otherwise the pointer stays where it was.
        if (single || (wallTextureMode == 1 && MultiWallMode == 0)) {
            if (face < static_cast<int32_t>(wallTextures.size()))
                currentFaceTextures = &wallTextures[static_cast<size_t>(face)];
            const OnePolygon& bottom = polygons.front();
            const OnePolygon& top = polygons.back();
            const Vec3 a = bottom.GetVertex(face).position, b = bottom.GetVertex(face + 1).position;
            const Vec3 c = top.GetVertex(face + 1).position, d = top.GetVertex(face).position;
            const Vec3 rise = GetCeilingPoint(true) - GetFloorPoint(true);
            const Vec3 e = (b - a).Normalized();
            const Vec3 up = rise.Normalized();
            // The inset is a tenth of the wall's length plus its rise. A wall 5 long and 5 high
            // gives k = 1, so the bright outline lies 2 in from the edges and the plain one 1.
            const float k = 0.1f * ((b - a).Length() + rise.Length());
            const Vec3 E = e * k, U = up * k;
            addBand({a + E * 2 + U * 2, b - E * 2 + U * 2, c - E * 2 - U * 2, d + E * 2 - U * 2},
                    {a + E + U, b - E + U, c - E - U, d + E - U});
        }
    }
    if (!highlight)
        return;
    // Rings without vertices yield no band. The node is emptied as well as hidden, so the previous
    // face's highlight cannot reappear when it is shown again.
    if (band.empty()) {
        highlight->hidden = true;
        highlight->ClearGeometry();
        return;
    }
    FillColouredMesh(*highlight, band);
}

// Without wrap, four walls are visited as 0, 1, 2, 3, -2, -1 and then 0 again; with wrap, 3 is
// followed directly by 0. When the walls share a texture the round shrinks to 0, -2, -1. A simple
// plane stays on face 0.
void PolygonalPortalShape::SelectNextFace(bool wrap)
{
    // The record being left is reset here, before SelectFace moves currentFaceTextures on to
    // another one.
    if (currentFaceTextures)
        currentFaceTextures->value = -1;
    openingPreview = nullptr;
    ShowOpeningPreview(true);
    // The outline pointer is already null, so this call hides the preview node.
    ShowOpeningPreview(false);
    int32_t f = 0;
    if (simplePlane || currentFace == -3) {
        f = 0;
    } else {
        f = currentFace + 1;
        if (f >= static_cast<int32_t>(wallTextures.size()))
            f = wrap ? 0 : -2;
        else if ((wallTextureMode == 0 || MultiWallMode == 1) && f > 0)
            f = wrap ? 0 : -2;
        if (MultiWallMode == 2)
            f = 0;
    }
    SelectFace(f, false);
}

// With skip set the node is left untouched, neither shown nor hidden. Only the first four points
// of the outline are drawn; fewer than four hide the preview.
void PolygonalPortalShape::ShowOpeningPreview(bool skip)
{
    EditorMarkers* markers = GetEditorMarkers();
    SceneNodeTriMesh* node = markers ? markers->OpeningPreview() : nullptr;
    if (skip || !node)
        return;
    if (!openingPreview || openingPreview->points.size() < 4) {
        node->hidden = true;
        return;
    }
    Matrix4 frame;
    frame.FromTriangle(openingPreview->frame);
    Vec3 p[4];
    for (int i = 0; i < 4; ++i) {
        const Vec2& q = openingPreview->points[static_cast<size_t>(i)];
        // The small step along the frame's third axis keeps the preview out of the face's own
        // plane, where the two surfaces would fight for the same depth.
        p[i] = TransformCoord(Vec3(q.x, q.y, -0.15f), frame);
    }
    const uint32_t yellow = PackColorARGB(Vec4(1.0f, 1.0f, 0.0f, 1.0f));
    std::vector<ColouredVertex> v;
    // These are the triangles 0-1-2 and 2-3-0, each followed by its reverse, so the quad is
    // visible from both sides.
    for (int k : {0, 1, 2, 0, 2, 1, 2, 3, 0, 2, 0, 3})
        v.push_back({p[k], yellow});
    FillColouredMesh(*node, v);
}

// Measures the flat box around the ring in shape coordinates. Vertices with x from 1 to 5 and z
// from 2 to 8 give origin x 1 and z 2, uAxis (4,0,0) and vAxis (0,0,6). The origin takes the
// lowest y, and neither axis has a y part.
void PolygonalPortalShape::GetCurrentPolygonExtent(Vec3& origin, Vec3& uAxis, Vec3& vAxis)
{
    OnePolygon* ring = GetCurrentPolygon();
    if (!ring || ring->vertices.empty()) {
        origin = uAxis = vAxis = Vec3();
        return;
    }
    Vec3 lo = ring->vertices.front().position, hi = lo;
    for (const PolygonVertex& v : ring->vertices) {
        lo = Vec3(std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z));
        hi = Vec3(std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z));
    }
    origin = lo;
    uAxis = Vec3(hi.x - lo.x, 0.0f, 0.0f);
    vAxis = Vec3(0.0f, 0.0f, hi.z - lo.z);
}

void PolygonalPortalShape::FitCeilingTexture(bool interior)
{
    Vec3 o, u, v;
    GetCurrentPolygonExtent(o, u, v);
    ceilingTextures.Select(interior).SetFrame(o, u, v);
}

// The frame starts at the opposite corner of the box and runs back, covering the same rectangle as
// the ceiling's frame but turned by half a circle. With a box from (1,2) to (5,8) in x and z, it
// starts at (5,8) and its axes are -4 and -6 long.
void PolygonalPortalShape::FitFloorTexture(bool interior)
{
    Vec3 o, u, v;
    GetCurrentPolygonExtent(o, u, v);
    floorTextures.Select(interior).SetFrame(o + u + v, -u, -v);
}

// In mode 0 the wall index is ignored and the shared record gets a unit frame in x and y, which
// depends on no wall's size.
void PolygonalPortalShape::FitWallTexture(int32_t wall, bool interior)
{
    if (wallTextureMode == 0) {
        allWallsTextures.Select(interior).SetFrame(Vec3(), Vec3(1.0f, 0.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
        return;
    }
    if (polygons.empty() || wall < 0 || wall >= static_cast<int32_t>(wallTextures.size()))
        return;
    const Vec3 a = polygons.front().GetVertex(wall).position, b = polygons.front().GetVertex(wall + 1).position;
    const Vec3 c = polygons.back().GetVertex(wall).position, d = polygons.back().GetVertex(wall + 1).position;
    // The rise joins the midpoints of the lower and upper edges, so a wall that narrows evenly
    // still gets an upright axis. With a lower edge from x 0 to 4 and an upper one from x 1 to 3
    // at height 3, it is (0,3,0).
    const Vec3 up = (c + d) / 2.0f - (a + b) / 2.0f;
    FACE_TEX_INFO& record = wallTextures[static_cast<size_t>(wall)];
    if (interior)
        record.interior.SetFrame(a, b - a, up);
    else
        record.exterior.SetFrame(b, a - b, up);
}

// The record stores bare pointers to the node and its group, null when the mesh is absent. They
// have to be linked again whenever the meshes or their groups are replaced.
void PolygonalPortalShape::LinkFaceTextures(FACE_TEX_INFO& record, int32_t faceIndex)
{
    auto [inNode, inGroup] = GetFaceStream(faceIndex, true);
    auto [outNode, outGroup] = GetFaceStream(faceIndex, false);
    record.interior.node = inNode;
    record.interior.faceGroup = inGroup;
    record.exterior.node = outNode;
    record.exterior.faceGroup = outGroup;
}

void PolygonalPortalShape::SyncFaceTextures()
{
    OnePolygon* ring = GetCurrentPolygon();
    const size_t walls = ring ? ring->vertices.size() : 0;
    // The size must be right before the loop, both for indexing and because FitWallTexture ignores
    // walls past the end of this list. Walls that remain keep their records.
    if (wallTextures.size() != walls)
        wallTextures.resize(walls);
    for (size_t i = 0; i < walls; ++i) {
        LinkFaceTextures(wallTextures[i], static_cast<int32_t>(i));
        FitWallTexture(static_cast<int32_t>(i), true);
        FitWallTexture(static_cast<int32_t>(i), false);
    }
    if (wallTextureMode == 0) {
        LinkFaceTextures(allWallsTextures, 0);
        FitWallTexture(0, true);
        FitWallTexture(0, false);
    }
    // Here -3 and -2 are mesh group indices for GetFaceStream, not the face numbers of SelectFace,
    // where the floor is -1.
    LinkFaceTextures(floorTextures, -3);
    LinkFaceTextures(ceilingTextures, -2);
    FitFloorTexture(true);
    FitFloorTexture(false);
    FitCeilingTexture(true);
    FitCeilingTexture(false);
}

float PolygonalPortalShape::GetMaxWidth() const
{
    float m = 0.0f;
    for (const OnePolygon& p : polygons)
        m = std::max(m, p.GetWidth());
    return m;
}

float PolygonalPortalShape::GetMaxDepth() const
{
    float m = 0.0f;
    for (const OnePolygon& p : polygons)
        m = std::max(m, p.GetDepth());
    return m;
}

float PolygonalPortalShape::GetMaxPerimeter() const
{
    float m = 0.0f;
    for (const OnePolygon& p : polygons)
        m = std::max(m, p.GetPerimeter());
    return m;
}

float PolygonalPortalShape::GetColumnLength(int32_t vertexIndex) const
{
    if (polygons.size() < 2)
        return 0.0f;
    const int32_t n = polygons.front().Count();
    if (n == 0)
        return 0.0f;
    // The remainder of a negative number is negative in C++, hence the second step: vertex -1 of 4
    // gives -1, then 3.
    const int32_t k = ((vertexIndex % n) + n) % n;
    float sum = 0.0f;
    // Each ring is indexed cyclically by its own count, so rings of differing
    // counts never read past their vertices.
    for (size_t i = 0; i + 1 < polygons.size(); ++i)
        sum += polygons[i].GetVertex(k).position.Distance(polygons[i + 1].GetVertex(k).position);
    return sum;
}

float PolygonalPortalShape::GetMaxColumnLength() const
{
    if (polygons.empty())
        return 0.0f;
    float m = 0.0f;
    for (int32_t v = 0; v < polygons.front().Count(); ++v)
        m = std::max(m, GetColumnLength(v));
    return m;
}

// Every ring is scaled by the same factor, so their proportions stay and the widest reaches the
// given width. Widths 4 and 2 with a target of 8 become 8 and 4.
void PolygonalPortalShape::SetWidth(float width)
{
    const float max = GetMaxWidth();
    // Shapes without any width are left alone, since the division would give an infinite or
    // undefined factor.
    if (max < 1e-8f)
        return;
    const float factor = width / max;
    for (OnePolygon& p : polygons)
        p.SetWidth(p.GetWidth() * factor);
}

void PolygonalPortalShape::SetDepth(float depth)
{
    const float max = GetMaxDepth();
    if (max < 1e-8f)
        return;
    const float factor = depth / max;
    for (OnePolygon& p : polygons)
        p.SetDepth(p.GetDepth() * factor);
}

void PolygonalPortalShape::SetLayerSpacing(int32_t polygonIndex, float spacing)
{
    if (spacing <= 0.0f || polygons.empty())
        return;
    // The step is between a ring and the next one: both must exist.
    if (polygonIndex < 0 || polygonIndex + 1 >= static_cast<int32_t>(polygons.size()))
        return;
    const OnePolygon& lower = polygons[static_cast<size_t>(polygonIndex)];
    const OnePolygon& upper = polygons[static_cast<size_t>(polygonIndex + 1)];
    if (lower.vertices.empty() || upper.vertices.empty())
        return;
    // The present gap is measured at vertex 0 of both rings. All rings above then move by the same
    // difference, so the other gaps stay: heights 0, 3, 6 with spacing 4 at index 0 become 0, 4,
    // 7.
    const float dy = spacing - (upper.vertices[0].position.y - lower.vertices[0].position.y);
    for (size_t i = static_cast<size_t>(polygonIndex) + 1; i < polygons.size(); ++i)
        for (int32_t v = 0; v < polygons[i].Count(); ++v)
            polygons[i].TranslateVertex(v, Vec3(0.0f, dy, 0.0f));
    Rebuild();
}

void PolygonalPortalShape::SetPolygonHeightsFromFirst(int32_t bottom, int32_t top)
{
    if (polygons.empty())
        return;
    const int32_t count = static_cast<int32_t>(polygons.size());
    // A single ring has no step: it goes to the bottom.
    const int32_t step = count > 1 ? (top - bottom) / (count - 1) : 0;
    // A real copy is needed: the loop writes to ring 0 as well, and a reference would change along
    // with it.
    const OnePolygon first = polygons.front();
    for (int32_t i = 0; i < count; ++i) {
        polygons[static_cast<size_t>(i)].CopyVerticesFrom(first);
        polygons[static_cast<size_t>(i)].SetHeights(static_cast<float>(bottom + i * step), 0);
    }
}

// Only heights change here; each ring keeps its own outline, unlike in SetPolygonHeightsFromFirst.
// Three rings and a height of 10 end at 0, 5 and 10 above the first ring's vertex 0.
void PolygonalPortalShape::SpreadPolygonHeights(float height)
{
    if (polygons.empty() || polygons.front().vertices.empty())
        return;
    const size_t count = polygons.size();
    const float step = count > 1 ? height / static_cast<float>(count - 1) : 0.0f;
    const float y0 = polygons.front().vertices[0].position.y;
    for (size_t i = 0; i < count; ++i)
        polygons[i].SetHeights(y0 + static_cast<float>(i) * step, 0);
}

void PolygonalPortalShape::ScaleAbout(const Vec3& centre, float factor)
{
    for (OnePolygon& p : polygons)
        for (PolygonVertex& v : p.vertices)
            v.position *= factor;
    // The vertices were scaled about the shape's own origin, so the placement must move too for
    // the whole to scale about centre. With centre 0, position 10, vertex 2 and factor 2, the
    // vertex goes from 12 to 20 + 4 = 24.
    if (IsPlaceable())
        SetPlacementPosition(centre + (GetPlacementPosition() - centre) * factor);
    if (EngineSlot* slot = GetSlot())
        slot->Refresh(false);
}

// The edge runs from each vertex to the next, the last one closing to the first. Multiplying and
// dividing undo each other only while the positions stay the same in between. Edges shorter than
// 1e-8 are skipped when dividing.
void PolygonalPortalShape::ScaleRingTangentsByEdges(bool multiply)
{
    for (OnePolygon& p : polygons) {
        const int32_t n = p.Count();
        for (int32_t j = 0; j < n; ++j) {
            const float l = p.GetVertex(j).position.Distance(p.GetVertex(j + 1).position);
            PolygonVertex& v = p.vertices[static_cast<size_t>(j)];
            if (multiply)
                v.ringTangent *= l;
            else if (l >= 1e-8f)
                v.ringTangent /= l;
        }
    }
}

void PolygonalPortalShape::ScaleRingTangents(float factor)
{
    for (OnePolygon& p : polygons)
        for (PolygonVertex& v : p.vertices)
            v.ringTangent *= factor;
}

namespace {

// The unit vector of (b - a) x (a - c); zero for a degenerate triangle.
Vec3 TriangleNormal(const Vec3& a, const Vec3& b, const Vec3& c)
{
    return (b - a).Cross(a - c).Normalized();
}

} // namespace

void PolygonalPortalShape::ComputeVertexHandles(int32_t r, int32_t k, Vec3& along, Vec3& across) const
{
    along = across = Vec3();
    const int32_t rings = static_cast<int32_t>(polygons.size());
    if (r < 0 || r >= rings || polygons[static_cast<size_t>(r)].Count() == 0)
        return;
    const OnePolygon& ring = polygons[static_cast<size_t>(r)];
    const Vec3 p = ring.GetVertex(k).position;
    const Vec3 next = ring.GetVertex(k + 1).position;
    const Vec3 previous = ring.GetVertex(k - 1).position;
    const bool first = r == 0, last = r == rings - 1;
    // With a single ring both neighbours stay equal to p, all four normals vanish, and across
    // comes out as zero.
    Vec3 above = p, below = p;
    if (!last)
        above = polygons[static_cast<size_t>(r + 1)].GetVertex(k).position;
    if (!first)
        below = polygons[static_cast<size_t>(r - 1)].GetVertex(k).position;
    if (last && !first)
        above = p + (p - below);
    if (first && !last)
        below = p - (above - p);
    // The four triangles around the vertex are wound alike, so that their normals point to the
    // same side and can be averaged.
    Vec3 na = TriangleNormal(p, above, previous), nb = TriangleNormal(p, next, above);
    Vec3 nc = TriangleNormal(p, previous, below), nd = TriangleNormal(p, below, next);
    // The ring above the last one is invented, so the normals of the real layer below stand in for
    // it; the first ring does the reverse.
    if (last) {
        na = nc;
        nb = nd;
    }
    if (first) {
        nc = na;
        nd = nb;
    }
    const Vec3 n = (((na + nc) / 2.0f + (nb + nd) / 2.0f) / 2.0f).Normalized();
    const Vec3 c = next - p, d = previous - p;
    Vec3 f = (c + d) / 2.0f;
    if (f.Dot(n) < 0.0f)
        f = -f;
    const Vec3 dc = d.Cross(c);
    // The handle lies in the plane of the two edges, square to the line midway between them. Edges
    // (1,0,1) and (-1,0,1) give one parallel to x. On a straight run that line or the cross
    // product vanishes, and the direction from previous to next is used.
    along = (f.Length() > 1e-8f && dc.Length() > 1e-8f) ? f.Cross(dc).Normalized() : (c - d).Normalized();
    const Vec3 l = above - p, o = below - p;
    Vec3 u = (l + o) / 2.0f;
    if (u.Dot(n) < 0.0f)
        u = -u;
    const Vec3 lo = l.Cross(o);
    // On the first and last rings the extrapolated neighbour makes the column straight, so the
    // fallback applies there: offsets (0,3,0) and (0,-3,0) give (0,1,0).
    across = (u.Length() > 1e-8f && lo.Length() > 1e-8f) ? n.Cross(lo).Normalized() : (l - o).Normalized();
    // Fixes the handedness, so that along, across and the normal relate in the same way at every
    // vertex.
    if (along.Cross(across).Dot(n) > 0.0f)
        across = -across;
}

void PolygonalPortalShape::SetVertexSmooth(int32_t polygonIndex, int32_t vertexIndex, bool smooth)
{
    if (polygonIndex < 0 || polygonIndex >= static_cast<int32_t>(polygons.size()))
        return;
    OnePolygon& ring = polygons[static_cast<size_t>(polygonIndex)];
    // The range test is strict because the vertex is taken straight from the list, without
    // GetVertex's cyclic indexing.
    if (vertexIndex < 0 || vertexIndex >= ring.Count())
        return;
    PolygonVertex& v = ring.vertices[static_cast<size_t>(vertexIndex)];
    if (!smooth) {
        v.smooth = 0;
        return;
    }
    v.smooth = 1;
    // The handles are computed afresh on each call, so smoothing a vertex that is already smooth
    // discards handles set by hand.
    ComputeVertexHandles(polygonIndex, vertexIndex, v.ringTangent, v.crossTangent);
}

void PolygonalPortalShape::SetPolygonSmooth(int32_t polygonIndex, bool smooth)
{
    if (polygonIndex < 0 || polygonIndex >= static_cast<int32_t>(polygons.size()))
        return;
    for (int32_t v = 0; v < polygons[static_cast<size_t>(polygonIndex)].Count(); ++v)
        SetVertexSmooth(polygonIndex, v, smooth);
}

// Rings with too few vertices for this index are passed over by SetVertexSmooth.
void PolygonalPortalShape::SetColumnSmooth(int32_t vertexIndex, bool smooth)
{
    for (size_t r = 0; r < polygons.size(); ++r)
        SetVertexSmooth(static_cast<int32_t>(r), vertexIndex, smooth);
}

void PolygonalPortalShape::ClearFaceMesh(bool interior)
{
    if (SceneNodeTriMesh* node = interior ? InteriorMesh() : ExteriorMesh())
        node->ClearGeometry();
}

} // namespace tarvik
