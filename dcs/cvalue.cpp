/*
 * Converts tag values between integer, float and text. The base class refuses setters and answers
 * getters with zeros, and CValueOf overrides both for its stored type. Values talk to each other
 * only through virtual calls: the source converts with a getter, then the receiver's setter
 * decides whether to store. Numeric setters funnel into the one overload that matches the stored
 * type, which holds the write check. Text parsing and formatting do not depend on the process
 * locale.
 */
#include "dcs/cvalue.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <locale.h>
#include <type_traits>

#include "core/base/float_to_int.h"

namespace tarvik {

namespace {

// Accepts the space and the codes 9 to 13, the same set as isspace in the "C" locale, whatever
// locale is active.
bool IsCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

locale_t CLocale()
{
    // Created on the first call and kept for the life of the process, so parsing does not build a
    // locale each time.
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// Fits every float in "%f" (39 integer digits, sign, point, six decimals).
constexpr std::size_t kNumberText = 64;

// Six decimals, fixed ("%f") or general ("%g").
std::string DecimalText(double value, std::chars_format format)
{
    char buffer[kNumberText];
    // to_chars adds no terminator, so the string is cut at result.ptr. In the general format the 6
    // counts significant digits: 1234567 becomes "1.23457e+06". The fixed format is used for
    // floats only; a large double would not fit the buffer.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, 6);
    return std::string(buffer, result.ptr);
}

std::string IntegerText(int32_t value)
{
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

int16_t Low16(int64_t value)
{
    // Keeps the low 16 bits by going through unsigned types: 70000 becomes 4464 and 40000 becomes
    // -25536.
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(value)));
}

char Low8(int64_t value)
{
    return static_cast<char>(static_cast<uint8_t>(static_cast<uint64_t>(value)));
}

} // namespace

int32_t LeadingInteger(const char* text)
{
    if (!text)
        return 0;
    while (IsCSpace(*text))
        ++text;
    bool negative = false;
    // At most one sign is taken, so "+-5" has no digits after it and reads as 0.
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    int64_t magnitude = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        magnitude = magnitude * 10 + (*text - '0');
        // The cap is one past INT32_MAX so that "-2147483648" stays exact, while the positive
        // "2147483648" is lowered to 2147483647 below. Capping at each digit also keeps the 64-bit
        // product from overflowing on text of any length.
        if (magnitude > int64_t{INT32_MAX} + 1)
            magnitude = int64_t{INT32_MAX} + 1;
    }
    int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX)
        value = INT32_MAX;
    return static_cast<int32_t>(value);
}

double LeadingFloat(const char* text)
{
    if (!text)
        return 0.0;
    // strtod_l skips leading blanks itself. With the "C" locale the decimal point is a dot, so
    // "1.5abc" gives 1.5 and "1,5" gives 1.
    return strtod_l(text, nullptr, CLocale());
}

// ---- CValue -------------------------------------------------------------

SerializeStatus CValue::Serialize(IRepository* repository)
{
    if (!repository)
        return 0;
    if (repository->IsWriting()) {
        std::string text;
        GetText(text);
        repository->Write(text);
    } else if (repository->IsReading()) {
        // Read into a local first: if the repository fails, the stored value is left as it was.
        std::string text;
        repository->Read(text);
        if (repository->Failed())
            return 0;
        SetFromText(text.c_str());
    }
    return repository->Failed() ? 0 : 1;
}

bool CValue::CanAssign(const CValue&) const { return IsWritable(); }
bool CValue::IsEqual(const CValue&) const { return false; }
bool CValue::IsCompatible(const CValue&) const { return true; }
bool CValue::Set(int) { return false; }
bool CValue::Set(short) { return false; }
bool CValue::Set(char) { return false; }
bool CValue::Set(bool) { return false; }
bool CValue::Set(double) { return false; }
bool CValue::Set(float) { return false; }
bool CValue::SetFromText(const char*) { return false; }
bool CValue::SetFromValue(const CValue&) { return false; }
bool CValue::Get(int& out) const { out = 0; return true; }
bool CValue::Get(short& out) const { out = 0; return true; }
bool CValue::Get(char& out) const { out = 0; return true; }
bool CValue::Get(bool& out) const { out = false; return true; }
bool CValue::Get(double& out) const { out = 0.0; return true; }
bool CValue::Get(float& out) const { out = 0.0f; return true; }
bool CValue::GetText(std::string& out) const { return out.empty(); }
// Hands over false through the target's bool setter, so a long target gets 0 and a string target
// "0".
bool CValue::CopyTo(CValue& target) const { return target.Set(false); }

