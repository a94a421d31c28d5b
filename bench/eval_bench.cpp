// One procedure of typical simulation work, evaluated many times: a loop of
// float arithmetic with ifs, calls of _sqrt, _min and _max, and reads and
// writes of the object's variables. The same algorithm runs in Lua 5.4,
// compiled once and called many times, with the object's variables in a
// table. Each benchmark iteration is one run of the procedure (100 loop
// turns).
#include "language/procedures/procedure_script.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

const char* kProcedure = R"(// var float pressure = 40
// var float level = 2
// var float valve = 0.8
// var float limit = 5
// var float out = 3.5
// var float dt = 0.1
// var float flow
// var float total
int i;
for (i = 0; i < 100; i = i + 1) {
  flow = _sqrt(_max(pressure - level * 0.5, 0)) * valve;
  if (flow > limit) flow = limit; else flow = _min(flow + 0.1, limit);
  level = level + (flow - out) * dt;
  if (level < 0) level = 0;
  total = total + flow;
}
)";

const char* kLua = R"(
local sqrt, max, min = math.sqrt, math.max, math.min
function step(o)
  for i = 0, 99 do
    o.flow = sqrt(max(o.pressure - o.level * 0.5, 0)) * o.valve
    if o.flow > o.limit then o.flow = o.limit else o.flow = min(o.flow + 0.1, o.limit) end
    o.level = o.level + (o.flow - o.out) * o.dt
    if o.level < 0 then o.level = 0 end
    o.total = o.total + o.flow
  end
end
object = {pressure = 40, level = 2, valve = 0.8, limit = 5, out = 3.5, dt = 0.1, flow = 0, total = 0}
)";

void ProcedureRun(benchmark::State& state)
{
    tarvik::ProcedureScript script;
    std::string problem;
    if (!script.Read(kProcedure, problem) || !script.Run().compiled) {
        state.SkipWithError("the procedure does not compile");
        return;
    }
    tarvik::ProcedureForSimObj& procedure = script.GetProcedure();
    for (auto _ : state)
        benchmark::DoNotOptimize(procedure.Run());
    benchmark::DoNotOptimize(script.ValueText("total"));
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(ProcedureRun);

void LuaRun(benchmark::State& state)
{
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    if (luaL_dostring(lua, kLua) != LUA_OK) {
        state.SkipWithError(lua_tostring(lua, -1));
        lua_close(lua);
        return;
    }
    lua_getglobal(lua, "step");
    int step = luaL_ref(lua, LUA_REGISTRYINDEX);
    lua_getglobal(lua, "object");
    int object = luaL_ref(lua, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(lua, LUA_REGISTRYINDEX, step);
        lua_rawgeti(lua, LUA_REGISTRYINDEX, object);
        lua_call(lua, 1, 0);
    }
    state.SetItemsProcessed(state.iterations() * 100);
    lua_close(lua);
}
BENCHMARK(LuaRun);

} // namespace

BENCHMARK_MAIN();
