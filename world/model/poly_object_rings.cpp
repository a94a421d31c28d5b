#include "world/model/poly_object_rings.h"

#include "world/model/polygon.h"
#include "world/model/polygonal_shape.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {

int32_t RingCount(const PolygonalPortalShape& shape) { return static_cast<int32_t>(shape.polygons.size()); }

int32_t ColumnCount(const PolygonalPortalShape& shape)
{
    return shape.polygons.empty() ? 0 : shape.polygons.front().Count();
}

// The point of the edge's curve at t = 0.5: the middle of a straight edge.
Vec3 CurveMiddle(const PolygonVertex& a, const PolygonVertex& b, bool alongRing)
{
    Vec3 p[4];
    MakeBezierSegment(a, b, alongRing, p);
    return (p[0] + p[1] * 3.0f + p[2] * 3.0f + p[3]) / 8.0f;
}

// The new vertex between a and b: on their curve, smooth where either end
// is (a sharp one would crease a curved surface), the handle lengths between
// theirs; its handles are averaged afterwards.
PolygonVertex VertexBetween(const PolygonVertex& a, const PolygonVertex& b, bool alongRing)
{
    PolygonVertex v = a;
    v.position = CurveMiddle(a, b, alongRing);
    v.smooth = (a.smooth != 0 || b.smooth != 0) ? 1 : 0;
    v.ringTangent = (a.ringTangent + b.ringTangent) / 2.0f;
    v.crossTangent = (a.crossTangent + b.crossTangent) / 2.0f;
    v.ringWeight = (a.ringWeight + b.ringWeight) / 2.0f;
    v.crossWeight = (a.crossWeight + b.crossWeight) / 2.0f;
    return v;
}

// The face records follow the walls only while there is one per wall.
bool RecordsPerWall(const PolygonalPortalShape& shape)
{
    return static_cast<int32_t>(shape.wallTextures.size()) == ColumnCount(shape);
}

// A new column between column k and the next one (cyclic) in every ring;
// the wall k splits and both halves keep its record.
void InsertColumnAfter(PolygonalPortalShape& shape, int32_t k)
{
    const bool records = RecordsPerWall(shape);
    for (OnePolygon& ring : shape.polygons) {
        const PolygonVertex v = VertexBetween(ring.GetVertex(k), ring.GetVertex(k + 1), true);
        ring.vertices.insert(ring.vertices.begin() + (k + 1), v);
    }
    if (records) {
        FACE_TEX_INFO half = shape.wallTextures[static_cast<size_t>(k)];
        // The openings stay in the wall they were cut into.
        half.connections.clear();
        shape.wallTextures.insert(shape.wallTextures.begin() + (k + 1), half);
    }
}

// A new ring half-way between ring r and ring r + 1.
void InsertRingAfter(PolygonalPortalShape& shape, int32_t r)
{
    const OnePolygon& lower = shape.polygons[static_cast<size_t>(r)];
    const OnePolygon& upper = shape.polygons[static_cast<size_t>(r + 1)];
    OnePolygon ring(&shape);
    ring.closed = lower.closed;
    for (int32_t k = 0; k < lower.Count(); ++k)
        ring.vertices.push_back(VertexBetween(lower.GetVertex(k), upper.GetVertex(k), false));
    shape.polygons.insert(shape.polygons.begin() + (r + 1), ring);
}

// Column k leaves every ring; the two walls that met there become one with
// the record of the first.
void RemoveColumn(PolygonalPortalShape& shape, int32_t k)
{
    const bool records = RecordsPerWall(shape);
    for (OnePolygon& ring : shape.polygons)
        ring.vertices.erase(ring.vertices.begin() + k);
    if (records)
        shape.wallTextures.erase(shape.wallTextures.begin() + k);
}

// Index sets name rings and columns by number; after a structural edit the
// numbers mean other parts, so the editor's sets start again.
void ForgetRingIndices(PolygonalPortalShape& shape)
{
    shape.currentPolygon = -1;
    shape.currentColumn = -1;
    shape.selectedVertex = -1;
    shape.selectedVertexPolygon = -1;
    shape.selectedPolygons.clear();
    shape.selectedColumns.clear();
    shape.pointPolygons.clear();
    shape.shownPolygons.clear();
}

