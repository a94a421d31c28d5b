// Reads a placement and item-location record from arbitrary bytes.
#include "engine/scene/fuzz/scene_record_input.h"
#include "engine/scene/item_link.h"

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    FuzzScene();
    QuietOutput quiet;
    ByteSpanStream stream(data + 1, size - 1);
    Archive archive(&stream, false);
    try {
        ItemLocation location;
        location.LoadWithPlacement(archive, FuzzVersion(data[0]));
    } catch (const ExceptionCode&) {
    }
    return 0;
}
