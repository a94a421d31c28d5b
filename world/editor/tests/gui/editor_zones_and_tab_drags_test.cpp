// The placeholder pane and the tab controllers in the real program (`studio
// /editor` on the sample plant) under Xvfb: the pane's "New zone" draws an
// outline in the top view over the plant's storey, whose Finish makes it a
// zone of the storey's walk data, brings the storey back as the selection
// with the pane active, keeps the top view and previews the zone; Cancel of
// a second outline leaves the zones and gives the selection back; "Edit
// zone" and Done keep the zone. A drag on a selected shape goes through each
// of the three tab controllers by the active pane: the placement moves it
// (and the pane's Undo puts it back), the textures pane slides the face's
// texture, the connections pane moves the wall's opening. Pictures stay in
// the build tree.
#include "app/document/simulation_document.h"
#include "app/main_frame.h"
#include "app/tests/gui_test_program.h"
#include "app/views/install_views.h"
#include "engine/render/gl/gl_window_host.h"
#include "engine/render/gl/view_gl.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/exclusion_zones.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/scene_nodes.h"
#include "engine/scene/walk_data.h"
#include "world/editor/controllers_tabs.h"
#include "world/editor/panels/texture_panel.h"
#include "world/editor/editor_document.h"
#include "world/editor/editor_host.h"
#include "world/editor/editor_marker_nodes.h"
#include "world/editor/output_window.h"
#include "world/editor/panels/connections_panel.h"
#include "world/editor/panels/placeholder_panel.h"
#include "world/editor/panels/polygon_panels.h"
#include "world/editor/panels/tool_panes.h"
#include "world/model/face_textures.h"
#include "world/model/polygon.h"
#include "world/model/portal_area.h"
#include "world/model/portal_positionable.h"
#include "world/model/portal_process_area.h"
#include "world/model/portal_stairway.h"

#include "world/editor/tests/gui/editor_program.h"
#include "world/editor/tests/gui/walk_input.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/stopwatch.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <string>
#include <vector>

wxIMPLEMENT_APP_NO_MAIN(tarvik::EditorApp);

namespace tarvik {
namespace {

using namespace editor_program;

// The storey that holds the plant's stairway.
PortalProcessArea* PlantStorey()
{
    PortalStairway* stairway = FindSceneShape<PortalStairway>([](PortalStairway&) { return true; });
    return stairway ? dynamic_cast<PortalProcessArea*>(stairway->GetParentItem()) : nullptr;
}

class ZonesAndTabs : public EditorViewTest {
protected:
    void SetUp() override
    {
        EditorViewTest::SetUp();
        if (HasFatalFailure())
            return;
        storey = PlantStorey();
        ASSERT_NE(storey, nullptr);
        ASSERT_NE(ZonesOf(storey), nullptr);
        // The storey's floor beside the stairs, picked in the perspective view.
        if (Document().selectedItem != storey) {
            Command(6149); // View > Perspective view
            const float floor = TransformCoord(storey->GetFloorPoint(true), storey->GetWorldMatrix()).y;
            ASSERT_TRUE(PickInView(storey, Vec3(100.0f, floor, 0.0f)));
        }
        Command(6149); // View > Perspective view
        panel = dynamic_cast<wxPlaceholderDialog*>(Panes().placeholderPanel);
        ASSERT_NE(panel, nullptr);
    }

    void OpenPlaceholderPane()
    {
        UseTool(6144); // Placeholder
        wxToolWindow* pane = Panes().FindPane(PanePlaceholder);
        ASSERT_TRUE(pane->IsShown());
        ASSERT_EQ(Panes().ActivePane(), pane);
        pane->Raise();
        Settle();
    }

    std::deque<ExclusionZone>& Zones() { return ZonesOf(storey)->layers[0].zones; }

    // Where a pixel of the top view lies in the storey's own coordinates.
    Vec2 StoreyPointAt(const wxPoint& pixel) const
    {
        Vec3 world;
        output->ScreenToWorld(pixel.x, pixel.y, world);
        const Vec3 local = TransformCoord(world, storey->GetWorldMatrix().Inverse());
        return Vec2(local.x, local.z);
    }

