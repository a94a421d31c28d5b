/*
 * Holds one ring of vertices in its shape's local space and does the geometry for drawing,
 * checking, reshaping and storing it. While a ring is drawn, its last vertex is the floating one:
 * MoveLastVertex shifts it, CommitLastVertex fixes it and appends a new one, and TryClose drops it
 * outside rectangle mode. The drawing checks work in the XZ plane on the last vertices in the
 * list, so a candidate point has to be stored before it is tested. Edges are straight between
 * sharp vertices and Bezier curves where an end is smooth. Old stored forms are brought to the
 * present one, in which a closed ring does not repeat its start.
 */
#include "world/model/polygon.h"

#include "core/math/plane.h"
#include "engine/scene/scene_nodes.h"
#include "world/model/polygonal_shape.h"
#include "world/model/shape_file.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {

constexpr float TwoPi = 6.283f;

Vec2 XZ(const Vec3& p) { return {p.x, p.z}; }

} // namespace

// Smoothness, tangents and weights are left alone, so the target keeps its own curve settings.
void PolygonVertex::CopyFrom(const PolygonVertex& other)
{
    position = other.position;
    auxVector = other.auxVector;
    colour = other.colour;
    auxPoint = other.auxPoint;
}

// The angle at b from arm b-a to arm b-c, in radians from 0 to a full turn. With (x, z) points a
// (0,0), b (1,0), c (1,1) it is 90 degrees; with c at (1,-1) the normal test fails and it becomes
// 270. An arm without length gives 0.
float SignedAngleXZ(const Vec3& a, const Vec3& b, const Vec3& c)
{
    const Vec2 u = XZ(a) - XZ(b);
    const Vec2 w = XZ(c) - XZ(b);
    const float lu = u.Length(), lw = w.Length();
    if (lu < 1e-8f || lw < 1e-8f)
        return 0.0f;
    // Rounding can push the quotient just past 1 or -1, where acos would return NaN.
    float angle = std::acos(std::clamp(u.Dot(w) / (lu * lw), -1.0f, 1.0f));
    const Vec2 d = XZ(b) - XZ(a);
    const Vec2 normal(-d.y, d.x);
    if (normal.Dot(XZ(c) - XZ(b)) <= 0.0f)
        angle = TwoPi - angle;
    return angle;
}

// The triangles are duplicated, so the two polygons never share one list. The owner comes along as
// well: a copy meant for another shape needs its owner set afterwards.
void OnePolygon::Assign(const OnePolygon& other)
{
    if (this == &other)
        return;
    closed = other.closed;
    owner = other.owner;
    vertices = other.vertices;
    parentOutline = other.parentOutline;
    limitToParent = other.limitToParent;
    if (other.parentTriangles && other.parentTriangleCount > 0) {
        parentTriangles = std::make_unique<std::vector<Vec3>>(*other.parentTriangles);
        parentTriangleCount = other.parentTriangleCount;
    } else {
        parentTriangles.reset();
        parentTriangleCount = -1;
    }
}

// Owner, parent outline and limit flag stay as they were. With the triangles gone, IsInsideParent
// accepts any point until new ones are set.
void OnePolygon::CopyVerticesFrom(const OnePolygon& other)
{
    closed = other.closed;
    vertices = other.vertices;
    parentTriangles.reset();
    parentTriangleCount = -1;
}

void OnePolygon::SetParentTriangles(std::vector<Vec3> corners)
{
    // Counts corners, three to a triangle, so two triangles give 6. It is taken before the move
    // empties the argument.
    parentTriangleCount = static_cast<int32_t>(corners.size());
    parentTriangles = std::make_unique<std::vector<Vec3>>(std::move(corners));
}

void OnePolygon::ResetToOneVertex()
{
    vertices.assign(1, PolygonVertex());
}

void OnePolygon::Reset(int32_t n)
{
    // Vertices that survive the resize keep their smooth flag, tangents and weights; the loop
    // clears just the four fields below. A negative n empties the ring.
    vertices.resize(static_cast<size_t>(std::max(n, 0)));
    for (PolygonVertex& v : vertices) {
        v.position = Vec3();
        v.auxVector = Vec3();
        v.colour = -1;
        v.auxPoint = Vec2();
    }
}

