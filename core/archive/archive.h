#pragma once
// The tagged object archive through which every persistent class saves and
// loads itself, to a file or to memory.
//
// Stream layout: each item is one tag byte and its payload.
//   tag 1  char    1 byte
//   tag 2  short   2 bytes, signed, big-endian
//   tag 3  long    4 bytes, signed, big-endian
//   tag 4  float   4 bytes IEEE single, little-endian (host order)
//   tag 5  double  8 bytes IEEE double, little-endian (host order)
//   tag 6  string  a tag-3 item with the length (-1: null string), then that many bytes, no terminator
//   tag 7, 8       number held as text: a tag-6 item with the text follows (read only)
//   tag 10 int64   low 32-bit word big-endian, then high 32-bit word big-endian (read only)
//   tag 11 bytes   a tag-3 item with the length, then that many raw bytes
// A compressed stream begins with the marker byte 'C' and passes every byte,
// tags included, through the block layer (block_compressor.h).
//
// A class's save reads like a list of its fields:
//   void Pump::Save(Archive& ar) const { ar << kVersion << name << flow; ar.WriteBool(running); }
//   void Pump::Load(Archive& ar, float version) { ar >> ownVersion >> name >> flow; running = ar.ReadBool(); }
// or with the named writers: ar.WriteLong(count); ar.WriteString(name); ...
// An object is copied in memory by writing it through Archive(&buffer, true)
// over a MemoryStream (or any std::streambuf) and reading it back through
// Archive(&buffer, false).
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

namespace tarvik {

class BlockCompressor;

// A stream buffer whose put and get areas the archive fills and drains
// directly, without a virtual call per item. The archive's own file, memory
// and span buffers are such buffers; any other std::streambuf works as well.
class ArchiveStreamBuffer : public std::streambuf {
public:
    bool Append(const void* data, std::size_t n)
    {
        if (n <= static_cast<std::size_t>(epptr() - pptr()) && n <= DirectLimit) {
            if (n != 0)
                std::memcpy(pptr(), data, n);
            pbump(static_cast<int>(n));
            return true;
        }
        return sputn(static_cast<const char*>(data), static_cast<std::streamsize>(n)) ==
               static_cast<std::streamsize>(n);
    }
    template <std::size_t N>
    bool AppendFixed(const void* data) // a constant size copies inline
    {
        if (N <= static_cast<std::size_t>(epptr() - pptr())) {
            std::memcpy(pptr(), data, N);
            pbump(static_cast<int>(N));
            return true;
        }
        return sputn(static_cast<const char*>(data), N) == static_cast<std::streamsize>(N);
    }
    // Where n bytes go at the put position, or null when the put area has no
    // room for them; PutDone(n) then takes them.
    char* PutRoom(std::size_t n)
    {
        return n <= static_cast<std::size_t>(epptr() - pptr()) ? pptr() : nullptr;
    }
    void PutDone(std::size_t n) { pbump(static_cast<int>(n)); } // after a PutRoom of at least n
    // The whole put area, for a writer that keeps its position in a register
    // (Archive::Fields); PutUpTo then takes the bytes up to its position.
    char* PutAt() const { return pptr(); }
    char* PutEnd() const { return epptr(); }
    void PutUpTo(char* at)
    {
        for (std::ptrdiff_t left = at - pptr(); left > 0;) { // pbump takes an int
            const int step = static_cast<int>(left < (1 << 30) ? left : (1 << 30));
            pbump(step);
            left -= step;
        }
    }
    // The get area's bytes and their count.
    const char* PeekGet(std::size_t& available) const
    {
        available = static_cast<std::size_t>(egptr() - gptr());
        return gptr();
    }
    void SkipGet(std::size_t n) { gbump(static_cast<int>(n)); } // after a PeekGet of at least n
    bool Take(void* data, std::size_t n)
    {
        if (n <= static_cast<std::size_t>(egptr() - gptr()) && n <= DirectLimit) {
            if (n != 0)
                std::memcpy(data, gptr(), n);
            gbump(static_cast<int>(n));
            return true;
        }
        return sgetn(static_cast<char*>(data), static_cast<std::streamsize>(n)) == static_cast<std::streamsize>(n);
    }

private:
    static constexpr std::size_t DirectLimit = 1 << 20; // keeps pbump/gbump's int argument in range
};

class Archive {
public:
    class Fields;
    enum Tag : uint8_t {
        TagNone = 0,      // end of data, or no value
        TagChar = 1,
        TagShort = 2,
        TagLong = 3,
        TagFloat = 4,
        TagDouble = 5,
        TagString = 6,
        TagNumberText = 7, // number held as text (read only)
        TagNumberText2 = 8, // the same, read alike (read only)
        TagInt64 = 10,    // read only
        TagBinary = 11,
    };
    static constexpr char Marker = 'C'; // first byte of a compressed stream