CValueNone& CValueNone::Shared()
{
    static CValueNone none;
    return none;
}


// ---- CValueLong, CValueFloat, CValueString -------------------------------
//
// Each operation below gives the three conversions side by side: `int32_t`
// is CValueLong, `float` CValueFloat, `std::string` CValueString.

namespace {

// These select the branch at compile time. Code in the branches not taken is never instantiated,
// which matters because much of it would not compile for the other stored types.
template <class Stored>
constexpr bool kLong = std::is_same_v<Stored, int32_t>;
template <class Stored>
constexpr bool kFloat = std::is_same_v<Stored, float>;

} // namespace

// The other value is converted to this one's type, so the result can depend on which side asks:
// long 5 equals the string "5abc", but that string does not equal long 5, whose text is "5". A
// long 0 also equals CValueNone, whose getter yields 0.
template <class Stored>
bool CValueOf<Stored>::IsEqual(const CValue& other) const
{
    if constexpr (kLong<Stored>) {
        int v = 0;
        return other.Get(v) && v == value_;
    } else if constexpr (kFloat<Stored>) {
        float v = 0.0f;
        return other.Get(v) && v == value_;
    } else {
        std::string text;
        return other.GetText(text) && text == value_;
    }
}

template <class Stored>
bool CValueOf<Stored>::Set(int value)
{
    if constexpr (kLong<Stored>) {
        // Returns true even when the value is read-only or unchanged; true therefore does not
        // prove that anything was stored.
        if (value != value_ && IsWritable())
            value_ = value;
        return true;
    } else if constexpr (kFloat<Stored>) {
        return Set(static_cast<float>(value));
    } else {
        return SetFromText(IntegerText(value).c_str());
    }
}

template <class Stored>
bool CValueOf<Stored>::Set(short value)
{
    if constexpr (kFloat<Stored>)
        return Set(static_cast<float>(value));
    else
        return Set(static_cast<int>(value));
}

template <class Stored>
bool CValueOf<Stored>::Set(char value)
{
    if constexpr (kLong<Stored>) {
        // Numbers take the character's code, so 'A' is 65; the signed cast makes 0xFF -1 even
        // where plain char is unsigned. A string stores the character itself, and '\0' gives an
        // empty text.
        return Set(static_cast<int>(static_cast<signed char>(value)));
    } else if constexpr (kFloat<Stored>) {
        return Set(static_cast<float>(static_cast<signed char>(value)));
    } else {
        const char text[2] = {value, '\0'};
        return SetFromText(text);
    }
}

template <class Stored>
bool CValueOf<Stored>::Set(bool value)
{
    if constexpr (kLong<Stored>)
        return Set(value ? 1 : 0);
    else if constexpr (kFloat<Stored>)
        return Set(value ? 1.0f : 0.0f);
    else
        return SetFromText(value ? "1" : "0");
}

template <class Stored>
bool CValueOf<Stored>::Set(double value)
{
    // The string form drops trailing zeros: 0.5 is stored as "0.5", whereas a CValueFloat holding
    // 0.5 gives "0.500000" as its text.
    if constexpr (kLong<Stored>)
        return Set(static_cast<int>(TruncateToInt32(value)));
    else if constexpr (kFloat<Stored>)
        return Set(static_cast<float>(value));
    else
        return SetFromText(DecimalText(value, std::chars_format::general).c_str());
}

template <class Stored>
bool CValueOf<Stored>::Set(float value)
{
    if constexpr (kFloat<Stored>) {
        // Same test as value != value_: NaN is unequal to everything and so gets stored, while
        // -0.0 over 0.0 counts as unchanged.
        if (!(value == value_) && IsWritable())
            value_ = value;
        return true;
    } else {
        return Set(static_cast<double>(value));
    }
}

template <class Stored>
bool CValueOf<Stored>::SetFromText(const char* text)
{
    if constexpr (kLong<Stored>) {
        // A double holds each 32-bit integer exactly, so the detour loses nothing. "12.9" is
        // stored as 12, since parsing stops at the point.
        return Set(static_cast<double>(LeadingInteger(text)));
    } else if constexpr (kFloat<Stored>) {
        return Set(LeadingFloat(text));
    } else {
        value_.clear();
        // Null leaves an empty text; building a std::string from a null pointer is undefined.
        if (text)
            value_ = text;
        return true;
    }
}

