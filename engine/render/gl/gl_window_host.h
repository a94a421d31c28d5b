#pragma once
// On-screen drawing: the program's windowing layer (wxGLCanvas with one
// shared wxGLContext) installs a host, and the OpenGL back end then makes its
// context through it instead of EGL's surfaceless one. A view still draws
// into its framebuffer object; presenting copies that into the window.
#include "engine/gfx/object_factory.h"

#include <string>

namespace tarvik::gl {

class GLWindowHost {
public:
    virtual ~GLWindowHost() = default;
    // Makes the shared context current; false when there is none.
    virtual bool MakeContextCurrent() = 0;
    // Makes the context current on the window; its default framebuffer is
    // then the window's. False when the window cannot be drawn into.
    virtual bool BeginWindow(WindowHandle window) = 0;
    virtual void EndWindow(WindowHandle window) = 0; // shows the drawn frame
    virtual void SetTitle(WindowHandle window, const std::string& title) = 0;
    virtual void Show(WindowHandle window) = 0;
    // The screen's size in pixels.
    virtual void GetDisplaySize(int* width, int* height) = 0;
};

// Returns the previous host; null returns to off-screen drawing.
GLWindowHost* SetGLWindowHost(GLWindowHost* host);
GLWindowHost* GetGLWindowHost();

} // namespace tarvik::gl
