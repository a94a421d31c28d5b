/*
 * Checks how IO items carry values between a programmable object's variables and the tags of a
 * data server. A tag list names the connections and its flags decide which way values move; Run
 * passes values between the item and its variable, and Commit between the item and the server. The
 * tests go from the tag list alone, through the exchange rules with a counting stub, to real items
 * bound to a user defined server. Attaching comes first, since it gives the item its variable, and
 * BindTags must precede an exchange.
 */
#include "simulation/objects/io_values.h"

#include "dcs/ud_server.h"
#include "simulation/objects/simobj.h"
#include "simulation/objects/type_names.h"
#include "sim_test_support.h"

namespace tarvik {
namespace {

using testing::Bytes;
using testing::ObjectSystemTest;
using testing::ReadBytes;
using testing::WriteBytes;

TEST(TagList, AddFindRemove) {
    IOTagList list;
    EXPECT_TRUE(list.AddConnection("A", 1));
    EXPECT_TRUE(list.AddConnection("A", 1)); // present: unchanged, still true
    // An empty name is accepted but not stored, and the repeated "A" adds nothing either, so the
    // count below is 3.
    EXPECT_TRUE(list.AddConnection("", 1));
    EXPECT_TRUE(list.AddConnection("B", 1));
    EXPECT_TRUE(list.AddConnection("C", 2));
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(list.Find("C", 2), 2);
    // Name and server id must both match.
    EXPECT_EQ(list.Find("C", 1), -1);
    EXPECT_FALSE(list.RemoveConnection(3));
    EXPECT_FALSE(list.RemoveConnection(-1));
    // The last entry moves into the gap: A, B, C becomes C, B. An index held from before a removal
    // may therefore mean another connection.
    EXPECT_TRUE(list.RemoveConnection(0));
    EXPECT_EQ(list.itemNames, (std::vector<std::string>{"C", "B"}));
    EXPECT_EQ(list.serverIds, (std::vector<int32_t>{2, 1}));
    EXPECT_FALSE(list.GetItem(5));
    list.Resize(4);
    // New slots start with the server id -1, which also marks entries from files without ids.
    EXPECT_EQ(list.serverIds[3], -1);
    // With several ids given, the last one ends up on all entries.
    list.AssignServerToAll({7, 9});
    EXPECT_EQ(list.serverIds, (std::vector<int32_t>(4, 9)));
}

// One case for each stored form: 1.5 has no list at all, 1.6 has wrapped names without server ids,
// 1.77 adds the ids, and 2.296 has plain names with ids.
TEST(TagList, StoredFormsByVersion) {
    auto multivalue = [](Bytes& b, const std::string& text) { b.String("MV1").Short(7).String(text); };
    struct Case { float version; bool oldNames; bool ids; size_t count; };
    for (const Case& c : {Case{1.5f, true, false, 0}, Case{1.6f, true, false, 2}, Case{1.77f, true, true, 2},
                          Case{2.296f, false, true, 2}}) {
        Bytes b;
        if (c.version > 1.5f) {
            b.Short(2).Short(0x0808);
            for (const char* name : {"FI1", "FI2"}) {
                if (c.oldNames)
                    multivalue(b, name);
                else
                    b.String(name);
                if (c.ids)
                    b.Long(3);
            }
        }
        // A marker behind the list. If Load read too little or too much, this text would not come
        // back.
        b.String("after");
        IOTagList list;
        ReadBytes(b.str(), [&](Archive& ar) {
            list.Load(ar, c.version);
            EXPECT_EQ(ar.ReadStringObject(), "after") << c.version;
        });
        ASSERT_EQ(list.itemNames.size(), c.count) << c.version;
        if (c.count) {
            EXPECT_EQ(list.itemNames[1], "FI2");
            EXPECT_EQ(list.serverIds[0], c.ids ? 3 : -1);
            EXPECT_EQ(list.flags, 0x0808);
        }
    }
}

// Counts the writes and reads an item sees.
class CountingIo : public SimIO {
public:
    // Clears changed, as a successful write of the real items does.
    bool WriteOutputs() override { ++writes; changed = false; return true; }
    bool ReadInputs() override { ++reads; return true; }
    int writes = 0, reads = 0;
};

TEST(SimIoExchange, FlagsDecideWhatMoves) {
    struct Case { uint16_t flags; bool changed; int writes; int reads; };
    // Read from the table: no flags means reading only; 0x0800 writes when the value changed;
    // 0x1000 writes even when it did not; 0x2000 holds the write back although 0x0800 is set;
    // 0x0020 stops the reading.
    const Case cases[] = {
        {0x0000, true, 0, 1},  {0x0800, true, 1, 1},  {0x0800, false, 0, 1},
        {0x1000, false, 1, 1}, {0x2800, true, 0, 1},  {0x2800, false, 0, 1},
        {0x0020, true, 0, 0},
    };
    for (const Case& c : cases) {
        CountingIo io;
        io.tagList.flags = c.flags;
        io.changed = c.changed;
        // true asks for the writing half and false for the reading half, so each case runs both
        // once.
        io.Commit(true);
        io.Commit(false);
        EXPECT_EQ(io.writes, c.writes) << std::hex << c.flags;
        EXPECT_EQ(io.reads, c.reads) << std::hex << c.flags;
    }
    CountingIo once;
    EXPECT_TRUE(once.InitialPull());
    // The first pull happens once per item; a second call returns false and reads nothing.
    EXPECT_FALSE(once.InitialPull());
    EXPECT_EQ(once.reads, 1);
}

class IoObjects : public ObjectSystemTest {
protected:
    // A pump registered in the fixture's system, which owns it. The variable names are the ones
    // the tests use as tag names.
    SimObj* Owner() {
        auto* pump = static_cast<SimObj*>(system.Add(kTypeSimObj, true));
        pump->SetName("Pump");
        pump->dynamicVariables.AddLocalShort("Running");
        pump->dynamicVariables.AddLocalFloat("Flow");
        pump->dynamicVariables.AddString("Label");
        return pump;
    }
};

TEST_F(IoObjects, DigitalStateRangeAndDirection) {
    SimObj* pump = Owner();
    auto* run = static_cast<Digital*>(system.Add(kTypeDigital, true));
    run->tagName = "Running";
    ASSERT_TRUE(run->SetStateSet(FindStateSetByName("run_stop")));
    // 1 means the item may be attached and -1, as at the end of this test, that it may not.
    ASSERT_EQ(run->CanAttachTo(pump), 1);
    ASSERT_TRUE(pump->TryAttach(run));
    ASSERT_NE(run->variable, nullptr);
    // Cleared so that what follows shows the effect of SetState alone.
    run->changed = false;
    // State 2 lies outside this state set, so it is refused and the item stays unchanged.
    EXPECT_FALSE(run->SetState(2));
    EXPECT_FALSE(run->changed);
    EXPECT_TRUE(run->SetState(1));
    EXPECT_TRUE(run->changed);
    EXPECT_EQ(run->variable->GetShort(), 1);

    run->direction = 1;
    // Set against the item's state of 1, so the next Run has something to overwrite.
    run->variable->SetShort(0);
    run->Run(1.0f);
    EXPECT_EQ(run->variable->GetShort(), 1); // the object drives the variable
    EXPECT_EQ(run->state, 1);

    // A second programmable object cannot take an IO item that already has one.
    auto* other = static_cast<SimObj*>(system.Add(kTypeSimObj, true));
    EXPECT_EQ(run->CanAttachTo(other), -1);
}

TEST_F(IoObjects, AnalogFollowsItsVariable) {
    SimObj* pump = Owner();
    auto* flow = static_cast<Analog*>(system.Add(kTypeAnalog, true));
    flow->tagName = "Flow";
    ASSERT_TRUE(pump->TryAttach(flow));
    flow->variable->SetFloat(150.0f);
    flow->changed = false;
    // Run takes 150 over from the variable and marks the change. The second Run below finds the
    // same value and leaves the mark alone.
    flow->Run(1.0f);
    EXPECT_TRUE(flow->changed);
    EXPECT_EQ(flow->Clamp(0, 100), 100.0f);
    flow->changed = false;
    flow->Run(1.0f);
    EXPECT_FALSE(flow->changed);
    flow->value = -5;
    // Clamp only returns the limited number. The value itself stays -5, as the last check of this
    // test shows.
    EXPECT_EQ(flow->Clamp(0, 100), 0.0f);
    EXPECT_TRUE(flow->WriteOutputs()); // no connection: nothing refused
    EXPECT_FALSE(flow->changed);
    // The published "value" variable is the object's own field.
    EXPECT_EQ(flow->dynamicVariables.Find("value")->GetFloat(), -5.0f);
}

TEST_F(IoObjects, ExchangeWithUserDefinedServer) {
    Ptr<UDServer> server{new UDServer};
    ASSERT_TRUE(server->CreateItem({"FI101"}));
    ASSERT_TRUE(server->CreateItem({"FI102"}));
    ASSERT_TRUE(server->CreateItem({"TXT1"}));
    std::vector<Ptr<DCSIServer>> servers{Ptr<DCSIServer>(server.get())};
    const int32_t id = DcsServerId(server.get());

    SimObj* pump = Owner();
    auto* flow = static_cast<Analog*>(system.Add(kTypeAnalog, true));
    flow->tagName = "Flow";
    ASSERT_TRUE(pump->TryAttach(flow));
    flow->tagList.AddConnection("FI101", id);
    flow->tagList.AddConnection("FI102", id);
    flow->tagList.AddConnection("NOSUCHTAG", id);
    flow->tagList.AddConnection("FI101", id + 1000); // a server that is not there
    // One failed connection makes the result false, but the others are bound all the same: entry 0
    // works, while 2 and 3 stay empty.
    EXPECT_FALSE(flow->BindTags(&servers));
    EXPECT_TRUE(flow->tagList.GetItem(0));
    EXPECT_FALSE(flow->tagList.GetItem(2));
    EXPECT_FALSE(flow->tagList.GetItem(3));
    flow->tagList.RemoveConnection(3);

    flow->tagList.flags = kIoOutputNormal;
    // The value takes two steps: Run brings it from the variable into the item, and Commit(true)
    // sends it to the server.
    flow->variable->SetFloat(12.5f);
    flow->Run(1.0f);
    EXPECT_TRUE(flow->Commit(true));
    EXPECT_FALSE(flow->changed);
    float written = 0;
    // Looks at the second connection, since a write goes to all that are bound. The unknown tag is
    // still in the list and does not make Commit fail.
    ASSERT_TRUE(server->FindItem("FI102")->GetValue()->Get(written));
    EXPECT_EQ(written, 12.5f);

    // Reading takes the first connection only.
    CValueFloat first, second;
    first.Set(3.0f);
    second.Set(9.0f);
    server->FindItem("FI101")->SetValue(first);
    server->FindItem("FI102")->SetValue(second);
    EXPECT_TRUE(flow->Commit(false));
    // The first connection holds 3 and the second 9. The 3 is taken, and it is passed on to the
    // variable as well.
    EXPECT_EQ(flow->value, 3.0f);
    EXPECT_EQ(flow->variable->GetFloat(), 3.0f);

    auto* label = static_cast<Characters*>(system.Add(kTypeCharacters, true));
    label->tagName = "Label";
    ASSERT_TRUE(pump->TryAttach(label));
    label->tagList.AddConnection("TXT1", id);
    label->BindTags(&servers);
    server->FindItem("TXT1")->SetTextValue("stopped");
    label->ReadInputs();
    EXPECT_EQ(label->GetText(), "stopped");
    label->changed = false;
    label->ReadInputs(); // the same text again
    EXPECT_FALSE(label->changed);
}

TEST_F(IoObjects, SavedWhileBoundWritesTheVariableName) {
    SimObj* pump = Owner();
    auto* run = static_cast<Digital*>(system.Add(kTypeDigital, true));
    run->tagName = "Running";
    run->SetStateSet(FindStateSetByName("open_close"));
    run->tagList.AddConnection("XV1", 4);
    ASSERT_TRUE(pump->TryAttach(run));
    const std::string bytes = WriteBytes([&](Archive& ar) { run->Save(ar, nullptr); });
    Bytes head;
    // The tag list sits inside this head as count 1, flags 0, the name "XV1" and server id 4.
    head.String("Running").Short(0).Short(1).Short(0).String("XV1").Long(4).String("Digital");
    EXPECT_EQ(bytes.substr(0, head.str().size()), head.str());
    // The state set is stored by name at the very end, so the tail is compared without fixing the
    // bytes in between.
    EXPECT_EQ(bytes.substr(bytes.size() - Bytes().String("open_close").str().size()),
              Bytes().String("open_close").str());

    Digital back;
    ReadBytes(bytes, [&](Archive& ar) { back.Encountered(ar, nullptr, nullptr, 2.296f); });
    EXPECT_EQ(back.tagName, "Running");
    EXPECT_EQ(back.stateSet, FindStateSetByName("open_close"));
    EXPECT_EQ(back.tagList.itemNames, std::vector<std::string>{"XV1"});
    // A loaded item counts as changed.
    EXPECT_TRUE(back.changed);
}

TEST_F(IoObjects, EnsureIoItemsForVariables) {
    SimObj* pump = Owner();
    EXPECT_TRUE(pump->EnsureAnalogFor(&system, "Flow"));
    EXPECT_TRUE(pump->EnsureAnalogFor(&system, "Flow")); // already backed
    EXPECT_FALSE(pump->EnsureAnalogFor(&system, "Missing"));
    EXPECT_TRUE(pump->EnsureDigitalFor(&system, 4, "Running"));
    // Taken before the failing call, to show that a refused request leaves no half-made item in
    // the system.
    const size_t items = system.ItemCount();
    EXPECT_FALSE(pump->EnsureDigitalFor(&system, 99, "Label")); // no such state set
    EXPECT_EQ(system.ItemCount(), items);
    auto* digital = static_cast<Digital*>(pump->FindAttachedIoByTag("Running"));
    ASSERT_NE(digital, nullptr);
    EXPECT_EQ(digital->stateSet->name, "open_close");
    // One analog and one digital; the repeated request for "Flow" added none.
    EXPECT_EQ(pump->attachedItems.size(), 2u);
}

} // namespace
} // namespace tarvik