void AfterStructuralEdit(PolygonalPortalShape& shape)
{
    ForgetRingIndices(shape);
    ReaverageSmoothVertices(shape);
}

void SetSmooth(PolygonalPortalShape& shape, int32_t r, int32_t k, bool smooth)
{
    const PolygonVertex& v = shape.polygons[static_cast<size_t>(r)].vertices[static_cast<size_t>(k)];
    if (smooth && v.smooth == SmoothCustom)
        return;
    shape.SetVertexSmooth(r, k, smooth);
}

} // namespace

bool RingsAreConsistent(const PolygonalPortalShape& shape)
{
    if (shape.polygons.empty())
        return false;
    const int32_t n = ColumnCount(shape);
    return std::all_of(shape.polygons.begin(), shape.polygons.end(),
                       [n](const OnePolygon& ring) { return ring.Count() == n; });
}

bool RingPartIsValid(const PolygonalPortalShape& shape, const RingPart& part)
{
    if (!RingsAreConsistent(shape))
        return false;
    const int32_t rings = RingCount(shape), columns = ColumnCount(shape);
    const bool ringOk = part.ring >= 0 && part.ring < rings;
    const bool vertexOk = part.vertex >= 0 && part.vertex < columns;
    switch (part.kind) {
    case RingPartRing: return ringOk;
    case RingPartRingSegment: return ringOk && part.ring + 1 < rings;
    case RingPartVertex: return ringOk && vertexOk;
    case RingPartColumn: return vertexOk;
    case RingPartColumnSegment: return vertexOk && columns >= 2;
    default: return false;
    }
}

bool RefineRingPart(PolygonalPortalShape& shape, const RingPart& part)
{
    if (!RingPartIsValid(shape, part))
        return false;
    const int32_t rings = RingCount(shape), columns = ColumnCount(shape);
    switch (part.kind) {
    case RingPartRing:
        // From the last edge down, so that the edges not yet split keep their numbers.
        for (int32_t k = columns - 1; k >= 0; --k)
            InsertColumnAfter(shape, k);
        break;
    case RingPartColumn:
        if (rings < 2)
            return false;
        for (int32_t r = rings - 2; r >= 0; --r)
            InsertRingAfter(shape, r);
        break;
    case RingPartRingSegment: InsertRingAfter(shape, part.ring); break;
    case RingPartColumnSegment: InsertColumnAfter(shape, part.vertex); break;
    case RingPartVertex:
        // After the vertex first: the vertex keeps its index for the second.
        InsertColumnAfter(shape, part.vertex);
        InsertColumnAfter(shape, part.vertex == 0 ? ColumnCount(shape) - 1 : part.vertex - 1);
        break;
    default: return false;
    }
    AfterStructuralEdit(shape);
    return true;
}

bool DeleteRingPart(PolygonalPortalShape& shape, const RingPart& part)
{
    if (!RingPartIsValid(shape, part))
        return false;
    const int32_t rings = RingCount(shape), columns = ColumnCount(shape);
    switch (part.kind) {
    case RingPartRing:
        if (rings < 3)
            return false;
        shape.polygons.erase(shape.polygons.begin() + part.ring);
        break;
    case RingPartRingSegment: {
        if (rings < 3)
            return false;
        const float height = RingSpacing(shape, part.ring);
        shape.polygons.erase(shape.polygons.begin() + (part.ring + 1));
        for (size_t r = static_cast<size_t>(part.ring) + 1; r < shape.polygons.size(); ++r)
            shape.polygons[r].SetHeights(height, 2);
        break;
    }
    case RingPartVertex:
    case RingPartColumn:
        if (columns < 4)
            return false;
        RemoveColumn(shape, part.vertex);
        break;
    case RingPartColumnSegment: {
        if (columns < 4)
            return false;
        // The merged column takes the place of the lower index, so that the
        // walls after it keep their records in order.
        const int32_t k = part.vertex;
        const int32_t next = (k + 1) % columns;
        const int32_t keep = std::min(k, next), drop = std::max(k, next);
        const bool records = RecordsPerWall(shape);
        for (OnePolygon& ring : shape.polygons) {
            const PolygonVertex merged = VertexBetween(ring.GetVertex(k), ring.GetVertex(next), true);
            ring.vertices[static_cast<size_t>(keep)] = merged;
            ring.vertices.erase(ring.vertices.begin() + drop);
        }
        if (records)
            shape.wallTextures.erase(shape.wallTextures.begin() + k);
        break;
    }
    default: return false;
    }
    AfterStructuralEdit(shape);
    return true;
}

