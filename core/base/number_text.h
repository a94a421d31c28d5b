#pragma once
// Numbers as text in the "C" form whatever the desktop's locale: what printf's
// "%.Nf" gives, and what atoi and atof read, without reading LC_NUMERIC.
#include <charconv>
#include <cstdint>
#include <optional>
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

// The number at the start of a text as atoi reads it (saturating at the int64
// range) and as atof reads it (hex, "inf", "nan" and overflow to infinity
// included); 0 for null or no number.
int64_t LeadingInt64(const char* text);
double LeadingDouble(const char* text);
// The number at the start of a text as scanf's "%f" reads it (blanks first,
// then a decimal or hex number, "inf" or "nan"), or nothing when no number
// starts there.
std::optional<float> ReadLeadingFloat(const char* text);
// A number the user typed: read as ReadLeadingFloat reads it, but an infinity,
// a NaN or a number beyond a float is no number, since it would reach unit
// factors and stored values.
std::optional<float> ReadTypedNumber(const std::string& text);

} // namespace tarvik