    // A closed archive. markerless: compressed without the marker byte (the
    // simulation appended to a built executable).
    explicit Archive(bool markerless = false);
    // An open archive over a caller's stream (not owned). Reading switches the
    // block layer on when the first byte is the marker; writing is never compressed.
    Archive(std::streambuf* stream, bool writing);
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // Opens a file: mode "r"/"rb" reads, "w" writes (only the first character
    // counts). startOffset positions a read at that byte (data appended behind
    // other content). compress: write through the block layer. blockSize 0 is
    // the layer's default. Returns 1 when the file opened, else 0.
    int Open(const char* name, const char* mode, int64_t startOffset = 0, bool compress = false,
             int32_t blockSize = 0);
    int Open(const std::string& name, const char* mode, int64_t startOffset = 0, bool compress = false,
             int32_t blockSize = 0)
    {
        return Open(name.c_str(), mode, startOffset, compress, blockSize);
    }
    // Writes out the block in hand (compressed), synchronises and closes. A
    // file written through Open replaces its target only here, and only when
    // every write succeeded; Good() then tells whether it did.
    void Close();
    // For a save that goes in place together with another file: the next Close
    // only finishes the file (every byte written and synced, Good() telling
    // whether it was), and PublishHeld or DiscardHeld then decides its fate.
    void HoldPublish() { holdPublish_ = true; }
    // Replaces the target with the held file; false when that failed (the
    // target keeps its old bytes) or when no file is held.
    bool PublishHeld();
    void DiscardHeld() { held_.reset(); }
    bool IsOpen() const { return open_ != 0; }
    bool IsWriting() const { return writing_ != 0; }
    bool IsCompressed() const { return compressed_; }
    bool IsMarkerless() const { return markerless_; }

    // False once any typed write or read since the last open returned 0, so
    // that a save written as a list of fields is checked once at its end.
    bool Good() const { return good_; }
    // A reader that finds data it cannot follow (nested too deeply, say) stops
    // the read here, so that nothing after it is read out of step.
    void MarkFailed() { good_ = false; }
    // True when a read finds nothing more: every byte has been read, no read
    // has failed, and the data ended where a writer stops. Unreadable bytes,
    // or a damaged compressed block, are not the end of the data.
    bool AtEndOfData();

    // --- Writing: each returns 1 when written, 0 when the archive cannot take it.
    // An item that fits the put area of one of the archive's own buffers is
    // stored there inline; everything else takes the general path.
    int WriteType(uint8_t tag);
    int Write(char value)
    {
        if (char* at = PutRoom(2)) {
            at[0] = static_cast<char>(TagChar);
            at[1] = value;
            return PutDone(2);
        }
        return WriteSlow(value);
    }
    int Write(int16_t value)
    {
        if (char* at = PutRoom(3)) {
            const uint16_t big = __builtin_bswap16(static_cast<uint16_t>(value));
            at[0] = static_cast<char>(TagShort);
            std::memcpy(at + 1, &big, 2);
            return PutDone(3);
        }
        return WriteSlow(value);
    }
    int Write(int32_t value)
    {
        if (char* at = PutRoom(5)) {
            const uint32_t big = __builtin_bswap32(static_cast<uint32_t>(value));
            at[0] = static_cast<char>(TagLong);
            std::memcpy(at + 1, &big, 4);
            return PutDone(5);
        }
        return WriteSlow(value);
    }
    int Write(float value)
    {
        if (char* at = PutRoom(5)) {
            at[0] = static_cast<char>(TagFloat);
            std::memcpy(at + 1, &value, 4);
            return PutDone(5);
        }
        return WriteSlow(value);
    }
    int Write(double value)
    {
        if (char* at = PutRoom(9)) {
            at[0] = static_cast<char>(TagDouble);
            std::memcpy(at + 1, &value, 8);
            return PutDone(9);
        }
        return WriteSlow(value);
    }
    int Write(const char* text); // null writes the null string (length -1)
    int Write(std::string_view text)
    {
        // The tag, the length item and the bytes in one copy.
        char* at = text.size() <= FastTextLimit ? PutRoom(6 + text.size()) : nullptr;
        if (at) {
            const uint32_t big = __builtin_bswap32(static_cast<uint32_t>(text.size()));
            at[0] = static_cast<char>(TagString);
            at[1] = static_cast<char>(TagLong);
            std::memcpy(at + 2, &big, 4);
            if (!text.empty())
                std::memcpy(at + 6, text.data(), text.size());
            return PutDone(6 + text.size());
        }
        return WriteSlow(text);
    }
    int Write(const std::string& text) { return Write(std::string_view(text)); }
    // Tag 11 byte block; null data or negative length writes nothing and returns 0.
    int WriteBinary(const void* data, int32_t length);

