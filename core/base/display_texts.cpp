/*
 * Formats a number and a text by a printf-style format from a configuration, and tells local media
 * names from names with a scheme. Parse cuts the format into pieces with at most one conversion
 * each and refuses what it does not know. ApplyNumberFormat then formats each conversion piece on
 * its own, so snprintf gets exactly the argument type the spec expects. The thread's locale is
 * switched to "C" for that time.
 */
#include "core/base/display_texts.h"

#include <cctype>
#include <clocale>
#include <cstdio>
#include <locale.h>
#include <optional>
#include <vector>

namespace tarvik {

namespace {

// One piece of a parsed format: literal text, the number's conversion or the text's.
struct Piece {
    enum Kind { Literal, Number, Text } kind;
    std::string text; // the literal, or the conversion spec without its length modifier
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads at most three digits; false when there are more.
bool SkipNumber(std::string_view format, size_t& i)
{
    size_t start = i;
    while (i < format.size() && IsDigit(format[i]))
        ++i;
    // No digits at all also pass, as in "%f" or "%.f".
    return i - start <= 3;
}

// Nothing means the format is unusable. "T=%5.1lf C" becomes the literal "T=", the number "%5.1f"
// and the literal " C".
std::optional<std::vector<Piece>> Parse(std::string_view format)
{
    std::vector<Piece> pieces;
    int numbers = 0, texts = 0;
    std::string literal;
    for (size_t i = 0; i < format.size();) {
        char c = format[i];
        if (c == '\0')
            return std::nullopt;
        if (c != '%') {
            literal += c;
            ++i;
            continue;
        }
        // Only an adjacent pair is a percent sign; "%5%" goes on to the conversion test and is
        // refused.
        if (i + 1 < format.size() && format[i + 1] == '%') {
            literal += '%';
            i += 2;
            continue;
        }
        size_t start = i++;
        while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos)
            ++i;
        if (!SkipNumber(format, i))
            return std::nullopt;
        if (i < format.size() && format[i] == '.') {
            ++i;
            if (!SkipNumber(format, i))
                return std::nullopt;
        }
        std::string spec(format.substr(start, i - start));
        // The 'l' is left out of the spec, as "%lf" and "%f" print a double alike; "%ls" is
        // refused below because it would take a wide string.
        if (i < format.size() && format[i] == 'l')
            ++i;
        if (i >= format.size())
            return std::nullopt;
        char conversion = format[i++];
        Piece::Kind kind;
        if (std::string_view("fFeEgGaA").find(conversion) != std::string_view::npos) {
            kind = Piece::Number;
            ++numbers;
        } else if (conversion == 's' && format[i - 2] != 'l') {
            kind = Piece::Text;
            ++texts;
        } else {
            return std::nullopt; // '*', 'n', integer and pointer conversions, anything unknown
        }
        if (numbers > 1 || texts > 1)
            return std::nullopt;
        if (!literal.empty())
            pieces.push_back({Piece::Literal, std::move(literal)});
        // A moved-from string has an unspecified value, so it is cleared before it collects the
        // next literal.
        literal.clear();
        pieces.push_back({kind, spec + conversion});
    }
    if (!literal.empty())
        pieces.push_back({Piece::Literal, std::move(literal)});
    return pieces;
}

locale_t CLocale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

// The desktop's locale stays as it is outside this scope.
class InCLocale {
public:
    // uselocale changes the calling thread only. If the "C" locale could not be made, previous_ is
    // null and the destructor restores nothing.
    InCLocale() : previous_(CLocale() ? uselocale(CLocale()) : static_cast<locale_t>(0)) {}
    ~InCLocale()
    {
        if (previous_)
            uselocale(previous_);
    }
    InCLocale(const InCLocale&) = delete;
    InCLocale& operator=(const InCLocale&) = delete;

private:
    locale_t previous_;
};

template <typename T>
void AppendFormatted(std::string& out, const std::string& spec, T value)
{
    char small[128];
    int n = std::snprintf(small, sizeof small, spec.c_str(), value);
    if (n < 0)
        return;
    // n excludes the NUL, so 127 characters fit and 128 take the second pass; 1e300 through "%f"
    // needs 308.
    if (static_cast<size_t>(n) < sizeof small) {
        out.append(small, static_cast<size_t>(n));
        return;
    }
    std::vector<char> large(static_cast<size_t>(n) + 1);
    std::snprintf(large.data(), large.size(), spec.c_str(), value);
    out.append(large.data(), static_cast<size_t>(n));
}

} // namespace

bool IsUsableNumberFormat(std::string_view format)
{
    return Parse(format).has_value();
}

std::string ApplyNumberFormat(std::string_view format, double number, std::string_view text)
{
    std::optional<std::vector<Piece>> pieces = Parse(format);
    if (!pieces)
        return std::string(format);
    InCLocale cLocale;
    std::string out;
    std::string textCopy(text); // NUL-terminated for printf
    for (const Piece& piece : *pieces) {
        switch (piece.kind) {
        case Piece::Literal: out += piece.text; break;
        case Piece::Number: AppendFormatted(out, piece.text, number); break;
        case Piece::Text: AppendFormatted(out, piece.text, textCopy.c_str()); break;
        }
    }
    return out;
}

bool IsLocalMediaName(std::string_view name)
{
    if (name.empty() || name.find('\0') != std::string_view::npos)
        return false;
    // A scheme is a letter, then letters, digits, '+', '-' or '.', then ':'.
    // One letter before the colon is a Windows drive name: a local name that
    // simply does not open here.
    if (!std::isalpha(static_cast<unsigned char>(name[0])))
        return true;
    size_t i = 1;
    while (i < name.size() && (std::isalnum(static_cast<unsigned char>(name[i])) || name[i] == '+' ||
                               name[i] == '-' || name[i] == '.'))
        ++i;
    // i counts the characters before the colon: "http:" stops at 4 and is refused, "C:\a.avi"
    // stops at 1 and is local.
    return !(i < name.size() && name[i] == ':' && i > 1);
}

} // namespace tarvik
