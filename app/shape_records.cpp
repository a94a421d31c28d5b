#include "app/shape_records.h"

#include "simulation/objects/drawing_data.h"
#include "world/editor/editor_host.h"

namespace tarvik {

void InstallShapeRecords()
{
    ItemShapeServices& services = EditorShapeServices();
    if (!GetItemShapeServices())
        SetItemShapeServices(&services);
}

} // namespace tarvik
