// Tags of the "User Defined" IO system created, connected, written and read
// from a running procedure.
#include "builtins_test_support.h"

#include <cmath>

#include "dcs/cvalue.h"
#include "dcs/interfaces.h"
#include "simulation/objects/simio.h"

namespace tarvik {
namespace {

using testing::BuiltInsTest;

// These tests share one fixture that registers a server for "User Defined" holding the tag LI101,
// so each test starts from one known system and tag. A test puts built-in calls into a procedure
// of the item Probe, runs it once, and compares each statement's return code. It then looks at the
// server or the item directly, so a call that returns the right code without doing its work still
// fails.
class IOBuiltIns : public BuiltInsTest {
protected:
    void SetUp() override
    {
        BuiltInsTest::SetUp();
        Ptr<DCSIServerFactory> factory = GetDCSIServerFactory();
        ASSERT_TRUE(factory);
        server = factory->CreateServer(factory->GetConnectionName(kUserDefined));
        ASSERT_TRUE(server);
        ASSERT_TRUE(server->CreateItem({"LI101"}));
        executive().AddIOSystem(server);
    }
    void TearDown() override
    {
        // The removal needs the raw pointer, so it comes before the fixture drops its own
        // reference.
        executive().RemoveIOSystem(server.get());
        server = Ptr<DCSIServer>();
        BuiltInsTest::TearDown();
    }
    float TagValue(const char* name)
    {
        // NaN compares unequal to everything, so a missing tag or one without a value cannot pass
        // an equality check by accident.
        float v = NAN;
        Ptr<DCSIItem> tag = server->FindItem(name);
        if (tag && tag->GetValue())
            tag->GetValue()->Get(v);
        return v;
    }
    Ptr<DCSIServer> server;
};

TEST_F(IOBuiltIns, CreateTagResults)
{
    SimObj* probe = Make("Probe");
    probe->dynamicVariables.AddQueueString("none");
    // The first call makes the tag and the second finds it taken, giving 0 and then 3.
    Program(probe, {"_CreateTag(\"TI102\", \"User Defined\", none)", "_CreateTag(\"TI102\", \"User Defined\", none)",
                    "_CreateTag(\"X\", \"user defined\", none)", "_CreateTag(\"X\", \"Fisher\", none)"});
    RunOnce();
    EXPECT_EQ(R(probe, 0), 0.0f);
    EXPECT_EQ(R(probe, 1), 3.0f);
    EXPECT_EQ(R(probe, 2), 1.0f); // no system of that exact name is loaded
    EXPECT_EQ(R(probe, 3), 1.0f);
    EXPECT_TRUE(server->FindItem("TI102"));
}

TEST_F(IOBuiltIns, WriteAndReadTagValues)
{
    SimObj* probe = Make("Probe");
    Program(probe,
            {"_WriteNumberToIOSystem(\"LI101\", \"User Defined\", 2.5)",
             "_WriteNumberToIOSystem(\"LI101\", \"Elsewhere\", 1)", "_WriteNumberToIOSystem(\"NONE\", \"User Defined\", 1)",
             "_ReadValueFromIOSystem(\"LI101\", \"User Defined\")", "_ReadValueFromIOSystem(\"LI101\", \"Elsewhere\")"},
            {"_ReadValueFromIOSystem(\"LI101\", \"Elsewhere\")"});
    RunOnce();
    // Writing gives 0 on success, -1 for an unknown system and -2 for an unknown tag in a known
    // system.
    EXPECT_EQ(R(probe, 0), 0.0f);
    EXPECT_EQ(R(probe, 1), -1.0f);
    EXPECT_EQ(R(probe, 2), -2.0f);
    EXPECT_EQ(R(probe, 3), 2.5f);
    // An unknown system reads as positive infinity in a numeric statement and as an empty string
    // in a string statement.
    EXPECT_TRUE(std::isinf(R(probe, 4)) && R(probe, 4) > 0);
    EXPECT_EQ(S(probe, 0), "");
    EXPECT_EQ(TagValue("LI101"), 2.5f);
}

TEST_F(IOBuiltIns, ConnectTagByAttribute)
{
    SimObj* tank = Make("Tank");
    tank->dynamicVariables.AddLocalFloat("Level", nullptr, 1);
    // Odd differs from Level only in its name and last argument, 5 against 1, yet connecting it is
    // refused with code 5.
    tank->dynamicVariables.AddLocalFloat("Odd", nullptr, 5);
    SimObj* probe = Make("Probe");
    Program(probe, {"_ConnectTag(\"LI101\", \"User Defined\", \"Tank\", \"Level\")",
                    "_ConnectTag(\"LI101\", \"User Defined\", \"Tank\", \"Level\")",
                    "_ConnectTag(\"LI101\", \"User Defined\", \"Tank\", \"Odd\")",
                    "_ConnectTag(\"LI101\", \"User Defined\", \"Tank\", \"Missing\")",
                    "_ConnectTag(\"NONE\", \"User Defined\", \"Tank\", \"Level\")",
                    "_ConnectTag(\"LI101\", \"Elsewhere\", \"Tank\", \"Level\")"});
    RunOnce();
    EXPECT_EQ(R(probe, 0), 0.0f);
    // Repeating a connection that already exists is reported as 6 and not accepted silently.
    EXPECT_EQ(R(probe, 1), 6.0f);
    EXPECT_EQ(R(probe, 2), 5.0f);
    EXPECT_EQ(R(probe, 3), 4.0f);
    EXPECT_EQ(R(probe, 4), 3.0f);
    EXPECT_EQ(R(probe, 5), 1.0f);
    SimIO* io = tank->FindAttachedIoByTag("Level");
    ASSERT_NE(io, nullptr);
    EXPECT_TRUE(io->IsKindOf(kTypeAnalog));
    EXPECT_EQ(io->tagList.flags, 0x0800);
    // The tag can carry other bits, so the one set by connecting is masked out before comparing.
    EXPECT_EQ(server->FindItem("LI101")->GetBits() & 0x0800, 0x0800);
    EXPECT_EQ(tank->FindAttachedIoByTag("Odd"), nullptr);
}

} // namespace
} // namespace tarvik
