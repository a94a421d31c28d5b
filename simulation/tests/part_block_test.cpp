// Items whose parts share blocks: a loaded configuration keeps every part at
// its place while it is built and run, ports added and removed later live
// on their own, pruned ports and variables go (the leak checker sees the
// rest), a copied definition outlives its source, and a configuration saved
// again after a load is the same file to the byte.
#include "simulation/objects/part_block.h"
#include "simulation/objects/plugs.h"
#include "simulation/runtime/config_file.h"
#include "runtime_test_support.h"

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace tarvik {
namespace {

using testing::ExecutiveTest;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(PartBlocks, CarvedAndOwnPartsAllocateAndFree) {
    {
        PartBlock::Scope block(PartBlock::SlotSize(24) * 2);
        void* a = PartBlock::Allocate(24);
        void* b = PartBlock::Allocate(20); // rounded to the same slot
        void* c = PartBlock::Allocate(24); // no room left: a block of its own
        EXPECT_TRUE(PartBlock::IsCarved(a));
        EXPECT_TRUE(PartBlock::IsCarved(b));
        EXPECT_FALSE(PartBlock::IsCarved(c));
        EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), static_cast<ptrdiff_t>(PartBlock::SlotSize(24)));
        EXPECT_FALSE(PartBlock::Open(64)); // one block at a time
        PartBlock::Free(a, 24);
        PartBlock::Free(c, 24);
        // b outlives the scope; the block goes with it.
        PartBlock::Free(b, 20);
    }
    void* alone = PartBlock::Allocate(8);
    EXPECT_FALSE(PartBlock::IsCarved(alone));
    PartBlock::Free(alone, 8);
    PartBlock::Free(nullptr, 0);
}

TEST(PartBlocks, ARunGoesOnInNewBlocks) {
    const size_t room = PartBlock::SlotSize(40) * 5; // five parts to a block
    std::vector<void*> parts;
    {
        PartBlock::RunScope run(room);
        EXPECT_FALSE(PartBlock::Open(64)); // one block at a time
        {
            PartBlock::Scope inner(room); // refused: its parts come from the run
            for (int i = 0; i < 11; ++i)
                parts.push_back(PartBlock::Allocate(40));
        }
        parts.push_back(PartBlock::Allocate(40)); // the inner scope closed nothing
        void* fits = PartBlock::Allocate(100); // the rest of the block holds it
        EXPECT_TRUE(PartBlock::IsCarved(fits));
        void* large = PartBlock::Allocate(room); // more than is left, and a block's worth
        EXPECT_FALSE(PartBlock::IsCarved(large));
        PartBlock::Free(large, room);
        PartBlock::Free(fits, 100);
    }
    for (void* part : parts)
        EXPECT_TRUE(PartBlock::IsCarved(part));
    EXPECT_EQ(static_cast<char*>(parts[1]) - static_cast<char*>(parts[0]),
              static_cast<ptrdiff_t>(PartBlock::SlotSize(40)));
    void* after = PartBlock::Allocate(40);
    EXPECT_FALSE(PartBlock::IsCarved(after));
    PartBlock::Free(after, 40);
    // Freed out of order, across the blocks: each block goes with its last
    // part (the address checker sees a block used after it went, the leak
    // checker one left behind).
    for (size_t i : {4, 0, 11, 7, 2, 9, 5, 1, 10, 6, 8, 3}) {
        std::memset(parts[i], 0x5a, 40);
        PartBlock::Free(parts[i], 40);
    }
}

class CarvedItems : public ExecutiveTest {
protected:
    // A ring of items passing a number on through their ports, each with a
    // static and a dynamic variable it does not use, and one scenario block.
    void BuildRing(int n) {
        std::vector<SimObj*> ring;
        for (int i = 0; i < n; ++i) {
            SimObj* item = Make("Ring" + std::to_string(i));
            item->dynamicVariables.AddLocalFloat("x")->SetFloat(static_cast<float>(i));
            item->dynamicVariables.AddLocalFloat("unused");
            item->staticVariables.AddLocalFloat("gain")->SetFloat(2.0f);
            item->staticVariables.AddLocalFloat("spare");
            item->AddPortTemplate("in", flow);
            item->AddPortTemplate("out", flow);
            SetText(item, ProcedureKind::Simulate, "x = port_remote.in1.flow + static.gain;\nport.out1.flow = x;\n");
            ring.push_back(item);
        }
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(ring[i]->Connect("out1", ring[(i + 1) % n], "in1"));
    }

