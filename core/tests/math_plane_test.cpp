/*
 * Checks planes, segments, 2D lines and triangles, polygon splitting and triangle subtraction with
 * small hand-computed figures. The simple intersection and side tests come first, followed by the
 * operations that cut shapes with them. Many expectations pin down conventions: which side is
 * left, whether a boundary counts, what a tolerance measures and what is returned for degenerate
 * input. TriangleContext has to be prepared before it is used; a flag decides whether Prepare
 * takes the two matrices as given or fills them from the triangle's own edges.
 */
#include "core/math/plane.h"
#include "core/tests/math_expect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarvik {
namespace {

void ExpectPoints(const std::vector<Vec2>& actual, const std::vector<Vec2>& expected)
{
    // The size check ends this helper before a shorter list could be indexed out of range. Points
    // are compared in order, so a rotated but otherwise equal outline fails.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-5f) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-5f) << "point " << i;
    }
}

// Area by the shoelace formula, positive counter-clockwise.
float Area(const Vec2 (&c)[3])
{
    return 0.5f * ((c[1].x - c[0].x) * (c[2].y - c[0].y) - (c[2].x - c[0].x) * (c[1].y - c[0].y));
}

TEST(MathPlane, PlanesAndSegments)
{
    Triangle t;
    t.edge1 = {1, 0, 0};
    t.edge2 = {0, 1, 0};
    const Plane plane = Plane::FromTriangle(t);
    EXPECT_EQ(plane.normal, Vec3(0, 0, 1));
    EXPECT_EQ(plane.d, 0.0f);
    Vec3 hit;
    ASSERT_TRUE(IntersectSegmentPlane(plane, {0, 0, -1}, {0, 0, 3}, hit));
    ExpectNear(hit, {0, 0, 0});
    // The segment runs parallel to the plane at z = 1 and never meets it.
    EXPECT_FALSE(IntersectSegmentPlane(plane, {0, 0, 1}, {1, 0, 1}, hit));

    const Plane lifted = Plane::FromPointNormal({0, 0, 2}, {0, 0, 5});
    // The normal of length 5 is normalized first, so d is 2 and not 10. The signed distance is
    // then the dot product minus d: 5 - 2 = 3.
    EXPECT_FLOAT_EQ(lifted.d, 2.0f);
    EXPECT_FLOAT_EQ(lifted.SignedDistance({7, 7, 5}), 3.0f);
    EXPECT_TRUE(lifted.IsOnOrInFront({0, 0, 2}));

    float enter = 0.0f, leave = 1.0f;
    // The segment lies wholly in front, so nothing is left after clipping, and the range stays
    // untouched.
    EXPECT_FALSE(plane.ClipSegment({0, 0, 2}, {1, 1, 2}, enter, leave));
    EXPECT_EQ(enter, 0.0f);
    EXPECT_EQ(leave, 1.0f);
    EXPECT_TRUE(plane.ClipSegment({0, 0, -1}, {0, 0, 3}, enter, leave)); // leaves the back at 0.25
    EXPECT_FLOAT_EQ(leave, 0.25f);
    // The range carries over from the call before: leave is still 0.25 and enter rises to 0.25. A
    // range shrunk to a single point still counts as a hit.
    EXPECT_TRUE(plane.ClipSegment({0, 0, 1}, {0, 0, -3}, enter, leave)); // enters the back at 0.25
    EXPECT_FLOAT_EQ(enter, 0.25f);
}

TEST(MathPlane, ThreePlanesAndLineTriangle)
{
    Matrix4 planes(false);
    // Each row holds a normal and its d, so the planes are x = 1, y = 2 and x + y + z = 6, which
    // leaves z = 3.
    const float rows[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 2}, {1, 1, 1, 6}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            planes.m[r][c] = rows[r][c];
    Vec3 p;
    ASSERT_TRUE(IntersectThreePlanes(planes, p));
    ExpectNear(p, {1, 2, 3});
    planes.m[2][0] = 2; // now the third normal is the sum of the others
    planes.m[2][1] = 2;
    planes.m[2][2] = 0;
    // The third normal (2, 2, 0) depends on the first two, the determinant is zero and no single
    // common point exists.
    EXPECT_FALSE(IntersectThreePlanes(planes, p));

    Vec3 point;
    float t = 0.0f;
    ASSERT_TRUE(IntersectLineTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.25f, 0.25f, -1}, {0.25f, 0.25f, 1},
                                      &point, &t));
    ExpectNear(point, {0.25f, 0.25f, 0});
    // t is the fraction of the way between the two line points: from z = -1 to 1, the plane is met
    // halfway.
    EXPECT_NEAR(t, 0.5f, 1e-6f);
    // The line meets the triangle's plane, but 0.8 + 0.8 exceeds 1, beyond the slanted edge.
    EXPECT_FALSE(IntersectLineTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.8f, 0.8f, -1}, {0.8f, 0.8f, 1},
                                       &point, &t));
    EXPECT_FALSE(IntersectLineTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, &point, &t));
}

