#include "core/base/staged_file.h"

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {

namespace {

constexpr char kNameLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kSuffixLength = 6;

void SplitFolder(const std::string& path, std::string& folder, std::string& name)
{
    const auto slash = path.find_last_of('/');
    folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// A save keeps the target's own mode; a new file gets what the umask gives any
// other new file (a temporary alone would be private).
mode_t ModeForSave(const std::string& target)
{
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0)
        return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The longest name the folder takes.
std::size_t NameLimit(const std::string& folder)
{
    const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
}

// FNV-1a: the same on every run, so a later save finds what an earlier one left.
std::uint64_t NameHash(const std::string& name)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : name) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// Everything of a temporary's name but its random suffix: "." + name + ".",
// or, where that would pass the folder's name limit, a beginning of the name
// and a hash of the whole, so that names with one beginning stay apart.
std::string TemporaryStem(const std::string& name, std::size_t limit)
{
    // Appended piece by piece: GCC 12 warns of an overlap that cannot happen
    // in the chained operator+ at -O2.
    std::string stem(1, '.');
    stem += name;
    stem += '.';
    if (stem.size() + kSuffixLength <= limit)
        return stem;
    char hash[20];
    std::snprintf(hash, sizeof hash, "~%016llx.", static_cast<unsigned long long>(NameHash(name)));
    const std::size_t fixed = 1 + std::strlen(hash) + kSuffixLength;
    const std::size_t room = limit > fixed ? limit - fixed : 0;
    std::size_t keep = std::min(room, name.size());
    // Not in the middle of a UTF-8 character.
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    stem.assign(1, '.');
    stem.append(name, 0, keep);
    stem += hash;
    return stem;
}

bool IsTemporaryOf(const std::string& entry, const std::string& stem)
{
    if (entry.size() != stem.size() + kSuffixLength || entry.compare(0, stem.size(), stem) != 0)
        return false;
    for (std::size_t i = stem.size(); i < entry.size(); ++i)
        if (std::strchr(kNameLetters, entry[i]) == nullptr || entry[i] == '\0')
            return false;
    return true;
}

} // namespace

std::string ResolveSaveTarget(const std::string& path, std::string* error)
{
    std::string target = path;
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }
    if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0) {
        if (error)
            *error = std::strerror(errno);
        return {};
    }
    return target;
}

std::string FreeTemporaryName(const std::string& target, std::string* error)
{
    static std::minstd_rand random(static_cast<unsigned>(std::random_device{}()) ^
                                   static_cast<unsigned>(::getpid()) ^
                                   static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::string folder, name;
    SplitFolder(target, folder, name);
    const std::string stem = folder + TemporaryStem(name, NameLimit(folder));
    // 62^6 names: a hundred taken in a row means something else is wrong.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = stem;
        for (std::size_t i = 0; i < kSuffixLength; ++i)
            candidate += kNameLetters[random() % (sizeof kNameLetters - 1)];
        struct stat existing {};
        if (::lstat(candidate.c_str(), &existing) == 0)
            continue;
        if (errno == ENOENT)
            return candidate;
        // A folder that cannot be searched, a path through a file, a name too
        // long: no candidate will do.
        if (error)
            *error = std::string("no temporary name beside '") + target + "': " + std::strerror(errno);
        return {};
    }
    if (error)
        *error = std::string("no free temporary name beside '") + target + "'";
    return {};
}

void RemoveStaleTemporaries(const std::string& target)
{
    std::string folder, name;
    SplitFolder(target, folder, name);
    DIR* directory = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!directory)
        return;
    const std::string stem = TemporaryStem(name, NameLimit(folder));
    while (const dirent* entry = ::readdir(directory)) {
        if (!IsTemporaryOf(entry->d_name, stem))
            continue;
        const std::string path = folder + entry->d_name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            ::unlink(path.c_str());
    }
    ::closedir(directory);
}

StagedFile::StagedFile(const std::string& target)
{
    target_ = ResolveSaveTarget(target, &error_);
    if (target_.empty()) {
        failed_ = true;
        return;
    }
    std::string folder, name;
    SplitFolder(target_, folder, name);
    const mode_t mode = ModeForSave(target_);
#ifdef O_TMPFILE
    // The unnamed file is named later through /proc, which a container may lack.
    static const bool canName = ::access("/proc/self/fd", F_OK) == 0;
    if (canName)
        fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
#endif
    if (fd_ < 0) {
        // File systems without unnamed files (and a missing folder, reported below).
        std::string pattern = folder + TemporaryStem(name, NameLimit(folder)) + "XXXXXX";
        fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd_ < 0) {
            Fail(errno);
            return;
        }
        temporary_ = pattern;
    }
    ::fchmod(fd_, mode);
}

StagedFile::~StagedFile()
{
    Discard();
}

void StagedFile::Fail(int code)
{
    if (error_.empty())
        error_ = std::strerror(code);
    failed_ = true;
}

bool StagedFile::Write(const void* data, std::size_t size)
{
    if (!ok() || finished_)
        return false;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd_, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            Fail(written < 0 ? errno : ENOSPC);
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool StagedFile::Finish()
{
    if (!ok())
        return false;
    if (!finished_ && ::fsync(fd_) != 0) {
        Fail(errno);
        return false;
    }
    finished_ = true;
    return true;
}

bool StagedFile::Publish()
{
    if (!Finish())
        return false;
    std::string named = temporary_;
    if (named.empty()) {
        // The unnamed file gets its hidden name only now, just before the rename.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        for (;;) {
            named = FreeTemporaryName(target_, &error_);
            if (named.empty()) {
                failed_ = true;
                return false;
            }
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW) == 0)
                break;
            if (errno != EEXIST) {
                Fail(errno);
                return false;
            }
        }
    }
    if (::rename(named.c_str(), target_.c_str()) != 0) {
        Fail(errno);
        ::unlink(named.c_str());
        temporary_.clear();
        return false;
    }
    temporary_.clear();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        // The bytes were synced before the rename; a late close error cannot undo it.
        error_ = std::strerror(errno);
    }
    RemoveStaleTemporaries(target_);
    return true;
}

void StagedFile::Discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

} // namespace tarvik
