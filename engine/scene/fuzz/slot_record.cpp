// Reads a slot record (items of every kind, their tri-mesh nodes, key tracks
// and nested slots) from arbitrary bytes below the geometry root.
#include "engine/scene/engine_slot.h"
#include "engine/scene/fuzz/scene_record_input.h"

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return ReadFuzzRecord(data, size, [](Archive& archive, float version) {
        std::string error;
        delete LoadSlot(TheSceneEngine.GetGeometryRoot(), archive, nullptr, version, &error);
    });
}
