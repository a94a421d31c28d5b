// The real launcher, copied into a folder of its own beside a stand-in
// `studio` that records the arguments it was started with. Run without a
// display, so that refusals arrive on the error stream.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Outcome {
    int exitCode = -1;
    std::string errors;
};

// A fresh folder that holds a copy of the launcher; removed with the fixture.
class LauncherFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tarvik-launcher-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override { fs::remove_all(root_); }

    // A folder under the fixture's root with the launcher copied into it.
    fs::path Install(const std::string& name)
    {
        fs::path folder = root_ / name;
        fs::create_directories(folder);
        fs::copy_file(TARVIK_LAUNCHER, folder / "launcher");
        return folder;
    }

    // A `studio` that writes its argument count and arguments, one a line, to
    // "arguments" beside itself, whole or not at all.
    static void WriteStandIn(const fs::path& folder, bool executable = true)
    {
        std::ofstream(folder / "studio") << "#!/bin/sh\n"
                                            "here=$(dirname \"$0\")\n"
                                            "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"$here/arguments.part\"\n"
                                            "mv \"$here/arguments.part\" \"$here/arguments\"\n";
        fs::permissions(folder / "studio", executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    }

    // Runs `program` as `argv0` with `arguments`, without a display and with
    // `extraEnvironment` added; waits for it and collects its error stream.
    Outcome Run(const fs::path& program, const std::string& argv0, const std::vector<std::string>& arguments = {},
                const std::vector<std::string>& extraEnvironment = {})
    {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            std::string text = *entry;
            if (text.starts_with("DISPLAY=") || text.starts_with("WAYLAND_DISPLAY=") ||
                text.starts_with("MESA_GL_VERSION_OVERRIDE="))
                continue;
            environment.push_back(text);
        }
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        std::vector<char*> envp, argv;
        for (std::string& text : environment)
            envp.push_back(text.data());
        envp.push_back(nullptr);
        std::vector<std::string> words{argv0};
        words.insert(words.end(), arguments.begin(), arguments.end());
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);

        fs::path errors = root_ / "errors.txt";
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t child = 0;
        Outcome outcome;
        int error = posix_spawn(&child, program.c_str(), &files, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&files);
        EXPECT_EQ(error, 0) << std::strerror(error);
        if (error)
            return outcome;
        int status = 0;
        waitpid(child, &status, 0);
        outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        outcome.errors = ReadFile(errors);
        return outcome;
    }

    // What the stand-in recorded, once it has; empty when it did not run
    // within `limit` (the launcher does not wait for it).
    static std::string Recorded(const fs::path& folder, std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (!fs::exists(folder / "arguments") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return fs::exists(folder / "arguments") ? ReadFile(folder / "arguments") : std::string();
    }

    fs::path root_;
};

const char* const kInternalError = "Error: Internal software error, Tarvik can't be launched.\n";

TEST_F(LauncherFolder, StartsStudioBesideItWithoutArgumentsAndEndsWithZero)
{
    fs::path folder = Install("bin");
    WriteStandIn(folder);
    Outcome outcome = Run(folder / "launcher", "launcher", {"--ignored"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(Recorded(folder), "0\n");
}

TEST_F(LauncherFolder, HandsOnTheFileItWasGivenAndNothingElse)
{
    fs::path folder = Install("bin");
    WriteStandIn(folder);
    const std::string file = (root_ / "my plant.sos").string();
    Outcome outcome = Run(folder / "launcher", "launcher", {"--ignored", file, "also ignored", "/editor"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ(Recorded(folder), "1\n" + file + "\n");
}

TEST_F(LauncherFolder, WithoutStudioItSaysSoAndEndsWithOne)
{
    struct Case {
        const char* name;
        bool standIn, executable;
    } cases[] = {{"missing", false, false}, {"not executable", true, false}};
    for (const Case& c : cases) {
        fs::path folder = Install(c.name);
        if (c.standIn)
            WriteStandIn(folder, c.executable);
        Outcome outcome = Run(folder / "launcher", "launcher");
        EXPECT_EQ(outcome.exitCode, 1) << c.name;
        EXPECT_EQ(outcome.errors, kInternalError) << c.name;
    }
}

TEST_F(LauncherFolder, RefusesAnOldOpenGLAndDoesNotStartStudio)
{
    fs::path folder = Install("bin");
    WriteStandIn(folder);
    Outcome outcome = Run(folder / "launcher", "launcher", {}, {"MESA_GL_VERSION_OVERRIDE=3.0"});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.errors, "OpenGL problem: OpenGL version 3.0  is installed on this computer. "
                              "Version 3.3  or later is required to run Tarvik.\n");
    // Had it been started, the stand-in would have been before the launcher ended.
    EXPECT_EQ(Recorded(folder, std::chrono::milliseconds(300)), "");
}

// The folder is the launcher's own, whatever the command line or a link to it
// says, and no character of its name is read by a shell.
TEST_F(LauncherFolder, FolderComesFromTheProgramFileNotTheCommandLine)
{
    fs::path folder = Install("my.exes dir; $(touch pwned) 'q'");
    WriteStandIn(folder);
    fs::path elsewhere = root_ / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_symlink(folder / "launcher", elsewhere / "launcher");

    Outcome outcome = Run(elsewhere / "launcher", (elsewhere / "other.exe").string());
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ(Recorded(folder), "0\n");
    EXPECT_FALSE(fs::exists(elsewhere / "arguments"));
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(folder / "pwned"));
}

} // namespace
