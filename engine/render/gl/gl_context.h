#pragma once
// An OpenGL 3.3 core context with no window: EGL on Mesa's surfaceless
// platform. The back end draws off screen through it (into framebuffer
// objects), and tests compile shaders and read pixels with it. Every GL call
// of this back end goes through the core entry points of libOpenGL, so a
// context made current here serves all of them.
#include <memory>
#include <string>

namespace tarvik::gl {

class OffscreenContext {
public:
    // A current context, or null with the reason in `error`.
    static std::unique_ptr<OffscreenContext> Create(std::string* error = nullptr);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    bool MakeCurrent();

private:
    OffscreenContext() = default;
    void* display = nullptr; // EGLDisplay
    void* context = nullptr; // EGLContext
};

} // namespace tarvik::gl
