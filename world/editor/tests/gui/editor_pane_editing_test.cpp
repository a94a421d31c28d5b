// The 3D editor's panes in the real program (`studio /editor` on the sample
// plant) under Xvfb: an area's empty anchor is selected, the Empty pane's
// button starts a process area, four clicks in the top view and Finish draw
// its outline; a second outline is cancelled; a height typed in the
// placement pane raises the walls; the Empty pane's "Poly object" opens the
// new-poly-object dialog, whose Ok makes a box in the area, and a width typed
// in the placement pane reshapes the box. Pictures of the editor with its
// panes and of the dialog stay in the build tree.
#include "app/central_command.h"
#include "app/main_frame.h"
#include "app/tests/gui_test_program.h"
#include "app/views/install_views.h"
#include "app/document/simulation_document.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/scene_nodes.h"
#include "simulation/objects/process_area.h"
#include "world/editor/controllers_tabs.h"
#include "world/editor/editor_controller.h"
#include "world/editor/editor_marker_nodes.h"
#include "world/editor/editor_document.h"
#include "world/editor/editor_host.h"
#include "world/editor/new_poly_object_dialog.h"
#include "world/editor/output_window.h"
#include "world/editor/panels/material_dialog.h"
#include "world/editor/panels/polygon_panels.h"
#include "world/editor/panels/tool_panes.h"
#include "engine/scene/material_library.h"
#include "world/model/face_textures.h"
#include "world/model/portal_empty.h"
#include "world/model/portal_poly_object.h"
#include "world/model/portal_process_area.h"
#include "world/model/shape_handle.h"

#include "world/editor/tests/gui/editor_program.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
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

bool ToolEnabled(int id)
{
    wxToolBar* toolbar = GetMainFrameOrNull()->GetToolBar();
    return toolbar && toolbar->GetToolEnabled(id);
}

void SelectInModeZero(PortalShape* shape)
{
    SelectIn3D(shape);
}

class PaneEditing : public EditorViewTest {
protected:
    void SetUp() override
    {
        EditorViewTest::SetUp();
        Settle();
    }

    // The clicked pixels' points in the top view's ground plane.
    Vec3 WorldAt(const wxPoint& pixel) const
    {
        Vec3 world;
        output->ScreenToWorld(pixel.x, pixel.y, world);
        return world;
    }
};

ProcessArea g_room;
ProcessArea g_store;
ProcessArea g_crate;

