// Procedures of programmable objects compiled and run against the objects'
// own variables and port variables.
#include "language/procedures/procedure.h"
#include "simulation/objects/plugs.h"
#include "simulation/objects/simobj.h"
#include "sim_test_support.h"

namespace tarvik {
namespace {

using testing::ObjectSystemTest;

// Gives each test a fresh object system with one port type, "flow", whose single variable is
// "pressure". Procedure text is set through SetText, compiled by Build or Initialize, and its
// effect is read back through Value.
class Procedures : public ObjectSystemTest {
protected:
    void SetUp() override {
        ObjectSystemTest::SetUp();
        ConnectProcedureMessages();
        // The table comes from a free function and not from the fixture, so it is emptied first;
        // the id kept in flow then belongs to the entry added here.
        GetPortTypeTable().Clear();
        flow = GetPortTypeTable().AddType("flow");
        GetPortTypeTable().FindTypeById(flow)->variables.AddLocalFloat("pressure");
    }
    // Every item gets a dynamic float "Flow", which lets the test texts name it without a scope
    // prefix.
    SimObj* Make(const std::string& name) {
        auto* item = static_cast<SimObj*>(system.Add(kTypeSimObj, true));
        item->SetName(name);
        item->dynamicVariables.AddLocalFloat("Flow");
        return item;
    }
    // Changing the text alone is not relied on to trigger a compile; the item is also marked, so
    // that the next Build takes the new text.
    static void SetText(SimObj* item, int32_t kind, const std::string& text) {
        item->programBlocks->DefaultBlock().Get(kind)->SetText(text);
        item->MarkChangedAndRecompile();
    }
    static float Value(SimObj* item, const std::string& name) {
        return item->FindVariable(name)->GetFloat();
    }
    int32_t flow = 0;
};

TEST_F(Procedures, RunAgainstOwnAndPortVariables) {
    SimObj* pump = Make("Pump");
    SimObj* pipe = Make("Pipe");
    pump->staticVariables.AddLocalFloat("Rated")->SetFloat(120.0f);
    pump->FindVariable("Flow")->SetFloat(1.0f);
    pump->AddPortTemplate("out", flow);
    pipe->AddPortTemplate("in", flow);
    ASSERT_TRUE(pump->Connect("out1", pipe, "in1"));
    // With Flow = 1 and Rated = 120, Flow becomes 121 and the port's pressure 121 * 2 = 242. The
    // pipe reads that pressure through port_remote, that is, from the port joined to its own in1.
    SetText(pump, ProcedureKind::Simulate, "Flow = Flow + static.Rated;\nport.out1.pressure = Flow * 2;\n");
    SetText(pipe, ProcedureKind::Simulate, "Flow = port_remote.in1.pressure;\n");

    ASSERT_TRUE(pump->Build(&system)) << ::testing::PrintToString(LogTexts());
    ASSERT_TRUE(pipe->Build(&system)) << ::testing::PrintToString(LogTexts());
    // The pump must run first: the pipe copies what the pump has just written to out1.
    pump->programBlocks->GetSimulate()->Run();
    pipe->programBlocks->GetSimulate()->Run();
    EXPECT_EQ(Value(pump, "Flow"), 121.0f);
    EXPECT_EQ(pump->FindPort("out1")->variables.Find("pressure")->GetFloat(), 242.0f);
    EXPECT_EQ(Value(pipe, "Flow"), 242.0f);
    EXPECT_TRUE(pump->FindPort("out1")->used);
    EXPECT_FALSE(pump->NeedsBuild());
}

TEST_F(Procedures, FailedBuildReportsWithTheItem) {
    SimObj* pump = Make("Pump");
    // No variable "Nowhere" is declared, so the text parses but the name cannot be resolved.
    SetText(pump, ProcedureKind::Balance, "Flow = Nowhere + 1;\n");
    EXPECT_FALSE(pump->Build(&system));
    ASSERT_FALSE(LogTexts().empty());
    EXPECT_NE(LogTexts().front().find("(item): Pump"), std::string::npos) << LogTexts().front();
    // A failed build leaves the item due for building, so a later Build tries again.
    EXPECT_TRUE(pump->NeedsBuild());
}

TEST_F(Procedures, SyntaxErrorReachesTheLogWithTheParsersText) {
    SimObj* pump = Make("Pump");
    // The bracket opened in the second line is never closed. The parser notices at the semicolon,
    // the 13th character of that line, hence "line: 2" and "row: 13" below.
    SetText(pump, ProcedureKind::Simulate, "Flow = 1;\nFlow = (Flow;\n");
    EXPECT_FALSE(pump->Build(&system));
    const std::vector<std::string> texts = LogTexts();
    ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
    EXPECT_NE(texts[0].find("(item): Pump"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("Parser exception (error string: 'Syntax error', message: '', bad lexeme: '', line: 2, "
                            "row: 13')"),
              std::string::npos)
        << texts[0];
}

TEST_F(Procedures, InitializeRunsInitOnlyAtLevelTwo) {
    SimObj* pump = Make("Pump");
    SetText(pump, ProcedureKind::Init, "Flow = 5;\n");
    // No Build comes before this, so Initialize itself has to get the text compiled. Level 1
    // leaves Flow at 0; level 2 runs Init.
    EXPECT_TRUE(pump->Initialize(1));
    EXPECT_EQ(Value(pump, "Flow"), 0.0f);
    EXPECT_TRUE(pump->Initialize(2));
    EXPECT_EQ(Value(pump, "Flow"), 5.0f);
}

TEST_F(Procedures, InitializeReportsOneSidedPorts) {
    SimObj* pump = Make("Pump");
    SimObj* pipe = Make("Pipe");
    pump->AddPortTemplate("out", flow);
    pipe->AddPortTemplate("in", flow);
    pump->FindPort("out1")->peer = pipe->FindPort("in1"); // not pointing back
    EXPECT_FALSE(pump->Initialize(1));
    // The half-made link is cleared as well as reported, so the port ends up free.
    EXPECT_EQ(pump->FindPort("out1")->peer, nullptr);
    ASSERT_FALSE(LogTexts().empty());
    EXPECT_EQ(LogTexts().front(), "Port connection problem, item: 'Pump' port 'out1'.");
}

TEST_F(Procedures, PlugsTakeEveryFreePortAtInitialisation) {
    SimObj* pump = Make("Pump");
    pump->AddPortTemplate("out", flow);
    SetText(pump, ProcedureKind::Init, "Flow = 3;\n");
    system.ConnectPlugAtInitialize(true);
    ASSERT_NE(pump->FindPort("out1")->peer, nullptr);
    EXPECT_EQ(pump->FindPort("out1")->peer->owner, system.ReservedPlug());
    EXPECT_EQ(pump->ports.size(), 1u); // a plug connection makes no further free port
    // Being joined to the reserved plug does not keep the item's own Init from running.
    EXPECT_TRUE(pump->Initialize(2));
    EXPECT_EQ(Value(pump, "Flow"), 3.0f);
}

TEST_F(Procedures, PlugKindsKeepOrPruneTheirPorts) {
    auto* plug = static_cast<Plug*>(system.Add(kTypePlug, true));
    // Preparing an ordinary plug makes one free port from its template, while the reserved plug
    // stays without ports.
    plug->PrepareBuild(&system);
    EXPECT_EQ(plug->ports.size(), 1u);
    EXPECT_TRUE(system.ReservedPlug()->ports.empty()); // the template, but no port
    SimObj* pump = Make("Pump");
    pump->AddPortTemplate("out", flow);
    ASSERT_TRUE(pump->Connect("out1", plug, "plug1"));
    plug->AddPort("spare7", kPortReservedPlug, 0);
    EXPECT_EQ(plug->ports.size(), 3u); // plug1, its free successor plug2, spare7
    plug->PrepareBuild(&system);       // the template's free port is already there
    EXPECT_EQ(plug->ports.size(), 3u);
    // Pruning drops the ports with no partner: plug2 and spare7 go, and plug1 stays because it is
    // joined to the pump's out1.
    plug->PruneAndInitialize(0);
    ASSERT_EQ(plug->ports.size(), 1u);
    EXPECT_EQ(plug->ports[0]->name, "plug1");

    auto* custom = static_cast<CustomSimObj*>(system.Add(kTypeCustom, true));
    EXPECT_EQ(custom->dynamicVariables.Count(), 0);
    EXPECT_TRUE(custom->IsKindOf(kTypeSimObj));
    EXPECT_FALSE(static_cast<SimObjBase*>(system.Add(kTypeUnknownItem, true))->IsDuplicate());
}

} // namespace
} // namespace tarvik