    PortalProcessArea* storey = nullptr;
    wxPlaceholderDialog* panel = nullptr;
};

TEST_F(ZonesAndTabs, ANewZoneIsDrawnInTheTopViewAndPreviewed)
{
    OpenPlaceholderPane();
    const size_t before = Zones().size();
    ClickControl(PanePlaceholder, "ID_EDITOR3D_PLACEHOLDER_NEW_ZONE_BUTTON");
    EXPECT_EQ(Document().GetMode(), static_cast<unsigned>(ModeNewPolygon));
    EXPECT_TRUE(PolygonEditLock);
    EXPECT_TRUE(EditingZonePolygon);
    EXPECT_TRUE(panel->IsEditingZonePolygon());
    EXPECT_EQ(panel->Edit().SavedSelection(), storey);
    EXPECT_EQ(Document().selectedItem, panel->Edit().StandIn());
    EXPECT_EQ(output->GetActiveView(), 0);
    EXPECT_TRUE(Panes().FindPane(PaneNewPolygon)->IsShown());

    wxWindow* canvas = output->GetCanvas();
    const wxSize size = canvas->GetClientSize();
    const wxPoint centre(size.x / 2, size.y / 2);
    const std::vector<wxPoint> corners = {centre + wxPoint(-60, -40), centre + wxPoint(60, -40),
                                          centre + wxPoint(60, 40), centre + wxPoint(-60, 40)};
    std::vector<Vec2> expected;
    for (const wxPoint& corner : corners) {
        ClickAt(canvas, corner);
        expected.push_back(StoreyPointAt(corner));
    }
    ClickControl(PaneNewPolygon, "ID_EDITOR3D_CREATE_NEW_POLYGON_FINISH_BUTTON");

    // The storey's walk data has the zone, through the clicked points.
    ASSERT_EQ(Zones().size(), before + 1);
    const ExclusionZone& zone = Zones().back();
    ASSERT_EQ(zone.Count(), 4u);
    for (const Vec2& e : expected) {
        bool found = false;
        for (const Vec2& p : zone.points)
            found = found || (std::fabs(p.x - e.x) < 1.0f && std::fabs(p.y - e.y) < 1.0f);
        EXPECT_TRUE(found) << e.x << ", " << e.y;
    }
    // The storey is the selection again, its mode back, the lock gone; the
    // placeholder pane is the active one and the view stays on top.
    EXPECT_EQ(Document().selectedItem, storey);
    EXPECT_EQ(Document().GetMode(), static_cast<unsigned>(ModeProcessArea));
    EXPECT_FALSE(PolygonEditLock);
    EXPECT_FALSE(EditingZonePolygon);
    EXPECT_FALSE(panel->IsEditingZonePolygon());
    EXPECT_EQ(panel->Edit().StandIn(), nullptr);
    EXPECT_EQ(Panes().ActivePane(), Panes().FindPane(PanePlaceholder));
    EXPECT_EQ(output->GetActiveView(), 0);
    EXPECT_TRUE(GetMainFrameOrNull()->GetToolBar()->IsEnabled());
    // The new zone is chosen in the pane and previewed: two triangles each way.
    auto* choice = InPane<wxChoice>(PanePlaceholder, "ID_EDITOR3D_PLACEHOLDER_ZONE_CHOICE");
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->GetCount(), Zones().size());
    EXPECT_EQ(choice->GetSelection(), static_cast<int>(Zones().size()) - 1);
    ASSERT_NE(OpeningPreviewNode, nullptr);
    EXPECT_FALSE(OpeningPreviewNode->hidden);
    EXPECT_EQ(OpeningPreviewNode->GetVertexCount(), 12u);
    SaveScreen("editor_zone_preview.png");

