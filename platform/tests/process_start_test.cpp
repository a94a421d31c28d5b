// Starting a program: arguments reach it word for word, no shell reads them,
// the caller's open files stay the caller's, and a start that fails says why.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/process_start.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;

class ProcessStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tarvik-start-XXXXXX").string();
        // mkdtemp replaces the X's in the string itself, so pattern holds the real folder name
        // afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path Script(const std::string& body, fs::perms perms = fs::perms::owner_all)
    {
        fs::path path = folder_ / "program";
        // The stream is a temporary and closes at the end of the statement. Linux refuses to
        // execute a file that is still open for writing.
        std::ofstream(path) << "#!/bin/sh\n" << body;
        fs::permissions(path, perms);
        return path;
    }

    // The file the started program writes last, once it is there.
    std::string WaitFor(const std::string& name)
    {
        fs::path path = folder_ / name;
        // StartProcess does not wait, so the test polls for up to 20 seconds. If the file never
        // comes, the text is empty and the caller's comparison fails.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fs::exists(path) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path folder_;
};

TEST_F(ProcessStart, ArgumentsArriveWordForWord)
{
    // The output is written under another name and then renamed, so WaitFor cannot read a
    // half-written file.
    fs::path program = Script("for a in \"$@\"; do echo \"[$a]\"; done > \"$(dirname \"$0\")/out.part\"\n"
                              "mv \"$(dirname \"$0\")/out.part\" \"$(dirname \"$0\")/out\"\n");
    // A shell reading the second argument would run the touch and create this file. The empty last
    // argument must still arrive, as "[]".
    std::string marker = (folder_ / "pwned").string();
    EXPECT_FALSE(StartProcess(program, {"two words", "$(touch " + marker + ")", "a;b|c", ""}));
    EXPECT_EQ(WaitFor("out"), "[two words]\n[$(touch " + marker + ")]\n[a;b|c]\n[]\n");
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(ProcessStart, OpenFilesOfTheCallerAreNotHandedOn)
{
    // Without close-on-exec the descriptor would pass to the child unless StartProcess closes it.
    // It must be at least 3, since the standard three are handed on.
    int kept = ::open(program_invocation_name, O_RDONLY); // no close-on-exec on purpose
    ASSERT_GE(kept, 3);
    // The script looks for the caller's descriptor number among its own open files.
    fs::path program = Script("here=$(dirname \"$0\")\n"
                              "if [ -e /proc/self/fd/" + std::to_string(kept) + " ]; then echo open; else echo closed; fi"
                              " > \"$here/out.part\"\n"
                              "mv \"$here/out.part\" \"$here/out\"\n");
    EXPECT_FALSE(StartProcess(program));
    EXPECT_EQ(WaitFor("out"), "closed\n");
    ::close(kept);
}

TEST_F(ProcessStart, AFailedStartIsReported)
{
    EXPECT_EQ(StartProcess((folder_ / "missing").string()), std::errc::no_such_file_or_directory);
    // Readable and writable but without an execute bit: the file exists, so the error differs from
    // that of the missing one.
    fs::path program = Script("exit 0\n", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(StartProcess(program), std::errc::permission_denied);
}

} // namespace
} // namespace tarvik

TEST(HugePageHeap, TheTunableIsAddedOnceAndAnOwnChoiceIsKept)
{
    struct Case {
        const char* given;
        const char* expected;
    };
    // An unset and an empty value get no leading colon, another tunable is kept in front, and an
    // existing hugetlb choice stays, even when it is 0.
    const Case cases[] = {
        {nullptr, "glibc.malloc.hugetlb=1"},
        {"", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0"},
        {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tarvik::WithHugePageHeap(c.given), c.expected) << (c.given ? c.given : "(unset)");
}
