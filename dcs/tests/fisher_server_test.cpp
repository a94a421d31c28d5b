/*
 * Exercises the server as the container of tags: adding and finding them, matching them with the
 * points of the database, and saving and loading them. Tests run against the fake chip of the
 * fixture, which starts out connected, and files go to a temporary folder. Structure files rebuild
 * the tags themselves, whereas values files only fill tags that exist, matched by DBI. Servers
 * created inside a test are shut down there, because tags and their variables hold references to
 * each other.
 */
#include <gtest/gtest.h>

#include "dcs/stl_repository.h"
#include "dcs/tests/fisher_fixture.h"
#include "dcs/tests/test_files.h"
#include "dcs/ud_server.h"

namespace tarvik {
namespace {

class FisherServerTest : public test::FisherFixture {
protected:
    test::TempFolder folder;
    std::string path = folder.File("fisher.dcs");
};

// A blank or empty name becomes "DBI_" plus the number. The two refusals differ: a DBI already in
// use throws, while a type without a class prints a message and returns null. Neither adds a tag,
// so the count stays at 3.
TEST_F(FisherServerTest, AddTagNamesUnnamedPoints)
{
    Ptr<DFCTag> tag = server->AddTag(12, 5, " ", "desc");
    ASSERT_TRUE(tag);
    EXPECT_STREQ(tag->GetName(), "DBI_12");
    EXPECT_STREQ(tag->GetAlias(), "desc");
    EXPECT_EQ(server->AddTag(13, 1, "", "")->GetName(), std::string("DBI_13"));
    EXPECT_STREQ(server->AddTag(14, 1, "LIC7", "")->GetName(), "LIC7");
    EXPECT_THROW(server->AddTag(12, 1, "X", ""), std::invalid_argument);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(server->AddTag(15, 3, "X", ""));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Unsupported CHIP type 3\n");
    EXPECT_EQ(server->GetCount(), 3);
    EXPECT_EQ(server->FindTagByDBI(13)->GetTagType(), 1);
    EXPECT_FALSE(server->FindTagByDBI(99));
    EXPECT_EQ(tag->GetOwnerServer(), server.get());
}

TEST_F(FisherServerTest, FindItemByTagAndVariable)
{
    server->AddTag(1, 5, "FIC1", "");
    EXPECT_STREQ(server->FindItem("FIC1.PV")->GetName(), "PV");
    // With nothing after the dot the tag itself is returned, but an unknown variable name gives
    // null and does not fall back to the tag.
    EXPECT_STREQ(server->FindItem("FIC1.")->GetName(), "FIC1");
    EXPECT_STREQ(server->FindItem("FIC1")->GetName(), "FIC1");
    EXPECT_FALSE(server->FindItem("FIC1.XYZ"));
    EXPECT_FALSE(server->FindItem("FIC2.PV"));
    EXPECT_STREQ(server->FindItemByPath("FIC1.sp")->GetName(), "SP");
}

TEST_F(FisherServerTest, ScanBringsTheTagsInLineWithTheDatabase)
{
    server->AddTag(1, 5, "GONE", "");   // point no longer exists
    server->AddTag(2, 1, "RETYPED", ""); // point now of type 4
    server->AddTag(3, 12, "SAME", "");
    // This reference keeps the old variable alive after its tag is replaced, so that its cleared
    // parent can be checked below.
    Ptr<DCSIItem> retypedVariable = server->FindItem("RETYPED.PV");
    // DBI 1 is left out and so answers type 0, meaning no point. Texts 23 and 24 supply the name
    // and the alias.
    chip->types = {{2, 4}, {3, 12}, {7, 14}};
    chip->texts[{3, 23}] = "RENAMED";
    chip->texts[{3, 24}] = "level";
    chip->texts[{7, 23}] = "NEW";

    ASSERT_TRUE(server->Initialize(false));
    // The four are DBI 1, 2, 3 and 7. Tag 2 was built anew for type 4 and has no text in the fake,
    // so it loses "RETYPED" and gets the default name.
    ASSERT_EQ(server->GetCount(), 4);
    EXPECT_EQ(server->FindTagByDBI(1)->GetTagType(), 5); // kept without a point
    EXPECT_EQ(server->FindTagByDBI(2)->GetTagType(), 4);
    EXPECT_STREQ(server->FindTagByDBI(2)->GetName(), "DBI_2");
    EXPECT_STREQ(server->FindTagByDBI(3)->GetName(), "RENAMED");
    EXPECT_STREQ(server->FindTagByDBI(3)->GetAlias(), "level");
    EXPECT_STREQ(server->FindTagByDBI(7)->GetName(), "NEW");
    EXPECT_FALSE(retypedVariable->GetParent()); // the dropped tag was shut down

    // Passing true also drops tags without a point, here DBI 1, which leaves three.
    ASSERT_TRUE(server->Initialize(true));
    EXPECT_FALSE(server->FindTagByDBI(1));
    EXPECT_EQ(server->GetCount(), 3);

    server->Disconnect();
    EXPECT_FALSE(server->IsConnected());
    EXPECT_FALSE(server->Initialize(true));
}

TEST_F(FisherServerTest, ConnectAndDiagnostics)
{
    // Gives up the access the fixture started, so that the Connect below really connects and
    // prints its banner.
    server->Disconnect();
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(server->Connect());
    // The fake's infoCode is 0 here, and the banner shows "undefined" and not the fake's "PLANT".
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "DFCServerBase Connected to CHIP.\nDBNAME: undefined\nCreated:undefined\n");
    EXPECT_TRUE(server->Connect()); // already connected: no second reference
    // The result does not mean success or failure: it is false when this call ends the connection
    // and true when there was none to end.
    EXPECT_FALSE(server->Disconnect()); // the last reference went
    EXPECT_FALSE(server->IsConnected());
    EXPECT_TRUE(server->Disconnect());

