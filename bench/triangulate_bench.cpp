// The two ear clippers (closed polygons, and vertex records in a plane)
// against GLU's tessellator on three outlines that each stress the search in
// its own way, at 1k, 10k and 100k vertices. Every side is handed the same
// points and builds the same kind of output; the triangle count and the area
// covered are reported beside the times so that a run that cuts corners shows.
//
// The outlines, all counter-clockwise, vertex 0 first:
// - Star: vertex i at angle 2 pi i / n, radius 1 for even i and 0.5 for odd i;
//   vertex 0 is (1, 0).
// - Comb: m = n / 4 teeth of width 1 and height 100 standing on a back 1 high,
//   every valley floor on the line y = 1. Vertices: (0, 0), (2m - 1, 0), then
//   for tooth k = m - 1 down to 0 its top (2k + 1, 100), (2k, 100) and, for
//   k > 0, the floor of the valley to its left, (2k, 1), (2k - 1, 1).
// - Spiral: a band of four turns around the centre line r = 1 + t / (2 pi),
//   t from 0 to 8 pi, half a turn's spacing thick: n / 2 points of the outer
//   side r + 0.25 at t = 8 pi j / (n / 2 - 1) for j = 0 up, then n / 2 of the
//   inner side r - 0.25 for j back down to 0. Vertex 0 is (1.25, 0).
#include "core/math/closed_polygon.h"
#include "core/math/plane_frame.h"

#include "glu_triangles.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <deque>
#include <vector>

namespace tarvik {
namespace {

std::vector<Vec2> Star(int n)
{
    std::vector<Vec2> points;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n;
        const double r = i % 2 ? 0.5 : 1.0;
        points.emplace_back(static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)));
    }
    return points;
}

std::vector<Vec2> Comb(int n)
{
    const int m = n / 4;
    std::vector<Vec2> points{{0.0f, 0.0f}, {static_cast<float>(2 * m - 1), 0.0f}};
    for (int k = m - 1; k >= 0; --k) {
        points.emplace_back(static_cast<float>(2 * k + 1), 100.0f);
        points.emplace_back(static_cast<float>(2 * k), 100.0f);
        if (k > 0) {
            points.emplace_back(static_cast<float>(2 * k), 1.0f);
            points.emplace_back(static_cast<float>(2 * k - 1), 1.0f);
        }
    }
    return points;
}

std::vector<Vec2> Spiral(int n)
{
    const int half = n / 2;
    std::vector<Vec2> points;
    auto at = [&](int j, double offset) {
        const double t = 8.0 * M_PI * j / (half - 1);
        const double r = 1.0 + t / (2.0 * M_PI) + offset;
        points.emplace_back(static_cast<float>(r * std::cos(t)), static_cast<float>(r * std::sin(t)));
    };
    for (int j = 0; j < half; ++j)
        at(j, 0.25);
    for (int j = half - 1; j >= 0; --j)
        at(j, -0.25);
    return points;
}

using Outline = std::vector<Vec2> (*)(int);

void Report(benchmark::State& state, size_t triangles, double area)
{
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["area"] = area;
    state.SetComplexityN(state.range(0));
}

void Closed(benchmark::State& state, Outline outline)
{
    const std::vector<Vec2> points = outline(static_cast<int>(state.range(0)));
    ClosedPolygon polygon;
    polygon.points.assign(points.begin(), points.end());
    size_t count = 0;
    double area = 0.0;
    for (auto _ : state) {
        std::deque<Triangle2> triangles;
        polygon.Triangulate(triangles);
        benchmark::DoNotOptimize(triangles.back());
        state.PauseTiming();
        count = triangles.size();
        area = bench::AreaOf(triangles);
        state.ResumeTiming();
    }
    Report(state, count, area);
}

// Records of two floats, so that the triangulator's frame is the identity
// and it works on the same plane points as the others.
void Records(benchmark::State& state, Outline outline)
{
    const std::vector<Vec2> points = outline(static_cast<int>(state.range(0)));
    const int n = static_cast<int>(points.size());
    std::vector<Vec2> out(3 * static_cast<size_t>(n - 2));
    double area = 0.0;
    for (auto _ : state) {
        EarClipTriangulate(points.data(), sizeof(Vec2), n, out.data());
        benchmark::DoNotOptimize(out.back());
        benchmark::ClobberMemory();
        state.PauseTiming();
        area = 0.0;
        for (size_t t = 0; t + 2 < out.size(); t += 3)
            area += bench::TwiceArea(out[t], out[t + 1], out[t + 2]) / 2.0;
        state.ResumeTiming();
    }
    Report(state, out.size() / 3, area);
}

void Glu(benchmark::State& state, Outline outline)
{
    const std::vector<Vec2> points = outline(static_cast<int>(state.range(0)));
    std::vector<GLdouble> coordinates = bench::GluCoordinates({points.begin(), points.end()});
    GLUtesselator* tess = bench::NewGluTriangleTess();
    size_t count = 0;
    double area = 0.0;
    for (auto _ : state) {
        bench::GluOutput out;
        bench::GluTessellate(tess, coordinates, out);
        benchmark::DoNotOptimize(out.triangles.size());
        state.PauseTiming();
        count = out.triangles.size();
        area = bench::AreaOf(out.triangles);
        state.ResumeTiming();
    }
    gluDeleteTess(tess);
    Report(state, count, area);
}

#define TARVIK_OUTLINE_BENCH(side, outline)                                                              \
    BENCHMARK_CAPTURE(side, outline, outline)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity()

TARVIK_OUTLINE_BENCH(Closed, Star);
TARVIK_OUTLINE_BENCH(Closed, Comb);
TARVIK_OUTLINE_BENCH(Closed, Spiral);
TARVIK_OUTLINE_BENCH(Records, Star);
TARVIK_OUTLINE_BENCH(Records, Comb);
TARVIK_OUTLINE_BENCH(Records, Spiral);
TARVIK_OUTLINE_BENCH(Glu, Star);
TARVIK_OUTLINE_BENCH(Glu, Comb);
TARVIK_OUTLINE_BENCH(Glu, Spiral);

} // namespace
} // namespace tarvik

BENCHMARK_MAIN();
