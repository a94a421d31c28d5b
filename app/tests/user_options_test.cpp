// The user options as an archive block of a configuration and as the user's
// old "useroptions.dat": round trips, the version gates, damaged data.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/user_options.h"
#include "core/archive/archive.h"
#include "core/exception_code.h"
#include "language/procedures/procedure_services.h"
#include "language/units/unit_converter.h"
#include "language/values/numobj.h"
#include "language/values/numobj_list.h"

namespace tarvik {
namespace {

// Writes option records into memory buffers or a temporary configuration folder, reads them back
// into other records and compares the fields. The helpers fill a record with changed values, build
// a block of a chosen version with a chosen number of lists, and read a block from raw bytes. All
// tests share the folder, which the suite sets up once before the first of them and deletes after
// the last. The final test alone works on the program-wide record, so it puts the defaults back
// before it ends.
class UserOptionsBlock : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The process id keeps test programs that run at the same time out of each other's folder.
        folder_ = std::filesystem::temp_directory_path() / ("tarvik_options_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        // The last argument replaces a value that is already set, so the file test works in the
        // temporary folder and not on the user's own options.
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        if (!GetUnitConverter().IsInitialized())
            GetUnitConverter().Initialize();
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(folder_); }

    // A block as an older program wrote it: the version, then the lists it had.
    static std::string BlockOfVersion(UserOptions& source, float version, int lists)
    {
        // Registering ties the lists to the fields and keeps their present values, so a caller may
        // run Change first and still find 4 or 7 in the saved lists.
        source.RegisterOptions();
        std::stringbuf buffer;
        Archive archive(&buffer, true);
        archive.WriteFloat(version);
        for (int i = 1; i <= lists; ++i)
            source.List(i)->Save(archive);
        return buffer.str();
    }
    // Damage can show up as a false result or as a thrown ExceptionCode; tests that feed damaged
    // bytes have to accept both.
    static bool Read(UserOptions& target, const std::string& bytes)
    {
        std::stringbuf buffer(bytes);
        Archive archive(&buffer, false);
        return target.ReadFromArchive(archive);
    }
    // The values must differ from the defaults, or a field that was never read would pass: grid
    // width is 7 against 20, balance passes 99 against 15.
    static void Change(UserOptions& options)
    {
        options.runTerminateCond = 4;        // list 1
        options.secondsPerInterval = 0.25f;  // list 1
        options.divideByZeroMode = 3;        // list 4
        options.maxBalancePasses = 99;       // list 5
        options.gridWidth = 7;               // list 6
        options.format = "%.2f";
        options.textAlignment = 2;
        options.flags = 0x1234;
    }

