// The archive's lifetime (files opened, published and closed through their
// buffers), its byte level and its writers. Reading is in archive_read.cpp,
// the memory streams in archive_streams.cpp.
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

// A file written through an archive goes to a temporary beside the target and
// replaces it only when every write and the close succeeded.
class AtomicFileBuffer : public ArchiveStreamBuffer {
public:
    // The put area spans the whole buffer of 65536 bytes, so small writes collect in memory and
    // reach the file when the buffer is drained.
    explicit AtomicFileBuffer(std::string target) : file_(std::move(target))
    {
        setp(buffer_, buffer_ + sizeof buffer_);
    }
    bool ok() const { return file_.ok(); }
    // Each of these drains first, since the last bytes may still be in the buffer, and a failed
    // drain stops before the target is replaced. Commit does it all at once; Finish followed by
    // Publish splits it, so that the replacement can wait.
    bool Commit() { return Drain() && file_.Commit(); }
    bool Finish() { return Drain() && file_.Finish(); }
    bool Publish() { return file_.Publish(); }

protected:
    // After a drain the buffer is empty, so there is room for the one character. Called with eof
    // it only drains, and not_eof turns that into a success value.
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
        // Data that fits is copied; otherwise the buffered bytes go out first, to keep the order,
        // and the new data goes straight to the file. With 10 bytes free, 10 are copied, while 11
        // cause a drain and a direct write. The cast for pbump is harmless because n is at most
        // the buffer size.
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
        // The put area is reset even when the write failed, so those bytes are gone and the caller
        // has to heed the result.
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
        // On success the FILE takes over the descriptor and the destructor closes both. Until then
        // the descriptor belongs to this function, which closes it on each failing path.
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
        // A count of 0 stands for the end of the file, a read error or no file at all; the reader
        // sees the end in each case.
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
        // With 100 bytes read into the buffer and 30 of them used, 70 are left. A seek of +5 from
        // the current place becomes -65 from the file's 100 and lands on 35, which is 30 + 5.
        if (dir == std::ios_base::cur)
            off -= egptr() - gptr(); // the file stands behind the buffered bytes
        int whence = dir == std::ios_base::beg ? SEEK_SET : dir == std::ios_base::cur ? SEEK_CUR : SEEK_END;
        // The get area is emptied so that the next read fetches from the new place and does not go
        // on with old bytes.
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

} // namespace

// ---------------------------------------------------------------- lifetime

Archive::Archive(bool markerless) : markerless_(markerless) {}

// Works on a stream the caller owns: file_ stays empty, so Close syncs the stream but does not
// destroy it. When reading, sgetc only peeks at the first byte; it is compared as unsigned char
// because sgetc returns bytes as 0 to 255.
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

// Caches which shortcut fits the present state. At most one pointer is set; all stay null for an
// uncompressed stream that is not an ArchiveStreamBuffer. It must run again after any change to
// the open, writing or compressed state or to the stream, else a pointer could outlive its buffer.
void Archive::NoteSources()
{
    const bool reading = open_ && !writing_ && stream_ != nullptr;
    readBlocks_ = reading && compressed_ && blocks_ && blocks_->Stream() ? blocks_.get() : nullptr;
    readDirect_ = reading && !compressed_ ? direct_ : nullptr;
    writeDirect_ = nullptr;
    if (open_ && writing_ && stream_ != nullptr)
        writeDirect_ = !compressed_ ? direct_ : blocks_ && blocks_->Stream() ? blocks_->WriteArea() : nullptr;
}

// Compares with the count taken at Open and not with zero. An archive opened while an exception
// was already unwinding, 1 then and 1 now, still saves; one opened at 0 and destroyed at 1 does
// not.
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
    // The marker byte was only peeked at so far and has to be consumed before Refill, which would
    // otherwise take it for the start of the first block.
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
    // Finishes the previous file, including its replacement of the target. The next line then
    // clears that file's result, so a caller who wants it must close explicitly and look before
    // opening again.
    Close();
    good_ = true;
    if (name == nullptr || startOffset < 0)
        return 0;

    // For reading this starts as false, whatever the compress argument says. SetUpReadBlocks turns
    // it on when the file begins with the marker or the archive is markerless.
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
            // Written to the stream directly, ahead of the blocks, because the reader looks for it
            // before it sets up a decompressor.
            if (!markerless_)
                stream_->sputc(Marker);
        } else if (!write && (markerless_ || stream_->sgetc() == static_cast<unsigned char>(Marker))) {
            SetUpReadBlocks(blockSize);
        }
    }
    open_ = opened ? 1 : 0;
    writing_ = opened && write ? 1 : 0;
    exceptionsAtOpen_ = std::uncaught_exceptions();
    // A failed open must leave no stream behind, since the byte level takes a non-null stream_ as
    // permission to go on.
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
    // The order matters: the compressor's last block goes into the stream, the stream's buffer
    // into the file, and only then may the file replace its target. A second Close finds nothing
    // left to do.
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
                // A held save is finished but not published: its buffer moves to held_ and the old
                // file stays until PublishHeld. The reset of file_ below then has nothing to
                // destroy.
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
    // The hold covers one Close only and has to be asked for again for the next file.
    holdPublish_ = false;
    stream_ = nullptr;
    direct_ = nullptr;
    blocks_.reset();
    open_ = 0;
    NoteSources();
}

// False when nothing is held or the replacement fails. The held file is given up in both cases, so
// a second call cannot retry it.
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
    assert(!areaTaken_ && "no write may pass an open Archive::Fields");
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

// Call only after WriteMode() has agreed, because blocks_ and stream_ are used untested. The
// result is 1 only when all n bytes were taken. On the compressed way n must fit in int32_t.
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
    // Reads the bytes away instead of seeking, so it also works on streams that cannot seek.
    // Skipping 10000 takes chunks of 4096, 4096 and 1808. If the stream ends early, what was read
    // stays consumed.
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

// Swaps each 32-bit half on its own and leaves the halves in place: 0x0102030405060708 becomes
// 0x0403020108070605. A full 64-bit swap gives a different number and cannot replace it. Applying
// it twice restores the value.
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
    // The payload is copied as it lies in memory, so any byte swapping must be done by the caller
    // beforehand.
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
        // The failure is remembered, and Close then keeps the old file, so callers may write many
        // items and check once at the end.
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

// Unlike the integers, float and double go out in the machine's own byte order, without a swap.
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
    // Both conditions are tested before returning, so each one that fails leaves its own report.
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

// The length is stored like an ordinary long item. The text abc takes 9 bytes: two tags, four
// bytes holding 3, and the three characters. For a length of 0 or -1 only the six head bytes are
// written, so data may then be null.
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
    // A null text is stored with length -1 and an empty one with length 0, which keeps the two
    // apart in the file.
    if (text == nullptr)
        return WriteCountedBytes(TagString, nullptr, -1);
    return Write(std::string_view(text));
}

int Archive::WriteSlow(std::string_view text)
{
    if (!StoreModeForText())
        return 0;
    // A longer text would not fit the 32-bit length; the cast below would store a wrong count.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
        good_ = false;
        return 0;
    }
    return WriteCountedBytes(TagString, text.data(), static_cast<int32_t>(text.size()));
}

int Archive::WriteBinary(const void* data, int32_t length)
{
    // Null data is refused even with length 0, unlike null text, which has its own stored form.
    // This refusal marks the archive as failed without a report.
    if (data == nullptr || length < 0) {
        good_ = false;
        return 0;
    }
    if (!StoreModeForText())
        return 0;
    return WriteCountedBytes(TagBinary, data, length);
}

} // namespace tarvik