    // Named forms, for values whose C++ type would pick another overload.
    int WriteChar(char value) { return Write(value); }
    int WriteShort(int16_t value) { return Write(value); }
    int WriteLong(int32_t value) { return Write(value); }
    int WriteFloat(float value) { return Write(value); }
    int WriteDouble(double value) { return Write(value); }
    int WriteString(std::string_view text) { return Write(text); }
    int WriteBool(bool value) { return Write(static_cast<int32_t>(value ? 1 : 0)); } // a long 1 or 0

    // --- Reading numbers: any numeric tag is converted to the asked type.
    // Each sets out to 0 first and returns 1 when a value was read, else 0.
    // ReadLong throws ExceptionCode(10, -1, text) when a string stands where a
    // number is expected; the others report it and return 0.
    uint8_t ReadType(); // next tag, 0 at the end of data or when the archive cannot read
    // An item of exactly the asked type that lies whole in the get area of one
    // of the archive's own buffers is decoded inline; everything else takes
    // the general path.
    int ReadChar(char& out) { return ReadInPlace<TagChar>(out) ? 1 : ReadSlow(out); }
    int ReadShort(int16_t& out) { return ReadInPlace<TagShort>(out) ? 1 : ReadSlow(out); }
    int ReadLong(int32_t& out) { return ReadInPlace<TagLong>(out) ? 1 : ReadSlow(out); }
    int ReadFloat(float& out) { return ReadInPlace<TagFloat>(out) ? 1 : ReadSlow(out); }
    int ReadDouble(double& out) { return ReadInPlace<TagDouble>(out) ? 1 : ReadSlow(out); }
    // The same, returning the value (0 on failure).
    char ReadChar()
    {
        char v;
        ReadChar(v);
        return v;
    }
    int16_t ReadShort()
    {
        int16_t v;
        ReadShort(v);
        return v;
    }
    int32_t ReadLong()
    {
        int32_t v;
        ReadLong(v);
        return v;
    }
    float ReadFloat()
    {
        float v;
        ReadFloat(v);
        return v;
    }
    double ReadDouble()
    {
        double v;
        ReadDouble(v);
        return v;
    }
    bool ReadBool() { return ReadLong() == 1; } // a record's boolean is true only for the long 1

    // --- Reading strings.
    // Into a caller's buffer of `size` bytes: at most size - 1 characters and a
    // terminator; the rest of a longer string is skipped. Returns buffer.
    char* ReadString(char* buffer, std::size_t size);
    // Without a buffer: the text, or nullopt for a null string (and for a
    // number that gave no text).
    std::optional<std::string> ReadString();
    // A growable string; a null string gives an empty one. Returns 1 when a string was read.
    int ReadStringObject(std::string& out)
    {
        // The tag, the length item and every byte in the get area: one copy.
        std::size_t available = 0;
        const char* head = readDirect_ ? readDirect_->PeekGet(available) : nullptr;
        if (available >= 6 && head[0] == static_cast<char>(TagString) && head[1] == static_cast<char>(TagLong)) {
            uint32_t big;
            std::memcpy(&big, head + 2, 4);
            const uint32_t length = __builtin_bswap32(big);
            if (length <= available - 6 && length <= FastTextLimit) {
                // Many stored texts are empty; clearing needs no call into the string.
                if (length == 0)
                    out.clear();
                else
                    out.assign(head + 6, length);
                readDirect_->SkipGet(6 + length);
                return 1;
            }
        }
        return ReadStringObjectSlow(out);
    }
    std::string ReadStringObject()
    {
        std::string text;
        ReadStringObject(text);
        return text;
    }
    // The payload of a tag-6 item whose tag was already read.
    char* ReadBinaryString(char* buffer, std::size_t size);
    std::optional<std::string> ReadBinaryString();
    // A tag-11 byte block: into a buffer, min(size, length) bytes without a
    // terminator (rest skipped); without a buffer, exactly the block's bytes.
    // Any other tag is read as by ReadString.
    char* ReadLongBinaryString(char* buffer, std::size_t size);
    std::optional<std::string> ReadLongBinaryString();
    char* ReadLongString(char* buffer, std::size_t size) { return ReadLongBinaryString(buffer, size); }

