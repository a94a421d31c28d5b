/*
 * Forwards id and program queries to the one installed lookup. The pointer is not owned, so a
 * lookup must be replaced here before it is destroyed.
 */
#include "engine/gfx/shader_lookup.h"

#include <utility>

namespace tarvik {

namespace {
ShaderProgramLookup* installedLookup = nullptr;
} // namespace

ShaderProgramLookup* SetShaderProgramLookup(ShaderProgramLookup* lookup)
{
    return std::exchange(installedLookup, lookup);
}

ShaderProgram* FindShaderProgram(uint32_t id)
{
    return id != 0 && installedLookup ? installedLookup->FindProgram(id) : nullptr;
}

uint32_t ShaderProgramId(const ShaderProgram* program)
{
    return program && installedLookup ? installedLookup->GetProgramId(*program) : 0;
}

} // namespace tarvik
