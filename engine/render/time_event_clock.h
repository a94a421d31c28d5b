#pragma once
// The engine's one time event: a stamp of the clock's high-resolution counter.
// Every factory hands it out. Without a counter (a frequency of 0 or less)
// events stay unmarked and every measurement is -1.
#include "engine/gfx/time_event.h"

namespace tarvik {

class TimeEventClock final : public TimeEvent {
public:
    // Asks the clock for its frequency while none is known yet.
    TimeEventClock();

    bool Mark() override;
    int64_t MillisecondsTo(const TimeEvent& later) const override;
    void Shift(const TimeEvent& from, const TimeEvent& to) override;
    TimeEvent* Clone() const override;
    void CopyFrom(const TimeEvent& other) override;

    int64_t GetStamp() const { return stamp; }
    bool IsMarked() const { return marked; }

    // Forgets the frequency, so that the next event asks the clock again
    // (tests that install another clock).
    static void ForgetFrequency();

private:
    int64_t stamp = 0;
    bool marked = false;
};

} // namespace tarvik
