// 1,000 walk moves of 100 units across a 2,000 x 2,000-unit floor with 200
// rectangular holes, beside the bound: the same 5-unit points of each move's
// line located by a plain even-odd test over all 201 outlines.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/scene/walk_data.h"
#include "engine/scene/walking_area.h"

namespace {

using namespace tarvik;

constexpr int MoveCount = 1000;
constexpr float MoveLength = 100.0f;

// The same draws on every machine.
class Draws {
public:
    int Next()
    {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7fff);
    }

private:
    uint32_t state = 12345;
};

ExclusionZone Rectangle(float x0, float y0, float x1, float y1)
{
    ExclusionZone zone;
    zone.points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    return zone;
}

struct Plant {
    WalkingAreaReference area{new WalkingArea()};
    std::vector<Vec2> targets;             // each move's wanted end, from where the last one ended
    std::vector<Vec2> starts;              // where each move starts
    std::vector<std::vector<Vec2>> rings;  // the outlines, for the bound
    std::vector<Vec2> points;              // the 5-unit points of every move's line
    double meanWalked = 0.0;               // how far a move got on average: moves stopped at once would flatter the walk

    Plant()
    {
        auto& zones = area->GetWalkData()->GetZones().layers[0].zones;
        zones.push_back(Rectangle(0, 0, 2000, 2000));
        for (int i = 0; i < 20; ++i)
            for (int j = 0; j < 10; ++j) {
                const float x = 60.0f + 100.0f * static_cast<float>(i), y = 80.0f + 200.0f * static_cast<float>(j);
                zones.push_back(Rectangle(x, y, x + 40.0f, y + 40.0f));
            }
        for (const ExclusionZone& zone : zones)
            rings.emplace_back(zone.points.begin(), zone.points.end());
        area->BuildWalkGraph();

        // The moves as the walk makes them, once, so that both sides see the same lines.
        Draws draws;
        Vec2 at{1000.0f, 1010.0f};
        EngineWalkData& graph = *area->GetWalkGraph();
        for (int m = 0; m < MoveCount; ++m) {
            const float angle = static_cast<float>(draws.Next()) * (6.283f / 32768.0f);
            const Vec2 to = at + Vec2{std::cos(angle), std::sin(angle)} * MoveLength;
            starts.push_back(at);
            targets.push_back(to);
            for (float k = 5.0f; k <= MoveLength; k += 5.0f)
                points.push_back(at + (to - at) * (k / MoveLength));
            WalkPosition position;
            bool yawSet = false, changed = false;
            float yaw = 0.0f;
            const Vec2 end = graph.Move(at, to, position, yawSet, yaw, changed).ToVec2XZ();
            meanWalked += static_cast<double>((end - at).Length()) / MoveCount;
            at = end;
        }
    }
};

Plant& ThePlant()
{
    static Plant plant;
    return plant;
}

void BM_WalkMoves(benchmark::State& state)
{
    Plant& plant = ThePlant();
    EngineWalkData& graph = *plant.area->GetWalkGraph();
    for (auto _ : state) {
        graph.EnterAt(0, 0);
        graph.ResetReported();
        Vec2 at = plant.starts.front();
        for (int m = 0; m < MoveCount; ++m) {
            WalkPosition position;
            bool yawSet = false, changed = false;
            float yaw = 0.0f;
            at = graph.Move(at, plant.targets[static_cast<std::size_t>(m)], position, yawSet, yaw, changed)
                     .ToVec2XZ();
        }
        benchmark::DoNotOptimize(at);
    }
    state.SetItemsProcessed(state.iterations() * MoveCount);
    state.counters["mean_walked"] = plant.meanWalked;
}
BENCHMARK(BM_WalkMoves)->Unit(benchmark::kMicrosecond);

// Inside the floor and outside every hole: an odd number of crossings over
// all outlines together.
void BM_EvenOddBound(benchmark::State& state)
{
    Plant& plant = ThePlant();
    for (auto _ : state) {
        int walkable = 0;
        for (const Vec2& p : plant.points) {
            bool inside = false;
            for (const auto& ring : plant.rings) {
                const std::size_t n = ring.size();
                for (std::size_t i = 0; i < n; ++i) {
                    const Vec2& a = ring[i];
                    const Vec2& b = ring[(i + 1) % n];
                    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
                        inside = !inside;
                }
            }
            walkable += inside ? 1 : 0;
        }
        benchmark::DoNotOptimize(walkable);
    }
    state.SetItemsProcessed(state.iterations() * MoveCount);
}
BENCHMARK(BM_EvenOddBound)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
