#pragma once
// A stamp of a monotonic clock. The engine measures frame times, the delays
// of scheduled calls and pauses as whole milliseconds between two stamps; a
// negative result means that no measurement was possible.
#include <cstdint>

namespace tarvik {

class TimeEvent {
public:
    virtual ~TimeEvent() = default;                                             // 0
    // Takes the current time as the stamp; false when no time source works.
    virtual bool Mark() = 0;                                                    // 1
    // Whole milliseconds from this stamp to later's (truncated toward zero,
    // not clamped); -1 when either is unmarked or there is no time source.
    virtual int64_t MillisecondsTo(const TimeEvent& later) const = 0;           // 2
    // Moves this stamp by (to - from) when all three are marked.
    virtual void Shift(const TimeEvent& from, const TimeEvent& to) = 0;         // 3
    // A new event with the same stamp, owned by the caller.
    virtual TimeEvent* Clone() const = 0;                                       // 4
    // Takes over the other's stamp and marked state.
    virtual void CopyFrom(const TimeEvent& other) = 0;                          // 5
};

} // namespace tarvik
