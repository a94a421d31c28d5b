// Loads a shader library from arbitrary bytes on the dummy back end and
// builds it, as the engine does with its compiled-in library.
#include "core/exception_code.h"
#include "core/fuzz/quiet_output.h"
#include "engine/render/dummy_backend.h"
#include "engine/render/shader_library.h"

#include <cstddef>
#include <cstdint>

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static GFX* engine = [] {
        GFX* gfx = new GFX_Dummy(nullptr);
        gfx->Start(nullptr, false);
        TheShaderLibrary().SetEngine(gfx);
        return gfx;
    }();
    (void)engine;
    QuietOutput quiet;
    try {
        TheShaderLibrary().LoadFrom(data, size);
    } catch (const ExceptionCode&) {
    }
    TheShaderLibrary().Clear();
    return 0;
}
