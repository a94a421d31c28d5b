/*
 * Checks the engine log against a real file: its header, how entries become lines, where the file
 * is put and what a failed open does. Each test gets a temporary folder that serves as current
 * folder and holds the state folder, runs in UTC and takes the time from a fixed clock, so the
 * whole text can be compared exactly. These settings belong to the whole process, so SetUp saves
 * the old ones and TearDown puts them back; two such tests cannot share a process at the same
 * time.
 */
#include "core/base/clock.h"
#include "engine/scene/engine_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace tarvik {
namespace {

class FixedClock : public Clock {
public:
    uint32_t TickMilliseconds() override { return 0; }
    int64_t PerformanceCounter() override { return 0; }
    int64_t PerformanceFrequency() override { return 1000; }
    std::time_t Now() override { return now; }
    std::time_t now = 3 * 86400 + 5 * 3600 + 7; // Sun Jan  4 05:00:07 1970 UTC
};

// Runs each test in a folder of its own (its current and its state folder),
// in UTC, with a fixed clock.
class SceneLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() /
                 ("tarvik-log-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that broke off may have left the folder behind, and its files must not count in
        // this one.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        const char* state = std::getenv("XDG_STATE_HOME");
        // Kept as a copy, because setenv may invalidate the pointer from getenv. An unset variable
        // is told apart from an empty one, so that TearDown can unset it again.
        previousState = state ? std::optional<std::string>(state) : std::nullopt;
        setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
        const char* tz = std::getenv("TZ");
        previousTz = tz ? tz : "";
        hadTz = tz != nullptr;
        setenv("TZ", "UTC", 1);
        // Makes the C library take up the new TZ for local times.
        tzset();
        previousClock = SetClock(&clock);
    }
    void TearDown() override
    {
        SetClock(previousClock);
        if (hadTz)
            setenv("TZ", previousTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        if (previousState)
            setenv("XDG_STATE_HOME", previousState->c_str(), 1);
        else
            unsetenv("XDG_STATE_HOME");
        // The test's folder has to be left before it is removed.
        std::filesystem::current_path(previousFolder);
        std::filesystem::remove_all(folder);
    }
    std::string FileText() const
    {
        std::ifstream in(LogPath(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path LogPath() const { return folder / "state" / "tarvik" / "kyf.log"; }

    FixedClock clock;
    std::filesystem::path folder, previousFolder;
    std::string previousTz;
    std::optional<std::string> previousState;
    bool hadTz = false;
    Clock* previousClock = nullptr;
};

const char* const Header = "-------------------------\nKYF LOG File\nTime: Sun Jan  4 05:00:07 1970\n";

TEST_F(SceneLog, EntriesAreOneLineEach)
{
    LOG log;
    ASSERT_TRUE(log.Open());
    log.Write("Starting engine");
    log.Write("Starting engine\n");
    log.Write("");
    // The text is written as it stands, not used as a format, so the percent signs survive. The
    // null pointer after it writes nothing, not even a line end.
    log.Write("100% done %s %d");
    log.Write(nullptr);
    log.WritePart("Vertex shader: ");
    log.WritePart("v3.0");
    log.Write("");
    // The log is still open here, so its text must have reached the file without waiting for
    // Close.
    EXPECT_EQ(FileText(), std::string(Header) +
                              "Starting engine\nStarting engine\n\n100% done %s %d\nVertex shader: v3.0\n");
    // Each engine start begins a new file.
    clock.now += 86400 * 31;
    ASSERT_TRUE(log.Open());
    log.Write("again");
    EXPECT_EQ(FileText(), "-------------------------\nKYF LOG File\nTime: Wed Feb  4 05:00:07 1970\nagain\n");
}

// The log goes to the state folder, which it makes, never to the folder the
// program was started from; without XDG_STATE_HOME (or with a relative one)
// that is ~/.local/state/tarvik.
TEST_F(SceneLog, TheLogIsWrittenInTheStateFolder)
{
    LOG log;
    ASSERT_TRUE(log.Open());
    log.Write("Starting engine");
    log.Close();
    EXPECT_EQ(EngineLogPath(), LogPath().string());
    EXPECT_EQ(FileText(), std::string(Header) + "Starting engine\n");
    // This is the current folder, so a log opened by its bare name would turn up here.
    EXPECT_FALSE(std::filesystem::exists(folder / "kyf.log"));

    const char* home = std::getenv("HOME");
    const std::optional<std::string> previousHome = home ? std::optional<std::string>(home) : std::nullopt;
    setenv("HOME", (folder / "home").c_str(), 1);
    // An empty or relative value counts as not set, so both lead to the path below HOME.
    for (const char* state : {"", "relative/state"}) {
        setenv("XDG_STATE_HOME", state, 1);
        EXPECT_EQ(EngineLogPath(), (folder / "home" / ".local" / "state" / "tarvik" / "kyf.log").string()) << state;
    }
    unsetenv("XDG_STATE_HOME");
    ASSERT_TRUE(log.Open());
    log.Close();
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "home" / ".local" / "state" / "tarvik" / "kyf.log"));
    // Folders it makes are the user's alone.
    for (const auto& made : {folder / "home" / ".local", folder / "home" / ".local" / "state" / "tarvik"})
        EXPECT_EQ(std::filesystem::status(made).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_all)
            << made;
    // HOME is changed by this test alone, so it is put back here and not in TearDown.
    if (previousHome)
        setenv("HOME", previousHome->c_str(), 1);
    else
        unsetenv("HOME");
}

TEST_F(SceneLog, AFailedOpenStaysSilent)
{
    // A folder in the log's place makes the open fail whatever rights the user has, which taking
    // away permissions would not do for root.
    std::filesystem::create_directories(LogPath()); // the file cannot be made
    LOG log;
    EXPECT_FALSE(log.Open());
    EXPECT_FALSE(log.IsOpen());
    log.Write("dropped");
    log.WritePart("dropped");
    EXPECT_TRUE(std::filesystem::is_directory(LogPath()));
    EXPECT_TRUE(std::filesystem::is_empty(LogPath()));
    EXPECT_FALSE(GetEngineLog().IsOpen()); // closed until the engine starts
}

} // namespace
} // namespace tarvik
