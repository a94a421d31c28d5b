// Reads an item-link record (a tree of links) from arbitrary bytes.
#include "engine/scene/fuzz/scene_record_input.h"
#include "engine/scene/item_link.h"

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return ReadFuzzRecord(data, size, [](Archive& archive, float version) {
        ItemLinkReference link(new ItemLink());
        link->Load(archive, version);
    });
}
