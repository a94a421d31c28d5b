// Editing shapes with the mouse and the panes in the real program (`studio
// /editor` on the sample plant) under Xvfb: a poly object made from an empty
// is scaled, turned by 15 degrees and moved with and without its child by
// drags under the Placement pane, and Undo takes the last move back; a light
// is added in the Lights pane and dragged in the view; the Main pane hides and shows a shape; the Images pane's face list
// picks a face; saved and opened again, the changes are there. Pictures of
// each pane stay in the build tree.
#include "app/central_command.h"
#include "app/editor_host_link.h"
#include "app/main_frame.h"
#include "app/tarvik_app.h"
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
#include "engine/gfx/light_parameters.h"
#include "simulation/objects/type_names.h"
#include "simulation/runtime/executive.h"
#include "world/editor/controllers_tabs.h"
#include "world/editor/panels/placement_panel.h"
#include "world/editor/primitives.h"
#include "world/editor/editor_preferences.h"
#include "world/model/polygon.h"
#include "world/model/portal_process_area.h"
#include "world/editor/panels/tool_panes.h"
#include "world/model/portal_empty.h"
#include "world/model/portal_poly_object.h"
#include "world/model/shape_handle.h"

#include "world/editor/tests/gui/editor_program.h"

#include "app/tests/x_screen.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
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

// The y-axis turn of a rotation matrix, in degrees.
float TurnDegrees(const Matrix4& r)
{
    return std::atan2(r.m[2][0], r.m[0][0]) * 180.0f / 3.1415f;
}

class ShapeEditing : public EditorViewTest {
protected:
    // A box made through the Empty pane and the new-poly-object dialog, for
    // a new object of the plant named `name` below the slot.
    PortalPolyObject* MakeBox(const std::string& name, EngineSlot* parentSlot)
    {
        SimObjBase* object = GetSimulationExecutive().system.Add(kTypeProcessArea, true);
        if (!object || !parentSlot)
            return nullptr;
        object->SetName(name);
        if (!PlaceEmpty(*object, parentSlot))
            return nullptr;
        return MakePolyObjectFromEmpty(*object);
    }

    // A real drag on the canvas.
    void Drag(const wxPoint& from, const wxPoint& to) { DragOn(output->GetCanvas(), from, to); }

    // The perspective camera turns to the selection, as it does when reset.
    void LookAtSelection()
    {
        output->SetActiveView(1);
        output->GetPerspectiveView()->Reset();
        output->GetPerspectiveView()->UpdateCamera();
        output->Redraw();
        Settle();
    }

    // Selected in 3D as the picture view and the pick pane select it.
    void Select(PortalShape* shape, unsigned mode)
    {
        SelectIn3D(shape);
        EXPECT_EQ(Document().selectedItem, shape);
        EXPECT_EQ(Document().GetMode(), mode);
    }
};

const char* const kCrate = "Crate";
const char* const kLid = "Crate lid";

