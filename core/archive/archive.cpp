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

#include "core/archive/block_compressor.h"
#include "core/base/atomic_file.h"
#include "core/base/float_to_int.h"
#include "core/base/number_text.h"
#include "core/exception_code.h"

namespace tarvik {

static_assert(std::endian::native == std::endian::little,
              "floats are stored in host order, which the format fixes as little-endian");

namespace {

void Report(const char* text)
{
    std::fputs(text, stderr);
}

void ReportUnknown(const char* word)
{
    std::fprintf(stderr, "Archive::Read%s() Unknown type.\n", word);
}

// A file written through an archive goes to a temporary beside the target and
// replaces it only when every write and the close succeeded.
class AtomicFileBuffer : public ArchiveStreamBuffer {
public:
    explicit AtomicFileBuffer(std::string target) : file_(std::move(target))
    {
        setp(buffer_, buffer_ + sizeof buffer_);
    }
    bool ok() const { return file_.ok(); }
    bool Commit() { return Drain() && file_.Commit(); }
    bool Finish() { return Drain() && file_.Finish(); }
    bool Publish() { return file_.Publish(); }

protected:
    int_type overflow(int_type c) override
    {
        if (!Drain())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* data, std::streamsize n) override
    {
        if (n <= epptr() - pptr()) {
            std::memcpy(pptr(), data, static_cast<std::size_t>(n));
            pbump(static_cast<int>(n));
            return n;
        }
        if (!Drain() || !file_.Write(data, static_cast<std::size_t>(n)))
            return 0;
        return n;
    }
    int sync() override { return Drain() ? 0 : -1; }

private:
    bool Drain()
    {
        std::size_t n = static_cast<std::size_t>(pptr() - pbase());
        bool good = n == 0 || file_.Write(pbase(), n);
        setp(buffer_, buffer_ + sizeof buffer_);
        return good && file_.ok();
    }

    AtomicFile file_;
    char buffer_[1 << 16];
};

// A file read through an archive, with a buffer the archive drains directly.
class FileReadBuffer : public ArchiveStreamBuffer {
public:
    ~FileReadBuffer() override
    {
        if (file_ != nullptr)
            std::fclose(file_);
    }
    // Only a regular file is read: a FIFO would wait for a writer for ever and
    // a device would never end. The open itself must not block on a FIFO.
    bool Open(const char* name)
    {
        const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
            ::close(fd);
            return false;
        }
        file_ = ::fdopen(fd, "rb");
        if (file_ == nullptr)
            ::close(fd);
        return file_ != nullptr;
    }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        std::size_t n = file_ != nullptr ? std::fread(buffer_, 1, sizeof buffer_, file_) : 0;
        if (n == 0)
            return traits_type::eof();
        setg(buffer_, buffer_, buffer_ + n);
        return traits_type::to_int_type(*gptr());
    }
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override
    {
        if (!(which & std::ios_base::in) || file_ == nullptr)
            return pos_type(off_type(-1));
        if (dir == std::ios_base::cur)
            off -= egptr() - gptr(); // the file stands behind the buffered bytes
        int whence = dir == std::ios_base::beg ? SEEK_SET : dir == std::ios_base::cur ? SEEK_CUR : SEEK_END;
        setg(buffer_, buffer_, buffer_);
        if (fseeko(file_, off, whence) != 0)
            return pos_type(off_type(-1));
        return pos_type(ftello(file_));
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override
    {
        return seekoff(off_type(pos), std::ios_base::beg, which);
    }

private:
    std::FILE* file_ = nullptr;
    char buffer_[1 << 16];
};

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
    return IsTextTag(tag) ? std::numeric_limits<std::size_t>::max() : 99;
}

// Nested number-as-text and length items recurse through the readers; a hostile
// file could nest them without end.
constexpr int MaxNesting = 8;

} // namespace

struct Archive::NestGuard {
    Archive& archive;
    explicit NestGuard(Archive& a) : archive(a) { ++archive.nesting_; }
    ~NestGuard() { --archive.nesting_; }
    bool TooDeep() const { return archive.nesting_ > MaxNesting; }
};

// ---------------------------------------------------------------- lifetime

Archive::Archive(bool markerless) : markerless_(markerless) {}

Archive::Archive(std::streambuf* stream, bool writing)
{
    stream_ = stream;
    direct_ = dynamic_cast<ArchiveStreamBuffer*>(stream);
    open_ = stream != nullptr ? 1 : 0;
    writing_ = writing ? 1 : 0;
    if (stream != nullptr && !writing && stream->sgetc() == static_cast<unsigned char>(Marker))
        SetUpReadBlocks(0);
    NoteSources();
}

