// The interval and scheduling built-ins over a real executive: procedures
// compiled after the executive is installed read its counter, fractions and
// pass count, and reach its discrete schedule and burst request.
#include "language/functions/function_library.h"
#include "language/values/numobj.h"
#include "simulation/runtime/interval_executive.h"
#include "runtime_test_support.h"

namespace tarvik {
namespace {

class IntervalBuiltIns : public testing::ExecutiveTest {
protected:
    void SetUp() override {
        ExecutiveTest::SetUp();
        intervals = std::make_unique<ExecutiveIntervals>(*executive);
        previous = SetIntervalExecutive(intervals.get());
        random = std::make_unique<ExecutiveRandom>(*executive);
        previousRandom = SetRandomSource(random.get());
        // The built-ins are made after the install, as at start-up.
        GetFunctionLibrary().CreateBuiltIns();
    }
    void TearDown() override {
        SetIntervalExecutive(previous);
        SetRandomSource(previousRandom);
        ExecutiveTest::TearDown();
    }
    // An object with the given dynamic variables and simulate procedure.
    SimObj* Programmed(const std::string& name, std::initializer_list<const char*> variables,
                       const std::string& text) {
        SimObj* item = Make(name);
        for (const char* variable : variables)
            item->dynamicVariables.AddLocalFloat(variable);
        SetText(item, ProcedureKind::Simulate, text);
        return item;
    }
    void Ready() {
        ASSERT_TRUE(executive->Build(false)) << ::testing::PrintToString(LogTexts());
        executive->RequestInitialisation(1);
        executive->SetRunMode(2);
        GetMessageLog().ClearLog();
    }

