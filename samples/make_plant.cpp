// Writes the sample plant configuration: `make_plant OUTPUT.sos`. The plant is
// built through the simulation's own classes, checked by a build, and saved
// with the run settings that make studio start it in real time.
#include <cstdio>
#include <string>

#include "app/document/simulation_document.h"
#include "app/subsystem_links.h"
#include "app/user_options.h"
#include "core/base/user_notice.h"
#include "samples/plant_builder.h"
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
    SimulationExecutive executive;
    executive.Install();
    executive.links = &ShellRuntimeLinks();
    executive.system.BuildTypeLibrary();
    ConnectProcedureMessages();
    Libraries().InitializeUnitConverter();
    RegisterUserOptionKeys();
    PrepareFunctionLibrary();

    if (!BuildSamplePlant(executive)) {
        std::fputs("make_plant: no user-defined server\n", stderr);
        return 1;
    }
    if (!executive.Build(false)) {
        for (const MessageLocation& message : GetMessageLog().Messages())
            std::fprintf(stderr, "%s\n", message.GetText(true).c_str());
        std::fputs("make_plant: the plant does not build\n", stderr);
        return 1;
    }
    // Real time, one interval a second, until stopped.
    g_UserOptions.runTerminateCond = 1;
    g_UserOptions.realTimeFlag = 1;
    g_UserOptions.secondsPerInterval = 1.0f;
    g_UserOptions.refreshByTimeFlag = 0;
    g_UserOptions.refreshByPassValue = 1;
    if (!executive.Save(&output, nullptr, 0, false)) {
        std::fprintf(stderr, "make_plant: %s was not written\n", output.c_str());
        return 1;
    }
    return 0;
}
