/*
 * Gathers small writes in a 64 KiB buffer ahead of a StagedFile and passes them on in call order;
 * Finish empties that buffer before finishing the staged file.
 */
#include "core/base/atomic_file.h"

namespace tarvik {

namespace {
constexpr std::size_t kBufferSize = 1 << 16;
}

AtomicFile::AtomicFile(std::string target) : file_(target)
{
}

AtomicFile::~AtomicFile() = default;

bool AtomicFile::Drain()
{
    const bool good = buffer_.empty() || file_.Write(buffer_.data(), buffer_.size());
    buffer_.clear();
    return good;
}

bool AtomicFile::Write(const void* data, std::size_t size)
{
    if (!ok())
        return false;
    if (buffer_.size() + size > kBufferSize && !Drain())
        return false;
    // The buffer is empty here: with 65536 bytes or more incoming, even one held byte took the sum
    // over the limit and was drained, so order holds.
    if (size >= kBufferSize)
        return file_.Write(data, size);
    buffer_.append(static_cast<const char*>(data), size);
    return true;
}

bool AtomicFile::Finish()
{
    return Drain() && file_.Finish();
}

bool AtomicFile::Commit()
{
    const bool good = Publish();
    if (!good)
        file_.Discard();
    return good;
}

bool WriteFileAtomically(const std::string& path, std::string_view data, std::string* error)
{
    AtomicFile file(path);
    bool good = file.Write(data) && file.Commit();
    if (!good && error)
        *error = file.error();
    return good;
}

} // namespace tarvik
