#pragma once
// The shader library's programs and procedures on OpenGL. A procedure
// compiles by translating its entry of the program's source (the first
// profile whose limits it fits), checking the engine constants it is flagged
// for against the translation's constant table, and, while a GL context is
// current, making its GL shader object. A vertex procedure links itself with
// a pixel procedure into one GL program on first use and keeps it.
#include "engine/render/gl/gl_shader_path.h"
#include "engine/render/shader_library.h"
#include "engine/render/shaders/shader_translator.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tarvik {

class ShaderProcedureGL : public ShaderProcedure, public gl::GLShaderProcedureLink {
public:
    using ShaderProcedure::ShaderProcedure;
    ~ShaderProcedureGL() override;
    bool Compile(int* errorLine, std::string* errorText) override;

    // The register of the constant (its element for an array) or -1, with
    // the reason in errorText.
    int ValidateConstant(const std::string& constantName, std::string* errorText, int components, int element,
                         int arraySize) const;

    GLuint ProgramWith(ShaderProcedure* pixel) override;
    void SetDefaults(GLuint program) override;
    void SetSemantic(GLuint program, ShaderSemantic semantic, const float* rows, int rowCount) override;

    const std::string& GetProfile() const { return profile; }
    const shaders::TranslatedShader& GetTranslation() const { return translation; }
    // -1 when unused; for the lights, the register of light 0.
    int GetRegister(ShaderSemantic semantic) const { return registers[semantic]; }
    const std::vector<int>& GetLightPositionRegisters() const { return lightPositions; }
    const std::vector<int>& GetLightDiffuseRegisters() const { return lightDiffuse; }
    // The GL shader object; 0 without a context at the compile.
    GLuint GetShader() const { return shader; }

private:
    struct Uniform {
        GLint location = -1;
        GLenum type = 0;
        GLint size = 0;
    };
    struct Linked {
        GLuint program = 0;
        uint64_t pixelSerial = 0; // the pixel procedure's compile it was linked with
        std::array<Uniform, kSemanticCount> uniforms{};
        bool defaultsWritten = false; // uniform values stay with the program once written
    };

    void Reset();
    void ReleaseLinked();
    Linked* FindLinked(GLuint program);

    shaders::TranslatedShader translation;
    bool hasTable = false;
    std::string profile;
    GLuint shader = 0;
    uint64_t serial = 0; // which compile made the shader object
    std::array<int, kSemanticCount> registers = MinusOnes();
    std::vector<int> lightPositions, lightDiffuse;
    std::map<const ShaderProcedure*, Linked> linked; // by pixel procedure (null: the default stage)

    static std::array<int, kSemanticCount> MinusOnes()
    {
        std::array<int, kSemanticCount> a{};
        a.fill(-1);
        return a;
    }
};

class ShaderProgramGL : public ShaderProgram {
public:
    // Empties the engine-wide cache of vertex layouts.
    void ReleaseBackEndCache() override;
};

// The back end names the function that empties its vertex layouts (null: none).
void SetVertexLayoutRelease(void (*release)());
// The back end names the function told that a shader object made its program
// current (null: none), since the back end skips binding a program it bound.
void SetProgramChangeNotice(void (*notice)());

// Whether a GL context is current, so that shader objects can be made.
bool HasCurrentGLContext();

} // namespace tarvik
