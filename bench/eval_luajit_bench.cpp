// The benchmark procedures of eval_bench in LuaJIT, its interpreter and its
// JIT, as reference figures. A program of its own: LuaJIT exports the same
// lua_* symbols as Lua 5.4, so one process would bind both to one library.
#include "eval_peer.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <luajit.h>
#include <lualib.h>
}

#include "lua_peer_run.h"

namespace {

// Index 0 with the engine mode addresses the whole VM rather than one function, so nothing of the
// script is compiled.
void LuaJITInterpreterLocals(benchmark::State& state)
{
    tarvik::bench::RunLuaStep(state, tarvik::bench::kLuaLocals,
                              [](lua_State* lua) { luaJIT_setmode(lua, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF); });
}
BENCHMARK(LuaJITInterpreterLocals);

// Switches the JIT compiler off; the interpreter is what remains running.
void InterpreterOff(lua_State* lua)
{
    luaJIT_setmode(lua, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
}

// Sets the mode explicitly instead of relying on the library's default.
void JITOn(lua_State* lua)
{
    luaJIT_setmode(lua, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_ON);
}

void LuaJITInterpreterController(benchmark::State& state)
{
    // 200 matches the turns of the controller's while loop, as in eval_bench, so the figures of
    // both programs compare directly.
    tarvik::bench::RunLuaStep(state, tarvik::bench::kLuaController, InterpreterOff, 200, "object.pv");
}
BENCHMARK(LuaJITInterpreterController);

void LuaJITInterpreterSmoothing(benchmark::State& state)
{
    // The string is a temporary that lives until the call returns, so c_str() must not be kept
    // beyond it. Lua counts from 1: smooth[33] is the procedure's smooth[32].
    tarvik::bench::RunLuaStep(state, tarvik::bench::LuaSmoothing().c_str(), InterpreterOff,
                              tarvik::bench::kSmoothedPoints, "object.smooth[33]");
}
BENCHMARK(LuaJITInterpreterSmoothing);

void LuaJITController(benchmark::State& state)
{
    tarvik::bench::RunLuaStep(state, tarvik::bench::kLuaController, JITOn, 200, "object.pv");
}
BENCHMARK(LuaJITController);

void LuaJITSmoothing(benchmark::State& state)
{
    tarvik::bench::RunLuaStep(state, tarvik::bench::LuaSmoothing().c_str(), JITOn, tarvik::bench::kSmoothedPoints,
                              "object.smooth[33]");
}
BENCHMARK(LuaJITSmoothing);

void LuaJITLocals(benchmark::State& state)
{
    tarvik::bench::RunLuaStep(state, tarvik::bench::kLuaLocals,
                              [](lua_State* lua) { luaJIT_setmode(lua, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_ON); });
}
BENCHMARK(LuaJITLocals);

// Runs the form with a table field at every use; set beside LuaJITLocals, it shows what those
// look-ups cost under the JIT.
void LuaJITTable(benchmark::State& state)
{
    tarvik::bench::RunLuaStep(state, tarvik::bench::kLuaTable,
                              [](lua_State* lua) { luaJIT_setmode(lua, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_ON); });
}
BENCHMARK(LuaJITTable);

} // namespace

BENCHMARK_MAIN();
