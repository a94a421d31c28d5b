// The single-instance lock between two processes, and the user's folder.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/single_instance.h"
#include "core/base/user_folders.h"

namespace tarvik {
namespace {

TEST(SingleInstanceLock, SecondInstanceRunsButIsNotTheFirst)
{
    std::string name = "tarvik_lock_test_" + std::to_string(::getpid());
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
    waitpid(child, &status, 0);
    // With the first gone, the next start is the first again.
    SingleInstanceLock again(name);
    EXPECT_TRUE(again.createdHere());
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
