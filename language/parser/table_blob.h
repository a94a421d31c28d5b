#pragma once
// The stored form of the lexer and parse tables (integers 32-bit little-endian):
//   byte 0 'C': uint32 data size, uint32 compressed size, one zlib stream
//   byte 0 'U': the table data follows
//   any other first byte: there is no header, the data begins at byte 0
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarvik {

// The table data of a blob; none when it is cut short or does not decompress.
std::optional<std::vector<uint8_t>> UnpackTableBlob(const uint8_t* blob, size_t size);

// Reads little-endian int32 values from table data without ever reading past its end.
class TableReader {
public:
    TableReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool ReadInt(int32_t& value);
    bool ReadByte(uint8_t& value);
    bool Skip(size_t count);
    size_t Remaining() const { return size_ - pos_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

} // namespace tarvik
