/*
 * Checks DFCChipConnection against a fake chip library that runs in memory. The fixture gives the
 * fake to the connection and keeps a raw pointer to it, through which tests set return codes,
 * texts and point types and inspect what arrived. Calls reach the library only after StartAccess,
 * so most tests begin with it. Log text is compared whole, which makes the wording, the number
 * format and the order of messages part of what is checked.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "dcs/fisher/chip_connection.h"
#include "dcs/tests/fake_chip.h"

namespace tarvik {
namespace {

class ChipConnectionTest : public ::testing::Test {
protected:
    ChipConnectionTest()
    {
        auto fake = std::make_unique<test::FakeChip>();
        // Taken before the move, which empties fake; the connection owns the object from then on.
        chip = fake.get();
        connection.SetLibrary(std::move(fake));
    }
    DFCChipConnection connection;
    test::FakeChip* chip;
    std::ostringstream log;
};

TEST_F(ChipConnectionTest, AccessIsReferenceCounted)
{
    EXPECT_FALSE(connection.IsConnected());
    EXPECT_TRUE(connection.StartAccess());
    EXPECT_TRUE(connection.StartAccess());
    EXPECT_EQ(connection.ReleaseAccess(), 1);
    EXPECT_TRUE(connection.IsConnected());
    EXPECT_EQ(connection.ReleaseAccess(), 0);
    EXPECT_FALSE(connection.IsConnected());
    // Releasing with nothing held stays at 0 instead of going below it.
    EXPECT_EQ(connection.ReleaseAccess(), 0);

    // The count is handed out as 16 bits; one past 0xFFFF is refused, not wrapped.
    for (int i = 0; i < 0xFFFF; ++i)
        ASSERT_TRUE(connection.StartAccess());
    EXPECT_FALSE(connection.StartAccess());
    // The refused start added nothing: 65,535 held less this one leaves 65,534, or 0xFFFE.
    EXPECT_EQ(connection.ReleaseAccess(), 0xFFFE);
    while (connection.ReleaseAccess() > 0) {
    }
    EXPECT_FALSE(connection.IsConnected());

    // Set only after the last release, so that the next StartAccess has to initialize again and
    // meets the code. It is logged in hex without a prefix.
    chip->initCode = 0x1f;
    connection.SetLogStream(&log);
    EXPECT_FALSE(connection.StartAccess());
    EXPECT_EQ(log.str(), "Starting Chip Access ... \n\tInitialize_CHIP::INIT_FOR_CHIP: Failed with error 1f\n");
}

TEST_F(ChipConnectionTest, ConnectingLogsTheDatabase)
{
    connection.SetLogStream(&log);
    ASSERT_TRUE(connection.StartAccess());
    EXPECT_EQ(log.str(), "Starting Chip Access ... Success.\nChip Database : PLANT\nChip Created  : " +
                             CalendarText(0) + "\n\n");
    // 24 characters is the length of a ctime text without its newline.
    EXPECT_EQ(CalendarText(0).size(), 24u);
    std::string name, date;
    EXPECT_TRUE(connection.GetDatabaseInfo(name, date));
    EXPECT_EQ(name, "undefined");
    EXPECT_EQ(date, "undefined");
}

TEST_F(ChipConnectionTest, WithoutAConnectionNothingReachesTheLibrary)
{
    // Preset so that a refused read that cleared or replaced it would show.
    std::string text = "kept";
    float out = 5;
    EXPECT_FALSE(connection.LoadPoint(1));
    EXPECT_EQ(connection.AccessPointFloat(1, 29, 0), 0.0f);
    EXPECT_EQ(connection.AccessPointInt(1, 11, 0), 0);
    EXPECT_EQ(connection.GetPointType(1), 0);
    EXPECT_FALSE(connection.ReadPointText(1, 23, text));
    EXPECT_FALSE(connection.ReadDDP(out, 1, 3, 0));
    EXPECT_FALSE(connection.WriteType31(1, 1, 2.0f));
    EXPECT_EQ(connection.SetNative(1, 29, 0, 1.0f), 0);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(chip->accessCalls, 0);
    EXPECT_TRUE(chip->sets.empty());
}

TEST_F(ChipConnectionTest, PointTextsLoseTheirPadding)
{
    ASSERT_TRUE(connection.StartAccess());
    chip->texts[{4, 23}] = "PUMP01  \t      ";
    chip->texts[{4, 24}] = "SIXTEEN CHARS OK"; // exactly 16: no terminator in the scratch
    std::string text;
    EXPECT_TRUE(connection.ReadPointText(4, 23, text));
    EXPECT_EQ(text, "PUMP01");
    EXPECT_TRUE(connection.ReadPointText(4, 24, text));
    EXPECT_EQ(text, "SIXTEEN CHARS OK");
    chip->types[4] = 5;
    EXPECT_EQ(connection.GetPointType(4), 5);
    // From here accesses fail: the text read reports false, and the type falls to 0 although 5 is
    // still set for the point.
    chip->accessCode = 3;
    EXPECT_FALSE(connection.ReadPointText(4, 23, text));
    EXPECT_EQ(connection.GetPointType(4), 0);
}

TEST_F(ChipConnectionTest, Type31Positions)
{
    ASSERT_TRUE(connection.StartAccess());
    auto& record = chip->records[9].bytes;
    // These positions are two bytes at 24 + 2 * position, so 6 lands at 36. The first byte counts
    // 256ths and the second whole units: 2.5 gives 128 and 2, while 2.3 has 76.8 256ths, rounded
    // to 77.
    struct Case {
        int position;
        float value;
        std::size_t offset;
        uint8_t first, second;
    } cases[] = {
        {6, 2.5f, 36, 128, 2}, {6, 2.25f, 36, 64, 2}, {5, 2.3f, 34, 77, 2}, {8, 0.0f, 40, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(connection.WriteType31(9, c.position, c.value));
        EXPECT_EQ(record[c.offset], c.first) << c.value;
        EXPECT_EQ(record[c.offset + 1], c.second) << c.value;
    }
    // Position 6 was written twice, so the later value is read: 2 + 64 / 256 = 2.25.
    EXPECT_FLOAT_EQ(connection.ReadType31(9, 6), 2.25f);
    // Positions 10 and 11 take one byte each, at 43 and 44, and act as switches: 0.5 is stored as
    // 1 and reads back as 1.0, and -1.0 is stored as 0.
    connection.WriteType31(9, 10, 0.5f);
    connection.WriteType31(9, 11, -1.0f);
    EXPECT_EQ(record[43], 1);
    EXPECT_EQ(record[44], 0);
    EXPECT_EQ(connection.ReadType31(9, 10), 1.0f);
    connection.WriteType31(9, 2, 12.5f);
    EXPECT_EQ(connection.ReadType31(9, 2), 12.5f);
    // 13 and 0 lie just outside the accepted positions.
    EXPECT_FALSE(connection.WriteType31(9, 13, 1.0f));
    EXPECT_FALSE(connection.WriteType31(9, 0, 1.0f));
}

TEST_F(ChipConnectionTest, FailingCallsAreLogged)
{
    ASSERT_TRUE(connection.StartAccess());
    // Each kind of call gets its own code, so a log line showing the wrong one stands out.
    chip->loadCode = 5;
    chip->setCode = 0x1a;
    chip->accessCode = 0x20;
    chip->tuningCode = 0xb;
    // Without a log stream the results are the same and nothing is written.
    EXPECT_FALSE(connection.LoadPoint(7));
    // Attached after the first LoadPoint, which is why the expected log holds a single loadpoint
    // line.
    connection.SetLogStream(&log);
    EXPECT_FALSE(connection.LoadPoint(7));
    connection.SetInt(7, 11, 3, 0);
    connection.SetNative(7, 29, 0, 1.5f);
    connection.SetHighway(7, 18, 0, 2.0f);
    connection.AccessPointFloat(7, 29, 1);
    float tuning = 0;
    EXPECT_FALSE(connection.ReadDDP(tuning, 7, 3, 0));
    connection.WriteDDP(7, 5, 0, 0.25f);
    EXPECT_EQ(log.str(),
              "loadpoint(7) == 5\n"
              "CHIP_setint (7,11,3,0) == 1a\n"
              "CHIP_setnative (7,29,0,1.5) == 1a\n"
              "CHIP_sethighway (7,18,0,2) == 1a\n"
              "Access_point (7,29,1,,) == 20\n"
              "Unable to read ddp value.  DBI=7 DDP=3,0 ReturnCode=b\n"
              "Unable to write ddp value.  DBI=7 DDP=5,0 Value=0.25 ReturnCode=b\n");
    // The fake records a set even when it answers with a failure code, so the words sent can still
    // be checked.
    ASSERT_EQ(chip->sets.size(), 3u);
    EXPECT_EQ(chip->sets[0].word, 3u);
    EXPECT_EQ(chip->sets[2].word, 2u); // the highway word made by entry 13
}

} // namespace
} // namespace tarvik
