/*
 * Checks triangulation, the ear test, cutting on a grid and subtracting a convex polygon. Small
 * outlines fix the exact pieces and their order, while random ones are checked by summing signed
 * areas, where lost or doubled area shows up. WalkingEveryRing is a plain ear clipper built on
 * MakeEarRing, TurnAngle and IsEar; Triangulate has to match it triangle for triangle, in order,
 * on ordinary, degenerate and non-finite outlines alike. Results are appended to the caller's
 * deque, so tests that reuse one clear it first.
 */
#include "core/math/closed_polygon.h"
#include "core/math/scanline_slicer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace tarvik {
namespace {

using Points = std::vector<Vec2>;

double Area(const Vec2* p, size_t n)
{
    double twice = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const Vec2& a = p[i];
        const Vec2& b = p[(i + 1) % n];
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return twice / 2.0;
}

double Area(const ClosedPolygon& p)
{
    // The copy gives the pointer overload one contiguous array, whatever container the polygon
    // keeps its points in.
    const Points points(p.points.begin(), p.points.end());
    return Area(points.data(), points.size());
}

double Area(const Triangle2& t)
{
    return Area(t.corner, 3);
}

void ExpectPoints(const ClosedPolygon& actual, const Points& expected)
{
    ASSERT_EQ(actual.Count(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual.points[i].x, expected[i].x, 1e-4f) << "point " << i;
        EXPECT_NEAR(actual.points[i].y, expected[i].y, 1e-4f) << "point " << i;
    }
}

const ClosedPolygon Square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const ClosedPolygon LShape{{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}};

TEST(MathTriangulate, KnownOutlines)
{
    std::deque<Triangle2> triangles;
    Square.Triangulate(triangles);
    // Exact equality is fair here because the corners are outline points, not computed ones. The
    // order of the triangles and the first corner of each are part of the expectation.
    EXPECT_EQ(triangles, (std::deque<Triangle2>{{{0, 0}, {10, 0}, {10, 10}}, {{0, 0}, {10, 10}, {0, 10}}}));

    triangles.clear();
    LShape.Triangulate(triangles);
    EXPECT_EQ(triangles, (std::deque<Triangle2>{{{0, 0}, {10, 0}, {10, 4}},
                                                {{0, 0}, {10, 4}, {4, 4}},
                                                {{0, 0}, {4, 4}, {4, 10}},
                                                {{0, 0}, {4, 10}, {0, 10}}}));

    std::deque<Triangle2> more{{{9, 9}, {9, 9}, {9, 9}}};
    ClosedPolygon({{1, 1}, {3, 1}, {2, 4}}).Triangulate(more);
    EXPECT_EQ(more, (std::deque<Triangle2>{{{9, 9}, {9, 9}, {9, 9}}, {{1, 1}, {3, 1}, {2, 4}}}));
    ClosedPolygon({{1, 1}, {3, 1}}).Triangulate(more);
    EXPECT_EQ(more.size(), 2u);
}

TEST(MathTriangulate, IsEarRejectsTrianglesHoldingAVertex)
{
    // The node passed to IsEar is the first corner of the candidate triangle; the other two are
    // the nodes after it. A ring made from fewer than three points has no first node.
    EarRing ring = LShape.MakeEarRing();
    ASSERT_NE(ring.First(), nullptr);
    EXPECT_TRUE(IsEar(ring.First())); // (0,0), (10,0), (10,4)
    const ClosedPolygon arrow{{0, 0}, {10, 5}, {0, 10}, {3, 5}};
    EarRing arrowRing = arrow.MakeEarRing();
    EXPECT_FALSE(IsEar(arrowRing.First()));             // (0,0), (10,5), (0,10) holds (3,5)
    // The corner at (3,5) is reflex, yet the answer is true: IsEar looks for other vertices inside
    // the triangle, here just (10,5), and leaves the direction of the turn to its caller.
    EXPECT_TRUE(IsEar(arrowRing.First()->next->next));  // (0,10), (3,5), (0,0)
    const ClosedPolygon onEdge{{0, 0}, {10, 0}, {0, 10}, {5, 5}};
    EarRing onEdgeRing = onEdge.MakeEarRing();
    EXPECT_FALSE(IsEar(onEdgeRing.First())); // a vertex on the triangle's edge counts as inside
    EXPECT_EQ(ClosedPolygon({{0, 0}, {1, 0}}).MakeEarRing().First(), nullptr);
}

// A random simple polygon: star-shaped about the origin.
ClosedPolygon RandomStar(std::mt19937& random, int n)
{
    // The angles rise evenly once round the origin, so with four or more points the outline is
    // counter-clockwise and does not cross itself, whatever the radii.
    std::uniform_real_distribution<float> radius(1.0f, 10.0f);
    ClosedPolygon star;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        const float r = radius(random);
        star.points.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return star;
}

TEST(MathTriangulate, TrianglesCoverRandomPolygonsExactly)
{
    std::mt19937 random(17);
    for (int trial = 0; trial < 60; ++trial) {
        const ClosedPolygon star = RandomStar(random, 4 + trial * 3);
        std::deque<Triangle2> triangles;
        star.Triangulate(triangles);
        ASSERT_EQ(triangles.size(), star.Count() - 2);
        double sum = 0.0;
        for (const Triangle2& t : triangles) {
            EXPECT_GE(Area(t), -1e-6) << "trial " << trial;
            sum += Area(t);
            const Vec2 centroid = (t.corner[0] + t.corner[1] + t.corner[2]) * (1.0f / 3.0f);
            // The centroid of a sliver can round to a point outside the star, so triangles of
            // almost no area are left out of the containment check.
            if (Area(t) > 1e-3) {
                EXPECT_TRUE(star.Contains(centroid)) << "trial " << trial;
            }
        }
        EXPECT_NEAR(sum, Area(star), 1e-4 * Area(star)) << "trial " << trial;
    }
}

TEST(MathTriangulate, DegenerateOutlinesStillEnd)
{
    // Repeated and collinear points force clips; the count is still n - 2.
    const ClosedPolygon outlines[] = {
        ClosedPolygon{{0, 0}, {0, 0}, {5, 0}, {5, 5}, {5, 5}, {0, 5}},
        ClosedPolygon{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}},
        ClosedPolygon{{2, 2}, {2, 2}, {2, 2}},
        ClosedPolygon{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}}, // self-touching
    };
    // Five collinear points must still yield three triangles, though they have no area. A clipper
    // that waited for a proper ear would never finish on such input.
    for (const ClosedPolygon& p : outlines) {
        std::deque<Triangle2> triangles;
        p.Triangulate(triangles);
        EXPECT_EQ(triangles.size(), p.Count() - 2);
    }
}

