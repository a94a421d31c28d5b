#pragma once
// The Adler-32 checksum that closes every zlib stream, computed sixteen
// bytes at a time (thirty-two with AVX2): the compressed reader inflates blocks raw and checks
// their trailer with it, which costs a fraction of zlib's byte-wise sum.
#include <cstddef>
#include <cstdint>

namespace tarvik {

// Continues the checksum `adler` (1 for an empty input) over `n` bytes.
uint32_t Adler32(uint32_t adler, const uint8_t* data, std::size_t n);

} // namespace tarvik
