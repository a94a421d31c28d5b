/*
 * Checks the frames that carry planar points into two dimensions, the winding test that uses such
 * a frame, and the ear-clipping triangulator. Input arrives as raw records with a byte stride, so
 * the cases vary the record size and check that whole records are copied. The largest case
 * compares the triangulator byte for byte with a plain reference walk over many generated
 * outlines. That reference shares the angle and blocking helpers with the library, so it checks
 * the order in which ears are found and cut, not the helpers themselves.
 */
#include "core/math/closed_polygon.h"
#include "core/math/plane_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace tarvik {
namespace {

// Compares the first three columns of a row; the fourth is not looked at.
void ExpectRow(const Matrix4& m, int r, const Vec3& expected)
{
    EXPECT_NEAR(m.m[r][0], expected.x, 1e-6f) << "row " << r;
    EXPECT_NEAR(m.m[r][1], expected.y, 1e-6f) << "row " << r;
    EXPECT_NEAR(m.m[r][2], expected.z, 1e-6f) << "row " << r;
}

// Signed shoelace sum, positive for counter-clockwise points. The index wraps, so the closing edge
// counts too. Products are formed in double to keep float rounding out of the result.
double Area(const std::vector<Vec2>& p)
{
    double twice = 0.0;
    for (size_t i = 0; i < p.size(); ++i)
        twice += static_cast<double>(p[i].x) * p[(i + 1) % p.size()].y -
                 static_cast<double>(p[(i + 1) % p.size()].x) * p[i].y;
    return twice / 2.0;
}

TEST(MathPlaneFrame, FrameFromNormalPutsYOnTheNormal)
{
    const Matrix4 up = FrameFromNormal({0, 1, 0});
    ExpectRow(up, 0, {-1, 0, 0});
    ExpectRow(up, 1, {0, 1, 0});
    // In both exact cases the x row crossed with the y row gives minus the z row: here (-1, 0, 0)
    // x (0, 1, 0) = (0, 0, -1). The frame is therefore mirrored, not a pure rotation, and flipping
    // one sign would change that.
    ExpectRow(up, 2, {0, 0, 1});
    ExpectRow(up, 3, {0, 0, 0});
    const Matrix4 forward = FrameFromNormal({0, 0, 1});
    ExpectRow(forward, 0, {-1, 0, 0});
    ExpectRow(forward, 1, {0, 0, 1});
    ExpectRow(forward, 2, {0, -1, 0});
    const Matrix4 slanted = FrameFromNormal({1, 2, 3});
    EXPECT_NEAR(slanted.AxisX().Dot(slanted.AxisY()), 0.0f, 1e-6f);
    // The input has length sqrt(14), so a dot product of 1 with the unit normal shows that the
    // axis was normalized.
    EXPECT_NEAR(slanted.AxisY().Dot(Vec3(1, 2, 3).Normalized()), 1.0f, 1e-6f);
    // A zero normal has no direction and yields the identity.
    EXPECT_TRUE(FrameFromNormal({0, 0, 0}).Equals(Matrix4()));
}

TEST(MathPlaneFrame, FrameOfASquareInTheGround)
{
    const float square[4][3] = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}};
    // The stride is the size of one record, 12 bytes here, and the count is in records. A null
    // normal makes the function derive one from the points.
    const Matrix4 frame = PlaneFrameOfRecords(square, sizeof(square[0]), 4, nullptr);
    std::vector<Vec2> inPlane;
    for (const auto& p : square) {
        const Vec3 q = TransformCoord({p[0], p[1], p[2]}, frame);
        EXPECT_NEAR(q.z, 0.0f, 1e-5f);
        inPlane.emplace_back(q.x, q.y);
    }
    // The middle of the square must map to the frame's origin.
    const Vec3 centre = TransformCoord({1, 0, 1}, frame);
    EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
    EXPECT_NEAR(Area(inPlane), 4.0, 1e-4); // counter-clockwise, lengths kept
    EXPECT_FALSE(IsWoundClockwise(square, sizeof(square[0]), 4, frame));

    // The same square as points, and listed the other way round: still counter-clockwise.
    std::vector<Vec3> points = {{0, 0, 2}, {2, 0, 2}, {2, 0, 0}, {0, 0, 0}};
    const Matrix4 pointFrame = PlaneFrameOfPoints(points);
    std::vector<Vec2> turned;
    for (const Vec3& p : points) {
        const Vec3 q = TransformCoord(p, pointFrame);
        turned.emplace_back(q.x, q.y);
    }
    // Both listings give +4, so the derived normal turns over with the order of the points.
    EXPECT_NEAR(Area(turned), 4.0, 1e-4);

    const Vec3 normal(0, 5, 0);
    const Matrix4 given = PlaneFrameOfRecords(square, sizeof(square[0]), 4, &normal);
    // The rows of the inverse are the frame's axes in world space. The supplied normal comes back
    // with its length of 5, so it is used as given and not normalized.
    EXPECT_TRUE(given.Inverse().AxisZ().NearlyEqual(normal, {1e-5f, 1e-5f, 1e-5f}));
}

