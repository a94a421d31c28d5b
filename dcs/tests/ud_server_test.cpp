/*
 * Pins down how the user-defined server creates, finds, saves, loads and releases its tags. The
 * fixture gives each test its own folder, file path and server, and the tests reach tags by their
 * position in that server. The file tests compare exact bytes or build sections by hand from F32,
 * I32, U32, F64 and Str pieces, so a changed field order or width shows up as a failure. Two tests
 * load a saved file into a second server, which shows that the file alone carries the tags.
 */
#include <gtest/gtest.h>

#include "dcs/stl_repository.h"
#include "dcs/tests/test_files.h"
#include "dcs/ud_server.h"

namespace tarvik {
namespace {

using test::F32;
using test::F64;
using test::I32;
using test::Str;
using test::U32;

class UDServerTest : public ::testing::Test {
protected:
    // A failed ASSERT_TRUE returns from this helper only; the calling test goes on with the tags
    // created so far.
    void Create(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            ASSERT_TRUE(server->CreateItem({name}));
    }
    // The pointer is borrowed from the server's list, and the index counts list positions, so
    // removing an earlier tag shifts what a number means.
    DCSIItem* Tag(int i) { return server->GetItem(i); }

    test::TempFolder folder;
    // The initializer calls folder, so folder must stay declared above path.
    std::string path = folder.File("io.dcs");
    Ptr<UDServer> server{new UDServer};
};

TEST_F(UDServerTest, CreateItemDefinesTagsByName)
{
    // CreateItem takes exactly one argument, the name; none or two are refused before anything is
    // created.
    EXPECT_FALSE(server->CreateItem({}));
    EXPECT_FALSE(server->CreateItem({"A", "B"}));
    // The second call finds the existing tag and still answers true, so both asserts in Create
    // pass while the count stays 1.
    Create({"FIC101", "FIC101"});
    EXPECT_EQ(server->GetCount(), 1);
    DCSIItem* tag = Tag(0);
    EXPECT_STREQ(tag->GetName(), "FIC101");
    EXPECT_EQ(tag->GetBits(), 0x808);
    EXPECT_EQ(tag->GetTextValue(), "???");
    EXPECT_TRUE(tag->GetValue()->IsEqual(CValueFloat(0)));
    EXPECT_EQ(tag->GetOwnerServer(), UDServer::Current());
    EXPECT_EQ(server->FindItem("FIC101").get(), tag);
    // Only the whole name matches; a prefix finds nothing.
    EXPECT_FALSE(server->FindItem("FIC10"));
    EXPECT_EQ(server->GetItem(1), nullptr);
    EXPECT_EQ(server->GetItem(-1), nullptr);
    // The list held the last counted reference, so `tag` must not be used from here on.
    EXPECT_TRUE(server->DeleteItem("FIC101"));
    EXPECT_FALSE(server->DeleteItem("FIC101"));
    EXPECT_EQ(server->GetServerType(), kUserDefined);
    EXPECT_STREQ(server->GetName(), "User Defined");
    EXPECT_FALSE(server->SetName("other"));
}

TEST_F(UDServerTest, SetValueMarksAStoredValue)
{
    Create({"T"});
    DCSIItem* tag = Tag(0);
    // Clears the flags that CreateItem set, so the later bit test starts from a known state.
    tag->ApplyBits(0, 0);
    EXPECT_TRUE(tag->SetValue(CValueFloat(0)));
    EXPECT_FALSE(tag->TestBit(9, true)); // equal: nothing changes
    // A value of another kind is converted: the long 7 is stored as the float 7.
    EXPECT_TRUE(tag->SetValue(CValueLong(7)));
    EXPECT_TRUE(tag->TestBit(9, true));
    EXPECT_TRUE(tag->GetValue()->IsEqual(CValueFloat(7)));
    EXPECT_TRUE(tag->SetTextValue("RUN"));
    EXPECT_EQ(tag->GetTextValue(), "RUN");
}

TEST_F(UDServerTest, StructureRoundTrip)
{
    // Each tag covers a case: A keeps its defaults, B has a value and a text, and C has a flag
    // pattern of its own.
    Create({"A", "B", "C"});
    Tag(1)->SetValue(CValueFloat(2.5f));
    Tag(1)->SetTextValue("open");
    Tag(2)->ApplyBits(0x1234, 0);
    ASSERT_TRUE(server->SaveStructureFile(path.c_str()));

    const std::string bytes = test::ReadAll(path);
    // The header is three fields of four bytes each: version, magic and count.
    EXPECT_EQ(bytes.substr(0, 12), F32(1.06f) + I32(301) + I32(3));

    Ptr<UDServer> other(new UDServer);
    // Loading replaces the list and does not merge into it, so this tag must be gone when the
    // count is checked against 3.
    other->CreateItem({"stale"});
    ASSERT_TRUE(other->LoadStructureFile(path.c_str()));
    ASSERT_EQ(other->GetCount(), 3);
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(other->GetItem(i)->GetName(), names[i]);
        EXPECT_EQ(other->GetItem(i)->GetBits(), Tag(i)->GetBits());
        EXPECT_EQ(other->GetItem(i)->GetTextValue(), Tag(i)->GetTextValue());
        EXPECT_TRUE(other->GetItem(i)->GetValue()->IsEqual(*Tag(i)->GetValue()));
    }
}

TEST_F(UDServerTest, OlderStructureSectionsLackValueAndText)
{
    // 1.01: flags and name only; 1.05: the value too.
    test::WriteAll(path, F32(1.01f) + I32(301) + I32(1) + U32(0x8) + Str("OLD"));
    ASSERT_TRUE(server->LoadStructureFile(path.c_str()));
    ASSERT_EQ(server->GetCount(), 1);
    // The record has no text, so the freshly built tag keeps its default.
    EXPECT_EQ(Tag(0)->GetTextValue(), "???");
    EXPECT_EQ(Tag(0)->GetBits(), 0x8);

    // 4.5 has an exact float form, so narrowing the stored double loses nothing and the comparison
    // can be exact.
    test::WriteAll(path, F32(1.05f) + I32(301) + I32(1) + U32(0) + Str("MID") + F64(4.5));
    ASSERT_TRUE(server->LoadStructureFile(path.c_str()));
    EXPECT_STREQ(Tag(0)->GetName(), "MID");
    EXPECT_TRUE(Tag(0)->GetValue()->IsEqual(CValueFloat(4.5f)));
    EXPECT_FALSE(Tag(0)->TestBit(9, true)); // stored directly, not through SetValue
}

TEST_F(UDServerTest, DamagedStructureLeavesTheTagsAsTheyWere)
{
    Create({"KEEP1", "KEEP2"});
    // Two complete records, so that a cut inside the second one proves that a first record already
    // read in full is not adopted either.
    const std::string good = F32(1.06f) + I32(301) + I32(2) + U32(0) + Str("N1") + F64(1) + Str("t") + U32(0) +
                             Str("N2") + F64(2) + Str("u");
    std::vector<std::string> damaged = {
        F32(1.06f) + I32(302) + I32(0),            // wrong magic
        F32(1.06f) + I32(301) + I32(-1),           // negative count
        F32(1.06f) + I32(301) + I32(0x7FFFFFFF),   // count far beyond the data
        F32(1.06f) + I32(301) + I32(1) + U32(0) + I32(1000000) + "x", // name longer than the file
    };
    // Tries every proper prefix, from the empty file to the one lacking just the last byte.
    for (std::size_t cut = 0; cut < good.size(); ++cut)
        damaged.push_back(good.substr(0, cut));
    for (const std::string& bytes : damaged) {
        test::WriteAll(path, bytes);
        // The streamed size tells which damaged input failed, since all of them share this line.
        EXPECT_FALSE(server->LoadStructureFile(path.c_str())) << bytes.size();
        // Stops here on a wrong count, because Tag(0) of an emptied server would be null and the
        // next line would call through it.
        ASSERT_EQ(server->GetCount(), 2);
        EXPECT_STREQ(Tag(0)->GetName(), "KEEP1");
    }
    // The same bytes uncut must load, which shows that the cuts caused the refusals.
    test::WriteAll(path, good);
    EXPECT_TRUE(server->LoadStructureFile(path.c_str()));
    EXPECT_STREQ(Tag(1)->GetName(), "N2");
    EXPECT_FALSE(server->LoadStructureFile(folder.File("none.dcs").c_str()));
}

TEST_F(UDServerTest, ValuesRoundTripByName)
{
    Create({"A", "B"});
    Tag(0)->SetValue(CValueFloat(1.25f));
    Tag(1)->SetValue(CValueFloat(-3));
    ASSERT_TRUE(server->SaveValuesFile(path.c_str()));
    // A values section has no magic, flags or texts, just the version, the count and pairs of name
    // and double.
    EXPECT_EQ(test::ReadAll(path), F32(1.06f) + I32(2) + Str("A") + F64(1.25) + Str("B") + F64(-3));

    // An entry without a tag is consumed; the others land by name.
    test::WriteAll(path, F32(1.06f) + I32(3) + Str("B") + F64(8) + Str("GONE") + F64(9) + Str("A") + F64(7));
    // The file lists B before A, so matching by position would swap the values: 8 must reach B and
    // 7 must reach A.
    ASSERT_TRUE(server->LoadValuesFile(path.c_str()));
    EXPECT_TRUE(Tag(0)->GetValue()->IsEqual(CValueFloat(7)));
    EXPECT_TRUE(Tag(1)->GetValue()->IsEqual(CValueFloat(8)));

    // Below version 1.03 the entries carry no values.
    test::WriteAll(path, F32(1.02f) + I32(1) + Str("A") + F64(99));
    // The names are still read and the load succeeds; A keeps the 7 from the previous load.
    EXPECT_TRUE(server->LoadValuesFile(path.c_str()));
    EXPECT_TRUE(Tag(0)->GetValue()->IsEqual(CValueFloat(7)));

    // The count promises two entries but one follows. Unlike a structure load, this one stores
    // values as it reads, so A already holds 5 when the load fails.
    test::WriteAll(path, F32(1.06f) + I32(2) + Str("A") + F64(5));
    EXPECT_FALSE(server->LoadValuesFile(path.c_str())); // the second entry is missing
}

TEST_F(UDServerTest, CycleAndDiagnostics)
{
    Create({"A"});
    EXPECT_TRUE(server->PrepareCycle(0, nullptr));
    EXPECT_TRUE(server->ReadValues());
    EXPECT_TRUE(server->AfterRead());
    EXPECT_TRUE(server->BeforeWrite());
    EXPECT_TRUE(server->WriteValues());
    EXPECT_TRUE(server->RunCycle());
    EXPECT_TRUE(server->ApplyBitsToChildren(1, 3));
    EXPECT_TRUE(server->Initialize(true));
    EXPECT_FALSE(server->IsConnected());

    ::testing::internal::CaptureStdout();
    // Connect prints its line and answers true, yet the server does not count as connected
    // afterwards.
    EXPECT_TRUE(server->Connect());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Created: testxxx\n");
    EXPECT_FALSE(server->IsConnected());

    // Filled beforehand so that the empty string after the next call proves a terminator was
    // written. With size 1 there is room for nothing else.
    char buffer[4] = "xyz";
    EXPECT_EQ(server->GetDiagnosticText(buffer, 1), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(server->GetDiagnosticText(buffer, 0), 0);
    EXPECT_TRUE(server->ClearDiagnostics(0));
}

TEST_F(UDServerTest, ShutdownReleasesEveryTag)
{
    Create({"A", "B"});
    // This reference keeps the tag alive after the server lets go of it, so its state can still be
    // examined.
    Ptr<DCSIItem> held = server->FindItem("A");
    // The server holds the tag and the tag now holds the server. Shutdown has to break this ring
    // by clearing the parent.
    held->SetParent(Ptr<DCSIItem>(server.get()));
    // One reference is the list's, the other is `held`.
    EXPECT_EQ(held->GetRefCount(), 2u);
    EXPECT_TRUE(server->Shutdown());
    EXPECT_EQ(server->GetCount(), 0);
    EXPECT_EQ(held->GetRefCount(), 1u);
    EXPECT_FALSE(held->GetParent());

    // Three bytes hold "A" and its terminator; size 0 leaves no room even for the terminator and
    // is refused.
    char name[3];
    EXPECT_TRUE(held->GetNameInto(name, sizeof name));
    EXPECT_STREQ(name, "A");
    EXPECT_FALSE(held->GetNameInto(name, 0));
}

} // namespace
} // namespace tarvik

