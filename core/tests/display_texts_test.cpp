// Number formats and media names that configurations hand to the displays.
#include "core/base/display_texts.h"

#include <clocale>
#include <string>

#include <gtest/gtest.h>

namespace tarvik {
namespace {

struct FormatCase {
    const char* format;
    double number;
    const char* text;
    const char* expected;
};

TEST(NumberFormat, UsableFormatsGiveTheNumberAndTheTextTheirOwnConversions)
{
    // 12.25 is exact in binary, so one decimal is a tie and rounds to the even digit, 12.2.
    const FormatCase cases[] = {
        {"%6.2f", 3.14159, "", "  3.14"},
        {"%.1f %s", 12.25, "m3/h", "12.2 m3/h"},
        {"%s: %.0f", 7.0, "Pumps", "Pumps: 7"},          // text before the number
        {"%lf", 0.5, "", "0.500000"},
        {"%+.2e%%", 1234.5, "", "+1.23e+03%"},
        {"%-6.1f|", 2.0, "", "2.0   |"},
        {"Level", 5.0, "", "Level"},                   // no conversion at all
        {"%.3f", 1.0 / 0.0, "", "inf"},
        {"%.2s", 0.0, "abc", "ab"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(ApplyNumberFormat(c.format, c.number, c.text), c.expected) << c.format;
}

TEST(NumberFormat, AnyOtherFormatIsShownAsItStands)
{
    // These would need arguments of another type or number than one double and one text, are cut
    // short, or ask for a width or precision of four digits.
    for (const char* format : {"%n", "%.2f%n", "%d", "%x", "%*.2f", "%.*f", "%f %f", "%s %s %f", "%p", "%",
                               "%.2", "%9999f", "%.1000f", "%Lf", "%ls", "%c"}) {
        EXPECT_FALSE(IsUsableNumberFormat(format)) << format;
        EXPECT_EQ(ApplyNumberFormat(format, 1.0, "x"), format);
    }
    // Three digits are the most that width and precision may have.
    EXPECT_TRUE(IsUsableNumberFormat("%999.999f"));
}

TEST(NumberFormat, NumbersUseThePointWhateverTheLocale)
{
    // The name is copied because a later setlocale call may overwrite the returned string.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    // Plain printf would write "2,50" under this locale.
    std::string shown = ApplyNumberFormat("%.2f", 2.5);
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(shown, "2.50");
}

TEST(MediaName, OnlyLocalFileNamesPass)
{
    // A colon alone does not make an address: it may follow a slash, a single drive letter, or a
    // word that starts with a digit.
    for (const char* name : {"clip.avi", "videos/clip.avi", "/data/clip.avi", "./a:b.avi", "C:\\clips\\a.avi",
                             "1http://x.avi"})
        EXPECT_TRUE(IsLocalMediaName(name)) << name;
    // A scheme is enough for refusal even without slashes, and an empty name is refused too.
    for (const char* name : {"", "http://host/clip.avi", "file:///tmp/clip.avi", "rtsp://cam/1", "smb+x:share",
                             "data:video/avi;base64,AAAA"})
        EXPECT_FALSE(IsLocalMediaName(name)) << name;
}

} // namespace
} // namespace tarvik