TEST(MathPlane, TriangleFromPoints)
{
    const Vec3 points[] = {{0, 0, 0}, {1, 0, 0}, {4, 0, 0}, {1, 3, 0}};
    Triangle t;
    t.FromPoints(points);
    EXPECT_EQ(t.edge1, Vec3(1, 0, 0)); // towards the farthest point
    // The second edge goes to the point off the first edge's line. It has unit length but is not
    // made perpendicular to edge1.
    ExpectNear(t.edge2, Vec3(1, 3, 0).Normalized());
    const Vec3 collinear[] = {{0, 0, 0}, {0, 1, 0}, {0, 3, 0}};
    t.FromPoints(collinear);
    // With no point off the line the second edge must be reset to zero, not kept from the call
    // before.
    EXPECT_EQ(t.edge2, Vec3(0, 0, 0));
    Triangle untouched;
    // Two points are too few, and the triangle keeps its initial values.
    untouched.FromPoints(std::span<const Vec3>(points, 2));
    EXPECT_EQ(untouched.corner, Vec3(0, 0, 0));
    EXPECT_EQ(untouched.edge1, Vec3(0, 0, 0));
}

TEST(MathPlane, SegmentPointsAndDistances)
{
    const Segment3 s({0, 0, 0}, {1, 1, 1});
    Vec3 out;
    // The last argument limits the answer to the segment. Without it, x = 5 is found on the
    // extended line.
    ASSERT_TRUE(s.PointAtX(5, out, false));
    EXPECT_EQ(out, Vec3(5, 5, 5));
    EXPECT_FALSE(s.PointAtX(-1, out, true));
    EXPECT_TRUE(s.PointAtZ(-1, out, false));
    // y is constant along this segment, so no single point belongs to y = 0 and the call fails
    // even though the whole segment lies there.
    EXPECT_FALSE(Segment3({0, 0, 0}, {1, 0, 1}).PointAtY(0, out, false));

    float t = 0.0f;
    EXPECT_FLOAT_EQ(PointLineDistanceSquared({1, 2, 0}, {0, 0, 0}, {4, 0, 0}, &t, false), 4.0f);
    EXPECT_FLOAT_EQ(t, 0.25f);
    // With the flag set, the distance goes to the nearer end point, not to the nearest point of
    // the segment: 2 * 2 + 1 * 1 = 5, although the line is only 1 away.
    EXPECT_FLOAT_EQ(PointLineDistanceSquared({2, 1, 0}, {0, 0, 0}, {4, 0, 0}, &t, true), 5.0f);
    EXPECT_EQ(t, 1.0f); // a tie goes to the far end
    EXPECT_FLOAT_EQ(PointLineDistanceSquared({1, 1, 0}, {0, 0, 0}, {4, 0, 0}, &t, true), 2.0f);
    EXPECT_EQ(t, 0.0f);
    // A line without length has no direction; -1 marks that, as a squared distance cannot be
    // negative.
    EXPECT_EQ(PointLineDistanceSquared({1, 1, 0}, {0, 0, 0}, {0, 0, 0}, &t, false), -1.0f);
}

