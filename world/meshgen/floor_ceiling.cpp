/*
 * Builds horizontal faces from curved polygon rings, and vertical strips along uncovered level
 * edges. For a face, Generate sets the shape, side, flipU and levelHeight; Triangulate reads
 * these, samples the ring, moves it into a 2D plane frame, subtracts the openings, splits the rest
 * on a square grid and lifts the triangles back to 3D. The strips take a separate path:
 * FindExposedSegments finds the uncovered parts of a level's edges and BuildEdgeStrips turns each
 * into a quad. Both paths append to the shared vertex list inside a face group.
 */
#include "world/meshgen/floor_ceiling.h"

#include "core/math/plane_frame.h"
#include "world/meshgen/bilinear_form.h"
#include "world/meshgen/pipe_generator.h"
#include "world/meshgen/poly_skin.h"
#include "world/meshgen/stairway.h"
#include "world/meshgen/walls.h"
#include "world/model/polygonal_shape.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace tarvik {

namespace {

// Marks "no fixed height": it equals the initial levelHeight, and Triangulate then leaves the
// computed y alone.
constexpr float KeepHeight = 3.402823466e38f;

// Tesselation counts come from files: held to the textures panel's range, so
// that a damaged count cannot ask for billions of samples or grid cells.
constexpr int32_t MaxTesselation = 100;

// Turns a tesselation count into a number of parts, at least 1 and so fit to divide by: 0 gives 1,
// -5 gives 1, 250 gives 101.
int32_t Steps(int32_t tesselation)
{
    return std::clamp(tesselation, 0, MaxTesselation) + 1;
}

} // namespace

// Each edge contributes its start and the inner points but not its end, which is the next edge's
// start, so no corner is doubled. Four edges with a U count of 2 give k = 3 and 12 points, at t of
// about 0, 1/3 and 2/3 on each edge.
void MeshGeneratorFloorCeiling::SampleOutline(const OnePolygon& polygon, std::vector<Vec3>& points) const
{
    points.clear();
    const int32_t k = Steps(shape ? shape->GetTesselationU() : 0);
    const float step = 1.0f / static_cast<float>(k);
    const int32_t n = polygon.Count();
    for (int32_t i = 0; i < n; ++i) {
        Vec3 control[4];
        MakeBezierSegment(polygon.GetVertex(i), polygon.GetVertex(i + 1), true, control);
        float t = 0.0f;
        for (int32_t j = 0; j < k; ++j) {
            points.push_back(BezierPoint(control, 3, t));
            t += step;
        }
    }
}

// Maps a single point, building on the textures of the current side; Triangulate makes the mapping
// frame once instead and does not call this.
Vec2 MeshGeneratorFloorCeiling::ComputeTexCoord(const Vec3& position) const
{
    if (!shape || !shape->currentFaceTextures)
        return Vec2();
    return shape->currentFaceTextures->Select(interior).MapPoint(position);
}

namespace {

// The quadrilateral of two triangles that share an edge, when it is convex.
bool JoinIntoConvexQuad(const ClosedPolygon& t, const ClosedPolygon& u, ClosedPolygon& quad)
{
    if (t.points.size() != 3 || u.points.size() != 3)
        return false;
    // The corner of u that t lacks, and the edge of t whose ends u shares.
    int extra = -1, shared = 0;
    for (int k = 0; k < 3; ++k) {
        // Corners are matched by value, so the two triangles must carry equal coordinates for
        // their common edge.
        const bool inT = std::find(t.points.begin(), t.points.end(), u.points[k]) != t.points.end();
        shared += inT ? 1 : 0;
        if (!inT)
            extra = k;
    }
    // Two triangles with the same three corners share 3 and are refused here, as are those that
    // share one or none.
    if (shared != 2 || extra < 0)
        return false;
    const Vec2& apex = u.points[static_cast<size_t>(extra)];
    for (size_t k = 0; k < 3; ++k) {
        const Vec2& a = t.points[k];
        const Vec2& b = t.points[(k + 1) % 3];
        const bool edgeShared = std::find(u.points.begin(), u.points.end(), a) != u.points.end() &&
                                std::find(u.points.begin(), u.points.end(), b) != u.points.end();
        if (!edgeShared)
            continue;
        // The corner of u goes between the ends of the shared edge. For t = (0,0), (1,0), (1,1)
        // and u = (0,0), (1,1), (0,1), the shared edge runs from (1,1) to (0,0) and the quad is
        // (1,1), (0,1), (0,0), (1,0).
        quad.points = {a, apex, b, t.points[(k + 2) % 3]};
        quad.MakeCounterClockwise();
        // Strictly convex: every turn goes the same way.
        for (size_t i = 0; i < 4; ++i) {
            const Vec2& p = quad.points[i];
            const Vec2& q = quad.points[(i + 1) % 4];
            const Vec2& r = quad.points[(i + 2) % 4];
            const Vec2 e1 = q - p, e2 = r - q;
            // Scaling by both lengths makes this a test of the turn's sine, independent of the
            // opening's size. Straight corners and zero-length edges fail it too, and the caller
            // then keeps the triangles separate.
            if (e1.x * e2.y - e1.y * e2.x <= 1e-6f * (e1.Length() * e2.Length()))
                return false;
        }
        return true;
    }
    return false;
}

} // namespace