// The clipping as the ring walk states it: every ear test walks the whole ring.
std::deque<Triangle2> WalkingEveryRing(const ClosedPolygon& polygon)
{
    std::deque<Triangle2> triangles;
    size_t n = polygon.Count();
    if (n < 3)
        return triangles;
    EarRing ring = polygon.MakeEarRing();
    SliceNode* current = ring.First();
    while (n > 3) {
        // Looks for the next ear from current onwards. After more than n steps without one, the
        // loop stops and the triangle at current is clipped regardless, so n falls on every pass
        // of the outer loop. With n = 4 it gives up at i = 5, having gone right round.
        for (size_t i = 0;; ++i) {
            const SliceNode* b = current->next;
            // b is the middle corner of the candidate triangle. IsEar accepts reflex corners too,
            // so the turn at b has to be tested separately.
            const bool convex = TurnAngle(b->point - current->point, b->next->point - b->point) < 3.1415f - 1e-8f;
            if ((convex && IsEar(current)) || i > n)
                break;
            current = current->next;
        }
        triangles.emplace_back(current->point, current->next->point, current->next->next->point);
        // Unlinks the middle corner in both directions, as the ring is walked through next and
        // previous must agree. current stays put, so the following search begins at the same
        // corner and tends to build a fan.
        current->next = current->next->next;
        current->next->previous = current;
        --n;
    }
    // Three corners remain and need no test; this last triangle brings the total to n - 2.
    triangles.emplace_back(current->point, current->next->point, current->next->next->point);
    return triangles;
}

