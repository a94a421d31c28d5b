/*
 * Serves the engine's time from an installed Clock, or from the built-in real one while none is
 * installed.
 */
#include "core/base/clock.h"

#include <chrono>

namespace tarvik {
namespace {

class RealClock final : public Clock {
public:
    uint32_t TickMilliseconds() override
    {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
        // Keeps the low 32 bits, so the tick wraps to 0 after 4294967295 ms, about 49.7 days.
        return static_cast<uint32_t>(ms.count());
    }
    int64_t PerformanceCounter() override
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    int64_t PerformanceFrequency() override { return 1000000000; }
    std::time_t Now() override { return std::time(nullptr); }
};

RealClock g_realClock;
Clock* g_clock = nullptr;

} // namespace

Clock& GetClock()
{
    return g_clock ? *g_clock : g_realClock;
}

Clock* SetClock(Clock* clock)
{
    // May be null; passing it back then restores the real clock.
    Clock* previous = g_clock;
    g_clock = clock;
    return previous;
}

} // namespace tarvik