    // --- Payloads after their tag was read (used by the typed readers).
    int ReadBinary(char& out);
    int ReadBinary(int16_t& out);
    int ReadBinary(int32_t& out);
    int ReadBinary(int64_t& out);
    int ReadBinary(float& out);
    int ReadBinary(double& out);

    // Big-endian conversions of integer payloads (the host is little-endian).
    static int16_t SwapShort(int16_t value);
    static int32_t SwapLong(int32_t value);
    // Reverses the bytes of each 32-bit half, halves left in place (tag 10 layout).
    static int64_t SwapLongLong(int64_t value);

    // Chained forms: ar << a << b; ar >> a >> b. Failures show in Good().
    Archive& operator<<(char value) { Write(value); return *this; }
    Archive& operator<<(int16_t value) { Write(value); return *this; }
    Archive& operator<<(int32_t value) { Write(value); return *this; }
    Archive& operator<<(float value) { Write(value); return *this; }
    Archive& operator<<(double value) { Write(value); return *this; }
    Archive& operator<<(const char* text) { Write(text); return *this; }
    Archive& operator<<(std::string_view text) { Write(text); return *this; }
    Archive& operator<<(const std::string& text) { Write(std::string_view(text)); return *this; }
    Archive& operator>>(char& out) { ReadChar(out); return *this; }
    Archive& operator>>(int16_t& out) { ReadShort(out); return *this; }
    Archive& operator>>(int32_t& out) { ReadLong(out); return *this; }
    Archive& operator>>(float& out) { ReadFloat(out); return *this; }
    Archive& operator>>(double& out) { ReadDouble(out); return *this; }
    Archive& operator>>(std::string& out) { ReadStringObject(out); return *this; }

    // The block layer in use, or null when uncompressed.
    BlockCompressor* Blocks() const { return blocks_.get(); }

private:
    friend void SkipTaggedValue(Archive& archive);
    friend class Fields;
    // Keeps the put and get areas' int-sized steps in range.
    static constexpr std::size_t FastTextLimit = 1 << 20;

    char* PutRoom(std::size_t n)
    {
        assert(!areaTaken_ && "no write may pass an open Archive::Fields");
        return writeDirect_ ? writeDirect_->PutRoom(n) : nullptr;
    }
    // The put area a Fields writer holds for its life: empty when the
    // archive has none of its own (every item then takes the general path).
    void TakePutArea(char*& at, char*& end)
    {
        assert(!areaTaken_ && "one Archive::Fields at a time");
        if (writeDirect_) {
            at = writeDirect_->PutAt();
            end = writeDirect_->PutEnd();
        } else {
            at = end = nullptr;
        }
#ifndef NDEBUG
        areaTaken_ = true;
#endif
    }
    void GivePutArea(char* at)
    {
        if (writeDirect_ && at)
            writeDirect_->PutUpTo(at);
#ifndef NDEBUG
        areaTaken_ = false;
#endif
    }
    int PutDone(std::size_t n)
    {
        writeDirect_->PutDone(n);
        return 1;
    }
    template <uint8_t Tag, typename T>
    bool ReadInPlace(T& out)
    {
        std::size_t available = 0;
        const char* item = readDirect_ ? readDirect_->PeekGet(available) : nullptr;
        if (available < 1 + sizeof(T) || item[0] != static_cast<char>(Tag))
            return false;
        std::memcpy(&out, item + 1, sizeof(T));
        if constexpr (sizeof(T) == 2)
            out = static_cast<T>(__builtin_bswap16(static_cast<uint16_t>(out)));
        else if constexpr (Tag == TagLong)
            out = static_cast<T>(__builtin_bswap32(static_cast<uint32_t>(out)));
        readDirect_->SkipGet(1 + sizeof(T));
        return true;
    }
    // The general paths, for whatever the inline ones do not take.
    int WriteSlow(char value);
    int WriteSlow(int16_t value);
    int WriteSlow(int32_t value);
    int WriteSlow(float value);
    int WriteSlow(double value);
    int WriteSlow(std::string_view text);
    int ReadSlow(char& out);
    int ReadSlow(int16_t& out);
    int ReadSlow(int32_t& out);
    int ReadSlow(float& out);
    int ReadSlow(double& out);
    int ReadStringObjectSlow(std::string& out);
    struct NestGuard;
    enum class TextStatus { Ok, Null, Failed };

