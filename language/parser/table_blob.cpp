#include "language/parser/table_blob.h"

#include <zlib.h>

namespace tarvik {

namespace {
// Our tables are a few hundred kilobytes; anything claiming more is corrupt.
constexpr uint32_t kMaxTableSize = 16u << 20;
} // namespace

bool TableReader::ReadInt(int32_t& value) {
    if (Remaining() < 4) return false;
    uint32_t v = uint32_t(data_[pos_]) | uint32_t(data_[pos_ + 1]) << 8 | uint32_t(data_[pos_ + 2]) << 16 |
                 uint32_t(data_[pos_ + 3]) << 24;
    value = static_cast<int32_t>(v);
    pos_ += 4;
    return true;
}

bool TableReader::ReadByte(uint8_t& value) {
    if (Remaining() < 1) return false;
    value = data_[pos_++];
    return true;
}

bool TableReader::Skip(size_t count) {
    if (Remaining() < count) return false;
    pos_ += count;
    return true;
}

std::optional<std::vector<uint8_t>> UnpackTableBlob(const uint8_t* blob, size_t size) {
    if (size == 0) return std::vector<uint8_t>{};
    if (blob[0] == 'U') return std::vector<uint8_t>(blob + 1, blob + size);
    if (blob[0] != 'C') return std::vector<uint8_t>(blob, blob + size);
    TableReader header(blob + 1, size - 1);
    int32_t dataSize = 0, packedSize = 0;
    if (!header.ReadInt(dataSize) || !header.ReadInt(packedSize)) return std::nullopt;
    auto unpacked = static_cast<uint32_t>(dataSize), packed = static_cast<uint32_t>(packedSize);
    if (unpacked > kMaxTableSize || packed > header.Remaining()) return std::nullopt;
    std::vector<uint8_t> data(unpacked);
    uLongf produced = unpacked;
    if (uncompress(data.data(), &produced, blob + 9, packed) != Z_OK || produced != unpacked) return std::nullopt;
    return data;
}

} // namespace tarvik
