/*
 * Follows variables on their way between tags and a fake chip. A test makes a tag, stores its
 * limits, sets a value and starts the transfer, then looks at what the chip recorded in its words,
 * `sets` or `highwayInputs`. Two flags steer this: bit 9 says that a value waits to be written,
 * bit 1 that one is wanted from the chip. A transfer that succeeds normally clears its flag, and a
 * failed one leaves it set.
 */
#include <gtest/gtest.h>

#include "dcs/fisher/transfer.h"
#include "dcs/tests/fisher_fixture.h"

namespace tarvik {
namespace {

using TransferTest = test::FisherFixture;

// A point type that has no class of its own.
class TagType3 : public DFCTag {
public:
    // 0x202 is bit 9 and bit 1 together, so the variable waits for a write and a read at once.
    TagType3() { AddVariable(new PVVar, 0x202); }
    int GetTagType() const override { return 3; }
    const char* GetTypeName() const override { return "Tag Type 3"; }
};

TEST(TransferScaling, Functions)
{
    EXPECT_EQ(LimitToRange(5, 10, 20), 10);
    EXPECT_EQ(LimitToRange(25, 10, 20), 20);
    EXPECT_EQ(LimitToRange(15, 10, 20), 15);
    // The limits may be given either way round: 5 within 20 and 10 still becomes 10.
    EXPECT_EQ(LimitToRange(5, 20, 10), 10);
    EXPECT_EQ(LimitToRange(25, 20, 10), 20);
    EXPECT_EQ(Clamp(-1, 0, 100), 0);
    EXPECT_EQ(Clamp(150, 0, 100), 100);
    EXPECT_EQ(Normalise(25, 0, 50), 0.5f);
    // Equal limits give 0 instead of a division by zero.
    EXPECT_EQ(Normalise(25, 7, 7), 0.0f);
    EXPECT_EQ(Interpolate(0.25f, 0, 200), 50);
    // Only the low byte is kept: 300 - 256 = 44.
    EXPECT_EQ(ValueAsByte(CValueFloat(300)), 44);
}

TEST_F(TransferTest, Type2ScalesThePVToTheFullWord)
{
    // The PV is limited to its range and spread over 0 to 65535. 150 in 0 to 100 becomes 100 and
    // so 65535; 50 gives 32767.5, cut to 32767. When both limits are 0 there is no range to scale
    // by, and 150 goes out unchanged.
    struct Case {
        float high, low, pv;
        uint16_t word;
    } cases[] = {{100, 0, 150, 65535}, {0, 0, 150, 150}, {100, 0, 50, 32767}, {100, 0, -5, 0}};
    for (const Case& c : cases) {
        DFCTag& tag = NewTag(2, 3);
        Store(tag, "PVHiLimit", c.high);
        Store(tag, "PVLoLimit", c.low);
        Var(tag, "PV").SetValue(CValueFloat(c.pv));
        EXPECT_TRUE(WriteVariableToChip(Connection(), tag, Var(tag, "PV")));
        EXPECT_EQ(chip->Word(3, 6), c.word) << c.pv;
        EXPECT_FALSE(Var(tag, "PV").HasBit(9));
    }
}

TEST_F(TransferTest, Type1LimitsThePVEitherWayRound)
{
    for (auto [high, low] : {std::pair{10.0f, 20.0f}, std::pair{20.0f, 10.0f}}) {
        DFCTag& tag = NewTag(1);
        Store(tag, "PVHiLimit", high);
        Store(tag, "PVLoLimit", low);
        Var(tag, "PV").SetValue(CValueFloat(35));
        chip->sets.clear();
        EXPECT_TRUE(WriteVariableToChip(Connection(), tag, Var(tag, "PV")));
        ASSERT_EQ(chip->sets.size(), 1u);
        EXPECT_EQ(chip->sets[0].parameter, 29);
        float sent;
        // The float travels as raw bits in an integer word, so it is copied back byte by byte, not
        // converted. 35 is limited to 20, whichever limit comes first.
        std::memcpy(&sent, &chip->sets[0].word, 4);
        EXPECT_EQ(sent, 20.0f);
    }
}

TEST_F(TransferTest, Type4WritesAndReadsPercent)
{
    DFCTag& tag = NewTag(4, 2);
    Var(tag, "PV").SetValue(CValueFloat(42));
    EXPECT_TRUE(WriteVariableToChip(Connection(), tag, Var(tag, "PV"))); // no range: the value itself
    EXPECT_EQ(chip->highwayInputs.back(), 42.0f);
    EXPECT_EQ(chip->Word(2, 6), 42);

    Store(tag, "PVHiLimit", 200);
    // The SP is scaled by the limits of the PV: 50 in a range of 0 to 200 is 25 percent.
    Var(tag, "SP").SetValue(CValueFloat(50));
    EXPECT_TRUE(WriteVariableToChip(Connection(), tag, Var(tag, "SP")));
    EXPECT_EQ(chip->highwayInputs.back(), 25.0f);
    EXPECT_EQ(chip->Word(2, 8), 25);

    // Reading interpolates the percent over the range, or keeps it without one.
    Var(tag, "SP").SetFlag(1);
    EXPECT_TRUE(ReadVariableFromChip(Connection(), tag, Var(tag, "SP")));
    EXPECT_FLOAT_EQ(FloatOf(Var(tag, "SP")), 50.0f);
    EXPECT_FALSE(Var(tag, "SP").HasBit(1));
    // Without a range the 42 still held by the chip from the first write comes back as it is.
    Store(tag, "PVHiLimit", 0);
    Var(tag, "PV").SetFlag(1);
    EXPECT_TRUE(ReadVariableFromChip(Connection(), tag, Var(tag, "PV")));
    EXPECT_FLOAT_EQ(FloatOf(Var(tag, "PV")), 42.0f);
}

TEST_F(TransferTest, FlagsGateEveryTransfer)
{
    DFCTag& tag = NewTag(5);
    DFCVarBase& old = Var(tag, "Old");
    EXPECT_FALSE(WriteVariableToChip(Connection(), tag, old)); // nothing waiting
    // 0x2200 is bit 13 with bit 9: the write is waiting, yet bit 13 blocks it.
    old.ApplyBits(0x2200, 0);
    EXPECT_FALSE(WriteVariableToChip(Connection(), tag, old)); // never write
    old.ApplyBits(0x0200, 0);
    chip->sets.clear();
    // Counts as done and clears the flag, although nothing is set on the chip for this variable.
    EXPECT_TRUE(WriteVariableToChip(Connection(), tag, old));
    EXPECT_FALSE(old.HasBit(9));
    EXPECT_TRUE(chip->sets.empty());

    // Tuning constants go through the tuning entry points.
    DFCVarBase& gain = Var(tag, "Gain");
    gain.SetFlag(1);
    EXPECT_TRUE(ReadVariableFromChip(Connection(), tag, gain));
    EXPECT_FLOAT_EQ(FloatOf(gain), 3.0f); // the fake answers the parameter number
    // Makes the fake's tuning call report an error; the read then fails and bit 1 stays, so the
    // value is still wanted.
    chip->tuningCode = 1;
    gain.SetFlag(1);
    EXPECT_FALSE(ReadVariableFromChip(Connection(), tag, gain));
    EXPECT_TRUE(gain.HasBit(1));

    DFCTag& alarms = NewTag(4);
    DFCVarBase& alarm = Var(alarms, "AlarmB");
    alarm.SetValue(CValueLong(5));
    chip->sets.clear();
    EXPECT_TRUE(WriteVariableToChip(Connection(), alarms, alarm));
    ASSERT_EQ(chip->sets.size(), 1u);
    EXPECT_EQ(chip->sets[0].parameter, 14);
    // The value 5 arrives as 1: the alarm is sent as a state, not as a number.
    EXPECT_EQ(chip->sets[0].word, 1u);
}

TEST_F(TransferTest, Type31DigitalChannelsStayWanted)
{
    DFCTag& tag = NewTag(31, 6);
    chip->records[6].bytes[43] = 1;
    DFCVarBase& digital2 = Var(tag, "Digital2");
    DFCVarBase& analog2 = Var(tag, "Analog2");
    digital2.SetFlag(1);
    analog2.SetFlag(1);
    EXPECT_TRUE(ReadVariableFromChip(Connection(), tag, digital2));
    // A digital channel keeps its read flag after a successful read, unlike the analog one below.
    EXPECT_TRUE(digital2.HasBit(1));
    EXPECT_EQ(FloatOf(digital2), 1.0f);
    EXPECT_TRUE(ReadVariableFromChip(Connection(), tag, analog2));
    EXPECT_FALSE(analog2.HasBit(1));

    Var(tag, "Analog6").SetValue(CValueFloat(2.5f));
    EXPECT_TRUE(WriteVariableToChip(Connection(), tag, Var(tag, "Analog6")));
    // The value goes out in 1/256 steps, low byte first: 2.5 * 256 = 640 = 0x0280, which is 128
    // and then 2.
    EXPECT_EQ(chip->records[6].bytes[36], 128);
    EXPECT_EQ(chip->records[6].bytes[37], 2);
}

TEST_F(TransferTest, UnsupportedPairsAreReported)
{
    Ptr<TagType3> tag(new TagType3);
    DFCVarBase& pv = *tag->Variable(kVarPV);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteVariableToChip(Connection(), *tag, pv));
    EXPECT_FALSE(ReadVariableFromChip(Connection(), *tag, pv));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Unsupported Tag Type #3\nUnsupported Tag Type #3\n");
    // Neither direction may clear its flag when the tag type is not supported.
    EXPECT_TRUE(pv.HasBit(9) && pv.HasBit(1));