// Returns a copy of the vertex at a cyclic index: with 4 vertices, -1 gives vertex 3 and 5 gives
// vertex 1. A nonzero t shifts the corner sideways by that distance but keeps its height.
PolygonVertex OnePolygon::GetVertex(int32_t i, float t) const
{
    const int32_t n = Count();
    if (n == 0)
        return PolygonVertex();
    // One turn is added, not several, so i must not be below -n.
    if (i < 0)
        i += n;
    i = static_cast<int32_t>(static_cast<uint32_t>(i) % static_cast<uint32_t>(n));
    PolygonVertex v = vertices[static_cast<size_t>(i)];
    if (t != 0.0f) {
        const Vec3 corner = GetOffsetCorner(i, t);
        v.position.x = corner.x;
        v.position.z = corner.z;
    }
    return v;
}

// Shifts both edges at the corner along their normals and intersects them. For the (x, z) square
// (0,0), (2,0), (2,2), (0,2), corner 1 at distance 0.5 moves to (1.5, 0.5), inwards; a negative
// distance moves it outwards. Here i is not wrapped and must lie in 0 to n - 1.
Vec3 OnePolygon::GetOffsetCorner(int32_t i, float distance) const
{
    const int32_t n = Count();
    const int32_t prev = i == 0 ? n - 1 : i - 1;
    const int32_t next = (i + 1) % n;
    const Vec2 a0 = XZ(vertices[static_cast<size_t>(prev)].position);
    const Vec2 a1 = XZ(vertices[static_cast<size_t>(i)].position);
    const Vec2 b1 = XZ(vertices[static_cast<size_t>(next)].position);
    auto moved = [distance](const Vec2& s, const Vec2& e, Vec2& ms, Vec2& me) {
        const Vec2 d = e - s;
        const Vec2 normal = Vec2(-d.y, d.x).Normalized();
        ms = s + normal * distance;
        me = e + normal * distance;
    };
    Vec2 s1a, s1b, s2a, s2b;
    moved(a0, a1, s1a, s1b);
    moved(a1, b1, s2a, s2b);
    Vec2 point;
    // Neighbouring edges in one straight line have no single crossing; the shifted end of the
    // first edge serves as the corner.
    if (!LineIntersect2D(s1a, s1b, s2a, s2b, nullptr, nullptr, &point, nullptr))
        point = s1b;
    return Vec3(point.x, vertices[static_cast<size_t>(i)].position.y, point.y);
}

bool OnePolygon::GetLastVertexPosition(Vec3& out) const
{
    if (vertices.empty())
        return false;
    out = vertices.back().position;
    return true;
}

bool OnePolygon::GetLastEdge(Vec3& out) const
{
    if (vertices.size() < 2)
        return false;
    out = vertices.back().position - vertices[vertices.size() - 2].position;
    return true;
}

void OnePolygon::GetPositions(std::vector<Vec3>& out) const
{
    out.resize(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i)
        out[i] = vertices[i].position;
}

// Mode 0 flattens the ring to one height, while 1 and 2 raise and lower it as a whole, keeping
// height differences between its vertices. Other modes change nothing.
void OnePolygon::SetHeights(float value, int mode)
{
    for (PolygonVertex& v : vertices) {
        switch (mode) {
        case 0: v.position.y = value; break;
        case 1: v.position.y += value; break;
        case 2: v.position.y -= value; break;
        default: break;
        }
    }
}

void OnePolygon::SetColour(const Vec4& rgba)
{
    const int32_t packed = static_cast<int32_t>(PackColorARGB(rgba));
    for (PolygonVertex& v : vertices)
        v.colour = packed;
}

// The corner order gives 90 degrees at each corner in SignedAngleXZ, the direction IsReversed
// treats as not reversed. MakeSquare and MakeRegularPolygon wind the same way.
void OnePolygon::MakeRectangle(float width, float depth)
{
    const float w = width / 2.0f, d = depth / 2.0f;
    vertices.assign(4, PolygonVertex());
    vertices[0].position = Vec3(-w, 0.0f, -d);
    vertices[1].position = Vec3(w, 0.0f, -d);
    vertices[2].position = Vec3(w, 0.0f, d);
    vertices[3].position = Vec3(-w, 0.0f, d);
    closed = true;
}

