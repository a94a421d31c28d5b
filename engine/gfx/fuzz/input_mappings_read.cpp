// Any bytes as the input mappings file; what is read must write and read back the same.
#include "engine/gfx/input_mappings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const tarvik::InputMappings read =
        tarvik::ReadInputMappings(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!(tarvik::ReadInputMappings(tarvik::WriteInputMappings(read)) == read))
        std::abort();
    return 0;
}
