/*
 * Turns an event record of the scene into a run of a simulation item's procedure. Run and Check
 * both start from Find, which narrows the record down to an item, then a program block, then a
 * procedure, and gives null as soon as one stage fails. CreateProcedureCaller registers one shared
 * caller with the scene engine, and ReleaseProcedureCaller withdraws it.
 */
#include "sceneeditor/procedure_bridge.h"

#include "core/exception_code.h"
#include "language/eval/high_speed_alpha_node.h"
#include "language/procedures/procedure.h"
#include "sceneeditor/shell_services.h"
#include "simulation/objects/program_block.h"
#include "simulation/objects/simobj.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/message_log.h"

#include <memory>

namespace tarvik {

namespace {

std::unique_ptr<CallTarvikProcedure>& Installed()
{
    static std::unique_ptr<CallTarvikProcedure> caller;
    return caller;
}

// The scenario by its number in the configuration's list, or null.
ScenarioKey ScenarioByNumber(int32_t number)
{
    const auto& scenarios = GetSimulationExecutive().tables.scenarios.Scenarios();
    // With three scenarios the numbers 0 to 2 pass and 3 gives null. The negative test also guards
    // the cast to an unsigned index below.
    if (number < 0 || number >= static_cast<int32_t>(scenarios.size()))
        return nullptr;
    return scenarios[static_cast<size_t>(number)].get();
}

} // namespace

ProcedureForSimObj* CallTarvikProcedure::Find(const ProcedureHook& record)
{
    if (record.objectId <= 0)
        return nullptr;
    SimObjBase* item = GetSimulationExecutive().system.FindItem(record.objectId);
    if (!item || !item->IsKindOf(kTypeSimObj))
        return nullptr;
    auto* object = static_cast<SimObj*>(item);
    if (!object->programBlocks)
        return nullptr;
    const auto& blocks = object->programBlocks->blocks;
    const ProgramBlock* block = nullptr;
    if (record.subIndex == -1) {
        // The current scenario's table, else the base table.
        const ScenarioDirectory* directory = GetScenarioDirectory();
        const ScenarioKey current = directory ? directory->CurrentScenario() : nullptr;
        auto found = current ? blocks.find(current) : blocks.end();
        if (found == blocks.end())
            found = blocks.find(nullptr);
        if (found != blocks.end())
            block = &found->second;
    } else {
        const ScenarioKey scenario = ScenarioByNumber(record.subIndex);
        // The null key belongs to the base table, so an unknown number must not be looked up: it
        // finds no block, whereas -1 falls back to the base table.
        const auto found = scenario ? blocks.find(scenario) : blocks.end();
        if (found != blocks.end())
            block = &found->second;
    }
    if (!block)
        return nullptr;
    // The block's own procedures come first; other kinds, such as the area events 12 to 15, are
    // found in its list.
    if (ProcedureForSimObj* own = block->Get(record.procedureId))
        return own;
    return block->list.Find(record.procedureId);
}

int32_t CallTarvikProcedure::Run(const ProcedureHook& record)
{
    ProcedureForSimObj* procedure = Find(record);
    if (!procedure)
        return 0;
    try {
        // A procedure whose tree is out of date compiles first; one that
        // does not compile has nothing to run (its build reported it).
        if (procedure->IsCurrent())
            procedure->Run();
    } catch (const ExceptionCode& e) {
        GetMessageLog().PostText(e.text);
        GetSceneEditorShell().BroadcastRefresh();
    } catch (...) {
        GetMessageLog().PostText("*** Handler failed due to internal software error.  Try building the engine.");
        GetSceneEditorShell().BroadcastRefresh();
    }
    return 1;
}

bool CallTarvikProcedure::Check(const ProcedureHook& record)
{
    ProcedureForSimObj* procedure = Find(record);
    // The order matters: IsCurrent may compile the procedure, so the program is tested only after
    // it.
    if (!procedure || !procedure->IsCurrent() || !procedure->program)
        return false;
    return dynamic_cast<const HSANComputeTerminate*>(procedure->program.get()) == nullptr;
}

void CreateProcedureCaller()
{
    if (Installed())
        return;
    Installed() = std::make_unique<CallTarvikProcedure>();
    SetProcedureCaller(Installed().get());
}

void ReleaseProcedureCaller()
{
    // A caller registered by someone else stays in place. Ours is withdrawn before it is
    // destroyed, so the scene engine keeps no dangling pointer.
    if (GetProcedureCaller() == Installed().get())
        SetProcedureCaller(nullptr);
    Installed().reset();
}

} // namespace tarvik
