/*
 * Opens an OpenGL 3.3 core context through EGL with no window and no surface, and leaves it
 * current on the calling thread. Create finds the display, initialises it, binds the OpenGL API,
 * creates the context and makes it current, in that order; a step that fails writes its reason
 * with EGL's error code and returns null. The object owns the context but not the display.
 */
#include "engine/render/gl/gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>

namespace tarvik::gl {

namespace {

void SetError(std::string* error, const char* what)
{
    // eglGetError also resets the code it returns, so this has to run before any further EGL call;
    // with no `error` the code stays unread.
    if (!error)
        return;
    char text[128];
    std::snprintf(text, sizeof text, "%s (EGL error 0x%04X)", what, static_cast<unsigned>(eglGetError()));
    *error = text;
}

bool HasExtension(const char* list, const char* name)
{
    if (!list)
        return false;
    const std::size_t length = std::strlen(name);
    // Matches whole words, since one extension's name can begin another's: EGL_KHR_image is found
    // inside "EGL_KHR_image_base" but fails endsWord, and the search goes on behind it.
    for (const char* at = std::strstr(list, name); at; at = std::strstr(at + length, name)) {
        const bool startsWord = at == list || at[-1] == ' ';
        const bool endsWord = at[length] == ' ' || at[length] == '\0';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

EGLDisplay OpenSurfacelessDisplay()
{
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless"))
        return EGL_NO_DISPLAY;
    // eglGetProcAddress may return a pointer even for a function the driver does not support, so
    // the extension string is checked first.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        return EGL_NO_DISPLAY;
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

} // namespace

std::unique_ptr<OffscreenContext> OffscreenContext::Create(std::string* error)
{
    EGLDisplay display = OpenSurfacelessDisplay();
    if (display == EGL_NO_DISPLAY) {
        SetError(error, "no surfaceless EGL display");
        return nullptr;
    }
    EGLint major = 0;
    EGLint minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        SetError(error, "eglInitialize failed");
        return nullptr;
    }
    // From here on an early return runs the destructor, whose EGL calls replace the error code;
    // SetError therefore comes before the return.
    std::unique_ptr<OffscreenContext> result(new OffscreenContext);
    result->display = display;
    if (!eglBindAPI(EGL_OPENGL_API)) {
        SetError(error, "no OpenGL API in EGL");
        return nullptr;
    }
    // The framebuffer objects carry colour, depth and stencil; the context
    // itself needs no surface, so any OpenGL-capable configuration will do.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1)
        config = nullptr; // EGL_KHR_no_config_context on Mesa
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        SetError(error, "no OpenGL 3.3 core context");
        return nullptr;
    }
    result->context = context;
    if (!result->MakeCurrent()) {
        SetError(error, "eglMakeCurrent failed");
        return nullptr;
    }
    return result;
}

OffscreenContext::~OffscreenContext()
{
    if (!display)
        return;
    // eglDestroyContext does not free a context that is still current, so it is released first.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context)
        eglDestroyContext(display, context);
    // The display stays initialised: EGL displays are per process and
    // terminating one would pull it from under any other context in use.
}

bool OffscreenContext::MakeCurrent()
{
    return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE;
}

} // namespace tarvik::gl