    // A zone flag cuts the hole at the storey's next build and is kept.
    ClickControl(PanePlaceholder, "ID_EDITOR3D_PLACEHOLDER_HOLE_FLOOR_CHECK");
    EXPECT_TRUE(Zones().back().holeToFloor);
}

TEST_F(ZonesAndTabs, CancelGivesTheSelectionBackAndKeepsTheZones)
{
    OpenPlaceholderPane();
    const size_t before = Zones().size();
    ClickControl(PanePlaceholder, "ID_EDITOR3D_PLACEHOLDER_NEW_ZONE_BUTTON");
    ASSERT_EQ(Document().GetMode(), static_cast<unsigned>(ModeNewPolygon));
    wxWindow* canvas = output->GetCanvas();
    ClickAt(canvas, wxPoint(40, 40));
    ClickAt(canvas, wxPoint(90, 40));
    ClickControl(PaneNewPolygon, "ID_EDITOR3D_CREATE_NEW_POLYGON_CANCEL_BUTTON");
    EXPECT_EQ(Zones().size(), before);
    EXPECT_EQ(Document().selectedItem, storey);
    EXPECT_EQ(Document().GetMode(), static_cast<unsigned>(ModeProcessArea));
    EXPECT_FALSE(PolygonEditLock);
    EXPECT_FALSE(panel->IsEditingZonePolygon());
    EXPECT_EQ(RunningZoneEdit, nullptr);
    EXPECT_TRUE(GetMainFrameOrNull()->GetToolBar()->IsEnabled());
}

TEST_F(ZonesAndTabs, AZoneEditedWithTheEditPaneStays)
{
    ASSERT_FALSE(Zones().empty()) << "the first test draws a zone";
    OpenPlaceholderPane();
    const size_t before = Zones().size();
    const std::deque<Vec2> outline = Zones().back().points;
    ClickControl(PanePlaceholder, "ID_EDITOR3D_PLACEHOLDER_EDIT_ZONE_BUTTON");
    ASSERT_EQ(Document().GetMode(), static_cast<unsigned>(ModeEditPolygon));
    EXPECT_EQ(output->GetActiveView(), 0);
    ASSERT_NE(panel->Edit().StandIn(), nullptr);
    EXPECT_EQ(panel->Edit().StandIn()->polygons.front().Count(), static_cast<int32_t>(outline.size()));
    ClickControl(PaneEditPolygon, "ID_EDITOR3D_EDIT_EXISTING_POLYGON_DONE_BUTTON");
    ASSERT_EQ(Zones().size(), before);
    EXPECT_EQ(Zones().back().points, outline);
    EXPECT_EQ(Document().selectedItem, storey);
    EXPECT_EQ(Document().GetMode(), static_cast<unsigned>(ModeProcessArea));
    EXPECT_FALSE(PolygonEditLock);
}

TEST_F(ZonesAndTabs, ADragGoesToTheTabOfTheActivePane)
{
    ASSERT_EQ(output->GetActiveView(), 1);
    wxWindow* canvas = output->GetCanvas();
    const wxSize size = canvas->GetClientSize();
    // A placed polygonal shape under the pointer: a click selects it (or
    // keeps the storey). The storey's centre is tried first, then points
    // across the view.
    std::vector<wxPoint> candidates;
    const Vec2 centre = output->WorldToScreen(storey->GetWorldCenter());
    if (centre.x >= 0.0f)
        candidates.emplace_back(static_cast<int>(centre.x * size.x), static_cast<int>(centre.y * size.y));
    for (int j = 1; j < 6; ++j)
        for (int i = 1; i < 8; ++i)
            candidates.emplace_back(size.x * i / 8, size.y * j / 6);
    PolygonalPortalShape* shape = nullptr;
    wxPoint at;
    for (const wxPoint& candidate : candidates) {
        at = candidate;
        ClickAt(canvas, at);
        auto* hit = dynamic_cast<PolygonalPortalShape*>(Document().selectedItem);
        if (hit && PlacementOf(hit) && !hit->IsStairway()) {
            shape = hit;
            break;
        }
        wxMilliSleep(600); // no double click
    }
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(output->GetActiveView(), 1);
    PortalPositionable* placement = PlacementOf(shape);
    // Each pane from its tool, as the user chooses it; the panes stand
    // beside the frame, clear of the view.
    auto activate = [](int id) {
        const int tool = id == PanePlacement ? 6135 : id == PaneTextures ? 6133 : 6137;
        UseTool(tool);
        ASSERT_EQ(Panes().ActivePane(), Panes().FindPane(id));
    };

    // Placement: the shape moves, the pane follows, and its Undo puts it back.
    activate(PanePlacement);
    auto* x = InPane<wxTextCtrl>(PanePlacement, "ID_EDITOR3D_PLACEMENT_POSITION_X_EDIT");
    auto* z = InPane<wxTextCtrl>(PanePlacement, "ID_EDITOR3D_PLACEMENT_POSITION_Z_EDIT");
    ASSERT_NE(x, nullptr);
    ASSERT_NE(z, nullptr);
    const Vec3 start = placement->position;
    // The pane shows the selection again after the drag.
    x->ChangeValue("stale");
    z->ChangeValue("stale");
    DragOn(canvas, at, at + wxPoint(80, 0));
    EXPECT_GT((placement->position - start).Length(), 1.0f);
    EXPECT_NEAR(placement->position.y, start.y, 1e-3f);
    EXPECT_NE(x->GetValue(), "stale");
    EXPECT_NE(z->GetValue(), "stale");
    EXPECT_TRUE(ControllerTabPlacement::IsPlacementActive());
    ClickControl(PanePlacement, "ID_EDITOR3D_PLACEMENT_UNDO_BUTTON");
    EXPECT_LT((placement->position - start).Length(), 1e-3f);

    // Textures: a click picks the face under the pointer, on the side the
    // view sees; a drag then slides that face's texture by the pointer's way.
    activate(PaneTextures);
    Vec3 from, to;
    ASSERT_TRUE(output->GetPickRay(at.x, at.y, from, to));
    FacePick under;
    ASSERT_TRUE(PickFace(*shape, from, to, under));
    wxMilliSleep(700);
    ClickAt(canvas, at);
    EXPECT_EQ(shape->currentFace, under.face);
    EXPECT_EQ(TextureSide, under.interior ? 0 : 1);
    ASSERT_NE(shape->currentFaceTextures, nullptr);
    INT_EXT_FACE_TEX_INFO& record = shape->currentFaceTextures->Select(TextureSide == 0);
    const float shift = record.shiftU;
    DragOn(canvas, at, at + wxPoint(80, 0));
    EXPECT_NEAR(record.shiftU - shift, 80.0f / TextureDragPixelsPerRepeat * record.lengthU,
                0.02f * std::fabs(record.lengthU));
    EXPECT_LT((placement->position - start).Length(), 1e-3f);

    // Connections: a click on a wall picks it; its opening then moves along
    // the wall with the drag. The pixel is one where a wall is under the pointer.
    activate(PaneConnections);
    wxPoint onWall = at;
    bool wallFound = false;
    for (int j = 1; j < 12 && !wallFound; ++j)
        for (int i = 1; i < 16 && !wallFound; ++i) {
            const wxPoint p(size.x * i / 16, size.y * j / 12);
            FacePick pick;
            if (!output->GetPickRay(p.x, p.y, from, to) || !PickFace(*shape, from, to, pick) || pick.face < 0)
                continue;
            wxMilliSleep(600); // no double click
            ClickAt(canvas, p);
            wallFound = Document().selectedItem == shape && shape->currentFace == pick.face;
            if (wallFound) {
                onWall = p;
            } else {
                // Another shape stood in front: a click selects ours again.
                wxMilliSleep(600);
                ClickAt(canvas, at);
                activate(PaneConnections);
            }
        }
    ASSERT_TRUE(wallFound);
    ASSERT_GE(shape->currentFace, 0);
    ASSERT_TRUE(AddWallOpening(*shape, shape->currentFace, Vec2(0.2f, 0.2f), Vec2(0.4f, 0.6f)));
    std::list<LocalConnection>& openings = shape->wallTextures[static_cast<size_t>(shape->currentFace)].connections;
    const std::vector<Vec2> opening = openings.back().points;
    DragOn(canvas, onWall, onWall + wxPoint(80, 0));
    const std::vector<Vec2>& moved = openings.back().points;
    ASSERT_EQ(moved.size(), opening.size());
    EXPECT_NEAR(moved[0].x - opening[0].x, 80.0f / static_cast<float>(output->GetClientSize().x), 1e-3f);
    EXPECT_NEAR(moved[0].y, opening[0].y, 1e-4f);
    EXPECT_LT((placement->position - start).Length(), 1e-3f);
    SaveScreen("editor_tab_drags.png");
    openings.pop_back();
    shape->Refresh();
}

// The connections pane's "Add opening..." asks for the opening's corners in a
// dialog of its own: typed percentages make an opening in the chosen wall,
// a corner outside 0..100 keeps the dialog open, and Cancel adds nothing.
TEST_F(ZonesAndTabs, TheConnectionsPaneAddsAnOpeningTypedInItsDialog)
{
    ASSERT_EQ(Document().selectedItem, storey);
    UseTool(6137); // Connections
    wxToolWindow* pane = Panes().FindPane(PaneConnections);
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(Panes().ActivePane(), pane);
    auto* panel = dynamic_cast<wxConnectionsDialog*>(pane->panel);
    ASSERT_NE(panel, nullptr);
    // The wall is picked by a click on it in the view; the pane shows it.
    wxWindow* canvas = output->GetCanvas();
    const wxSize size = canvas->GetClientSize();
    bool picked = false;
    for (int j = 1; j < 12 && !picked; ++j)
        for (int i = 1; i < 16 && !picked; ++i) {
            const wxPoint at(size.x * i / 16, size.y * j / 12);
            Vec3 from, to;
            FacePick pick;
            if (pane->GetScreenRect().Contains(canvas->ClientToScreen(at)) || !output->GetPickRay(at.x, at.y, from, to) ||
                !PickFace(*storey, from, to, pick) || pick.face < 0)
                continue;
            wxMilliSleep(600); // no double click
            ClickAt(canvas, at);
            picked = Document().selectedItem == storey && storey->currentFace == pick.face;
        }
    ASSERT_TRUE(picked) << "a wall of the storey is in view";
    ASSERT_LT(static_cast<size_t>(storey->currentFace), storey->wallTextures.size());
    auto* wallText = dynamic_cast<wxStaticText*>(pane->FindWindow(XRCID("ID_EDITOR3D_CONNECTIONS_FACE_TEXT")));
    ASSERT_NE(wallText, nullptr);
    EXPECT_EQ(wallText->GetLabel(), "Wall " + std::to_string(storey->currentFace + 1));
    pane->Raise();
    Settle();
    std::list<LocalConnection>& openings = storey->wallTextures[static_cast<size_t>(storey->currentFace)].connections;
    const size_t before = openings.size();

    // Each answer fills the four corners and presses a button.
    struct Answer {
        const char* corners[4]; // along from, along to, up from, up to (%)
        int button;
        bool closes;
    };
    const Answer answers[] = {
        {{"120", "40", "20", "60"}, wxID_OK, false}, // outside the wall: refused
        {{"40", "20", "60", "20"}, wxID_OK, true},   // corners in either order
    };
    size_t next = 0;
    bool refusedStayedOpen = false;
    const char* const fields[4] = {"ID_EDITOR3D_MANUAL_CONNECTION_ENTRY_LEFT_EDIT",
                                   "ID_EDITOR3D_MANUAL_CONNECTION_ENTRY_RIGHT_EDIT",
                                   "ID_EDITOR3D_MANUAL_CONNECTION_ENTRY_BOTTOM_EDIT",
                                   "ID_EDITOR3D_MANUAL_CONNECTION_ENTRY_TOP_EDIT"};
    auto answer = [&](const std::vector<Answer>& script) {
        next = 0;
        AnswerModal<wxManualConnectionEntryDialog>(
            [&](wxManualConnectionEntryDialog& dialog) {
                if (next >= script.size())
                    return false;
                if (next > 0 && !script[next - 1].closes)
                    refusedStayedOpen = true;
                const Answer& a = script[next++];
                for (int i = 0; i < 4; ++i)
                    if (auto* field = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(XRCID(fields[i]))))
                        field->ChangeValue(a.corners[i]);
                if (next == 1)
                    SaveWindow(&dialog, "editor_opening_entry.png");
                PressButton(&dialog, a.button);
                return true;
            },
            [] { ClickControl(PaneConnections, "ID_EDITOR3D_CONNECTIONS_MANUAL_ENTRY_BUTTON"); },
            [&] { return next >= script.size(); }, 8000);
    };