void Archive::NoteSources()
{
    const bool reading = open_ && !writing_ && stream_ != nullptr;
    readBlocks_ = reading && compressed_ && blocks_ && blocks_->Stream() ? blocks_.get() : nullptr;
    readDirect_ = reading && !compressed_ ? direct_ : nullptr;
    writeDirect_ = open_ && writing_ && stream_ != nullptr && !compressed_ ? direct_ : nullptr;
}

Archive::~Archive()
{
    // A save that an exception cut short keeps the old file.
    if (file_ && writing_ && std::uncaught_exceptions() > exceptionsAtOpen_)
        good_ = false;
    Close();
}

int Archive::SetUpReadBlocks(int32_t blockSize)
{
    blocks_ = std::make_unique<BlockCompressor>();
    blocks_->SetBlockSize(blockSize);
    blocks_->AttachStream(stream_);
    compressed_ = true;
    if (!markerless_)
        stream_->sbumpc();
    blocks_->Refill();
    return 1;
}

int Archive::Open(const char* name, const char* mode, int64_t startOffset, bool compress, int32_t blockSize)
{
    bool write = false;
    if (mode != nullptr && mode[0] == 'w')
        write = true;
    else if (mode != nullptr && mode[0] != 'r')
        std::fprintf(stderr, "Archive::Open(%s,%s) bad second argument, must be 'r' or 'w'\n",
                     name != nullptr ? name : "", mode);
    Close();
    good_ = true;
    if (name == nullptr || startOffset < 0)
        return 0;

    compressed_ = write && (compress || markerless_);
    bool opened = false;
    if (write) {
        auto file = std::make_unique<AtomicFileBuffer>(name);
        opened = file->ok();
        file_ = std::move(file);
    } else {
        auto file = std::make_unique<FileReadBuffer>();
        opened = file->Open(name);
        if (opened && startOffset > 0)
            file->pubseekpos(static_cast<std::streamoff>(startOffset), std::ios::in);
        file_ = std::move(file);
    }
    stream_ = file_.get();
    direct_ = dynamic_cast<ArchiveStreamBuffer*>(stream_);
    if (opened) {
        if (write && compressed_) {
            blocks_ = std::make_unique<BlockCompressor>();
            blocks_->SetBlockSize(blockSize);
            blocks_->AttachStream(stream_);
            if (!markerless_)
                stream_->sputc(Marker);
        } else if (!write && (markerless_ || stream_->sgetc() == static_cast<unsigned char>(Marker))) {
            SetUpReadBlocks(blockSize);
        }
    }
    open_ = opened ? 1 : 0;
    writing_ = opened && write ? 1 : 0;
    exceptionsAtOpen_ = std::uncaught_exceptions();
    if (!opened) {
        file_.reset();
        stream_ = nullptr;
        direct_ = nullptr;
    }
    NoteSources();
    return open_;
}

void Archive::Close()
{
    if (compressed_ && blocks_) {
        if (writing_)
            blocks_->Flush();
        if (stream_)
            stream_->pubsync();
    } else if (stream_) {
        stream_->pubsync();
    }
    if (file_) {
        // A save whose writes failed or were refused leaves the old file.
        if (auto* written = dynamic_cast<AtomicFileBuffer*>(file_.get())) {
            if (holdPublish_) {
                if (good_ && written->Finish())
                    held_ = std::move(file_);
                else
                    good_ = false;
            } else if (!good_ || !written->Commit()) {
                good_ = false;
            }
        }
        file_.reset();
    }
    holdPublish_ = false;
    stream_ = nullptr;
    direct_ = nullptr;
    blocks_.reset();
    open_ = 0;
    NoteSources();
}

bool Archive::PublishHeld()
{
    auto* held = dynamic_cast<AtomicFileBuffer*>(held_.get());
    const bool published = held && held->Publish();
    held_.reset();
    return published;
}

// ---------------------------------------------------------------- byte level

bool Archive::WriteMode() const
{
    if (compressed_)
        return open_ && writing_ && blocks_ && blocks_->Stream();
    return stream_ != nullptr;
}

bool Archive::ReadMode() const
{
    if (compressed_)
        return open_ && !writing_ && blocks_ && blocks_->Stream();
    return stream_ != nullptr;
}

int Archive::PutBytes(const void* data, std::size_t n)
{
    if (compressed_)
        return blocks_->PutBytes(data, static_cast<int32_t>(n)) == static_cast<int32_t>(n);
    if (direct_)
        return direct_->Append(data, n);
    return stream_->sputn(static_cast<const char*>(data), static_cast<std::streamsize>(n)) ==
           static_cast<std::streamsize>(n);
}

