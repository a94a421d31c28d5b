#pragma once
// Every save is atomic: the data goes to a staged file beside the target
// (core/base/staged_file.h), every write and the sync are checked, and only
// then does the file replace the target. A failed save leaves the target as
// it was and no temporary.
#include <cstddef>
#include <string>
#include <string_view>

#include "core/base/staged_file.h"

namespace tarvik {

class AtomicFile {
public:
    // Prepares the staged file in the target's folder. ok() tells whether it worked.
    explicit AtomicFile(std::string target);
    ~AtomicFile(); // discards the staged file unless Commit succeeded
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool ok() const { return file_.ok(); }
    bool Write(const void* data, std::size_t size);
    bool Write(std::string_view text) { return Write(text.data(), text.size()); }
    // Writes out and syncs what was written; after it the save can be put in
    // place with Publish, together with another file's. False when anything failed.
    bool Finish();
    // Replaces the target with the finished file.
    bool Publish() { return Finish() && file_.Publish(); }
    // Finish and Publish. False when anything failed; then the target is
    // untouched and the temporary is gone.
    bool Commit();
    // Drops what was written; the target keeps its old bytes.
    void Discard() { file_.Discard(); }
    const std::string& target() const { return file_.target(); }
    const std::string& error() const { return file_.error(); }

private:
    bool Drain();

    StagedFile file_;
    std::string buffer_;
};

// Writes the whole of `data` to `path` atomically.
bool WriteFileAtomically(const std::string& path, std::string_view data, std::string* error = nullptr);

} // namespace tarvik
