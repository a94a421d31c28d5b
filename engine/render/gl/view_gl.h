#pragma once
// A view on the OpenGL device. Its "swap chain" is a framebuffer object of
// the view's size (colour and the depth-stencil format the device found);
// on screen, presenting copies it into the window through the window host.
#include "engine/render/gfx_view.h"
#include "engine/render/gl/gl_api.h"

namespace tarvik::gl {

class GFX_GL;

class GFXViewGL : public GFXView {
public:
    explicit GFXViewGL(GFX_GL* gfx);
    ~GFXViewGL() override;

    void BeginScene() override;
    void EndScene() override {}
    void Present() override;
    void SetDefaultStates() override;
    void SetLighting(bool on) override;
    void ApplyViewTransform() override;
    void ApplyProjectionTransform() override;
    bool Attach(WindowHandle window, int width, int height, bool fullScreen, int spare,
                const std::string& title) override;
    bool Resize(int width, int height, bool fullScreen) override;
    void SetTextureFilter(int minification, int magnification, int mip, unsigned maxAnisotropy) override;
    void EnableDepthTest(int mode) override;
    void DisableDepthTest() override;
    void Clear() override;
    void SetDepthBias(int bias) override;
    void LightEnable(int index, bool on) override;
    void SetLight(int index, const LightParameters& light) override;

    // The size search: while both edges are at least 32 pixels, a
    // framebuffer is tried twice, then the width shrinks by 10 pixels and the
    // height in proportion. -1, -1 takes the stored size.
    bool CreateSwapChain(int width, int height);
    void ReleaseSwapChain();
    void ApplyTextureFilter();
    void ChooseBestFilters();

    GLuint GetFramebuffer() const { return framebuffer; }
    // The frame's pixels, top row first, 4 bytes each in R, G, B, A order.
    std::vector<unsigned char> ReadPixels() const;
    // Tests: framebuffers of more than this many pixels a side are refused.
    static int refuseAboveForTests;

private:
    bool MakeFramebuffer(int w, int h);

    GFX_GL* gfx;
    WindowHandle window = nullptr;
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depth = 0;
    bool wBuffer = false;
};

} // namespace tarvik::gl
