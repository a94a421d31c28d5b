/*
 * Checks the server factory: its table of type codes, its life as a single shared object, the list
 * of servers it keeps, and the structure and value files it writes and reads. The factory outlives
 * each test, so the fixture fetches it anew and shuts it down at the end. File tests work in a
 * temporary folder and compare raw bytes, which ties them to the stored order and size of the
 * sections.
 */
#include <gtest/gtest.h>

#include "dcs/factory.h"
#include "dcs/tests/test_files.h"
#include "dcs/ud_server.h"

namespace tarvik {
namespace {

class FactoryTest : public ::testing::Test {
protected:
    // Servers left in the shared factory would otherwise appear in the next test, where indexes
    // are expected to start at 0.
    void TearDown() override { factory->Shutdown(); }

    Ptr<DCSIServerFactory> factory = GetDCSIServerFactory();
    test::TempFolder folder;
    std::string path = folder.File("sim.dcs");
};

TEST_F(FactoryTest, TypeCodeTable)
{
    // Both codes of a family give the same dummy and live pair: 5 and 6 each answer 6 and 5. User
    // Defined is its own counterpart, and codes without a connection, such as 3 and -9, fall back
    // to default with -1.
    struct Case {
        int code;
        const char* connection;
        const char* family;
        int dummy, live, availability;
    } cases[] = {
        {1, "Fisher - dummy connection", "Fisher", 1, 2, 0},
        {2, "Fisher - live connection", "Fisher", 1, 2, 0},
        {3, "default", "default", -1, -1, 0},
        {4, "User Defined", "User Defined", 4, 4, 1},
        {5, "Honeywell - live connection", "Honeywell", 6, 5, 0},
        {6, "Honeywell - dummy connection", "Honeywell", 6, 5, 0},
        {-9, "default", "default", -1, -1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(factory->GetConnectionName(c.code), c.connection);
        EXPECT_STREQ(factory->GetFamilyName(c.code), c.family);
        EXPECT_EQ(factory->GetDummyType(c.code), c.dummy);
        EXPECT_EQ(factory->GetLiveType(c.code), c.live);
        EXPECT_EQ(factory->GetLiveAvailability(c.code), c.availability);
    }
    // One live code per family, in the order in which the file sections are expected below:
    // Fisher, Honeywell, User Defined.
    EXPECT_EQ(factory->GetServerTypes(), (std::vector<int>{2, 5, 4}));
}

TEST_F(FactoryTest, OneFactoryThatOutlivesItsHolders)
{
    DCSIServerFactory* raw = factory.get();
    const uint32_t base = raw->GetRefCount();
    {
        Ptr<DCSIServerFactory> second = GetDCSIServerFactory();
        EXPECT_EQ(second.get(), raw);
        // Asking again adds one reference to the same object, and the end of the block gives it
        // back.
        EXPECT_EQ(raw->GetRefCount(), base + 1);
    }
    factory.reset();
    EXPECT_EQ(raw->GetRefCount(), 2u); // the singleton's and the one never given back
    EXPECT_EQ(Morvane::ConstructedCount(), 1);
    // Needed by TearDown, which calls through this pointer.
    factory = GetDCSIServerFactory();
}

TEST_F(FactoryTest, CreatesOneServerPerClass)
{
    Ptr<DCSIServer> ud = factory->CreateServer("User Defined");
    ASSERT_TRUE(ud);
    // A second request for the class returns the server already listed.
    EXPECT_EQ(factory->CreateServer("User Defined"), ud);
    Ptr<DCSIServer> fisher = factory->CreateServer("Fisher - dummy connection");
    Ptr<DCSIServer> honeywell = factory->CreateServer("Honeywell - dummy connection");
    ASSERT_TRUE(fisher && honeywell);
    EXPECT_FALSE(factory->CreateServer("Fisher - live connection"));
    EXPECT_FALSE(factory->CreateServer("Honeywell - live connection"));
    EXPECT_FALSE(factory->CreateServer("default"));
    EXPECT_FALSE(factory->CreateServer(nullptr));

    // Indexes follow the order of creation; anything outside 0 to 2 gives an empty pointer or a
    // null name.
    EXPECT_EQ(factory->GetServer(0), ud);
    EXPECT_STREQ(factory->GetServerName(1), "Fisher CHIP Server");
    EXPECT_STREQ(factory->GetServerName(2), "Honeywell Server");
    EXPECT_FALSE(factory->GetServer(3));
    EXPECT_FALSE(factory->GetServer(-1));
    EXPECT_EQ(factory->GetServerName(3), nullptr);
    EXPECT_EQ(factory->GetServerName(-1), nullptr);

    EXPECT_FALSE(factory->AddServer(ud)); // same name
    EXPECT_FALSE(factory->AddServer({}));
    // Gives the server something to lose, so that the count of 0 below proves the shutdown.
    ud->CreateItem({"T1"});
    EXPECT_TRUE(factory->RemoveServer(ud));
    EXPECT_FALSE(factory->RemoveServer(ud));
    EXPECT_EQ(ud->GetCount(), 0); // shut down on removal
    // The list closes up after a removal: fisher moves from index 1 to 0.
    EXPECT_EQ(factory->GetServer(0), fisher);
}

TEST_F(FactoryTest, SectionsFollowTheLiveTypeOrder)
{
    // Listed in an order other than the file's, so a save that simply followed the list would fail
    // the checks below.
    std::vector<Ptr<DCSIServer>> servers = {factory->CreateServer("Honeywell - dummy connection"),
                                            factory->CreateServer("User Defined"),
                                            factory->CreateServer("Fisher - dummy connection")};
    ASSERT_TRUE(factory->SaveStructure(path, &servers));
    const std::string bytes = test::ReadAll(path);
    // Three empty sections of 12 bytes: version, magic, count.
    ASSERT_EQ(bytes.size(), 36u);
    // Each section starts with a 4-byte float and a 4-byte int32, and the last 4 bytes are the
    // count. The sections therefore begin at 0, 12 and 24.
    EXPECT_EQ(bytes.substr(0, 8), test::F32(1.52f) + test::I32(101));
    EXPECT_EQ(bytes.substr(12, 8), test::F32(1.06f) + test::I32(301));
    EXPECT_EQ(bytes.substr(24, 8), test::F32(1.52f) + test::I32(401));
    EXPECT_TRUE(factory->LoadStructure(path, &servers, 0));
    EXPECT_TRUE(factory->SaveValues(path, &servers));
    EXPECT_TRUE(factory->LoadValues(path, &servers));

    // A structure file appended to other data is read from its offset.
    test::WriteAll(path, "PREFIX" + bytes);
    // PREFIX is 6 bytes long, so offset 6 lands on the first version. From offset 0 the letters
    // themselves would be read as version and magic.
    EXPECT_TRUE(factory->LoadStructure(path, &servers, 6));
    EXPECT_FALSE(factory->LoadStructure(path, &servers, 0));
}

TEST_F(FactoryTest, FileOperationsReportFailure)
{
    std::vector<Ptr<DCSIServer>> none;
    const std::string values = folder.File("values.dat");
    // An empty list counts as success, while a null list is a failure.
    EXPECT_TRUE(factory->SaveValues(values, &none));
    EXPECT_EQ(folder.EntryCount(), 0u); // no file for an empty list
    EXPECT_FALSE(factory->SaveValues(values, nullptr));
    EXPECT_FALSE(factory->LoadStructure(path, nullptr, 0));

    std::vector<Ptr<DCSIServer>> servers = {factory->CreateServer("User Defined")};
    EXPECT_FALSE(factory->LoadStructure(folder.File("absent.dcs"), &servers, 0));
    // The parent folder does not exist, so the file cannot be created.
    EXPECT_FALSE(factory->SaveStructure(folder.File("no/such/folder.dcs"), &servers));

    // A truncated file is refused and the listed server keeps its tags.
    servers[0]->CreateItem({"KEEP"});
    ASSERT_TRUE(factory->SaveStructure(path, &servers));
    const std::string bytes = test::ReadAll(path);
    // Added after the save, so the server holds two tags and the file one. A load that took effect
    // would change the count.
    servers[0]->CreateItem({"ALSO"});
    // Only the last byte is missing, so the start of the file still reads correctly and the
    // failure comes late, when a careless load would already have replaced tags.
    test::WriteAll(path, bytes.substr(0, bytes.size() - 1));
    EXPECT_FALSE(factory->LoadStructure(path, &servers, 0));
    EXPECT_EQ(servers[0]->GetCount(), 2);
    EXPECT_EQ(factory->GetServer(0), servers[0]);
}

} // namespace
} // namespace tarvik
