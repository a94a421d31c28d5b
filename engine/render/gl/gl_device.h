#pragma once
// The device layer over OpenGL 3.3 core: the calls the back end's views and
// renderers make (render, stage and sampler states, transforms, lights, the
// material, textures, the vertex format and streams, draws, clears), in the
// numbers of d3d_constants.h. GL 3.3 has no fixed function: each draw picks a
// generated program for the states that shape it (the state key), made once
// and cached, and feeds it the rest as uniforms.
//
// Conventions kept from the engine: row vectors, left-handed matrices and
// depth 0..1. Matrices reach GL in one place (UploadTransforms): their memory
// goes up untransposed, so the shaders' column-vector product computes the
// engine's row-vector one, and the projection is followed there by the depth
// remap from 0..1 to GL's -1..1. Pre-transformed vertices give pixel
// coordinates whose centres lie on whole numbers; the layer moves them onto
// GL's pixel centres (+0.5) and flips y, so that both address the same pixel.
#include "core/math/matrix.h"
#include "engine/gfx/light_parameters.h"
#include "engine/render/gl/d3d_constants.h"
#include "engine/render/gl/gl_api.h"
#include "engine/scene/material_library.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarvik::gl {

class VertexLayouts;

// A texture as a stage takes it: a GL name and its target (2D or cube map).
struct StageTexture {
    GLuint name = 0;
    GLenum target = GL_TEXTURE_2D;
};

// What one draw's program depends on; equal keys share a program.
struct FixedFunctionKey {
    int32_t fvf = 0;
    bool lighting = false;
    bool specular = false;
    uint8_t materialSources = 0;   // two bits each: diffuse, specular, ambient, emissive
    uint8_t lightCount = 0;        // enabled lights, packed from slot 0
    uint16_t lightTypes = 0;       // two bits each
    uint8_t alphaTest = 0;         // the comparison, 0 when off
    uint8_t stages = 0;            // active stages
    struct Stage {
        uint8_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
        uint8_t texCoord;          // set index, bit 7 for the camera-space reflection vector
        uint8_t texture;           // 0 none, 1 2D, 2 cube
        bool operator==(const Stage&) const = default;
    };
    std::array<Stage, StageCount> stage{};

    bool operator==(const FixedFunctionKey&) const = default;
};

struct FixedFunctionKeyHash {
    std::size_t operator()(const FixedFunctionKey& key) const;
};

class GLDevice {
public:
    GLDevice();
    ~GLDevice();
    GLDevice(const GLDevice&) = delete;
    GLDevice& operator=(const GLDevice&) = delete;

    // Every call that reaches the device is written here while set ("rs 22 3",
    // "tss 0 1 4", "samp 0 5 2"): the state caches above are tested with it.
    std::vector<std::string>* callLog = nullptr;

    void SetRenderState(int state, uint32_t value);
    uint32_t GetRenderState(int state) const { return renderStates[state]; }
    void SetTextureStageState(int stage, int state, uint32_t value);
    uint32_t GetTextureStageState(int stage, int state) const { return stageStates[stage][state]; }
    void SetSamplerState(int sampler, int state, uint32_t value);
    uint32_t GetSamplerState(int sampler, int state) const { return samplerStates[sampler][state]; }

    void SetTransform(int slot, const Matrix4& m);
    const Matrix4& GetTransform(int slot) const;
    void SetLight(int index, const LightParameters& light);
    void LightEnable(int index, bool on);
    bool IsLightEnabled(int index) const { return index >= 0 && index < 8 && lightOn[index]; }
    const LightParameters& GetLight(int index) const { return lights[index]; }
    void SetMaterial(const MaterialParameters& material);
    const MaterialParameters& GetMaterial() const { return material; }
    void SetTexture(int stage, StageTexture texture);
    void SetFVF(int32_t fvf);
    void SetStreamSource(int stream, GLuint buffer, int stride);

    // The programmable path: the program that the shader objects made; 0
    // returns to the fixed-function programs. Its layout comes from the
    // vertex layouts by format and stream count.
    void UseProgram(GLuint program, int32_t format, int streams);

    // Primitive counts as the callers give them.
    void DrawPrimitive(int type, int firstVertex, int primitiveCount);
    void DrawPrimitiveUP(int type, int primitiveCount, const void* vertices, int stride);

