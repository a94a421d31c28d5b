// The stairway, pick and walk-position panes in the real program (`studio
// /editor` on the sample plant) under Xvfb: the step count scroll bar of the
// stairway pane rebuilds the plant's stairway and its walk surface; a typed
// footprint length and its spin button, which stops short of turning the
// footprint inside out; Shift over the stairway highlights it, and over the
// storey's floor the storey, for the pick pane, whose button makes the
// storey's object the program's selection with the broadcast; the
// walk-position pane's Cancel. Pictures stay in the build tree.
#include "app/central_command.h"
#include "app/document/simulation_document.h"
#include "app/main_frame.h"
#include "app/tarvik_view.h"
#include "app/tests/gui_test_program.h"
#include "app/views/install_views.h"
#include "engine/render/gl/view_gl.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/scene_nodes.h"
#include "engine/scene/walk_data.h"
#include "engine/scene/walk_graph.h"
#include "world/editor/editor_document.h"
#include "world/editor/editor_host.h"
#include "world/editor/output_window.h"
#include "world/editor/panels/pick_panels.h"
#include "world/editor/panels/stairway_panel.h"
#include "world/editor/panels/tool_panes.h"
#include "world/model/portal_stairway.h"
#include "world/model/shape_walk.h"

#include "world/editor/tests/gui/editor_program.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/scrolbar.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

wxIMPLEMENT_APP_NO_MAIN(tarvik::EditorApp);

namespace tarvik {
namespace {

using namespace editor_program;

// The plant has one stairway, "ST1 Stairway".
PortalStairway* PlantStairway()
{
    return FindSceneShape<PortalStairway>([](PortalStairway&) { return true; });
}

// The rows of the stairway's walk surface, as the walk view builds it.
size_t WalkSurfaceRows(PortalStairway& stairway)
{
    BuildShapeWalkGraph(stairway);
    const EngineWalkData* graph = stairway.GetWalkData().Get() ? stairway.GetWalkData().Get()->GetWalkGraph() : nullptr;
    return graph && !graph->heightGrids.empty() ? graph->heightGrids.front().vBreaks.size() : 0;
}

uint32_t MeshVertices(PortalStairway& stairway)
{
    return stairway.InteriorMesh() ? stairway.InteriorMesh()->GetVertexCount() : 0;
}

// Every notification the command hub sends while it lives.
class NotificationRecorder : public wxTarvikView {
public:
    void OnNotify(const NotificationCode* code) override { codes.push_back(code->code); }
    std::vector<int32_t> codes;
};

class StairwayPanes : public EditorViewTest {
protected:
    void SetUp() override
    {
        EditorViewTest::SetUp();
        if (HasFatalFailure())
            return;
        stairs = PlantStairway();
        ASSERT_NE(stairs, nullptr);
        // Picked in the perspective view, as the user picks it.
        if (Document().selectedItem != stairs) {
            Command(6149); // View > Perspective view
            ASSERT_TRUE(PickInView(stairs, TransformCoord(stairs->GetCenter(), stairs->GetWorldMatrix())));
        }
        ASSERT_EQ(Document().GetMode(), static_cast<unsigned>(ModeStairway));
        UseTool(6140); // Stairway
        pane = Panes().FindPane(PaneStairway);
        ASSERT_NE(pane, nullptr);
        ASSERT_TRUE(pane->IsShown());
        panel = dynamic_cast<wxStairwayDialog*>(pane->panel);
        ASSERT_NE(panel, nullptr);
        pane->Raise();
        Settle();
    }

    // Types into a length edit of the pane as the user would.
    void TypeInto(wxTextCtrl* edit, const char* text) { editor_program::TypeInto(pane, edit, text); }

