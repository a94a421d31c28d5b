/*
 * Turns the engine's fixed-function states into OpenGL 3.3 core calls. The setters record states,
 * lights, matrices and textures; some reach GL at once, the others wait for the next draw. A draw
 * goes through PrepareDraw, which packs the states that shape the shader text into a
 * FixedFunctionKey, finds or generates the program for it, and then uploads uniforms, textures and
 * samplers. KeyChanged marks the key for rebuilding, and Touch marks the shared uniforms for a new
 * upload. A program set with UseProgram bypasses the generated ones until SetFVF is called. A GL
 * context must be current throughout, from constructor to destructor.
 */
#include "engine/render/gl/gl_device.h"

#include "engine/render/gl/gl_vertex_layout.h"
#include "engine/scene/engine_log.h"
#include "engine/scene/vertex_formats.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tarvik::gl {

namespace {

constexpr GLenum MaxAnisotropyParameter = 0x84FE; // GL_TEXTURE_MAX_ANISOTROPY

// States are stored as 32-bit words, so a float state keeps its bit pattern: 1.0f is stored as
// 0x3F800000, and BitsFloat turns it back.
uint32_t FloatBits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

float BitsFloat(uint32_t u)
{
    return std::bit_cast<float>(u);
}

// Alpha sits in the top byte but comes out last, as w: 0x80FF0000 becomes (1, 0, 0, 0.502), since
// 128 / 255 is 0.502.
Vec4 UnpackARGB(uint32_t c)
{
    return {static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
            static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>(c >> 24) / 255.0f};
}

// CmpAlways has no case of its own; it and unknown values, 0 included, take the default and let
// everything pass.
GLenum CompareFunction(uint32_t value)
{
    switch (value) {
    case CmpNever: return GL_NEVER;
    case CmpLess: return GL_LESS;
    case CmpEqual: return GL_EQUAL;
    case CmpLessEqual: return GL_LEQUAL;
    case CmpGreater: return GL_GREATER;
    case CmpNotEqual: return GL_NOTEQUAL;
    case CmpGreaterEqual: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

// BlendOne is served by the default, as is a value not listed here.
GLenum BlendFactor(uint32_t value)
{
    switch (value) {
    case BlendZero: return GL_ZERO;
    case BlendSrcColor: return GL_SRC_COLOR;
    case BlendInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case BlendSrcAlpha: return GL_SRC_ALPHA;
    case BlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case BlendDestAlpha: return GL_DST_ALPHA;
    case BlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case BlendDestColor: return GL_DST_COLOR;
    case BlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ONE;
    }
}

// The Sat operations clamp and the plain ones wrap: in an 8-bit stencil buffer, 255 incremented
// stays 255 with GL_INCR and becomes 0 with GL_INCR_WRAP.
GLenum StencilOperation(uint32_t value)
{
    switch (value) {
    case StencilOpZero: return GL_ZERO;
    case StencilOpReplace: return GL_REPLACE;
    case StencilOpIncrSat: return GL_INCR;
    case StencilOpDecrSat: return GL_DECR;
    case StencilOpInvert: return GL_INVERT;
    case StencilOpIncr: return GL_INCR_WRAP;
    case StencilOpDecr: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

// GL 3.3 core has no mirror-once mode, so AddressMirrorOnce shares the repeating mirror.
GLint WrapMode(uint32_t value)
{
    switch (value) {
    case AddressMirror:
    case AddressMirrorOnce: return GL_MIRRORED_REPEAT;
    case AddressClamp: return GL_CLAMP_TO_EDGE;
    case AddressBorder: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
    }
}

// --- Program generation.

const char* MaterialSourceExpression(int source, bool hasDiffuse, const char* material)
{
    // The returned pointer is good until the next call on the same thread, so a caller must copy
    // the text before asking for another. A source other than McsMaterial counts if the vertex has
    // a diffuse colour; otherwise the material's uniform stands in.
    static thread_local std::string text;
    text = (source != McsMaterial && hasDiffuse) ? std::string("aDiffuse") : std::string(material);
    return text.c_str();
}

// Names the shader variable for an argument; the low four bits select it. A stage that asks for
// its texture while none is bound reads vDiffuse, because the sample variable, "t1" for stage 1,
// is declared just for textured stages.
std::string StageArgument(int arg, int stage, bool textured)
{
    switch (arg & 0xF) {
    case TaDiffuse: return "vDiffuse";
    case TaCurrent: return "current";
    // A char, not "t": GCC 12 misreads a one-letter literal plus a string as an overlapping copy.
    case TaTexture: return textured ? 't' + std::to_string(stage) : std::string("vDiffuse");
    case TaTFactor: return "uTextureFactor";
    case TaSpecular: return "vSpecular";
    default: return "current";
    }
}

// The swizzle picks the half being computed, ".rgb" or ".a", for both operands. TopModulate on
// "t0" and "current" with ".rgb" gives "(t0).rgb * (current).rgb". An operation not listed passes
// the first argument on.
std::string StageOperation(int op, const std::string& a, const std::string& b, const char* swizzle)
{
    const std::string x = "(" + a + ")" + swizzle;
    const std::string y = "(" + b + ")" + swizzle;
    switch (op) {
    case TopSelectArg1: return x;
    case TopSelectArg2: return y;
    case TopModulate: return x + " * " + y;
    case TopModulate2x: return "2.0 * " + x + " * " + y;
    case TopModulate4x: return "4.0 * " + x + " * " + y;
    case TopAdd: return x + " + " + y;
    case TopAddSigned: return x + " + " + y + " - 0.5";
    case TopSubtract: return x + " - " + y;
    default: return x;
    }
}

// Has two special answers: null for CmpNever, where the caller discards every fragment, and an
// empty string for always, where it writes no test.
const char* CompareOperator(int function)
{
    switch (function) {
    case CmpNever: return nullptr;
    case CmpLess: return "<";
    case CmpEqual: return "==";
    case CmpLessEqual: return "<=";
    case CmpGreater: return ">";
    case CmpNotEqual: return "!=";
    case CmpGreaterEqual: return ">=";
    default: return "";
    }
}

} // namespace

std::size_t FixedFunctionKeyHash::operator()(const FixedFunctionKey& key) const
{
    std::size_t h = static_cast<std::size_t>(key.fvf);
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    // The fields are shifted so that they do not overlap: materialSources fills bits 2 to 9, so
    // lightCount starts at 10. In the next line lightTypes needs 16 bits, two for each of eight
    // lights, so alphaTest starts at 16.
    mix(key.lighting | key.specular << 1 | key.materialSources << 2 | key.lightCount << 10);
    mix(key.lightTypes | key.alphaTest << 16 | static_cast<std::size_t>(key.stages) << 24);
    // Stages past key.stages are left out; MakeKey does not fill them, so they cannot tell two of
    // its keys apart.
    for (int i = 0; i < key.stages; ++i) {
        const auto& s = key.stage[i];
        mix(s.colorOp | s.colorArg1 << 8 | s.colorArg2 << 16 | static_cast<std::size_t>(s.alphaOp) << 24);
        mix(s.alphaArg1 | s.alphaArg2 << 8 | s.texCoord << 16 | static_cast<std::size_t>(s.texture) << 24);
    }
    return h;
}

// Writes the vertex shader text from the key alone, so that equal keys can share one program. The
// outputs it declares must match, in name and type, the inputs that FixedFunctionFragmentSource
// declares for the same key.
std::string FixedFunctionVertexSource(const FixedFunctionKey& key)
{
    // A vertex format without a description is treated as a bare position: the tests below all
    // come out false and the number of texture sets is 0.
    const VertexInfo* info = VertexInfoForFVF(key.fvf);
    const bool transformed = info && info->transformedPosition >= 0;
    const bool hasNormal = info && info->normal >= 0;
    const bool hasDiffuse = info && info->diffuse >= 0;
    const bool hasPointSize = info && info->pointSize >= 0;
    const int sets = info ? info->textureSets : 0;
    std::string s = "#version 330 core\n";
    // The location comes from the element and not from the linker. VertexLayouts::Bind is told the
    // format but not the program, so the generated programs must agree on where each element
    // arrives.
    auto in = [&s](int element, const char* type, const char* name) {
        s += "layout(location = " + std::to_string(AttributeLocation(element, 0)) + ") in " + type + " " + name + ";\n";
    };
    if (transformed)
        in(ElementTransformed, "vec4", "aTransformed");
    else
        in(ElementPosition, "vec3", "aPosition");
    if (hasNormal)
        in(ElementNormal, "vec3", "aNormal");
    if (hasPointSize)
        in(ElementPointSize, "float", "aPointSize");
    if (hasDiffuse)
        in(ElementDiffuse, "vec4", "aDiffuse");
    if (sets >= 1)
        in(ElementTexture1, "vec2", "aTex0");
    if (sets >= 2)
        in(ElementTexture2, "vec2", "aTex1");
    s += "uniform mat4 uWorld;\nuniform mat4 uView;\nuniform mat4 uProjection;\nuniform vec2 uViewport;\n"
         "uniform float uPointSize;\n";
    // Vertices that arrive already transformed skip lighting even if the key asks for it and carry
    // their own colour through.
    const bool lit = key.lighting && !transformed;
    if (lit) {
        s += "uniform vec4 uMatDiffuse, uMatAmbient, uMatSpecular, uMatEmissive;\nuniform float uMatPower;\n"
             "uniform vec4 uGlobalAmbient;\n";
        // GLSL does not allow arrays of size 0, so the light uniforms are declared just when there
        // is a light to fill them.
        if (key.lightCount > 0) {
            const std::string n = std::to_string(key.lightCount);
            s += "uniform vec4 uLightPosition[" + n + "], uLightDirection[" + n + "], uLightDiffuse[" + n +
                 "], uLightSpecular[" + n + "], uLightAmbient[" + n + "], uLightAttenuation[" + n +
                 "], uLightSpot[" + n + "];\n";
        }
    }
    s += "out vec4 vDiffuse;\nout vec4 vSpecular;\n";
    // A texture value of 2 marks a cube map, which is looked up with a three-part direction; a 2D
    // texture takes two coordinates. The fragment source makes the same choice.
    for (int i = 0; i < key.stages; ++i)
        if (key.stage[i].texture)
            s += std::string("out ") + (key.stage[i].texture == 2 ? "vec3" : "vec2") + " vTex" + std::to_string(i) + ";\n";
    s += "void main() {\n";
    // The fourth component holds 1/w. Multiplying the finished position by w again lets GL's own
    // division restore it while texture coordinates are still interpolated in perspective; a
    // component of 0 counts as w = 1. In a 640 by 480 target, x = 0 and y = 0 land at -0.9984 and
    // 0.9979, the centre of the top left pixel.
    if (transformed) {
        // Whole-number pixel centres of the engine onto GL's half-pixel ones; y runs down.
        s += "  float w = aTransformed.w != 0.0 ? 1.0 / aTransformed.w : 1.0;\n"
             "  vec3 ndc = vec3((aTransformed.x + 0.5) * 2.0 / uViewport.x - 1.0,\n"
             "                  1.0 - (aTransformed.y + 0.5) * 2.0 / uViewport.y, aTransformed.z * 2.0 - 1.0);\n"
             "  gl_Position = vec4(ndc * w, w);\n"
             "  vec3 P = vec3(0.0); vec3 N = vec3(0.0, 0.0, -1.0);\n";
    } else {
        s += "  mat4 worldView = uView * uWorld;\n"
             "  vec4 P4 = worldView * vec4(aPosition, 1.0);\n"
             "  gl_Position = uProjection * P4;\n"
             "  vec3 P = P4.xyz;\n";
        // P and N are in camera space, where ApplyUniforms puts the lights too. Without a normal N
        // is zero, so dot(N, L) is 0 and only ambient and emissive light are left.
        s += hasNormal ? "  vec3 N = normalize(mat3(worldView) * aNormal);\n" : "  vec3 N = vec3(0.0);\n";
    }
    // The constructor enables GL_PROGRAM_POINT_SIZE, which makes GL take the size from the shader;
    // a shader that did not write it would leave point sizes undefined.
    s += hasPointSize ? "  gl_PointSize = aPointSize;\n" : "  gl_PointSize = uPointSize;\n";
    if (lit) {
        // Two bits for each colour in the order diffuse, specular, ambient, emissive, as MakeKey
        // packs them: 0x10 means source 1 for ambient and source 0 for the other three.
        const int sources = key.materialSources;
        s += std::string("  vec4 md = ") + MaterialSourceExpression(sources & 3, hasDiffuse, "uMatDiffuse") + ";\n";
        s += std::string("  vec4 ms = ") + MaterialSourceExpression((sources >> 2) & 3, hasDiffuse, "uMatSpecular") + ";\n";
        s += std::string("  vec4 ma = ") + MaterialSourceExpression((sources >> 4) & 3, hasDiffuse, "uMatAmbient") + ";\n";
        s += std::string("  vec4 me = ") + MaterialSourceExpression((sources >> 6) & 3, hasDiffuse, "uMatEmissive") + ";\n";
        s += "  vec3 ambient = uGlobalAmbient.rgb;\n  vec3 diffuse = vec3(0.0);\n  vec3 specular = vec3(0.0);\n"
             "  vec3 V = normalize(-P);\n";
        // Each light gets its own block of text, with its type decided here and not in the shader.
        // The types lie two bits apart: with lightTypes 0b1101, light 0 has type 1 and light 1 has
        // type 3.
        for (int i = 0; i < key.lightCount; ++i) {
            const std::string k = '[' + std::to_string(i) + ']';
            const int type = (key.lightTypes >> (2 * i)) & 3;
            s += "  {\n    vec3 L; float a = 1.0;\n";
            if (type == LightTypeDirectional) {
                s += "    L = -normalize(uLightDirection" + k + ".xyz);\n";
            } else {
                // Past the range in at.w the light gives nothing; within it, it fades by the
                // polynomial. With factors 1, 0 and 0.01, a distance of 10 gives 1 / (1 + 1) =
                // 0.5. The test on d avoids a division by zero when the vertex sits on the light.
                s += "    vec3 D = uLightPosition" + k + ".xyz - P; float d = length(D);\n"
                     "    L = d > 0.0 ? D / d : vec3(0.0);\n"
                     "    vec4 at = uLightAttenuation" + k + ";\n"
                     "    a = d > at.w ? 0.0 : 1.0 / max(at.x + at.y * d + at.z * d * d, 1e-6);\n";
                // sp holds the cosines of the inner and outer half angles and the falloff
                // exponent. A larger rho is nearer the axis, so above sp.x the light is full and
                // at or below sp.y it is dark. With cosines 0.9 and 0.7, rho 0.8 and exponent 1,
                // half the light remains.
                if (type == LightTypeSpot)
                    s += "    float rho = dot(-normalize(uLightDirection" + k + ".xyz), L);\n"
                         "    vec4 sp = uLightSpot" + k + ";\n"
                         "    a *= rho > sp.x ? 1.0 : (rho <= sp.y ? 0.0 : pow((rho - sp.y) / max(sp.x - sp.y, 1e-6), sp.z));\n";
            }
            s += "    ambient += uLightAmbient" + k + ".rgb * a;\n"
                 "    float nl = max(dot(N, L), 0.0);\n"
                 "    diffuse += uLightDiffuse" + k + ".rgb * nl * a;\n";
            // The highlight depends on nl, because the half vector alone could light a face that
            // is turned away from the light.
            if (key.specular)
                s += "    if (nl > 0.0) specular += uLightSpecular" + k +
                     ".rgb * pow(max(dot(N, normalize(L + V)), 0.0), uMatPower) * a;\n";
            s += "  }\n";
        }
        // Alpha comes from the diffuse source alone and lights do not change it. The specular sum
        // stays in its own output, so that the fragment shader can add it after the texture
        // stages.
        s += "  vDiffuse = vec4(clamp(me.rgb + ambient * ma.rgb + diffuse * md.rgb, 0.0, 1.0), md.a);\n"
             "  vSpecular = vec4(clamp(specular * ms.rgb, 0.0, 1.0), 0.0);\n";
    } else {
        // White is neutral for a modulating stage: without a vertex colour the texture comes
        // through unchanged.
        s += hasDiffuse ? "  vDiffuse = aDiffuse;\n" : "  vDiffuse = vec4(1.0);\n";
        s += "  vSpecular = vec4(0.0);\n";
    }
    for (int i = 0; i < key.stages; ++i) {
        const auto& st = key.stage[i];
        if (!st.texture)
            continue;
        const std::string out = "  vTex" + std::to_string(i) + " = ";
        // Bit 0x80 asks for the reflected view ray in place of a vertex coordinate. Looking along
        // (0, 0, 1) at a normal of (0, 0, -1), the dot product is -1 and R is (0, 0, -1), straight
        // back.
        if (st.texCoord & 0x80) {
            s += "  {\n    vec3 E = normalize(P);\n    vec3 R = E - 2.0 * dot(E, N) * N;\n";
            s += st.texture == 2 ? "  " + out + "R;\n" : "  " + out + "R.xy;\n";
            s += "  }\n";
        } else {
            // Falls back to what the vertex has: set 1 or higher reads aTex1 if there are two sets
            // and aTex0 if there is one; with no sets the coordinate is zero.
            const int set = st.texCoord & 0x7F;
            const std::string from = sets == 0 ? "vec2(0.0)" : (set >= 1 && sets >= 2 ? "aTex1" : "aTex0");
            s += st.texture == 2 ? out + "vec3(" + from + ", 1.0);\n" : out + from + ";\n";
        }
    }
    s += "}\n";
    return s;
}

// Chains the texture stages through one variable: `current` starts as the interpolated diffuse
// colour, each stage replaces it, and what is left after specular and the alpha test is the
// fragment's colour.
std::string FixedFunctionFragmentSource(const FixedFunctionKey& key)
{
    std::string s = "#version 330 core\nin vec4 vDiffuse;\nin vec4 vSpecular;\n"
                    "uniform vec4 uTextureFactor;\nuniform float uAlphaRef;\nout vec4 fragColour;\n";
    for (int i = 0; i < key.stages; ++i) {
        const auto& st = key.stage[i];
        if (!st.texture)
            continue;
        const std::string n = std::to_string(i);
        s += st.texture == 2 ? "in vec3 vTex" + n + ";\nuniform samplerCube uSampler" + n + ";\n"
                             : "in vec2 vTex" + n + ";\nuniform sampler2D uSampler" + n + ";\n";
    }
    s += "void main() {\n  vec4 current = vDiffuse;\n";
    for (int i = 0; i < key.stages; ++i) {
        const auto& st = key.stage[i];
        const bool textured = st.texture != 0;
        const std::string n = std::to_string(i);
        s += "  {\n";
        if (textured)
            s += "    vec4 t" + n + " = texture(uSampler" + n + ", vTex" + n + ");\n";
        // Colour and alpha are both worked out from the old `current` before it is replaced, so a
        // stage's alpha does not see that stage's new colour.
        s += "    vec3 rgb = " +
             StageOperation(st.colorOp, StageArgument(st.colorArg1, i, textured), StageArgument(st.colorArg2, i, textured), ".rgb") +
             ";\n";
        // A stage may combine colour with its alpha part switched off; the alpha of the stage
        // before then passes through.
        if (st.alphaOp == TopDisable)
            s += "    float a = current.a;\n";
        else
            s += "    float a = " +
                 StageOperation(st.alphaOp, StageArgument(st.alphaArg1, i, textured), StageArgument(st.alphaArg2, i, textured), ".a") +
                 ";\n";
        // Clamping after each stage keeps an overshoot from reaching the next: 2.0 * 0.8 * 0.9 is
        // 1.44 and goes on as 1.0.
        s += "    current = clamp(vec4(rgb, a), 0.0, 1.0);\n  }\n";
    }
    if (key.specular)
        s += "  current.rgb = clamp(current.rgb + vSpecular.rgb, 0.0, 1.0);\n";
    // Compares in whole steps of 0 to 255, the unit uAlphaRef is uploaded in. Alpha 0.5 becomes
    // floor(127.5 + 0.5) = 128 and passes ">=" against 128. The test is negated because discard is
    // for fragments that fail it.
    if (key.alphaTest) {
        const char* op = CompareOperator(key.alphaTest);
        if (!op)
            s += "  discard;\n";
        else if (*op)
            s += std::string("  if (!(floor(current.a * 255.0 + 0.5) ") + op + " uAlphaRef)) discard;\n";
    }
    s += "  fragColour = current;\n}\n";
    return s;
}

namespace {

// Returns a shader that the caller must delete, or 0 after writing the driver's message to the
// engine log.
GLuint CompileStage(GLenum kind, const std::string& source)
{
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        GetEngineLog().Write((std::string("OpenGL fixed-function program: ") + log).c_str());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

// The states are written straight into the arrays, without GL calls. The calls at the end cover
// those whose starting value differs from GL's own: GL begins with the depth test and culling off
// and with GL_LESS as the depth function.
GLDevice::GLDevice() : layouts(std::make_unique<VertexLayouts>())
{
    // The device's initial states.
    renderStates.fill(0);
    renderStates[RsZEnable] = ZbTrue;
    renderStates[RsFillMode] = 3;
    renderStates[RsShadeMode] = ShadeGouraud;
    renderStates[RsZWriteEnable] = 1;
    renderStates[RsSrcBlend] = BlendOne;
    renderStates[RsDestBlend] = BlendZero;
    renderStates[RsCullMode] = CullCCW;
    renderStates[RsZFunc] = CmpLessEqual;
    renderStates[RsAlphaFunc] = CmpAlways;
    renderStates[RsStencilFail] = StencilOpKeep;
    renderStates[RsStencilZFail] = StencilOpKeep;
    renderStates[RsStencilPass] = StencilOpKeep;
    renderStates[RsStencilFunc] = CmpAlways;
    renderStates[RsStencilMask] = 0xFFFFFFFFu;
    renderStates[RsStencilWriteMask] = 0xFFFFFFFFu;
    renderStates[RsTextureFactor] = 0xFFFFFFFFu;
    renderStates[RsLighting] = 1;
    renderStates[RsDiffuseMaterialSource] = McsColor1;
    renderStates[RsSpecularMaterialSource] = McsColor2;
    renderStates[RsPointSize] = FloatBits(1.0f);
    renderStates[RsColorWriteEnable] = 0xF;
    // Stage 0 modulates and the later stages are disabled, so the chain is one stage long at
    // first. Every sampler starts dirty, which makes the first draw configure and bind all of
    // them.
    for (int i = 0; i < StageCount; ++i) {
        stageStates[i][TssColorOp] = i == 0 ? TopModulate : TopDisable;
        stageStates[i][TssColorArg1] = TaTexture;
        stageStates[i][TssColorArg2] = TaCurrent;
        stageStates[i][TssAlphaOp] = i == 0 ? TopSelectArg1 : TopDisable;
        stageStates[i][TssAlphaArg1] = TaTexture;
        stageStates[i][TssAlphaArg2] = TaCurrent;
        stageStates[i][TssTexCoordIndex] = static_cast<uint32_t>(i);
        samplerStates[i][SampAddressU] = AddressWrap;
        samplerStates[i][SampAddressV] = AddressWrap;
        samplerStates[i][SampAddressW] = AddressWrap;
        samplerStates[i][SampMagFilter] = FilterPoint;
        samplerStates[i][SampMinFilter] = FilterPoint;
        samplerStates[i][SampMipFilter] = FilterNone;
        samplerStates[i][SampMaxAnisotropy] = 1;
        samplerDirty[i] = true;
    }
    world.SetIdentity();
    view.SetIdentity();
    projection.SetIdentity();
    remappedProjection = RemapDepth(projection);
    glGenSamplers(StageCount, samplerObjects.data());
    glGenBuffers(1, &scratchBuffer);
    glEnable(GL_PROGRAM_POINT_SIZE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    ApplyCullState();
}

// The GL objects are deleted here, so the context must still be current. A program that failed to
// build has the name 0, which glDeleteProgram ignores.
GLDevice::~GLDevice()
{
    for (auto& [key, program] : programs)
        glDeleteProgram(program.name);
    layouts.reset();
    glDeleteSamplers(StageCount, samplerObjects.data());
    glDeleteBuffers(1, &scratchBuffer);
}

// A negative b selects the short form: the format then has two conversions, for a and c, and
// otherwise three. Render states use this, as they have no stage to print.
void GLDevice::Log(const char* format, int a, int b, uint32_t c)
{
    if (!callLog)
        return;
    char text[64];
    if (b < 0)
        std::snprintf(text, sizeof text, format, a, c);
    else
        std::snprintf(text, sizeof text, format, a, b, c);
    callLog->push_back(text);
}

// The value is stored before the switch because the Apply functions read whole groups from
// renderStates and not the argument. States that shape the shader text go to KeyChanged, those
// sent as uniforms go to Touch, and the others change GL directly.
void GLDevice::SetRenderState(int state, uint32_t value)
{
    if (state < 0 || state >= RenderStateCount)
        return;
    Log("rs %d %u", state, -1, value);
    renderStates[state] = value;
    switch (state) {
    case RsLighting:
    case RsSpecularEnable:
    case RsDiffuseMaterialSource:
    case RsSpecularMaterialSource:
    case RsAmbientMaterialSource:
    case RsEmissiveMaterialSource:
    case RsAlphaTestEnable:
    case RsAlphaFunc: KeyChanged(); break;
    case RsZEnable:
    case RsZWriteEnable:
    case RsZFunc:
    case RsDepthBias: ApplyDepthState(); break;
    case RsAlphaBlendEnable:
    case RsSrcBlend:
    case RsDestBlend: ApplyBlendState(); break;
    case RsCullMode: ApplyCullState(); break;
    case RsStencilEnable:
    case RsStencilFail:
    case RsStencilZFail:
    case RsStencilPass:
    case RsStencilFunc:
    case RsStencilRef:
    case RsStencilMask:
    case RsStencilWriteMask: ApplyStencilState(); break;
    case RsColorWriteEnable:
        // Bits 1, 2, 4 and 8 stand for red, green, blue and alpha: 0x7 writes the colour and
        // leaves the target's alpha alone.
        glColorMask(value & 1 ? GL_TRUE : GL_FALSE, value & 2 ? GL_TRUE : GL_FALSE, value & 4 ? GL_TRUE : GL_FALSE,
                    value & 8 ? GL_TRUE : GL_FALSE);
        break;
    case RsFillMode: glPolygonMode(GL_FRONT_AND_BACK, value == 1 ? GL_POINT : value == 2 ? GL_LINE : GL_FILL); break;
    case RsPointSize:
    case RsTextureFactor:
    case RsAlphaRef:
    case RsAmbient: Touch(); break;
    default: break; // read at the next draw
    }
}

void GLDevice::ApplyDepthState()
{
    // Any value but ZbFalse turns the test on. While it is off GL writes no depth either, whatever
    // glDepthMask says.
    if (renderStates[RsZEnable] == ZbFalse)
        glDisable(GL_DEPTH_TEST);
    else
        glEnable(GL_DEPTH_TEST);
    glDepthMask(renderStates[RsZWriteEnable] ? GL_TRUE : GL_FALSE);
    glDepthFunc(CompareFunction(renderStates[RsZFunc]));
    // The state holds the bits of a float. A bias of 0.0001 becomes about 1678 offset units; zero,
    // infinities and NaN switch the offset off.
    const float bias = BitsFloat(renderStates[RsDepthBias]);
    if (bias != 0.0f && std::isfinite(bias)) {
        // The bias is a fraction of the depth range; GL counts in steps of a 24-bit buffer.
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Fill and line offsets are separate switches in GL; with both on, the bias still holds
        // when RsFillMode draws polygons as lines.
        glEnable(GL_POLYGON_OFFSET_LINE);
        glPolygonOffset(0.0f, bias * 16777215.0f);
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_POLYGON_OFFSET_LINE);
    }
}

void GLDevice::ApplyBlendState()
{
    if (renderStates[RsAlphaBlendEnable])
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    // One pair of factors serves colour and alpha alike. It is set even while blending is off, so
    // that turning blending on later finds it in place.
    glBlendFunc(BlendFactor(renderStates[RsSrcBlend]), BlendFactor(renderStates[RsDestBlend]));
}

void GLDevice::ApplyCullState()
{
    // The engine names the winding that is culled, as it looks on the screen.
    // The views draw upright (ReadPixels turns the rows over afterwards), so
    // GL's window winding is the one on the screen: culling clockwise faces
    // keeps the counter-clockwise ones as front faces.
    switch (renderStates[RsCullMode]) {
    case CullCW:
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        break;
    case CullCCW:
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        break;
    default: glDisable(GL_CULL_FACE); break;
    }
    glCullFace(GL_BACK);
}

void GLDevice::ApplyStencilState()
{
    if (renderStates[RsStencilEnable])
        glEnable(GL_STENCIL_TEST);
    else
        glDisable(GL_STENCIL_TEST);
    // The read mask belongs to the comparison and masks both the reference and the stored value;
    // the write mask is a separate call and limits which bits the operations change.
    glStencilFunc(CompareFunction(renderStates[RsStencilFunc]), static_cast<GLint>(renderStates[RsStencilRef]),
                  renderStates[RsStencilMask]);
    glStencilMask(renderStates[RsStencilWriteMask]);
    glStencilOp(StencilOperation(renderStates[RsStencilFail]), StencilOperation(renderStates[RsStencilZFail]),
                StencilOperation(renderStates[RsStencilPass]));
}

void GLDevice::SetTextureStageState(int stage, int state, uint32_t value)
{
    if (stage < 0 || stage >= StageCount || state < 0 || state >= StageStateCount)
        return;
    Log("tss %d %d %u", stage, state, value);
    // Compared before the store, as afterwards the two would be equal. Setting the same value
    // again keeps the current program.
    if (stageStates[stage][state] != value)
        KeyChanged();
    stageStates[stage][state] = value;
}

void GLDevice::SetSamplerState(int sampler, int state, uint32_t value)
{
    if (sampler < 0 || sampler >= StageCount || state < 0 || state >= SamplerStateCount)
        return;
    Log("samp %d %d %u", sampler, state, value);
    // Nothing is sent to GL yet. ApplySamplers does so at the next draw, so several changes to one
    // sampler cost a single update; the shader text does not depend on them.
    samplerStates[sampler][state] = value;
    samplerDirty[sampler] = true;
}

void GLDevice::SetTransform(int slot, const Matrix4& m)
{
    // The world matrix needs neither comparison nor Touch, since ApplyUniforms sends it for every
    // fixed-function draw. View and projection are shared by many draws, so they mark the uniforms
    // just when their bytes differ.
    if (slot == TsWorld) {
        world = m;
    } else if (slot == TsView && std::memcmp(&view, &m, sizeof m) != 0) {
        view = m;
        Touch();
    } else if (slot == TsProjection && std::memcmp(&projection, &m, sizeof m) != 0) {
        projection = m;
        remappedProjection = RemapDepth(projection);
        Touch();
    }
}

const Matrix4& GLDevice::GetTransform(int slot) const
{
    // Returns the projection as the engine set it, not the remapped one that goes to GL. An
    // unknown slot gives the world matrix.
    return slot == TsView ? view : slot == TsProjection ? projection : world;
}

void GLDevice::SetLight(int index, const LightParameters& light)
{
    if (index >= 0 && index < 8 && !(lights[index] == light)) {
        // The type is part of the key, because each type has its own shader text; position, colour
        // and the rest are uniforms. The old type must be read before the light is overwritten.
        if (lights[index].type != light.type)
            KeyChanged();
        lights[index] = light;
        Touch();
    }
}

void GLDevice::LightEnable(int index, bool on)
{
    if (index >= 0 && index < 8 && lightOn[index] != on) {
        lightOn[index] = on;
        // Both marks are needed. Swapping light 0 for light 1 of the same type gives an equal key
        // and thus the same program, but its uniform arrays must then hold the other light.
        Touch();
        KeyChanged();
    }
}

void GLDevice::SetMaterial(const MaterialParameters& m)
{
    const bool same = material.diffuse == m.diffuse && material.ambient == m.ambient &&
                      material.specular == m.specular && material.emissive == m.emissive && material.power == m.power;
    material = m;
    if (!same)
        Touch();
}

void GLDevice::SetTexture(int stage, StageTexture texture)
{
    // The texture is just recorded and is bound at the next draw. No key mark is needed, since
    // PrepareDraw compares what the stages hold.
    if (stage >= 0 && stage < StageCount)
        textures[stage] = texture;
}

void GLDevice::SetFVF(int32_t code)
{
    if (fvf != code)
        KeyChanged();
    fvf = code;
    // Choosing a vertex format ends the use of a program set with UseProgram, so UseProgram has to
    // come after SetFVF to take effect.
    userProgram = 0;
}

void GLDevice::SetStreamSource(int stream, GLuint buffer, int stride)
{
    if (stream < 0 || stream > 1)
        return;
    // Takes effect at the next draw, when the vertex layout is bound with these values.
    streamBuffer[stream] = buffer;
    streamStride[stream] = stride;
}

void GLDevice::UseProgram(GLuint program, int32_t format, int streams)
{
    // The program stays the caller's: the destructor deletes just the generated ones. The format
    // and stream count are kept apart from fvf, so the fixed-function format survives underneath.
    userProgram = program;
    userFormat = format;
    userStreams = streams;
}

void GLDevice::SetRenderTarget(GLuint framebuffer, int width, int height)
{
    targetFramebuffer = framebuffer;
    // Kept at 1 or more because the vertex shader divides by the viewport size.
    targetWidth = width > 0 ? width : 1;
    targetHeight = height > 0 ? height : 1;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, targetWidth, targetHeight);
    // Whatever ran between frames may have made another program current.
    currentProgram = 0;
    Touch();
}

void GLDevice::Clear(bool target, bool depth, bool stencil, uint32_t colour, float z, uint32_t stencilValue)
{
    // A clear is not masked by the draw states: open every mask, then put them back.
    GLbitfield bits = 0;
    if (target) {
        const Vec4 c = UnpackARGB(colour);
        glClearColor(c.x, c.y, c.z, c.w);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        // z needs no remapping here: GL's stored depth runs from 0 to 1 like the engine's, and it
        // is clip space that differs.
        glClearDepth(z);
        glDepthMask(GL_TRUE);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (stencil) {
        glClearStencil(static_cast<GLint>(stencilValue));
        glStencilMask(0xFFFFFFFFu);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(bits);
    // renderStates is the record of what the masks should be, so they can be put back without
    // asking GL.
    const uint32_t mask = renderStates[RsColorWriteEnable];
    glColorMask(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE, mask & 4 ? GL_TRUE : GL_FALSE,
                mask & 8 ? GL_TRUE : GL_FALSE);
    glDepthMask(renderStates[RsZWriteEnable] ? GL_TRUE : GL_FALSE);
    glStencilMask(renderStates[RsStencilWriteMask]);
}

Matrix4 GLDevice::RemapDepth(const Matrix4& p)
{
    // z' = 2z - w: the engine's clip depth 0..w becomes GL's -w..w.
    Matrix4 remap(true);
    remap.m[2][2] = 2.0f;
    remap.m[3][2] = -1.0f;
    // The engine multiplies row vectors, so the projection applies first and the remap second.
    // With w = 5, a near point at z = 0 becomes -5 and a far one at z = 5 becomes 5.
    return p * remap;
}

// Gathers what changes the shader text and leaves out what has no effect at the moment. With
// lighting off, for example, light types and material sources stay at their defaults, so such
// draws share a program.
FixedFunctionKey GLDevice::MakeKey() const
{
    FixedFunctionKey key;
    key.fvf = fvf;
    key.lighting = renderStates[RsLighting] != 0;
    key.specular = renderStates[RsSpecularEnable] != 0;
    if (key.lighting) {
        key.materialSources = static_cast<uint8_t>((renderStates[RsDiffuseMaterialSource] & 3) |
                                                   (renderStates[RsSpecularMaterialSource] & 3) << 2 |
                                                   (renderStates[RsAmbientMaterialSource] & 3) << 4 |
                                                   (renderStates[RsEmissiveMaterialSource] & 3) << 6);
        // Enabled lights are packed without gaps: with lights 2 and 5 on, they become shader
        // lights 0 and 1. ApplyUniforms walks them in the same order, and the two loops must stay
        // in step.
        for (int i = 0; i < 8; ++i) {
            if (!lightOn[i])
                continue;
            key.lightTypes |= static_cast<uint16_t>((lights[i].type & 3) << (2 * key.lightCount));
            ++key.lightCount;
        }
    } else {
        key.specular = false;
    }
    if (renderStates[RsAlphaTestEnable])
        key.alphaTest = static_cast<uint8_t>(renderStates[RsAlphaFunc] & 0xF);
    for (int i = 0; i < StageCount; ++i) {
        const auto& st = stageStates[i];
        // The first disabled stage ends the chain; later stages are ignored even if they are set
        // up.
        if (st[TssColorOp] == TopDisable || st[TssColorOp] == 0)
            break;
        auto& out = key.stage[i];
        out.colorOp = static_cast<uint8_t>(st[TssColorOp]);
        out.colorArg1 = static_cast<uint8_t>(st[TssColorArg1] & 0xF);
        out.colorArg2 = static_cast<uint8_t>(st[TssColorArg2] & 0xF);
        out.alphaOp = static_cast<uint8_t>(st[TssAlphaOp] == 0 ? static_cast<uint32_t>(TopDisable) : st[TssAlphaOp]);
        out.alphaArg1 = static_cast<uint8_t>(st[TssAlphaArg1] & 0xF);
        out.alphaArg2 = static_cast<uint8_t>(st[TssAlphaArg2] & 0xF);
        const uint32_t index = st[TssTexCoordIndex];
        // The low three bits are the texture set and 0x80 marks reflection: set 1 gives 0x01, and
        // set 2 with reflection gives 0x82.
        out.texCoord = static_cast<uint8_t>((index & 0x7) | ((index & 0xFFFF0000u) == TciCameraSpaceReflection ? 0x80 : 0));
        const bool uses = out.colorArg1 == TaTexture || out.colorArg2 == TaTexture ||
                          (out.alphaOp != TopDisable && (out.alphaArg1 == TaTexture || out.alphaArg2 == TaTexture));
        // The stage counts as textured if it reads its texture and one is bound. A bound texture
        // that no argument reads adds nothing to the shader.
        if (uses && textures[i].name)
            out.texture = textures[i].target == GL_TEXTURE_CUBE_MAP ? 2 : 1;
        key.stages = static_cast<uint8_t>(i + 1);
    }
    return key;
}

GLDevice::Program* GLDevice::FindProgram(const FixedFunctionKey& key)
{
    auto found = programs.find(key);
    if (found != programs.end())
        return found->second.name ? &found->second : nullptr;
    // The entry is made before compiling and stays if that fails, with the name 0. The next lookup
    // finds it and returns null, so a failing program is built and logged once and not at every
    // draw.
    Program& p = programs[key];
    GLuint vs = CompileStage(GL_VERTEX_SHADER, FixedFunctionVertexSource(key));
    GLuint fs = vs ? CompileStage(GL_FRAGMENT_SHADER, FixedFunctionFragmentSource(key)) : 0;
    if (!vs || !fs) {
        if (vs)
            glDeleteShader(vs);
        return nullptr;
    }
    p.name = glCreateProgram();
    glAttachShader(p.name, vs);
    glAttachShader(p.name, fs);
    glLinkProgram(p.name);
    // GL keeps attached shaders alive until their program is deleted, so they can be released here
    // whether or not the link succeeded.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(p.name, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(p.name);
        p.name = 0;
        return nullptr;
    }
    // A uniform the program does not use has the location -1, which glUniform calls ignore, so the
    // same names can be asked of lit and unlit programs.
    auto at = [&p](const char* name) { return glGetUniformLocation(p.name, name); };
    p.world = at("uWorld");
    p.view = at("uView");
    p.projection = at("uProjection");
    p.viewport = at("uViewport");
    p.materialDiffuse = at("uMatDiffuse");
    p.materialAmbient = at("uMatAmbient");
    p.materialSpecular = at("uMatSpecular");
    p.materialEmissive = at("uMatEmissive");
    p.materialPower = at("uMatPower");
    p.globalAmbient = at("uGlobalAmbient");
    p.lightPosition = at("uLightPosition");
    p.lightDirection = at("uLightDirection");
    p.lightDiffuse = at("uLightDiffuse");
    p.lightSpecular = at("uLightSpecular");
    p.lightAmbient = at("uLightAmbient");
    p.lightAttenuation = at("uLightAttenuation");
    p.lightSpot = at("uLightSpot");
    p.textureFactor = at("uTextureFactor");
    p.alphaRef = at("uAlphaRef");
    p.pointSize = at("uPointSize");
    // glUniform1i writes to the program in use, so this one is made current and currentProgram
    // told of it. Stage i always reads texture unit i, so setting the samplers once is enough.
    glUseProgram(p.name);
    currentProgram = p.name;
    for (int i = 0; i < StageCount; ++i) {
        const std::string name = "uSampler" + std::to_string(i);
        p.samplers[i] = at(name.c_str());
        if (p.samplers[i] >= 0)
            glUniform1i(p.samplers[i], i);
    }
    return &p;
}

void GLDevice::ApplyUniforms(Program& p, const FixedFunctionKey& key)
{
    // Untransposed: GL reads the engine's row-major memory as the transpose,
    // and the shaders' M * v then is the engine's v * M.
    glUniformMatrix4fv(p.world, 1, GL_FALSE, &world.m[0][0]);
    // Each program remembers which version of the shared values it last received. One left unused
    // through several changes catches up here at its next draw, and a run of draws that differ in
    // the world matrix alone stops at this point.
    if (p.uploaded == sharedVersion)
        return;
    p.uploaded = sharedVersion;
    glUniformMatrix4fv(p.view, 1, GL_FALSE, &view.m[0][0]);
    glUniformMatrix4fv(p.projection, 1, GL_FALSE, &remappedProjection.m[0][0]);
    glUniform2f(p.viewport, static_cast<float>(targetWidth), static_cast<float>(targetHeight));
    glUniform1f(p.pointSize, BitsFloat(renderStates[RsPointSize]));
    const Vec4 factor = UnpackARGB(renderStates[RsTextureFactor]);
    glUniform4f(p.textureFactor, factor.x, factor.y, factor.z, factor.w);
    glUniform1f(p.alphaRef, static_cast<float>(renderStates[RsAlphaRef] & 0xFF));
    // An unlit program declares neither of these uniforms, so the material and the lights can be
    // skipped.
    if (p.materialDiffuse < 0 && p.globalAmbient < 0)
        return;
    auto v4 = [](GLint at, const Vec4& v) { glUniform4f(at, v.x, v.y, v.z, v.w); };
    v4(p.materialDiffuse, material.diffuse);
    v4(p.materialAmbient, material.ambient);
    v4(p.materialSpecular, material.specular);
    v4(p.materialEmissive, material.emissive);
    glUniform1f(p.materialPower, material.power);
    v4(p.globalAmbient, UnpackARGB(renderStates[RsAmbient]));
    if (key.lightCount == 0)
        return;
    float position[8][4], direction[8][4], diffuse[8][4], specular[8][4], ambient[8][4], attenuation[8][4], spot[8][4];
    int n = 0;
    // n counts enabled lights and i walks the slots, so the data lands at the index that MakeKey
    // gave the light's type.
    for (int i = 0; i < 8 && n < key.lightCount; ++i) {
        if (!lightOn[i])
            continue;
        const LightParameters& l = lights[i];
        // Lights are lit in camera space.
        const Vec3& lp = l.position;
        const Vec3& ld = l.direction;
        for (int c = 0; c < 3; ++c) {
            // A position takes the view's translation row and a direction does not. With a view
            // that just moves by (0, 0, 5), a light at the origin goes to (0, 0, 5) and its
            // direction stays the same.
            position[n][c] = lp.x * view.m[0][c] + lp.y * view.m[1][c] + lp.z * view.m[2][c] + view.m[3][c];
            direction[n][c] = ld.x * view.m[0][c] + ld.y * view.m[1][c] + ld.z * view.m[2][c];
        }
        position[n][3] = 1.0f;
        direction[n][3] = 0.0f;
        const Vec4* colours[] = {&l.diffuse, &l.specular, &l.ambient};
        float(*targets[])[4] = {diffuse, specular, ambient};
        for (int k = 0; k < 3; ++k) {
            targets[k][n][0] = colours[k]->x;
            targets[k][n][1] = colours[k]->y;
            targets[k][n][2] = colours[k]->z;
            targets[k][n][3] = colours[k]->w;
        }
        attenuation[n][0] = l.attenuation0;
        attenuation[n][1] = l.attenuation1;
        attenuation[n][2] = l.attenuation2;
        attenuation[n][3] = l.range;
        // theta and phi are full cone angles in radians and the shader compares cosines of half
        // angles: a phi of 120 degrees is stored as cos(60) = 0.5. Doing it here spares the shader
        // a cosine per vertex.
        spot[n][0] = std::cos(l.theta * 0.5f);
        spot[n][1] = std::cos(l.phi * 0.5f);
        spot[n][2] = l.falloff;
        spot[n][3] = 0.0f;
        ++n;
    }
    glUniform4fv(p.lightPosition, n, &position[0][0]);
    glUniform4fv(p.lightDirection, n, &direction[0][0]);
    glUniform4fv(p.lightDiffuse, n, &diffuse[0][0]);
    glUniform4fv(p.lightSpecular, n, &specular[0][0]);
    glUniform4fv(p.lightAmbient, n, &ambient[0][0]);
    glUniform4fv(p.lightAttenuation, n, &attenuation[0][0]);
    glUniform4fv(p.lightSpot, n, &spot[0][0]);
}

void GLDevice::ApplySamplers()
{
    for (int i = 0; i < StageCount; ++i) {
        // A stage whose texture was taken off keeps its old binding, so putting the same texture
        // back costs no GL call.
        if (textures[i].name && (textures[i].name != boundTextures[i].name || textures[i].target != boundTextures[i].target)) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
            glBindTexture(textures[i].target, textures[i].name);
            boundTextures[i] = textures[i];
        }
        if (!samplerDirty[i])
            continue;
        samplerDirty[i] = false;
        const auto& st = samplerStates[i];
        const GLuint sampler = samplerObjects[i];
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, WrapMode(st[SampAddressU]));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, WrapMode(st[SampAddressV]));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, WrapMode(st[SampAddressW]));
        const Vec4 border = UnpackARGB(st[SampBorderColor]);
        const float borderColour[4] = {border.x, border.y, border.z, border.w};
        glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, borderColour);
        // Filters from FilterLinear upwards count as linear, so FilterAnisotropic does too.
        const bool magLinear = st[SampMagFilter] >= FilterLinear;
        const bool minLinear = st[SampMinFilter] >= FilterLinear;
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
        // Without a mip filter the base level alone is read. GL folds both choices into one value:
        // linear within a level and FilterPoint between levels gives GL_LINEAR_MIPMAP_NEAREST.
        GLint min = minLinear ? GL_LINEAR : GL_NEAREST;
        if (st[SampMipFilter] == FilterPoint)
            min = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else if (st[SampMipFilter] >= FilterLinear)
            min = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, min);
        if (st[SampMinFilter] == FilterAnisotropic && st[SampMaxAnisotropy] > 1)
            glSamplerParameterf(sampler, MaxAnisotropyParameter, static_cast<float>(st[SampMaxAnisotropy]));
        // A bound sampler object overrides the texture's own parameters, so the states follow the
        // stage and not the texture.
        glBindSampler(static_cast<GLuint>(i), sampler);
    }
}