// Starts with the whole outline as one piece and replaces the list after each cut by what that cut
// leaves, so a later cut works on the remains of the earlier ones. Cuts that cover the outline
// leave no pieces.
void MeshGeneratorFloorCeiling::CutPieces(const ClosedPolygon& outline, const Matrix4& frame,
                                          std::deque<ClosedPolygon>& pieces) const
{
    pieces.assign(1, outline);
    std::vector<ClosedPolygon> cuts;
    for (const PlanarTriangle& cut : cutTriangles) {
        ClosedPolygon t2;
        for (const Vec3& corner : cut.corner) {
            // The cut must be in the same frame as the outline; dropping z projects an opening
            // that lies off the plane onto it.
            const Vec3 q = TransformCoord(corner, frame);
            t2.points.push_back({q.x, q.y});
        }
        t2.MakeCounterClockwise();
        cuts.push_back(std::move(t2));
    }
    // An opening's two triangles go out as one convex quadrilateral: each cut
    // slices every piece it meets, so fewer cuts slice less.
    std::vector<ClosedPolygon> joined;
    for (size_t i = 0; i < cuts.size(); ++i) {
        ClosedPolygon quad;
        // Only neighbours in the list are tried, so the two triangles of an opening must be
        // registered one after the other. A successful join skips the second one.
        if (i + 1 < cuts.size() && JoinIntoConvexQuad(cuts[i], cuts[i + 1], quad)) {
            joined.push_back(std::move(quad));
            ++i;
        } else {
            joined.push_back(std::move(cuts[i]));
        }
    }
    for (const ClosedPolygon& t2 : joined) {
        float tMinX, tMaxX, tMinY, tMaxY;
        t2.GetBounds(&tMinX, &tMaxX, &tMinY, &tMaxY);
        std::deque<ClosedPolygon> next;
        for (ClosedPolygon& piece : pieces) {
            // A piece clear of the cut's bounds lies outside it whole:
            // it comes through as it is, and only the others are cut.
            float pMinX, pMaxX, pMinY, pMaxY;
            piece.GetBounds(&pMinX, &pMaxX, &pMinY, &pMaxY);
            // The comparisons are strict: a piece whose bounds merely touch the cut's still goes
            // through the subtraction.
            if (pMaxX < tMinX || pMinX > tMaxX || pMaxY < tMinY || pMinY > tMaxY)
                next.push_back(std::move(piece));
            else
                piece.SubtractConvex(t2, next);
        }
        pieces = std::move(next);
    }
}

