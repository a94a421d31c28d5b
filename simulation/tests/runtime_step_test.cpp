// The executive's run step and its bookkeeping: phase order and repetition,
// interval fractions and pacing, the discrete schedule, bursts, test-action
// stops, requests carried out between passes (dynamic-state loads, quiet
// rebuilds), the profiled step, IO-system order, the random source, user
// entries, and the texts of execution error reports and handler failures.
#include "language/functions/function_library.h"
#include "language/values/numobj.h"
#include "simulation/objects/process_area.h"
#include "runtime_test_support.h"

#include <utility>

namespace tarvik {
namespace {

using testing::ExecutiveTest;
using testing::KindServer;

// Stands in for the 3D viewer, which the run step asks for the avatar's
// area: makes the requests that built-ins make while a step runs, and counts
// the end-of-step tracking work by the replays it starts.
struct RequestingLinks : testing::FakeSoundViewer {
    ProcessArea* AvatarArea() override {
        if (!loadName.empty())
            executive->pendingDynamicLoadName = std::exchange(loadName, std::string());
        if (rebuild)
            executive->rebuildRequested = std::exchange(rebuild, false);
        return nullptr;
    }
    SimulationExecutive* executive = nullptr;
    std::string loadName;
    bool rebuild = false;
};

class RunStep : public ExecutiveTest {
protected:
    // An object whose procedure traces its digit with a run count (so that
    // no two messages are equal).
    SimObj* Tracer(const std::string& name, int32_t kind, int digit) {
        SimObj* item = Make(name);
        item->staticVariables.AddLocalFloat("d")->SetFloat(static_cast<float>(digit));
        item->dynamicVariables.AddLocalFloat("n");
        SetText(item, kind, "n = n + 1;\ntrace(static.d, n);\n");
        return item;
    }
    // The digits traced so far, in order.
    std::string Trace() {
        std::string digits;
        for (const std::string& t : LogTexts())
            if (t.rfind("Values= ", 0) == 0)
                digits += t[8];
        return digits;
    }
    void ClearTrace() { GetMessageLog().ClearLog(); }
    void Ready() {
        ASSERT_TRUE(executive->Build(false)) << ::testing::PrintToString(LogTexts());
        executive->RequestInitialisation(1);
        executive->SetRunMode(2);
        ClearTrace();
    }
    // A click handler of a new item "Knob" that has a variable x, compiled,
    // with the run going.
    ProcedureForSimObj* KnobHandler(const std::string& text) {
        SimObj* item = Make("Knob");
        ProcedureForSimObj* handler = item->programBlocks->GetDefaultList().FindOrCreate(ProcedureKind::LeftClick2D);
        item->dynamicVariables.AddLocalFloat("x");
        handler->SetText(text);
        Ready();
        EXPECT_TRUE(handler->Compile()) << ::testing::PrintToString(LogTexts());
        return handler;
    }
    RequestingLinks links; // outlives the executive, which TearDown ends
};

TEST_F(RunStep, BalanceRepeatsBeforeSimulateAndEndOfPass) {
    Tracer("B", ProcedureKind::Balance, 1);
    Tracer("S", ProcedureKind::Simulate, 2);
    Tracer("E", ProcedureKind::EndOfPass, 3);
    Ready();
    for (int32_t balance : {0, 3}) {
        ClearTrace();
        executive->settings.maxBalancePasses = balance;
        executive->RunStep();
        EXPECT_EQ(Trace(), std::string(static_cast<size_t>(balance), '1') + "23") << balance;
    }
    executive->settings.continuousExecutive = false;
    ClearTrace();
    const uint32_t before = executive->intervalCounter;
    executive->RunStep();
    EXPECT_EQ(Trace(), "");
    EXPECT_EQ(executive->intervalCounter, before + 1);
}

TEST_F(RunStep, ProceduresReadAndWriteGlobalVariablesAfterABuild) {
    System().globalStatic.AddLocalFloat("gain")->SetFloat(3.0f);
    System().globalDynamic.AddLocalFloat("total");
    // Made as a user adds an object: nothing binds the global lists before the build.
    auto* item = static_cast<SimObj*>(System().Add(kTypeSimObj, true));
    item->SetName("Summer");
    item->dynamicVariables.AddLocalFloat("seen");
    SetText(item, ProcedureKind::Simulate, "seen = s_global.gain;\nd_global.total = d_global.total + seen;\n");
    Ready();
    executive->RunStep();
    executive->RunStep();
    EXPECT_EQ(Value(item, "seen"), 3.0f) << ::testing::PrintToString(LogTexts());
    EXPECT_EQ(System().globalDynamic.Find("total")->GetFloat(), 6.0f);

    // And so does the same object read back from its file.
    const std::string file = Path("globals.sos");
    executive->Save(&file, nullptr, 0, false);
    ASSERT_TRUE(executive->Open(file, true, "")) << ::testing::PrintToString(LogTexts());
    auto* loaded = static_cast<SimObj*>(System().FindItemByName("Summer", 0));
    ASSERT_TRUE(loaded);
    System().globalStatic.Find("gain")->SetFloat(5.0f);
    System().globalDynamic.Find("total")->SetFloat(1.0f);
    Ready();
    executive->RunStep();
    EXPECT_EQ(Value(loaded, "seen"), 5.0f) << ::testing::PrintToString(LogTexts());
    EXPECT_EQ(System().globalDynamic.Find("total")->GetFloat(), 6.0f);
}

TEST_F(RunStep, PacingFractionsAndTheIntervalCounter) {
    Tracer("S", ProcedureKind::Simulate, 2);
    Ready();
    executive->settings.maxTimePerPass = 100;
    // First step: one pass, fresh pacing.
    executive->RunStep();
    EXPECT_EQ(executive->passCount, 1);
    EXPECT_EQ(executive->intervalCounter, 1u);
    // The pass took 25 ms of a 100 ms budget: the fresh step fills the budget.
    executive->passTime = 25;
    clock.tick += 1000;
    std::vector<float> fractions;
    executive->RunStep();
    EXPECT_EQ(executive->passCount, 4);
    EXPECT_EQ(executive->intervalCounter, 2u);
    EXPECT_EQ(executive->intervalFraction, 1.0f);
    // Late by 5% or more: one pass whatever the budget.
    executive->passTime = 4;
    clock.tick += 1050;
    executive->RunStep();
    EXPECT_EQ(executive->passCount, 1);
    // Well inside the budget: doubling.
    executive->passTime = 10;
    clock.tick += 500;
    executive->RunStep();
    EXPECT_EQ(executive->passCount, 2);
    EXPECT_EQ(executive->intervalCounter, 4u);
}

TEST_F(RunStep, FourPassesSeeQuarterFractions) {
    Tracer("S", ProcedureKind::Simulate, 2);
    SimObj* d = Tracer("D", ProcedureKind::Simulate, 4);
    d->discrete = true;
    Ready();
    executive->settings.maxTimePerPass = 100;
    executive->RunStep();
    ClearTrace();
    executive->passTime = 25;
    clock.tick += 1000;
    // Due at 0.6 of the interval: the discrete phase of the third pass (0.75) runs it.
    executive->ScheduleItem(d, 0);
    auto node = executive->discreteSchedule.extract(executive->discreteSchedule.begin());
    node.key() = executive->intervalCounter + 0.6;
    executive->discreteSchedule.insert(std::move(node));
    executive->RunStep();
    EXPECT_EQ(executive->passCount, 4);
    EXPECT_EQ(Trace(), "22242");
    EXPECT_EQ(executive->intervalFraction, 1.0f);
}

TEST_F(RunStep, BurstsAndRunLimitAdvanceOnePerPass) {
    Tracer("S", ProcedureKind::Simulate, 2);
    Ready();
    executive->settings.runLimitKind = 4;
    executive->settings.intervalBurst = 10;
    executive->RunStep();
    EXPECT_EQ(executive->intervalCounter, 10u);
    EXPECT_EQ(Trace().size(), 10u);
    EXPECT_EQ(executive->passCount, 0); // burst passes are not counted

    // After a burst there is no average pass time: the next paced step runs
    // one pass and starts the pacing afresh.
    executive->settings.runLimitKind = 0;
    executive->settings.maxTimePerPass = 50;
    clock.tick += 300;
    executive->RunStep();
    EXPECT_EQ(executive->passCount, 1);
    EXPECT_EQ(executive->intervalCounter, 11u);

    // A burst requested during a paced step starts when its last pass ends.
    SimObj* requester = Make("R");
    (void)requester;
    executive->burstRequest = 0;
    ClearTrace();
    clock.tick += 1000;
    executive->passTime = 50;
    executive->RunStep(); // paced: budget reached, one pass
    const uint32_t before = executive->intervalCounter;
    executive->burstRequest = 3;
    executive->firstStep = true;
    executive->RunStep(); // burst request seen at the start: three burst passes
    EXPECT_EQ(executive->intervalCounter, before + 3);
}

TEST_F(RunStep, DiscreteScheduleRunsWhatIsDue) {
    SimObj* d = Tracer("D", ProcedureKind::Simulate, 4);
    d->discrete = true;
    SimObj* again = Make("Again");
    again->discrete = true;
    again->dynamicVariables.AddLocalFloat("runs");
    SetText(again, ProcedureKind::Simulate, "runs = runs + 1;\n");
    Ready();
    EXPECT_TRUE(executive->simulateList.empty()); // discrete items run only when scheduled
    executive->ScheduleItem(d, 0);
    executive->ScheduleItem(d, -3);
    executive->ScheduleItem(d, 1);
    EXPECT_EQ(executive->discreteSchedule.begin()->first, 0.0);
    executive->RunStep();
    EXPECT_EQ(Trace(), "44");
    executive->RunStep();
    EXPECT_EQ(Trace(), "444");

    // Two entries with one due time run in the order scheduled.
    SimObj* first = Tracer("First", ProcedureKind::Simulate, 1);
    SimObj* second = Tracer("Second", ProcedureKind::Simulate, 2);
    first->discrete = second->discrete = true;
    Ready();
    executive->ScheduleItem(second, 0);
    executive->ScheduleItem(first, 0);
    executive->ScheduleItem(second, 0);
    executive->RunStep();
    EXPECT_EQ(Trace(), "212");
}

TEST_F(RunStep, DiscretePhaseStopsAfterThirtySeconds) {
    SimObj* a = Tracer("A", ProcedureKind::Simulate, 1);
    SimObj* b = Tracer("B", ProcedureKind::Simulate, 2);
    a->discrete = b->discrete = true;
    Ready();
    executive->ScheduleItem(a, 0);
    executive->ScheduleItem(b, 0);
    // Every reading of the clock is 20 s after the one before.
    struct Racing : testing::FakeClock {
        uint32_t TickMilliseconds() override { return tick += 20000; }
    } racing;
    Clock* before = SetClock(&racing);
    EXPECT_THROW(executive->RunStep(), ExceptionCode);
    SetClock(before);
    EXPECT_EQ(Trace(), "1");
    ASSERT_EQ(LogTexts().size(), 3u);
    EXPECT_EQ(LogTexts()[1], "**Execution error in 'B' in " + ProcedureKindName(ProcedureKind::Simulate) + ".");
    EXPECT_EQ(LogTexts()[2], "*** The discrete phase ran longer than 30 seconds; it stopped before 'B'.");
    EXPECT_EQ(executive->runState, 0);
}

TEST_F(RunStep, TestActionsStopTheRun) {
    Tracer("S", ProcedureKind::Simulate, 2);
    Ready();
    Scenario* quiz = executive->tables.scenarios.AddScenario("Quiz", "");
    TestAction stop;
    stop.action = 6; // answer 0
    quiz->AddAction(0.0f, stop);
    executive->SetScenario(quiz);
    executive->settings.runLimitKind = 2;
    executive->RunStep();
    EXPECT_EQ(executive->settings.runLimitKind, 9);
    EXPECT_EQ(executive->settings.previousRunLimitKind, 2);
    EXPECT_EQ(Trace(), ""); // nothing of the pass ran

    quiz->actions.begin()->second.action = 7; // answer -1
    executive->SetScenario(quiz);
    executive->RunStep();
    EXPECT_EQ(executive->settings.runLimitKind, 8);

    // Done actions are not repeated: the next step runs.
    executive->settings.runLimitKind = 0;
    executive->RunStep();
    EXPECT_EQ(Trace(), "2");
}

TEST_F(RunStep, TheCurrentScenariosProcedureRuns) {
    SimObj* s = Tracer("S", ProcedureKind::Simulate, 2);
    Scenario* drill = executive->tables.scenarios.AddScenario("Drill", "");
    s->programBlocks->BlockFor(drill).Get(ProcedureKind::Simulate)->SetText("n = n + 1;\ntrace(5, n);\n");
    s->MarkChangedAndRecompile();
    Ready();
    executive->SetScenario(drill);
    executive->RunStep();
    executive->SetScenario(nullptr);
    executive->RunStep();
    EXPECT_EQ(Trace(), "52");
    EXPECT_EQ(executive->settings.runLimitKind, 1); // no scenario
}

TEST_F(RunStep, FailingPassReportsStopsAndRestartsPacing) {
    SimObj* bad = Make("Bad");
    bad->dynamicVariables.AddString("s")->SetString("abc");
    bad->dynamicVariables.AddString("t");
    SetText(bad, ProcedureKind::Simulate, "t = s[3];\n");
    Ready();
    executive->firstStep = false;
    try {
        executive->RunStep();
        FAIL() << "the step should fail";
    } catch (const ExceptionCode& e) {
        EXPECT_EQ(e.value, ProcedureKind::Simulate);
    }
    EXPECT_EQ(executive->runState, 0);
    EXPECT_TRUE(executive->firstStep);
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"**Indexing range error, 's[3]' in 'Bad' in " +
                                                     ProcedureKindName(ProcedureKind::Simulate) + "."}));
    // The next step starts with one pass again.
    executive->runState = 1;
    EXPECT_THROW(executive->RunStep(), ExceptionCode);
    EXPECT_EQ(executive->passCount, 1);
}

