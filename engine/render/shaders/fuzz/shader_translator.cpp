// Translates arbitrary text as a shader program's source: its "vs" entry as a
// vertex procedure and its "ps" entry as a pixel procedure, and compiles them
// as the library's GL procedures do (without a GL context), every constant
// check flagged. The first byte chooses the light count.
#include "engine/render/shaders/gl_shaders.h"
#include "engine/render/shaders/shader_translator.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int location = static_cast<int>(data[0] % 5) - 1;
    const std::string source(reinterpret_cast<const char*>(data + 1), size - 1);
    for (const auto& [entry, stage] : {std::pair{"vs", shaders::Stage::Vertex}, std::pair{"ps", shaders::Stage::Pixel}}) {
        const shaders::TranslateResult result = shaders::Translate(source, entry, stage);
        shaders::ErrorLineOf(result.message);
    }
    ShaderProgramGL program;
    program.source = source;
    for (const auto& [entry, kind] : {std::pair{"vs", ShaderProcedure::kVertex}, std::pair{"ps", ShaderProcedure::kPixel}}) {
        auto procedure = std::make_unique<ShaderProcedureGL>(&program);
        procedure->name = entry;
        procedure->kind = kind;
        procedure->location = location;
        procedure->semantics.fill(true);
        int line = 0;
        std::string text;
        procedure->Compile(&line, &text);
    }
    return 0;
}
