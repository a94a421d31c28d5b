#pragma once
// The shader translator: one entry function of a program written in our
// shader subset (tools/enginedata/README.md) becomes a GLSL 3.30 core shader,
// with the table of the engine constants it uses and the first profile of the
// trial order whose limits it fits. Anything outside the subset is an error
// "(line): error: text", line counted from 1, as a compiler would report it.
//
// What the GLSL side looks like, so that any vertex and pixel procedure link:
//   vertex inputs   `layout(location = L) in vec4 a_<SEMANTIC><n>` at the
//                   locations of ShaderAttributeLocation
//   varyings        always all of `v_COLOR0`, `v_TEXCOORD0`, `v_TEXCOORD1`
//                   (vec4; what a vertex procedure does not write is 0, 0, 0, 1)
//   pixel output    `layout(location = 0) out vec4 f_COLOR0`
//   constants       `uniform <type> c_<name>`, samplers `c_texture0` and
//                   `c_texture1` (texture units 0 and 1)
// Matrices keep the engine's row-major data: a floatRxC constant is a GLSL
// matRxC uploaded without transposing, and mul(v, M) becomes (M * v).
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik::shaders {

enum class Stage { Vertex, Pixel };

// Vertex elements as the vertex layouts name them.
enum class VertexUsage { Position, PositionT, Normal, PointSize, Color, TexCoord };
// The attribute location of an element of stream j (0 or 1), as the vertex
// layouts bind them: element + 7 j, the elements numbered position 0,
// transformed position 1, normal 2, point size 3, diffuse 4, first texture
// set 5, second 6. For TexCoord the index is the set (0 or 1) of stream 0.
// -1 outside those.
int ShaderAttributeLocation(VertexUsage usage, int usageIndex);

// One entry of the constant table: a uniform parameter that the entry uses.
struct ShaderConstant {
    enum class Type { Float, Sampler };
    std::string name;   // "$" + the parameter's name, as the validation names it
    Type type = Type::Float;
    int rows = 1;       // 1 for scalars and vectors
    int columns = 1;    // components of a vector, columns of a matrix
    int elements = 1;   // the array size; 1 for a plain constant
    int registerIndex = 0; // float constants: 4-float registers in declaration
                           // order; samplers: the texture unit
    int RegistersPerElement() const { return rows; }
    bool IsVector() const { return type == Type::Float && rows == 1 && columns > 1; }
    std::string GlslName() const; // "c_" + the name without "$"
};

struct ShaderProfile {
    const char* name;
    int instructions;     // arithmetic slots (pixel profiles of 1.x and 2.0 count textures apart)
    int textureReads;     // -1: counted with the instructions
    int constantRegisters;
    int temporaries;
    bool divideAndRoots;  // `/`, normalize, length
    bool minMaxAbs;
    bool vertexTextures;  // tex2D in a vertex procedure
    int dependentReads;   // how deep texture coordinates may come from arithmetic (0: inputs only)
};
// The trial order of each kind, lowest first, and the profile whose messages
// stand for a procedure that fits none.
const std::vector<ShaderProfile>& VertexProfiles();
const std::vector<ShaderProfile>& PixelProfiles();
const ShaderProfile& FallbackProfile(Stage stage);

// What the procedure needs, as the profiles count it.
struct ShaderCost {
    int instructions = 0;
    int textureReads = 0;
    int constantRegisters = 0;
    int temporaries = 0;
    bool usesDivideOrRoot = false;
    bool usesMinMaxAbs = false;
    int dependentDepth = 0; // 0: every texture read takes an input as it is
};

struct TranslatedShader {
    std::string profile;
    std::string glsl;
    std::vector<ShaderConstant> constants;
    ShaderCost cost;
    const ShaderConstant* FindConstant(const std::string& name) const;
};

struct TranslateResult {
    bool ok = false;
    TranslatedShader shader;
    std::string message; // the first error, "(line): error: ..."; empty on success
};

// Translates the entry of the source for the stage. Every function of the
// source must be in the subset; only the entry is translated.
TranslateResult Translate(const std::string& source, const std::string& entry, Stage stage);

// The error line of a compiler message: the number after the first "(",
// minus 1 when positive; -1 without one.
int ErrorLineOf(const std::string& message);

} // namespace tarvik::shaders
