/*
 * Turns input in the stairway pane into changes of the selected PortalStairway and shows its
 * values back in the controls. The free functions in stairway_panel do the conversions and the
 * footprint geometry without touching a control, and the wxStairwayDialog handlers call them. A
 * handler first calls Current() to take the stairway from the document's selection, writes the
 * changed field or corners, and then usually calls RefreshShape(), which works on the pointer
 * Current() left behind. The updating flag is set while the panel writes its own controls, so that
 * handlers which test it do not take those writes for user input.
 */
#include "world/editor/panels/stairway_panel.h"

#include "core/base/float_to_int.h"
#include "engine/scene/engine_slot.h"
#include "world/editor/editor_document.h"
#include "world/editor/output_window.h"
#include "world/editor/panels/texture_panel.h"
#include "world/model/polygon.h"
#include "world/model/portal_stairway.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/scrolbar.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace tarvik {

namespace stairway_panel {

// The sum is taken in 64 bits so that a stored value near the int32_t limits cannot overflow.
int32_t Turned(int32_t orientation, int32_t degrees)
{
    // Stored orientations outside [0, 360) come back into it as well.
    const int64_t turned = (static_cast<int64_t>(orientation) + degrees) % 360;
    // The remainder takes the sign of the sum in C++, so a left turn from 0 gives -90 and needs
    // 360 added to become 270.
    return static_cast<int32_t>(turned < 0 ? turned + 360 : turned);
}

float FractionOfPosition(int position)
{
    // Position 0 stands for 0.10 and each position adds a hundredth, so 15 gives 0.25 and 90 gives
    // 1.0.
    return static_cast<float>(position + 10) * 0.01f;
}

int PositionOfFraction(float fraction, int maxPosition)
{
    // Adding 0.5 before floor rounds to the nearest position. A fraction such as 0.25 is a float
    // product and may lie slightly under its decimal value, and plain truncation could then put
    // the thumb one position too low.
    const double position = std::floor(static_cast<double>(fraction) * 100.0 - 10.0 + 0.5);
    // Fractions outside the bar's range show at its nearest end; the stairway's own value is not
    // changed by this.
    return std::clamp(TruncateToInt32(position), 0, maxPosition);
}

int32_t StepsOfPosition(int position)
{
    // Position 0 is one step, so the count can never reach zero, even from a negative position.
    return std::max(position, 0) + 1;
}

int PositionOfSteps(int32_t steps, int maxPosition)
{
    // A count beyond the bar shows at its end: 250 steps with a last position of 99 gives 99.
    return std::clamp(steps - 1, 0, maxPosition);
}

namespace {

// The ring the panel measures and edits: the current polygon, or the first one when the current
// index is out of range. It is null only when the stairway has no polygons, so callers must rule
// that out or test for it.
const OnePolygon* FootprintOf(const PortalStairway& stairway)
{
    if (stairway.polygons.empty())
        return nullptr;
    const int32_t current = stairway.currentPolygon;
    const size_t index = current >= 0 && current < static_cast<int32_t>(stairway.polygons.size())
                             ? static_cast<size_t>(current)
                             : 0;
    return &stairway.polygons[index];
}

bool UnitAndFinite(const Vec3& v)
{
    // A degenerate footprint has no usable direction along a side. Axes more than a thousandth off
    // unit length are refused, because they would scale the new corners as well as place them.
    return v.IsFinite() && std::fabs(v.Length() - 1.0f) < 1e-3f;
}

} // namespace

float ShortestSide(const PortalStairway& stairway)
{
    // Starting at 1 keeps the result at 1e-4 or more for footprints near the origin. A corner at x
    // = 50000 raises it to 5. Corners that are not finite are passed over, so they cannot spoil
    // the maximum.
    float largest = 1.0f;
    if (const OnePolygon* ring = FootprintOf(stairway))
        for (const PolygonVertex& v : ring->vertices)
            if (v.position.IsFinite())
                largest = std::max({largest, std::fabs(v.position.x), std::fabs(v.position.y),
                                    std::fabs(v.position.z)});
    // A ten-thousandth of the coordinates keeps the side's direction to
    // within a few thousandths of a degree.
    return std::max(MinimumLength, largest * 1e-4f);
}

bool ValidateLengths(const PortalStairway& stairway, float a, float b)
{
    // This only decides whether typed lengths are worth applying. A length may pass here and still
    // be raised to ShortestSide by SetFootprintLengths.
    const OnePolygon* ring = FootprintOf(stairway);
    return ring && ring->Count() > 3 && std::isfinite(a) && std::isfinite(b) && a >= MinimumLength &&
           b >= MinimumLength;
}

bool SetFootprintLengths(PortalStairway& stairway, float a, float b)
{
    if (!stairway.HasFootprint() || !std::isfinite(a) || !std::isfinite(b))
        return false;
    // Centre and axes are read before any corner is written, since they describe the footprint
    // that is about to be replaced.
    Vec3 centre, ux, uy;
    stairway.GetAxes(centre, ux, uy);
    if (!centre.IsFinite() || !UnitAndFinite(ux) || !UnitAndFinite(uy))
        return false;
    const float shortest = ShortestSide(stairway);
    const Vec3 halfX = ux * (std::max(a, shortest) / 2.0f);
    const Vec3 halfY = uy * (std::max(b, shortest) / 2.0f);
    // FootprintOf returns a const pointer into the polygons array. Its distance from the array's
    // start is the index, which gives write access to the same ring.
    OnePolygon& ring = stairway.polygons[static_cast<size_t>(FootprintOf(stairway) - stairway.polygons.data())];
    // The corners keep a fixed order: (-x, +y), (-x, -y), (+x, -y), (+x, +y). With the centre at
    // the origin, axes along x and y, a = 200 and b = 100, they become (-100, 50), (-100, -50),
    // (100, -50) and (100, 50).
    ring.vertices[0].position = centre - halfX + halfY;
    ring.vertices[1].position = centre - halfX - halfY;
    ring.vertices[2].position = centre + halfX - halfY;
    ring.vertices[3].position = centre + halfX + halfY;
    return true;
}

bool AdjustFootprintLengths(PortalStairway& stairway, float dx, float dy)
{
    if (!stairway.HasFootprint())
        return false;
    const float shortest = ShortestSide(stairway);
    // Both sides are laid anew even when only one changes. Near the origin a side of 15 stepped by
    // -10 becomes 5; the next step would give -5 and stops at the shortest side instead.
    return SetFootprintLengths(stairway, std::max(stairway.GetXAxisLength() + dx, shortest),
                               std::max(stairway.GetYAxisLength() + dy, shortest));
}

} // namespace stairway_panel

