/*
 * Checks what UnitConverter writes to its user file and what it accepts back. A TempConfigHome
 * comes first in each test, since starting a Converter already looks for the file in the
 * configuration folder. Some tests save with one converter and start or reload another state from
 * the same file; others hand-write an archive field by field and load it by path. The results are
 * then read from the metrics and units in memory, from the collected messages, or from the raw
 * bytes on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

#include "core/archive/archive.h"
#include "language/tests/values_test_support.h"
#include "language/units/unit_converter.h"

namespace tarvik {
namespace {

using testing::TempConfigHome;

// A started converter together with the messages it posted. The poster captures this object's
// address, so a copy would still post into the original.
struct Converter {
    UnitConverter converter;
    std::vector<std::string> messages;
    Converter()
    {
        // Set before Initialize, because a missing file is reported during the start; a poster set
        // later would miss that message.
        converter.SetMessagePoster([this](const std::string& text) { messages.push_back(text); });
        converter.Initialize();
    }
    // Gives null for an unknown metric as well as for an unknown unit, so a null result alone does
    // not tell which was absent.
    Unit* U(const char* metric, const char* unit)
    {
        Metric* m = converter.FindMetric(metric);
        return m ? m->FindUnit(unit) : nullptr;
    }
};

// A file that cannot be opened reads as an empty string, so a caller has to rule out emptiness
// before looking at single bytes.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteArchiveFile(const std::string& path, const std::function<void(Archive&)>& write)
{
    Archive archive;
    // ASSERT_EQ returns from this helper only: when the open fails the test is marked failed but
    // goes on with its Load.
    ASSERT_EQ(archive.Open(path, "w"), 1);
    write(archive);
    archive.Close();
}

TEST(UnitConverterFile, SaveThenStartAgainKeepsTheUsersSystem)
{
    TempConfigHome home;
    {
        // The inner scope ends this converter before the second one starts, so nothing but the
        // file can carry the state across.
        Converter first;
        EXPECT_EQ(first.messages.size(), 1u); // no file yet
        // A factor says how many of the unit make one base unit. With feet as the base and 660
        // feet to a furlong, that is 1/660, just as inches have 12.
        first.converter.AddUnit("length", "furlongs", 1.0 / 660, SystemEnglish, KindLinear);
        first.converter.AddUnit("custom", "widgets", 1, SystemMetric, KindLinear);
        first.converter.AddUnit("custom", "kilowidgets", 0.001, SystemMetric, KindLinear);
        // Unlike custom above, the metric unique is expected to be gone after the restart.
        first.converter.AddUnit("unique", "one", 1, SystemAll, KindLinear);
        first.U("length", "inches")->factor = 10; // a changed built-in factor lasts until the next start
        first.converter.SetSystem(SystemMetric);
        Metric* length = first.converter.FindMetric("length");
        // GetDefaultUnit is asked below without naming a system, so its answer of meters needs
        // both this default and the chosen system to survive.
        length->SetDefaultUnit(SystemMetric, first.U("length", "meters"));
        first.converter.SetModified(true);
        ASSERT_TRUE(first.converter.Save());
        EXPECT_FALSE(first.converter.IsModified());
    }
    std::string bytes = ReadFile(home.Folder() + "/tarvik/unitconverter.dat");
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes[0], 'C'); // compressed
    EXPECT_EQ(std::filesystem::directory_iterator(home.Folder() + "/tarvik")->path().filename(),
              "unitconverter.dat"); // and no temporary left beside it

    Converter second;
    EXPECT_TRUE(second.messages.empty());
    EXPECT_EQ(second.converter.GetSystem(), SystemMetric);
    ASSERT_NE(second.U("length", "furlongs"), nullptr);
    EXPECT_DOUBLE_EQ(second.U("length", "furlongs")->factor, 1.0 / 660);
    EXPECT_EQ(second.U("length", "furlongs")->system, SystemEnglish);
    EXPECT_EQ(second.U("length", "inches")->factor, 12);
    EXPECT_EQ(second.converter.GetDefaultUnit("length")->GetName(), "meters");
    EXPECT_EQ(second.converter.FindMetric("unique"), nullptr);
    // The total takes in custom, which stands last, after the built-in metrics.
    ASSERT_EQ(second.converter.Metrics().size(), 23u);
    EXPECT_EQ(second.converter.Metrics().back()->GetName(), "custom");
    EXPECT_EQ(second.converter.FindMetric("custom")->GetBaseUnit(), second.U("custom", "widgets"));
    EXPECT_DOUBLE_EQ(second.U("custom", "kilowidgets")->factor, 0.001);
}

TEST(UnitConverterFile, LoadingTwiceAddsNothingTwice)
{
    TempConfigHome home;
    Converter c;
    c.converter.AddUnit("custom", "widgets", 1, SystemMetric, KindLinear);
    ASSERT_TRUE(c.converter.Save());
    // Counted after the save, so the file describes just what memory holds. Each Load then has to
    // match its records to present metrics and units by name instead of appending them.
    std::size_t metrics = c.converter.Metrics().size();
    std::size_t lengthUnits = c.converter.FindMetric("length")->Units().size();
    EXPECT_TRUE(c.converter.Load());
    EXPECT_TRUE(c.converter.Load());
    EXPECT_EQ(c.converter.Metrics().size(), metrics);
    EXPECT_EQ(c.converter.FindMetric("length")->Units().size(), lengthUnits);
    EXPECT_EQ(c.converter.FindMetric("custom")->Units().size(), 1u);
}

TEST(UnitConverterFile, OldAndOddFiles)
{
    TempConfigHome home;
    Converter c;
    // Chosen beforehand, because a version 1.0 file says nothing of the system and loading it must
    // leave this choice alone.
    c.converter.SetSystem(SystemEnglish);
    std::string path = home.Folder() + "/old.dat";

    // Version 1.0: four fields per unit and no unit system at the end.
    WriteArchiveFile(path, [](Archive& a) {
        a.WriteFloat(1.0f);
        // Two metrics follow. Each has its name, a unit count, the units (name, factor and two
        // shorts), then a short 1 announcing the name of the base unit.
        a.WriteShort(2);
        a.WriteString("length");
        a.WriteShort(2);
        a.WriteString("hands");
        a.WriteDouble(3.0);
        a.WriteShort(1);
        a.WriteShort(1);
        a.WriteString("feet"); // the base keeps its factor
        a.WriteDouble(9.0);
        a.WriteShort(1);
        a.WriteShort(1);
        a.WriteShort(1);
        a.WriteString("feet");
        a.WriteString("rods");
        a.WriteShort(1);
        a.WriteString("rod");
        a.WriteDouble(1.0);
        a.WriteShort(1);
        a.WriteShort(1);
        a.WriteShort(1);
        a.WriteString("no such unit");
    });
    EXPECT_TRUE(c.converter.Load(path));
    EXPECT_EQ(c.converter.GetSystem(), SystemEnglish);
    ASSERT_NE(c.U("length", "hands"), nullptr);
    EXPECT_EQ(c.U("length", "hands")->factor, 3);
    // The four fields hold nothing for defaultFor, so the loaded unit shows -1.
    EXPECT_EQ(c.U("length", "hands")->defaultFor, -1);
    EXPECT_EQ(c.U("length", "feet")->factor, 1);
    EXPECT_EQ(c.converter.FindMetric("length")->GetBaseUnit(), c.U("length", "feet"));
    // A base name that names no unit: the unit whose factor is 1 is the base.
    EXPECT_EQ(c.converter.FindMetric("rods")->GetBaseUnit(), c.U("rods", "rod"));
}

TEST(UnitConverterFile, RecordsWithUnusableFactorsAreRefused)
{
    TempConfigHome home;
    Converter c;
    std::string path = home.Folder() + "/zero.dat";
    WriteArchiveFile(path, [](Archive& a) {
        a.WriteFloat(2.296f);
        a.WriteShort(1);
        a.WriteString("length");
        // Units of this version have a fifth field, a short. A refused record must still be read
        // to its end, or the next name would be taken from the wrong place.
        a.WriteShort(3);
        a.WriteString("inches"); // linear with factor 0: the unit keeps what it had
        a.WriteDouble(0.0);
        a.WriteShort(1);
        a.WriteShort(1);
        a.WriteShort(-1);
        a.WriteString("nothings"); // a new linear unit with a negative factor is not added
        a.WriteDouble(-4.0);
        a.WriteShort(1);
        a.WriteShort(1);
        a.WriteShort(-1);
        a.WriteString("oddities"); // nor one of a kind that no conversion knows
        a.WriteDouble(2.0);
        a.WriteShort(1);
        a.WriteShort(99);
        a.WriteShort(-1);
        // Zero here means that no base name follows; the last short stands where this version
        // keeps the unit system.
        a.WriteShort(0);
        a.WriteShort(4);
    });
    // Refusing single records does not make the load as a whole fail.
    EXPECT_TRUE(c.converter.Load(path));
    EXPECT_EQ(c.U("length", "inches")->factor, 12);
    EXPECT_EQ(c.U("length", "nothings"), nullptr);
    EXPECT_EQ(c.U("length", "oddities"), nullptr);
    // Converting to the base divides by a linear factor, so a zero that slipped in would show up
    // here as infinity.
    for (auto& unit : c.converter.FindMetric("length")->Units())
        EXPECT_TRUE(std::isfinite(unit->ToBase(1))) << unit->GetName();
}

TEST(UnitConverterFile, MissingAndDamagedFiles)
{
    TempConfigHome home;
    Converter c;
    ASSERT_EQ(c.messages.size(), 1u);
    EXPECT_EQ(c.messages[0],
              "Problem loading unit converter data file '" + home.Folder() + "/tarvik/unitconverter.dat'.");

    c.converter.AddUnit("custom", "widgets", 1, SystemMetric, KindLinear);
    c.converter.AddUnit("custom", "gadgets", 2, SystemMetric, KindLinear);
    ASSERT_TRUE(c.converter.Save());
    std::string path = home.Folder() + "/tarvik/unitconverter.dat";
    std::string whole = ReadFile(path);
    std::size_t units = c.converter.FindMetric("custom")->Units().size();
    // The list needs one common type, hence the explicit size_t. The cuts run from a single byte
    // to all but the last three.
    for (std::size_t cut : {std::size_t(1), whole.size() / 3, whole.size() / 2, whole.size() - 3}) {
        std::string damaged = home.Folder() + "/damaged.dat";
        // The unnamed stream closes at the end of the statement, so the bytes are on disk before
        // Load opens the file.
        std::ofstream(damaged, std::ios::binary) << whole.substr(0, cut);
        EXPECT_TRUE(c.converter.Load(damaged)) << cut;
        // Both units are already in memory, so the count stays at 2 whether or not the cut file
        // still reaches their records.
        EXPECT_EQ(c.converter.FindMetric("custom")->Units().size(), units);
    }
    std::string garbage = home.Folder() + "/garbage.dat";
    std::ofstream(garbage, std::ios::binary) << std::string(64, '\xff');
    EXPECT_TRUE(c.converter.Load(garbage));
}

TEST(UnitConverterFile, AFailedSaveKeepsTheFileAndTheModifiedMark)
{
    TempConfigHome home;
    Converter c;
    ASSERT_TRUE(c.converter.Save());
    std::string path = home.Folder() + "/tarvik/unitconverter.dat";
    std::string before = ReadFile(path);

    // The configuration folder is a file: nothing can be created there.
    std::string blocked = home.Folder() + "/blocked";
    std::ofstream(blocked) << "x";
    // The folder is looked up again at each save, so changing the variable is enough to redirect
    // this converter.
    setenv("XDG_CONFIG_HOME", blocked.c_str(), 1);
    // Makes memory differ from the file, so that a save that touched the old file would show in
    // the byte comparison.
    c.converter.AddUnit("custom", "widgets", 1, SystemMetric, KindLinear);
    c.converter.SetModified(true);
    EXPECT_FALSE(c.converter.Save());
    EXPECT_TRUE(c.converter.IsModified());
    setenv("XDG_CONFIG_HOME", home.Folder().c_str(), 1);
    // The path was built before the redirection and is absolute, so it still names the first file.
    EXPECT_EQ(ReadFile(path), before);

    // A configuration folder that does not exist yet is made, however deep.
    setenv("XDG_CONFIG_HOME", (home.Folder() + "/new/deeper").c_str(), 1);
    EXPECT_TRUE(c.converter.Save());
    setenv("XDG_CONFIG_HOME", home.Folder().c_str(), 1);
    EXPECT_TRUE(std::filesystem::exists(home.Folder() + "/new/deeper/tarvik/unitconverter.dat"));
}

TEST(UnitConverterFile, UserFileFollowsXdgConfigHome)
{
    TempConfigHome home;
    EXPECT_EQ(UnitConverter::UserFilePath(), home.Folder() + "/tarvik/unitconverter.dat");
    const char* userHome = std::getenv("HOME");
    const std::string fallback = std::string(userHome && *userHome ? userHome : ".") + "/.config/tarvik/unitconverter.dat";
    // An empty or relative value counts as unset, and the path falls back to .config under HOME,
    // or under the current folder when HOME is missing or empty.
    for (const char* ignored : {"", "relative/folder"}) {
        setenv("XDG_CONFIG_HOME", ignored, 1);
        EXPECT_EQ(UnitConverter::UserFilePath(), fallback) << ignored;
    }
}

} // namespace
} // namespace tarvik
