// The launcher's checks on made-up machines: version packing and comparison,
// the reading of version texts, and the refusal each machine gets.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "launcher/launcher.h"

namespace tarvik::launcher {
namespace {

// A packed version keeps the major number in the upper 16 bits, the minor in the next 8 and the
// letter's place in the alphabet in the lowest 8, so 8.1b is 0x080102 and plain integer comparison
// orders versions. Parts too wide for their field are cut: 0x12345 keeps 0x2345, and 0x1ff keeps
// 0xff.
TEST(LauncherVersions, PackLetterIndexAfterLowerCasing)
{
    struct Case {
        unsigned major, minor;
        char letter;
        PackedVersion packed;
    } cases[] = {
        {8, 1, 'b', 8 * 65536 + 1 * 256 + 2},
        {8, 1, 'C', 8 * 65536 + 1 * 256 + 3}, // upper case packs like lower case
        {9, 0, 'z', 9 * 65536 + 26},
        {3, 3, ' ', 0x030300},                 // a blank is no letter
        {3, 3, '1', 0x030300},                 // nor is anything outside a to z
        {3, 3, '{', 0x030300},
        {0x12345, 0x1ff, ' ', 0x2345ff00},     // each part stays in its own field
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackVersion(c.major, c.minor, c.letter), c.packed) << c.major << '.' << c.minor << c.letter;
    // The way back from index to character: index 0, which stands for no letter, gives a blank.
    // That blank shows up in the refusal texts expected further down.
    EXPECT_EQ(LetterCharacter(0), ' ');
    EXPECT_EQ(LetterCharacter(2), 'b');
}

TEST(LauncherVersions, FileVersionsCompareUnsignedHighHalfFirst)
{
    // Four parts of 16 bits each, the first one highest. The third part would start at bit 16 and
    // is zero here, so 700 stands alone in the low half.
    EXPECT_EQ(MakeFileVersion(4, 7, 0, 700), (std::uint64_t{4} << 48) | (std::uint64_t{7} << 32) | 700);
    // Bits above the sixteenth are dropped from each part and do not carry into its neighbour:
    // 0x10005 becomes 5 and 0x10000 becomes 0.
    EXPECT_EQ(MakeFileVersion(0x10005, 0x10001, 0x1ffff, 0x10000), MakeFileVersion(5, 1, 0xffff, 0));

    struct Case {
        std::uint64_t x, y;
        int result;
    } cases[] = {
        {MakeFileVersion(4, 8, 1, 881), MakeFileVersion(4, 8, 1, 881), 0},
        {MakeFileVersion(5, 1, 2600, 881), MakeFileVersion(4, 8, 1, 881), 1},
        {MakeFileVersion(4, 8, 0, 0xffff), MakeFileVersion(4, 8, 1, 0), -1},   // low half only when high halves tie
        {MakeFileVersion(4, 9, 0, 0), MakeFileVersion(4, 8, 0xffff, 0xffff), 1}, // high half wins over a larger low half
        {MakeFileVersion(0x8000, 0, 0, 0), MakeFileVersion(1, 0, 0, 0), 1},   // no sign in the top bit
        {MakeFileVersion(0, 0, 0x8000, 0), MakeFileVersion(0, 0, 1, 0), 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareFileVersions(c.x, c.y), c.result) << std::hex << c.x << " vs " << c.y;
        // Swapping the operands must negate the result, so the table needs each pair in one order
        // only. The results are exactly -1, 0 or 1, not just any negative or positive number.
        EXPECT_EQ(CompareFileVersions(c.y, c.x), -c.result) << std::hex << c.y << " vs " << c.x;
    }
}

// The text must open with digits, a dot and more digits; whatever follows the minor number is
// ignored. Numbers are read as decimal, so 10.12 packs to 0x0a0c00. Zero means that no version
// could be read.
TEST(LauncherVersions, GLVersionTextGivesItsLeadingMajorAndMinor)
{
    // Oversized numbers are refused here, while PackVersion would cut them: 70000 would turn into
    // major 4464, and 4.256 would pass for 4.0.
    struct Case {
        const char* text;
        PackedVersion packed;
    } cases[] = {
        {"4.5 (Core Profile) Mesa 22.3.6", 0x040500},
        {"3.0 Mesa 22.3.6", 0x030000},
        {"3.3", 0x030300},
        {"4.6.0 NVIDIA 535.54", 0x040600},
        {"10.12 future", 0x0a0c00},
        {"", 0},
        {"OpenGL ES 3.2 Mesa 22.3.6", 0}, // an ES context is no desktop version
        {"4", 0},
        {"4.", 0},
        {".5", 0},
        {"-4.5", 0},
        {" 4.5", 0},
        {"70000.1", 0},                   // does not fit the major field
        {"4.256", 0},                     // nor the minor one
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseGLVersion(c.text), c.packed) << '"' << c.text << '"';
}

TEST(LauncherChecks, EachMachineGetsItsRefusal)
{
    // Expected whenever the version text packs to zero. This wording has a single blank after 3.3,
    // unlike the notices that print a version with its letter.
    const Notice noVersion{"No OpenGL is installed on this computer. Version 3.3 or later is required to run Tarvik.",
                           "OpenGL problem"};
    const Notice poorCard{"This software requires multitexturing capabilities.", "Poor video card"};
    // A report holds the failed probe step, the version text and the number of texture units. The
    // rows also fix the order of the checks: a failed step wins over its empty text, and 2.1 with
    // 0 units is refused for its version, not its card. Two units are the fewest accepted, and 4.0
    // passes although its minor number is below 3.
    struct Case {
        const char* name;
        GraphicsReport report;
        std::optional<Notice> refusal;
    } cases[] = {
        {"no library", {ProbeFailure::LoadLibrary, "", 0}, Notice{"Error loading libEGL.so.1.", "Error"}},
        {"no entry point", {ProbeFailure::FindEntry, "", 0},
         Notice{"Error extracting the eglGetProcAddress function from the library.", "Error"}},
        {"no context", {ProbeFailure::CreateContext, "", 0}, Notice{"Error creating the OpenGL context.", "Error"}},
        {"unreadable version", {ProbeFailure::None, "", 16}, noVersion},
        {"version in other words", {ProbeFailure::None, "OpenGL ES 3.2", 16}, noVersion},
        // A version without a letter prints a blank where the letter would be.
        {"3.0", {ProbeFailure::None, "3.0 Mesa 22.3.6", 16},
         Notice{"OpenGL version 3.0  is installed on this computer. Version 3.3  or later is required to run Tarvik.",
                "OpenGL problem"}},
        {"2.1", {ProbeFailure::None, "2.1 Mesa", 0},
         Notice{"OpenGL version 2.1  is installed on this computer. Version 3.3  or later is required to run Tarvik.",
                "OpenGL problem"}},
        {"3.2", {ProbeFailure::None, "3.2", 16},
         Notice{"OpenGL version 3.2  is installed on this computer. Version 3.3  or later is required to run Tarvik.",
                "OpenGL problem"}},
        {"one texture unit", {ProbeFailure::None, "4.5", 1}, poorCard},
        {"failed unit query", {ProbeFailure::None, "4.5", 0}, poorCard},
        {"3.3 with two units", {ProbeFailure::None, "3.3", 2}, std::nullopt},
        {"4.5 with 32 units", {ProbeFailure::None, "4.5 (Core Profile) Mesa 22.3.6", 32}, std::nullopt},
        {"newer major, lower minor", {ProbeFailure::None, "4.0", 16}, std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<Notice> refusal = CheckGraphics(c.report);
        // ASSERT leaves the test on a mismatch, so the block below never reads an expected notice
        // that is absent.
        ASSERT_EQ(refusal.has_value(), c.refusal.has_value()) << c.name;
        if (refusal) {
            EXPECT_EQ(refusal->text, c.refusal->text) << c.name;
            EXPECT_EQ(refusal->caption, c.refusal->caption) << c.name;
        }
    }
    // The parentheses around the Notice keep the macro from taking the comma inside the braces as
    // one between its own arguments.
    EXPECT_EQ(InternalErrorNotice(), (Notice{"Internal software error, Tarvik can't be launched.", "Error"}));
}

TEST(LauncherChecks, StudioIsStartedFromTheLaunchersOwnFolder)
{
    // Everything after the last slash is replaced, so dots in folder names do no harm, and the "
    // (deleted)" that Linux appends to the path of a removed running program goes away with the
    // file name.
    EXPECT_EQ(StudioPathBeside("/opt/tarvik/bin/launcher"), "/opt/tarvik/bin/studio");
    EXPECT_EQ(StudioPathBeside("/home/u/my.exes/launcher.exe"), "/home/u/my.exes/studio");
    EXPECT_EQ(StudioPathBeside("/opt/tarvik/bin/launcher (deleted)"), "/opt/tarvik/bin/studio");
    EXPECT_EQ(StudioPathBeside("/launcher"), "/studio");
    // Without a slash there is no folder to start from, so no path is given rather than a bare
    // "studio".
    EXPECT_EQ(StudioPathBeside("launcher"), std::nullopt);
}

// One configuration file goes on to studio, whatever else the command line holds.
TEST(LauncherChecks, OnlyTheFirstFileArgumentIsHandedOn)
{
    using Words = std::vector<std::string>;
    // Each pair holds the words given and the words expected to be handed on. Empty words and
    // words that begin with a dash are passed over; a leading slash still counts as a file. Blanks
    // and shell characters stay within their one word unchanged.
    const std::vector<std::pair<Words, Words>> cases = {
        {{}, {}},
        {{"/home/u/plant.sos"}, {"/home/u/plant.sos"}},
        {{"plant.sos", "other.sos", "/editor"}, {"plant.sos"}},
        {{"--verbose", "-x", "", "my plant; $(x).sos"}, {"my plant; $(x).sos"}},
        {{"--only", "-options"}, {}},
    };
    for (const auto& [given, handed] : cases)
        EXPECT_EQ(StudioArguments(given), handed) << ::testing::PrintToString(given);
}

} // namespace
} // namespace tarvik::launcher
