// Lengths in the three display units and the registered metric inputs.
#include "world/editor/length_unit.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

namespace tarvik {
namespace {

// Checks how lengths are shown, converted and pushed to registered inputs. Formatting follows the
// global LengthUnit: 0 shows plain units, 1 metres of 100 units and 2 feet of 30 units. The
// fixture saves that global and empties the input registry after each test, so neither a changed
// unit nor a leftover input reaches the next one.
class LengthUnits : public ::testing::Test {
protected:
    void SetUp() override { saved = LengthUnit; }
    void TearDown() override
    {
        LengthUnit = saved;
        TheMetricInputCollections.clear();
    }
    int saved = 0;
};

TEST_F(LengthUnits, FormatLengthInEachUnit)
{
    // Units outside 0 to 2 are shown as feet: unit 7 turns 150 into 150 / 30 = 5.00 ft, and -1
    // turns 30 into 1.00 ft. NoLength becomes a dash as text and 0 as a number in each unit.
    const struct {
        int unit;
        float length;
        const char* text;
        float shown;
    } rows[] = {
        {0, 150.0f, "150.00", 150.0f},  {1, 150.0f, "1.50 m", 1.5f},   {2, 150.0f, "5.00 ft", 5.0f},
        {7, 150.0f, "5.00 ft", 5.0f},   {-1, 30.0f, "1.00 ft", 1.0f},  {1, -250.0f, "-2.50 m", -2.5f},
        {0, NoLength, "-", 0.0f},       {1, NoLength, "-", 0.0f},      {2, NoLength, "-", 0.0f},
    };
    // A desktop whose decimal separator is ',' changes none of the texts.
    const std::string savedNumeric = std::setlocale(LC_NUMERIC, nullptr);
    for (const char* numeric : {"C", "de_DE.UTF-8"}) {
        ASSERT_NE(std::setlocale(LC_NUMERIC, numeric), nullptr) << numeric << " is installed by scripts/setup";
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(numeric) + " " + std::to_string(row.unit) + " " + std::to_string(row.length));
            LengthUnit = row.unit;
            EXPECT_EQ(FormatLength(row.length), row.text);
            EXPECT_NEAR(ToDisplayLength(row.length), row.shown, 1e-5f);
        }
    }
    // Restored from a std::string copy, since the buffer setlocale returns may be overwritten by
    // later setlocale calls.
    std::setlocale(LC_NUMERIC, savedNumeric.c_str());
    LengthUnit = 1;
    // Each component is converted on its own, so a missing y becomes 0 while x and z are still
    // divided by 100.
    const Vec3 shown = ToDisplayVec3(Vec3(100.0f, NoLength, -50.0f));
    EXPECT_FLOAT_EQ(shown.x, 1.0f);
    EXPECT_FLOAT_EQ(shown.y, 0.0f);
    EXPECT_FLOAT_EQ(shown.z, -0.5f);
}

TEST_F(LengthUnits, ConversionsGoBothWays)
{
    EXPECT_FLOAT_EQ(FeetToUnits(1.0f), 30.0f);
    EXPECT_NEAR(UnitsToFeet(30.0f), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(MetresToUnits(1.5f), 150.0f);
    EXPECT_FLOAT_EQ(UnitsToMetres(150.0f), 1.5f);
}

// One unregister removes every registration of an input, and a change of
// unit reaches the inputs that remain, in order.
TEST_F(LengthUnits, RegistryRefreshesWhatIsRegistered)
{
    wxMetricInputCollection a(nullptr, nullptr, nullptr);
    wxMetricInputCollection b(nullptr, nullptr, nullptr);
    RegisterMetricInputs(&a);
    RegisterMetricInputs(&b);
    RegisterMetricInputs(&a);
    UnregisterMetricInputs(&a);
    ASSERT_EQ(TheMetricInputCollections.size(), 1u);
    EXPECT_EQ(TheMetricInputCollections.front(), &b);
    SetLengthUnit(1);
    EXPECT_EQ(LengthUnit, 1);
    EXPECT_EQ(b.ShownUnit(), 1);
    EXPECT_EQ(a.ShownUnit(), 2); // the preference's unit, never refreshed
    // A unit out of range reaches the input as 2, feet, in line with how lengths are formatted.
    SetLengthUnit(5);
    EXPECT_EQ(b.ShownUnit(), 2);
}

} // namespace
} // namespace tarvik
