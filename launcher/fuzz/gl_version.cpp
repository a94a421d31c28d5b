// Any bytes as the driver's GL_VERSION text: read without a crash, and a
// version is accepted only when the text begins with it.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "launcher/launcher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tarvik::launcher;
    std::string text(reinterpret_cast<const char*>(data), size);
    PackedVersion version = ParseGLVersion(text);
    if (version != 0 && !std::isdigit(static_cast<unsigned char>(text[0])))
        std::abort();
    GraphicsReport report{ProbeFailure::None, text, 2};
    CheckGraphics(report);
    return 0;
}
