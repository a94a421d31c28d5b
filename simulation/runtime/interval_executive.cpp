#include "simulation/runtime/interval_executive.h"

#include "simulation/objects/simobj.h"
#include "simulation/objects/type_names.h"
#include "simulation/runtime/executive.h"

namespace tarvik {

uint32_t ExecutiveIntervals::GetIntervalCounter()
{
    return executive_.intervalCounter;
}

void ExecutiveIntervals::SetIntervalCounter(uint32_t interval)
{
    executive_.intervalCounter = interval;
}

float ExecutiveIntervals::GetIntervalFraction()
{
    return executive_.intervalFraction;
}

int32_t ExecutiveIntervals::GetPassCount()
{
    return executive_.passCount;
}

int32_t ExecutiveIntervals::GetBurstRequest()
{
    return executive_.burstRequest;
}

void ExecutiveIntervals::SetBurstRequest(int32_t count)
{
    executive_.burstRequest = count;
}

ProcedureOwner* ExecutiveIntervals::FindDiscreteItem(int32_t id)
{
    SimObjBase* item = executive_.system.FindItem(id);
    if (!item || !item->IsKindOf(kTypeSimObj) || !item->discrete)
        return nullptr;
    return static_cast<SimObj*>(item);
}

void ExecutiveIntervals::ScheduleItem(ProcedureOwner& item, int32_t intervalsAhead)
{
    // Every owner of a procedure that runs in a configuration is one of its objects.
    executive_.ScheduleItem(dynamic_cast<SimObj*>(&item), intervalsAhead);
}

void InstallProgramIntervals()
{
    static ExecutiveIntervals intervals(GetSimulationExecutive());
    SetIntervalExecutive(&intervals);
}

} // namespace tarvik
