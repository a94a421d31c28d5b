// The scene container: frame acceptance, scheduled calls by lateness, pause and
// resume on a fake clock, link paths and removals, clearing, walk settings.
#include "engine/scene/tests/scene_fixture.h"

#include "engine/gfx/node_modifier.h"
#include "engine/scene/item_link.h"
#include "engine/scene/walking_area.h"

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Notes the object id of each hook it runs, in order, so a test can compare the whole sequence.
// Check accepts only ids above zero, which is why the tests number their hooks from 1.
class RecordingCaller : public ProcedureCaller {
public:
    int32_t Run(const ProcedureHook& hook) override
    {
        ran.push_back(hook.objectId);
        return 1;
    }
    bool Check(const ProcedureHook& hook) override { return hook.objectId > 0; }
    std::vector<int32_t> ran;
};

ProcedureHook Hook(int32_t objectId)
{
    ProcedureHook hook;
    hook.objectId = objectId;
    hook.procedureId = 1;
    return hook;
}

class EngineTest : public SceneTest {
protected:
    EngineTest() : previousCaller(SetProcedureCaller(&caller)) {}
    // The engine is shared by the tests, so the old caller goes back before the recording one is
    // destroyed, and Resume keeps a pause from reaching the next test.
    ~EngineTest() override
    {
        SetProcedureCaller(previousCaller);
        TheSceneEngine.Resume();
    }
    void Advance(double ms) { factory.time.AdvanceMilliseconds(ms); }

    // Must stay declared before previousCaller: members are initialised in this order, and
    // previousCaller's initialiser hands out the address of this one.
    RecordingCaller caller;
    ProcedureCaller* previousCaller;
};

TEST_F(EngineTest, AFrameIsTakenOnlyAfterMoreThan15Milliseconds)
{
    // Each advance adds to the clock. A refused tick reports -1 and leaves the last frame where it
    // was, so the waits add up: 10 + 5 is 15 and refused, one more makes 16 and is taken. The very
    // first tick only starts the clock.
    const struct {
        double advance;
        int64_t frame;
    } ticks[] = {{0, -1}, {10, -1}, {5, -1}, {1, 16}, {15, -1}, {1, 16}, {100, 100}};
    for (const auto& t : ticks) {
        Advance(t.advance);
        TheSceneEngine.Tick();
        EXPECT_EQ(GetFrameTime(), t.frame) << "after " << t.advance << " ms";
    }
}

TEST_F(EngineTest, DueCallsRunMostOverdueFirstAndTheRestWait)
{
    TheSceneEngine.Tick(); // the first tick starts the frame clock
    TheSceneEngine.ScheduleCall(30, Hook(1));
    TheSceneEngine.ScheduleCall(10, Hook(2));
    TheSceneEngine.ScheduleCall(0, Hook(3));
    TheSceneEngine.ScheduleCall(10, Hook(4));
    TheSceneEngine.ScheduleCall(500, Hook(5));
    // At 40 ms the calls are overdue by 10, 30, 40 and 30 ms in the order they were scheduled,
    // which gives 3, 2, 4, 1. The fifth still has 460 ms to go and stays in the list.
    Advance(40);
    TheSceneEngine.Tick();
    EXPECT_EQ(caller.ran, (std::vector<int32_t>{3, 2, 4, 1})) << "equal lateness keeps the order of scheduling";
    EXPECT_EQ(TheSceneEngine.GetScheduledCalls().size(), 1u);

    Advance(10);
    TheSceneEngine.Tick();
    EXPECT_EQ(caller.ran.size(), 4u) << "a tick 10 ms after the last frame touches no call";
    // Now 550 ms have passed since scheduling, beyond the 500 of the last call, and 510 since the
    // last frame, so the tick is taken.
    Advance(500);
    TheSceneEngine.Tick();
    EXPECT_EQ(caller.ran.back(), 5);
}