int Archive::GetBytes(void* data, std::size_t n)
{
    if (compressed_)
        return blocks_->GetBytes(data, static_cast<int32_t>(n)) == static_cast<int32_t>(n);
    if (direct_)
        return direct_->Take(data, n);
    return stream_->sgetn(static_cast<char*>(data), static_cast<std::streamsize>(n)) ==
           static_cast<std::streamsize>(n);
}

bool Archive::SkipBytes(int64_t n)
{
    if (compressed_)
        return blocks_->Skip(n);
    char scratch[4096];
    while (n > 0) {
        std::streamsize chunk = static_cast<std::streamsize>(std::min<int64_t>(n, sizeof scratch));
        if (stream_->sgetn(scratch, chunk) != chunk)
            return false;
        n -= chunk;
    }
    return true;
}

int16_t Archive::SwapShort(int16_t value)
{
    return static_cast<int16_t>(__builtin_bswap16(static_cast<uint16_t>(value)));
}

int32_t Archive::SwapLong(int32_t value)
{
    return static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(value)));
}

int64_t Archive::SwapLongLong(int64_t value)
{
    uint64_t v = static_cast<uint64_t>(value);
    uint64_t low = __builtin_bswap32(static_cast<uint32_t>(v));
    uint64_t high = __builtin_bswap32(static_cast<uint32_t>(v >> 32));
    return static_cast<int64_t>(low | (high << 32));
}

// ---------------------------------------------------------------- writing

int Archive::WriteType(uint8_t tag)
{
    if (!WriteMode() || !PutBytes(&tag, 1)) {
        Report("Archive::WriteType() Error!\n");
        good_ = false;
        return 0;
    }
    return 1;
}

// One tag byte and a payload of N bytes, in one call to the stream.
template <std::size_t N>
int Archive::WriteItem(const char* refusal, uint8_t tag, const void* payload)
{
    uint8_t item[N + 1];
    item[0] = tag;
    std::memcpy(item + 1, payload, N);
    bool written = false;
    if (WriteMode()) {
        if (compressed_)
            written = blocks_->PutBytes(item, N + 1) == N + 1;
        else if (direct_)
            written = direct_->AppendFixed<N + 1>(item);
        else
            written = stream_->sputn(reinterpret_cast<const char*>(item), N + 1) == N + 1;
    }
    if (!written) {
        Report(refusal);
        good_ = false;
        return 0;
    }
    return 1;
}

int Archive::WriteSlow(char value)
{
    return WriteItem<1>("Archive::Write(char) Bad Mode\n", TagChar, &value);
}

int Archive::WriteSlow(int16_t value)
{
    int16_t big = SwapShort(value);
    return WriteItem<2>("Archive::Write(short) Bad Mode\n", TagShort, &big);
}

int Archive::WriteSlow(int32_t value)
{
    int32_t big = SwapLong(value);
    return WriteItem<4>("Archive::Write(long) Bad Mode\n", TagLong, &big);
}

int Archive::WriteSlow(float value)
{
    return WriteItem<4>("Archive::Write(float) Bad Mode\n", TagFloat, &value);
}

int Archive::WriteSlow(double value)
{
    return WriteItem<8>("Archive::Write(double) Bad Mode\n", TagDouble, &value);
}

bool Archive::StoreModeForText()
{
    bool refused = false;
    if (!open_) {
        Report("Archive::Write(const char *) !OpenMode\n");
        refused = true;
    }
    if (!writing_) {
        Report("Archive::Write(const char *) !StoreMode\n");
        refused = true;
    }
    if (refused)
        good_ = false;
    return !refused;
}

int Archive::WriteCountedBytes(uint8_t tag, const void* data, int32_t length)
{
    // The tag, the length item and the bytes.
    uint8_t head[6] = {tag, TagLong};
    int32_t big = SwapLong(length);
    std::memcpy(head + 2, &big, 4);
    bool headWritten = false;
    if (WriteMode())
        headWritten = direct_ && !compressed_ ? direct_->AppendFixed<6>(head) : PutBytes(head, 6);
    if (!headWritten || (length > 0 && !PutBytes(data, static_cast<std::size_t>(length)))) {
        Report("Archive::WriteType() Error!\n");
        good_ = false;
        return 0;
    }
    return 1;
}

int Archive::Write(const char* text)
{
    if (!StoreModeForText())
        return 0;
    if (text == nullptr)
        return WriteCountedBytes(TagString, nullptr, -1);
    return Write(std::string_view(text));
}

