// A small plant run through the executive: a tank filled through a valve and
// emptied by a pump, the valve opening set by a level controller, the level
// written to an analog tag of a user-defined server and the pump's run switch
// a digital tag that the operator sets on the server and the pump's high-level
// interlock sets from the plant. The expected levels are worked out from the
// procedures.
#include "dcs/factory.h"
#include "dcs/ud_server.h"
#include "simulation/objects/io_values.h"
#include "simulation/objects/type_names.h"
#include "runtime_test_support.h"

namespace tarvik {
namespace {

using testing::ExecutiveTest;

class Plant : public ExecutiveTest {
protected:
    struct Items {
        SimObj* valve;
        SimObj* tank;
        SimObj* pump;
    };

    Items Build(SimulationExecutive& exec, Ptr<UDServer> server) {
        SimulationObjectSystem& sys = exec.system;
        auto make = [&](const std::string& name) {
            auto* item = static_cast<SimObj*>(sys.Add(kTypeSimObj, true));
            item->SetName(name);
            return item;
        };
        Items p{make("Valve"), make("Tank"), make("Pump")};
        p.valve->dynamicVariables.AddLocalFloat("Opening")->SetFloat(0.5f);
        p.valve->dynamicVariables.AddLocalFloat("Flow");
        p.valve->staticVariables.AddLocalFloat("Setpoint")->SetFloat(5.0f);
        p.tank->dynamicVariables.AddLocalFloat("Level")->SetFloat(3.0f);
        p.tank->staticVariables.AddLocalFloat("Area")->SetFloat(2.0f);
        p.pump->dynamicVariables.AddLocalFloat("Rate")->SetFloat(2.0f);
        p.pump->dynamicVariables.AddLocalShort("Running");
        p.valve->AddPortTemplate("out", flow);
        p.tank->AddPortTemplate("in", flow);
        p.tank->AddPortTemplate("out", flow);
        p.pump->AddPortTemplate("in", flow);
        EXPECT_TRUE(p.valve->Connect("out1", p.tank, "in1"));
        EXPECT_TRUE(p.tank->Connect("out1", p.pump, "in1"));
        SetText(p.valve, ProcedureKind::Simulate, "Flow = Opening * 4;\nport.out1.flow = Flow;\n");
        SetText(p.valve, ProcedureKind::EndOfPass,
                "Opening = 0.5 + 0.1 * (static.Setpoint - port_remote.out1.level);\n");
        SetText(p.tank, ProcedureKind::Simulate,
                "Level = Level + (port_remote.in1.flow - port_remote.out1.flow) / static.Area;\n"
                "port.in1.level = Level;\nport.out1.level = Level;\n");
        SetText(p.pump, ProcedureKind::Simulate, "port.in1.flow = Rate * Running;\n");
        SetText(p.pump, ProcedureKind::EndOfPass, "if (port_remote.in1.level > 6) Running = 1;\n");

        const int32_t id = DcsServerId(server.get());
        auto* level = static_cast<Analog*>(sys.Add(kTypeAnalog, true));
        level->tagName = "Level";
        EXPECT_TRUE(p.tank->TryAttach(level));
        level->tagList.AddConnection("LI101", id);
        level->tagList.flags = kIoOutputAlways;
        auto* running = static_cast<Digital*>(sys.Add(kTypeDigital, true));
        running->tagName = "Running";
        EXPECT_TRUE(p.pump->TryAttach(running));
        running->tagList.AddConnection("XS101", id);
        running->tagList.flags = kIoInputNormal | kIoOutputNormal;
        exec.AddIOSystem(Ptr<DCSIServer>(server.get()));
        for (const auto& [itemId, item] : sys.Items())
            if (item->IsKindOf(kTypeSimIO))
                static_cast<SimIO*>(item.get())->BindTags(&exec.ioSystems);
        return p;
    }

