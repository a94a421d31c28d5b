/*
 * Exercises the Honeywell dummy server as a list of tags: creating them by name, converting values
 * to and from text, and saving and restoring them through an STLRepository. Each test starts with
 * its own empty server and looks tags up again by name. Structure is serialized first and values
 * after it in the same file, so a reader has to call the two methods in that order. The last two
 * tests also feed in damaged files and check that the tags already in the list survive.
 */
#include <gtest/gtest.h>

#include "dcs/honeywell.h"
#include "dcs/stl_repository.h"
#include "dcs/tests/test_files.h"

namespace tarvik {
namespace {

class HoneywellTest : public ::testing::Test {
protected:
    // Gives null both when the name is unknown and when the item is not a HoneywellTag. The
    // pointer is borrowed: the temporary from FindItem is gone after this statement, so the tag
    // stays valid only while the server or another holder keeps it.
    HoneywellTag* Tag(const char* name) { return dynamic_cast<HoneywellTag*>(server->FindItem(name).get()); }
    Ptr<HoneywellServerDefault> server{new HoneywellServerDefault};
};

TEST_F(HoneywellTest, CreateItemFollowsPointNames)
{
    // The ending of the name picks the flags, and the ending is matched in two ways. "FIC3.mode"
    // in lower case gets the same 0x008 as "FIC2.MODE", but no status tag is made beside it.
    struct Case {
        const char* name;
        int flags;
        const char* status; // the status tag made beside it, if any
    } cases[] = {
        {"FIC1.PV", 0x800, nullptr},        {"FIC2.MODE", 0x008, "FIC2.PTEXECST"},
        {"FIC3.mode", 0x008, nullptr},      {"FIC4.OP", 0x008, "FIC4.PTEXECST"},
        {"FIC5.CV", 0x800, "FIC5.PTEXECST"}, {"FIC6.PTEXECST", 0x808, nullptr},
        {"PLAIN", 0x808, nullptr},
    };
    for (const Case& c : cases) {
        // Taken afresh in each round because tags from earlier rows stay in the list. "FIC2.MODE"
        // raises the count by 2, itself and "FIC2.PTEXECST"; "FIC1.PV" raises it by 1.
        const int before = server->GetCount();
        ASSERT_TRUE(server->CreateItem({c.name})) << c.name;
        HoneywellTag* tag = Tag(c.name);
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->GetBits(), c.flags) << c.name;
        EXPECT_EQ(server->GetCount(), before + (c.status ? 2 : 1)) << c.name;
        if (c.status) {
            HoneywellTag* status = Tag(c.status);
            ASSERT_NE(status, nullptr);
            EXPECT_EQ(status->GetBits(), 0x808);
            EXPECT_TRUE(status->IsStatusTag());
        }
    }
    EXPECT_TRUE(Tag("FIC6.PTEXECST")->IsStatusTag());
    EXPECT_FALSE(Tag("PLAIN")->IsStatusTag());

    // An existing ".OP" tag whose status tag is gone gets only that back.
    server->Remove(Tag("FIC4.PTEXECST"));
    const int before = server->GetCount();
    EXPECT_TRUE(server->CreateItem({"FIC4.OP"}));
    EXPECT_EQ(server->GetCount(), before + 1);
    EXPECT_NE(Tag("FIC4.PTEXECST"), nullptr);

