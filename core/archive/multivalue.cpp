/*
 * Holds one value of a type chosen at run time and converts it on request to a number, a truth
 * value, a pointer or text. `type_` decides where the value lies: `owned_` for the two owning
 * string types, a field of `value_` for the others. The As methods switch on `type_` and leave the
 * object unchanged. Changes to an existing value go through PowerSet, which picks the target type,
 * converts the source with those same As methods and reports whether anything changed. Deserialize
 * reads a marker, a type code and a payload in that order, then hands the result to PowerSet.
 */
#include "core/archive/multivalue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "core/archive/archive.h"
#include "core/base/float_to_int.h"
#include "core/base/number_text.h"

namespace tarvik {

namespace {

// A double outside the float range becomes an infinity instead of undefined behaviour.
float ToFloat(double value)
{
    if (value > std::numeric_limits<float>::max())
        return std::numeric_limits<float>::infinity();
    if (value < -std::numeric_limits<float>::max())
        return -std::numeric_limits<float>::infinity();
    // A NaN fails both comparisons above and arrives here, where the cast keeps it a NaN.
    return static_cast<float>(value);
}

bool IsStringType(int32_t type)
{
    return type == Multivalue::String || type == Multivalue::OwnedString || type == Multivalue::BorrowedString;
}

} // namespace

Multivalue::Multivalue(int32_t value) : type_(Long)
{
    value_.longValue = value;
}

Multivalue::Multivalue(int16_t value) : type_(Short)
{
    value_.shortValue = value;
}

Multivalue::Multivalue(float value) : type_(Float)
{
    value_.floatValue = value;
}

Multivalue::Multivalue(double value) : type_(Double)
{
    value_.doubleValue = value;
}

// Keeps the pointer without copying the text, so the caller's string must outlive this value and
// copies of it that stay BorrowedString.
Multivalue::Multivalue(const char* borrowed) : type_(BorrowedString)
{
    value_.borrowed = borrowed;
}

void Multivalue::Clear()
{
    owned_.reset();
    type_ = Empty;
    value_.doubleValue = 0.0;
    value_.pointer = nullptr;
}

// The text of the string types, null for the others. A null result differs from an empty string:
// it means that no text is held. For owned text the pointer is good until `owned_` next changes.
const char* Multivalue::HeldText() const
{
    if (type_ == String || type_ == OwnedString)
        return owned_ ? owned_->c_str() : nullptr;
    if (type_ == BorrowedString)
        return value_.borrowed;
    return nullptr;
}

void Multivalue::SetOwned(const char* text)
{
    if (text != nullptr)
        owned_ = std::string(text);
    else
        owned_.reset();
}

bool Multivalue::AsBool() const
{
    switch (type_) {
    case Pointer:
        return value_.pointer != nullptr;
    case Bool:
    case Short:
        return value_.shortValue != 0;
    case Long:
        return value_.longValue != 0;
    case Float:
        // Two ordered comparisons instead of `!= 0`, so that a NaN counts as false.
        return value_.floatValue < 0.0f || value_.floatValue > 0.0f;
    case Double:
        return value_.doubleValue < 0.0 || value_.doubleValue > 0.0;
    case String:
    case OwnedString:
    case BorrowedString:
        return HeldText() != nullptr && LeadingInt64(HeldText()) != 0;
    default:
        return false;
    }
}

int32_t Multivalue::AsLong() const
{
    switch (type_) {
    case Pointer:
        return value_.pointer != nullptr ? 1 : 0;
    case Bool:
    case Short:
        return value_.shortValue;
    case Long:
        return value_.longValue;
    case Float:
        return TruncateToInt32(value_.floatValue);
    case Double:
        return TruncateToInt32(value_.doubleValue);
    case String:
    case OwnedString:
    case BorrowedString:
        // Keeps the low 32 bits of the parsed number: 4294967297 (2^32 + 1) gives 1.
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(LeadingInt64(HeldText()))));
    default:
        return 0;
    }
}

int16_t Multivalue::AsShort() const
{
    switch (type_) {
    case Bool:
    case Short:
        return value_.shortValue;
    case Float:
        return TruncateToInt16(value_.floatValue);
    case Double:
        return TruncateToInt16(value_.doubleValue);
    default:
        // Long, Pointer and the string types go through AsLong and keep its low 16 bits: 70000
        // gives 70000 - 65536 = 4464. Float and Double have their own cases above, so they are not
        // narrowed twice.
        return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(AsLong())));
    }
}