// The ear tests look only near each triangle; on every kind of outline, fair
// or foul, the triangles must be those of the full walk, one for one.
TEST(MathTriangulate, SameTrianglesAsTheFullRingWalk)
{
    std::mt19937 random(29);
    std::vector<ClosedPolygon> outlines;
    for (int n : {5, 40, 300, 2000})
        outlines.push_back(RandomStar(random, n));
    // Small integer coordinates: vertices on edges and corners, repeats,
    // collinear runs and crossings everywhere.
    for (int trial = 0; trial < 2000; ++trial) {
        // Odd trials draw from 0 to 3, just 16 distinct positions, so outlines of up to 42 points
        // are bound to repeat some of them.
        std::uniform_int_distribution<int> coordinate(0, trial % 2 ? 3 : 12);
        ClosedPolygon p;
        for (int i = 0, n = 3 + trial % 40; i < n; ++i)
            p.points.emplace_back(static_cast<float>(coordinate(random)), static_cast<float>(coordinate(random)));
        outlines.push_back(p);
    }
    // The same past the size that the plain walk takes, so that the index
    // meets them too.
    for (int trial = 0; trial < 600; ++trial) {
        std::uniform_int_distribution<int> coordinate(0, trial % 3 == 0 ? 3 : trial % 3 == 1 ? 12 : 60);
        ClosedPolygon p;
        for (int i = 0, n = 41 + trial % 160; i < n; ++i)
            p.points.emplace_back(static_cast<float>(coordinate(random)), static_cast<float>(coordinate(random)));
        outlines.push_back(p);
    }
    // Stars at extreme scales, long thin slivers and a comb.
    for (float scale : {1e-30f, 1e-6f, 1e6f, 1e30f}) {
        // At 1e30 the product of two coordinates is beyond the range of float, and at 1e-30 it
        // vanishes to zero. Both clippers must still take the same decisions.
        ClosedPolygon p = RandomStar(random, 200);
        for (Vec2& v : p.points)
            v = v * scale;
        outlines.push_back(p);
    }
    ClosedPolygon sliver, comb;
    for (int i = 0; i < 100; ++i)
        sliver.points.emplace_back(static_cast<float>(i), 1e-4f * static_cast<float>(i % 3));
    for (int i = 99; i >= 0; --i)
        sliver.points.emplace_back(static_cast<float>(i), 1.0f + 1e-4f * static_cast<float>(i % 5));
    for (int i = 0; i < 100; ++i) {
        comb.points.emplace_back(static_cast<float>(2 * i), 0.0f);
        comb.points.emplace_back(static_cast<float>(2 * i + 1), i % 2 ? 50.0f : 0.5f);
    }
    comb.points.emplace_back(200.0f, 60.0f);
    comb.points.emplace_back(0.0f, 60.0f);
    outlines.push_back(sliver);
    outlines.push_back(comb);
    // The regular shapes that stress the search: a star of alternating radii
    // (near-collinear corners once its tips are gone), a comb whose valley
    // floors share one line (zero-area candidates), and a thick spiral band
    // (mostly reflex corners).
    for (int n : {64, 1000, 4000}) {
        ClosedPolygon star, flatComb, spiral;
        for (int i = 0; i < n; ++i) {
            const double a = 2.0 * M_PI * i / n, r = i % 2 ? 0.5 : 1.0;
            star.points.emplace_back(static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)));
        }
        // The comb has m teeth one unit wide, with tops at 100 and valley floors at 1. Two base
        // points, 2m tops and 2(m - 1) floor points make 4m, which is n for the sizes used.
        const int m = n / 4;
        flatComb.points = {{0.0f, 0.0f}, {static_cast<float>(2 * m - 1), 0.0f}};
        for (int k = m - 1; k >= 0; --k) {
            flatComb.points.emplace_back(static_cast<float>(2 * k + 1), 100.0f);
            flatComb.points.emplace_back(static_cast<float>(2 * k), 100.0f);
            if (k > 0) {
                flatComb.points.emplace_back(static_cast<float>(2 * k), 1.0f);
                flatComb.points.emplace_back(static_cast<float>(2 * k - 1), 1.0f);
            }
        }
        const int half = n / 2;
        for (int side = 0; side < 2; ++side)
            for (int k = 0; k < half; ++k) {
                const int j = side == 0 ? k : half - 1 - k;
                // Side 0 runs outwards a quarter unit outside the centre line, and side 1 comes
                // back a quarter unit inside it. The radius grows by 1 per turn over four turns,
                // so the band is 0.5 thick with a gap of 0.5 between turns.
                const double t = 8.0 * M_PI * j / (half - 1), r = 1.0 + t / (2.0 * M_PI) + (side ? -0.25 : 0.25);
                spiral.points.emplace_back(static_cast<float>(r * std::cos(t)), static_cast<float>(r * std::sin(t)));
            }
        outlines.push_back(star);
        outlines.push_back(flatComb);
        outlines.push_back(spiral);
    }
    // Collinear runs along every edge of a square, and every vertex doubled.
    ClosedPolygon runs, doubled;
    for (int side = 0; side < 4; ++side)
        for (int i = 0; i < 25; ++i) {
            // f runs from 0 to 24, so a side starts at its corner and stops one short of the next;
            // runs therefore holds 100 points with no corner twice.
            const float f = static_cast<float>(i);
            const Vec2 p[] = {{f, 0}, {25, f}, {25 - f, 25}, {0, 25 - f}};
            runs.points.push_back(p[side]);
            doubled.points.push_back(p[side]);
            doubled.points.push_back(p[side]);
        }
    outlines.push_back(runs);
    outlines.push_back(doubled);
    // NaN makes ordered comparisons false, so the ear tests may find nothing to clip and the step
    // limit has to end the search.
    outlines.push_back(ClosedPolygon{{0, 0}, {1, 0}, {std::nanf(""), 1}, {0, 1}});
    outlines.push_back(ClosedPolygon{{0, 0}, {1, 0}, {INFINITY, 1}, {0, 1}, {0.5f, 0.5f}});

    for (size_t k = 0; k < outlines.size(); ++k) {
        std::deque<Triangle2> triangles;
        outlines[k].Triangulate(triangles);
        const std::deque<Triangle2> expected = WalkingEveryRing(outlines[k]);
        // The sizes must agree before the loop below indexes triangles by the length of expected.
        ASSERT_EQ(triangles.size(), expected.size()) << "outline " << k;
        for (size_t t = 0; t < expected.size(); ++t)
            for (int c = 0; c < 3; ++c) {
                // Bitwise, so that NaN corners compare too.
                ASSERT_EQ(std::memcmp(&triangles[t].corner[c], &expected[t].corner[c], sizeof(Vec2)), 0)
                    << "outline " << k << " triangle " << t;
            }
    }
}

