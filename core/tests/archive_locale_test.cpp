// Numbers held as text in archives and multivalues read and print in the C
// locale whatever the user's locale says. CTest also runs this under
// LANG=de_DE.UTF-8, where the decimal separator is ','.
#include "core/archive/archive.h"
#include "core/archive/multivalue.h"
#include "core/base/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <sstream>

namespace tarvik {
namespace {

TEST(ArchiveLocale, NumbersAsTextIgnoreTheUserLocale)
{
    // Take the locale from the environment, as a GUI toolkit does at start-up.
    ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr);
    if (std::getenv("TARVIK_EXPECT_GERMAN_LOCALE") != nullptr) {
        ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "de_DE.UTF-8 is not installed";
    }

    std::stringbuf buffer;
    {
        Archive out(&buffer, true);
        out << 2.5f << 0.125;
    }
    const char numberText[] = {8, 6, 3, 0, 0, 0, 4, '3', '.', '7', '5'};
    buffer.sputn(numberText, sizeof numberText);
    Archive in(&buffer, false);
    EXPECT_EQ(in.ReadString(), "2.5");
    EXPECT_EQ(in.ReadStringObject(), "0.125");
    EXPECT_EQ(in.ReadDouble(), 3.75);

    char text[60];
    EXPECT_STREQ(Multivalue(1.5f).AsText(text, 50), "1.500000");
    EXPECT_STREQ(Multivalue(-0.25).AsText(text, 60), "-0.250000");
    EXPECT_EQ(Multivalue("3.75").AsDouble(), 3.75);
    EXPECT_EQ(Multivalue("3,75").AsDouble(), 3.0);
    EXPECT_EQ(FixedText(2.5), "2.500000");
    EXPECT_EQ(FixedText(-0.5, 2), "-0.50");
    // What a user types into a display element.
    EXPECT_EQ(ReadLeadingFloat(" 2.75 bar"), 2.75f);
    EXPECT_EQ(ReadLeadingFloat("2,75"), 2.0f);
    EXPECT_EQ(ReadLeadingFloat("-1e3"), -1000.0f);
    EXPECT_FALSE(ReadLeadingFloat("bar 2.75").has_value());
    EXPECT_FALSE(ReadLeadingFloat("").has_value());
    EXPECT_FALSE(ReadLeadingFloat(nullptr).has_value());
    // What a user types is a number only when it is finite.
    EXPECT_EQ(ReadTypedNumber(" 2.75 bar"), 2.75f);
    EXPECT_FALSE(ReadTypedNumber("inf").has_value());
    EXPECT_FALSE(ReadTypedNumber("nan").has_value());
    EXPECT_FALSE(ReadTypedNumber("1e39").has_value());

    std::setlocale(LC_ALL, "C");
}

} // namespace
} // namespace tarvik
