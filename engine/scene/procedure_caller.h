#pragma once
// The procedure caller over the simulation run-time: a hook's object id names
// a simulation object of the loaded configuration (looked up again on every
// call, since a procedure may delete objects), its procedure set a scenario
// by index (-1: the current one; a blank procedure there falls back to the
// object's default block), and its procedure id the kind of the procedure.
// Runs go through the run-time's handler runner, which reports failures to
// the message log.
#include "engine/scene/procedure_hook.h"

namespace tarvik {

class ProcedureForSimObj;
class SimulationExecutive;

class SimulationProcedureCaller : public ProcedureCaller {
public:
    explicit SimulationProcedureCaller(SimulationExecutive& executive) : executive(executive) {}

    // 1 when the procedure was found and handed to the handler runner, else 0.
    int32_t Run(const ProcedureHook& hook) override;
    bool Check(const ProcedureHook& hook) override;

    // The procedure the hook names, or null.
    ProcedureForSimObj* Resolve(const ProcedureHook& hook) const;

private:
    SimulationExecutive& executive;
};

// The program's caller over the one executive: installed at start-up,
// released at shutdown.
void InstallSimulationProcedureCaller();
void ReleaseSimulationProcedureCaller();

} // namespace tarvik