    PortalStairway* stairs = nullptr;
    wxToolWindow* pane = nullptr;
    wxStairwayDialog* panel = nullptr;
};

TEST_F(StairwayPanes, TheStepCountScrollBarRebuildsTheStairsAndTheirWalkSurface)
{
    EXPECT_EQ(panel->GetStairway(), stairs);
    auto* bar = InPane<wxScrollBar>(PaneStairway, "ID_EDITOR3D_STAIRWAY_STAIR_COUNT_SCROLLBAR");
    auto* count = InPane<wxStaticText>(PaneStairway, "ID_EDITOR3D_STAIRWAY_STAIR_COUNT_TEXT");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(count, nullptr);
    ASSERT_TRUE(bar->IsShownOnScreen());
    // The plant's single flight: 16 steps, and the pane shows them.
    ASSERT_EQ(stairs->stepCount, 16);
    EXPECT_EQ(bar->GetThumbPosition(), 15);
    EXPECT_EQ(count->GetLabel(), "16");
    EXPECT_EQ(bar->GetRange(), 100);
    // A single flight has no width, depth or hole of its own to set.
    EXPECT_FALSE(InPane<wxScrollBar>(PaneStairway, "ID_EDITOR3D_STAIRWAY_WIDTH_SCROLLBAR")->IsEnabled());
    EXPECT_FALSE(InPane<wxWindow>(PaneStairway, "ID_EDITOR3D_STAIRWAY_FULL_SINGLE_HOLE_GENERATION")->IsEnabled());
    const uint32_t verticesBefore = MeshVertices(*stairs);
    EXPECT_GT(verticesBefore, 0u);
    EXPECT_EQ(WalkSurfaceRows(*stairs), 2u * 16u); // two rows per step edge, the foot and the top

    // A click on the bar's trough, clear of its thumb, moves it there.
    ClickAt(bar, wxPoint(bar->GetSize().x * 6 / 10, bar->GetSize().y / 2));
    ASSERT_TRUE(RunEventsUntil([&] { return stairs->stepCount != 16; })) << "the bar did not move";
    const int32_t steps = stairs->stepCount;
    EXPECT_GT(steps, 16);
    EXPECT_EQ(steps, bar->GetThumbPosition() + 1);
    EXPECT_EQ(count->GetLabel(), std::to_string(steps));
    // More steps, more faces; the walk surface has a ramp at every new edge.
    EXPECT_GT(MeshVertices(*stairs), verticesBefore);
    EXPECT_EQ(WalkSurfaceRows(*stairs), 2u * static_cast<size_t>(steps));
    SaveScreen("editor_stairway_pane.png");
}

// Clicks a control of the stairway pane where the user would.
void ClickInStairwayPane(const char* name)
{
    auto* control = InPane<wxWindow>(PaneStairway, name);
    ASSERT_NE(control, nullptr) << name;
    ASSERT_TRUE(control->IsShownOnScreen()) << name;
    ASSERT_TRUE(control->IsEnabled()) << name;
    Panes().FindPane(PaneStairway)->Raise();
    Settle();
    ClickAt(control, wxPoint(control->GetSize().x / 2, control->GetSize().y / 2));
}

TEST_F(StairwayPanes, TheTurnButtonsAndTheFlightLayout)
{
    ASSERT_EQ(stairs->orientation, 0);
    ClickInStairwayPane("ID_EDITOR3D_STAIRWAY_ORIENTATION_RIGHT_BUTTON");
    EXPECT_EQ(stairs->orientation, 90);
    ClickInStairwayPane("ID_EDITOR3D_STAIRWAY_ORIENTATION_LEFT_BUTTON");
    ClickInStairwayPane("ID_EDITOR3D_STAIRWAY_ORIENTATION_LEFT_BUTTON");
    EXPECT_EQ(stairs->orientation, 270);
    ClickInStairwayPane("ID_EDITOR3D_STAIRWAY_ORIENTATION_RIGHT_BUTTON");
    EXPECT_EQ(stairs->orientation, 0);

    // Two flights: the width, the depth and the hole become the user's.
    auto* width = InPane<wxScrollBar>(PaneStairway, "ID_EDITOR3D_STAIRWAY_WIDTH_SCROLLBAR");
    auto* depth = InPane<wxScrollBar>(PaneStairway, "ID_EDITOR3D_STAIRWAY_DEPTH_SCROLLBAR");
    auto* hole = InPane<wxCheckBox>(PaneStairway, "ID_EDITOR3D_STAIRWAY_FULL_SINGLE_HOLE_GENERATION");
    ASSERT_TRUE(width && depth && hole);
    const uint32_t singleVertices = MeshVertices(*stairs);
    ClickInStairwayPane("ID_EDITOR3D_STAIRWAY_SINGLE_FLIGHT_STAIRS_CHECK");
    EXPECT_FALSE(stairs->singleFlight);
    EXPECT_TRUE(width->IsEnabled());
    EXPECT_TRUE(depth->IsEnabled());
    EXPECT_TRUE(hole->IsEnabled());
    EXPECT_NE(MeshVertices(*stairs), singleVertices);
    // The plant's width of 1.0 is the bar's end; the depth 0.25 is 15.
    EXPECT_EQ(width->GetThumbPosition(), 90);
    EXPECT_EQ(depth->GetThumbPosition(), 15);
    ClickInStairwayPane("ID_EDITOR3D_STAIRWAY_FULL_SINGLE_HOLE_GENERATION");
    EXPECT_FALSE(stairs->fullHoleGeneration);
    std::vector<Vec2> opening;
    stairs->GetOpeningOutline(opening, false);
    EXPECT_EQ(opening.size(), 4u);
    // A click on the width bar's trough, left of its thumb, narrows the flights.
    ClickAt(width, wxPoint(width->GetSize().x / 4, width->GetSize().y / 2));
    ASSERT_TRUE(RunEventsUntil([&] { return stairs->width < 1.0f; }));
    EXPECT_FLOAT_EQ(stairs->width, stairway_panel::FractionOfPosition(width->GetThumbPosition()));
    SaveScreen("editor_two_flights.png");

    // Back to a single flight: the hole covers the footprint again.
    ClickInStairwayPane("ID_EDITOR3D_STAIRWAY_SINGLE_FLIGHT_STAIRS_CHECK");
    EXPECT_TRUE(stairs->singleFlight);
    EXPECT_TRUE(stairs->fullHoleGeneration);
    EXPECT_TRUE(hole->GetValue());
    EXPECT_FALSE(hole->IsEnabled());
    EXPECT_FALSE(width->IsEnabled());
    EXPECT_EQ(MeshVertices(*stairs), singleVertices);
}

TEST_F(StairwayPanes, AFootprintSpunDownStopsAtItsShortestSide)
{
    auto* xEdit = InPane<wxTextCtrl>(PaneStairway, "ID_EDITOR3D_STAIRWAY_X_AXIS_LENGTH_EDIT");
    auto* xSpin = InPane<wxSpinButton>(PaneStairway, "ID_EDITOR3D_STAIRWAY_X_AXIS_LENGTH_SPINBUTTON");
    ASSERT_NE(xEdit, nullptr);
    ASSERT_NE(xSpin, nullptr);
    ASSERT_TRUE(xSpin->IsShownOnScreen());
    Vec3 centre, ux, uy;
    stairs->GetAxes(centre, ux, uy);
    const float length = stairs->GetXAxisLength();
    const float depth = stairs->GetYAxisLength();
    ASSERT_GT(length, 100.0f);

    // 0 is no footprint length; the stairway stays as it was.
    TypeInto(xEdit, "0");
    EXPECT_EQ(xEdit->GetValue(), "0");
    EXPECT_FLOAT_EQ(stairs->GetXAxisLength(), length);
    // A fifth of a foot: six world units.
    TypeInto(xEdit, "0,2");
    EXPECT_NEAR(stairs->GetXAxisLength(), 6.0f, 1e-3f);
    EXPECT_NEAR(stairs->GetYAxisLength(), depth, 1e-3f);

    // The spin button's "-" steps down by ten units: not through
    // zero to the other side, but to the shortest side the footprint keeps.
    pane->Raise();
    Settle();
    const uint32_t verticesBefore = MeshVertices(*stairs);
    const wxSize spinSize = xSpin->GetSize();
    ClickAt(xSpin, wxPoint(spinSize.x / 4, spinSize.y / 2));
    ASSERT_TRUE(RunEventsUntil([&] { return stairs->GetXAxisLength() < 5.0f; })) << stairs->GetXAxisLength();
    EXPECT_GE(stairs->GetXAxisLength(), stairway_panel::MinimumLength);
    EXPECT_NEAR(stairs->GetXAxisLength(), stairway_panel::ShortestSide(*stairs), 0.01f);
    Vec3 c2, x2, y2;
    stairs->GetAxes(c2, x2, y2);
    EXPECT_GT(x2.Dot(ux), 0.9999f) << "the footprint was mirrored";
    EXPECT_GT(y2.Dot(uy), 0.9999f);
    EXPECT_LT(c2.Distance(centre), 0.01f);
    EXPECT_EQ(MeshVertices(*stairs), verticesBefore); // the same steps, only narrow
    // A second step down changes nothing.
    ClickAt(xSpin, wxPoint(spinSize.x / 4, spinSize.y / 2));
    EXPECT_NEAR(stairs->GetXAxisLength(), stairway_panel::ShortestSide(*stairs), 0.01f);
    // "+" steps up again along the same axis.
    ClickAt(xSpin, wxPoint(spinSize.x * 3 / 4, spinSize.y / 2));
    ASSERT_TRUE(RunEventsUntil([&] { return stairs->GetXAxisLength() > 5.0f; })) << stairs->GetXAxisLength();
    EXPECT_NEAR(stairs->GetXAxisLength(), 10.0f + stairway_panel::ShortestSide(*stairs), 0.01f);
    stairs->GetAxes(c2, x2, y2);
    EXPECT_GT(x2.Dot(ux), 0.9999f);

    // The plant's stairway gets its length back.
    TypeInto(xEdit, std::to_string(length / 30.0f).c_str());
    EXPECT_NEAR(stairs->GetXAxisLength(), length, 0.2f);
    for (const PolygonVertex& v : stairs->polygons.front().vertices)
        EXPECT_TRUE(v.position.IsFinite());
}

TEST_F(StairwayPanes, ShiftHighlightsTheItemUnderThePointerAndThePickPaneSelectsItsObject)
{
    UseTool(6146); // Pick
    wxToolWindow* pickPane = Panes().FindPane(PanePick);
    ASSERT_TRUE(pickPane->IsShown());
    auto* pick = dynamic_cast<wxPickItemDialog*>(pickPane->panel);
    ASSERT_NE(pick, nullptr);
    pick->SetHighlightedItem(nullptr);
    g_CentralCommand.SetSelectedObject(nullptr, false);
    auto* storey = stairs->GetParentShape();
    ASSERT_NE(storey, nullptr);
    ASSERT_NE(storey->GetSimObject(), nullptr);

    wxWindow* canvas = output->GetCanvas();
    wxUIActionSimulator user;
    // The pixel of a world point, and a move of the pointer onto it.
    const auto pixelOf = [&](const Vec3& world) {
        const Vec2 at = output->WorldToScreen(world);
        EXPECT_GE(at.x, 0.0f) << "the point is not in view";
        return wxPoint(static_cast<int>(at.x * static_cast<float>(canvas->GetClientSize().x)),
                       static_cast<int>(at.y * static_cast<float>(canvas->GetClientSize().y)));
    };
    const auto moveOnto = [&](const wxPoint& pixel, bool shift) {
        if (shift)
            user.KeyDown(WXK_SHIFT);
        Settle(3);
        user.MouseMove(canvas->ClientToScreen(pixel + wxPoint(3, 2)));
        Settle(3);
        user.MouseMove(canvas->ClientToScreen(pixel));
        Settle(3);
        if (shift)
            user.KeyUp(WXK_SHIFT);
        Settle(3);
    };

    // The middle of the flight: without Shift nothing is highlighted, with
    // it the stairs are, not the storey or the house around them.
    const wxPoint onStairs = pixelOf(TransformCoord(stairs->GetCenter(), stairs->GetWorldMatrix()));
    moveOnto(onStairs, false);
    EXPECT_EQ(pick->GetHighlightedItem(), nullptr);
    moveOnto(onStairs, true);
    ASSERT_EQ(pick->GetHighlightedItem(), stairs);
    EXPECT_TRUE(stairs->highlighted);
    SaveScreen("editor_pick_highlight.png");

    // The storey's floor beside the stairs: the storey takes the highlight.
    const Vec3 floor(100.0f, TransformCoord(storey->GetFloorPoint(true), storey->GetWorldMatrix()).y, 0.0f);
    moveOnto(pixelOf(floor), true);
    ASSERT_EQ(pick->GetHighlightedItem(), storey);
    EXPECT_TRUE(storey->highlighted);
    EXPECT_FALSE(stairs->highlighted);
    // The top view shows the overlays: the storey's outline is drawn green.
    output->SetActiveView(0);
    SaveScreen("editor_pick_highlight_top.png");
    output->SetActiveView(1);

    NotificationRecorder views;
    auto* button = InPane<wxWindow>(PanePick, "ID_EDITOR3D_PICK_SELECT_BUTTON");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsShownOnScreen());
    pickPane->Raise();
    Settle();
    ClickAt(button, wxPoint(button->GetSize().x / 2, button->GetSize().y / 2));
    EXPECT_EQ(g_CentralCommand.selectedObject, storey->GetSimObject());
    EXPECT_NE(std::find(views.codes.begin(), views.codes.end(), kNotifySelection), views.codes.end());
    // The storey is the editor's selection too, in the process-area mode.
    EXPECT_EQ(Document().selectedItem, storey);
    EXPECT_EQ(Document().GetMode(), static_cast<unsigned>(ModeProcessArea));

