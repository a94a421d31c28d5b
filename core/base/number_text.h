#pragma once
// Numbers as text in the "C" form whatever the desktop's locale: what printf's
// "%.Nf" gives, without reading LC_NUMERIC.
#include <charconv>
#include <string>

namespace tarvik {

inline std::string FixedText(double value, int decimals = 6)
{
    char buffer[400]; // the largest double in fixed form with its decimals
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return "???";
    return std::string(buffer, result.ptr);
}

} // namespace tarvik