namespace tarvik {
namespace {

// An item of another kind in a user-defined server, free to change its name.
class PlainItem final : public DCSIItem {
public:
    // Inside the initializer's parentheses `name` means the parameter, which is moved into the
    // member of the same name.
    explicit PlainItem(std::string name) : name(std::move(name)) {}
    const char* GetName() override { return name.c_str(); }
    int GetBits() const override { return 0; }
    int ApplyBits(int, int) override { return 0; }
    void SetBit(unsigned, bool) override {}
    // Answers as if each bit were clear: false when asked for a set bit, true when asked for a
    // clear one.
    bool TestBit(unsigned, bool expected) const override { return !expected; }
    SerializeStatus Serialize(IRepository*) override { return 1; }
    std::string name;
};

// The look-up by name finds what a walk of the list in order would find,
// through renames, removals, loads and items of other kinds.
TEST_F(UDServerTest, LookUpByNameFollowsEveryChangeOfTheList)
{
    Create({"A", "B", "C"});
    // This first look-up builds the index, so the renames below meet an index that already exists.
    EXPECT_EQ(server->FindItem("B").get(), Tag(1));

    Tag(1)->SetName("B2");
    EXPECT_FALSE(server->FindItem("B"));
    EXPECT_EQ(server->FindItem("B2").get(), Tag(1));

    // Two tags of one name: the first in the list, then the other once it goes.
    Tag(2)->SetName("A");
    EXPECT_EQ(server->FindItem("A").get(), Tag(0));
    ASSERT_TRUE(server->SaveStructureFile(path.c_str()));
    // The list becomes B2, A, so the remaining A moves from position 2 to 1.
    ASSERT_TRUE(server->Remove(Tag(0)));
    EXPECT_EQ(server->FindItem("A").get(), Tag(1));

    Ptr<PlainItem> plain(new PlainItem("P"));
    ASSERT_TRUE(server->Add(plain.get()));
    EXPECT_EQ(server->FindItem("P").get(), plain.get());
    plain->name = "A"; // renamed unseen, and ahead of no tag of that name
    EXPECT_EQ(server->FindItem("A").get(), Tag(1));
    EXPECT_FALSE(server->FindItem("P"));
    // Leaves B2 and the plain item, which now answers to "A" as the only one of that name.
    ASSERT_TRUE(server->Remove(Tag(1)));
    EXPECT_EQ(server->FindItem("A").get(), plain.get());

    Ptr<UDServer> other(new UDServer);
    other->CreateItem({"stale"});
    // Makes `other` build its index before the load, so that an index kept by mistake would still
    // find "stale".
    EXPECT_TRUE(other->FindItem("stale"));
    ASSERT_TRUE(other->LoadStructureFile(path.c_str()));
    EXPECT_FALSE(other->FindItem("stale"));
    // Positions 0 and 2 of the loaded list are both named A, and the earlier one must win.
    EXPECT_EQ(other->FindItem("A").get(), other->GetItem(0));
    EXPECT_EQ(other->FindItem("B2").get(), other->GetItem(1));
    server->Shutdown();
    EXPECT_FALSE(server->FindItem("B2"));
    EXPECT_EQ(server->GetCount(), 0);
}

} // namespace
} // namespace tarvik
