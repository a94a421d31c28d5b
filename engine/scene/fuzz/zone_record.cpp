// Reads a walk-data record (the exclusion zones, in either zone form) from
// arbitrary bytes, then builds a walking area's walk graph from it and walks it.
#include "engine/scene/fuzz/scene_record_input.h"
#include "engine/scene/walk_data.h"
#include "engine/scene/walking_area.h"

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    FuzzScene();
    QuietOutput quiet;
    // The old zone form only exists below 2.139; half the inputs read it.
    static const float versions[] = {1.8f, 2.0f, 2.1f, 2.13f, 2.15f, 2.2f, CurrentFileVersion};
    const float version = versions[data[0] % (sizeof versions / sizeof versions[0])];
    ByteSpanStream stream(data + 1, size - 1);
    Archive archive(&stream, false);
    try {
        WalkingAreaReference area(new WalkingArea());
        area->GetWalkData()->Load(archive, version);
        area->BuildWalkGraph();
        area->AddCrossAreaConnections();
        if (EngineWalkData* graph = area->GetWalkGraph()) {
            WalkPosition position;
            bool yawSet = false, changed = false;
            float yaw = 0.0f;
            Vec2 at{0.0f, 0.0f};
            for (const Vec2 to : {Vec2{40.0f, 0.0f}, Vec2{40.0f, 40.0f}, Vec2{-20.0f, 15.0f}})
                at = graph->Move(at, to, position, yawSet, yaw, changed).ToVec2XZ();
        }
    } catch (const ExceptionCode&) {
    }
    return 0;
}
