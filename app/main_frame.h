#pragma once
// The program's one main window. The run-time layout is one picture view that
// fills the frame; the editor layout has the menu bar, status bar, toolbar
// with the scenario choice, and a splitter with the picture view above and
// the message view below. Both layouts tick the document every 500 ms.
#include <string>

#include <wx/frame.h>
#include <wx/splitter.h>
#include <wx/timer.h>

namespace tarvik {

class StatusBar;
class wxMessageView;
class wxScenarioChoice;

class wxMainFrame : public wxFrame {
public:
    static constexpr int kTimerId = 6157;
    static constexpr int kTickMilliseconds = 500;
    static constexpr int kMessagePaneHeight = 130;

    wxMainFrame();
    ~wxMainFrame() override;

    void CreateLayout();
    bool Destroy() override;
    void OnLoadFinished();
    void OnScenarioChanged();

    // File/New; start-up calls it directly.
    void OnNew(wxCommandEvent& event);
    // View/Refresh: items take changed libraries over (a build is then required).
    void OnRefresh(wxCommandEvent& event);

    // The editor layout's upper pane: the 3D output window in the picture
    // view's place (same place, same size), or the picture again. The flag
    // goes into the shell state, the hub and the configuration's view-mode
    // field, which the save writes; nothing changes without an output window.
    void Show3DPane(bool show);

    // Runs the enabled menu item whose accelerator the key is; false when none is.
    bool RunAccelerator(const wxKeyEvent& key);

    // --- Menu and toolbar commands (frame_commands.cpp).
    void OnShowGrid(wxCommandEvent& event);
    void OnOpen(wxCommandEvent& event);
    void OnDumpToFiles(wxCommandEvent& event);
    void OnLoadDynamicState(wxCommandEvent& event);
    void OnSaveTrendData(wxCommandEvent& event);
    void OnExportVRML(wxCommandEvent& event);
    void OnFindItem(wxCommandEvent& event);
    void OnFindString(wxCommandEvent& event);
    void OnMetrics(wxCommandEvent& event);
    void OnShaderLibrary(wxCommandEvent& event);
    void OnIndependentGraphics(wxCommandEvent& event);
    void OnInitialize(wxCommandEvent& event);
    void OnBuild(wxCommandEvent& event);
    void OnBuildClean(wxCommandEvent& event);
    void OnRun(wxCommandEvent& event);
    void OnRunBurst(wxCommandEvent& event);
    void OnRunOnce(wxCommandEvent& event);
    void OnStop(wxCommandEvent& event);
    void OnSaveTemplates(wxCommandEvent& event);
    void OnReadTuningData(wxCommandEvent& event);
    void OnChangeIOSystem(wxCommandEvent& event);
    void OnBulkTagCreate(wxCommandEvent& event);
    void OnDumpTags(wxCommandEvent& event);
    void On3DSettings(wxCommandEvent& event);
    void OnInputDevices(wxCommandEvent& event);
    void OnProfiling(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnQuickAccess(wxCommandEvent& event);
    void OnSoundStop(wxCommandEvent& event);
    void OnLaunch2DWindow(wxCommandEvent& event);
    void OnToggleView(wxCommandEvent& event);
    void OnWalk(wxCommandEvent& event);
    void OnToggleEditorView1(wxCommandEvent& event);
    void OnToggleEditorView2(wxCommandEvent& event);
    void OnToggleEditorFlag(wxCommandEvent& event);
    void OnTopView(wxCommandEvent& event);
    void OnPerspectiveView(wxCommandEvent& event);
    void OnTogglePane(wxCommandEvent& event);
    void OnUnusedCommand(wxCommandEvent& event);

    void OnUpdateExit(wxUpdateUIEvent& event);
    void OnUpdateMakeMultipleConnections(wxUpdateUIEvent& event);
    void OnUpdateIndependentGraphics(wxUpdateUIEvent& event);
    void OnUpdateSaveTemplates(wxUpdateUIEvent& event);
    void OnUpdateBulkTagCreate(wxUpdateUIEvent& event);
    void OnUpdateDumpTags(wxUpdateUIEvent& event);
    // The 3D view's items: enabled with an output window, checked as they stand.
    void OnUpdate3DView(wxUpdateUIEvent& event);

    // The file choice of the commands: the path, or "" when the user cancelled.
    // The hub's file dialog by default; tests answer it themselves.
    using FileChooser = std::string (*)(const std::string& wildcard, bool save);
    static FileChooser chooseFile;

    // The question a close with unsaved changes asks: wxYES, wxNO or wxCANCEL.
    // A message box by default; tests answer it themselves.
    using SaveQuestion = int (*)(wxWindow* parent);
    static SaveQuestion askToSave;

    StatusBar* statusBar = nullptr;
    wxScenarioChoice* scenarioChoice = nullptr;
    wxTimer timer;
    wxWindow* sceneWindow = nullptr;
    wxMessageView* messageView = nullptr;
    wxWindow* pictureView = nullptr;
    wxWindow* pictureContainer = nullptr;
    wxSplitterWindow* splitter = nullptr;

private:
    void OnTimer(wxTimerEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnExit(wxCommandEvent& event);
    void StartTimer();

    wxDECLARE_EVENT_TABLE();
};

} // namespace tarvik
