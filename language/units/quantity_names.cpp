/*
 * Holds the single definition of the name table that the header declares extern, so every user of
 * the header shares one array. The include matters: a const at namespace scope has internal
 * linkage by default, and the header's extern declaration is what lets other files link to this
 * one. The named constants in the header repeat some of these strings as separate literals with
 * nothing tying them to the table at compile time, so a respelled name has to be changed in both
 * places.
 */
#include "language/units/quantity_names.h"

namespace tarvik::QuantityNames {

// Count fixes the size: one name too many does not compile, but one too few compiles and leaves an
// empty string_view at the end, so Count must change with the list. The spelling is data. The unit
// converter compares metric names exactly, so the underscore in "mass_flow" and the blank in
// "volumetric flow" both matter. Because two names are repeated, a search by text stops at the
// first of them and a position cannot be recovered from a name. The entries view string literals,
// which live as long as the program.
const std::array<std::string_view, Count> All = {
    "A", "accept flow", "accept flow fraction", "accept pressure", "accept pressure ratio", "amps", "analog",
    "area", "B", "normal flow backpressure", "backflow backpressure", "base", "btus", "C", "capacity",
    "capacity coeff.", "clean pressure", "cold side level", "cold side pressure", "cold side temperature",
    "cold side volume", "chemical state", "conductivity", "control logic", "consistency", "contents_volume",
    "controller output", "current", "current process value", "current step", "current value", "D",
    "debug flag", "default", "delta temperature", "density", "diameter", "direction", "dirty pressure",
    "draw pressure", "E", "efficiency", "elevation", "empty volume", "enclosed", "enclosure", "F", "flow",
    "flow_in", "flow_out", "force", "friction", "normal flow friction", "backflow friction", "G", "gain",
    "gas density", "gas_mass", "gas_pressure", "gas volume", "gas thermal density", "gpm", "H", "heat",
    "heat capacity", "heat of phase change", "heat flow coeff.", "height", "high alarm location",
    "high_level", "high_level_alarm", "high process value", "high output position", "horsepower",
    "horsepower coeff.", "hot side level", "hot side pressure", "hot side temperature", "hot side volume",
    "I", "inlet", "inlet pressure", "input position 2", "input position 3", "input position 4", "inertia",
    "J", "K", "L", "last value", "length", "level", "linear speed", "liquid density", "liquid to gas energy",
    "liquid thermal density", "liquid_mass", "liquid_volume", "load", "load 2", "local time", "long axis",
    "low alarm location", "low level alarm", "low process value", "M", "main tank level", "main volume",
    "mass", "mass_flow", "maximum drain flow", "maximum flow", "maximum speed", "max. pressure differential",
    "max rotational speed", "max. segments", "maximum water flow", "maximum weir height", "maximum output",
    "maximum pressure", "maximum pv", "maximum speed", "maximum speed (rotating)", "maximum value",
    "minimum speed control", "minimum output", "minimum pv", "minimum value", "minimum volumetric flow",
    "minimum volume", "mode", "molecular weight", "no units", "old error", "old error #2",
    "old time to plug", "pv", "output consistency", "output volume", "overflow volume",
    "overflow tank level", "packing factor", "particle mean", "particle spread", "%", "% solids", "pH",
    "pluggage", "position", "position control", "power", "percentage to prefered", "pressure",
    "Pressure coeff.", "Pressure loss", "normal flow pressure loss", "backflow pressure loss",
    "previous load", "previous speed", "pv", "pulse logic", "R", "radius", "ramp", "rate", "reject flow",
    "reject pressure", "reject pressure ratio", "angle of repose", "reset", "reverse action", "rpm", "scale",
    "section 1 capacity", "section 2 capacity", "section 3 capacity", "section 4 capacity",
    "shower pressure", "side 1 max flow", "side 2 max flow", "solids level", "solid density",
    "solid thermal density", "solid to liquid energy", "solid_mass", "solid_volume", "sp", "speed",
    "speed 2", "speed control", "speed control 2", "temperature", "temperature 2",
    "temperature measurement location", "thermal mass", "time", "maximum time to open", "time to plug",
    "torque", "total mass", "total volume", "transfer volume", "true speed", "true speed 2", "turbidity",
    "value", "valve coefficient", "volume", "volumetric flow", "voltage", "undefined", "weight",
    "weir height", "weight % (of contents)", "width", "worst case", "work load",
};

} // namespace tarvik::QuantityNames