int Archive::WriteSlow(std::string_view text)
{
    if (!StoreModeForText())
        return 0;
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
        good_ = false;
        return 0;
    }
    return WriteCountedBytes(TagString, text.data(), static_cast<int32_t>(text.size()));
}

int Archive::WriteBinary(const void* data, int32_t length)
{
    if (data == nullptr || length < 0) {
        good_ = false;
        return 0;
    }
    if (!StoreModeForText())
        return 0;
    return WriteCountedBytes(TagBinary, data, length);
}

// ---------------------------------------------------------------- reading: payloads

bool Archive::AtEndOfData()
{
    if (!good_ || !open_ || writing_ || stream_ == nullptr)
        return false;
    if (compressed_)
        return blocks_ && blocks_->AtCleanEnd();
    return stream_->sgetc() == std::char_traits<char>::eof();
}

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
    if (readBlocks_)
        return readBlocks_->Peek(available);
    return readDirect_ ? reinterpret_cast<const uint8_t*>(readDirect_->PeekGet(available)) : nullptr;
}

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
    asInt = 0;
    asReal = 0.0;
    isReal = false;
    NestGuard guard(*this);
    if (guard.TooDeep()) {
        ReportUnknown(word);
        return 0;
    }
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
        if (throwOnString) {
            char text[50];
            ReadBinaryString(text, sizeof text);
            throw ExceptionCode(10, -1, text);
        }
        std::fprintf(stderr, "Archive::Read%s() Not expecting a string.\n", word);
        // The string is consumed so that the next item starts where the writer put it.
        std::string dropped;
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
    const uint8_t* item = Buffered(available);
    if (item && available >= 1 + sizeof(T) && item[0] == ExactTag<T>()) {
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
    int64_t kept = keep < static_cast<std::size_t>(length) ? static_cast<int64_t>(keep) : length;
    std::size_t have = 0;
    while (static_cast<int64_t>(have) < kept) {
        std::size_t chunk = static_cast<std::size_t>(std::min<int64_t>(kept - static_cast<int64_t>(have), 1 << 16));
        out.resize(have + chunk);
        if (!GetBytes(out.data() + have, chunk)) {
            out.resize(have);
            return false;
        }
        have += chunk;
    }
    return SkipBytes(length - kept);
}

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
    if (length < 0)
        return TextStatus::Null;
    if (!ReadCountedBytes(length, out, keep)) {
        good_ = false;
        return TextStatus::Failed;
    }
    return TextStatus::Ok;
}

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
    if (smallBuffer)
        Report("Archive::ReadString() From Numeric, buff might be too small.\n");
    switch (tag) {
    case TagChar: {
        char v;
        if (!ReadBinary(v))
            return Failed();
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
    if (out.size() > keep)
        out.resize(keep);
    return TextStatus::Ok;
}

// Copies text into a caller's buffer of `size` bytes, terminated.
static char* CopyToBuffer(const std::string& text, char* buffer, std::size_t size)
{
    if (size == 0)
        return buffer;
    std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return buffer;
}

char* Archive::ReadString(char* buffer, std::size_t size)
{
    if (buffer == nullptr)
        return nullptr; // the form without a buffer returns a string, see ReadString()
    if (size > 0)
        buffer[0] = 0;
    if (!ReadMode()) {
        good_ = false;
        return buffer;
    }
    std::string text;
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
    if (text.empty() && !IsTextTag(tag))
        return std::nullopt;
    return text;
}

int Archive::ReadStringObjectSlow(std::string& out)
{
    // A string whose length item and bytes are all in the buffer: copied in place.
    std::size_t available = 0;
    const uint8_t* head = Buffered(available);
    if (head && available >= 6 && head[0] == TagString && head[1] == TagLong) {
        int32_t length;
        std::memcpy(&length, head + 2, 4);
        length = SwapLong(length);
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
    if (status == TextStatus::Failed) {
        good_ = false;
        return 0;
    }
    return 1;
}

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
        if (!ReadLong(length) || length <= 0)
            return buffer;
        std::string bytes;
        if (!ReadCountedBytes(length, bytes, size))
            good_ = false;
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
        archive.ReadTextAfterTag(tag, dropped, 0, false);
        break;
    }
    case Archive::TagBinary: {
        int32_t length;
        if (archive.ReadLong(length) && length > 0 && !archive.SkipBytes(length))
            archive.good_ = false;
        break;
    }
    default:
        break;
    }
}

