#pragma once
// Runs one of the Lua texts of eval_peer.h as a benchmark: compiled once,
// `step(object)` called once per iteration. Included by each Lua program
// after its own lua.h, so the same code binds to Lua 5.4 or to LuaJIT.
#include <benchmark/benchmark.h>

#include <string>

namespace tarvik::bench {

// `prepare` runs on the fresh state before the text (LuaJIT's engine mode);
// `items` is the work of one step, `result` a Lua expression of what the
// steps made, read once they are done.
template <typename Prepare>
void RunLuaStep(benchmark::State& state, const char* text, Prepare prepare, int items = 100,
                const char* result = "object.total")
{
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    prepare(lua);
    if (luaL_dostring(lua, text) != 0) {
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
    const std::string read = std::string("return ") + result;
    if (luaL_dostring(lua, read.c_str()) == 0)
        benchmark::DoNotOptimize(lua_tonumber(lua, -1));
    state.SetItemsProcessed(state.iterations() * items);
    lua_close(lua);
}

} // namespace tarvik::bench