template <class Stored>
bool CValueOf<Stored>::SetFromValue(const CValue& other)
{
    // The source's getter does the conversion and this value's own setter applies the write check.
    // A float reading the string "2.5kg" becomes 2.5.
    if constexpr (kLong<Stored>) {
        int v = 0;
        if (!other.Get(v))
            return false;
        return Set(v);
    } else if constexpr (kFloat<Stored>) {
        float v = 0.0f;
        if (!other.Get(v))
            return false;
        return Set(v);
    } else {
        std::string text;
        if (!other.GetText(text))
            return false;
        return SetFromText(text.c_str());
    }
}

template <class Stored>
bool CValueOf<Stored>::Get(int& out) const
{
    if constexpr (kLong<Stored>)
        out = value_;
    else if constexpr (kFloat<Stored>)
        out = TruncateToInt32(value_);
    else
        out = value_.empty() ? 0 : LeadingInteger(value_.c_str());
    return true;
}

template <class Stored>
bool CValueOf<Stored>::Get(short& out) const
{
    // Text saturates to 32 bits before it is narrowed: "70000" gives 4464, but "9999999999"
    // becomes 2147483647 first and then -1.
    if constexpr (kLong<Stored>)
        out = Low16(value_);
    else if constexpr (kFloat<Stored>)
        out = Low16(TruncateToInt64(value_));
    else
        out = value_.empty() ? 0 : Low16(LeadingInteger(value_.c_str()));
    return true;
}

template <class Stored>
bool CValueOf<Stored>::Get(char& out) const
{
    // For a string this is the parsed number, not its first character: after Set('7') the text is
    // "7", and this returns the code 7.
    if constexpr (kLong<Stored>)
        out = Low8(value_);
    else if constexpr (kFloat<Stored>)
        out = Low8(TruncateToInt64(value_));
    else
        out = value_.empty() ? 0 : Low8(LeadingInteger(value_.c_str()));
    return true;
}

template <class Stored>
bool CValueOf<Stored>::Get(bool& out) const
{
    // Text is judged by its leading integer, so "0.5" and "true" are false, although a float 0.5
    // is true.
    if constexpr (kLong<Stored>)
        out = value_ != 0;
    else if constexpr (kFloat<Stored>)
        out = value_ != 0.0f;
    else
        out = !value_.empty() && LeadingInteger(value_.c_str()) != 0;
    return true;
}

template <class Stored>
bool CValueOf<Stored>::Get(double& out) const
{
    if constexpr (kLong<Stored> || kFloat<Stored>)
        out = value_;
    else
        out = value_.empty() ? 0.0 : LeadingFloat(value_.c_str());
    return true;
}

template <class Stored>
bool CValueOf<Stored>::Get(float& out) const
{
    // Integers beyond 24 bits may round: 16777217 becomes 16777216.
    if constexpr (kLong<Stored>)
        out = static_cast<float>(value_);
    else if constexpr (kFloat<Stored>)
        out = value_;
    else
        out = value_.empty() ? 0.0f : static_cast<float>(LeadingFloat(value_.c_str()));
    return true;
}

template <class Stored>
bool CValueOf<Stored>::GetText(std::string& out) const
{
    // This is also the serialized form, so a float keeps six decimals: 1e-7 is written as
    // "0.000000" and reads back as 0.
    if constexpr (kLong<Stored>)
        out = IntegerText(value_);
    else if constexpr (kFloat<Stored>)
        out = DecimalText(value_, std::chars_format::fixed);
    else
        out = value_;
    return true;
}

template <class Stored>
bool CValueOf<Stored>::CopyTo(CValue& target) const
{
    // Picks the target's setter that fits the stored type and returns its answer. A string goes
    // over as text, so a numeric target parses it.
    if constexpr (kLong<Stored>) {
        int v = 0;
        Get(v);
        return target.Set(v);
    } else if constexpr (kFloat<Stored>) {
        return target.Set(value_);
    } else {
        return target.SetFromText(value_.c_str());
    }
}

// The member bodies are visible only here, and the header declares these three as extern. Another
// stored type needs its own line here, or its users fail to link.
template class CValueOf<int32_t>;
template class CValueOf<float>;
template class CValueOf<std::string>;

} // namespace tarvik