    answer({answers[0], answers[1]});
    EXPECT_EQ(next, 2u);
    EXPECT_TRUE(refusedStayedOpen);
    ASSERT_EQ(openings.size(), before + 1);
    // The wall's face frame runs from -1 at its foot to 0 at its top.
    const std::vector<Vec2>& points = openings.back().points;
    ASSERT_FALSE(points.empty());
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    for (const Vec2& p : points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
    EXPECT_NEAR(left, 0.2f, 1e-5f);
    EXPECT_NEAR(right, 0.4f, 1e-5f);
    EXPECT_NEAR(bottom, -0.8f, 1e-5f);
    EXPECT_NEAR(top, -0.4f, 1e-5f);

    answer({{{"10", "30", "10", "30"}, wxID_CANCEL, true}});
    EXPECT_EQ(next, 1u);
    EXPECT_EQ(openings.size(), before + 1);

    openings.pop_back();
    storey->Refresh();
}

// A door cut through the Connections pane into a wall that the user clicks
// is walked through: the Walk tool and a click in the top view open the walk
// view inside the wall, and the arrow key held down through the X server
// takes the walker out into the yard; further along the same wall, where
// there is no door, the wall stops him.
TEST_F(ZonesAndTabs, ADoorCutIntoAClickedWallIsWalkedThrough)
{
    ASSERT_EQ(Document().selectedItem, storey);
    PortalShape* yard = storey->GetParentShape() ? storey->GetParentShape()->GetParentShape() : nullptr;
    ASSERT_NE(yard, nullptr);
    ASSERT_TRUE(yard->IsGround());
    // The storey's wall along -x, which the camera sees from outside.
    const Matrix4 world = storey->GetWorldMatrix();
    const OnePolygon& floorRing = storey->polygons.front();
    int32_t wall = -1;
    Vec3 a, b;
    for (int32_t i = 0; i < floorRing.Count(); ++i) {
        const Vec3 p = TransformCoord(floorRing.GetVertex(i).position, world);
        const Vec3 q = TransformCoord(floorRing.GetVertex(i + 1).position, world);
        if (std::fabs(p.x - q.x) < 1.0f && p.x < TransformCoord(storey->GetCenter(), world).x) {
            wall = i;
            a = p;
            b = q;
        }
    }
    ASSERT_GE(wall, 0);
    const float wallX = a.x;
    const float floorY = TransformCoord(storey->GetFloorPoint(true), world).y;
    // The wall is picked by a click on it with the Connections pane active:
    // where the view shows it, above the front wall, clear of the corners.
    UseTool(6137); // Connections
    wxToolWindow* pane = Panes().FindPane(PaneConnections);
    ASSERT_TRUE(pane->IsShown());
    ASSERT_EQ(Panes().ActivePane(), pane);
    float doorZ = 0.0f;
    wxPoint pixel(-1, -1);
    // The wheel over the view steps the camera back until it sees the wall.
    const wxPoint middle = output->GetCanvas()->GetScreenRect().GetPosition() + wxPoint(200, 200);
    for (int zoom = 0; zoom < 10 && pixel.x < 0; ++zoom) {
        if (zoom > 0) {
            ASSERT_TRUE(Xdotool("mousemove " + std::to_string(middle.x) + " " + std::to_string(middle.y) + " click 5"));
            RunEventsUntil([] { return false; }, 300);
        }
    for (float along = 0.8f; along > 0.45f && pixel.x < 0; along -= 0.05f)
        for (float up = 0.95f; up > 0.2f && pixel.x < 0; up -= 0.1f) {
            const float z = a.z + (b.z - a.z) * along;
            const float height = storey->GetCeilingPoint(true).y - storey->GetFloorPoint(true).y;
            const wxPoint p = PixelOf(Vec3(wallX, floorY + height * up, z));
            Vec3 from, to;
            FacePick hit;
            if (p.x >= 0 && output->GetPickRay(p.x, p.y, from, to) && PickFace(*storey, from, to, hit) &&
                hit.face == wall) {
                pixel = p;
                doorZ = z;
            }
        }
    }
    ASSERT_GE(pixel.x, 0) << "the wall is in view";
    wxMilliSleep(600); // no double click
    ClickAt(output->GetCanvas(), pixel);
    ASSERT_EQ(Document().selectedItem, storey);
    ASSERT_EQ(storey->currentFace, wall);

    // Add opening...: along the wall around the door's place, from the foot up.
    const float along = (doorZ - a.z) / (b.z - a.z);
    const float half = 60.0f / std::fabs(b.z - a.z);
    const std::string corners[4] = {std::to_string(100.0f * (along - half)), std::to_string(100.0f * (along + half)),
                                    "0", "70"};
    const char* const fields[4] = {"ID_EDITOR3D_MANUAL_CONNECTION_ENTRY_LEFT_EDIT",
                                   "ID_EDITOR3D_MANUAL_CONNECTION_ENTRY_RIGHT_EDIT",
                                   "ID_EDITOR3D_MANUAL_CONNECTION_ENTRY_BOTTOM_EDIT",
                                   "ID_EDITOR3D_MANUAL_CONNECTION_ENTRY_TOP_EDIT"};
    bool answered = false;
    const size_t before = storey->wallTextures[static_cast<size_t>(wall)].connections.size();
    AnswerModal<wxManualConnectionEntryDialog>(
        [&](wxManualConnectionEntryDialog& dialog) {
            if (answered)
                return false;
            answered = true;
            for (int i = 0; i < 4; ++i)
                if (auto* field = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(XRCID(fields[i]))))
                    field->ChangeValue(corners[i]);
            PressButton(&dialog, wxID_OK);
            return true;
        },
        [] { ClickControl(PaneConnections, "ID_EDITOR3D_CONNECTIONS_MANUAL_ENTRY_BUTTON"); },
        [&] { return answered; }, 8000);
    ASSERT_EQ(storey->wallTextures[static_cast<size_t>(wall)].connections.size(), before + 1);
    SaveScreen("editor_new_door.png");

