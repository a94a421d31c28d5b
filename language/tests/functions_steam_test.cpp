// The steam-table built-ins against reference values that a separate script
// (steam_table_reference.py) computes from the same property steps.
#include "language/functions/function_library.h"
#include "language/functions/steam_functions.h"
#include "language/procedures/procedure_script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tarvik {
namespace {

// Checks the steam calculations first by calling SteamProperties directly and then through
// procedures that use the built-ins. The direct tests compare whole states with rows read from a
// text table and probe the ends of the accepted ranges. The procedure test installs the built-ins,
// runs one script that calls all six conversions, and reads the results back from its variables.
struct ReferenceCase {
    char given;
    float input;
    float quality;
    SteamState expected;
};

// A file that cannot be opened yields an empty vector rather than an error, so the caller has to
// check the number of rows.
std::vector<ReferenceCase> ReadReferenceTable()
{
    std::ifstream file(std::filesystem::path(TARVIK_TEST_SOURCE_DIR) / "tests" / "data" / "steam_table_reference.txt");
    std::vector<ReferenceCase> cases;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream in(line);
        // The table writes decimals with a point, so the reading must not depend on the global
        // locale.
        in.imbue(std::locale::classic());
        ReferenceCase c{};
        in >> c.given >> c.input >> c.quality >> c.expected.pressure >> c.expected.temperature >> c.expected.volume >>
            c.expected.enthalpy;
        // One missing or non-numeric field puts the stream in a failed state, which drops the
        // whole line. This also skips prose and blank lines.
        if (in)
            cases.push_back(c);
    }
    return cases;
}

// Float rounding of the intermediate terms may differ in the last place.
void ExpectClose(float actual, float expected, const std::string& what)
{
    // The fixed part keeps the tolerance usable near zero. For 1000 the allowance is about 0.004,
    // for 0.01672 about 0.00000107.
    EXPECT_NEAR(actual, expected, 4e-6 * std::fabs(expected) + 1e-6) << what;
}

TEST(SteamProperties, MatchesTheReferenceTable)
{
    std::vector<ReferenceCase> cases = ReadReferenceTable();
    // Without this, a missing or badly cut table would let the loop pass with nothing compared.
    ASSERT_GT(cases.size(), 80u);
    for (const ReferenceCase& c : cases) {
        // A row starting with P gives a pressure; any other letter is taken as a temperature. The
        // argument that is not given is passed as 0.
        bool byPressure = c.given == 'P';
        SteamState state = SteamProperties(byPressure ? SteamGiven::Pressure : SteamGiven::Temperature,
                                           byPressure ? c.input : 0.0f, c.quality, byPressure ? 0.0f : c.input);
        std::string what = std::string(1, c.given) + " " + std::to_string(c.input) + " q " + std::to_string(c.quality);
        ExpectClose(state.pressure, c.expected.pressure, what + " pressure");
        ExpectClose(state.temperature, c.expected.temperature, what + " temperature");
        ExpectClose(state.volume, c.expected.volume, what + " volume");
        ExpectClose(state.enthalpy, c.expected.enthalpy, what + " enthalpy");
    }
}

TEST(SteamProperties, ClampsThePressureButNotTheTemperatureItGives)
{
    // 0.05 is raised to 0.088, and the temperature belonging to that pressure lies below 32.02,
    // the floor applied to a temperature given as input. The last case shows that floor: 10
    // becomes 32.02.
    SteamState low = SteamProperties(SteamGiven::Pressure, 0.05f, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(low.pressure, 0.088f);
    EXPECT_LT(low.temperature, 32.02f); // about 31.825
    SteamState high = SteamProperties(SteamGiven::Pressure, 5000.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(high.pressure, 3203.6f);
    EXPECT_FLOAT_EQ(high.temperature, 705.44f);
    SteamState cold = SteamProperties(SteamGiven::Temperature, 0.0f, 0.0f, 10.0f);
    EXPECT_FLOAT_EQ(cold.temperature, 32.02f);
}

class SteamBuiltIns : public ::testing::Test {
protected:
    void SetUp() override { InstallBuiltInFamily(AddSteamBuiltIns); }
};

TEST_F(SteamBuiltIns, ProceduresCallThemByTheirPrototypes)
{
    ProcedureScript script;
    std::string problem;
    // The second argument is the quality: 0 asks for the liquid and 1 for dry steam, hence the
    // enthalpies of about 180 and 1151 near the same boiling point.
    ASSERT_TRUE(script.Read("// var float p\n// var float t\n// var float hl\n// var float hv\n// var float v\n"
                            "// var float tp\n"
                            "p = _SteamPressureFromTemperature(212, 1);\n"
                            "v = _SteamVolumeFromTemperature(212, 0);\n"
                            "hl = _SteamEnthalpyFromTemperature(212, 0);\n"
                            "t = _SteamTemperatureFromPressure(100, 1);\n"
                            "hv = _SteamEnthalpyFromPressure(14.696, 1);\n"
                            "tp = _SteamVolumeFromPressure(100, 1);\n",
                            problem))
        << problem;
    ScriptOutcome outcome = script.Run();
    // The test for emptiness keeps the failure message from indexing an empty list.
    ASSERT_TRUE(outcome.compiled) << (outcome.compileMessages.empty() ? "" : outcome.compileMessages[0]);
    auto value = [&](const char* name) { return script.Variables().Find(name)->GetFloat(); };
    EXPECT_NEAR(value("p"), 14.698, 0.001);
    EXPECT_NEAR(value("v"), 0.01672, 0.00001);
    EXPECT_NEAR(value("hl"), 180.40, 0.01);
    EXPECT_NEAR(value("t"), 327.85, 0.01);
    EXPECT_NEAR(value("hv"), 1150.98, 0.01);
    EXPECT_NEAR(value("tp"), 4.422, 0.001);

    Function* function = GetFunctionLibrary().FindWithCount("_SteamEnthalpyFromPressure", 2);
    ASSERT_NE(function, nullptr);
    EXPECT_FALSE(function->NeedsOwnInstance());
    EXPECT_EQ(function->GetHelpText(), "Internally defined.\nReturns the steam enthalpy, given the pressure and "
                                       "quality.\n\nquality = 1.0 is dry steam");
    EXPECT_EQ(function->parameters.At(0)->GetName(), "pressure");
    EXPECT_EQ(function->parameters.At(1)->GetName(), "quality");
}

} // namespace
} // namespace tarvik