double Multivalue::AsDouble() const
{
    switch (type_) {
    case Pointer:
        return value_.pointer != nullptr ? 1.0 : 0.0;
    case Bool:
    case Short:
        return value_.shortValue;
    case Long:
        return value_.longValue;
    case Float:
        return value_.floatValue;
    case Double:
        return value_.doubleValue;
    case String:
    case OwnedString:
    case BorrowedString:
        return LeadingDouble(HeldText());
    default:
        return 0.0;
    }
}

// A Float is returned untouched. Other types pass through AsDouble and ToFloat, so a Double of
// 1e39 comes back as infinity.
float Multivalue::AsFloat() const
{
    if (type_ == Float)
        return value_.floatValue;
    return ToFloat(AsDouble());
}

void* Multivalue::AsPointer() const
{
    return type_ == Pointer ? value_.pointer : nullptr;
}

// With a null buffer the string types return their held pointer without a copy, and the other
// types return null. Otherwise the text goes into `buffer`, which is returned; a size of 0 leaves
// it unwritten.
const char* Multivalue::AsText(char* buffer, std::size_t size) const
{
    if (IsStringType(type_)) {
        const char* text = HeldText();
        if (buffer == nullptr)
            return text;
        if (size == 0)
            return buffer;
        // One byte is kept for the terminator: "hello" into 4 bytes becomes "hel". A null text
        // gives an empty string.
        std::size_t n = text != nullptr ? std::min(std::strlen(text), size - 1) : 0;
        if (n != 0)
            std::memcpy(buffer, text, n);
        buffer[n] = 0;
        return buffer;
    }
    if (buffer == nullptr)
        return nullptr;
    if (size == 0)
        return buffer;
    buffer[0] = 0;
    // Room for the longest fixed notation of a double: a sign, 309 digits, the point and six
    // decimals make 317 characters.
    char text[400];
    char* end = text;
    std::size_t smallest = 0;
    switch (type_) {
    case Pointer:
        end = stpcpy(text, value_.pointer != nullptr ? "[PTR]" : "[NULL]");
        smallest = 10;
        break;
    case Bool:
    case Short:
        end = std::to_chars(text, text + sizeof text, value_.shortValue).ptr;
        smallest = 30;
        break;
    case Long:
        end = std::to_chars(text, text + sizeof text, value_.longValue).ptr;
        smallest = 30;
        break;
    case Float:
    case Double: {
        double v = type_ == Float ? static_cast<double>(value_.floatValue) : value_.doubleValue;
        // printf's "%f": six decimals. Infinities and NaN spelled as glibc does.
        const char* special = std::isnan(v)   ? (std::signbit(v) ? "-nan" : "nan")
                              : std::isinf(v) ? (v < 0 ? "-inf" : "inf")
                                              : nullptr;
        if (special)
            end = stpcpy(text, special);
        else
            end = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 6).ptr;
        smallest = type_ == Float ? 50 : 60;
        break;
    }
    default:
        return buffer;
    }
    // The minimum depends on the type, not on the length of this text: a Long of 7 with a 20-byte
    // buffer yields an empty string, since 30 are required.
    if (size < smallest)
        return buffer;
    // Large doubles can still exceed a buffer that passed the minimum: 1e100 takes 108 characters,
    // so a 60-byte buffer receives the first 59.
    std::size_t n = std::min(static_cast<std::size_t>(end - text), size - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
    return buffer;
}

// Returns 0 when the marker is wrong, leaving the value as it was, and 1 otherwise. An unknown
// type code also returns 1, but clears the value and reads no payload.
int Multivalue::Deserialize(Archive& archive)
{
    char marker[100];
    archive.ReadString(marker, sizeof marker);
    if (std::strcmp(marker, "MV1") != 0) {
        std::fputs("Multivalue::Deserialize() Item Doesn't Start With MV1\n", stdout);
        return 0;
    }
    int32_t code = archive.ReadShort();
    Multivalue source;
    switch (code) {
    case Pointer:
        source.type_ = Pointer;
        break;
    case Bool:
        source.type_ = Bool;
        // Any nonzero short is accepted here; PowerSet converts it through AsBool, so a stored 7
        // becomes 1.
        source.value_.shortValue = archive.ReadShort();
        break;
    case Long:
        source = Multivalue(archive.ReadLong());
        break;
    case Short:
        source = Multivalue(archive.ReadShort());
        break;
    case Float:
        source = Multivalue(archive.ReadFloat());
        break;
    case Double:
        source = Multivalue(archive.ReadDouble());
        break;
    case String:
    case OwnedString:
    case BorrowedString: {
        std::optional<std::string> text = archive.ReadString();
        // The temporary owns its text whatever the code says. The final type comes from `code`, so
        // a stored String ends as String.
        source.type_ = OwnedString;
        source.owned_ = std::move(text);
        if (code == BorrowedString)
            code = OwnedString; // the text read here is not kept by anyone else
        break;
    }
    default:
        Clear();
        return 1;
    }
    // Mode 1 forces the type to `code`, whatever type this value had before.
    PowerSet(std::move(source), 1, code);
    return 1;
}

