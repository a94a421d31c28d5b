/*
 * Drives single tags through the steps of an exchange cycle and checks values, flags and the bytes
 * that reach the fake chip. The controller tests call AfterRead for alarms and the emulated
 * output, and ReadValues for what happens when the DCS answers differ from the local values. The
 * digital tests cover types 9 and 14, whose channels are packed into record bytes and exchanged
 * through the flags of the tag's SP. In the flags, bit 1 asks for a read and bit 9 marks a value
 * waiting to be written.
 */
#include <cstring>
#include <tuple>

#include <gtest/gtest.h>

#include "dcs/tests/fisher_fixture.h"

namespace tarvik {
namespace {

class ControllerTest : public test::FisherFixture {
protected:
    // A controller in mode 2 with the example's settings: gain 1, no reset or
    // rate, PV range 0..100, OP 40 within 0..100.
    DFCTag& Controller(int type = 5)
    {
        DFCTag& tag = NewTag(type);
        const std::pair<const char*, float> settings[] = {
            {"Mode", 2}, {"PV", 60}, {"SP", 50}, {"Gain", 1}, {"Reset", 0}, {"Rate", 0}, {"PVLoLimit", 0},
            {"PVHiLimit", 100}, {"OP", 40}, {"OPLoLimit", 0}, {"OPHiLimit", 100}, {"TriggerA", 100},
            {"TriggerB", 1000}, {"TriggerC", -1000},
        };
        // Store sets the value object directly, which raises no write flag, so a bit 9 found later
        // comes from the step under test.
        for (auto [name, value] : settings)
            Store(tag, name, value);
        return tag;
    }
    static int AlarmOf(DFCTag& tag, const char* name)
    {
        int v = 0;
        Var(tag, name).GetValue()->Get(v);
        return v;
    }
};

TEST_F(ControllerTest, AlarmsWithDeadband)
{
    DFCTag& tag = Controller();
    Store(tag, "Mode", 1);
    Store(tag, "TriggerA", 5);
    Store(tag, "TriggerB", 80);
    Store(tag, "TriggerC", 20);
    Store(tag, "Deadband", 2);
    struct Step {
        float pv;
        int a, b, c;
    } steps[] = {
        {60, 1, 0, 0}, {52, 0, 0, 0}, {81, 1, 1, 0}, {79, 1, 1, 0}, {77, 1, 0, 0},
        {19, 1, 0, 1}, {21, 1, 0, 1}, {23, 1, 0, 0},
    };
    // The steps share one tag and their order matters, since an alarm's present state decides its
    // threshold. AlarmB rises above 80 and falls only below 80 - 2 = 78, so it holds at 79 and
    // clears at 77. AlarmC mirrors this: on below 20, held at 21, off at 23. AlarmA follows the
    // distance from SP 50: 10 exceeds 5, while 2 is under 5 - 2 = 3.
    for (const Step& s : steps) {
        Store(tag, "PV", s.pv);
        EXPECT_FALSE(tag.AfterRead()); // mode 1: alarms only
        EXPECT_EQ(AlarmOf(tag, "AlarmA"), s.a) << s.pv;
        EXPECT_EQ(AlarmOf(tag, "AlarmB"), s.b) << s.pv;
        EXPECT_EQ(AlarmOf(tag, "AlarmC"), s.c) << s.pv;
    }
    EXPECT_EQ(FloatOf(Var(tag, "OP")), 40.0f);
    EXPECT_TRUE(Var(tag, "AlarmB").HasBit(9)); // an alarm change waits to be written
}

TEST_F(ControllerTest, OutputStep)
{
    struct Case {
        const char* what;
        int type;
        std::vector<std::pair<const char*, float>> changes;
        bool result;
        float op;
    } cases[] = {
        {"proportional", 5, {}, true, 50},
        {"reverse acting", 5, {{"RevAct", 1}}, true, 30},
        {"equal output limits mean 0..100", 5, {{"OPLoLimit", 0}, {"OPHiLimit", 0}}, true, 50},
        {"empty PV range", 5, {{"PVHiLimit", 0}}, true, 40},
        {"limited", 5, {{"OPHiLimit", 45}}, true, 45},
        {"bias of type 7", 7, {{"Bias", 5}}, true, 45},
        {"type 8 has no bias", 8, {{"Bias", 5}}, true, 50},
        {"integral", 5, {{"Reset", 10}}, true, 51},
        {"manual", 5, {{"Mode", 1}}, false, 40},
    };
    // A new controller for each case keeps the output of one from becoming the start of the next.
    // With PV 60, SP 50 and gain 1 the step is 10, so OP goes from 40 to 50, or to 30 when RevAct
    // turns the sign. Reset 10 adds 10 / 10 = 1, giving 51. An upper limit of 45 cuts the 50, and
    // a PV range of 0..0 leaves OP at 40 although the call still returns true.
    for (const Case& c : cases) {
        DFCTag& tag = Controller(c.type);
        for (auto [name, value] : c.changes)
            Store(tag, name, value);
        EXPECT_EQ(tag.AfterRead(), c.result) << c.what;
        EXPECT_FLOAT_EQ(FloatOf(Var(tag, "OP")), c.op) << c.what;
    }
}

TEST_F(ControllerTest, MemoryOfTheEmulation)
{
    DFCTag& tag = Controller();
    Store(tag, "Reset", 10);
    ASSERT_TRUE(tag.AfterRead());
    // Old holds the last error, 60 - 50 = 10, and Old2 the integral, 10 / 10 = 1. Both are the
    // emulation's own memory, so of the values changed here OP is marked for writing and Old is
    // not.
    EXPECT_FLOAT_EQ(FloatOf(Var(tag, "Old")), 10.0f);
    EXPECT_FLOAT_EQ(FloatOf(Var(tag, "Old2")), 1.0f);
    EXPECT_TRUE(Var(tag, "OP").HasBit(9));
    EXPECT_FALSE(Var(tag, "Old").HasBit(9));

    // An error of the other sign first clears the integral: i = -10 / 10 + 0.
    Store(tag, "PV", 40);
    // OP stands at 40 + 10 + 1 = 51 here, and the step of -11 takes it back to 40.
    const float op = FloatOf(Var(tag, "OP"));
    ASSERT_TRUE(tag.AfterRead());
    EXPECT_FLOAT_EQ(FloatOf(Var(tag, "Old2")), -1.0f);
    EXPECT_FLOAT_EQ(FloatOf(Var(tag, "OP")), op + (-10.0f - 1.0f));

    // No integral at a reset of 0.1 or less.
    Store(tag, "Reset", 0.1f);
    ASSERT_TRUE(tag.AfterRead());
    EXPECT_FLOAT_EQ(FloatOf(Var(tag, "Old2")), 0.0f);
}

TEST_F(ControllerTest, ReadKeepsTheOperatorsValuesAcrossAModeChange)
{
    struct Case {
        float before, after;
        bool spRestored, opRestored;
    } cases[] = {{2, 3, true, true}, {2, 2, false, true}, {1, 3, false, false}};
    // Starting in mode 2, the local OP 40 survives the read in both cases, but SP 50 survives only
    // when the mode changes to 3. Starting in mode 1, the DCS values 70 and 65 are taken over.
    for (const Case& c : cases) {
        DFCTag& tag = Controller();
        Store(tag, "Mode", c.before);
        // The DCS answers its own mode, SP 70 and OP 65.
        float sp = 70.0f;
        uint32_t spBits;
        std::memcpy(&spBits, &sp, 4);
        // The fake answers raw words: SP as the bit pattern of a float, mode and OP as whole
        // numbers.
        chip->values[{1, 11}] = static_cast<uint32_t>(c.after);
        chip->values[{1, 30}] = spBits;
        chip->values[{1, 18}] = 65;
        for (const char* name : {"Mode", "SP", "OP"})
            Var(tag, name).ApplyBits(0x2, 0);
        EXPECT_FALSE(tag.ReadValues());
        EXPECT_EQ(FloatOf(Var(tag, "Mode")), c.after);
        EXPECT_EQ(FloatOf(Var(tag, "SP")), c.spRestored ? 50.0f : 70.0f) << c.before << c.after;
        EXPECT_EQ(FloatOf(Var(tag, "OP")), c.opRestored ? 40.0f : 65.0f) << c.before << c.after;
        // A restored value waits to be written back.
        EXPECT_EQ(Var(tag, "SP").HasBit(9), c.spRestored);
        EXPECT_EQ(Var(tag, "OP").HasBit(9), c.opRestored);
    }
}

TEST_F(ControllerTest, OutputHeldInsideItsLimitsOnRead)
{
    DFCTag& tag = Controller();
    Store(tag, "OPLoLimit", 10);
    Store(tag, "OPHiLimit", 20);
    Store(tag, "OP", 35);
    // An OP of 35 is pulled down to the upper limit of 20, and the 2 stored below is raised to the
    // lower limit of 10.
    EXPECT_FALSE(tag.ReadValues());
    EXPECT_FLOAT_EQ(FloatOf(Var(tag, "OP")), 20.0f);
    Store(tag, "OP", 2);
    tag.ReadValues();
    EXPECT_FLOAT_EQ(FloatOf(Var(tag, "OP")), 10.0f);
}

using DigitalTest = test::FisherFixture;

TEST_F(DigitalTest, Type9LocalChangesYieldToTheDCS)
{
    DFCTag& tag = NewTag(9, 4);
    // The reference stays valid through the writes, because std::map does not move its elements
    // and SavePoint assigns into the existing one.
    auto& record = chip->records[4].bytes;
    const std::tuple<const char*, int, int> channels[] = {
        {"Digital1", 0x0808, 1}, {"Digital2", 0x0808, 1}, {"Digital3", 0x0000, 0}, {"Digital4", 0x0008, 0}};
    for (auto [name, flags, value] : channels) {
        Var(tag, name).ApplyBits(flags, 0);
        Var(tag, name).GetValue()->Set(value);
    }
    // The DCS byte and the last exchange agree: the local values go out.
    EXPECT_FALSE(tag.WriteValues());
    // Channel n is bit n - 1, so channels 1 and 2 give 0x01 | 0x02 = 0x03. Byte 6 uses the same
    // numbering, which puts channel 3 at 0x04.
    EXPECT_EQ(record[7], 0x03);
    EXPECT_EQ(record[6], 0x04); // channel 3 is not read every cycle
    EXPECT_FALSE(Var(tag, "SP").HasBit(9));

    // The DCS cleared channel 2 since then: its state wins over the local 1.
    record[7] = 0x01;
    EXPECT_FALSE(tag.WriteValues());
    EXPECT_EQ(record[7], 0x01);
    EXPECT_EQ(FloatOf(Var(tag, "Digital2")), 0.0f);
    EXPECT_EQ(FloatOf(Var(tag, "Digital1")), 1.0f);
}

TEST_F(DigitalTest, Type9CycleMarksTheSetPoint)
{
    DFCTag& tag = NewTag(9, 4);
    DFCVarBase& sp = Var(tag, "SP");
    // Flags are cleared first, so that bit 9 on SP can only come from the BeforeWrite that finds a
    // changed channel.
    sp.ApplyBits(0, 0);
    for (int i = 1; i <= 4; ++i)
        Var(tag, ("Digital" + std::to_string(i)).c_str()).ApplyBits(0, 0);
    EXPECT_FALSE(tag.BeforeWrite());
    Var(tag, "Digital3").SetFlag(9);
    EXPECT_TRUE(tag.BeforeWrite());
    EXPECT_TRUE(sp.HasBit(9));

    sp.ApplyBits(0, 0);
    Var(tag, "Digital4").ApplyBits(0x0008, 0);
    EXPECT_TRUE(tag.PrepareCycle(0, nullptr)); // channel 4 reads every cycle
    EXPECT_TRUE(sp.HasBit(1));

    // 0x08 is bit 3, channel 4. One read serves the channel and SP, clears the read request on
    // both, and remembers the byte as the last state for the next write to compare with.
    chip->records[4].bytes[7] = 0x08;
    EXPECT_FALSE(tag.ReadValues());
    EXPECT_EQ(FloatOf(Var(tag, "Digital4")), 1.0f);
    EXPECT_FALSE(Var(tag, "Digital4").HasBit(1));
    EXPECT_FALSE(sp.HasBit(1));
    EXPECT_EQ(static_cast<DFCTagType9&>(tag).LastState(), 0x08);
}

TEST_F(DigitalTest, Type14PacksSixteenChannels)
{
    DFCTag& tag = NewTag(14, 5);
    DFCVarBase& d9 = Var(tag, "Digital9");
    d9.ApplyBits(0x0800, 0);
    d9.GetValue()->Set(1);
    Var(tag, "Digital1").ApplyBits(0x0200, 0);
    Var(tag, "Digital1").GetValue()->Set(1);
    tag.WriteValues();
    // Channels 1 and 9 are on, and both land in bit 0 of a byte of their own: (9 - 1) % 8 = 0.
    EXPECT_EQ(chip->records[5].bytes[12], 0x01);
    EXPECT_EQ(chip->records[5].bytes[11], 0x01);
    EXPECT_FALSE(Var(tag, "Digital1").HasBit(9));

    // Removes the flags left from the write above, since one leftover bit 9 could make the first
    // BeforeWrite return true.
    for (int i = 0; i < tag.GetCount(); ++i)
        tag.GetItem(i)->ApplyBits(0, 0);
    EXPECT_FALSE(tag.BeforeWrite());
    Var(tag, "Digital16").SetFlag(9);
    EXPECT_TRUE(tag.BeforeWrite());
    EXPECT_TRUE(Var(tag, "SP").HasBit(9));
}

} // namespace
} // namespace tarvik
