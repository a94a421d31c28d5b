/*
 * Minimises a function of several bounded floats by moving one current point along a set of
 * directions. Minimise sets up the point, its value and the unit directions, and then SearchAlong
 * handles one direction at a time: StepBounds turns the bounds into a range of steps, and the line
 * search picks a step by evaluating candidates through LineValue. The point, its value and the
 * scratch arrays are members shared by these calls, so the minimised function must not start
 * another minimisation on the same object.
 */
#include "engine/scene/direction_set_minimiser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace tarvik {

// The arrays are sized from the adjusted member, not the parameter: 5 divisions become 6 and need
// 7 samples.
LineMinimiser::LineMinimiser(int depth, int divisions)
    : depth(std::max(depth, 1)), divisions(std::max(divisions + divisions % 2, 2)),
      samples(std::make_unique<float[]>(this->divisions + 1)), known(std::make_unique<float[]>(this->divisions + 1))
{
}

DirectionSetMinimiser::DirectionSetMinimiser(int count, MinimisedFunction function, int lineDepth, int lineDivisions,
                                             int maxCycles, void* userData)
    : count(count), function(function), maxCycles(maxCycles), userData(userData),
      lineSearch(lineDepth, lineDivisions),
      storage(std::make_unique<float[]>(static_cast<size_t>(count) * (count + 1) + 3 * static_cast<size_t>(count))),
      directions(std::make_unique<float*[]>(count + 1))
{
    // One block holds everything. With count 3 the four rows take floats 0 to 11, previous starts
    // at 12, point at 15 and trial at 18.
    for (int row = 0; row <= count; ++row)
        directions[row] = storage.get() + static_cast<size_t>(row) * count;
    previous = storage.get() + static_cast<size_t>(count) * (count + 1);
    point = previous + count;
    trial = point + count;
}

float DirectionSetMinimiser::LineValue(const float* direction, float t)
{
    for (int i = 0; i < count; ++i)
        trial[i] = point[i] + t * direction[i];
    return function(trial, userData);
}

void DirectionSetMinimiser::StepBounds(const float* d, const float* lower, const float* upper, float& lo,
                                       float& hi) const
{
    lo = -std::numeric_limits<float>::max();
    hi = std::numeric_limits<float>::max();
    for (int i = 0; i < count; ++i) {
        if (d[i] > 0.0f) {
            lo = std::max(lo, (lower[i] - point[i]) / d[i]);
            hi = std::min(hi, (upper[i] - point[i]) / d[i]);
        } else if (d[i] < 0.0f) {
            // A negative component swaps the bounds: with d = -2, the point at 1 and bounds 0 to
            // 4, hi becomes 0.5 and lo becomes -1.5. A zero component limits nothing.
            hi = std::min(hi, (lower[i] - point[i]) / d[i]);
            lo = std::max(lo, (upper[i] - point[i]) / d[i]);
        }
    }
    // Rounding could leave 0 just outside the range, but the line search needs it inside.
    lo = std::min(lo, 0.0f);
    hi = std::max(hi, 0.0f);
}

float DirectionSetMinimiser::SearchAlong(const float* direction, const float* lower, const float* upper)
{
    float lo = 0.0f, hi = 0.0f;
    StepBounds(direction, lower, upper, lo, hi);
    float found = value;
    const float t = lineSearch.Minimise([&](float s) { return LineValue(direction, s); }, lo, hi, found);
    value = found;
    for (int i = 0; i < count; ++i)
        point[i] += t * direction[i];
    // Rounding must not carry the point past a bound.
    bool clamped = false;
    for (int i = 0; i < count; ++i) {
        const float inside = std::clamp(point[i], lower[i], upper[i]);
        clamped = clamped || inside != point[i];
        point[i] = inside;
    }
    // The value found belongs to the unclamped point, so it is computed again to keep value and
    // point in step.
    if (clamped)
        value = function(point, userData);
    return t;
}

void DirectionSetMinimiser::Minimise(const float* lower, const float* upper, const float* start, float* outPoint,
                                     float& outValue)
{
    const size_t bytes = static_cast<size_t>(count) * sizeof(float);
    std::memcpy(point, start, bytes);
    std::memcpy(previous, start, bytes);
    value = function(point, userData);
    for (int row = 0; row <= count; ++row)
        for (int i = 0; i < count; ++i)
            directions[row][i] = row == i ? 1.0f : 0.0f;
    for (int cycle = 0; cycle < maxCycles; ++cycle) {
        for (int row = 0; row < count; ++row)
            SearchAlong(directions[row], lower, upper);
        float* newDirection = directions[count];
        float length = 0.0f;
        for (int i = 0; i < count; ++i) {
            newDirection[i] = point[i] - previous[i];
            length += newDirection[i] * newDirection[i];
        }
        length = std::sqrt(length);
        // A cycle that hardly moved the point ends the search, which also keeps the division below
        // away from a zero length.
        if (length < 1e-6f)
            break;
        for (int i = 0; i < count; ++i)
            newDirection[i] /= length;
        SearchAlong(newDirection, lower, upper);
        // The oldest direction goes; its storage holds the next cycle's new one.
        float* oldest = directions[0];
        // Only row pointers move: with count 3, rows A B C N become B C N A.
        for (int row = 0; row < count - 1; ++row)
            directions[row] = directions[row + 1];
        directions[count - 1] = newDirection;
        directions[count] = oldest;
        // Copied after the extra search, so the next displacement covers the next cycle's moves
        // alone.
        std::memcpy(previous, point, bytes);
    }
    std::memcpy(outPoint, point, bytes);
    outValue = value;
}

} // namespace tarvik