// One node: string; three longs; string; short type code and value; string;
// short type code and value; long child count; the children. Walked with an
// explicit stack so that a deep tree in a file cannot exhaust the call stack.
void SkipLegacyValueTree(Archive& archive)
{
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
    std::vector<int64_t> pending{1};
    while (!pending.empty()) {
        if (pending.back() == 0) {
            pending.pop_back();
            continue;
        }
        --pending.back();
        archive.ReadString();
        archive.ReadLong();
        archive.ReadLong();
        archive.ReadLong();
        archive.ReadString();
        skipValue(archive.ReadShort());
        archive.ReadString();
        skipValue(archive.ReadShort());
        int32_t children = 0;
        if (!archive.ReadLong(children) || !archive.Good())
            return; // the data ended or broke: stop rather than spin on a hostile count
        if (children > 0)
            pending.push_back(children);
    }
}

// ---------------------------------------------------------------- memory stream

ByteSpanStream::ByteSpanStream(const void* data, std::size_t size)
{
    char* begin = const_cast<char*>(static_cast<const char*>(data)); // the get area is only read
    setg(begin, begin, begin + size);
}

ByteSpanStream::pos_type ByteSpanStream::seekoff(off_type off, std::ios_base::seekdir dir,
                                                 std::ios_base::openmode which)
{
    if (!(which & std::ios_base::in))
        return pos_type(off_type(-1));
    off_type base = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? gptr() - eback() : egptr() - eback();
    off_type target = base + off;
    if (target < 0 || target > egptr() - eback())
        return pos_type(off_type(-1));
    setg(eback(), eback() + target, egptr());
    return pos_type(target);
}

ByteSpanStream::pos_type ByteSpanStream::seekpos(pos_type pos, std::ios_base::openmode which)
{
    return seekoff(off_type(pos), std::ios_base::beg, which);
}

MemoryStream::MemoryStream(std::string_view bytes)
{
    Reserve(bytes.size());
    if (!bytes.empty())
        std::memcpy(data_.get(), bytes.data(), bytes.size());
    setp(data_.get(), data_.get() + capacity_);
    pbump(static_cast<int>(bytes.size()));
    setg(data_.get(), data_.get(), data_.get() + bytes.size());
}

void MemoryStream::AdvancePut(std::size_t n)
{
    for (std::size_t left = n; left > 0;) { // pbump takes an int
        int step = static_cast<int>(std::min<std::size_t>(left, 1 << 30));
        pbump(step);
        left -= static_cast<std::size_t>(step);
    }
}

void MemoryStream::Reserve(std::size_t needed)
{
    std::size_t size = data_ ? Size() : 0;
    if (data_ && needed <= capacity_)
        return;
    std::size_t read = data_ ? static_cast<std::size_t>(gptr() - eback()) : 0;
    std::size_t capacity = std::max<std::size_t>({needed, capacity_ * 2, 4096});
    // realloc moves the pages of a large buffer instead of copying its bytes.
    char* data = static_cast<char*>(std::realloc(data_.get(), capacity));
    if (data == nullptr)
        throw std::bad_alloc();
    static_cast<void>(data_.release());
    data_.reset(data);
    capacity_ = capacity;
    setp(data_.get(), data_.get() + capacity_);
    AdvancePut(size);
    setg(data_.get(), data_.get() + read, data_.get() + size);
}

MemoryStream::int_type MemoryStream::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    Reserve(Size() + 1);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize MemoryStream::xsputn(const char* data, std::streamsize n)
{
    if (n <= 0)
        return 0;
    Reserve(Size() + static_cast<std::size_t>(n));
    std::memcpy(pptr(), data, static_cast<std::size_t>(n));
    AdvancePut(static_cast<std::size_t>(n));
    return n;
}

MemoryStream::int_type MemoryStream::underflow()
{
    // The get area ends where the last write did.
    if (!data_ || gptr() >= pptr())
        return traits_type::eof();
    setg(eback(), gptr(), pptr());
    return traits_type::to_int_type(*gptr());
}

MemoryStream::pos_type MemoryStream::seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which)
{
    if (!(which & std::ios_base::in) || !data_)
        return pos_type(off_type(-1));
    off_type end = pptr() - pbase();
    off_type base = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? gptr() - eback() : end;
    off_type target = base + off;
    if (target < 0 || target > end)
        return pos_type(off_type(-1));
    setg(eback(), eback() + target, pptr());
    return pos_type(target);
}

MemoryStream::pos_type MemoryStream::seekpos(pos_type pos, std::ios_base::openmode which)
{
    return seekoff(off_type(pos), std::ios_base::beg, which);
}

} // namespace tarvik
