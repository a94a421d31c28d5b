/*
 * Renders a view into a framebuffer object of its own and copies the result to a window. Attach
 * and Resize build the framebuffer through CreateSwapChain, BeginScene and Clear make it the
 * device's render target, and Present blits it to the window. States, filters, transforms and
 * lights go to the device shared by the views. Code that binds a framebuffer directly binds the
 * device's recorded target again afterwards, so that the record stays true.
 */
#include "engine/render/gl/view_gl.h"

#include "engine/render/gl/gfx_gl.h"
#include "engine/render/gl/gl_window_host.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tarvik::gl {

int GFXViewGL::refuseAboveForTests = 0;

namespace {

// Filter levels 0 to 3 are the device's values; others are none of them.
uint32_t FilterValue(int level)
{
    return level >= 0 && level <= 3 ? static_cast<uint32_t>(level) : 0xFFFFFFFFu;
}

} // namespace

GFXViewGL::GFXViewGL(GFX_GL* gfx) : gfx(gfx)
{
    lightSlots = 8;
}

GFXViewGL::~GFXViewGL()
{
    ReleaseSwapChain();
}

void GFXViewGL::BeginScene()
{
    if (framebuffer)
        gfx->GetDevice().SetRenderTarget(framebuffer, width, height);
}

void GFXViewGL::Present()
{
    GLWindowHost* host = GetGLWindowHost();
    // Without a window there is nowhere to copy to; the commands are flushed and the picture stays
    // in the framebuffer, where ReadPixels can fetch it.
    if (!framebuffer || !host || !window) {
        glFlush();
        return;
    }
    // If the host cannot begin, no binding has changed yet, and EndWindow is not called.
    if (!host->BeginWindow(window))
        return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    host->EndWindow(window);
    // Binds both the read and the draw side again, as both were changed above.
    glBindFramebuffer(GL_FRAMEBUFFER, gfx->GetDevice().GetRenderTarget());
}

void GFXViewGL::SetDefaultStates()
{
    // Needs a successful CreateSwapChain first; without a surface no state is sent.
    if (!hasSurface)
        return;
    gfx->SetRenderStateCached(RsShadeMode, ShadeGouraud);
    gfx->SetRenderStateCached(RsNormalizeNormals, 1);
    EnableDepthTest(2);
    // Sends the stored lighting choice again rather than a fixed default.
    SetLighting(lighting);
    ApplyTextureFilter();
    for (int i = 0; i < StageCount; ++i)
        gfx->SetSamplerStateCached(i, SampBorderColor, 0xFFFFFFFFu);
    gfx->SetRenderStateCached(RsMultisampleAntialias, gfx->multisample > 1 ? 1 : 0);
    gfx->SetRenderStateCached(RsDiffuseMaterialSource, McsMaterial);
    gfx->SetRenderStateCached(RsSpecularMaterialSource, McsMaterial);
    gfx->SetRenderStateCached(RsAmbientMaterialSource, McsMaterial);
    gfx->SetRenderStateCached(RsEmissiveMaterialSource, McsMaterial);
}

void GFXViewGL::SetLighting(bool on)
{
    // Without a surface the request is dropped and not remembered either.
    if (!hasSurface)
        return;
    lighting = on;
    gfx->SetRenderStateCached(RsLighting, on ? 1 : 0);
}

void GFXViewGL::ApplyViewTransform()
{
    gfx->GetDevice().SetTransform(TsView, GetViewMatrix());
}

void GFXViewGL::ApplyProjectionTransform()
{
    gfx->GetDevice().SetTransform(TsProjection, Projection().matrix);
}

bool GFXViewGL::Attach(WindowHandle win, int w, int h, bool full, int, const std::string& text)
{
    fullScreen = full;
    window = win;
    title = text;
    GLWindowHost* host = GetGLWindowHost();
    if (host && window && !title.empty())
        host->SetTitle(window, title);
    // One context serves every view, so both modes make a framebuffer here.
    if (!gfx->IsDeviceReady() || !CreateSwapChain(w, h))
        return false;
    // Has to follow CreateSwapChain, because it does nothing until hasSurface is set.
    ChooseBestFilters();
    // Uses the stored size, not w and h, since the search may have settled on a smaller one.
    Projection().SetViewportSize(width, height);
    Projection().SetPerspective();
    if (host && window)
        host->Show(window);
    return true;
}