TEST_F(EngineTest, CallsAreDroppedWithoutACaller)
{
    SetProcedureCaller(nullptr);
    TheSceneEngine.Tick();
    TheSceneEngine.ScheduleCall(0, Hook(1));
    // 20 ms is enough for the frame to be taken; a refused tick would leave the call in the list
    // and prove nothing.
    Advance(20);
    TheSceneEngine.Tick();
    EXPECT_TRUE(TheSceneEngine.GetScheduledCalls().empty());
    // With a caller back in place a further frame must still run nothing: the call was discarded,
    // not put off.
    SetProcedureCaller(&caller);
    Advance(20);
    TheSceneEngine.Tick();
    EXPECT_TRUE(caller.ran.empty());
}

TEST_F(EngineTest, APauseNeverCountsTowardsADelayOrAFrame)
{
    TheSceneEngine.Tick();
    TheSceneEngine.ScheduleCall(1000, Hook(1));
    Advance(100);
    TheSceneEngine.Tick();
    TheSceneEngine.Pause(false);
    Advance(5000);
    TheSceneEngine.Tick();
    EXPECT_TRUE(caller.ran.empty()) << "no tick while paused";
    TheSceneEngine.Resume();
    Advance(20);
    TheSceneEngine.Tick();
    EXPECT_EQ(GetFrameTime(), 20) << "the last frame moved by the pause";
    EXPECT_TRUE(caller.ran.empty()) << "120 ms of the delay have passed, not 5120";
    // The delay now counts 100 + 20 + 900 = 1020 ms, just past its 1000.
    Advance(900);
    TheSceneEngine.Tick();
    EXPECT_EQ(caller.ran, std::vector<int32_t>{1});
    EXPECT_FALSE(TheSceneEngine.IsPaused());
}

TEST_F(EngineTest, CopiedCallsKeepTheirOwnStamp)
{
    const ScheduledCall original(50, Hook(1));
    const ScheduledCall copy(original);
    EXPECT_NE(copy.GetStart(), original.GetStart());
    // The set holds pointers to non-const calls, hence the cast; nothing is changed through it. A
    // copy has to enter itself in the set just as an original does.
    EXPECT_EQ(ScheduledCall::LiveCalls().count(const_cast<ScheduledCall*>(&copy)), 1u);
    Advance(60);
    auto now = factory.CreateTimeEvent();
    now->Mark();
    int64_t lateness = 0;
    EXPECT_TRUE(copy.IsDue(*now, lateness));
    // The value is the delay less the time passed, 50 - 60, so it falls below zero once a stamped
    // call is overdue.
    EXPECT_EQ(lateness, -10);
    {
        // Without a factory no time event can be made, so a call built in this scope gets no
        // stamp. The event now was made earlier and stays usable.
        ScopedObjectFactory none(nullptr);
        const ScheduledCall unstamped(50, Hook(2));
        EXPECT_TRUE(unstamped.IsDue(*now, lateness));
        EXPECT_EQ(lateness, 100) << "a call without a stamp is due at once";
    }
}

