// Measures picture headers of arbitrary bytes, as picture files are measured
// before they are decoded.
#include "engine/scene/image_size.h"

#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    tarvik::ImageSize measured;
    tarvik::ReadImageSize(in, measured);
    return 0;
}