    bool WriteMode() const;
    bool ReadMode() const;
    bool StoreModeForText();
    int PutBytes(const void* data, std::size_t n);
    template <std::size_t N>
    int WriteItem(const char* refusal, uint8_t tag, const void* payload);
    int GetBytes(void* data, std::size_t n);
    bool SkipBytes(int64_t n);
    int WriteCountedBytes(uint8_t tag, const void* data, int32_t length);
    int ReadNumber(const char* word, bool wantReal, bool throwOnString, int64_t& asInt, double& asReal,
                   bool& isReal);
    template <typename T>
    int ReadTypedNumber(const char* word, bool throwOnString, T& out);
    bool ReadCountedBytes(int64_t length, std::string& out, std::size_t keep);
    TextStatus ReadStringPayload(std::string& out, std::size_t keep);
    TextStatus ReadTextAfterTag(uint8_t tag, std::string& out, std::size_t keep, bool smallBuffer);
    int SetUpReadBlocks(int32_t blockSize);
    // The bytes already buffered for reading and their count, so that a
    // whole item is decoded in place; null when the archive cannot read or
    // reads through a stream of another kind (the readers then take their
    // general path).
    const uint8_t* Buffered(std::size_t& available) const;
    void SkipItem(std::size_t n);
    // Sets the three below after every change of mode.
    void NoteSources();
    template <typename T>
    int ReadTypedNumberSlow(const char* word, bool throwOnString, T& out);

    std::streambuf* stream_ = nullptr;        // current stream: file or memory
    std::unique_ptr<std::streambuf> file_;    // owned file buffer (Open)
    std::unique_ptr<std::streambuf> held_;    // a finished save waiting for PublishHeld
    bool holdPublish_ = false;
    bool compressed_ = false;
    bool markerless_ = false;
    std::unique_ptr<BlockCompressor> blocks_; // null when uncompressed
    int16_t writing_ = 0;
    int16_t open_ = 0;
    bool good_ = true;
    int exceptionsAtOpen_ = 0; // exceptions in flight when the file was opened
    int nesting_ = 0; // depth of nested item reads
    ArchiveStreamBuffer* direct_ = nullptr; // stream_, when it is one of ours
    // Where Buffered finds its bytes, so that the per-item fast paths test
    // one pointer instead of the mode: the block layer while reading a
    // compressed stream, direct_ while reading a plain one, else both null.
    BlockCompressor* readBlocks_ = nullptr;
    ArchiveStreamBuffer* readDirect_ = nullptr;
    // Where the inline writers put their items: direct_ while writing a
    // plain stream, the block in hand while writing a compressed one, else
    // null. The inline writers test this one pointer.
    ArchiveStreamBuffer* writeDirect_ = nullptr;
#ifndef NDEBUG
    bool areaTaken_ = false; // a Fields writer holds the put area
#endif
};

// A run of writes that keeps the put position in registers: it takes the
// archive's put area for its life and hands back what it wrote at its end,
// so that each item costs a compare and its stores. The bytes are those of
// the archive's own writers; an item that does not fit the area, or an
// archive without an area of its own, takes the archive's general path,
// with its checks and reports. Nothing else may write to the archive while
// one is open: end its scope before calling another object's Save.
class Archive::Fields {
public:
    explicit Fields(Archive& archive) : ar_(archive) { ar_.TakePutArea(at_, end_); }
    ~Fields() { ar_.GivePutArea(at_); }
    Fields(const Fields&) = delete;
    Fields& operator=(const Fields&) = delete;

