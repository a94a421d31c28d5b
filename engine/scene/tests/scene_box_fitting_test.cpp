/*
 * Checks the box fitter from its search upwards: one line search, then the direction-set search
 * over three coordinates, then boxes fitted around point sets and merged boxes. The search
 * callbacks receive a Bowl through an untyped pointer and count their calls in it, so the tests
 * can check the cost of a search as well as its result. The fitting tests judge a box by what it
 * encloses and by its volume against an axis-aligned or known box, not by exact axes. The
 * installed fitter is shared state, so the one test that installs it also sets it back to null.
 */
#include "engine/scene/box_fitting.h"
#include "engine/scene/direction_set_minimiser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tarvik {
namespace {

struct Bowl {
    float centre[3];
    // Raised by both callbacks, and also by a test's own call to BowlValue.
    int calls = 0;
};

// A squared distance weighted 1, 2, 3 by axis, so each axis curves differently and the minimum is
// 0 at the centre alone. With the centre (0.3, -0.7, 1.2), the point (-1.5, 1.5, 0) gives 3.24 +
// 9.68 + 4.32 = 17.24.
float BowlValue(const float* p, void* data)
{
    auto* bowl = static_cast<Bowl*>(data);
    ++bowl->calls;
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
        sum += (p[i] - bowl->centre[i]) * (p[i] - bowl->centre[i]) * static_cast<float>(i + 1);
    return sum;
}

float Constant(const float*, void* data)
{
    ++static_cast<Bowl*>(data)->calls;
    return 7.0f;
}

TEST(SceneMinimiser, LineSearchNarrowsAroundTheBestSample)
{
    const LineMinimiser search(8, 8);
    int calls = 0;
    const auto parabola = [&calls](float t) {
        ++calls;
        return (t - 0.3f) * (t - 0.3f) + 1.0f;
    };
    float value = 0.0f;
    const float t = search.Minimise(parabola, -1.0f, 2.0f, value);
    EXPECT_NEAR(t, 0.3f, 3.0f / 4096.0f); // the bracket shrinks fourfold a round
    EXPECT_FLOAT_EQ(value, parabola(t));
    // Nine samples bound eight intervals. The two next to the best sample form the new bracket,
    // whose ends and middle are already known, so six of its nine samples are new: 1 + 9 + 42 + 1
    // = 53.
    EXPECT_EQ(calls, 1 + 9 + 7 * 6 + 1); // 0, the first samples, then six new ones a round; and the check above

    // A bracket pinned at 0 evaluates 0 alone; the result is never worse than 0's.
    calls = 0;
    EXPECT_EQ(search.Minimise(parabola, 0.0f, 0.0f, value), 0.0f);
    EXPECT_EQ(calls, 1);
    // The low value sits at 0 alone, so any other answer would return 0 instead of -5.
    const auto bump = [](float t) { return t == 0.0f ? -5.0f : 0.0f; };
    EXPECT_EQ(search.Minimise(bump, -1.0f, 1.0f, value), 0.0f);
    EXPECT_EQ(value, -5.0f);
}

TEST(SceneMinimiser, ReachesAQuadraticBowlInsideTheBox)
{
    Bowl bowl{{0.3f, -0.7f, 1.2f}};
    DirectionSetMinimiser minimiser(3, BowlValue, 8, 8, 32, &bowl);
    const float lower[3] = {-2, -2, -2}, upper[3] = {2, 2, 2}, start[3] = {-1.5f, 1.5f, 0.0f};
    // The bowl is never negative, so a value still at -1 would show that the output was not
    // written.
    float point[3], value = -1;
    minimiser.Minimise(lower, upper, start, point, value);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(point[i], bowl.centre[i], 1e-3f);
    EXPECT_NEAR(value, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(value, BowlValue(point, &bowl));
}

TEST(SceneMinimiser, BoundsHoldTheMinimumAtTheWall)
{
    // The weighted sum has no terms that mix axes, so the lowest point of the box is the centre
    // clamped on each axis: (1, 0.5, -1), with the value 16 + 0 + 192 = 208.
    Bowl bowl{{5.0f, 0.5f, -9.0f}}; // outside the box in x and z
    DirectionSetMinimiser minimiser(3, BowlValue, 8, 8, 32, &bowl);
    const float lower[3] = {-1, -1, -1}, upper[3] = {1, 1, 1};
    // The first start lies in the corner with z on the wrong wall, the second has x on the wrong
    // wall, so the search has to cross the box and also stay on a wall.
    for (const auto& start : {std::vector<float>{1, 1, 1}, std::vector<float>{-1, 0, -1}}) {
        float point[3], value = -1;
        minimiser.Minimise(lower, upper, start.data(), point, value);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(point[i], lower[i]);
            EXPECT_LE(point[i], upper[i]);
        }
        EXPECT_NEAR(point[0], 1.0f, 1e-3f);
        EXPECT_NEAR(point[1], 0.5f, 1e-3f);
        EXPECT_NEAR(point[2], -1.0f, 1e-3f);
    }
}

TEST(SceneMinimiser, ConstantFunctionsAndNoCyclesKeepTheStart)
{
    const float lower[3] = {0, 0, 0}, upper[3] = {1, 1, 1}, start[3] = {0.25f, 0.5f, 0.75f};
    Bowl counter{};
    DirectionSetMinimiser constant(3, Constant, 8, 8, 32, &counter);
    float point[3], value = 0;
    constant.Minimise(lower, upper, start, point, value);
    // The comparison is exact: samples that only equal the start must not move the point at all.
    EXPECT_EQ(std::vector<float>(point, point + 3), std::vector<float>(start, start + 3));
    EXPECT_EQ(value, 7.0f);
    const int oneCycle = counter.calls;
    counter.calls = 0;
    DirectionSetMinimiser twoCycles(3, Constant, 8, 8, 2, &counter);
    twoCycles.Minimise(lower, upper, start, point, value);
    EXPECT_EQ(counter.calls, oneCycle); // the zero displacement stops it after one cycle

    Bowl bowl{{0.9f, 0.9f, 0.9f}};
    DirectionSetMinimiser none(3, BowlValue, 8, 8, 0, &bowl);
    none.Minimise(lower, upper, start, point, value);
    EXPECT_EQ(std::vector<float>(point, point + 3), std::vector<float>(start, start + 3));
    EXPECT_FLOAT_EQ(value, BowlValue(start, &bowl));
    EXPECT_EQ(bowl.calls, 2); // the start only, and the check above
}

// Our own generator, so that every machine draws the same points.
class Draws {
public:
    explicit Draws(uint32_t seed) : x(seed) {}
    // Takes bits 16 to 30 of the state, 0 to 32767, so both low and high can be drawn. Seed 1
    // steps to 2745024, whose bits give 41, and Next(-50, 50) returns about -49.87. The state
    // wraps modulo 2^32, which unsigned arithmetic defines.
    float Next(float low, float high)
    {
        x = x * 214013u + 2531011u;
        return low + (high - low) * static_cast<float>((x >> 16) & 0x7fff) / 32767.0f;
    }

private:
    uint32_t x;
};

float BoxVolume(const BoxFit& fit)
{
    return 8.0f * fit.halfSize.x * fit.halfSize.y * fit.halfSize.z;
}

// Projects the offset from the centre on each axis and compares it with that half size. This is a
// distance only while the axes have unit length. The slack takes up rounding for points that lie
// on a face.
bool Encloses(const BoxFit& fit, const Vec3& p)
{
    const Vec3 d = p - fit.centre;
    const float slack = 1e-3f;
    return std::fabs(d.Dot(fit.axes[0])) <= fit.halfSize.x + slack &&
           std::fabs(d.Dot(fit.axes[1])) <= fit.halfSize.y + slack &&
           std::fabs(d.Dot(fit.axes[2])) <= fit.halfSize.z + slack;
}

TEST(SceneBoxFitting, RandomPointSetsAreEnclosedAndNeverLooserThanAxisAligned)
{
    const SceneBoxFitter& fitter = GetSceneBoxFitter();
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        Draws draws(seed);
        // Gives 4 to 16 points: seed 13 makes the smallest set, seed 12 the largest.
        std::vector<Vec3> points(4 + seed % 13);
        // A braced list is evaluated from left to right, so x, y and z take their draws in a fixed
        // order on every compiler.
        for (Vec3& p : points)
            p = {draws.Next(-50, 50), draws.Next(-5, 5), draws.Next(-20, 30)};
        const BoxFit fit = fitter.Fit(points);
        for (const Vec3& p : points)
            EXPECT_TRUE(Encloses(fit, p)) << "seed " << seed;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(fit.axes[i].Length(), 1.0f, 1e-4f);
        EXPECT_NEAR(fit.axes[0].Dot(fit.axes[1]), 0.0f, 1e-4f);
        EXPECT_LE(BoxVolume(fit), BoxVolume(AxisAlignedFit(points)) * (1.0f + 1e-5f)) << "seed " << seed;
    }
}

