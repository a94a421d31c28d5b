/*
 * Tests procedure hooks at two levels. The SceneHook tests install a recording stub as the global
 * caller and look at the hook itself: its reset state, its record and its cached validity. The
 * SceneSimulationCaller tests build an executive with one object and mostly hand hooks straight to
 * a SimulationProcedureCaller, reading the object's variable x to see which procedure ran. The
 * installed caller and the message log are shared by the whole process, so the fixtures restore
 * the one and clear the other.
 */
#include "core/archive/archive.h"
#include "engine/scene/procedure_caller.h"
#include "engine/scene/procedure_hook.h"
#include "language/procedures/procedure.h"
#include "language/procedures/procedure_kinds.h"
#include "simulation/objects/program_block.h"
#include "simulation/objects/simobj.h"
#include "simulation/objects/type_names.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/message_log.h"
#include "simulation/runtime/scenario.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tarvik {
namespace {

// Stands in for the simulation. Run returns 42, which cannot be mistaken for the 0 of a hook that
// reached no caller, and Check accepts procedure id 7 alone, so a test can change the answer by
// changing the id.
class RecordingCaller : public ProcedureCaller {
public:
    int32_t Run(const ProcedureHook& hook) override
    {
        runs.push_back(hook.objectId);
        return 42;
    }
    bool Check(const ProcedureHook& hook) override
    {
        ++checks;
        return hook.procedureId == 7;
    }
    std::vector<int32_t> runs;
    int checks = 0;
};

class SceneHook : public ::testing::Test {
protected:
    // Members are initialised in the order of their declaration, so caller must stay above
    // previous: it is then constructed before its address is installed. The destructor puts the
    // old caller back while caller still exists.
    SceneHook() : previous(SetProcedureCaller(&caller)) {}
    ~SceneHook() override { SetProcedureCaller(previous); }

    RecordingCaller caller;
    ProcedureCaller* previous;
};

TEST_F(SceneHook, ResetHooksRunAndCheckNothing)
{
    ProcedureHook hook;
    hook.objectId = 3;
    hook.procedureId = 7;
    hook.subIndex = 2;
    hook.Reset();
    EXPECT_EQ(hook.objectId, 0);
    EXPECT_EQ(hook.procedureId, -1);
    EXPECT_EQ(hook.subIndex, -1);
    // With object id 0 the hook answers by itself, as the empty runs and the zero checks below
    // confirm.
    EXPECT_EQ(hook.Run(), 0);
    EXPECT_FALSE(hook.Check());
    EXPECT_TRUE(caller.runs.empty());
    EXPECT_EQ(caller.checks, 0);

    // The procedure id is still -1, yet Run reaches the caller: the object id alone decides
    // whether it is asked.
    hook.objectId = 3;
    EXPECT_EQ(hook.Run(), 42);
    SetProcedureCaller(nullptr); // no simulation loaded
    EXPECT_EQ(hook.Run(), 0);
    EXPECT_FALSE(hook.Check());
    // The one entry is from the call that returned 42; the call without a caller added nothing.
    EXPECT_EQ(caller.runs, std::vector<int32_t>{3});
}

TEST_F(SceneHook, RecordKeepsTheTwoIds)
{
    ProcedureHook hook;
    hook.objectId = 12;
    hook.procedureId = 1003;
    hook.subIndex = 4; // not saved
    MemoryStream stream;
    {
        Archive out(&stream, true);
        hook.Save(out);
    }
    // Each long is a tag byte and four bytes of data, so two take 2 * 5 = 10. A saved subIndex
    // would make it 15.
    EXPECT_EQ(stream.Size(), 10u); // two tagged longs
    Archive in(&stream, false);
    ProcedureHook back;
    // Set before loading, to show that Load leaves the stamp alone.
    back.stamp = 9;
    back.Load(in);
    EXPECT_EQ(back.objectId, 12);
    EXPECT_EQ(back.procedureId, 1003);
    EXPECT_EQ(back.subIndex, -1);
    EXPECT_EQ(back.stamp, 9);
}

TEST_F(SceneHook, ValidityIsCheckedOncePerViewGeneration)
{
    // The first IsValid asks the caller and keeps the answer. Changing the id to 8 does not
    // discard it, so the hook stays valid until AdvanceViewGeneration; then the caller is asked a
    // second time and refuses 8.
    ProcedureHook hook;
    hook.objectId = 1;
    hook.procedureId = 7;
    EXPECT_TRUE(hook.IsValid());
    EXPECT_TRUE(hook.IsValid());
    EXPECT_EQ(caller.checks, 1);
    hook.procedureId = 8; // changes show only after a new view
    EXPECT_TRUE(hook.IsValid());
    AdvanceViewGeneration();
    EXPECT_FALSE(hook.IsValid());
    EXPECT_EQ(caller.checks, 2);
}

// The real caller over an executive with one object and its procedures.
class SceneSimulationCaller : public ::testing::Test {
protected:
    // The type library is built before the object of type kTypeSimObj is added. The log is cleared
    // after the messages are connected, so a test starts with an empty one.
    void SetUp() override
    {
        executive = std::make_unique<SimulationExecutive>();
        executive->Install();
        executive->system.BuildTypeLibrary();
        ConnectProcedureMessages();
        GetMessageLog().ClearLog();
        item = static_cast<SimObj*>(executive->system.Add(kTypeSimObj, true));
        item->SetName("Valve");
        item->programBlocks->BindSystem(&executive->system);
        // The procedures of the tests assign to this variable, and its value tells which of them
        // ran.
        item->dynamicVariables.AddLocalFloat("x");
    }
    void TearDown() override
    {
        // The executive goes first, so that messages logged during its destruction are cleared as
        // well. It also ends the use of item, which the fixture does not delete itself.
        executive.reset();
        GetMessageLog().ClearLog();
    }
    ProcedureForSimObj* AddProcedure(int32_t kind, const std::string& text)
    {
        // Goes into the object's default list, the one used when a scenario has no procedure of
        // that kind. Text that does not compile fails the test here, so later failures come from
        // running.
        ProcedureForSimObj* procedure = item->programBlocks->GetDefaultList().FindOrCreate(kind);
        procedure->SetText(text);
        EXPECT_TRUE(procedure->Compile());
        return procedure;
    }
    std::vector<std::string> LogTexts() const
    {
        std::vector<std::string> texts;
        for (const MessageLocation& m : GetMessageLog().Messages())
            texts.push_back(m.text);
        return texts;
    }

