#include "dcs/cvalue.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <locale.h>

#include "core/base/float_to_int.h"

namespace tarvik {

namespace {

bool IsCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

locale_t CLocale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// Fits every float in "%f" (39 integer digits, sign, point, six decimals).
constexpr std::size_t kNumberText = 64;

// Six decimals, fixed ("%f") or general ("%g").
std::string DecimalText(double value, std::chars_format format)
{
    char buffer[kNumberText];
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
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    int64_t magnitude = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        magnitude = magnitude * 10 + (*text - '0');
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
bool CValue::CopyTo(CValue& target) const { return target.Set(false); }

CValueNone& CValueNone::Shared()
{
    static CValueNone none;
    return none;
}

// ---- CValueLong ---------------------------------------------------------

bool CValueLong::IsEqual(const CValue& other) const
{
    int v = 0;
    return other.Get(v) && v == value_;
}

bool CValueLong::Set(int value)
{
    if (value != value_ && IsWritable())
        value_ = value;
    return true;
}

bool CValueLong::Set(double value)
{
    return Set(static_cast<int>(TruncateToInt32(value)));
}

bool CValueLong::SetFromText(const char* text)
{
    return Set(static_cast<double>(LeadingInteger(text)));
}

bool CValueLong::SetFromValue(const CValue& other)
{
    int v = 0;
    if (!other.Get(v))
        return false;
    return Set(v);
}

bool CValueLong::Get(int& out) const { out = value_; return true; }
bool CValueLong::Get(short& out) const { out = Low16(value_); return true; }
bool CValueLong::Get(char& out) const { out = Low8(value_); return true; }
bool CValueLong::Get(bool& out) const { out = value_ != 0; return true; }
bool CValueLong::Get(double& out) const { out = value_; return true; }
bool CValueLong::Get(float& out) const { out = static_cast<float>(value_); return true; }

bool CValueLong::GetText(std::string& out) const
{
    out = IntegerText(value_);
    return true;
}

bool CValueLong::CopyTo(CValue& target) const
{
    int v = 0;
    Get(v);
    return target.Set(v);
}

// ---- CValueFloat --------------------------------------------------------

bool CValueFloat::IsEqual(const CValue& other) const
{
    float v = 0.0f;
    return other.Get(v) && v == value_;
}

bool CValueFloat::Set(float value)
{
    if (!(value == value_) && IsWritable())
        value_ = value;
    return true;
}

bool CValueFloat::SetFromText(const char* text)
{
    return Set(LeadingFloat(text));
}

bool CValueFloat::SetFromValue(const CValue& other)
{
    float v = 0.0f;
    if (!other.Get(v))
        return false;
    return Set(v);
}

bool CValueFloat::Get(int& out) const { out = TruncateToInt32(value_); return true; }
bool CValueFloat::Get(short& out) const { out = Low16(TruncateToInt64(value_)); return true; }
bool CValueFloat::Get(char& out) const { out = Low8(TruncateToInt64(value_)); return true; }
bool CValueFloat::Get(bool& out) const { out = value_ != 0.0f; return true; }
bool CValueFloat::Get(double& out) const { out = value_; return true; }
bool CValueFloat::Get(float& out) const { out = value_; return true; }

bool CValueFloat::GetText(std::string& out) const
{
    out = DecimalText(value_, std::chars_format::fixed);
    return true;
}

bool CValueFloat::CopyTo(CValue& target) const
{
    return target.Set(value_);
}

// ---- CValueString -------------------------------------------------------

bool CValueString::IsEqual(const CValue& other) const
{
    std::string text;
    return other.GetText(text) && text == value_;
}

bool CValueString::Set(int value)
{
    return SetFromText(IntegerText(value).c_str());
}

bool CValueString::Set(char value)
{
    const char text[2] = {value, '\0'};
    return SetFromText(text);
}

bool CValueString::Set(double value)
{
    return SetFromText(DecimalText(value, std::chars_format::general).c_str());
}

bool CValueString::SetFromText(const char* text)
{
    value_.clear();
    if (text)
        value_ = text;
    return true;
}

bool CValueString::SetFromValue(const CValue& other)
{
    std::string text;
    if (!other.GetText(text))
        return false;
    return SetFromText(text.c_str());
}

bool CValueString::Get(int& out) const
{
    out = value_.empty() ? 0 : LeadingInteger(value_.c_str());
    return true;
}

bool CValueString::Get(short& out) const
{
    out = value_.empty() ? 0 : Low16(LeadingInteger(value_.c_str()));
    return true;
}

bool CValueString::Get(char& out) const
{
    out = value_.empty() ? 0 : Low8(LeadingInteger(value_.c_str()));
    return true;
}

bool CValueString::Get(bool& out) const
{
    out = !value_.empty() && LeadingInteger(value_.c_str()) != 0;
    return true;
}

bool CValueString::Get(double& out) const
{
    out = value_.empty() ? 0.0 : LeadingFloat(value_.c_str());
    return true;
}

bool CValueString::Get(float& out) const
{
    out = value_.empty() ? 0.0f : static_cast<float>(LeadingFloat(value_.c_str()));
    return true;
}

bool CValueString::GetText(std::string& out) const
{
    out = value_;
    return true;
}

bool CValueString::CopyTo(CValue& target) const
{
    return target.SetFromText(value_.c_str());
}

} // namespace tarvik