TEST(SceneBoxFitting, ARotatedCuboidIsFoundAgain)
{
    // The corners of a 40 x 10 x 4 cuboid, turned about two axes and moved.
    Matrix4 turn;
    turn.SetRotationY(0.6f);
    Matrix4 tilt;
    tilt.SetRotationX(0.35f);
    Matrix4 place = turn * tilt;
    // The move is written after the product, so neither rotation turns it and the cuboid's centre
    // is exactly (100, -3, 12).
    place.m[3][0] = 100;
    place.m[3][1] = -3;
    place.m[3][2] = 12;
    std::vector<Vec3> corners;
    for (const Vec3& unit : UnitCubeCorners)
        corners.push_back(TransformCoord(unit.Modulate({20, 5, 2}), place));
    const float trueVolume = 40.0f * 10.0f * 4.0f;
    const BoxFit fit = GetSceneBoxFitter().Fit(corners);
    for (const Vec3& p : corners)
        EXPECT_TRUE(Encloses(fit, p));
    // The true volume is 1600, so results from 1598.4 to 1680 pass: the upper margin allows for a
    // search that stops short, the lower one for rounding.
    EXPECT_LE(BoxVolume(fit), trueVolume * 1.05f);
    EXPECT_GE(BoxVolume(fit), trueVolume * 0.999f);
    EXPECT_LT(BoxVolume(fit), BoxVolume(AxisAlignedFit(corners)));
    EXPECT_NEAR((fit.centre - Vec3(100, -3, 12)).Length(), 0.0f, 0.05f);
}

