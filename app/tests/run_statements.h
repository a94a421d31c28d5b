#pragma once
// Runs procedure statements in a plant's object the way a run would: each
// statement's value goes into a float variable of its own (r0, r1 ..., set to
// -99 first), through a build and one run step of one interval. The run is
// stopped before the build and again after the step: a run left going would
// let the document's own run loop take further steps, which run the
// statements again once the caller lets events through.
#include "language/procedures/procedure.h"
#include "language/procedures/procedure_kinds.h"
#include "simulation/objects/program_block.h"
#include "simulation/objects/simobj.h"
#include "simulation/runtime/executive.h"

#include <string>
#include <vector>

namespace tarvik {

// False when the build failed (the run step is then not taken).
inline bool RunStatementsOnce(SimObj& object, const std::vector<std::string>& statements)
{
    SimulationExecutive& executive = GetSimulationExecutive();
    std::string text;
    for (size_t i = 0; i < statements.size(); ++i) {
        const std::string name = "r" + std::to_string(i);
        if (!object.FindVariable(name))
            object.dynamicVariables.AddLocalFloat(name);
        object.FindVariable(name)->SetFloat(-99.0f);
        text += name + " = " + statements[i] + ";\n";
    }
    object.programBlocks->DefaultBlock().Get(ProcedureKind::Simulate)->SetText(text);
    object.MarkChangedAndRecompile();
    // Mode 3 is the executive's stop (run state 0); other modes than 2 and 3
    // change nothing.
    executive.SetRunMode(3);
    if (!executive.Build(false))
        return false;
    executive.RequestInitialisation(1);
    executive.SetRunMode(2);
    executive.settings.runLimitKind = 4;
    executive.settings.intervalBurst = 1;
    executive.RunStep();
    executive.SetRunMode(3);
    return true;
}

} // namespace tarvik
