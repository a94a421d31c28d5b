#include "core/base/user_folders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tarvik {

std::string UserConfigFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // The XDG rules ignore a relative value.
    if (config && config[0] == '/')
        return std::string(config) + "/tarvik";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/tarvik";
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