TEST(MathGrid, CellsOfASquare)
{
    std::deque<ClosedPolygon> cells;
    Square.CutIntoGrid(0, 0, 5, cells);
    ASSERT_EQ(cells.size(), 4u);
    const Vec2 lowCorners[] = {{0, 0}, {5, 0}, {0, 5}, {5, 5}}; // row by row from the bottom, left to right
    for (size_t i = 0; i < cells.size(); ++i) {
        float minX = 0, maxX = 0, minY = 0, maxY = 0;
        cells[i].GetBounds(&minX, &maxX, &minY, &maxY);
        EXPECT_NEAR(minX, lowCorners[i].x, 1e-5f) << "cell " << i;
        EXPECT_NEAR(minY, lowCorners[i].y, 1e-5f) << "cell " << i;
        EXPECT_NEAR(maxX - minX, 5.0f, 1e-5f);
        EXPECT_NEAR(maxY - minY, 5.0f, 1e-5f);
        EXPECT_NEAR(Area(cells[i]), 25.0, 1e-4);
    }
    std::deque<Triangle2> triangles;
    // The grid lines fall at -1, 2, 5, 8 and 11, so the outer cells overhang the square and just
    // their inner parts may be counted. The sum must still be 100.
    Square.TriangulateOnGrid(-1, -1, 3, triangles);
    double sum = 0.0;
    for (const Triangle2& t : triangles) {
        EXPECT_GE(Area(t), 0.0);
        sum += Area(t);
    }
    EXPECT_NEAR(sum, 100.0, 1e-3);
}

TEST(MathGrid, RandomPolygonsOnAGridKeepTheirArea)
{
    std::mt19937 random(23);
    std::uniform_real_distribution<float> cell(0.7f, 4.0f);
    for (int trial = 0; trial < 40; ++trial) {
        const ClosedPolygon star = RandomStar(random, 5 + trial);
        float minX = 0, minY = 0;
        star.GetBounds(&minX, nullptr, &minY, nullptr);
        std::deque<ClosedPolygon> cells;
        const float size = cell(random);
        // The origin lies below and to the left of the star, so its lowest and leftmost points
        // fall inside cells and not on a grid line.
        star.CutIntoGrid(minX - 0.5f, minY - 0.25f, size, cells);
        double sum = 0.0;
        for (const ClosedPolygon& c : cells) {
            float cMinX = 0, cMaxX = 0, cMinY = 0, cMaxY = 0;
            c.GetBounds(&cMinX, &cMaxX, &cMinY, &cMaxY);
            EXPECT_LE(cMaxX - cMinX, size + 1e-3f);
            EXPECT_LE(cMaxY - cMinY, size + 1e-3f);
            sum += Area(c);
        }
        EXPECT_NEAR(sum, Area(star), 1e-3 * Area(star)) << "trial " << trial;

        std::deque<Triangle2> triangles;
        star.TriangulateOnGrid(minX - 0.5f, minY - 0.25f, size, triangles);
        double triangleSum = 0.0;
        for (const Triangle2& t : triangles)
            triangleSum += Area(t);
        EXPECT_NEAR(triangleSum, Area(star), 1e-3 * Area(star)) << "trial " << trial;
    }
}