    // The list has to hold exactly one name here: none and two are both refused.
    EXPECT_FALSE(server->CreateItem({}));
    EXPECT_FALSE(server->CreateItem({"A", "B"}));
}

TEST_F(HoneywellTest, ValuesAndModeTexts)
{
    server->CreateItem({"FIC1.PV"});
    server->CreateItem({"FIC1.MODE"});
    HoneywellTag* pv = Tag("FIC1.PV");
    // Wipes the flags given at creation, so a set bit 9 further down can only come from SetValue.
    pv->ApplyBits(0, 0);
    EXPECT_TRUE(pv->SetValue(CValueFloat(0)));
    // Storing 0 in the new tag succeeds but leaves bit 9 clear, while 12 sets it. TestBit compares
    // the bit with its second argument, so false here means the bit is clear.
    EXPECT_FALSE(pv->TestBit(9, true));
    EXPECT_TRUE(pv->SetValue(CValueFloat(12)));
    EXPECT_TRUE(pv->TestBit(9, true));
    EXPECT_EQ(pv->GetTextValue(), "???"); // not a mode tag

    HoneywellTag* mode = Tag("FIC1.MODE");
    ASSERT_TRUE(mode->IsModeTag());
    const std::pair<int, const char*> byValue[] = {{0, "MAN"}, {1, "AUTO"}, {2, "CAS"}, {7, "???"}};
    for (auto [value, text] : byValue) {
        mode->SetValue(CValueLong(value));
        EXPECT_EQ(mode->GetTextValue(), text);
    }
    // The way back is not a mirror image: "MANUAL" is accepted for 0 although 0 reads as "MAN",
    // and the unknown text "OFF" stores -1.
    const std::pair<const char*, float> byText[] = {{"MANUAL", 0}, {"AUTO", 1}, {"CAS", 2}, {"OFF", -1}};
    for (auto [text, value] : byText) {
        mode->SetTextValue(text);
        EXPECT_TRUE(mode->GetValue()->IsEqual(CValueFloat(value))) << text;
    }
}

TEST_F(HoneywellTest, StructureAndValuesRoundTrip)
{
    test::TempFolder folder;
    const std::string path = folder.File("h.dcs");
    server->CreateItem({"A.OP"});
    Tag("A.OP")->SetValue(CValueFloat(3.5f));
    Tag("A.OP")->SetTextValue("x");
    {
        // The inner scope matters: the destructor of `out` puts the finished file in place, and
        // only then can `in` open it.
        STLRepository out;
        ASSERT_TRUE(out.Open(path, IRepository::kWriteNew, 0));
        EXPECT_EQ(server->Serialize(&out), 1);
        EXPECT_TRUE(server->SerializeValues(&out));
    }
    Ptr<HoneywellServerDefault> other(new HoneywellServerDefault);
    STLRepository in;
    ASSERT_TRUE(in.Open(path, IRepository::kRead, 0));
    EXPECT_EQ(other->Serialize(&in), 1);
    // One CreateItem call made two tags, "A.OP" and its status tag "A.PTEXECST".
    ASSERT_EQ(other->GetCount(), 2);
    // This comparison runs before SerializeValues, so the structure section alone has to bring
    // back the value 3.5 and the text "x".
    for (int i = 0; i < 2; ++i) {
        auto* a = dynamic_cast<HoneywellTag*>(server->GetItem(i));
        auto* b = dynamic_cast<HoneywellTag*>(other->GetItem(i));
        EXPECT_STREQ(a->GetName(), b->GetName());
        EXPECT_EQ(a->GetBits(), b->GetBits());
        EXPECT_EQ(a->GetTextValue(), b->GetTextValue());
        EXPECT_EQ(a->IsStatusTag(), b->IsStatusTag());
        EXPECT_TRUE(a->GetValue()->IsEqual(*b->GetValue()));
    }
    EXPECT_TRUE(other->SerializeValues(&in));
    EXPECT_FALSE(in.Failed());

    // A wrong marker leaves the list as it was.
    test::WriteAll(path, test::F32(1.52f) + test::I32(400) + test::I32(0));
    ASSERT_TRUE(in.Open(path, IRepository::kRead, 0));
    EXPECT_EQ(other->Serialize(&in), 0);
    EXPECT_EQ(other->GetCount(), 2);
    // Its own file operations touch nothing.
    EXPECT_FALSE(server->SaveStructureFile(path.c_str()));
    EXPECT_FALSE(server->LoadValuesFile(path.c_str()));
    EXPECT_EQ(server->GetServerType(), kHoneywellDummy);
    EXPECT_EQ(server->GetLiveServerType(), kHoneywellLive);
    EXPECT_FALSE(server->Connect());
}

TEST_F(HoneywellTest, AStructureCutShortLeavesTheTagsAsTheyWere)
{
    test::TempFolder folder;
    const std::string path = folder.File("h.dcs");
    server->CreateItem({"A.OP"});
    server->CreateItem({"B.PV"});
    {
        STLRepository out;
        ASSERT_TRUE(out.Open(path, IRepository::kWriteNew, 0));
        ASSERT_EQ(server->Serialize(&out), 1);
    }
    const std::string good = test::ReadAll(path);
    Ptr<HoneywellServerDefault> other(new HoneywellServerDefault);
    other->CreateItem({"KEEP.OP"});
    const int kept = other->GetCount();
    // Tries each proper prefix, from the empty file to one byte short. A reader that added tags to
    // the list as it went would fail at a cut behind the first complete tag. `other` is reused
    // throughout, so a tag left over from one cut would also show in the next.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        test::WriteAll(path, good.substr(0, cut));
        STLRepository in;
        ASSERT_TRUE(in.Open(path, IRepository::kRead, 0));
        EXPECT_EQ(other->Serialize(&in), 0) << cut;
        ASSERT_EQ(other->GetCount(), kept) << cut;
        EXPECT_NE(other->FindItem("KEEP.OP").get(), nullptr) << cut;
    }
    test::WriteAll(path, good);
    STLRepository in;
    ASSERT_TRUE(in.Open(path, IRepository::kRead, 0));
    // "A.OP" brings a status tag and "B.PV" does not, so the file holds 3 tags. With the 2 kept
    // from "KEEP.OP" the list ends at 5.
    EXPECT_EQ(other->Serialize(&in), 1);
    // A whole section appends its tags to those already there.
    EXPECT_EQ(other->GetCount(), kept + server->GetCount());
    EXPECT_NE(other->FindItem("KEEP.OP").get(), nullptr);
}

} // namespace
} // namespace tarvik
