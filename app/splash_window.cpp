/*
 * Draws a small dialog that serves either as a start-up splash or as a row of vertical progress
 * bars with a status line. Create builds the window and calls Reset, which sets the step count and
 * drops the old bars; NextStep then moves to a bar, and SetStepTotal and SetStepValue act on that
 * current bar. Bar rectangles come from LayOut, run by the first paint or by NextStep, whichever
 * is earlier. Setters that change the picture repaint at once through Refresh and Update. A
 * one-shot timer hides the window only while it has no steps.
 */
#include "app/splash_window.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/tokenzr.h>

#include "core/base/float_to_int.h"

namespace tarvik {
namespace {
constexpr int kTimerId = 999;
constexpr int kSplashMilliseconds = 3000;
} // namespace

// The erase handler is empty because OnPaint clears the whole client area itself; erasing
// separately would flicker.
wxBEGIN_EVENT_TABLE(SplashWindow, wxDialog)
    EVT_TIMER(kTimerId, SplashWindow::OnTimer)
    EVT_CLOSE(SplashWindow::OnCloseWindow)
    EVT_ERASE_BACKGROUND(SplashWindow::OnEraseBackground)
    EVT_PAINT(SplashWindow::OnPaint)
wxEND_EVENT_TABLE()

int SplashWidthForSteps(int32_t steps)
{
    if (steps <= 0)
        return 250;
    // Bars start 20 pixels apart and are 12 wide, with 20 at each side: 10 steps need 232 and get
    // the minimum 250, 11 steps need 252. These numbers must match margin, barWidth and
    // barSpacing, which LayOut uses.
    return std::max(250, (steps - 1) * 20 + 2 * 20 + 12);
}

// The fill grows upward from the bottom of the frame. A frame at y 50 with height 100 and a ratio
// of 0.25 gives a height of 25 at y 124. A zero total counts as empty.
wxRect SplashFilledRect(const wxRect& frame, float value, float total)
{
    float ratio = total != 0.0f ? value / total : 0.0f;
    // NaN compares false both ways and ends up empty.
    if (!(ratio > 0.0f))
        ratio = 0.0f;
    if (ratio > 1.0f)
        ratio = 1.0f;
    int height = TruncateToInt32(ratio * static_cast<float>(frame.height));
    return wxRect(frame.x, frame.y + frame.height - height - 1, frame.width, height);
}

SplashWindow::SplashWindow(int32_t stepCountArg)
    : stepCount(std::max<int32_t>(0, stepCountArg)), background("STEEL BLUE"),
      title("Tarvik"), subtitle("Process plant operator training")
{
}

SplashWindow::~SplashWindow()
{
    StopTimer();
}

bool SplashWindow::Create(wxWindow* parent)
{
    int width = SplashWidthForSteps(stepCount);
    if (!wxDialog::Create(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(width, 200), 0))
        return false;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(background);
    Centre(wxBOTH);
    Show();
    // Reset measures the client area, so it can only run once the window exists.
    Reset(stepCount);
    // Reset has already started a timer if there was none; restarting it counts the full time from
    // after the first paint.
    StopTimer();
    StartTimer();
    return true;
}

void SplashWindow::StartTimer()
{
    timer = std::make_unique<wxTimer>(this, kTimerId);
    timer->StartOnce(kSplashMilliseconds);
}

void SplashWindow::StopTimer()
{
    if (timer) {
        timer->Stop();
        timer.reset();
    }
}

// Discards all bars with their totals and fills, and leaves no step current until NextStep is
// called. A timer that is already running keeps its remaining time, but with steps set its expiry
// no longer hides the window.
void SplashWindow::Reset(int32_t stepsArg)
{
    stepCount = std::max<int32_t>(0, stepsArg);
    needsLayout = true;
    currentStep = -1;
    splashOnly = stepCount == 0;
    steps.clear();
    wxSize client = GetClientSize();
    titleRect = wxRect(10, 10, client.x - 20, TruncateToInt32(client.y * 0.3));
    if (!timer)
        StartTimer();
    Refresh();
    Update();
}

void SplashWindow::SetStepTotal(float total)
{
    // A zero total is ignored, so the step keeps its earlier one. The new total shows only with
    // the next SetStepValue.
    if (currentStep >= 0 && currentStep < static_cast<int32_t>(steps.size()) && total != 0.0f)
        steps[currentStep].total = total;
}

void SplashWindow::SetStepValue(float value)
{
    if (currentStep < 0 || currentStep >= static_cast<int32_t>(steps.size()))
        return;
    SplashStep& step = steps[currentStep];
    wxRect filled = SplashFilledRect(step.frame, value, step.total);
    // Repaint only when the bar changes by a whole pixel: in a frame 100 high with total 1000,
    // values 11 to 19 all give height 1.
    if (filled != step.filled) {
        step.filled = filled;
        Refresh();
        Update();
    }
}

void SplashWindow::NextStep()
{
    // Fill the bar being left, even if its last reported value fell short of the total. On the
    // last step the index stays where it is.
    if (currentStep >= 0 && currentStep < static_cast<int32_t>(steps.size()))
        SetStepValue(steps[currentStep].total);
    if (currentStep < stepCount - 1)
        ++currentStep;
    // The steps are laid out by the next paint; until then give them room.
    if (static_cast<int32_t>(steps.size()) < stepCount) {
        wxClientDC dc(this);
        LayOut(dc);
    }
}

void SplashWindow::SetStatusText(const std::string& text)
{
    statusText = text;
    Refresh();
    Update();
}

bool SplashWindow::Destroy()
{
    // A top-level window is deleted later, not within Destroy, so the timer is stopped first.
    StopTimer();
    return wxDialog::Destroy();
}

void SplashWindow::OnTimer(wxTimerEvent&)
{
    StopTimer();
    if (splashOnly)
        Hide();
}

void SplashWindow::OnCloseWindow(wxCloseEvent&)
{
    // The hub destroys the window; a close request only stops the timer.
    StopTimer();
}

void SplashWindow::LayOut(wxDC& dc)
{
    needsLayout = false;
    wxSize client = GetClientSize();
    int titleHeight = dc.GetTextExtent(title).y;
    int subtitleHeight = dc.GetTextExtent(subtitle).y;
    int lineHeight = dc.GetCharHeight();
    subtitleRect = wxRect(10, titleRect.GetBottom() + 1, client.x - 20, subtitleHeight);
    statusRect = wxRect(10, client.y - lineHeight - 10, client.x - 20, lineHeight);
    (void)titleHeight;
    int top = subtitleRect.GetBottom() + 10;
    int height = std::max(0, statusRect.y - 10 - top);
    std::vector<SplashStep> laidOut;
    laidOut.reserve(stepCount);
    for (int32_t i = 0; i < stepCount; ++i) {
        SplashStep step;
        step.frame = wxRect(margin + barSpacing * i, top, barWidth, height);
        if (i < static_cast<int32_t>(steps.size())) {
            step.total = steps[i].total;
            step.filled = steps[i].filled;
        }
        laidOut.push_back(step);
    }
    steps = std::move(laidOut);
}

void SplashWindow::DrawText(wxDC& dc, const wxString& text, const wxRect& rect)
{
    dc.SetBrush(wxBrush(background));
    dc.SetPen(wxPen(background));
    dc.DrawRectangle(rect);
    int lineHeight = std::max(1, dc.GetCharHeight());
    wxSize extent = dc.GetTextExtent(text);
    // A rectangle lower than two lines cannot wrap, so its text stays on one centred line even
    // when too wide. This holds for the status line, whose rectangle is one line high.
    if (extent.x <= rect.width || rect.height < 2 * lineHeight) {
        dc.DrawText(text, rect.x + (rect.width - extent.x) / 2, rect.y + (rect.height - extent.y) / 2);
        return;
    }
    // Too wide: break at words, as many lines as the rectangle holds.
    std::vector<wxString> lines;
    wxString line;
    wxStringTokenizer words(text, " ");
    while (words.HasMoreTokens()) {
        wxString word = words.GetNextToken();
        wxString candidate = line.empty() ? word : line + " " + word;
        // A single word wider than the rectangle is kept whole on its own line.
        if (!line.empty() && dc.GetTextExtent(candidate).x > rect.width) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    std::size_t fit = static_cast<std::size_t>(rect.height / lineHeight);
    if (lines.size() > fit)
        lines.resize(fit);
    int y = rect.y;
    for (const wxString& l : lines) {
        dc.DrawText(l, rect.x + (rect.width - dc.GetTextExtent(l).x) / 2, y);
        y += lineHeight;
    }
}

void SplashWindow::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    // The rectangles drawn below are valid only after the layout.
    if (needsLayout)
        LayOut(dc);
    dc.SetTextForeground(*wxWHITE);
    dc.SetTextBackground(background);
    DrawText(dc, title, titleRect);
    DrawText(dc, subtitle, subtitleRect);
    DrawText(dc, wxString::From8BitData(statusText.c_str()), statusRect);
    for (const SplashStep& step : steps) {
        dc.SetBrush(*wxBLACK_BRUSH);
        dc.SetPen(*wxBLACK_PEN);
        dc.DrawRectangle(step.frame);
        if (step.filled.height > 0) {
            dc.SetBrush(*wxWHITE_BRUSH);
            dc.SetPen(*wxWHITE_PEN);
            dc.DrawRectangle(step.filled);
        }
    }
}

} // namespace tarvik