    DFCTag& t12 = NewTag(12);
    Ptr<SPVar> sp(new SPVar);
    // Type 12 itself is known but has no transfer for this variable, so the message names the
    // variable type as well.
    t12.AddVariable(sp.get(), 0x202);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteVariableToChip(Connection(), t12, *sp));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Implement Tag Type #12 Var Type #30\n");
    tag->Shutdown();
}

TEST_F(TransferTest, VariablesTransferThemselvesThroughTheCurrentServer)
{
    DFCTag& tag = NewTag(12, 8);
    DFCVarBase& pv = Var(tag, "PV");
    pv.SetValue(CValueFloat(7));
    EXPECT_TRUE(pv.WriteValues());
    EXPECT_EQ(chip->records[8].bytes[8], 7);
    // Changed behind the variable's back, so the 9 read below can only have come from the chip and
    // not from the 7 it held.
    chip->records[8].bytes[8] = 9;
    pv.SetFlag(1);
    EXPECT_TRUE(pv.ReadValues());
    EXPECT_EQ(FloatOf(pv), 9.0f);

    // Variables find their connection through this shared pointer. Without a server the read fails
    // and the flag stays set.
    DFCServerBase::SetCurrentServer(nullptr);
    pv.SetFlag(1);
    EXPECT_FALSE(pv.ReadValues());
    EXPECT_TRUE(pv.HasBit(1));
    EXPECT_FALSE(tag.ReadValues());
}

} // namespace
} // namespace tarvik