// Returns false if nothing can be drawn. With a user program the vertex layout is bound here, from
// that program's format; on the fixed-function path the caller binds it afterwards with fvf.
bool GLDevice::PrepareDraw()
{
    if (userProgram) {
        Use(userProgram);
        ApplySamplers();
        return layouts->Bind(userFormat, userStreams, streamBuffer, streamStride);
    }
    // The renderers take their textures off the stages after each draw and
    // put them back for the next, so which stages hold one is compared here.
    uint32_t held = 0;
    // Two bits per stage, 1 for a 2D texture and 2 for a cube map: a 2D texture on stage 0 and a
    // cube map on stage 1 give 1 + 8 = 9. Changing one 2D texture for another leaves the number
    // and the program as they are.
    for (int i = 0; i < StageCount; ++i)
        if (textures[i].name)
            held |= (textures[i].target == GL_TEXTURE_CUBE_MAP ? 2u : 1u) << (2 * i);
    if (keyStale || held != lastTextures) {
        lastTextures = held;
        lastKey = MakeKey();
        // A null result is kept as well, so draws are skipped until the key changes.
        lastProgram = FindProgram(lastKey);
        keyStale = false;
    }
    Program* program = lastProgram;
    if (!program)
        return false;
    Use(program->name);
    ApplyUniforms(*program, lastKey);
    ApplySamplers();
    return true;
}

