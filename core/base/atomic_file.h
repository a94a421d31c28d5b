#pragma once
// Every save is atomic: the data goes to a temporary file beside the target,
// every write and the close are checked, and only then is the temporary renamed
// over the target. A failed save leaves the target as it was and no temporary.
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace tarvik {

class AtomicFile {
public:
    // Opens a temporary file in the target's folder. ok() tells whether it worked.
    explicit AtomicFile(std::string target);
    ~AtomicFile(); // discards the temporary unless Commit succeeded
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool ok() const { return file_ != nullptr && !failed_; }
    std::FILE* stream() { return file_; } // for writers that want stdio
    bool Write(const void* data, std::size_t size);
    bool Write(std::string_view text) { return Write(text.data(), text.size()); }
    // Flushes, closes and renames over the target. False when anything failed;
    // then the target is untouched and the temporary is gone.
    bool Commit();
    const std::string& error() const { return error_; }

private:
    void Discard();

    std::string target_;
    std::string temporary_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    std::string error_;
};

// Writes the whole of `data` to `path` atomically.
bool WriteFileAtomically(const std::string& path, std::string_view data, std::string* error = nullptr);

} // namespace tarvik
