// The bridge between scene events and simulation procedures: records find
// their procedure by item, scenario and kind, failures go to the message log,
// linked items get unique names, and the maps follow the objects' ids. The
// load progress goes to the hub's display.
#include "sceneeditor/tests/scene_editor_fixture.h"

#include "engine/render/gfx_view.h"
#include "engine/scene/item_link.h"
#include "engine/scene/walking_area.h"
#include "language/procedures/procedure.h"
#include "language/procedures/procedure_kinds.h"
#include "sceneeditor/load_progress_reporter.h"
#include "sceneeditor/sim_item_links.h"
#include "simulation/runtime/scenario.h"

namespace tarvik::testing {
namespace {

// Each test gets an item named "Valve" with a local float x. The procedures under test write to x,
// so its value shows which of them ran.
class ProcedureBridgeTest : public SceneEditorTest {
protected:
    ProcedureBridgeTest()
    {
        item = AddItem("Valve");
        item->dynamicVariables.AddLocalFloat("x");
    }
    // Block.Get is asked first, so a kind the table holds itself, such as Init, gets its text
    // there; only a kind it does not return is put in the list. A failed compile is recorded as a
    // test failure, but the procedure is still returned.
    ProcedureForSimObj* AddProcedure(ProgramBlock& block, int32_t kind, const std::string& text)
    {
        ProcedureForSimObj* procedure = block.Get(kind);
        if (!procedure)
            procedure = block.list.FindOrCreate(kind, &Executive().system);
        procedure->SetText(text);
        EXPECT_TRUE(procedure->Compile()) << text;
        return procedure;
    }
    // The scenario ends up in subIndex: -1 follows whichever scenario is current, while 0 or more
    // picks a scenario by its number and ignores the current one.
    ProcedureHook Record(int32_t kind, int32_t scenario = -1) const
    {
        ProcedureHook record;
        record.objectId = item->id;
        record.procedureId = kind;
        record.subIndex = scenario;
        return record;
    }
    float X() const { return item->FindVariable("x")->GetFloat(); }

