#pragma once
// The words of simulation items: the type-name registry (type id -> the name
// written into configuration files and messages) and the registry of digital
// state-name sets that a Digital item takes its state names and range from.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tarvik {

// Type ids of the item kinds (one table, so that readers and writers agree).
enum SimObjTypeId : int32_t {
    kTypeUndefined = 0,     // "undefined"
    kTypeSimObjBase = 1,    // "SimObjBase"
    kTypeSimObj = 2,        // "SimObj"
    kTypeSimIO = 4,         // "simio"
    kTypeAnalog = 6,        // "analog"
    kTypeDigital = 7,       // "Digital"
    kTypeProcessArea = 9,   // "ProcessArea"
    kTypeCustom = 13,       // "Custom"
    kTypeCharacters = 15,   // "Characters"
    kTypePlug = 52,         // "Plug"
    kTypePlugReserved = 53, // "PlugReserved"
    kTypeUnknownItem = 54,  // "UnknownItem"
};

// Fills the type-name registry with its twelve pairs (repeating it changes nothing).
void RegisterSimObjTypeNames();
// The name of `typeId`; an id not in the registry gives the name of the smallest id.
const std::string& SimObjTypeName(int32_t typeId);

// One set of digital state names.
class DigitalStateSet {
public:
    DigitalStateSet(std::string name, int32_t identifier) : name(std::move(name)), identifier(identifier) {}

    // -1 for an empty or repeated name, -2 for a repeated value, else 1.
    int AddState(const std::string& stateName, int16_t value);
    bool IsInRange(int value) const { return lowestState <= value && value <= highestState; }

    std::string name;
    std::vector<std::pair<int16_t, std::string>> states;
    int16_t lowestState = 0; // the range always holds 0
    int16_t highestState = 0;
    int32_t identifier = 0;
};

// -1 when a set with the same identifier exists (the new set is dropped), 0 for
// null, else 1.
int AddStateSet(std::unique_ptr<DigitalStateSet> set);
DigitalStateSet* FindStateSetByName(const std::string& name);
DigitalStateSet* FindStateSetById(int32_t identifier);
// Makes the six built-in sets; nothing when the registry already holds sets.
void BuildStateSetRegistry();

} // namespace tarvik
