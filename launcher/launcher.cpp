/*
 * Turns what the graphics probe reported into a refusal message or nothing, and works out which
 * program to start and with what argument. CheckGraphics drives the first part: the version text
 * is parsed into a packed number, then widened to a file version so that one comparison covers
 * major, minor and letter. These functions touch neither the graphics nor the file system; they
 * work on their arguments alone.
 */
#include "launcher/launcher.h"

#include <charconv>
#include <cstdio>

namespace tarvik::launcher {
namespace {

constexpr const char* kNoVersionText =
    "No OpenGL is installed on this computer. Version %d.%d or later is required to run %s.";
// Each %c prints a blank for a version without a letter, hence the double space in "3.3  or
// later".
constexpr const char* kOldVersionText =
    "OpenGL version %d.%d%c is installed on this computer. Version %d.%d%c or later is required to run %s.";
constexpr const char* kVersionCaption = "OpenGL problem";

int Major(PackedVersion version) { return static_cast<int>(version >> 16); }
int Minor(PackedVersion version) { return static_cast<int>((version >> 8) & 0xff); }
int Letter(PackedVersion version) { return static_cast<int>(version & 0xff); }

template <typename... Arguments>
std::string Format(const char* format, Arguments... arguments)
{
    // Longer messages are cut to 255 characters, still terminated. The arguments must match the
    // format's specifiers in type and order.
    char text[256];
    std::snprintf(text, sizeof text, format, arguments...);
    return text;
}

} // namespace

PackedVersion PackVersion(unsigned major, unsigned minor, char letter)
{
    unsigned index = 0;
    if (letter >= 'A' && letter <= 'Z')
        letter = static_cast<char>(letter - 'A' + 'a');
    if (letter >= 'a' && letter <= 'z')
        index = static_cast<unsigned>(letter - 'a') + 1;
    // 4, 5, 'b' packs to 0x00040502. The masks wrap silently, minor 256 becoming 0, so
    // ParseGLVersion checks the ranges before it calls.
    return ((major & 0xffff) << 16) | ((minor & 0xff) << 8) | index;
}

char LetterCharacter(int letterIndex)
{
    // 96 is one below 'a' in ASCII, so index 1 gives 'a' and 26 gives 'z'.
    return letterIndex == 0 ? ' ' : static_cast<char>(letterIndex + 96);
}

std::uint64_t MakeFileVersion(unsigned a, unsigned b, unsigned c, unsigned d)
{
    // Each part is widened before its shift, since shifting a 32-bit value by 32 or more is
    // undefined.
    return (std::uint64_t{a & 0xffff} << 48) | (std::uint64_t{b & 0xffff} << 32) |
           (std::uint64_t{c & 0xffff} << 16) | std::uint64_t{d & 0xffff};
}

int CompareFileVersions(std::uint64_t x, std::uint64_t y)
{
    std::uint32_t xHigh = static_cast<std::uint32_t>(x >> 32), yHigh = static_cast<std::uint32_t>(y >> 32);
    if (xHigh != yHigh)
        return xHigh > yHigh ? 1 : -1;
    std::uint32_t xLow = static_cast<std::uint32_t>(x), yLow = static_cast<std::uint32_t>(y);
    if (xLow != yLow)
        return xLow > yLow ? 1 : -1;
    return 0;
}

PackedVersion ParseGLVersion(const std::string& text)
{
    const char* at = text.data();
    const char* end = at + text.size();
    unsigned major = 0, minor = 0;
    // from_chars skips no blanks and accepts no sign for an unsigned, so " 4.5" and "-4.5" both
    // give 0.
    auto [afterMajor, majorError] = std::from_chars(at, end, major);
    if (majorError != std::errc{} || afterMajor == end || *afterMajor != '.')
        return 0;
    if (std::from_chars(afterMajor + 1, end, minor).ec != std::errc{} || major > 0xffff || minor > 0xff)
        return 0;
    return PackVersion(major, minor, ' ');
}

std::optional<Notice> CheckGraphics(const GraphicsReport& report)
{
    // Probe failures come first: their version text may be empty, which would otherwise be
    // reported as no OpenGL installed.
    switch (report.failure) {
    case ProbeFailure::LoadLibrary:
        return Notice{"Error loading libEGL.so.1.", "Error"};
    case ProbeFailure::FindEntry:
        return Notice{"Error extracting the eglGetProcAddress function from the library.", "Error"};
    case ProbeFailure::CreateContext:
        return Notice{"Error creating the OpenGL context.", "Error"};
    case ProbeFailure::None:
        break;
    }

    // "3.0" packs to 0x00030000 and compares below 3.3, giving the old version notice; "4.5 Mesa"
    // passes on its major number alone.
    PackedVersion version = ParseGLVersion(report.versionText);
    if (version == 0)
        return Notice{Format(kNoVersionText, kRequiredMajor, kRequiredMinor, kProductName), kVersionCaption};
    // The packed fields compare in the order of a file version's parts.
    if (CompareFileVersions(MakeFileVersion(Major(version), Minor(version), Letter(version), 0),
                            MakeFileVersion(kRequiredMajor, kRequiredMinor, kRequiredLetter, 0)) < 0)
        return Notice{Format(kOldVersionText, Major(version), Minor(version), LetterCharacter(Letter(version)),
                             kRequiredMajor, kRequiredMinor, LetterCharacter(kRequiredLetter), kProductName),
                      kVersionCaption};

    // A failed query leaves 0 units and is refused here as well.
    if (report.textureUnits < kRequiredTextureUnits)
        return Notice{"This software requires multitexturing capabilities.", "Poor video card"};
    return std::nullopt;
}

Notice InternalErrorNotice()
{
    return {"Internal software error, Tarvik can't be launched.", "Error"};
}

std::optional<std::string> StudioPathBeside(const std::string& launcherPath)
{
    std::string::size_type slash = launcherPath.rfind('/');
    if (slash == std::string::npos)
        return std::nullopt;
    // The slash is kept, so "/opt/bin/launcher" gives "/opt/bin/studio" and "/launcher" gives
    // "/studio".
    return launcherPath.substr(0, slash + 1) + "studio";
}

std::vector<std::string> StudioArguments(const std::vector<std::string>& launcherArguments)
{
    // For "--ignored", "a.sos", "b.sos" the result is just "a.sos".
    for (const std::string& argument : launcherArguments)
        if (!argument.empty() && argument.front() != '-')
            return {argument};
    return {};
}

} // namespace tarvik::launcher