namespace {

// Converts a primitive count to GL's vertex count: 4 triangles need 12 vertices as a list and 6 as
// a strip or fan. Returns false for a count of zero or less and for an unknown type.
bool PrimitiveShape(int type, int count, GLenum* mode, GLsizei* vertices)
{
    if (count <= 0)
        return false;
    switch (type) {
    case PtPointList: *mode = GL_POINTS; *vertices = count; return true;
    case PtLineList: *mode = GL_LINES; *vertices = count * 2; return true;
    case PtLineStrip: *mode = GL_LINE_STRIP; *vertices = count + 1; return true;
    case PtTriangleList: *mode = GL_TRIANGLES; *vertices = count * 3; return true;
    case PtTriangleStrip: *mode = GL_TRIANGLE_STRIP; *vertices = count + 2; return true;
    case PtTriangleFan: *mode = GL_TRIANGLE_FAN; *vertices = count + 2; return true;
    default: return false;
    }
}

} // namespace

void GLDevice::DrawPrimitive(int type, int firstVertex, int primitiveCount)
{
    GLenum mode = GL_POINTS;
    GLsizei vertices = 0;
    if (!PrimitiveShape(type, primitiveCount, &mode, &vertices) || firstVertex < 0)
        return;
    if (!PrepareDraw())
        return;
    // A user program had its layout bound in PrepareDraw; binding fvf here would replace it.
    if (!userProgram && !layouts->Bind(fvf, 1, streamBuffer, streamStride))
        return;
    glDrawArrays(mode, firstVertex, vertices);
}

