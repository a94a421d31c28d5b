#pragma once
// The OpenGL back end: one GL 3.3 core context for every view. Off screen
// (and in tests) the context is EGL's surfaceless one and each view draws
// into a framebuffer object; on screen the program installs a window host
// (gl_window_host.h) whose one shared context draws the views' frames into
// their windows. Render, texture-stage and sampler states pass through three
// caches keyed by the engine's state numbers, so that a state already set
// costs nothing.
#include "engine/gfx/object_factory.h"
#include "engine/render/gl/gl_device.h"

#include <array>
#include <memory>
#include <set>
#include <string>

namespace tarvik::gl {

class OffscreenContext;

class GFX_GL : public GFX {
public:
    explicit GFX_GL(InstanceHandle instance);
    bool Start(InstanceHandle instance, bool devicePerView) override;
    void ResetDevice() override;
    ~GFX_GL() override;
    void GetMaxTextureSize(int& width, int& height) override;
    bool SupportsDynamicTextures() override { return deviceReady; }
    void SetCullMode(int mode) override;
    void SetStencil(bool enable, int function, int reference, int passOp, int failOp, int depthFailOp,
                    unsigned readMask, unsigned writeMask) override;
    void SetColorWriteMask(bool red, bool green, bool blue, bool alpha) override;
    void SetDepthWrite(bool enable) override;
    void CreateObjectFactory(InstanceHandle instance) override;

    // The state caches: out-of-range indices are logged and dropped, equal
    // values do not reach the device.
    void SetRenderStateCached(int state, uint32_t value);
    void SetSamplerStateCached(int sampler, int state, uint32_t value);
    void SetTextureStageStateCached(int stage, int state, uint32_t value);
    int32_t GetCachedRenderState(int state) const { return renderCache[static_cast<size_t>(state)]; }
    int32_t GetCachedStageState(int stage, int state) const { return stageCache[stage][state]; }
    void ReloadStateCaches();
    void BeginFlatDrawing();
    void EndFlatDrawing();

    GLDevice& GetDevice() { return *device; }
    bool IsDeviceReady() const { return deviceReady; }
    bool HasS3TC() const { return s3tc; }
    int GetSimultaneousTextures() const { return simultaneousTextures; }
    int GetMaxAnisotropy() const { return maxAnisotropy; }
    // The depth-stencil format every view's framebuffer takes; 0 for none.
    GLenum GetDepthFormat() const { return depthFormat; }
    // The live OpenGL back end, or null.
    static GFX_GL* Current();

    // Tests: the start fails at the context, as on a machine without GL.
    static bool failContextForTests;
    // Tests: the first n depth formats of the search are refused.
    static int failDepthFormatsForTests;

private:
    bool CreateDevice(int width, int height);
    void FindDepthStencilFormat();
    void LogDeviceCaps();

    std::unique_ptr<OffscreenContext> offscreen;
    std::unique_ptr<GLDevice> device;
    bool deviceReady = false;
    GLenum depthFormat = 0;
    bool s3tc = false;
    int maxTextureWidth = 0;
    int maxTextureHeight = 0;
    int simultaneousTextures = 1;
    int maxAnisotropy = 1;
    uint32_t flatCull = 0, flatLighting = 0, flatBlend = 0;
    std::array<int32_t, RenderStateCount> renderCache{};
    std::array<std::array<int32_t, StageStateCount>, StageCount> stageCache{};
    std::array<std::array<int32_t, SamplerStateCount>, StageCount> samplerCache{};
};

// The indices that are not states of the device; cached as -2.
const std::set<int>& InvalidRenderStates();
const std::set<int>& InvalidStageStates();
const std::set<int>& InvalidSamplerStates();

class ObjectFactoryGL : public ObjectFactory {
public:
    using ObjectFactory::ObjectFactory;

    std::unique_ptr<NodeRenderer> CreateTriMeshRenderer() override;
    std::unique_ptr<NodeRendererFloor> CreateFloorRenderer() override;
    std::unique_ptr<NodeRenderer> CreatePolygonRenderer() override;
    std::unique_ptr<NodeRenderer> CreateCoordSystemRenderer() override;
    std::unique_ptr<ObjectTexture> CreateTexture() override;
    ObjectCubeTexture* CreateCubeTexture() override;
    GFXView* CreateView() override;
    std::unique_ptr<SND> CreateSoundSystem() override;
    std::unique_ptr<ObjectSound> CreateSound(SND* system) override;
    VertexStream* CreateVertexStream(VertexStreamOwner* owner) override;
    InputDeviceHandler* CreateInputDeviceHandler(WindowHandle window) override;
    InputDevice* CreateInputDevice() override;
    ShaderProgram* CreateShaderProgram() override;
    ShaderProcedure* CreateShaderProcedure(ShaderProgram* owner) override;
    std::unique_ptr<TimeEvent> CreateTimeEvent() override;

private:
    GFX_GL* Gfx() const { return static_cast<GFX_GL*>(GetOwner()); }
};

} // namespace tarvik::gl
