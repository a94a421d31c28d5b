// The archive's readers: typed payloads, numbers converted from any numeric
// tag (or from a number held as text), strings in their several forms, and
// the skipping of tagged values and old value trees.
#include "core/archive/archive.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <limits>
#include <new>
#include <type_traits>
#include <vector>

#include "core/archive/archive_internal.h"
#include "core/archive/block_compressor.h"
#include "core/base/atomic_file.h"
#include "core/base/float_to_int.h"
#include "core/base/number_text.h"
#include "core/exception_code.h"

namespace tarvik {

using archive_internal::Report;
using archive_internal::ReportUnknown;

namespace {

// The shortest text that reads back as the same value. to_chars adds no terminator, so the
// string's end comes from result.ptr; 64 bytes are ample for a 64-bit integer or a double in this
// form.
template <typename T>
std::string NumberText(T value)
{
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

bool IsTextTag(uint8_t tag)
{
    return tag == Archive::TagString || tag == Archive::TagNumberText || tag == Archive::TagNumberText2;
}

// How much of an item a reader without a buffer keeps: texts whole, numbers
// as if written into a 100-byte buffer.
std::size_t TextKeep(uint8_t tag)
{
    // 99 is the 100-byte buffer less its terminator.
    return IsTextTag(tag) ? std::numeric_limits<std::size_t>::max() : 99;
}

// Nested number-as-text and length items recurse through the readers; a hostile
// file could nest them without end.
constexpr int MaxNesting = 8;

} // namespace

// Counts one level for as long as it lives, also when an exception unwinds the reader. The count
// goes up before TooDeep is asked, so eight nested guards pass and the ninth is refused.
struct Archive::NestGuard {
    Archive& archive;
    explicit NestGuard(Archive& a) : archive(a) { ++archive.nesting_; }
    ~NestGuard() { --archive.nesting_; }
    bool TooDeep() const { return archive.nesting_ > MaxNesting; }
};

// ---------------------------------------------------------------- reading: payloads

bool Archive::AtEndOfData()
{
    // False here means only that no end was seen: a closed archive, or one being written, also
    // answers false.
    if (!good_ || !open_ || writing_ || stream_ == nullptr)
        return false;
    if (compressed_)
        return blocks_ && blocks_->AtCleanEnd();
    // sgetc looks at the next byte without taking it, so a following ReadType still gets it.
    return stream_->sgetc() == std::char_traits<char>::eof();
}

// Takes one byte and leaves good_ alone. The end of the data comes back as 0, which a caller
// cannot tell from a stored zero byte; AtEndOfData makes that distinction.
uint8_t Archive::ReadType()
{
    if (!open_ || writing_ || stream_ == nullptr || (compressed_ && !blocks_)) {
        Report("Archive::ReadType() Error!\n");
        return TagNone;
    }
    if (compressed_) {
        int c = blocks_->GetByte();
        return static_cast<uint8_t>(c < 0 ? 0 : c);
    }
    int c = stream_->sbumpc();
    return static_cast<uint8_t>(c == std::char_traits<char>::eof() ? 0 : c);
}

// Reads into a local first, so that a failed read leaves out at zero rather than half filled. A
// wrong mode is reported and returns 0, but good_ is not changed here.
template <typename T>
static int ReadPayload(Archive& archive, bool mode, int (Archive::*get)(void*, std::size_t), T& out)
{
    out = T();
    if (!mode) {
        Report("Archive::ReadBinary() Error in Mode\n");
        return 0;
    }
    T value;
    if (!(archive.*get)(&value, sizeof value))
        return 0;
    out = value;
    return 1;
}

int Archive::ReadBinary(char& out)
{
    return ReadPayload(*this, ReadMode(), &Archive::GetBytes, out);
}

int Archive::ReadBinary(int16_t& out)
{
    // The swap below runs on failure too, which does no harm because out is then zero.
    int r = ReadPayload(*this, ReadMode(), &Archive::GetBytes, out);
    out = SwapShort(out);
    return r;
}

int Archive::ReadBinary(int32_t& out)
{
    int r = ReadPayload(*this, ReadMode(), &Archive::GetBytes, out);
    out = SwapLong(out);
    return r;
}

int Archive::ReadBinary(int64_t& out)
{
    int r = ReadPayload(*this, ReadMode(), &Archive::GetBytes, out);
    out = SwapLongLong(out);
    return r;
}

int Archive::ReadBinary(float& out)
{
    return ReadPayload(*this, ReadMode(), &Archive::GetBytes, out);
}

int Archive::ReadBinary(double& out)
{
    return ReadPayload(*this, ReadMode(), &Archive::GetBytes, out);
}

// ---------------------------------------------------------------- reading: numbers

const uint8_t* Archive::Buffered(std::size_t& available) const
{
    // Compressed data is peeked in the current block, other data in the stream's own buffer. With
    // neither, available is not written, so callers set it to zero beforehand.
    if (readBlocks_)
        return readBlocks_->Peek(available);
    return readDirect_ ? reinterpret_cast<const uint8_t*>(readDirect_->PeekGet(available)) : nullptr;
}

// Call only after Buffered returned a pointer, and with n no larger than the count it gave: the
// uncompressed branch uses readDirect_ without testing it.
void Archive::SkipItem(std::size_t n)
{
    if (readBlocks_)
        readBlocks_->Advance(static_cast<int32_t>(n));
    else
        readDirect_->SkipGet(n);
}

namespace {

// The tag that a typed reader takes without any conversion.
template <typename T>
constexpr uint8_t ExactTag()
{
    // A type without a branch of its own falls through to TagDouble, so a new typed reader needs
    // its branch added here, or the in-place path would take a double's bytes for it.
    if constexpr (std::is_same_v<T, char>)
        return Archive::TagChar;
    else if constexpr (std::is_same_v<T, int16_t>)
        return Archive::TagShort;
    else if constexpr (std::is_same_v<T, int32_t>)
        return Archive::TagLong;
    else if constexpr (std::is_same_v<T, float>)
        return Archive::TagFloat;
    else
        return Archive::TagDouble;
}

} // namespace

// Reads one numeric item. Integers come back in asInt, floating values (and
// text read for a floating output) in asReal with isReal set.
int Archive::ReadNumber(const char* word, bool wantReal, bool throwOnString, int64_t& asInt, double& asReal,
                        bool& isReal)
{
    // Set before anything can fail, since ReadTypedNumberSlow passes these three in uninitialized.
    asInt = 0;
    asReal = 0.0;
    isReal = false;
    NestGuard guard(*this);
    if (guard.TooDeep()) {
        ReportUnknown(word);
        return 0;
    }
    // The argument only supplies the type to read; its value is overwritten by ReadBinary.
    auto integer = [this, &asInt](auto value) {
        if (!ReadBinary(value))
            return 0;
        asInt = value;
        return 1;
    };
    auto floating = [this, &asReal, &isReal](auto value) {
        if (!ReadBinary(value))
            return 0;
        asReal = value;
        isReal = true;
        return 1;
    };
    uint8_t tag = ReadType();
    switch (tag) {
    case TagChar: {
        char v;
        if (!ReadBinary(v))
            return 0;
        // Plain char may be signed or unsigned depending on the platform; the cast makes the byte
        // 0xFF read as -1 on both.
        asInt = static_cast<signed char>(v);
        return 1;
    }
    case TagShort:
        return integer(int16_t());
    case TagLong:
        return integer(int32_t());
    case TagInt64:
        return integer(int64_t());
    case TagFloat:
        return floating(float());
    case TagDouble:
        return floating(double());
    case TagNumberText:
    case TagNumberText2: {
        char text[100];
        // The number's text follows as an item with a tag of its own, so this goes through the
        // whole string reader, one nesting level down. A 100-byte buffer is also above the 40-byte
        // limit under which ReadString warns.
        ReadString(text, sizeof text);
        if (wantReal) {
            asReal = LeadingDouble(text);
            isReal = true;
        } else {
            asInt = LeadingInt64(text);
        }
        return 1;
    }
    case TagString: {
        // Only the int32_t reader asks for the exception. It carries at most the first 49
        // characters, but ReadBinaryString consumes the string to its end, so the position is the
        // same as on the path below.
        if (throwOnString) {
            char text[50];
            ReadBinaryString(text, sizeof text);
            throw ExceptionCode(10, -1, text);
        }
        std::fprintf(stderr, "Archive::Read%s() Not expecting a string.\n", word);
        // The string is consumed so that the next item starts where the writer put it.
        std::string dropped;
        // A keep of 0 stores nothing and skips all the bytes.
        ReadStringPayload(dropped, 0);
        return 0;
    }
    default:
        ReportUnknown(word);
        return 0;
    }
}

// The typed readers: any numeric item converts to the asked type, integers
// wrapping as a cast does and floating values truncated toward zero.
template <typename T>
inline int Archive::ReadTypedNumber(const char* word, bool throwOnString, T& out)
{
    // The item of exactly the asked type, whole in the buffer: decoded in place.
    std::size_t available = 0;
    // No mode test is needed before this: without a read buffer the pointer is null and the slow
    // path makes the test.
    const uint8_t* item = Buffered(available);
    // An int32_t needs 5 bytes here, the tag and 4 of payload. An item cut by the end of the
    // buffer, or one with another tag, goes to the slow path with nothing consumed yet.
    if (item && available >= 1 + sizeof(T) && item[0] == ExactTag<T>()) {
        // memcpy because the payload starts one byte after the tag and may be unaligned.
        std::memcpy(&out, item + 1, sizeof(T));
        if constexpr (std::is_same_v<T, int16_t>)
            out = SwapShort(out);
        else if constexpr (std::is_same_v<T, int32_t>)
            out = SwapLong(out);
        SkipItem(1 + sizeof(T));
        return 1;
    }
    return ReadTypedNumberSlow(word, throwOnString, out);
}

// Handles what the in-place path declined: conversions, items across a buffer's end, and errors.
// Every failure leaves out at zero and good_ false. Being noinline, it keeps this code out of each
// inlined ReadTypedNumber.
template <typename T>
__attribute__((noinline)) int Archive::ReadTypedNumberSlow(const char* word, bool throwOnString, T& out)
{
    out = T();
    if (!ReadMode()) {
        good_ = false;
        return 0;
    }
    int64_t i;
    double d;
    bool real;
    int read;
    // The exception for an unexpected string must not leave the archive looking good, so good_ is
    // cleared before it travels on.
    try {
        read = ReadNumber(word, std::is_floating_point_v<T>, throwOnString, i, d, real);
    } catch (...) {
        good_ = false;
        throw;
    }
    if (!read) {
        good_ = false;
        return 0;
    }
    // Integers narrow through the unsigned type, which keeps the low bits: 70000 read as int16_t
    // gives 70000 - 65536 = 4464, and 300 read as char gives 44. A floating item is truncated
    // first, so 70000.9 gives 4464 as well.
    if constexpr (std::is_floating_point_v<T>)
        out = real ? static_cast<T>(d) : static_cast<T>(i);
    else
        out = static_cast<T>(static_cast<std::make_unsigned_t<T>>(static_cast<uint64_t>(real ? TruncateToInt64(d) : i)));
    return 1;
}

int Archive::ReadSlow(char& out)
{
    return ReadTypedNumber("Char", false, out);
}

int Archive::ReadSlow(int16_t& out)
{
    return ReadTypedNumber("Short", false, out);
}

int Archive::ReadSlow(int32_t& out)
{
    // The true makes this the one typed reader that throws on a string item; the others report it
    // and return 0.
    return ReadTypedNumber("Long", true, out);
}

int Archive::ReadSlow(float& out)
{
    return ReadTypedNumber("Float", false, out);
}

int Archive::ReadSlow(double& out)
{
    return ReadTypedNumber("Double", false, out);
}

// ---------------------------------------------------------------- reading: strings

// Reads `length` bytes, keeping the first `keep` in out and skipping the rest.
// The string grows with the bytes that arrive, so a hostile length costs no
// more memory than the data behind it.
bool Archive::ReadCountedBytes(int64_t length, std::string& out, std::size_t keep)
{
    // length must not be negative; callers test that first. The comparison is done unsigned so
    // that a keep of SIZE_MAX does not turn into -1. With length 25 and keep 10, 10 bytes are
    // stored and 15 skipped.
    int64_t kept = keep < static_cast<std::size_t>(length) ? static_cast<int64_t>(keep) : length;
    std::size_t have = 0;
    while (static_cast<int64_t>(have) < kept) {
        // At most 65,536 bytes a round: a length of 150,000 is read as 65,536, 65,536 and 18,928.
        std::size_t chunk = static_cast<std::size_t>(std::min<int64_t>(kept - static_cast<int64_t>(have), 1 << 16));
        out.resize(have + chunk);
        if (!GetBytes(out.data() + have, chunk)) {
            // Drops the chunk that did not arrive whole; the chunks before it stay in out.
            out.resize(have);
            return false;
        }
        have += chunk;
    }
    return SkipBytes(length - kept);
}

// Reads what follows a string's tag: a length, itself a tagged item, and then the bytes. The whole
// string is consumed whatever keep is, so that the next read starts at the next item.
Archive::TextStatus Archive::ReadStringPayload(std::string& out, std::size_t keep)
{
    out.clear();
    NestGuard guard(*this);
    if (guard.TooDeep()) {
        good_ = false;
        return TextStatus::Failed;
    }
    int32_t length;
    if (!ReadLong(length))
        return TextStatus::Failed;
    // A negative length stands for a null string and has no bytes behind it. It is not an error,
    // so good_ stays as it was; a length of 0 gives an empty string with status Ok.
    if (length < 0)
        return TextStatus::Null;
    if (!ReadCountedBytes(length, out, keep)) {
        good_ = false;
        return TextStatus::Failed;
    }
    return TextStatus::Ok;
}

// The caller has already taken the tag with ReadType and passes it in. Strings go to
// ReadStringPayload, while numbers are read in binary and turned into text.
Archive::TextStatus Archive::ReadTextAfterTag(uint8_t tag, std::string& out, std::size_t keep, bool smallBuffer)
{
    out.clear();
    if (tag == TagString)
        return ReadStringPayload(out, keep);
    auto Failed = [this] {
        good_ = false;
        return TextStatus::Failed;
    };
    auto number = [this, &out](auto value) {
        if (!ReadBinary(value))
            return false;
        out = NumberText(value);
        return true;
    };
    // Plain strings have already returned, so the warning concerns only the other tags, and only
    // when the caller's buffer is under 40 bytes.
    if (smallBuffer)
        Report("Archive::ReadString() From Numeric, buff might be too small.\n");
    switch (tag) {
    case TagChar: {
        char v;
        if (!ReadBinary(v))
            return Failed();
        // A zero char becomes empty text. The readers that return an optional use this: empty text
        // from a tag that is not a text tag becomes nullopt there.
        if (v != 0)
            out.assign(1, v);
        break;
    }
    case TagShort:
        if (!number(int16_t()))
            return Failed();
        break;
    case TagLong:
        if (!number(int32_t()))
            return Failed();
        break;
    case TagInt64:
        if (!number(int64_t()))
            return Failed();
        break;
    case TagFloat:
        if (!number(float()))
            return Failed();
        break;
    case TagDouble:
        if (!number(double()))
            return Failed();
        break;
    case TagNumberText:
    case TagNumberText2: {
        NestGuard guard(*this);
        // Only a plain string may follow a number-as-text tag; another such tag is refused, so
        // this path does not chain. When the nesting is too deep, the inner tag is not even read.
        if (!guard.TooDeep() && ReadType() == TagString)
            return ReadStringPayload(out, keep);
        Report("Archive::ReadString() Failure in reading string after StringDouble.\n");
        good_ = false;
        return TextStatus::Failed;
    }
    default:
        ReportUnknown("String");
        good_ = false;
        return TextStatus::Failed;
    }
    // Only numbers get here. For a 4-byte buffer keep is 3, and 12345 becomes "123".
    if (out.size() > keep)
        out.resize(keep);
    return TextStatus::Ok;
}

// Copies text into a caller's buffer of `size` bytes, terminated.
static char* CopyToBuffer(const std::string& text, char* buffer, std::size_t size)
{
    // A buffer of size 0 has no room even for the terminator, and size - 1 below would wrap round.
    if (size == 0)
        return buffer;
    // Longer text is cut to fit: "archive" in a 5-byte buffer becomes "arch" and the terminator.
    std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return buffer;
}

char* Archive::ReadString(char* buffer, std::size_t size)
{
    if (buffer == nullptr)
        return nullptr; // the form without a buffer returns a string, see ReadString()
    // Done before the mode test, so that a call in the wrong mode still hands back a terminated,
    // empty text.
    if (size > 0)
        buffer[0] = 0;
    if (!ReadMode()) {
        good_ = false;
        return buffer;
    }
    std::string text;
    // The status is dropped: a null string and an empty one both leave an empty buffer. A caller
    // that must tell them apart uses the form that returns an optional.
    ReadTextAfterTag(ReadType(), text, size > 0 ? size - 1 : 0, size < 40);
    return CopyToBuffer(text, buffer, size);
}

std::optional<std::string> Archive::ReadString()
{
    if (!ReadMode()) {
        good_ = false;
        return std::nullopt;
    }
    uint8_t tag = ReadType();
    std::string text;
    std::size_t keep = TextKeep(tag);
    TextStatus status = ReadTextAfterTag(tag, text, keep, false);
    if (status != TextStatus::Ok)
        return std::nullopt;
    // Only a zero char gets here with empty text and no text tag. An empty string item is still
    // returned, as an engaged, empty value.
    if (text.empty() && !IsTextTag(tag))
        return std::nullopt;
    return text;
}

int Archive::ReadStringObjectSlow(std::string& out)
{
    // A string whose length item and bytes are all in the buffer: copied in place.
    std::size_t available = 0;
    const uint8_t* head = Buffered(available);
    // Six bytes come before the text: the string tag, the length's own tag and 4 bytes of length.
    // "abc" thus takes 9 bytes.
    if (head && available >= 6 && head[0] == TagString && head[1] == TagLong) {
        int32_t length;
        std::memcpy(&length, head + 2, 4);
        length = SwapLong(length);
        // available - 6 cannot wrap because at least 6 was checked above, whereas adding 6 to the
        // length could overflow. A negative length, or text running past the buffer, is left
        // unconsumed for the slow path below.
        if (length >= 0 && static_cast<std::size_t>(length) <= available - 6) {
            out.assign(reinterpret_cast<const char*>(head + 6), static_cast<std::size_t>(length));
            SkipItem(6 + static_cast<std::size_t>(length));
            return 1;
        }
    }
    out.clear();
    if (!ReadMode()) {
        good_ = false;
        return 0;
    }
    uint8_t tag = ReadType();
    std::size_t keep = TextKeep(tag);
    TextStatus status = ReadTextAfterTag(tag, out, keep, false);
    // A null string is not a failure here: out stays empty and the result is 1.
    if (status == TextStatus::Failed) {
        good_ = false;
        return 0;
    }
    return 1;
}

// For a string whose tag has already been taken, as ReadNumber does after TagString. Called before
// the tag is read, it would take the tag for the start of the length.
char* Archive::ReadBinaryString(char* buffer, std::size_t size)
{
    if (buffer == nullptr)
        return nullptr;
    if (!ReadMode()) {
        Report("Archive::ReadBinaryString() Error in Mode\n");
        good_ = false;
        return buffer;
    }
    std::string text;
    ReadStringPayload(text, size > 0 ? size - 1 : 0);
    return CopyToBuffer(text, buffer, size);
}

std::optional<std::string> Archive::ReadBinaryString()
{
    if (!ReadMode()) {
        Report("Archive::ReadBinaryString() Error in Mode\n");
        good_ = false;
        return std::nullopt;
    }
    std::string text;
    // A null string and a failed read both give nullopt; an empty string gives an engaged, empty
    // value.
    if (ReadStringPayload(text, std::numeric_limits<std::size_t>::max()) != TextStatus::Ok)
        return std::nullopt;
    return text;
}

char* Archive::ReadLongBinaryString(char* buffer, std::size_t size)
{
    if (buffer == nullptr)
        return nullptr;
    if (!ReadMode()) {
        Report("Archive::ReadLongBinaryString() Error in Mode\n");
        good_ = false;
        return buffer;
    }
    uint8_t tag = ReadType();
    if (tag == TagBinary) {
        int32_t length;
        // With no bytes to copy, the caller's buffer is left exactly as it was, without a
        // terminator.
        if (!ReadLong(length) || length <= 0)
            return buffer;
        std::string bytes;
        // Binary data may fill all of size, since no terminator is added. Bytes beyond size are
        // skipped, and the caller is not told the stored length.
        if (!ReadCountedBytes(length, bytes, size))
            good_ = false;
        // bytes holds at most size bytes, so the copy fits. After a failed read it holds just the
        // chunks that arrived whole.
        std::memcpy(buffer, bytes.data(), bytes.size());
        return buffer;
    }
    if (size > 0)
        buffer[0] = 0;
    std::string text;
    ReadTextAfterTag(tag, text, size > 0 ? size - 1 : 0, size < 40);
    return CopyToBuffer(text, buffer, size);
}

std::optional<std::string> Archive::ReadLongBinaryString()
{
    if (!ReadMode()) {
        Report("Archive::ReadLongBinaryString() Error in Mode\n");
        good_ = false;
        return std::nullopt;
    }
    uint8_t tag = ReadType();
    std::string bytes;
    if (tag == TagBinary) {
        int32_t length;
        if (!ReadLong(length))
            return std::nullopt;
        // Unlike a null string, a zero or negative binary length gives an engaged, empty value.
        if (length <= 0)
            return bytes;
        if (!ReadCountedBytes(length, bytes, std::numeric_limits<std::size_t>::max())) {
            good_ = false;
            return std::nullopt;
        }
        return bytes;
    }
    std::size_t keep = TextKeep(tag);
    if (ReadTextAfterTag(tag, bytes, keep, false) != TextStatus::Ok)
        return std::nullopt;
    if (bytes.empty() && !IsTextTag(tag))
        return std::nullopt;
    return bytes;
}

// ---------------------------------------------------------------- skipping

void SkipTaggedValue(Archive& archive)
{
    // The results are ignored, so a caller learns of broken data from the archive's state, not
    // from this function.
    auto skip = [&archive](auto value) { archive.ReadBinary(value); };
    uint8_t tag = archive.ReadType();
    switch (tag) {
    case Archive::TagChar:
        skip(char());
        break;
    case Archive::TagShort:
        skip(int16_t());
        break;
    case Archive::TagLong:
        skip(int32_t());
        break;
    case Archive::TagFloat:
        skip(float());
        break;
    case Archive::TagDouble:
        skip(double());
        break;
    case Archive::TagInt64:
        skip(int64_t());
        break;
    case Archive::TagString:
    case Archive::TagNumberText:
    case Archive::TagNumberText2: {
        std::string dropped;
        // keep is 0, so text bytes are skipped rather than stored. For the number-as-text tags
        // this also consumes the inner string item.
        archive.ReadTextAfterTag(tag, dropped, 0, false);
        break;
    }
    case Archive::TagBinary: {
        int32_t length;
        if (archive.ReadLong(length) && length > 0 && !archive.SkipBytes(length))
            archive.good_ = false;
        break;
    }
    // The length of an unknown item cannot be known, so only its tag has been consumed and good_
    // is not changed.
    default:
        break;
    }
}

// One node: string; three longs; string; short type code and value; string;
// short type code and value; long child count; the children. Walked with an
// explicit stack so that a deep tree in a file cannot exhaust the call stack.
void SkipLegacyValueTree(Archive& archive)
{
    // The type code only selects the reader that consumes the value. A code without a case is
    // taken to have no value, and nothing is read for it.
    auto skipValue = [&archive](int16_t type) {
        switch (type) {
        case 2:
        case 4:
            archive.ReadShort();
            break;
        case 3:
            archive.ReadLong();
            break;
        case 5:
            archive.ReadFloat();
            break;
        case 6:
            archive.ReadDouble();
            break;
        case 7:
        case 8:
        case 9:
            archive.ReadString();
            break;
        default:
            break;
        }
    };
    // Each entry counts the nodes still to read at one depth, starting with the root. A root with
    // two leaves goes {1}, {0}, {0,2}, {0,1}, {0,0}, and then both zeros are popped.
    std::vector<int64_t> pending{1};
    while (!pending.empty()) {
        if (pending.back() == 0) {
            pending.pop_back();
            continue;
        }
        // Counted off before the node's children are pushed, because back() then refers to the
        // children's entry.
        --pending.back();
        archive.ReadString();
        archive.ReadLong();
        archive.ReadLong();
        archive.ReadLong();
        archive.ReadString();
        // The inner ReadShort takes the code before skipValue reads anything, which is the order
        // in the data.
        skipValue(archive.ReadShort());
        archive.ReadString();
        skipValue(archive.ReadShort());
        int32_t children = 0;
        if (!archive.ReadLong(children) || !archive.Good())
            return; // the data ended or broke: stop rather than spin on a hostile count
        // A count of zero or less marks a leaf, so no negative entry gets onto the stack, where it
        // would never count down to 0.
        if (children > 0)
            pending.push_back(children);
    }
}

} // namespace tarvik
