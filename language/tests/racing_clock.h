#pragma once
// A clock for the runaway-loop tests: each reading of the ticks advances time
// by one second, so that a loop's runaway check trips after a few readings.
#include "core/base/clock.h"

namespace tarvik {

class RacingClock final : public Clock {
public:
    uint32_t TickMilliseconds() override { return ticks += 1000; }
    int64_t PerformanceCounter() override { return ticks; }
    int64_t PerformanceFrequency() override { return 1000; }
    std::time_t Now() override { return 0; }
    uint32_t ticks = 0;
};

} // namespace tarvik
