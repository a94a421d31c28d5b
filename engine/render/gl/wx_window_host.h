#pragma once
// The on-screen window host over wxWidgets: one wxGLContext (OpenGL 3.3
// core) shared by every view's wxGLCanvas. The context is first made
// current on a small popup canvas of the host's own, so that the engine can
// start before any 3D window exists. Window handles are wxGLCanvas pointers.
#include "engine/render/gl/gl_window_host.h"

#include <memory>

class wxFrame;
class wxGLCanvas;
class wxGLContext;
class wxWindow;

namespace tarvik::gl {

class WxWindowHost : public GLWindowHost {
public:
    WxWindowHost();
    ~WxWindowHost() override;

    bool MakeContextCurrent() override;
    bool BeginWindow(WindowHandle window) override;
    void EndWindow(WindowHandle window) override;
    void SetTitle(WindowHandle window, const std::string& title) override;
    void Show(WindowHandle window) override;
    void GetDisplaySize(int* width, int* height) override;

    // A canvas that views of this host can draw into.
    static wxGLCanvas* MakeCanvas(wxWindow* parent);

private:
    wxFrame* popup = nullptr;   // owned by wx; destroyed with the host
    wxGLCanvas* popupCanvas = nullptr;
    std::unique_ptr<wxGLContext> context;
    bool failed = false;
};

} // namespace tarvik::gl