TEST(SceneBoxFitting, MergedBoxesUseTheInstalledFitter)
{
    OrientedBox a, b;
    Matrix4 turn;
    turn.SetRotationY(0.5f);
    a.transform = turn;
    a.halfSize = {10, 1, 1};
    a.valid = true;
    b = a;
    b.transform.m[3][0] = 1.0f;
    OrientedBox plain = a;
    // Must come before the fitter is installed, since this box is the yardstick for the fitted
    // one.
    plain.Extend(b, Matrix4());
    InstallSceneBoxFitter();
    OrientedBox fitted = a;
    fitted.Extend(b, Matrix4());
    // Set back before the checks, so a failure cannot leave the fitter installed for other tests.
    SetBoxFitter(nullptr);
    const auto volume = [](const OrientedBox& box) { return box.halfSize.x * box.halfSize.y * box.halfSize.z; };
    // Along the shared axes a tight box has half sizes near 10.44, 1 and 1.24, a product of about
    // 12.9. An axis-aligned one needs about 9.76, 1 and 5.67, or 55.3, so a factor of two
    // separates them clearly.
    EXPECT_LT(volume(fitted), volume(plain) * 0.5f);

    OrientedBox single;
    const Vec3 points[2] = {{1, 1, 1}, {3, 5, 1}};
    FitBoxToPoints(points, single);
    EXPECT_TRUE(single.valid);
    EXPECT_NEAR(8 * volume(single), 0.0f, 1e-3f); // flat sets fit into a flat box
}

} // namespace
} // namespace tarvik
