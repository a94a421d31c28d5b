#include "core/base/user_folders.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tarvik {

namespace {

// The XDG rules ignore a relative value.
std::string XdgFolder(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return std::string(value) + "/tarvik";
    return UserHomeFolder() + fallback;
}

std::string FileIn(std::string folder, const std::string& name, bool create)
{
    if (create) {
        // The XDG rules make missing folders private (0700).
        for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
            const std::string part = folder.substr(0, slash);
            if (!part.empty())
                ::mkdir(part.c_str(), 0700);
            if (slash == std::string::npos)
                break;
        }
    }
    return folder + "/" + name;
}

} // namespace

std::string UserConfigFolder()
{
    return XdgFolder("XDG_CONFIG_HOME", "/.config/tarvik");
}

std::string UserStateFolder()
{
    return XdgFolder("XDG_STATE_HOME", "/.local/state/tarvik");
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
    return FileIn(UserConfigFolder(), name, create);
}

std::string UserStateFile(const std::string& name, bool create)
{
    return FileIn(UserStateFolder(), name, create);
}

} // namespace tarvik
