#pragma once
// A small minimiser of a real function of a few float variables, each held
// between a lower and an upper bound: Powell's direction-set method. Each
// cycle minimises along every direction of the set in turn, then along the
// cycle's whole displacement, which replaces the oldest direction. All storage
// is allocated at construction; a minimisation allocates nothing.
#include <limits>
#include <memory>

namespace tarvik {

using MinimisedFunction = float (*)(const float* point, void* userData);

// The one-dimensional search along a line: within [lo, hi], which holds 0, it
// evaluates 0 and the bracket at `divisions` equal steps, both ends included,
// then narrows to the two steps around the best sample for `depth` rounds in
// all. Samples that the narrower bracket shares with the wider are not
// evaluated again. The result is never worse than the value at 0.
class LineMinimiser {
public:
    // divisions is made even (at least 2), so that a bracket's centre is a sample.
    LineMinimiser(int depth, int divisions);

    template <class Line>
    float Minimise(Line&& line, float lo, float hi, float& bestValue) const;

private:
    int depth;
    int divisions;
    std::unique_ptr<float[]> samples; // divisions + 1 values, reused by every search
    std::unique_ptr<float[]> known;   // the same, for the narrower bracket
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
    const int n = divisions;
    float* value = samples.get();
    float* kept = known.get();
    const auto evaluate = [&](float t) {
        const float v = line(t);
        if (v < bestValue) {
            bestValue = v;
            bestT = t;
        }
        return v;
    };
    float a = lo, b = hi;
    float step = (b - a) / static_cast<float>(n);
    for (int i = 0; i <= n; ++i)
        value[i] = evaluate(i == n ? b : a + step * static_cast<float>(i));
    for (int round = 1; round < depth; ++round) {
        int k = 0;
        for (int i = 1; i <= n; ++i)
            if (value[i] < value[k])
                k = i;
        // The new bracket spans the steps on either side of sample k (one step
        // at an end); the samples it shares keep their values.
        for (int i = 0; i <= n; ++i)
            kept[i] = std::numeric_limits<float>::quiet_NaN();
        float newA = 0.0f, newB = 0.0f;
        if (k == 0) {
            newA = a;
            newB = a + step;
            kept[0] = value[0];
            kept[n] = value[1];
        } else if (k == n) {
            newA = a + step * static_cast<float>(n - 1);
            newB = b;
            kept[0] = value[n - 1];
            kept[n] = value[n];
        } else {
            newA = a + step * static_cast<float>(k - 1);
            newB = k + 1 == n ? b : a + step * static_cast<float>(k + 1);
            kept[0] = value[k - 1];
            kept[n / 2] = value[k];
            kept[n] = value[k + 1];
        }
        a = newA;
        b = newB;
        if (!(b > a))
            break;
        step = (b - a) / static_cast<float>(n);
        for (int i = 0; i <= n; ++i)
            value[i] = kept[i] == kept[i] ? kept[i] : evaluate(a + step * static_cast<float>(i));
    }
    return bestT;
}

} // namespace tarvik
