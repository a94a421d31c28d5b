#pragma once
// Pane 7: the parameters of the selected stairway. Its turn, flight layout,
// ceiling opening, step count, flight width and connection depth, and the
// two lengths of its rectangular footprint, typed in the current length unit
// or stepped by 10 world units.
#include "world/editor/panels/metric_input.h"
#include "world/editor/panels/panel_factory.h"

#include <cstdint>
#include <memory>

class wxCheckBox;
class wxScrollBar;
class wxScrollEvent;
class wxSpinButton;
class wxStaticText;

namespace tarvik {

class PortalStairway;

// The arithmetic of the panel, apart from its controls.
namespace stairway_panel {

// The orientation turned by a multiple of 90 degrees, into [0, 360).
int32_t Turned(int32_t orientation, int32_t degrees);
// A width or depth fraction from its scroll position, and back.
float FractionOfPosition(int position);
int PositionOfFraction(float fraction, int maxPosition);
// The step count from its scroll position, and back.
int32_t StepsOfPosition(int position);
int PositionOfSteps(int32_t steps, int maxPosition);

// The footprint's lengths must reach this before they are used.
inline constexpr float MinimumLength = 1e-8f;
// The shortest side the footprint can carry at its place: float keeps about
// seven digits, and a side much shorter than its coordinates would round to
// nothing and lose its direction, so that it could never grow again.
float ShortestSide(const PortalStairway& stairway);

// Both inputs hold at least MinimumLength and the footprint has its four
// corners.
bool ValidateLengths(const PortalStairway& stairway, float a, float b);
// Lays the four footprint corners around the footprint's centre along its
// axes, a along x and b along y, each no shorter than ShortestSide. False,
// and the footprint unchanged, without four corners or readable axes.
bool SetFootprintLengths(PortalStairway& stairway, float a, float b);
// The lengths changed by (dx, dy), neither below ShortestSide, so that a
// step down never turns the footprint inside out.
bool AdjustFootprintLengths(PortalStairway& stairway, float dx, float dy);
// +1 or -1 for a spin button's step from `from` to `to` in 0 to `last`,
// wrapping at either end; 0 for no step. The toolkit reads a wrap as a step
// the wrong way.
int SpinDirection(int from, int to, int last);

} // namespace stairway_panel

class wxStairwayDialog : public wxFormPanel {
public:
    wxStairwayDialog(wxWindow* parent, CEditorDocument* document);
    ~wxStairwayDialog() override;

    // Points the panel at the stairway (null for none) and shows it.
    void SetStairway(PortalStairway* stairway);
    PortalStairway* GetStairway() const { return stairway; }
    void UpdateControls();
    void OnPaneActivated() override;

    void Turn(int32_t degrees);
    void SetSingleFlight(bool on);
    void SetFullHoleGeneration(bool on);
    void SetAxisLengths(float a, float b);
    void AdjustLengths(float dx, float dy);
    // Refreshes the stairway with its parent and the area above, then its
    // overlay, box, slot, selection marker and the view.
    void RefreshShape();

private:
    // The stairway the handlers act on: the panel's own while it is still
    // the document's selection, else the selected stairway, if any.
    PortalStairway* Current();
    void OnStepScroll(wxScrollEvent& event);
    void OnWidthScroll(wxScrollEvent& event);
    void OnDepthScroll(wxScrollEvent& event);
    void OnLengthText();
    // A spin button's new position: axis 0 for x, 1 for y.
    void OnSpin(int axis, int position);
    template <class Handler>
    void BindScroll(const char* name, Handler handler);

    CEditorDocument* document;
    PortalStairway* stairway = nullptr;
    bool updating = false;
    std::unique_ptr<wxMetricInputEdit> xLength, yLength;
    wxScrollBar* stepBar = nullptr;
    wxScrollBar* widthBar = nullptr;
    wxScrollBar* depthBar = nullptr;
    wxStaticText* stepText = nullptr;
    wxCheckBox* singleFlight = nullptr;
    wxCheckBox* fullHole = nullptr;
    wxSpinButton* xSpin = nullptr;
    wxSpinButton* ySpin = nullptr;
    int spinPositions[2] = {};
};

} // namespace tarvik