    SimObj* item = nullptr;
};

TEST_F(ProcedureBridgeTest, RecordsRunTheirProcedureByScenarioAndKind)
{
    ProgramBlock& base = item->programBlocks->DefaultBlock();
    AddProcedure(base, ProcedureKind::Ex3DEnterArea, "x = 1;\n");
    // The table's own procedure of a kind wins over a list entry of that kind.
    AddProcedure(base, ProcedureKind::Init, "x = 4;\n");
    ScenarioTable& scenarios = Executive().tables.scenarios;
    Scenario* drill = scenarios.AddScenario("Drill", "");
    AddProcedure(item->programBlocks->BlockFor(drill), ProcedureKind::Ex3DEnterArea, "x = 2;\n");
    scenarios.AddScenario("Empty", "");

    // Scenario numbers follow the order of the AddScenario calls, so Drill is 0 and Empty is 1.
    // Each row gives the record, the current scenario, the value x must have afterwards and what
    // Run must return.
    const struct {
        int32_t kind, scenario;
        Scenario* current;
        float x;
        int32_t ran;
    } cases[] = {
        {ProcedureKind::Ex3DEnterArea, -1, nullptr, 1.0f, 1}, // no scenario: the base table
        {ProcedureKind::Ex3DEnterArea, -1, drill, 2.0f, 1},   // the current scenario's table
        {ProcedureKind::Ex3DEnterArea, 0, nullptr, 2.0f, 1},  // scenario 0 by number
        {ProcedureKind::Ex3DEnterArea, 1, nullptr, 0.0f, 0},  // a scenario without a table: none
        {ProcedureKind::Init, -1, nullptr, 4.0f, 1},
        {ProcedureKind::Ex3DExitArea, -1, nullptr, 0.0f, 0},  // no such kind
    };
    CallTarvikProcedure* caller = static_cast<CallTarvikProcedure*>(GetProcedureCaller());
    ASSERT_NE(caller, nullptr);
    for (const auto& c : cases) {
        scenarios.SetCurrentScenario(c.current);
        // Without this reset a row that runs nothing would still see the x of the row before: the
        // fourth row expects 0 right after the third has left 2.
        item->FindVariable("x")->SetFloat(0.0f);
        EXPECT_EQ(caller->Run(Record(c.kind, c.scenario)), c.ran) << c.kind << " " << c.scenario;
        EXPECT_EQ(X(), c.x) << c.kind << " " << c.scenario;
        // In these rows Check must agree with Run: true where a procedure ran, false where none
        // was found.
        EXPECT_EQ(caller->Check(Record(c.kind, c.scenario)), c.ran == 1);
    }
    scenarios.SetCurrentScenario(nullptr);

    ProcedureHook unknown = Record(ProcedureKind::Ex3DEnterArea);
    // The fixture has made a single item, so this id belongs to none. Run must then answer 0
    // without failing.
    unknown.objectId = item->id + 100;
    EXPECT_EQ(caller->Run(unknown), 0);
    EXPECT_FALSE(caller->Check(unknown));
}

TEST_F(ProcedureBridgeTest, AWalkerEnteringAnAreaRunsItsProcedureAndFailuresAreLogged)
{
    ProgramBlock& base = item->programBlocks->DefaultBlock();
    // Adding to x instead of setting it counts the runs: a second run on entering would give 2,
    // and the check for 1 would fail.
    AddProcedure(base, ProcedureKind::Ex3DEnterArea, "x = x + 1;\n");
    // Adding a number to text gets through the compile, which AddProcedure expects, and fails only
    // when the procedure runs.
    AddProcedure(base, ProcedureKind::Ex3DExitArea, "x = \"abc\" + 1;\n");
    WalkingAreaReference hall(new WalkingArea);
    hall.Get()->SetName("Hall");
    hall.Get()->onEnter = Record(ProcedureKind::Ex3DEnterArea);
    hall.Get()->onLeave = Record(ProcedureKind::Ex3DExitArea);
    TheSceneEngine.GetWalkingAreas().push_back(hall);

    // A walker: the engine's view on the dummy back end, placed in the area.
    GFX* backEnd = TheObjectFactory->GetOwner();
    GFXView* view = backEnd->CreateView(nullptr, "walker", 64, 64, false, 0);
    ASSERT_NE(view, nullptr);
    // Placing the camera in the hall already counts as entering it, so onEnter runs within this
    // call.
    view->SetCameraLocation(ItemLocation(hall));
    EXPECT_EQ(X(), 1.0f);
    EXPECT_TRUE(GetMessageLog().Messages().empty()) << Log();

    // Leaving runs the failing procedure: its text in the log, a refresh,
    // nothing thrown.
    shell->calls.clear();
    // A default ItemLocation names no area, so this move leaves the hall and runs onLeave.
    view->MoveCameraTo(ItemLocation());
    ASSERT_EQ(GetMessageLog().Messages().size(), 1u);
    EXPECT_FALSE(GetMessageLog().Messages().front().text.empty());
    // The comparison is with the whole list, so exactly one refresh and no other call may follow
    // the failure.
    EXPECT_EQ(shell->calls, std::vector<std::string>{"refresh"});
    // The view is destroyed here because the fixture's destructor goes on to stop the engine that
    // made it.
    backEnd->DestroyView(view);
}

TEST_F(ProcedureBridgeTest, AProcedureThatStopsAtOnceHasNoHandlerButStillRuns)
{
    ProgramBlock& base = item->programBlocks->DefaultBlock();
    // Empty text compiles, but leaves nothing to do. Check therefore reports no handler, while Run
    // still finds the procedure and returns 1, so a false Check does not mean that Run would
    // return 0.
    AddProcedure(base, ProcedureKind::Ex3DChangeZone, "");
    EXPECT_FALSE(GetProcedureCaller()->Check(Record(ProcedureKind::Ex3DChangeZone)));
    EXPECT_EQ(GetProcedureCaller()->Run(Record(ProcedureKind::Ex3DChangeZone)), 1);
}

TEST_F(ProcedureBridgeTest, LinkedItemsGetUniqueNamesAndGoWithTheReset)
{
    AddItem("Pump");
    std::vector<WalkingAreaReference> areas;
    // The item "Pump" already exists, so the two areas of that name become Pump2 and Pump3. An
    // empty name becomes Unnamed, then Unnamed2, and "_bad" is refused by the shell's
    // IsValidItemName, so it falls back to Unnamed3.
    for (const char* name : {"Pump", "Pump", "", "", "_bad"}) {
        WalkingAreaReference area(new WalkingArea);
        area.Get()->SetName(name);
        TheSceneEngine.GetWalkingAreas().push_back(area);
        TheSimItemLinks.LinkWalkingArea(area);
        areas.push_back(area);
    }
    std::vector<std::string> names;
    for (const WalkingAreaReference& area : areas) {
        // Linking stored the new item's id in simItemId, and that id is the way back from the area
        // to its item.
        SimObjBase* linked = Executive().system.FindItem(area.Get()->simItemId);
        ASSERT_NE(linked, nullptr);
        names.push_back(linked->GetName());
        // Each event record names the item's procedure of its kind.
        EXPECT_EQ(area.Get()->onEnter.objectId, linked->id);
        EXPECT_EQ(area.Get()->onRegionChange.procedureId, ProcedureKind::Ex3DChangeZone);
        EXPECT_NE(static_cast<SimObj*>(linked)->programBlocks->DefaultBlock().list.Find(ProcedureKind::Ex3DInit),
                  nullptr);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Pump2", "Pump3", "Unnamed", "Unnamed2", "Unnamed3"}));

    ItemLinkReference valve(new ItemLink);
    valve.Get()->SetName("Valve");
    TheSceneEngine.GetItemLinks().push_back(valve);
    TheSimItemLinks.LinkItemLink(valve);
    // The fixture's own item is called "Valve", hence the 2. A link keeps the id of its item as
    // its value.
    EXPECT_EQ(Executive().system.FindItem(valve.Get()->GetValue())->GetName(), "Valve2");
    EXPECT_EQ(valve.Get()->GetProcedure().objectId, valve.Get()->GetValue());

    // A rebuild keeps the first of two areas that name one item.
    const int32_t shared = areas[0].Get()->simItemId;
    // From here on no area names the item Pump3, so the rebuilt maps no longer lead to it.
    areas[1].Get()->simItemId = shared;
    TheSimItemLinks.Rebuild();
    EXPECT_EQ(TheSimItemLinks.AreaByItemId().at(shared).Get(), areas[0].Get());
    EXPECT_EQ(TheSimItemLinks.LinkByItemId().size(), 1u);

    // The reset removes every linked item and tells the views once per item.
    const size_t before = ItemCount();
    shell->calls.clear();
    TheEngineEditor.ResetScene();
    // Eight items were made: Valve, Pump, five for the areas and one for the link. The reset
    // removes Pump2, the three Unnamed ones and Valve2; Pump3 stays along with Valve and Pump.
    EXPECT_EQ(ItemCount(), before - 5) << "four areas' items (two areas shared one) and the link's";
    EXPECT_EQ(shell->calls.size(), 5u);
    EXPECT_EQ(shell->calls.front(), "broadcast 3 0");
    EXPECT_NE(Executive().system.FindItemByName("Pump", 0), nullptr) << "an item of the simulation stays";
    shell->calls.clear();
    TheSimItemLinks.UnlinkAll();
    EXPECT_TRUE(shell->calls.empty()) << "empty maps broadcast nothing";
}

TEST_F(ProcedureBridgeTest, LoadProgressGoesToTheHubsDisplay)
{
    wxTarvikLoadDialog progress;
    progress.Begin(3);
    for (int i = 0; i < 5; ++i)
        progress.Step();
    // Begin sends the status, the next step and the total, then each Step sends one value. The
    // value stops at the total, so steps four and five repeat 3.
    EXPECT_EQ(shell->calls, (std::vector<std::string>{"status Loading: 3D Ex", "next", "total 3", "value 1",
                                                      "value 2", "value 3", "value 3", "value 3"}));
    shell->calls.clear();
    progress.Begin(0);
    // With a total of 0 the first step is already past the end, so the count stays at 0 and "value
    // 0" is sent.
    progress.Step();
    EXPECT_EQ(progress.GetStepsDone(), 0u);
    EXPECT_EQ(shell->calls.back(), "value 0");
    EXPECT_EQ(shell->calls[1], "next") << "a second Begin starts a new step";
}

} // namespace
} // namespace tarvik::testing
