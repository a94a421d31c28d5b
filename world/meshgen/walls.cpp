/*
 * Builds one side wall of a polygonal shape, working from coarse to fine: each pair of
 * neighbouring rings gives a strip, the strip is cut into bands, the bands into cells and the
 * cells into two triangles. Before that, the face's openings, their bounding box and the texture
 * frame are worked out once, and the later steps read them from the generator's fields. A triangle
 * near an opening is cut in its own flat frame, using the shared lists TheWallOpenings,
 * TheClipTrianglesA and TheClipTrianglesB. Those lists are refilled for each triangle, so its
 * pieces must be emitted before the next one starts.
 */
#include "world/meshgen/walls.h"

#include "core/math/plane.h"
#include "engine/scene/material_group.h"
#include "world/model/polygonal_shape.h"

#include <algorithm>
#include <utility>

namespace tarvik {

namespace {

// Tesselation counts come from files: held to the textures panel's range.
constexpr int32_t MaxTesselation = 100;

// Turns a tesselation setting into a number of cells: 0 gives 1, 4 gives 5 and 500 gives 101. A
// negative setting gives 0, on which the callers build nothing. Clamping before adding 1 keeps the
// largest int32_t from overflowing.
int32_t Steps(int32_t tesselation)
{
    return tesselation < 0 ? 0 : std::min(tesselation, MaxTesselation) + 1;
}

// The cross product of two edges is as long as the parallelogram they span, which is twice the
// triangle's area.
float TwiceArea(const Vec3& a, const Vec3& b, const Vec3& c)
{
    const Vec3 e1 = b - a, e2 = c - a;
    if (e1.Length() < 1e-8f || e2.Length() < 1e-8f)
        return 0.0f;
    return e1.Cross(e2).Length();
}

Vec2 LocalOf(const Vec3& p, const Matrix4& toLocal)
{
    const Vec3 q = TransformCoord(p, toLocal);
    return {q.x, q.y};
}

} // namespace

// Uses up faceIndex: it is back at -1 on return, so the caller has to set it again before each
// wall.
void MeshGeneratorWalls::Generate(PolygonalPortalShape& target, MaterialGroup& group, bool inside)
{
    shape = &target;
    BeginFaceGroup(group);
    interior = inside;
    if (target.polygons.empty() || target.polygons.front().Count() < 3) {
        faceIndex = -1;
        return;
    }
    flip = inside;
    // PrepareFace picks the inner or outer texture side from interior, so interior must be set
    // before this call.
    PrepareFace(target, faceIndex);
    BuildWallFace(faceIndex);
    faceIndex = -1;
    EndFaceGroup(group);
}

void MeshGeneratorWalls::PrepareFace(const PolygonalPortalShape& target, int32_t face)
{
    const INT_EXT_FACE_TEX_INFO* mapping =
        target.currentFaceTextures ? &target.currentFaceTextures->Select(interior) : nullptr;
    hasMapping = mapping != nullptr;
    if (mapping)
        mappingFrame = mapping->MappingFrame();
    // The range test comes first because it guards the index into wallTextures.
    hasOpenings = face >= 0 && face < static_cast<int32_t>(target.wallTextures.size()) &&
                  !target.wallTextures[static_cast<size_t>(face)].connections.empty();
    if (!hasOpenings)
        return;
    const Triangle plane = target.GetFacePlane(face);
    const Matrix4& world = target.GetWorldMatrix();
    // The corner is a point and goes through the full inverse. The edges are directions and go
    // through the inverse rotation alone, otherwise the shape's position would be added to them.
    faceCorner = TransformCoord(plane.corner, world.Inverse());
    const Matrix4 turnBack = world.RotationPart().Inverse();
    faceEdge1 = TransformCoord(plane.edge1, turnBack);
    faceEdge2 = TransformCoord(plane.edge2, turnBack);
    // The box round every opening: triangles clear of it go out whole.
    openingsLow = Vec3(1e30f, 1e30f, 1e30f);
    // The box starts inside out, so the first point replaces both limits.
    openingsHigh = Vec3(-1e30f, -1e30f, -1e30f);
    for (const LocalConnection& opening : target.wallTextures[static_cast<size_t>(face)].connections)
        for (const Vec2& p : opening.points) {
            // Opening points are fractions of the face edges: (0.5, 0) lies halfway along
            // faceEdge1.
            const Vec3 q = faceCorner + faceEdge1 * p.x + faceEdge2 * p.y;
            openingsLow = Vec3(std::min(openingsLow.x, q.x), std::min(openingsLow.y, q.y), std::min(openingsLow.z, q.z));
            openingsHigh =
                Vec3(std::max(openingsHigh.x, q.x), std::max(openingsHigh.y, q.y), std::max(openingsHigh.z, q.z));
        }
}

bool MeshGeneratorWalls::ClearOfOpenings(const Vec3* corners) const
{
    constexpr float margin = 1e-2f;
    const float low[3] = {openingsLow.x - margin, openingsLow.y - margin, openingsLow.z - margin};
    const float high[3] = {openingsHigh.x + margin, openingsHigh.y + margin, openingsHigh.z + margin};
    for (int axis = 0; axis < 3; ++axis) {
        const auto at = [axis](const Vec3& v) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
        const float a = at(corners[0]), b = at(corners[1]), c = at(corners[2]);
        // A gap on one axis is enough to keep two boxes apart. Overlap on all three axes proves
        // nothing about the triangle itself, which may still come out of the cutting whole.
        if (std::max({a, b, c}) < low[axis] || std::min({a, b, c}) > high[axis])
            return true;
    }
    return false;
}

void MeshGeneratorWalls::BuildWallFace(int32_t face)
{
    const auto& rings = shape->polygons;
    const int32_t n = Steps(shape->GetTesselationV());
    if (n <= 0)
        return;
    // Rings are taken in neighbouring pairs, so a shape with a single ring gets no wall.
    for (size_t i = 0; i + 1 < rings.size(); ++i) {
        const OnePolygon& bottom = rings[i];
        const OnePolygon& top = rings[i + 1];
        if (bottom.Count() == 0 || top.Count() == 0)
            continue;
        if (face < 0 || face >= bottom.Count())
            continue;
        Vec3 a = bottom.GetVertex(face).position;
        const Vec3 b = top.GetVertex(face).position;
        // For the last edge face + 1 equals Count(), so GetVertex is relied on to accept that
        // index.
        Vec3 c = bottom.GetVertex(face + 1).position;
        const Vec3 d = top.GetVertex(face + 1).position;
        // Only the lowest strip reaches further down, and by one unit more than bottomExtension:
        // an extension of 4 lowers its two bottom corners by 5. The stretched strip is then
        // divided evenly, so its bands grow taller too.
        if (i == 0) {
            a.y -= bottomExtension + 1.0f;
            c.y -= bottomExtension + 1.0f;
        }
        const float step = 1.0f / static_cast<float>(n);
        float t = 0.0f;
        for (int32_t k = 0; k < n; ++k) {
            const float t1 = t + step;
            const Vec3 left0 = a * (1.0f - t) + b * t, right0 = c * (1.0f - t) + d * t;
            const Vec3 left1 = a * (1.0f - t1) + b * t1, right1 = c * (1.0f - t1) + d * t1;
            BuildBandCells(left0, right0, left1, right1);
            // The next band starts from the very t1 this one ended on, so both compute identical
            // edge points and no crack opens between them.
            t = t1;
        }
    }
}

void MeshGeneratorWalls::BuildBandCells(const Vec3& bl, const Vec3& br, const Vec3& tl, const Vec3& tr)
{
    const int32_t m = Steps(shape->GetTesselationU());
    if (m <= 0)
        return;
    const float step = 1.0f / static_cast<float>(m);
    for (int32_t c = 0; c < m; ++c) {
        const float s0 = static_cast<float>(c) * step;
        // The last cell ends at exactly 1, so rounding in step cannot leave a gap at the wall's
        // right edge.
        const float s1 = c == m - 1 ? 1.0f : static_cast<float>(c + 1) * step;
        BuildQuad(bl * (1.0f - s0) + br * s0, bl * (1.0f - s1) + br * s1, tl * (1.0f - s0) + tr * s0,
                  tl * (1.0f - s1) + tr * s1);
    }
}

void MeshGeneratorWalls::BuildQuad(const Vec3& bl, const Vec3& br, const Vec3& tl, const Vec3& tr)
{
    // The normal is taken from the unflipped corner order and then negated, while the corner lists
    // below swap two corners. The two changes belong together: winding and normal must turn round
    // at the same time.
    Vec3 normal = Vec3::UnitNormalOfPoints(bl, br, tl);
    if (flip)
        normal = normal.Negated();
    // Both triangles share the diagonal from br to tl. Unflipped they are bl, br, tl and tl, br,
    // tr.
    const Vec3 first[3] = {bl, flip ? tl : br, flip ? br : tl};
    const Vec3 second[3] = {tl, flip ? tr : br, flip ? br : tr};
    for (const Vec3* corners : {first, second}) {
        if (!hasOpenings || ClearOfOpenings(corners)) {
            // Nothing to cut: the triangle goes out whole.
            PlanarTriangle whole;
            for (int k = 0; k < 3; ++k)
                whole.corner[k] = corners[k];
            TheClipTrianglesA.assign(1, whole);
            EmitTriangles(TheClipTrianglesA, normal);
            continue;
        }
        TriangleContext context;
        for (int k = 0; k < 3; ++k)
            context.world[k] = corners[k];
        Matrix4 toLocal, toWorld;
        // Prepare needs the world corners in place; the local corners are read from the context
        // after it.
        context.Prepare(toLocal, toWorld, false);
        PlanarTriangle triangle;
        for (int k = 0; k < 3; ++k) {
            triangle.corner[k] = context.world[k];
            triangle.local[k] = context.local[k];
        }
        // The frame belongs to this one triangle, so the openings have to be projected again for
        // each.
        CollectOpenings(*shape, faceIndex, TheWallOpenings, toLocal, toWorld);
        EmitTriangles(SubtractOpenings(triangle, toLocal, toWorld), normal);
    }
}

void MeshGeneratorWalls::CollectOpenings(const PolygonalPortalShape& target, int32_t face,
                                         std::vector<PlanarTriangle>& list, const Matrix4& frame,
                                         const Matrix4&) const
{
    list.clear();
    if (face < 0 || face >= static_cast<int32_t>(target.wallTextures.size()))
        return;
    const auto& openings = target.wallTextures[static_cast<size_t>(face)].connections;
    if (openings.empty())
        return;
    // These were set by PrepareFace, which must have run for the same face.
    const Vec3 corner = faceCorner, edge1 = faceEdge1, edge2 = faceEdge2;
    auto onFace = [&](const Vec2& p) { return corner + edge1 * p.x + edge2 * p.y; };
    for (const LocalConnection& opening : openings) {
        if (opening.points.size() < 4)
            continue;
        const Vec3 p[4] = {onFace(opening.points[0]), onFace(opening.points[1]), onFace(opening.points[2]),
                           onFace(opening.points[3])};
        // The quad is split along its diagonal from point 0 to point 2, which needs the points in
        // order round the outline.
        const int corners[2][3] = {{0, 1, 2}, {2, 3, 0}};
        for (const auto& tri : corners) {
            PlanarTriangle piece;
            for (int k = 0; k < 3; ++k) {
                piece.corner[k] = p[tri[k]];
                piece.local[k] = LocalOf(p[tri[k]], frame);
            }
            // Drops slivers of area 1 or less: a 2 by 1 rectangle gives two triangles with a
            // doubled area of 2, and neither is kept.
            if (TwiceArea(piece.corner[0], piece.corner[1], piece.corner[2]) > 2.0f)
                list.push_back(piece);
        }
    }
}

std::vector<PlanarTriangle>& SubtractOpenings(const PlanarTriangle& triangle, Matrix4& toLocal, Matrix4& toWorld)
{
    TheClipTrianglesA.clear();
    TheClipTrianglesB.clear();
    std::vector<PlanarTriangle>* current = &TheClipTrianglesA;
    std::vector<PlanarTriangle>* other = &TheClipTrianglesB;
    current->push_back(triangle);
    std::vector<TriangleContext> pieces;
    // Each opening cuts what the previous ones left over, with the two lists taking turns as input
    // and output. Without openings the triangle comes back unchanged.
    for (const PlanarTriangle& opening : TheWallOpenings) {
        // The subtraction wants the opening counter-clockwise in the frame.
        Triangle2 cut(opening.local[0], opening.local[1], opening.local[2]);
        const Vec2 e1 = cut.corner[1] - cut.corner[0], e2 = cut.corner[2] - cut.corner[0];
        // A negative cross product means clockwise: (0,0), (0,1), (1,0) gives -1, and swapping two
        // corners turns it round.
        if (e1.x * e2.y - e1.y * e2.x < 0.0f)
            std::swap(cut.corner[1], cut.corner[2]);
        for (const PlanarTriangle& p : *current) {
            TriangleContext context;
            context.worldToLocal = &toLocal;
            context.localToWorld = &toWorld;
            context.prepared = true;
            for (int k = 0; k < 3; ++k) {
                context.world[k] = p.corner[k];
                context.local[k] = p.local[k];
            }
            // pieces is reused without being cleared here, so SubtractTriangle is relied on to
            // replace its contents.
            context.SubtractTriangle(cut, pieces);
            for (const TriangleContext& piece : pieces) {
                PlanarTriangle out;
                for (int k = 0; k < 3; ++k) {
                    out.corner[k] = piece.world[k];
                    out.local[k] = piece.local[k];
                }
                other->push_back(out);
            }
        }
        // Emptied before the swap, because this list receives the next opening's output.
        current->clear();
        std::swap(current, other);
    }
    return *current;
}

// Texture coordinates come from each corner's position in the mapping frame, so pieces of a cut
// triangle continue the same picture without a seam. Without a mapping they stay at the Vec2
// default.
void MeshGeneratorWalls::EmitTriangles(const std::vector<PlanarTriangle>& pieces, const Vec3& normal) const
{
    const Vec3 unit = normal.Normalized();
    for (const PlanarTriangle& piece : pieces)
        for (const Vec3& corner : piece.corner)
            AddVertex(corner, unit, hasMapping ? INT_EXT_FACE_TEX_INFO::MapPointWith(mappingFrame, corner) : Vec2());
}

} // namespace tarvik
