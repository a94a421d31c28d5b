#pragma once
// The program's one main window. The run-time layout is one picture view that
// fills the frame; the editor layout has the menu bar, status bar, toolbar
// with the scenario choice, and a splitter with the picture view above and
// the message view below. Both layouts tick the document every 500 ms.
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
