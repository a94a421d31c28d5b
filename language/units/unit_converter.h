#pragma once
// The measurement system: metrics (measured quantities) with their units, one
// base unit each and a default unit per unit system. Numeric values hold a
// pointer to their display unit; units and metrics are never removed one by
// one, so those pointers stay valid until Clear at program exit.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tarvik {

class Archive;
class Metric;

// Which unit system a unit belongs to, and the filter the dialogs choose.
enum UnitSystem : int32_t {
    SystemEnglish = 1,
    SystemMetric = 2,
    SystemAll = 4, // as a filter it matches every unit; as a unit's own system only this filter
};

// How a unit converts from and to its metric's base unit.
enum ConversionKind : int32_t {
    KindLinearOld = 0,          // linear, as written by old files
    KindLinear = 1,             // unit = base x factor
    KindIdentity = 2,           // unit = base
    KindCelsius = 3,            // from Fahrenheit
    KindKelvin = 4,             // from Fahrenheit
    KindRankine = 5,            // from Fahrenheit
    KindZero = 6,               // always 0
    KindPsiGauge = 7,           // from psi absolute
    KindInchesHgVacuum = 8,     // from psi absolute
    KindInchesWaterGauge = 9,   // from psi absolute
};

class Unit {
public:
    Unit(std::string name, double factor, int32_t system, int32_t kind, Metric* owner)
        : name(std::move(name)), system(system), factor(factor), kind(kind), owner(owner) {}

    double FromBase(double value) const; // base value -> value in this unit
    double ToBase(double value) const;   // value in this unit -> base value
    // Overwrites factor, system and kind; name, base flag and default mark stay.
    void Set(double newFactor, int32_t newSystem, int32_t newKind);

    bool Serialize(Archive& archive) const; // factor, system, kind, default mark (not the name)
    bool Deserialize(float version, Archive& archive);

    const std::string& GetName() const { return name; }
    const Metric* GetMetric() const { return owner; }
    bool IsLinear() const { return kind == KindLinear || kind == KindLinearOld; }

    std::string name;
    bool isBase = false;
    int32_t system;
    double factor;            // number of this unit in one base unit (linear kinds)
    int32_t kind;
    int32_t defaultFor = -1;  // the UnitSystem this unit is the default of, or -1
    Metric* owner;            // not owned
};

class Metric {
public:
    explicit Metric(std::string name) : name(std::move(name)) {}

    Unit* FindUnit(const std::string& unitName) const;
    // Adds or updates a unit; null when refused (a linear unit needs a factor above 0).
    Unit* AddUnit(const std::string& unitName, double factor, int32_t system, int32_t kind);
    Unit* GetDefaultUnit(int32_t system);
    void SetDefaultUnit(int32_t system, Unit* unit);
    // Iteration over the units that match a filter: start at FirstUnitOfSystem,
    // continue with NextUnitOfSystem; -1 ends.
    int FirstUnitOfSystem(int32_t filter) const { return NextUnitOfSystem(-1, filter); }
    int NextUnitOfSystem(int position, int32_t filter) const;
    Unit* UnitAt(int position) const { return units[static_cast<std::size_t>(position)].get(); }

    bool Serialize(Archive& archive) const; // unit count, units, base flag and name (not the metric name)
    bool Deserialize(float version, Archive& archive);

    const std::string& GetName() const { return name; }
    const std::vector<std::unique_ptr<Unit>>& Units() const { return units; }
    Unit* GetBaseUnit() const { return baseUnit; }

    std::vector<std::unique_ptr<Unit>> units;
    Unit* baseUnit = nullptr; // one of units, or null
    std::string name;
};

class UnitConverter {
public:
    UnitConverter();

    // Every operation but Initialize throws ExceptionCode code 8 while the
    // converter is not initialised; Initialize throws when it already is.
    Metric* FindMetric(const std::string& metricName) const;
    Unit* FindUnit(const std::string& metricName, const std::string& unitName) const;
    Unit* GetDefaultUnit(const std::string& metricName) const;
    Unit* AddUnit(const std::string& metricName, const std::string& unitName, double factor, int32_t system,
                  int32_t kind);
    double GetFactor(const Unit* left, const Unit* right) const; // left = right x result, or -1
    void SetFactor(Unit* left, float coefficient, Unit* right);
    void SetSystem(int32_t system);
    void AddAlias(const std::string& key, const std::string& target);
    std::string ResolveAlias(const std::string& name) const;
    void Clear();

    // Builds the built-in measurement system around a load of the user's file.
    void Initialize();
    // An empty name reads the user's "unitconverter.dat".
    bool Load(const std::string& fileName = {});
    // Writes the user's "unitconverter.dat" atomically; false when it could not be written.
    bool Save();
    bool Serialize(Archive& archive) const;
    bool Deserialize(Archive& archive, float version);

    // The user's measurement-system file: $XDG_CONFIG_HOME/tarvik/unitconverter.dat
    // (~/.config/tarvik/ when the variable is unset or empty).
    static std::string UserFilePath();

    bool IsInitialized() const { return initialised; }
    bool IsModified() const { return modified; }
    void SetModified(bool value) { modified = value; }
    int32_t GetSystem() const { return systemFilter; }
    Unit* GetNoUnitsUnit() const { return noUnitsUnit; }
    const std::vector<std::unique_ptr<Metric>>& Metrics() const { return metrics; }

    // Where the converter's messages go (the program points it at the message
    // log; by default they go to standard error).
    void SetMessagePoster(std::function<void(const std::string&)> poster) { post = std::move(poster); }

private:
    void RequireInitialised(const char* operation) const;
    void Post(const std::string& text) const;

    std::vector<std::pair<std::string, std::string>> aliases;
    std::vector<std::unique_ptr<Metric>> metrics;
    bool initialised = false;
    bool modified = false;
    int32_t systemFilter = SystemAll;
    Unit* noUnitsUnit = nullptr;
    std::function<void(const std::string&)> post;
};

// The one program-wide converter.
UnitConverter& GetUnitConverter();


} // namespace tarvik