// Assigns `source`, converted to a target type, and returns true when the type or the value
// changed. An Empty value takes the requested type, or the source's type if the request is 0.
// Otherwise a negative mode keeps the current type, mode 0 chooses as for an Empty value, and a
// positive mode takes the request as it stands, even 0.
bool Multivalue::PowerSet(Multivalue source, int mode, int32_t requestedType)
{
    int32_t target;
    if (type_ == Empty)
        target = requestedType != 0 ? requestedType : source.type_;
    else if (mode < 0)
        target = type_;
    else if (mode == 0)
        target = requestedType != 0 ? requestedType : source.type_;
    else
        target = requestedType;

    bool changesType = target != type_;
    if (target > BorrowedString || target < 0) {
        if (changesType)
            std::fputs("Multivalue::PowerSet() Error in setting default value for type change.\n", stdout);
        std::fputs("Multivalue::PowerSet() Error 2 in setting default value for type non-change.\n", stdout);
        std::printf("Unknown type has value=%d\n", static_cast<int>(target));
        std::fflush(stdout);
        Clear();
        // The unknown number is kept as the type, without a value; the conversions then fall to
        // their default cases.
        type_ = target;
        return changesType;
    }

    if (IsStringType(target)) {
        // 60 bytes is the minimum AsText accepts for a Double; a smaller array would turn doubles
        // into empty text.
        char numberText[60];
        const char* text = nullptr;
        if (IsStringType(source.type_)) {
            text = source.HeldText();
        } else if (source.type_ >= Long && source.type_ <= Double) {
            text = source.AsText(numberText, sizeof numberText);
            if (target == BorrowedString)
                target = OwnedString; // the text is ours, not borrowed
        }
        // A borrowed pointer into a string that the source owns would dangle
        // once the source is released at the end of this call: keep a copy.
        if (target == BorrowedString && source.type_ != BorrowedString)
            target = OwnedString;
        bool result = false;
        if (changesType) {
            Clear();
            type_ = target;
            result = true;
        }
        // Read after the Clear above: on a type change nothing is held any more, so any non-null
        // text counts as different and is stored below.
        const char* held = HeldText();
        bool differs = (held == nullptr) != (text == nullptr) ||
                       (held != nullptr && text != nullptr && std::strcmp(held, text) != 0);
        if (differs) {
            owned_.reset();
            value_.pointer = nullptr;
            // Needed even without a type change, because `target` may have turned from
            // BorrowedString into OwnedString after that comparison. HeldText would otherwise look
            // for the text in the wrong place.
            type_ = target;
            if (target == BorrowedString)
                value_.borrowed = text;
            else
                SetOwned(text);
            result = true;
        }
        return result;
    }

    Multivalue converted;
    converted.type_ = target;
    switch (target) {
    case Pointer:
        // Null unless the source is itself a Pointer; numbers and text are not turned into
        // addresses.
        converted.value_.pointer = source.AsPointer();
        break;
    case Bool:
        converted.value_.shortValue = source.AsBool() ? 1 : 0;
        break;
    case Long:
        converted.value_.longValue = source.AsLong();
        break;
    case Short:
        converted.value_.shortValue = source.AsShort();
        break;
    case Float:
        converted.value_.floatValue = source.AsFloat();
        break;
    case Double:
        converted.value_.doubleValue = source.AsDouble();
        break;
    default:
        break;
    }
    if (changesType) {
        Clear();
        type_ = target;
        value_ = converted.value_;
        return true;
    }
    bool differs;
    switch (target) {
    case Pointer:
        differs = value_.pointer != converted.value_.pointer;
        break;
    case Bool:
    case Short:
        differs = value_.shortValue != converted.value_.shortValue;
        break;
    case Long:
        differs = value_.longValue != converted.value_.longValue;
        break;
    case Float:
        // A NaN on either side makes both comparisons false, so the value held stays and the call
        // returns false. The Double case works the same way.
        differs = value_.floatValue < converted.value_.floatValue || value_.floatValue > converted.value_.floatValue;
        break;
    case Double:
        differs =
            value_.doubleValue < converted.value_.doubleValue || value_.doubleValue > converted.value_.doubleValue;
        break;
    default:
        differs = false;
        break;
    }
    if (differs)
        value_ = converted.value_;
    return differs;
}

} // namespace tarvik
