// The pipe tool, the ground's corners, storeys and drawing inside a parent
// in the real program (`studio /editor` on the sample plant) under Xvfb: an
// empty becomes a pipe from the Empty pane, clicks in the top view give it
// points, a drag moves one, Delete removes one but never the last, and the
// Pipes pane edits a radius; a ring drawn with "Limit to parent's shape"
// refuses a vertex outside its parent, takes a typed "Dist", and two areas
// inside it become its storeys with the storeys key; a drag on a ground corner
// moves it. The pipe's picture stays in the build tree.
#include "app/main_frame.h"
#include "app/tests/gui_test_program.h"
#include "app/views/install_views.h"
#include "app/document/simulation_document.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/scene_engine.h"
#include "simulation/objects/process_area.h"
#include "world/editor/editor_controller.h"
#include "world/editor/editor_document.h"
#include "world/editor/editor_host.h"
#include "world/editor/output_window.h"
#include "world/editor/panels/pipe_panel.h"
#include "world/editor/panels/polygon_panels.h"
#include "world/editor/panels/tool_panes.h"
#include "world/model/portal_empty.h"
#include "world/model/portal_ground.h"
#include "world/model/portal_pipe.h"
#include "world/model/portal_process_area.h"
#include "world/model/shape_handle.h"

#include "world/editor/tests/gui/editor_program.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include <cmath>
#include <vector>

wxIMPLEMENT_APP_NO_MAIN(tarvik::EditorApp);

namespace tarvik {
namespace {

using namespace editor_program;

ProcessArea g_line;
ProcessArea g_hall;
ProcessArea g_lower;
ProcessArea g_upper;

void ClickButton(int pane, const char* name)
{
    wxToolWindow* window = Panes().FindPane(pane);
    ASSERT_NE(window, nullptr);
    wxWindow* button = window->FindWindow(XRCID(name));
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(button->IsShownOnScreen()) << name;
    window->Raise();
    Settle();
    ClickAt(button, wxPoint(button->GetSize().x / 2, button->GetSize().y / 2));
}

// Types into a pane's text box as a user would.
void TypeInto(int pane, const char* name, const char* text)
{
    editor_program::TypeInto(Panes().FindPane(pane), InPane<wxTextCtrl>(pane, name), text);
}

void PressKey(wxWindow* window, int key)
{
    window->SetFocus();
    Settle();
    wxUIActionSimulator keys;
    keys.Char(key);
    Settle();
}

void Drag(wxWindow* window, const wxPoint& from, const wxPoint& to)
{
    wxUIActionSimulator mouse;
    mouse.MouseMove(window->ClientToScreen(from));
    Settle(3);
    mouse.MouseDown();
    Settle(3);
    for (int step = 1; step <= 4; ++step) {
        mouse.MouseMove(window->ClientToScreen(from + (to - from) * step / 4));
        Settle(3);
    }
    mouse.MouseUp();
    Settle(3);
}

class PipesAndPolygons : public EditorViewTest {
protected:
    void SetUp() override
    {
        EditorViewTest::SetUp();
        if (HasFatalFailure())
            return;
        canvas = output->GetCanvas();
        centre = wxPoint(canvas->GetClientSize().x / 2, canvas->GetClientSize().y / 2);
    }