void OnePolygon::MakeSquare(float size, float height)
{
    const float s = size / 2.0f;
    vertices.assign(4, PolygonVertex());
    vertices[0].position = Vec3(-s, height, -s);
    vertices[1].position = Vec3(s, height, -s);
    vertices[2].position = Vec3(s, height, s);
    vertices[3].position = Vec3(-s, height, s);
    closed = true;
}

void OnePolygon::MakeRegularPolygon(int32_t count, float radius, float height)
{
    count = std::max(count, 3);
    vertices.assign(static_cast<size_t>(count), PolygonVertex());
    const float step = TwoPi / static_cast<float>(count);
    float angle = 0.0f;
    for (PolygonVertex& v : vertices) {
        v.position = Vec3(radius * std::cos(angle), height, radius * std::sin(angle));
        angle += step;
    }
    closed = true;
}

float OnePolygon::GetWidth() const
{
    if (vertices.empty())
        return 0.0f;
    float lo = vertices[0].position.x, hi = lo;
    for (const PolygonVertex& v : vertices) {
        lo = std::min(lo, v.position.x);
        hi = std::max(hi, v.position.x);
    }
    return hi - lo;
}

float OnePolygon::GetDepth() const
{
    if (vertices.empty())
        return 0.0f;
    float lo = vertices[0].position.z, hi = lo;
    for (const PolygonVertex& v : vertices) {
        lo = std::min(lo, v.position.z);
        hi = std::max(hi, v.position.z);
    }
    return hi - lo;
}

// Scales about x = 0, not about the ring's middle: a ring from x 2 to 4 set to width 4 ends up
// from 4 to 8. A ring with almost no width stays unchanged, as the factor would divide by zero.
void OnePolygon::SetWidth(float width)
{
    const float e = GetWidth();
    if (e < 1e-8f)
        return;
    for (PolygonVertex& v : vertices)
        v.position.x *= width / e;
}

// Works as SetWidth does, along z.
void OnePolygon::SetDepth(float depth)
{
    const float e = GetDepth();
    if (e < 1e-8f)
        return;
    for (PolygonVertex& v : vertices)
        v.position.z *= depth / e;
}

// The mean of the vertices, not the centre of the area: extra vertices along one side pull it that
// way.
Vec3 OnePolygon::GetCentroid() const
{
    if (vertices.empty())
        return Vec3();
    Vec3 sum;
    for (const PolygonVertex& v : vertices)
        sum += v.position;
    return sum / static_cast<float>(vertices.size());
}

// The edge from the last vertex back to the first is counted even when the ring is open, and
// height differences add to the lengths.
float OnePolygon::GetPerimeter() const
{
    float sum = 0.0f;
    const size_t n = vertices.size();
    for (size_t i = 0; i < n; ++i)
        sum += vertices[i].position.Distance(vertices[(i + 1) % n].position);
    return sum;
}

// Turns the order round with old vertex n - 3 coming first: 0, 1, 2, 3 becomes 1, 0, 3, 2.
// Tangents need no sign change, because MakeBezierSegment turns them along the edge it builds.
void OnePolygon::Reverse()
{
    const int32_t n = Count();
    if (n == 0)
        return;
    const std::vector<PolygonVertex> old = vertices;
    for (int32_t i = 0; i < n; ++i) {
        int32_t k = n - 3 - i;
        // The remainder of a negative number is negative in C++, so n is added before the second
        // one: for n = 4, -1 becomes 3.
        k = ((k % n) + n) % n;
        vertices[static_cast<size_t>(i)] = old[static_cast<size_t>(k)];
    }
}