TEST_F(ShapeEditing, APolyObjectIsScaledTurnedAndMovedWithAndWithoutItsChild)
{
    PortalShape* area = FindProcessAreaShape(TheSceneEngine.GetWorldRoot());
    ASSERT_NE(area, nullptr);
    PortalPolyObject* box = MakeBox(kCrate, area->GetSlot());
    ASSERT_NE(box, nullptr);
    PortalPolyObject* lid = MakeBox(kLid, box->GetSlot());
    ASSERT_NE(lid, nullptr);
    // The crate stands in the yard beside the house, its child beside it,
    // where the camera sees them apart.
    Vec3 yard = area->GetWorldCenter() + Vec3(area->GetRadius() + 600.0f, 0.0f, 0.0f);
    yard.y = box->GetWorldCenter().y;
    PlacementOf(box)->MoveTo(yard, true);
    PlacementOf(lid)->MoveTo(yard + Vec3(400.0f, 0.0f, 0.0f), false);
    SetNodeTransformsInSlot(box->GetSlot(), false);
    Select(box, ModeEditPolyObject);
    LookAtSelection();
    UseTool(6135); // Placement
    ASSERT_EQ(Panes().ActivePane(), Panes().FindPane(PanePlacement));
    PortalPositionable* placement = PlacementOf(box);
    PortalPositionable* lidPlacement = PlacementOf(lid);
    ASSERT_NE(placement, nullptr);
    ASSERT_NE(lidPlacement, nullptr);
    // The axes stand on the selection while the pane is active.
    EXPECT_TRUE(box->positionLocked);
    ASSERT_NE(g_PlacementAxes, nullptr);
    EXPECT_FALSE(g_PlacementAxes->hidden);
    auto* label = dynamic_cast<wxStaticText*>(InPane(PanePlacement, "ID_EDITOR3D_PLACEMENT_PREDIM1_TEXT"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetLabel(), "Length:") << "a box is no round base";

    const auto centreOnScreen = [&] { return PixelOf(box->GetWorldCenter()); };
    // Scale: a drag to the right widens the box about its centre.
    ClickControl(PanePlacement, "ID_EDITOR3D_PLACEMENT_SCALE_CHECK");
    EXPECT_EQ(g_PlacementMode, 1);
    const float width = box->GetMaxWidth();
    const Vec3 centre = box->GetWorldCenter();
    wxPoint at = centreOnScreen();
    Drag(at, at + wxPoint(60, 0));
    ASSERT_EQ(Document().selectedItem, box);
    EXPECT_GT(box->GetMaxWidth(), width * 1.1f);
    EXPECT_LT(box->GetWorldCenter().Distance(centre), 1.0f);
    SaveScreen("editor_placement_scale.png");

    // Rotation in 15 degree steps: a short drag turns by one step, child and all.
    ClickControl(PanePlacement, "ID_EDITOR3D_PLACEMENT_ROTATION_CHECK");
    ClickControl(PanePlacement, "ID_EDITOR3D_PLACEMENT_ROTATION_15_DEG_CHECK");
    EXPECT_TRUE(Rotate15DegreesOnly);
    const float turn = TurnDegrees(placement->rotation);
    const float lidTurn = TurnDegrees(lidPlacement->rotation);
    at = centreOnScreen();
    Drag(at, at + wxPoint(30, 0));
    EXPECT_NEAR(std::fabs(TurnDegrees(placement->rotation) - turn), 15.0f, 0.05f);
    EXPECT_NEAR(std::fabs(TurnDegrees(lidPlacement->rotation) - lidTurn), 15.0f, 0.05f) << "children follow a turn";
    SaveScreen("editor_placement_rotation.png");

    // Position with the child: both move by the same way.
    ClickControl(PanePlacement, "ID_EDITOR3D_PLACEMENT_POSITION_CHECK");
    ClickControl(PanePlacement, "ID_EDITOR3D_PLACEMENT_APPLY_ON_CHILDREN_CHECK");
    EXPECT_TRUE(ApplyPositionOnChildren);
    Vec3 boxAt = box->GetWorldCenter(), lidAt = lid->GetWorldCenter();
    at = centreOnScreen();
    Drag(at, at + wxPoint(50, 20));
    const Vec3 moved = box->GetWorldCenter() - boxAt;
    EXPECT_GT(moved.Length(), 1.0f);
    EXPECT_LT((lid->GetWorldCenter() - lidAt - moved).Length(), 0.5f);

    // Without it: the child stays where it is.
    ClickControl(PanePlacement, "ID_EDITOR3D_PLACEMENT_APPLY_ON_CHILDREN_CHECK");
    EXPECT_FALSE(ApplyPositionOnChildren);
    boxAt = box->GetWorldCenter();
    lidAt = lid->GetWorldCenter();
    at = centreOnScreen();
    Drag(at, at + wxPoint(-40, 10));
    EXPECT_GT((box->GetWorldCenter() - boxAt).Length(), 1.0f);
    EXPECT_LT((lid->GetWorldCenter() - lidAt).Length(), 1e-3f);
    SaveScreen("editor_placement_pane.png");

    // Undo takes the last move back.
    ClickControl(PanePlacement, "ID_EDITOR3D_PLACEMENT_UNDO_BUTTON");
    EXPECT_LT((box->GetWorldCenter() - boxAt).Length(), 1e-2f);

    // While a polygon is being drawn or edited a drag changes nothing, and
    // the hint says why.
    PolygonEditLock = true;
    boxAt = box->GetWorldCenter();
    at = centreOnScreen();
    Drag(at, at + wxPoint(60, 0));
    EXPECT_LT((box->GetWorldCenter() - boxAt).Length(), 1e-3f);
    EXPECT_EQ(output->hintText, "Finish the polygon first");
    PolygonEditLock = false;

    // Resize plane: the face under the pointer moves along its normal; the
    // box grows, its other faces stay.
    ClickControl(PanePlacement, "ID_EDITOR3D_PLACEMENT_RESIZE_PLANE_CHECK");
    EXPECT_EQ(g_PlacementMode, 3);
    const float before = box->GetMaxWidth() + box->GetMaxDepth() + box->GetCeilingPoint(true).y;
    at = centreOnScreen();
    Drag(at, at + wxPoint(0, -60));
    const float after = box->GetMaxWidth() + box->GetMaxDepth() + box->GetCeilingPoint(true).y;
    EXPECT_GT(std::fabs(after - before), 1.0f) << "a plane of the box moved";
    ClickControl(PanePlacement, "ID_EDITOR3D_PLACEMENT_POSITION_CHECK");
}

TEST_F(ShapeEditing, ARoundPolyObjectIsSizedByItsDiameter)
{
    PortalShape* area = FindProcessAreaShape(TheSceneEngine.GetWorldRoot());
    ASSERT_NE(area, nullptr);
    PortalPolyObject* drum = MakeBox("Drum", area->GetSlot());
    ASSERT_NE(drum, nullptr);
    // The box becomes a cylinder, as the dialog's cylinder would make it.
    ApplyPrimitive(*drum, MakeCylinderRings(16, 2, 60.0f, 120.0f));
    drum->Refresh();
    Select(drum, ModeEditPolyObject);
    UseTool(6135); // Placement
    auto* label = dynamic_cast<wxStaticText*>(InPane(PanePlacement, "ID_EDITOR3D_PLACEMENT_PREDIM1_TEXT"));
    auto* second = InPane(PanePlacement, "ID_EDITOR3D_PLACEMENT_DIM2_EDIT");
    auto* diameter = dynamic_cast<wxTextCtrl*>(InPane(PanePlacement, "ID_EDITOR3D_PLACEMENT_DIM1_EDIT"));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(diameter, nullptr);
    EXPECT_EQ(label->GetLabel(), "Diam:");
    EXPECT_FALSE(second->IsShown());
    EXPECT_FALSE(second->IsEnabled());
    SaveScreen("editor_placement_diameter.png");
    // 10 ft across, both ways.
    diameter->SetValue("10");
    Settle();
    EXPECT_NEAR(drum->GetMaxWidth(), 300.0f, 0.5f);
    EXPECT_NEAR(drum->GetMaxDepth(), 300.0f, 0.5f);
}

TEST_F(ShapeEditing, ALightIsAddedAndDragged)
{
    auto* crate = dynamic_cast<PortalShape*>(
        ShapeOfItem(GetSimulationExecutive().system.FindItemByName(kCrate, 0)));
    ASSERT_NE(crate, nullptr) << "the first test made the crate";
    Select(crate, ModeEditPolyObject);
    LookAtSelection();
    UseTool(6134); // Lights
    ASSERT_EQ(Panes().ActivePane(), Panes().FindPane(PaneLights));
    // A poly object is seen from outside: its exterior list is shown.
    EXPECT_EQ(SelectedLight.side, 1);
    ClickControl(PaneLights, "ID_EDITOR3D_LIGHTS_DEFAULT_BUTTON");
    // The shading of the crate's face towards the camera, as the X server
    // shows the view.
    const wxPoint face = PixelOf(crate->GetWorldCenter()) + wxPoint(0, 10);
    const auto shading = [&] {
        // The canvas presents a frame when it is painted; until then the
        // server shows the window's background.
        const wxRect canvas = output->GetCanvas()->GetScreenRect();
        wxImage shown;
        RunEventsUntil([&] {
            output->Refresh(false);
            Settle(2);
            shown = CaptureScreenRect(wxRect(canvas.GetPosition() + face - wxPoint(15, 15), wxSize(31, 31)));
            const wxColour background = output->GetCanvas()->GetBackgroundColour();
            int same = 0;
            for (int y = 0; shown.IsOk() && y < shown.GetHeight(); ++y)
                for (int x = 0; x < shown.GetWidth(); ++x)
                    same += std::abs(shown.GetRed(x, y) - background.Red()) < 3 &&
                            std::abs(shown.GetGreen(x, y) - background.Green()) < 3;
            return shown.IsOk() && same < shown.GetWidth() * shown.GetHeight() / 2;
        }, 5000);
        double sum = 0.0;
        for (int y = 0; y < shown.GetHeight(); ++y)
            for (int x = 0; x < shown.GetWidth(); ++x)
                sum += (shown.GetRed(x, y) + shown.GetGreen(x, y) + shown.GetBlue(x, y)) / 3.0;
        return shown.IsOk() ? sum / (shown.GetWidth() * shown.GetHeight()) : -1.0;
    };
    const double defaultShading = shading();
    ASSERT_GE(defaultShading, 0.0) << "the screen could not be read";
    // Without them only the view's own light shades the crate, and dimmer.
    for (size_t n = crate->exteriorLights.size(); n > 0; --n) {
        auto* list = dynamic_cast<wxListBox*>(InPane(PaneLights, "ID_EDITOR3D_LIGHTS_LIST"));
        ASSERT_NE(list, nullptr);
        if (list->GetSelection() == wxNOT_FOUND)
            ClickAt(list, wxPoint(10, 8));
        ClickControl(PaneLights, "ID_EDITOR3D_LIGHTS_REMOVE_BUTTON");
    }
    ASSERT_TRUE(crate->exteriorLights.empty());
    const double unlitShading = shading();
    const size_t lights = crate->exteriorLights.size();
    ClickControl(PaneLights, "ID_EDITOR3D_LIGHTS_ADD_BUTTON");
    ASSERT_EQ(crate->exteriorLights.size(), lights + 1);
    EXPECT_EQ(SelectedLight.index, static_cast<int>(lights));
    LightParameters* light = ChosenLight(crate);
    ASSERT_NE(light, nullptr);
    const Vec3 start = light->position;
    // Down the view brings the light out of the crate towards the camera.
    const wxPoint at = PixelOf(crate->GetWorldCenter());
    Drag(at, at + wxPoint(20, 150));
    light = ChosenLight(crate);
    ASSERT_NE(light, nullptr);
    EXPECT_GT(light->position.Distance(start), 1.0f) << "the light follows the drag";
    EXPECT_NEAR(light->position.y, start.y, 1e-2f) << "at its own height";
    // Out of the crate and before its face, the light brightens the face.
    const double litShading = shading();
    std::printf("the crate's face: %.1f with its default lights, %.1f without, %.1f with the new light before it\n",
                defaultShading, unlitShading, litShading);
    EXPECT_GT(defaultShading, unlitShading + 12.0) << "the default lights shade the face";
    EXPECT_GT(litShading, unlitShading + 12.0) << "the view's shading follows the new light";
    auto* list = dynamic_cast<wxListBox*>(InPane(PaneLights, "ID_EDITOR3D_LIGHTS_LIST"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetSelection(), SelectedLight.index);
    SaveScreen("editor_lights_pane.png");
}

TEST_F(ShapeEditing, TheMainAndImagesPanesEditTheSelection)
{
    auto* crate = dynamic_cast<PortalPolyObject*>(
        ShapeOfItem(GetSimulationExecutive().system.FindItemByName(kCrate, 0)));
    ASSERT_NE(crate, nullptr) << "the first test made the crate";
    Select(crate, ModeEditPolyObject);
    LookAtSelection();
    UseTool(6132); // Main
    auto* name = dynamic_cast<wxTextCtrl*>(InPane(PaneMain, "ID_EDITOR3D_MAIN_NAME_EDIT"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetValue(), kCrate);
    ClickControl(PaneMain, "ID_EDITOR3D_MAIN_SHOWN_CHECK");
    EXPECT_TRUE(crate->GetSlot()->IsSuppressed());
    const wxPoint at = PixelOf(crate->GetWorldCenter());
    SaveScreen("editor_main_pane.png");
    ClickControl(PaneMain, "ID_EDITOR3D_MAIN_SHOWN_CHECK");
    EXPECT_FALSE(crate->GetSlot()->IsSuppressed());
    (void)at;

    // The Images pane lists the faces; the keyboard picks the first wall.
    UseTool(6143); // Images
    auto* faces = dynamic_cast<wxListBox*>(InPane(PaneImages, "ID_EDITOR3D_IMAGES_FACES_LIST"));
    ASSERT_NE(faces, nullptr);
    ASSERT_EQ(faces->GetCount(), 2 + crate->wallTextures.size());
    const auto rowAt = [faces](int row) {
        for (int y = 1; y < faces->GetClientSize().y; ++y)
            if (faces->HitTest(wxPoint(10, y)) == row)
                return wxPoint(10, y + 3);
        return wxPoint(-1, -1);
    };
    ClickAt(faces, rowAt(0));
    EXPECT_EQ(crate->currentFace, -1) << "the first row is the floor";
    ClickAt(faces, rowAt(2));
    EXPECT_EQ(crate->currentFace, 0) << "the third row is the first wall";
    SaveScreen("editor_images_pane.png");
}

TEST_F(ShapeEditing, SavedAndOpenedAgainTheChangesAreThere)
{
    auto* crate = dynamic_cast<PortalPolyObject*>(
        ShapeOfItem(GetSimulationExecutive().system.FindItemByName(kCrate, 0)));
    ASSERT_NE(crate, nullptr) << "the first test made the crate";
    const float width = crate->GetMaxWidth();
    const Matrix4 rotation = PlacementOf(crate)->rotation;
    const Vec3 at = crate->GetWorldCenter();
    const size_t lights = crate->exteriorLights.size();
    auto* document = dynamic_cast<SimulationDocument*>(GetTarvikApp()->GetDocument());
    ASSERT_NE(document, nullptr);
    const std::string file = g_plantFile + ".edited.sos";
    SelectIn3D(nullptr);
    ASSERT_TRUE(document->SaveAs(file));
    g_CentralCommand.SetSimulationFile(file);
    document->Load();
    Settle();
    auto* read = dynamic_cast<PortalPolyObject*>(
        ShapeOfItem(GetSimulationExecutive().system.FindItemByName(kCrate, 0)));
    ASSERT_NE(read, nullptr);
    EXPECT_NE(read, crate);
    EXPECT_NEAR(read->GetMaxWidth(), width, 1e-2f);
    EXPECT_NEAR(TurnDegrees(PlacementOf(read)->rotation), TurnDegrees(rotation), 1e-2f);
    EXPECT_LT(read->GetWorldCenter().Distance(at), 0.5f);
    EXPECT_EQ(read->exteriorLights.size(), lights);
    EXPECT_NE(ShapeOfItem(GetSimulationExecutive().system.FindItemByName(kLid, 0)), nullptr);
}

// Last: it re-heights the plant's own storeys.
TEST_F(ShapeEditing, TheMainPaneDividesTheHouseIntoItsStoreys)
{
    auto* house = dynamic_cast<PortalProcessArea*>(
        ShapeOfItem(GetSimulationExecutive().system.FindItemByName("Pump house", 0)));
    ASSERT_NE(house, nullptr);
    Select(house, ModeProcessArea);
    UseTool(6132); // Main
    auto* storeys = dynamic_cast<wxStaticText*>(InPane(PaneMain, "ID_EDITOR3D_MAIN_STOREYS_TEXT"));
    ASSERT_NE(storeys, nullptr);
    EXPECT_EQ(storeys->GetLabel(), "2 child areas");
    ClickControl(PaneMain, "ID_EDITOR3D_MAIN_DIVIDE_STOREYS_BUTTON");
    std::vector<float> floors;
    for (EngineSlot* child : house->GetSlot()->GetChildren())
        for (EngineItem* item : child->GetItems())
            if (auto* storey = dynamic_cast<PortalProcessArea*>(item)) {
                ASSERT_EQ(storey->polygons.size(), 2u);
                floors.push_back(storey->polygons.front().vertices.front().position.y);
                EXPECT_NEAR(storey->polygons.back().vertices.front().position.y - floors.back(),
                            TheEditorPreferences.floorHeight, 0.5f);
            }
    ASSERT_EQ(floors.size(), 2u);
    EXPECT_NEAR(std::fabs(floors[1] - floors[0]), TheEditorPreferences.floorHeight + TheEditorPreferences.floorDistance,
                0.5f);
    SaveScreen("editor_main_storeys.png");
}

} // namespace
} // namespace tarvik

int main(int argc, char** argv)
{
    // The output window draws on the screen, as in the program itself.
    return tarvik::editor_program::RunEditorTests(argc, argv, "tarvik_shape_editing_", {}, true);
}
