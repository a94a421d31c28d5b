// The factory's load of a structure file and a values file into the three
// servers, as the program does when it opens a simulation.
#include <cstdint>
#include <string>
#include <vector>

#include "dcs/fuzz/fuzz_file.h"
#include "dcs/interfaces.h"

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::MemoryFile file(data, size);
    if (!file.ok())
        return 0;
    Ptr<DCSIServerFactory> factory = GetDCSIServerFactory();
    if (!factory)
        return 0;
    std::vector<Ptr<DCSIServer>> servers = {factory->CreateServer("Honeywell - dummy connection"),
                                            factory->CreateServer("User Defined"),
                                            factory->CreateServer("Fisher - dummy connection")};
    const int32_t offset = size > 0 ? data[0] % 8 : 0;
    factory->LoadStructure(file.Path(), &servers, offset);
    factory->LoadValues(file.Path(), &servers);
    // Whatever was read must stand a cycle and a lookup.
    for (auto& server : servers) {
        if (!server)
            continue;
        server->PrepareCycle(0, nullptr);
        server->ReadValues();
        server->AfterRead();
        server->BeforeWrite();
        server->WriteValues();
        for (int i = 0; i < server->GetCount() && i < 64; ++i)
            if (DCSIItem* item = server->GetItem(i))
                server->FindItemByPath(item->GetName());
    }
    factory->Shutdown();
    return 0;
}
