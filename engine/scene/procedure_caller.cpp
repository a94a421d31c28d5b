#include "engine/scene/procedure_caller.h"

#include "language/procedures/procedure.h"
#include "simulation/objects/program_block.h"
#include "simulation/objects/simobj.h"
#include "simulation/runtime/executive.h"

#include <memory>

namespace tarvik {

namespace {
std::unique_ptr<SimulationProcedureCaller> programCaller;
} // namespace

ProcedureForSimObj* SimulationProcedureCaller::Resolve(const ProcedureHook& hook) const
{
    if (hook.objectId <= 0)
        return nullptr;
    auto* item = dynamic_cast<SimObj*>(executive.system.FindItem(hook.objectId));
    if (!item || !item->programBlocks)
        return nullptr;
    ProgramBlockMap& blocks = *item->programBlocks;
    if (hook.subIndex != -1) {
        ProgramBlock* block = blocks.FindBlockBySerial(hook.subIndex);
        return block ? block->list.Find(hook.procedureId) : nullptr;
    }
    // The object's own procedures: the current scenario's, else the default block's.
    if (ProcedureForSimObj* procedure = blocks.CurrentBlock().list.Find(hook.procedureId))
        return procedure;
    return blocks.DefaultBlock().list.Find(hook.procedureId);
}

int32_t SimulationProcedureCaller::Run(const ProcedureHook& hook)
{
    ProcedureForSimObj* procedure = Resolve(hook);
    if (!procedure)
        return 0;
    executive.RunHandler(procedure);
    return 1;
}

bool SimulationProcedureCaller::Check(const ProcedureHook& hook)
{
    ProcedureForSimObj* procedure = Resolve(hook);
    return procedure && procedure->IsCurrent();
}

void InstallSimulationProcedureCaller()
{
    if (programCaller)
        return;
    programCaller = std::make_unique<SimulationProcedureCaller>(GetSimulationExecutive());
    SetProcedureCaller(programCaller.get());
}

void ReleaseSimulationProcedureCaller()
{
    if (GetProcedureCaller() == programCaller.get())
        SetProcedureCaller(nullptr);
    programCaller.reset();
}

} // namespace tarvik
