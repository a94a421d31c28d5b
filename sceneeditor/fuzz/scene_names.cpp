// Resolves an arbitrary procedure name, and compiles it as a statement, the
// way a procedure's compile does, in a scene of two walking areas with linked
// items and a scene variable each: the scene names' split of areas, layers,
// zones and procedures must hold for any text.
#include "core/fuzz/quiet_output.h"
#include "engine/render/engine_start.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/scene_variable.h"
#include "engine/scene/walking_area.h"
#include "language/procedures/procedure.h"
#include "sceneeditor/scene_names.h"
#include "sceneeditor/sim_item_links.h"
#include "simulation/objects/program_block.h"
#include "simulation/objects/simobj.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/message_log.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace tarvik;

namespace {

SimObj* MakeScene()
{
    StartEngine(2);
    InstallSceneNames();
    GetSimulationExecutive().system.BuildTypeLibrary();
    SimObj* first = nullptr;
    for (const char* name : {"Hall", "Yard"}) {
        WalkingAreaReference area(new WalkingArea);
        area.Get()->SetName(name);
        auto* light = new FloatVariable();
        light->name = "Light";
        area.Get()->GetVariables().emplace_back(light);
        TheSceneEngine.GetWalkingAreas().push_back(area);
        TheSimItemLinks.LinkWalkingArea(area);
        SimObjBase* item = GetSimulationExecutive().system.FindItem(area.Get()->simItemId);
        auto* object = static_cast<SimObj*>(item);
        object->programBlocks->DefaultBlock().list.FindOrCreate(1000, &GetSimulationExecutive().system)->userName =
            "Open";
        if (!first)
            first = object;
    }
    return first;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SimObj* hall = MakeScene();
    QuietOutput quiet;
    const std::string name(reinterpret_cast<const char*>(data), size);
    ProcedureForSimObj& procedure = *hall->programBlocks->DefaultBlock().Get(ProcedureKind::Simulate);
    std::string member;
    procedure.Context().ResolveVariable(name, member, 1);
    procedure.Context().Clear();
    procedure.messages.clear();
    procedure.SetText(name + " = 1;\n");
    procedure.Compile();
    procedure.Clear();
    GetMessageLog().ClearLog();
    return 0;
}