TEST_F(RunStep, PendingDynamicLoadRunsAfterTheFirstPassAndTheRunGoesOn) {
    SimObj* counter = Make("Counter");
    NumObj* n = counter->dynamicVariables.AddLocalFloat("n");
    SetText(counter, ProcedureKind::Simulate, "n = n + 1;\n");
    TrendHistory* trend = executive->tables.trends.AddTrend(counter, n, 500, 1);
    Ready();
    links.executive = executive.get();
    executive->system.soundViewer = &links;
    executive->simulationFileName = Path("counter.sos");
    executive->settings.runLimitKind = 4;
    executive->settings.intervalBurst = 3;
    executive->RunStep();
    const std::string saved = Path("three.dyn");
    ASSERT_TRUE(executive->SaveDynamicData(saved));
    executive->RunStep();
    ASSERT_EQ(n->GetFloat(), 6.0f);

    // Asked for while the step runs, the load is made at the end of its
    // first pass, after that pass's trend sample (which the loaded trend
    // replaces); the other passes go on from the loaded values.
    links.loadName = saved;
    executive->RunStep();
    EXPECT_EQ(n->GetFloat(), 5.0f);
    EXPECT_EQ(trend->InTimeOrder(), (std::vector<float>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(executive->pendingDynamicLoadName.empty());
    EXPECT_EQ(executive->intervalCounter, 9u); // a load does not move the counter
    executive->RunStep();
    EXPECT_EQ(n->GetFloat(), 8.0f);
    EXPECT_TRUE(notice.shown.empty()) << notice.shown.front();

    // A load that fails says so and the run goes on.
    const std::string missing = Path("missing.dyn");
    links.loadName = missing;
    executive->RunStep();
    EXPECT_EQ(n->GetFloat(), 11.0f);
    EXPECT_TRUE(executive->pendingDynamicLoadName.empty());
    EXPECT_EQ(notice.shown, (std::vector<std::string>{"Tarvik: Unable to open '" + missing + "'.",
                                                       "Message: Unable to load dynamic data '" + missing + "'."}));
    EXPECT_EQ(executive->runState, 1);
}

TEST_F(RunStep, QuietRebuildAfterAPassTakesNewItemsOrStopsTheRun) {
    SimObj* counter = Make("Counter");
    NumObj* n = counter->dynamicVariables.AddLocalFloat("n");
    SetText(counter, ProcedureKind::Simulate, "n = n + 1;\n");
    Ready();
    links.executive = executive.get();
    executive->system.soundViewer = &links;
    executive->settings.runLimitKind = 4;
    executive->settings.intervalBurst = 3;
    executive->RunStep();

    // An item made while the run goes on (as by _CreateItem) runs from the
    // pass after the one that asked for the rebuild.
    SimObj* late = Make("Late");
    NumObj* m = late->dynamicVariables.AddLocalFloat("m");
    SetText(late, ProcedureKind::Simulate, "m = m + 1;\n");
    links.rebuild = true;
    executive->RunStep();
    EXPECT_EQ(m->GetFloat(), 2.0f) << ::testing::PrintToString(LogTexts());
    EXPECT_EQ(n->GetFloat(), 6.0f);
    EXPECT_TRUE(executive->structureChanged);
    EXPECT_FALSE(executive->rebuildRequested);
    EXPECT_EQ(executive->runState, 1);

    // One that does not compile stops the run after the pass that asked.
    executive->structureChanged = false;
    SetText(late, ProcedureKind::Simulate, "m = ;\n");
    links.rebuild = true;
    executive->firstStep = false;
    const uint32_t before = executive->intervalCounter;
    try {
        executive->RunStep();
        ADD_FAILURE() << "the step should stop";
    } catch (const ExceptionCode& e) {
        EXPECT_EQ(e.code, 8);
        EXPECT_EQ(e.number, 0.0f);
        EXPECT_EQ(e.text, "*** Stopped by internal error, a build problem exists.  This happens when items are "
                          "incorrectly modified by code (such as creating an item with _CreateItem and using a "
                          "template with an error in it).");
    }
    EXPECT_EQ(n->GetFloat(), 7.0f);
    EXPECT_EQ(executive->intervalCounter, before + 1);
    EXPECT_TRUE(executive->structureChanged);
    EXPECT_FALSE(executive->rebuildRequested);
    EXPECT_NE(executive->runState, 1); // the run has ended
    EXPECT_TRUE(executive->firstStep);
    // The stop's own text is the document's to post; the log holds what the build found.
    EXPECT_FALSE(LogTexts().empty());
    for (const std::string& t : LogTexts())
        EXPECT_EQ(t.find("a build problem exists"), std::string::npos) << t;
}

TEST_F(RunStep, ProfiledStepsTimeEachPhase) {
    // Procedures and the server move the clock on: each kind of work takes
    // its own number of milliseconds.
    System().globalDynamic.Add("ms", reinterpret_cast<int32_t*>(&clock.tick), nullptr, 0);
    struct SlowServer : KindServer {
        SlowServer(testing::FakeClock& c) : KindServer(kUserDefined, kUserDefined, "U"), clock(c) {}
        bool ReadValues() override { clock.tick += 11; return true; }
        bool WriteValues() override { clock.tick += 13; return true; }
        testing::FakeClock& clock;
    };
    Ptr<SlowServer> server{new SlowServer(clock)};
    executive->AddIOSystem(Ptr<DCSIServer>(server.get()));
    auto costing = [&](const std::string& name, int32_t kind, int ms) {
        SimObj* item = Make(name);
        SetText(item, kind, "d_global.ms = d_global.ms + " + std::to_string(ms) + ";\n");
        return item;
    };
    SimObj* b = costing("B", ProcedureKind::Balance, 2);
    SimObj* s = costing("S", ProcedureKind::Simulate, 3);
    SimObj* e = costing("E", ProcedureKind::EndOfPass, 5);
    SimObj* d = costing("D", ProcedureKind::Simulate, 7);
    d->discrete = true;
    Ready();
    links.executive = executive.get();
    executive->system.soundViewer = &links;
    executive->settings.maxBalancePasses = 2;
    executive->settings.runLimitKind = 4;
    executive->settings.intervalBurst = 2;
    executive->ScheduleItem(d, 0); // runs in the first pass only
    executive->profiling = true;
    executive->profileStepsRequested = 2;
    executive->profileStepsDone = 0;
    executive->SetPlayback({}, {}, {}, {}, {});

    const uint32_t before = clock.tick;
    executive->RunStep();
    EXPECT_EQ(clock.tick - before, 11u + 2 * (2 * 2 + 3 + 5) + 7 + 13) << ::testing::PrintToString(LogTexts());
    EXPECT_TRUE(executive->profiling);
    EXPECT_EQ(executive->RunStepProfiled(), 2);
    EXPECT_FALSE(executive->profiling);
    EXPECT_EQ(links.playbacks, 0); // the profiled step leaves out the tracking work
    EXPECT_EQ(executive->intervalCounter, 4u);

    struct Row {
        const char* name;
        int32_t milliseconds;
        int32_t count;
    };
    // Two steps of two passes each.
    const Row rows[] = {
        {"PreSimulate", 22, 2},        {"ProcessUserEntries", 0, 2}, {"SimIOs InitialPull", 0, 4},
        {"Balance", 16, 4},            {"Simulate", 12, 4},          {"End of Pass", 20, 4},
        {"SimIO Run Commit", 0, 4},    {"Discrete", 7, 4},           {"Simulation Loop", 55, 2},
        {"PostSimulate", 26, 2},
    };
    auto checkTable = [&](const char* when) {
        ASSERT_EQ(executive->profile.size(), std::size(rows));
        for (size_t i = 0; i < std::size(rows); ++i) {
            EXPECT_STREQ(executive->profile[i].name, rows[i].name) << when;
            EXPECT_EQ(executive->profile[i].milliseconds, rows[i].milliseconds) << rows[i].name << " " << when;
            EXPECT_EQ(executive->profile[i].count, rows[i].count) << rows[i].name << " " << when;
        }
    };
    checkTable("after the profiled steps");

    // Each procedure's runs and time, in seconds.
    struct Run {
        SimObj* item;
        int32_t kind;
        int32_t runs;
        double seconds;
    };
    const Run runs[] = {
        {b, ProcedureKind::Balance, 8, 0.016},
        {s, ProcedureKind::Simulate, 4, 0.012},
        {e, ProcedureKind::EndOfPass, 4, 0.020},
        {d, ProcedureKind::Simulate, 1, 0.007},
    };
    auto checkRuns = [&](const char* when) {
        for (const Run& r : runs) {
            std::vector<ProcedureStatistic> list;
            r.item->CollectStatistics(list);
            ASSERT_EQ(list.size(), 1u) << r.item->GetName() << " " << when;
            EXPECT_EQ(list[0].kind, r.kind) << r.item->GetName();
            EXPECT_EQ(list[0].runCount, r.runs) << r.item->GetName() << " " << when;
            EXPECT_NEAR(list[0].seconds, r.seconds, 1e-9) << r.item->GetName() << " " << when;
        }
    };
    checkRuns("after the profiled steps");

    // Once the requested steps are done, steps run unprofiled again.
    executive->RunStep();
    EXPECT_EQ(links.playbacks, 1);
    EXPECT_EQ(executive->intervalCounter, 6u);
    checkTable("after an unprofiled step");
    checkRuns("after an unprofiled step");
}

TEST(RunStepTexts, ExecutionErrorReports) {
    testing::FakeClock clock;
    Clock* previous = SetClock(&clock);
    SimulationExecutive exec;
    exec.Install();
    exec.system.BuildTypeLibrary();
    auto* area = exec.system.Add(kTypeProcessArea, true);
    area->SetName("Plant");
    auto* tank = exec.system.Add(kTypeSimObj, true);
    tank->SetName("Tank1");
    tank->SetProcessArea(static_cast<ProcessArea*>(area));
    struct Case {
        ExceptionCode e;
        SimObjBase* item;
        int32_t kind;
        std::vector<std::string> texts;
        int32_t valueThrown;
    };
    const std::string simulate = ProcedureKindName(ProcedureKind::Simulate);
    const std::string balance = ProcedureKindName(ProcedureKind::Balance);
    const Case cases[] = {
        {ExceptionCode(5, 0, "level", nullptr, 12.0f), tank, 0,
         {"**Indexing range error, 'level[12]' in 'Plant/Tank1' in " + simulate + "."}, 0},
        {ExceptionCode(3, -2, ""), nullptr, 1, {"**Break in 'item unknown' in " + balance + "."}, 1},
        {ExceptionCode(6, -2, "division by zero"), tank, 1,
         {"**Execution error in 'Plant/Tank1' in " + balance + ".", "*** division by zero"}, 1},
        {ExceptionCode(8, 4, "stopped"), tank, 0, {}, 4},
    };
    for (const Case& c : cases) {
        GetMessageLog().ClearLog();
        exec.runState = 1;
        try {
            exec.ReportExecutionError(c.e, c.item, c.kind);
        } catch (const ExceptionCode& thrown) {
            EXPECT_EQ(thrown.code, c.e.code);
            EXPECT_EQ(thrown.value, c.valueThrown);
            EXPECT_EQ(thrown.text, c.e.text);
        }
        std::vector<std::string> texts;
        for (const MessageLocation& m : GetMessageLog().Messages())
            texts.push_back(m.text);
        EXPECT_EQ(texts, c.texts) << c.e.code;
        EXPECT_EQ(exec.runState, 0);
    }
    // A stop without report passes through untouched.
    GetMessageLog().ClearLog();
    exec.runState = 1;
    EXPECT_THROW(exec.ReportExecutionError(ExceptionCode(9, -2, "x"), tank, 0), ExceptionCode);
    EXPECT_EQ(exec.runState, 1);
    EXPECT_TRUE(GetMessageLog().Messages().empty());
    GetMessageLog().ClearLog();
    SetClock(previous);
}

TEST_F(RunStep, AHandlerCompiledBeforeTheFunctionsWereMadeAgainCompilesAgain) {
    GetFunctionLibrary().CreateBuiltIns();
    ProcedureForSimObj* handler = KnobHandler("x = _sqrt(16);\n");
    GetFunctionLibrary().CreateBuiltIns(); // the function the tree calls is gone
    executive->RunHandler(handler);
    EXPECT_EQ(Value(static_cast<SimObj*>(System().FindItemByName("Knob", 0)), "x"), 4.0f);
}

TEST_F(RunStep, HandlerFailuresEndInTheLog) {
    ProcedureForSimObj* handler = KnobHandler("x = \"abc\" + 1;\n");
    GetMessageLog().ClearLog();
    executive->RunHandler(handler); // never throws
    const std::string kind = ProcedureKindName(ProcedureKind::LeftClick2D);
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"**Execution error in 'Knob' in " + kind + ".",
                                                     "*** Looking for a value and found something else."}));
    EXPECT_EQ(executive->runState, 0);
    executive->RunHandler(nullptr);
}

