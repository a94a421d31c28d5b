// Item identity, new areas and items, and port tests from a running procedure.
#include "builtins_test_support.h"

#include "simulation/objects/port.h"
#include "simulation/objects/process_area.h"

namespace tarvik {
namespace {

using testing::BuiltInsTest;

// These tests run built-ins that look up items, create areas and items, and query or rewire ports,
// then check both the returned codes and the resulting item structure. Calls are placed in the
// procedure of an item named Probe, with numeric and string results read back by statement index.
// The port tests need a registered port type, so they use a fixture of their own, and the last
// test stops at the build because its error is found there.
TEST_F(BuiltInsTest, ItemIdsAndNames)
{
    SimObj* probe = Make("Probe");
    SimObj* pump = Make("Pump");
    // Ids are only known once the items exist, so the pump's id is spliced into the procedure
    // text.
    Program(probe, {"_GetItemId()", "_GetAnyItemId(\"Pump\")", "_GetAnyItemId(\"Nothing\")"},
            {"_GetItemName()", "_GetAnyItemName(0)", "_GetAnyItemName(" + std::to_string(pump->id) + ")",
             "_GetAnyItemName(9999)"});
    RunOnce();
    EXPECT_EQ(R(probe, 0), static_cast<float>(probe->id));
    EXPECT_EQ(R(probe, 1), static_cast<float>(pump->id));
    EXPECT_EQ(R(probe, 2), 0.0f);
    EXPECT_EQ(S(probe, 0), "Probe");
    EXPECT_EQ(S(probe, 1), "???");
    EXPECT_EQ(S(probe, 2), "Pump");
    EXPECT_EQ(S(probe, 3), "");
}

TEST_F(BuiltInsTest, CreateAreaAndItemResults)
{
    SimObj* probe = Make("Probe");
    auto* area = static_cast<ProcessArea*>(system().Add(kTypeProcessArea, true));
    area->SetName("A");
    SimObj* valve = Make("Valve");
    ASSERT_TRUE(area->AddMember(valve));
    auto* inner = static_cast<ProcessArea*>(system().Add(kTypeProcessArea, true));
    inner->SetName("Pumps");
    ASSERT_TRUE(area->AddMember(inner));
    Program(probe, {
                       "_CreateArea(\"\", \"Tanks\")",        // 0: a new top-level area
                       "_CreateArea(\"\", \"Tanks\")",        // 1: the path "/Tanks" is never found; the name is taken
                       "_CreateArea(\"A\", \"Pumps\")",       // 2: already a process area there
                       "_CreateArea(\"A\", \"Valve\")",       // 3: an item that is not an area
                       "_CreateArea(\"A\", \"_hidden\")",     // 4: not a valid name
                       "_CreateArea(\"Nowhere\", \"B\")",     // 5: no such area
                       "_CreateArea(\"A/Valve\", \"Loose\")", // 6: under an item: at the top level
                       "_CreateItem(\"A\", \"Valve\", \"\")", // 7: the name is held in A
                       "_CreateItem(\"A\", \"Mixer\", \"NoSuchTemplate\")", // 8: kept without template
                       "_CreateItem(\"A\", \"Heater\", \"\")",              // 9
                   });
    RunOnce();
    // The codes follow the numbered statements above: 1 is a bad name, 2 a missing parent, 3 a
    // name that is taken, -1 a taken name for an item and 4 an unknown template.
    const std::vector<float> expected = {0, 3, 0, 3, 1, 2, 0, -1, 4, 0};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(R(probe, static_cast<int>(i)), expected[i]) << "statement " << i;
    // Mixer returned 4 and is still there, so that code does not mean that creation was undone.
    EXPECT_NE(system().FindItemByPath("A/Mixer"), nullptr);
    EXPECT_NE(system().FindItemByPath("A/Heater"), nullptr);
    SimObjBase* loose = system().FindItemByName("Loose", 0);
    ASSERT_NE(loose, nullptr);
    EXPECT_TRUE(loose->IsKindOf(kTypeProcessArea));
    // Counting by name over all the items proves that the second _CreateArea call added no twin,
    // which a lookup returning a single item would not show.
    int tanks = 0;
    for (const auto& [id, item] : system().Items())
        tanks += item->GetName() == "Tanks";
    EXPECT_EQ(tanks, 1);
    EXPECT_TRUE(executive().structureChanged);
}

// Adds one port type to the base fixture. The type table is shared between calls to its getter, so
// it is cleared first to keep types from piling up from test to test. The type holds a float also
// named flow, which is what lets a procedure write port.out1.flow.
class PortBuiltIns : public BuiltInsTest {
protected:
    void SetUp() override
    {
        BuiltInsTest::SetUp();
        GetPortTypeTable().Clear();
        flow = GetPortTypeTable().AddType("flow");
        GetPortTypeTable().FindTypeById(flow)->variables.AddLocalFloat("flow");
    }
    int32_t flow = 0;
};

TEST_F(PortBuiltIns, PortConnectionAndRewiring)
{
    SimObj* tank = Make("Tank");
    SimObj* pump = Make("Pump");
    SimObj* spare = Make("Spare");
    SimObj* probe = Make("Probe");
    // Templates carry bare names, while ports are addressed with a number added: the template
    // "out" is reached as out1. The vent is left unconnected to serve as the negative case.
    tank->AddPortTemplate("out", flow);
    tank->AddPortTemplate("vent", flow);
    pump->AddPortTemplate("in", flow);
    spare->AddPortTemplate("in", flow);
    ASSERT_TRUE(tank->Connect("out1", pump, "in1"));
    // The paths and port names come in as string variables.
    for (SimObj* item : {tank, probe}) {
        const char* names[][2] = {{"tank", "Tank"}, {"spare", "Spare"}, {"nobody", "Nobody"},
                                  {"out", "out1"},  {"in", "in1"},       {"none", "none"}};
        for (auto& [name, value] : names)
            item->staticVariables.AddString(name)->SetString(value);
    }
    // -1 is not an expected result of any of the three statements, so one that never ran shows up
    // as a failure.
    tank->dynamicVariables.AddLocalFloat("c0")->SetFloat(-1);
    tank->dynamicVariables.AddLocalFloat("c1")->SetFloat(-1);
    tank->dynamicVariables.AddLocalFloat("self")->SetFloat(-1);
    tank->programBlocks->DefaultBlock().Get(ProcedureKind::Simulate)->SetText(
        "c0 = _IsPortConnected(port.out1.flow);\n"
        "c1 = _IsPortConnected(port.vent1.flow);\n"
        "self = _ConnectPorts(static.tank, static.out, static.spare, static.in);\n");
    tank->MarkChangedAndRecompile();
    // Each call spoils one argument, from first to last, and the expected codes 1 to 4 follow that
    // position.
    Program(probe, {"_ConnectPorts(static.nobody, static.out, static.spare, static.in)",
                    "_ConnectPorts(static.tank, static.out, static.nobody, static.in)",
                    "_ConnectPorts(static.tank, static.none, static.spare, static.in)",
                    "_ConnectPorts(static.tank, static.out, static.spare, static.none)"});
    RunOnce();
    EXPECT_EQ(tank->FindVariable("c0")->GetFloat(), 1.0f);
    EXPECT_EQ(tank->FindVariable("c1")->GetFloat(), 0.0f);
    // The tank takes part in the connection, so it may not rewire it.
    EXPECT_EQ(tank->FindVariable("self")->GetFloat(), 5.0f);
    // The refused calls must leave the original connection as it was.
    EXPECT_EQ(tank->FindPort("out1")->peer, pump->FindPort("in1"));
    EXPECT_EQ(R(probe, 0), 1.0f);
    EXPECT_EQ(R(probe, 1), 2.0f);
    EXPECT_EQ(R(probe, 2), 3.0f);
    EXPECT_EQ(R(probe, 3), 4.0f);

    // The probe is no party to the connection: it moves the tank's outlet to the spare pump.
    tank->programBlocks->DefaultBlock().Get(ProcedureKind::Simulate)->SetText("c0 = _IsPortConnected(port.out1.flow);\n");
    // The tank's new text drops its own rewiring attempt, so the probe's call is the only one that
    // can change the connection.
    tank->MarkChangedAndRecompile();
    Program(probe, {"_ConnectPorts(static.tank, static.out, static.spare, static.in)"});
    RunOnce();
    EXPECT_EQ(R(probe, 0), 0.0f);
    EXPECT_EQ(tank->FindPort("out1")->peer, spare->FindPort("in1"));
    // The former partner must let go as well, or the pump would still point at an outlet that now
    // belongs to the spare.
    EXPECT_NE(pump->FindPort("in1")->peer, tank->FindPort("out1"));
}

TEST_F(BuiltInsTest, IsPortConnectedNeedsAPortArgument)
{
    SimObj* probe = Make("Probe");
    // x is a valid variable, so the build fails on the kind of argument and not on an unknown
    // name.
    probe->dynamicVariables.AddLocalFloat("x");
    Program(probe, {"_IsPortConnected(x)"});
    EXPECT_FALSE(executive().Build(false));
    const std::vector<std::string> log = Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "Parameter of _IsPortConnected must define a port variable."),
              log.end())
        << ::testing::PrintToString(log);
}

} // namespace
} // namespace tarvik