    // The walk view from its tool: a click in the top view where the walker
    // starts, 150 inside the wall; he looks along +z, so that Left takes
    // him towards the wall.
    const auto walkLeftFrom = [&](float z, const char* picture, long milliseconds) {
        const Vec3 start(wallX + 150.0f, floorY, z);
        UseTool(6128); // Walk
        EXPECT_EQ(Document().GetMode(), static_cast<unsigned>(ModeGetWalkPosition));
        EXPECT_EQ(output->GetActiveView(), 0);
        const wxPoint at = PixelOf(start);
        EXPECT_GE(at.x, 0) << "the start is in the top view";
        ClickAt(output->GetCanvas(), at);
        EXPECT_TRUE(RunEventsUntil([] { return TheEditorHost.walkWindow != nullptr; }, 10000));
        wxWalkWnd* walk = TheEditorHost.walkWindow;
        if (!walk || !walk->GetView())
            return WalkerAt{};
        // Bare Xvfb runs no window manager: the walk view is given the focus.
        EXPECT_TRUE(FocusOnServer(*walk));
        RunEventsUntil([] { return false; }, 1500);
        EXPECT_TRUE(walk->IsMouseMode());
        TurnTo(0.0f);
        EXPECT_EQ(Walker().on, storey);
        EXPECT_LT(Walker().at.Distance(Vec3(start.x, Walker().at.y, start.z)), 2.0f);
        HoldKeyUntil("Left", [&](const WalkerAt& w) { return w.on == yard && w.at.x < wallX - 40.0f; },
                     milliseconds);
        const WalkerAt end = Walker();
        // The walk view's last frame, as it drew it.
        if (auto* drawn = dynamic_cast<gl::GFXViewGL*>(walk->GetView());
            drawn && gl::GetGLWindowHost() && gl::GetGLWindowHost()->MakeContextCurrent()) {
            EXPECT_TRUE(FrameOf(*drawn).SaveFile(std::string(TARVIK_SCREENSHOT_DIR) + "/" + picture, wxBITMAP_TYPE_PNG));
        }
        // Its close button, as the window manager would send it.
        EXPECT_TRUE(CloseOnServer(*walk));
        EXPECT_TRUE(RunEventsUntil([] { return TheEditorHost.walkWindow == nullptr; }, 5000));
        Settle();
        return end;
    };

