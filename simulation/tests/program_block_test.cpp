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
    ScenarioKey current = nullptr;
};

class ProgramBlocks : public ObjectSystemTest {
protected:
    void SetUp() override {
        ObjectSystemTest::SetUp();
        previous = SetScenarioDirectory(&scenarios);
        item = static_cast<SimObj*>(system.Add(kTypeSimObj, true));
    }
    void TearDown() override {
        SetScenarioDirectory(previous);
        ObjectSystemTest::TearDown();
    }
    TwoScenarios scenarios;
    ScenarioDirectory* previous = nullptr;
    SimObj* item = nullptr;
};

TEST_F(ProgramBlocks, ScenarioProcedureUnlessBlank) {
    ProgramBlockMap& blocks = *item->programBlocks;
    ProcedureForSimObj* fallback = blocks.DefaultBlock().Get(ProcedureKind::Simulate);
    EXPECT_EQ(blocks.GetSimulate(), fallback);
    ProgramBlock& startup = blocks.BlockFor(&scenarios.startup);
    scenarios.current = &scenarios.startup;
    for (const auto& [text, chosen] : {std::pair<std::string, bool>{" \n\r ", false}, {"", false}, {"\t", true},
                                      {"x = 1;", true}}) {
        startup.Get(ProcedureKind::Simulate)->SetText(text);
        EXPECT_EQ(blocks.GetSimulate() == startup.Get(ProcedureKind::Simulate), chosen) << "'" << text << "'";
    }
    EXPECT_EQ(&blocks.CurrentBlock(), &startup);
    EXPECT_EQ(blocks.FindBlockBySerial(startup.serial), &startup);
    EXPECT_NE(startup.serial, blocks.DefaultBlock().serial);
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
    EXPECT_EQ(current.FindOrCreate(-1), nullptr);
    const std::string saved = WriteBytes([&](Archive& ar) { current.Save(ar, nullptr); });
    ProcedureList back;
    ReadBytes(saved, [&](Archive& ar) { back.Load(ar, 2.296f, nullptr); });
    EXPECT_EQ(back.nextKind, 1006);
    ASSERT_NE(back.Find(1005), nullptr);
    EXPECT_EQ(back.Find(1005)->text, "b");
}

TEST_F(ProgramBlocks, ScenarioSectionsByVersionAndBlankBlocksDropped) {
    ProgramBlockMap& blocks = *item->programBlocks;
    blocks.DefaultBlock().Get(ProcedureKind::Init)->SetText("d = 1;");
    blocks.BlockFor(&scenarios.startup).Get(ProcedureKind::Init)->SetText("s = 1;");
    blocks.BlockFor(&scenarios.trip); // blank
    const std::string procedures = WriteBytes([&](Archive& ar) { blocks.SaveProcedures(ar, nullptr); });
    const std::string lists = WriteBytes([&](Archive& ar) { blocks.SaveLists(ar, nullptr); });

    auto* fresh = static_cast<SimObj*>(system.Add(kTypeSimObj, true));
    ReadBytes(procedures, [&](Archive& ar) { fresh->programBlocks->LoadProcedures(ar, 2.296f, &system); });
    ReadBytes(lists, [&](Archive& ar) { fresh->programBlocks->LoadLists(ar, 2.296f, &system); });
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
    unknown.Raw(procedures.substr(0, procedures.find(Bytes().Long(2).String("Startup").str())));
    unknown.Long(1).String("Gone");
    unknown.Raw(WriteBytes([&](Archive& ar) { blocks.DefaultBlock().SaveProcedures(ar, nullptr); }));
    unknown.String("after");
    auto* third = static_cast<SimObj*>(system.Add(kTypeSimObj, true));
    ReadBytes(unknown.str(), [&](Archive& ar) {
        third->programBlocks->LoadProcedures(ar, 2.296f, &system);
        EXPECT_EQ(ar.ReadStringObject(), "after");
    });
    EXPECT_EQ(third->programBlocks->blocks.size(), 1u);
}

TEST_F(ProgramBlocks, LoadedScenarioProceduresSeeTheGlobalLists) {
    system.globalStatic.AddLocalFloat("gain")->SetFloat(4.0f);
    system.globalDynamic.AddLocalFloat("total");
    ProgramBlockMap& blocks = *item->programBlocks;
    blocks.BlockFor(&scenarios.startup).Get(ProcedureKind::Simulate)->SetText(
        "d_global.total = d_global.total + s_global.gain;\n");
    const std::string procedures = WriteBytes([&](Archive& ar) { blocks.SaveProcedures(ar, nullptr); });

    // The item is in the system before its procedures are read, as when pasted or opened.
    auto* copy = static_cast<SimObj*>(system.Add(kTypeSimObj, true));
    ReadBytes(procedures, [&](Archive& ar) { copy->programBlocks->LoadProcedures(ar, CurrentFileVersion, &system); });
    scenarios.current = &scenarios.startup;
    for (ProgramBlockMap* map : {&blocks, copy->programBlocks.get()}) {
        ProcedureForSimObj* simulate = map->GetSimulate();
        EXPECT_EQ(simulate->scopes.GetList(ScopeGlobalStatic), &system.globalStatic);
        EXPECT_EQ(simulate->scopes.GetList(ScopeGlobalDynamic), &system.globalDynamic);
        ASSERT_TRUE(simulate->Compile()) << ::testing::PrintToString(simulate->messages.size());
        simulate->Run();
    }
    EXPECT_EQ(system.globalDynamic.Find("total")->GetFloat(), 8.0f);
}

TEST_F(ProgramBlocks, UsageScanRemovesWhatNothingUses) {
    item->SetName("Pump");
    item->dynamicVariables.AddLocalFloat("Used");
    item->dynamicVariables.AddLocalFloat("Unused");
    item->dynamicVariables.AddLocalFloat("Tagged");
    item->staticVariables.AddLocalFloat("Shown");
    NODrawingData* element = item->drawing.AddElement();
    element->BindVariable(item->staticVariables.Find("Shown"), 0, 0);
    auto* tag = static_cast<SimIO*>(system.Add(kTypeAnalog, true));
    tag->tagName = "Tagged";
    ASSERT_TRUE(item->TryAttach(tag));
    item->programBlocks->DefaultBlock().Get(ProcedureKind::Simulate)->SetText("Used = Used + 1;\n");
    item->BeginUsageScan();
    ASSERT_TRUE(item->Build(&system)) << ::testing::PrintToString(LogTexts());
    item->RemoveUnused();
    EXPECT_NE(item->FindVariable("Used"), nullptr);
    EXPECT_EQ(item->FindVariable("Unused"), nullptr);
    EXPECT_NE(item->FindVariable("Tagged"), nullptr);
    EXPECT_NE(item->FindVariable("Shown"), nullptr);

    std::vector<std::string> found;
    EXPECT_EQ(item->FindText("Use", found), 2); // one variable, one procedure line
    ASSERT_GE(found.size(), 3u);
    EXPECT_EQ(found[0], "Pump, dynamic variable: ");
    EXPECT_EQ(found[1], "   Used");
}

} // namespace
} // namespace tarvik
