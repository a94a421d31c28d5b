// Procedures of typical simulation work (eval_peer.h), each evaluated many
// times, against the same algorithms in Lua 5.4 (with locals, the fair form;
// the first also with every use a table field) and in plain C++. Each
// benchmark iteration is one run of the procedure: 100 loop turns of the
// object step, 200 of the PI controller, one smoothing pass over 64 points.
// LuaJIT's figures come from eval_luajit_bench, a program of its own.
#include "eval_peer.h"
#include "language/procedures/procedure_script.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "lua_peer_run.h"

#include <algorithm>
#include <cmath>

namespace {

// Runs the procedure text once per iteration; `result` names the variable
// read once the runs are done.
void RunProcedure(benchmark::State& state, const std::string& text, const char* result, int items)
{
    tarvik::ProcedureScript script;
    std::string problem;
    if (!script.Read(text, problem) || !script.Run().compiled) {
        state.SkipWithError("the procedure does not compile");
        return;
    }
    tarvik::ProcedureForSimObj& procedure = script.GetProcedure();
    for (auto _ : state)
        benchmark::DoNotOptimize(procedure.Run());
    benchmark::DoNotOptimize(script.ValueText(result));
    state.SetItemsProcessed(state.iterations() * items);
}

void ProcedureRun(benchmark::State& state)
{
    RunProcedure(state, tarvik::bench::kProcedure, "total", 100);
}
BENCHMARK(ProcedureRun);

void ControllerRun(benchmark::State& state)
{
    RunProcedure(state, tarvik::bench::kControllerProcedure, "pv", 200);
}
BENCHMARK(ControllerRun);

void SmoothingRun(benchmark::State& state)
{
    RunProcedure(state, tarvik::bench::SmoothingProcedure(), "smooth", tarvik::bench::kSmoothedPoints);
}
BENCHMARK(SmoothingRun);

void LuaLocals(benchmark::State& state)
{
    tarvik::bench::RunLuaStep(state, tarvik::bench::kLuaLocals, [](lua_State*) {});
}
BENCHMARK(LuaLocals);

void LuaController(benchmark::State& state)
{
    tarvik::bench::RunLuaStep(state, tarvik::bench::kLuaController, [](lua_State*) {}, 200, "object.pv");
}
BENCHMARK(LuaController);

void LuaSmoothing(benchmark::State& state)
{
    tarvik::bench::RunLuaStep(state, tarvik::bench::LuaSmoothing().c_str(), [](lua_State*) {},
                              tarvik::bench::kSmoothedPoints, "object.smooth[33]");
}
BENCHMARK(LuaSmoothing);

void LuaTable(benchmark::State& state)
{
    tarvik::bench::RunLuaStep(state, tarvik::bench::kLuaTable, [](lua_State*) {});
}
BENCHMARK(LuaTable);

// The same floats in plain C++, the state in memory between runs.
struct NativeObject {
    float pressure = 40, level = 2, valve = 0.8f, limit = 5, out = 3.5f, dt = 0.1f, flow = 0, total = 0;
};

void NativeStep(NativeObject& o)
{
    for (int i = 0; i < 100; ++i) {
        o.flow = std::sqrt(std::max(o.pressure - o.level * 0.5f, 0.0f)) * o.valve;
        if (o.flow > o.limit)
            o.flow = o.limit;
        else
            o.flow = std::min(o.flow + 0.1f, o.limit);
        o.level = o.level + (o.flow - o.out) * o.dt;
        if (o.level < 0)
            o.level = 0;
        o.total = o.total + o.flow;
    }
}

void Native(benchmark::State& state)
{
    NativeObject object;
    for (auto _ : state) {
        NativeStep(object);
        benchmark::DoNotOptimize(object);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(Native);

} // namespace

BENCHMARK_MAIN();
