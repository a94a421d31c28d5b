#pragma once
// The launcher's checks, apart from the machine they look at: the packed
// version, file version numbers, the reading of the OpenGL version text, the
// refusal texts, and where the program to start lives.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvik::launcher {

// Major in bits 16-31, minor in bits 8-15, letter index in bits 0-7 (0 = no
// letter, 1 = a ... 26 = z); 0 means that no version was found.
using PackedVersion = std::uint32_t;

inline constexpr int kRequiredMajor = 3;
inline constexpr int kRequiredMinor = 3;
inline constexpr int kRequiredLetter = 0;
inline constexpr unsigned kRequiredTextureUnits = 2;
inline constexpr const char* kProductName = "Tarvik";

// The letter is lower-cased first; a blank or any character outside a to z
// gives index 0.
PackedVersion PackVersion(unsigned major, unsigned minor, char letter);
// A letter index as messages print it: a blank for 0, else the letter.
char LetterCharacter(int letterIndex);

// a.b.c.d as a*2^48 + b*2^32 + c*2^16 + d, each part masked to 16 bits.
std::uint64_t MakeFileVersion(unsigned a, unsigned b, unsigned c, unsigned d);
// 1 when x > y, 0 when equal, -1 when x < y.
int CompareFileVersions(std::uint64_t x, std::uint64_t y);

// The leading "major.minor" of a GL_VERSION text ("4.5 (Core Profile) Mesa
// 22.3.6" gives 4.5), packed without a letter; 0 when the text does not begin
// with one, or its numbers do not fit their fields.
PackedVersion ParseGLVersion(const std::string& text);

// How far the look at the graphics got before it stopped.
enum class ProbeFailure {
    None,
    LoadLibrary,   // libEGL.so.1 did not load
    FindEntry,     // it has no eglGetProcAddress
    CreateContext, // no OpenGL context on any display
};

struct GraphicsReport {
    ProbeFailure failure = ProbeFailure::None;
    std::string versionText;       // GL_VERSION; empty when it could not be read
    std::uint32_t textureUnits = 0; // GL_MAX_TEXTURE_IMAGE_UNITS; 0 when the query failed
};

// A message box: its text and its caption.
struct Notice {
    std::string text;
    std::string caption;
    bool operator==(const Notice&) const = default;
};

// Why this machine cannot run the program, or nothing when it can.
std::optional<Notice> CheckGraphics(const GraphicsReport& report);

// Shown when the program to start cannot be found or started.
Notice InternalErrorNotice();

// The program started: "studio" in the folder of `launcherPath` (the path of
// the running launcher itself), or nothing when that path has no folder.
std::optional<std::string> StudioPathBeside(const std::string& launcherPath);

// What `studio` is given of the launcher's own arguments (argv[0] not among
// them): the first that can name a file (not empty, not an option beginning
// with '-'), alone, as the configuration to open. Nothing else is passed on.
std::vector<std::string> StudioArguments(const std::vector<std::string>& launcherArguments);

} // namespace tarvik::launcher
