#pragma once
// How the scene finds a shader program by the id its records store. The
// engine's shader library installs itself; without it every id finds nothing.
#include <cstdint>

namespace tarvik {

class ShaderProgram;

class ShaderProgramLookup {
public:
    virtual ~ShaderProgramLookup() = default;
    // Null for 0 or an unknown id.
    virtual ShaderProgram* FindProgram(uint32_t id) const = 0;
    virtual uint32_t GetProgramId(const ShaderProgram& program) const = 0;
};

ShaderProgramLookup* SetShaderProgramLookup(ShaderProgramLookup* lookup); // returns the previous one
// Through the installed lookup; null without one.
ShaderProgram* FindShaderProgram(uint32_t id);
// 0 for a null program or without a lookup.
uint32_t ShaderProgramId(const ShaderProgram* program);

} // namespace tarvik
