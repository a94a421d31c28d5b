/*
 * Passes the calls of the interval, scheduling and random built-ins on to a simulation executive.
 * The adapters hold no counters or schedule of their own, so a value set through them is the
 * executive's own state. Without an executive given at construction they use the program's.
 */
#include "simulation/runtime/interval_executive.h"

#include "simulation/objects/simobj.h"
#include "simulation/objects/type_names.h"
#include "simulation/runtime/executive.h"

namespace tarvik {

SimulationExecutive& ExecutiveIntervals::Executive()
{
    return executive_ ? *executive_ : GetSimulationExecutive();
}

uint32_t ExecutiveIntervals::GetIntervalCounter()
{
    return Executive().intervalCounter;
}

void ExecutiveIntervals::SetIntervalCounter(uint32_t interval)
{
    Executive().intervalCounter = interval;
}

float ExecutiveIntervals::GetIntervalFraction()
{
    return Executive().intervalFraction;
}

int32_t ExecutiveIntervals::GetPassCount()
{
    return Executive().passCount;
}

int32_t ExecutiveIntervals::GetBurstRequest()
{
    return Executive().burstRequest;
}

void ExecutiveIntervals::SetBurstRequest(int32_t count)
{
    Executive().burstRequest = count;
}

ProcedureOwner* ExecutiveIntervals::FindDiscreteItem(int32_t id)
{
    // Null covers an unknown id, an item of another type and one that is not discrete; the type
    // test is what makes the static_cast valid.
    SimObjBase* item = Executive().system.FindItem(id);
    if (!item || !item->IsKindOf(kTypeSimObj) || !item->discrete)
        return nullptr;
    return static_cast<SimObj*>(item);
}

void ExecutiveIntervals::ScheduleItem(ProcedureOwner& item, int32_t intervalsAhead)
{
    // Every owner of a procedure that runs in a configuration is one of its objects.
    Executive().ScheduleItem(dynamic_cast<SimObj*>(&item), intervalsAhead);
}

float ExecutiveRandom::Random(float lowLimit, float highLimit)
{
    return (executive_ ? *executive_ : GetSimulationExecutive()).Random(lowLimit, highLimit);
}

void InstallProgramIntervals()
{
    // Static, because the installed pointers must stay valid after this function returns.
    static ExecutiveIntervals intervals;
    static ExecutiveRandom random;
    SetIntervalExecutive(&intervals);
    SetRandomSource(&random);
}

} // namespace tarvik
