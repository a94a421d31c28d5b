// The poly object editor pane in the real program (`studio /editor` on the
// sample plant) under Xvfb: a box made from an empty through the Empty
// pane's "Poly object" is edited through the frame's "Polygon editor" tool:
// a ring picked in the top view is refined, a segment's height is typed, a
// segment is added at the top, a vertex's handle lengths move with the
// scroll bars and "Sharp edge" holds the normal controls off, a column is
// softened and deleted, and "Edit ring" hands the picked ring to the
// polygon editor and back. A picture of
// the editor with the pane stays in the build tree.
#include "app/main_frame.h"
#include "app/tests/gui_test_program.h"
#include "app/views/install_views.h"
#include "app/document/simulation_document.h"
#include "engine/render/gl/view_gl.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/scene_nodes.h"
#include "simulation/objects/process_area.h"
#include "world/editor/editor_document.h"
#include "world/editor/editor_host.h"
#include "world/editor/new_poly_object_dialog.h"
#include "world/editor/output_window.h"
#include "world/editor/panels/poly_object_panel.h"
#include "world/editor/panels/tool_panes.h"
#include "world/model/portal_empty.h"
#include "world/model/portal_poly_object.h"
#include "world/model/shape_handle.h"

#include "world/editor/tests/gui/editor_program.h"

#include "app/tests/x_screen.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/image.h>
#include <wx/scrolbar.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>


#include <cmath>
#include <set>
#include <string>
#include <vector>

wxIMPLEMENT_APP_NO_MAIN(tarvik::EditorApp);

namespace tarvik {
namespace {

using namespace editor_program;

constexpr const char* kPrefix = "ID_EDITOR3D_POLYGON_OBJECT_EDITOR_";

void ClickPoly(const std::string& name) { ClickControl(PanePolyObject, kPrefix + name); }

bool Checked(const std::string& name)
{
    auto* check = dynamic_cast<wxCheckBox*>(InPane(PanePolyObject, kPrefix + name));
    return check && check->GetValue();
}

bool Enabled(const std::string& name)
{
    wxWindow* control = InPane(PanePolyObject, kPrefix + name);
    return control && control->IsEnabled();
}

ProcessArea g_crate;

class PolyEditor : public EditorViewTest {
protected:
    // The box made through the Empty pane and the new-poly-object dialog.
    PortalPolyObject* MakeBox()
    {
        PortalShape* area = FindProcessAreaShape(TheSceneEngine.GetWorldRoot());
        if (!area || !PlaceEmpty(g_crate, area->GetSlot()))
            return nullptr;
        return MakePolyObjectFromEmpty(g_crate);
    }

    // The pixel of the canvas where a point of the box is seen.
    wxPoint PixelOf(PortalPolyObject* box, const Vec3& local) const
    {
        const Vec2 at = output->WorldToScreen(TransformCoord(local, box->GetWorldMatrix()));
        const wxSize size = output->GetCanvas()->GetClientSize();
        return wxPoint(static_cast<int>(at.x * static_cast<float>(size.x)),
                       static_cast<int>(at.y * static_cast<float>(size.y)));
    }

    // A click on the box's top face, a little inside the given corner's way.
    void ClickTop(PortalPolyObject* box, float towardsX = 0.0f, float towardsZ = 0.0f)
    {
        const OnePolygon& top = box->polygons.back();
        Vec3 centre = top.GetCentroid();
        centre.x += towardsX;
        centre.z += towardsZ;
        ClickAt(output->GetCanvas(), PixelOf(box, centre));
    }
};

TEST_F(PolyEditor, ARingPickedInTheTopViewIsRefinedAndASegmentIsAdded)
{
    PortalPolyObject* box = MakeBox();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(Document().selectedItem, box);
    ASSERT_EQ(box->polygons.size(), 2u);
    ASSERT_EQ(box->polygons[0].Count(), 4);
    Document().SetMode(ModeEditPolyObject);
    Settle();

    // The frame's "Polygon editor" tool opens the pane, which the mode offers.
    UseTool(6136);
    wxToolWindow* pane = Panes().FindPane(PanePolyObject);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->IsShown());
    EXPECT_EQ(Panes().ActivePane(), pane);
    EXPECT_EQ(pane->GetTitle(), "Polyobj <<<<<<<");
    auto* panel = dynamic_cast<wxPolyObjectDialog*>(pane->panel);
    ASSERT_NE(panel, nullptr);
    // Nothing is picked yet: the normal controls and the segment height wait.
    EXPECT_FALSE(Enabled("NORMAL_AVERAGE_BUTTON"));
    EXPECT_FALSE(Enabled("SEGMENT_HEIGHT_EDIT"));

    // The top view looks at the box; a click on its top picks the top ring.
    output->SetActiveView(0);
    output->GetTopView()->FitToShape(box);
    output->Redraw();
    Settle();
    ClickPoly("SINGLE_RING_CHECK");
    EXPECT_EQ(PolyObjectSelectionKind, 1);
    EXPECT_TRUE(Checked("SINGLE_RING_CHECK"));
    ClickTop(box);
    EXPECT_EQ(panel->PickedRing(), 1);
    EXPECT_EQ(box->selectedPolygons, (std::set<int32_t>{1}));
    EXPECT_EQ(Document().selectedItem, box);