    chip->loadCode = 4;
    server->GetConnection().StartAccess();
    server->GetConnection().LoadPoint(3);
    const std::string line = "loadpoint(3) == 4\n";
    // The log may already hold earlier lines, so only a minimum length and the ending are checked.
    EXPECT_GE(server->GetDiagnosticLength(), static_cast<int>(line.size()));
    char buffer[1024];
    const int n = server->GetDiagnosticText(buffer, sizeof buffer);
    EXPECT_EQ(n, server->GetDiagnosticLength());
    EXPECT_TRUE(std::string(buffer).ends_with(line));
    // The size includes the terminator and the result does not count it: one byte leaves room for
    // an empty string and gives 0.
    EXPECT_EQ(server->GetDiagnosticText(buffer, 1), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(server->ClearDiagnostics(0));
    EXPECT_EQ(server->GetDiagnosticLength(), 0);
}

TEST_F(FisherServerTest, ContainerKeepsTagsOnly)
{
    Ptr<DFCTag> a = server->AddTag(1, 1, "A", "");
    // CreateTag only builds the tag. The server still holds one tag, which is why inserting at 2
    // is refused.
    Ptr<DFCTag> b = server->CreateTag(2);
    Ptr<DCSIItem> pv = b->FindItem("PV");
    EXPECT_FALSE(server->Add(pv.get()));
    EXPECT_FALSE(server->Insert(2, b.get()));
    EXPECT_FALSE(server->Insert(-1, b.get()));
    EXPECT_TRUE(server->Insert(0, b.get())); // replaces A, which is shut down
    EXPECT_EQ(server->GetItem(0), b.get());
    EXPECT_EQ(a->GetCount(), 0);
    // An index equal to the count appends; one further on, or a negative one, is refused.
    EXPECT_TRUE(server->Insert(1, a.get()));
    EXPECT_TRUE(server->Remove(a.get()));
    EXPECT_FALSE(server->Remove(a.get()));
    EXPECT_EQ(server->GetItem(1), nullptr);
}

TEST_F(FisherServerTest, StructureRoundTripAndTuningFlags)
{
    server->AddTag(10, 5, "FIC10", "flow");
    server->AddTag(11, 14, "HS11", "");
    server->FindItem("FIC10.Gain")->ApplyBits(0x0008, 0);
    server->FindItem("FIC10.SP")->SetValue(CValueFloat(12));
    ASSERT_TRUE(server->SaveStructureFile(path.c_str()));
    // The twelve bytes are the version, the marker 101 and the number of tags, four bytes each.
    EXPECT_EQ(test::ReadAll(path).substr(0, 12), test::F32(1.52f) + test::I32(101) + test::I32(2));

    Ptr<DFCServerBase> other(new DFCServerBase);
    ASSERT_TRUE(other->LoadStructureFile(path.c_str()));
    ASSERT_EQ(other->GetCount(), 2);
    EXPECT_STREQ(other->GetItem(0)->GetName(), "FIC10");
    // Bit 3 (0x0008) was saved but comes back as bit 7 (0x0080), joined by the write mark 0x0200
    // that loaded variables get.
    EXPECT_EQ(other->FindTagByDBI(11)->GetTagType(), 14);
    // A tuning constant read every cycle is read periodically after a load.
    EXPECT_EQ(other->FindItem("FIC10.Gain")->GetBits(), 0x0080 | 0x0200);
    float sp = 0;
    other->FindItem("FIC10.SP")->GetValue()->Get(sp);
    EXPECT_EQ(sp, 12.0f);

    // Files of version 1.5 have no marker.
    test::WriteAll(path, test::F32(1.5f) + test::I32(1) + test::I16(10) + test::U32(0) + test::U16(4) +
                             test::Str("T10") + test::Str("") + test::I32(0) + test::I32(0));
    ASSERT_TRUE(other->LoadStructureFile(path.c_str()));
    EXPECT_STREQ(other->GetItem(0)->GetName(), "T10");
    other->Shutdown();
}

TEST_F(FisherServerTest, DamagedStructureLeavesTheTagsAsTheyWere)
{
    server->AddTag(10, 5, "FIC10", "");
    ASSERT_TRUE(server->SaveStructureFile(path.c_str()));
    const std::string good = test::ReadAll(path);
    std::vector<std::string> damaged = {
        test::F32(1.52f) + test::I32(100) + test::I32(0),                    // wrong marker
        test::F32(1.52f) + test::I32(101) + test::I32(1) + test::I16(3),     // type without a class
        test::F32(1.52f) + test::I32(101) + test::I32(-5),
    };
    // Cutting every 7 bytes ends the file inside different fields, beginning with an empty file;
    // the complete file is not among them.
    for (std::size_t cut = 0; cut < good.size(); cut += 7)
        damaged.push_back(good.substr(0, cut));
    // Added after the save, so KEEP is in none of the files and would be missing if a failed load
    // had already replaced the list.
    server->AddTag(20, 1, "KEEP", "");
    ::testing::internal::CaptureStderr();
    for (const std::string& bytes : damaged) {
        test::WriteAll(path, bytes);
        EXPECT_FALSE(server->LoadStructureFile(path.c_str())) << bytes.size();
        ASSERT_EQ(server->GetCount(), 2);
        EXPECT_STREQ(server->GetItem(1)->GetName(), "KEEP");
    }
    ::testing::internal::GetCapturedStderr();
}

TEST_F(FisherServerTest, ValuesRoundTripByDBI)
{
    server->AddTag(10, 5, "FIC10", "");
    server->AddTag(11, 9, "HS11", "");
    server->FindItem("FIC10.OP")->GetValue()->Set(33.0f);
    server->FindItem("HS11.Digital3")->GetValue()->Set(1);
    ASSERT_TRUE(server->SaveValuesFile(path.c_str()));

    // Overwrites both values so that only the load can bring back 33 and 1.
    server->FindItem("FIC10.OP")->GetValue()->Set(0.0f);
    server->FindItem("HS11.Digital3")->GetValue()->Set(0);
    ASSERT_TRUE(server->LoadValuesFile(path.c_str()));
    float op = 0;
    int digital = 0;
    server->FindItem("FIC10.OP")->GetValue()->Get(op);
    server->FindItem("HS11.Digital3")->GetValue()->Get(digital);
    EXPECT_EQ(op, 33.0f);
    EXPECT_EQ(digital, 1);

    // Values of a point the server does not have are read past.
    Ptr<DFCServerBase> other(new DFCServerBase);
    other->AddTag(11, 9, "HS11", "");
    // The entries of DBI 10 must be consumed although no tag takes them, or the reader would not
    // stand at the start of DBI 11.
    EXPECT_TRUE(other->LoadValuesFile(path.c_str()));
    other->FindItem("HS11.Digital3")->GetValue()->Get(digital);
    EXPECT_EQ(digital, 1);
    const std::string bytes = test::ReadAll(path);
    test::WriteAll(path, bytes.substr(0, bytes.size() - 3));
    EXPECT_FALSE(other->LoadValuesFile(path.c_str()));
    other->Shutdown();
}

TEST_F(FisherServerTest, TheDummyServerExchangesNothingServerWide)
{
    server->AddTag(1, 12, "T", "");
    server->FindItem("T.PV")->SetValue(CValueFloat(5));
    EXPECT_TRUE(server->WriteValues());
    EXPECT_TRUE(server->ReadValues());
    EXPECT_TRUE(server->RunCycle());
    // The fake adds a record on any load or save, so a count of 0 shows that none of the three
    // calls reached the point. The write mark on PV also stays, as nothing was sent.
    EXPECT_EQ(chip->records.count(1), 0u);
    EXPECT_TRUE(server->FindItem("T.PV")->TestBit(9, true));
    EXPECT_EQ(server->GetServerType(), kFisherDummy);
    EXPECT_EQ(server->GetLiveServerType(), kFisherLive);
    EXPECT_TRUE(server->ApplyBitsToChildren(0x2, 3));
    EXPECT_TRUE(server->FindItem("T.PV")->TestBit(1, true));
    // The current server must be a Fisher server; a plain UDServer is refused by an exception.
    EXPECT_THROW(DFCServerBase::SetCurrentServer(Ptr<UDServer>(new UDServer).get()), std::invalid_argument);
}

} // namespace
} // namespace tarvik
