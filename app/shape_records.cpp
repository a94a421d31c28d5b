#include "app/shape_records.h"

#include "simulation/objects/drawing_data.h"
#include "world/editor/editor_host.h"
#include "world/model/shape_handle.h"

namespace tarvik {

void InstallShapeRecords()
{
    ItemShapeServices& services = EditorShapeServices();
    if (!GetItemShapeServices())
        SetItemShapeServices(&services);
    // The scene's links keep the shapes they point at over a save by these.
    InstallWorldItemKeys();
}

} // namespace tarvik
