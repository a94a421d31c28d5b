// The single-instance lock between two processes, and the user's folder.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/single_instance.h"
#include "core/base/user_folders.h"

namespace tarvik {
namespace {

// The lock lives in a folder of this test alone. In the shared default (the
// home folder) a lock file of the same name left by another run, whose
// recorded process number now belongs to a live process (numbers are reused,
// and other containers count their own), made the first instance believe
// another one runs.
class PrivateRuntimeFolder {
public:
    PrivateRuntimeFolder()
    {
        const char* saved = std::getenv("XDG_RUNTIME_DIR");
        hadSaved_ = saved != nullptr;
        saved_ = saved ? saved : "";
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvik_lock_XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
        ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
    }
    ~PrivateRuntimeFolder()
    {
        if (hadSaved_)
            ::setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    std::string saved_;
    bool hadSaved_ = false;
};

TEST(SingleInstanceLock, SecondInstanceRunsButIsNotTheFirst)
{
    PrivateRuntimeFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string name = "tarvik_lock_test";
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The first instance: holds the lock until told to end.
        SingleInstanceLock first(name);
        char answer = first.createdHere() ? 'y' : 'n';
        (void)!write(toParent[1], &answer, 1);
        char go;
        (void)!read(toChild[0], &go, 1);
        _exit(0);
    }
    char answer = 0;
    ASSERT_EQ(read(toParent[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'y');
    {
        SingleInstanceLock second(name);
        EXPECT_TRUE(second.held());
        EXPECT_FALSE(second.createdHere());
    }
    char go = 'x';
    ASSERT_EQ(write(toChild[1], &go, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // With the first gone, the next start is the first again.
    SingleInstanceLock again(name);
    EXPECT_TRUE(again.createdHere());
    EXPECT_TRUE(std::filesystem::exists(folder.Path() + "/" + name));
}

// A lock file left behind whose recorded process is alive stands for a running
// first instance; one whose process is gone is taken over.
TEST(SingleInstanceLock, LeftLockFilesCountOnlyWhileTheirProcessLives)
{
    PrivateRuntimeFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    struct Case {
        pid_t recorded;
        bool firstHere;
    };
    pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        _exit(0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const Case cases[] = {{::getppid(), false}, {gone, true}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.recorded);
        const std::string file = folder.Path() + "/tarvik_left_lock";
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << row.recorded << '\0';
        }
        std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        SingleInstanceLock lock("tarvik_left_lock");
        EXPECT_TRUE(lock.held());
        EXPECT_EQ(lock.createdHere(), row.firstHere);
        if (!row.firstHere)
            std::filesystem::remove(file);
    }
}

TEST(UserFolders, FollowTheXdgVariable)
{
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    std::string keep = saved ? saved : "";
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_CONFIG_HOME", "/tmp/xdg-here", 1);
    EXPECT_EQ(UserConfigFolder(), "/tmp/xdg-here/tarvik");
    EXPECT_EQ(UserConfigFile("useroptions.dat"), "/tmp/xdg-here/tarvik/useroptions.dat");
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(UserConfigFolder(), "/home/someone/.config/tarvik");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(UserConfigFolder(), "/home/someone/.config/tarvik");
    if (saved)
        setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
}

} // namespace
} // namespace tarvik
