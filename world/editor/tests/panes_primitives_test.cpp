// The rings of the five primitives, worked out by hand for small cases.
#include "world/editor/primitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tarvik {
namespace {

// Checks the ring builders as plain calculations: each test calls a Make...Rings function, or
// PrimitiveRingsFor with a parameter set, and compares the returned rings with numbers worked out
// in the test. RingHeights reduces a result to one height per ring, while ExpectVertex checks
// corners by index, so the order of the vertices is tested as well as the size. No engine or
// document is needed.
std::vector<float> RingHeights(const PrimitiveRings& p)
{
    std::vector<float> out;
    // An empty ring gives -1, a height that no expectation here contains, so it shows up as a
    // mismatch.
    for (const OnePolygon& ring : p.rings)
        out.push_back(ring.vertices.empty() ? -1.0f : ring.vertices[0].position.y);
    return out;
}

// A bad index ends this helper alone, before the vertex is read; the calling test goes on. The
// tolerance of 0.002 takes up rounding.
void ExpectVertex(const OnePolygon& ring, int i, float x, float y, float z)
{
    SCOPED_TRACE("vertex " + std::to_string(i));
    ASSERT_LT(i, ring.Count());
    EXPECT_NEAR(ring.vertices[static_cast<size_t>(i)].position.x, x, 2e-3f);
    EXPECT_NEAR(ring.vertices[static_cast<size_t>(i)].position.y, y, 2e-3f);
    EXPECT_NEAR(ring.vertices[static_cast<size_t>(i)].position.z, z, 2e-3f);
}

TEST(Primitives, BoxRingsStepInWholeUnits)
{
    // The step is cut to whole units before it is multiplied: 250 / 3 gives 83, so the top ring
    // lies at 249, not at the 250 asked for.
    const PrimitiveRings box = MakeBoxRings(4, 100.0f, 250.0f);
    EXPECT_EQ(RingHeights(box), (std::vector<float>{0.0f, 83.0f, 166.0f, 249.0f}));
    EXPECT_EQ(box.wallTextureMode, 1);
    EXPECT_EQ(box.tesselationU, 0);
    EXPECT_FALSE(box.smooth);
    for (const OnePolygon& ring : box.rings) {
        ASSERT_EQ(ring.Count(), 4);
        const float y = ring.vertices[0].position.y;
        ExpectVertex(ring, 0, -50, y, -50);
        ExpectVertex(ring, 1, 50, y, -50);
        ExpectVertex(ring, 2, 50, y, 50);
        ExpectVertex(ring, 3, -50, y, 50);
    }
    // Below one unit every ring sits at 0.
    EXPECT_EQ(RingHeights(MakeBoxRings(3, 10.0f, 0.5f)), (std::vector<float>{0.0f, 0.0f, 0.0f}));
    // A typed height beyond any whole number of units, or none at all, gives
    // flat rings instead of heights from an undefined conversion.
    for (float height : {1e30f, -1e30f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
        EXPECT_EQ(RingHeights(MakeBoxRings(3, 10.0f, height)), (std::vector<float>{0.0f, 0.0f, 0.0f})) << height;
        EXPECT_EQ(RingHeights(MakeCylinderRings(4, 3, 10.0f, height)), (std::vector<float>{0.0f, 0.0f, 0.0f}))
            << height;
    }
}

TEST(Primitives, PyramidRingsShrinkTowardsAnEleventhOfTheBase)
{
    const PrimitiveRings pyramid = MakePyramidRings(3, 100.0f, 100.0f);
    EXPECT_EQ(RingHeights(pyramid), (std::vector<float>{0.0f, 50.0f, 100.0f}));
    // The side at height y is 100 * (1 - y / 110), with 110 as 1.1 times the height: 100 at the
    // base, about 54.5 at y 50 and about 9.1 at the top, which stays a square.
    const float sides[] = {100.0f, 100.0f * (1.0f - 50.0f / 110.0f), 100.0f / 11.0f};
    for (int k = 0; k < 3; ++k) {
        const float s = sides[k] / 2.0f;
        ExpectVertex(pyramid.rings[static_cast<size_t>(k)], 0, -s, 50.0f * k, -s);
        ExpectVertex(pyramid.rings[static_cast<size_t>(k)], 2, s, 50.0f * k, s);
    }
    EXPECT_EQ(pyramid.tesselationU, 2);
    EXPECT_EQ(pyramid.placementVariant, 1);
}

TEST(Primitives, CylinderAndConeRings)
{
    const PrimitiveRings cylinder = MakeCylinderRings(4, 2, 10.0f, 100.0f);
    EXPECT_EQ(RingHeights(cylinder), (std::vector<float>{0.0f, 100.0f}));
    ExpectVertex(cylinder.rings[0], 0, 10, 0, 0);
    ExpectVertex(cylinder.rings[0], 1, 0, 0, 10);
    ExpectVertex(cylinder.rings[1], 2, -10, 100, 0);
    EXPECT_TRUE(cylinder.smooth);
    EXPECT_EQ(cylinder.wallTextureMode, 0);
    EXPECT_EQ(cylinder.tesselationU, 5);
    // Fewer than three vertices still make a triangle.
    EXPECT_EQ(MakeCylinderRings(2, 2, 10.0f, 10.0f).rings[0].Count(), 3);

    // Base width r, top r / 11: the square's x and z are halved at the base.
    const PrimitiveRings cone = MakeConeRings(4, 3, 10.0f, 110.0f);
    EXPECT_EQ(RingHeights(cone), (std::vector<float>{0.0f, 55.0f, 110.0f}));
    // The pyramid's rule again, with 1.1 * 110 = 121: 5 at the base, about 2.73 at y 55 and about
    // 0.45 at the top.
    const float halfWidths[] = {5.0f, 5.0f * (1.0f - 55.0f / 121.0f), 5.0f / 11.0f};
    for (int k = 0; k < 3; ++k) {
        ExpectVertex(cone.rings[static_cast<size_t>(k)], 0, halfWidths[k], 55.0f * k, 0);
        ExpectVertex(cone.rings[static_cast<size_t>(k)], 1, 0, 55.0f * k, halfWidths[k]);
    }
}

TEST(Primitives, RoundedCylinderCapsAndBody)
{
    // Two segments in each cap and one in the body make 2 + 2 + 2 = 6 rings, up to 20 + 100 + 20 =
    // 140. In a cap, each step of 10 in height changes the radius by 3: 4, 7, 10.
    const PrimitiveRings rounded = MakeRoundedCylinderRings(4, 1, 2, 10.0f, 4.0f, 100.0f, 20.0f);
    EXPECT_EQ(RingHeights(rounded), (std::vector<float>{0.0f, 10.0f, 20.0f, 120.0f, 130.0f, 140.0f}));
    const float radii[] = {4.0f, 7.0f, 10.0f, 10.0f, 7.0f, 4.0f};
    for (size_t k = 0; k < rounded.rings.size(); ++k) {
        SCOPED_TRACE("ring " + std::to_string(k));
        ExpectVertex(rounded.rings[k], 0, radii[k], rounded.rings[k].vertices[0].position.y, 0);
    }
    // No caps and one body segment: a plain cylinder of two rings.
    const PrimitiveRings plain = MakeRoundedCylinderRings(5, 1, 0, 10.0f, 4.0f, 100.0f, 20.0f);
    EXPECT_EQ(RingHeights(plain), (std::vector<float>{0.0f, 100.0f}));
}

TEST(Primitives, ParametersPickTheKindAndItsCounts)
{
    NewPolyObjectParameters p;
    p.WidthSegments = 5;
    p.HeightSegments = 1;
    p.EndingHeightSegments = 1;
    p.Radius = 500.0f;
    p.EndingRadius = 333.33f;
    p.Height = 500.0f;
    p.EndingHeight = 125.0f;
    // With five width segments kind 5 has five vertices, but kinds 6 and 1 have six. One height
    // segment means two rings; kind 1 adds one more at each end for its caps, which makes four.
    const struct {
        int kind;
        bool made;
        size_t rings;
        int vertices;
    } rows[] = {
        {2, true, 2, 4}, {3, true, 2, 4}, {5, true, 2, 5}, {6, true, 2, 6},
        {1, true, 4, 6}, {0, false, 0, 0}, {4, false, 0, 0}, {-1, false, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("kind " + std::to_string(row.kind));
        p.Kind = row.kind;
        PrimitiveRings out;
        ASSERT_EQ(PrimitiveRingsFor(p, out), row.made);
        if (!row.made)
            continue;
        ASSERT_EQ(out.rings.size(), row.rings);
        EXPECT_EQ(out.rings[0].Count(), row.vertices);
    }
}

} // namespace
} // namespace tarvik
