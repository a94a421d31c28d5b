// Reads the 3D settings block of a configuration file from arbitrary bytes.
// The first byte picks the file version, around the block's gates.
#include "core/archive/archive.h"
#include "core/exception_code.h"
#include "core/fuzz/quiet_output.h"
#include "world/editor/editor_host.h"

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    QuietOutput quiet;
    static const float versions[] = {2.172f, 2.173f, 2.174f, 2.176f, 2.179f, 2.18f, 2.296f};
    const float version = versions[data[0] % (sizeof versions / sizeof versions[0])];
    ByteSpanStream stream(data + 1, size - 1);
    Archive archive(&stream, false);
    try {
        TheEditorHost.ReadSceneSettings(archive, version);
    } catch (const ExceptionCode&) {
    }
    return 0;
}
