// Reads a slot record (items of every kind, their tri-mesh nodes, key tracks
// and nested slots) from arbitrary bytes below the geometry root.
#include "engine/scene/engine_slot.h"
#include "engine/scene/fuzz/scene_record_input.h"

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    FuzzScene();
    QuietOutput quiet;
    ByteSpanStream stream(data + 1, size - 1);
    Archive archive(&stream, false);
    std::string error;
    try {
        delete LoadSlot(TheSceneEngine.GetGeometryRoot(), archive, nullptr, FuzzVersion(data[0]), &error);
    } catch (const ExceptionCode&) {
    }
    return 0;
}