TEST_F(PaneEditing, AProcessAreaIsDrawnFromTheEmptyPaneInTheTopView)
{
    PortalEmpty* empty = AnchorOf(g_room);
    ASSERT_NE(empty, nullptr);
    SelectInModeZero(empty);
    EXPECT_EQ(Panes().CurrentSet(), (std::vector<int>{0, 4, 8, 15, 10}));
    EXPECT_TRUE(ToolEnabled(6141));  // Empty
    EXPECT_FALSE(ToolEnabled(6140)); // Stairway

    UseTool(6141);
    wxToolWindow* emptyPane = Panes().FindPane(PaneEmpty);
    ASSERT_TRUE(emptyPane->IsShown());
    EXPECT_EQ(Panes().ActivePane(), emptyPane);
    EXPECT_EQ(emptyPane->GetTitle(), "Empty <<<<<<<");

    ClickControl(PaneEmpty, "ID_EDITOR3D_EMPTY_PROCESS_AREA_BUTTON");
    auto* area = dynamic_cast<PortalProcessArea*>(ShapeOfItem(&g_room));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(Document().GetMode(), static_cast<unsigned>(ModeNewPolygon));
    EXPECT_TRUE(PolygonEditLock);
    EXPECT_EQ(output->GetActiveView(), 0);
    wxToolWindow* newPolygon = Panes().FindPane(PaneNewPolygon);
    EXPECT_TRUE(newPolygon->IsShown());
    EXPECT_EQ(Panes().ActivePane(), newPolygon);
    EXPECT_EQ(newPolygon->GetTitle(), "New polygon <<<<<<<");
    EXPECT_FALSE(GetMainFrameOrNull()->GetToolBar()->IsEnabled());

    wxWindow* canvas = output->GetCanvas();
    const wxSize size = canvas->GetClientSize();
    const wxPoint centre(size.x / 2, size.y / 2);
    const std::vector<wxPoint> corners = {centre + wxPoint(-120, -80), centre + wxPoint(120, -80),
                                          centre + wxPoint(120, 80), centre + wxPoint(-120, 80)};
    // The clicked pixels' points, while the top view still shows them.
    std::vector<Vec3> expectedCorners;
    for (const wxPoint& corner : corners) {
        ClickAt(canvas, corner);
        expectedCorners.push_back(WorldAt(corner));
    }
    SaveScreen("editor_drawing.png");
    ClickControl(PaneNewPolygon, "ID_EDITOR3D_CREATE_NEW_POLYGON_FINISH_BUTTON");

    ASSERT_EQ(ShapeOfItem(&g_room), area);
    ASSERT_FALSE(area->polygons.empty());
    const OnePolygon& outline = area->polygons.front();
    EXPECT_TRUE(outline.closed);
    ASSERT_EQ(outline.Count(), 4);
    // The outline runs through the clicked points (order kept or reversed).
    for (const Vec3& expected : expectedCorners) {
        bool found = false;
        for (const PolygonVertex& v : outline.vertices)
            found = found || (std::fabs(v.position.x - expected.x) < 1.0f && std::fabs(v.position.z - expected.z) < 1.0f);
        EXPECT_TRUE(found) << expected.x << ", " << expected.z;
    }
    EXPECT_FALSE(outline.IsReversed());
    ASSERT_NE(area->ExteriorMesh(), nullptr);
    EXPECT_GT(area->ExteriorMesh()->GetVertexCount(), 0u);
    ASSERT_NE(area->InteriorMesh(), nullptr);
    EXPECT_GT(area->InteriorMesh()->GetVertexCount(), 0u);
    EXPECT_FALSE(PolygonEditLock);
    EXPECT_EQ(Document().GetMode(), static_cast<unsigned>(ModeProcessArea));
    EXPECT_TRUE(GetMainFrameOrNull()->GetToolBar()->IsEnabled());
    EXPECT_FALSE(Panes().FindPane(PaneNewPolygon)->IsShown());
}

TEST_F(PaneEditing, CancelAbandonsASecondOutline)
{
    PortalEmpty* empty = AnchorOf(g_store);
    ASSERT_NE(empty, nullptr);
    SelectInModeZero(empty);
    UseTool(6141);
    ClickControl(PaneEmpty, "ID_EDITOR3D_EMPTY_PROCESS_AREA_BUTTON");
    ASSERT_EQ(Document().GetMode(), static_cast<unsigned>(ModeNewPolygon));
    wxWindow* canvas = output->GetCanvas();
    ClickAt(canvas, wxPoint(40, 40));
    ClickAt(canvas, wxPoint(90, 40));
    ClickControl(PaneNewPolygon, "ID_EDITOR3D_CREATE_NEW_POLYGON_CANCEL_BUTTON");

    EXPECT_EQ(ShapeOfItem(&g_store), empty);
    EXPECT_EQ(Document().selectedItem, empty);
    EXPECT_FALSE(PolygonEditLock);
    EXPECT_EQ(Document().GetMode(), static_cast<unsigned>(ModeDefault));
    EXPECT_TRUE(GetMainFrameOrNull()->GetToolBar()->IsEnabled());
    EXPECT_FALSE(TheEditorHost.HasNewShape());
}

