/*
 * Solves small linear systems for planes, lines and triangles, and builds polygon cutting on top
 * of them. Line and triangle hits go through IntersectThreePlanes, 2D crossings through
 * LineIntersect2D, and the side tests of Line2 decide what lies left or right. To cut one triangle
 * out of another, SubtractTriangle calls SplitPolygonByLine once per edge and turns the outer
 * parts into triangles with FanTriangulate. Prepare should come before such cuts: it pairs the 2D
 * corners with the world corners and stores the matrix that lifts new cut points into the world.
 */
#include "core/math/plane.h"

#include <algorithm>

namespace tarvik {

void Triangle::FromPoints(std::span<const Vec3> points)
{
    if (points.size() < 3)
        return;
    corner = points[0];
    size_t far = 1;
    // Starting below zero lets points[1] win even when it coincides with the corner.
    float farDistance = -1.0f;
    for (size_t i = 1; i < points.size(); ++i) {
        const float distance = points[i].Distance(corner);
        if (distance > farDistance) {
            farDistance = distance;
            far = i;
        }
    }
    edge1 = (points[far] - corner).Normalized();
    size_t square = 0;
    // The smallest absolute cosine marks the direction nearest to square. With the corner at the
    // origin and points (4, 0, 0), (1, 1, 0), (0, 2, 0), edge 1 is (1, 0, 0), the cosines are 1,
    // 0.71 and 0, and edge 2 becomes (0, 1, 0).
    float best = 1.0f;
    for (size_t i = 1; i < points.size(); ++i) {
        const float value = std::fabs(edge1.Dot((points[i] - corner).Normalized()));
        if (value < best) {
            best = value;
            square = i;
        }
    }
    edge2 = (points[square] - corner).Normalized();
}

Plane Plane::FromTriangle(const Triangle& t)
{
    // The order of the edges fixes which side is in front; swapping them flips the normal.
    return FromPointNormal(t.corner, t.edge1.Cross(t.edge2));
}

Plane Plane::FromPointNormal(const Vec3& point, const Vec3& normal)
{
    Plane p;
    // d is taken from the unit normal, so SignedDistance yields true lengths. Point (0, 0, 5) with
    // normal (0, 0, 2) gives normal (0, 0, 1) and d = 5.
    p.normal = normal.Normalized();
    p.d = p.normal.Dot(point);
    return p;
}

bool Plane::ClipSegment(const Vec3& p0, const Vec3& p1, float& tEnter, float& tLeave) const
{
    const float a = SignedDistance(p0);
    const float b = SignedDistance(p1);
    if (a > 0.0f && b > 0.0f)
        return false;
    if (a < 0.0f && b < 0.0f)
        return true;
    const float g = normal.Dot(p1 - p0);
    if (std::fabs(g) < GeomEpsilon)
        return true;
    // The parameter where the segment meets the plane. For the plane z = 0 facing up and a segment
    // from z = -1 to z = 3, l = 1 / 4, and a range of [0, 1] shrinks to [0, 0.25]. The limits are
    // only ever tightened, so a caller can carry one range through several planes; it has to
    // compare the two limits itself afterwards.
    const float l = (d - normal.Dot(p0)) / g;
    if (a <= 0.0f)
        tLeave = std::min(tLeave, l);
    else
        tEnter = std::max(tEnter, l);
    return true;
}

bool IntersectSegmentPlane(const Plane& plane, const Vec3& p0, const Vec3& p1, Vec3& out)
{
    const float g = plane.normal.Dot(p1 - p0);
    if (std::fabs(g) < GeomEpsilon)
        return false;
    // t is not limited, so the hit may lie beyond either point.
    const float t = (plane.d - plane.normal.Dot(p0)) / g;
    out = p0 * (1.0f - t) + p1 * t;
    return true;
}

namespace {

float Det3Rows(const Vec3& a, const Vec3& b, const Vec3& c)
{
    // The scalar triple product, equal to the determinant of the matrix with rows a, b, c.
    return a.Dot(b.Cross(c));
}

} // namespace

bool IntersectThreePlanes(const Matrix4& m, Vec3& out)
{
    const Vec3 n0 = {m.m[0][0], m.m[0][1], m.m[0][2]};
    const Vec3 n1 = {m.m[1][0], m.m[1][1], m.m[1][2]};
    const Vec3 n2 = {m.m[2][0], m.m[2][1], m.m[2][2]};
    const float d0 = m.m[0][3], d1 = m.m[1][3], d2 = m.m[2][3];
    const float det = Det3Rows(n0, n1, n2);
    // The negated comparison also turns away a NaN determinant. The normals need not have unit
    // length, so their size counts towards the threshold.
    if (!(std::fabs(det) >= GeomEpsilon))
        return false;
    // Cramer's rule: each unknown is the determinant with its column replaced by the d values,
    // divided by det. The planes x = 2, y = 3, z = 4 have det 1 and give (2, 3, 4).
    const float x = Det3Rows({d0, n0.y, n0.z}, {d1, n1.y, n1.z}, {d2, n2.y, n2.z});
    const float y = Det3Rows({n0.x, d0, n0.z}, {n1.x, d1, n1.z}, {n2.x, d2, n2.z});
    const float z = Det3Rows({n0.x, n0.y, d0}, {n1.x, n1.y, d1}, {n2.x, n2.y, d2});
    out = {x / det, y / det, z / det};
    return true;
}

bool IntersectLineTriangle(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& s0, const Vec3& s1,
                           Vec3* point, float* t)
{
    // Setting p2 + u a + v b equal to s0 + t (s1 - s0) and moving the t term to the left gives u a
    // + v b + t c = r, three equations that IntersectThreePlanes can solve as planes. A line
    // parallel to the triangle or a triangle without area makes the determinant vanish and returns
    // false.
    const Vec3 a = p0 - p2, b = p1 - p2, c = s0 - s1, r = s0 - p2;
    Matrix4 system(false);
    const Vec3 columns[4] = {a, b, c, r};
    // Row 3 is left unset because the solver reads rows 0 to 2 alone.
    for (int k = 0; k < 4; ++k) {
        system.m[0][k] = columns[k].x;
        system.m[1][k] = columns[k].y;
        system.m[2][k] = columns[k].z;
    }
    Vec3 uvt;
    if (!IntersectThreePlanes(system, uvt))
        return false;
    const float u = uvt.x, v = uvt.y;
    // u, v and 1 - u - v are the weights of p0, p1 and p2; edges and corners count as hits.
    if (u < 0.0f || v < 0.0f || u + v > 1.0f)
        return false;
    if (point)
        *point = p0 * u + p1 * v + p2 * (1.0f - u - v);
    if (t)
        *t = uvt.z;
    return true;
}

namespace {

// a and b are the chosen coordinate at p0 and p1. For a = 2 and b = 4, value 6 gives t = 2 and is
// accepted, while value 0 gives t = -1 and is refused when forwardOnly is set.
bool PointAtCoordinate(const Segment3& s, float a, float b, float value, Vec3& out, bool forwardOnly)
{
    if (std::fabs(b - a) < GeomEpsilon)
        return false;
    const float t = (value - a) / (b - a);
    if (t < 0.0f && forwardOnly)
        return false;
    out = s.p0 * (1.0f - t) + s.p1 * t;
    return true;
}

} // namespace

bool Segment3::PointAtX(float value, Vec3& out, bool forwardOnly) const
{
    return PointAtCoordinate(*this, p0.x, p1.x, value, out, forwardOnly);
}

bool Segment3::PointAtY(float value, Vec3& out, bool forwardOnly) const
{
    return PointAtCoordinate(*this, p0.y, p1.y, value, out, forwardOnly);
}

bool Segment3::PointAtZ(float value, Vec3& out, bool forwardOnly) const
{
    return PointAtCoordinate(*this, p0.z, p1.z, value, out, forwardOnly);
}

void Segment3::Transform(const Matrix4& m)
{
    TransformCoordInPlace(p0, m);
    TransformCoordInPlace(p1, m);
}

float PointLineDistanceSquared(const Vec3& p, const Vec3& origin, const Vec3& direction, float* t,
                               bool endpointsOnly)
{
    const float dd = direction.Dot(direction);
    // A squared distance cannot be negative, so -1 is free to signal failure; t is not written in
    // that case.
    if (std::fabs(dd) < GeomEpsilon)
        return -1.0f;
    if (!endpointsOnly) {
        const float k = (p - origin).Dot(direction) / dd;
        if (t)
            *t = k;
        return (p - (origin + direction * k)).LengthSquared();
    }
    const float toStart = (p - origin).LengthSquared();
    const float toEnd = (p - (origin + direction)).LengthSquared();
    // The foot of the perpendicular is ignored in this mode, and a tie goes to the far end with t
    // = 1.
    if (toStart < toEnd) {
        if (t)
            *t = 0.0f;
        return toStart;
    }
    if (t)
        *t = 1.0f;
    return toEnd;
}

void Line2::OffsetLeft(float distance)
{
    // Normalizing makes distance a real length whatever the length of the line. The normal is held
    // in n because moving a first would change it.
    const Vec2 n = LeftNormal().Normalized() * distance;
    a += n;
    b += n;
}

bool Line2::Intersect(const Line2& other, Vec2* point, float* t, float* s) const
{
    return LineIntersect2D(a, b, other.a, other.b, t, s, point, nullptr);
}

float Line2::AngleTo(const Line2& other) const
{
    return (b - a).Normalized().AngleTo((other.b - other.a).Normalized());
}

float Line2::SignedAngleTo(const Line2& other) const
{
    return (b - a).Normalized().SignedAngleTo((other.b - other.a).Normalized());
}

bool LineIntersect2D(const Vec2& p0, const Vec2& p1, const Vec2& q0, const Vec2& q1, float* t, float* s,
                     Vec2* pointOnP, Vec2* pointOnQ)
{
    const Vec2 dp = p1 - p0;
    // q runs backwards here so that both unknowns stand on the same side: t dp + s dq = r. For p
    // from (0, 0) to (4, 0) and q from (1, -1) to (1, 3), det = -16 and t = s = 0.25, which is the
    // point (1, 0).
    const Vec2 dq = q0 - q1;
    const Vec2 r = q0 - p0;
    const float det = dp.x * dq.y - dp.y * dq.x;
    if (det > -GeomEpsilon && det < GeomEpsilon) {
        if (t)
            *t = -1.0f;
        if (s)
            *s = -1.0f;
        return false;
    }
    const float tp = (r.x * dq.y - dq.x * r.y) / det;
    const float sq = (dp.x * r.y - r.x * dp.y) / det;
    if (t)
        *t = tp;
    if (s)
        *s = sq;
    if (pointOnP)
        *pointOnP = p0 * (1.0f - tp) + p1 * tp;
    if (pointOnQ)
        *pointOnQ = q0 * (1.0f - sq) + q1 * sq;
    return true;
}

bool SegmentIntersect2D(const Vec2& p0, const Vec2& p1, const Vec2& q0, const Vec2& q1, float* t, float* s)
{
    // Locals are needed because t and s may be null. They are handed out even when the result is
    // false: -1 for parallel lines, otherwise the parameters of the crossing outside the segments.
    float tp = 0.0f, sq = 0.0f;
    const bool crossing = LineIntersect2D(p0, p1, q0, q1, &tp, &sq, nullptr, nullptr);
    if (t)
        *t = tp;
    if (s)
        *s = sq;
    return crossing && tp >= 0.0f && tp <= 1.0f && sq >= 0.0f && sq <= 1.0f;
}

float AngleAt(const Vec2& p0, const Vec2& p1, const Vec2& p2)
{
    const Vec2 u = p0 - p1;
    const Vec2 v = p2 - p1;
    const float lu = u.Length(), lv = v.Length();
    if (lu * lv < GeomEpsilon)
        return 0.0f;
    // Rounding can push the cosine just past 1, where acos would return NaN.
    return std::acos(std::clamp((u * (1.0f / lu)).Dot(v * (1.0f / lv)), -1.0f, 1.0f));
}

float SignedAngleAt(const Vec2& p0, const Vec2& p1, const Vec2& p2)
{
    const float angle = AngleAt(p0, p1, p2);
    // AngleAt never exceeds 180 degrees, so a right turn at p1 takes the rest of the circle: (0,
    // 0), (1, 0), (1, -1) measures 90 and returns 270. The result is in radians.
    return Line2(p0, p1).IsRightOf(p2, 0.0f) ? DegreesToRadians(360.0f) - angle : angle;
}

Vec2 PointAtPolarInSegmentFrame(const Vec2& a, const Vec2& b, float angle, float distance)
{
    const Vec2 d = b - a;
    const Vec2 xAxis = d.Normalized();
    // The y axis points to the right of a to b, so positive angles turn that way: from (0, 0)
    // towards (2, 0), 90 degrees and distance 1 give (0, -1).
    const Vec2 yAxis = Vec2(d.y, -d.x).Normalized();
    return a + xAxis * (distance * std::cos(angle)) + yAxis * (distance * std::sin(angle));
}

bool Triangle2::Contains(const Vec2& p, float tolerance) const
{
    Matrix3 toAxes;
    toAxes.WorldToAxes2D(corner[0], corner[1] - corner[0], corner[2] - corner[0]);
    const Vec3 b = TransformByMatrix3(p.ToHomogeneous(), toAxes);
    if (!b.IsFinite())
        return false; // a degenerate triangle has no inside
    // The third barycentric weight. The tolerance applies to weights, not lengths, so its reach
    // outside the triangle grows with the triangle's size.
    const float b0 = 1.0f - b.x - b.y;
    return !(b0 < -tolerance || b.x < -tolerance || b.y < -tolerance);
}

bool PointInTriangle2D(const Vec2 (&corners)[3], const Vec2& p)
{
    // Each edge adds 1 or -1, so 3 or -3 means that p is on the same side of all three. A point on
    // an edge adds 1, which is why the winding decides whether the edge belongs to the triangle.
    int votes = 0;
    for (int i = 0; i < 3; ++i)
        votes += Line2(corners[i], corners[(i + 1) % 3]).SideValue(p) >= 0.0f ? 1 : -1;
    if (votes != 3 && votes != -3)
        return false;
    const bool counterClockwise = Line2(corners[0], corners[1]).SideValue(corners[2]) >= 0.0f;
    return counterClockwise ? votes == 3 : votes == -3;
}

void TriangleContext::Prepare(Matrix4& toLocal, Matrix4& toWorld, bool useGivenMatrices)
{
    prepared = true;
    worldToLocal = &toLocal;
    localToWorld = &toWorld;
    if (useGivenMatrices) {
        for (int i = 0; i < 3; ++i) {
            const Vec3 p = TransformCoord(world[i], toLocal);
            local[i] = {p.x, p.y};
        }
        if (!IsCounterClockwise()) {
            // Both arrays are swapped together so that local[i] and world[i] stay the same corner.
            std::swap(local[1], local[2]);
            std::swap(world[1], world[2]);
        }
        return;
    }
    const Vec3 e1 = world[1] - world[0];
    const Vec3 e2 = world[2] - world[0];
    // The edges themselves become the x and y axes, unnormalized, so 2D coordinates are fractions
    // of the edges and not world lengths. The matrix can be inverted only if the triangle has
    // area.
    toWorld.FromAxes(world[0], e1, e2, e1.Cross(e2));
    toLocal = toWorld.Inverse();
    local[0] = {0.0f, 0.0f};
    local[1] = {1.0f, 0.0f};
    local[2] = {0.0f, 1.0f};
}

bool TriangleContext::IsCounterClockwise() const
{
    for (int i = 0; i < 3; ++i)
        if (!Line2(local[(i + 1) % 3], local[(i + 2) % 3]).IsLeftOf(local[i], 0.0f))
            return false;
    return true;
}

bool TriangleContext::IntersectLine(const Vec3& s0, const Vec3& s1, float* t, Vec3* point) const
{
    return IntersectLineTriangle(world[0], world[1], world[2], s0, s1, point, t);
}

float TriangleContext::DoubleArea() const
{
    const Vec3 e1 = world[1] - world[0];
    const Vec3 e2 = world[2] - world[0];
    if (e1.Length() < GeomEpsilon || e2.Length() < GeomEpsilon)
        return 0.0f;
    return e1.Cross(e2).Length();
}

void TriangleContext::FanTriangulate(std::span<const Vec2> points2D, std::span<const Vec3> points3D,
                                     std::vector<TriangleContext>& output) const
{
    const size_t n = std::min(points2D.size(), points3D.size());
    for (size_t i = 2; i < n; ++i) {
        // Copying the whole context hands each piece the same matrix pointers and prepared flag;
        // just the corners are replaced.
        TriangleContext piece = *this;
        const size_t corners[3] = {0, i - 1, i};
        for (int k = 0; k < 3; ++k) {
            piece.local[k] = points2D[corners[k]];
            piece.world[k] = points3D[corners[k]];
        }
        if (piece.DoubleArea() >= 1.0f)
            output.push_back(piece);
    }
}

void TriangleContext::SubtractTriangle(const Triangle2& other, std::vector<TriangleContext>& output) const
{
    // This context must not itself be an element of output, since clearing would destroy it.
    output.clear();
    PolygonPart current;
    current.points2D.assign(local, local + 3);
    current.points3D.assign(world, world + 3);
    PolygonPart left, right;
    for (int k = 0; k < 3; ++k) {
        // Since other is counter-clockwise, whatever lies right of one of its edges is outside it
        // and goes to output; the left part moves on to the next edge. The spans view current, so
        // left and right have to be separate objects.
        SplitPolygonByLine(*this, Line2(other.corner[k], other.corner[(k + 1) % 3]), current.points2D,
                           current.points3D, left, right);
        FanTriangulate(right.points2D, right.points3D, output);
        std::swap(current, left);
    }
    // What survives all three cuts is the overlap, which is left out as the hole. If nothing
    // survives, the triangles do not overlap, and the pieces cut so far are replaced by the uncut
    // triangle.
    if (current.Count() == 0) {
        output.clear();
        output.push_back(*this);
    }
}

namespace {

void AppendUnlessRepeated(PolygonPart& part, const Vec2& p2, const Vec3& p3)
{
    // A cut through a corner yields that corner twice in a row. Both lists are extended or skipped
    // together, which keeps their indices matched.
    if (!part.points2D.empty() && p2.NearlyEqual(part.points2D.back(), {1e-8f, 1e-8f}))
        return;
    part.points2D.push_back(p2);
    part.points3D.push_back(p3);
}

} // namespace

void SplitPolygonByLine(const TriangleContext& context, const Line2& line, std::span<const Vec2> points2D,
                        std::span<const Vec3> points3D, PolygonPart& left, PolygonPart& right)
{
    left.Clear();
    right.Clear();
    const int n = static_cast<int>(std::min(points2D.size(), points3D.size()));
    if (n < 3)
        return;
    auto copyWhole = [&](PolygonPart& part) {
        part.points2D.assign(points2D.begin(), points2D.begin() + n);
        part.points3D.assign(points3D.begin(), points3D.begin() + n);
    };
    auto all = [&](auto test) {
        for (int i = 0; i < n; ++i)
            if (!test(points2D[i]))
                return false;
        return true;
    };
    // Near misses go whole to one side, which avoids sliver parts. Left is tested first, so a
    // polygon within tolerance of the line on all points counts as left. The tolerance is on side
    // values and thus scales with the line's length.
    if (all([&](const Vec2& p) { return line.IsLeftOf(p, 0.001f); })) {
        copyWhole(left);
        return;
    }
    if (all([&](const Vec2& p) { return line.IsRightOf(p, 0.001f); })) {
        copyWhole(right);
        return;
    }
    auto isLeft = [&](int i) { return line.IsLeftOf(points2D[((i % n) + n) % n], 0.0f); };
    // % keeps the sign of a negative index, so n is added: with n = 4, -1 becomes 3.
    auto wrap = [&](int i) { return ((i % n) + n) % n; };

    // Finds s, the first left corner that follows a right one. A convex polygon has a single run
    // of left corners, and s to e is that run, possibly passing index 0.
    int s = 0;
    if (!isLeft(0)) {
        do {
            s = wrap(s + 1);
        } while (s != 0 && !isLeft(s));
        if (s == 0) {
            copyWhole(right);
            return;
        }
    } else {
        do {
            s = wrap(s - 1);
        } while (s != 0 && isLeft(s));
        if (s == 0) {
            copyWhole(left);
            return;
        }
        s = wrap(s + 1);
    }
    int e = s;
    do {
        e = wrap(e + 1);
    } while (e != s && isLeft(e));
    if (e == s) {
        copyWhole(left);
        return;
    }
    e = wrap(e - 1);

    auto crossing = [&](int from, int to, Vec2& p2, Vec3& p3) {
        // The left-hand corner stands in if the edge is too nearly parallel to the line to give a
        // crossing.
        p2 = points2D[to];
        Vec2 hit;
        if (LineIntersect2D(points2D[from], points2D[to], line.a, line.b, nullptr, nullptr, &hit, nullptr))
            p2 = hit;
        const Vec3 flat = p2.ToVec3XY();
        p3 = context.localToWorld ? TransformCoord(flat, *context.localToWorld) : flat;
    };
    Vec2 b2, c2;
    Vec3 b3, c3;
    crossing(wrap(s - 1), s, b2, b3);
    crossing(wrap(e + 1), e, c2, c3);

    // Both parts keep the polygon's winding. Cutting the square (0, 0), (4, 0), (4, 4), (0, 4) by
    // the line from (1, 0) to (1, 4) gives s = 3 and e = 0; left becomes (1, 4), (0, 4), (0, 0),
    // (1, 0) and right becomes (1, 0), (4, 0), (4, 4), (1, 4).
    AppendUnlessRepeated(left, b2, b3);
    for (int i = s;; i = wrap(i + 1)) {
        AppendUnlessRepeated(left, points2D[i], points3D[i]);
        if (i == e)
            break;
    }
    AppendUnlessRepeated(left, c2, c3);

    AppendUnlessRepeated(right, c2, c3);
    for (int i = wrap(e + 1); i != s; i = wrap(i + 1))
        AppendUnlessRepeated(right, points2D[i], points3D[i]);
    AppendUnlessRepeated(right, b2, b3);
}

} // namespace tarvik