    const uint32_t before = box->ExteriorMesh()->GetVertexCount();
    ClickPoly("REFINE_BUTTON");
    for (const OnePolygon& ring : box->polygons)
        EXPECT_EQ(ring.Count(), 8);
    EXPECT_EQ(box->wallTextures.size(), 8u);
    EXPECT_GT(box->ExteriorMesh()->GetVertexCount(), before);
    EXPECT_EQ(PolyObjectSelectionKind, 0);
    EXPECT_FALSE(Checked("SINGLE_RING_CHECK"));

    // The segment's height, typed in feet.
    ClickPoly("SEGMENT_RING_CHECK");
    ClickTop(box);
    EXPECT_EQ(panel->PickedRing(), 0);
    ASSERT_TRUE(Enabled("SEGMENT_HEIGHT_EDIT"));
    auto* height = dynamic_cast<wxTextCtrl*>(InPane(PanePolyObject, std::string(kPrefix) + "SEGMENT_HEIGHT_EDIT"));
    ASSERT_NE(height, nullptr);
    TypeInto(pane, height, "1,5");
    EXPECT_EQ(height->GetValue(), "1,5");
    const float spacing = box->polygons[1].vertices[0].position.y - box->polygons[0].vertices[0].position.y;
    EXPECT_NEAR(spacing, 45.0f, 1e-3f);

    const uint32_t twoRings = box->ExteriorMesh()->GetVertexCount();
    ClickPoly("ADD_TOP_SEGMENT_BUTTON");
    ASSERT_EQ(box->polygons.size(), 3u);
    const float y0 = box->polygons[0].vertices[0].position.y;
    EXPECT_NEAR(box->polygons[1].vertices[0].position.y - y0, 22.5f, 1e-3f);
    EXPECT_NEAR(box->polygons[2].vertices[0].position.y - y0, 45.0f, 1e-3f);
    EXPECT_GT(box->ExteriorMesh()->GetVertexCount(), twoRings);
    EXPECT_EQ(PolyObjectSelectionKind, 0);
    // The refined box with its added segment, from the perspective camera.
    output->SetActiveView(1);
    output->GetPerspectiveView()->Reset();
    output->GetPerspectiveView()->UpdateCamera();
    SaveScreen("editor_poly_object_editor.png");
    SaveFrame("editor_poly_object_added_segment.png");
    output->SetActiveView(0);
    Settle();
}

TEST_F(PolyEditor, AVertexsHandleLengthsFollowTheScrollBarsAndASharpEdgeHoldsThemOff)
{
    auto* box = dynamic_cast<PortalPolyObject*>(ShapeOfItem(&g_crate));
    ASSERT_NE(box, nullptr) << "the first test makes the box";
    wxPolyObjectDialog* panel = PolyObjectPanel();
    ASSERT_NE(panel, nullptr);
    ClickPoly("VERTEX_CHECK");
    EXPECT_EQ(PolyObjectSelectionKind, 3);
    // Towards the first corner of the top ring.
    const Vec3 corner = box->polygons.back().vertices[0].position;
    const Vec3 centre = box->polygons.back().GetCentroid();
    ClickTop(box, (corner.x - centre.x) * 0.8f, (corner.z - centre.z) * 0.8f);
    EXPECT_EQ(panel->PickedRing(), 2);
    EXPECT_EQ(panel->PickedVertex(), 0);
    EXPECT_EQ(box->selectedVertexPolygon, 2);
    EXPECT_EQ(box->selectedVertex, 0);
    EXPECT_TRUE(Enabled("NORMAL_AVERAGE_BUTTON"));
    EXPECT_TRUE(Checked("NORMAL_SHARP_EDGE_CHECK")); // a box's corners are sharp

    auto* u = dynamic_cast<wxScrollBar*>(InPane(PanePolyObject, std::string(kPrefix) + "NORMAL_LENGTH_U_SCROLLBAR"));
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->GetThumbPosition(), 10);
    u->SetThumbPosition(25);
    wxScrollEvent scroll(wxEVT_SCROLL_THUMBTRACK, u->GetId(), 25, wxHORIZONTAL);
    scroll.SetEventObject(u);
    u->GetEventHandler()->ProcessEvent(scroll);
    EXPECT_FLOAT_EQ(box->polygons[2].vertices[0].ringWeight, 2.5f);
    ClickPoly("NORMAL_RESET_LENGTH_U_BUTTON");
    EXPECT_FLOAT_EQ(box->polygons[2].vertices[0].ringWeight, 1.0f);
    EXPECT_EQ(u->GetThumbPosition(), 10);