TEST(MathLine2, IntersectionsAndSides)
{
    float t = 0, s = 0;
    Vec2 p, q;
    ASSERT_TRUE(LineIntersect2D({-1, 0}, {1, 0}, {0, -1}, {0, 1}, &t, &s, &p, &q));
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_FLOAT_EQ(s, 0.5f);
    EXPECT_EQ(p, Vec2(0, 0));
    EXPECT_EQ(q, Vec2(0, 0));
    EXPECT_FALSE(LineIntersect2D({0, 0}, {1, 0}, {0, 1}, {2, 1}, &t, &s, nullptr, nullptr));
    // Parallel lines set both parameters to -1.
    EXPECT_EQ(t, -1.0f);
    EXPECT_EQ(s, -1.0f);
    EXPECT_TRUE(SegmentIntersect2D({0, 0}, {1, 0}, {1, 0}, {1, 5}, nullptr, nullptr)); // meet at an end
    // The lines cross at (2, 0), past the end of the first segment.
    EXPECT_FALSE(SegmentIntersect2D({0, 0}, {1, 0}, {2, -1}, {2, 1}, nullptr, nullptr));

    const Line2 line({0, 0}, {2, 0});
    // A point on the line counts as being on both sides when the tolerance is 0.
    EXPECT_TRUE(line.IsLeftOf({1, 0}, 0) && line.IsRightOf({1, 0}, 0));
    EXPECT_TRUE(line.IsLeftOf({1, 1}, 0));
    EXPECT_FALSE(line.IsRightOf({1, 1}, 0));
    EXPECT_FLOAT_EQ(line.SideValue({1, 1}), 2.0f); // scales with the line's length
    Line2 moved = line;
    // The offset is a true distance: 3 units, regardless of the line's length of 2.
    moved.OffsetLeft(3);
    EXPECT_EQ(moved.a, Vec2(0, 3));
    moved.OffsetRight(3);
    EXPECT_EQ(moved.b, Vec2(2, 0));
    Vec2 crossing;
    // The second line spans y = 1 to 2, yet the crossing at y = 0 is found, so both are treated as
    // endless.
    ASSERT_TRUE(line.Intersect(Line2({1, 1}, {1, 2}), &crossing, nullptr, nullptr));
    EXPECT_EQ(crossing, Vec2(1, 0));
    // The signed angle runs counter-clockwise and stays positive, so a quarter turn clockwise is
    // three quarters of a circle; AngleTo gives the smaller angle.
    EXPECT_NEAR(line.SignedAngleTo(Line2({0, 0}, {0, -1})), TWO_PI - 1.5707963f, 1e-6f);
    EXPECT_NEAR(line.AngleTo(Line2({0, 0}, {0, -1})), 1.5707963f, 1e-6f);
}

TEST(MathLine2, AnglesAtAPoint)
{
    EXPECT_NEAR(SignedAngleAt({0, 0}, {1, 0}, {1, 1}), 1.5707963f, 1e-6f);
    // The full turn is 6.283 here, not TWO_PI. The two differ by about 0.00019, far more than the
    // tolerance, so they cannot be exchanged.
    EXPECT_NEAR(SignedAngleAt({0, 0}, {1, 0}, {1, -1}), 6.283f - 1.5707963f, 1e-6f);
    EXPECT_EQ(AngleAt({1, 0}, {1, 0}, {2, 2}), 0.0f); // a zero-length arm
    EXPECT_NEAR(AngleAt({0, 0}, {1, 0}, {2, 0}), 3.1415927f, 1e-6f);
    // The frame's y axis is the right-hand perpendicular of b - a.
    const Vec2 polar = PointAtPolarInSegmentFrame({1, 1}, {3, 1}, 1.5707963f, 2.0f);
    EXPECT_NEAR(polar.x, 1.0f, 1e-6f);
    EXPECT_NEAR(polar.y, -1.0f, 1e-6f);
}

TEST(MathTriangle2, ContainmentRules)
{
    const Vec2 ccw[3] = {{0, 0}, {4, 0}, {0, 4}};
    const Vec2 cw[3] = {{0, 0}, {0, 4}, {4, 0}};
    EXPECT_TRUE(PointInTriangle2D(ccw, {0, 0}));
    // A corner counts as inside for the counter-clockwise triangle but not for the clockwise one;
    // interior points count for both.
    EXPECT_FALSE(PointInTriangle2D(cw, {0, 0}));
    EXPECT_TRUE(PointInTriangle2D(ccw, {1, 1}));
    EXPECT_TRUE(PointInTriangle2D(cw, {1, 1}));
    EXPECT_FALSE(PointInTriangle2D(ccw, {3, 3}));

    const Triangle2 t(ccw[0], ccw[1], ccw[2]);
    EXPECT_TRUE(t.Contains({2, 2}, 0));     // on the long edge
    EXPECT_FALSE(t.Contains({2.1f, 2}, 0));
    // The tolerance is not a distance, since the point is about 0.07 outside the edge. Measured in
    // edge lengths, 2.1 / 4 + 2 / 4 = 1.025, which is within 0.05 of the limit 1.
    EXPECT_TRUE(t.Contains({2.1f, 2}, 0.05f));
    EXPECT_FALSE(Triangle2({0, 0}, {1, 1}, {2, 2}).Contains({1, 1}, 0)); // degenerate: no inside
}

