// Reads a scene section from arbitrary bytes the way a simulation file's
// load does: through the engine editor on the dummy back end, with the
// conversions of older scenes and the links to simulation items. The first
// byte picks the file version.
#include "core/archive/archive.h"
#include "core/fuzz/quiet_output.h"
#include "engine/render/engine_start.h"
#include "engine/scene/cube_texture.h"
#include "engine/scene/material_library.h"
#include "engine/scene/variable_list.h"
#include "sceneeditor/engine_editor.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/message_log.h"

#include <cstddef>
#include <cstdint>

using namespace tarvik;

namespace {

float PickVersion(uint8_t pick)
{
    // Either side of every gate the conversions look at.
    static const float versions[] = {2.166f, 2.18f, 2.186f, 2.19f, 2.2f, 2.222f, 2.223f, 2.226f,
                                     2.23f,  2.24f, 2.245f, 2.26f, 2.27f, 2.28f, 2.29f, 2.296f};
    return versions[pick % (sizeof versions / sizeof versions[0])];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const bool started = [] {
        StartEngine(2);
        InstallMaterialLibrary();
        InstallSceneVariables();
        GetSimulationExecutive().system.BuildTypeLibrary();
        return true;
    }();
    (void)started;
    QuietOutput quiet;
    ByteSpanStream stream(data + 1, size - 1);
    Archive archive(&stream, false);
    TheMaterialContainer.BeginRead(false);
    TheEngineEditor.LoadScene(archive, PickVersion(data[0]));
    TheEngineEditor.ResetScene();
    DeleteAllCubeTextures();
    TheMaterialContainer.Clear();
    GetSimulationExecutive().system.Clear();
    GetMessageLog().ClearLog();
    return 0;
}
