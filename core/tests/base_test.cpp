/*
 * Checks atomic saves, number parsing, line reading and the settings folder against real files and
 * the real process environment. The file tests share a fixture that gives each test an empty
 * folder and a target path inside it. A test saves to that path and then looks at the target's
 * bytes, at the entries of the folder, or at both, so a leftover temporary shows up as an extra
 * entry. One test forks a child and kills it in the middle of a save.
 */
#include "core/archive/archive.h"
#include "core/base/atomic_file.h"
#include "core/base/float_to_int.h"
#include "core/base/number_text.h"
#include "core/base/text_lines.h"
#include "core/base/user_folders.h"

#include <gtest/gtest.h>
#include <csignal>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <vector>
#include <sstream>

namespace tarvik {
namespace {

TEST(FloatToInt, TruncatesTowardZeroAndKeepsTheLowBits)
{
    struct Case { double in; int32_t out32; int16_t out16; };
    const Case cases[] = {
        {2.9, 2, 2},
        {-2.9, -2, -2},
        {4294967296.0 + 5.0, 5, 5},          // 2^32 + 5: low 32 bits
        {65536.0 + 70000.0, 135536, 4464},   // 135536 = 0x21170, low 16 bits 0x1170
        {std::nan(""), 0, 0},
        {std::numeric_limits<double>::infinity(), 0, 0},
        {-std::numeric_limits<double>::infinity(), 0, 0},
        {1e19, 0, 0},                        // beyond int64
        {-9223372036854775808.0, 0, 0},      // -2^63 is in range; its low bits are all zero
        {-4294967298.0, -2, -2},             // -(2^32 + 2): low bits of the two's complement
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TruncateToInt32(c.in), c.out32) << c.in;
        EXPECT_EQ(TruncateToInt16(c.in), c.out16) << c.in;
    }
}

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests of one run share the seed, so the test's name is what keeps their folders apart.
        folder = std::filesystem::temp_directory_path() /
                 ("atomic_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A later run can arrive at the same folder name, so whatever an interrupted run left
        // there has to go before the entries are counted.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // Only the path is set here; the target does not exist until a test saves to it.
        target = (folder / "data.bin").string();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string Contents() const
    {
        // Binary mode keeps the bytes as they are on disk. A missing target reads as an empty
        // string, not as an error.
        std::ifstream in(target, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    size_t FilesInFolder() const
    {
        // Hidden files, subfolders and links count too, which is how a dot-named temporary is
        // noticed.
        return std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
    }

    std::filesystem::path folder;
    std::string target;
};

TEST_F(AtomicFileTest, CommitReplacesTheTargetAndLeavesNoTemporary)
{
    ASSERT_TRUE(WriteFileAtomically(target, "old"));
    ASSERT_TRUE(WriteFileAtomically(target, "new contents"));
    EXPECT_EQ(Contents(), "new contents");
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(AtomicFileTest, ASaveKeepsTheTargetsPermissions)
{
    ASSERT_TRUE(WriteFileAtomically(target, "old"));
    // Mode 0640 differs both from a private 0600 temporary and from the common default 0644, so it
    // survives only if the save copies it.
    std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                             std::filesystem::perms::group_read);
    ASSERT_TRUE(WriteFileAtomically(target, "new"));
    // The mask leaves the nine read, write and execute bits and drops the set-id and sticky bits
    // from the comparison.
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
}

TEST_F(AtomicFileTest, AnAbandonedSaveKeepsTheOriginal)
{
    ASSERT_TRUE(WriteFileAtomically(target, "original"));
    {
        // The inner scope ends after the write with nothing asking for the replacement, so the
        // destructor has to drop the half-written data before the checks run.
        AtomicFile file(target);
        ASSERT_TRUE(file.Write("half"));
    }
    EXPECT_EQ(Contents(), "original");
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(AtomicFileTest, ASaveThroughALinkReplacesTheFileItPointsTo)
{
    ASSERT_TRUE(WriteFileAtomically(target, "old"));
    const std::filesystem::path link = folder / "link.bin";
    std::filesystem::create_symlink(target, link);
    ASSERT_TRUE(WriteFileAtomically(link.string(), "new"));
    // A rename onto the link's own path would turn the link into a regular file; the save has to
    // follow it first.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(Contents(), "new");
    // The two entries are the target and the link.
    EXPECT_EQ(FilesInFolder(), 2u);
}

TEST_F(AtomicFileTest, AReadOnlyFileIsNotReplaced)
{
    // Permission bits do not stop root, so the expected refusal would not happen.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    ASSERT_TRUE(WriteFileAtomically(target, "old"));
    // Renaming over a file needs write access to the folder, not to the file. The folder stays
    // writable here, so the refusal has to come from the save looking at the target itself.
    std::filesystem::permissions(target, std::filesystem::perms::owner_read);
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(target, "new", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Contents(), "old");
    EXPECT_EQ(FilesInFolder(), 1u);
}

// A save killed while it writes leaves nothing beside the target: the
// archive's bytes go to a file without a name until the save puts it in place.
TEST_F(AtomicFileTest, ASaveKilledWhileWritingLeavesNoTemporary)
{
    ASSERT_TRUE(WriteFileAtomically(target, "original"));
    // The child sends one byte through this pipe once its writing is done, so the kill does not
    // depend on timing.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child leaves only through _exit or the kill, so it never returns into the test
        // runner or removes the folder the parent still needs.
        Archive archive;
        if (!archive.Open(target, "w", 0, true))
            ::_exit(2);
        // 46 characters written 100000 times make 4.6 MB of text, so the kill meets a save with
        // much behind it and no Close.
        for (int i = 0; i < 100000; ++i)
            archive.WriteString("a line of the simulation that is being written");
        const char byte = 1;
        (void)!::write(ready[1], &byte, 1);
        // Waiting here keeps the archive's destructor from running; the loop is needed because
        // pause returns after a handled signal.
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    // With the parent's write end closed, a child that exits early makes read return 0, and the
    // test fails here instead of blocking.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    // Waiting for the child also makes sure that it is gone before the folder is inspected.
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that ended by itself, such as through _exit(2), would not count as killed.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(Contents(), "original");
    EXPECT_EQ(FilesInFolder(), 1u);
}

// What a killed save could still leave (a file system without unnamed files,
// or the moment between link and rename) goes with the next good save; other
// hidden files of the folder stay.
TEST_F(AtomicFileTest, TheNextSaveRemovesStaleTemporariesOfItsTarget)
{
    ASSERT_TRUE(WriteFileAtomically(target, "old"));
    // The pattern is a dot, the target's name, another dot and exactly six characters.
    const std::vector<std::string> stale = {".data.bin.Ab12Zx", ".data.bin.000000"};
    // Each name breaks the pattern in one place: eight characters at the end, an extra part in the
    // middle, another target's name, no leading dot.
    const std::vector<std::string> kept = {".data.bin.toolong7", ".data.bin.dcs.Ab12Zx", ".other.bin.Ab12Zx",
                                           "data.bin.Ab12Zx"};
    for (const auto& names : {stale, kept})
        for (const std::string& name : names)
            std::ofstream(folder / name) << "x";
    // "Folder" has six letters, so this name fits the pattern, but a directory must survive the
    // cleanup.
    std::filesystem::create_directory(folder / ".data.bin.Folder");
    ASSERT_TRUE(WriteFileAtomically(target, "new"));
    for (const std::string& name : stale)
        EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
    EXPECT_TRUE(std::filesystem::is_directory(folder / ".data.bin.Folder"));
    EXPECT_EQ(Contents(), "new");
}

// Two files that must change together: both are finished before either is put in place.
TEST_F(AtomicFileTest, AHeldArchiveReplacesItsTargetOnlyWhenPublished)
{
    ASSERT_TRUE(WriteFileAtomically(target, "old"));
    Archive archive;
    ASSERT_TRUE(archive.Open(target, "w"));
    // The hold is set between Open and Close; Close then finishes the bytes without touching the
    // target, and PublishHeld or DiscardHeld decides what becomes of them.
    archive.HoldPublish();
    archive.WriteLong(7);
    archive.Close();
    EXPECT_TRUE(archive.Good());
    EXPECT_EQ(Contents(), "old");
    // The finished bytes must not have a name in the folder yet, so only the old target is
    // counted.
    EXPECT_EQ(FilesInFolder(), 1u);
    ASSERT_TRUE(archive.PublishHeld());
    EXPECT_NE(Contents(), "old");
    // The first call used up what was held, so a second one has nothing to publish and reports
    // false.
    EXPECT_FALSE(archive.PublishHeld());

    const std::string published = Contents();
    // The same object can be opened again after publishing, and this round ends in a discard.
    ASSERT_TRUE(archive.Open(target, "w"));
    archive.HoldPublish();
    archive.WriteLong(8);
    archive.Close();
    archive.DiscardHeld();
    EXPECT_EQ(Contents(), published);
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST(UserFolders, WithoutHomeOrXdgTheAccountsHomeFolderHoldsTheSettings)
{
    // The optional tells an unset variable from one set to an empty string, so both can be
    // restored exactly.
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    } saved[] = {{"HOME", {}}, {"XDG_CONFIG_HOME", {}}};
    for (Saved& variable : saved)
        if (const char* value = std::getenv(variable.name))
            variable.value = value;
    ::unsetenv("HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    const std::string folder = UserConfigFolder();
    ::setenv("HOME", "", 1);
    // An empty HOME is treated like an unset one.
    const std::string withEmptyHome = UserConfigFolder();
    ::setenv("HOME", "/home/someone", 1);
    const std::string withHome = UserConfigFolder();
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    // A relative XDG_CONFIG_HOME is ignored and HOME decides again.
    const std::string withRelativeXdg = UserConfigFolder();
    // The environment is restored before the checks because a failing ASSERT leaves the test at
    // once and would pass the changed variables on to later tests.
    for (const Saved& variable : saved) {
        if (variable.value)
            ::setenv(variable.name, variable.value->c_str(), 1);
        else
            ::unsetenv(variable.name);
    }
    // The result is null when the user id has no account entry, so it is checked before pw_dir is
    // read.
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(folder, std::string(account->pw_dir) + "/.config/tarvik");
    EXPECT_EQ(withEmptyHome, folder);
    EXPECT_EQ(withHome, "/home/someone/.config/tarvik");
    EXPECT_EQ(withRelativeXdg, withHome);
}

TEST_F(AtomicFileTest, AFolderThatDoesNotExistIsReported)
{
    std::string error;
    // A save does not create missing folders; it fails and fills in the error.
    EXPECT_FALSE(WriteFileAtomically((folder / "missing" / "x.bin").string(), "x", &error));
    EXPECT_FALSE(error.empty());
}

// Names near the folder's limit (255 bytes here) have temporaries that would
// pass it: those keep a beginning of the name and a hash of the whole, so a
// save neither loops looking for a free name nor cleans up a neighbour's.
TEST_F(AtomicFileTest, NamesNearTheLimitSaveAndKeepTheirTemporariesApart)
{
    // The steady clock is not moved by changes of the system time, and the limit at the end covers
    // all saves and searches of this test.
    const auto started = std::chrono::steady_clock::now();
    // A temporary adds eight characters (two dots and six more): 240 + 8 = 248 still fits, while
    // 250 + 8 = 258 and 255 + 8 = 263 pass the limit and need the short form.
    for (const std::size_t length : {240u, 250u, 255u}) {
        const std::string path = (folder / std::string(length, 'n')).string();
        std::string error;
        EXPECT_TRUE(WriteFileAtomically(path, "first", &error)) << length << ": " << error;
        EXPECT_TRUE(WriteFileAtomically(path, "second", &error)) << length << ": " << error;
        std::ifstream in(path);
        std::string text;
        in >> text;
        EXPECT_EQ(text, "second") << length;
        const std::string temporary = FreeTemporaryName(path);
        EXPECT_FALSE(temporary.empty()) << length;
        EXPECT_LE(std::filesystem::path(temporary).filename().string().size(), 255u) << length;
    }
    // Only the three targets are counted, so asking for a free name creates no file.
    EXPECT_EQ(FilesInFolder(), 3u);

    // Two names with one beginning, each with a stale temporary.
    const std::string first = (folder / (std::string(250, 'a') + "1")).string();
    // Both names have 251 characters and differ only in the last one, so a shortened beginning
    // alone cannot tell their temporaries apart.
    const std::string second = (folder / (std::string(250, 'a') + "2")).string();
    const std::string firstStale = FreeTemporaryName(first), secondStale = FreeTemporaryName(second);
    ASSERT_FALSE(firstStale.empty());
    ASSERT_FALSE(secondStale.empty());
    // The last six characters vary from name to name and could differ by chance; what stands
    // before them has to differ by itself.
    EXPECT_NE(firstStale.substr(0, firstStale.size() - 6), secondStale.substr(0, secondStale.size() - 6));
    std::ofstream(firstStale) << "x";
    std::ofstream(secondStale) << "x";
    ASSERT_TRUE(WriteFileAtomically(first, "one"));
    EXPECT_FALSE(std::filesystem::exists(firstStale));
    EXPECT_TRUE(std::filesystem::exists(secondStale));
    ASSERT_TRUE(WriteFileAtomically(second, "two"));
    EXPECT_FALSE(std::filesystem::exists(secondStale));

    // Past the limit the save fails with the system's reason and the old file stays.
    std::string error;
    // This is one character more than the limit, so the target itself cannot exist.
    EXPECT_FALSE(WriteFileAtomically((folder / std::string(256, 'n')).string(), "x", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
}

// A path that cannot hold the temporary ends the search with its reason.
TEST_F(AtomicFileTest, NoTemporaryNameWhereThePathCannotHoldOne)
{
    std::string error;
    std::ofstream(folder / "plain") << "x";
    // A regular file stands where a folder is needed, so no choice of temporary name could help.
    EXPECT_EQ(FreeTemporaryName((folder / "plain" / "x.bin").string(), &error), "");
    EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
    // Here the folder's own name is too long, which shortening the temporary's name cannot cure.
    EXPECT_EQ(FreeTemporaryName((folder / std::string(300, 'n') / "x.bin").string(), &error), "");
    EXPECT_NE(error.find("File name too long"), std::string::npos) << error;
}

TEST(NumberText, LeadingNumbersAreReadAsAtoiAndAtofReadThemInTheCLocale)
{
    struct Case {
        const char* text;
        int64_t integer;
        double real;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The integer reader stops at the first character that is not a decimal digit, so "1e400"
    // gives 1 and "0x10" gives 0, while the real reader takes the exponent and the hexadecimal
    // form. Values out of range end at the largest integer or at infinity.
    const Case cases[] = {
        {" 12abc", 12, 12},
        {"+7", 7, 7},
        {"-3.5", -3, -3.5},
        {"2,5", 2, 2}, // a comma is never a decimal point
        {"99999999999999999999", std::numeric_limits<int64_t>::max(), 1e20},
        {"1e400", 1, inf},
        {"-1e400", -1, -inf},
        {"0x10", 0, 16},
        {"", 0, 0},
        {nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(LeadingInt64(c.text), c.integer);
        EXPECT_EQ(LeadingDouble(c.text), c.real);
    }
    // NaN is not equal even to itself, so it cannot be a row of the table.
    EXPECT_TRUE(std::isnan(LeadingDouble("nan")));
}

TEST(TextLines, DropsOneTrailingCarriageReturn)
{
    // The third line arrives as "c\r\r" and loses one of its two carriage returns.
    std::istringstream in("a\r\nb\nc\r\r\n");
    std::string line;
    ASSERT_TRUE(ReadTextLine(in, line));
    EXPECT_EQ(line, "a");
    ASSERT_TRUE(ReadTextLine(in, line));
    EXPECT_EQ(line, "b");
    ASSERT_TRUE(ReadTextLine(in, line));
    EXPECT_EQ(line, "c\r");
    // The last newline ends the third line and does not start an empty fourth one.
    EXPECT_FALSE(ReadTextLine(in, line));
}

} // namespace
} // namespace tarvik
