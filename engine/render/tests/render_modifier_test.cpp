// The walk modifier's directions and steps and the animation modifier's play
// modes, each as frame-time sequences.
#include "engine/render/node_modifiers.h"

#include "engine/render/dummy_backend.h"
#include "engine/scene/animation_interface.h"
#include "engine/scene/procedure_caller.h"
#include "engine/scene/procedure_hook.h"
#include "engine/scene/walk_graph.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik {
namespace {

// Frame time and viewer freeze are global settings, so they go back to zero after each test
// whatever the test set, and node modifiers still registered are deleted. A test that sets no
// frame time relies on this reset.
class FrameTimes : public ::testing::Test {
protected:
    ~FrameTimes() override
    {
        SetFrameTime(0);
        SetViewerFreeze(0);
        DeleteNodeModifiers();
    }
};

using RenderWalkModifier = FrameTimes;

TEST_F(RenderWalkModifier, DirectionsClearTheirOpposites)
{
    GFXViewDummy view;
    NodeModifierWalk walk(&view, nullptr);
    EXPECT_FALSE(walk.IsActive());
    EXPECT_EQ(walk.GetDuration(), 2500);
    // The steps build on one another, so the order of the rows matters: opposites replace each
    // other while the three axes add up. Left gives 1 + 4 = 5 and right swaps the 4 for 8 to give
    // 9; up then makes 9 + 16 = 25, and down swaps the 16 for 32 to give 41. The extra bit 64 is
    // kept as it comes (105), and adding 0 empties the whole set.
    const struct {
        int32_t add;
        int32_t set;
    } steps[] = {{WalkBackward, 2}, {WalkForward, 1}, {WalkLeft, 5}, {WalkRight, 9}, {WalkUp, 25},
                 {WalkDown, 41}, {64, 105}, {0, 0}};
    for (const auto& s : steps)
        EXPECT_EQ(walk.AddDirection(s.add), s.set) << s.add;
    walk.AddDirection(WalkForward);
    walk.AddDirection(WalkLeft);
    walk.RemoveDirection(WalkForward);
    EXPECT_EQ(walk.GetDirections(), WalkLeft);
    walk.Restart();
    // Stop empties the direction set as well as ending the movement.
    walk.Stop();
    EXPECT_FALSE(walk.IsActive());
    EXPECT_EQ(walk.GetDirections(), 0);
}

TEST_F(RenderWalkModifier, EachFrameGivesTheWantedPosition)
{
    // A camera at (100, 50, 0) looking along +z, walk settings at their defaults.
    const struct {
        int32_t directions;
        bool run;
        // The offsets come from speeds per millisecond: 0.45 forward and back, 0.18 sideways, 0.15
        // up and down. Running multiplies them by 3.5, so 15 becomes 52.5 and 45 becomes 157.5.
        Vec3 offset; // for a 100 ms frame
    } cases[] = {
        {WalkForward, false, {0, 0, 45}},
        {WalkBackward, false, {0, 0, -45}},
        {WalkLeft, false, {-18, 0, 0}},
        {WalkRight | WalkForward, false, {18, 0, 45}},
        {WalkUp, false, {0, 15, 0}},
        {WalkDown, true, {0, -52.5f, 0}},
        {WalkForward, true, {0, 0, 157.5f}},
    };
    for (const auto& c : cases) {
        // A new view and modifier for each case keep the camera and directions of one case out of
        // the next.
        GFXViewDummy view;
        view.Camera().SetPosition({100, 50, 0});
        NodeModifierWalk walk(&view, nullptr);
        walk.run = c.run;
        // Directions are single bits from 1 to WalkDown (32), so a combined case such as right and
        // forward is added one direction at a time.
        for (int bit = 1; bit <= WalkDown; bit <<= 1) {
            if (c.directions & bit)
                walk.AddDirection(bit);
        }
        walk.Restart();
        SetFrameTime(100);
        walk.Advance();
        const Vec3 expected = Vec3{100, 50, 0} + c.offset;
        EXPECT_TRUE(walk.GetTargetPosition().NearlyEqual(expected, {1e-3f, 1e-3f, 1e-3f}))
            << c.directions << " run " << c.run << ": " << walk.GetTargetPosition().x << ", "
            << walk.GetTargetPosition().y << ", " << walk.GetTargetPosition().z;
        EXPECT_TRUE(walk.IsActive());
    }
}

TEST_F(RenderWalkModifier, ItForgetsItsDirectionsWhenNotRestartedOrFrozen)
{
    GFXViewDummy view;
    NodeModifierWalk walk(&view, nullptr);
    walk.AddDirection(WalkForward);
    walk.Restart();
    SetFrameTime(1000);
    // Two frames of 1000 ms stay inside the 2500 ms duration, so the direction survives both.
    walk.Advance();
    walk.Advance();
    EXPECT_EQ(walk.GetDirections(), WalkForward);
    walk.Advance(); // 2500 ms since the restart: a last step of 500
    EXPECT_EQ(walk.GetStep(), 500);
    // The target is the camera's position plus this frame's step alone: 500 ms at 0.45 is 225.
    // Steps summed over the whole walk would give 1125.
    EXPECT_NEAR(walk.GetTargetPosition().z, 225.0f, 1e-3f);
    EXPECT_FALSE(walk.IsActive());
    EXPECT_EQ(walk.GetDirections(), 0);

    walk.AddDirection(WalkForward);
    walk.Restart();
    // A freeze ends the walk at the next Advance, long before its duration is over, and the
    // directions go with it.
    SetViewerFreeze(1);
    walk.Advance();
    EXPECT_FALSE(walk.IsActive());
    EXPECT_EQ(walk.GetDirections(), 0);
}

// Frames first..last; every SetFrame and Step is noted.
class FakeAnimation : public AnimationInterface {
public:
    uint32_t GetFirstFrame() const override { return first; }
    uint32_t GetLastFrame() const override { return last; }
    uint32_t GetCurrentFrame() const override { return frame; }
    void SetFrame(uint32_t f) override
    {
        frame = f;
        frames.push_back(f);
    }
    // Steps are only noted and the current frame stays put, so a loop shows up as bare deltas,
    // apart from the frames set by the other modes.
    void Step(uint32_t delta) override { steps.push_back(delta); }