    // The same arithmetic as the procedures, in the order the passes run them.
    struct Expected {
        float opening = 0.5f, level = 3.0f, pumped = 0.0f;
        float running = 1.0f; // the pump's switch
        float server = 1.0f;  // the switch's tag
        void Pass() {
            float in = opening * 4.0f;
            level = level + (in - pumped) / 2.0f;
            pumped = 2.0f * running;
            opening = 0.5f + 0.1f * (5.0f - level);
            // At the end of the pass a start by the interlock reaches the
            // tag; otherwise the tag's setting reaches the pump.
            if (level > 6.0f && running == 0.0f)
                server = 1.0f;
            running = server;
        }
    };

    static Ptr<UDServer> MakeServer() {
        Ptr<UDServer> server{new UDServer};
        EXPECT_TRUE(server->CreateItem({"LI101"}));
        EXPECT_TRUE(server->CreateItem({"XS101"}));
        // The level tag holds the plant's level before the run: the first
        // pass pulls it into the tank.
        CValueFloat on, level;
        on.Set(1.0f);
        level.Set(3.0f);
        server->FindItem("XS101")->SetValue(on);
        server->FindItem("LI101")->SetValue(level);
        return server;
    }

    static float TagValue(UDServer* server, const char* tag) {
        float v = -1;
        server->FindItem(tag)->GetValue()->Get(v);
        return v;
    }
};

TEST_F(Plant, LevelFollowsTheProceduresStepByStep) {
    Ptr<UDServer> server = MakeServer();
    Items p = Build(*executive, server);
    ASSERT_TRUE(executive->Build(false)) << ::testing::PrintToString(LogTexts());
    EXPECT_EQ(executive->RequestInitialisation(1), true);
    EXPECT_EQ(executive->pendingInitialisation, 0);
    EXPECT_EQ(executive->simulateList.size(), 3u);
    EXPECT_EQ(executive->endOfPassList.size(), 2u);
    EXPECT_EQ(executive->simioList.size(), 2u);
    executive->SetRunMode(2);
    executive->settings.runLimitKind = 4;
    executive->settings.intervalBurst = 3;
    executive->settings.maxBalancePasses = 1;

    Expected expected;
    for (int step = 0; step < 4; ++step) {
        executive->RunStep();
        for (int pass = 0; pass < 3; ++pass)
            expected.Pass();
        ASSERT_NEAR(Value(p.tank, "Level"), expected.level, 1e-4f) << "step " << step;
        ASSERT_NEAR(Value(p.valve, "Opening"), expected.opening, 1e-5f) << "step " << step;
    }
    EXPECT_EQ(executive->intervalCounter, 12u);
    EXPECT_NEAR(TagValue(server.get(), "LI101"), expected.level, 1e-4f);
    EXPECT_EQ(Value(p.pump, "Running"), 1.0f);
    EXPECT_TRUE(LogTexts().empty()) << ::testing::PrintToString(LogTexts());
}

TEST_F(Plant, PumpSwitchGoesBothWaysBetweenPlantAndServer) {
    Ptr<UDServer> server = MakeServer();
    Items p = Build(*executive, server);
    ASSERT_TRUE(executive->Build(false)) << ::testing::PrintToString(LogTexts());
    executive->RequestInitialisation(1);
    executive->SetRunMode(2);
    executive->settings.runLimitKind = 4;
    executive->settings.intervalBurst = 3;
    executive->settings.maxBalancePasses = 1;
    Expected expected;
    auto step = [&](const char* when) {
        executive->RunStep();
        for (int pass = 0; pass < 3; ++pass)
            expected.Pass();
        EXPECT_NEAR(Value(p.tank, "Level"), expected.level, 1e-4f) << when;
        EXPECT_NEAR(Value(p.valve, "Opening"), expected.opening, 1e-5f) << when;
        EXPECT_NEAR(TagValue(server.get(), "LI101"), expected.level, 1e-4f) << when;
        EXPECT_EQ(Value(p.pump, "Running"), expected.running) << when;
        EXPECT_EQ(TagValue(server.get(), "XS101"), expected.server) << when;
    };
    step("running");
    step("running");

    // The operator stops the pump on the server: the pump sees it at the end
    // of the next pass and stops pumping from the pass after.
    CValueFloat off;
    off.Set(0.0f);
    server->FindItem("XS101")->SetValue(off);
    expected.server = 0.0f;
    step("stopped from the server");
    EXPECT_EQ(Value(p.pump, "Running"), 0.0f);
    EXPECT_NEAR(expected.level, 5.83223f, 1e-4f); // worked by hand: 4.73786, 4.79028, 5.83223

    // The level passes 6 in the first pass: the interlock starts the pump and
    // the start is written to the server.
    step("started by the interlock");
    EXPECT_EQ(Value(p.pump, "Running"), 1.0f);
    EXPECT_EQ(TagValue(server.get(), "XS101"), 1.0f);
    EXPECT_NEAR(expected.level, 6.86610f, 1e-4f); // 6.66578, 7.33263, 6.86610
    EXPECT_TRUE(LogTexts().empty()) << ::testing::PrintToString(LogTexts());
}

TEST_F(Plant, SavedConfigurationAndDynamicStateContinueIdentically) {
    Ptr<UDServer> server = MakeServer();
    Items p = Build(*executive, server);
    ASSERT_TRUE(executive->Build(false)) << ::testing::PrintToString(LogTexts());
    executive->RequestInitialisation(1);
    executive->settings.runLimitKind = 4;
    executive->settings.intervalBurst = 2;
    executive->SetRunMode(2);
    executive->RunStep();
    executive->RunStep();

    const std::string sos = Path("plant.sos");
    const std::string dyn = Path("middle.dyn");
    executive->Save(&sos, nullptr, 0, false);
    ASSERT_TRUE(notice.shown.empty()) << notice.shown.front();
    ASSERT_TRUE(std::filesystem::exists(sos));
    ASSERT_TRUE(std::filesystem::exists(sos + ".dcs"));
    executive->simulationFileName = sos;
    ASSERT_TRUE(executive->SaveDynamicData(dyn));
    const float savedLevel = Value(p.tank, "Level");

    // The original goes on.
    for (int i = 0; i < 3; ++i)
        executive->RunStep();
    const float goneOnLevel = Value(p.tank, "Level");
    const float goneOnOpening = Value(p.valve, "Opening");
    const uint32_t goneOnCounter = executive->intervalCounter;

    // A second executive opens the saved configuration in the same state.
    SimulationExecutive copy;
    copy.Install();
    Ptr<UDServer> server2 = MakeServer();
    copy.AddIOSystem(Ptr<DCSIServer>(server2.get()));
    ASSERT_TRUE(copy.Open(sos, true, "")) << ::testing::PrintToString(LogTexts());
    auto* tank = static_cast<SimObj*>(copy.system.FindItemByName("Tank", 0));
    auto* valve = static_cast<SimObj*>(copy.system.FindItemByName("Valve", 0));
    ASSERT_TRUE(tank && valve);
    EXPECT_EQ(Value(tank, "Level"), savedLevel);
    ASSERT_TRUE(copy.Build(false)) << ::testing::PrintToString(LogTexts());
    copy.RequestInitialisation(1);
    ASSERT_EQ(copy.LoadDynamicData(&dyn, 0), 1);
    EXPECT_EQ(Value(tank, "Level"), savedLevel);
    copy.intervalCounter = 4;
    copy.settings.runLimitKind = 4;
    copy.settings.intervalBurst = 2;
    copy.SetRunMode(2);
    for (int i = 0; i < 3; ++i)
        copy.RunStep();
    EXPECT_EQ(Value(tank, "Level"), goneOnLevel);
    EXPECT_EQ(Value(valve, "Opening"), goneOnOpening);
    EXPECT_EQ(copy.intervalCounter, goneOnCounter);
    EXPECT_EQ(TagValue(server2.get(), "LI101"), goneOnLevel);
    executive->Install();
}

} // namespace
} // namespace tarvik
