/*
 * These tests hold the closed polygon to exact results for winding, point order, containment,
 * bounds, offsetting and its archived form. Cases that change an outline work on their own polygon
 * or on a copy of the shared constant square, so no case depends on another having run. The
 * archive cases write through one archive and read the same buffer back through a second, which
 * ties the byte layout, the round trip and the handling of a wrong count together.
 */
#include "core/archive/archive.h"
#include "core/math/closed_polygon.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tarvik {
namespace {

// Listed counterclockwise with y pointing up: along the bottom, up the right side, back along the
// top. The winding and offset expectations below rest on this order.
const ClosedPolygon Square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};

// The count is asserted first because the loop indexes both lists by the expected size. A fatal
// failure returns from this helper only; the calling test carries on.
void ExpectPoints(const ClosedPolygon& actual, const std::vector<Vec2>& expected, float tolerance = 1e-4f)
{
    ASSERT_EQ(actual.Count(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual.points[i].x, expected[i].x, tolerance) << "point " << i;
        EXPECT_NEAR(actual.points[i].y, expected[i].y, tolerance) << "point " << i;
    }
}

TEST(MathClosedPolygon, Orientation)
{
    EXPECT_FALSE(Square.IsClockwise());
    ClosedPolygon clockwise{{0, 10}, {10, 10}, {10, 0}, {0, 0}};
    EXPECT_TRUE(clockwise.IsClockwise());
    clockwise.MakeCounterClockwise();
    // Reversing the whole clockwise list gives (0, 0), (10, 0), (10, 10), (0, 10), which is the
    // order of the shared square, so the starting point agrees too.
    EXPECT_EQ(clockwise, Square);

    // Two points enclose no area and so have no winding. They count as not clockwise, and the call
    // must leave their order alone.
    ClosedPolygon two{{0, 0}, {1, 1}};
    EXPECT_FALSE(two.IsClockwise());
    two.MakeCounterClockwise();
    EXPECT_EQ(two, ClosedPolygon({{0, 0}, {1, 1}}));

    // The corner at (4, 4) turns right while the others turn left, so the winding has to come from
    // the whole outline and not from a single corner.
    const ClosedPolygon lShape{{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}};
    EXPECT_FALSE(lShape.IsClockwise());
    ClosedPolygon reversed = lShape;
    reversed.Reverse();
    EXPECT_TRUE(reversed.IsClockwise());

    // A point repeated in place does not turn the outline round.
    EXPECT_FALSE(ClosedPolygon({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}).IsClockwise());
    EXPECT_TRUE(ClosedPolygon({{0, 0}, {0, 10}, {0, 10}, {10, 10}, {10, 0}}).IsClockwise());
}

TEST(MathClosedPolygon, RotateStartAndReverse)
{
    ClosedPolygon p{{1, 0}, {2, 0}, {3, 0}};
    p.RotateStart();
    EXPECT_EQ(p, ClosedPolygon({{2, 0}, {3, 0}, {1, 0}}));
    // With one point the rotation changes nothing, and with none there is no first point to move.
    ClosedPolygon one{{5, 5}};
    one.RotateStart();
    EXPECT_EQ(one, ClosedPolygon({{5, 5}}));
    ClosedPolygon empty;
    empty.RotateStart();
    EXPECT_EQ(empty.Count(), 0u);
    // Indices wrap both ways. After the rotation the points are (2, 0), (3, 0), (1, 0), so -1 is
    // the last one and 4 comes round to index 1.
    EXPECT_EQ(p.At(-1), Vec2(1, 0));
    EXPECT_EQ(p.At(4), Vec2(3, 0));
}

TEST(MathClosedPolygon, PointTests)
{
    // The two answers differ only for (5, 0): the plain test takes in a point on the bottom edge,
    // the stricter one does not. Both leave out the point on the left edge.
    struct Case { Vec2 p; bool contains, excludingVertices; };
    const Case cases[] = {
        {{5, 5}, true, true},
        {{15, 0}, false, false}, // level with the bottom edge, right of the square
        {{5, 0}, true, false},   // on the bottom edge
        {{0, 5}, false, false},  // on the left edge
        {{20, 5}, false, false},
        {{-1, 5}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Square.Contains(c.p), c.contains) << c.p.x << ", " << c.p.y;
        EXPECT_EQ(Square.ContainsExcludingVertices(c.p), c.excludingVertices) << c.p.x << ", " << c.p.y;
    }
    const ClosedPolygon lShape{{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}};
    EXPECT_TRUE(lShape.Contains({2, 8}));
    // (8, 8) is inside the bounding box but in the notch of the L.
    EXPECT_FALSE(lShape.Contains({8, 8}));
    EXPECT_TRUE(lShape.ContainsExcludingVertices({8, 2}));
}

TEST(MathClosedPolygon, BoundsAndExtent)
{
    // The value -7 marks outputs that were not written: an empty polygon has no bounds and must
    // leave them as they are.
    float minX = -7, maxX = -7, minY = -7, maxY = -7;
    ClosedPolygon().GetBounds(&minX, &maxX, &minY, &maxY);
    EXPECT_EQ(minX, -7.0f);
    EXPECT_EQ(maxY, -7.0f);
    const ClosedPolygon p{{3, -1}, {8, 2}, {-2, 6}};
    p.GetBounds(&minX, &maxX, nullptr, &maxY);
    EXPECT_EQ(minX, -2.0f);
    EXPECT_EQ(maxX, 8.0f);
    EXPECT_EQ(maxY, 6.0f);
    float width = 0, depth = 0;
    // The extents are differences of the bounds: 8 - (-2) = 10 across and 6 - (-1) = 7 deep.
    p.GetExtent(&width, &depth);
    EXPECT_EQ(width, 10.0f);
    EXPECT_EQ(depth, 7.0f);
    EXPECT_EQ(p.GetMaxExtent(), 10.0f);
    EXPECT_EQ(ClosedPolygon().GetMaxExtent(), 0.0f);
}