    uint32_t first = 0, last = 100, frame = 0;
    std::vector<uint32_t> frames;
    std::vector<uint32_t> steps;
};

class CountingCaller : public ProcedureCaller {
public:
    int32_t Run(const ProcedureHook&) override { return ++runs; }
    bool Check(const ProcedureHook&) override { return true; }
    int runs = 0;
};

class RenderAnimationModifier : public FrameTimes {
protected:
    // The caller member is declared before previous, so it is already constructed when its address
    // is installed. The destructor puts the earlier caller back before this one goes away.
    RenderAnimationModifier() : previous(SetProcedureCaller(&caller)) { call.objectId = 7; }
    ~RenderAnimationModifier() override { SetProcedureCaller(previous); }

    CountingCaller caller;
    ProcedureCaller* previous;
    ProcedureHook call;
};

TEST_F(RenderAnimationModifier, PlayModesStepTheTargetFrameByFrame)
{
    enum Play { Forward, Backward, Range, Loop };
    const struct {
        const char* what;
        Play play;
        uint32_t startFrame, a, b;
        // At 40 ms a frame the animation moves 40 frames and is cut off at its target: 0, 40, 80,
        // then 100 instead of 120. UINT32_MAX asks for the last or first frame of the target.
        // Ranges count from their own start, not from startFrame, and only they run the hook,
        // once, when they end.
        std::vector<uint32_t> frames; // set on each 40 ms frame
        bool activeAfterPlay;
        int calls;
    } cases[] = {
        {"forward to the last frame", Forward, 0, UINT32_MAX, 0, {40, 80, 100}, true, 0},
        {"forward to a frame behind", Forward, 50, 50, 0, {}, false, 0},
        {"backward to the first frame", Backward, 100, UINT32_MAX, 0, {60, 20, 0}, true, 0},
        {"backward past the target", Backward, 100, 70, 0, {70}, true, 0},
        {"range forward", Range, 0, 10, 90, {50, 90}, true, 1},
        {"range backward", Range, 0, 90, 10, {50, 10, 10}, true, 1}, // reaching the target exactly ends a frame later
        {"range of one frame", Range, 0, 5, 5, {5}, true, 1},
    };
    for (const auto& c : cases) {
        FakeAnimation target;
        target.frame = c.startFrame;
        NodeModifierAnimation animation(&target, nullptr);
        switch (c.play) {
        case Forward: animation.PlayForwardTo(c.a); break;
        case Backward: animation.PlayBackwardTo(c.a); break;
        case Range: animation.PlayRange(nullptr, c.a, c.b, call, 0, 0); break;
        case Loop: break;
        }
        EXPECT_EQ(animation.IsActive(), c.activeAfterPlay) << c.what;
        SetFrameTime(40);
        // The limit of ten frames keeps a modifier that never ends from hanging the test; the
        // longest case needs three.
        for (int frame = 0; frame < 10 && animation.IsActive(); ++frame)
            animation.Advance();
        EXPECT_EQ(target.frames, c.frames) << c.what;
        EXPECT_FALSE(animation.IsActive()) << c.what;
        EXPECT_EQ(caller.runs, c.calls) << c.what;
        // The caller belongs to the fixture and is shared by the cases, so its count starts over
        // here.
        caller.runs = 0;
    }
}

TEST_F(RenderAnimationModifier, RangesMoveTheEyeHeightAndLoopsWrap)
{
    GFXViewDummy view;
    FakeAnimation target;
    NodeModifierAnimation animation(&target, nullptr);
    // The last two arguments are the eye height offsets at the two ends of the range. Frame 50 is
    // halfway from 10 to 90, which gives 80 of 160.
    animation.PlayRange(&view, 10, 90, call, 0, 160);
    SetFrameTime(40);
    animation.Advance();
    EXPECT_FLOAT_EQ(view.eyeHeightOffset, 80.0f);
    animation.Advance();
    EXPECT_FLOAT_EQ(view.eyeHeightOffset, 160.0f);
    EXPECT_EQ(caller.runs, 1);

    view.eyeHeightOffset = 7.0f;
    animation.PlayRange(&view, 5, 5, call, 0, 160);
    animation.Advance();
    EXPECT_FLOAT_EQ(view.eyeHeightOffset, 7.0f); // a range of one frame leaves it
    EXPECT_EQ(caller.runs, 2);

    animation.speed = 0.5f;
    animation.PlayLoop();
    animation.Advance();
    animation.Advance();
    // A loop goes through Step instead of SetFrame: 40 ms at speed 0.5 is 20 frames each time.
    EXPECT_EQ(target.steps, (std::vector<uint32_t>{20, 20}));
    EXPECT_TRUE(animation.IsActive());

    FakeAnimation still;
    // First and last frame are now both 0, which leaves nothing to play, so neither a loop nor a
    // range starts.
    still.last = 0;
    NodeModifierAnimation none(&still, nullptr);
    none.PlayLoop();
    EXPECT_FALSE(none.IsActive());
    none.PlayRange(&view, 0, 10, call, 0, 1);
    EXPECT_FALSE(none.IsActive());
    NodeModifierAnimation orphan(nullptr, nullptr);
    EXPECT_FALSE(orphan.HasFrames());
}

TEST_F(RenderAnimationModifier, ARangeOutlivesTheViewWhoseEyeItMoves)
{
    FakeAnimation target;
    // Declared outside the inner block so that the modifier, with its range half played, outlives
    // the view.
    NodeModifierAnimation animation(&target, nullptr);
    {
        GFXViewDummy view;
        animation.PlayRange(&view, 10, 90, call, 0, 160);
        SetFrameTime(40);
        animation.Advance();
        EXPECT_FLOAT_EQ(view.eyeHeightOffset, 80.0f);
    }
    animation.Advance(); // the view went: the range ends without touching it
    EXPECT_EQ(target.frames.back(), 90u);
    // Losing the view costs only the eye movement: the target still reaches frame 90 and the hook
    // still runs.
    EXPECT_EQ(caller.runs, 1);
}

} // namespace
} // namespace tarvik
