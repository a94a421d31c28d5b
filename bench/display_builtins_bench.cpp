// The 2D display built-ins as a procedure calls them, against plain loops
// doing the same work on the same data: _Draw2DRotate of a 1,000-point
// polygon against the rotation of a std::vector of points, and
// _SetValueForegroundColor over an object with 200 elements against setting
// the three integers of the same elements.
#include "builtins/simulation_builtins.h"
#include "language/functions/function_library.h"
#include "language/procedures/procedure.h"
#include "language/units/unit_converter.h"
#include "simulation/objects/simobj.h"
#include "simulation/objects/type_names.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/message_log.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tarvik {
namespace {

constexpr int kPoints = 1000;
constexpr int kElements = 200;

struct Plant {
    SimObj* item = nullptr;
    NODrawingData* first = nullptr;
    ProcedureForSimObj* handler = nullptr;
    int32_t shape = 0;
};

// One object whose elements all show `x` with value colours; the first
// element holds the polygon and a click handler with the call under test.
Plant Build(const std::string& call)
{
    static bool once = false;
    if (!once) {
        once = true;
        const auto folder = std::filesystem::temp_directory_path() / "tarvik-display-bench";
        std::filesystem::create_directories(folder);
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        if (!GetUnitConverter().IsInitialized())
            GetUnitConverter().Initialize();
        InstallSimulationBuiltIns();
        GetFunctionLibrary().CreateBuiltIns();
        ConnectProcedureMessages();
    }
    SimulationExecutive& executive = GetSimulationExecutive();
    executive.Clear();
    executive.system.BuildTypeLibrary();
    Plant plant;
    plant.item = static_cast<SimObj*>(executive.system.Add(kTypeSimObj, true));
    plant.item->SetName("Probe");
    NumObj* x = plant.item->dynamicVariables.AddLocalFloat("x");
    for (int i = 0; i < kElements; ++i) {
        NODrawingData* e = plant.item->drawing.AddElement();
        e->BindVariable(x, 0, 0);
        e->format.options |= 0x40000;
    }
    plant.first = plant.item->drawing.elements.front().get();
    std::vector<float> xs, ys;
    for (int i = 0; i < kPoints; ++i) {
        xs.push_back(100.0f + 50.0f * std::cos(i * 0.00628f));
        ys.push_back(100.0f + 50.0f * std::sin(i * 0.00628f));
    }
    const int32_t outline[3] = {0, 0, 0};
    plant.shape = plant.first->AddPolygon(outline, 1, xs, ys);
    std::string text = call;
    const size_t at = text.find("ID");
    if (at != std::string::npos)
        text.replace(at, 2, std::to_string(plant.shape));
    plant.handler = plant.first->handlers.FindOrCreate(5, &executive.system);
    plant.handler->SetText(text + ";\n");
    if (!executive.Build(false)) {
        for (const MessageLocation& m : GetMessageLog().Messages())
            std::fprintf(stderr, "%s\n", m.text.c_str());
        std::abort();
    }
    return plant;
}

void BM_Draw2DRotate(benchmark::State& state)
{
    Plant plant = Build("_Draw2DRotate(ID, 100, 100, 1.5)");
    SimulationExecutive& executive = GetSimulationExecutive();
    for (auto _ : state) {
        executive.RunHandler(plant.handler);
        benchmark::DoNotOptimize(plant.first->shapes.front().points.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_Draw2DRotate);

// The bound: the same rotation of the same points, in a plain loop.
void BM_RotateVectorOfPoints(benchmark::State& state)
{
    std::vector<std::pair<float, float>> points;
    for (int i = 0; i < kPoints; ++i)
        points.emplace_back(100.0f + 50.0f * std::cos(i * 0.00628f), 100.0f + 50.0f * std::sin(i * 0.00628f));
    float degrees = 1.5f;
    const float cx = 100.0f, cy = 100.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(degrees);
        const float a = degrees * 3.1415f / 180.0f;
        const float c = std::cos(a), s = std::sin(a);
        for (auto& [px, py] : points) {
            const float dx = px - cx, dy = py - cy;
            px = cx + dx * c - dy * s;
            py = cy + dx * s + dy * c;
        }
        benchmark::DoNotOptimize(points.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_RotateVectorOfPoints);

void BM_SetValueForegroundColor(benchmark::State& state)
{
    Plant plant = Build("_SetValueForegroundColor(x, 255, 10, 20)");
    SimulationExecutive& executive = GetSimulationExecutive();
    for (auto _ : state) {
        executive.RunHandler(plant.handler);
        benchmark::DoNotOptimize(plant.first->format.foreground);
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_SetValueForegroundColor);

// The bound: the three integers of the same 200 elements, with the same test of each.
void BM_SetThreeIntegersOfTheElements(benchmark::State& state)
{
    Plant plant = Build("0");
    const NumObj* x = plant.item->FindVariable("x");
    int32_t rgb[3] = {255, 10, 20};
    for (auto _ : state) {
        benchmark::DoNotOptimize(rgb);
        for (auto& e : plant.item->drawing.elements)
            if (e->variable == x && (e->format.options & 0x40000)) {
                e->format.foreground[0] = rgb[0];
                e->format.foreground[1] = rgb[1];
                e->format.foreground[2] = rgb[2];
            }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_SetThreeIntegersOfTheElements);

} // namespace
} // namespace tarvik

BENCHMARK_MAIN();
