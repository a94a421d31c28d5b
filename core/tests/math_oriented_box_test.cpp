/*
 * Checks an oriented box given by a transform, half sizes and a valid flag: its radius,
 * containment, segment hits, growth, axis-aligned bounds and archive format. Most cases start from
 * Box(), which builds a valid box, while a default-constructed box stands for the empty one. Where
 * a call takes a further matrix, it places one box relative to the other operand, so several cases
 * shift it to show which side moves. The fitter used for growing is installed globally, so the
 * Extend case has to remove it again.
 */
#include "core/archive/archive.h"
#include "core/math/oriented_box.h"
#include "core/tests/math_expect.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tarvik {
namespace {

OrientedBox Box(const Vec3& half, const Matrix4& transform = Matrix4())
{
    OrientedBox b;
    b.transform = transform;
    b.halfSize = half;
    b.valid = true;
    return b;
}

TEST(MathOrientedBox, RadiusAndEmptyBoxes)
{
    EXPECT_FLOAT_EQ(Box({3, 4, 0}).Radius(), 5.0f);
    // The full half diagonal of {1, 2, 2} would be 3. The expected sqrt(8) is the length over the
    // two larger half sizes, which also gives 5 for {3, 4, 0}.
    EXPECT_FLOAT_EQ(Box({1, 2, 2}).Radius(), std::sqrt(8.0f));
    OrientedBox empty;
    EXPECT_FLOAT_EQ(empty.Radius(), 100.0f);
    float distance = -1.0f;
    EXPECT_FALSE(empty.IntersectSegment({{-5, 0, 0}, {5, 0, 0}}, Matrix4(), distance, nullptr));
    // A failed test on an invalid box must leave the caller's distance as it was.
    EXPECT_EQ(distance, -1.0f);
    OrientedBox cleared = Box({1, 1, 1}, Matrix4().SetTranslation(3, 3, 3));
    cleared.Clear();
    EXPECT_FALSE(cleared.valid);
    EXPECT_TRUE(cleared.transform.Equals(Matrix4()));
}

TEST(MathOrientedBox, Containment)
{
    const OrientedBox unit = Box({1, 1, 1});
    EXPECT_TRUE(unit.IsInside(unit, Matrix4())); // bounds included
    EXPECT_TRUE(Box({0.5f, 0.5f, 0.5f}, Matrix4().SetTranslation(0.5f, 0, 0)).IsInside(unit, Matrix4()));
    // The half size 0.5 plus the shift 0.6 reaches x = 1.1, past the face at 1; the shift of 0.5
    // above just touches it.
    EXPECT_FALSE(Box({0.5f, 0.5f, 0.5f}, Matrix4().SetTranslation(0.6f, 0, 0)).IsInside(unit, Matrix4()));
    // Turned by 45 degrees its corners reach out of the same box.
    EXPECT_FALSE(Box({0.9f, 0.9f, 0.9f}, Matrix4().SetRotationZ(0.7853982f)).IsInside(unit, Matrix4()));
    // The placement moves the outer box into this box's frame.
    const OrientedBox far = Box({0.5f, 0.5f, 0.5f}, Matrix4().SetTranslation(10, 0, 0));
    EXPECT_FALSE(far.IsInside(unit, Matrix4()));
    EXPECT_TRUE(far.IsInside(unit, Matrix4().SetTranslation(10, 0, 0)));
}

TEST(MathOrientedBox, SegmentCrossings)
{
    const OrientedBox unit = Box({1, 1, 1});
    float distance = 0.0f;
    Vec3 point;
    // Through the edge where the faces x = +1 and y = +1 meet.
    ASSERT_TRUE(unit.IntersectSegment({{0, 2, 0}, {2, 0, 0}}, Matrix4(), distance, &point));
    // The distance is a length from the segment's start, not a fraction: (0, 2) to (1, 1) is
    // sqrt(2), although the hit is halfway.
    EXPECT_NEAR(distance, std::sqrt(2.0f), 1e-6f);
    ExpectNear(point, {1, 1, 0});
    // From inside: the face it leaves through.
    ASSERT_TRUE(unit.IntersectSegment({{0, 0, 0}, {5, 0, 0}}, Matrix4(), distance, &point));
    EXPECT_FLOAT_EQ(distance, 1.0f);
    ExpectNear(point, {1, 0, 0});
    // Nearest of two crossings.
    ASSERT_TRUE(unit.IntersectSegment({{-4, 0.5f, 0}, {4, 0.5f, 0}}, Matrix4(), distance, &point));
    EXPECT_FLOAT_EQ(distance, 3.0f);
    ExpectNear(point, {-1, 0.5f, 0});
    // Crossings are limited to the segment, and a miss is a miss.
    EXPECT_FALSE(unit.IntersectSegment({{2, 0, 0}, {5, 0, 0}}, Matrix4(), distance, nullptr));
    EXPECT_FALSE(unit.IntersectSegment({{-4, 1.5f, 0}, {4, 1.5f, 0}}, Matrix4(), distance, nullptr));

    // A placed box and a placed segment.
    const OrientedBox moved = Box({1, 1, 1}, Matrix4().SetTranslation(10, 0, 0));
    // The matrix lifts the box from (10, 0, 0) to (10, 5, 0). The segment then enters at z = -1,
    // two units from its start, and the point comes back in the segment's space.
    ASSERT_TRUE(moved.IntersectSegment({{10, 5, -3}, {10, 5, 3}}, Matrix4().SetTranslation(0, 5, 0), distance,
                                       &point));
    EXPECT_FLOAT_EQ(distance, 2.0f);
    ExpectNear(point, {10, 5, -1});
}

class RecordingFitter : public BoxFitter {
public:
    BoxFit Fit(std::span<const Vec3> points) const override
    {
        seen.assign(points.begin(), points.end());
        return AxisAlignedFit(points);
    }
    // Fit is const, so the record of its input has to be mutable.
    mutable std::vector<Vec3> seen;
};

TEST(MathOrientedBox, Extend)
{
    OrientedBox box;
    box.Extend(OrientedBox(), Matrix4());
    EXPECT_FALSE(box.valid);
    const OrientedBox child = Box({1, 2, 3}, Matrix4().SetTranslation(1, 0, 0));
    box.Extend(child, Matrix4());
    EXPECT_TRUE(box.valid);
    EXPECT_EQ(box.halfSize, child.halfSize);
    EXPECT_TRUE(box.transform.Equals(child.transform));

    OrientedBox placed;
    placed.Extend(child, Matrix4().SetTranslation(0, 5, 0));
    // The child's own offset (1, 0, 0) and the placement (0, 5, 0) are combined when an empty box
    // takes over the child.
    EXPECT_EQ(placed.transform.Translation(), Vec3(1, 5, 0));

    // Both valid: the grown box encloses both, through the installed fitter.
    RecordingFitter fitter;
    SetBoxFitter(&fitter);
    const OrientedBox other = Box({1, 1, 1}, Matrix4().SetRotationY(0.5f));
    OrientedBox grown = box;
    grown.Extend(other, Matrix4().SetTranslation(4, 0, 0));
    // Uninstalled before the first ASSERT, which returns on failure and would otherwise leave the
    // global pointer aimed at a dead local.
    SetBoxFitter(nullptr);
    // Eight corners from each of the two boxes.
    ASSERT_EQ(fitter.seen.size(), 16u);
    ExpectNear(fitter.seen[0], {0, -2, -3});
    EXPECT_TRUE(grown.valid);
    // Corners of the fitted box may land a rounding error outside it, so containment is tested
    // against a slightly larger copy.
    const float slack = 1e-5f;
    OrientedBox roomy = grown;
    roomy.halfSize += Vec3(slack, slack, slack);
    EXPECT_TRUE(box.IsInside(roomy, Matrix4()));
    // IsInside wants the outer box in this box's frame, hence -4, the inverse of the placement
    // used for growing.
    EXPECT_TRUE(other.IsInside(roomy, Matrix4().SetTranslation(-4, 0, 0)));

    // Without a fitter the default fit encloses them too.
    OrientedBox byDefault = box;
    byDefault.Extend(other, Matrix4().SetTranslation(4, 0, 0));
    byDefault.halfSize += Vec3(slack, slack, slack);
    EXPECT_TRUE(other.IsInside(byDefault, Matrix4().SetTranslation(-4, 0, 0)));
}

TEST(MathOrientedBox, AxisAlignedBounds)
{
    // Rotation comes first in the product and is applied first, so the centre stays at (5, 0, 0)
    // instead of turning about the origin.
    const OrientedBox turned = Box({1, 1, 1}, Matrix4().SetRotationZ(0.7853982f) * Matrix4().SetTranslation(5, 0, 0));
    const OrientedBox bounds = turned.AxisAlignedBounds();
    EXPECT_FALSE(bounds.valid);
    // The bounds are not marked valid, so Radius gives the empty-box value in spite of the filled
    // half sizes.
    EXPECT_FLOAT_EQ(bounds.Radius(), 100.0f);
    ExpectNear(bounds.transform.Translation(), {5, 0, 0});
    ExpectNear(bounds.halfSize, {std::sqrt(2.0f), std::sqrt(2.0f), 1});
    EXPECT_EQ(bounds.transform.AxisX(), Vec3(1, 0, 0));
}

TEST(MathOrientedBox, SaveAndLoad)
{
    const OrientedBox box = Box({1, 2, 3}, Matrix4().SetRotationX(0.3f) * Matrix4().SetTranslation(4, 5, 6));
    std::stringbuf buffer;
    {
        Archive out(&buffer, true);
        box.Save(out);
        OrientedBox().Save(out);
    }
    // Sixteen matrix floats and three half sizes, five bytes per stored value: 100 bytes a box,
    // 200 in total.
    ASSERT_EQ(buffer.str().size(), 2u * (19u * 5u + 5u)); // 19 floats and a long each
    Archive in(&buffer, false);
    // b starts as a valid box, so the second load has to overwrite old contents with the empty
    // state.
    OrientedBox a, b = box;
    a.Load(in, CurrentFileVersion);
    b.Load(in, CurrentFileVersion);
    EXPECT_TRUE(a.valid);
    EXPECT_TRUE(a.transform.Equals(box.transform));
    EXPECT_EQ(a.halfSize, box.halfSize);
    EXPECT_FALSE(b.valid);
    EXPECT_EQ(b.halfSize, Vec3(0, 0, 0));

    // Only the long 1 marks a valid box.
    std::stringbuf two;
    {
        Archive out(&two, true);
        // Written by hand in the order Load reads: matrix, half size, then the flag.
        box.transform.Save(out);
        box.halfSize.Save(out);
        out.Write(int32_t(2));
    }
    Archive inTwo(&two, false);
    OrientedBox c;
    c.Load(inTwo, CurrentFileVersion);
    EXPECT_FALSE(c.valid);
}

} // namespace
} // namespace tarvik
