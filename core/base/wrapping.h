#pragma once
// Stored coordinates and offsets are 32-bit two's complement values; sums of
// values read from a file must wrap as the stored numbers do rather than
// overflow (undefined behaviour for signed int in C++).
#include <cstdint>

namespace tarvik {

constexpr int32_t WrapAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

constexpr int32_t WrapSub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

} // namespace tarvik