    struct Places {
        std::vector<const void*> parts;
        bool operator==(const Places&) const = default;
    };
    // Every part the compiled trees and the port links point at.
    Places PlacesOf(SimObj* item) {
        Places p;
        p.parts.push_back(item);
        p.parts.push_back(item->programBlocks.get());
        p.parts.push_back(&item->programBlocks->DefaultBlock());
        for (const auto& port : item->ports) {
            p.parts.push_back(port.get());
            p.parts.push_back(port->peer);
            for (const auto& value : port->variables.Values())
                p.parts.push_back(value.get());
        }
        for (const NumObjList* list : {&item->staticVariables, &item->dynamicVariables})
            for (const auto& value : list->Values())
                p.parts.push_back(value.get());
        return p;
    }

    std::vector<SimObj*> RingItems() {
        std::vector<SimObj*> items;
        for (const auto& [id, item] : System().Items())
            if (item->IsKindOf(kTypeSimObj) && item->GetName().rfind("Ring", 0) == 0)
                items.push_back(static_cast<SimObj*>(item.get()));
        return items;
    }

    void SaveAndOpen(const std::string& file) {
        executive->Save(&file, nullptr, 0, false);
        ASSERT_TRUE(notice.shown.empty());
        GetMessageLog().ClearLog();
        ASSERT_TRUE(executive->Open(file, true, "")) << ::testing::PrintToString(LogTexts());
    }
};

TEST_F(CarvedItems, LoadedPartsKeepTheirPlacesWhileBuiltAndRun) {
    BuildRing(5);
    SaveAndOpen(Path("ring.sos"));
    const std::vector<SimObj*> items = RingItems();
    ASSERT_EQ(items.size(), 5u);
    std::map<SimObj*, Places> before;
    for (SimObj* item : items) {
        // The item, its map and default block share a block; its listed ports another.
        EXPECT_TRUE(PartBlock::IsCarved(item));
        EXPECT_TRUE(PartBlock::IsCarved(item->programBlocks.get()));
        ASSERT_FALSE(item->ports.empty());
        for (const auto& port : item->ports) {
            EXPECT_TRUE(PartBlock::IsCarved(port.get())) << port->name;
            for (const auto& value : port->variables.Values())
                EXPECT_TRUE(PartBlock::IsCarved(value.get())) << port->name << "." << value->GetName();
        }
        for (const NumObjList* list : {&item->staticVariables, &item->dynamicVariables})
            for (const auto& value : list->Values())
                EXPECT_TRUE(PartBlock::IsCarved(value.get())) << value->GetName();
        before[item] = PlacesOf(item);
    }
    ASSERT_TRUE(executive->Build(false)) << ::testing::PrintToString(LogTexts());
    executive->SetRunMode(2);
    executive->settings.runLimitKind = 4;
    executive->settings.intervalBurst = 1;
    for (int step = 0; step < 3; ++step)
        executive->RunStep();
    for (SimObj* item : items)
        EXPECT_EQ(PlacesOf(item), before[item]) << item->GetName();
    // The trees read and wrote the parts they were built over: each value is
    // its neighbour's plus the gain, so the ring's values differ by about 2.
    float lowest = 1e30f, highest = -1e30f;
    for (SimObj* item : items) {
        const float x = Value(item, "x");
        lowest = std::min(lowest, x);
        highest = std::max(highest, x);
        EXPECT_EQ(item->FindPort("out1")->FindPortVariable("flow")->GetFloat(), x);
    }
    EXPECT_GT(highest, 2.0f);
    EXPECT_LE(highest - lowest, 2.0f * static_cast<float>(items.size()));
}

