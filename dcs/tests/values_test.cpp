/*
 * Fixes the conversion rules of the value classes: how each parses text, formats itself and
 * narrows to other number types. Output variables mostly start with a value that differs from the
 * expected one, so a getter that wrote nothing would be caught. The last test repeats some
 * conversions under a locale with a decimal comma.
 */
#include <clocale>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "dcs/cvalue.h"

namespace tarvik {
namespace {

TEST(CValueLong, TextAndConversions)
{
    // Parsing skips leading blanks, takes a sign and stops at the first character that is not a
    // digit. Text without digits, or null, gives 0, and numbers out of range stop at the int
    // limits.
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"12abc", 12}, {nullptr, 0}, {"  -7x", -7}, {"+5", 5}, {"abc", 0}, {"", 0},
        {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN},
    };
    for (const Case& c : cases) {
        // Starts at 99 so that an expected 0 proves a store took place.
        CValueLong v(99);
        EXPECT_TRUE(v.SetFromText(c.text));
        EXPECT_EQ(v.value(), c.expected) << (c.text ? c.text : "(null)");
    }

    CValueLong v;
    // Fractions are cut toward zero, not rounded: 3.9 gives 3 and -3.9 gives -3.
    v.Set(3.9);
    EXPECT_EQ(v.value(), 3);
    v.Set(-3.9f);
    EXPECT_EQ(v.value(), -3);
    v.Set(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(v.value(), 0);
    // 4294967297 is 2^32 + 1, so the low half is 1. Numbers wrap here, whereas text stops at the
    // limit.
    v.Set(4294967297.0); // low 32 bits of the 64-bit truncation
    EXPECT_EQ(v.value(), 1);

    v.Set(300);
    char c = 0;
    short s = 0;
    EXPECT_TRUE(v.Get(c));
    // The low byte is kept: 300 - 256 = 44.
    EXPECT_EQ(c, 44);
    v.Set(70000);
    EXPECT_TRUE(v.Get(s));
    // The low 16 bits are kept: 70000 - 65536 = 4464.
    EXPECT_EQ(s, 4464);
    std::string text;
    v.Set(-42);
    EXPECT_TRUE(v.GetText(text));
    EXPECT_EQ(text, "-42");
    EXPECT_STREQ(v.GetTypeName(), "long");
}

TEST(CValueFloat, TextAndConversions)
{
    CValueFloat v(1.5f);
    std::string text;
    EXPECT_TRUE(v.GetText(text));
    EXPECT_EQ(text, "1.500000");

    v.Set(-2.7f);
    int i = 0;
    v.Get(i);
    EXPECT_EQ(i, -2);
    EXPECT_TRUE(v.Set(-2.7f)); // same value: understood, nothing changes
    EXPECT_FLOAT_EQ(v.value(), -2.7f);

    // The largest float fits its six-decimal text.
    v.Set(std::numeric_limits<float>::max());
    v.GetText(text);
    // 39 digits before the point, the point itself and six decimals make 46 characters.
    EXPECT_EQ(text.size(), 46u);
    EXPECT_EQ(text.substr(text.size() - 7), ".000000");

    v.Set(std::numeric_limits<float>::quiet_NaN());
    v.GetText(text);
    EXPECT_EQ(text, "nan");
    // `i` still holds -2 from above, so the 0 shows that NaN is written as zero.
    v.Get(i);
    EXPECT_EQ(i, 0);

    EXPECT_TRUE(v.SetFromText("  2.5e1xyz"));
    EXPECT_FLOAT_EQ(v.value(), 25.0f);
    EXPECT_TRUE(v.SetFromText(nullptr));
    EXPECT_FLOAT_EQ(v.value(), 0.0f);
    EXPECT_STREQ(v.GetTypeName(), "float");
}

TEST(CValueString, TextIsTheNativeType)
{
    CValueString s;
    float f = 9.0f;
    // An empty string reads as zero and counts as success.
    EXPECT_TRUE(s.Get(f));
    EXPECT_EQ(f, 0.0f);

    s.Set(42);
    EXPECT_EQ(s.value(), "42");
    EXPECT_TRUE(s.IsEqual(CValueLong(42)));
    EXPECT_FALSE(s.IsEqual(CValueLong(43)));

    // Strings format numbers with six significant digits, not with the six decimals of
    // CValueFloat, so 1234567 turns to exponent form.
    s.Set(1.0 / 3.0);
    EXPECT_EQ(s.value(), "0.333333");
    s.Set(1234567.0f);
    EXPECT_EQ(s.value(), "1.23457e+06");
    s.Set(true);
    EXPECT_EQ(s.value(), "1");
    // A char is stored as the character itself, while a bool is stored as a digit.
    s.Set('x');
    EXPECT_EQ(s.value(), "x");

    s.SetFromText("300 apples");
    char c = 0;
    int i = 0;
    bool b = false;
    s.Get(c);
    s.Get(i);
    s.Get(b);
    // The text is read as the number 300 first and then narrowed, so the result is 44 and not the
    // character '3'.
    EXPECT_EQ(c, 44);
    EXPECT_EQ(i, 300);
    EXPECT_TRUE(b);

    CValueFloat target;
    EXPECT_TRUE(CValueString().SetFromValue(CValueFloat(2.0f)));
    s.SetFromText("7.25");
    s.CopyTo(target);
    EXPECT_FLOAT_EQ(target.value(), 7.25f);
}

TEST(CValueNone, EqualsOnlyNoneAndReadsAsZero)
{
    // Reading from the none value succeeds and gives zero; storing into it is refused.
    CValueNone& none = CValueNone::Shared();
    EXPECT_TRUE(none.IsNone());
    EXPECT_TRUE(none.IsEqual(CValueNone()));
    EXPECT_FALSE(none.IsEqual(CValueLong(0)));
    int i = 5;
    double d = 5;
    bool b = true;
    EXPECT_TRUE(none.Get(i));
    EXPECT_TRUE(none.Get(d));
    EXPECT_TRUE(none.Get(b));
    EXPECT_EQ(i, 0);
    EXPECT_EQ(d, 0.0);
    EXPECT_FALSE(b);
    EXPECT_FALSE(none.Set(3));
    // The type name is null here, so callers must check before printing it.
    EXPECT_EQ(none.GetTypeName(), nullptr);

    // The base text getter leaves a non-empty text alone and says so.
    std::string text = "kept";
    EXPECT_FALSE(none.GetText(text));
    EXPECT_EQ(text, "kept");
    text.clear();
    EXPECT_TRUE(none.GetText(text));
}

TEST(CValue, NumbersIgnoreTheUsersLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string it returned.
    std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    CValueFloat v;
    v.SetFromText("2.5");
    std::string text;
    v.GetText(text);
    CValueString s;
    s.Set(0.5);
    // The locale belongs to the whole process, so it is restored before the checks and before
    // other tests run.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_FLOAT_EQ(v.value(), 2.5f);
    EXPECT_EQ(text, "2.500000");
    EXPECT_EQ(s.value(), "0.5");
}

} // namespace
} // namespace tarvik
