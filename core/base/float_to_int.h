#pragma once
// Float to integer as stored values need it: truncated toward zero through
// 64 bits and the low 32 (or 16) bits kept. A bare cast of an out-of-range or
// NaN float is undefined behaviour in C++; here such values give 0.
#include <cmath>
#include <cstdint>

namespace tarvik {

constexpr int64_t TruncateToInt64(double value)
{
    // [-2^63, 2^63) is the int64 range; both ends are exact doubles. NaN fails both tests.
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0))
        return 0;
    return static_cast<int64_t>(value);
}

constexpr int32_t TruncateToInt32(double value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(TruncateToInt64(value))));
}

constexpr int16_t TruncateToInt16(double value)
{
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(TruncateToInt64(value))));
}

} // namespace tarvik
