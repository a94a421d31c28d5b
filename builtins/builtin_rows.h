#pragma once
// Families of built-ins whose members do the same work and differ only in
// their texts and one setting. A member is a thin final class under its own
// name that holds its row (`static constexpr BuiltInRow kRow`) and says in a
// static `Apply` what a call does to its target; its family's template, built
// on `RowBuiltIn`, declares the parameters and does the shared work.
#include <cstdint>

#include "builtins/builtin_support.h"

namespace tarvik {

struct BuiltInRow {
    const char* prototype;
    const char* help;
    // The message of a first argument of the wrong kind, where the family has one.
    const char* error = nullptr;
    // The name of the one number parameter after the first, or null for none.
    const char* number = nullptr;
    // The number's value before a call has set it.
    float initial = 0.0f;
    // What sets the member apart within its family.
    int32_t setting = 0;
};

// The texts of a built-in from its row; every call site's instance is made
// with its context, as for every simulation built-in.
template <class Self, class Base>
class RowBuiltIn : public SimulationBuiltIn<Self, Base> {
public:
    RowBuiltIn() : SimulationBuiltIn<Self, Base>(Self::kRow.prototype, Self::kRow.help) {}
};

} // namespace tarvik
