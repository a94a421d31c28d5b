#pragma once
// The interval and scheduling built-ins' view of a simulation executive: the
// interval counter, the pass fraction and count of the current step, burst
// requests and the discrete schedule; and _random's view of its random source.
#include "language/functions/date_functions.h"
#include "language/functions/math_functions.h"

namespace tarvik {

class SimulationExecutive;

class ExecutiveIntervals final : public IntervalExecutive {
public:
    explicit ExecutiveIntervals(SimulationExecutive& executive) : executive_(&executive) {}
    // The program's executive, looked up at each call: the install runs while
    // the program's statics are still being made.
    ExecutiveIntervals() = default;

    uint32_t GetIntervalCounter() override;
    void SetIntervalCounter(uint32_t interval) override;
    float GetIntervalFraction() override;
    int32_t GetPassCount() override;
    int32_t GetBurstRequest() override;
    void SetBurstRequest(int32_t count) override;
    ProcedureOwner* FindDiscreteItem(int32_t id) override;
    void ScheduleItem(ProcedureOwner& item, int32_t intervalsAhead) override;

private:
    SimulationExecutive& Executive();
    SimulationExecutive* executive_ = nullptr;
};

// The executive's own random numbers, so that seeding it seeds _random.
class ExecutiveRandom final : public RandomSource {
public:
    explicit ExecutiveRandom(SimulationExecutive& executive) : executive_(&executive) {}
    // The program's executive, looked up at each call.
    ExecutiveRandom() = default;

    float Random(float lowLimit, float highLimit) override;

private:
    SimulationExecutive* executive_ = nullptr;
};

// Makes the program's executive the one that the built-ins reach, for the
// intervals and for _random. Procedures keep the executive installed when they
// were compiled, so this runs at start-up, before any procedure compiles.
void InstallProgramIntervals();

} // namespace tarvik