bool AddRingSegment(PolygonalPortalShape& shape, bool top)
{
    if (shape.polygons.empty() || shape.polygons.front().vertices.empty() ||
        shape.polygons.back().vertices.empty())
        return false;
    const float bottomY = shape.polygons.front().vertices[0].position.y;
    float height = shape.polygons.back().vertices[0].position.y - bottomY;
    if (shape.polygons.size() == 1)
        height = std::max(shape.GetMaxWidth(), shape.GetMaxDepth());
    OnePolygon copy = top ? shape.polygons.back() : shape.polygons.front();
    copy.owner = &shape;
    if (top)
        shape.polygons.push_back(copy);
    else
        shape.polygons.insert(shape.polygons.begin(), copy);
    // Each ring moves as a whole, so that a ring that is not flat stays so.
    const size_t count = shape.polygons.size();
    const float step = height / static_cast<float>(count - 1);
    float y = bottomY;
    for (OnePolygon& ring : shape.polygons) {
        if (!ring.vertices.empty())
            ring.SetHeights(y - ring.vertices[0].position.y, 1);
        y += step;
    }
    AfterStructuralEdit(shape);
    return true;
}

bool SetRingPartSmooth(PolygonalPortalShape& shape, const RingPart& part, bool smooth)
{
    if (!RingPartIsValid(shape, part))
        return false;
    const int32_t rings = RingCount(shape), columns = ColumnCount(shape);
    auto ring = [&](int32_t r) {
        for (int32_t k = 0; k < columns; ++k)
            SetSmooth(shape, r, k, smooth);
    };
    auto column = [&](int32_t k) {
        for (int32_t r = 0; r < rings; ++r)
            SetSmooth(shape, r, k, smooth);
    };
    switch (part.kind) {
    case RingPartRing: ring(part.ring); break;
    case RingPartRingSegment:
        ring(part.ring);
        ring(part.ring + 1);
        break;
    case RingPartVertex: SetSmooth(shape, part.ring, part.vertex, smooth); break;
    case RingPartColumn: column(part.vertex); break;
    case RingPartColumnSegment:
        column(part.vertex);
        column((part.vertex + 1) % columns);
        break;
    default: return false;
    }
    return true;
}

void SetVertexCustom(PolygonalPortalShape& shape, int32_t ring, int32_t vertex, bool custom)
{
    if (ring < 0 || ring >= RingCount(shape) || vertex < 0 ||
        vertex >= shape.polygons[static_cast<size_t>(ring)].Count())
        return;
    PolygonVertex& v = shape.polygons[static_cast<size_t>(ring)].vertices[static_cast<size_t>(vertex)];
    // A sharp vertex has no handles worth keeping: it starts from the average.
    if (!custom || v.smooth == 0)
        shape.SetVertexSmooth(ring, vertex, true);
    if (custom)
        v.smooth = SmoothCustom;
}

void ReaverageSmoothVertices(PolygonalPortalShape& shape)
{
    for (int32_t r = 0; r < RingCount(shape); ++r)
        for (int32_t k = 0; k < shape.polygons[static_cast<size_t>(r)].Count(); ++k)
            if (shape.polygons[static_cast<size_t>(r)].vertices[static_cast<size_t>(k)].smooth == 1)
                shape.SetVertexSmooth(r, k, true);
}

float RingSpacing(const PolygonalPortalShape& shape, int32_t ring)
{
    if (ring < 0 || ring + 1 >= RingCount(shape))
        return 0.0f;
    const OnePolygon& lower = shape.polygons[static_cast<size_t>(ring)];
    const OnePolygon& upper = shape.polygons[static_cast<size_t>(ring + 1)];
    if (lower.vertices.empty() || upper.vertices.empty())
        return 0.0f;
    return upper.vertices[0].position.y - lower.vertices[0].position.y;
}

} // namespace tarvik
