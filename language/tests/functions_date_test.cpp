// The date, time, interval and scheduling built-ins with a fixed clock and a
// stand-in executive.
#include "core/base/clock.h"
#include "language/functions/date_functions.h"
#include "language/functions/function_library.h"
#include "language/procedures/procedure_script.h"
#include "language/procedures/procedure_services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>

namespace tarvik {
namespace {

// Time stands still unless a test changes now. The frequency is 1 and not 0, so a division by it
// stays defined.
class FixedClock final : public Clock {
public:
    uint32_t TickMilliseconds() override { return 0; }
    int64_t PerformanceCounter() override { return 0; }
    int64_t PerformanceFrequency() override { return 1; }
    std::time_t Now() override { return now; }
    std::time_t now = 0;
};

// An owner with nothing but an identity; the scheduling test compares its address. Its number
// agrees with the one id that FakeExecutive::FindDiscreteItem accepts.
class FakeItem final : public ProcedureOwner {
public:
    int32_t GetItemNumber() const override { return 7; }
    NumObjList* GetStaticVariables() override { return nullptr; }
    NumObjList* GetDynamicVariables() override { return nullptr; }
    PortListView* GetPortList() override { return nullptr; }
};

// Holds the interval state as plain fields that a test can set before a run and inspect after it,
// and records scheduling requests instead of carrying them out.
class FakeExecutive final : public IntervalExecutive {
public:
    uint32_t GetIntervalCounter() override { return interval; }
    void SetIntervalCounter(uint32_t value) override { interval = value; }
    float GetIntervalFraction() override { return fraction; }
    int32_t GetPassCount() override { return passes; }
    int32_t GetBurstRequest() override { return burst; }
    void SetBurstRequest(int32_t count) override { burst = count; }
    ProcedureOwner* FindDiscreteItem(int32_t id) override
    {
        // Counted for misses as well as hits, so a test can tell how often a call site really
        // searched.
        ++lookups;
        return id == 7 ? &discrete : nullptr;
    }
    // Keeps the item's address without owning it, in the order of the requests.
    void ScheduleItem(ProcedureOwner& item, int32_t ahead) override { scheduled.push_back({&item, ahead}); }