// Makes one attempt at exactly this size. It overwrites the three GL names, so an earlier set must
// be released first; after a failed attempt they are 0 again.
bool GFXViewGL::MakeFramebuffer(int w, int h)
{
    if (refuseAboveForTests > 0 && (w > refuseAboveForTests || h > refuseAboveForTests))
        return false;
    GLint most = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &most);
    // Refused before anything is created, so there is nothing to release.
    if (w > most || h > most)
        return false;
    // Clears old errors, so that the check at the end sees only those of this attempt.
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, gfx->GetDepthFormat(), w, h);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    // A depth format with stencil has to be attached to the combined point for both parts to be
    // used.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, gfx->stencilBits > 0 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                              GL_RENDERBUFFER, depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, gfx->GetDevice().GetRenderTarget());
    // Storage can fail for lack of memory without GL reporting it any other way, so the error is
    // checked besides completeness.
    if (!complete || glGetError() == GL_OUT_OF_MEMORY) {
        ReleaseSwapChain();
        return false;
    }
    return true;
}

bool GFXViewGL::CreateSwapChain(int w, int h)
{
    hasSurface = false;
    fullScreen = false;
    if (w == -1) {
        w = width;
        h = height;
    } else {
        width = w;
        height = h;
    }
    const float requestedWidth = static_cast<float>(w);
    const float requestedHeight = static_cast<float>(h);
    float fw = requestedWidth;
    float fh = requestedHeight;
    while (fw >= 32.0f && fh >= 32.0f) {
        const int iw = static_cast<int>(fw);
        const int ih = static_cast<int>(fh);
        if (MakeFramebuffer(iw, ih) || MakeFramebuffer(iw, ih)) {
            width = iw;
            height = ih;
            hasSurface = true;
            return true;
        }
        // The height step uses the requested proportions, and both edges are cut to whole pixels:
        // 640 by 480 goes to 630 by 472, then 620 by 464. The loop condition ensures that
        // requestedWidth is at least 32 here, so the division is never by zero.
        fw = static_cast<float>(static_cast<int>(fw - 10.0f));
        fh = static_cast<float>(static_cast<int>(fh - 10.0f * (requestedHeight / requestedWidth)));
        width = static_cast<int>(fw);
        height = static_cast<int>(fh);
    }
    return false;
}

void GFXViewGL::ReleaseSwapChain()
{
    if (framebuffer) {
        // GL falls back to framebuffer 0 when the bound one is deleted; moving the device there
        // first keeps its record from naming a deleted framebuffer.
        if (gfx->IsDeviceReady() && gfx->GetDevice().GetRenderTarget() == framebuffer)
            gfx->GetDevice().SetRenderTarget(0, 1, 1);
        glDeleteFramebuffers(1, &framebuffer);
    }
    if (colour)
        glDeleteRenderbuffers(1, &colour);
    if (depth)
        glDeleteRenderbuffers(1, &depth);
    // Zeroed names let a repeated call, such as the one from the destructor, pass without deleting
    // anything twice.
    framebuffer = colour = depth = 0;
    hasSurface = false;
}

bool GFXViewGL::Resize(int w, int h, bool full)
{
    width = w > 0 ? w : width;
    height = h > 0 ? h : height;
    Projection().SetViewportSize(width, height);
    fullScreen = full;
    // The old framebuffer goes first, as MakeFramebuffer would overwrite its names.
    ReleaseSwapChain();
    if (!CreateSwapChain(w, h)) {
        hasSurface = false;
        return false;
    }
    // Set again because the size search may have ended below the size given above.
    Projection().SetViewportSize(width, height);
    return true;
}