TEST_F(CarvedItems, PortsAddedAndRemovedAfterALoadLiveOnTheirOwn) {
    BuildRing(3);
    SaveAndOpen(Path("ports.sos"));
    std::vector<SimObj*> items = RingItems();
    ASSERT_EQ(items.size(), 3u);
    SimObj* a = items[0];
    SimObj* b = items[1];
    const size_t listed = a->ports.size();
    Port* added = a->AddPort("extra", flow, 0);
    ASSERT_TRUE(added);
    EXPECT_FALSE(PartBlock::IsCarved(added));
    ASSERT_TRUE(added->FindPortVariable("flow"));
    EXPECT_FALSE(PartBlock::IsCarved(added->FindPortVariable("flow")));
    NumObj* later = a->dynamicVariables.AddLocalFloat("later");
    EXPECT_FALSE(PartBlock::IsCarved(later));
    a->dynamicVariables.Remove("later");
    Port* theirs = b->AddPort("extra", flow, 0);
    ASSERT_TRUE(a->Connect("extra", b, "extra"));
    EXPECT_EQ(added->peer, theirs);
    EXPECT_EQ(theirs->peer, added);
    // A listed port removed, a later one kept, the block's other ports still in use.
    Port* listedPort = a->FindPort("in1");
    ASSERT_TRUE(listedPort && PartBlock::IsCarved(listedPort));
    Port* formerPeer = listedPort->peer;
    a->RemovePort(listedPort);
    EXPECT_EQ(a->FindPort("in1"), nullptr);
    if (formerPeer) {
        EXPECT_NE(formerPeer->peer, listedPort);
    }
    EXPECT_EQ(a->ports.size(), listed); // one listed gone, one added
    EXPECT_TRUE(a->Disconnect("extra"));
    EXPECT_EQ(theirs->peer, nullptr);
    b->RemovePortByName("extra");
    a->RemovePort(a->FindPort("extra"));
    EXPECT_EQ(a->FindPort("extra"), nullptr);
    // Removing every port of an item frees its port block; the item lives on.
    while (!a->ports.empty())
        a->RemovePort(a->ports.back().get());
    EXPECT_TRUE(a->AddPort("in1", flow, 0));
    // Deleting the items frees what remains (the leak checker runs at exit).
    System().Clear();
}

TEST_F(CarvedItems, PrunedVariablesAndPortsGo) {
    BuildRing(3);
    SaveAndOpen(Path("prune.sos"));
    for (SimObj* item : RingItems()) {
        ASSERT_TRUE(item->FindVariable("unused"));
        ASSERT_TRUE(item->FindVariable("spare"));
        item->AddPort("loose", flow, 0); // unconnected and unused: pruned
    }
    ASSERT_TRUE(executive->Build(false)) << ::testing::PrintToString(LogTexts());
    for (SimObj* item : RingItems()) {
        item->BeginUsageScan();
        // What the procedure uses, as the build's scan marks it.
        item->FindVariable("x")->SetReferenced(true);
        item->FindVariable("gain")->SetReferenced(true);
        for (const char* name : {"in1", "out1"})
            item->FindPort(name)->MarkInUse();
        item->RemoveUnused();
        EXPECT_FALSE(item->FindVariable("unused"));
        EXPECT_FALSE(item->FindVariable("spare"));
        EXPECT_FALSE(item->FindPort("loose"));
        EXPECT_TRUE(item->FindPort("in1"));
    }
    // The kept parts still run.
    ASSERT_TRUE(executive->Build(false)) << ::testing::PrintToString(LogTexts());
    executive->SetRunMode(2);
    executive->settings.runLimitKind = 4;
    executive->RunStep();
    for (SimObj* item : RingItems())
        EXPECT_GE(Value(item, "x"), 2.0f);
}