    uint32_t interval = 10;
    float fraction = 1.0f;
    int32_t passes = 1;
    int32_t burst = 0;
    int lookups = 0;
    FakeItem discrete;
    std::vector<std::pair<ProcedureOwner*, int32_t>> scheduled;
};

// 2027-03-01 09:05:07 UTC
constexpr std::time_t FirstOfMarch = 1803891907;

// Replaces three pieces of process-wide state, the time zone, the clock and the interval
// executive, for the length of one test. The replacements are members of the fixture, so TearDown
// must detach them before they are destroyed.
class DateBuiltIns : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallBuiltInFamily(AddDateBuiltIns);
        const char* tz = std::getenv("TZ");
        // Copied into a string because setenv may invalidate the pointer getenv returned. The
        // optional keeps an unset TZ apart from an empty one, which TearDown restores differently.
        savedTz = tz ? std::optional<std::string>(tz) : std::nullopt;
        setenv("TZ", "UTC", 1);
        // Makes the C library take up the new TZ, so that local time equals UTC and the expected
        // hour is 9 on every machine.
        tzset();
        clock.now = FirstOfMarch;
        previousClock = SetClock(&clock);
        previousExecutive = SetIntervalExecutive(&executive);
    }
    void TearDown() override
    {
        SetIntervalExecutive(previousExecutive);
        SetClock(previousClock);
        if (savedTz)
            setenv("TZ", savedTz->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScriptOutcome Run(const std::string& text)
    {
        std::string problem;
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
        // function returns an outcome.
        EXPECT_TRUE(script.Read(text, problem)) << problem;
        ScriptOutcome outcome = script.Run();
        EXPECT_TRUE(outcome.compiled) << (outcome.compileMessages.empty() ? "" : outcome.compileMessages[0]);
        return outcome;
    }
    // The name must be one the script declares, since the result of Find is dereferenced without a
    // test.
    std::string Text(const char* name) { return script.Variables().Find(name)->GetString(); }
    float Number(const char* name) { return script.Variables().Find(name)->GetFloat(); }

    FixedClock clock;
    FakeExecutive executive;
    Clock* previousClock = nullptr;
    IntervalExecutive* previousExecutive = nullptr;
    std::optional<std::string> savedTz;
    ProcedureScript script;
};

TEST_F(DateBuiltIns, DateAndTimeGoIntoTheArguments)
{
    // The destinations deliberately mix int, float and short, so the number forms must convert to
    // whatever type the variable has.
    Run("// var string m\n// var string d\n// var string y\n// var string c\n"
        "// var string h\n// var string n\n// var string s\n// var string t\n"
        "// var int mo\n// var float da\n// var short ye\n// var int ho\n// var int mi\n// var int se\n"
        "_GetDateInText(m, d, y, c);\n_GetTimeInText(h, n, s, t);\n"
        "_GetDateInNumbers(mo, da, ye);\n_GetTimeInNumbers(ho, mi, se);\n");
    EXPECT_EQ(Text("m"), "March");
    EXPECT_EQ(Text("d"), "1");
    EXPECT_EQ(Text("y"), "2027");
    EXPECT_EQ(Text("c"), "March 1, 2027");
    // The parts are joined without padding, so 09:05:07 reads 9:5:7.
    EXPECT_EQ(Text("t"), "9:5:7");
    EXPECT_EQ(Text("n"), "5");
    EXPECT_EQ(Number("mo"), 3.0f);
    EXPECT_EQ(Number("da"), 1.0f);
    EXPECT_EQ(Number("ye"), 2027.0f);
    EXPECT_EQ(Number("ho"), 9.0f);
    EXPECT_EQ(Number("mi"), 5.0f);
    EXPECT_EQ(Number("se"), 7.0f);
}

TEST(MonthText, SpellsTheMonthsAsTheDateTextsDo)
{
    std::map<int, std::string> expected = {{0, "???"}, {1, "Jan"}, {3, "March"}, {7, "July"},
                                           {9, "Sept"}, {12, "Dec"}, {13, "???"}};
    for (const auto& [month, text] : expected)
        EXPECT_EQ(MonthText(month), text) << month;
}

TEST_F(DateBuiltIns, ArgumentsMustBeVariablesOfTheRightKind)
{
    std::string problem;
    // m is a float where the month's text has to be stored, so compilation is refused before
    // anything runs.
    ASSERT_TRUE(script.Read("// var float m\n// var string d\n// var string y\n// var string c\n"
                            "_GetDateInText(m, d, y, c);\n",
                            problem));
    EXPECT_FALSE(script.Run().compiled);
    // The constant 3 stands where the minutes would be written, and a constant cannot receive a
    // value.
    ASSERT_TRUE(script.Read("// var int h\n_GetTimeInNumbers(h, 3, h);\n", problem));
    EXPECT_FALSE(script.Run().compiled);
}

TEST_F(DateBuiltIns, SetIntervalNeverMovesBackwards)
{
    // The executive starts at interval 10. Asking for 9 is refused with 0, asking for the current
    // 10 is accepted, and 15 moves the counter forward.
    Run("// var float a\n// var float b\n// var float c\n// var float now\n"
        "a = _SetInterval(9);\nb = _SetInterval(10);\nc = _SetInterval(15);\nnow = _GetInterval();\n");
    EXPECT_EQ(Number("a"), 0.0f);
    EXPECT_EQ(Number("b"), 1.0f);
    EXPECT_EQ(Number("c"), 1.0f);
    EXPECT_EQ(Number("now"), 15.0f);
    EXPECT_EQ(executive.interval, 15u);
}

TEST_F(DateBuiltIns, IntervalPositionAndSecondsPerInterval)
{
    const char* text = "// option seconds 0.25\n// var float s\n// var float e\n// var float f\n// var float spi\n"
                       "s = _IsStartOfInterval();\ne = _IsEndOfInterval();\nf = _GetIntervalFraction();\n"
                       "spi = _GetSecondsPerInterval();\n";
    Run(text);
    EXPECT_EQ(Number("s"), 1.0f);
    EXPECT_EQ(Number("e"), 1.0f);
    EXPECT_EQ(Number("spi"), 0.25f);
    // With one pass and a fraction of 1 the run was both the start and the end of its interval. A
    // second pass at fraction 0.5 is neither.
    executive.passes = 2;
    executive.fraction = 0.5f;
    Run(text);
    EXPECT_EQ(Number("s"), 0.0f);
    EXPECT_EQ(Number("e"), 0.0f);
    EXPECT_EQ(Number("f"), 0.5f);
}

TEST_F(DateBuiltIns, BurstRequestKeepsTheLargerCount)
{
    executive.burst = 8;
    Run("// var float r\nr = _ScheduleIntervalBurst(5);\n");
    EXPECT_EQ(executive.burst, 8);
    // The request is answered with 1 although the pending count of 8 was larger and stayed.
    EXPECT_EQ(Number("r"), 1.0f);
    executive.burst = 0;
    Run("// var float r\nr = _ScheduleIntervalBurst(5);\n");
    EXPECT_EQ(executive.burst, 5);
}

TEST_F(DateBuiltIns, SchedulingTruncatesTheIntervalAndCachesTheItem)
{
    // The loop evaluates the same call twice with different values of ahead: 2.9 becomes 2 and
    // -1.5 becomes -1, so truncation is toward zero and not down to -2.
    Run("// var float id = 7\n// var float i\n// var float ahead = 2.9\n"
        "for (i = 0; i < 2; i = i + 1) {\n  _ScheduleAnyItem(id, ahead);\n  ahead = -1.5;\n}\n"
        "_ScheduleThisItem(3.7);\n");
    ASSERT_EQ(executive.scheduled.size(), 3u);
    EXPECT_EQ(executive.scheduled[0].first, &executive.discrete);
    EXPECT_EQ(executive.scheduled[0].second, 2);
    EXPECT_EQ(executive.scheduled[1].second, -1);
    // Two evaluations of one call with the same id search only once; the second uses the item
    // already found.
    EXPECT_EQ(executive.lookups, 1);
    EXPECT_EQ(executive.scheduled[2].second, 3);
    // _ScheduleThisItem passes the running script as the item. The cast gives the pointer the type
    // stored in the record.
    EXPECT_EQ(executive.scheduled[2].first, static_cast<ProcedureOwner*>(&script));

    // The executive knows only id 7, so its null answer for 8 ends the run with code 4 and no
    // text.
    ScriptOutcome failed = Run("_ScheduleAnyItem(8, 1);\n");
    EXPECT_TRUE(failed.failed);
    EXPECT_EQ(failed.error.code, 4);
    EXPECT_EQ(failed.error.text, "");
}

} // namespace
} // namespace tarvik