// Inner angles of a simple ring add up to 180n - 360 degrees; walked the other way they add up to
// 180n + 360. A square gives 360 or 1080, so a margin of 10 degrees absorbs rounding without
// blurring the two.
bool OnePolygon::IsReversed() const
{
    const int32_t n = Count();
    if (n < 3)
        return false;
    double sum = 0.0;
    for (int32_t i = 0; i < n; ++i)
        sum += RadiansToDegrees(SignedAngleXZ(GetVertex(i - 1).position, vertices[static_cast<size_t>(i)].position,
                                              GetVertex(i + 1).position));
    return std::fabs(static_cast<double>(n * 180 - 360) - sum) >= 10.0;
}

bool OnePolygon::GetLastTurn(float& angle, float& length) const
{
    const size_t n = vertices.size();
    if (n < 2)
        return false;
    const Vec3 r = vertices[n - 1].position;
    const Vec3 q = vertices[n - 2].position;
    // With just two vertices there is no earlier edge, so a point 100 units back along x stands in
    // and the angle is measured against the x axis.
    const Vec3 p = n >= 3 ? vertices[n - 3].position : q - Vec3(100.0f, 0.0f, 0.0f);
    angle = RadiansToDegrees(SignedAngleXZ(p, q, r));
    length = (r - q).Length();
    return true;
}

Matrix4 OnePolygon::WorldToShape() const
{
    if (owner && owner->overlayNode)
        return owner->overlayNode->matrix.Inverse();
    return Matrix4();
}

// The point must already be in shape space; the triangles are in world space and are transformed
// here. Height is ignored. No triangle list, or a limit that is off, accepts any point, whereas a
// list of fewer than three corners rejects them all.
bool OnePolygon::IsInsideParent(const Vec3& point) const
{
    if (!parentTriangles || !limitToParent)
        return true;
    const std::vector<Vec3>& corners = *parentTriangles;
    if (corners.size() < 3)
        return false;
    const Matrix4 toShape = WorldToShape();
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        const Triangle2 t(XZ(TransformCoord(corners[i], toShape)), XZ(TransformCoord(corners[i + 1], toShape)),
                          XZ(TransformCoord(corners[i + 2], toShape)));
        if (t.Contains(XZ(point), 1e-8f))
            return true;
    }
    return false;
}

bool OnePolygon::IsClearOfParentOutline(const Vec3& a, const Vec3& b) const
{
    const int32_t m = parentOutline ? parentOutline->Count() : 0;
    for (int32_t k = 0; k + 2 < m; ++k) {
        const Vec3& p = parentOutline->vertices[static_cast<size_t>(k)].position;
        const Vec3& q = parentOutline->vertices[static_cast<size_t>(k + 1)].position;
        if (SegmentIntersect2D(XZ(a), XZ(b), XZ(p), XZ(q), nullptr, nullptr))
            return false;
    }
    return true;
}

bool OnePolygon::IsLastEdgeClearOfParent() const
{
    const size_t n = vertices.size();
    if (!parentOutline || !limitToParent || n < 2)
        return true;
    if (!IsClearOfParentOutline(vertices[n - 2].position, vertices[n - 1].position))
        return false;
    // The third point of a rectangle also fixes the fourth, so the two sides meeting there are
    // tested too. For (x, z) corners (0,0), (4,0), (4,3), d is (0,3).
    if (CreateRectangle && n == 3) {
        const Vec3& a = vertices[0].position;
        const Vec3& b = vertices[1].position;
        const Vec3& c = vertices[2].position;
        const Vec3 d = a + c - b;
        if (!IsClearOfParentOutline(c, d) || !IsClearOfParentOutline(a, d))
            return false;
    }
    return true;
}

