/*
 * Reads the number at the start of a text without the user's locale: integers digit by digit,
 * floating values through the C library with a fixed "C" locale, so "1.5" reads alike under a
 * decimal comma.
 */
#include "core/base/number_text.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace tarvik {

namespace {

locale_t CLocale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

} // namespace

int64_t LeadingInt64(const char* text)
{
    if (text == nullptr)
        return 0;
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    uint64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        unsigned digit = static_cast<unsigned>(*text - '0');
        // Checked before multiplying, so nothing overflows: at 922337203685477580 a digit 7 still
        // fits and gives the int64 maximum, while an 8 saturates.
        if (value > (static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) - digit) / 10) {
            value = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()); // saturate as strtol does
            break;
        }
        value = value * 10 + digit;
    }
    return negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
}

double LeadingDouble(const char* text)
{
    return text == nullptr ? 0.0 : strtod_l(text, nullptr, CLocale());
}

std::optional<float> ReadLeadingFloat(const char* text)
{
    if (text == nullptr)
        return std::nullopt;
    char* end = nullptr;
    const float value = strtof_l(text, &end, CLocale());
    // An unmoved end tells "abc" from a real "0".
    if (end == text)
        return std::nullopt;
    return value;
}

std::optional<float> ReadTypedNumber(const std::string& text)
{
    const std::optional<float> value = ReadLeadingFloat(text.c_str());
    // strtof gives infinity for "1e39", beyond a float, so it is refused here.
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

} // namespace tarvik
