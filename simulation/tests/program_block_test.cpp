/*
 * Checks how an item's procedures are chosen, stored, made on demand and bound to variable scopes.
 * An item's ProgramBlockMap holds a default block and one block per scenario, and a scenario
 * directory installed by the fixture tells it which scenario is current. Several tests write a
 * block to bytes and read them into another item under a chosen file version, often with a marker
 * behind the data to show that the reader stopped in the right place. The later tests tell Find,
 * which only looks, from Get, which makes a missing procedure, and end with the scan that removes
 * unused variables.
 */
#include "simulation/objects/program_block.h"

#include "language/procedures/procedure.h"
#include "simulation/objects/simio.h"
#include "simulation/objects/simobj.h"
#include "sim_test_support.h"

namespace tarvik {
namespace {

using testing::Bytes;
using testing::ObjectSystemTest;
using testing::ReadBytes;
using testing::WriteBytes;

// Two scenarios, "Startup" and "Trip", and a current one.
class TwoScenarios : public ScenarioDirectory {
public:
    ScenarioKey CurrentScenario() const override { return current; }
    // A scenario's key is the address of one of the two ints below, so their values play no part.
    // An unknown name gives null, which is how a loader learns that a stored scenario no longer
    // exists.
    ScenarioKey FindScenarioByName(const std::string& name) const override {
        if (name == "Startup")
            return &startup;
        if (name == "Trip")
            return &trip;
        return nullptr;
    }
    std::string ScenarioName(ScenarioKey scenario) const override {
        return scenario == &startup ? "Startup" : scenario == &trip ? "Trip" : "";
    }
    int startup = 0, trip = 0;
    // Null stands for no current scenario, in which case the default block is used.
    ScenarioKey current = nullptr;
};

class ProgramBlocks : public ObjectSystemTest {
protected:
    void SetUp() override {
        ObjectSystemTest::SetUp();
        // The directory is shared beyond this fixture, so the one replaced is kept for TearDown.
        // It is set before the item is added, so the item's blocks never see another one.
        previous = SetScenarioDirectory(&scenarios);
        item = static_cast<SimObj*>(system.Add(kTypeSimObj, true));
    }
    void TearDown() override {
        // Must be put back before the fixture goes, since scenarios is a member and the installed
        // pointer would otherwise outlive it.
        SetScenarioDirectory(previous);
        ObjectSystemTest::TearDown();
    }
    TwoScenarios scenarios;
    ScenarioDirectory* previous = nullptr;
    SimObj* item = nullptr;
};

// The current scenario's procedure wins only if its text is not blank; otherwise the default
// block's procedure is used.
TEST_F(ProgramBlocks, ScenarioProcedureUnlessBlank) {
    ProgramBlockMap& blocks = *item->programBlocks;
    ProcedureForSimObj* fallback = blocks.DefaultBlock().Get(ProcedureKind::Simulate);
    EXPECT_EQ(blocks.GetSimulate(), fallback);
    ProgramBlock& startup = blocks.BlockFor(&scenarios.startup);
    scenarios.current = &scenarios.startup;
    // Spaces, line feeds and carriage returns count as blank, but a tab does not: "\t" selects the
    // scenario's procedure although it holds no statement.
    for (const auto& [text, chosen] : {std::pair<std::string, bool>{" \n\r ", false}, {"", false}, {"\t", true},
                                      {"x = 1;", true}}) {
        startup.Get(ProcedureKind::Simulate)->SetText(text);
        EXPECT_EQ(blocks.GetSimulate() == startup.Get(ProcedureKind::Simulate), chosen) << "'" << text << "'";
    }
    EXPECT_EQ(&blocks.CurrentBlock(), &startup);
    // A serial identifies a block within the map, and the default block has one of its own,
    // different from the scenario's.
    EXPECT_EQ(blocks.FindBlockBySerial(startup.serial), &startup);
    EXPECT_NE(startup.serial, blocks.DefaultBlock().serial);
    // The current scenario still points at "Startup" here, so it is the missing block, not a
    // change of scenario, that brings the default procedure back.
    blocks.RemoveScenario(&scenarios.startup);
    EXPECT_EQ(blocks.GetSimulate(), fallback);
}

TEST_F(ProgramBlocks, ListKindsAndOldForms) {
    ProcedureList list;
    {
        Bytes b; // 1.5: one procedure, of kind 5; 1.617 and below store the text only
        b.String("x = 1;");
        ReadBytes(b.str(), [&](Archive& ar) { list.Load(ar, 1.5f, nullptr); });
        ASSERT_EQ(list.Procedures().size(), 1u);
        EXPECT_EQ(list.Procedures()[0]->kind, ProcedureKind::LeftClick2D);
        EXPECT_EQ(list.Procedures()[0]->text, "x = 1;");
    }
    ProcedureList current;
    current.FindOrCreate(3)->SetText("a");
    current.FindOrCreate(1005)->SetText("b");
    // A negative kind is refused with null and adds nothing to the list.
    EXPECT_EQ(current.FindOrCreate(-1), nullptr);
    const std::string saved = WriteBytes([&](Archive& ar) { current.Save(ar, nullptr); });
    ProcedureList back;
    ReadBytes(saved, [&](Archive& ar) { back.Load(ar, 2.296f, nullptr); });
    // The next free kind follows the highest one read: 1005 gives 1006, so a procedure added later
    // cannot collide with a stored one.
    EXPECT_EQ(back.nextKind, 1006);
    ASSERT_NE(back.Find(1005), nullptr);
    EXPECT_EQ(back.Find(1005)->text, "b");
}

TEST_F(ProgramBlocks, ScenarioSectionsByVersionAndBlankBlocksDropped) {
    ProgramBlockMap& blocks = *item->programBlocks;
    blocks.DefaultBlock().Get(ProcedureKind::Init)->SetText("d = 1;");
    blocks.BlockFor(&scenarios.startup).Get(ProcedureKind::Init)->SetText("s = 1;");
    blocks.BlockFor(&scenarios.trip); // blank
    // Built-in procedures and procedure lists are separate sections, written and read by separate
    // calls.
    const std::string procedures = WriteBytes([&](Archive& ar) { blocks.SaveProcedures(ar, nullptr); });
    const std::string lists = WriteBytes([&](Archive& ar) { blocks.SaveLists(ar, nullptr); });

    auto* fresh = static_cast<SimObj*>(system.Add(kTypeSimObj, true));
    ReadBytes(procedures, [&](Archive& ar) { fresh->programBlocks->LoadProcedures(ar, 2.296f, &system); });
    ReadBytes(lists, [&](Archive& ar) { fresh->programBlocks->LoadLists(ar, 2.296f, &system); });
    // The two blocks are the default one and "Startup". The writer does store "Trip", as the count
    // of 2 read further down shows, so the blank block is dropped on reading.
    EXPECT_EQ(fresh->programBlocks->blocks.size(), 2u); // the blank "Trip" block is gone
    scenarios.current = &scenarios.startup;
    EXPECT_EQ(fresh->programBlocks->GetInit()->text, "s = 1;");

    // 2.25 files hold only the default block: what follows is left unread.
    auto* old = static_cast<SimObj*>(system.Add(kTypeSimObj, true));
    ReadBytes(procedures, [&](Archive& ar) {
        old->programBlocks->LoadProcedures(ar, 2.25f, &system);
        EXPECT_EQ(ar.ReadLong(), 2); // the scenario count of the 2.296 writer
    });
    EXPECT_EQ(old->programBlocks->blocks.size(), 1u);

    // A scenario the list does not know is read and dropped.
    scenarios.current = nullptr;
    Bytes unknown;
    // Keeps just the default block's part by cutting where the scenario count and the first name
    // begin. This relies on "Startup" being the first scenario written.
    unknown.Raw(procedures.substr(0, procedures.find(Bytes().Long(2).String("Startup").str())));
    unknown.Long(1).String("Gone");
    // The unknown scenario needs a complete set of records behind its name, and the default
    // block's serve as a valid one.
    unknown.Raw(WriteBytes([&](Archive& ar) { blocks.DefaultBlock().SaveProcedures(ar, nullptr); }));
    unknown.String("after");
    auto* third = static_cast<SimObj*>(system.Add(kTypeSimObj, true));
    ReadBytes(unknown.str(), [&](Archive& ar) {
        third->programBlocks->LoadProcedures(ar, 2.296f, &system);
        // Reading "after" here proves that the records of "Gone" were consumed in full; skipping
        // only the name would leave the archive in the middle of them.
        EXPECT_EQ(ar.ReadStringObject(), "after");
    });
    EXPECT_EQ(third->programBlocks->blocks.size(), 1u);
}

// Procedures loaded into a scenario block must reach the system's global variables without a
// Build, so this test calls Compile and Run directly.
TEST_F(ProgramBlocks, LoadedScenarioProceduresSeeTheGlobalLists) {
    system.globalStatic.AddLocalFloat("gain")->SetFloat(4.0f);
    system.globalDynamic.AddLocalFloat("total");
    ProgramBlockMap& blocks = *item->programBlocks;
    blocks.BlockFor(&scenarios.startup).Get(ProcedureKind::Simulate)->SetText(
        "d_global.total = d_global.total + s_global.gain;\n");
    const std::string procedures = WriteBytes([&](Archive& ar) { blocks.SaveProcedures(ar, nullptr); });

    // The item is in the system before its procedures are read, as when pasted or opened.
    auto* copy = static_cast<SimObj*>(system.Add(kTypeSimObj, true));
    // Passing the system lets the loaded procedures be bound to its global lists.
    ReadBytes(procedures, [&](Archive& ar) { copy->programBlocks->LoadProcedures(ar, CurrentFileVersion, &system); });
    scenarios.current = &scenarios.startup;
    for (ProgramBlockMap* map : {&blocks, copy->programBlocks.get()}) {
        ProcedureForSimObj* simulate = map->GetSimulate();
        // Compares addresses: a copy of the list with equal values would not do, because both
        // items must add to the same total.
        EXPECT_EQ(simulate->scopes.GetList(ScopeGlobalStatic), &system.globalStatic);
        EXPECT_EQ(simulate->scopes.GetList(ScopeGlobalDynamic), &system.globalDynamic);
        ASSERT_TRUE(simulate->Compile()) << ::testing::PrintToString(simulate->messages.size());
        simulate->Run();
    }
    // Both procedures add the gain of 4 to the one shared total: 0 + 4 = 4 for the original, then
    // 4 + 4 = 8 for the copy.
    EXPECT_EQ(system.globalDynamic.Find("total")->GetFloat(), 8.0f);
}

// The kinds for which a block stores one record each, which is why the tests below expect four
// records per block.
constexpr int32_t kBuiltInKinds[] = {ProcedureKind::Init, ProcedureKind::Balance, ProcedureKind::Simulate,
                                     ProcedureKind::EndOfPass};

// A blank procedure's stored record: text form, no text, no name.
std::string BlankRecord() { return Bytes().Short(0).String("").String("").Long(0).str(); }

// Compares an item whose procedures were never asked for with one whose four were all made but
// left blank. Saving, compiling and searching must treat the two alike, and none of these steps
// may make a procedure in the first.
TEST_F(ProgramBlocks, ProceduresNeverMadeActAsBlankOnes) {
    item->SetName("Pump");
    auto* other = Make<SimObj>(kTypeSimObj, "Valve");
    ProgramBlock& untouched = item->programBlocks->DefaultBlock();
    ProgramBlock& made = other->programBlocks->DefaultBlock();
    // Get makes the procedure it is asked for, so the second item now holds all four.
    for (int32_t kind : kBuiltInKinds)
        ASSERT_NE(made.Get(kind), nullptr);
    for (SimObj* each : {item, other}) {
        each->PrepareBuild(&system);
        each->MarkChangedAndRecompile();
        ASSERT_TRUE(each->Build(&system)) << ::testing::PrintToString(LogTexts());
        ASSERT_TRUE(each->Initialize(2)) << ::testing::PrintToString(LogTexts());
    }
    const std::string fourBlank = BlankRecord() + BlankRecord() + BlankRecord() + BlankRecord();
    // A procedure that does not exist still writes a blank record; without it the reader would
    // take the next kind's record for this one.
    EXPECT_EQ(WriteBytes([&](Archive& ar) { untouched.SaveProcedures(ar, nullptr); }), fourBlank);
    EXPECT_EQ(WriteBytes([&](Archive& ar) { made.SaveProcedures(ar, nullptr); }), fourBlank);
    ProcedureForSimObj fresh;
    EXPECT_EQ(WriteBytes([&](Archive& ar) { fresh.Save(ar, 0); }), BlankRecord());

    std::vector<MessageLocation> messages;
    for (int32_t kind : kBuiltInKinds) {
        // Compiling a kind with no procedure counts as success and adds no message.
        EXPECT_TRUE(untouched.Compile(kind, true, messages)) << kind;
        EXPECT_TRUE(item->programBlocks->AllEmpty(kind)) << kind;
        EXPECT_TRUE(other->programBlocks->AllEmpty(kind)) << kind;
        // FindForRun answers null instead of making a blank procedure just to run it.
        EXPECT_EQ(item->programBlocks->FindForRun(kind), nullptr) << kind;
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(untouched.AllBlank());
    std::vector<std::string> hits;
    EXPECT_EQ(item->FindText("Prgm", hits), 0);
    std::vector<ProcedureStatistic> statistics;
    item->CollectStatistics(statistics);
    EXPECT_TRUE(statistics.empty());

    // A copy of the definition and a read of blank records make none either.
    auto* copy = Make<SimObj>(kTypeSimObj, "Copy");
    copy->CopyDefinitionFrom(item, &system);
    ReadBytes(fourBlank, [&](Archive& ar) { untouched.LoadProcedures(ar, CurrentFileVersion); });
    for (int32_t kind : kBuiltInKinds) {
        // Find is used for these checks because Get would make the very procedure whose absence is
        // tested.
        EXPECT_EQ(untouched.Find(kind), nullptr) << kind;
        EXPECT_EQ(copy->programBlocks->DefaultBlock().Find(kind), nullptr) << kind;
    }
    // What must answer a procedure makes it, once.
    ProcedureForSimObj* run = item->programBlocks->GetSimulate();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(untouched.Find(ProcedureKind::Simulate), run);
    EXPECT_EQ(untouched.Get(ProcedureKind::Simulate), run);
    // Undefined is not a kind that can be made, so even Get returns null for it.
    EXPECT_EQ(untouched.Get(ProcedureKind::Undefined), nullptr);
    EXPECT_EQ(untouched.Find(ProcedureKind::Init), nullptr);
}

// One procedure is made before the item is prepared, one after, and one in a scenario block. All
// three must end up with the same scopes and owner, whatever the order.
TEST_F(ProgramBlocks, AProcedureMadeOnFirstUseIsBoundAsOneMadeWithItsBlock) {
    system.globalStatic.AddLocalFloat("gain")->SetFloat(2.0f);
    system.globalDynamic.AddLocalFloat("total");
    item->SetName("Pump");
    item->dynamicVariables.AddLocalFloat("Flow");
    item->staticVariables.AddLocalFloat("Rated");
    ProgramBlock& block = item->programBlocks->DefaultBlock();
    ProcedureForSimObj* early = block.Get(ProcedureKind::Init); // before the system is bound
    // Asks for the context before the item is prepared, so that PrepareBuild has to bring an
    // existing context up to date.
    early->Context();
    item->PrepareBuild(&system);
    ProcedureForSimObj* late = block.Get(ProcedureKind::Simulate);
    ProgramBlock& scenario = item->programBlocks->BlockFor(&scenarios.startup);
    ProcedureForSimObj* inScenario = scenario.Get(ProcedureKind::Simulate);
    for (ProcedureForSimObj* procedure : {late, inScenario}) {
        for (int32_t scope : {ScopeStatic, ScopeDynamic, ScopeGlobalStatic, ScopeGlobalDynamic})
            EXPECT_EQ(procedure->scopes.GetList(scope), early->scopes.GetList(scope)) << scope;
        // The local scope is the exception: it is the procedure's own list, not one shared with
        // the others.
        EXPECT_EQ(procedure->scopes.GetList(ScopeLocal), &procedure->locals);
        const ProcedureContext& made = procedure->Context();
        EXPECT_EQ(made.ownerItemNumber, early->Context().ownerItemNumber);
        EXPECT_EQ(made.hasOwnerItem, early->Context().hasOwnerItem);
        EXPECT_EQ(made.ownerObject, early->Context().ownerObject);
        EXPECT_EQ(made.portList, early->Context().portList);
        EXPECT_EQ(made.objectSystem, early->Context().objectSystem);
        EXPECT_EQ(made.kind, ProcedureKind::Simulate);
        EXPECT_EQ(procedure->kind, ProcedureKind::Simulate);
    }
    EXPECT_EQ(early->Context().ownerItemNumber, item->id);
    // The context's scenario is the serial of the block that holds the procedure, so it differs
    // between the default and the scenario block.
    EXPECT_EQ(late->Context().scenario, block.serial);
    EXPECT_EQ(inScenario->Context().scenario, scenario.serial);

    // The address holds through the block's whole use: texts, builds, saves and reads.
    late->SetText("Flow = Flow + s_global.gain;\nd_global.total = Flow;\n");
    item->MarkChangedAndRecompile();
    ASSERT_TRUE(item->Build(&system)) << ::testing::PrintToString(LogTexts());
    EXPECT_EQ(item->programBlocks->GetSimulate(), late);
    late->Run();
    late->Run();
    // Flow starts at 0 and each run adds the gain of 2, so it goes to 2 and then 4, and the total
    // takes the last value.
    EXPECT_EQ(system.globalDynamic.Find("total")->GetFloat(), 4.0f);
    const std::string saved = WriteBytes([&](Archive& ar) { item->programBlocks->SaveProcedures(ar, nullptr); });
    // Reads back into the same item, so the existing procedures must be refilled in place;
    // replacing them would leave early and late pointing at dead objects.
    ReadBytes(saved, [&](Archive& ar) { item->programBlocks->LoadProcedures(ar, CurrentFileVersion, &system); });
    EXPECT_EQ(block.Find(ProcedureKind::Simulate), late);
    EXPECT_EQ(block.Find(ProcedureKind::Init), early);
    EXPECT_EQ(late->text, "Flow = Flow + s_global.gain;\nd_global.total = Flow;\n");
    EXPECT_EQ(WriteBytes([&](Archive& ar) { item->programBlocks->SaveProcedures(ar, nullptr); }), saved);
}

// A reader can tell whether a record needs a procedure only after reading it. Each case checks
// that the record is consumed to its end whether or not a procedure is made, and that it ends up
// with the right contents.
TEST_F(ProgramBlocks, RecordsReadBeforeTheirProcedureIsMadeStayInStep) {
    // Per file version, a blank record (which makes nothing) and one that
    // makes its procedure; four of a kind, then a marker.
    struct Case {
        float version;
        std::string record;
        // True if the record alone is enough to make a procedure in a block that has none.
        bool makes;
        std::string text, name;
        bool treeForm;
    };
    // The record grows with the version: the text alone at 1.6, a leading form number by 2.2, a
    // name by 2.215 and a closing number in the current one. A name, a single space or the tree
    // form is enough to make a procedure, even with no text to run.
    const Case cases[] = {
        {1.6f, Bytes().String("").str(), false, "", "", false},
        {1.6f, Bytes().String("x = 1;").str(), true, "x = 1;", "", false},
        {2.2f, Bytes().Short(0).String("").str(), false, "", "", false},
        {2.2f, Bytes().Short(0).String("y = 2;").str(), true, "y = 2;", "", false},
        {2.215f, Bytes().Short(0).String("").String("").str(), false, "", "", false},
        {2.215f, Bytes().Short(0).String("").String("Named").str(), true, "", "Named", false},
        {CurrentFileVersion, BlankRecord(), false, "", "", false},
        {CurrentFileVersion, Bytes().Short(0).String(" ").String("").Long(0).str(), true, " ", "", false},
        {CurrentFileVersion, Bytes().Short(1).Short(0).String("").Long(0).str(), true, "", "", true},
    };
    for (const Case& c : cases) {
        // With four records in a row, a reader that takes too much or too little of one reaches
        // the marker out of step.
        const std::string bytes = c.record + c.record + c.record + c.record + Bytes().String("after").str();
        // Into a block that made none yet, and into one whose four hold texts.
        for (bool madeBefore : {false, true}) {
            auto* target = Make<SimObj>(kTypeSimObj, "Target");
            ProgramBlock& block = target->programBlocks->DefaultBlock();
            std::vector<ProcedureForSimObj*> before;
            for (int32_t kind : kBuiltInKinds) {
                if (madeBefore) {
                    block.Get(kind)->SetText("old = 1;");
                    block.Get(kind)->userName = "Old";
                }
                // Find returns null where nothing was made, so the list has four entries in both
                // rounds.
                before.push_back(block.Find(kind));
            }
            ReadBytes(bytes, [&](Archive& ar) {
                block.LoadProcedures(ar, c.version);
                EXPECT_EQ(ar.ReadStringObject(), "after") << c.version << " " << c.makes;
            });
            for (size_t i = 0; i < 4; ++i) {
                ProcedureForSimObj* procedure = block.Find(kBuiltInKinds[i]);
                // A blank record makes nothing, but it does not remove a procedure that is already
                // there either.
                ASSERT_EQ(procedure != nullptr, c.makes || madeBefore) << c.version;
                if (madeBefore) {
                    EXPECT_EQ(procedure, before[i]);
                }
                if (!procedure)
                    continue;
                // The stored text replaces the old one even when it is empty, so "old = 1;" does
                // not survive a blank record.
                EXPECT_EQ(procedure->text, c.text);
                // Files before names were stored leave a name as it was.
                EXPECT_EQ(procedure->userName, c.version > 2.209f || !madeBefore ? c.name : "Old");
                EXPECT_EQ(procedure->treeForm, c.treeForm);
                EXPECT_EQ(procedure->kind, kBuiltInKinds[i]);
            }
            // Saving writes the current layout, so only records of that version can come back byte
            // for byte; the marker is cut off before comparing.
            if (c.version == CurrentFileVersion) {
                EXPECT_EQ(WriteBytes([&](Archive& ar) { block.SaveProcedures(ar, nullptr); }),
                          bytes.substr(0, 4 * c.record.size()));
            }
            // The block and its procedures belong to the target, so it is deleted only after the
            // last check.
            system.DeleteItem(target);
        }
    }
}

// Each variable but "Unused" has a different reason to stay: a procedure names "Used", an attached
// tag carries the name "Tagged", and a drawing element shows "Shown".
TEST_F(ProgramBlocks, UsageScanRemovesWhatNothingUses) {
    item->SetName("Pump");
    item->dynamicVariables.AddLocalFloat("Used");
    item->dynamicVariables.AddLocalFloat("Unused");
    item->dynamicVariables.AddLocalFloat("Tagged");
    item->staticVariables.AddLocalFloat("Shown");
    NODrawingData* element = item->drawing.AddElement();
    element->BindVariable(item->staticVariables.Find("Shown"), 0, 0);
    auto* tag = static_cast<SimIO*>(system.Add(kTypeAnalog, true));
    // The tag is matched to the variable by name, so this text must equal the variable's.
    tag->tagName = "Tagged";
    ASSERT_TRUE(item->TryAttach(tag));
    item->programBlocks->DefaultBlock().Get(ProcedureKind::Simulate)->SetText("Used = Used + 1;\n");
    // The order matters: the scan is opened first, the build then notes what the procedures use,
    // and RemoveUnused acts on the result. Removing without a build in between would have no
    // record of the use of "Used".
    item->BeginUsageScan();
    ASSERT_TRUE(item->Build(&system)) << ::testing::PrintToString(LogTexts());
    item->RemoveUnused();
    EXPECT_NE(item->FindVariable("Used"), nullptr);
    EXPECT_EQ(item->FindVariable("Unused"), nullptr);
    EXPECT_NE(item->FindVariable("Tagged"), nullptr);
    EXPECT_NE(item->FindVariable("Shown"), nullptr);

    std::vector<std::string> found;
    EXPECT_EQ(item->FindText("Use", found), 2); // one variable, one procedure line
    // The list also holds heading lines, so it is longer than the number of hits returned: a
    // heading names the item and the sort of match, and the indented hit follows it.
    ASSERT_GE(found.size(), 3u);
    EXPECT_EQ(found[0], "Pump, dynamic variable: ");
    EXPECT_EQ(found[1], "   Used");
}

} // namespace
} // namespace tarvik
