#pragma once
// Time as the engine sees it: pacing, dates and timers read this interface so
// that tests can control time. The default is the steady clock for ticks and
// the system clock for dates.
#include <cstdint>
#include <ctime>

namespace tarvik {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds from an arbitrary start, never going back (GetTickCount, timeGetTime).
    virtual uint32_t TickMilliseconds() = 0;
    // A high-resolution counter and its frequency in counts per second.
    virtual int64_t PerformanceCounter() = 0;
    virtual int64_t PerformanceFrequency() = 0;
    // Seconds since 1970-01-01 UTC, for dates shown and stored.
    virtual std::time_t Now() = 0;
};

Clock& GetClock();
// Installs `clock` (not owned; null restores the real clock) and returns the previous one.
Clock* SetClock(Clock* clock);

} // namespace tarvik
