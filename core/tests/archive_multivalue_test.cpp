/*
 * Exercises Multivalue, a holder of one number, truth value, pointer or string, by reading it from
 * an archive, converting what it holds and assigning to it with PowerSet. Items lets a lambda
 * write archive items into a string buffer, and a second archive reads them back in the same
 * order. Text renders a holder into a buffer whose claimed size the test picks, which shows where
 * rendering is refused or cut. Messages go to stdout and are compared whole, so a capture has to
 * begin right before the call that prints.
 */
#include "core/archive/archive.h"
#include "core/archive/multivalue.h"
#include "core/base/float_to_int.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

namespace tarvik {
namespace {

// An archive over "MV1"-style items written by the test.
struct Items {
    template <typename F>
    explicit Items(F write)
    {
        // The writer lives only as long as the constructor body, so its destructor has run before
        // a test attaches a reader to `buffer`.
        Archive out(&buffer, true);
        write(out);
    }
    std::stringbuf buffer;
};

std::string Text(const Multivalue& v, std::size_t size)
{
    char buffer[128];
    // The filler leaves no terminator in the buffer, so an empty result means that AsText wrote
    // one at the front. `size` is what AsText is told, not the real 128 bytes; callers must stay
    // within those.
    std::memset(buffer, 'x', sizeof buffer);
    v.AsText(buffer, size);
    return buffer;
}

TEST(Multivalue, ReadsMv1Items)
{
    // The number after "MV1" is the type code and decides what follows. Codes 1 and 77 carry no
    // value, so the next "MV1" comes at once; a reader that took a value for them would be out of
    // step for the remaining items.
    Items items([](Archive& a) {
        a << "MV1" << int16_t(3) << int32_t(42);
        a << "MV1" << int16_t(1);
        a << "MV1" << int16_t(9) << "borrowed?";
        a << "MV1" << int16_t(5) << 1.5f;
        a << "MV1" << int16_t(2) << int16_t(7);
        a << "MV1" << int16_t(77);
        a << "mv1" << int16_t(3) << int32_t(1);
    });
    Archive in(&items.buffer, false);

    Multivalue v;
    EXPECT_EQ(v.Deserialize(in), 1);
    EXPECT_EQ(v.GetType(), Multivalue::Long);
    EXPECT_EQ(Text(v, 30), "42");
    // The limit for numbers depends on the type, not on the text: "42" would fit into 29 bytes and
    // is still refused. The limits seen here are 30 for integers, 10 for a pointer, 50 for a float
    // and 60 for a double.
    EXPECT_EQ(Text(v, 29), "");
    EXPECT_EQ(v.AsText(nullptr, 0), nullptr); // numbers have no text without a buffer

    EXPECT_EQ(v.Deserialize(in), 1);
    EXPECT_EQ(v.GetType(), Multivalue::Pointer);
    EXPECT_EQ(Text(v, 10), "[NULL]");
    EXPECT_EQ(Text(v, 9), "");

    EXPECT_EQ(v.Deserialize(in), 1);
    EXPECT_EQ(v.GetType(), Multivalue::OwnedString);
    EXPECT_STREQ(v.AsText(nullptr, 0), "borrowed?");
    // Strings are cut instead of refused: size 4 leaves three characters and the terminator.
    EXPECT_EQ(Text(v, 4), "bor");

    EXPECT_EQ(v.Deserialize(in), 1);
    EXPECT_EQ(v.GetType(), Multivalue::Float);
    EXPECT_EQ(Text(v, 50), "1.500000");
    EXPECT_EQ(Text(v, 49), "");

    EXPECT_EQ(v.Deserialize(in), 1);
    EXPECT_EQ(v.GetType(), Multivalue::Bool);
    EXPECT_TRUE(v.AsBool());
    // The stored 7 comes back as 1, because a Bool holder keeps just the truth of the number.
    EXPECT_EQ(v.AsLong(), 1);

    EXPECT_EQ(v.Deserialize(in), 1); // an unknown code clears the holder
    EXPECT_EQ(v.GetType(), Multivalue::Empty);

    testing::internal::CaptureStdout();
    // The match is case-sensitive, so "mv1" is refused.
    EXPECT_EQ(v.Deserialize(in), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Multivalue::Deserialize() Item Doesn't Start With MV1\n");
}

TEST(Multivalue, ConvertsTheHeldValue)
{
    struct Case {
        const char* what;
        Multivalue value;
        bool asBool;
        int16_t asShort;
        int32_t asLong;
        double asDouble;
    };
    // 70000 as a short keeps its low 16 bits: 70000 - 65536 = 4464. Fractions are cut towards
    // zero, and text counts as true by its integer part, so "0.5" is false. The 1e12 row takes its
    // expectation from the Truncate functions themselves, which checks agreement with them and not
    // a particular number.
    const Case cases[] = {
        {"empty", Multivalue(), false, 0, 0, 0},
        {"long 70000", Multivalue(int32_t(70000)), true, 4464, 70000, 70000},
        {"short -2", Multivalue(int16_t(-2)), true, -2, -2, -2},
        {"float -2.9", Multivalue(-2.9f), true, -2, -2, double(-2.9f)},
        {"double 1e12", Multivalue(1e12), true, TruncateToInt16(1e12), TruncateToInt32(1e12), 1e12},
        {"double NaN", Multivalue(std::nan("")), false, 0, 0, NAN},
        {"text 3.7", Multivalue("3.7"), true, 3, 3, 3.7},
        {"text 0.5", Multivalue("0.5"), false, 0, 0, 0.5},
        {"text -12abc", Multivalue(" -12abc"), true, -12, -12, -12},
        {"null text", Multivalue(static_cast<const char*>(nullptr)), false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.AsBool(), c.asBool) << c.what;
        EXPECT_EQ(c.value.AsShort(), c.asShort) << c.what;
        EXPECT_EQ(c.value.AsLong(), c.asLong) << c.what;
        // NaN is unequal to itself, so EXPECT_EQ could not pass for it.
        if (std::isnan(c.asDouble)) {
            EXPECT_TRUE(std::isnan(c.value.AsDouble())) << c.what;
        } else {
            EXPECT_EQ(c.value.AsDouble(), c.asDouble) << c.what;
            EXPECT_EQ(c.value.AsFloat(), static_cast<float>(c.asDouble)) << c.what;
        }
        EXPECT_EQ(c.value.AsPointer(), nullptr) << c.what;
    }
    EXPECT_EQ(Multivalue(1e300).AsFloat(), INFINITY); // beyond the float range
    EXPECT_EQ(Text(Multivalue(2.25), 60), "2.250000");
    EXPECT_EQ(Text(Multivalue(2.25), 59), "");
    EXPECT_EQ(Text(Multivalue(int16_t(-7)), 30), "-7");
}

TEST(Multivalue, PowerSetConvertsAndReportsChange)
{
    Multivalue v;
    // With mode 0 and type 0 an empty holder takes over the type of the source, here Long.
    EXPECT_TRUE(v.PowerSet(Multivalue(int32_t(5)), 0, 0));
    EXPECT_EQ(v.GetType(), Multivalue::Long);
    EXPECT_FALSE(v.PowerSet(Multivalue(int32_t(5)), 0, 0));
    EXPECT_TRUE(v.PowerSet(Multivalue(int32_t(6)), 0, 0));

    // Mode below 0 keeps the holder's type; mode above 0 takes the requested one.
    EXPECT_TRUE(v.PowerSet(Multivalue(2.7), -1, Multivalue::Double));
    EXPECT_EQ(v.GetType(), Multivalue::Long);
    EXPECT_EQ(v.AsLong(), 2);
    // With mode 1 the type 0 is taken literally, so the holder ends up Empty and the 2.7 is gone.
    EXPECT_TRUE(v.PowerSet(Multivalue(2.7), 1, 0));
    EXPECT_EQ(v.GetType(), Multivalue::Empty);

    Multivalue s;
    // Text reaches Long and Bool through its integer part: "3.7" gives 3 and true, while "0.5"
    // further down gives 0 and false.
    EXPECT_TRUE(s.PowerSet(Multivalue("3.7"), 1, Multivalue::Long));
    EXPECT_EQ(s.AsLong(), 3);
    Multivalue b;
    EXPECT_TRUE(b.PowerSet(Multivalue("3.7"), 1, Multivalue::Bool));
    EXPECT_TRUE(b.AsBool());
    Multivalue h;
    EXPECT_TRUE(h.PowerSet(Multivalue("0.5"), 1, Multivalue::Bool));
    EXPECT_FALSE(h.AsBool());

    // Floats compare by order: the same value is no change.
    Multivalue f(1.25f);
    EXPECT_FALSE(f.PowerSet(Multivalue(1.25), 0, Multivalue::Float));
    EXPECT_TRUE(f.PowerSet(Multivalue(1.5), 0, Multivalue::Float));
    EXPECT_EQ(f.AsFloat(), 1.5f);
}

TEST(Multivalue, PowerSetIntoStrings)
{
    // A number stored as borrowed text becomes owned text.
    Multivalue n;
    EXPECT_TRUE(n.PowerSet(Multivalue(int32_t(5)), 1, Multivalue::BorrowedString));
    EXPECT_EQ(n.GetType(), Multivalue::OwnedString);
    EXPECT_STREQ(n.AsText(nullptr, 0), "5");
    // Strings are compared by content: 5 is rendered as "5", which the holder has already, so
    // nothing changes.
    EXPECT_FALSE(n.PowerSet(Multivalue(int32_t(5)), 0, Multivalue::OwnedString));
    EXPECT_TRUE(n.PowerSet(Multivalue(2.5f), 0, Multivalue::OwnedString));
    EXPECT_STREQ(n.AsText(nullptr, 0), "2.500000");

    // A borrowed string stays borrowed.
    const char* text = "kept by the caller";
    Multivalue b;
    EXPECT_TRUE(b.PowerSet(Multivalue(text), 1, Multivalue::BorrowedString));
    EXPECT_EQ(b.GetType(), Multivalue::BorrowedString);
    // EXPECT_EQ on two char pointers compares addresses, which proves that no copy was made.
    EXPECT_EQ(b.AsText(nullptr, 0), text);

    // Text that the source owns outlives the source only as a copy.
    Multivalue owned;
    owned.PowerSet(Multivalue("temporary"), 1, Multivalue::OwnedString);
    Multivalue c;
    EXPECT_TRUE(c.PowerSet(owned, 1, Multivalue::BorrowedString));
    // Had `c` borrowed the text, its pointer would dangle from here on.
    owned.Clear();
    EXPECT_EQ(c.GetType(), Multivalue::OwnedString);
    EXPECT_STREQ(c.AsText(nullptr, 0), "temporary");

    // A truth value has no text: the string target stays null.
    Multivalue t(int16_t(1));
    Multivalue fromBool;
    // The int16_t constructor makes a number (the -2 row above keeps its -2), so a real Bool has
    // to come from PowerSet.
    fromBool.PowerSet(Multivalue(int16_t(1)), 1, Multivalue::Bool);
    EXPECT_TRUE(t.PowerSet(fromBool, 1, Multivalue::String));
    EXPECT_EQ(t.AsText(nullptr, 0), nullptr);
}

TEST(Multivalue, PowerSetRefusesUnknownTypes)
{
    Multivalue v(int32_t(3));
    testing::internal::CaptureStdout();
    EXPECT_TRUE(v.PowerSet(Multivalue(int32_t(4)), 1, 12));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Multivalue::PowerSet() Error in setting default value for type change.\n"
              "Multivalue::PowerSet() Error 2 in setting default value for type non-change.\n"
              "Unknown type has value=12\n");
    EXPECT_EQ(v.AsLong(), 0);
    testing::internal::CaptureStdout();
    // The first call already moved the holder to type 12 and zeroed it. This one therefore has no
    // type change to report and changes nothing, hence one message fewer and a false result.
    EXPECT_FALSE(v.PowerSet(Multivalue(int32_t(4)), 1, 12));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Multivalue::PowerSet() Error 2 in setting default value for type non-change.\n"
              "Unknown type has value=12\n");
}

} // namespace
} // namespace tarvik