TEST_F(PaneEditing, AHeightTypedInThePlacementPaneRaisesTheWalls)
{
    auto* area = dynamic_cast<PortalProcessArea*>(ShapeOfItem(&g_room));
    ASSERT_NE(area, nullptr) << "the first test draws the area";
    SelectIn3D(area);
    UseTool(6135); // Placement
    wxToolWindow* pane = Panes().FindPane(PanePlacement);
    ASSERT_TRUE(pane->IsShown());
    EXPECT_EQ(Panes().ActivePane(), pane);
    auto* height = dynamic_cast<wxTextCtrl*>(pane->FindWindow(XRCID("ID_EDITOR3D_PLACEMENT_DIM3_EDIT")));
    auto* width = dynamic_cast<wxTextCtrl*>(pane->FindWindow(XRCID("ID_EDITOR3D_PLACEMENT_DIM1_EDIT")));
    ASSERT_NE(height, nullptr);
    ASSERT_NE(width, nullptr);
    // A process area shows only its height.
    EXPECT_TRUE(height->IsShownOnScreen());
    EXPECT_FALSE(width->IsShown());
    const float before = area->GetCeilingPoint(true).y - area->GetFloorPoint(true).y;
    // The anchor hangs at the top of the scene: the area stands from 0 to 900.
    EXPECT_NEAR(before, area->upperLevel - area->lowerLevel, 1.0f);

    TypeInto(pane, height, "abc");
    EXPECT_EQ(height->GetValue(), "abc");
    // Text that is no number leaves the shape as it was.
    EXPECT_NEAR(area->GetCeilingPoint(true).y - area->GetFloorPoint(true).y, before, 1e-3f);
    height->SelectAll();
    wxUIActionSimulator keys;
    keys.Text("20,5");
    Settle();
    EXPECT_EQ(height->GetValue(), "20,5");
    const float after = area->GetCeilingPoint(true).y - area->GetFloorPoint(true).y;
    EXPECT_NEAR(after, 20.5f * 30.0f, 1e-2f); // feet, the default unit
    ASSERT_NE(area->ExteriorMesh(), nullptr);
    EXPECT_GT(area->ExteriorMesh()->GetVertexCount(), 0u);
    SaveScreen("editor_editor_panes.png");
}

TEST_F(PaneEditing, EditPolygonPaneMovesAPickedVertexAndDoneEndsTheLock)
{
    auto* area = dynamic_cast<PortalProcessArea*>(ShapeOfItem(&g_room));
    ASSERT_NE(area, nullptr) << "the first test draws the area";
    Document().selectedItem = area;
    Document().SetMode(ModeEditPolygon);
    Settle();
    ASSERT_TRUE(PolygonEditLock);
    wxToolWindow* pane = Panes().FindPane(PaneEditPolygon);
    ASSERT_TRUE(pane->IsShown());
    EXPECT_EQ(pane->GetTitle(), "Edit polygon <<<<<<<");

    // Manual positions: the picked vertex follows the typed x.
    ClickControl(PaneEditPolygon, "ID_EDITOR3D_EDIT_EXISTING_POLYGON_OP_MANUAL_POS_EDITING_CHECK");
    auto* panel = dynamic_cast<wxEditPolygonDialog*>(pane->panel);
    ASSERT_NE(panel, nullptr);
    OnePolygon& outline = area->polygons.front();
    panel->currentVertexPosition = &outline.vertices[1].position;
    panel->UpdateControls();
    auto* x = dynamic_cast<wxTextCtrl*>(pane->FindWindow(XRCID("ID_EDITOR3D_EDIT_EXISTING_POLYGON_WORLD_POSITION_X_EDIT")));
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(x->IsEnabled());
    x->SetValue("3");
    Settle();
    EXPECT_FLOAT_EQ(outline.vertices[1].position.x, 90.0f); // 3 ft
    // Any other operation forgets the vertex and locks the inputs.
    ClickControl(PaneEditPolygon, "ID_EDITOR3D_EDIT_EXISTING_POLYGON_OP_MOVE_SINGLE_VERTEX_CHECK");
    EXPECT_EQ(panel->currentVertexPosition, nullptr);
    EXPECT_FALSE(x->IsEnabled());

    ClickControl(PaneEditPolygon, "ID_EDITOR3D_EDIT_EXISTING_POLYGON_DONE_BUTTON");
    EXPECT_FALSE(PolygonEditLock);
    EXPECT_EQ(Document().GetMode(), static_cast<unsigned>(ModeProcessArea));
    EXPECT_TRUE(GetMainFrameOrNull()->GetToolBar()->IsEnabled());
}

