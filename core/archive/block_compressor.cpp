#include "core/archive/block_compressor.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>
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

// Worker threads that compress full blocks while the writer fills the next.
// The writer owns the blocks in flight and sends them in their order; a
// worker only compresses a block and marks it done.
struct BlockCompressor::Packer {
    struct Job {
        std::unique_ptr<uint8_t[]> plain;
        int32_t length = 0;
        std::unique_ptr<uint8_t[]> packed;
        uLongf packedLength = 0;
        int result = Z_OK;
        bool done = false;
    };

    Packer(int32_t blockSize, unsigned workerCount) : blockSize(blockSize)
    {
        try {
            for (unsigned i = 0; i < workerCount; ++i)
                workers.emplace_back([this] { Work(); });
        } catch (...) {
            Stop(); // the threads already started
            throw;
        }
    }
    ~Packer() { Stop(); }
    void Stop()
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            stop = true;
        }
        work.notify_all();
        for (std::thread& worker : workers)
            worker.join();
        workers.clear();
    }
    void Work()
    {
        for (;;) {
            Job* job = nullptr;
            {
                std::unique_lock<std::mutex> hold(lock);
                work.wait(hold, [this] { return stop || !waiting.empty(); });
                if (waiting.empty())
                    return;
                job = waiting.front();
                waiting.pop_front();
            }
            // The destination is capped at the block size, as for a block
            // compressed by the writer itself.
            job->packedLength = static_cast<uLongf>(blockSize);
            job->result = compress(job->packed.get(), &job->packedLength, job->plain.get(),
                                   static_cast<uLong>(job->length));
            {
                std::lock_guard<std::mutex> hold(lock);
                job->done = true;
            }
            finished.notify_all();
        }
    }
    // A job whose plain buffer takes a block of `size` bytes.
    std::unique_ptr<Job> TakeJob(std::size_t size, std::size_t packedSize)
    {
        if (!spare.empty()) {
            std::unique_ptr<Job> job = std::move(spare.back());
            spare.pop_back();
            job->done = false;
            return job;
        }
        auto job = std::make_unique<Job>();
        job->plain = std::make_unique_for_overwrite<uint8_t[]>(size);
        job->packed = std::make_unique_for_overwrite<uint8_t[]>(packedSize);
        return job;
    }
    void Start(std::unique_ptr<Job> job)
    {
        // Held in order before any worker can see it; a job that cannot be
        // queued is dropped again, so that no one waits for it.
        inFlight.push_back(std::move(job));
        try {
            std::lock_guard<std::mutex> hold(lock);
            waiting.push_back(inFlight.back().get());
        } catch (...) {
            inFlight.pop_back();
            throw;
        }
        work.notify_one();
    }
    bool FrontDone(bool wait)
    {
        std::unique_lock<std::mutex> hold(lock);
        if (wait)
            finished.wait(hold, [this] { return inFlight.front()->done; });
        return inFlight.front()->done;
    }

    const int32_t blockSize;
    std::mutex lock;
    std::condition_variable work, finished;
    std::deque<Job*> waiting;                 // not yet taken by a worker
    std::deque<std::unique_ptr<Job>> inFlight; // in stream order; the writer's
    std::vector<std::unique_ptr<Job>> spare;
    bool stop = false;
    std::vector<std::thread> workers;         // last: joined before the jobs go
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
    owner_.SendLater();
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
            owner_.SendLater();
        const std::streamsize chunk = std::min<std::streamsize>(epptr() - pptr(), left);
        std::memcpy(pptr(), data, static_cast<std::size_t>(chunk));
        pbump(static_cast<int>(chunk));
        data += chunk;
        left -= chunk;
    }
    return n;
}

void BlockCompressor::SendBlock(const uint8_t* plain, int32_t length, const uint8_t* packed,
                                unsigned long packedLength, int result)
{
    if (!headerDone_) {
        int32_t header = Archive::SwapLong(blockSize_);
        stream_->sputn(reinterpret_cast<const char*>(&header), 4);
        headerDone_ = true;
    }
    if (result == Z_OK) {
        compressedLength_ = static_cast<uint32_t>(packedLength);
        int32_t big = Archive::SwapLong(static_cast<int32_t>(packedLength));
        stream_->sputn(reinterpret_cast<const char*>(&big), 4);
        stream_->sputn(reinterpret_cast<const char*>(packed), static_cast<std::streamsize>(packedLength));
    } else {
        int32_t zero = 0;
        stream_->sputn(reinterpret_cast<const char*>(&zero), 4);
        stream_->sputn(reinterpret_cast<const char*>(plain), length);
    }
}

void BlockCompressor::SendNow()
{
    const int32_t held = static_cast<int32_t>(area_.Held());
    if (held <= 0 || stream_ == nullptr)
        return;
    if (blockSize_ == 0)
        blockSize_ = DefaultBlockSize;
    // The destination is capped at the block size: a block that would grow
    // beyond it is stored raw instead.
    uLongf length = static_cast<uLongf>(blockSize_);
    const int result = compress(compressed_.get(), &length, area_.Base(), static_cast<uLong>(held));
    SendBlock(area_.Base(), held, compressed_.get(), length, result);
    area_.Reset(block_.get(), static_cast<std::size_t>(BlockSize()) - 1);
}

void BlockCompressor::SendLater()
{
    const int32_t held = static_cast<int32_t>(area_.Held());
    if (held <= 0 || stream_ == nullptr)
        return;
    if (blockSize_ == 0)
        blockSize_ = DefaultBlockSize;
    if (!packerTried_) {
        // Only a stream longer than a block starts workers; a machine with
        // one core, or one that refuses threads, compresses in turn.
        packerTried_ = true;
        const unsigned cores = std::thread::hardware_concurrency();
        if (cores > 1) {
            try {
                packer_ = std::make_unique<Packer>(blockSize_, std::min(cores - 1, 4u));
            } catch (const std::system_error&) {
                packer_.reset();
            }
        }
    }
    if (!packer_) {
        SendNow();
        return;
    }
    // The full block goes to a worker; the writer goes on in the job's
    // spare buffer.
    std::unique_ptr<Packer::Job> job = packer_->TakeJob(static_cast<std::size_t>(BlockSize()), compressedCapacity_);
    std::swap(job->plain, block_);
    job->length = held;
    packer_->Start(std::move(job));
    area_.Reset(block_.get(), static_cast<std::size_t>(BlockSize()) - 1);
    // Blocks already done go out; the writer waits only when it is too far ahead.
    SendFinished(packer_->workers.size() + 2);
}

void BlockCompressor::SendFinished(std::size_t most)
{
    while (!packer_->inFlight.empty() && packer_->FrontDone(packer_->inFlight.size() > most)) {
        std::unique_ptr<Packer::Job> done = std::move(packer_->inFlight.front());
        packer_->inFlight.pop_front();
        SendBlock(done->plain.get(), done->length, done->packed.get(), done->packedLength, done->result);
        packer_->spare.push_back(std::move(done));
    }
}

void BlockCompressor::Flush()
{
    if (packer_)
        SendFinished(0);
    SendNow();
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