TEST(MathClosedPolygon, Offset)
{
    ClosedPolygon grown = Square;
    grown.Offset(1, false);
    ExpectPoints(grown, {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}});

    ClosedPolygon shrunk = Square;
    shrunk.Inset(1, false);
    ExpectPoints(shrunk, {{1, 1}, {9, 1}, {9, 9}, {1, 9}});

    ClosedPolygon bevelled = Square;
    bevelled.Offset(1, true);
    ASSERT_EQ(bevelled.Count(), 8u);
    // The bevel cuts the corner at distance 1 along its diagonal, on the line x + y = -1.41421.
    // Where that meets the moved edges x = -1 and y = -1, the other coordinate is -0.41421.
    EXPECT_NEAR(bevelled.points[0].x, -1.0f, 1e-5f);
    EXPECT_NEAR(bevelled.points[0].y, -0.41421f, 1e-5f);
    EXPECT_NEAR(bevelled.points[1].x, -0.41421f, 1e-5f);
    EXPECT_NEAR(bevelled.points[1].y, -1.0f, 1e-5f);

    // Shrinking bevels only the reflex corner of the L (point 3 at (4, 4)).
    ClosedPolygon lShape{{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}};
    lShape.Inset(1, true);
    EXPECT_EQ(lShape.Count(), 7u);
    EXPECT_NEAR(lShape.points[0].x, 1.0f, 1e-5f);
    // Point 3 is the first of the two bevel points and still lies on the edge y = 4, which has
    // moved down to 3.
    EXPECT_NEAR(lShape.points[3].y, 3.0f, 1e-5f);

    // A straight run through a vertex has parallel edges: the moved vertex stays on its edge.
    ClosedPolygon straight{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}};
    straight.Offset(1, false);
    EXPECT_NEAR(straight.points[1].x, 5.0f, 1e-5f);
    EXPECT_NEAR(straight.points[1].y, -1.0f, 1e-5f);
}

TEST(MathClosedPolygon, SaveAndLoad)
{
    std::stringbuf buffer;
    {
        Archive out(&buffer, true);
        ClosedPolygon({{1, 2}, {3, 4}, {5, 6}}).Save(out);
    }
    const std::string bytes = buffer.str();
    ASSERT_EQ(bytes.size(), 5u + 6u * 5u); // a long, then six floats
    EXPECT_EQ(bytes[0], Archive::TagLong);
    // The four bytes after the tag hold the count with the most significant byte first, so the 3
    // is in the last of them.
    EXPECT_EQ(bytes[4], 3);
    EXPECT_EQ(bytes[5], Archive::TagFloat);

    // The target starts with more points than were stored, so leftovers or appended points would
    // show up in the comparison.
    ClosedPolygon loaded{{9, 9}, {9, 9}, {9, 9}, {9, 9}, {9, 9}};
    Archive in(&buffer, false);
    loaded.Load(in, CurrentFileVersion);
    EXPECT_EQ(loaded, ClosedPolygon({{1, 2}, {3, 4}, {5, 6}}));

    ClosedPolygon3D level;
    level.points = {{1, 1}, {2, 2}};
    level.height = 7.5f;
    std::stringbuf buffer3;
    {
        Archive out(&buffer3, true);
        level.Save(out);
    }
    ClosedPolygon3D back;
    Archive in3(&buffer3, false);
    back.Load(in3, CurrentFileVersion);
    EXPECT_EQ(back.points, level.points);
    EXPECT_EQ(back.height, 7.5f);
}

TEST(MathClosedPolygon, LoadOfADamagedCountStopsAtTheData)
{
    // The written count and the number of floats behind it are set separately, so they can
    // disagree. The floats are 0, 1, 2 and so on, which makes the first two points (0, 1) and (2,
    // 3).
    auto loadFrom = [](int32_t count, int floats) {
        std::stringbuf buffer;
        {
            Archive out(&buffer, true);
            out.Write(count);
            for (int i = 0; i < floats; ++i)
                out.Write(static_cast<float>(i));
        }
        ClosedPolygon p{{9, 9}, {9, 9}};
        Archive in(&buffer, false);
        p.Load(in, CurrentFileVersion);
        return p;
    };
    // A huge count with two points behind it reads what is there and stops.
    const ClosedPolygon huge = loadFrom(0x7fffffff, 4);
    // One point beyond the two stored is tolerated, for a read that meets the end of the data
    // while filling it.
    ASSERT_LE(huge.Count(), 3u);
    EXPECT_EQ(huge.points[0], Vec2(0, 1));
    EXPECT_EQ(huge.points[1], Vec2(2, 3));
    // A negative count gives an empty polygon, and the two points it held before are gone as well.
    EXPECT_EQ(loadFrom(-4, 0).Count(), 0u);
}

} // namespace
} // namespace tarvik