void MeshGeneratorFloorCeiling::Triangulate(const OnePolygon& polygon, bool flip)
{
    std::vector<Vec3> points;
    SampleOutline(polygon, points);
    if (points.size() < 3)
        return;
    const Matrix4 m = PlaneFrameOfPoints(points);
    const Matrix4 minv = m.Inverse();
    ClosedPolygon outline;
    for (const Vec3& p : points) {
        const Vec3 q = TransformCoord(p, m);
        outline.points.push_back({q.x, q.y});
    }
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    outline.GetBounds(&minX, &maxX, &minY, &maxY);
    // The grid is square and sized by the longer side, with a margin of 2% at each end. A 10 by 5
    // outline starting at 0 with 5 cells gets a cell of 2.08, and the grid runs from -0.2 to 10.2
    // along the longer side.
    const float extent = std::max(maxX - minX, maxY - minY);
    const float margin = 0.02f * extent;
    const float originX = minX - margin;
    const float originY = minY - margin;
    const int32_t cells = Steps(shape ? shape->GetTesselationTB() : 0);
    const float cell = 1.04f * extent / static_cast<float>(cells);
    // Below 1e-8 the face is degenerate; a cell that is not finite (points at
    // infinity or not numbers) gives no face either.
    if (!(cell >= 1e-8f) || !std::isfinite(cell) || !std::isfinite(originX) || !std::isfinite(originY))
        return;
    std::vector<Vec3> cuts;
    if (reuse) {
        cuts.reserve(3 * cutTriangles.size());
        for (const PlanarTriangle& cut : cutTriangles)
            cuts.insert(cuts.end(), std::begin(cut.corner), std::end(cut.corner));
    }
    // The frame, grid origin and cell size all follow from the points and the cell count, so
    // comparing points, cuts and cells is enough. Side, height and texture are applied further
    // down and may differ between two faces that share triangles.
    if (!reuse || cells != last.cells || points != last.points || cuts != last.cuts) {
        last.points = reuse ? points : std::vector<Vec3>();
        last.cuts = std::move(cuts);
        // Steps returns at least 1, so -1 matches no face.
        last.cells = reuse ? cells : -1;
        last.triangles.clear();
        std::deque<ClosedPolygon> pieces;
        CutPieces(outline, m, pieces);
        for (const ClosedPolygon& piece : pieces)
            piece.TriangulateOnGrid(originX, originY, cell, last.triangles);
    }
    const std::deque<Triangle2>& triangles = last.triangles;
    const Vec3 normal = flip ? Vec3(0.0f, -1.0f, 0.0f) : Vec3(0.0f, 1.0f, 0.0f);
    // The texture frame is the same for the whole face: made once.
    const bool mapped = shape && shape->currentFaceTextures;
    const Matrix4 texture = mapped ? shape->currentFaceTextures->Select(interior).MappingFrame() : Matrix4();
    TheMeshVertices.reserve(TheMeshVertices.size() + 3 * triangles.size());
    for (const Triangle2& tri : triangles)
        for (int i = 0; i < 3; ++i) {
            // A flipped face takes the corners as 2, 1, 0, which reverses the winding to go with
            // the downward normal.
            const Vec2& c = tri.corner[flip ? 2 - i : i];
            // The outline's plane is taken at z = 1 in the frame, so the inverse needs that z to
            // bring the point back.
            Vec3 position = TransformCoord(Vec3(c.x, c.y, 1.0f), minv);
            Vec2 uv = mapped ? INT_EXT_FACE_TEX_INFO::MapPointWith(texture, position) : Vec2();
            if (flipU)
                uv.x = 1.0f - uv.x;
            // Set last, because the texture coordinate is mapped from the position before its
            // height is replaced.
            if (levelHeight != KeepHeight)
                position.y = levelHeight;
            AddVertex(position, normal, uv);
        }
}

// The interior side faces down and the exterior up, with u mirrored on the exterior. The group is
// opened before the check, so a shape without a usable ring leaves it with a count of 0 rather
// than an old range.
void MeshGeneratorCeiling::Generate(PolygonalPortalShape& target, MaterialGroup& group, bool inside)
{
    shape = &target;
    BeginFaceGroup(group);
    interior = inside;
    flipU = !inside;
    if (target.polygons.empty() || target.polygons.front().Count() < 3)
        return;
    levelHeight = target.GetCeilingPoint(true).y;
    Triangulate(target.polygons.back(), inside);
    EndFaceGroup(group);
}

// Mirrors the ceiling: here the interior side faces up and the exterior down. In both generators u
// is mirrored exactly on the side that faces up.
void MeshGeneratorFloor::Generate(PolygonalPortalShape& target, MaterialGroup& group, bool inside)
{
    shape = &target;
    BeginFaceGroup(group);
    interior = inside;
    flipU = inside;
    if (target.polygons.empty() || target.polygons.front().Count() < 3)
        return;
    levelHeight = target.GetFloorPoint(true).y;
    Triangulate(target.polygons.front(), !inside);
    EndFaceGroup(group);
}

