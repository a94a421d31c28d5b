/*
 * Checks the unit converter through its built-in table: conversion to and from each metric's base
 * unit, choice of a default unit per unit system, lookup through aliases, and editing of units and
 * factors. Most tests build a FreshConverter of their own, because asking for a default unit marks
 * it and edits change factors, so a shared converter would let one test alter the next. Misordered
 * calls show up as an ExceptionCode with code 8, while failed lookups return null and post a
 * message that the fixture records. The last test stands apart and checks a static table of
 * quantity names.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/exception_code.h"
#include "language/tests/values_test_support.h"
#include "language/units/quantity_names.h"
#include "language/units/unit_converter.h"

namespace tarvik {
namespace {

using testing::TempConfigHome;

// A converter of its own, built without a user file, recording its messages.
struct FreshConverter {
    // Members are constructed in declaration order and destroyed in reverse, so the temporary home
    // exists before the converter and outlasts it. Keep it first.
    TempConfigHome home;
    UnitConverter converter;
    std::vector<std::string> messages;
    FreshConverter()
    {
        // Set before Initialize, so that what Initialize posts is recorded here too. The lambda
        // holds this, so a FreshConverter must stay where it was built: a copy's converter would
        // still write to the first object's messages.
        converter.SetMessagePoster([this](const std::string& text) { messages.push_back(text); });
        converter.Initialize();
        messages.clear(); // the missing file's message
    }
    // The metric must exist, because the result of FindMetric is dereferenced unchecked. An
    // unknown unit just gives null, which the tests rely on.
    Unit* U(const char* metric, const char* unit) { return converter.FindMetric(metric)->FindUnit(unit); }
};

TEST(UnitConversion, WorkedValuesInBothDirections)
{
    FreshConverter f;
    // base is the value in the metric's base unit and inUnit the same quantity in the named unit.
    // Linear kinds multiply by the factor: 2 feet x 12 = 24 inches. Gauge kinds first take off
    // 14.7 psi: 24.7 becomes 10. Vacuum counts downwards from there: (14.7 - 4.7) x 2.0408 gives
    // about 20.41 inches Hg.
    struct Case {
        const char* metric;
        const char* unit;
        double base;
        double inUnit;
    } cases[] = {
        {"temperature", "Celsius", 212, 100},
        {"temperature", "Celsius", 32, 0},
        {"temperature", "Celsius", -40, -40},
        {"temperature", "Kelvin", -459.69, 0},
        {"temperature", "Kelvin", 32, 491.69 * 0.5555555555555556},
        {"temperature", "Rankine", 0, 459.69},
        {"temperature", "Fahrenheit", 77, 77},
        {"pressure", "psi (gauge)", 14.7, 0},
        {"pressure", "psi (gauge)", 24.7, 10},
        {"pressure", "inches Hg (vacuum)", 4.7, 10 * 2.0408163265306123},
        {"pressure", "inches H2O (gauge)", 15.7, 27.68},
        {"pressure", "kilopascal", 1, 6.895},
        {"pressure", "atmospheres", 14.7, 1},
        {"length", "inches", 2, 24},
        {"length", "meters", 10, 3.048},
        {"time", "minutes", 120, 2},
        {"time", "hours", 5400, 1.5},
        {"time", "days", 86400, 1},
        {"volume", "cubic inches", 1, 1728},
        {"volume", "cubic yards", 27, 1},
        {"volume", "liters", 1, 28.31605},
        {"volume", "cubic cms", 1, 28316.05},
        {"volumetric flow", "milliliters/minute", 1, 1698963},
        {"volumetric flow", "liters/minute", 1, 1698.963},
        {"scale", "%", 0.25, 25},
        {"mass", "kilograms", 10, 4.535924},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.metric) + " / " + c.unit);
        Unit* unit = f.U(c.metric, c.unit);
        // Stops the whole test at a missing unit, since the lines below dereference it.
        ASSERT_NE(unit, nullptr);
        // The tolerance is relative for large values and absolute below 1. For 1698963 it allows
        // about 0.0017, and for an expected 0 it is still 1e-9, where a purely relative bound
        // would demand an exact match.
        EXPECT_NEAR(unit->FromBase(c.base), c.inUnit, 1e-9 * std::max(1.0, std::fabs(c.inUnit)));
        EXPECT_NEAR(unit->ToBase(c.inUnit), c.base, 1e-9 * std::max(1.0, std::fabs(c.base)));
    }
}

// A round trip shows only that the two directions are inverse to each other. A factor that is
// wrong in both still passes here, which is why the worked values above are needed as well.
TEST(UnitConversion, EveryBuiltInUnitRoundTrips)
{
    FreshConverter f;
    int units = 0;
    for (auto& metric : f.converter.Metrics()) {
        for (auto& unit : metric->Units()) {
            ++units;
            for (double x : {-250.0, 0.0, 1.0, 14.7, 98.6, 1e6}) {
                SCOPED_TRACE(metric->GetName() + " / " + unit->GetName());
                EXPECT_NEAR(unit->ToBase(unit->FromBase(x)), x, 1e-9 * std::max(1.0, std::fabs(x)));
            }
        }
    }
    // Pins the size of the built-in table, so adding or removing a unit means changing this
    // number. It also fails if the loops ran over nothing.
    EXPECT_EQ(units, 86);
}

TEST(UnitConversion, KindsOutsideTheTableGiveZero)
{
    // The factor 3 is not 0, so a unit wrongly treated as linear would show: 5 x 3 gives 15
    // instead of 0.
    Unit odd("odd", 3, SystemAll, 42, nullptr);
    Unit zero("zero", 3, SystemAll, KindZero, nullptr);
    for (const Unit* u : {&odd, &zero}) {
        EXPECT_EQ(u->FromBase(5), 0);
        EXPECT_EQ(u->ToBase(5), 0);
    }
}

TEST(BuiltInSystem, MetricsBaseUnitsAndTime)
{
    FreshConverter f;
    std::vector<std::string> names;
    for (auto& metric : f.converter.Metrics())
        names.push_back(metric->GetName());
    // The comparison includes the order: "no units" comes first and the rest follow
    // alphabetically.
    std::vector<std::string> expected = {"no units", "area", "current", "default", "density", "force", "heat",
                                         "heat capacity", "heat of phase change", "length", "linear speed", "mass",
                                         "mass_flow", "molecular weight", "power", "pressure", "rpm", "scale",
                                         "temperature", "time", "volume", "volumetric flow"};
    EXPECT_EQ(names, expected);

    EXPECT_EQ(f.converter.FindMetric("scale")->GetBaseUnit()->GetName(), "normal");
    EXPECT_EQ(f.converter.FindMetric("temperature")->GetBaseUnit()->GetName(), "Fahrenheit");
    EXPECT_EQ(f.converter.FindMetric("pressure")->GetBaseUnit()->GetName(), "psi");
    EXPECT_EQ(f.converter.GetNoUnitsUnit(), f.converter.FindMetric("no units")->FindUnit(""));

    std::vector<std::string> time;
    for (auto& unit : f.converter.FindMetric("time")->Units())
        time.push_back(unit->GetName());
    EXPECT_EQ(time, (std::vector<std::string>{"seconds", "minutes", "hours", "days", "chukkar"}));
    for (auto& unit : f.converter.FindMetric("time")->Units())
        EXPECT_GT(unit->factor, 0) << unit->GetName();
}

TEST(BuiltInSystem, DefaultUnitsFollowTheUnitSystem)
{
    struct Case {
        int32_t system;
        const char* metric;
        const char* expected; // null: no default
    } cases[] = {
        {SystemMetric, "pressure", "kilopascal"},
        {SystemEnglish, "pressure", "psi"},
        {SystemMetric, "temperature", "Celsius"},
        {SystemMetric, "mass_flow", "pounds/minute"},
        {SystemMetric, "time", nullptr},
        {SystemEnglish, "hot side temperature", nullptr}, // falls back to "no units", whose unit is for all systems
        {SystemAll, "hot side temperature", ""},
        {SystemAll, "Pressure coeff.", ""},
        {SystemAll, "temperature 2", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metric);
        // A new converter for each row, because GetDefaultUnit marks the unit it picks, and a mark
        // left by one row could decide a later one.
        FreshConverter f;
        f.converter.SetSystem(c.system);
        Unit* unit = f.converter.GetDefaultUnit(c.metric);
        if (!c.expected) {
            EXPECT_EQ(unit, nullptr);
        } else {
            ASSERT_NE(unit, nullptr);
            EXPECT_EQ(unit->GetName(), c.expected);
            EXPECT_EQ(f.converter.GetDefaultUnit(c.metric), unit); // marked, so the same again
        }
    }
}

TEST(BuiltInSystem, DefaultForAllSystemsWinsEverywhere)
{
    FreshConverter f;
    // Must come before SetSystem. On a fresh converter set to SystemMetric, "time" has no default,
    // as the table above shows; here the mark for all systems already sits on seconds, so both
    // systems find it.
    Unit* seconds = f.converter.GetDefaultUnit("time"); // filter 4 marks the first unit
    ASSERT_NE(seconds, nullptr);
    EXPECT_EQ(seconds->defaultFor, SystemAll);
    for (int32_t system : {SystemEnglish, SystemMetric}) {
        f.converter.SetSystem(system);
        EXPECT_EQ(f.converter.GetDefaultUnit("time"), seconds);
    }
    // The loop left SystemMetric in force, and the getter still returns it after this call.
    f.converter.SetSystem(3);
    EXPECT_EQ(f.converter.GetSystem(), SystemMetric);
}

TEST(BuiltInSystem, InitializeTwiceThrowsAndChangesNothing)
{
    FreshConverter f;
    std::size_t metrics = f.converter.Metrics().size();
    try {
        f.converter.Initialize();
        FAIL();
    } catch (const ExceptionCode& e) {
        EXPECT_EQ(e.code, 8);
        EXPECT_EQ(e.text, "UnitConverter::Initialize(...)");
    }
    // Reached only after the throw, since FAIL returns from the test. An equal count shows that
    // the second call added no metrics.
    EXPECT_EQ(f.converter.Metrics().size(), metrics);
}

TEST(UnitConverterLookUp, AliasesCaseAndFailures)
{
    FreshConverter f;
    // The alias is resolved within the given metric, and a lookup that succeeds this way posts
    // nothing.
    EXPECT_EQ(f.converter.FindUnit("force", "pound")->GetName(), "pound (force)");
    EXPECT_EQ(f.converter.FindUnit("mass", "pound (weight)")->GetName(), "pound (mass)");
    EXPECT_TRUE(f.messages.empty());

    EXPECT_EQ(f.converter.FindUnit("length", "newton"), nullptr);
    EXPECT_EQ(f.converter.FindUnit("lenght", "feet"), nullptr);
    // One message for each failure, in the same wording whether the unit or the metric is unknown.
    EXPECT_EQ(f.messages, (std::vector<std::string>{"UnitConverter: could not find length, newton./n",
                                                     "UnitConverter: could not find lenght, feet./n"}));

    EXPECT_EQ(f.converter.FindMetric(""), nullptr);
    // Names are matched by case, so this is not "pressure".
    EXPECT_EQ(f.converter.FindMetric("Pressure"), nullptr);
    EXPECT_EQ(f.converter.FindMetric("length")->FindUnit(""), nullptr);
    EXPECT_NE(f.converter.FindMetric("no units")->FindUnit(""), nullptr);

    f.converter.AddAlias("pound", "something else"); // an existing key keeps its target
    EXPECT_EQ(f.converter.ResolveAlias("pound"), "pound (force)");
    EXPECT_EQ(f.converter.ResolveAlias("nothing"), "");
}

TEST(UnitConverterLookUp, EveryOperationNeedsInitialisation)
{
    // Built directly, because FreshConverter would already have called Initialize.
    UnitConverter converter;
    // Checks that a call throws code 8 with the text naming its own method. A call that doesn't
    // throw is recorded as a failure, and the remaining calls still run.
    auto expectThrow = [](auto&& call, const char* text) {
        try {
            call();
            ADD_FAILURE() << text;
        } catch (const ExceptionCode& e) {
            EXPECT_EQ(e.code, 8);
            EXPECT_EQ(e.text, text);
        }
    };
    expectThrow([&] { converter.FindMetric("length"); }, "UnitConverter::FindMetric(...)");
    expectThrow([&] { converter.FindUnit("length", "feet"); }, "UnitConverter::FindUnit(...)");
    expectThrow([&] { converter.GetDefaultUnit("length"); }, "UnitConverter::GetDefaultUnit(...)");
    expectThrow([&] { converter.AddUnit("length", "x", 1, 1, 1); }, "UnitConverter::AddUnit(...)");
    expectThrow([&] { converter.Load(); }, "UnitConverter::Load(...)");
    expectThrow([&] { converter.Save(); }, "UnitConverter::Save(...)");
}

TEST(UnitConverterEditing, AddUnitKeepsMarksAndRefusesNonPositiveLinearFactors)
{
    FreshConverter f;
    f.converter.SetSystem(SystemEnglish);
    // This call marks psi as the English default. Adding "psi" again then updates the same object,
    // so pointers held by callers stay good and both the base flag and the mark survive.
    Unit* psi = f.converter.GetDefaultUnit("pressure");
    Unit* updated = f.converter.AddUnit("pressure", "psi", 1, SystemEnglish, KindLinear);
    EXPECT_EQ(updated, psi);
    EXPECT_TRUE(updated->isBase);
    EXPECT_EQ(updated->defaultFor, SystemEnglish);

    Unit* inches = f.U("length", "inches");
    // A refused factor leaves no trace: an existing unit keeps its 12, a new unit is not created,
    // and neither is a new metric.
    EXPECT_EQ(f.converter.AddUnit("length", "inches", 0, SystemEnglish, KindLinear), nullptr);
    EXPECT_EQ(f.converter.AddUnit("length", "furlongs", -2, SystemEnglish, KindLinear), nullptr);
    EXPECT_EQ(inches->factor, 12);
    EXPECT_EQ(f.U("length", "furlongs"), nullptr);
    EXPECT_EQ(f.converter.AddUnit("nothing yet", "zeros", 0, SystemAll, KindLinear), nullptr);
    EXPECT_EQ(f.converter.FindMetric("nothing yet"), nullptr);
    // Non-linear kinds ignore the factor and are accepted with 0.
    EXPECT_NE(f.converter.AddUnit("temperature", "Reaumur-ish", 0, SystemMetric, KindCelsius), nullptr);

    // The first unit of a new metric is its base only when its factor is 1.
    f.converter.AddUnit("speedness", "hundreds", 100, SystemAll, KindLinear);
    EXPECT_EQ(f.converter.FindMetric("speedness")->GetBaseUnit(), nullptr);
    // A later unit can still become the base, and 1.00000001 is near enough to 1 to count.
    Unit* ones = f.converter.AddUnit("speedness", "ones", 1.00000001, SystemAll, KindLinear);
    EXPECT_EQ(f.converter.FindMetric("speedness")->GetBaseUnit(), ones);
}

TEST(UnitConverterEditing, FactorsBetweenUnits)
{
    FreshConverter f;
    Unit* feet = f.U("length", "feet");
    Unit* inches = f.U("length", "inches");
    Unit* meters = f.U("length", "meters");
    // The result is the first unit's factor divided by the second's: 12 / 1 here, 1 / 12 the other
    // way round. Null, units of different metrics and non-linear units give -1.
    EXPECT_DOUBLE_EQ(f.converter.GetFactor(inches, feet), 12);
    EXPECT_DOUBLE_EQ(f.converter.GetFactor(feet, inches), 1.0 / 12);
    EXPECT_DOUBLE_EQ(f.converter.GetFactor(inches, meters), 12 / 0.3048);
    EXPECT_EQ(f.converter.GetFactor(inches, f.U("mass", "grams")), -1);
    EXPECT_EQ(f.converter.GetFactor(nullptr, feet), -1);
    EXPECT_EQ(f.converter.GetFactor(f.U("temperature", "Fahrenheit"), f.U("temperature", "Celsius")), -1);

    // A zero factor, or a unit set against itself, is ignored.
    f.converter.SetFactor(inches, 0, feet);
    f.converter.SetFactor(inches, 2, inches);
    EXPECT_EQ(inches->factor, 12);

    // SetFactor gives the first unit x times the factor of the last, unless the first is the base;
    // then the other unit takes the inverse, here 1 / 0.5 = 2. The steps below build on each
    // other, so their order matters: meters get 3 x 1 = 3, then 2 x 2 = 4 from the new inches, and
    // finally 1 / 5 = 0.2.
    f.converter.SetFactor(feet, 0.5f, inches); // feet = inches x 0.5: inches become 2 per foot
    EXPECT_DOUBLE_EQ(inches->factor, 2);
    f.converter.SetFactor(meters, 3, feet);
    EXPECT_DOUBLE_EQ(meters->factor, 3);
    f.converter.SetFactor(meters, 2, inches);
    EXPECT_DOUBLE_EQ(meters->factor, 4);
    f.converter.SetFactor(feet, 5, meters); // feet = meters x 5, and the base keeps its own factor
    EXPECT_DOUBLE_EQ(meters->factor, 0.2);
    EXPECT_DOUBLE_EQ(feet->factor, 1);
    // A linear unit never gets its factor from a non-linear one (factor 0).
    Unit* rankine = f.U("temperature", "Rankine");
    Unit* added = f.converter.AddUnit("temperature", "linear degrees", 3, SystemAll, KindLinear);
    // Multiplying through would give 2 x 0 = 0, a factor AddUnit refuses for linear units.
    f.converter.SetFactor(added, 2, rankine);
    EXPECT_EQ(added->factor, 3);
}

TEST(QuantityNames, TableHoldsEveryNameInOrder)
{
    EXPECT_EQ(QuantityNames::All.front(), "A");
    EXPECT_EQ(QuantityNames::All.back(), "work load");
    std::set<std::string_view> distinct;
    for (std::string_view name : QuantityNames::All) {
        EXPECT_FALSE(name.empty());
        distinct.insert(name);
    }
    // The set drops repeats, so this counts distinct names: overwriting one name with a copy of
    // another would give 214.
    EXPECT_EQ(distinct.size(), 215u);
    EXPECT_TRUE(distinct.count("Pressure coeff."));
    EXPECT_TRUE(distinct.count("weight % (of contents)"));
}

} // namespace
} // namespace tarvik