TEST(MathSplit, SquareByAVerticalLine)
{
    const std::vector<Vec2> square = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    std::vector<Vec3> world;
    for (const Vec2& p : square)
        world.push_back(p.ToVec3XY());
    Matrix4 identity, identity2;
    TriangleContext context;
    context.Prepare(identity, identity2, true);
    PolygonPart left, right;
    SplitPolygonByLine(context, Line2({1, -1}, {1, 3}), square, world, left, right);
    // Left of the upward line is x < 1. Both parts keep the counter-clockwise order and share the
    // crossings (1, 0) and (1, 2).
    ExpectPoints(left.points2D, {{1, 2}, {0, 2}, {0, 0}, {1, 0}});
    ExpectPoints(right.points2D, {{1, 0}, {2, 0}, {2, 2}, {1, 2}});
    ASSERT_EQ(left.points3D.size(), 4u);
    ExpectNear(left.points3D[0], {1, 2, 0});

    // Within 0.001 (side-value units) right of the line counts as left.
    SplitPolygonByLine(context, Line2({2.0002f, -1}, {2.0002f, 3}), square, world, left, right);
    EXPECT_EQ(left.Count(), 4u);
    // The previous call left four points in this part, so zero shows that results are replaced,
    // not appended.
    EXPECT_EQ(right.Count(), 0u);
    // A crossing through a vertex does not repeat it.
    SplitPolygonByLine(context, Line2({0, 0}, {2, 2}), square, world, left, right);
    ExpectPoints(left.points2D, {{2, 2}, {0, 2}, {0, 0}});
    ExpectPoints(right.points2D, {{0, 0}, {2, 0}, {2, 2}});
    SplitPolygonByLine(context, Line2({0, 0}, {2, 2}), std::span<const Vec2>(square).first(2), world, left, right);
    // Fewer than three points form no polygon, and both parts are emptied.
    EXPECT_EQ(left.Count() + right.Count(), 0u);
}

TEST(MathTriangleContext, SubtractTriangle)
{
    Matrix4 toLocal, toWorld;
    TriangleContext big;
    big.world[0] = {0, 0, 0};
    big.world[1] = {0, 10, 0}; // clockwise: Prepare puts it counter-clockwise
    big.world[2] = {10, 0, 0};
    big.Prepare(toLocal, toWorld, true);
    EXPECT_TRUE(big.IsCounterClockwise());
    // Prepare swaps the second and third corners to turn the winding round.
    EXPECT_EQ(big.world[1], Vec3(10, 0, 0));
    EXPECT_FLOAT_EQ(big.DoubleArea(), 100.0f);

    std::vector<TriangleContext> pieces;
    big.SubtractTriangle(Triangle2({20, 20}, {30, 20}, {20, 30}), pieces);
    // A cutter that does not touch the triangle leaves it whole, as one piece.
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].world[2], big.world[2]);
    big.SubtractTriangle(Triangle2({-5, -5}, {30, -5}, {-5, 30}), pieces);
    // A cutter that covers it leaves nothing, and the piece from the previous call is cleared.
    EXPECT_EQ(pieces.size(), 0u);

    // Cutting the corner triangle of area 12.5 leaves 37.5 in pieces outside it.
    big.SubtractTriangle(Triangle2({0, 0}, {5, 0}, {0, 5}), pieces);
    float area = 0.0f;
    for (const TriangleContext& piece : pieces) {
        EXPECT_GT(Area(piece.local), 0.0f);
        // Equal total area shows that the pieces neither overlap nor leave a gap.
        area += piece.DoubleArea() / 2.0f;
        // The cut's slanted edge is x + y = 5, so each corner must be on or beyond it, give or
        // take rounding.
        for (const Vec2& c : piece.local)
            EXPECT_GE(c.x + c.y, 5.0f - 1e-4f); // nothing inside the cut
    }
    EXPECT_NEAR(area, 37.5f, 1e-3f);
}

TEST(MathTriangleContext, OwnFrame)
{
    Matrix4 toLocal, toWorld;
    TriangleContext t;
    t.world[0] = {1, 1, 1};
    t.world[1] = {3, 1, 1};
    t.world[2] = {1, 1, 4};
    // With false, Prepare writes both matrices. The edges (2, 0, 0) and (0, 0, 3) become the unit
    // axes, so local coordinates are fractions of an edge, not lengths.
    t.Prepare(toLocal, toWorld, false);
    EXPECT_EQ(t.local[1], Vec2(1, 0));
    ExpectNear(TransformCoord({3, 1, 1}, toLocal), {1, 0, 0});
    // The local point (0, 1) is the end of the second edge, world[2].
    ExpectNear(TransformCoord({0, 1, 0}, toWorld), {1, 1, 4});
    float along = 0.0f;
    Vec3 hit;
    ASSERT_TRUE(t.IntersectLine({1.5f, 0, 1.5f}, {1.5f, 2, 1.5f}, &along, &hit));
    ExpectNear(hit, {1.5f, 1, 1.5f});
    // The line rises from y = 0 to 2 and meets the triangle's plane at y = 1, halfway.
    EXPECT_NEAR(along, 0.5f, 1e-6f);
}

} // namespace
} // namespace tarvik
