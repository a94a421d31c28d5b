// Reads the scene's mirror groups (a group-list record) from arbitrary bytes.
#include "engine/scene/fuzz/scene_record_input.h"
#include "engine/scene/scene_group.h"

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return ReadFuzzRecord(data, size, [](Archive& archive, float version) {
        SceneGroupList list;
        list.Load(archive, version);
    });
}