namespace {

// The scroll bars' last positions: steps 1 to 100, width 0.1 to 1.0 (no
// wall), depth 0.1 to 0.9 (the flights keep a tenth of the length).
constexpr int kLastStepPosition = 99;
constexpr int kLastWidthPosition = 90;
constexpr int kLastDepthPosition = 80;
constexpr int kSpinLast = 100;
constexpr float kSpinStep = 10.0f;

// The table holds addresses, so the event tags are read when BindScroll runs and not while static
// objects are still being initialised.
const wxEventTypeTag<wxScrollEvent>* const kScrollEvents[] = {
    &wxEVT_SCROLL_TOP,      &wxEVT_SCROLL_BOTTOM,     &wxEVT_SCROLL_LINEUP,       &wxEVT_SCROLL_LINEDOWN,
    &wxEVT_SCROLL_PAGEUP,   &wxEVT_SCROLL_PAGEDOWN,   &wxEVT_SCROLL_THUMBTRACK,   &wxEVT_SCROLL_THUMBRELEASE,
    &wxEVT_SCROLL_CHANGED,
};

void SetUpBar(wxScrollBar* bar, int lastPosition)
{
    // With a thumb of size 1 the highest reachable position is the range minus 1, hence
    // lastPosition + 1: the step bar gets a range of 100 and ends at 99.
    if (bar)
        bar->SetScrollbar(std::min(bar->GetThumbPosition(), lastPosition), 1, lastPosition + 1, 5);
}

} // namespace