    // Without a highlighted item the button changes no selection.
    pick->SetHighlightedItem(nullptr);
    EXPECT_FALSE(storey->highlighted);
    views.codes.clear();
    ClickAt(button, wxPoint(button->GetSize().x / 2, button->GetSize().y / 2));
    EXPECT_EQ(g_CentralCommand.selectedObject, storey->GetSimObject());
    EXPECT_EQ(std::find(views.codes.begin(), views.codes.end(), kNotifySelection), views.codes.end());
}

TEST_F(StairwayPanes, TheWalkPositionPaneComesWithTheWalkToolAndCancelLeavesTheMode)
{
    UseTool(6128); // Walk
    ASSERT_EQ(Document().GetMode(), static_cast<unsigned>(ModeGetWalkPosition));
    wxToolWindow* walkPane = Panes().FindPane(PaneWalkPosition);
    ASSERT_TRUE(walkPane->IsShown());
    EXPECT_EQ(walkPane->GetTitle(), "Get walk position <<<<<<<");
    auto* cancel = InPane<wxWindow>(PaneWalkPosition, "ID_EDITOR3D_GET_WALK_POSITION_CANCEL_BUTTON");
    ASSERT_NE(cancel, nullptr);
    walkPane->Raise();
    Settle();
    SaveScreen("editor_walk_position_pane.png");
    ClickAt(cancel, wxPoint(cancel->GetSize().x / 2, cancel->GetSize().y / 2));
    EXPECT_EQ(Document().GetMode(), static_cast<unsigned>(ModeDefault));
    EXPECT_FALSE(walkPane->IsShown());
    EXPECT_FALSE(TheEditorHost.IsWalkViewActive());
}

} // namespace
} // namespace tarvik

int main(int argc, char** argv)
{
    return tarvik::editor_program::RunEditorTests(argc, argv, "tarvik_editor_stairway_pane_");
}
