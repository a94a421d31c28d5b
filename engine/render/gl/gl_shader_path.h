#pragma once
// What the tri-mesh renderer needs of a shader procedure compiled for GL, so
// that the library's programs draw through the device layer. The GL shader
// objects implement it; a procedure without it draws nothing of its own.
#include "engine/render/gl/gl_api.h"
#include "engine/render/shader_library.h"

namespace tarvik::gl {

class GLShaderProcedureLink {
public:
    virtual ~GLShaderProcedureLink() = default;
    // The linked program of this vertex procedure with the pixel procedure
    // (null: without one); 0 when they do not link.
    virtual GLuint ProgramWith(ShaderProcedure* pixel) = 0;
    // The constant table's defaults, written into the program.
    virtual void SetDefaults(GLuint program) = 0;
    // A semantic's rows of four floats into the program's constant for it;
    // nothing when neither procedure uses it.
    virtual void SetSemantic(GLuint program, ShaderSemantic semantic, const float* rows, int rowCount) = 0;
};

} // namespace tarvik::gl