void MeshGeneratorFloor::BuildEdgeStrips(const std::vector<LevelOutline>& levels, float thickness,
                                         MaterialGroup& group)
{
    BeginFaceGroup(group);
    std::vector<std::pair<Vec2, Vec2>> segments;
    for (const LevelOutline& level : levels) {
        FindExposedSegments(level, levels, segments);
        for (const auto& [a, b] : segments) {
            const Vec3 A(a.x, level.height, a.y), B(b.x, level.height, b.y);
            const Vec3 A2(A.x, A.y - thickness, A.z), B2(B.x, B.y - thickness, B.z);
            // The strip faces to the right of the edge: outward for a counter-clockwise outline.
            const Vec2 d = (b - a).Normalized();
            // For an edge along +x, d is (1, 0) and the normal is (0, 0, -1).
            const Vec3 normal(d.y, 0.0f, -d.x);
            for (const Vec3* p : {&A, &B, &A2, &B, &B2, &A2})
                AddVertex(*p, normal, Vec2());
        }
    }
    EndFaceGroup(group);
}

// Each edge keeps its state at the start and the parameters t where it changes between exposed and
// covered. The other levels are merged in one at a time, and the stretches that stay exposed are
// written to out, which is cleared first. Height plays no part: any other outline covers, above or
// below.
void MeshGeneratorFloor::FindExposedSegments(const LevelOutline& level, const std::vector<LevelOutline>& levels,
                                             std::vector<std::pair<Vec2, Vec2>>& out) const
{
    out.clear();
    const size_t m = level.outline.Count();
    if (m <= 2)
        return;
    struct Edge {
        Vec2 start, end;
        std::set<float> splits;
        int coveredAtStart = 0;
    };
    std::vector<Edge> edges;
    for (size_t i = 0; i < m; ++i)
        edges.push_back({level.outline.points[i], level.outline.points[(i + 1) % m], {}, 0});
    for (const LevelOutline& other : levels) {
        // The level is recognised by address, so it must be an element of levels itself; a copy
        // would be tested against its own outline.
        if (&other == &level)
            continue;
        const size_t count = other.outline.Count();
        for (Edge& e : edges) {
            const std::set<float> old = e.splits;
            // p follows the coverage by the levels merged so far and q the coverage by this one;
            // both begin with the state at the edge's start.
            int p = e.coveredAtStart;
            int q = other.outline.Contains(e.start) ? 1 : 0;
            std::set<float> crossings;
            for (size_t j = 0; j < count; ++j) {
                float t = 0.0f, s = 0.0f;
                if (SegmentIntersect2D(e.start, e.end, other.outline.points[j], other.outline.points[(j + 1) % count],
                                       &t, &s))
                    crossings.insert(t);
            }
            e.coveredAtStart = (p == 1 || q == 1) ? 1 : 0;
            e.splits.clear();
            auto a = crossings.begin();
            auto b = old.begin();
            // Walks both sorted lists together and keeps a split only where the other state is
            // uncovered, since elsewhere the union does not change. With old splits 0.2 and 0.6,
            // crossings 0.4 and 0.8 and both states starting at 0, the result is 0.2 and 0.8.
            while (a != crossings.end() || b != old.end()) {
                if (b == old.end() || (a != crossings.end() && *a <= *b)) {
                    q ^= 1;
                    if (p == 0)
                        e.splits.insert(*a);
                    ++a;
                } else {
                    p ^= 1;
                    if (q == 0)
                        e.splits.insert(*b);
                    ++b;
                }
            }
        }
    }
    for (const Edge& e : edges) {
        Vec2 prev = e.start;
        int c = e.coveredAtStart;
        // A change to covered closes the stretch begun at prev; a change to exposed begins a new
        // one. Splits 0.2 and 0.8 on an edge exposed at its start give the stretches 0 to 0.2 and
        // 0.8 to 1.
        for (float t : e.splits) {
            const Vec2 point = e.start * (1.0f - t) + e.end * t;
            c ^= 1;
            if (c == 1)
                out.emplace_back(prev, point);
            else
                prev = point;
        }
        if (c == 0)
            out.emplace_back(prev, e.end);
    }
}

// Deleting a generator that was never made does nothing. A later GetInstance makes a new object
// with default members, so pointers obtained before this call must not be used again.
void DestroyMeshGenerators()
{
    MeshGeneratorFloor::DestroyInstance();
    MeshGeneratorCeiling::DestroyInstance();
    MeshGeneratorWalls::DestroyInstance();
    MeshGeneratorPolySkin::DestroyInstance();
    MeshGeneratorStairway::DestroyInstance();
    MeshGeneratorBilinearForm::DestroyInstance();
    MeshGeneratorPipe::DestroyInstance();
}

} // namespace tarvik
