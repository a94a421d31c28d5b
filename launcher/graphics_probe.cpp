#include "launcher/graphics_probe.h"

#include <dlfcn.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

namespace tarvik::launcher {
namespace {

// GL_MAX_TEXTURE_IMAGE_UNITS, named here so that no GL extension header is needed.
constexpr GLenum kMaxTextureImageUnits = 0x8872;

// The entry points the probe calls, all found through the loaded library.
struct Egl {
    decltype(&eglGetProcAddress) getProcAddress = nullptr;
    decltype(&eglGetDisplay) getDisplay = nullptr;
    decltype(&eglGetPlatformDisplay) getPlatformDisplay = nullptr;
    PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplayExt = nullptr;
    decltype(&eglInitialize) initialize = nullptr;
    decltype(&eglTerminate) terminate = nullptr;
    decltype(&eglBindAPI) bindApi = nullptr;
    decltype(&eglChooseConfig) chooseConfig = nullptr;
    decltype(&eglCreateContext) createContext = nullptr;
    decltype(&eglDestroyContext) destroyContext = nullptr;
    decltype(&eglMakeCurrent) makeCurrent = nullptr;
    decltype(&eglReleaseThread) releaseThread = nullptr;
    decltype(&glGetString) getString = nullptr;
    decltype(&glGetIntegerv) getIntegerv = nullptr;
    decltype(&glGetError) getError = nullptr;

    bool HasCore() const
    {
        return getDisplay && initialize && terminate && bindApi && chooseConfig && createContext &&
               destroyContext && makeCurrent;
    }
};

template <typename Function>
void Find(void* library, const Egl& egl, const char* name, Function& function)
{
    // Older EGL libraries hand out only extensions through eglGetProcAddress.
    void* found = reinterpret_cast<void*>(egl.getProcAddress(name));
    if (!found)
        found = dlsym(library, name);
    function = reinterpret_cast<Function>(found);
}

// A context current on `display`, or none; released when it goes.
class CurrentContext {
public:
    CurrentContext(const Egl& egl, EGLDisplay display) : egl_(egl), display_(display)
    {
        if (!egl.bindApi(EGL_OPENGL_API))
            return;
        const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (!egl.chooseConfig(display, configAttributes, &config, 1, &count) || count < 1)
            return;
        // The engine draws in a 3.3 core context; asked for first, because a
        // driver may offer a far newer core profile than its default context.
        // Without one, the default context tells which version there is.
        const EGLint core[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
        const EGLint plain[] = {EGL_NONE};
        for (const EGLint* attributes : {core, plain}) {
            context_ = egl.createContext(display, config, EGL_NO_CONTEXT, attributes);
            if (context_ == EGL_NO_CONTEXT)
                continue;
            if (egl.makeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context_))
                return;
            egl.destroyContext(display, context_);
            context_ = EGL_NO_CONTEXT;
        }
    }
    ~CurrentContext()
    {
        if (context_ == EGL_NO_CONTEXT)
            return;
        egl_.makeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        egl_.destroyContext(display_, context_);
    }
    CurrentContext(const CurrentContext&) = delete;
    CurrentContext& operator=(const CurrentContext&) = delete;

    bool made() const { return context_ != EGL_NO_CONTEXT; }

private:
    const Egl& egl_;
    EGLDisplay display_;
    EGLContext context_ = EGL_NO_CONTEXT;
};

void ReadCapabilities(const Egl& egl, GraphicsReport& report)
{
    if (egl.getString) {
        if (const GLubyte* version = egl.getString(GL_VERSION))
            report.versionText = reinterpret_cast<const char*>(version);
    }
    if (!egl.getIntegerv || !egl.getError)
        return;
    while (egl.getError() != GL_NO_ERROR) {
    }
    GLint units = 0;
    egl.getIntegerv(kMaxTextureImageUnits, &units);
    if (egl.getError() == GL_NO_ERROR && units > 0)
        report.textureUnits = static_cast<std::uint32_t>(units);
}

// Reads the capabilities through a context on `display`; false when none could be made.
bool ProbeDisplay(const Egl& egl, EGLDisplay display, GraphicsReport& report)
{
    if (display == EGL_NO_DISPLAY || !egl.initialize(display, nullptr, nullptr))
        return false;
    bool made = false;
    {
        CurrentContext context(egl, display);
        if ((made = context.made()))
            ReadCapabilities(egl, report);
    }
    if (!made)
        egl.terminate(display);
    return made;
}

EGLDisplay SurfacelessDisplay(const Egl& egl)
{
    if (egl.getPlatformDisplay)
        return egl.getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (egl.getPlatformDisplayExt)
        return egl.getPlatformDisplayExt(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    return EGL_NO_DISPLAY;
}

} // namespace

GraphicsReport ProbeGraphics()
{
    GraphicsReport report;
    // The library, and the display that answered, stay as they are until the
    // launcher ends moments later: unloading the driver would run its exit
    // handlers early and leave its allocations without a name in leak reports.
    void* library = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        report.failure = ProbeFailure::LoadLibrary;
        return report;
    }
    Egl egl;
    egl.getProcAddress = reinterpret_cast<decltype(egl.getProcAddress)>(dlsym(library, "eglGetProcAddress"));
    if (!egl.getProcAddress) {
        report.failure = ProbeFailure::FindEntry;
        return report;
    }
    Find(library, egl, "eglGetDisplay", egl.getDisplay);
    Find(library, egl, "eglGetPlatformDisplay", egl.getPlatformDisplay);
    Find(library, egl, "eglGetPlatformDisplayEXT", egl.getPlatformDisplayExt);
    Find(library, egl, "eglInitialize", egl.initialize);
    Find(library, egl, "eglTerminate", egl.terminate);
    Find(library, egl, "eglBindAPI", egl.bindApi);
    Find(library, egl, "eglChooseConfig", egl.chooseConfig);
    Find(library, egl, "eglCreateContext", egl.createContext);
    Find(library, egl, "eglDestroyContext", egl.destroyContext);
    Find(library, egl, "eglMakeCurrent", egl.makeCurrent);
    Find(library, egl, "eglReleaseThread", egl.releaseThread);
    Find(library, egl, "glGetString", egl.getString);
    Find(library, egl, "glGetIntegerv", egl.getIntegerv);
    Find(library, egl, "glGetError", egl.getError);

    if (!egl.HasCore() || (!ProbeDisplay(egl, egl.getDisplay(EGL_DEFAULT_DISPLAY), report) &&
                           !ProbeDisplay(egl, SurfacelessDisplay(egl), report)))
        report.failure = ProbeFailure::CreateContext;
    if (egl.releaseThread)
        egl.releaseThread();
    return report;
}

} // namespace tarvik::launcher