// Besides testing, this moves the vertex: in rectangle mode the third point is snapped square to
// the first side, keeping its distance from the second point. With (x, z) points (0,0), (4,0),
// (5,3) the angle is about 108 degrees, so 90 is chosen and the point lands at about (4, 3.16).
// Callers have to put the old position back when it returns false.
bool OnePolygon::IsLastVertexAllowed()
{
    const size_t n = vertices.size();
    if (n < 2)
        return true;
    if (!CreateRectangle || n != 3)
        return true;
    float angle = 0.0f, length = 0.0f;
    GetLastTurn(angle, length);
    const float a = (angle >= 0.0f && angle <= 180.0f) ? 90.0f : 270.0f;
    const Vec3& pa = vertices[0].position;
    const Vec3& pb = vertices[1].position;
    Vec3& pc = vertices[2].position;
    const Vec2 d = XZ(pa) - XZ(pb);
    const Vec2 x = d.Normalized();
    // This axis points to the side on which SignedAngleXZ yields less than 180 degrees, so the
    // angles 90 and 270 keep the point on the side where it was placed.
    const Vec2 y = Vec2(d.y, -d.x).Normalized();
    const float r = (pc - pb).Length();
    const float rad = DegreesToRadians(a);
    const Vec2 snapped = XZ(pb) + (x * std::cos(rad) + y * std::sin(rad)) * r;
    pc = Vec3(snapped.x, 0.0f, snapped.y);
    return IsInsideParent(pc);
}

bool OnePolygon::IsLastEdgeValid() const
{
    if (!IsLastEdgeClearOfParent())
        return false;
    const size_t n = vertices.size();
    if (n < 3)
        return true;
    float angle = 0.0f, length = 0.0f;
    GetLastTurn(angle, length);
    // Refuses an edge of no length, for which the angle is 0, and one folding back within 2
    // degrees of the edge before.
    if (angle < 2.0f)
        return false;
    const Vec2 a = XZ(vertices[n - 2].position);
    const Vec2 b = XZ(vertices[n - 1].position);
    // The edge just before the last one shares a vertex with it and is left out. In an open ring
    // of 6 vertices, edge 4-5 is tested against 0-1, 1-2 and 2-3.
    for (size_t k = closed ? 1 : 0; k + 3 < n; ++k)
        if (SegmentIntersect2D(a, b, XZ(vertices[k].position), XZ(vertices[k + 1].position), nullptr, nullptr))
            return false;
    return true;
}

void OnePolygon::MoveLastVertex(const Vec3& point)
{
    if (vertices.empty())
        return;
    const Vec3 previous = vertices.back().position;
    // The check reads the point from the ring and may snap it, so it is stored first and undone on
    // refusal. The owner is rebuilt only for an accepted move.
    vertices.back().position = point;
    if (IsLastVertexAllowed()) {
        if (owner)
            owner->Rebuild();
    } else {
        vertices.back().position = previous;
    }
}

// The snap in IsLastVertexAllowed has to come before IsLastEdgeValid, which judges the final
// position. A refusal by the first restores the old position; one by the second leaves the vertex
// at the new place, still floating.
bool OnePolygon::CommitLastVertex(const Vec3& point)
{
    if (vertices.empty())
        ResetToOneVertex();
    const Vec3 previous = vertices.back().position;
    vertices.back().position = point;
    if (!IsLastVertexAllowed()) {
        vertices.back().position = previous;
        return false;
    }
    if (!IsLastEdgeValid())
        return false;
    PolygonVertex fresh;
    // Takes the stored position rather than the argument, since snapping may have changed it.
    // After this the ring holds one vertex more than the points fixed so far.
    fresh.position = vertices.back().position;
    vertices.push_back(fresh);
    return true;
}

bool OnePolygon::TryClose()
{
    // Three fixed points and the floating one are the least that can close.
    if (vertices.size() < 4)
        return false;
    if (CreateRectangle && vertices.size() == 4) {
        closed = true;
        return true;
    }
    const PolygonVertex last = vertices.back();
    vertices.pop_back();
    // Set before the test because IsLastEdgeValid starts its crossing loop at a different edge for
    // a closed ring. A failed test brings back both the flag and the floating vertex.
    closed = true;
    if (IsLastEdgeValid())
        return true;
    vertices.push_back(last);
    closed = false;
    return false;
}

// The first match in ring order wins, and height counts as well as x and z. The pointer handed out
// refers into the vertex list, so adding or removing vertices can invalidate it.
bool OnePolygon::FindVertexNear(const Vec3& worldPoint, float tolerance, PolygonVertex** out)
{
    const Vec3 local = TransformCoord(worldPoint, WorldToShape());
    for (PolygonVertex& v : vertices)
        if (v.position.NearlyEqual(local, Vec3(tolerance, tolerance, tolerance))) {
            if (out)
                *out = &v;
            return true;
        }
    if (out)
        *out = nullptr;
    return false;
}

