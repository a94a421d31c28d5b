#pragma once
// The steam-table built-ins: properties of saturated water and steam in
// English units (psia, degrees Fahrenheit, cubic feet per pound, Btu per
// pound) from a temperature or a pressure and a steam quality.
#include "language/functions/function_library.h"

namespace tarvik {

struct SteamState {
    float pressure = 0.0f;
    float temperature = 0.0f;
    float volume = 0.0f;
    float enthalpy = 0.0f;
};

enum class SteamGiven { Pressure, Temperature };

// The saturation state from the given input (the other one is computed and
// both are clamped to the table's range), then the mixture's specific volume
// and enthalpy at that quality. The quality is used as given, unclamped.
SteamState SteamProperties(SteamGiven given, float pressure, float quality, float temperature);

void AddSteamBuiltIns(std::vector<BuiltInEntry>& entries);

} // namespace tarvik
