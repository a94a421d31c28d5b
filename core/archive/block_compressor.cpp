#include "core/archive/block_compressor.h"

#include <algorithm>
#include <cstring>
#include <zlib.h>

#include "core/archive/archive.h"
#include "core/archive/checksum.h"

namespace tarvik {

BlockCompressor::BlockCompressor()
{
    Allocate();
}

struct BlockCompressor::Inflater {
    z_stream stream{};
    bool ready = false;
    ~Inflater()
    {
        if (ready)
            inflateEnd(&stream);
    }
    // As uncompress: the whole input into the whole output, Z_OK only for a
    // complete zlib stream that fits. The header and the Adler-32 trailer
    // are checked here and the deflate data inflated raw, because our own
    // checksum is several times faster than the one inside inflate.
    int Inflate(uint8_t* out, uLongf* outLength, const uint8_t* in, uLong inLength)
    {
        const uLongf room = *outLength;
        *outLength = 0;
        // Header: deflate with a window of at most 32 KiB, no preset
        // dictionary, and the check bits that make it a multiple of 31.
        if (inLength < 2)
            return Z_DATA_ERROR;
        const unsigned method = in[0];
        const unsigned flags = in[1];
        if ((method & 0x0f) != 8 || (method >> 4) > 7 || ((method << 8) | flags) % 31 != 0 || (flags & 0x20))
            return Z_DATA_ERROR;
        if (!ready) {
            if (inflateInit2(&stream, -15) != Z_OK)
                return Z_MEM_ERROR;
            ready = true;
        } else if (inflateReset(&stream) != Z_OK) {
            return Z_STREAM_ERROR;
        }
        stream.next_in = const_cast<uint8_t*>(in + 2);
        stream.avail_in = static_cast<uInt>(inLength - 2);
        stream.next_out = out;
        stream.avail_out = static_cast<uInt>(room);
        const int result = inflate(&stream, Z_FINISH);
        *outLength = stream.total_out;
        if (result == Z_STREAM_END) {
            if (stream.avail_in < 4)
                return Z_DATA_ERROR;
            const uint8_t* t = stream.next_in;
            const uint32_t stored = uint32_t(t[0]) << 24 | uint32_t(t[1]) << 16 | uint32_t(t[2]) << 8 | t[3];
            if (Adler32(1, out, stream.total_out) != stored)
                return Z_DATA_ERROR;
            return Z_OK;
        }
        if (result == Z_BUF_ERROR && stream.avail_in == 0)
            return Z_DATA_ERROR;
        return result == Z_OK ? Z_BUF_ERROR : result;
    }
};

BlockCompressor::~BlockCompressor() = default;

void BlockCompressor::Allocate()
{
    std::size_t size = static_cast<std::size_t>(BlockSize());
    // 1.1 times the block size, truncated: 72,089 bytes for 65,536.
    compressedCapacity_ = size * 11 / 10;
    // Only bytes that were written or read are ever used, so the buffers need no clearing.
    compressed_ = std::make_unique_for_overwrite<uint8_t[]>(compressedCapacity_);
    block_ = std::make_unique_for_overwrite<uint8_t[]>(size);
    area_.Reset(block_.get(), size - 1);
}

void BlockCompressor::SetBlockSize(int32_t n)
{
    compressed_.reset();
    block_.reset();
    if (blockSize_ == 0 && n >= 2 && n <= MaxBlockSize)
        blockSize_ = n;
    Allocate();
}

int BlockCompressor::PutBytes(const void* data, int32_t n)
{
    if (blockSize_ == 0)
        blockSize_ = DefaultBlockSize;
    if (n > 0)
        area_.sputn(static_cast<const char*>(data), n);
    return n;
}

BlockCompressor::WriteBuffer::int_type BlockCompressor::WriteBuffer::overflow(int_type c)
{
    owner_.Flush();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

// Fills the block in hand and sends it whenever more bytes follow, so that
// an item cut by a block's end continues in the next block.
std::streamsize BlockCompressor::WriteBuffer::xsputn(const char* data, std::streamsize n)
{
    std::streamsize left = n;
    while (left > 0) {
        if (pptr() == epptr())
            owner_.Flush();
        const std::streamsize chunk = std::min<std::streamsize>(epptr() - pptr(), left);
        std::memcpy(pptr(), data, static_cast<std::size_t>(chunk));
        pbump(static_cast<int>(chunk));
        data += chunk;
        left -= chunk;
    }
    return n;
}

void BlockCompressor::Flush()
{
    const int32_t held = static_cast<int32_t>(area_.Held());
    if (held <= 0 || stream_ == nullptr)
        return;
    if (blockSize_ == 0)
        blockSize_ = DefaultBlockSize;
    if (!headerDone_) {
        int32_t header = Archive::SwapLong(blockSize_);
        stream_->sputn(reinterpret_cast<const char*>(&header), 4);
        headerDone_ = true;
    }
    // The destination is capped at the block size: a block that would grow
    // beyond it is stored raw instead.
    uLongf length = static_cast<uLongf>(blockSize_);
    int result = compress(compressed_.get(), &length, area_.Base(), static_cast<uLong>(held));
    if (result == Z_OK) {
        compressedLength_ = static_cast<uint32_t>(length);
        int32_t big = Archive::SwapLong(static_cast<int32_t>(length));
        stream_->sputn(reinterpret_cast<const char*>(&big), 4);
        stream_->sputn(reinterpret_cast<const char*>(compressed_.get()), static_cast<std::streamsize>(length));
    } else {
        int32_t zero = 0;
        stream_->sputn(reinterpret_cast<const char*>(&zero), 4);
        stream_->sputn(reinterpret_cast<const char*>(area_.Base()), held);
    }
    area_.Reset(block_.get(), static_cast<std::size_t>(BlockSize()) - 1);
}

bool BlockCompressor::ReadExactly(void* destination, std::size_t n)
{
    return stream_ != nullptr &&
           stream_->sgetn(static_cast<char*>(destination), static_cast<std::streamsize>(n)) ==
               static_cast<std::streamsize>(n);
}

void BlockCompressor::Refill()
{
    if (position_ < 0)
        return;
    position_ = -1;
    blockLength_ = 0;
    if (!headerDone_) {
        int32_t header = 0;
        if (!ReadExactly(&header, 4))
            return;
        int32_t size = Archive::SwapLong(header);
        if (size < 2 || size > MaxBlockSize)
            return;
        headerDone_ = true;
        bool resize = size != BlockSize();
        blockSize_ = size;
        if (resize)
            Allocate();
    }
    int32_t big = 0;
    if (stream_ != nullptr && stream_->sgetc() == std::char_traits<char>::eof()) {
        endedCleanly_ = true;
        return;
    }
    if (!ReadExactly(&big, 4))
        return;
    int32_t length = Archive::SwapLong(big);
    if (length < 0)
        return;
    if (length > 0) {
        if (static_cast<std::size_t>(length) > compressedCapacity_)
            return;
        if (!ReadExactly(compressed_.get(), static_cast<std::size_t>(length)))
            return;
        compressedLength_ = static_cast<uint32_t>(length);
        uLongf inflated = static_cast<uLongf>(blockSize_);
        if (!inflater_)
            inflater_ = std::make_unique<Inflater>();
        if (inflater_->Inflate(block_.get(), &inflated, compressed_.get(), static_cast<uLong>(length)) != Z_OK)
            return;
        blockLength_ = static_cast<int32_t>(inflated);
    } else {
        std::streamsize got = stream_->sgetn(reinterpret_cast<char*>(block_.get()), blockSize_ - 1);
        if (got <= 0)
            return;
        blockLength_ = static_cast<int32_t>(got);
    }
    position_ = 0;
}

int32_t BlockCompressor::GetBytes(void* destination, int32_t n)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    int32_t left = n;
    while (left > 0) {
        if (!HaveByte())
            return -1;
        int32_t chunk = std::min(blockLength_ - position_, left);
        std::memcpy(out, block_.get() + position_, static_cast<std::size_t>(chunk));
        position_ += chunk;
        out += chunk;
        left -= chunk;
    }
    return n;
}

int BlockCompressor::SkipByte()
{
    if (GetByte() < 0)
        return -1;
    return HaveByte() ? block_[position_] : -1;
}

bool BlockCompressor::Skip(int64_t n)
{
    while (n > 0) {
        if (!HaveByte())
            return false;
        int64_t chunk = std::min<int64_t>(blockLength_ - position_, n);
        position_ += static_cast<int32_t>(chunk);
        n -= chunk;
    }
    return true;
}

} // namespace tarvik