// Leaves the y of the target point as it was.
void OnePolygon::WorldToLocalXZ(Vec3& point, const Vec3& worldPoint) const
{
    const Vec3 local = TransformCoord(worldPoint, WorldToShape());
    point.x = local.x;
    point.z = local.z;
}

void MakeBezierSegment(const PolygonVertex& start, const PolygonVertex& end, bool alongRing, Vec3 (&out)[4])
{
    out[0] = start.position;
    out[3] = end.position;
    Vec3 ts = alongRing ? start.ringTangent * start.ringWeight : start.crossTangent * start.crossWeight;
    Vec3 te = alongRing ? end.ringTangent * end.ringWeight : end.crossTangent * end.crossWeight;
    const Vec3 c = (out[3] - out[0]).Normalized();
    // A tangent is flipped to face along the edge, so the same stored tangent serves whichever way
    // the edge is walked.
    if (ts.Normalized().Dot(c) < 0.0f)
        ts = -ts;
    if (te.Normalized().Dot(c) < 0.0f)
        te = -te;
    const float l = (out[3] - out[0]).Length();
    // A handle is a third of the chord times tangent and weight: chord 6 with a unit tangent and
    // weight 1 gives length 2. A sharp end takes the point a third along the chord, so two sharp
    // ends produce a straight line.
    out[1] = start.smooth ? out[0] + ts * (l * 0.33333334f) : out[0] + (out[3] - out[0]) / 3.0f;
    out[2] = end.smooth ? out[3] - te * (l * 0.33333334f) : out[3] + (out[0] - out[3]) / 3.0f;
}

void OnePolygon::AppendOutline(SceneNodePolygon& node, const Vec4& rgba) const
{
    // Works on a copy, so the fourth corner shown while a rectangle is drawn never enters the ring
    // itself.
    std::vector<PolygonVertex> ring = vertices;
    if (CreateRectangle && ring.size() == 3) {
        PolygonVertex fourth = ring[2];
        fourth.position = ring[0].position + ring[2].position - ring[1].position;
        ring.push_back(fourth);
    }
    const uint32_t colour = PackColorARGB(rgba);
    const size_t n = ring.size();
    if (n < 2)
        return;
    const size_t edges = closed ? n : n - 1;
    for (size_t i = 0; i < edges; ++i) {
        const PolygonVertex& a = ring[i];
        const PolygonVertex& b = ring[(i + 1) % n];
        if (!a.smooth && !b.smooth) {
            node.lines.push_back({a.position, colour});
            node.lines.push_back({b.position, colour});
            continue;
        }
        Vec3 control[4];
        MakeBezierSegment(a, b, true, control);
        Vec3 previous = control[0];
        float t = 0.0f;
        for (int k = 1; k <= 15; ++k) {
            t += 0.06666667f;
            // The fifteenth point is taken from the end vertex itself, because the summed t
            // carries rounding and could leave a gap before the next edge.
            const Vec3 point = k == 15 ? control[3] : BezierPoint(control, 3, t);
            node.lines.push_back({previous, colour});
            node.lines.push_back({point, colour});
            previous = point;
        }
    }
}

void OnePolygon::Write(Archive& archive)
{
    archive.WriteBool(closed);
    // This vector, the 0 after it and the closing 1 are fixed fillers. Read consumes and discards
    // them, so they must keep their place and size.
    Vec4(0.0f, 0.0f, 0.0f, 1.0f).Save(archive);
    archive.WriteLong(0);
    archive.WriteLong(Count());
    for (const PolygonVertex& v : vertices) {
        v.position.Save(archive);
        v.auxVector.Save(archive);
        archive.WriteLong(v.colour);
        v.auxPoint.Save(archive);
        archive.WriteLong(v.smooth);
        v.ringTangent.Save(archive);
        v.crossTangent.Save(archive);
        archive.WriteFloat(v.ringWeight);
        archive.WriteFloat(v.crossWeight);
    }
    archive.WriteLong(1);
}