    std::unique_ptr<SimulationExecutive> executive;
    SimObj* item = nullptr;
};

TEST_F(SceneSimulationCaller, RunsTheNamedProcedureThroughTheHandlerRunner)
{
    AddProcedure(1000, "x = 5;\n");
    // Adding a number to a string compiles and fails only when it runs.
    AddProcedure(1001, "x = \"abc\" + 1;\n");
    SimulationProcedureCaller caller(*executive);
    ProcedureHook hook;
    hook.objectId = item->GetItemNumber();
    hook.procedureId = 1000;
    EXPECT_TRUE(caller.Check(hook));
    EXPECT_EQ(caller.Run(hook), 1);
    EXPECT_EQ(item->FindVariable("x")->GetFloat(), 5.0f);

    hook.procedureId = 1001; // fails: the runner reports it, nothing is thrown
    // 1 means that a procedure was found and started, not that it succeeded; a hook that cannot be
    // resolved gives 0, as below.
    EXPECT_EQ(caller.Run(hook), 1);
    ASSERT_FALSE(LogTexts().empty());
    EXPECT_EQ(LogTexts().back(), "*** Looking for a value and found something else.");

    // Each row spoils one part of a hook that would otherwise work. The last one names set 99
    // while the executive has no scenarios.
    const struct {
        int32_t objectId, procedureId, subIndex;
    } unresolved[] = {
        {0, 1000, -1},                       // no object
        {item->GetItemNumber() + 100, 1000, -1}, // an unknown object
        {item->GetItemNumber(), 1002, -1},   // an unknown procedure
        {item->GetItemNumber(), 1000, 99},   // an unknown procedure set
    };
    for (const auto& u : unresolved) {
        ProcedureHook other;
        other.objectId = u.objectId;
        other.procedureId = u.procedureId;
        other.subIndex = u.subIndex;
        EXPECT_FALSE(caller.Check(other)) << u.objectId << " " << u.procedureId;
        EXPECT_EQ(caller.Run(other), 0);
    }
}

TEST_F(SceneSimulationCaller, ProcedureSetsAreScenariosFallingBackToTheDefault)
{
    // The three procedures set x to 1, 2 and 3, so x identifies the one chosen: the default
    // block's, Drill's own or the default Init.
    AddProcedure(1000, "x = 1;\n");
    ScenarioTable& scenarios = executive->tables.scenarios;
    // The order of these two calls matters: the cases below address Drill as index 0 and Empty as
    // index 1.
    Scenario* drill = scenarios.AddScenario("Drill", "");
    scenarios.AddScenario("Empty", "");
    ProcedureForSimObj* own = item->programBlocks->BlockFor(drill).list.FindOrCreate(1000);
    own->SetText("x = 2;\n");
    ASSERT_TRUE(own->Compile());
    ProcedureForSimObj* init = item->programBlocks->DefaultBlock().Get(ProcedureKind::Init);
    init->SetText("x = 3;\n");
    ASSERT_TRUE(init->Compile());

    SimulationProcedureCaller caller(*executive);
    // A subIndex of -1 follows the current scenario, while 0 or more picks a scenario by index
    // whatever is current. So {0, 1000, nullptr} gives 2 with no scenario set, and {1, 1000,
    // drill} gives 1 although Drill is current, because Empty has no such procedure.
    const struct {
        int32_t subIndex, procedureId;
        Scenario* current;
        float x;
    } cases[] = {
        {-1, 1000, nullptr, 1.0f}, // no scenario: the default block
        {-1, 1000, drill, 2.0f},   // the current scenario's own
        {0, 1000, nullptr, 2.0f},  // scenario 0 by index
        {1, 1000, drill, 1.0f},    // a scenario without it: the default block
        {-1, ProcedureKind::Init, drill, 3.0f},
    };
    for (const auto& c : cases) {
        scenarios.SetCurrentScenario(c.current);
        ProcedureHook hook;
        hook.objectId = item->GetItemNumber();
        hook.procedureId = c.procedureId;
        hook.subIndex = c.subIndex;
        EXPECT_EQ(caller.Run(hook), 1);
        EXPECT_EQ(item->FindVariable("x")->GetFloat(), c.x) << c.subIndex << " " << c.procedureId;
    }
    scenarios.SetCurrentScenario(nullptr);
}

TEST_F(SceneSimulationCaller, TheProgramsCallerIsInstalledAndReleased)
{
    // Starts from no caller, so that the non-null one below must come from the install. The
    // previous caller is put back at the end for later tests.
    ProcedureCaller* previous = SetProcedureCaller(nullptr);
    InstallSimulationProcedureCaller();
    EXPECT_NE(GetProcedureCaller(), nullptr);
    ReleaseSimulationProcedureCaller();
    EXPECT_EQ(GetProcedureCaller(), nullptr);
    SetProcedureCaller(previous);
}

} // namespace
} // namespace tarvik
