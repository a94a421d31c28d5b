#include "core/base/user_folders.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>
#include <filesystem>
#include <system_error>

namespace tarvik {

std::string UserConfigFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // The XDG rules ignore a relative value.
    if (config && config[0] == '/')
        return std::string(config) + "/tarvik";
    return UserHomeFolder() + "/.config/tarvik";
}

std::string UserHomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    // A session without HOME (a service, a cleared environment) still has the
    // account's own folder; the current folder could be anywhere.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (found && found->pw_dir && *found->pw_dir)
        return found->pw_dir;
    return ".";
}

std::string UserConfigFile(const std::string& name, bool create)
{
    std::string folder = UserConfigFolder();
    if (create) {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
    }
    return folder + "/" + name;
}

} // namespace tarvik
