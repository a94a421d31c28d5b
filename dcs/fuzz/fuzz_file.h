/*
 * Holds a byte buffer in an anonymous in-memory file and offers it under a /proc path, which is
 * good only while the object lives and keeps its descriptor open.
 */
#pragma once
// Fuzz input as a file the repository can open, kept in memory.
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace tarvik::fuzz {

class MemoryFile {
public:
    MemoryFile(const uint8_t* data, size_t size) : fd_(memfd_create("dcs-fuzz", MFD_CLOEXEC))
    {
        size_t done = 0;
        while (fd_ >= 0 && done < size) {
            ssize_t put = write(fd_, data + done, size - done);
            if (put <= 0)
                break;
            done += static_cast<size_t>(put);
        }
    }
    ~MemoryFile()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    bool ok() const { return fd_ >= 0; }
    // Opening this path gives a new file description at offset 0, so the position the
    // constructor's writes left does not matter.
    std::string Path() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
    int fd_;
};

} // namespace tarvik::fuzz