TEST(MathPlaneFrame, DegeneratePointsGiveTheIdentity)
{
    const std::vector<Vec3> same = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    // Each point lies on the line y = x, so no pair of edges spans a plane.
    const std::vector<Vec3> line = {{0, 0, 0}, {1, 1, 0}, {3, 3, 0}, {-2, -2, 0}};
    const std::vector<Vec3> two = {{0, 0, 0}, {1, 0, 0}};
    EXPECT_TRUE(PlaneFrameOfPoints(same).Equals(Matrix4()));
    EXPECT_TRUE(PlaneFrameOfPoints(line).Equals(Matrix4()));
    EXPECT_TRUE(PlaneFrameOfPoints(two).Equals(Matrix4()));
    EXPECT_TRUE(PlaneFrameOfRecords(nullptr, 12, 3, nullptr).Equals(Matrix4()));
}

TEST(MathPlaneFrame, WindingOfRecords)
{
    // Records of two floats are enough here, giving a stride of 8 bytes.
    const float ccw[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const float cw[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    EXPECT_FALSE(IsWoundClockwise(ccw, sizeof(ccw[0]), 4, Matrix4()));
    EXPECT_TRUE(IsWoundClockwise(cw, sizeof(cw[0]), 4, Matrix4()));
    // Two points enclose nothing and are reported as not clockwise, even though they come from the
    // clockwise list.
    EXPECT_FALSE(IsWoundClockwise(cw, sizeof(cw[0]), 2, Matrix4()));
}

TEST(MathEarClip, LShapeAndTriangle)
{
    const float lShape[6][2] = {{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}};
    // An outline of n corners gives n - 2 triangles, so six corners need room for 4 * 3 output
    // records.
    float out[4 * 3][2];
    EarClipTriangulate(lShape, sizeof(lShape[0]), 6, out);
    ClosedPolygon outline;
    for (const auto& p : lShape)
        outline.points.emplace_back(p[0], p[1]);
    double sum = 0.0;
    for (int t = 0; t < 4; ++t) {
        std::vector<Vec2> corners;
        for (int k = 0; k < 3; ++k)
            corners.emplace_back(out[3 * t + k][0], out[3 * t + k][1]);
        EXPECT_GT(Area(corners), 0.0) << "triangle " << t;
        sum += Area(corners);
        // A triangle spanning the notch, such as (10, 4), (4, 4), (4, 10), has its centroid at (6,
        // 6), outside the outline.
        const Vec2 centroid = (corners[0] + corners[1] + corners[2]) * (1.0f / 3.0f);
        EXPECT_TRUE(outline.Contains(centroid)) << "triangle " << t << " covers the notch";
    }
    // The L is a 10 by 4 bar plus a 4 by 6 bar: 40 + 24 = 64. Together with the positive areas
    // this catches overlaps and gaps.
    EXPECT_NEAR(sum, 64.0, 1e-4);

    const float triangle[3][2] = {{1, 1}, {3, 1}, {2, 5}};
    float one[3][2] = {};
    EarClipTriangulate(triangle, sizeof(triangle[0]), 3, one);
    // A single triangle must come out unchanged, in the same corner order.
    EXPECT_EQ(std::memcmp(one, triangle, sizeof(one)), 0);
}

TEST(MathEarClip, WholeRecordsInAnyPlane)
{
    // Position in the x-z plane plus a texture coordinate that must travel with it.
    struct Record { float x, y, z, u, v; };
    // u is x / 4 and v is z / 4 + 0.5 at each corner, so a texture coordinate parted from its
    // position shows up in the loop below. The values are copied, not computed, which allows exact
    // comparison.
    const Record quad[4] = {{0, 0, 0, 0.0f, 0.5f}, {4, 0, 0, 1.0f, 0.5f}, {4, 0, 4, 1.0f, 1.5f}, {0, 0, 4, 0.0f, 1.5f}};
    Record out[6] = {};
    EarClipTriangulate(quad, sizeof(Record), 4, out);
    for (const Record& r : out) {
        EXPECT_EQ(r.u, r.x / 4.0f);
        EXPECT_EQ(r.v, r.z / 4.0f + 0.5f);
    }
    EXPECT_FALSE(out[0].x == out[1].x && out[1].x == out[2].x && out[0].z == out[1].z);

    // The output may start where the input is.
    Record inPlace[6] = {quad[0], quad[1], quad[2], quad[3]};
    EarClipTriangulate(inPlace, sizeof(Record), 4, inPlace);
    EXPECT_EQ(std::memcmp(inPlace, out, sizeof(out)), 0);

    // Records too short to hold a position are refused.
    char tiny[4][4] = {};
    char untouched[12] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    EarClipTriangulate(tiny, 4, 4, untouched);
    EXPECT_EQ(untouched[0], 7);
}


// The clipper as its steps read: every walk starts at the head and looks at
// every corner, reflex or not.
std::vector<Vec2> WalkingFromTheHead(const std::vector<Vec2>& points)
{
    const int n = static_cast<int>(points.size());
    std::vector<Vec2> out;
    if (n < 3)
        return out;
    // Sized once up front, because the nodes point at one another and a reallocation would break
    // the ring.
    std::vector<EarNode> nodes(points.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        // Points into the caller's vector, which has to outlive the nodes.
        nodes[i].record = reinterpret_cast<const unsigned char*>(&points[i]);
        nodes[i].recordSize = sizeof(Vec2);
        nodes[i].position = points[i];
        nodes[i].next = &nodes[(i + 1) % nodes.size()];
        // The size is added before subtracting 1 because the index is unsigned and would wrap at i
        // = 0.
        nodes[i].previous = &nodes[(i + nodes.size() - 1) % nodes.size()];
    }
    EarNode* head = &nodes[0];
    // Each round cuts one corner until three remain, which gives n - 3 ears plus the final
    // triangle.
    for (int remaining = n; remaining > 3; --remaining) {
        EarNode* ear = nullptr;
        EarNode* v = head;
        do {
            const float angle = SignedAngleAt(v->previous->position, v->position, v->next->position);
            // Written as a negated comparison so that a NaN angle counts as not reflex; angle <=
            // EnginePi would reject it. EarIsBlocked is given the first corner of the candidate
            // triangle, the one before v.
            if (!(angle > EnginePi) && !EarIsBlocked(head, v->previous)) {
                ear = v;
                break;
            }
            v = v->next;
        } while (v != head);
        // With no ear in the whole ring the head is cut anyway, so the loop ends for clockwise,
        // crossing or degenerate outlines as well.
        if (!ear)
            ear = head;
        out.insert(out.end(), {ear->previous->position, ear->position, ear->next->position});
        // Unlinking changes only the neighbours' pointers; the node itself stays in the vector.
        ear->previous->next = ear->next;
        ear->next->previous = ear->previous;
        // The head moves only when it was the corner cut. Otherwise the next walk starts at the
        // same corner again, and this decides the order of the triangles.
        if (ear == head)
            head = ear->next;
    }
    out.insert(out.end(), {head->position, head->next->position, head->next->next->position});
    return out;
}

// The walk skips reflex corners without testing them; on every kind of
// outline the triangles must be those of the plain walk, record for record.
TEST(MathEarClip, SameTrianglesAsTheWalkFromTheHead)
{
    // The fixed seed makes a failing outline number reproducible with the same standard library;
    // the distributions may differ between libraries.
    std::mt19937 random(41);
    std::vector<std::vector<Vec2>> outlines;
    // Small integer coordinates: repeats, collinear runs, crossings.
    for (int trial = 0; trial < 1500; ++trial) {
        // Odd trials use a 4 by 4 grid, which forces repeated points at up to 32 corners; even
        // trials use 13 by 13.
        std::uniform_int_distribution<int> coordinate(0, trial % 2 ? 3 : 12);
        std::vector<Vec2> p;
        for (int i = 0, n = 3 + trial % 30; i < n; ++i)
            p.emplace_back(static_cast<float>(coordinate(random)), static_cast<float>(coordinate(random)));
        outlines.push_back(p);
    }
    for (int n : {40, 400}) {
        std::vector<Vec2> star, comb, spiral, randomStar;
        std::uniform_real_distribution<float> radius(1.0f, 10.0f);
        for (int i = 0; i < n; ++i) {
            const double a = 2.0 * M_PI * i / n, r = i % 2 ? 0.5 : 1.0;
            star.emplace_back(static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)));
            const float q = radius(random);
            randomStar.emplace_back(q * static_cast<float>(std::cos(a)), q * static_cast<float>(std::sin(a)));
        }
        // The comb has m teeth and 2 + 2m + 2(m - 1) = 4m corners, so n = 40 gives ten teeth and
        // exactly 40 corners.
        const int m = n / 4;
        comb = {{0.0f, 0.0f}, {static_cast<float>(2 * m - 1), 0.0f}};
        for (int k = m - 1; k >= 0; --k) {
            comb.emplace_back(static_cast<float>(2 * k + 1), 100.0f);
            comb.emplace_back(static_cast<float>(2 * k), 100.0f);
            // The last tooth stands at x = 0 and has no gap to its left; the closing edge runs
            // down to the origin.
            if (k > 0) {
                comb.emplace_back(static_cast<float>(2 * k), 1.0f);
                comb.emplace_back(static_cast<float>(2 * k - 1), 1.0f);
            }
        }
        const int half = n / 2;
        for (int side = 0; side < 2; ++side)
            for (int k = 0; k < half; ++k) {
                // The first side runs outward and the second returns inward, so the two form one
                // closed band. It makes four turns, growing by 1 a turn and being 0.5 wide, which
                // leaves a gap of 0.5 between turns.
                const int j = side == 0 ? k : half - 1 - k;
                const double t = 8.0 * M_PI * j / (half - 1), r = 1.0 + t / (2.0 * M_PI) + (side ? -0.25 : 0.25);
                spiral.emplace_back(static_cast<float>(r * std::cos(t)), static_cast<float>(r * std::sin(t)));
            }
        for (auto* outline : {&star, &comb, &spiral, &randomStar}) {
            outlines.push_back(*outline);
            // Clockwise too: every corner reflex, so that no walk finds an ear.
            outlines.emplace_back(outline->rbegin(), outline->rend());
        }
    }
    // Past the size at which the ring is indexed: degenerate random outlines,
    // combs turned so that their collinear floors and tops lie on slanted
    // lines that float cannot hold exactly, outlines at extreme scales far
    // from the origin, and larger regular shapes.
    for (int trial = 0; trial < 300; ++trial) {
        std::uniform_int_distribution<int> coordinate(0, trial % 3 == 0 ? 3 : trial % 3 == 1 ? 12 : 80);
        std::vector<Vec2> p;
        // Between 64 and 213 corners.
        for (int i = 0, n = 64 + trial % 150; i < n; ++i)
            p.emplace_back(static_cast<float>(coordinate(random)), static_cast<float>(coordinate(random)));
        outlines.push_back(p);
    }
    // Marks the first of the ten regular shapes: star, comb, spiral and two turned combs for n =
    // 64, then the same for 500. Later steps index from here, so adding a shape or changing the
    // order changes what they pick.
    const size_t regular = outlines.size();
    for (int n : {64, 500}) {
        std::vector<Vec2> star, comb, spiral;
        for (int i = 0; i < n; ++i) {
            const double a = 2.0 * M_PI * i / n, r = i % 2 ? 0.5 : 1.0;
            star.emplace_back(static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)));
        }
        const int m = n / 4;
        comb = {{0.0f, 0.0f}, {static_cast<float>(2 * m - 1), 0.0f}};
        for (int k = m - 1; k >= 0; --k) {
            comb.emplace_back(static_cast<float>(2 * k + 1), 100.0f);
            comb.emplace_back(static_cast<float>(2 * k), 100.0f);
            if (k > 0) {
                comb.emplace_back(static_cast<float>(2 * k), 1.0f);
                comb.emplace_back(static_cast<float>(2 * k - 1), 1.0f);
            }
        }
        const int half = n / 2;
        for (int side = 0; side < 2; ++side)
            for (int k = 0; k < half; ++k) {
                const int j = side == 0 ? k : half - 1 - k;
                const double t = 8.0 * M_PI * j / (half - 1), r = 1.0 + t / (2.0 * M_PI) + (side ? -0.25 : 0.25);
                spiral.emplace_back(static_cast<float>(r * std::cos(t)), static_cast<float>(r * std::sin(t)));
            }
        outlines.push_back(star);
        outlines.push_back(comb);
        outlines.push_back(spiral);
        for (double angle : {0.3, 1.1}) {
            std::vector<Vec2> turned;
            for (const Vec2& v : comb)
                turned.emplace_back(static_cast<float>(v.x * std::cos(angle) - v.y * std::sin(angle)),
                                    static_cast<float>(v.x * std::sin(angle) + v.y * std::cos(angle)));
            outlines.push_back(turned);
        }
    }
    // The end is taken before the loop because the body appends to the same vector. At these
    // scales products of two coordinates leave the float range, towards zero at 1e-30 and towards
    // infinity at 1e30.
    for (size_t k = regular, end = outlines.size(); k < end; k += 3)
        for (float scale : {1e-30f, 1e30f}) {
            // A copy, not a reference, since push_back may move the outlines.
            std::vector<Vec2> p = outlines[k];
            for (Vec2& v : p)
                v = v * scale;
            outlines.push_back(p);
        }
    // Every vertex followed by a copy one float step off it: edges end
    // within rounding of other vertices and of the diagonals' lines and
    // ends, where only the indexes' margins keep them in.
    for (size_t k = regular; k < regular + 10; ++k) {
        std::vector<Vec2> p;
        for (size_t i = 0; i < outlines[k].size(); ++i) {
            const Vec2 v = outlines[k][i];
            p.push_back(v);
            // The direction varies with i modulo 3 and the axis with i modulo 2, so the tiny
            // offsets fall on different sides of the edges.
            const float toward = i % 3 == 0 ? HUGE_VALF : -HUGE_VALF;
            p.push_back(i % 2 ? Vec2(std::nextafter(v.x, toward), v.y) : Vec2(v.x, std::nextafter(v.y, toward)));
        }
        outlines.push_back(p);
    }
    // Points of a small grid, each moved by up to two float steps in x and
    // y, so that vertices far apart in the ring nearly meet.
    for (int trial = 0; trial < 300; ++trial) {
        // Coordinates start at 1 because float steps around zero are far smaller than those
        // between 1 and 8.
        std::uniform_int_distribution<int> coordinate(1, trial % 2 ? 4 : 8), step(-2, 2);
        std::vector<Vec2> p;
        for (int i = 0, n = 64 + trial % 100; i < n; ++i) {
            auto nudge = [&](float c) {
                // The sign picks the direction and the size the number of float steps; 0 leaves
                // the coordinate alone.
                const int s = step(random);
                for (int k = 0; k < std::abs(s); ++k)
                    c = std::nextafter(c, s > 0 ? HUGE_VALF : -HUGE_VALF);
                return c;
            };
            p.emplace_back(nudge(static_cast<float>(coordinate(random))), nudge(static_cast<float>(coordinate(random))));
        }
        outlines.push_back(p);
    }
    // The small spiral, moved to where neighbouring floats are about 0.008 apart in x, so its
    // corners are rounded visibly.
    std::vector<Vec2> farAway = outlines[regular + 2];
    for (Vec2& v : farAway)
        v = v + Vec2(1e5f, -3e4f);
    outlines.push_back(farAway);
    std::vector<Vec2> withNaN = outlines[regular];
    // One NaN corner makes angles around it NaN. Both walks must still finish and agree.
    withNaN[10].x = std::nanf("");
    outlines.push_back(withNaN);

    for (size_t k = 0; k < outlines.size(); ++k) {
        const std::vector<Vec2>& points = outlines[k];
        // Each outline has at least three corners, so the unsigned subtraction cannot wrap.
        std::vector<Vec2> out(3 * (points.size() - 2));
        EarClipTriangulate(points.data(), sizeof(Vec2), static_cast<int>(points.size()), out.data());
        const std::vector<Vec2> expected = WalkingFromTheHead(points);
        ASSERT_EQ(out.size(), expected.size());
        // A byte comparison also works for the NaN outline, where == would fail on equal bits. It
        // demands the same triangles in the same order with the same first corner.
        ASSERT_EQ(std::memcmp(out.data(), expected.data(), out.size() * sizeof(Vec2)), 0) << "outline " << k;
    }
}

} // namespace
} // namespace tarvik