    static std::filesystem::path folder_;
};
std::filesystem::path UserOptionsBlock::folder_;

TEST_F(UserOptionsBlock, RegisterPublishesEveryKeyOnce)
{
    UserOptions options;
    options.RegisterOptions();
    // The second call must add nothing, otherwise the total below would exceed 80.
    options.RegisterOptions();
    int total = 0;
    for (int i = 1; i <= 6; ++i)
        total += options.List(i)->Count();
    EXPECT_EQ(total, 80);
    EXPECT_EQ(options.List(2)->Count(), 0);
    EXPECT_EQ(options.List(3)->Count(), 0);
    ASSERT_NE(options.defaultResources, nullptr);
    ASSERT_NE(options.defaultStrings, nullptr);
    // A key's value is the field itself.
    NumObj* width = options.List(6)->Find("grid width");
    ASSERT_NE(width, nullptr);
    // The field changes after registration and the key already found must show 33, which a copy
    // taken earlier would not.
    options.gridWidth = 33;
    EXPECT_EQ(width->GetFloat(), 33.0f);
    EXPECT_NE(options.List(6)->Find("data word 1"), nullptr);
    EXPECT_NE(options.List(1)->Find("interval burst"), nullptr);
}

TEST_F(UserOptionsBlock, RoundTripThroughTheArchive)
{
    UserOptions written;
    written.RegisterOptions();
    Change(written);
    std::stringbuf buffer;
    {
        // The inner scope ends the archive's life before the buffer's contents are taken.
        Archive archive(&buffer, true);
        written.WriteToArchive(archive);
        EXPECT_TRUE(archive.Good());
    }
    // This record is not registered by the test, so reading has to work on a fresh one.
    UserOptions read;
    EXPECT_TRUE(Read(read, buffer.str()));
    EXPECT_EQ(read.runTerminateCond, 4);
    EXPECT_FLOAT_EQ(read.secondsPerInterval, 0.25f);
    EXPECT_EQ(read.divideByZeroMode, 3);
    EXPECT_EQ(read.maxBalancePasses, 99);
    EXPECT_EQ(read.gridWidth, 7);
    EXPECT_EQ(read.format, "%.2f");
    EXPECT_EQ(read.textAlignment, 2); // the current version keeps it
    EXPECT_EQ(read.flags, 0x1234);
}

TEST_F(UserOptionsBlock, VersionGates)
{
    // The stored float is widened to double and compared with the thresholds:
    // 1.539f is 1.53900003 (above 1.539), 1.749f is 1.74899995 (below 1.749).
    struct Case {
        float version;
        bool list4and5, list6;
        int textAlignment;
    };
    // The rows lie on both sides of each threshold. For example, 1.749f still gives alignment 1
    // although Change stored 2, while 1.75f keeps the 2.
    const Case cases[] = {
        {1.53f, false, false, 1},
        {1.539f, true, false, 1},
        {1.540f, true, false, 1},
        {1.559f, true, true, 1},
        {1.748f, true, true, 1},
        {1.749f, true, true, 1},
        {1.75f, true, true, 2},
        {2.296f, true, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        UserOptions source;
        Change(source);
        // The block must hold just the lists that a reader of that version expects. List 6 implies
        // 4 and 5, so it is tested first: 1.540f gives 5 lists, 1.559f gives 6.
        int lists = c.list6 ? 6 : c.list4and5 ? 5 : 3;
        UserOptions target;
        EXPECT_TRUE(Read(target, BlockOfVersion(source, c.version, lists)));
        EXPECT_EQ(target.runTerminateCond, 4);
        EXPECT_EQ(target.divideByZeroMode, c.list4and5 ? 3 : 1);
        EXPECT_EQ(target.maxBalancePasses, c.list4and5 ? 99 : 15);
        EXPECT_EQ(target.gridWidth, c.list6 ? 7 : 20);
        EXPECT_EQ(target.textAlignment, c.textAlignment);
    }
}

TEST_F(UserOptionsBlock, DamagedBlockLeavesTheOptionsAsTheyWere)
{
    UserOptions source;
    Change(source);
    std::stringbuf buffer;
    {
        Archive archive(&buffer, true);
        source.WriteToArchive(archive);
    }
    std::string whole = buffer.str();
    // Cut short at several places, and a string where a number belongs.
    for (std::size_t keep : {std::size_t(3), whole.size() / 3, whole.size() / 2, whole.size() - 5}) {
        SCOPED_TRACE(keep);
        UserOptions target;
        // 55 is neither the default 20 nor the source's 7, so both a reset and a partial read
        // would be noticed.
        target.gridWidth = 55;
        target.RegisterOptions();
        bool read = true;
        try {
            read = Read(target, whole.substr(0, keep));
        } catch (const ExceptionCode&) {
            read = false;
        }
        EXPECT_FALSE(read);
        EXPECT_EQ(target.gridWidth, 55);
        EXPECT_EQ(target.runTerminateCond, 1);
        EXPECT_EQ(target.format, "%.6g");
    }
    std::stringbuf wrong;
    {
        Archive archive(&wrong, true);
        // The version is a current one, so reading gets past it and fails at the string that
        // follows.
        archive.WriteFloat(2.296f);
        archive.WriteString("not a count");
    }
    UserOptions target;
    target.RegisterOptions();
    target.maxBalancePasses = 8;
    EXPECT_THROW(Read(target, wrong.str()), ExceptionCode);
    EXPECT_EQ(target.maxBalancePasses, 8);
}

TEST_F(UserOptionsBlock, UserFileInTheConfigurationFolder)
{
    EXPECT_EQ(UserOptions::OptionsFilePath(), (folder_ / "tarvik" / "useroptions.dat").string());
    std::filesystem::remove(UserOptions::OptionsFilePath());
    UserOptions options;
    options.gridWidth = 44;
    EXPECT_FALSE(options.LoadFile()); // missing: nothing changes
    EXPECT_EQ(options.gridWidth, 44);

    std::filesystem::create_directories(folder_ / "tarvik");
    {
        UserOptions written;
        Change(written);
        Archive archive;
        ASSERT_EQ(archive.Open(UserOptions::OptionsFilePath(), "w"), 1);
        written.WriteToArchive(archive);
        // The file has to be closed before LoadFile opens it by the same path.
        archive.Close();
    }
    EXPECT_TRUE(options.LoadFile());
    EXPECT_EQ(options.gridWidth, 7);

    // The temporary stream is destroyed at the end of this statement, so the bytes are in the file
    // before LoadFile runs. LoadFile reports the damage as false and lets no exception out.
    std::ofstream(UserOptions::OptionsFilePath(), std::ios::binary) << "\x04\x01garbage";
    UserOptions damaged;
    damaged.gridWidth = 9;
    EXPECT_FALSE(damaged.LoadFile());
    EXPECT_EQ(damaged.gridWidth, 9);
}

// What the program's applier saw.
struct Applied {
    static void Count(const UserOptions& options)
    {
        ++calls;
        EXPECT_EQ(&options, &g_UserOptions);
    }
    static inline int calls = 0;
};

TEST_F(UserOptionsBlock, OnlyTheProgramsOptionsReachEvaluation)
{
    Applied::calls = 0;
    SetUserOptionsApplier(&Applied::Count);
    // The reset applies the options once, which gives evaluation a known start and brings the
    // count to 1.
    g_UserOptions.ResetToDefaults();
    const EvaluationOptions& evaluation = GetEvaluationOptions();
    EXPECT_EQ(evaluation.showTraceLocation, 1);
    EXPECT_EQ(Applied::calls, 1);

    UserOptions source;
    source.divideByZeroReturn = 4.0f;
    source.exponentErrorMode = 3;
    source.exponentErrorReturn = -2.0f;
    source.showTraceLocation = 0;
    source.secondsPerInterval = 0.5f;
    std::stringbuf buffer;
    {
        Archive archive(&buffer, true);
        source.WriteToArchive(archive);
    }
    const std::string block = buffer.str();

    // A scratch record read from a block leaves evaluation alone.
    UserOptions scratch;
    EXPECT_TRUE(Read(scratch, block));
    EXPECT_EQ(evaluation.divideByZeroReturn, 0.0f);
    EXPECT_EQ(Applied::calls, 1);

    EXPECT_TRUE(Read(g_UserOptions, block));
    EXPECT_EQ(evaluation.divideByZeroReturn, 4.0f);
    EXPECT_EQ(evaluation.exponentErrorMode, 3);
    EXPECT_EQ(evaluation.exponentErrorReturn, -2.0f);
    EXPECT_EQ(evaluation.showTraceLocation, 0);
    EXPECT_EQ(evaluation.secondsPerInterval, 0.5f);
    // One whole read means one call, however many values it changed: 1 from the reset plus 1 from
    // this read.
    EXPECT_EQ(Applied::calls, 2);

    // A damaged block changes neither the options nor what evaluation sees.
    bool read = true;
    try {
        read = Read(g_UserOptions, block.substr(0, block.size() / 2));
    } catch (const ExceptionCode&) {
        read = false;
    }
    EXPECT_FALSE(read);
    EXPECT_EQ(evaluation.divideByZeroReturn, 4.0f);

    // Evaluation is shared by the whole process, so the defaults go back for tests that may run
    // later.
    g_UserOptions.ResetToDefaults();
    EXPECT_EQ(evaluation.divideByZeroReturn, 0.0f);
    EXPECT_EQ(evaluation.exponentErrorMode, 1);
    EXPECT_EQ(evaluation.showTraceLocation, 1);
    SetUserOptionsApplier(nullptr);
}

} // namespace
} // namespace tarvik