    wxPoint ScreenOf(const Vec3& world) const
    {
        const Vec2 at = output->WorldToScreen(world);
        return wxPoint(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
    }

    wxWindow* canvas = nullptr;
    wxPoint centre;
};

TEST_F(PipesAndPolygons, AnEmptyBecomesAPipeWhosePathIsDrawnInTheTopView)
{
    PortalEmpty* empty = AnchorOf(g_line);
    ASSERT_NE(empty, nullptr);
    SelectIn3D(empty);
    UseTool(6141); // Empty
    ClickButton(PaneEmpty, "ID_EDITOR3D_EMPTY_PIPE_BUTTON");
    auto* pipe = dynamic_cast<PortalPipe*>(ShapeOfItem(&g_line));
    ASSERT_NE(pipe, nullptr);
    EXPECT_EQ(Document().selectedItem, pipe);
    EXPECT_EQ(Document().GetMode(), static_cast<unsigned>(ModePipes));
    EXPECT_EQ(output->GetActiveView(), 0);
    ASSERT_EQ(pipe->path.size(), 1u);
    UseTool(6145); // Pipes
    EXPECT_TRUE(Panes().FindPane(PanePipes)->IsShown());
    // The top view closed in on the empty when it was selected; the author
    // turns the wheel to see the room around it.
    for (int step = 0; step < 30; ++step) {
        wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
        wheel.m_wheelRotation = -120;
        wheel.m_wheelDelta = 120;
        wheel.SetPosition(centre);
        canvas->GetEventHandler()->ProcessEvent(wheel);
    }
    Settle();

    // Three clicks away from the first point add three points where they are.
    const wxPoint first = ScreenOf(TransformCoord(pipe->path[0].position, pipe->GetWorldMatrix()));
    const std::vector<wxPoint> clicks = {first + wxPoint(80, 0), first + wxPoint(80, 60), first + wxPoint(160, 60)};
    std::vector<Vec3> expected;
    for (const wxPoint& click : clicks) {
        Vec3 world;
        output->ScreenToWorld(click.x, click.y, world);
        expected.push_back(world);
        ClickAt(canvas, click);
    }
    ASSERT_EQ(pipe->path.size(), 4u);
    for (size_t i = 0; i < expected.size(); ++i) {
        const Vec3 at = TransformCoord(pipe->path[i + 1].position, pipe->GetWorldMatrix());
        EXPECT_NEAR(at.x, expected[i].x, 1.0f) << i;
        EXPECT_NEAR(at.z, expected[i].z, 1.0f) << i;
        EXPECT_NEAR(at.y, TransformCoord(pipe->path[0].position, pipe->GetWorldMatrix()).y, 1e-3f) << i;
        EXPECT_GT(pipe->path[i + 1].radius, 0.0f);
    }
    ASSERT_NE(pipe->ExteriorMesh(), nullptr);
    EXPECT_GT(pipe->ExteriorMesh()->GetVertexCount(), 0u);

    // The second point is dragged across the ground; the tube follows.
    const Vec3 before = TransformCoord(pipe->path[1].position, pipe->GetWorldMatrix());
    const wxPoint grabbed = ScreenOf(before);
    Drag(canvas, grabbed, grabbed + wxPoint(0, -40));
    const Vec3 after = TransformCoord(pipe->path[1].position, pipe->GetWorldMatrix());
    EXPECT_EQ(pipe->path.size(), 4u) << "a drag on a point adds none";
    EXPECT_GT((after - before).Length(), 1.0f);
    EXPECT_EQ(pipe->selectedPoint, 1);

    // The Pipes pane lists the points and gives the selected one a radius.
    auto* list = dynamic_cast<wxListCtrl*>(InPane(PanePipes, "ID_EDITOR3D_PIPES_POINTS_LISTCTRL"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetItemCount(), 4);
    TypeInto(PanePipes, "ID_EDITOR3D_PIPES_RADIUS_EDIT", "2");
    EXPECT_NEAR(pipe->path[1].radius, 2.0f * 30.0f, 1e-2f); // feet, the default unit
    auto* smooth = dynamic_cast<wxCheckBox*>(InPane(PanePipes, "ID_EDITOR3D_PIPES_SMOOTH_CHECK"));
    ASSERT_NE(smooth, nullptr);
    EXPECT_TRUE(smooth->GetValue());
    ClickAt(smooth, wxPoint(6, smooth->GetSize().y / 2));
    EXPECT_FALSE(pipe->smooth);
    SaveScreen("editor_pipe.png");

    // Delete removes the selected point.
    PressKey(canvas, WXK_DELETE);
    EXPECT_EQ(pipe->path.size(), 3u);
    EXPECT_EQ(list->GetItemCount(), 3);
}

TEST_F(PipesAndPolygons, APipeKeepsItsLastPoint)
{
    auto* pipe = dynamic_cast<PortalPipe*>(ShapeOfItem(&g_line));
    ASSERT_NE(pipe, nullptr) << "the first test makes the pipe";
    SelectIn3D(pipe);
    while (pipe->path.size() > 1) {
        pipe->selectedPoint = 0;
        const size_t size = pipe->path.size();
        PressKey(canvas, WXK_DELETE);
        ASSERT_EQ(pipe->path.size(), size - 1);
    }
    pipe->selectedPoint = 0;
    PressKey(canvas, WXK_DELETE);
    EXPECT_EQ(pipe->path.size(), 1u);
    EXPECT_EQ(output->hintText, "A pipe keeps at least one point");
}

// A hall drawn freely, then an area inside it drawn with "Limit to parent's
// shape": a vertex outside the hall is refused with a hint.
TEST_F(PipesAndPolygons, ARingInsideAParentKeepsInsideIt)
{
    PortalEmpty* hallEmpty = AnchorOf(g_hall);
    ASSERT_NE(hallEmpty, nullptr);
    SelectIn3D(hallEmpty);
    UseTool(6141);
    ClickButton(PaneEmpty, "ID_EDITOR3D_EMPTY_PROCESS_AREA_BUTTON");
    ASSERT_EQ(Document().GetMode(), static_cast<unsigned>(ModeNewPolygon));
    for (const wxPoint& corner : {centre + wxPoint(-150, -100), centre + wxPoint(150, -100),
                                  centre + wxPoint(150, 100), centre + wxPoint(-150, 100)})
        ClickAt(canvas, corner);
    ClickButton(PaneNewPolygon, "ID_EDITOR3D_CREATE_NEW_POLYGON_FINISH_BUTTON");
    auto* hall = dynamic_cast<PortalProcessArea*>(ShapeOfItem(&g_hall));
    ASSERT_NE(hall, nullptr);
    ASSERT_TRUE(hall->polygons.front().closed);

    // The lower area's empty hangs inside the hall.
    for (ProcessArea* child : {&g_lower, &g_upper})
        PlaceEmpty(*child, hall->GetSlot(), true);
    auto* lowerEmpty = dynamic_cast<PortalEmpty*>(ShapeOfItem(&g_lower));
    ASSERT_NE(lowerEmpty, nullptr);
    SelectIn3D(lowerEmpty);
    UseTool(6141);
    ClickButton(PaneEmpty, "ID_EDITOR3D_EMPTY_PROCESS_AREA_BUTTON");
    ASSERT_EQ(Document().GetMode(), static_cast<unsigned>(ModeNewPolygon));
    auto* limit = dynamic_cast<wxCheckBox*>(InPane(PaneNewPolygon, "ID_EDITOR3D_CREATE_NEW_POLYGON_LIMIT_TO_PARENTS_SHAPE_CHECK"));
    ASSERT_NE(limit, nullptr);
    Panes().FindPane(PaneNewPolygon)->Raise();
    Settle();
    ClickAt(limit, wxPoint(6, limit->GetSize().y / 2));
    ASSERT_TRUE(limit->GetValue());
    auto* lower = dynamic_cast<PortalProcessArea*>(ShapeOfItem(&g_lower));
    ASSERT_NE(lower, nullptr);
    OnePolygon& ring = lower->polygons.front();

    ClickAt(canvas, centre + wxPoint(-100, -60));
    ASSERT_EQ(ring.Count(), 2);
    // Far outside the hall: refused, with the reason.
    ClickAt(canvas, centre + wxPoint(260, -60));
    EXPECT_EQ(ring.Count(), 2);
    EXPECT_EQ(output->hintText, "The point is outside the parent's shape");
    ClickAt(canvas, centre + wxPoint(100, -60));
    ASSERT_EQ(ring.Count(), 3);

    // "Dist" typed makes the next edge that long; "Angle" shows the turn.
    canvas->SetFocus();
    wxUIActionSimulator mouse;
    mouse.MouseMove(canvas->ClientToScreen(centre + wxPoint(100, 40)));
    Settle();
    auto* angle = dynamic_cast<wxTextCtrl*>(InPane(PaneNewPolygon, "ID_EDITOR3D_CREATE_NEW_POLYGON_ANGLE_EDIT"));
    ASSERT_NE(angle, nullptr);
    double shown = 0.0;
    ASSERT_TRUE(angle->GetValue().ToCDouble(&shown)) << angle->GetValue();
    float turn = 0.0f, length = 0.0f;
    ASSERT_TRUE(ring.GetLastTurn(turn, length));
    EXPECT_NEAR(shown, turn, 0.1);
    // Half the edge the pointer drew, in feet (the default unit).
    const float feet = length / 2.0f / 30.0f;
    TypeInto(PaneNewPolygon, "ID_EDITOR3D_CREATE_NEW_POLYGON_DISTANCE_EDIT",
             wxString::FromCDouble(feet, 2).utf8_str());
    ASSERT_TRUE(ring.GetLastTurn(turn, length));
    EXPECT_NEAR(length, std::round(feet * 100.0f) / 100.0f * 30.0f, 0.05f);
    EXPECT_NEAR(turn, shown, 0.2);
    ClickButton(PaneNewPolygon, "ID_EDITOR3D_CREATE_NEW_POLYGON_INSERT_BUTTON");
    ASSERT_EQ(ring.Count(), 4);
    ClickAt(canvas, centre + wxPoint(-100, 40));
    ClickButton(PaneNewPolygon, "ID_EDITOR3D_CREATE_NEW_POLYGON_FINISH_BUTTON");
    EXPECT_TRUE(ring.closed);
    EXPECT_EQ(ring.parentOutline, nullptr) << "a finished ring keeps no pointer to the limit";
    EXPECT_FALSE(PolygonEditLock);
}

TEST_F(PipesAndPolygons, TheStoreysKeyMakesTheAreasInsideAHallItsStoreys)
{
    auto* hall = dynamic_cast<PortalProcessArea*>(ShapeOfItem(&g_hall));
    ASSERT_NE(hall, nullptr) << "the test before draws the hall";
    // The upper area is still an empty: it becomes an area of its own first.
    ASSERT_NE(dynamic_cast<PortalEmpty*>(ShapeOfItem(&g_upper)), nullptr);
    SelectIn3D(ShapeOfItem(&g_upper));
    UseTool(6141);
    ClickButton(PaneEmpty, "ID_EDITOR3D_EMPTY_PROCESS_AREA_BUTTON");
    for (const wxPoint& corner : {centre + wxPoint(-50, -30), centre + wxPoint(50, -30), centre + wxPoint(50, 30),
                                  centre + wxPoint(-50, 30)})
        ClickAt(canvas, corner);
    ClickButton(PaneNewPolygon, "ID_EDITOR3D_CREATE_NEW_POLYGON_FINISH_BUTTON");
    auto* lower = dynamic_cast<PortalProcessArea*>(ShapeOfItem(&g_lower));
    auto* upper = dynamic_cast<PortalProcessArea*>(ShapeOfItem(&g_upper));
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(upper, nullptr);

    SelectIn3D(hall);
    ASSERT_EQ(Document().GetMode(), static_cast<unsigned>(ModeProcessArea));
    PressKey(canvas, DivideIntoStoreysKey);
    // Two storeys one above the other, both inside the hall's walls.
    const float lowerTop = lower->GetCeilingPoint(true).y, upperBottom = upper->GetFloorPoint(true).y;
    EXPECT_LE(lowerTop, upperBottom + 1e-3f);
    EXPECT_GT(upper->GetCeilingPoint(true).y, upperBottom);
    EXPECT_EQ(lower->polygons.front().Count(), hall->polygons.front().Count());
}

TEST_F(PipesAndPolygons, ADragOnAGroundCornerMovesIt)
{
    PortalGround* ground = nullptr;
    for (EngineItem* item : TheSceneEngine.GetWorldRoot()->GetItems())
        if (auto* g = dynamic_cast<PortalGround*>(item))
            ground = g;
    if (!ground)
        for (EngineSlot* slot : TheSceneEngine.GetWorldRoot()->GetChildren())
            for (EngineItem* item : slot->GetItems())
                if (auto* g = dynamic_cast<PortalGround*>(item); g && !ground)
                    ground = g;
    ASSERT_NE(ground, nullptr) << "the sample has a ground";
    SelectIn3D(ground);
    ASSERT_EQ(Document().GetMode(), static_cast<unsigned>(ModeGround));
    output->SetActiveView(0);
    Settle();
    // The top view shows the whole ground once it is selected; its corner is on screen.
    const Vec3 before = ground->corners[1];
    const wxPoint corner = ScreenOf(before);
    ASSERT_TRUE(wxRect(canvas->GetClientSize()).Contains(corner)) << corner.x << ", " << corner.y;
    Drag(canvas, corner, corner + wxPoint(-30, 20));
    EXPECT_GT((ground->corners[1] - before).Length(), 1.0f);
    EXPECT_NEAR(ground->corners[1].y, before.y, 1e-3f);
}

} // namespace
} // namespace tarvik

int main(int argc, char** argv)
{
    using namespace tarvik;
    // The test's shapes go before the scene does, the children before their hall.
    return editor_program::RunEditorTests(argc, argv, "tarvik_pipes_polygons_", {&g_upper, &g_lower, &g_hall, &g_line});
}