wxStairwayDialog::wxStairwayDialog(wxWindow* parent, CEditorDocument* document)
    : wxFormPanel(parent, "ID_EDITOR3D_STAIRWAY_DIALOG"), document(document)
{
    xLength = std::make_unique<wxMetricInputEdit>(document, Find<wxTextCtrl>("ID_EDITOR3D_STAIRWAY_X_AXIS_LENGTH_EDIT"),
                                                  Find<wxStaticText>("ID_EDITOR3D_STAIRWAY_X_AXIS_LENGTH_UNIT"));
    yLength = std::make_unique<wxMetricInputEdit>(document, Find<wxTextCtrl>("ID_EDITOR3D_STAIRWAY_Y_AXIS_LENGTH_EDIT"),
                                                  Find<wxStaticText>("ID_EDITOR3D_STAIRWAY_Y_AXIS_LENGTH_UNIT"));
    xLength->OnChange([this] { OnLengthText(); });
    yLength->OnChange([this] { OnLengthText(); });
    stepBar = Find<wxScrollBar>("ID_EDITOR3D_STAIRWAY_STAIR_COUNT_SCROLLBAR");
    widthBar = Find<wxScrollBar>("ID_EDITOR3D_STAIRWAY_WIDTH_SCROLLBAR");
    depthBar = Find<wxScrollBar>("ID_EDITOR3D_STAIRWAY_DEPTH_SCROLLBAR");
    stepText = Find<wxStaticText>("ID_EDITOR3D_STAIRWAY_STAIR_COUNT_TEXT");
    singleFlight = Find<wxCheckBox>("ID_EDITOR3D_STAIRWAY_SINGLE_FLIGHT_STAIRS_CHECK");
    fullHole = Find<wxCheckBox>("ID_EDITOR3D_STAIRWAY_FULL_SINGLE_HOLE_GENERATION");
    xSpin = Find<wxSpinButton>("ID_EDITOR3D_STAIRWAY_X_AXIS_LENGTH_SPINBUTTON");
    ySpin = Find<wxSpinButton>("ID_EDITOR3D_STAIRWAY_Y_AXIS_LENGTH_SPINBUTTON");
    SetUpBar(stepBar, kLastStepPosition);
    SetUpBar(widthBar, kLastWidthPosition);
    SetUpBar(depthBar, kLastDepthPosition);
    for (wxSpinButton* spin : {xSpin, ySpin})
        if (spin)
            spin->SetRange(0, kSpinLast);
    // A spin event carries only the new position, so OnSpin needs the previous one to find the
    // direction. The starting values are read after SetRange, which may move them.
    spinPositions[0] = xSpin ? xSpin->GetValue() : 0;
    spinPositions[1] = ySpin ? ySpin->GetValue() : 0;

    BindControl(wxEVT_BUTTON, "ID_EDITOR3D_STAIRWAY_ORIENTATION_LEFT_BUTTON", [this](wxCommandEvent&) { Turn(-90); });
    BindControl(wxEVT_BUTTON, "ID_EDITOR3D_STAIRWAY_ORIENTATION_RIGHT_BUTTON", [this](wxCommandEvent&) { Turn(90); });
    BindControl(wxEVT_CHECKBOX, "ID_EDITOR3D_STAIRWAY_SINGLE_FLIGHT_STAIRS_CHECK",
                [this](wxCommandEvent& event) { SetSingleFlight(event.IsChecked()); });
    BindControl(wxEVT_CHECKBOX, "ID_EDITOR3D_STAIRWAY_FULL_SINGLE_HOLE_GENERATION",
                [this](wxCommandEvent& event) { SetFullHoleGeneration(event.IsChecked()); });
    BindScroll("ID_EDITOR3D_STAIRWAY_STAIR_COUNT_SCROLLBAR", &wxStairwayDialog::OnStepScroll);
    BindScroll("ID_EDITOR3D_STAIRWAY_WIDTH_SCROLLBAR", &wxStairwayDialog::OnWidthScroll);
    BindScroll("ID_EDITOR3D_STAIRWAY_DEPTH_SCROLLBAR", &wxStairwayDialog::OnDepthScroll);
    // Up and down share one handler, because the direction is worked out from the positions and
    // not from the event type.
    for (const auto* type : {&wxEVT_SPIN_UP, &wxEVT_SPIN_DOWN}) {
        BindControl(*type, "ID_EDITOR3D_STAIRWAY_X_AXIS_LENGTH_SPINBUTTON",
                    [this](wxSpinEvent& event) { OnSpin(0, event.GetPosition()); });
        BindControl(*type, "ID_EDITOR3D_STAIRWAY_Y_AXIS_LENGTH_SPINBUTTON",
                    [this](wxSpinEvent& event) { OnSpin(1, event.GetPosition()); });
    }
}

wxStairwayDialog::~wxStairwayDialog() = default;

