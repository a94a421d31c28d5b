/*
 * Exercises single values: reading one kind as another, writing through to borrowed storage,
 * assigning with and without units, sharing storage, and saving to and loading from archive
 * records. Conversion cases sit in a table whose rows build a fresh value. Record cases write into
 * a memory archive and read the same bytes back with a stated version number, often with a marker
 * behind the record to show where loading stopped. Tests that look up units call Units() before
 * UnitOf. The last test formats numbers under the user's locale.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "core/exception_code.h"
#include "language/tests/values_test_support.h"
#include "language/values/location_values.h"
#include "language/values/numobj.h"
#include "language/values/numobj_list.h"
#include "language/values/scalar_values.h"

namespace tarvik {
namespace {

using testing::MemoryArchive;
using testing::UnitOf;
using testing::Units;

// Float readers answer with this when a value holds no number, so it marks "nothing to read" in
// the checks below.
constexpr float Inf = std::numeric_limits<float>::infinity();

// One value is read through the float, double, short, long, int and text readers, so a row pins
// down how its kind converts to the others.
TEST(NumObjReading, ConversionsBetweenKinds)
{
    struct Case {
        const char* what;
        // Held as a factory so that the value is built inside the loop, under the trace message of
        // its own row.
        std::function<std::unique_ptr<NumObj>()> make;
        float asFloat;
        double asDouble;
        int16_t asShort;
        int32_t asLong;
        const char* text;
    };
    // The inner lambda captures v by copy, since it runs in the loop below, after the outer call
    // has returned.
    auto floatOf = [](float v) { return [v] { auto p = std::make_unique<NumObjLocalFloat>("f"); p->SetFloat(v); return std::unique_ptr<NumObj>(std::move(p)); }; };
    auto longOf = [](int32_t v) { return [v] { auto p = std::make_unique<NumObjLocalLong>("l"); p->SetLong(v); return std::unique_ptr<NumObj>(std::move(p)); }; };
    Case cases[] = {
        {"float 3.99", floatOf(3.99f), 3.99f, double(3.99f), 3, 3, "3.99"},
        {"float -3.99", floatOf(-3.99f), -3.99f, double(-3.99f), -3, -3, "-3.99"},
        {"float 2.5", floatOf(2.5f), 2.5f, 2.5, 2, 2, "2.50"},
        {"float +inf", floatOf(Inf), Inf, double(Inf), 0, 0, "inf"},
        {"float 1e10", floatOf(1e10f), 1e10f, 1e10, static_cast<int16_t>(static_cast<uint16_t>(10000000000LL & 0xffff)),
         static_cast<int32_t>(static_cast<uint32_t>(10000000000LL)), "10000000000.00"},
        {"long 70000", longOf(70000), 70000.f, 70000, 4464, 70000, "70000"},
        {"long -1", longOf(-1), -1.f, -1, -1, -1, "-1"},
        {"short -5", [] { auto p = std::make_unique<NumObjLocalShort>("s"); p->SetShort(-5); return std::unique_ptr<NumObj>(std::move(p)); },
         -5.f, -5, -5, -5, "-5"},
        {"new short", [] { return std::unique_ptr<NumObj>(std::make_unique<NumObjLocalShort>("s")); }, 0, 0, 0, 0, "0"},
        {"double 1e10", [] { auto p = std::make_unique<NumObjLocalDouble>("d"); p->SetDouble(1e10); return std::unique_ptr<NumObj>(std::move(p)); },
         1e10f, 1e10, static_cast<int16_t>(static_cast<uint16_t>(10000000000LL & 0xffff)),
         static_cast<int32_t>(static_cast<uint32_t>(10000000000LL)), "10000000000.00"},
        {"resource", [] { return std::unique_ptr<NumObj>(std::make_unique<NumObjResource>("r")); }, Inf, -77777.77, -7777, 0, "???"},
        {"location", [] { return std::unique_ptr<NumObj>(std::make_unique<NumObjLocation3D>("loc")); }, Inf, -77777.77, -7777, 0, "???"},
        {"true string", [] { auto p = std::make_unique<NumObjLocalTrueString>("t"); p->SetString("abc"); return std::unique_ptr<NumObj>(std::move(p)); },
         Inf, -77777.77, -7777, 0, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto v = c.make();
        // Compared exactly, not within a tolerance: the rows hold the same constant that was set,
        // and infinity equals itself.
        EXPECT_EQ(v->GetFloat(), c.asFloat);
        EXPECT_EQ(v->GetDouble(), c.asDouble);
        EXPECT_EQ(v->GetShort(), c.asShort);
        EXPECT_EQ(v->GetLong(), c.asLong);
        EXPECT_EQ(v->GetInt(), c.asLong);
        EXPECT_EQ(v->GetString(), c.text);
    }
}

// These values point at variables of the caller, which must outlive them. A write through the
// value changes the variable, converted to the variable's own type.
TEST(NumObjReading, PlainValuesOverForeignStorageAndSceneVariables)
{
    float f = 1.5f;
    int16_t s = 7;
    int32_t l = -70000;
    std::string text = "hello";
    NumObj overFloat("f", &f);
    NumObj overShort("s", &s);
    NumObj overLong("l", &l, nullptr, 3);
    NumObj overText("t", &text);
    overFloat.SetLong(9);
    EXPECT_EQ(f, 9.0f);
    // -2.7 is cut to -2 on its way into the short.
    overShort.SetFloat(-2.7f);
    EXPECT_EQ(s, -2);
    // The short reader keeps the low 16 bits: -70000 + 65536 = -4464.
    EXPECT_EQ(overLong.GetShort(), static_cast<int16_t>(static_cast<uint16_t>(-70000)));
    EXPECT_EQ(overLong.GetAttribute(), 3);
    overText.SetString("bye");
    EXPECT_EQ(text, "bye");
    // Text written to a numeric value is dropped and the number stays.
    overFloat.SetString("ignored");
    EXPECT_EQ(f, 9.0f);

    auto* held = new testing::FakeVariable(); // owned by its references
    // Gives access to the fake's fields; it is valid for as long as a VariableReference holds the
    // object.
    testing::FakeVariable& variable = *held;
    VariableReference reference(held);
    NumObj3D scene(reference);
    EXPECT_EQ(scene.GetKind(), Kind3D);
    EXPECT_EQ(scene.GetName(), "noname");
    // The fake has neither number nor text yet, so the readers fall back to the defaults of a
    // value without a number.
    EXPECT_EQ(scene.GetFloat(), Inf);
    EXPECT_EQ(scene.GetLong(), 0);
    EXPECT_EQ(scene.GetString(), "???");
    variable.number = 4.8f;
    variable.text = "on";
    EXPECT_EQ(scene.GetFloat(), 4.8f);
    EXPECT_EQ(scene.GetLong(), 4);
    // The short and double readers do not use the scene variable's number: they keep their
    // defaults although it is 4.8.
    EXPECT_EQ(scene.GetShort(), -7777);
    EXPECT_EQ(scene.GetDouble(), -77777.77);
    EXPECT_EQ(scene.GetString(), "on");

    NumObjLocalDouble d("d");
    d.SetFrom3D(reference);
    // The number travels as a float, so the expected double is the widened 4.8f and not 4.8.
    EXPECT_DOUBLE_EQ(d.GetDouble(), double(4.8f));
    variable.number.reset();
    // A scene variable without a number leaves the target as it was.
    d.SetFrom3D(reference);
    EXPECT_DOUBLE_EQ(d.GetDouble(), double(4.8f));
}

// A failed cast throws an ExceptionCode with code 6, value -1, no object, and a text naming the
// variable and the kind that was wanted.
TEST(NumObjReading, TreatingAValueAsAnotherKindThrows)
{
    NumObjLocalFloat speed("speed");
    struct Case {
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {[&] { speed.AsLocation3D(); }, "Failure when treating variable 'speed' as a 3D location."},
        {[&] { speed.AsResource(); }, "Failure when treating variable 'speed' as a resource."},
        {[&] { speed.As3D(); }, "Failure when treating variable 'speed' as a 3D variable."},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            // Reached when the call returns without throwing, which the catch alone would let
            // pass.
            ADD_FAILURE() << c.text;
        } catch (const ExceptionCode& e) {
            EXPECT_EQ(e.code, 6);
            EXPECT_EQ(e.value, -1);
            EXPECT_EQ(e.object, nullptr);
            EXPECT_EQ(e.text, c.text);
        }
    }
    NumObjLocation3D loc("loc");
    // On a value of the right kind the call returns a reference to its own storage, so the 4
    // written here is seen through Location().
    loc.AsLocation3D().x = 4;
    EXPECT_EQ(loc.Location().x, 4);
}

// Assign copies between numeric kinds but refuses to mix numbers with texts or locations. A target
// with a unit also refuses a source that has none or whose unit belongs to another metric.
TEST(NumObjAssign, BetweenKindsAndUnits)
{
    Units();
    // bar points at the psi unit; kpa is a second unit of the same metric.
    const Unit* bar = UnitOf("pressure", "psi");
    const Unit* kpa = UnitOf("pressure", "kilopascal");
    const Unit* celsius = UnitOf("temperature", "Celsius");

    NumObjLocalFloat f("f");
    NumObjLocalTrueString s("s");
    NumObjLocalLong seven("l");
    seven.SetLong(7);
    EXPECT_FALSE(s.Assign(&f));
    EXPECT_FALSE(f.Assign(&s));
    EXPECT_TRUE(f.Assign(&seven));
    EXPECT_EQ(f.GetFloat(), 7.0f);

    NumObjLocalFloat pressure("p", bar);
    pressure.SetFloat(3);
    NumObjLocalFloat temperature("t", celsius);
    EXPECT_FALSE(pressure.Assign(&temperature));
    EXPECT_FALSE(pressure.Assign(&seven)); // the source has no unit
    // The two refusals must leave both the number and the unit untouched.
    EXPECT_EQ(pressure.GetFloat(), 3);
    EXPECT_EQ(pressure.GetUnit(), bar);
    NumObjLocalFloat other("q", kpa);
    other.SetFloat(12);
    EXPECT_TRUE(pressure.Assign(&other)); // takes the unit, copies the number as it is
    EXPECT_EQ(pressure.GetUnit(), kpa);
    EXPECT_EQ(pressure.GetFloat(), 12);

    NumObjLocation3D a("a"), b("b");
    b.Location().area_id = 9;
    EXPECT_TRUE(a.Assign(&b));
    EXPECT_EQ(a.Location().area_id, 9);
    EXPECT_FALSE(a.Assign(&f));
}

// AssignValue converts between units, where Assign copies the bare number and CopyValueTo copies
// the number and decides separately about the unit.
TEST(NumObjAssign, UnitCorrectCopiesAndUnitChanges)
{
    Units();
    const Unit* fahrenheit = UnitOf("temperature", "Fahrenheit");
    const Unit* celsius = UnitOf("temperature", "Celsius");
    const Unit* psi = UnitOf("pressure", "psi");

    NumObjLocalFloat hot("hot", celsius);
    hot.SetFloat(100);
    NumObjLocalFloat target("target", fahrenheit);
    // 100 Celsius is 100 * 9 / 5 + 32 = 212 Fahrenheit. The tolerance allows for float rounding on
    // the way.
    target.AssignValue(&hot);
    EXPECT_NEAR(target.GetFloat(), 212, 1e-4);
    // The metric value of 100 Celsius is 212 as well, so Fahrenheit acts as the base unit of
    // temperature.
    EXPECT_NEAR(hot.GetValueMetric(), 212, 1e-4);

    NumObjLocalLong whole("w");
    whole.AssignValue(nullptr);
    EXPECT_EQ(whole.GetLong(), 0);
    NumObjLocalFloat open("o");
    open.AssignValue(nullptr);
    EXPECT_EQ(open.GetFloat(), Inf);
    // ClearInfinite turns either infinity into 0 and leaves a finite number alone.
    open.ClearInfinite();
    EXPECT_EQ(open.GetFloat(), 0);
    open.SetFloat(-Inf);
    open.ClearInfinite();
    EXPECT_EQ(open.GetFloat(), 0);
    open.SetFloat(5);
    open.ClearInfinite();
    EXPECT_EQ(open.GetFloat(), 5);

    EXPECT_FALSE(open.ChangeUnit(nullptr));
    // A value without a unit accepts its first one; after that a unit of another metric is
    // refused.
    EXPECT_TRUE(open.ChangeUnit(psi));
    EXPECT_FALSE(open.ChangeUnit(celsius));
    EXPECT_EQ(open.GetUnit(), psi);
    EXPECT_EQ(open.GetFloat(), 5); // the number is not converted

    NumObjLocalString unsaved("e");
    EXPECT_EQ(unsaved.GetString(), "");
    unsaved.SetString("x");
    EXPECT_EQ(unsaved.GetString(), "x");
    NumObjLocalTrueString text("t");
    text.SetString("from text");
    unsaved.AssignValue(&text);
    EXPECT_EQ(unsaved.GetString(), "from text");
    unsaved.AssignValue(nullptr);
    EXPECT_EQ(unsaved.GetString(), "????");

    NumObjLocalShort copy("c");
    // The target has no unit, so it takes Celsius along with the number.
    hot.CopyValueTo(&copy, true);
    EXPECT_EQ(copy.GetShort(), 100);
    EXPECT_EQ(copy.GetUnit(), celsius);
    NumObjLocalShort guarded("g", psi);
    hot.CopyValueTo(&guarded, true);
    EXPECT_EQ(guarded.GetShort(), 100);
    EXPECT_EQ(guarded.GetUnit(), psi); // another metric with checkUnits: the unit stays
    // The default unit does not displace a real one: psi survives even with the check turned off.
    const Unit* defaultUnit = UnitOf("default", "default");
    NumObjLocalFloat byDefault("d", defaultUnit);
    byDefault.SetFloat(1);
    byDefault.CopyValueTo(&guarded, false);
    EXPECT_EQ(guarded.GetUnit(), psi);
}

// ReferTo makes a declared value a second view of another value's storage. It gives up its own
// kind for that: the declared float becomes a long.
TEST(NumObjAssign, ReferToSharesStorageBothWays)
{
    NumObjList object(ScopeStatic);
    NumObj* level = object.AddLocalLong("level");
    level->SetLong(41);
    NumObjLocalFloat declared("level");
    declared.ReferTo(level);
    EXPECT_EQ(declared.Kind(), KindLong);
    EXPECT_EQ(declared.GetFloat(), 41);
    // The shared storage is a long, so 42.9 is cut to 42 and both views read 42.
    declared.SetFloat(42.9f);
    EXPECT_EQ(level->GetLong(), 42);
    EXPECT_EQ(declared.GetLong(), 42);
    // Referring to itself or to null must change nothing; the binding to level stays.
    declared.ReferTo(&declared);
    declared.ReferTo(nullptr);
    EXPECT_EQ(declared.Storage(), level->Storage());
}

// A record written at the current version, byte for byte.
TEST(NumObjRecord, GoldenBytesOfAFloatWithUnit)
{
    Units();
    NumObjLocalFloat f("p", UnitOf("pressure", "psi"), 2);
    f.SetFloat(1.5f);
    MemoryArchive memory;
    memory.Write([&](Archive& a) { f.Save(a); });
    // These bytes pin the saved format. A change to the order or width of what Save writes shows
    // up here.
    const unsigned char expected[] = {
        6, 3, 0, 0, 0, 1, 'p',                         // name
        2, 0, 1,                                       // kind
        4, 0x00, 0x00, 0xc0, 0x3f,                     // 1.5f
        2, 0, 1,                                       // has a unit
        6, 3, 0, 0, 0, 8, 'p', 'r', 'e', 's', 's', 'u', 'r', 'e',
        6, 3, 0, 0, 0, 3, 'p', 's', 'i',
        3, 0, 0, 0, 2,                                 // attribute
    };
    // The length is passed explicitly because the record contains zero bytes, which would end a C
    // string early.
    EXPECT_EQ(memory.Str(), std::string(reinterpret_cast<const char*>(expected), sizeof expected));
}

TEST(NumObjRecord, ReadingRecordsOfOtherKindsAndVersions)
{
    Units();
    // A text record read into a float: the float keeps its number, the record is consumed.
    NumObjLocalTrueString text("s", 5);
    text.SetString("words");
    MemoryArchive memory;
    memory.Write([&](Archive& a) {
        text.Save(a);
        // A marker after the record: reading 123 back proves that Load consumed the whole record
        // and nothing more.
        a.WriteLong(123);
    });
    NumObjLocalFloat f("f");
    f.SetFloat(8);
    memory.Read([&](Archive& a) {
        // Starts as the opposite of the expected result, so the check fails if Load leaves the
        // flag alone.
        bool same = true;
        f.Load(a, nullptr, false, 2.296f, same);
        EXPECT_FALSE(same);
        EXPECT_EQ(a.ReadLong(), 123);
    });
    EXPECT_EQ(f.GetFloat(), 8);
    // The name and the attribute come from the record even though its value did not fit.
    EXPECT_EQ(f.GetName(), "s");
    EXPECT_EQ(f.GetAttribute(), 5);

    // An old record (1.7): its text follows the attribute, with the obsolete block before the value.
    MemoryArchive old;
    old.Write([](Archive& a) {
        a.WriteString("name");
        a.WriteShort(12);
        a.WriteShort(1); // obsolete block present
        // The block is nine longs, three shorts and two strings. Skipping one field too few or too
        // many would shift what follows, and neither the text nor the marker 77 would be found.
        for (int i = 0; i < 9; ++i)
            a.WriteLong(i);
        for (int i = 0; i < 3; ++i)
            a.WriteShort(int16_t(i));
        a.WriteString("x");
        a.WriteString("y");
        a.WriteShort(0);   // no unit
        a.WriteLong(4);    // attribute
        a.WriteString("old text");
        a.WriteLong(77);
    });
    NumObjLocalTrueString loaded("z");
    old.Read([&](Archive& a) {
        bool same = false;
        loaded.Load(a, nullptr, true, 1.7f, same);
        EXPECT_TRUE(same);
        EXPECT_EQ(a.ReadLong(), 77);
    });
    EXPECT_EQ(loaded.GetString(), "old text");
    EXPECT_EQ(loaded.GetAttribute(), 4);

    // Unit by name: a record without a unit takes the default unit of its name.
    MemoryArchive named;
    // This record carries the name "pressure" and no unit. The value it is loaded into is called
    // x, so the unit must be found by the stored name.
    NumObjLocalFloat pressure("pressure");
    named.Write([&](Archive& a) { pressure.Save(a); });
    named.Read([&](Archive& a) {
        NumObjLocalFloat back("x");
        bool same = false;
        back.Load(a, nullptr, false, 2.296f, same);
        // On failure ASSERT_NE leaves just this lambda, which is enough to keep the next line from
        // following a null unit.
        ASSERT_NE(back.GetUnit(), nullptr);
        EXPECT_EQ(back.GetUnit()->GetMetric()->GetName(), "pressure");
    });
    named.Read([&](Archive& a) {
        NumObjLocalFloat back("x");
        bool same = false;
        // With the third argument true the default unit is not applied, and the value stays
        // without one.
        back.Load(a, nullptr, true, 2.296f, same);
        EXPECT_EQ(back.GetUnit(), nullptr);
    });
}

} // namespace
} // namespace tarvik

namespace tarvik {
namespace {

// Texts of numbers use the C locale whatever the user's locale says. CTest
// also runs this under LANG=de_DE.UTF-8, where the decimal separator is ','.
TEST(ValuesLocale, NumberTextsIgnoreTheUserLocale)
{
    // setlocale returns null when the requested locale is not available, and the checks below
    // would then prove nothing.
    ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr);
    // The variable marks the run meant for the German locale. There the comma must be in force, or
    // the test could pass without having met another separator.
    if (std::getenv("TARVIK_EXPECT_GERMAN_LOCALE") != nullptr) {
        ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "de_DE.UTF-8 is not installed";
    }
    NumObjLocalFloat f("f");
    f.SetFloat(2.5f);
    NumObjLocalDouble d("d");
    // -1234.125 is exact in binary, so rounding to two decimals is a true tie; the expected text
    // goes to the even digit, -1234.12.
    d.SetDouble(-1234.125);
    EXPECT_EQ(f.GetString(), "2.50");
    EXPECT_EQ(d.GetString(), "-1234.12");
    // setlocale acts on the whole process, so C is put back for tests that run after this one.
    std::setlocale(LC_ALL, "C");
}

} // namespace
} // namespace tarvik
