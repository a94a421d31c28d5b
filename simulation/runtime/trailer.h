#pragma once
// The reader of the trailer that a built executable carries as its last 104
// bytes: the offsets of the appended simulation archive, of the IO database
// data and of the list of server type codes (raw little-endian 32-bit integers).
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

class PackedFileTrailerReader {
public:
    static constexpr size_t kTrailerSize = 104;
    static constexpr size_t kChunkSize = 64000;
    static constexpr int64_t kMaxServerTypes = (kChunkSize - 4) / 4;

    bool ReadTrailer(const std::string& path);
    // Whether the file ends in a consistent trailer: the appended parts in
    // their order behind the program, the type list ending at the trailer.
    // The trailer carries no signature, so this is how a plain program file
    // (whose last bytes are whatever the linker put there) is told apart.
    bool HoldsAppendedSimulation(const std::string& path);
    // -1 when the file does not open or holds no appended simulation.
    int32_t GetArchiveOffset(const std::string& path);
    int32_t GetIODatabaseOffset(const std::string& path);
    // Empty when the file does not open or the list is not there.
    std::vector<int32_t> ReadServerTypeList(const std::string& path);
    void Close() {}

    // The trailer's integer at `index` (0 archive, 1 IO database, 2 list).
    int32_t TrailerInt(int index) const;
    const std::vector<uint8_t>& Trailer() const { return trailer_; }
    // Length of the file last read by ReadTrailer.
    uint64_t FileLength() const { return fileLength_; }

private:
    int32_t CheckedOffset(const std::string& path, int index);

    std::vector<uint8_t> trailer_;
    std::vector<uint8_t> buffer_;
    uint64_t fileLength_ = 0;
};

} // namespace tarvik
