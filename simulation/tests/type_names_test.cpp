/*
 * Checks the names given to item type ids, and the registry of digital state sets with its
 * lookups, ranges and refusals.
 */
#include "simulation/objects/type_names.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

TEST(TypeNames, KnownIdsAndFallback) {
    RegisterSimObjTypeNames();
    EXPECT_EQ(SimObjTypeName(kTypeAnalog), "analog");
    EXPECT_EQ(SimObjTypeName(kTypeSimIO), "simio");
    EXPECT_EQ(SimObjTypeName(kTypeUnknownItem), "UnknownItem");
    // Ids without a registered name, negative ones included, give a fixed text rather than an
    // error.
    EXPECT_EQ(SimObjTypeName(5), "undefined");
    EXPECT_EQ(SimObjTypeName(-1), "undefined");
}

TEST(StateSets, BuiltInSetsAndRanges) {
    BuildStateSetRegistry();
    BuildStateSetRegistry(); // a second call adds nothing
    DigitalStateSet* runStop = FindStateSetByName("run_stop");
    ASSERT_NE(runStop, nullptr);
    EXPECT_EQ(runStop->identifier, 2);
    EXPECT_EQ(runStop->lowestState, 0);
    EXPECT_EQ(runStop->highestState, 1);
    EXPECT_FALSE(runStop->IsInRange(2));
    ASSERT_EQ(runStop->states.size(), 2u);
    EXPECT_EQ(runStop->states[0].second, "running");

    DigitalStateSet* on = FindStateSetById(1);
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(on->lowestState, 0); // the range always holds 0
    EXPECT_EQ(on->highestState, 1);

    // Id 3 is already taken, so the new set is refused whole: the old name stays and "again"
    // cannot be found.
    EXPECT_EQ(AddStateSet(std::make_unique<DigitalStateSet>("again", 3)), -1);
    EXPECT_EQ(FindStateSetById(3)->name, "on/off");
    EXPECT_EQ(FindStateSetByName("again"), nullptr);
    EXPECT_EQ(FindStateSetByName("On"), nullptr);
}

TEST(StateSets, AddStateRefusesRepeats) {
    DigitalStateSet set("valve", 77);
    // An empty or repeated name gives -1, a repeated number -2. A refused name is not kept, so
    // "wide" can still be added at 5.
    EXPECT_EQ(set.AddState("", 1), -1);
    EXPECT_EQ(set.AddState("shut", -3), 1);
    EXPECT_EQ(set.AddState("shut", 4), -1);
    EXPECT_EQ(set.AddState("wide", -3), -2);
    EXPECT_EQ(set.AddState("wide", 5), 1);
    EXPECT_EQ(set.lowestState, -3);
    EXPECT_EQ(set.highestState, 5);
    // No state has the number 0, yet it lies within -3 to 5; the check is on the range alone.
    EXPECT_TRUE(set.IsInRange(0));
    EXPECT_FALSE(set.IsInRange(6));
}

} // namespace
} // namespace tarvik
