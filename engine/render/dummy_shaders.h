#pragma once
// The dummy back end's shader objects: every procedure compiles, and the
// programs' records are the library's own.
#include "engine/render/shader_library.h"

namespace tarvik {

class ShaderProcedureDummy final : public ShaderProcedure {
public:
    using ShaderProcedure::ShaderProcedure;
    bool Compile(int* errorLine, std::string*) override
    {
        if (errorLine)
            *errorLine = -1;
        return true;
    }
};

class ShaderProgramDummy final : public ShaderProgram {};

} // namespace tarvik
