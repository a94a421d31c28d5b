#include "platform/process_start.h"

#include <spawn.h>

extern char** environ;

namespace tarvik {
namespace {

struct FileActions {
    posix_spawn_file_actions_t actions;
    FileActions() { posix_spawn_file_actions_init(&actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
};

} // namespace

std::error_code StartProcess(const std::string& path, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    FileActions files;
    if (int error = posix_spawn_file_actions_addclosefrom_np(&files.actions, 3))
        return {error, std::generic_category()};
    // glibc's posix_spawn reports a failed exec (missing file, no execute
    // permission) as its own result, so a start that fails is never silent.
    pid_t child = 0;
    if (int error = posix_spawn(&child, path.c_str(), &files.actions, nullptr, argv.data(), environ))
        return {error, std::generic_category()};
    return {};
}

} // namespace tarvik