TEST_F(EngineTest, PathsFindTopLevelLinksAndTheirDescendants)
{
    auto* pump = new ItemLink();
    pump->SetName("Pump");
    auto* motor = new ItemLink();
    motor->SetName("Motor");
    auto* fan = new ItemLink();
    fan->SetName("Fan");
    pump->AddChild(motor);
    motor->AddChild(fan);
    auto& links = TheSceneEngine.GetItemLinks();
    links.emplace_back(pump);
    links.emplace_back(); // an empty entry is allowed
    auto* area = new WalkingArea();
    // The area shares the link's name on purpose: a lookup that confused the two lists would
    // answer "Pump" or "Pump///Pump" wrongly.
    area->SetName("Pump");
    TheSceneEngine.GetWalkingAreas().emplace_back(area);

    // Each "/:/" goes down exactly one level from a top-level link. So "Pump/:/Fan" finds nothing,
    // since the fan hangs under the motor, and "Motor" alone finds nothing, since it is no
    // top-level link.
    const struct {
        const char* path;
        ItemLink* expected;
    } cases[] = {
        {"Pump", pump}, {"Pump/:/Motor", motor}, {"Pump/:/Motor/:/Fan", fan},
        {"Pump/:/Fan", nullptr}, {"Pump/:/", pump} /* an empty tail */, {"Motor", nullptr},
        {"Nowhere///Pump", nullptr}, {"Pump///Pump", nullptr}, // "///" names an area; its links are its own
        {"", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TheSceneEngine.FindByPath(c.path), c.expected) << '"' << c.path << '"';
    EXPECT_EQ(ItemLinkPath(*fan), "Pump/:/Motor/:/Fan");

    // Removing a grandchild through the top-level link's tree.
    auto* blade = new ItemLink();
    blade->SetName("Blade");
    // Blade joins as fan's sibling, so the removal has to take out one child and leave the other.
    motor->AddChild(blade);
    // The fan may be gone after this call, so its pointer is not used again below.
    EXPECT_TRUE(TheSceneEngine.RemoveItemLink(ItemLinkReference(fan)));
    ASSERT_EQ(motor->GetChildren().size(), 1u);
    EXPECT_EQ(motor->GetChildren().front().Get(), blade);
    // The list still holds the empty entry added above, yet an empty reference matches nothing and
    // removes nothing.
    EXPECT_FALSE(TheSceneEngine.RemoveItemLink(ItemLinkReference()));
    EXPECT_TRUE(TheSceneEngine.RemoveItemLink(ItemLinkReference(pump)));
    EXPECT_EQ(TheSceneEngine.FindByPath("Pump"), nullptr);
    EXPECT_TRUE(GetReferenceRegistry().TargetsOf(ItemLinkReference::Tag()).empty())
        << "the removed tree is gone, children and all";
    EXPECT_TRUE(TheSceneEngine.RemoveWalkingArea(WalkingAreaReference(area)));
    EXPECT_FALSE(TheSceneEngine.RemoveWalkingArea(WalkingAreaReference()));
    links.clear();
}

TEST_F(EngineTest, ClearingKeepsTheRootsAndDeletingRemovesThem)
{
    Group("A");
    Group("B");
    TheSceneEngine.GetItemLinks().emplace_back(new ItemLink());
    TheSceneEngine.SetLightBase(4);
    TheSceneEngine.ClearScene();
    ASSERT_NE(Root(), nullptr);
    EXPECT_TRUE(Root()->GetChildren().empty());
    EXPECT_EQ(Root()->GetItem()->GetName(), "Geometry Root");
    EXPECT_TRUE(TheSceneEngine.GetItemLinks().empty());
    EXPECT_EQ(TheSceneEngine.GetLightBase(), 0);

    TheSceneEngine.DeleteSceneGraph();
    EXPECT_EQ(TheSceneEngine.GetGeometryRoot(), nullptr);
    EXPECT_EQ(TheSceneEngine.GetWorldRoot(), nullptr);
    // The roots are shared with the other tests and have to exist again before this one ends.
    TheSceneEngine.CreateSceneGraph();
}

TEST_F(EngineTest, SceneGroupsAreNeverEmptyBetweenLoads)
{
    TheSceneEngine.ClearScene();
    // Makes two lists, with a group in the first. Clearing must bring that back to a single empty
    // list, not just drop the extra one.
    TheSceneEngine.GetSceneGroups().emplace_back();
    TheSceneEngine.GetSceneGroups().front().groups.emplace_back("mirror");
    TheSceneEngine.ClearScene();
    ASSERT_EQ(TheSceneEngine.GetSceneGroups().size(), 1u);
    EXPECT_TRUE(TheSceneEngine.GetSceneGroups().front().groups.empty());
    TheSceneEngine.DeleteSceneGraph();
    EXPECT_TRUE(TheSceneEngine.GetSceneGroups().empty());
    // After the deletion there is no list at all, so here clearing has to create one rather than
    // empty it.
    TheSceneEngine.ClearScene();
    EXPECT_EQ(TheSceneEngine.GetSceneGroups().size(), 1u);
    TheSceneEngine.CreateSceneGraph();
}

TEST_F(EngineTest, LightsLoadAfterTheOnesPresentAndPurgeRenumbersMeshes)
{
    for (const char* name : {"a", "b", "c"}) {
        auto light = std::make_unique<ObjectLight>();
        light->SetName(name);
        TheSceneEngine.AddLight(std::move(light));
    }
    const std::string bytes = Written([](Archive& a) { TheSceneEngine.SaveLights(a); });
    // With false the three lights join the three present. The base becomes 3, the index of the
    // first new light, so file light 1, "b", sits at 3 + 1 = 4.
    ReadBack(bytes, [](Archive& a) { TheSceneEngine.LoadLights(a, false, CurrentFileVersion); });
    EXPECT_EQ(TheSceneEngine.GetLights().size(), 6u);
    EXPECT_EQ(TheSceneEngine.GetLightBase(), 3);
    EXPECT_EQ(TheSceneEngine.GetLights()[4]->GetName(), "b");
    // The record claims 0x7fffffff lights and then ends, so the loader must stop at the end of the
    // data and not trust the count.
    ReadBack(Encoded({Value::L(0x7fffffff)}),
             [](Archive& a) { TheSceneEngine.LoadLights(a, true, CurrentFileVersion); });
    EXPECT_LE(TheSceneEngine.GetLights().size(), 1u) << "a hostile count reads what is there";
    ReadBack(bytes, [](Archive& a) { TheSceneEngine.LoadLights(a, true, CurrentFileVersion); });
    EXPECT_EQ(TheSceneEngine.GetLightBase(), 0);

    auto* first = new TriMeshItem(Root(), nullptr, false);
    // Three lights are loaded, so 2 names "c" and 7 names none. The purge keeps only "c", which
    // moves from 2 to 0, and turns the 7 into -1.
    first->mesh.lights = {2, 7};
    // Hangs below the first mesh rather than the root, so the purge has to walk the whole tree to
    // renumber it.
    auto* second = new TriMeshItem(first->GetSlot(), nullptr, false);
    second->mesh.lights = {2};
    TheSceneEngine.PurgeUnusedLights();
    ASSERT_EQ(TheSceneEngine.GetLights().size(), 1u);
    EXPECT_EQ(TheSceneEngine.GetLights()[0]->GetName(), "c");
    EXPECT_EQ(first->mesh.lights, (std::vector<int32_t>{0, -1})) << "a number that named no light";
    EXPECT_EQ(second->mesh.lights, std::vector<int32_t>{0});
    TheSceneEngine.DeleteLights();
}

TEST_F(EngineTest, WalkSettingsRecordAndScaling)
{
    WalkSettings settings;
    EXPECT_EQ(settings.GetForwardSpeed(), 180.0f);
    settings.unitFlag = 1;
    // The flag scales what the getter returns, 180 * 0.4 = 72, and leaves the stored speed alone;
    // the record below therefore holds 180.
    EXPECT_FLOAT_EQ(settings.GetForwardSpeed(), 72.0f);
    EXPECT_FLOAT_EQ(settings.GetFourthValue(), 0.06f);
    settings.flag = true;
    const std::string bytes = Written([&](Archive& a) { settings.Save(a); });
    EXPECT_EQ(bytes, Encoded({Value::F(180.0f), Value::F(0.45f), Value::F(0.18f), Value::L(1), Value::L(2),
                              Value::L(1)}));
    WalkSettings read;
    ReadBack(bytes, [&](Archive& a) { read.Load(a, 2.275f); });
    EXPECT_EQ(read.unitFlag, 1) << "2.275 widened lies above the threshold";
    WalkSettings old;
    // The same bytes are read under a version just below the threshold: the unit flag stays 0
    // although the record holds 1, while the other flag is still taken over.
    ReadBack(bytes, [&](Archive& a) { old.Load(a, 2.2749f); });
    EXPECT_EQ(old.unitFlag, 0);
    EXPECT_TRUE(old.flag);
}

} // namespace