TEST_F(RunStep, AProcedurePastTheMemoryLimitIsNamedWithTheValueAndTheLimit) {
    GetFunctionLibrary().CreateBuiltIns();
    SimObj* item = Make("Knob");
    item->dynamicVariables.AddString("s");
    ProcedureForSimObj* handler = item->programBlocks->GetDefaultList().FindOrCreate(ProcedureKind::LeftClick2D);
    handler->SetText("s = _StringAdd(\"a\", \"b\", 2000000000);\n");
    Ready();
    ASSERT_TRUE(handler->Compile()) << ::testing::PrintToString(LogTexts());
    GetMessageLog().ClearLog();
    executive->RunHandler(handler);
    const std::string kind = ProcedureKindName(ProcedureKind::LeftClick2D);
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"**Execution error in 'Knob' in " + kind + ".",
                                                     "*** _StringAdd would make a text of 2000000002 characters; "
                                                     "the limit is 67108864."}));
    EXPECT_EQ(executive->runState, 0);
}

TEST_F(RunStep, IoSystemsKeepTheirKindOrder) {
    Ptr<KindServer> fisher{new KindServer(kFisherLive, kFisherDummy, "F")};
    Ptr<KindServer> user{new KindServer(kUserDefined, kUserDefined, "U")};
    Ptr<KindServer> live{new KindServer(kHoneywellLive, kHoneywellLive, "HL")};
    Ptr<KindServer> dummy{new KindServer(kHoneywellLive, kHoneywellDummy, "HD")};
    Ptr<KindServer> user2{new KindServer(kUserDefined, kUserDefined, "U2")};
    for (auto* s : {fisher.get(), user.get(), live.get(), user.get(), dummy.get(), user2.get()})
        executive->AddIOSystem(Ptr<DCSIServer>(s));
    std::vector<std::string> names;
    for (const auto& s : executive->ioSystems)
        names.push_back(s->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"F", "HL", "U", "U2", "HD"}));
    EXPECT_EQ(executive->FindIOSystem(kUserDefined).get(), static_cast<DCSIServer*>(user.get()));
    EXPECT_EQ(executive->FindIOSystemByName("HD").get(), static_cast<DCSIServer*>(dummy.get()));
    EXPECT_FALSE(executive->FindIOSystemByName("hd"));
    Ready();
    executive->RunStep();
    EXPECT_EQ(fisher->cycles, 1);
}

TEST_F(RunStep, RandomSourceAndUserEntries) {
    executive->Seed(1);
    EXPECT_EQ(executive->seeds[0], 41);
    EXPECT_EQ(executive->seeds[1], 18467);
    EXPECT_EQ(executive->seeds[2], 6334);
    EXPECT_EQ(executive->Random(2.0f, 2.0f), 2.0f);
    for (int i = 0; i < 200; ++i) {
        float r = executive->Random(5.0f, 1.0f);
        ASSERT_GE(r, 1.0f);
        ASSERT_LE(r, 5.0f);
    }
    NumObj* text = System().globalDynamic.AddString("entry");
    NumObj* number = System().globalDynamic.AddLocalFloat("typed");
    executive->AddUserEntry({text, "open", 0.0f, 0});
    executive->AddUserEntry({number, "", 7.5f, 1});
    executive->AddUserEntry({nullptr, "", 1.0f, 1});
    executive->AddUserEntry({number, "", 9.0f, 3});
    executive->ProcessUserEntries();
    EXPECT_EQ(text->GetString(), "open");
    EXPECT_EQ(number->GetFloat(), 7.5f);
    EXPECT_TRUE(executive->userEntries.empty());
}

} // namespace
} // namespace tarvik
