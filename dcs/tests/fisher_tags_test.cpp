/*
 * Checks variables and tags without a chip connection: flags, names, variable sets, reference
 * counts and file records. A tag owns its variables and each variable holds its tag, so tests end
 * by calling Shutdown on tags that have variables; otherwise the two would keep each other alive.
 * The record tests write or hand-build a file in a temporary folder, then read it under a chosen
 * version, because the version decides the layout and a tag's own record does not contain it.
 */
#include <gtest/gtest.h>

#include "dcs/fisher/fisher_server.h"
#include "dcs/fisher/tags.h"
#include "dcs/stl_repository.h"
#include "dcs/tests/test_files.h"

namespace tarvik {
namespace {

std::vector<std::string> Names(DFCTag& tag)
{
    std::vector<std::string> names;
    for (int i = 0; i < tag.GetCount(); ++i)
        names.emplace_back(tag.GetItem(i)->GetName());
    return names;
}

// Works for values of other types too, since Get converts to float; a variable such as AlarmA
// holds a long.
float FloatOf(DCSIItem* item)
{
    float v = 0;
    item->GetValue()->Get(v);
    return v;
}

TEST(FisherVariable, ANewVariable)
{
    Ptr<DFCServerBase> server(new DFCServerBase);
    Ptr<SPVar> sp(new SPVar);
    EXPECT_EQ(sp->GetVarNumber(), 30);
    EXPECT_STREQ(sp->GetName(), "SP");
    EXPECT_STREQ(sp->GetInfo(), "SP");
    EXPECT_STREQ(sp->GetVarName(), "SP");
    EXPECT_EQ(sp->GetBits(), 0);
    EXPECT_TRUE(sp->GetValue()->IsEqual(CValueFloat(0)));
    EXPECT_STREQ(sp->GetValueTypeName(), "float");
    EXPECT_FALSE(sp->GetParent());
    // A variable without a parent still reports an owner, namely the server created above, so one
    // must exist before this is asked.
    EXPECT_EQ(sp->GetOwnerServer(), server.get());
    EXPECT_FALSE(sp->SetName("X"));
    EXPECT_FALSE(sp->BeforeWrite());
    EXPECT_FALSE(sp->WriteValues()); // no parent
    // The two classes share a number, so the number alone cannot tell them apart.
    EXPECT_EQ(InvalidVar().GetVarNumber(), ModeVar().GetVarNumber());
    EXPECT_STREQ(Ptr<RevActVar>(new RevActVar)->GetName(), "RevAct");
    EXPECT_STREQ(Ptr<OldVar>(new OldVar)->GetValueTypeName(), "string");
    EXPECT_STREQ(Ptr<AlarmAVar>(new AlarmAVar)->GetValueTypeName(), "long");
}

TEST(FisherVariable, FullNameIncludesTheTag)
{
    Ptr<DFCTagType12> tag(new DFCTagType12);
    Ptr<SPVar> sp(new SPVar);
    char buffer[20];
    EXPECT_TRUE(sp->GetNameInto(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "SP");
    tag->SetName("A7");
    tag->AddVariable(sp.get(), 0);
    EXPECT_TRUE(sp->GetNameInto(buffer, 20));
    EXPECT_STREQ(buffer, "A7.SP");
    // Three bytes hold "A7" and the terminator. A cut name still counts as success; only a missing
    // or zero-sized buffer is refused.
    EXPECT_TRUE(sp->GetNameInto(buffer, 3));
    EXPECT_STREQ(buffer, "A7");
    EXPECT_FALSE(sp->GetNameInto(buffer, 0));
    EXPECT_FALSE(sp->GetNameInto(nullptr, 5));
    tag->Shutdown();
}

TEST(FisherVariable, SetValueAndFetchValue)
{
    Ptr<PVVar> pv(new PVVar);
    // Setting the value object directly raises no flag. SetValue compares first: an equal 5 leaves
    // the flags at 0, a new 6 sets bit 9 (0x200), and repeating the 6 does not clear it.
    pv->Value().Set(5.0f);
    EXPECT_TRUE(pv->SetValue(CValueFloat(5.0f)));
    EXPECT_EQ(pv->GetBits(), 0);
    EXPECT_TRUE(pv->SetValue(CValueFloat(6.0f)));
    EXPECT_EQ(pv->GetBits(), 0x200);
    EXPECT_TRUE(pv->SetValue(CValueFloat(6.0f)));
    EXPECT_EQ(pv->GetBits(), 0x200);

    CValueFloat out;
    // Hands out the value held now and sets bit 1, so a fresh one is read in a later exchange.
    EXPECT_TRUE(pv->FetchValue(out));
    EXPECT_EQ(out.value(), 6.0f);
    EXPECT_TRUE(pv->TestBit(1, true));
    // The read is asked for even when the copy is refused.
    Ptr<PVVar> other(new PVVar);
    CValueNone none;
    EXPECT_FALSE(other->FetchValue(none));
    EXPECT_TRUE(other->TestBit(1, true));
}

TEST(FisherVariable, PrepareCycleFlags)
{
    struct Case {
        int flags;
        bool result;
        int after;
    } cases[] = {
        {0x0008, true, 0x000A}, {0x0004, true, 0x0006}, {0x0010, true, 0x0012}, {0x0208, true, 0x0208},
        {0x0022, false, 0x0020}, {0x0080, true, 0x0080}, {0x0002, true, 0x0002}, {0, true, 0},
    };
    // Bits 2, 3 and 4 each turn into a read request, for example 0x0008 | 0x0002 = 0x000A. A
    // pending write (0x0200) holds the request back, so that the read cannot overwrite a value not
    // yet sent. Bit 5 takes the variable out of the cycle: the result is false and a waiting
    // request is dropped, 0x0022 to 0x0020. Bit 7 does nothing without a countdown.
    for (const Case& c : cases) {
        Ptr<PVVar> v(new PVVar);
        v->ApplyBits(c.flags, 0);
        EXPECT_EQ(v->PrepareCycle(0, nullptr), c.result) << c.flags;
        EXPECT_EQ(v->GetBits(), c.after) << c.flags;
    }

    Ptr<PVVar> v(new PVVar);
    v->ApplyBits(0x0080, 0);
    // The counter belongs to the caller. At 0 a read is requested and the counter restarts at 3 -
    // 1 = 2; otherwise it only goes down. That gives one read in three cycles, at steps 0 and 3.
    int countdown = 0;
    const int expectedCountdown[] = {2, 1, 0, 2};
    const bool expectedRead[] = {true, false, false, true};
    for (int step = 0; step < 4; ++step) {
        // Without this the request of step 0 would still be set in steps 1 and 2 and look like a
        // new one.
        v->ClearFlag(1); // as a read would
        v->PrepareCycle(3, &countdown);
        EXPECT_EQ(countdown, expectedCountdown[step]) << step;
        EXPECT_EQ(v->HasBit(1), expectedRead[step]) << step;
    }
}

TEST(FisherVariable, RecordsKeepNeverWriteAndPendingRead)
{
    test::TempFolder folder;
    const std::string path = folder.File("v.bin");
    Ptr<PVVar> source(new PVVar);
    source->ApplyBits(0x0008, 0);
    source->Value().Set(1.5f);
    {
        STLRepository out;
        ASSERT_TRUE(out.Open(path, IRepository::kWriteNew, 0));
        source->Serialize(&out);
        EXPECT_EQ(source->GetBits(), 0x0008);
    }
    // A record is the flags as 32 bits and the value as text, for floats with six decimals.
    EXPECT_EQ(test::ReadAll(path), test::U32(0x0008) + test::Str("1.500000"));
    // Loading replaces the flags by those of the file but keeps 0x2000 and 0x0002 if they were set
    // before: 0x0008 | 0x2002 = 0x200A.
    struct Case {
        int before, after;
    } cases[] = {{0x2002, 0x200A}, {0, 0x0008}};
    for (const Case& c : cases) {
        Ptr<PVVar> read(new PVVar);
        read->ApplyBits(c.before, 0);
        STLRepository in;
        ASSERT_TRUE(in.Open(path, IRepository::kRead, 0));
        EXPECT_EQ(read->Serialize(&in), 1);
        EXPECT_EQ(read->GetBits(), c.after);
        EXPECT_FLOAT_EQ(read->Value().value(), 1.5f);
    }
}

TEST(FisherTag, VariableSets)
{
    Ptr<DFCTag> t5 = NewFisherTag(5);
    // The order is part of the contract: older files store records without names and match them by
    // position, so moving an entry would put their values into the wrong variables.
    EXPECT_EQ(Names(*t5), (std::vector<std::string>{"Mode", "PV", "PVLoLimit", "PVHiLimit", "OP", "OPLoLimit",
                                                    "OPHiLimit", "SP", "SPLoLimit", "SPHiLimit", "AlarmA", "AlarmB",
                                                    "AlarmC", "AlarmD", "TriggerA", "TriggerB", "TriggerC", "RevAct",
                                                    "Deadband", "Gain", "Reset", "Rate", "Old", "Old2"}));
    EXPECT_FLOAT_EQ(FloatOf(t5->FindItem("Gain").get()), 0.07f);
    EXPECT_FLOAT_EQ(FloatOf(t5->FindItem("Reset").get()), 10.0f);
    EXPECT_FLOAT_EQ(FloatOf(t5->FindItem("Mode").get()), 1.0f);
    EXPECT_FLOAT_EQ(FloatOf(t5->FindItem("SPHiLimit").get()), 100.0f);
    // Defaults are not marked for writing; otherwise a new tag would send them to the DCS before
    // anything was read.
    for (int i = 0; i < t5->GetCount(); ++i)
        EXPECT_FALSE(t5->GetItem(i)->TestBit(9, true));
    EXPECT_EQ(t5->FindItem("PVLoLimit")->GetBits(), 0x2002);
    EXPECT_STREQ(t5->GetTypeName(), "Tag Type 5");

    for (int type : {7, 8}) {
        Ptr<DFCTag> tag = NewFisherTag(type);
        auto names = Names(*tag);
        // The 24 variables of type 5 plus Bias at the end.
        ASSERT_EQ(names.size(), 25u) << type;
        EXPECT_EQ(names.back(), "Bias");
        EXPECT_EQ(std::count(names.begin(), names.end(), "Bias"), 1);
        EXPECT_EQ(tag->GetTagType(), type);
        tag->Shutdown();
    }
    // These types have a class but no variables, unlike 3 and 0 below, for which no tag is made.
    // With no variable holding the tag, they need no Shutdown.
    for (int type : {10, 13, 17, 19, 21}) {
        Ptr<DFCTag> tag = NewFisherTag(type);
        EXPECT_TRUE(tag->IsEmpty()) << type;
    }
    Ptr<DFCTag> t14 = NewFisherTag(14);
    // Sixteen digital channels follow three other variables, so channel n sits at index n + 2.
    EXPECT_EQ(t14->GetCount(), 19);
    EXPECT_STREQ(t14->GetTypeName(), "Tag Type 14");
    EXPECT_STREQ(t14->GetItem(18)->GetName(), "Digital16");
    Ptr<DFCTag> t31 = NewFisherTag(31);
    // Eight analog channels follow four other variables, so Analog8 is at index 11.
    EXPECT_EQ(t31->GetCount(), 12);
    EXPECT_STREQ(t31->GetItem(11)->GetName(), "Analog8");
    EXPECT_EQ(t31->FindVariableByNumber(198)->GetBits(), 0x0808);
    EXPECT_FALSE(NewFisherTag(3));
    EXPECT_FALSE(NewFisherTag(0));
    for (auto* tag : {t5.get(), t14.get(), t31.get()})
        tag->Shutdown();
}

TEST(FisherTag, FindsVariablesIgnoringCase)
{
    Ptr<DFCTag> tag = NewFisherTag(1);
    EXPECT_STREQ(tag->FindItem("pv")->GetName(), "PV");
    EXPECT_FALSE(tag->FindItem("PVX"));
    EXPECT_FALSE(tag->FindItem(nullptr));
    EXPECT_EQ(tag->FindVariableByNumber(29).get(), tag->FindItem("PV").get());
    // Number 30 is SP, which type 1 does not have.
    EXPECT_FALSE(tag->FindVariableByNumber(30));
    EXPECT_EQ(tag->GetItem(4), nullptr);
    char name[1];
    tag->SetName("T1");
    EXPECT_TRUE(tag->GetNameInto(name, 1));
    EXPECT_STREQ(name, "");
    tag->Shutdown();
}

TEST(FisherTag, ShutdownBreaksTheReferenceCycle)
{
    Ptr<DFCTag> tag = NewFisherTag(4);
    // Holds the variables beyond the Shutdown, so that their parents and counts can still be
    // looked at.
    std::vector<Ptr<DCSIItem>> variables;
    for (int i = 0; i < tag->GetCount(); ++i)
        variables.emplace_back(tag->GetItem(i));
    EXPECT_EQ(tag->GetRefCount(), 1u + variables.size()); // every variable holds its tag
    // The tag becomes the only owner of this parent, which Shutdown must let go as well.
    tag->SetParent(Ptr<DCSIItem>(NewFisherTag(10).get()));
    EXPECT_TRUE(tag->Shutdown());
    EXPECT_TRUE(tag->IsEmpty());
    EXPECT_FALSE(tag->GetParent());
    // What remains is the test's own reference, to the tag here and to the variables in the loop
    // below.
    EXPECT_EQ(tag->GetRefCount(), 1u);
    for (auto& variable : variables) {
        EXPECT_FALSE(variable->GetParent());
        EXPECT_EQ(variable->GetRefCount(), 1u);
    }

    // Removing one variable lets go of it the same way.
    Ptr<DFCTag> other = NewFisherTag(12);
    // PV is the only variable of type 12, so removing it leaves just the test's reference to the
    // tag and no Shutdown is needed.
    Ptr<DCSIItem> pv(other->GetItem(0));
    EXPECT_TRUE(other->Remove(pv.get()));
    EXPECT_FALSE(other->Remove(pv.get()));
    EXPECT_FALSE(pv->GetParent());
    EXPECT_EQ(other->GetRefCount(), 1u);
}

class FisherRecordTest : public ::testing::Test {
protected:
    // Writes with the server's current version unless told otherwise.
    void Write(DFCTag& tag, float version = 1.52f)
    {
        STLRepository out;
        ASSERT_TRUE(out.Open(path, IRepository::kWriteNew, 0));
        out.SetVersion(version);
        EXPECT_EQ(tag.Serialize(&out), 1);
    }
    // The version must fit the layout in the file, since the reader relies on it to know whether
    // names and the second count are there.
    SerializeStatus Read(DFCTag& tag, float version)
    {
        STLRepository in;
        EXPECT_TRUE(in.Open(path, IRepository::kRead, 0));
        in.SetVersion(version);
        return tag.Serialize(&in);
    }

    test::TempFolder folder;
    std::string path = folder.File("tag.bin");
};

TEST_F(FisherRecordTest, StructureRoundTripByName)
{
    Ptr<DFCTag> source = NewFisherTag(5);
    source->SetName("FIC101");
    source->SetAlias("feed flow");
    source->SetDBI(321);
    source->ApplyBits(0x44, 0);
    source->FindItem("SP")->SetValue(CValueFloat(42.0f));
    // Clears the every-cycle flag before saving, so that finding bit 3 after the load proves that
    // the tag sets it itself.
    source->FindItem("Mode")->ApplyBits(0, 0);
    Write(*source);

    Ptr<DFCTag> read = NewFisherTag(5);
    EXPECT_EQ(Read(*read, 1.52f), 1);
    EXPECT_STREQ(read->GetName(), "FIC101");
    EXPECT_STREQ(read->GetAlias(), "feed flow");
    EXPECT_EQ(read->GetDBI(), 321);
    EXPECT_EQ(read->GetBits(), 0x44);
    EXPECT_FLOAT_EQ(FloatOf(read->FindItem("SP").get()), 42.0f);
    EXPECT_TRUE(read->FindItem("SP")->TestBit(9, true)); // each variable read is marked for writing
    EXPECT_TRUE(read->FindItem("Mode")->TestBit(3, true)); // controller points read "Mode" every cycle
    source->Shutdown();
    read->Shutdown();
}

TEST_F(FisherRecordTest, TagsWithoutVariablesAndUnknownNames)
{
    Ptr<DFCTag> empty = NewFisherTag(13);
    empty->SetName("T");
    Write(*empty);
    // The parts in order are flags, DBI, name, alias and two counts, both 0 here.
    EXPECT_EQ(test::ReadAll(path),
              test::U32(0) + test::U16(0) + test::Str("T") + test::Str("") + test::I32(0) + test::I32(0));
    Ptr<DFCTag> back = NewFisherTag(13);
    EXPECT_EQ(Read(*back, 1.52f), 1);
    EXPECT_STREQ(back->GetName(), "T");

    // A stored variable the tag does not have is read and dropped.
    test::WriteAll(path, test::U32(0) + test::U16(1) + test::Str("P") + test::Str("") + test::I32(2) + test::I32(2) +
                             test::Str("dummy name") + test::U32(0x200) + test::Str("9") + test::Str("PV") +
                             test::U32(0x800) + test::Str("3.5"));
    // In the current layout a variable is a name, flags and a value. The unknown entry must be
    // read to its end, or "PV" would not be found where the reader expects it. Type 12 keeps its
    // single variable and gets 3.5.
    Ptr<DFCTag> tag = NewFisherTag(12);
    EXPECT_EQ(Read(*tag, 1.52f), 1);
    EXPECT_EQ(tag->GetCount(), 1);
    EXPECT_FLOAT_EQ(FloatOf(tag->GetItem(0)), 3.5f);
    tag->Shutdown();
}

TEST_F(FisherRecordTest, OlderFilesRepairTheSets)
{
    // Type 18 from a file older than 1.2: records in list order including two
    // set-point limits that later versions dropped. (Versions compare widened to
    // double, so a stored 1.2f, just above 1.2, already has the later layout.)
    std::string records;
    // The values 1 to 8 name their own positions: Mode 1, SP 2, the two dropped limits 3 and 4,
    // then AlarmA 5 to AlarmD 8. AlarmA at 5 therefore shows that the limits were read before they
    // were removed; skipping them would give 3.
    for (int i = 0; i < 8; ++i)
        records += test::U32(0) + test::Str(std::to_string(i + 1));
    test::WriteAll(path, test::U32(0) + test::U16(5) + test::Str("T18") + test::Str("") + test::I32(8) + records);
    Ptr<DFCTag> t18 = NewFisherTag(18);
    EXPECT_EQ(Read(*t18, 1.1f), 1);
    EXPECT_EQ(Names(*t18), (std::vector<std::string>{"Mode", "SP", "AlarmA", "AlarmB", "AlarmC", "AlarmD"}));
    EXPECT_FLOAT_EQ(FloatOf(t18->FindItem("SP").get()), 2.0f);
    EXPECT_FLOAT_EQ(FloatOf(t18->FindItem("AlarmA").get()), 5.0f);

    // From a 1.3 file the set stays and the records go in list order.
    std::string six;
    // Six records numbered from 10 for a set of six: AlarmD is the last and gets 10 + 5 = 15.
    for (int i = 0; i < 6; ++i)
        six += test::U32(0) + test::Str(std::to_string(10 + i));
    test::WriteAll(path, test::U32(0) + test::U16(5) + test::Str("T18") + test::Str("") + test::I32(6) + six);
    Ptr<DFCTag> t18b = NewFisherTag(18);
    EXPECT_EQ(Read(*t18b, 1.3f), 1);
    EXPECT_FLOAT_EQ(FloatOf(t18b->FindItem("AlarmD").get()), 15.0f);

    // Type 2 from a 1.0 file: no records, a fresh set.
    test::WriteAll(path, test::U32(0) + test::U16(5) + test::Str("T2") + test::Str("") + test::I32(0));
    Ptr<DFCTag> t2 = NewFisherTag(2);
    // A value other than the default, so that the 0 read below shows the set was built again and
    // not just left alone.
    t2->FindItem("PV")->GetValue()->Set(8.0f);
    EXPECT_EQ(Read(*t2, 1.0f), 1);
    EXPECT_EQ(t2->GetCount(), 4);
    EXPECT_FLOAT_EQ(FloatOf(t2->FindItem("PV").get()), 0.0f);
    for (auto* tag : {t18.get(), t18b.get(), t2.get()})
        tag->Shutdown();
}

TEST_F(FisherRecordTest, ValuesEntriesOfTheTagTypes)
{
    Ptr<DFCTag> t14 = NewFisherTag(14);
    {
        STLRepository out;
        ASSERT_TRUE(out.Open(path, IRepository::kWriteNew, 0));
        EXPECT_TRUE(t14->SerializeValues(&out));
    }
    const std::string bytes = test::ReadAll(path);
    // The file starts with the number of entries, and each entry starts with its variable's name,
    // SP being the first.
    EXPECT_EQ(bytes.substr(0, 4), test::I32(3));
    EXPECT_EQ(bytes.substr(4, 6), test::Str("SP"));

    // A controller without "Old2" writes only what it has, and counts it.
    Ptr<DFCTag> t5 = NewFisherTag(5);
    // One of the values a controller saves is taken away, which leaves five. The number is written
    // ahead of the entries, so it has to be worked out from the variables present; a fixed number
    // would make a reader look for an entry that is not there.
    t5->Remove(t5->FindItem("Old2").get());
    t5->FindItem("SP")->GetValue()->Set(33.0f);
    {
        STLRepository out;
        ASSERT_TRUE(out.Open(path, IRepository::kWriteNew, 0));
        EXPECT_TRUE(t5->SerializeValues(&out));
    }
    EXPECT_EQ(test::ReadAll(path).substr(0, 4), test::I32(5));
    Ptr<DFCTag> back = NewFisherTag(5);
    // As with structure records, loading values sets the every-cycle flag of Mode again, even
    // though it was cleared here.
    back->FindItem("Mode")->ApplyBits(0, 0);
    STLRepository in;
    ASSERT_TRUE(in.Open(path, IRepository::kRead, 0));
    EXPECT_TRUE(back->SerializeValues(&in));
    EXPECT_FLOAT_EQ(FloatOf(back->FindItem("SP").get()), 33.0f);
    EXPECT_TRUE(back->FindItem("Mode")->TestBit(3, true));

    // Plain types save no values.
    Ptr<DFCTag> t1 = NewFisherTag(1);
    STLRepository out;
    ASSERT_TRUE(out.Open(path, IRepository::kWriteNew, 0));
    EXPECT_TRUE(t1->SerializeValues(&out));
    // Closed by hand because the writer is still in scope when the file is read.
    out.Close();
    // Types without values still write a count of 0, so a reader finds a count for every tag.
    EXPECT_EQ(test::ReadAll(path), test::I32(0));
    for (auto* tag : {t14.get(), t5.get(), back.get(), t1.get()})
        tag->Shutdown();
}

} // namespace
} // namespace tarvik
