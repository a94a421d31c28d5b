/*
 * Treats a list of points as a ring whose last point joins the first, and answers questions of
 * orientation, containment and size or moves its outline. Orientation comes from the sum of the
 * corner angles, containment from counting the edges crossed to the left of a point. Offset moves
 * edges to their right, which is outward on a counterclockwise ring, so MakeCounterClockwise must
 * run first where a positive distance is meant to grow the shape.
 */
#include "core/math/closed_polygon.h"

#include <algorithm>
#include <vector>

namespace tarvik {

// Angle at b, measured on the left side of the path a, b, c, in radians. From (0,0) over (1,0) to
// (1,1) it is 90 degrees, to (1,-1) it is 270.
float VertexAngle(const Vec2& a, const Vec2& b, const Vec2& c)
{
    const Vec2 u = a - b;
    const Vec2 v = c - b;
    const float lu = u.Length(), lv = v.Length();
    if (lu * lv < 1e-8f)
        return 0.0f;
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN;
    // hence the clamp.
    const float theta = std::acos(std::clamp((u * (1.0f / lu)).Dot(v * (1.0f / lv)), -1.0f, 1.0f));
    const Vec2 d = b - a;
    const Vec2 leftNormal = {-d.y, d.x};
    return leftNormal.Dot(c - a) > 0.0f ? theta : DegreesToRadians(360.0f) - theta;
}

// Counterclockwise turn from e1 to e2: a quarter turn left gives pi/2, one to the right 3*pi/2,
// and a zero-length edge 0.
float TurnAngle(const Vec2& e1, const Vec2& e2)
{
    const float l1 = e1.Length(), l2 = e2.Length();
    if (l1 == 0.0f || l2 == 0.0f)
        return 0.0f;
    const Vec2 a = e1 * (1.0f / l1), b = e2 * (1.0f / l2);
    const float theta = std::acos(std::clamp(a.Dot(b), -1.0f, 1.0f));
    return a.x * b.y - a.y * b.x >= 0.0f ? theta : TWO_PI - theta;
}

const Vec2& ClosedPolygon::At(int64_t i) const
{
    // The second % lifts negative indices: with four points, -1 becomes 3. The ring must not be
    // empty, as n is the divisor.
    const int64_t n = static_cast<int64_t>(points.size());
    return points[static_cast<size_t>(((i % n) + n) % n)];
}

void ClosedPolygon::Reverse()
{
    std::reverse(points.begin(), points.end());
}

bool ClosedPolygon::IsClockwise() const
{
    // A point repeated in place has no angle of its own and would hide its
    // neighbour's; the test runs over the ring without such repeats.
    std::vector<Vec2> ring;
    ring.reserve(points.size());
    for (const Vec2& p : points)
        if (ring.empty() || !(p == ring.back()))
            ring.push_back(p);
    while (ring.size() > 1 && ring.back() == ring.front())
        ring.pop_back();
    const size_t n = ring.size();
    if (n < 3)
        return false;
    float sum = 0.0f;
    for (size_t i = 0; i < n; ++i)
        sum += VertexAngle(ring[(i + n - 1) % n], ring[i], ring[(i + 1) % n]);
    const float degrees = RadiansToDegrees(sum);
    // Left-side angles of a simple counterclockwise ring add up to (n - 2) * 180. A square gives 4
    // * 90 = 360, but walked clockwise 4 * 270 = 1080; the 5 degrees only absorb rounding.
    return std::fabs(static_cast<float>(n - 2) * 180.0f - degrees) > 5.0f;
}

void ClosedPolygon::MakeCounterClockwise()
{
    if (IsClockwise())
        Reverse();
}

// Moves the first point to the end; the cyclic order, and with it the orientation, stays the same.
void ClosedPolygon::RotateStart()
{
    if (points.empty())
        return;
    points.push_back(points.front());
    points.pop_front();
}

bool ClosedPolygon::Contains(const Vec2& p) const
{
    const size_t n = points.size();
    bool inside = false;
    for (size_t i = 0; i < n; ++i) {
        const Vec2& a = points[i];
        const Vec2& b = points[(i + 1) % n];
        const float y1 = a.y, y2 = b.y;
        // Nearly level edges are left out, which also keeps the division by y2 - y1 away from
        // zero.
        const bool takesPart = (y1 <= y2 && y1 <= p.y && p.y <= y2 && y2 - y1 > 1e-8f) ||
                               (y1 > y2 && y2 <= p.y && p.y <= y1 && y1 - y2 > 1e-8f);
        if (!takesPart)
            continue;
        const float t = (p.y - y1) / (y2 - y1);
        const float x = (1.0f - t) * a.x + t * b.x;
        // In the square from (0,0) to (2,2), the point (1,1) has only the edge at x = 0 to its
        // left; one crossing is odd, so it is inside.
        if (x < p.x)
            inside = !inside;
    }
    return inside;
}

bool ClosedPolygon::ContainsExcludingVertices(const Vec2& p) const
{
    const size_t n = points.size();
    const float upper = 1.0f - 1e-8f; // 1.0 in single precision
    bool inside = false;
    for (size_t i = 0; i < n; ++i) {
        const Vec2& a = points[i];
        const Vec2& b = points[(i + 1) % n];
        const float dy = b.y - a.y;
        if (!(std::fabs(dy) > 1e-8f))
            continue;
        const float t = (p.y - a.y) / dy;
        if (!(t > 1e-8f && t < upper))
            continue;
        const float x = (1.0f - t) * a.x + t * b.x;
        if (x < p.x)
            inside = !inside;
    }
    return inside;
}

void ClosedPolygon::GetBounds(float* minX, float* maxX, float* minY, float* maxY) const
{
    // An empty ring leaves the outputs untouched, so GetExtent sets its variables to zero
    // beforehand.
    if (points.empty())
        return;
    Vec2 low = points[0], high = points[0];
    for (const Vec2& p : points) {
        low.x = std::min(low.x, p.x);
        low.y = std::min(low.y, p.y);
        high.x = std::max(high.x, p.x);
        high.y = std::max(high.y, p.y);
    }
    if (minX)
        *minX = low.x;
    if (maxX)
        *maxX = high.x;
    if (minY)
        *minY = low.y;
    if (maxY)
        *maxY = high.y;
}

void ClosedPolygon::GetExtent(float* width, float* depth) const
{
    float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
    GetBounds(&minX, &maxX, &minY, &maxY);
    if (width)
        *width = maxX - minX;
    if (depth)
        *depth = maxY - minY;
}

float ClosedPolygon::GetMaxExtent() const
{
    float width = 0.0f, depth = 0.0f;
    GetExtent(&width, &depth);
    return std::max(width, depth);
}

namespace {

// The line through p and q moved by distance along its right-hand unit normal
// (a zero-length edge has no direction and stays put).
Line2 MovedRight(const Vec2& p, const Vec2& q, float distance)
{
    const Vec2 e = q - p;
    Vec2 normal = {e.y, -e.x};
    if (e.Length() >= 1e-8f)
        normal = normal * (1.0f / e.Length());
    return {p + normal * distance, q + normal * distance};
}

bool IntersectLines(const Line2& l1, const Line2& l2, Vec2& out)
{
    return LineIntersect2D(l1.a, l1.b, l2.a, l2.b, nullptr, nullptr, &out, nullptr);
}

} // namespace

void ClosedPolygon::Offset(float distance, bool bevel)
{
    const int64_t n = static_cast<int64_t>(points.size());
    if (n == 0)
        return;
    // Collected apart, because each corner needs its neighbours at their old places.
    std::vector<Vec2> result;
    result.reserve(points.size() * 2);
    for (int64_t i = 0; i < n; ++i) {
        const Vec2& prev = At(i - 1);
        const Vec2& here = At(i);
        const Vec2& next = At(i + 1);
        const Line2 l1 = MovedRight(prev, here, distance);
        const Line2 l2 = MovedRight(here, next, distance);
        const Vec2 fallback = l1.b; // this vertex moved along the first edge's normal
        Vec2 e;
        if (!IntersectLines(l1, l2, e)) {
            result.push_back(fallback);
            continue;
        }
        if (!bevel) {
            result.push_back(e);
            continue;
        }
        const float turn = TurnAngle(here - prev, next - here);
        // Only corners whose moved edges meet in a protruding tip are cut: left turns for a
        // positive distance, right turns for a negative one.
        const bool sharp = distance < 0.0f ? !(turn < 3.1415f) : !(turn >= 3.1415f);
        if (!sharp) {
            result.push_back(e);
            continue;
        }
        Vec2 f = e - here;
        const float fl = f.Length();
        if (fl < 1e-8f) {
            result.push_back(fallback);
            continue;
        }
        f = f * (1.0f / fl);
        // The cut runs square to the line from corner to tip, |distance| away from the corner. At
        // (2,0) between edges going right and up, distance 1 puts the tip at (3,-1) and replaces
        // it by about (2.41,-1) and (3,-0.41).
        const Vec2 d = here + f * std::fabs(distance);
        const Line2 l3 = {d, d + Vec2(-f.y, f.x)};
        Vec2 on1, on2;
        if (!IntersectLines(l1, l3, on1) || !IntersectLines(l2, l3, on2)) {
            result.push_back(fallback);
            continue;
        }
        // First edge before second, so that the ring keeps its order; a cut corner adds one point.
        result.push_back(on1);
        result.push_back(on2);
    }
    points.assign(result.begin(), result.end());
}

} // namespace tarvik
