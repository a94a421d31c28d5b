#pragma once
// The benchmark procedures of the evaluation benchmarks and the same
// algorithms in Lua, written as a programmer of each language would, shared
// by the Lua 5.4 and the LuaJIT programs (which must be separate executables:
// both libraries export the same lua_* symbols).
#include <string>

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

// A PI controller closing the loop on a first-order process, 200 turns of a
// while loop per run from the same cold start, so that every run does the
// same work: float arithmetic, two clamps and a counter. The error is a
// float variable of the object: a declared local is an int whatever its type
// word, and would truncate every error to a whole number.
inline const char* kControllerProcedure = R"(// var float setpoint = 50
// var float pv
// var float kp = 0.8
// var float ki = 0.2
// var float dt = 0.1
// var float lag = 0.05
// var float integral
// var float out
// var float err
int n;
pv = 20;
integral = 0;
n = 0;
while (n < 200) {
  err = setpoint - pv;
  integral = integral + err * dt;
  out = kp * err + ki * integral;
  if (out > 100) out = 100;
  if (out < 0) out = 0;
  pv = pv + (out - pv) * lag;
  n = n + 1;
}
)";

inline const char* kLuaController = R"(
function step(o)
  local setpoint, kp, ki, dt, lag = o.setpoint, o.kp, o.ki, o.dt, o.lag
  local pv, integral, out = 20, 0, 0
  local n = 0
  while n < 200 do
    local err = setpoint - pv
    integral = integral + err * dt
    out = kp * err + ki * integral
    if out > 100 then out = 100 end
    if out < 0 then out = 0 end
    pv = pv + (out - pv) * lag
    n = n + 1
  end
  o.pv, o.integral, o.out = pv, integral, out
end
object = {setpoint = 50, pv = 0, kp = 0.8, ki = 0.2, dt = 0.1, lag = 0.05, integral = 0, out = 0, total = 0}
)";

// A three-point smoothing pass over a 64-element float vector into a second
// one, the two end points copied: 62 averages of three element reads each.
inline constexpr int kSmoothedPoints = 64;

// The raw samples, the same in both languages: a ramp with a ripple.
inline float SmoothingSample(int i)
{
    return static_cast<float>(i % 16) * 0.25f + static_cast<float>(i) * 0.5f;
}

inline std::string SmoothingSamples()
{
    std::string text;
    for (int i = 0; i < kSmoothedPoints; ++i)
    {
        if (i > 0)
            text += ',';
        text += std::to_string(SmoothingSample(i));
    }
    return text;
}

inline std::string SmoothingProcedure()
{
    return "// var vector<float> raw[64] = " + SmoothingSamples() + R"(
// var vector<float> smooth[64]
int i;
smooth[0] = raw[0];
for (i = 1; i < 63; i = i + 1)
  smooth[i] = (raw[i - 1] + raw[i] + raw[i + 1]) / 3;
smooth[63] = raw[63];
)";
}

inline std::string LuaSmoothing()
{
    return R"(
function step(o)
  local raw, smooth = o.raw, o.smooth
  smooth[1] = raw[1]
  for i = 2, 63 do
    smooth[i] = (raw[i - 1] + raw[i] + raw[i + 1]) / 3
  end
  smooth[64] = raw[64]
end
object = {raw = {)" + SmoothingSamples() + R"(}, smooth = {}, total = 0}
for i = 1, 64 do object.smooth[i] = 0 end
)";
}

} // namespace tarvik::bench
