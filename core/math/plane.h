#pragma once
// Planes and the clipping of segments against them, intersections of lines
// with planes, triangles and other lines, 2D lines with side tests, 2D
// triangles, and the splitting of a planar polygon by a line (openings cut
// into faces). Thresholds are GeomEpsilon unless stated.
#include "core/math/matrix.h"

#include <span>
#include <vector>

namespace tarvik {

// A plane basis: a corner and two edge directions.
struct Triangle {
    Vec3 corner;
    Vec3 edge1;
    Vec3 edge2;

    // Needs at least 3 points, else nothing changes. Edge 1 points to the point
    // farthest from points[0]; edge 2 to the one most nearly square to edge 1
    // ((0, 0, 0) when all points are collinear with the corner).
    void FromPoints(std::span<const Vec3> points);
};

// Points p with dot(normal, p) = d; the signed distance is positive in front.
struct Plane {
    Vec3 normal;
    float d = 0.0f;

    static Plane FromTriangle(const Triangle& t);
    static Plane FromPointNormal(const Vec3& point, const Vec3& normal);
    float SignedDistance(const Vec3& p) const { return normal.Dot(p) - d; }
    bool IsOnOrInFront(const Vec3& p) const { return normal.Dot(p) >= d; }
    // Narrows [tEnter, tLeave] to the part of p0 + t (p1 - p0) behind the plane;
    // false when the segment lies wholly in front.
    bool ClipSegment(const Vec3& p0, const Vec3& p1, float& tEnter, float& tLeave) const;
};

// The line through p0 and p1 (any t) meets the plane; false when parallel.
bool IntersectSegmentPlane(const Plane& plane, const Vec3& p0, const Vec3& p1, Vec3& out);
// Rows 0 to 2 of m are three planes (normal, d); false when their normals are dependent.
bool IntersectThreePlanes(const Matrix4& m, Vec3& out);
// The line through s0 and s1 meets the triangle p0, p1, p2; t is the parameter
// of the point along the line (not limited to [0, 1]).
bool IntersectLineTriangle(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& s0, const Vec3& s1,
                           Vec3* point, float* t);

struct Segment3 {
    Vec3 p0;
    Vec3 p1;

    Segment3() = default;
    Segment3(const Vec3& a, const Vec3& b) : p0(a), p1(b) {}
    // The point where the chosen coordinate equals value (t above 1 accepted).
    bool PointAtX(float value, Vec3& out, bool forwardOnly) const;
    bool PointAtY(float value, Vec3& out, bool forwardOnly) const;
    bool PointAtZ(float value, Vec3& out, bool forwardOnly) const;
    void Transform(const Matrix4& m);
};

// Squared distance from p to the line origin + t direction (or, with
// endpointsOnly, to the nearer of its two ends); -1 for a zero direction.
float PointLineDistanceSquared(const Vec3& p, const Vec3& origin, const Vec3& direction, float* t,
                               bool endpointsOnly);

// The directed line from a to b. Side values scale with its length.
struct Line2 {
    Vec2 a;
    Vec2 b;

    Line2() = default;
    Line2(const Vec2& a, const Vec2& b) : a(a), b(b) {}
    Vec2 LeftNormal() const { return {-(b - a).y, (b - a).x}; }
    // Positive to the left.
    float SideValue(const Vec2& p) const { return LeftNormal().Dot(p - a); }
    bool IsLeftOf(const Vec2& p, float tolerance) const { return SideValue(p) >= -tolerance; }
    bool IsRightOf(const Vec2& p, float tolerance) const { return SideValue(p) <= tolerance; }
    void OffsetLeft(float distance);
    void OffsetRight(float distance) { OffsetLeft(-distance); }
    bool Intersect(const Line2& other, Vec2* point, float* t, float* s) const;
    float AngleTo(const Line2& other) const;
    float SignedAngleTo(const Line2& other) const;
};

// The lines p0 + t (p1 - p0) and q0 + s (q1 - q0). Parallel lines give false
// with t = s = -1. Every output may be null.
bool LineIntersect2D(const Vec2& p0, const Vec2& p1, const Vec2& q0, const Vec2& q1, float* t, float* s,
                     Vec2* pointOnP, Vec2* pointOnQ);
// True only when both parameters lie in [0, 1] (ends included).
bool SegmentIntersect2D(const Vec2& p0, const Vec2& p1, const Vec2& q0, const Vec2& q1, float* t, float* s);
// The angle at p1 between p0 - p1 and p2 - p1.
float AngleAt(const Vec2& p0, const Vec2& p1, const Vec2& p2);
// Along a counter-clockwise polygon: the interior angle at p1.
float SignedAngleAt(const Vec2& p0, const Vec2& p1, const Vec2& p2);
// The point at polar (angle, distance) in the frame at a with x along b - a.
Vec2 PointAtPolarInSegmentFrame(const Vec2& a, const Vec2& b, float angle, float distance);

struct Triangle2 {
    Vec2 corner[3];

    Triangle2() = default;
    Triangle2(const Vec2& c0, const Vec2& c1, const Vec2& c2) : corner{c0, c1, c2} {}
    void Assign(const Triangle2& t) { *this = t; }
    // Barycentric test; a degenerate triangle contains nothing.
    bool Contains(const Vec2& p, float tolerance) const;
    bool operator==(const Triangle2&) const = default;
};

// A point on an edge is inside a counter-clockwise triangle and outside a clockwise one.
bool PointInTriangle2D(const Vec2 (&corners)[3], const Vec2& p);

// A 3D triangle prepared for work in its own plane. The two matrices belong to
// the caller and must outlive the context.
struct TriangleContext {
    Matrix4* worldToLocal = nullptr;
    Matrix4* localToWorld = nullptr;
    Vec2 local[3];
    bool prepared = false;
    Vec3 world[3];

    void Clear() { *this = TriangleContext(); }
    void Assign(const TriangleContext& o) { *this = o; }
    // With useGivenMatrices the 2D corners come from worldToLocal (and the
    // corners are reordered counter-clockwise); without it both matrices are
    // written from the triangle itself and the corners become (0,0), (1,0), (0,1).
    void Prepare(Matrix4& worldToLocal, Matrix4& localToWorld, bool useGivenMatrices);
    bool IsCounterClockwise() const;
    bool IntersectLine(const Vec3& s0, const Vec3& s1, float* t, Vec3* point) const;
    float DoubleArea() const;
    // Appends the fan (0, i - 1, i) of a convex polygon, dropping triangles of
    // less than half a square unit.
    void FanTriangulate(std::span<const Vec2> points2D, std::span<const Vec3> points3D,
                        std::vector<TriangleContext>& output) const;
    // The parts of this triangle outside other (given in this context's 2D
    // frame, counter-clockwise). output is replaced.
    void SubtractTriangle(const Triangle2& other, std::vector<TriangleContext>& output) const;
};

// One part of a polygon split by a line: 2D points with their world points.
struct PolygonPart {
    std::vector<Vec2> points2D;
    std::vector<Vec3> points3D;
    size_t Count() const { return points2D.size(); }
    void Clear() { points2D.clear(); points3D.clear(); }
};

// Splits a convex polygon, given in the context's 2D frame with its world
// points, into the part left of the line (points on it count as left) and the
// part right of it. Both parts are replaced.
void SplitPolygonByLine(const TriangleContext& context, const Line2& line, std::span<const Vec2> points2D,
                        std::span<const Vec3> points3D, PolygonPart& left, PolygonPart& right);

} // namespace tarvik
