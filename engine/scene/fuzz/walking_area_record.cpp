// Reads a walking-area record (walk data, links, placement, hooks, maps) and
// its variable references from arbitrary bytes.
#include "engine/scene/fuzz/scene_record_input.h"
#include "engine/scene/walking_area.h"

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    FuzzScene();
    QuietOutput quiet;
    const float version = FuzzVersion(data[0]);
    ByteSpanStream stream(data + 1, size - 1);
    Archive archive(&stream, false);
    try {
        WalkingAreaReference area(new WalkingArea());
        area->Load(archive, version);
        area->LoadVariableReferences(archive, version);
        area->BuildWalkGraph();
    } catch (const ExceptionCode&) {
    }
    return 0;
}