void OnePolygon::Read(Archive& archive, float v)
{
    closed = archive.ReadBool();
    Vec4 spare;
    spare.Load(archive);
    archive.ReadLong();
    const int32_t n = archive.ReadLong();
    if (!archive.Good())
        return;
    if (n < 0) {
        archive.MarkFailed();
        return;
    }
    // Vertices are kept as they are read: a count beyond the data ends there.
    const size_t keep = std::min(vertices.size(), static_cast<size_t>(n));
    // Vertices already present serve as starting values for the first records, and those beyond n
    // are dropped. If the archive fails midway, the half-read vertex is discarded but the ones
    // before it still replace the ring, so the archive state tells whether the result is complete.
    std::vector<PolygonVertex> read(vertices.begin(), vertices.begin() + static_cast<std::ptrdiff_t>(keep));
    for (int32_t i = 0; i < n && archive.Good(); ++i) {
        PolygonVertex vertex = static_cast<size_t>(i) < keep ? read[static_cast<size_t>(i)] : PolygonVertex();
        vertex.position.Load(archive);
        vertex.auxVector.Load(archive);
        vertex.colour = archive.ReadLong();
        vertex.auxPoint.Load(archive);
        vertex.smooth = archive.ReadLong();
        vertex.ringTangent.Load(archive);
        vertex.crossTangent.Load(archive);
        vertex.ringWeight = archive.ReadFloat();
        vertex.crossWeight = archive.ReadFloat();
        if (!archive.Good())
            break;
        if (static_cast<size_t>(i) < keep)
            read[static_cast<size_t>(i)] = vertex;
        else
            read.push_back(vertex);
    }
    archive.ReadLong();
    vertices = std::move(read);
    // The order of these two steps matters. An open ring A B C D A from before 1.798 is first
    // marked closed by its matching ends, and then loses the repeated A in the next step, leaving
    // four vertices.
    if (VersionBelow(v, 1.798) && vertices.size() > 2 &&
        vertices.front().position.NearlyEqual(vertices.back().position))
        closed = true;
    if (VersionAtMost(v, 2.018) && closed && !vertices.empty())
        vertices.pop_back();
}

// Reads the chunked form. Unlike Read, it leaves the vertices untouched when a vertex record
// fails, though the closed flag may already have changed.
bool OnePolygon::ReadOldFormat(Archive& archive)
{
    if (ReadChunkHeader(archive, 18, nullptr) != 0)
        return false;
    uint8_t byte = 0;
    ReadBlockByte(archive, byte);
    closed = byte != 0;
    uint8_t colour[16];
    ReadBlockBytes(archive, colour, sizeof colour);
    ReadBlockByte(archive, byte);
    int32_t n = 0;
    ReadBlockInt32(archive, n);
    if (n < 0) {
        archive.MarkFailed();
        return false;
    }
    std::vector<PolygonVertex> read;
    for (int32_t i = 0; i < n && archive.Good(); ++i) {
        PolygonVertex vertex;
        ReadBlockVec3(archive, vertex.position);
        ReadBlockVec3(archive, vertex.auxVector);
        ReadBlockInt32(archive, vertex.colour);
        ReadBlockFloat(archive, vertex.auxPoint.x);
        ReadBlockFloat(archive, vertex.auxPoint.y);
        ReadBlockInt32(archive, vertex.smooth);
        ReadBlockVec3(archive, vertex.ringTangent);
        ReadBlockVec3(archive, vertex.crossTangent);
        ReadBlockFloat(archive, vertex.ringWeight);
        ReadBlockFloat(archive, vertex.crossWeight);
        if (archive.Good())
            read.push_back(vertex);
    }
    if (!archive.Good())
        return false;
    ReadBlockByte(archive, byte);
    ReadChunkHeader(archive, 19, nullptr);
    vertices = std::move(read);
    // One stored vertex is dropped here whether the ring is closed or not: 5 records give 4
    // vertices.
    if (n > 0 && !vertices.empty())
        vertices.pop_back();
    return true;
}

} // namespace tarvik
