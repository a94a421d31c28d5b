#pragma once
// The compressed block layer between a compressed Archive and its stream.
//
// Stream layout (after the archive's optional marker byte 'C'):
//   block size      4 bytes big-endian (65,536 is 00 01 00 00); absent when nothing was written
//   blocks, each:   length L, 4 bytes big-endian
//                   L > 0: L bytes of a zlib stream inflating to at most block size - 1 bytes
//                   L = 0: block size - 1 raw bytes (fewer only in the last block)
//   no end marker.
// Blocks are compressed independently, so memory stays at two buffers
// whatever the length of the stream.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <streambuf>

#include "core/archive/archive.h"

struct z_stream_s;

namespace tarvik {

class BlockCompressor {
public:
    static constexpr int32_t DefaultBlockSize = 0x10000;
    // A block size announced by a file is outside input: anything outside
    // [2, MaxBlockSize] ends the data instead of sizing the buffers.
    static constexpr int32_t MaxBlockSize = 16 * 1024 * 1024;

    BlockCompressor();
    ~BlockCompressor();
    BlockCompressor(const BlockCompressor&) = delete;
    BlockCompressor& operator=(const BlockCompressor&) = delete;

    // Takes n only while the block size is unset (0 keeps it unset), then
    // sizes both buffers for the size in force.
    void SetBlockSize(int32_t n);
    int32_t BlockSize() const { return blockSize_ != 0 ? blockSize_ : DefaultBlockSize; }
    void AttachStream(std::streambuf* stream) { stream_ = stream; }
    std::streambuf* Stream() const { return stream_; }

    // --- Writing
    // The block in hand as a put area that a writer fills directly; a full
    // block is compressed and sent when the next byte comes, or at Flush.
    // Full blocks of a long stream are compressed on worker threads while the
    // writer goes on, and sent in their order: the bytes are those of one
    // thread compressing each block in turn.
    ArchiveStreamBuffer* WriteArea() { return &area_; }
    int PutByte(uint8_t byte)
    {
        if (blockSize_ == 0)
            blockSize_ = DefaultBlockSize;
        area_.sputc(static_cast<char>(byte));
        return 1;
    }
    int PutBytes(const void* data, int32_t n);
    // Sends every block still being compressed, then the block in hand (the
    // header first, before the first block).
    void Flush();

    // --- Reading
    // The next byte (0..255), or -1 at the end of the data or after an error.
    int GetByte() { return HaveByte() ? block_[position_++] : -1; }
    // n, or -1 when the data ended first (the bytes before the end are copied).
    int32_t GetBytes(void* destination, int32_t n);
    // Consumes one byte and returns the one after it without consuming it.
    int SkipByte();
    // Discards n bytes; false when the data ended first.
    bool Skip(int64_t n);
    // Reads the next block; position -1 when the data ended or was corrupt.
    void Refill();
    int32_t Position() const { return position_; }
    // The bytes of the block in hand not read yet and their count; null at the end.
    const uint8_t* Peek(std::size_t& available) const
    {
        if (position_ < 0 || !block_)
            return nullptr;
        available = static_cast<std::size_t>(blockLength_ - position_);
        return block_.get() + position_;
    }
    void Advance(int32_t n) { position_ += n; } // after a Peek of at least n
    // True when every byte has been read and the data ended where a writer
    // stops, between blocks; a damaged or cut block is no clean end.
    bool AtCleanEnd() { return !HaveByte() && endedCleanly_; }

private:
    // Refills until a byte is in hand; false at the end of the data.
    bool HaveByte()
    {
        while (position_ >= 0 && position_ == blockLength_)
            Refill();
        return position_ >= 0;
    }
    void Allocate();
    bool ReadExactly(void* destination, std::size_t n);
    // Compresses and sends the block in hand at once.
    void SendNow();
    // Hands the full block in hand to the workers and goes on in a new one.
    void SendLater();
    // Sends the blocks the workers finished, in order; waits for the next
    // one while more than `most` are still in flight (0: sends them all).
    void SendFinished(std::size_t most);
    // Sends `length` bytes of a block as compressed into `packed` with
    // zlib's `result`, or raw from `plain` where that failed.
    void SendBlock(const uint8_t* plain, int32_t length, const uint8_t* packed, unsigned long packedLength, int result);

    // The written bytes of the block in hand lie between its base and its
    // put position; its end leaves the block size - 1 bytes a block holds.
    class WriteBuffer final : public ArchiveStreamBuffer {
    public:
        explicit WriteBuffer(BlockCompressor& owner) : owner_(owner) {}
        void Reset(uint8_t* begin, std::size_t size)
        {
            char* at = reinterpret_cast<char*>(begin);
            setp(at, at + size);
        }
        std::size_t Held() const { return static_cast<std::size_t>(pptr() - pbase()); }
        const uint8_t* Base() const { return reinterpret_cast<const uint8_t*>(pbase()); }

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* data, std::streamsize n) override;

    private:
        BlockCompressor& owner_;
    };
    WriteBuffer area_{*this};
    // The workers and the blocks they hold; made at the first full block.
    struct Packer;
    std::unique_ptr<Packer> packer_;
    bool packerTried_ = false;

    int32_t blockLength_ = 0;      // valid bytes of the block in hand (reading)
    uint32_t compressedLength_ = 0;
    int32_t position_ = 0;         // next byte in block_; -1: ended
    int32_t blockSize_ = 0;        // 0: unset
    std::unique_ptr<uint8_t[]> compressed_;
    std::size_t compressedCapacity_ = 0; // block size * 1.1, truncated
    std::unique_ptr<uint8_t[]> block_;
    bool headerDone_ = false;
    bool endedCleanly_ = false;    // the stream ended where a block header was due
    std::streambuf* stream_ = nullptr; // the archive's, not owned
    // One inflater for every block read, reset between blocks.
    struct Inflater;
    std::unique_ptr<Inflater> inflater_;
};

} // namespace tarvik
