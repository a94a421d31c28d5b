/*
 * Gives the renderer one OpenGL context that moves from canvas to canvas. MakeContextCurrent
 * builds it on the first call, on a popup's canvas, and later selects it there again. A view is
 * drawn between BeginWindow, which points the context at its canvas, and EndWindow, which presents
 * the result. BeginWindow refuses until the context exists, so MakeContextCurrent has to succeed
 * first.
 */
#include "engine/render/gl/wx_window_host.h"

#include <wx/display.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>

namespace tarvik::gl {

namespace {

wxGLAttributes CanvasAttributes()
{
    // The views draw into framebuffers; the window needs colour only.
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().EndList();
    return attributes;
}

} // namespace

WxWindowHost::WxWindowHost() = default;

WxWindowHost::~WxWindowHost()
{
    // The context goes before the popup whose canvas it was made on. popup is null here if no
    // context was asked for or its creation failed.
    context.reset();
    if (popup)
        popup->Destroy();
}

wxGLCanvas* WxWindowHost::MakeCanvas(wxWindow* parent)
{
    return new wxGLCanvas(parent, CanvasAttributes(), wxID_ANY, wxDefaultPosition, wxDefaultSize);
}

bool WxWindowHost::MakeContextCurrent()
{
    // A failed start is remembered, so later calls return at once instead of opening another
    // popup.
    if (failed)
        return false;
    if (!context) {
        // A 32 x 32 popup, shown once so that it has a drawable, then hidden.
        popup = new wxFrame(nullptr, wxID_ANY, "OpenGL", wxPoint(-64, -64), wxSize(32, 32),
                            wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW | wxBORDER_NONE);
        popupCanvas = MakeCanvas(popup);
        popup->Show();
        popup->Update();
        wxGLContextAttrs attributes;
        attributes.CoreProfile().OGLVersion(3, 3).EndList();
        context = std::make_unique<wxGLContext>(popupCanvas, nullptr, &attributes);
        if (!context->IsOK() || !context->SetCurrent(*popupCanvas)) {
            context.reset();
            failed = true;
            popup->Destroy();
            popup = nullptr;
            popupCanvas = nullptr;
            return false;
        }
        popup->Hide();
        return true;
    }
    return context->SetCurrent(*popupCanvas);
}

bool WxWindowHost::BeginWindow(WindowHandle window)
{
    auto* canvas = static_cast<wxGLCanvas*>(window);
    if (!context || !canvas || !canvas->IsShownOnScreen())
        return false;
    return context->SetCurrent(*canvas);
}

void WxWindowHost::EndWindow(WindowHandle window)
{
    // The handle is used unchecked, so call this after BeginWindow has returned true for the same
    // window.
    static_cast<wxGLCanvas*>(window)->SwapBuffers();
}

void WxWindowHost::SetTitle(WindowHandle window, const std::string& title)
{
    static_cast<wxGLCanvas*>(window)->SetLabel(wxString::From8BitData(title.c_str()));
}

void WxWindowHost::Show(WindowHandle window)
{
    auto* canvas = static_cast<wxGLCanvas*>(window);
    canvas->Show();
    canvas->Refresh();
    // Paints at once what Refresh marked, without waiting for the event loop.
    canvas->Update();
}

void WxWindowHost::GetDisplaySize(int* width, int* height)
{
    const wxRect area = wxDisplay(0u).GetGeometry();
    *width = area.width;
    *height = area.height;
}

} // namespace tarvik::gl
