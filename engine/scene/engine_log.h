#pragma once
// The 3D engine's plain-text log "kyf.log" in the user's state folder
// ($XDG_STATE_HOME/tarvik/, core/base/user_folders.h): its start,
// the device's capabilities, its failures and its shutdown steps, for whoever
// investigates a machine on which the 3D view does not work. Nothing reads it
// back. A log that could not be opened drops every write silently.
//
// File layout: 25 hyphens and a line feed, "KYF LOG File", "Time: " and the
// local time as asctime gives it (with its own line feed), then one line per
// entry: the caller's text and exactly one line feed.
#include <cstdio>
#include <string>

namespace tarvik {

class LOG {
public:
    LOG() = default;
    LOG(const LOG&) = delete;
    LOG& operator=(const LOG&) = delete;
    virtual ~LOG();

    // Opens (truncating) "kyf.log", making its folder, trying twice, and
    // writes the header; a log still open is closed first. False leaves the
    // log closed.
    bool Open();
    // The text unchanged, then a line feed unless it already ends in one.
    void Write(const char* text);
    // The text without a line feed: several pieces make one line.
    void WritePart(const char* text);
    void Close();
    bool IsOpen() const { return file != nullptr; }

private:
    std::FILE* file = nullptr;
};

inline constexpr const char* kEngineLogName = "kyf.log";
// Where the log goes, as the environment now says.
std::string EngineLogPath();

// The one engine log, closed until the engine starts.
LOG& GetEngineLog();

} // namespace tarvik
