#pragma once
// The real program in the editor layout (`studio <plant> /editor`) for the
// 3D editor's tests under Xvfb: the application that starts it over the
// sample plant, and the small steps that drive it. Each test program
// implements the application once: wxIMPLEMENT_APP_NO_MAIN(tarvik::EditorApp).
#include "app/main_frame.h"
#include "app/tests/gui_test_program.h"
#include "engine/render/gl/view_gl.h"
#include "app/tests/throwing_assert_app.h"
#include "world/editor/editor_document.h"
#include "world/editor/editor_host.h"
#include "world/editor/output_window.h"
#include "world/editor/panels/tool_panes.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/dialog.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tarvik {

// The sample plant's file, set by the test program's main.
inline std::string g_plantFile;

class EditorApp : public ThrowingAssertApp {
protected:
    std::vector<std::string> Arguments() const override { return {"studio", g_plantFile, "/editor"}; }
};

namespace editor_program {

inline CEditorDocument& Document()
{
    if (!EditorDocumentPointer)
        throw std::runtime_error("no editor document");
    return *EditorDocumentPointer;
}

inline PaneManager& Panes()
{
    if (!EditorPanes())
        throw std::runtime_error("no panes");
    return *EditorPanes();
}

// The 3D view in the picture's place, through the frame's "Toggle" tool
// (a second use would give the picture back).
inline void Show3DView()
{
    wxWindow* output = TheEditorHost.outputWindow;
    wxMainFrame* frame = GetMainFrameOrNull();
    if (!output || !frame || output->IsShown())
        return;
    wxCommandEvent tool(wxEVT_TOOL, 6125);
    tool.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(tool);
    Settle();
}

// The item selected in 3D as the picture view and the pick pane select it:
// its mode, panes, flash and marker.
inline void SelectIn3D(EngineItem* item)
{
    TheEditorHost.SelectItem(item, true);
    Settle();
}

// A real click at a point of the window.
inline void ClickAt(wxWindow* window, const wxPoint& at)
{
    wxUIActionSimulator mouse;
    mouse.MouseMove(window->ClientToScreen(at));
    Settle(3);
    mouse.MouseClick();
    Settle(3);
}

// A picture of one window's client area into the build tree.
inline void SaveWindow(wxWindow* window, const std::string& name)
{
#ifdef TARVIK_SCREENSHOT_DIR
    window->Update();
    const wxSize size = window->GetClientSize();
    wxBitmap bitmap(size.x, size.y);
    wxMemoryDC memory(bitmap);
    wxClientDC source(window);
    memory.Blit(0, 0, size.x, size.y, &source, 0, 0);
    memory.SelectObject(wxNullBitmap);
    bitmap.ConvertToImage().SaveFile(std::string(TARVIK_SCREENSHOT_DIR) + "/" + name, wxBITMAP_TYPE_PNG);
#else
    (void)window;
    (void)name;
#endif
}

// A picture of the frame and the shown panes, each copied from its own
// window at its place on the screen; the 3D view's part is its own last
// frame (the screen keeps stale pictures of GL windows under Xvfb).
// A modal loop that nothing ends fails the test instead of hanging it: after
// `milliseconds` every modal dialog still open is cancelled.
class ModalWatchdog {
public:
    explicit ModalWatchdog(int milliseconds)
    {
        timer_.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal())
                    dialog->EndModal(wxID_CANCEL);
        });
        timer_.StartOnce(milliseconds);
    }
    void Stop() { timer_.Stop(); }

private:
    wxTimer timer_;
};

inline void SaveScreen(const std::string& name)
{
#ifdef TARVIK_SCREENSHOT_DIR
    Settle();
    wxMilliSleep(200);
    Settle();
    wxMainFrame* frame = GetMainFrameOrNull();
    if (!frame)
        return;
    std::vector<wxWindow*> windows{frame};
    if (PaneManager* panes = EditorPanes())
        for (int id = 0; id < PaneCount; ++id)
            if (wxToolWindow* pane = panes->FindPane(id); pane && pane->IsShownOnScreen())
                windows.push_back(pane);
    wxRect all;
    for (wxWindow* window : windows)
        all.Union(wxRect(window->GetScreenPosition(), window->GetClientSize()));
    wxBitmap bitmap(all.width, all.height);
    wxMemoryDC memory(bitmap);
    memory.SetBackground(*wxBLACK_BRUSH);
    memory.Clear();
    for (wxWindow* window : windows) {
        wxClientDC source(window);
        const wxPoint at = window->GetScreenPosition() - all.GetPosition();
        const wxSize size = window->GetClientSize();
        memory.Blit(at.x, at.y, size.x, size.y, &source, 0, 0);
    }
    memory.SelectObject(wxNullBitmap);
    wxImage picture = bitmap.ConvertToImage();
    wxOutputWnd* output = TheEditorHost.outputWindow;
    if (auto* view = output ? dynamic_cast<gl::GFXViewGL*>(output->GetView()) : nullptr) {
        output->Redraw();
        const std::vector<unsigned char> pixels = view->ReadPixels();
        const wxPoint at = output->GetCanvas()->GetScreenPosition() - all.GetPosition();
        for (int y = 0; y < view->height; ++y)
            for (int x = 0; x < view->width; ++x) {
                const int px = at.x + x, py = at.y + y;
                if (px < 0 || py < 0 || px >= picture.GetWidth() || py >= picture.GetHeight())
                    continue;
                const unsigned char* p = pixels.data() + (static_cast<size_t>(y) * view->width + x) * 4;
                picture.SetRGB(px, py, p[0], p[1], p[2]);
            }
        // The panes stand over the view.
        for (wxWindow* window : windows) {
            if (window == frame)
                continue;
            const wxRect rect(window->GetScreenPosition() - all.GetPosition(), window->GetClientSize());
            wxBitmap part(rect.width, rect.height);
            wxMemoryDC partMemory(part);
            wxClientDC source(window);
            partMemory.Blit(0, 0, rect.width, rect.height, &source, 0, 0);
            partMemory.SelectObject(wxNullBitmap);
            picture.Paste(part.ConvertToImage(), rect.x, rect.y);
        }
    }
    picture.SaveFile(std::string(TARVIK_SCREENSHOT_DIR) + "/" + name, wxBITMAP_TYPE_PNG);
#else
    (void)name;
#endif
}

} // namespace editor_program
} // namespace tarvik