    Fields& Char(char value)
    {
        if (end_ - at_ >= 2) {
            at_[0] = static_cast<char>(TagChar);
            at_[1] = value;
            at_ += 2;
        } else {
            Slow(value);
        }
        return *this;
    }
    Fields& Short(int16_t value)
    {
        if (end_ - at_ >= 3) {
            const uint16_t big = __builtin_bswap16(static_cast<uint16_t>(value));
            at_[0] = static_cast<char>(TagShort);
            std::memcpy(at_ + 1, &big, 2);
            at_ += 3;
        } else {
            Slow(value);
        }
        return *this;
    }
    Fields& Long(int32_t value)
    {
        if (end_ - at_ >= 5) {
            const uint32_t big = __builtin_bswap32(static_cast<uint32_t>(value));
            at_[0] = static_cast<char>(TagLong);
            std::memcpy(at_ + 1, &big, 4);
            at_ += 5;
        } else {
            Slow(value);
        }
        return *this;
    }
    Fields& Bool(bool value) { return Long(value ? 1 : 0); }
    Fields& Float(float value)
    {
        if (end_ - at_ >= 5) {
            at_[0] = static_cast<char>(TagFloat);
            std::memcpy(at_ + 1, &value, 4);
            at_ += 5;
        } else {
            Slow(value);
        }
        return *this;
    }
    Fields& Double(double value)
    {
        if (end_ - at_ >= 9) {
            at_[0] = static_cast<char>(TagDouble);
            std::memcpy(at_ + 1, &value, 8);
            at_ += 9;
        } else {
            Slow(value);
        }
        return *this;
    }
    Fields& String(std::string_view text)
    {
        const std::size_t n = text.size();
        if (n <= FastTextLimit && static_cast<std::size_t>(end_ - at_) >= 6 + n) {
            const uint32_t big = __builtin_bswap32(static_cast<uint32_t>(n));
            at_[0] = static_cast<char>(TagString);
            at_[1] = static_cast<char>(TagLong);
            std::memcpy(at_ + 2, &big, 4);
            if (n != 0)
                std::memcpy(at_ + 6, text.data(), n);
            at_ += 6 + n;
        } else {
            Slow(text);
        }
        return *this;
    }

private:
    template <typename T>
    void Slow(T value)
    {
        ar_.GivePutArea(at_);
        at_ = end_ = nullptr; // nothing held should the write throw
        ar_.Write(value);
        ar_.TakePutArea(at_, end_);
    }

    Archive& ar_;
    char* at_;
    char* end_;
};

// Base of the classes that save into an archive as one record.
class Archiver {
public:
    virtual ~Archiver() = default;
    virtual void Write(Archive& archive) = 0;
    virtual void Read(Archive& archive, float version) = 0;
};

// The current file version, written first as a float by every top-level writer.
inline constexpr float CurrentFileVersion = 2.296f;

// Reads and drops one tagged value of any type.
void SkipTaggedValue(Archive& archive);
// Reads and drops one node of the obsolete value tree that old versions stored.
void SkipLegacyValueTree(Archive& archive);

// A read-only stream over bytes the caller keeps alive (resources compiled
// into the program, a fuzz input): an archive reads them without a copy.
class ByteSpanStream : public ArchiveStreamBuffer {
public:
    ByteSpanStream(const void* data, std::size_t size);

protected:
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;
};

// A growable in-memory stream for copying objects: one archive writes into it,
// a second reads back what was written (reads see every byte written so far).
class MemoryStream : public ArchiveStreamBuffer {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::string_view bytes); // bytes to read, writes go after them
    std::size_t Size() const { return static_cast<std::size_t>(pptr() - pbase()); }
    std::string_view View() const { return std::string_view(pbase(), Size()); }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize n) override;
    int_type underflow() override;
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

private:
    void Reserve(std::size_t needed);
    void AdvancePut(std::size_t n);

    struct Free {
        void operator()(char* p) const { std::free(p); }
    };
    std::unique_ptr<char, Free> data_; // grown with realloc
    std::size_t capacity_ = 0;
};

} // namespace tarvik
