/*
 * Moves typed values between memory and one file, in one direction at a time. Open picks the
 * direction and sets state_, which the byte transfers check, and Close ends it. Reads take bytes
 * of buffer_ between pos_ and end_, and Refill tops it up from fd_. Writes gather in output_ and
 * reach the staged file through FlushOutput. The first failure sets failed_, which blocks later
 * transfers and the publish until the next Open.
 */
#include "dcs/stl_repository.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {

// Numbers are copied byte for byte, so on a big-endian host they would be stored reversed.
static_assert(std::endian::native == std::endian::little, "the stored encoding is little-endian");

namespace {
constexpr std::size_t kBufferSize = 64 * 1024;

} // namespace

STLRepository::~STLRepository()
{
    // A save that an exception cut short keeps the old file.
    if (state_ == kWriting && std::uncaught_exceptions() > exceptionsAtOpen_)
        failed_ = true;
    Close();
}

void STLRepository::Abandon()
{
    failed_ = true;
    Close();
}

bool STLRepository::Open(const std::string& path, int mode, int32_t offset)
{
    // Must come before failed_ is cleared: Close reads that flag, and a failed save still open
    // would otherwise be published.
    Close();
    failed_ = false;
    const bool in = (mode & kIn) != 0, out = (mode & kOut) != 0;
    // Exactly one direction must be set. kWriteNew (0x34) holds only kOut and kRead (0x0C) only
    // kIn; 0x18 holds both and is refused.
    if (in == out)
        return false;
    if (in) {
        // Only a regular file is read: the open must not wait on a FIFO.
        int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
            ::close(fd);
            return false;
        }
        uint64_t size = static_cast<uint64_t>(st.st_size);
        // A negative offset counts as 0 and one past the end as the end: offset 150 in a 100-byte
        // file opens with nothing remaining, so the first read fails.
        uint64_t start = offset > 0 ? static_cast<uint64_t>(offset) : 0;
        if (start > size)
            start = size;
        if (start > 0 && lseek(fd, static_cast<off_t>(start), SEEK_SET) < 0) {
            ::close(fd);
            return false;
        }
        fd_ = fd;
        remaining_ = size - start;
        buffer_.resize(kBufferSize);
        pos_ = end_ = 0;
        state_ = kReading;
        return true;
    }
    auto staged = std::make_unique<StagedFile>(path);
    if (!staged->ok())
        return false;
    staged_ = std::move(staged);
    // The destructor compares against this count, so a save begun while an earlier exception is
    // unwinding can still be published.
    exceptionsAtOpen_ = std::uncaught_exceptions();
    output_.resize(kBufferSize);
    outputUsed_ = 0;
    state_ = kWriting;
    return true;
}

void STLRepository::Close()
{
    if (state_ == kWriting) {
        // The order matters: a failed save is neither flushed nor published, and the buffered tail
        // must reach the staged file before Publish.
        if (failed_ || !FlushOutput() || !staged_->Publish())
            failed_ = true;
        staged_.reset();
    } else if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    buffer_.clear();
    buffer_.shrink_to_fit();
    pos_ = end_ = 0;
    remaining_ = 0;
    output_.clear();
    output_.shrink_to_fit();
    outputUsed_ = 0;
    state_ = kClosed;
}

bool STLRepository::Refill()
{
    if (pos_ < end_)
        std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
    while (remaining_ > 0 && end_ < buffer_.size()) {
        // May return fewer bytes than asked, so the loop goes on until the buffer is full or
        // nothing remains.
        ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            remaining_ = 0; // the file shrank or failed: what is left is unreadable
            return false;
        }
        end_ += static_cast<std::size_t>(got);
        remaining_ -= static_cast<uint64_t>(got);
    }
    return true;
}

bool STLRepository::ReadBytes(void* out, std::size_t size)
{
    // The whole request is measured first: a double with 5 bytes left fails before its destination
    // is touched.
    if (state_ != kReading || failed_ || Remaining() < size) {
        failed_ = true;
        return false;
    }
    char* dest = static_cast<char*>(out);
    while (size > 0) {
        if (pos_ == end_ && !Refill()) {
            failed_ = true;
            return false;
        }
        // A value may straddle two fills: with 3 of 8 bytes buffered, 3 are copied, Refill runs,
        // and the other 5 follow.
        std::size_t chunk = std::min(size, end_ - pos_);
        if (chunk == 0) {
            failed_ = true;
            return false;
        }
        std::memcpy(dest, buffer_.data() + pos_, chunk);
        pos_ += chunk;
        dest += chunk;
        size -= chunk;
    }
    return true;
}

void STLRepository::Read(std::string& value)
{
    int32_t length = 0;
    ReadRaw(length);
    if (failed_)
        return;
    if (length > 0 && Buffered(static_cast<std::size_t>(length))) {
        value.assign(buffer_.data() + pos_, static_cast<std::size_t>(length));
        pos_ += static_cast<std::size_t>(length);
        return;
    }
    if (length == 0) {
        value.clear();
        return;
    }
    // The length is checked against the bytes that remain before any allocation.
    if (length < 0 || static_cast<uint64_t>(length) > Remaining()) {
        failed_ = true;
        return;
    }
    // Read into a local string, so a failure midway leaves value unchanged.
    std::string text(static_cast<std::size_t>(length), '\0');
    if (ReadBytes(text.data(), text.size()))
        value = std::move(text);
}

void STLRepository::Read(bool& value)
{
    // Goes through a byte because a bool holding anything but 0 or 1 is undefined.
    uint8_t byte = 0;
    if (ReadBytes(&byte, 1))
        value = byte != 0;
}

void STLRepository::WriteBytes(const void* data, std::size_t size)
{
    if (state_ != kWriting || failed_) {
        failed_ = true;
        return;
    }
    // With 65,530 of 65,536 bytes used, 8 more do not fit: the buffer is flushed and they start
    // the next one.
    if (outputUsed_ + size > output_.size()) {
        if (!FlushOutput()) {
            failed_ = true;
            return;
        }
        // A block larger than the whole buffer goes straight out, after the flush above so that
        // the byte order holds.
        if (size > output_.size()) {
            if (!WriteAll(static_cast<const char*>(data), size))
                failed_ = true;
            return;
        }
    }
    std::memcpy(output_.data() + outputUsed_, data, size);
    outputUsed_ += size;
}

bool STLRepository::WriteAll(const char* data, std::size_t size)
{
    return staged_ && staged_->Write(data, size);
}
bool STLRepository::FlushOutput()
{
    if (!WriteAll(output_.data(), outputUsed_))
        return false;
    outputUsed_ = 0;
    return true;
}

void STLRepository::Write(const std::string& value)
{
    // The stored length is an int32, so a longer text cannot be encoded.
    if (value.size() > static_cast<std::size_t>(INT32_MAX)) {
        failed_ = true;
        return;
    }
    int32_t length = static_cast<int32_t>(value.size());
    WriteBytes(&length, sizeof length);
    if (length != 0)
        WriteBytes(value.data(), value.size());
}

void STLRepository::Write(bool value)
{
    uint8_t byte = value ? 1 : 0;
    WriteBytes(&byte, 1);
}

} // namespace tarvik
