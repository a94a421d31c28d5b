// Writes the sample plant configuration: `make_plant OUTPUT.sos`. The plant and
// its 3D world are built through the program's own classes, checked by a
// build, and saved with the run settings that make studio start it in real time.
#include <cstdio>
#include <string>

#include "sceneeditor/scene_names.h"
#include "app/document/simulation_document.h"
#include "app/shape_records.h"
#include "app/subsystem_links.h"
#include "app/user_options.h"
#include "core/base/user_notice.h"
#include "engine/render/engine_start.h"
#include "engine/scene/material_image.h"
#include "engine/scene/material_library.h"
#include "engine/scene/object_material.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/variable_list.h"
#include "samples/plant_builder.h"
#include "samples/plant_scene.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/message_log.h"

int main(int argc, char** argv)
{
    using namespace tarvik;
    if (argc != 2) {
        std::fputs("usage: make_plant OUTPUT.sos\n", stderr);
        return 2;
    }
    const std::string output = argv[1];
    // The program's own executive: the scene names find the procedures'
    // items through it, as they do in studio.
    SimulationExecutive& executive = GetSimulationExecutive();
    executive.links = &ShellRuntimeLinks();
    executive.system.BuildTypeLibrary();
    ConnectProcedureMessages();
    Libraries().InitializeUnitConverter();
    RegisterUserOptionKeys();
    PrepareFunctionLibrary();

    // The 3D world is built on the engine without output.
    StartEngine(2);
    EnsureImageHandlers();
    InstallMaterialLibrary();
    InstallObjectMaterials();
    InstallSceneNames();
    InstallShapeRecords();
    const auto finish = [&](int code) {
        executive.system.Clear();
        TheSceneEngine.ClearScene();
        TheMaterialContainer.Clear();
        StopEngine();
        return code;
    };

    // The 3D world first: its site's ground is then the world root's first
    // shape after a load, before the empties of the units.
    if (!BuildSamplePlantScene(executive)) {
        std::fputs("make_plant: the 3D world has no engine\n", stderr);
        return finish(1);
    }
    if (!BuildSamplePlant(executive)) {
        std::fputs("make_plant: no user-defined server\n", stderr);
        return finish(1);
    }
    if (!AddSamplePlantEquipment(executive)) {
        std::fputs("make_plant: the equipment has no units or no ground floor\n", stderr);
        return finish(1);
    }
    if (!AddSamplePlantWalkButton(executive)) {
        std::fputs("make_plant: the walk button has no pump or no ground floor\n", stderr);
        return finish(1);
    }
    if (!executive.Build(false)) {
        for (const MessageLocation& message : GetMessageLog().Messages())
            std::fprintf(stderr, "%s\n", message.GetText(true).c_str());
        std::fputs("make_plant: the plant does not build\n", stderr);
        return finish(1);
    }
    // Real time, one interval a second, until stopped.
    g_UserOptions.runTerminateCond = 1;
    g_UserOptions.realTimeFlag = 1;
    g_UserOptions.secondsPerInterval = 1.0f;
    g_UserOptions.refreshByTimeFlag = 0;
    g_UserOptions.refreshByPassValue = 1;
    if (!executive.Save(&output, nullptr, 0, false)) {
        std::fprintf(stderr, "make_plant: %s was not written\n", output.c_str());
        return finish(1);
    }
    return finish(0);
}
