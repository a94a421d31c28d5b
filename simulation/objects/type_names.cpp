/*
 * Holds two process-wide registries in function-local statics: item type names, and digital state
 * sets. The type names fill themselves on the first look-up, but the state-set look-ups build
 * nothing, so BuildStateSetRegistry or AddStateSet has to run before they can find a set. The
 * registry owns its sets through unique_ptr, and the pointers handed out stay valid as it grows.
 */
#include "simulation/objects/type_names.h"

#include <map>

namespace tarvik {
namespace {

std::map<int32_t, std::string>& TypeNames() {
    static std::map<int32_t, std::string> names;
    return names;
}

std::vector<std::unique_ptr<DigitalStateSet>>& StateSets() {
    static std::vector<std::unique_ptr<DigitalStateSet>> sets;
    return sets;
}

} // namespace

void RegisterSimObjTypeNames() {
    auto& names = TypeNames();
    names[kTypeUndefined] = "undefined";
    names[kTypeSimObjBase] = "SimObjBase";
    names[kTypeSimObj] = "SimObj";
    names[kTypeSimIO] = "simio";
    names[kTypeAnalog] = "analog";
    names[kTypeDigital] = "Digital";
    names[kTypeProcessArea] = "ProcessArea";
    names[kTypeCustom] = "Custom";
    names[kTypeCharacters] = "Characters";
    names[kTypePlug] = "Plug";
    names[kTypePlugReserved] = "PlugReserved";
    names[kTypeUnknownItem] = "UnknownItem";
}

const std::string& SimObjTypeName(int32_t typeId) {
    auto& names = TypeNames();
    if (names.empty())
        RegisterSimObjTypeNames();
    auto it = names.find(typeId);
    return it != names.end() ? it->second : names.begin()->second;
}

int DigitalStateSet::AddState(const std::string& stateName, int16_t value) {
    if (stateName.empty())
        return -1;
    // Entries are tested one at a time, name before value, so the first clash decides the code:
    // with {0, "off"} and {1, "on"} stored, adding "on" with value 0 gives -2, not -1.
    for (const auto& [v, n] : states) {
        if (n == stateName)
            return -1;
        if (v == value)
            return -2;
    }
    // Both bounds start at 0, so a set holding just the value 1 has the range 0 to 1.
    if (value < lowestState)
        lowestState = value;
    if (value > highestState)
        highestState = value;
    states.emplace_back(value, stateName);
    return 1;
}

int AddStateSet(std::unique_ptr<DigitalStateSet> set) {
    if (!set)
        return 0;
    // Only identifiers must be unique; when names repeat, FindStateSetByName returns the set added
    // first.
    if (FindStateSetById(set->identifier))
        return -1;
    StateSets().push_back(std::move(set));
    return 1;
}

DigitalStateSet* FindStateSetByName(const std::string& name) {
    for (auto& set : StateSets())
        if (set->name == name)
            return set.get();
    return nullptr;
}

DigitalStateSet* FindStateSetById(int32_t identifier) {
    for (auto& set : StateSets())
        if (set->identifier == identifier)
            return set.get();
    return nullptr;
}

void BuildStateSetRegistry() {
    // One set added beforehand is enough to keep all the built-in ones out.
    if (!StateSets().empty())
        return;
    struct Entry { int32_t id; const char* name; std::vector<std::pair<int16_t, const char*>> states; };
    const Entry entries[] = {
        {0, "off", {{0, "off"}}},
        {1, "on", {{1, "on"}}},
        {3, "on/off", {{0, "off"}, {1, "on"}}},
        {2, "run_stop", {{1, "running"}, {0, "stopped"}}},
        {4, "open_close", {{1, "open"}, {0, "close"}}},
        {5, "direction", {{0, "to end 1"}, {1, "to end 2"}}},
    };
    for (const auto& e : entries) {
        auto set = std::make_unique<DigitalStateSet>(e.name, e.id);
        for (const auto& [value, name] : e.states)
            set->AddState(name, value);
        AddStateSet(std::move(set));
    }
}

} // namespace tarvik
