#pragma once
// The date, time, interval and scheduling built-ins. Dates and times come
// from the program's clock; intervals and scheduling reach the simulation
// executive through the interface below, which the run-time installs.
#include "language/functions/function_library.h"

namespace tarvik {

class ProcedureOwner;

// What these built-ins need of the simulation executive.
class IntervalExecutive {
public:
    virtual ~IntervalExecutive() = default;
    virtual uint32_t GetIntervalCounter() = 0;
    virtual void SetIntervalCounter(uint32_t interval) = 0;
    // 1.0 outside multi-pass intervals and in burst passes.
    virtual float GetIntervalFraction() = 0;
    // Passes made so far in the current step (not counted in burst passes).
    virtual int32_t GetPassCount() = 0;
    virtual int32_t GetBurstRequest() = 0;
    virtual void SetBurstRequest(int32_t count) = 0;
    // The simulation object of that id when it is a discrete one, else null.
    virtual ProcedureOwner* FindDiscreteItem(int32_t id) = 0;
    // Schedules the item `intervalsAhead` intervals from now.
    virtual void ScheduleItem(ProcedureOwner& item, int32_t intervalsAhead) = 0;
};
IntervalExecutive* GetIntervalExecutive();
// Installs `executive` (not owned; null for none) and returns the previous one.
IntervalExecutive* SetIntervalExecutive(IntervalExecutive* executive);

void AddDateBuiltIns(std::vector<BuiltInEntry>& entries);

// "Jan" .. "Dec" as the date texts spell them; "???" for other numbers.
const char* MonthText(int month);

} // namespace tarvik
