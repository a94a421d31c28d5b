#pragma once
// A small minimiser of a real function of a few float variables, each held
// between a lower and an upper bound: Powell's direction-set method. Each
// cycle minimises along every direction of the set in turn, then along the
// cycle's whole displacement, which replaces the oldest direction. All storage
// is allocated at construction; a minimisation allocates nothing.
#include <memory>

namespace tarvik {

using MinimisedFunction = float (*)(const float* point, void* userData);

// The one-dimensional search along a line: within [lo, hi], which holds 0, it
// evaluates both ends and 0, then narrows around the best point found for
// `depth` rounds, sampling the bracket at `divisions` equal steps each round.
// The result is never worse than the value at 0.
class LineMinimiser {
public:
    LineMinimiser(int depth, int divisions);

    template <class Line>
    float Minimise(Line&& line, float lo, float hi, float& bestValue) const;

private:
    int depth;
    int divisions;
};

class DirectionSetMinimiser {
public:
    DirectionSetMinimiser(int count, MinimisedFunction function, int lineDepth, int lineDivisions, int maxCycles,
                          void* userData);
    DirectionSetMinimiser(const DirectionSetMinimiser&) = delete;
    DirectionSetMinimiser& operator=(const DirectionSetMinimiser&) = delete;

    // Minimises from start within [lower, upper] per variable; every array
    // holds count values. start must lie within the bounds.
    void Minimise(const float* lower, const float* upper, const float* start, float* outPoint, float& outValue);

private:
    float LineValue(const float* direction, float t);
    void StepBounds(const float* direction, const float* lower, const float* upper, float& lo, float& hi) const;
    float SearchAlong(const float* direction, const float* lower, const float* upper);

    int count;
    MinimisedFunction function;
    int maxCycles;
    void* userData;
    LineMinimiser lineSearch;
    std::unique_ptr<float[]> storage;   // the direction rows, then previous, point and trial
    std::unique_ptr<float*[]> directions; // count + 1 rows; the last is the cycle's new direction
    float* previous;
    float* point;
    float* trial;
    float value = 0.0f;
};

template <class Line>
float LineMinimiser::Minimise(Line&& line, float lo, float hi, float& bestValue) const
{
    float bestT = 0.0f;
    bestValue = line(0.0f);
    if (!(lo < hi))
        return bestT;
    const auto consider = [&](float t) {
        const float v = line(t);
        if (v < bestValue) {
            bestValue = v;
            bestT = t;
        }
    };
    consider(lo);
    consider(hi);
    // Each round samples the bracket and keeps the two steps around its best
    // sample, so the bracket shrinks by divisions / 2 a round.
    float a = lo, b = hi;
    for (int round = 0; round < depth && b > a; ++round) {
        const float step = (b - a) / static_cast<float>(divisions);
        int bestIndex = 0;
        float bestSample = 0.0f;
        for (int i = 0; i <= divisions; ++i) {
            const float t = i == divisions ? b : a + step * static_cast<float>(i);
            const float v = line(t);
            if (i == 0 || v < bestSample) {
                bestSample = v;
                bestIndex = i;
            }
            if (v < bestValue) {
                bestValue = v;
                bestT = t;
            }
        }
        const float centre = bestIndex == divisions ? b : a + step * static_cast<float>(bestIndex);
        a = bestIndex == 0 ? a : centre - step;
        b = bestIndex == divisions ? b : centre + step;
    }
    return bestT;
}

} // namespace tarvik