    std::unique_ptr<ExecutiveIntervals> intervals;
    IntervalExecutive* previous = nullptr;
    std::unique_ptr<ExecutiveRandom> random;
    RandomSource* previousRandom = nullptr;
};

TEST_F(IntervalBuiltIns, ProceduresSeeTheCounterFractionsAndPasses) {
    SimObj* item = Programmed("Reader", {"interval", "fractions", "starts", "ends"},
                              "interval = _GetInterval();\n"
                              "fractions = fractions + _GetIntervalFraction();\n"
                              "starts = starts + _IsStartOfInterval();\n"
                              "ends = ends + _IsEndOfInterval();\n");
    Ready();
    executive->settings.maxTimePerPass = 100;
    executive->RunStep();
    item->FindVariable("fractions")->SetFloat(0.0f);
    item->FindVariable("starts")->SetFloat(0.0f);
    item->FindVariable("ends")->SetFloat(0.0f);
    // Four passes in the next step: fractions 0.25, 0.5, 0.75 and 1.
    executive->passTime = 25;
    clock.tick += 1000;
    const uint32_t before = executive->intervalCounter;
    executive->RunStep();
    ASSERT_EQ(executive->passCount, 4) << ::testing::PrintToString(LogTexts());
    EXPECT_EQ(Value(item, "interval"), static_cast<float>(before));
    EXPECT_EQ(Value(item, "fractions"), 2.5f);
    EXPECT_EQ(Value(item, "starts"), 1.0f);
    EXPECT_EQ(Value(item, "ends"), 1.0f);
}

TEST_F(IntervalBuiltIns, RandomDrawsTheSeededExecutivesNumbers) {
    SimObj* item = Programmed("Dice", {"a", "b", "passes"},
                              "a = _random(0, 10);\nb = _random(-5, 5);\npasses = passes + 1;\n");
    Ready();
    // Each step seeds the executive from the clock's seconds.
    clock.now = 1234567;
    executive->RunStep();
    ASSERT_EQ(Value(item, "passes"), 1.0f) << ::testing::PrintToString(LogTexts());
    executive->Seed(1234567);
    const float a = executive->Random(0.0f, 10.0f);
    const float b = executive->Random(-5.0f, 5.0f);
    EXPECT_EQ(Value(item, "a"), a);
    EXPECT_EQ(Value(item, "b"), b);
    // The same seed, the same draws.
    executive->RunStep();
    EXPECT_EQ(Value(item, "a"), a);
    EXPECT_EQ(Value(item, "b"), b);
}

TEST(ProgramIntervals, InstallTheProgramExecutivesRandomSource) {
    IntervalExecutive* previousIntervals = SetIntervalExecutive(nullptr);
    RandomSource* previousRandom = SetRandomSource(nullptr);
    InstallProgramIntervals();
    RandomSource* source = GetRandomSource();
    ASSERT_NE(source, nullptr);
    EXPECT_NE(GetIntervalExecutive(), nullptr);
    GetSimulationExecutive().Seed(42);
    const float first = source->Random(1.0f, 2.0f);
    GetSimulationExecutive().Seed(42);
    EXPECT_EQ(GetSimulationExecutive().Random(1.0f, 2.0f), first);
    SetIntervalExecutive(previousIntervals);
    SetRandomSource(previousRandom);
}

TEST_F(IntervalBuiltIns, SetIntervalMovesTheCounterOnlyForward) {
    SimObj* item = Programmed("Setter", {"ahead", "back"},
                              "ahead = _SetInterval(500);\nback = _SetInterval(7);\n");
    Ready();
    executive->RunStep();
    EXPECT_EQ(Value(item, "ahead"), 1.0f);
    EXPECT_EQ(Value(item, "back"), 0.0f);
    // The pass's own advance follows the procedure's setting.
    EXPECT_GE(executive->intervalCounter, 500u);
    EXPECT_LE(executive->intervalCounter, 501u);
}

TEST_F(IntervalBuiltIns, SchedulingAndBurstsReachTheExecutive) {
    SimObj* target = Programmed("Target", {"runs"}, "runs = runs + 1;\n");
    target->discrete = true;
    SimObj* plain = Make("Plain");
    SimObj* scheduler =
        Programmed("Scheduler", {"burst"}, "_ScheduleAnyItem(" + std::to_string(target->id) + ", 3);\n");
    Ready();
    uint32_t before = executive->intervalCounter;
    executive->RunStep();
    ASSERT_EQ(executive->discreteSchedule.size(), 1u) << ::testing::PrintToString(LogTexts());
    EXPECT_EQ(executive->discreteSchedule.begin()->first, static_cast<double>(before) + 3.0);
    EXPECT_EQ(executive->discreteSchedule.begin()->second.item, target);

    // A discrete item schedules itself; the schedule runs it when it is due.
    SetText(target, ProcedureKind::Simulate, "runs = runs + 1;\n_ScheduleThisItem(1);\n");
    SetText(scheduler, ProcedureKind::Simulate, "");
    Ready();
    executive->discreteSchedule.clear();
    executive->ScheduleItem(target, 0);
    for (int step = 0; step < 3; ++step)
        executive->RunStep();
    EXPECT_EQ(Value(target, "runs"), 3.0f) << ::testing::PrintToString(LogTexts());

    // A burst asked for once runs at the end of the step.
    SetText(scheduler, ProcedureKind::Simulate, "burst = burst + _ScheduleIntervalBurst(4 - 4 * burst);\n");
    Ready();
    before = executive->intervalCounter;
    executive->RunStep();
    EXPECT_EQ(executive->intervalCounter, before + 5);
    EXPECT_EQ(Value(scheduler, "burst"), 5.0f);

    // An item that is not discrete cannot be scheduled by id: the run stops.
    SetText(scheduler, ProcedureKind::Simulate, "_ScheduleAnyItem(" + std::to_string(plain->id) + ", 1);\n");
    Ready();
    EXPECT_THROW(executive->RunStep(), ExceptionCode);
}

TEST_F(IntervalBuiltIns, AnItemSchedulingItselfForNowRunsOncePerDiscretePhase) {
    // Due at once again whenever it runs: it must wait for the next discrete
    // phase instead of running again in the phase that runs it.
    SimObj* self = Programmed("Self", {"runs"}, "runs = runs + 1;\n_ScheduleThisItem(0);\n");
    self->discrete = true;
    // Scheduled for now by a continuous item during the pass: it still runs
    // in the discrete phase of that same pass.
    SimObj* kicked = Programmed("Kicked", {"runs"}, "runs = runs + 1;\n");
    kicked->discrete = true;
    Programmed("Kicker", {}, "_ScheduleAnyItem(" + std::to_string(kicked->id) + ", 0);\n");
    Ready();
    executive->ScheduleItem(self, 0);
    struct Case {
        const char* step;
        int32_t runLimitKind;
        int32_t passTime; // of the step before, for the pacing
        int32_t passes;
    };
    const Case cases[] = {
        {"first step: one pass", 0, 0, 1},
        {"paced step of four passes", 0, 25, 4},
        {"late step: one pass", 0, 4, 1},
        {"burst of four intervals", 4, 0, 4},
    };
    executive->settings.intervalBurst = 4;
    executive->settings.maxTimePerPass = 100;
    // Time moves on at every reading, so that a phase that never ends is
    // stopped by its time limit instead of hanging the test.
    struct Ticking : testing::FakeClock {
        uint32_t TickMilliseconds() override { return ++tick; }
    } ticking;
    SetClock(&ticking);
    float runs = 0.0f;
    for (const Case& c : cases) {
        executive->settings.runLimitKind = c.runLimitKind;
        executive->passTime = c.passTime;
        ticking.tick += c.passes == 1 && c.passTime ? 1050 : 500;
        const uint32_t before = executive->intervalCounter;
        executive->RunStep();
        runs += static_cast<float>(c.passes);
        if (c.runLimitKind != 4) {
            EXPECT_EQ(executive->passCount, c.passes) << c.step;
        }
        EXPECT_EQ(Value(self, "runs"), runs) << c.step << ::testing::PrintToString(LogTexts());
        EXPECT_EQ(Value(kicked, "runs"), runs) << c.step;
        // Only its own latest entry waits, due at the interval of its last run.
        ASSERT_EQ(executive->discreteSchedule.size(), 1u) << c.step;
        EXPECT_EQ(executive->discreteSchedule.begin()->second.item, self) << c.step;
        EXPECT_EQ(executive->discreteSchedule.begin()->first, static_cast<double>(executive->intervalCounter - 1))
            << c.step;
        EXPECT_EQ(executive->intervalCounter, before + (c.runLimitKind == 4 ? 4u : 1u)) << c.step;
    }
    SetClock(&clock);
}

TEST_F(IntervalBuiltIns, ABurstAskedForOnEveryPassStopsAfterThirtySeconds) {
    SimObj* scheduler = Programmed("Scheduler", {"bursts"}, "bursts = bursts + _ScheduleIntervalBurst(2);\n");
    Ready();
    // Every reading of the clock is 5 s after the one before.
    struct Racing : testing::FakeClock {
        uint32_t TickMilliseconds() override { return tick += 5000; }
    } racing;
    Clock* before = SetClock(&racing);
    try {
        executive->RunStep();
        ADD_FAILURE() << "the step did not stop";
    } catch (const ExceptionCode& e) {
        EXPECT_EQ(e.code, 8);
        EXPECT_EQ(e.text, "*** Stopped: the run step ran longer than 30 seconds (interval bursts kept extending it).");
    }
    SetClock(before);
    EXPECT_GT(Value(scheduler, "bursts"), 1.0f);
    EXPECT_EQ(executive->runState, 0);
}

} // namespace
} // namespace tarvik
