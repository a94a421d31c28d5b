#pragma once
// The file-system half of an atomic save. The bytes go to a file without a
// name (O_TMPFILE) where the file system has them, otherwise to a hidden
// temporary beside the target ("." + name + ".XXXXXX", or for a name near the
// folder's limit "." + its beginning + "~" + a hash of it + ".XXXXXX").
// Finish makes the bytes durable; Publish gives the file a hidden name and renames it over the target
// (a link cannot replace a name), so a save killed while it writes leaves
// nothing behind. The temporaries that the short windows left can leave are
// removed by the next successful save of the same target.
//
// The DCS server library builds this file in too, so both halves of a
// simulation are saved the same way.
#include <cstddef>
#include <string>

namespace tarvik {

// The file that a save of `path` replaces: through a symbolic link, the file it
// points to, so that the link stays. Empty, with `error` set, when that file
// exists and may not be written (a read-only file stays as it is, as it would
// for a write in place).
std::string ResolveSaveTarget(const std::string& path, std::string* error = nullptr);

// A hidden name beside `target` in the temporaries' form that names nothing
// yet; nothing is created. A name that would pass the folder's name limit
// keeps a beginning of the target's name and a hash of the whole. Empty, with
// `error` set, when no such name can be found (a folder that is a file, say).
std::string FreeTemporaryName(const std::string& target, std::string* error = nullptr);

// Removes the temporaries of `target` that killed or failed saves left behind.
void RemoveStaleTemporaries(const std::string& target);

class StagedFile {
public:
    // Prepares a file for `target` (resolved with ResolveSaveTarget). ok() tells whether it worked.
    explicit StagedFile(const std::string& target);
    ~StagedFile(); // discards the file unless it was published
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    bool ok() const { return fd_ >= 0 && !failed_; }
    bool Write(const void* data, std::size_t size);
    // Makes every byte written durable. False when a write or the sync failed.
    bool Finish();
    // Puts the finished file in place of the target. False when that failed;
    // the target then keeps its old bytes.
    bool Publish();
    // Drops the file; the target keeps its old bytes.
    void Discard();

    const std::string& target() const { return target_; }
    const std::string& error() const { return error_; }

private:
    void Fail(int code);

    std::string target_;
    std::string temporary_; // the named temporary, when the file has a name
    int fd_ = -1;
    bool failed_ = false;
    bool finished_ = false;
    std::string error_;
};

} // namespace tarvik
