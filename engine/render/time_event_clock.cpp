/*
 * Times events by subtracting raw counter stamps and converting the difference to milliseconds
 * with one frequency that all events share. The constructor obtains that frequency, so an event
 * has to be built after ForgetFrequency before Mark can succeed again. Stamps stay in counts,
 * which lets Shift move one by an exact distance without knowing the frequency.
 */
#include "engine/render/time_event_clock.h"

#include "core/base/clock.h"

namespace tarvik {

namespace {
int64_t frequency = 0;
bool frequencyKnown = false;
} // namespace

TimeEventClock::TimeEventClock()
{
    if (!frequencyKnown) {
        const int64_t counts = GetClock().PerformanceFrequency();
        if (counts > 0) {
            frequency = counts;
            frequencyKnown = true;
        }
    }
}

void TimeEventClock::ForgetFrequency()
{
    frequency = 0;
    frequencyKnown = false;
}

bool TimeEventClock::Mark()
{
    if (!frequencyKnown)
        return false;
    // The clock's counter has no failing read once its frequency is known.
    stamp = GetClock().PerformanceCounter();
    marked = true;
    return true;
}

int64_t TimeEventClock::MillisecondsTo(const TimeEvent& later) const
{
    const auto& other = static_cast<const TimeEventClock&>(later);
    if (!frequencyKnown || !marked || !other.marked)
        return -1;
    // Widening before the multiplication keeps large differences from overflowing. At 10,000,000
    // counts per second, 25,000 counts give 2.5, returned as 2.
    const long double ms = static_cast<long double>(other.stamp - stamp) * 1000.0L / frequency;
    return static_cast<int64_t>(ms); // truncates toward zero
}

void TimeEventClock::Shift(const TimeEvent& from, const TimeEvent& to)
{
    const auto& a = static_cast<const TimeEventClock&>(from);
    const auto& b = static_cast<const TimeEventClock&>(to);
    if (marked && a.marked && b.marked)
        stamp += b.stamp - a.stamp;
}

TimeEvent* TimeEventClock::Clone() const
{
    auto* copy = new TimeEventClock;
    copy->CopyFrom(*this);
    return copy;
}

void TimeEventClock::CopyFrom(const TimeEvent& other)
{
    const auto& source = static_cast<const TimeEventClock&>(other);
    stamp = source.stamp;
    marked = source.marked;
}

} // namespace tarvik
