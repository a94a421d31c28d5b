#include "core/base/atomic_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {

AtomicFile::AtomicFile(std::string target) : target_(std::move(target))
{
    // Saving through a symbolic link replaces the file it points to, as a
    // write in place would, and keeps the link.
    struct stat link {};
    if (::lstat(target_.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* resolved = ::realpath(target_.c_str(), nullptr)) {
            target_ = resolved;
            std::free(resolved);
        }
    }
    // A file the user made read-only stays as it is, as it would for a write in place.
    if (::access(target_.c_str(), F_OK) == 0 && ::access(target_.c_str(), W_OK) != 0) {
        error_ = std::strerror(errno);
        failed_ = true;
        return;
    }
    std::string folder;
    std::string name = target_;
    if (auto slash = target_.find_last_of('/'); slash != std::string::npos) {
        folder = target_.substr(0, slash + 1);
        name = target_.substr(slash + 1);
    }
    std::string pattern = folder + "." + name + ".XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0) {
        error_ = std::strerror(errno);
        failed_ = true;
        return;
    }
    temporary_ = pattern;
    // mkstemp makes the file private (0600); a save keeps the target's own mode,
    // and a new file gets the mode the user's umask gives any other new file.
    struct stat existing {};
    mode_t mode;
    if (::stat(target_.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    file_ = fdopen(fd, "wb");
    if (!file_) {
        error_ = std::strerror(errno);
        ::close(fd);
        Discard();
    }
}

AtomicFile::~AtomicFile()
{
    Discard();
}

bool AtomicFile::Write(const void* data, std::size_t size)
{
    if (!ok())
        return false;
    if (size != 0 && std::fwrite(data, 1, size, file_) != size) {
        error_ = std::strerror(errno);
        failed_ = true;
    }
    return !failed_;
}

bool AtomicFile::Commit()
{
    if (!ok()) {
        Discard();
        return false;
    }
    bool good = std::fflush(file_) == 0 && fsync(fileno(file_)) == 0;
    if (!good)
        error_ = std::strerror(errno);
    if (std::fclose(file_) != 0 && good) {
        error_ = std::strerror(errno);
        good = false;
    }
    file_ = nullptr;
    if (good && std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error_ = std::strerror(errno);
        good = false;
    }
    if (good)
        temporary_.clear();
    failed_ = !good;
    Discard();
    return good;
}

void AtomicFile::Discard()
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temporary_.empty()) {
        std::remove(temporary_.c_str());
        temporary_.clear();
    }
    failed_ = failed_ || !error_.empty();
}

bool WriteFileAtomically(const std::string& path, std::string_view data, std::string* error)
{
    AtomicFile file(path);
    bool good = file.Write(data) && file.Commit();
    if (!good && error)
        *error = file.error();
    return good;
}

} // namespace tarvik