    // The target every draw and clear goes to, with its size in pixels.
    void SetRenderTarget(GLuint framebuffer, int width, int height);
    GLuint GetRenderTarget() const { return targetFramebuffer; }
    void Clear(bool target, bool depth, bool stencil, uint32_t colour, float z, uint32_t stencilValue);

    // Textures were bound or deleted outside the stages (uploads): the
    // stages bind theirs again at the next draw.
    void ForgetTextureBindings() { boundTextures.fill({}); }
    // A program was made current outside the device (the shader objects
    // write their uniforms through glUseProgram): the next draw binds its own.
    void ForgetCurrentProgram() { currentProgram = 0; }

    // The programs made so far; each state key is compiled once.
    std::size_t GetProgramCount() const { return programs.size(); }
    VertexLayouts& Layouts() { return *layouts; }

    // The depth remap and the upload of matrices: the one place where the
    // engine's conventions meet GL's.
    static Matrix4 RemapDepth(const Matrix4& projection);

private:
    struct Program {
        GLuint name = 0;
        GLint world = -1, view = -1, projection = -1, viewport = -1;
        GLint materialDiffuse = -1, materialAmbient = -1, materialSpecular = -1, materialEmissive = -1,
              materialPower = -1, globalAmbient = -1;
        GLint lightPosition = -1, lightDirection = -1, lightDiffuse = -1, lightSpecular = -1,
              lightAmbient = -1, lightAttenuation = -1, lightSpot = -1;
        GLint textureFactor = -1, alphaRef = -1, pointSize = -1;
        GLint samplers[StageCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
        uint64_t uploaded = 0; // the shared values' version last written into it
    };

    FixedFunctionKey MakeKey() const;
    // The states a program is chosen by changed: the next draw makes its key.
    void KeyChanged() { keyStale = true; }
    Program* FindProgram(const FixedFunctionKey& key);
    void ApplyUniforms(Program& program, const FixedFunctionKey& key);
    void ApplySamplers();
    bool PrepareDraw();
    void ApplyDepthState();
    void ApplyBlendState();
    void ApplyStencilState();
    void ApplyCullState();
    void Log(const char* format, int a, int b, uint32_t c);

    std::array<uint32_t, RenderStateCount> renderStates{};
    std::array<std::array<uint32_t, StageStateCount>, StageCount> stageStates{};
    std::array<std::array<uint32_t, SamplerStateCount>, StageCount> samplerStates{};
    Matrix4 world, view, projection;
    std::array<LightParameters, 8> lights{};
    std::array<bool, 8> lightOn{};
    MaterialParameters material;
    // Bumped whenever a value that every program shares changes (everything
    // but the world matrix), so that a program is fed only what changed.
    void Touch() { ++sharedVersion; }
    uint64_t sharedVersion = 1;
    Matrix4 remappedProjection;
    std::array<StageTexture, StageCount> textures{};
    std::array<StageTexture, StageCount> boundTextures{};
    std::array<GLuint, StageCount> samplerObjects{};
    std::array<bool, StageCount> samplerDirty{};
    int32_t fvf = 0;
    GLuint streamBuffer[2] = {0, 0};
    int streamStride[2] = {0, 0};
    GLuint userProgram = 0;
    int32_t userFormat = 0;
    int userStreams = 1;
    GLuint scratchBuffer = 0;
    GLuint targetFramebuffer = 0;
    int targetWidth = 1;
    int targetHeight = 1;
    std::unordered_map<FixedFunctionKey, Program, FixedFunctionKeyHash> programs;
    // The key of the last fixed-function draw and its program (null when it
    // does not compile), kept while no state that shapes a key changes: most
    // draws of a frame differ from the one before in their world matrix and
    // buffers only.
    bool keyStale = true;
    // The program the device made current last; a draw with the same one
    // does not bind it again. Forgotten at every render target.
    GLuint currentProgram = 0;
    void Use(GLuint program)
    {
        if (program != currentProgram) {
            glUseProgram(program);
            currentProgram = program;
        }
    }
    FixedFunctionKey lastKey;
    uint32_t lastTextures = 0; // two bits a stage: 1 a 2D texture, 2 a cube map
    Program* lastProgram = nullptr;
    std::unique_ptr<VertexLayouts> layouts;
};

// The generated program's source for a key (tests read it).
std::string FixedFunctionVertexSource(const FixedFunctionKey& key);
std::string FixedFunctionFragmentSource(const FixedFunctionKey& key);

} // namespace tarvik::gl
