/*
 * Turns the numbers of a hook into a procedure of a simulation object, then runs or checks it.
 * Resolve goes from object to scenario to program block to procedure; Run and Check both begin
 * with it and keep no pointer afterwards. One instance over the executive is registered with the
 * hook code, which is how hooks reach it.
 */
#include "engine/scene/procedure_caller.h"

#include "language/procedures/procedure.h"
#include "simulation/objects/program_block.h"
#include "simulation/objects/simobj.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/scenario.h"

#include <memory>

namespace tarvik {

namespace {
std::unique_ptr<SimulationProcedureCaller> programCaller;
} // namespace

namespace {

// A block's procedure of a kind: one of its four, or one of its list.
ProcedureForSimObj* FindInBlock(const ProgramBlock& block, int32_t kind)
{
    if (ProcedureForSimObj* own = block.Get(kind))
        return own;
    return block.list.Find(kind);
}

} // namespace

ProcedureForSimObj* SimulationProcedureCaller::Resolve(const ProcedureHook& hook) const
{
    if (hook.objectId <= 0)
        return nullptr;
    // The cast also turns down an item that is no simulation object, and passes a null result on
    // as null.
    auto* item = dynamic_cast<SimObj*>(executive.system.FindItem(hook.objectId));
    if (!item || !item->programBlocks)
        return nullptr;
    // The procedure set is a scenario by its index; -1 is the current one.
    ScenarioKey scenario = nullptr;
    // Without a directory or a current scenario the key stays null and the search goes on to the
    // default block. A bad explicit index ends it instead: with three scenarios 0 to 2 are
    // accepted, while 3 or -2 gives null.
    if (hook.subIndex == -1) {
        const ScenarioDirectory* directory = GetScenarioDirectory();
        scenario = directory ? directory->CurrentScenario() : nullptr;
    } else {
        const auto& scenarios = executive.tables.scenarios.Scenarios();
        if (hook.subIndex < 0 || hook.subIndex >= static_cast<int32_t>(scenarios.size()))
            return nullptr;
        scenario = scenarios[static_cast<size_t>(hook.subIndex)].get();
    }
    // The scenario's own procedure when it has a text, else the default block's.
    const auto& blocks = item->programBlocks->blocks;
    if (scenario) {
        const auto found = blocks.find(scenario);
        if (found != blocks.end()) {
            ProcedureForSimObj* procedure = FindInBlock(found->second, hook.procedureId);
            if (procedure && !IsBlankText(procedure->text))
                return procedure;
        }
    }
    // The default block is stored under the null key. Its procedure is returned even when its text
    // is blank.
    const auto fallback = blocks.find(nullptr);
    return fallback == blocks.end() ? nullptr : FindInBlock(fallback->second, hook.procedureId);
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
    // Stricter than Run, which does not ask IsCurrent.
    return procedure && procedure->IsCurrent();
}

void InstallSimulationProcedureCaller()
{
    // A repeated call keeps the first caller, so the registered pointer stays valid.
    if (programCaller)
        return;
    programCaller = std::make_unique<SimulationProcedureCaller>(GetSimulationExecutive());
    SetProcedureCaller(programCaller.get());
}

void ReleaseSimulationProcedureCaller()
{
    // Unregistered before it is destroyed, so no hook can reach a dead caller; a different caller
    // installed since then stays in place.
    if (GetProcedureCaller() == programCaller.get())
        SetProcedureCaller(nullptr);
    programCaller.reset();
}

} // namespace tarvik
