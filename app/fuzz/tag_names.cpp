// The tag-name file reader over any bytes: it ends, and every name it gives
// is trimmed, not empty and free of line ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "app/bulk_tags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    for (const std::string& name : tarvik::ReadTagNames(in)) {
        if (name.empty() || name.find('\n') != std::string::npos || name.front() == ' ' || name.back() == ' ' ||
            name.front() == '\t' || name.back() == '\t')
            std::abort();
    }
    return 0;
}
