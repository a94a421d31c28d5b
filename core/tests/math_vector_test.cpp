/*
 * Pins the math library's numeric behaviour to values worked out by hand, from angles, vectors and
 * colours to cyclic indices, quaternions, curves and the archive round trip. The tests share no
 * state, so they can run in any order. Tolerances appear where rounding is expected, and the
 * static_assert lines stop the build instead of failing a run. Several cases fix conventions a
 * caller could guess wrongly, such as winding order, component order and the results for
 * degenerate input.
 */
#include "core/archive/archive.h"
#include "core/math/vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace tarvik {
namespace {

// The engine's pi is 3.1415 and its full turn 6.283. A more exact pi differs by about 9e-5, far
// more than EXPECT_FLOAT_EQ allows, so swapping it in fails here.
TEST(MathAngles, UseTheEnginePi)
{
    EXPECT_FLOAT_EQ(DegreesToRadians(180.0f), 3.1415f);
    EXPECT_FLOAT_EQ(RadiansToDegrees(3.1415f), 180.0f);
    EXPECT_FLOAT_EQ(DegreesToRadians(360.0f), 6.283f);
    EXPECT_FLOAT_EQ(HALF_PI * 2.0f, EnginePi);
    EXPECT_FLOAT_EQ(TWO_PI, 2.0f * EnginePi);
}

TEST(MathAngles, WrapAngleBringsValuesIntoRangeAndNeverLoopsForever)
{
    struct Case { float value, low, high, expected; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // -13 needs three turns: two only reach -0.434, still below the range, and the third gives
    // 5.849.
    const Case cases[] = {
        {7.0f, 0.0f, 6.283f, 7.0f - 6.283f},
        {-1.0f, 0.0f, 6.283f, -1.0f + 6.283f},
        {-13.0f, 0.0f, 6.283f, -13.0f + 3 * 6.283f},
        {3.0f, 0.0f, 6.283f, 3.0f},
        {5.0f, 4.0f, 1.0f, 5.0f},  // low above high: unchanged
        {5.0f, 2.0f, 2.0f, 5.0f},  // empty range: unchanged
    };
    for (const Case& c : cases) {
        float v = c.value;
        WrapAngle(v, c.low, c.high);
        EXPECT_NEAR(v, c.expected, 1e-5f) << c.value << " in [" << c.low << ", " << c.high << "]";
    }
    // NaN compares false with both bounds, and infinity minus a turn is still infinity, so
    // repeated subtraction would never end. Both must come back as they were.
    float v = nan;
    WrapAngle(v, 0.0f, 1.0f);
    EXPECT_TRUE(std::isnan(v));
    v = inf;
    WrapAngle(v, 0.0f, 1.0f);
    EXPECT_EQ(v, inf);
    v = 1e30f; // adding a turn no longer changes it
    WrapAngle(v, 0.0f, 6.283f);
    // Floats near 1e30 lie about 7.6e22 apart, so no meaningful angle is left to compare and only
    // the range is checked.
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 6.283f);
}

TEST(MathAngles, LerpAngleTakesTheShortWayAndClampFloatReportsChange)
{
    // The direct difference 6.1 exceeds half a turn, so the path goes back by 0.183 instead. Half
    // of that from 0.1 is 0.0085, expected here one turn higher as 6.2915: the result is not
    // wrapped.
    EXPECT_NEAR(LerpAngle(0.1f, 6.2f, 0.5f), 6.2915f, 1e-4f);
    EXPECT_NEAR(LerpAngle(1.0f, 2.0f, 0.25f), 1.25f, 1e-6f);

    // NaN is replaced by the low bound and counts as a change.
    float v = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(ClampFloat(v, 0.0f, 1.0f));
    EXPECT_EQ(v, 0.0f);
    v = 2.0f;
    EXPECT_TRUE(ClampFloat(v, 0.0f, 1.0f));
    EXPECT_EQ(v, 1.0f);
    v = 0.5f;
    EXPECT_FALSE(ClampFloat(v, 0.0f, 1.0f));
    EXPECT_EQ(v, 0.5f);
}

TEST(MathVectors, NormalizeTreatsShortVectorsByType)
{
    // At length 1e-9 the two types part ways: Vec3 collapses to zero, while Vec2 keeps its value.
    Vec3 v3(1e-9f, 0.0f, 0.0f);
    v3.Normalize();
    EXPECT_EQ(v3, Vec3(0, 0, 0));
    Vec2 v2(1e-9f, 0.0f);
    v2.Normalize();
    EXPECT_EQ(v2, Vec2(1e-9f, 0.0f));
    EXPECT_EQ(Vec3(0, 3, 4).Normalized(), Vec3(0, 0.6f, 0.8f));
    EXPECT_EQ(Vec2(3, 4).Normalized(), Vec2(0.6f, 0.8f));
}

TEST(MathVectors, EqualsIsStrictAndNearlyEqualInclusive)
{
    const Vec3 a(0, 0, 0), b(1e-8f, 0, 0);
    EXPECT_FALSE(a.Equals(b));
    EXPECT_TRUE(a.NearlyEqual(b));
    EXPECT_TRUE(a.Equals(Vec3(5e-9f, -5e-9f, 0)));
    // Each component has its own tolerance. The differences 0.5 and 0.2 just pass; in the next
    // line y differs by 0.3, and one failing component is enough to reject.
    EXPECT_TRUE(Vec2(1, 1).NearlyEqual(Vec2(1.5f, 0.8f), Vec2(0.5f, 0.2f)));
    EXPECT_FALSE(Vec2(1, 1).NearlyEqual(Vec2(1.5f, 0.7f), Vec2(0.5f, 0.2f)));
}

TEST(MathVectors, ArithmeticReadsLikeTheMath)
{
    constexpr Vec3 a(1, 2, 3), b(4, 5, 6);
    static_assert(a + b == Vec3(5, 7, 9));
    static_assert(b - a == Vec3(3, 3, 3));
    static_assert(a.Cross(b) == Vec3(-3, 6, -3));
    static_assert(a.Dot(b) == 32.0f);
    static_assert(2.0f * a == Vec3(2, 4, 6));
    static_assert(a.Modulate(b) == Vec3(4, 10, 18));
    // The edges (1,0,0) and (0,1,0) have the cross product +z, yet -z is expected: points running
    // counter-clockwise as seen from +z give a normal facing away from the viewer.
    static_assert(Vec3::NormalOfPoints({0, 0, 0}, {1, 0, 0}, {0, 1, 0}) == Vec3(0, 0, -1));
    EXPECT_FLOAT_EQ(Vec3(2, 3, 6).Length(), 7.0f);
    // A zero vector has no direction; the angle is defined as 0 instead of NaN.
    EXPECT_FLOAT_EQ(a.AngleBetween(Vec3(0, 0, 0)), 0.0f);
    EXPECT_NEAR(Vec3(1, 0, 0).AngleBetween(Vec3(0, 5, 0)), 1.5707963f, 1e-6f);
    // For nearly opposite vectors rounding can push the cosine below -1, where acos gives NaN. The
    // result must stay at pi.
    EXPECT_NEAR(Vec3(1, 0, 0).AngleBetween(Vec3(-1, 1e-9f, 0)), 3.1415927f, 1e-6f);
    EXPECT_EQ(Vec2(3, 4).ToVec3XZ(), Vec3(3, 0, 4));
    EXPECT_EQ(Vec3(3, 4, 5).ToVec2XZ(), Vec2(3, 5));
    Vec3 snapped(2.7f, -2.7f, 1.5f);
    // Snapping cuts toward zero: -2.7 becomes -2, where floor would give -3. The false flag leaves
    // z alone.
    snapped.SnapToInteger(true, true, false);
    EXPECT_EQ(snapped, Vec3(2, -2, 1.5f));
    EXPECT_FALSE(Vec3(1, 0, 0).Scaled(0.0f).Divided(0.0f).IsFinite());
}

TEST(MathVectors, SignedAngleRotationAndRangeLerp)
{
    EXPECT_NEAR(Vec2(1, 0).SignedAngleTo(Vec2(0, 1)), 1.5707963f, 1e-6f);
    // Signed angles are reported as positive turns: a quarter turn the other way is 6.283 -
    // 1.5708, not -1.5708.
    EXPECT_NEAR(Vec2(1, 0).SignedAngleTo(Vec2(0, -1)), TWO_PI - 1.5707963f, 1e-6f);
    // The offset from the pivot, (1, 0), turns to (0, 1); adding the pivot back gives (1, 2).
    const Vec2 turned = Vec2(2, 1).RotateAbout(Vec2(1, 1), 1.5707963f);
    EXPECT_NEAR(turned.x, 1.0f, 1e-6f);
    EXPECT_NEAR(turned.y, 2.0f, 1e-6f);

    const Vec4 keys(10, 0, 20, 2); // value 10 at key 0, value 20 at key 2
    // 10 + (20 - 10) * (1 - 0) / (2 - 0) = 15. Key 3 gives a factor of 1.5, hence 25.
    EXPECT_FLOAT_EQ(keys.RangeLerp(1.0f), 15.0f);
    EXPECT_FLOAT_EQ(keys.RangeLerp(3.0f), 25.0f); // extrapolated
    // Equal keys leave no span to divide by, so the first value is returned.
    EXPECT_FLOAT_EQ(Vec4(10, 1, 20, 1).RangeLerp(7.0f), 10.0f);
    EXPECT_EQ(Vec4(), Vec4(0, 0, 0, 1));
}

TEST(MathColours, PackClampsAndTruncates)
{
    auto bytes = [](uint32_t v) {
        return std::array<uint32_t, 4>{v >> 24, (v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff};
    };
    // Input is red, green, blue, alpha, while the word holds alpha in its top byte. 0.5 * 255 =
    // 127.5 is cut to 127, not rounded to 128.
    EXPECT_EQ(bytes(PackColorARGB({1, 0.5f, 0, 1})), (std::array<uint32_t, 4>{255, 255, 127, 0}));
    EXPECT_EQ(bytes(PackColorARGB({2, -1, 0.999f, 0.5f})), (std::array<uint32_t, 4>{127, 255, 0, 254}));
    const Vec4 c = UnpackColorARGB(0x80ff0033u);
    EXPECT_FLOAT_EQ(c.x, 1.0f * 255 * 0.003921569f);
    EXPECT_FLOAT_EQ(c.y, 0.0f);
    EXPECT_FLOAT_EQ(c.z, 51 * 0.003921569f);
    EXPECT_FLOAT_EQ(c.w, 128 * 0.003921569f);
    Vec4 rgb(1.5f, -0.5f, 0.5f, 7.0f);
    rgb.ClampRGB();
    EXPECT_EQ(rgb, Vec4(1, 0, 0.5f, 7));
}

TEST(MathCyclicIndex, WrapsBothWays)
{
    struct Case { int index, expected; };
    // In C++ -6 % 5 is -1, so a negative remainder needs the ring size added to land on 4.
    const Case cases[] = {{7, 2}, {-1, 4}, {-5, 0}, {-6, 4}, {0, 0}, {4, 4}, {10, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CyclicIndex(c.index, 5).Get(), c.expected) << c.index;
    CyclicIndex i(4, 5);
    ++i;
    EXPECT_EQ(i.Get(), 0);
    EXPECT_EQ(i.Minus(2).Get(), 3);
    EXPECT_TRUE(i.IsBelow(6));
    EXPECT_EQ(CyclicIndex(3, 0).Get(), 0); // an empty ring never divides by zero
}

TEST(MathQuaternions, AxisAngleAndSlerp)
{
    EXPECT_EQ(Quaternion::FromAxisAngle(1.0f, Vec3(0, 0, 0)), Vec4(0, 0, 0, 1));
    // The axis has length 2 but z is still the plain sine of the half angle, so the axis must be
    // normalized first.
    const Vec4 q = Quaternion::FromAxisAngle(1.5707963f, Vec3(0, 0, 2));
    EXPECT_NEAR(q.z, std::sin(0.7853982f), 1e-6f);
    EXPECT_NEAR(q.w, std::cos(0.7853982f), 1e-6f);
    EXPECT_EQ(q.x, 0.0f);

    // Equal quaternions have no angle between them, and the usual slerp weights divide by its
    // sine.
    const Vec4 same = Quaternion::Slerp(q, q, 0.3f);
    EXPECT_EQ(same, q);
    const Vec4 half = Quaternion::Slerp(Vec4(), q, 0.5f);
    EXPECT_NEAR(half.z, std::sin(0.3926991f), 1e-6f);
    EXPECT_NEAR(half.w, std::cos(0.3926991f), 1e-6f);
    // The negated quaternion is the same rotation: slerp takes the short way.
    const Vec4 viaNegated = Quaternion::Slerp(Vec4(), q.Scaled(-1.0f), 0.5f);
    EXPECT_NEAR(viaNegated.z, half.z, 1e-6f);
    EXPECT_NEAR(viaNegated.w, half.w, 1e-6f);
}

TEST(MathCurves, BernsteinTableAndBezier)
{
    EXPECT_EQ(Binomial(5, 2), 10.0f);
    EXPECT_EQ(Binomial(10, 3), 120.0f);
    // A k outside 0 to n yields 1, not the mathematical 0.
    EXPECT_EQ(Binomial(4, -1), 1.0f);
    EXPECT_EQ(Binomial(3, 5), 1.0f);

    // Degree 3 ignores the third decimal of t, while degree 4 below must follow it exactly.
    EXPECT_EQ(Bernstein(3, 1, 0.555f), Bernstein(3, 1, 0.55f));
    EXPECT_NEAR(Bernstein(3, 1, 0.55f), 3 * 0.55 * 0.45 * 0.45, 1e-6);
    EXPECT_NEAR(Bernstein(4, 1, 0.555f), 4 * 0.555 * std::pow(0.445, 3), 1e-6);
    EXPECT_NEAR(Bernstein(2, 1, 1.5f), 2 * 1.5 * -0.5, 1e-6); // outside [0, 1]: computed

    const Vec3 line[4] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    EXPECT_NEAR(BezierPoint(line, 3, 0.5f).x, 1.5f, 1e-6f);

    Vec3 grid[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            grid[4 * r + c] = Vec3(static_cast<float>(c), 0.0f, static_cast<float>(r));
    Vec3 point, normal;
    BezierPatch(grid, 0.5f, 0.5f, point, normal);
    EXPECT_NEAR(point.x, 1.5f, 1e-6f);
    EXPECT_NEAR(point.z, 1.5f, 1e-6f);
    EXPECT_NEAR(normal.x, 0.0f, 1e-6f);
    // Neighbouring control points are 1 apart, so without the factor 3 the tangents are (0,0,1)
    // and (1,0,0), and their cross product is (0,1,0).
    EXPECT_NEAR(normal.y, 1.0f, 1e-6f); // (v tangent) x (u tangent), without the factor 3
    EXPECT_NEAR(normal.z, 0.0f, 1e-6f);
}

TEST(MathVectors, SaveAndLoadThroughTheArchive)
{
    std::stringbuf buffer;
    {
        Archive out(&buffer, true);
        Vec2(1, 2).Save(out);
        Vec3(3, 4, 5).Save(out);
        Vec4(6, 7, 8, 9).Save(out);
    }
    EXPECT_EQ(buffer.str().size(), 9u * 5u); // nine tagged floats
    Archive in(&buffer, false);
    Vec2 a;
    Vec3 b;
    Vec4 c;
    // The stream holds bare floats with no vector boundaries, so loads must follow the order of
    // the saves.
    a.Load(in);
    b.Load(in);
    c.Load(in);
    EXPECT_EQ(a, Vec2(1, 2));
    EXPECT_EQ(b, Vec3(3, 4, 5));
    EXPECT_EQ(c, Vec4(6, 7, 8, 9));
}

} // namespace
} // namespace tarvik
