// The archive's memory streams: a read-only span over bytes the caller keeps,
// and a growable buffer that a save can write into and a read can drain.
#include "core/archive/archive.h"

#include <algorithm>
#include <cstring>

namespace tarvik {

// The stream keeps only pointers, so the bytes must outlive it and stay where they are.
ByteSpanStream::ByteSpanStream(const void* data, std::size_t size)
{
    char* begin = const_cast<char*>(static_cast<const char*>(data)); // the get area is only read
    setg(begin, begin, begin + size);
}

ByteSpanStream::pos_type ByteSpanStream::seekoff(off_type off, std::ios_base::seekdir dir,
                                                 std::ios_base::openmode which)
{
    // Only the read position can move; a seek for output alone fails with -1, as stream buffers
    // signal it.
    if (!(which & std::ios_base::in))
        return pos_type(off_type(-1));
    off_type base = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? gptr() - eback() : egptr() - eback();
    off_type target = base + off;
    // A target equal to the size is valid and means the end. In 10 bytes, -4 from the end gives 6,
    // and +1 from the end fails.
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
    // Even an empty text gets a buffer of 4096 bytes here, so data_ is not null afterwards.
    Reserve(bytes.size());
    if (!bytes.empty())
        std::memcpy(data_.get(), bytes.data(), bytes.size());
    setp(data_.get(), data_.get() + capacity_);
    // Writing goes on after the initial bytes, while reading starts at the first of them.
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

// Makes room for `needed` bytes in total, not for that many more. Growth may move the buffer, so
// pointers into it taken earlier are no longer valid.
void MemoryStream::Reserve(std::size_t needed)
{
    std::size_t size = data_ ? Size() : 0;
    if (data_ && needed <= capacity_)
        return;
    // Kept as an offset, since the old pointers mean nothing once realloc has moved the block.
    std::size_t read = data_ ? static_cast<std::size_t>(gptr() - eback()) : 0;
    // At least doubling keeps repeated small writes cheap: 5000 bytes needed with 4096 held gives
    // 8192.
    std::size_t capacity = std::max<std::size_t>({needed, capacity_ * 2, 4096});
    // realloc moves the pages of a large buffer instead of copying its bytes.
    char* data = static_cast<char*>(std::realloc(data_.get(), capacity));
    if (data == nullptr)
        throw std::bad_alloc();
    // realloc has already disposed of the old block, so it is released without being freed again.
    // This must follow the null test: a failed realloc leaves the old block in data_'s hands.
    static_cast<void>(data_.release());
    data_.reset(data);
    capacity_ = capacity;
    // setp puts the write position back at the start; AdvancePut restores it.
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
    // data must not point into this stream's own buffer, which Reserve may move before the copy.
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
    // Extends the get area over bytes written since it was last set, keeping the read position.
    setg(eback(), gptr(), pptr());
    return traits_type::to_int_type(*gptr());
}

MemoryStream::pos_type MemoryStream::seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which)
{
    if (!(which & std::ios_base::in) || !data_)
        return pos_type(off_type(-1));
    // Measured from the write position, so that bytes written since the last read can be reached
    // too. Writes still append wherever the read position goes.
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
