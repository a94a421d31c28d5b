/*
 * Converts values between units through one base unit per metric, and keeps the table of metrics
 * and units that this needs. The converter owns its metrics, each metric owns its units, and a
 * unit turns base values into its own and back by a factor or a fixed formula. Initialize must
 * come before nearly all other calls: it adds the base units, merges the user's file over them and
 * then restores the built-in units. Lookups go by exact name, with aliases as a second try in
 * FindUnit. Save and Load share one record layout, in which the writing and reading methods must
 * agree field by field.
 */
#include "language/units/unit_converter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "core/archive/archive.h"
#include "core/archive/block_compressor.h"
#include "core/base/atomic_file.h"
#include "core/base/user_folders.h"
#include "core/exception_code.h"
#include "language/units/quantity_names.h"

namespace tarvik {

namespace {

constexpr float ProgramDataVersion = 2.296f;
// The reciprocals here pair with the plain numbers used in the opposite direction (1 / 0.49 =
// 2.0408..., 1 / 27.68 = 0.036127...). Changing one side alone would stop FromBase and ToBase from
// undoing each other.
constexpr double FiveNinths = 0.5555555555555556;
constexpr double OneOver049 = 2.0408163265306123;
constexpr double OneOver2768 = 0.036127167630057806;
constexpr double RankineOffset = 459.69;
constexpr double Atmosphere = 14.7;

// A metric's base unit is the one whose factor is 1.
bool IsUnitFactor(double factor)
{
    // The tolerance absorbs rounding in computed or stored factors. Only the factor is looked at,
    // not the kind, so "psi (gauge)" with its factor 1 passes as well as "psi".
    return std::fabs(factor - 1.0) < 1e-7;
}

bool IsLinearKind(int32_t kind)
{
    return kind == KindLinear || kind == KindLinearOld;
}

// A linear unit converts by its factor, so a factor of 0 or below is refused;
// a kind this program does not know would turn every value into 0.
bool Acceptable(double factor, int32_t kind)
{
    // The range test relies on the kind constants being consecutive from KindLinearOld to
    // KindInchesWaterGauge; a new kind outside these ends would be refused here.
    if (kind < KindLinearOld || kind > KindInchesWaterGauge)
        return false;
    // Formula kinds may carry any factor, and the built-in table gives most of them 0. Written as
    // factor > 0.0, the test also refuses a NaN for linear units.
    return !IsLinearKind(kind) || factor > 0.0;
}

std::string Str(std::string_view text)
{
    return std::string(text);
}

} // namespace

// ---------------------------------------------------------------- Unit

double Unit::FromBase(double v) const
{
    // Takes a value in the metric's base unit. The formulas fix what that base must be: Fahrenheit
    // for temperatures (212 gives (212 - 32) * 5/9 = 100 Celsius) and absolute psi for pressures
    // (14.7 gives 0 psi gauge). The vacuum reading runs backwards, rising as the pressure falls.
    switch (kind) {
    case KindLinearOld:
    case KindLinear: return v * factor;
    case KindIdentity: return v;
    case KindCelsius: return (v - 32.0) * FiveNinths;
    case KindKelvin: return (v + RankineOffset) * FiveNinths;
    case KindRankine: return v + RankineOffset;
    case KindZero: return 0.0;
    case KindPsiGauge: return v - Atmosphere;
    case KindInchesHgVacuum: return (Atmosphere - v) * OneOver049;
    case KindInchesWaterGauge: return (v - Atmosphere) * 27.68;
    default: return 0.0;
    }
}

double Unit::ToBase(double v) const
{
    // Undoes FromBase case by case, so both switches must change together. KindZero is the
    // exception, since its 0 keeps nothing of the value.
    switch (kind) {
    case KindLinearOld:
    // Guards the division for a unit whose factor is not positive; the result is then 0 instead of
    // an infinity.
    case KindLinear: return factor > 0.0 ? v / factor : 0.0;
    case KindIdentity: return v;
    case KindCelsius: return v * 1.8 + 32.0;
    case KindKelvin: return v * 1.8 - RankineOffset;
    case KindRankine: return v - RankineOffset;
    case KindZero: return 0.0;
    case KindPsiGauge: return v + Atmosphere;
    case KindInchesHgVacuum: return Atmosphere - v * 0.49;
    case KindInchesWaterGauge: return v * OneOver2768 + Atmosphere;
    default: return 0.0;
    }
}

void Unit::Set(double newFactor, int32_t newSystem, int32_t newKind)
{
    // Leaves the name, the owner, the base flag and the default mark alone, so a unit redefined
    // through AddUnit keeps its role in the metric.
    factor = newFactor;
    system = newSystem;
    kind = newKind;
}

// Unit record: string name (written by the metric), double factor, short system,
// short kind, short default mark (from version 1.1).
bool Unit::Serialize(Archive& archive) const
{
    // The order and widths must match Deserialize. The three int fields are narrowed to 16 bits,
    // so their values have to fit in a short.
    archive.WriteDouble(factor);
    archive.WriteShort(static_cast<int16_t>(system));
    archive.WriteShort(static_cast<int16_t>(kind));
    archive.WriteShort(static_cast<int16_t>(defaultFor));
    return true;
}

bool Unit::Deserialize(float version, Archive& archive)
{
    // The factor is read even for the base unit, whose value is then dropped; skipping the read
    // would shift every field after it.
    double stored = archive.ReadDouble();
    if (!isBase)
        factor = stored; // the base unit keeps its factor
    system = archive.ReadShort();
    kind = archive.ReadShort();
    // A version stored as the float 1.1 widens to about 1.10000002 and so passes the test. Older
    // records have no mark, and the unit keeps the one it had.
    if (static_cast<double>(version) >= 1.1)
        defaultFor = archive.ReadShort();
    return true;
}

// ---------------------------------------------------------------- Metric

Unit* Metric::FindUnit(const std::string& unitName) const
{
    // An empty name is a real unit only in the "no units" metric. Elsewhere it means that nothing
    // was asked for, so the answer is null.
    if (unitName.empty()) {
        if (name != QuantityNames::NoUnits)
            return nullptr;
        for (auto& unit : units)
            if (unit->name.empty())
                return unit.get();
        return nullptr;
    }
    for (auto& unit : units)
        if (unit->name == unitName)
            return unit.get();
    return nullptr;
}

Unit* Metric::AddUnit(const std::string& unitName, double factor, int32_t system, int32_t kind)
{
    // Checked before anything is touched: a refused definition leaves an existing unit of that
    // name as it was.
    if (!Acceptable(factor, kind))
        return nullptr;
    Unit* unit = FindUnit(unitName);
    // A known name is updated in place, so pointers to the unit stay valid. New units are separate
    // heap objects, and the list can grow without moving the earlier ones.
    if (unit) {
        unit->Set(factor, system, kind);
    } else {
        units.push_back(std::make_unique<Unit>(unitName, factor, system, kind, this));
        unit = units.back().get();
    }
    // The first unit with factor 1 becomes the base and later ones do not displace it: "FPS" also
    // has factor 1, but "feet/second" was added first. A metric that starts with another factor,
    // such as "%" with 100, has no base until a unit like "normal" arrives.
    if (!baseUnit && IsUnitFactor(factor)) {
        unit->isBase = true;
        baseUnit = unit;
    }
    return unit;
}

int Metric::NextUnitOfSystem(int position, int32_t filter) const
{
    // The search starts behind position, so -1 begins at the first unit, and passing each result
    // back in walks through all matches until -1 comes back. A filter other than SystemAll needs
    // an exact match, so units marked SystemAll are passed over.
    for (int i = position + 1; i < static_cast<int>(units.size()); ++i)
        if (filter == SystemAll || units[static_cast<std::size_t>(i)]->system == filter)
            return i;
    return -1;
}

Unit* Metric::GetDefaultUnit(int32_t system)
{
    // A mark for SystemAll answers for whatever system is asked, and the first match in list order
    // wins.
    for (auto& unit : units)
        if (unit->defaultFor == SystemAll || unit->defaultFor == system)
            return unit.get();
    int first = FirstUnitOfSystem(system);
    if (first < 0)
        return nullptr;
    // With no mark found, the first unit of the system is chosen and marked, so a mere lookup can
    // change the metric. The mark makes later calls give the same unit and is stored by Serialize.
    Unit* unit = UnitAt(first);
    SetDefaultUnit(system, unit);
    return unit;
}

void Metric::SetDefaultUnit(int32_t system, Unit* unit)
{
    // Compares addresses, so null and units of other metrics are refused without being
    // dereferenced.
    bool mine = false;
    for (auto& u : units)
        mine = mine || u.get() == unit;
    if (!mine)
        return;
    // Old holders of this system's mark lose it first, which leaves one unit per system value. A
    // unit has a single mark, so becoming the default of one system ends its being the default of
    // another.
    for (auto& u : units)
        if (u->defaultFor == system)
            u->defaultFor = -1;
    unit->defaultFor = system;
}

// Metric record after its name: short unit count, the units (string name and
// unit record each), short base flag, and the base unit's name when the flag is 1.
bool Metric::Serialize(Archive& archive) const
{
    // The count is a short and tells the reader how many unit records follow, so it has to come
    // first.
    archive.WriteShort(static_cast<int16_t>(units.size()));
    for (auto& unit : units) {
        archive.WriteString(unit->name);
        unit->Serialize(archive);
    }
    archive.WriteShort(static_cast<int16_t>(baseUnit ? 1 : 0));
    if (baseUnit)
        archive.WriteString(baseUnit->name);
    return true;
}

bool Metric::Deserialize(float version, Archive& archive)
{
    int16_t count = archive.ReadShort();
    // The Good() test ends the loop when the data runs out, whatever the count claims. A negative
    // count reads no units.
    for (int16_t i = 0; i < count && archive.Good(); ++i) {
        std::string unitName = archive.ReadStringObject();
        if (Unit* unit = FindUnit(unitName)) {
            // The copy allows the record to be read in full, which keeps the archive in step, and
            // still be undone afterwards.
            Unit before = *unit;
            unit->Deserialize(version, archive);
            if (!Acceptable(unit->factor, unit->kind)) // a damaged record does not break a working unit
                *unit = before;
        } else {
            // The factor 0 is only a placeholder until the record is read. A new unit that remains
            // unacceptable is dropped, but its bytes have been consumed, so the next record starts
            // in the right place.
            auto created = std::make_unique<Unit>(unitName, 0.0, SystemAll, KindLinear, this);
            created->Deserialize(version, archive);
            if (Acceptable(created->factor, created->kind))
                units.push_back(std::move(created));
        }
    }
    // The candidates for the base, in rising priority, are the present base and the one named in
    // the record, each only if its factor is 1. Reading may have changed factors, hence the new
    // test.
    Unit* base = baseUnit && IsUnitFactor(baseUnit->factor) ? baseUnit : nullptr;
    if (archive.ReadShort() != 0) {
        Unit* named = FindUnit(archive.ReadStringObject());
        if (named && IsUnitFactor(named->factor))
            base = named;
    }
    // The base is always a unit whose factor is 1: a stored name that names none
    // such leaves the base to the first unit that qualifies.
    for (auto it = units.begin(); !base && it != units.end(); ++it)
        if (IsUnitFactor((*it)->factor))
            base = it->get();
    // Unmarks the old base before marking the new one, which also works when both are the same
    // unit. The isBase flag and baseUnit have to agree, since Unit::Deserialize and SetFactor
    // protect the base by its flag.
    if (baseUnit)
        baseUnit->isBase = false;
    baseUnit = base;
    if (baseUnit)
        baseUnit->isBase = true;
    return true;
}

// ---------------------------------------------------------------- UnitConverter

UnitConverter::UnitConverter()
{
    // FindUnit uses these when the direct name fails. "pound" therefore works in the force metric,
    // but in the mass metric it turns into "pound (force)", which is not a built-in unit there.
    aliases.emplace_back("pound", "pound (force)");
    aliases.emplace_back("pound (weight)", "pound (mass)");
}

void UnitConverter::RequireInitialised(const char* operation) const
{
    // The text names the refused call, for example "UnitConverter::FindMetric(...)". Without this
    // check a lookup made too early would look like an unknown name.
    if (!initialised)
        throw ExceptionCode(8, -1, std::string("UnitConverter::") + operation + "(...)");
}

void UnitConverter::Post(const std::string& text) const
{
    // Messages go to the installed poster, or to stderr when there is none.
    if (post)
        post(text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

Metric* UnitConverter::FindMetric(const std::string& metricName) const
{
    RequireInitialised("FindMetric");
    if (metricName.empty())
        return nullptr;
    // The comparison is exact and case-sensitive, and aliases are not tried here; a caller that
    // wants them goes through FindUnit.
    for (auto& metric : metrics)
        if (metric->name == metricName)
            return metric.get();
    return nullptr;
}

std::string UnitConverter::ResolveAlias(const std::string& name) const
{
    // One step only: the target is not looked up again as a key. An empty result means that there
    // is no alias.
    for (auto& [key, target] : aliases)
        if (key == name)
            return target;
    return {};
}

void UnitConverter::AddAlias(const std::string& key, const std::string& target)
{
    // The first target given for a key stays, so the pairs set up by the constructor cannot be
    // redirected.
    for (auto& pair : aliases)
        if (pair.first == key)
            return;
    aliases.emplace_back(key, target);
}

Unit* UnitConverter::FindUnit(const std::string& metricName, const std::string& unitName) const
{
    RequireInitialised("FindUnit");
    Metric* metric = FindMetric(metricName);
    // The metric's alias is tried only when its own name is unknown. The unit is then searched
    // within that one metric, first by its name and then by its alias.
    if (!metric) {
        std::string alias = ResolveAlias(metricName);
        if (!alias.empty())
            metric = FindMetric(alias);
    }
    if (metric) {
        if (Unit* unit = metric->FindUnit(unitName))
            return unit;
        std::string alias = ResolveAlias(unitName);
        if (!alias.empty())
            if (Unit* unit = metric->FindUnit(alias))
                return unit;
    }
    // The "/n" is part of the message text.
    Post("UnitConverter: could not find " + metricName + ", " + unitName + "./n");
    return nullptr;
}

Unit* UnitConverter::GetDefaultUnit(const std::string& metricName) const
{
    RequireInitialised("GetDefaultUnit");
    Metric* metric = FindMetric(metricName);
    // An unknown metric falls back to "no units" without a message, because many values have names
    // that are no metric.
    if (!metric)
        metric = FindMetric(Str(QuantityNames::NoUnits));
    return metric ? metric->GetDefaultUnit(systemFilter) : nullptr;
}

Unit* UnitConverter::AddUnit(const std::string& metricName, const std::string& unitName, double factor,
                             int32_t system, int32_t kind)
{
    RequireInitialised("AddUnit");
    Metric* metric = FindMetric(metricName);
    if (!metric) {
        // Tested here as well as in Metric::AddUnit, so that a refused unit does not leave an
        // empty new metric behind.
        if (!Acceptable(factor, kind))
            return nullptr;
        metrics.push_back(std::make_unique<Metric>(metricName));
        metric = metrics.back().get();
    }
    return metric->AddUnit(unitName, factor, system, kind);
}

double UnitConverter::GetFactor(const Unit* left, const Unit* right) const
{
    // Both units must belong to the same metric, and that metric to this converter, which the
    // lookup by name confirms. The initialised test stands before FindMetric because that call
    // would throw; here the answer for bad input is -1.
    if (!left || !right || !left->owner || left->owner != right->owner || !initialised ||
        FindMetric(left->owner->name) != left->owner)
        return -1.0;
    // The result is how many left units make one right unit. Feet against inches gives 1 / 12 =
    // 0.0833, inches against feet 12, and meters against inches 0.3048 / 12 = 0.0254.
    const Unit* base = left->owner->baseUnit;
    if (left == base)
        return right->factor > 0.0 ? 1.0 / right->factor : -1.0;
    if (right == base)
        return left->factor;
    return right->factor > 0.0 ? left->factor / right->factor : -1.0;
}

void UnitConverter::SetFactor(Unit* left, float coefficient, Unit* right)
{
    // Written as a negated comparison so that a NaN coefficient is refused along with 0 and
    // negative ones.
    if (!left || !right || !(coefficient > 0.0f) || left == right || !left->owner ||
        left->owner != right->owner || !initialised || FindMetric(left->owner->name) != left->owner)
        return;
    double c = coefficient;
    const Unit* base = left->owner->baseUnit;
    // The coefficient has the meaning of GetFactor's result, and the base unit's factor is never
    // changed. With feet on the left and 0.5 given, the right unit gets factor 1 / 0.5 = 2; with
    // the base on the right, the left unit takes the coefficient itself.
    if (left == base) {
        if (!right->isBase)
            right->factor = 1.0 / c;
    } else if (right == base) {
        if (!left->isBase)
            left->factor = c;
    } else if (!left->isBase && right->factor * c > 0.0) {
        // Neither unit is the base, so only the left one changes. With 36 and yards at 0.333333 on
        // the right, it becomes 11.999988. The test above keeps out a product of 0, which a
        // formula unit on the right would give.
        left->factor = right->factor * c;
    }
}

void UnitConverter::SetSystem(int32_t system)
{
    // Any other value is ignored and the present filter stays. The filter decides which system
    // GetDefaultUnit serves and is saved with the table.
    if (system == SystemEnglish || system == SystemMetric || system == SystemAll)
        systemFilter = system;
}

void UnitConverter::Clear()
{
    // Destroys all metrics and units, so pointers handed out earlier dangle from here on. Aliases
    // and the system filter survive, and Initialize may be called again.
    metrics.clear();
    noUnitsUnit = nullptr;
    initialised = false;
}

namespace {

// One built-in unit as AddUnit takes it. The names are views, so they must refer to text that
// outlives the tables, as literals do.
struct BuiltInRow {
    std::string_view metric;
    std::string_view unit;
    // How many of this unit make one base unit, such as 12 for inches with feet as the base. The
    // formula kinds do not use it to convert.
    double factor;
    int32_t system;
    int32_t kind;
};

using namespace QuantityNames;

// Rows added before the user's file is read: the first unit of every metric.
const BuiltInRow FirstRows[] = {
    {NoUnits, "", 1, SystemAll, KindLinear},
    {Area, "square feet", 1, SystemEnglish, KindLinear},
    {Current, "amp", 1, SystemEnglish, KindLinear},
    {Default, Default, 1, SystemAll, KindLinear},
    {Density, "pounds/cubic foot", 1, SystemEnglish, KindLinear},
    {Force, "pound (force)", 1, SystemEnglish, KindLinear},
    {Heat, "Btu", 1, SystemEnglish, KindLinear},
    {HeatCapacity, "Btu/degree (Fahrenheit)/pound (mass)", 1, SystemEnglish, KindLinear},
    {HeatOfPhaseChange, "Btu/pound (mass)", 1, SystemEnglish, KindLinear},
    {Length, "feet", 1, SystemEnglish, KindLinear},
    {LinearSpeed, "feet/second", 1, SystemEnglish, KindLinear},
    {Mass, "pound (mass)", 1, SystemEnglish, KindLinear},
    {MassFlow, "pounds/second", 1, SystemEnglish, KindLinear},
    {MolecularWeight, "pound-mole", 1, SystemEnglish, KindLinear},
    {Power, "horsepower", 1, SystemEnglish, KindLinear},
    {Pressure, "psi", 1, SystemEnglish, KindLinear},
    {Rpm, "rpm", 1, SystemAll, KindLinear},
    {Scale, Percent, 100, SystemAll, KindLinear},
    {Temperature, "Fahrenheit", 1, SystemEnglish, KindIdentity},
    {Time, "seconds", 1, SystemAll, KindLinear},
    {Volume, "cubic feet", 1, SystemEnglish, KindLinear},
    {VolumetricFlow, "cubic feet/second", 1, SystemEnglish, KindLinear},
};

// Rows added after the file, so that built-in units keep their built-in factors.
// Every linear factor is the number of the unit in one base unit.
const BuiltInRow LaterRows[] = {
    {Area, "square inches", 144, SystemEnglish, KindLinear},
    {Area, "square yards", 0.11111, SystemEnglish, KindLinear},
    {Area, "square centimeters", 929.0304, SystemMetric, KindLinear},
    {Area, "square meters", 0.09290304, SystemMetric, KindLinear},
    {Density, "kilograms/liter", 0.016, SystemMetric, KindLinear},
    {Density, "kilograms/cubic meter", 16, SystemMetric, KindLinear},
    {Force, "newton", 4.448221, SystemMetric, KindLinear},
    {Heat, "calories", 251.76, SystemMetric, KindLinear},
    {HeatCapacity, "joules/degree (Celsius)/kilogram", 4186.5, SystemMetric, KindLinear},
    {HeatOfPhaseChange, "calories/gram", 0.556, SystemMetric, KindLinear},
    {Length, "inches", 12, SystemEnglish, KindLinear},
    {Length, "yards", 0.333333, SystemEnglish, KindLinear},
    {Length, "fathoms", 0.1666666, SystemEnglish, KindLinear},
    {Length, "meters", 0.3048, SystemMetric, KindLinear},
    {Length, "decimeters", 3.048, SystemMetric, KindLinear},
    {Length, "centimeters", 30.48, SystemMetric, KindLinear},
    {LinearSpeed, "FPS", 1, SystemEnglish, KindLinear},
    {LinearSpeed, "feet/minute", 60, SystemEnglish, KindLinear},
    {LinearSpeed, "FPM", 60, SystemEnglish, KindLinear},
    {Mass, "grams", 453.5924, SystemMetric, KindLinear},
    {Mass, "kilograms", 0.4535924, SystemMetric, KindLinear},
    {MassFlow, "pounds/minute", 60, SystemMetric, KindLinear},
    {MassFlow, "pounds/hour", 3600, SystemMetric, KindLinear},
    {MassFlow, "klbs/hour", 3.6, SystemMetric, KindLinear},
    {MassFlow, "kilograms/second", 0.4535924, SystemMetric, KindLinear},
    {MassFlow, "kilograms/minute", 27.215544, SystemMetric, KindLinear},
    {MassFlow, "kilograms/hour", 1632.93264, SystemMetric, KindLinear},
    {Pressure, "kilopascal", 6.895, SystemMetric, KindLinear},
    {Pressure, "inches H2O", 27.68, SystemEnglish, KindLinear},
    {Pressure, "inches H2O (gauge)", 0, SystemEnglish, KindInchesWaterGauge},
    {Pressure, "atmospheres", 0.06802721088435375, SystemAll, KindLinear},
    {Pressure, "psi (gauge)", 1, SystemEnglish, KindPsiGauge},
    {Pressure, "inches Hg", 2.0408163265306123, SystemEnglish, KindLinear},
    {Pressure, "inches Hg (vacuum)", 0, SystemEnglish, KindInchesHgVacuum},
    {Scale, "normal", 1, SystemAll, KindLinear},
    {Temperature, "Celsius", 0, SystemMetric, KindCelsius},
    {Temperature, "Kelvin", 0, SystemMetric, KindKelvin},
    {Temperature, "Rankine", 0, SystemEnglish, KindRankine},
    {Time, "minutes", 1.0 / 60.0, SystemAll, KindLinear},
    {Time, "hours", 1.0 / 3600.0, SystemAll, KindLinear},
    {Time, "days", 1.0 / 86400.0, SystemAll, KindLinear},
    {Time, "chukkar", 1.0 / 450.0, SystemAll, KindLinear}, // a period of 7.5 minutes
    {Volume, "gallons", 7.4805, SystemEnglish, KindLinear},
    {Volume, "thousand gallons", 0.0074805, SystemEnglish, KindLinear},
    {Volume, "cubic inches", 1728, SystemEnglish, KindLinear},
    {Volume, "cubic yards", 1.0 / 27.0, SystemEnglish, KindLinear},
    {Volume, "cubic cms", 28316.05, SystemMetric, KindLinear},
    {Volume, "liters", 28.31605, SystemMetric, KindLinear},
    {Volume, "cubic meters", 0.028316, SystemMetric, KindLinear},
    {VolumetricFlow, "gallons/second", 7.4805195, SystemEnglish, KindLinear},
    {VolumetricFlow, "GPM", 448.83117, SystemEnglish, KindLinear},
    {VolumetricFlow, "gallons/minute", 448.83117, SystemEnglish, KindLinear},
    {VolumetricFlow, "gallons/hour", 26929.870199999998, SystemEnglish, KindLinear},
    {VolumetricFlow, "kgal/hour", 26.929870199999996, SystemEnglish, KindLinear},
    {VolumetricFlow, "thousand gallons/minute", 0.44883117, SystemEnglish, KindLinear},
    {VolumetricFlow, "kgal/minute", 0.44883117, SystemEnglish, KindLinear},
    {VolumetricFlow, "million gallons/day", 0.6463168847999999, SystemEnglish, KindLinear},
    {VolumetricFlow, "cubic feet/minute", 60, SystemEnglish, KindLinear},
    {VolumetricFlow, "cubic feet/hour", 3600, SystemEnglish, KindLinear},
    {VolumetricFlow, "liters/second", 28.31605, SystemMetric, KindLinear},
    {VolumetricFlow, "liters/minute", 1698.963, SystemMetric, KindLinear},
    {VolumetricFlow, "liters/hour", 101937.78, SystemMetric, KindLinear},
    {VolumetricFlow, "milliliters/minute", 1698963, SystemMetric, KindLinear},
    {VolumetricFlow, "cubic meters/hour", 101.93778, SystemMetric, KindLinear},
};

} // namespace

void UnitConverter::Initialize()
{
    if (initialised)
        throw ExceptionCode(8, -1, "UnitConverter::Initialize(...)");
    // Set before the tables are filled, because AddUnit, FindMetric and Load all throw while it is
    // false.
    initialised = true;
    for (auto& row : FirstRows)
        AddUnit(Str(row.metric), Str(row.unit), row.factor, row.system, row.kind);
    // Cannot fail at this point, since the first row has just added the unit with the empty name.
    noUnitsUnit = FindMetric(Str(NoUnits))->FindUnit("");
    // The result is not needed: without a file the built-in units still make a working converter.
    // Running after FirstRows, the file meets base units that already exist and keep their factor.
    Load();
    // A "meters" that the file set to 0.3 goes back to 0.3048 here, while its default mark and the
    // units known only to the file remain.
    for (auto& row : LaterRows)
        AddUnit(Str(row.metric), Str(row.unit), row.factor, row.system, row.kind);
}

// File: float version, short metric count, metric records (string name and the
// metric record), short unit system (from version 1.1).
bool UnitConverter::Serialize(Archive& archive) const
{
    RequireInitialised("Serialize");
    int16_t count = 0;
    // Counts exactly the metrics that the loop below writes. Both tests for "unique" must stay
    // alike, or the reader would expect a wrong number of records.
    for (auto& metric : metrics)
        count += metric->name != "unique";
    archive.WriteShort(count);
    for (auto& metric : metrics) {
        if (metric->name == "unique")
            continue;
        archive.WriteString(metric->name);
        metric->Serialize(archive);
    }
    archive.WriteShort(static_cast<int16_t>(systemFilter));
    return true;
}

bool UnitConverter::Deserialize(Archive& archive, float version)
{
    RequireInitialised("Deserialize");
    int16_t count = archive.ReadShort();
    for (int16_t i = 0; i < count && archive.Good(); ++i) {
        std::string metricName = archive.ReadStringObject();
        // The file is merged, not substituted: a known metric is updated in place, a new one is
        // appended, and metrics that the file lacks stay as they are.
        Metric* metric = FindMetric(metricName);
        if (!metric) {
            metrics.push_back(std::make_unique<Metric>(metricName));
            metric = metrics.back().get();
        }
        metric->Deserialize(version, archive);
    }
    // Files before 1.1 end with the metrics, so the present filter is kept for them.
    if (static_cast<double>(version) >= 1.1)
        systemFilter = archive.ReadShort();
    return true;
}

std::string UnitConverter::UserFilePath()
{
    return UserConfigFile("unitconverter.dat");
}

bool UnitConverter::Load(const std::string& fileName)
{
    RequireInitialised("Load");
    // An empty file name stands for the user's own file, which is how Initialize calls this.
    std::string name = fileName.empty() ? UserFilePath() : fileName;
    Archive archive;
    if (!archive.Open(name, "r", 0, true, 0)) {
        Post("Problem loading unit converter data file '" + name + "'.");
        archive.Close();
        return false;
    }
    // The version precedes the table and must be read first, because it decides which fields
    // Deserialize expects.
    float version = archive.ReadFloat();
    Deserialize(archive, version);
    archive.Close();
    return true;
}

bool UnitConverter::Save()
{
    RequireInitialised("Save");
    const std::string path = UserConfigFile("unitconverter.dat", true);

    // The archive is written to memory and compressed there, so that the file
    // itself is written in one atomic step.
    std::stringbuf plain;
    {
        // The inner block ends the archive's life before the buffer is read below.
        Archive archive(&plain, true);
        archive.WriteFloat(ProgramDataVersion);
        Serialize(archive);
        if (!archive.Good())
            return false;
    }
    std::stringbuf packed;
    // The marker goes in front of the compressed blocks as a plain byte, so it has to be put
    // before the compressor writes to the same buffer.
    packed.sputc(Archive::Marker);
    {
        BlockCompressor blocks;
        blocks.AttachStream(&packed);
        blocks.SetBlockSize(0);
        std::string bytes = plain.str();
        if (!bytes.empty() && blocks.PutBytes(bytes.data(), static_cast<int32_t>(bytes.size())) < 0)
            return false;
        // Must come before packed is read, so that bytes still held by the compressor reach the
        // buffer.
        blocks.Flush();
    }
    if (!WriteFileAtomically(path, packed.str()))
        return false;
    // Reached only after the file has been written; on each failure above the table still counts
    // as modified.
    modified = false;
    return true;
}

UnitConverter& GetUnitConverter()
{
    // Built on the first call, so it can be used from static initialisers elsewhere. It starts
    // without metrics, and the caller has to run Initialize once.
    static UnitConverter converter;
    return converter;
}

} // namespace tarvik