void GLDevice::DrawPrimitiveUP(int type, int primitiveCount, const void* data, int stride)
{
    GLenum mode = GL_POINTS;
    GLsizei vertices = 0;
    if (!data || stride <= 0 || !PrimitiveShape(type, primitiveCount, &mode, &vertices))
        return;
    glBindBuffer(GL_ARRAY_BUFFER, scratchBuffer);
    // The size follows from the primitive count: two listed triangles with a stride of 24 copy 6 *
    // 24 = 144 bytes, which `data` must hold. Replacing the whole store leaves earlier draws from
    // this buffer intact.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices) * stride, data, GL_STREAM_DRAW);
    // The call takes stream 0 for itself and leaves it empty, as the device's own did.
    streamBuffer[0] = scratchBuffer;
    streamStride[0] = stride;
    streamBuffer[1] = 0;
    // The scratch buffer must already be stream 0 at this point, because PrepareDraw binds the
    // streams itself for a user program.
    const bool ready = PrepareDraw() && (userProgram || layouts->Bind(fvf, 1, streamBuffer, streamStride));
    if (ready)
        glDrawArrays(mode, 0, vertices);
    // Done even if the draw was skipped. A later DrawPrimitive needs a new SetStreamSource call
    // first.
    streamBuffer[0] = 0;
    streamStride[0] = 0;
}

} // namespace tarvik::gl
