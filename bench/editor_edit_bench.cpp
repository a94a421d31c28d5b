// The editor's edit round trip on a process area of 8 walls with 2 wall
// openings, in a real output window on the OpenGL back end:
// - BM_TypedHeight: a height typed into the placement pane (its text event)
//   through the rebuilt meshes to one repainted frame of the output window;
// - BM_DirectHeightBound: the same height change made directly (the area's
//   height spread, its rebuild) and the same frame; the typed round trip is
//   meant to stay within 1.5x of it.
// Needs a display: without one the program runs itself again under xvfb-run.
#include "needs_display.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "app/forms.h"
#include "world/editor/editor_document.h"
#include "world/editor/editor_host.h"
#include "world/editor/output_window.h"
#include "world/editor/panels/connections_panel.h"
#include "world/editor/panels/placement_panel.h"
#include "world/editor/panels/tool_panes.h"
#include "world/model/face_textures.h"
#include "world/model/portal_process_area.h"

namespace tarvik {

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

} // namespace tarvik

wxIMPLEMENT_APP_NO_MAIN(tarvik::BenchApp);

namespace tarvik {
namespace {

struct Editor {
    wxFrame* frame = nullptr;
    std::unique_ptr<PortalProcessArea> area;
    wxTextCtrl* height = nullptr;
};
Editor g_editor;

void Settle()
{
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        while (wxTheApp->Pending())
            wxTheApp->Dispatch();
        wxTheApp->Yield(true);
    }
}

// An octagon of 8 walls, 600 across, from 0 to 300 high; walls 0 and 4 each
// carry one opening.
std::unique_ptr<PortalProcessArea> MakeArea()
{
    auto area = std::make_unique<PortalProcessArea>(ShapeContext{}, true);
    area->polygons.assign(2, OnePolygon(area.get()));
    area->polygons[0].MakeRegularPolygon(8, 300.0f, 0.0f);
    area->SetPolygonHeightsFromFirst(0, 300);
    area->lowerLevel = 0.0f;
    area->upperLevel = 300.0f;
    area->wallThickness = 20.0f;
    area->SyncFaceTextures();
    // A door in each of two walls, as the connections pane adds them.
    for (int32_t wall : {0, 4})
        AddWallOpening(*area, wall, Vec2(0.3f, 0.0f), Vec2(0.7f, 0.7f));
    area->Refresh();
    return area;
}

bool Setup()
{
    wxXmlResource::Get()->InitAllHandlers();
    if (!LoadMainXrc()) {
        std::fprintf(stderr, "no forms\n");
        return false;
    }
    SetEditorLayout(true);
    TheEditorHost.StartEngine(kDefaultRendererType);
    g_editor.frame = new wxFrame(nullptr, wxID_ANY, "editor bench", wxPoint(0, 0), wxSize(1100, 800));
    g_editor.frame->CreateToolBar();
    SetEditorMainFrame(g_editor.frame);
    g_editor.frame->Show();
    TheEditorHost.CreateEditorWindows(std::string(), nullptr, 0, g_editor.frame, nullptr);
    wxOutputWnd* output = TheEditorHost.outputWindow;
    CEditorDocument* document = EditorDocumentPointer;
    if (!output || !document || !EditorPanes()) {
        std::fprintf(stderr, "no editor windows (%d %d)\n", output != nullptr, document != nullptr);
        return false;
    }
    output->SetSize(g_editor.frame->GetClientSize());
    output->Show();
    std::fprintf(stderr, "back end: %s\n", EngineHardwareActive() ? "OpenGL" : "dummy");
    g_editor.area = MakeArea();
    document->selectedItem = g_editor.area.get();
    document->SetMode(ModeProcessArea);
    EditorPanes()->TogglePane(PanePlacement);
    Settle();
    wxToolWindow* pane = EditorPanes()->FindPane(PanePlacement);
    g_editor.height = pane ? dynamic_cast<wxTextCtrl*>(pane->FindWindow(XRCID("ID_EDITOR3D_PLACEMENT_DIM3_EDIT")))
                           : nullptr;
    if (!g_editor.height)
        std::fprintf(stderr, "no height input (pane %d, panel children %zu)\n", pane != nullptr,
                     pane && pane->panel ? pane->panel->GetChildren().size() : size_t{0});
    return g_editor.height != nullptr;
}

void Teardown()
{
    if (EditorDocumentPointer)
        EditorDocumentPointer->selectedItem = nullptr;
    g_editor.area.reset();
    TheEditorHost.StopEngine();
    if (g_editor.frame)
        g_editor.frame->Destroy();
    Settle();
}

// Alternates between two heights so that every step changes the walls.
const char* const kHeights[2] = {"12", "11"};

void BM_TypedHeight(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        // SetValue sends the text event that typing sends.
        g_editor.height->SetValue(kHeights[i++ & 1]);
        TheEditorHost.outputWindow->Redraw();
    }
}
BENCHMARK(BM_TypedHeight)->Unit(benchmark::kMillisecond);

void BM_DirectHeightBound(benchmark::State& state)
{
    int i = 0;
    const float heights[2] = {360.0f, 330.0f}; // 12 and 11 feet
    for (auto _ : state) {
        PortalProcessArea& area = *g_editor.area;
        area.SpreadPolygonHeights(heights[i++ & 1]);
        area.Rebuild();
        TheEditorHost.outputWindow->Redraw();
    }
}
BENCHMARK(BM_DirectHeightBound)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tarvik

int main(int argc, char** argv)
{
    if (const int failed = tarvik::bench::RunWithDisplay(argc, argv, "1280x1024x24"))
        return failed;
    benchmark::Initialize(&argc, argv);
    int wxArgc = 1;
    char name[] = "editor_edit_bench";
    char* wxArgv[] = {name, nullptr};
    if (!wxEntryStart(wxArgc, wxArgv) || !wxTheApp->CallOnInit())
        return 2;
    if (!tarvik::Setup()) {
        std::fprintf(stderr, "the editor did not start\n");
        return 3;
    }
    benchmark::RunSpecifiedBenchmarks();
    tarvik::Teardown();
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}
