// Reads a placement and item-location record from arbitrary bytes.
#include "engine/scene/fuzz/scene_record_input.h"
#include "engine/scene/item_link.h"

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return ReadFuzzRecord(data, size, [](Archive& archive, float version) {
        ItemLocation location;
        location.LoadWithPlacement(archive, version);
    });
}