TEST_F(PaneEditing, AMaterialPickedInTheTexturesPaneGoesToTheFace)
{
    auto* area = dynamic_cast<PortalProcessArea*>(ShapeOfItem(&g_room));
    ASSERT_NE(area, nullptr) << "the first test draws the area";
    const MaterialId brick = TheMaterialContainer.GetByName("Test brick", true);
    ASSERT_NE(TheMaterialContainer.Find(brick), nullptr);
    Document().selectedItem = area;
    Document().SetMode(ModeProcessArea);
    UseTool(6133); // Textures
    wxToolWindow* pane = Panes().FindPane(PaneTextures);
    ASSERT_TRUE(pane->IsShown());
    ASSERT_EQ(output->GetActiveView(), 1);
    // The face is picked by a click on it in the perspective view: the first
    // pixel of a grid over the view under which the area has a face (clear
    // of the pane) is clicked.
    wxWindow* canvas = output->GetCanvas();
    const wxSize size = canvas->GetClientSize();
    FacePick under;
    bool found = false;
    for (int j = 1; j < 12 && !found; ++j)
        for (int i = 1; i < 16 && !found; ++i) {
            const wxPoint at(size.x * i / 16, size.y * j / 12);
            Vec3 from, to;
            if (pane->GetScreenRect().Contains(canvas->ClientToScreen(at)) || !output->GetPickRay(at.x, at.y, from, to) ||
                !PickFace(*area, from, to, under) || under.face < -2)
                continue;
            wxMilliSleep(600); // no double click
            ClickAt(canvas, at);
            found = Document().selectedItem == area && area->currentFace == under.face;
            if (!found) {
                Document().selectedItem = area;
                Document().SetMode(ModeProcessArea);
                UseTool(6133);
            }
        }
    ASSERT_TRUE(found) << "a face of the area is in view";
    ASSERT_NE(area->currentFaceTextures, nullptr);
    EXPECT_FALSE(FaceHighlightNode->hidden) << "the picked face is highlighted";

    // The library dialog is modal: a timer picks the material and presses OK.
    bool picked = false;
    AnswerModal<wxMaterialContainerDialog>(
        [&](wxMaterialContainerDialog& dialog) {
            wxListBox* list = dialog.GetList();
            const int row = list->FindString("Test brick");
            if (row == wxNOT_FOUND) {
                dialog.EndModal(wxID_CANCEL);
                return true;
            }
            list->SetSelection(row);
            PressButton(&dialog, wxID_OK);
            picked = true;
            return true;
        },
        [] { ClickControl(PaneTextures, "ID_EDITOR3D_TEXTURES_MATERIAL_BUTTON"); }, [&] { return picked; });
    EXPECT_TRUE(picked);
    ASSERT_NE(area->currentFaceTextures, nullptr);
    EXPECT_EQ(area->currentFaceTextures->Select(under.interior).material.GetId(), brick.GetId());
    SaveScreen("editor_face_texture.png");
}

TEST_F(PaneEditing, SingleToolWindowModeAndClosingTheActivePane)
{
    auto* area = dynamic_cast<PortalProcessArea*>(ShapeOfItem(&g_room));
    ASSERT_NE(area, nullptr) << "the first test draws the area";
    SelectIn3D(area);
    PaneManager& panes = Panes();
    wxToolWindow* main = panes.FindPane(PaneMain);
    wxToolWindow* lights = panes.FindPane(PaneLights);
    wxToolWindow* pick = panes.FindPane(PanePick);
    panes.TogglePane(PaneMain);
    panes.TogglePane(PaneLights);
    panes.TogglePane(PanePick);
    Settle();
    EXPECT_EQ(panes.ActivePane(), pick);
    EXPECT_EQ(pick->GetTitle(), "Pick an item <<<<<<<");
    EXPECT_EQ(lights->GetTitle(), "Lights");

    // Closing the active pane makes the first shown pane of the set active.
    pick->Close();
    Settle();
    EXPECT_FALSE(pick->IsShown());
    EXPECT_EQ(panes.ActivePane(), main);

    // A pane outside the set is only raised.
    panes.TogglePane(PanePipes);
    EXPECT_EQ(panes.ActivePane(), main);
    EXPECT_TRUE(panes.FindPane(PanePipes)->IsShown());

    SingleToolWindowMode = true;
    panes.TogglePane(PaneLights);
    Settle();
    EXPECT_EQ(panes.ActivePane(), lights);
    EXPECT_FALSE(main->IsShown());
    panes.HideInactivePanes();
    Settle();
    for (int id = 0; id < PaneCount; ++id)
        EXPECT_EQ(panes.FindPane(id)->IsShown(), id == PaneLights) << id;
    SingleToolWindowMode = false;
    // A mode pane refuses the user's close.
    Document().SetMode(ModeEditPolygon);
    Settle();
    wxToolWindow* edit = panes.FindPane(PaneEditPolygon);
    ASSERT_TRUE(edit->IsShown());
    edit->Close();
    Settle();
    EXPECT_TRUE(edit->IsShown());
    PolygonEditLock = false;
    Document().SetMode(ModeProcessArea);
    Settle();
}

