#include "core/archive/paths.h"

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {

std::string BaseFolder;
std::string RelativePathFolder;

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

std::string WithSlashes(std::string_view text)
{
    std::string out(text);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

// The folder joined with a name; an empty folder leaves the name relative to
// the current folder, and the root folder is not doubled.
std::string Join(const std::string& folder, std::string_view name)
{
    if (folder.empty())
        return std::string(name);
    if (folder.back() == '/')
        return folder + std::string(name);
    return folder + "/" + std::string(name);
}

} // namespace

void StoreFolderOfPath(std::string_view path)
{
    if (!path.empty()) {
        std::string full = WithSlashes(path);
        // Drive ("C:"), when a stored Windows name carries one, and directory up
        // to and including the last separator.
        std::size_t driveLength = full.size() >= 2 && full[1] == ':' ? 2 : 0;
        std::size_t last = full.find_last_of('/');
        std::string folder;
        if (last != std::string::npos && last >= driveLength)
            folder = full.substr(0, last + 1);
        else
            folder = full.substr(0, driveLength);
        // The trailing separator goes, except for a file in the root folder.
        if (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        BaseFolder.swap(folder);
    } else if (std::size_t cut = BaseFolder.find_last_of("/\\"); cut != std::string::npos && BaseFolder != "/") {
        // Up one folder; "/home" goes up to the root, which stays where it is.
        BaseFolder.erase(cut == 0 ? 1 : cut);
    }
    RelativePathFolder = BaseFolder;
}

std::string MakeFullPath(std::string_view name)
{
    if (name.empty())
        return BaseFolder;
    if (name.find(':') != std::string_view::npos)
        return std::string(name);
    std::string rest = WithSlashes(name);
    if (rest.front() == '/')
        return rest;
    if (rest.size() >= 2 && rest[0] == '.' && rest[1] == '/')
        rest.erase(0, 2);
    return Join(BaseFolder, rest);
}

std::string MakeRelativePath(std::string_view path)
{
    if (path.empty())
        return std::string();
    const std::string& folder = RelativePathFolder;
    // Only a whole folder matches: "/sims2/a" is not below "/sims".
    if (!folder.empty() && path.size() >= folder.size() && path.compare(0, folder.size(), folder) == 0 &&
        (path.size() == folder.size() || IsSeparator(path[folder.size()]) || IsSeparator(folder.back())))
    {
        std::string rest = WithSlashes(path.substr(folder.size()));
        if (!rest.empty() && rest.front() != '/')
            rest.insert(rest.begin(), '/');
        return "." + rest;
    }
    return std::string(path);
}

std::string JoinBaseFolder(std::string_view name)
{
    return Join(BaseFolder, WithSlashes(name));
}

bool PathExists(std::string_view path)
{
    if (path.empty())
        return false;
    struct stat info;
    return ::stat(WithSlashes(path).c_str(), &info) == 0;
}

bool FileExists(std::string_view path)
{
    if (path.empty())
        return false;
    const std::string name = WithSlashes(path);
    struct stat info;
    // A folder opens for reading on Linux, a FIFO would block the open and a
    // device never ends: only a regular file is a file here.
    if (::stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    return ::access(name.c_str(), R_OK) == 0;
}

} // namespace tarvik
