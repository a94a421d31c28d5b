// The flag rotation: the turn towards a target the shorter way round, the
// roll-over at 0 and 360, the transform about the pivot and the restore on
// deletion. Key segments whose two keys share a frame.
#include "engine/scene/tests/scene_fixture.h"

#include "engine/scene/flag_rotation_modifier.h"

#include <cmath>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

class FlagRotationTest : public SceneTest {
protected:
    FlagRotationTest() { item = new AnimatedTriMeshItem(Root(), nullptr, false); }
    // The frame time is shared state outside the fixture, so it goes back to 0 for the tests that
    // follow.
    ~FlagRotationTest() override { SetFrameTime(0); }

    // The modifier is told the address of the slot that owns it and clears that slot when deleted.
    // A test must therefore delete through item->ownedModifier before it asks for another
    // modifier.
    NodeModifierFlagRotation& Modifier()
    {
        auto* made = new NodeModifierFlagRotation(item, &item->ownedModifier);
        item->ownedModifier = made;
        return *made;
    }

    AnimatedTriMeshItem* item = nullptr;
};

TEST_F(FlagRotationTest, TargetsAreReachedTheShorterWayRound)
{
    const struct {
        float from;
        int degrees;
        bool active;
        int target;
        bool increasing;
    } cases[] = {
        {10.0f, 350, true, 350, false},  // 10 -> 0 -> 350
        {10.0f, 190, true, 190, true},   // 180 apart: up
        {10.0f, 191, true, 191, false},
        {10.4f, 10, false, 0, true},     // the whole angle is the target already
        {10.0f, 370, true, 10, false},   // taken modulo 360 only after the comparison
        {10.0f, -20, true, 340, false},
    };
    // Going from 10 to 191 is 181 degrees up but 179 down, so it turns down. For 370 the plain
    // difference of 360 picks downwards, and only then is the target reduced to 10.
    for (const auto& c : cases) {
        NodeModifierFlagRotation& flag = Modifier();
        // The angle must be set first, because SetTargetAngle picks the direction from the angle
        // it finds.
        flag.SetAngle(c.from);
        flag.SetTargetAngle(c.degrees, 90);
        EXPECT_EQ(flag.IsActive(), c.active) << c.from << " to " << c.degrees;
        EXPECT_EQ(flag.GetTarget(), c.target) << c.from << " to " << c.degrees;
        EXPECT_EQ(flag.IsIncreasing(), c.increasing) << c.from << " to " << c.degrees;
        delete item->ownedModifier;
        EXPECT_EQ(item->ownedModifier, nullptr);
    }
}

TEST_F(FlagRotationTest, FramesTurnRollOverAndStopAtTheTarget)
{
    const struct {
        float from;
        int degrees, speed;
        int64_t frameTime;
        std::vector<float> angles; // after each frame
        bool activeAfter;
    } cases[] = {
        // 9 degrees a frame downwards across 0: 1, then 352, then snapped onto 350.
        {10.0f, 350, 90, 100, {1.0f, 352.0f, 350.0f, 350.0f}, false},
        {359.5f, 100, 1000, 1, {0.5f}, true},   // up across 360
        {0.5f, 300, 1000, 1, {359.5f}, true},   // down across 0
        {10.0f, 370, 90, 100, {10.0f}, false},  // already there: stops without turning
    };
    for (const auto& c : cases) {
        NodeModifierFlagRotation& flag = Modifier();
        flag.SetAngle(c.from);
        flag.SetTargetAngle(c.degrees, c.speed);
        // A frame turns by speed times milliseconds over 1000: 90 at 100 ms is 9 degrees, and 1000
        // at 1 ms is 1 degree, which takes 359.5 to 360.5 and so to 0.5.
        SetFrameTime(c.frameTime);
        for (std::size_t i = 0; i < c.angles.size(); ++i) {
            flag.Advance();
            EXPECT_NEAR(flag.GetAngle(), c.angles[i], 1e-3f) << c.from << " to " << c.degrees << " frame " << i;
        }
        EXPECT_EQ(flag.IsActive(), c.activeAfter) << c.from << " to " << c.degrees;
        delete item->ownedModifier;
    }
}

TEST_F(FlagRotationTest, TheItemTurnsAboutItsPivotAndIsPutBack)
{
    item->mesh.matrix.SetTranslation(10.0f, 2.0f, 0.0f);
    item->track.positions = {};
    NodeModifierFlagRotation& flag = Modifier();
    // Making the modifier is enough to lock the animation and put the mesh on frame 0, before any
    // target is set.
    EXPECT_TRUE(item->animationLocked);
    EXPECT_EQ(item->mesh.currentFrame, 0u);
    flag.SetTargetAngle(90, 90);
    // At 90 degrees a second, one frame of 1000 ms makes the whole quarter turn in a single
    // Advance.
    SetFrameTime(1000);
    flag.Advance();
    ASSERT_NEAR(flag.GetAngle(), 90.0f, 1e-4f);
    // The origin, 115 units from the upright through (125, 2, 0), swings a quarter turn.
    const Vec3 origin = item->mesh.matrix.Translation();
    EXPECT_NEAR(origin.x, 125.0f, 0.05f);
    EXPECT_NEAR(origin.y, 2.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(origin.z), 115.0f, 0.05f);
    delete item->ownedModifier;
    EXPECT_EQ(item->mesh.matrix.Translation(), Vec3(10.0f, 2.0f, 0.0f));
    EXPECT_TRUE(item->animationLocked); // the keys stay frozen
}

TEST(SceneKeyTrack, SegmentsOfEqualFramesTakeTheirFirstKey)
{
    KeyframeTrack track;
    for (const auto& [frame, x] : {std::pair{0u, 0.0f}, std::pair{10u, 5.0f}, std::pair{10u, 7.0f}}) {
        PositionKey key;
        key.frame = frame;
        key.position = {x, 0.0f, 0.0f};
        track.positions.push_back(key);
    }
    // Frame 10 falls on two keys and frame 20 lies past the last one. Both end up in the segment
    // from 10 to 10, whose length of 0 would give NaN if it were divided by; the result is that
    // segment's first key, 5, not 7.
    for (const uint32_t frame : {10u, 20u}) {
        Matrix4 m;
        track.Apply(frame, m);
        EXPECT_FALSE(std::isnan(m.m[3][0])) << frame;
        EXPECT_EQ(m.m[3][0], 5.0f) << frame;
    }
}

TEST(SceneKeyTrack, AMirroredKeyAgainstAPlainOneEndsMirrored)
{
    KeyframeTrack track;
    Matrix3 mirror;
    // Flipping z gives a determinant of -1, which no pure rotation can express, so the mirroring
    // has to survive the blend separately. Frame 10 is the segment's end, where the mirrored key
    // must come out whole.
    mirror.Set(1, 0, 0, 0, 1, 0, 0, 0, -1);
    RotationKey plain, mirrored;
    plain.frame = 0;
    plain.Set(Matrix3(), 1.0f);
    mirrored.frame = 10;
    mirrored.Set(mirror, 1.0f);
    track.rotations = {plain, mirrored};
    Matrix4 m;
    track.Apply(10, m);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(m.m[i][j], mirror.m[i][j], 1e-5f) << i << j;
}

} // namespace