TEST_F(PaneEditing, ThePolyObjectButtonMakesABoxWhoseWidthIsTypedInThePlacementPane)
{
    auto* area = dynamic_cast<PortalProcessArea*>(ShapeOfItem(&g_room));
    ASSERT_NE(area, nullptr) << "the first test draws the area";
    // An object's empty anchor inside the area, made a box through the
    // modal dialog, whose offer and picture are taken before its Ok.
    ASSERT_NE(PlaceEmpty(g_crate, area->GetSlot()), nullptr);
    bool boxOffered = false;
    auto* box = MakePolyObjectFromEmpty(g_crate, [&](wxNewPolyObjectDialog& dialog) {
        boxOffered = dialog.GetSelectedKind() == KindBox && dialog.OkButton()->IsEnabled();
        dialog.Update();
        SaveWindow(&dialog, "editor_new_poly_object.png");
    });
    EXPECT_TRUE(boxOffered);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetParentItem(), area);
    EXPECT_EQ(Document().selectedItem, box);
    ASSERT_EQ(box->polygons.size(), 2u);
    for (const OnePolygon& ring : box->polygons) {
        EXPECT_TRUE(ring.closed);
        EXPECT_EQ(ring.Count(), 4);
    }
    ASSERT_NE(box->ExteriorMesh(), nullptr);
    EXPECT_GT(box->ExteriorMesh()->GetVertexCount(), 0u);
    const float length = box->GetMaxWidth();
    EXPECT_GT(length, 0.0f);
    EXPECT_NEAR(box->GetMaxDepth(), length, 1e-3f); // a square box

    // The box is edited in the poly-object mode, where the placement pane
    // offers its three dimensions.
    Document().SetMode(ModeEditPolyObject);
    Settle();
    UseTool(6135); // Placement
    wxToolWindow* pane = Panes().FindPane(PanePlacement);
    ASSERT_TRUE(pane->IsShown());
    auto* lengthEdit = dynamic_cast<wxTextCtrl*>(pane->FindWindow(XRCID("ID_EDITOR3D_PLACEMENT_DIM1_EDIT")));
    auto* widthEdit = dynamic_cast<wxTextCtrl*>(pane->FindWindow(XRCID("ID_EDITOR3D_PLACEMENT_DIM2_EDIT")));
    ASSERT_NE(lengthEdit, nullptr);
    ASSERT_NE(widthEdit, nullptr);
    EXPECT_TRUE(lengthEdit->IsShownOnScreen());
    ASSERT_TRUE(widthEdit->IsShownOnScreen());

    TypeInto(pane, widthEdit, "7,5");
    EXPECT_EQ(widthEdit->GetValue(), "7,5");
    // The outline is 7.5 feet deep now; its length stays.
    EXPECT_NEAR(box->GetMaxDepth(), 7.5f * 30.0f, 1e-2f);
    EXPECT_NEAR(box->GetMaxWidth(), length, 1e-2f);
    for (const OnePolygon& ring : box->polygons) {
        float minZ = 1e30f, maxZ = -1e30f;
        for (const PolygonVertex& v : ring.vertices) {
            minZ = std::min(minZ, v.position.z);
            maxZ = std::max(maxZ, v.position.z);
        }
        EXPECT_NEAR(maxZ - minZ, 225.0f, 1e-2f);
    }
    EXPECT_GT(box->ExteriorMesh()->GetVertexCount(), 0u);
    SaveScreen("editor_box_poly_object.png");
    Document().SetMode(ModeDefault);
    Settle();
}

