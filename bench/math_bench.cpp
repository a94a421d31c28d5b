// Matrix products, point transforms and polygon triangulation, with Eigen's
// fixed-size 4 x 4 float product and point transform, and GLU's tessellator
// on the same outlines, measured alongside.
#include "core/math/closed_polygon.h"
#include "core/math/matrix.h"

#include "glu_triangles.h"

#include <Eigen/Dense>
#include <benchmark/benchmark.h>

#include <cmath>
#include <deque>
#include <random>
#include <vector>

namespace tarvik {
namespace {

constexpr int MatrixCount = 1024;
constexpr int PointCount = 1000000;

std::vector<Matrix4> RandomMatrices(unsigned seed)
{
    // A fixed seed repeats the same matrices, so both product benchmarks multiply equal inputs:
    // seed 1 for the left factors, seed 2 for the right.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> angle(-3.0f, 3.0f), coord(-10.0f, 10.0f);
    std::vector<Matrix4> matrices;
    for (int i = 0; i < MatrixCount; ++i)
        matrices.push_back(Matrix4().SetRotationX(angle(random)) * Matrix4().SetRotationY(angle(random)) *
                           Matrix4().SetTranslation(coord(random), coord(random), coord(random)));
    return matrices;
}

Eigen::Matrix4f ToEigen(const Matrix4& m)
{
    // Eigen multiplies column vectors: the transpose of our row-vector matrix.
    Eigen::Matrix4f e;
    // Element [3][0] lands at (0, 3), for example. Transposing also reverses products, which is
    // why the peer multiplies b by a.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            e(c, r) = m.m[r][c];
    return e;
}

std::vector<Vec3> RandomPoints()
{
    // The fixed seed gives both transform benchmarks the same million points.
    std::mt19937 random(1);
    std::uniform_real_distribution<float> coord(-100.0f, 100.0f);
    std::vector<Vec3> points(PointCount);
    for (Vec3& p : points)
        p = {coord(random), coord(random), coord(random)};
    return points;
}

void Matrix4Product(benchmark::State& state)
{
    const std::vector<Matrix4> a = RandomMatrices(1), b = RandomMatrices(2);
    std::vector<Matrix4> out(MatrixCount);
    for (auto _ : state) {
        for (int i = 0; i < MatrixCount; ++i)
            out[i] = a[i] * b[i];
        // Together these two calls make the compiler treat the results as read, so it cannot drop
        // the products or the stores.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * MatrixCount);
}
BENCHMARK(Matrix4Product);

void EigenMatrix4fProduct(benchmark::State& state)
{
    // Eigen's fixed-size 4 x 4 float matrix needs stricter alignment than the plain allocator
    // promises before C++17, hence its own allocator.
    std::vector<Eigen::Matrix4f, Eigen::aligned_allocator<Eigen::Matrix4f>> a, b, out(MatrixCount);
    for (const Matrix4& m : RandomMatrices(1))
        a.push_back(ToEigen(m));
    for (const Matrix4& m : RandomMatrices(2))
        b.push_back(ToEigen(m));
    for (auto _ : state) {
        // noalias() writes each product straight into out[i] without a temporary, which is correct
        // because out shares no storage with a or b.
        for (int i = 0; i < MatrixCount; ++i)
            out[i].noalias() = b[i] * a[i]; // the same product in column form
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * MatrixCount);
}
BENCHMARK(EigenMatrix4fProduct);

void TransformPoints(benchmark::State& state)
{
    const std::vector<Vec3> points = RandomPoints();
    std::vector<Vec3> out(PointCount);
    // The perspective factor makes w differ from point to point, so the division by w cannot
    // shrink to a constant.
    const Matrix4 m = Matrix4().PerspectiveFovLH(1.0f, 1.3f, 0.5f, 500.0f) * Matrix4().SetRotationY(0.4f);
    for (auto _ : state) {
        for (int i = 0; i < PointCount; ++i)
            out[i] = TransformCoord(points[i], m);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * PointCount);
}
BENCHMARK(TransformPoints)->Unit(benchmark::kMillisecond);

void EigenTransformPoints(benchmark::State& state)
{
    const std::vector<Vec3> source = RandomPoints();
    // Three floats need no special alignment in Eigen, so a plain vector will do here.
    std::vector<Eigen::Vector3f> points, out(PointCount);
    for (const Vec3& p : source)
        points.emplace_back(p.x, p.y, p.z);
    const Eigen::Matrix4f m =
        ToEigen(Matrix4().PerspectiveFovLH(1.0f, 1.3f, 0.5f, 500.0f) * Matrix4().SetRotationY(0.4f));
    // homogeneous() appends w = 1 and hnormalized() divides by the resulting w, bringing each
    // point back to three coordinates.
    for (auto _ : state) {
        for (int i = 0; i < PointCount; ++i)
            out[i] = (m * points[i].homogeneous()).hnormalized();
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * PointCount);
}
BENCHMARK(EigenTransformPoints)->Unit(benchmark::kMillisecond);

// A simple polygon: star-shaped about the origin, with a random radius at every vertex.
ClosedPolygon Star(int n)
{
    // Seeding with the vertex count gives both triangulation benchmarks the same outline for the
    // same n.
    std::mt19937 random(static_cast<unsigned>(n));
    std::uniform_real_distribution<float> radius(50.0f, 100.0f);
    ClosedPolygon star;
    for (int i = 0; i < n; ++i) {
        // The angle rises by an equal step, about 0.063 radians for n = 100, and the radius stays
        // positive, so no edges cross. The first point is not repeated at the end; n must be at
        // least 3.
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        const float r = radius(random);
        star.points.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return star;
}

void Triangulate(benchmark::State& state)
{
    const ClosedPolygon star = Star(static_cast<int>(state.range(0)));
    // Kept outside the loop so that the last iteration's figures can be reported as counters.
    size_t count = 0;
    double area = 0.0;
    for (auto _ : state) {
        std::deque<Triangle2> triangles;
        star.Triangulate(triangles);
        benchmark::DoNotOptimize(triangles.size());
        // Summing the area is a check on the result, not part of the work, so the clock stops for
        // it. The triangles are freed after timing resumes, in both benchmarks.
        state.PauseTiming();
        count = triangles.size();
        area = bench::AreaOf(triangles);
        state.ResumeTiming();
    }
    // A simple outline of n corners splits into n - 2 triangles when no points are added, so 100
    // corners give 98. Equal areas show that both sides covered the same shape.
    state.counters["triangles"] = static_cast<double>(count);
    state.counters["area"] = area;
    state.SetComplexityN(state.range(0));
}
// Runs n = 100, 1000 and 10000; Complexity fits a growth curve through the times, using the n
// passed to SetComplexityN.
BENCHMARK(Triangulate)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond)->Complexity();

// The peer: GLU's tessellator on the same outline, emitting separate
// triangles only, as ours does.
void GluTriangulate(benchmark::State& state)
{
    const ClosedPolygon star = Star(static_cast<int>(state.range(0)));
    // Converted once before the loop, so the peer is not charged for changing floats to doubles.
    std::vector<GLdouble> coordinates = bench::GluCoordinates(star.points);
    // One tessellator serves all iterations and is deleted after the loop, so its creation is not
    // timed.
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
    state.counters["triangles"] = static_cast<double>(count);
    state.counters["area"] = area;
    state.SetComplexityN(state.range(0));
}
BENCHMARK(GluTriangulate)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
} // namespace tarvik

BENCHMARK_MAIN();
