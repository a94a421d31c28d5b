#pragma once
// The benchmark procedure of the evaluation benchmarks and the same algorithm
// in Lua, shared by the Lua 5.4 and the LuaJIT programs (which must be
// separate executables: both libraries export the same lua_* symbols).
namespace tarvik::bench {

// Each run is 100 loop turns of float arithmetic with ifs, calls of _sqrt,
// _min and _max, and reads and writes of the object's variables.
inline const char* kProcedure = R"(// var float pressure = 40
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

// The fair form in Lua: the object's variables live in a table between runs
// (as ours live in the object) and are taken into locals for the run, as a
// Lua programmer would write it, so that no use inside the loop costs a hash
// look-up.
inline const char* kLuaLocals = R"(
local sqrt, max, min = math.sqrt, math.max, math.min
function step(o)
  local pressure, level, valve, limit, out, dt = o.pressure, o.level, o.valve, o.limit, o.out, o.dt
  local flow, total = o.flow, o.total
  for i = 0, 99 do
    flow = sqrt(max(pressure - level * 0.5, 0)) * valve
    if flow > limit then flow = limit else flow = min(flow + 0.1, limit) end
    level = level + (flow - out) * dt
    if level < 0 then level = 0 end
    total = total + flow
  end
  o.level, o.flow, o.total = level, flow, total
end
object = {pressure = 40, level = 2, valve = 0.8, limit = 5, out = 3.5, dt = 0.1, flow = 0, total = 0}
)";

// The earlier form, every use a field of the table, kept as a second figure.
inline const char* kLuaTable = R"(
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

} // namespace tarvik::bench