TEST_F(CarvedItems, ACopiedDefinitionOutlivesItsSource) {
    auto* source = static_cast<SimObj*>(System().Add(kTypeCustom, true));
    source->SetName("Source");
    source->staticVariables.AddLocalFloat("gain")->SetFloat(3.0f);
    source->AddPort("in1", flow, 0);
    source->AddPort("out1", flow, 0);
    SetText(source, ProcedureKind::Simulate, "port.out1.flow = port.in1.flow * static.gain;\n");
    source->programBlocks->BlockFor(reinterpret_cast<ScenarioKey>(1)); // a scenario block of its own
    auto* copy = static_cast<SimObj*>(System().Add(kTypeCustom, true));
    copy->SetName("Copy");
    copy->CopyDefinitionFrom(source, &System());
    System().DeleteItem(source);
    ASSERT_EQ(copy->ports.size(), 2u);
    for (const auto& port : copy->ports) {
        EXPECT_EQ(port->owner, copy);
        EXPECT_TRUE(port->FindPortVariable("flow"));
    }
    ASSERT_TRUE(copy->FindVariable("gain"));
    EXPECT_EQ(Value(copy, "gain"), 3.0f);
    EXPECT_EQ(copy->programBlocks->DefaultBlock().Get(ProcedureKind::Simulate)->text,
              "port.out1.flow = port.in1.flow * static.gain;\n");
    copy->FindPort("in1")->FindPortVariable("flow")->SetFloat(2.0f);
    ProcedureForSimObj* simulate = copy->programBlocks->DefaultBlock().Get(ProcedureKind::Simulate);
    simulate->Compile();
    simulate->Run();
    EXPECT_EQ(copy->FindPort("out1")->FindPortVariable("flow")->GetFloat(), 6.0f);
}

// Opened and saved, then opened and saved again: the same bytes. (The first
// open plugs the spare ports into the reserved plug, which the first file
// does not hold yet.)
class RoundTrip : public CarvedItems {
protected:
    std::string OpenAndSave(const std::string& from, const std::string& to) {
        GetMessageLog().ClearLog();
        EXPECT_TRUE(executive->Open(from, true, "")) << ::testing::PrintToString(LogTexts());
        const std::string file = Path(to);
        executive->Save(&file, nullptr, 0, false);
        EXPECT_TRUE(notice.shown.empty()) << ::testing::PrintToString(notice.shown);
        return file;
    }
    void ExpectSameFileAgain(const std::string& first) {
        const std::string second = OpenAndSave(first, "second.sos");
        const std::string third = OpenAndSave(second, "third.sos");
        const std::string a = ReadFile(second), b = ReadFile(third);
        ASSERT_FALSE(a.empty());
        EXPECT_EQ(a.size(), b.size());
        EXPECT_TRUE(a == b) << "first difference at byte "
                            << std::distance(a.begin(), std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first);
    }
};

TEST_F(RoundTrip, ARingOfItemsWithPortsAndProcedures) {
    BuildRing(6);
    const std::string first = Path("first.sos");
    executive->Save(&first, nullptr, 0, false);
    ExpectSameFileAgain(first);
}

TEST_F(RoundTrip, CustomItemsPlugsAndUnconnectedTemplatePorts) {
    BuildRing(2);
    auto* custom = static_cast<SimObj*>(System().Add(kTypeCustom, true));
    custom->SetName("Custom");
    custom->AddPort("a", flow, 1);
    custom->AddPort("b", flow, 2);
    custom->dynamicVariables.AddLocalString("label")->SetString("tank <1>");
    custom->dynamicVariables.AddLocalShort("count")->SetFloat(7.0f);
    SetText(custom, ProcedureKind::Init, "count = 1;\n");
    SimObj* lone = Make("Lone");
    lone->AddPortTemplate("in", flow); // one free template port, never connected
    ASSERT_TRUE(executive->Build(false)) << ::testing::PrintToString(LogTexts());
    const std::string first = Path("first.sos");
    executive->Save(&first, nullptr, 0, false);
    ExpectSameFileAgain(first);
}

} // namespace
} // namespace tarvik