// A filter level outside 0 to 3 leaves that filter as it was. Level 3 is anisotropic and falls
// back to 2 when the context lacks it; mip levels stop at 2.
void GFXViewGL::SetTextureFilter(int minification, int magnification, int mip, unsigned anisotropy)
{
    // Point and linear filters are always there; anisotropic ones when the context has them.
    const bool anisotropic = gfx->GetMaxAnisotropy() > 1;
    if (minification >= 0 && minification <= 3) {
        minFilter = 0;
        if (minification >= 1)
            minFilter = 1;
        if (minification >= 2)
            minFilter = 2;
        if (minification == 3 && anisotropic)
            minFilter = 3;
    }
    if (magnification >= 0 && magnification <= 3) {
        magFilter = 0;
        if (magnification >= 1)
            magFilter = 1;
        if (magnification >= 2)
            magFilter = 2;
        if (magnification == 3 && anisotropic)
            magFilter = 3;
    }
    if (mip >= 0 && mip <= 3)
        mipFilter = std::min(mip, 2);
    // 0xFFFFFFFF keeps the current value; others are capped, so a request for 16 on a context that
    // offers 8 gives 8.
    if (anisotropy != 0xFFFFFFFFu)
        maxAnisotropy = std::min(anisotropy, static_cast<unsigned>(gfx->GetMaxAnisotropy()));
    ApplyTextureFilter();
}

void GFXViewGL::ApplyTextureFilter()
{
    for (int i = 0; i < 4; ++i) {
        gfx->SetSamplerStateCached(i, SampMipFilter, FilterValue(mipFilter));
        gfx->SetSamplerStateCached(i, SampMinFilter, FilterValue(minFilter));
        gfx->SetSamplerStateCached(i, SampMagFilter, FilterValue(magFilter));
        gfx->SetSamplerStateCached(i, SampMaxAnisotropy, maxAnisotropy);
    }
}

void GFXViewGL::ChooseBestFilters()
{
    if (!hasSurface)
        return;
    const bool anisotropic = gfx->GetMaxAnisotropy() > 1;
    // The view's maximum filter settings cap the choice: 0 gives level 0, 1 gives 1, and anything
    // higher gives 2.
    magFilter = maxMagFilter > 1 ? 2 : (maxMagFilter > 0 ? 1 : 0);
    mipFilter = 2;
    // Only this case raises the anisotropy above 1; it needs both context support and a maximum
    // minification level above 2.
    if (anisotropic && maxMinFilter > 2) {
        minFilter = 3;
        maxAnisotropy = static_cast<uint32_t>(gfx->GetMaxAnisotropy());
    } else {
        maxAnisotropy = 1;
        minFilter = maxMinFilter > 1 ? 2 : (maxMinFilter > 0 ? 1 : 0);
    }
    wBuffer = false;
    lightSlots = 8;
}

void GFXViewGL::EnableDepthTest(int)
{
    // No W-buffer in GL: every mode is the ordinary depth buffer.
    gfx->SetRenderStateCached(RsZEnable, ZbTrue);
}

void GFXViewGL::DisableDepthTest()
{
    gfx->SetRenderStateCached(RsZEnable, ZbFalse);
}

void GFXViewGL::Clear()
{
    if (!framebuffer)
        return;
    // Ensures that this view is cleared and not the last one drawn; it also remains the render
    // target afterwards.
    gfx->GetDevice().SetRenderTarget(framebuffer, width, height);
    gfx->GetDevice().Clear(true, true, gfx->stencilBits > 0, 0x00000000u, 1.0f, 0);
}

void GFXViewGL::SetDepthBias(int bias)
{
    // The state takes the float's bit pattern, not its number: a bias of 1 is sent as 0x3F800000.
    gfx->SetRenderStateCached(RsDepthBias, std::bit_cast<uint32_t>(static_cast<float>(bias)));
}

void GFXViewGL::LightEnable(int index, bool on)
{
    gfx->GetDevice().LightEnable(index, on);
}

void GFXViewGL::SetLight(int index, const LightParameters& light)
{
    gfx->GetDevice().SetLight(index, light);
}

// Gives an empty vector when there is no framebuffer.
std::vector<unsigned char> GFXViewGL::ReadPixels() const
{
    std::vector<unsigned char> pixels;
    if (!framebuffer)
        return pixels;
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<unsigned char> bottomUp(row * static_cast<size_t>(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gfx->GetDevice().GetRenderTarget());
    pixels.resize(bottomUp.size());
    // GL returns the bottom row first, so rows are copied in reverse: at a height of 3, output row
    // 0 takes row 2.
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels.data() + static_cast<size_t>(y) * row,
                    bottomUp.data() + static_cast<size_t>(height - 1 - y) * row, row);
    return pixels;
}

} // namespace tarvik::gl
