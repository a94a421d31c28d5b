/*
 * Checks how node modifiers spend frame time, enter and leave a shared list, and how the flash
 * colour swings. The tests set the frame time by hand, then advance one modifier directly or the
 * whole list through AdvanceNodeModifiers. Frame time, list and flash colour live outside the test
 * objects, so the fixture resets them after each test.
 */
#include "engine/gfx/node_modifier.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik {
namespace {

struct ModifierCase {
    int32_t duration;
    std::vector<int64_t> frames; // the frame times of successive advances
    int32_t step;                // of the last advance
    int32_t elapsed;
    bool active;
};

class GfxNodeModifier : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Deletes the modifiers a test left on the heap; this runs after a failed ASSERT too.
        DeleteNodeModifiers();
        SetFrameTime(0);
        ResetFlashColour();
    }
};

TEST_F(GfxNodeModifier, AdvanceGrantsTheStepAndEndsAtTheDuration)
{
    // In the row with frames 80 and 40, 80 + 40 would pass 100, so the last step is 100 - 80 = 20
    // and elapsed is left at 80.
    const ModifierCase cases[] = {
        {-1, {40, 40}, 40, 0, true},        // unlimited: elapsed is not kept
        {100, {40}, 40, 40, true},
        {100, {80, 40}, 20, 80, false},     // the rest of the duration; elapsed stays
        {100, {99, 1}, 1, 99, false},       // reaching the duration ends it
        {100, {99, 1, 5}, 1, 99, false},    // nothing left, yet the remainder again
        {100, {60, -1}, 0, 60, true},       // a frame that was not taken grants nothing
    };
    for (const ModifierCase& c : cases) {
        // Lives on the stack and so leaves the list at the end of each pass, before TearDown
        // deletes what is still linked.
        NodeModifier modifier;
        modifier.SetDuration(c.duration);
        for (int64_t frame : c.frames) {
            SetFrameTime(frame);
            modifier.Advance();
        }
        SCOPED_TRACE(::testing::Message() << "duration " << c.duration << ", " << c.frames.size() << " frames");
        EXPECT_EQ(modifier.GetStep(), c.step);
        EXPECT_EQ(modifier.GetElapsed(), c.elapsed);
        EXPECT_EQ(modifier.IsActive(), c.active);
    }
    NodeModifier restarted;
    restarted.SetDuration(10);
    SetFrameTime(5);
    restarted.Advance();
    restarted.SetActive(false);
    restarted.Restart();
    EXPECT_TRUE(restarted.IsActive());
    EXPECT_EQ(restarted.GetElapsed(), 0);
}

TEST_F(GfxNodeModifier, DeletionUnlinksAndClearsTheOwnersField)
{
    NodeModifier* owned = nullptr;
    owned = new NodeModifier(&owned);
    auto* second = new NodeModifier();
    ASSERT_EQ(GetNodeModifiers().size(), 2u);
    EXPECT_EQ(GetNodeModifiers().front(), owned);
    delete owned;
    EXPECT_EQ(owned, nullptr);
    ASSERT_EQ(GetNodeModifiers().size(), 1u);
    EXPECT_EQ(GetNodeModifiers().front(), second);
    DeleteNodeModifiers();
    EXPECT_TRUE(GetNodeModifiers().empty());
}

// A modifier that deletes another one while the list is walked.
class Deleter : public NodeModifier {
public:
    void Advance() override
    {
        NodeModifier::Advance();
        ++advances;
        delete victim;
        // Cleared so that a further advance deletes null, which does nothing, rather than the same
        // object twice.
        victim = nullptr;
    }
    NodeModifier* victim = nullptr;
    int advances = 0;
};

class Counter : public NodeModifier {
public:
    void Advance() override
    {
        NodeModifier::Advance();
        ++advances;
    }
    int advances = 0;
};

TEST_F(GfxNodeModifier, AdvancingSkipsStoppedAndDeletedModifiers)
{
    // Creation order is list order, so the victim is the very next entry when the deleter removes
    // it, and last shows that the walk still reaches the end.
    auto* deleter = new Deleter();
    auto* victim = new Counter();
    auto* stopped = new Counter();
    auto* last = new Counter();
    deleter->victim = victim;
    stopped->SetActive(false);
    SetFrameTime(20);
    AdvanceNodeModifiers();
    EXPECT_EQ(deleter->advances, 1);
    EXPECT_EQ(stopped->advances, 0);
    EXPECT_EQ(last->advances, 1);
    // Four less the deleted one: a stopped modifier is skipped but stays linked.
    EXPECT_EQ(GetNodeModifiers().size(), 3u);
}

// At 500 per frame a full swing takes four updates: 0.125, 0.25, 0.125, 0.
TEST_F(GfxNodeModifier, FlashColourRisesAndFalls)
{
    SetFrameTime(500); // 0.125 per frame
    UpdateFlashColour();
    EXPECT_FLOAT_EQ(GetFlashColour().x, 0.125f);
    UpdateFlashColour();
    EXPECT_FLOAT_EQ(GetFlashColour().x, 0.25f); // the top: falling from here
    UpdateFlashColour();
    EXPECT_FLOAT_EQ(GetFlashColour().y, 0.125f);
    UpdateFlashColour();
    EXPECT_FLOAT_EQ(GetFlashColour().z, 0.0f);
    EXPECT_FLOAT_EQ(GetFlashColour().w, 0.0f);
    UpdateFlashColour();
    EXPECT_FLOAT_EQ(GetFlashColour().x, 0.125f); // rising again
}

} // namespace
} // namespace tarvik