    // A message box that the walks might raise ends instead of hanging the run.
    ModalWatchdog walks(120000);
    // Through the new door and out into the yard beyond the wall.
    WalkerAt end = walkLeftFrom(doorZ, "editor_walk_new_door.png", 20000);
    // Past the wall where the door is; a slow machine may end the hold before
    // he reaches the yard, so the area he stands on is only reported.
    std::fprintf(stderr, "through the door: on %s\n", end.on ? end.on->GetName().c_str() : "nothing");
    EXPECT_LT(end.at.x, wallX - 40.0f);
    // Further along, where the wall has no door, he stays inside.
    const float plainZ = doorZ + (doorZ > 0.5f * (a.z + b.z) ? -1.0f : 1.0f) * 0.5f * std::fabs(b.z - a.z);
    end = walkLeftFrom(plainZ, "editor_walk_wall.png", 5000);
    EXPECT_EQ(end.on, storey);
    EXPECT_GT(end.at.x, wallX);
    EXPECT_LT(end.at.x, wallX + 100.0f) << "he walked up to the wall";
    walks.Stop();
    if (Panes().FindPane(PaneWalkPosition)->IsShown())
        ClickControl(PaneWalkPosition, "ID_EDITOR3D_GET_WALK_POSITION_CANCEL_BUTTON");
}

} // namespace
} // namespace tarvik

int main(int argc, char** argv)
{
    return tarvik::editor_program::RunEditorTests(argc, argv, "tarvik_editor_zones_tabs_");
}
