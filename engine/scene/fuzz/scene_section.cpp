// Reads a whole scene section (lights, cube textures, the scene graph,
// walking areas, links, variables and groups) from arbitrary bytes, through
// the material library, into the fake scene.
#include "engine/scene/cube_texture.h"
#include "engine/scene/fuzz/scene_record_input.h"
#include "engine/scene/material_library.h"
#include "engine/scene/variable_list.h"

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    FuzzScene();
    static const bool installed = [] {
        InstallMaterialLibrary();
        InstallSceneVariables();
        return true;
    }();
    (void)installed;
    QuietOutput quiet;
    ByteSpanStream stream(data + 1, size - 1);
    Archive archive(&stream, false);
    TheMaterialContainer.BeginRead(false);
    LoadSceneSection(archive, FuzzVersion(data[0]), nullptr);
    TheSceneEngine.ClearScene();
    DeleteAllCubeTextures();
    TheMaterialContainer.Clear();
    return 0;
}
