/*
 * Turns the entries of a shader program's source into GL shader objects and linked programs, and
 * writes engine values to their uniforms. Compile clears the old state, translates, records the
 * registers of the flagged constants and makes the shader object if a context is current.
 * ProgramWith then pairs a vertex procedure with a pixel procedure, or with a built-in pixel
 * stage, and keeps the link in the vertex procedure's map. SetDefaults and SetSemantic find that
 * entry by program name, so they do nothing for a program that another procedure linked. Two
 * process-wide hooks let a back end drop its vertex layouts and hear that the current program has
 * changed.
 */
#include "engine/render/shaders/gl_shaders.h"

#include <algorithm>

namespace tarvik {

namespace {

void (*vertexLayoutRelease)() = nullptr;
void (*programChangeNotice)() = nullptr;

// Called after each glUseProgram in this code, so that a back end that remembers its bound program
// does not skip a bind it now needs.
void ForgetDeviceProgram()
{
    if (programChangeNotice)
        programChangeNotice();
}
// Room for the values of one constant: 16 matrices or 64 vectors.
constexpr int kPackedFloats = 256;
// Counts successful compiles across all procedures, so no two compiles share a number. The first
// gets 1, which leaves 0 free to stand for the built-in pixel stage in ProgramWith.
uint64_t compileSerial = 0;

// The GLSL names of the semantics, in the order of their flags.
const char* const kSemanticNames[kSemanticCount] = {
    "weight",       "light_pos",       "light_diffuse",   "world_view_proj_matrix", "world_matrix",
    "inv_world_matrix", "view_matrix", "inv_view_matrix", "proj_matrix",            "view_proj_matrix",
    "material_diffuse", "env_strength", "arbitrary",      "bounding_matrix",        "inv_bounding_matrix",
};

// The pixel stage of a vertex procedure that has no pixel procedure: its colour.
const char* const kDefaultPixel = "#version 330 core\n"
                                  "in vec4 v_COLOR0;\nin vec4 v_TEXCOORD0;\nin vec4 v_TEXCOORD1;\n"
                                  "layout(location = 0) out vec4 f_COLOR0;\n"
                                  "void main()\n{\n    f_COLOR0 = v_COLOR0;\n}\n";

// Returns a compiled shader object that the caller must delete, or 0. A failed compile deletes the
// object here without reading its info log, so callers learn that it failed but not why.
GLuint CompileShader(GLenum kind, const std::string& text)
{
    const GLuint shader = glCreateShader(kind);
    if (!shader)
        return 0;
    const char* source = text.c_str();
    // The null length array makes GL read the text up to its terminating zero, which c_str
    // provides.
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Matrix shapes of GL uniform types: columns and rows of the GLSL matrix.
bool MatrixShape(GLenum type, int& columns, int& rows)
{
    // GL names these types columns first: GL_FLOAT_MAT4x3 has 4 columns of 3 rows. For other types
    // the outputs stay untouched, and false sends SetSemantic on to the vector path.
    switch (type) {
    case GL_FLOAT_MAT2: columns = 2; rows = 2; return true;
    case GL_FLOAT_MAT3: columns = 3; rows = 3; return true;
    case GL_FLOAT_MAT4: columns = 4; rows = 4; return true;
    case GL_FLOAT_MAT2x3: columns = 2; rows = 3; return true;
    case GL_FLOAT_MAT2x4: columns = 2; rows = 4; return true;
    case GL_FLOAT_MAT3x2: columns = 3; rows = 2; return true;
    case GL_FLOAT_MAT3x4: columns = 3; rows = 4; return true;
    case GL_FLOAT_MAT4x2: columns = 4; rows = 2; return true;
    case GL_FLOAT_MAT4x3: columns = 4; rows = 3; return true;
    default: return false;
    }
}

// The 0 for types other than float scalars and vectors, such as samplers, makes SetSemantic write
// nothing.
int VectorSize(GLenum type)
{
    switch (type) {
    case GL_FLOAT: return 1;
    case GL_FLOAT_VEC2: return 2;
    case GL_FLOAT_VEC3: return 3;
    case GL_FLOAT_VEC4: return 4;
    default: return 0;
    }
}

} // namespace

// glGetString returns null when no context is current on the calling thread, so the answer holds
// for this thread at this moment.
bool HasCurrentGLContext()
{
    return glGetString(GL_VERSION) != nullptr;
}

void SetVertexLayoutRelease(void (*release)())
{
    vertexLayoutRelease = release;
}

void SetProgramChangeNotice(void (*notice)())
{
    programChangeNotice = notice;
}

void ShaderProgramGL::ReleaseBackEndCache()
{
    if (vertexLayoutRelease)
        vertexLayoutRelease();
}

// ---------------------------------------------------------------- ShaderProcedureGL

ShaderProcedureGL::~ShaderProcedureGL()
{
    Reset();
}

// Without a current context the GL names cannot be deleted and are just forgotten. A failed link
// is stored with program 0 and needs no delete.
void ShaderProcedureGL::ReleaseLinked()
{
    for (auto& [pixel, link] : linked)
        if (link.program && HasCurrentGLContext())
            glDeleteProgram(link.program);
    linked.clear();
}

// Runs first in Compile, so a failed compile leaves no shader object from an earlier one. The old
// serial stays, but with shader at 0 ProgramWith refuses the procedure before looking at it.
void ShaderProcedureGL::Reset()
{
    ReleaseLinked();
    if (shader && HasCurrentGLContext())
        glDeleteShader(shader);
    shader = 0;
    translation = {};
    hasTable = false;
    profile.clear();
    registers = MinusOnes();
    lightPositions.clear();
    lightDiffuse.clear();
    backEndState[0] = backEndState[1] = -1;
    backEndFlag = 0;
}

// A failure in translation, constant checks or GL compile returns false with shader still 0. Both
// output pointers may be null. The error line is set for translation errors; after a failed check
// or GL compile it stays at -1.
bool ShaderProcedureGL::Compile(int* errorLine, std::string* errorText)
{
    Reset();
    if (errorLine)
        *errorLine = -1;
    if (!owner)
        return false;
    const shaders::Stage stage = kind == kPixel ? shaders::Stage::Pixel : shaders::Stage::Vertex;
    shaders::TranslateResult result = shaders::Translate(owner->GetSource(), name, stage);
    // Keeps the first line of the message; without a line break find_first_of gives npos and
    // substr takes the whole text.
    std::string message = result.message.substr(0, result.message.find_first_of("\r\n"));
    if (!result.ok) {
        if (errorText)
            *errorText = message.empty() ? "Unspecified error" : message;
        if (errorLine)
            *errorLine = shaders::ErrorLineOf(message);
        return false;
    }
    translation = std::move(result.shader);
    hasTable = true;
    profile = translation.profile;
    compileOutput = translation.glsl;
    // Written before the checks, which replace it with their own text if one fails.
    if (errorText)
        *errorText = "Compile succeeded, profile used: " + profile;

    // The components are compared with the constant's columns. The two light semantics are left
    // out because they are arrays sized by the light count, checked further down.
    const struct {
        ShaderSemantic semantic;
        int components;
    } checks[] = {
        {kSemanticMaterialDiffuse, 4}, {kSemanticEnvStrength, 1},     {kSemanticWeight, 1},
        {kSemanticWorldMatrix, 4},     {kSemanticInvWorldMatrix, 4},  {kSemanticViewMatrix, 4},
        {kSemanticInvViewMatrix, 4},   {kSemanticProjMatrix, 4},      {kSemanticArbitrary, 4},
        {kSemanticViewProjMatrix, 4},  {kSemanticWorldViewProjMatrix, 4}, {kSemanticBoundingMatrix, 4},
        {kSemanticInvBoundingMatrix, 4},
    };
    for (const auto& check : checks) {
        // Semantics that are not flagged keep register -1, even if the source declares such a
        // constant.
        if (!semantics[check.semantic])
            continue;
        const int reg = ValidateConstant(std::string("$") + kSemanticNames[check.semantic], errorText,
                                         check.components, 0, 0);
        if (reg < 0)
            return false;
        registers[check.semantic] = reg;
    }
    // Here location serves as the light count; at 0 or below the light constants are not checked,
    // even if flagged. With 3 lights and $light_pos at register 10, one register per element,
    // lightPositions becomes 10, 11, 12 and the semantic's own register 10.
    if (location > 0 && hasTable) {
        for (int i = 0; i < location; ++i) {
            if (semantics[kSemanticLightPos]) {
                const int reg = ValidateConstant("$light_pos", errorText, 3, i, location);
                if (reg < 0)
                    return false;
                lightPositions.push_back(reg);
            }
            if (semantics[kSemanticLightDiffuse]) {
                const int reg = ValidateConstant("$light_diffuse", errorText, 4, i, location);
                if (reg < 0)
                    return false;
                lightDiffuse.push_back(reg);
            }
        }
        if (!lightPositions.empty())
            registers[kSemanticLightPos] = lightPositions.front();
        if (!lightDiffuse.empty())
            registers[kSemanticLightDiffuse] = lightDiffuse.front();
    }

    // Without a context the compile still succeeds and the registers can be read, but ProgramWith
    // returns 0 until a later Compile runs with a context.
    if (HasCurrentGLContext()) {
        shader = CompileShader(kind == kPixel ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER, translation.glsl);
        if (!shader) {
            if (errorText)
                *errorText = kind == kPixel ? "The code seems to be ok, but creating the pixel shader failed."
                                            : "The code seems to be ok, but creating the vertex shader failed.";
            return false;
        }
    }
    // The new number makes links built with this pixel procedure's previous compile stale.
    serial = ++compileSerial;
    return true;
}

// The first check that fails supplies the error text. An arraySize of 0 asks for a single
// constant, and element is then ignored; otherwise the constant must be a vector array of exactly
// arraySize elements.
int ShaderProcedureGL::ValidateConstant(const std::string& constantName, std::string* errorText, int components,
                                        int element, int arraySize) const
{
    const auto fail = [errorText](const std::string& text) {
        if (errorText)
            *errorText = text;
        return -1;
    };
    if (!hasTable)
        return fail("Constant table not found.");
    const shaders::ShaderConstant* c = translation.FindConstant(constantName);
    if (!c)
        return fail("The constant '" + constantName + "' is required but not found.");
    if (c->columns != components)
        return fail("The component count of the constant '" + constantName + "' is invalid. Expected: " +
                    std::to_string(components) + ", found: " + std::to_string(c->columns) + ".");
    if (c->type != shaders::ShaderConstant::Type::Float)
        return fail("The constant '" + constantName + "' is not a float or a floatx.");
    if (arraySize == 0) {
        // A matrix constant with several elements passes here and yields the register of its first
        // one.
        if (c->IsVector() && c->elements > 1)
            return fail("The constant '" + constantName + "' is an array, but we are looking for a scalar.");
        return c->registerIndex;
    }
    if (!c->IsVector())
        return fail("The constant '" + constantName + "' is a scalar, but we are looking for an array.");
    if (c->elements != arraySize)
        return fail("The array size of the constant '" + constantName + "' is invalid. Expected: " +
                    std::to_string(arraySize) + ", found: " + std::to_string(c->elements) + ".");
    if (element < 0 || element >= c->elements)
        return fail("Couldn't read the array element from the constant '" + constantName + "'.");
    // Element 2 of an array that starts at register 4, with one register per element, is register
    // 6.
    return c->registerIndex + element * c->RegistersPerElement();
}

// The vertex procedure owns the program it returns, so callers must not delete it. A null pixel
// selects the built-in stage. The result is 0 for a wrong kind, a missing shader object, no
// context or a failed link.
GLuint ShaderProcedureGL::ProgramWith(ShaderProcedure* pixel)
{
    if (kind != kVertex || !shader || !HasCurrentGLContext())
        return 0;
    // The cast gives null both for a null pixel and for a procedure of another class, so the next
    // test looks at pixel itself to tell them apart.
    auto* pixelGL = dynamic_cast<ShaderProcedureGL*>(pixel);
    if (pixel && (!pixelGL || pixelGL->kind != kPixel || !pixelGL->shader))
        return 0;
    const uint64_t pixelSerial = pixelGL ? pixelGL->serial : 0;
    const auto found = linked.find(pixel);
    if (found != linked.end()) {
        // The map key is an address, which a new procedure may reuse after an old one is
        // destroyed; the serial catches that as well as a recompile. A failed link matches too and
        // returns 0, so a broken pair is not linked again on each call.
        if (found->second.pixelSerial == pixelSerial)
            return found->second.program;
        if (found->second.program)
            glDeleteProgram(found->second.program);
        linked.erase(found);
    }
    Linked link;
    link.pixelSerial = pixelSerial;
    // The default stage is made for this link alone: a shader name kept
    // across links could belong to another context by the next one.
    const GLuint defaultPixel = pixelGL ? 0 : CompileShader(GL_FRAGMENT_SHADER, kDefaultPixel);
    const GLuint fragment = pixelGL ? pixelGL->shader : defaultPixel;
    if (fragment) {
        const GLuint program = glCreateProgram();
        glAttachShader(program, shader);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        // A linked program no longer needs its shader objects. Detaching lets GL free one as soon
        // as it is deleted, instead of holding it until the program goes.
        glDetachShader(program, shader);
        glDetachShader(program, fragment);
        if (ok == GL_TRUE) {
            link.program = program;
            for (size_t s = 0; s < kSemanticCount; ++s) {
                const std::string uniform = std::string("c_") + kSemanticNames[s];
                Uniform& u = link.uniforms[s];
                u.location = glGetUniformLocation(program, uniform.c_str());
                // The linker drops unused uniforms, which gives -1 here. The size then stays 0 and
                // SetSemantic skips the semantic.
                if (u.location < 0)
                    continue;
                // The uniform's own type and array size decide how rows are written.
                GLint count = 0;
                glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
                for (GLint i = 0; i < count; ++i) {
                    char nameBuffer[64];
                    GLsizei length = 0;
                    GLint size = 0;
                    GLenum type = 0;
                    glGetActiveUniform(program, static_cast<GLuint>(i), sizeof nameBuffer, &length, &size, &type,
                                       nameBuffer);
                    std::string active(nameBuffer, static_cast<size_t>(std::max<GLsizei>(length, 0)));
                    // GL may report an array as "c_light_pos[0]", which must lose its last three
                    // characters to equal "c_light_pos".
                    if (active.size() > 3 && active.compare(active.size() - 3, 3, "[0]") == 0)
                        active.resize(active.size() - 3);
                    if (active == uniform) {
                        u.type = type;
                        u.size = size;
                        break;
                    }
                }
            }
        } else {
            glDeleteProgram(program);
        }
    }
    if (defaultPixel)
        glDeleteShader(defaultPixel);
    linked[pixel] = link;
    return link.program;
}

// Failed links hold program 0, so callers must reject 0 themselves or they could be given such an
// entry.
ShaderProcedureGL::Linked* ShaderProcedureGL::FindLinked(GLuint program)
{
    for (auto& [pixel, link] : linked)
        if (link.program == program)
            return &link;
    return nullptr;
}

// Points the two samplers at texture units 0 and 1 once per link; a relink makes a new entry with
// the flag unset, so they are written again. The program stays current afterwards.
void ShaderProcedureGL::SetDefaults(GLuint program)
{
    Linked* link = FindLinked(program);
    if (!program || !link || link->defaultsWritten)
        return;
    link->defaultsWritten = true;
    glUseProgram(program);
    ForgetDeviceProgram();
    const GLint first = glGetUniformLocation(program, "c_texture0");
    const GLint second = glGetUniformLocation(program, "c_texture1");
    if (first >= 0)
        glUniform1i(first, 0);
    if (second >= 0)
        glUniform1i(second, 1);
}

// rows holds rowCount rows of 4 floats, whatever the uniform's own width. They are repacked
// without gaps, as GL reads them. Surplus rows are ignored, and if there are too few, the later
// array elements keep their values. The program stays current afterwards.
void ShaderProcedureGL::SetSemantic(GLuint program, ShaderSemantic semantic, const float* rows, int rowCount)
{
    if (!program || !rows || rowCount <= 0 || semantic >= kSemanticCount)
        return;
    const Linked* link = FindLinked(program);
    if (!link)
        return;
    const Uniform& u = link->uniforms[semantic];
    if (u.location < 0 || u.size <= 0)
        return;
    glUseProgram(program);
    ForgetDeviceProgram();
    int columns = 0, matrixRows = 0;
    if (MatrixShape(u.type, columns, matrixRows)) {
        // GLSL matRxC of a floatRxC constant: column j holds row j of the engine's matrix.
        const int count = std::min({u.size, rowCount / columns, kPackedFloats / (columns * matrixRows)});
        // The count is in whole matrices: 6 rows for a mat4 give 6 / 4 = 1, and 3 rows give 0. The
        // capacity limit, 256 / 16 = 16 for a mat4, keeps packed from overflowing.
        if (count <= 0)
            return;
        std::array<float, kPackedFloats> packed;
        size_t at = 0;
        // This order is already column-major, hence GL_FALSE for transpose below. For a mat4x3, m
        // = 1, j = 2, k = 1 reads rows[(4 + 2) * 4 + 1] = rows[25] into packed[12 + 6 + 1] =
        // packed[19].
        for (int m = 0; m < count; ++m)
            for (int j = 0; j < columns; ++j)
                for (int k = 0; k < matrixRows; ++k)
                    packed[at++] = rows[(m * columns + j) * 4 + k];
        switch (u.type) {
        case GL_FLOAT_MAT2: glUniformMatrix2fv(u.location, count, GL_FALSE, packed.data()); break;
        case GL_FLOAT_MAT3: glUniformMatrix3fv(u.location, count, GL_FALSE, packed.data()); break;
        case GL_FLOAT_MAT4: glUniformMatrix4fv(u.location, count, GL_FALSE, packed.data()); break;
        case GL_FLOAT_MAT2x3: glUniformMatrix2x3fv(u.location, count, GL_FALSE, packed.data()); break;
        case GL_FLOAT_MAT2x4: glUniformMatrix2x4fv(u.location, count, GL_FALSE, packed.data()); break;
        case GL_FLOAT_MAT3x2: glUniformMatrix3x2fv(u.location, count, GL_FALSE, packed.data()); break;
        case GL_FLOAT_MAT3x4: glUniformMatrix3x4fv(u.location, count, GL_FALSE, packed.data()); break;
        case GL_FLOAT_MAT4x2: glUniformMatrix4x2fv(u.location, count, GL_FALSE, packed.data()); break;
        case GL_FLOAT_MAT4x3: glUniformMatrix4x3fv(u.location, count, GL_FALSE, packed.data()); break;
        default: break;
        }
        return;
    }
    const int size = VectorSize(u.type);
    if (size == 0)
        return;
    // At least 1, since u.size and rowCount are positive here. For a vec3 the capacity limit is
    // 256 / 3 = 85 elements.
    const int count = std::min({u.size, rowCount, kPackedFloats / size});
    std::array<float, kPackedFloats> packed;
    size_t at = 0;
    // Takes the leading floats of each row: element 1 of a vec3 array comes from rows[4] to
    // rows[6], and rows[7] is skipped.
    for (int e = 0; e < count; ++e)
        for (int k = 0; k < size; ++k)
            packed[at++] = rows[e * 4 + k];
    switch (size) {
    case 1: glUniform1fv(u.location, count, packed.data()); break;
    case 2: glUniform2fv(u.location, count, packed.data()); break;
    case 3: glUniform3fv(u.location, count, packed.data()); break;
    default: glUniform4fv(u.location, count, packed.data()); break;
    }
}

} // namespace tarvik
