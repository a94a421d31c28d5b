#pragma once
// The small borderless window that is a splash at start-up (hidden after 3 s)
// and a progress display during loads and builds: one vertical bar per step
// and a status line. Only the hub's progress operations drive it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/timer.h>

namespace tarvik {

struct SplashStep {
    wxRect frame;
    wxRect filled;
    float total = 1.0f; // a step not given a total yet fills against 1
};

// The window width for a step count: room for every bar and the margins, at least 250.
int SplashWidthForSteps(int32_t steps);
// The filled part of a bar for value / total, clamped to empty and full.
wxRect SplashFilledRect(const wxRect& frame, float value, float total);

class SplashWindow : public wxDialog {
public:
    explicit SplashWindow(int32_t steps);
    ~SplashWindow() override;

    bool Create(wxWindow* parent);
    void Reset(int32_t steps);
    void SetStepTotal(float total);
    void SetStepValue(float value);
    void NextStep();
    void SetStatusText(const std::string& text);
    bool Destroy() override;

    int32_t StepCount() const { return stepCount; }
    int32_t CurrentStep() const { return currentStep; }
    const std::vector<SplashStep>& Steps() const { return steps; }
    bool IsSplashOnly() const { return splashOnly; }

private:
    void StartTimer();
    void StopTimer();
    void LayOut(wxDC& dc);
    void DrawText(wxDC& dc, const wxString& text, const wxRect& rect);
    void OnTimer(wxTimerEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}
    void OnPaint(wxPaintEvent& event);

    std::unique_ptr<wxTimer> timer;
    bool splashOnly = false;
    bool needsLayout = true;
    int32_t stepCount = 0;
    int32_t currentStep = -1;
    int32_t margin = 20;
    int32_t barWidth = 12;
    int32_t barSpacing = 20;
    [[maybe_unused]] int32_t minWidth = 250;
    wxColour background;
    wxRect titleRect, subtitleRect, statusRect;
    std::string statusText;
    wxString title, subtitle;
    [[maybe_unused]] int32_t lineCount = 3;
    std::vector<SplashStep> steps;

    wxDECLARE_EVENT_TABLE();
};

} // namespace tarvik
