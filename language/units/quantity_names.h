#pragma once
// The program-wide names of physical quantities and object parameters. The
// unit converter names its metrics with them, so a value named like a metric
// gets that metric's default unit and every other value the "no units" one.
// string_view constants need no start-up construction and so are usable from
// any static initialiser.
#include <array>
#include <cstddef>
#include <string_view>

namespace tarvik::QuantityNames {

// Every name, in table order; "maximum speed" and "pv" appear twice.
inline constexpr std::size_t Count = 217;
extern const std::array<std::string_view, Count> All;

// The names read by the program.
inline constexpr std::string_view NoUnits = "no units";
inline constexpr std::string_view Area = "area";
inline constexpr std::string_view Current = "current";
inline constexpr std::string_view Default = "default";
inline constexpr std::string_view Density = "density";
inline constexpr std::string_view Force = "force";
inline constexpr std::string_view Heat = "heat";
inline constexpr std::string_view HeatCapacity = "heat capacity";
inline constexpr std::string_view HeatOfPhaseChange = "heat of phase change";
inline constexpr std::string_view Length = "length";
inline constexpr std::string_view LinearSpeed = "linear speed";
inline constexpr std::string_view Mass = "mass";
inline constexpr std::string_view MassFlow = "mass_flow";
inline constexpr std::string_view MolecularWeight = "molecular weight";
inline constexpr std::string_view Power = "power";
inline constexpr std::string_view Pressure = "pressure";
inline constexpr std::string_view Rpm = "rpm";
inline constexpr std::string_view Scale = "scale";
inline constexpr std::string_view Temperature = "temperature";
inline constexpr std::string_view Time = "time";
inline constexpr std::string_view Volume = "volume";
inline constexpr std::string_view VolumetricFlow = "volumetric flow";
inline constexpr std::string_view Percent = "%";
inline constexpr std::string_view Undefined = "undefined";
inline constexpr std::string_view Value = "value";

} // namespace tarvik::QuantityNames
