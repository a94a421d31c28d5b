#pragma once
// The mathematical built-ins: the usual functions of one and two numbers, a
// random number between two limits and the two infinities.
#include "language/functions/function_library.h"

namespace tarvik {

void AddMathBuiltIns(std::vector<BuiltInEntry>& entries);

// Where _random draws its numbers: the simulation executive's random source,
// which the run-time installs. A _random keeps the source installed when it
// was made; without one it draws from a fixed generator of its own.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Uniform between the limits.
    virtual float Random(float lowLimit, float highLimit) = 0;
};
RandomSource* GetRandomSource();
// Installs `source` (not owned; null for none) and returns the previous one.
RandomSource* SetRandomSource(RandomSource* source);

} // namespace tarvik
