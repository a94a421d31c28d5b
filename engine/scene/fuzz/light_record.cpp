// Reads a scene light's record from arbitrary bytes.
#include "engine/scene/fuzz/scene_record_input.h"
#include "engine/scene/object_light.h"

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    QuietOutput quiet;
    ByteSpanStream stream(data + 1, size - 1);
    Archive archive(&stream, false);
    try {
        ObjectLight light;
        // The first byte is spent on the version: odd reads the current one, even reads 2.25, so 7
        // gives the current version and 4 gives 2.25.
        light.Load(archive, data[0] % 2 ? CurrentFileVersion : 2.25f);
        light.SetFrame(light.GetLastFrame() / 2);
    } catch (const ExceptionCode&) {
    }
    return 0;
}
