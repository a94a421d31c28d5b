// The reader of a built executable's trailer and server list, over any file.
#include "simulation/runtime/trailer.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/tarvik-fuzz-trailer-" + std::to_string(getpid());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    tarvik::PackedFileTrailerReader reader;
    const int32_t archive = reader.GetArchiveOffset(path);
    const int32_t io = reader.GetIODatabaseOffset(path);
    const std::vector<int32_t> codes = reader.ReadServerTypeList(path);
    // Offsets lie inside the file; the list holds no more than its bytes.
    if ((archive >= 0 && static_cast<size_t>(archive) >= size) || (io >= 0 && static_cast<size_t>(io) >= size) ||
        codes.size() * 4 > size)
        __builtin_trap();
    // A file that passes the layout check holds its parts in their order.
    if (reader.HoldsAppendedSimulation(path) && (archive <= 0 || io < archive))
        __builtin_trap();
    std::remove(path.c_str());
    return 0;
}
