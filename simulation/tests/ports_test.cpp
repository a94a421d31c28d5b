#include "simulation/objects/port.h"

#include "simulation/objects/plugs.h"
#include "simulation/objects/simobj.h"
#include "sim_test_support.h"

namespace tarvik {
namespace {

using testing::Bytes;
using testing::ObjectSystemTest;
using testing::ReadBytes;
using testing::WriteBytes;

class Ports : public ObjectSystemTest {
protected:
    void SetUp() override {
        ObjectSystemTest::SetUp();
        PortTypeTable& table = GetPortTypeTable();
        table.Clear();
        flow = table.AddType("flow");
        table.FindTypeById(flow)->variables.AddLocalFloat("pressure");
        power = table.AddType("power");
    }
    SimObj* Make(const std::string& name) {
        auto* item = static_cast<SimObj*>(system.Add(kTypeSimObj, true));
        item->SetName(name);
        return item;
    }
    static std::vector<std::string> Names(const SimObj* item) {
        std::vector<std::string> names;
        for (auto& port : item->ports)
            names.push_back(port->name);
        return names;
    }

    int32_t flow = 0, power = 0;
};

TEST_F(Ports, TemplatesNumberTheirFreePorts) {
    SimObj* pump = Make("Pump");
    SimObj* pipe = Make("Pipe");
    pump->AddPortTemplate("in", flow);
    pipe->AddPortTemplate("out", flow);
    EXPECT_EQ(Names(pump), std::vector<std::string>{"in1"});
    EXPECT_NE(pump->FindPort("in1")->variables.Find("pressure"), nullptr);
    ASSERT_TRUE(pump->Connect("in1", pipe, "out1"));
    EXPECT_EQ(Names(pump), (std::vector<std::string>{"in1", "in2"}));
    EXPECT_EQ(Names(pipe), (std::vector<std::string>{"out1", "out2"}));
    EXPECT_EQ(pump->FindPort("in1")->peer, pipe->FindPort("out1"));
    EXPECT_EQ(pipe->FindPort("out1")->peer, pump->FindPort("in1"));

    // A connection to the reserved plug makes no further free port.
    PlugReserved* plug = system.ReservedPlug();
    Port* plugPort = plug->EnsurePort("plug", 0);
    ASSERT_NE(plugPort, nullptr);
    ASSERT_TRUE(pump->Connect("in2", plug, plugPort->name));
    EXPECT_EQ(Names(pump), (std::vector<std::string>{"in1", "in2"}));

    // Disconnecting from the plug removes the plug's port.
    EXPECT_TRUE(pump->Disconnect("in2"));
    EXPECT_TRUE(plug->ports.empty());
}

// Ports made before their template exists (a loaded item's) are the
// template's ports once it is added: its free one is found, surplus free
// ones go, and the first free port in list order stays.
TEST_F(Ports, PortsMadeBeforeTheirTemplateJoinIt) {
    SimObj* pump = Make("Pump");
    SimObj* pipe = Make("Pipe");
    for (const char* name : {"in1", "in2", "in3", "out1"})
        pump->AddPort(name, flow, 0);
    pipe->AddPort("out1", flow, 0);
    ASSERT_TRUE(pump->AttachPort("in2", pipe, "out1", true));
    pump->AddPortTemplate("in", flow);
    EXPECT_EQ(Names(pump), (std::vector<std::string>{"in1", "in2", "out1"}));
    for (const char* name : {"in1", "in2"})
        EXPECT_EQ(pump->FindPort(name)->templateName, "in") << name;
    EXPECT_EQ(pump->EnsurePort("in", 0), pump->FindPort("in1"));
    EXPECT_EQ(pump->FindPort("out1")->templateName, "out1"); // no template of its base yet
    pump->AddPortTemplate("out", flow);
    EXPECT_EQ(pump->EnsurePort("out", 0), pump->FindPort("out1"));
    EXPECT_EQ(pump->FindPort("out1")->templateName, "out");
}

// A numbered name makes the port asked for; a tail that does not read as a
// 32-bit decimal number leaves the whole name as the base, which is no template.
TEST_F(Ports, NumberedNamesAroundTheLimit) {
    struct Case {
        const char* name;
        const char* answer; // null: no port
    };
    const Case cases[] = {
        {"in", "in1"},
        {"in1", "in1"},
        {"in8", "in8"},
        {"in0000000008", "in0000000008"},
        {"in000000000000000000009", "in000000000000000000009"},
        {"in999999999", "in999999999"},
        {"in2147483647", "in2147483647"},
        {"in2147483648", nullptr},
        {"in99999999999", nullptr},
        {"out3", nullptr},
        {"3", nullptr},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        SimObj* pump = Make("Pump");
        pump->AddPortTemplate("in", flow);
        Port* port = pump->EnsurePort(row.name, 0);
        if (!row.answer) {
            EXPECT_EQ(port, nullptr);
            EXPECT_EQ(Names(pump), std::vector<std::string>{"in1"});
            continue;
        }
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(port->name, row.answer);
        EXPECT_EQ(port->templateName, "in");
        EXPECT_EQ(pump->FindPort(row.answer), port);
    }
}

TEST_F(Ports, APortFreedLaterIsTheTemplatesFreePortAgain) {
    SimObj* pump = Make("Pump");
    pump->AddPortTemplate("in", flow);
    std::vector<SimObj*> pipes;
    for (const char* name : {"A", "B", "C"}) {
        pipes.push_back(Make(name));
        pipes.back()->AddPortTemplate("out", flow);
        ASSERT_TRUE(pump->Connect(pump->EnsurePort("in", 0)->name, pipes.back(), "out1"));
    }
    EXPECT_EQ(Names(pump), (std::vector<std::string>{"in1", "in2", "in3", "in4"}));
    // in2 comes free before the spare in4, so it is the answer and in4 goes.
    EXPECT_TRUE(pump->Disconnect("in2"));
    EXPECT_EQ(Names(pump), (std::vector<std::string>{"in1", "in2", "in3"}));
    EXPECT_EQ(pump->EnsurePort("in", 0), pump->FindPort("in2"));
    // A renamed port belongs to its new template base.
    ASSERT_TRUE(pump->RenamePort(pump->FindPort("in3"), "in7"));
    EXPECT_TRUE(pump->Disconnect("in7"));
    EXPECT_EQ(Names(pump), (std::vector<std::string>{"in1", "in2"}));
    EXPECT_EQ(pump->FindPort("in2")->templateName, "in");
}

// An item read again drops its ports, not its templates: the template still
// makes its ports, of its own type and numbered from 1 again.
TEST_F(Ports, TemplatesOutliveThePortsOfAnItemReadAgain) {
    SimObj* pump = Make("Pump");
    SimObj* pipe = Make("Pipe");
    pump->AddPortTemplate("in", flow);
    pump->AddPortTemplate("in", power); // the first type named stays
    pipe->AddPortTemplate("out", flow);
    ASSERT_TRUE(pump->Connect("in1", pipe, "out1"));
    ASSERT_TRUE(pump->Disconnect("in1"));
    SimObj* blank = Make("Blank");
    const std::string body = WriteBytes([&](Archive& ar) { blank->Save(ar, nullptr); });
    ReadBytes(body, [&](Archive& ar) { pump->Encountered(ar, nullptr, nullptr, CurrentFileVersion); });
    EXPECT_TRUE(pump->ports.empty());
    Port* made = pump->EnsurePort("in", 0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, "in1");
    EXPECT_EQ(made->typeId, flow);
    EXPECT_EQ(made->templateName, "in");
    ASSERT_TRUE(pump->Connect("in1", pipe, "out1"));
    EXPECT_EQ(Names(pump), (std::vector<std::string>{"in1", "in2"}));
    EXPECT_EQ(pump->EnsurePort("other", 0), nullptr); // not a template
}

TEST_F(Ports, EverySparePortOfARingGetsItsOwnPlugPort) {
    constexpr int kItems = 40; // enough ports on the plug for its name index
    std::vector<SimObj*> ring;
    for (int i = 0; i < kItems; ++i) {
        ring.push_back(Make("R" + std::to_string(i)));
        ring.back()->AddPortTemplate("in", flow);
        ring.back()->AddPortTemplate("out", flow);
    }
    for (int i = 0; i < kItems; ++i)
        ASSERT_TRUE(ring[i]->Connect("out1", ring[(i + 1) % kItems], "in1"));
    system.ConnectPlugAtInitialize(false);
    PlugReserved* plug = system.ReservedPlug();
    ASSERT_EQ(plug->ports.size(), static_cast<size_t>(2 * kItems));
    for (size_t i = 0; i < plug->ports.size(); ++i) {
        const Port& plugPort = *plug->ports[i];
        EXPECT_EQ(plugPort.name, "plug" + std::to_string(i + 1));
        ASSERT_NE(plugPort.peer, nullptr);
        EXPECT_EQ(plugPort.peer->peer, &plugPort);
    }
    for (SimObj* item : ring) {
        EXPECT_EQ(item->ports.size(), 4u);
        for (const char* spare : {"in2", "out2"}) {
            ASSERT_NE(item->FindPort(spare), nullptr);
            EXPECT_EQ(item->FindPort(spare)->peer->owner, plug);
        }
    }
    // Unplugging one spare port takes its plug port away, and its number is the next one made.
    const std::string freed = ring[3]->FindPort("out2")->peer->name;
    EXPECT_TRUE(ring[3]->Disconnect("out2"));
    EXPECT_EQ(plug->ports.size(), static_cast<size_t>(2 * kItems - 1));
    EXPECT_EQ(plug->FindPort(freed), nullptr);
    EXPECT_EQ(plug->EnsurePort("plug", 0)->name, freed);
}

TEST_F(Ports, CompatibilityByTypeAndDirection) {
    struct Case { int32_t myType, myDir, otherType, otherDir; bool ok; };
    const Case cases[] = {
        {flow, 1, flow, 1, false}, {flow, 2, flow, 2, false}, {flow, 1, flow, 2, true},
        {flow, 0, flow, 1, true},  {flow, 0, power, 0, false}, {kPortReservedPlug, 0, power, 1, true},
        {flow, 1, kPortWildcard, 0, true}, {kPortUndefined, 0, flow, 0, false}, {flow, 0, kPortUndefined, 0, false},
    };
    for (const Case& c : cases) {
        Port p;
        p.typeId = c.myType;
        p.direction = c.myDir;
        EXPECT_EQ(p.IsCompatible(c.otherType, c.otherDir), c.ok) << c.myType << "/" << c.myDir << " - "
                                                                   << c.otherType << "/" << c.otherDir;
    }
    EXPECT_EQ(GetPortTypeTable().TypeName(kPortReservedPlug), "_reserved_plug");
    EXPECT_EQ(GetPortTypeTable().TypeName(4711), "undefined");
    // A stored port begins with its type's name: the table's, the plug's, or "undefined".
    for (int32_t type : {flow, static_cast<int32_t>(kPortReservedPlug), 4711}) {
        Port port;
        port.typeId = type;
        port.name = "p1";
        port.direction = 2;
        Bytes expected;
        expected.String(GetPortTypeTable().TypeName(type)).String("p1").String("").Short(0).Short(2);
        EXPECT_EQ(WriteBytes([&](Archive& ar) { GetPortTypeTable().WritePort(&port, ar); }), expected.str()) << type;
    }
}

TEST_F(Ports, DeletingAnItemLeavesNoPeerBehind) {
    SimObj* pump = Make("Pump");
    SimObj* pipe = Make("Pipe");
    pump->AddPortTemplate("in", flow);
    pipe->AddPortTemplate("out", flow);
    ASSERT_TRUE(pump->Connect("in1", pipe, "out1"));
    system.DeleteItem(pipe);
    for (auto& port : pump->ports)
        EXPECT_EQ(port->peer, nullptr) << port->name;
}

TEST_F(Ports, PortJoinedToAThirdIsRefused) {
    SimObj* a = Make("A");
    SimObj* b = Make("B");
    SimObj* c = Make("C");
    for (SimObj* item : {a, b, c})
        item->AddPortTemplate("p", flow);
    ASSERT_TRUE(a->AttachPort("p1", b, "p1", true));
    EXPECT_FALSE(c->AttachPort("p1", b, "p1", true));
    EXPECT_EQ(c->FindPort("p1")->peer, nullptr);
    EXPECT_EQ(b->FindPort("p1")->peer, a->FindPort("p1"));
}

// Both sides of a connection end up joined to each other whether each port
// is named as it stands or only by its template's base (made on the way),
// and also when an item joins two of its own ports.
TEST_F(Ports, AttachJoinsBothSidesHoweverThePortsAreNamed) {
    struct Case {
        const char* mine;
        const char* theirs;
        bool self;
    };
    const Case cases[] = {
        {"p1", "p1", false}, {"p", "p1", false}, {"p1", "p", false}, {"p", "p", false}, {"p1", "p2", true},
    };
    for (const Case& c : cases) {
        for (bool quiet : {true, false}) {
            SimObj* a = Make("A");
            SimObj* b = c.self ? a : Make("B");
            a->AddPortTemplate("p", flow);
            if (!c.self)
                b->AddPortTemplate("p", flow);
            ASSERT_TRUE(a->AttachPort(c.mine, b, c.theirs, quiet)) << c.mine << c.theirs << quiet;
            Port* mine = a->FindPort(std::string(c.mine) == "p" ? "p1" : c.mine);
            ASSERT_NE(mine, nullptr);
            ASSERT_NE(mine->peer, nullptr) << c.mine << c.theirs << quiet;
            EXPECT_EQ(mine->peer->peer, mine) << c.mine << c.theirs << quiet;
            EXPECT_EQ(mine->peer->owner, b);
            EXPECT_NE(mine->peer, mine);
        }
    }
}

TEST_F(Ports, ConnectionsSurviveTheReferenceSection) {
    SimObj* pump = Make("Pump");
    SimObj* pipe = Make("Pipe");
    pump->AddPortTemplate("in", flow);
    pipe->AddPortTemplate("out", flow);
    ASSERT_TRUE(pump->Connect("in1", pipe, "out1"));
    pump->Connect("in2", system.ReservedPlug(), system.ReservedPlug()->EnsurePort("plug", 0)->name);

    const std::string refs = WriteBytes([&](Archive& ar) { pump->Serialize2(ar, &system, nullptr); });
    // Port references: in1 -> (pipe, "out1"); in2 -> the plug, written as 0.
    Bytes tail;
    tail.Long(pipe->id).String("out1").Long(0);
    EXPECT_NE(refs.find(tail.str()), std::string::npos);

    for (float version : {2.296f, 1.7f}) {
        SimObj* fresh = Make("Fresh");
        fresh->AddPortTemplate("in", flow);
        fresh->AddPort("plug3", flow, 0);
        SimObj* target = Make("Target");
        target->AddPortTemplate("out", flow);
        Bytes section;
        section.Float(111.222f).Short(0).Float(111.222f).Long(0);
        if (version > 1.775f)
            section.Short(0);
        if (version > 2.003f)
            section.Long(0);
        if (version > 2.033f)
            section.Long(0);
        section.Long(target->id).String("out1").Long(target->id).String("plug9");
        if (version > 2.213f)
            section.Long(0).Long(0); // program-block lists: default block, no scenarios
        ReadBytes(section.str(), [&](Archive& ar) { fresh->Deserialize2(ar, &system, nullptr, version); });
        EXPECT_EQ(fresh->FindPort("in1")->peer, target->FindPort("out1")) << version;
        EXPECT_EQ(fresh->FindPort("plug3")->peer, nullptr) << version;
    }
}

TEST_F(Ports, TableRoundTripMergesByName) {
    PortTypeTable& table = GetPortTypeTable();
    const std::string saved = WriteBytes([&](Archive& ar) { table.Save(ar); });
    table.Clear();
    table.AddType("power");
    std::stringbuf buffer(saved);
    Archive ar(&buffer, false);
    table.Load(ar);
    EXPECT_EQ(table.types.size(), 2u);
    ASSERT_NE(table.FindType("flow"), nullptr);
    EXPECT_NE(table.FindType("flow")->variables.Find("pressure"), nullptr);
    EXPECT_NE(table.reservedPlugVariables.Find("pressure"), nullptr);
    EXPECT_GT(table.nextTypeId, table.FindType("flow")->typeId);
}

TEST_F(Ports, OldTableKeepsItsStoredIdsAndNextId) {
    // Files before 1.603 store the type ids and the next free id themselves.
    PortTypeTable& table = GetPortTypeTable();
    table.Clear();
    const std::string saved = WriteBytes([](Archive& ar) {
        ar.WriteFloat(1.6f);
        ar.WriteLong(40); // next free id
        ar.WriteLong(2);
        for (int32_t id : {17, 23}) {
            ar.WriteString(id == 17 ? "steam" : "water");
            ar.WriteString("");
            ar.WriteLong(id);
            ar.WriteLong(0); // no old variable records
            ar.WriteShort(0);
            ar.WriteShort(1); // direction
            NumObjList().Save(ar);
            for (int i = 0; i < 3; ++i)
                ar.WriteShort(0); // flags of 1.533 to 1.624
        }
    });
    ReadBytes(saved, [&](Archive& ar) { table.Load(ar); });
    ASSERT_EQ(table.types.size(), 2u);
    EXPECT_EQ(table.FindType("steam")->typeId, 17);
    EXPECT_EQ(table.FindType("water")->typeId, 23);
    EXPECT_EQ(table.nextTypeId, 40);
    EXPECT_EQ(table.AddType("oil"), 40);
}

} // namespace
} // namespace tarvik
