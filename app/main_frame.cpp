/*
 * Builds the main window, routes its menu ids to handlers, ticks the document on a timer and
 * decides whether the window may close. CreateLayout has to run after construction, since the
 * constructor creates no child windows. With LaunchMode 1 or 2 it makes only the picture view, so
 * the editor members stay null and the methods that run in both layouts test them first. Exit and
 * the window's close button both end in OnClose, which either vetoes or calls Destroy, where the
 * shared views and the timer are let go before the frame.
 */
#include "app/main_frame.h"

#include <wx/msgdlg.h>
#include <wx/toolbar.h>

#include "app/central_command.h"
#include "app/document.h"
#include "app/forms.h"
#include "app/menus.h"
#include "app/message_view.h"
#include "app/shell_state.h"
#include "app/status_bar.h"
#include "app/subsystem_links.h"
#include "app/tarvik_app.h"
#include "app/user_options.h"
#include "simulation/runtime/executive.h"

namespace tarvik {

namespace {

constexpr int kIdFileSave = 6062;
constexpr int kIdRefresh = 6083;
constexpr int32_t kBroadcastFullRefresh = 16;

// Gives wxYES, wxNO or wxCANCEL, the three answers OnClose tells apart.
int AskWithMessageBox(wxWindow* parent)
{
    return wxMessageBox("Do you wish to save your changes?", "Tarvik", wxYES_NO | wxCANCEL, parent);
}

} // namespace

wxMainFrame::SaveQuestion wxMainFrame::askToSave = &AskWithMessageBox;

// The numbers must match the ids the menu bar and toolbar are built with. The last range needs
// kIdTopView to be no greater than kIdPerspectiveView, or its update handler is not reached.
wxBEGIN_EVENT_TABLE(wxMainFrame, wxFrame)
    EVT_TIMER(wxMainFrame::kTimerId, wxMainFrame::OnTimer)
    EVT_CLOSE(wxMainFrame::OnClose)
    EVT_ACTIVATE(wxMainFrame::OnActivate)
    EVT_MENU(kIdFileNew, wxMainFrame::OnNew)
    EVT_MENU(kIdFileExit, wxMainFrame::OnExit)
    EVT_MENU(kIdRefresh, wxMainFrame::OnRefresh)
    EVT_MENU(6045, wxMainFrame::OnShowGrid)
    EVT_MENU(6060, wxMainFrame::OnOpen)
    EVT_MENU(6066, wxMainFrame::OnDumpToFiles)
    EVT_MENU(6068, wxMainFrame::OnLoadDynamicState)
    EVT_MENU(6069, wxMainFrame::OnSaveTrendData)
    EVT_MENU(6070, wxMainFrame::OnExportVRML)
    EVT_MENU(6074, wxMainFrame::OnFindItem)
    EVT_MENU(6075, wxMainFrame::OnFindString)
    EVT_MENU(6087, wxMainFrame::OnMetrics)
    EVT_MENU(6090, wxMainFrame::OnShaderLibrary)
    EVT_MENU(6091, wxMainFrame::OnIndependentGraphics)
    EVT_MENU(6092, wxMainFrame::OnInitialize)
    EVT_MENU(6093, wxMainFrame::OnBuild)
    EVT_MENU(6094, wxMainFrame::OnBuildClean)
    EVT_MENU(6095, wxMainFrame::OnRun)
    EVT_MENU(6096, wxMainFrame::OnRunBurst)
    EVT_MENU(6097, wxMainFrame::OnRunOnce)
    EVT_MENU(6098, wxMainFrame::OnStop)
    EVT_MENU(6108, wxMainFrame::OnSaveTemplates)
    EVT_MENU(6109, wxMainFrame::OnReadTuningData)
    EVT_MENU(6110, wxMainFrame::OnChangeIOSystem)
    EVT_MENU(6111, wxMainFrame::OnBulkTagCreate)
    EVT_MENU(6112, wxMainFrame::OnDumpTags)
    EVT_MENU(6113, wxMainFrame::On3DSettings)
    EVT_MENU(6114, wxMainFrame::OnInputDevices)
    EVT_MENU(6115, wxMainFrame::OnProfiling)
    EVT_MENU(6117, wxMainFrame::OnAbout)
    EVT_MENU(6120, wxMainFrame::OnQuickAccess)
    EVT_MENU(6121, wxMainFrame::OnQuickAccess)
    EVT_MENU(6122, wxMainFrame::OnSoundStop)
    EVT_MENU(6123, wxMainFrame::OnLaunch2DWindow)
    EVT_MENU(kIdToggle3DView, wxMainFrame::OnToggleView)
    EVT_MENU(kIdTopView, wxMainFrame::OnTopView)
    EVT_MENU(kIdPerspectiveView, wxMainFrame::OnPerspectiveView)
    EVT_MENU(6128, wxMainFrame::OnWalk)
    EVT_MENU(6129, wxMainFrame::OnToggleEditorView1)
    EVT_MENU(6130, wxMainFrame::OnToggleEditorView2)
    EVT_MENU(6131, wxMainFrame::OnToggleEditorFlag)
    EVT_MENU_RANGE(6132, 6146, wxMainFrame::OnTogglePane)
    EVT_MENU(6061, wxMainFrame::OnUnusedCommand)
    EVT_MENU(6062, wxMainFrame::OnUnusedCommand)
    EVT_MENU(6063, wxMainFrame::OnUnusedCommand)
    EVT_MENU_RANGE(6064, 6065, wxMainFrame::OnUnusedCommand)
    EVT_MENU(6067, wxMainFrame::OnUnusedCommand)
    EVT_MENU(6073, wxMainFrame::OnUnusedCommand)
    EVT_MENU_RANGE(6076, 6082, wxMainFrame::OnUnusedCommand)
    EVT_MENU_RANGE(6085, 6086, wxMainFrame::OnUnusedCommand)
    EVT_MENU_RANGE(6088, 6089, wxMainFrame::OnUnusedCommand)
    EVT_MENU_RANGE(6099, 6103, wxMainFrame::OnUnusedCommand)
    EVT_MENU_RANGE(6105, 6107, wxMainFrame::OnUnusedCommand)
    EVT_MENU_RANGE(6118, 6119, wxMainFrame::OnUnusedCommand)
    EVT_MENU(6124, wxMainFrame::OnUnusedCommand)
    EVT_MENU_RANGE(6126, 6127, wxMainFrame::OnUnusedCommand)
    EVT_MENU(6147, wxMainFrame::OnUnusedCommand)
    EVT_UPDATE_UI(kIdFileExit, wxMainFrame::OnUpdateExit)
    EVT_UPDATE_UI(6077, wxMainFrame::OnUpdateMakeMultipleConnections)
    EVT_UPDATE_UI(6091, wxMainFrame::OnUpdateIndependentGraphics)
    EVT_UPDATE_UI(6108, wxMainFrame::OnUpdateSaveTemplates)
    EVT_UPDATE_UI(6111, wxMainFrame::OnUpdateBulkTagCreate)
    EVT_UPDATE_UI(6112, wxMainFrame::OnUpdateDumpTags)
    EVT_UPDATE_UI(kIdToggle3DView, wxMainFrame::OnUpdate3DView)
    EVT_UPDATE_UI_RANGE(6129, 6131, wxMainFrame::OnUpdate3DView)
    EVT_UPDATE_UI_RANGE(kIdTopView, kIdPerspectiveView, wxMainFrame::OnUpdate3DView)
wxEND_EVENT_TABLE()

wxMainFrame::wxMainFrame()
    : wxFrame(nullptr, wxID_ANY, "Tarvik", wxDefaultPosition, wxSize(1024, 768), wxDEFAULT_FRAME_STYLE, "frame")
{
}

wxMainFrame::~wxMainFrame()
{
    // Covers a frame deleted without Destroy(); stopping a timer that is already stopped does no
    // harm.
    timer.Stop();
}

void wxMainFrame::StartTimer()
{
    // The owner and id are what bring the ticks to OnTimer through the event table. Start without
    // a second argument repeats until Stop.
    timer.SetOwner(this, kTimerId);
    timer.Start(kTickMilliseconds);
}

void wxMainFrame::CreateLayout()
{
    g_CentralCommand.ShowSplash(this, 0, true);
    CTarvikDoc* document = GetTarvikApp() ? GetTarvikApp()->GetDocument() : nullptr;

    if (LaunchMode == 1 || LaunchMode == 2) {
        pictureView = Views().CreatePictureView(this, document, wxDefaultSize);
        StartTimer();
        return;
    }

    SetMenuBar(CreateMainMenuBar(g_UserOptions.saveTrendData != 0, g_UserOptions.IsFlagSet(0x400)));

    statusBar = new StatusBar(this, wxID_ANY, wxSTB_SIZEGRIP);
    SetStatusBar(statusBar);
    statusBar->Show();
    PositionStatusBar();
    // Negative widths are shares of the free width, not pixels: 5 + 5 + 2 = 12 parts, so 1200 free
    // pixels give fields of 500, 500 and 200.
    const int widths[] = {-5, -5, -2};
    statusBar->SetFieldsCount(3, widths);

    wxToolBar* toolbar = CreateToolBar(wxTB_DEFAULT_STYLE, wxID_ANY, "toolbar");
    // Fills scenarioChoice through the pointer, so it has to come before the Refill below.
    CreateMainToolBar(toolbar, &scenarioChoice);
    scenarioChoice->Refill();

    wxIcon icon;
    MakeFrameIcon(icon);
    SetIcon(icon);

    splitter = new wxSplitterWindow(this, wxID_ANY, wxPoint(0, 0), GetClientSize(),
                                    wxSP_3D | wxSP_LIVE_UPDATE | wxWANTS_CHARS, "splitter");
    // A minimum above zero keeps the user from dragging the sash to an edge, which would remove a
    // pane.
    splitter->SetMinimumPaneSize(5);
    wxSize client = GetClientSize();
    // Keeps the height positive in a very small frame: a client height of 100 gives 100 - 130 =
    // -30, and the pane starts at 5 instead.
    wxSize upper(client.x, std::max(5, client.y - kMessagePaneHeight));
    wxSize lower(client.x, kMessagePaneHeight);
    pictureContainer = Views().CreatePictureViewContainer(splitter, upper);
    pictureView = Views().CreatePictureView(pictureContainer, document, pictureContainer->GetSize());
    messageView = new wxMessageView(splitter, lower);
    // A negative position counts from the bottom edge, so the message pane starts 130 pixels high
    // whatever the frame's height.
    splitter->SplitHorizontally(pictureContainer, messageView, -kMessagePaneHeight);
    // The picture pane takes every change of the frame's height.
    splitter->SetSashGravity(1.0);

    StartTimer();
}

bool wxMainFrame::Destroy()
{
    // The scene window goes back to its editor while the frame still exists, and the cleared
    // pointer keeps a second call from releasing it again.
    if (sceneWindow) {
        SceneEditor().ReleaseWindow(sceneWindow);
        sceneWindow = nullptr;
    }
    g_CentralCommand.CloseAll();
    // wxFrame::Destroy normally only queues the frame for deletion; without this stop, ticks could
    // still reach the document in between.
    timer.Stop();
    // Detached first, so that the frame does not keep a pointer to a destroyed bar.
    SetStatusBar(nullptr);
    if (statusBar) {
        statusBar->Destroy();
        statusBar = nullptr;
    }
    return wxFrame::Destroy();
}

void wxMainFrame::OnLoadFinished()
{
    if (scenarioChoice)
        scenarioChoice->Refill();
    // The configuration opens with the view it was saved with.
    Show3DPane(GetSimulationExecutive().settings.viewMode);
}

void wxMainFrame::Show3DPane(bool show)
{
    wxWindow* output = SceneEditor().GetEditorOutputWindow();
    // Showing needs an output window, but hiding goes through without one, so the flags can still
    // be cleared. In the run-time layout pictureContainer is null and the call does nothing.
    if (!pictureContainer || !pictureView || (show && !output))
        return;
    // These three copies of the flag must change together.
    g_ShellState.show3DPane = show;
    g_CentralCommand.show3DPane = show;
    GetSimulationExecutive().settings.viewMode = show;
    if (output) {
        // The container sizes every child to itself; a hidden one may lag.
        output->SetSize(pictureView->GetRect());
        output->Show(show);
    }
    // Exactly one of the two windows is visible and the picture is also disabled, so it takes no
    // input while the 3D output stands in its place.
    pictureView->Enable(!show);
    pictureView->Show(!show);
    if (output && show) {
        output->SetFocus();
        output->Refresh(false);
    }
    // Neither ToggleTool nor Check sends a command event, so bringing the button and the menu item
    // in step does not run OnToggleView again.
    if (wxToolBar* toolbar = GetToolBar())
        toolbar->ToggleTool(kIdToggle3DView, show);
    if (wxMenuBar* menus = GetMenuBar(); menus && menus->FindItem(kIdToggle3DView))
        menus->Check(kIdToggle3DView, show);
}

void wxMainFrame::OnScenarioChanged()
{
    if (scenarioChoice)
        scenarioChoice->SelectCurrent();
}

void wxMainFrame::OnTimer(wxTimerEvent& event)
{
    event.Skip();
    CTarvikDoc* document = GetTarvikApp() ? GetTarvikApp()->GetDocument() : nullptr;
    if (!document)
        return;
    // Flipped before the tick, so the document works with the new phase; a full blink takes two
    // ticks, 1000 ms.
    BlinkPhase = !BlinkPhase;
    document->Tick();
}

void wxMainFrame::OnActivate(wxActivateEvent&)
{
    if (wxWindow* window = Engine().Get3DWindow()) {
        window->SetFocus();
        window->Raise();
    }
}

void wxMainFrame::OnClose(wxCloseEvent& event)
{
    // Comes before the question, so the walk view has ended even when the close is then vetoed.
    Engine().EndWalkView();
    if (g_CentralCommand.IsModified()) {
        const int answer = askToSave(this);
        // A forced close cannot be vetoed: a cancel then falls through to Destroy and the changes
        // are dropped, as they are after wxNO.
        if (answer == wxCANCEL && event.CanVeto()) {
            event.Veto();
            return;
        }
        if (answer == wxYES) {
            // The frame's own Save command: the configuration's name, or a chosen one.
            wxCommandEvent save(wxEVT_MENU, kIdFileSave);
            save.SetEventObject(this);
            // The event is processed before this returns, so IsModified() afterwards tells whether
            // the save took effect.
            const bool handled = ProcessWindowEvent(save);
            // Changes that did not reach a file (chooser cancelled, save failed) keep the frame open.
            if (handled && g_CentralCommand.IsModified() && event.CanVeto()) {
                event.Veto();
                return;
            }
        }
    }
    // Handling the close event replaces the default handler, so the frame has to destroy itself
    // here.
    Destroy();
}

void wxMainFrame::OnNew(wxCommandEvent&)
{
    CTarvikDoc* document = GetTarvikApp() ? GetTarvikApp()->GetDocument() : nullptr;
    if (document)
        document->New();
}

void wxMainFrame::OnRefresh(wxCommandEvent&)
{
    SimulationExecutive& executive = GetSimulationExecutive();
    // The state changes before the broadcast, so whatever reacts to the refresh already sees that
    // a build is required.
    if (executive.system.TakeOverChangedLibraries())
        executive.runState = -2;
    g_CentralCommand.Broadcast(kBroadcastFullRefresh);
}

void wxMainFrame::OnExit(wxCommandEvent&)
{
    // Without force the close stays open to a veto, so a cancel in OnClose keeps the program
    // running.
    Close(false);
}

} // namespace tarvik