// The dialog alone, with the defaults of a missing parent.
TEST(NewPolyObjectDialog, OpensWithABoxAndOnlyOkEndsIt)
{
    ASSERT_NE(EditorDocumentPointer, nullptr);
    auto* dialog = new wxNewPolyObjectDialog(EditorDocumentPointer, nullptr);
    ASSERT_NE(dialog->KindCheck(KindBox), nullptr);
    EXPECT_TRUE(dialog->KindCheck(KindBox)->GetValue());
    EXPECT_EQ(dialog->GetSelectedKind(), KindBox);
    EXPECT_EQ(dialog->WidthSegments()->GetValue(), "5");
    EXPECT_EQ(dialog->HeightSegments()->GetValue(), "1");
    EXPECT_EQ(dialog->EndingHeightSegments()->GetValue(), "1");
    EXPECT_FALSE(dialog->KindCheck(KindSimplePlane)->IsEnabled());
    // Without a parent the size is 1200 units, shown in feet.
    EXPECT_FLOAT_EQ(dialog->Length(0)->GetValue(), 1200.0f);
    EXPECT_NEAR(dialog->Length(1)->GetValue(), 800.0f, 0.5f); // shown to two decimals in feet
    EXPECT_FLOAT_EQ(dialog->Length(3)->GetValue(), 300.0f);
    const NewPolyObjectParameters& p = EditorDocumentPointer->newPolyObjectParameters;
    EXPECT_EQ(p.Kind, KindBox);
    EXPECT_EQ(p.HeightSegments, 1);
    EXPECT_FLOAT_EQ(p.Radius, 1200.0f);
    EXPECT_TRUE(p.Arbitrary);
    EXPECT_EQ(p.PlaneWall, -1);

    const struct {
        int kind;
        const char* segments;
        bool ok;
        bool widthSegments;
    } rows[] = {
        {KindCylinder, "1", true, true},   {KindPyramid, "2", true, true}, {KindCone, "2", true, true},
        {KindRoundedCylinder, "2", true, true}, {KindPolygonBase, "2", false, false}, {KindBox, "1", true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        wxCommandEvent click(wxEVT_CHECKBOX, dialog->KindCheck(row.kind)->GetId());
        click.SetEventObject(dialog->KindCheck(row.kind));
        dialog->KindCheck(row.kind)->GetEventHandler()->ProcessEvent(click);
        EXPECT_EQ(dialog->GetSelectedKind(), row.kind);
        EXPECT_EQ(dialog->HeightSegments()->GetValue(), row.segments);
        EXPECT_EQ(dialog->OkButton()->IsEnabled(), row.ok);
        EXPECT_EQ(dialog->WidthSegments()->IsEnabled(), row.widthSegments);
    }

    // The close box is refused; Ok ends the dialog with the parameters written.
    dialog->WidthSegments()->ChangeValue("x");
    dialog->HeightSegments()->ChangeValue("0");
    dialog->CallAfter([dialog] {
        EXPECT_FALSE(dialog->Close(false));
        EXPECT_TRUE(dialog->IsModal());
        wxCommandEvent ok(wxEVT_BUTTON, dialog->OkButton()->GetId());
        ok.SetEventObject(dialog->OkButton());
        dialog->OkButton()->GetEventHandler()->ProcessEvent(ok);
    });
    // A modal loop that nothing ends fails the test instead of hanging it.
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [dialog](wxTimerEvent&) {
        if (dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
    });
    watchdog.StartOnce(10000);
    EXPECT_EQ(dialog->ShowModal(), wxID_OK);
    watchdog.Stop();
    EXPECT_EQ(p.WidthSegments, 5);
    EXPECT_EQ(p.HeightSegments, 1);
    EXPECT_EQ(dialog->Length(0), nullptr); // released by Ok
    dialog->Destroy();
    Settle();
}

} // namespace
} // namespace tarvik

int main(int argc, char** argv)
{
    using namespace tarvik;
    // The test's shapes go before the scene does, the box before its area.
    return editor_program::RunEditorTests(argc, argv, "tarvik_editor_pane_editing_", {&g_crate, &g_room, &g_store});
}
