#pragma once
// For tests that load a plant without its 3D scene: the sample's procedures
// reach the scene by name, and a plant loaded without it cannot build them.
#include "simulation/objects/program_block.h"
#include "simulation/objects/simobj.h"
#include "simulation/objects/type_names.h"
#include "simulation/runtime/executive.h"

#include <sstream>
#include <string>
#include <vector>

namespace tarvik::test {

// Drops the procedures' lines that reach the 3D scene by name.
inline void DropSceneNameLines()
{
    for (const auto& [id, item] : GetSimulationExecutive().system.Items()) {
        if (!item->IsKindOf(kTypeSimObj))
            continue;
        auto* object = static_cast<SimObj*>(item.get());
        ProgramBlock& block = object->programBlocks->DefaultBlock();
        std::vector<Procedure*> procedures{block.Get(ProcedureKind::Init), block.Get(ProcedureKind::Balance),
                                           block.Get(ProcedureKind::Simulate), block.Get(ProcedureKind::EndOfPass)};
        for (const auto& procedure : block.list.Procedures())
            procedures.push_back(procedure.get());
        for (Procedure* procedure : procedures) {
            std::istringstream lines(procedure->text);
            std::string kept, line;
            while (std::getline(lines, line))
                if (line.find("ex3d.") == std::string::npos)
                    kept += line + "\n";
            procedure->SetText(kept);
        }
        object->MarkChangedAndRecompile();
    }
}

} // namespace tarvik::test
