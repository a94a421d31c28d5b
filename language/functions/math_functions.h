#pragma once
// The mathematical built-ins: the usual functions of one and two numbers, a
// random number between two limits and the two infinities.
#include "language/functions/function_library.h"

namespace tarvik {

void AddMathBuiltIns(std::vector<BuiltInEntry>& entries);

// The random numbers of _random: a fixed linear congruential generator, so
// that a seeded run draws the same numbers on every machine.
void SeedRandomNumbers(uint32_t seed);
// Uniform between the limits.
float DrawRandomNumber(float lowLimit, float highLimit);

} // namespace tarvik
