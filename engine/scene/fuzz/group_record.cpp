// Reads the scene's mirror groups (a group-list record) from arbitrary bytes.
#include "engine/scene/fuzz/scene_record_input.h"
#include "engine/scene/scene_group.h"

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
        SceneGroupList list;
        list.Load(archive, FuzzVersion(data[0]));
    } catch (const ExceptionCode&) {
    }
    return 0;
}