TEST(MathSubtractConvex, HoleInASquare)
{
    std::deque<ClosedPolygon> pieces{ClosedPolygon{{1, 1}}};
    // The hole's edges are taken in turn, and each splits off what lies outside it from the part
    // still left. Below y = 4 that is 10 by 4, then right of x = 6 it is 4 by 6, above y = 6 it is
    // 6 by 4, and left of x = 4 it is 4 by 2: 40 + 24 + 24 + 8 = 96, the square less the hole.
    Square.SubtractConvex(ClosedPolygon{{4, 4}, {6, 4}, {6, 6}, {4, 6}}, pieces);
    ASSERT_EQ(pieces.size(), 5u);
    ExpectPoints(pieces[0], {{1, 1}}); // appended after what was there
    ExpectPoints(pieces[1], {{0, 0}, {10, 0}, {10, 4}, {0, 4}});
    ExpectPoints(pieces[2], {{10, 4}, {10, 10}, {6, 10}, {6, 4}});
    ExpectPoints(pieces[3], {{6, 10}, {0, 10}, {0, 6}, {6, 6}});
    ExpectPoints(pieces[4], {{0, 6}, {0, 4}, {4, 4}, {4, 6}});
}

TEST(MathSubtractConvex, DisjointContainingAndDegenerate)
{
    std::deque<ClosedPolygon> pieces;
    Square.SubtractConvex(ClosedPolygon{{20, 20}, {30, 20}, {30, 30}, {20, 30}}, pieces);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0], Square);

    pieces.clear();
    Square.SubtractConvex(ClosedPolygon{{-5, -5}, {15, -5}, {15, 15}, {-5, 15}}, pieces);
    EXPECT_TRUE(pieces.empty());

    pieces.clear();
    // Subtracting a polygon without points appends nothing at all, not the untouched square as in
    // the disjoint case.
    Square.SubtractConvex(ClosedPolygon{}, pieces);
    EXPECT_TRUE(pieces.empty());

    // A repeated corner in b is an edge without direction: it cuts nothing.
    std::deque<ClosedPolygon> plain, repeated;
    Square.SubtractConvex(ClosedPolygon{{4, 4}, {6, 4}, {6, 6}, {4, 6}}, plain);
    Square.SubtractConvex(ClosedPolygon{{4, 4}, {6, 4}, {6, 4}, {6, 6}, {4, 6}}, repeated);
    EXPECT_EQ(plain, repeated);
}

TEST(MathSubtractConvex, RandomHolesLeaveTheRestOfTheArea)
{
    std::mt19937 random(29);
    // With centres from 3 to 7 and radii below 1.9, the holes stay between 1.1 and 8.9, so the
    // expected remainder is simply the difference of the two areas.
    std::uniform_real_distribution<float> centre(3.0f, 7.0f), half(0.5f, 1.9f), turn(0.0f, 6.2831853f);
    for (int trial = 0; trial < 50; ++trial) {
        // A convex hole: a regular polygon, turned at random, well inside the square.
        ClosedPolygon hole;
        const int sides = 3 + trial % 6;
        const float cx = centre(random), cy = centre(random), r = half(random), start = turn(random);
        for (int i = 0; i < sides; ++i) {
            const float a = start + 6.2831853f * static_cast<float>(i) / static_cast<float>(sides);
            hole.points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
        }
        std::deque<ClosedPolygon> pieces;
        Square.SubtractConvex(hole, pieces);
        double sum = 0.0;
        for (const ClosedPolygon& p : pieces) {
            EXPECT_GE(Area(p), 0.0);
            sum += Area(p);
        }
        EXPECT_NEAR(sum, Area(Square) - Area(hole), 1e-3) << "trial " << trial;
    }
}

} // namespace
} // namespace tarvik