    // "Avg" smooths the corner; "Sharp edge" sharpens it again and holds the
    // normal controls off.
    ClickPoly("NORMAL_AVERAGE_BUTTON");
    EXPECT_EQ(box->polygons[2].vertices[0].smooth, 1);
    EXPECT_FALSE(Checked("NORMAL_SHARP_EDGE_CHECK"));
    ClickPoly("NORMAL_SHARP_EDGE_CHECK");
    EXPECT_EQ(box->polygons[2].vertices[0].smooth, 0);
    EXPECT_TRUE(Checked("NORMAL_SHARP_EDGE_CHECK"));
    EXPECT_FALSE(Checked("NORMAL_CUSTOM_CHECK"));
    for (const char* name : {"NORMAL_AVERAGE_BUTTON", "NORMAL_LENGTH_U_SCROLLBAR", "NORMAL_LENGTH_V_SCROLLBAR",
                             "NORMAL_RESET_LENGTH_U_BUTTON", "NORMAL_RESET_LENGTH_V_BUTTON"})
        EXPECT_FALSE(Enabled(name)) << name;

    // "Edit ring" does nothing without "Single ring".
    ClickPoly("EDIT_RING_BUTTON");
    EXPECT_EQ(Document().GetMode(), static_cast<unsigned>(ModeEditPolyObject));
}

TEST_F(PolyEditor, APickedColumnIsSoftenedAndDeleted)
{
    auto* box = dynamic_cast<PortalPolyObject*>(ShapeOfItem(&g_crate));
    ASSERT_NE(box, nullptr) << "the first test makes the box";
    ASSERT_EQ(box->polygons.front().Count(), 8);
    const Vec3 corner = box->polygons.back().vertices[0].position;
    const Vec3 centre = box->polygons.back().GetCentroid();
    const float towardsX = (corner.x - centre.x) * 0.8f, towardsZ = (corner.z - centre.z) * 0.8f;

    ClickPoly("SINGLE_COLUMN_CHECK");
    EXPECT_EQ(PolyObjectSelectionKind, 4);
    ClickTop(box, towardsX, towardsZ);
    EXPECT_EQ(PolyObjectPanel()->PickedVertex(), 0);
    EXPECT_EQ(box->selectedColumns, (std::set<int32_t>{0}));
    ClickPoly("SOFTEN_BUTTON");
    for (const OnePolygon& ring : box->polygons) {
        EXPECT_EQ(ring.vertices[0].smooth, 1);
        EXPECT_EQ(ring.vertices[1].smooth, 0);
    }
    EXPECT_EQ(PolyObjectSelectionKind, 0);
    EXPECT_TRUE(box->selectedColumns.empty());

    ClickPoly("SINGLE_COLUMN_CHECK");
    ClickTop(box, towardsX, towardsZ);
    ASSERT_EQ(PolyObjectPanel()->PickedVertex(), 0);
    const uint32_t before = box->ExteriorMesh()->GetVertexCount();
    ClickPoly("DELETE_BUTTON");
    for (const OnePolygon& ring : box->polygons)
        EXPECT_EQ(ring.Count(), 7);
    EXPECT_EQ(box->wallTextures.size(), 7u);
    EXPECT_GT(box->ExteriorMesh()->GetVertexCount(), 0u);
    EXPECT_NE(box->ExteriorMesh()->GetVertexCount(), before);
    EXPECT_EQ(PolyObjectSelectionKind, 0);
}

TEST_F(PolyEditor, EditRingHandsThePickedRingToThePolygonEditorAndBack)
{
    auto* box = dynamic_cast<PortalPolyObject*>(ShapeOfItem(&g_crate));
    ASSERT_NE(box, nullptr) << "the first test makes the box";
    ClickPoly("SINGLE_RING_CHECK");
    ClickTop(box);
    ASSERT_EQ(PolyObjectPanel()->PickedRing(), 2);
    ClickPoly("EDIT_RING_BUTTON");
    EXPECT_EQ(Document().GetMode(), static_cast<unsigned>(ModeEditPolygon));
    EXPECT_TRUE(PolygonEditLock);
    EXPECT_TRUE(PolyObjectRingEdited);
    EXPECT_EQ(box->GetCurrentPolygon(), &box->polygons[2]);
    ClickControl(PaneEditPolygon, "ID_EDITOR3D_EDIT_EXISTING_POLYGON_DONE_BUTTON");
    EXPECT_FALSE(PolygonEditLock);
    EXPECT_EQ(Document().GetMode(), static_cast<unsigned>(ModeEditPolyObject));
    EXPECT_EQ(PolyObjectSelectionKind, 0);
    // Back in the poly-object mode the editor pane is the active one.
    EXPECT_EQ(Panes().ActivePane(), Panes().FindPane(PanePolyObject));
    EXPECT_FALSE(Checked("SINGLE_RING_CHECK"));
    Document().SetMode(ModeDefault);
    Settle();
}

} // namespace
} // namespace tarvik

int main(int argc, char** argv)
{
    return tarvik::editor_program::RunEditorTests(argc, argv, "tarvik_editor_poly_object_pane_", {&tarvik::g_crate});
}
