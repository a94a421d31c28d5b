#include "simulation/runtime/trailer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tarvik {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

int32_t LittleEndian(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

bool PackedFileTrailerReader::ReadTrailer(const std::string& path) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return false;
    trailer_.assign(kTrailerSize, 0);
    fileLength_ = 0;
    // The last 104 bytes, a shorter file's bytes behind zeros. Seeking to them
    // rather than reading the whole program matters: a program file is large
    // and every load asks several times.
    if (std::fseek(file.get(), 0, SEEK_END) == 0) {
        const long length = std::ftell(file.get());
        if (length >= 0) {
            fileLength_ = static_cast<uint64_t>(length);
            const size_t tail = static_cast<size_t>(std::min<uint64_t>(fileLength_, kTrailerSize));
            if (tail == 0)
                return true;
            if (std::fseek(file.get(), length - static_cast<long>(tail), SEEK_SET) == 0 &&
                std::fread(trailer_.data() + kTrailerSize - tail, 1, tail, file.get()) == tail)
                return true;
        }
    }
    // Not seekable (a pipe, say): read it to its end, keeping the last bytes.
    std::rewind(file.get());
    trailer_.assign(kTrailerSize, 0);
    fileLength_ = 0;
    buffer_.resize(kChunkSize);
    for (;;) {
        size_t len = std::fread(buffer_.data(), 1, kChunkSize, file.get());
        if (len == 0)
            break;
        fileLength_ += len;
        if (len >= kTrailerSize) {
            std::memcpy(trailer_.data(), buffer_.data() + len - kTrailerSize, kTrailerSize);
        } else {
            std::memmove(trailer_.data(), trailer_.data() + len, kTrailerSize - len);
            std::memcpy(trailer_.data() + kTrailerSize - len, buffer_.data(), len);
        }
    }
    return true;
}

bool PackedFileTrailerReader::HoldsAppendedSimulation(const std::string& path) {
    if (!ReadTrailer(path) || fileLength_ < kTrailerSize + 4)
        return false;
    const int64_t archive = TrailerInt(0), io = TrailerInt(1), list = TrailerInt(2);
    const int64_t trailerStart = static_cast<int64_t>(fileLength_ - kTrailerSize);
    // The parts follow one another in the order they were appended, behind
    // the program's own bytes, and the list ends where the trailer begins.
    if (!(archive > 0 && archive <= io && io <= list && list + 4 <= trailerStart))
        return false;
    File file(std::fopen(path.c_str(), "rb"));
    uint8_t count[4];
    if (!file || std::fseek(file.get(), static_cast<long>(list), SEEK_SET) != 0 ||
        std::fread(count, 1, 4, file.get()) != 4)
        return false;
    const int64_t n = LittleEndian(count);
    return n >= 0 && n <= kMaxServerTypes && list + 4 + 4 * n == trailerStart;
}

int32_t PackedFileTrailerReader::TrailerInt(int index) const {
    if (trailer_.size() < kTrailerSize || index < 0 || index > 2)
        return 0;
    return LittleEndian(trailer_.data() + 4 * index);
}

int32_t PackedFileTrailerReader::CheckedOffset(const std::string& path, int index) {
    if (!ReadTrailer(path))
        return -1;
    int32_t offset = TrailerInt(index);
    // An offset outside the file means there is no appended simulation.
    if (offset < 0 || static_cast<uint64_t>(offset) >= fileLength_)
        return -1;
    return offset;
}

int32_t PackedFileTrailerReader::GetArchiveOffset(const std::string& path) {
    return CheckedOffset(path, 0);
}

int32_t PackedFileTrailerReader::GetIODatabaseOffset(const std::string& path) {
    return CheckedOffset(path, 1);
}

std::vector<int32_t> PackedFileTrailerReader::ReadServerTypeList(const std::string& path) {
    std::vector<int32_t> codes;
    int32_t offset = CheckedOffset(path, 2);
    if (offset < 0)
        return codes;
    File file(std::fopen(path.c_str(), "rb"));
    if (!file || std::fseek(file.get(), offset, SEEK_SET) != 0)
        return codes;
    buffer_.resize(kChunkSize);
    size_t got = std::fread(buffer_.data(), 1, kChunkSize, file.get());
    if (got < 4)
        return codes;
    int32_t n = LittleEndian(buffer_.data());
    if (n <= 0)
        return codes;
    // Only the codes that the bytes read hold are taken.
    size_t available = (got - 4) / 4;
    size_t count = std::min(static_cast<size_t>(n), available);
    codes.reserve(count);
    for (size_t i = 0; i < count; ++i)
        codes.push_back(LittleEndian(buffer_.data() + 4 + 4 * i));
    return codes;
}

} // namespace tarvik