// The body stands in this source file, so the template can be used only from here.
template <class Handler>
void wxStairwayDialog::BindScroll(const char* name, Handler handler)
{
    for (const auto* type : kScrollEvents)
        Bind(*type, handler, this, XRCID(name));
}

PortalStairway* wxStairwayDialog::Current()
{
    // The stairway may have gone with its object; the selection is cleared
    // before an item is deleted, so it is the one to trust.
    stairway = document ? dynamic_cast<PortalStairway*>(document->selectedItem) : nullptr;
    // The member is replaced on each call and becomes null when the selection is no stairway.
    // RefreshShape and UpdateControls rely on that.
    return stairway;
}

void wxStairwayDialog::SetStairway(PortalStairway* newStairway)
{
    // The pointer is taken as given, but it lasts only until the next call of Current(), which
    // puts the document's selection in its place.
    stairway = newStairway;
    UpdateControls();
}

void wxStairwayDialog::OnPaneActivated()
{
    // Called for its effect on the member that UpdateControls reads.
    Current();
    UpdateControls();
}

// Without a stairway the controls keep their last contents. Besides showing values this also
// writes to the stairway, as a single flight forces the full opening.
void wxStairwayDialog::UpdateControls()
{
    PortalStairway* s = stairway;
    if (!s)
        return;
    updating = true;
    xLength->SetValue(s->GetXAxisLength());
    yLength->SetValue(s->GetYAxisLength());
    if (stepText)
        stepText->SetLabel(std::to_string(s->stepCount));
    if (depthBar)
        depthBar->SetThumbPosition(stairway_panel::PositionOfFraction(s->depth, kLastDepthPosition));
    if (widthBar)
        widthBar->SetThumbPosition(stairway_panel::PositionOfFraction(s->width, kLastWidthPosition));
    if (stepBar)
        stepBar->SetThumbPosition(stairway_panel::PositionOfSteps(s->stepCount, kLastStepPosition));
    if (singleFlight)
        singleFlight->SetValue(s->singleFlight);
    // A single flight always opens the whole footprint above it.
    if (s->singleFlight)
        s->fullHoleGeneration = true;
    // Flight width, connection depth and the choice of opening apply only to a stairway of two
    // flights, so their controls are greyed out for one.
    const bool twoFlights = !s->singleFlight;
    for (wxWindow* control : {static_cast<wxWindow*>(widthBar), static_cast<wxWindow*>(depthBar),
                              static_cast<wxWindow*>(fullHole)})
        if (control)
            control->Enable(twoFlights);
    if (fullHole)
        fullHole->SetValue(s->fullHoleGeneration);
    updating = false;
}

// Uses the stored stairway without asking the document again, so handlers call Current() before
// it.
void wxStairwayDialog::RefreshShape()
{
    PortalStairway* s = stairway;
    if (!s)
        return;
    RefreshWithParent(*s);
    s->Rebuild();
    s->UpdateBoundingBox();
    if (EngineSlot* slot = s->GetSlot())
        slot->Refresh(true);
    if (document) {
        document->UpdateSelection(s);
        if (document->outputWindow)
            document->outputWindow->Refresh(false);
    }
}

void wxStairwayDialog::Turn(int32_t degrees)
{
    PortalStairway* s = Current();
    if (!s)
        return;
    s->orientation = stairway_panel::Turned(s->orientation, degrees);
    RefreshShape();
    UpdateControls();
}

void wxStairwayDialog::SetSingleFlight(bool on)
{
    PortalStairway* s = Current();
    if (!s || updating)
        return;
    s->singleFlight = on;
    // This must come before RefreshShape: for a single flight it sets fullHoleGeneration, which
    // the refresh should already find.
    UpdateControls();
    PaneManager* panes = EditorPanes();
    wxToolWindow* pane = panes ? panes->FindPane(PaneTexturesOnStairs) : nullptr;
    // The texture pane is switched to its stairway surface list if it exists; a missing pane or a
    // different panel type is passed over.
    if (auto* textures = pane ? dynamic_cast<wxTextureDialog*>(pane->panel) : nullptr)
        textures->SetShape(s);
    // Turning on a single flight may open the floor above wider: the area
    // above is refreshed with the stairway.
    RefreshShape();
}

void wxStairwayDialog::SetFullHoleGeneration(bool on)
{
    PortalStairway* s = Current();
    if (!s || updating)
        return;
    s->fullHoleGeneration = on;
    // The stairway itself is not rebuilt here; the area above and the parent shape are refreshed
    // instead, either of which may be absent.
    if (PolygonalPortalShape* above = FindProcessAreaAboveParent(s))
        above->Refresh();
    if (PortalShape* parent = s->GetParentShape())
        parent->Refresh();
    UpdateControls();
    if (document && document->outputWindow)
        document->outputWindow->Refresh(false);
}

void wxStairwayDialog::OnStepScroll(wxScrollEvent& event)
{
    PortalStairway* s = Current();
    if (!s || updating)
        return;
    // The position is capped before conversion, so the count stays within 1 to 100; position 12
    // gives 13 steps.
    const int32_t steps = stairway_panel::StepsOfPosition(std::min(event.GetPosition(), kLastStepPosition));
    if (stepText)
        stepText->SetLabel(std::to_string(steps));
    // A scroll reports itself several times; only a new count rebuilds.
    if (steps == s->stepCount)
        return;
    s->stepCount = steps;
    RefreshShape();
}

void wxStairwayDialog::OnWidthScroll(wxScrollEvent& event)
{
    PortalStairway* s = Current();
    if (!s || updating)
        return;
    const float width = stairway_panel::FractionOfPosition(std::min(event.GetPosition(), kLastWidthPosition));
    // Exact comparison works because a position always converts to the same float. A stored width
    // between two positions differs from all of them, so the first scroll event moves it onto one.
    if (width == s->width)
        return;
    s->width = width;
    RefreshShape();
}

void wxStairwayDialog::OnDepthScroll(wxScrollEvent& event)
{
    PortalStairway* s = Current();
    if (!s || updating)
        return;
    // Capped at position 80, which is a depth of 0.9.
    const float depth = stairway_panel::FractionOfPosition(std::min(event.GetPosition(), kLastDepthPosition));
    if (depth == s->depth)
        return;
    s->depth = depth;
    RefreshShape();
}

void wxStairwayDialog::SetAxisLengths(float a, float b)
{
    PortalStairway* s = Current();
    // The inputs are not written back, so text still being typed is left alone.
    if (s && stairway_panel::SetFootprintLengths(*s, a, b))
        RefreshShape();
}

void wxStairwayDialog::AdjustLengths(float dx, float dy)
{
    PortalStairway* s = Current();
    if (!s)
        return;
    // The new lengths go into the inputs under the flag; otherwise OnLengthText could take them
    // for typing and lay the footprint a second time.
    updating = true;
    const bool changed = stairway_panel::AdjustFootprintLengths(*s, dx, dy);
    xLength->SetValue(s->GetXAxisLength());
    yLength->SetValue(s->GetYAxisLength());
    updating = false;
    if (changed)
        RefreshShape();
}

void wxStairwayDialog::OnLengthText()
{
    PortalStairway* s = Current();
    float a = 0.0f, b = 0.0f;
    // Both inputs must hold a readable number, so a half-typed or empty one leaves the footprint
    // as it is.
    if (!s || updating || !xLength->TryGetValue(a) || !yLength->TryGetValue(b) ||
        !stairway_panel::ValidateLengths(*s, a, b))
        return;
    SetAxisLengths(a, b);
}

int stairway_panel::SpinDirection(int from, int to, int last)
{
    // Positions 0 to last make last + 1 places on a circle, and a difference of more than half of
    // last is taken as a wrap. With last = 100, going from 100 to 0 gives -100, corrected to +1;
    // going from 0 to 100 gives 100, corrected to -1. A jump over several positions still counts
    // as one step.
    int delta = to - from;
    // The buttons wrap: a step across the end reads as a jump the other way.
    if (2 * delta > last)
        delta -= last + 1;
    else if (2 * delta < -last)
        delta += last + 1;
    return delta > 0 ? 1 : delta < 0 ? -1 : 0;
}

void wxStairwayDialog::OnSpin(int axis, int position)
{
    const int direction = stairway_panel::SpinDirection(spinPositions[axis], position, kSpinLast);
    // Stored before the early return and whether or not a stairway is selected, so that the next
    // step is measured from where the button really stands.
    spinPositions[axis] = position;
    if (direction == 0)
        return;
    const float step = kSpinStep * static_cast<float>(direction);
    if (axis == 0)
        AdjustLengths(step, 0.0f);
    else
        AdjustLengths(0.0f, step);
}

} // namespace tarvik
