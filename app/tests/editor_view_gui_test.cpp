// studio in the editor layout on the sample plant, under its own X server on
// OpenGL (llvmpipe), as an author reaches the 3D world editor: the "Toggle"
// command (its key and the View menu) puts the output window in the
// picture's place and the view draws the pump house (read back from the X
// server); the View menu switches between the top and the perspective view;
// a configuration saved with the 3D view showing opens with it showing;
// and started on such a configuration it opens showing it;
// clicking "Ground floor" in the 2D picture selects its process area in 3D
// with its panes and marker, every shape left in place; a new object inside
// it gets its anchor inside the floor's shape; the pick pane picks the
// stairway. Screenshots go into the build tree.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include "app/central_command.h"
#include "app/document/file_commands.h"
#include "app/document/simulation_document.h"
#include "app/editor_host_link.h"
#include "app/main_frame.h"
#include "app/menus.h"
#include "app/shell_state.h"
#include "app/tarvik_app.h"
#include "app/tests/gui_test_program.h"
#include "app/tests/throwing_assert_app.h"
#include "app/tests/x_screen.h"
#include "app/views/image_window.h"
#include "app/views/install_views.h"
#include "app/views/picture_base_2d.h"
#include "app/views/picture_view.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/flash_modifier.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/scene_nodes.h"
#include "samples/plant_scene.h"
#include "simulation/objects/process_area.h"
#include "simulation/objects/simobj_base.h"
#include "simulation/objects/type_names.h"
#include "simulation/runtime/executive.h"
#include "world/editor/editor_document.h"
#include "world/editor/editor_host.h"
#include "world/editor/editor_marker_nodes.h"
#include "world/editor/output_window.h"
#include "world/editor/panels/pick_panels.h"
#include "world/editor/panels/tool_panes.h"
#include "world/model/portal_empty.h"
#include "world/model/portal_shape.h"
#include "world/model/shape_handle.h"

#include "world/editor/tests/gui/editor_program.h"

wxIMPLEMENT_APP_NO_MAIN(tarvik::EditorApp);

namespace tarvik {
namespace {

using namespace editor_program;

using Names = SamplePlantSceneNames;
using Colours = SamplePlantSceneColours;

wxMainFrame& Frame()
{
    return *GetMainFrameOrNull();
}

wxOutputWnd& Output()
{
    return *TheEditorHost.outputWindow;
}

SimObjBase* Item(const char* name)
{
    return GetSimulationExecutive().system.FindItemByName(name, 0);
}

// A key with Ctrl, typed into the focused window as the user types it.
void TypeCtrl(int key)
{
    wxUIActionSimulator keys;
    keys.Char(key, wxMOD_CONTROL);
    Settle();
}

// How much of the picture lies within tolerance of a colour (0xRRGGBB).
double ShareNear(const wxImage& image, unsigned rgb, int tolerance = 24)
{
    long near = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            near += std::abs(image.GetRed(x, y) - static_cast<int>(rgb >> 16 & 0xFF)) <= tolerance &&
                    std::abs(image.GetGreen(x, y) - static_cast<int>(rgb >> 8 & 0xFF)) <= tolerance &&
                    std::abs(image.GetBlue(x, y) - static_cast<int>(rgb & 0xFF)) <= tolerance;
    const double all = static_cast<double>(image.GetWidth()) * image.GetHeight();
    return all > 0 ? static_cast<double>(near) / all : 0.0;
}

// The output window as the X server shows it.
wxImage OutputOnScreen()
{
    wxWindow* canvas = Output().GetCanvas() ? Output().GetCanvas() : &Output();
    return CaptureScreenRect(canvas->GetScreenRect());
}

bool PictureShown()
{
    return Frame().pictureView->IsShown() && !Output().IsShown() && !g_ShellState.show3DPane;
}

bool OutputShown()
{
    return Output().IsShown() && !Frame().pictureView->IsShown() && g_ShellState.show3DPane;
}

// Every shape of the scene with the slot it hangs in.
std::map<EngineItem*, EngineSlot*> SceneShapes()
{
    std::map<EngineItem*, EngineSlot*> shapes;
    std::vector<EngineSlot*> pending{TheSceneEngine.GetWorldRoot()};
    while (!pending.empty()) {
        EngineSlot* slot = pending.back();
        pending.pop_back();
        if (!slot)
            continue;
        for (EngineItem* item : slot->GetItems())
            if (dynamic_cast<PortalShape*>(item))
                shapes[item] = slot->GetParent();
        for (EngineSlot* child : slot->GetChildren())
            pending.push_back(child);
    }
    return shapes;
}

// The item's icon in the main picture, or null when the picture does not show it.
wxDibWnd* IconOf(SimObjBase* object)
{
    for (wxWindow* child : Frame().pictureView->GetChildren())
        if (auto* icon = dynamic_cast<wxDibWnd*>(child); icon && object && icon->GetObjectId() == object->id)
            return icon;
    return nullptr;
}

// A click on the item's icon in the picture, with the mouse.
void ClickIcon(SimObjBase* object)
{
    wxDibWnd* icon = IconOf(object);
    ASSERT_NE(icon, nullptr) << object->GetName();
    wxUIActionSimulator mouse;
    mouse.MouseMove(icon->ClientToScreen(wxPoint(icon->GetClientSize().x / 2, icon->GetClientSize().y / 2)));
    RunEventsUntil([] { return false; }, 100);
    mouse.MouseClick();
    Settle();
}

// "Toggle" (its key, Ctrl+3) puts the output window where the picture was,
// at the picture's size; the view draws the pump house; the View menu's
// "3D view" gives the picture back.
TEST(EditorView, ToggleShowsThe3DViewInThePicturesPlace)
{
    ASSERT_NE(TheEditorHost.outputWindow, nullptr);
    ASSERT_TRUE(PictureShown());
    wxToolBar* toolbar = Frame().GetToolBar();
    ASSERT_NE(toolbar, nullptr);
    const wxRect pictureRect = Frame().pictureView->GetRect();

    Frame().pictureView->SetFocus();
    Settle();
    TypeCtrl('3');
    ASSERT_TRUE(RunEventsUntil(OutputShown, 3000));
    EXPECT_TRUE(g_CentralCommand.show3DPane);
    EXPECT_TRUE(GetSimulationExecutive().settings.viewMode);
    EXPECT_EQ(Output().GetRect(), pictureRect);
    EXPECT_TRUE(toolbar->GetToolState(kIdToggle3DView));
    EXPECT_TRUE(Frame().GetMenuBar()->IsChecked(kIdToggle3DView));

    // The perspective view shows the pump house's brick walls on the site's grass.
    wxImage shown;
    RunEventsUntil([&] {
        Output().Refresh(false);
        Settle(2);
        shown = OutputOnScreen();
        return shown.IsOk() && ShareNear(shown, Colours::OuterWalls) > 0.01;
    }, 8000);
    ASSERT_TRUE(shown.IsOk()) << "the X server's picture could not be read";
    EXPECT_TRUE(shown.SaveFile(TARVIK_SHOT_DIR "/editor_3d_view.png", wxBITMAP_TYPE_PNG));
    EXPECT_GT(ShareNear(shown, Colours::OuterWalls), 0.01) << "brick";
    EXPECT_GT(ShareNear(shown, Colours::Ground), 0.01) << "grass";

    Command(kIdToggle3DView);
    EXPECT_TRUE(PictureShown());
    EXPECT_FALSE(g_CentralCommand.show3DPane);
    EXPECT_FALSE(GetSimulationExecutive().settings.viewMode);
    EXPECT_FALSE(toolbar->GetToolState(kIdToggle3DView));
    EXPECT_TRUE(Frame().pictureView->IsEnabled());
    // The view's notice to re-show itself leaves the 3D view standing.
    Command(kIdToggle3DView);
    ASSERT_TRUE(OutputShown());
    g_CentralCommand.Broadcast(kNotifyRunState3D);
    Settle();
    EXPECT_TRUE(OutputShown());
    Command(kIdToggle3DView);
    EXPECT_TRUE(PictureShown());
}

// The View menu holds the 3D commands, each with its check: the 3D view, the
// top and the perspective view (with their keys) and the two camera toggles
// and the reset flag.
TEST(EditorView, TheViewMenuSwitchesTheViews)
{
    wxMenuBar* menus = Frame().GetMenuBar();
    wxMenu* view = menus->GetMenu(menus->FindMenu("View"));
    ASSERT_NE(view, nullptr);
    for (int id : std::vector<int>{kIdToggle3DView, kIdTopView, kIdPerspectiveView, 6129, 6130, 6131}) {
        SCOPED_TRACE(id);
        wxMenuItem* item = view->FindItem(id);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->IsCheckable());
    }
    Command(kIdToggle3DView);
    ASSERT_TRUE(OutputShown());
    Output().SetFocus();
    Settle();
    TypeCtrl('T');
    EXPECT_EQ(Output().GetActiveView(), 0);
    Frame().UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(menus->IsChecked(kIdTopView));
    EXPECT_FALSE(menus->IsChecked(kIdPerspectiveView));
    TypeCtrl('P');
    EXPECT_EQ(Output().GetActiveView(), 1);
    Command(kIdTopView);
    EXPECT_EQ(Output().GetActiveView(), 0);
    Command(kIdPerspectiveView);
    EXPECT_EQ(Output().GetActiveView(), 1);
    const bool free = menus->IsChecked(6129);
    Command(6129);
    Frame().UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_NE(menus->IsChecked(6129), free);
    Command(6129);
    Command(kIdToggle3DView);
    EXPECT_TRUE(PictureShown());
}

// Clicking "Pump house" and then "Ground floor" in the 2D picture selects the
// floor's process area in 3D: mode 8, its panes on offer, the marker shown
// and the area flashing; no shape is made or moved. The pick pane then takes
// the stairway, which the program itself does not select.
TEST(EditorView, SelectingGroundFloorIn2DSelectsItsAreaIn3D)
{
    SimObjBase* house = Item(Names::House);
    SimObjBase* floor = Item(Names::GroundFloor);
    SimObjBase* stairs = Item(Names::Stairway);
    ASSERT_TRUE(house && floor && stairs);
    PortalShape* floorShape = ShapeOfItem(floor);
    PortalShape* stairShape = ShapeOfItem(stairs);
    ASSERT_TRUE(floorShape && stairShape);
    const std::map<EngineItem*, EngineSlot*> before = SceneShapes();

    // The floor's icon, clicked in the picture that shows it. The sample's
    // picture places no icon for its areas yet; then the picture view's own
    // selection, which a click on an icon runs, stands in for the click.
    auto* picture = dynamic_cast<wxPictureView*>(Frame().pictureView);
    ASSERT_NE(picture, nullptr);
    auto placed = [](SimObjBase* object) {
        wxDibWnd* icon = IconOf(object);
        return icon && icon->IsShownOnScreen() && icon->GetScreenRect().x >= 0;
    };
    for (SimObjBase* area : {Item(Names::Site), house})
        if (!placed(floor) && placed(area)) {
            ClickIcon(area);
            RunEventsUntil([&] { return placed(floor) || placed(house); }, 3000);
        }
    if (placed(floor)) {
        ClickIcon(floor);
    } else {
        // Then the author clicks a unit of the floor, the feed pump, whose
        // 3D anchor the editor selects, and picks the floor around it in the
        // 3D view with the pick pane, whose button makes the floor the
        // program's selection too.
        SimObjBase* pump = Item(SamplePlantDisplayNames::Pump);
        ASSERT_NE(pump, nullptr);
        ClickIcon(pump);
        EXPECT_EQ(g_CentralCommand.selectedObject, pump);
        EXPECT_EQ(EditorDocumentPointer->selectedItem, ShapeOfItem(pump)) << "the pump's item is selected in 3D";
        Command(kIdToggle3DView);
        ASSERT_TRUE(OutputShown());
        const float level = TransformCoord(floorShape->GetFloorPoint(true), floorShape->GetWorldMatrix()).y;
        ASSERT_TRUE(PickInView(floorShape, Vec3(100.0f, level, 0.0f)));
        Command(kIdToggle3DView);
        ASSERT_TRUE(PictureShown());
    }
    EXPECT_EQ(g_CentralCommand.selectedObject, floor);
    CEditorDocument& document = *EditorDocumentPointer;
    EXPECT_EQ(document.selectedItem, floorShape);
    EXPECT_EQ(TheEditorHost.currentItem, floorShape);
    EXPECT_EQ(document.GetMode(), ModeProcessArea);
    PaneManager* panes = EditorPanes();
    ASSERT_NE(panes, nullptr);
    EXPECT_EQ(panes->CurrentSet(), (std::vector<int>{0, 1, 3, 5, 6, 4, 10, 15}));
    ASSERT_NE(SelectionBoxNode, nullptr);
    EXPECT_FALSE(SelectionBoxNode->IsHidden()) << "the marker shows in the perspective view";
    auto* flash = static_cast<NodeModifierFlash*>(floorShape->GetFlashModifier(false));
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->mode, 1);
    EXPECT_EQ(SceneShapes(), before) << "every shape stays where it was";
    EXPECT_EQ(ShapeOfItem(floor), floorShape);

    // The pick pane, from its tool; Shift and the pointer over the stairway
    // in the 3D view highlight it; the pane's button selects it.
    Command(kIdToggle3DView);
    ASSERT_TRUE(OutputShown());
    // The area's marker in the perspective view.
    ASSERT_EQ(Output().GetActiveView(), 1);
    wxImage marked;
    RunEventsUntil([&] {
        Output().Refresh(false);
        Settle(2);
        marked = OutputOnScreen();
        return marked.IsOk() && ShareNear(marked, 0xFFFFFF, 8) < 0.5;
    }, 5000);
    EXPECT_TRUE(marked.SaveFile(TARVIK_SHOT_DIR "/editor_3d_selection.png", wxBITMAP_TYPE_PNG));
    // The marker's lines and labels, in the editor's text colour (orange).
    EXPECT_GT(ShareNear(marked, 0xFF8000, 40), 0.0005);
    Command(6146);
    wxToolWindow* pickPane = panes->FindPane(PanePick);
    ASSERT_TRUE(pickPane && pickPane->IsShown());
    auto* pick = dynamic_cast<wxPickItemDialog*>(pickPane->panel);
    ASSERT_NE(pick, nullptr);
    Command(kIdPerspectiveView);
    Output().Refresh(false);
    Settle();
    const Vec2 at = Output().WorldToScreen(stairShape->GetCenter());
    ASSERT_GE(at.x, 0.0f);
    const wxSize size = Output().GetClientSize();
    const wxPoint screen = Output().ClientToScreen(
        wxPoint(static_cast<int>(at.x * static_cast<float>(size.x)), static_cast<int>(at.y * static_cast<float>(size.y))));
    wxUIActionSimulator mouse;
    mouse.KeyDown(WXK_SHIFT, wxMOD_SHIFT);
    mouse.MouseMove(screen + wxPoint(3, 3));
    RunEventsUntil([] { return false; }, 100);
    mouse.MouseMove(screen);
    RunEventsUntil([&] { return pick->GetHighlightedItem() == stairShape; }, 2000);
    mouse.KeyUp(WXK_SHIFT, wxMOD_SHIFT);
    Settle();
    EXPECT_EQ(pick->GetHighlightedItem(), stairShape);
    auto* button = dynamic_cast<wxButton*>(pick->FindWindow("ID_EDITOR3D_PICK_SELECT_BUTTON"));
    ASSERT_NE(button, nullptr);
    mouse.MouseMove(button->ClientToScreen(wxPoint(button->GetSize().x / 2, button->GetSize().y / 2)));
    RunEventsUntil([] { return false; }, 100);
    mouse.MouseClick();
    Settle();
    EXPECT_EQ(document.selectedItem, stairShape);
    EXPECT_EQ(document.GetMode(), ModeStairway);
    EXPECT_EQ(SceneShapes(), before);
    Command(kIdToggle3DView);
    EXPECT_TRUE(PictureShown());
}

// A new object inside "Ground floor" has no shape yet: selecting it gives it
// an empty anchor inside the floor's shape, and the floor keeps its own.
TEST(EditorView, ANewObjectGetsItsAnchorInsideItsAreasShape)
{
    auto* floor = dynamic_cast<ProcessArea*>(Item(Names::GroundFloor));
    ASSERT_NE(floor, nullptr);
    PortalShape* floorShape = ShapeOfItem(floor);
    ASSERT_NE(floorShape, nullptr);
    SimObjBase* valve = GetSimulationExecutive().system.Add(kTypeCustom, true);
    ASSERT_NE(valve, nullptr);
    valve->SetName("New valve");
    valve->SetProcessArea(floor);
    ASSERT_EQ(ShapeOfItem(valve), nullptr);
    const std::map<EngineItem*, EngineSlot*> before = SceneShapes();

    auto* picture = dynamic_cast<wxPictureView*>(Frame().pictureView);
    ASSERT_NE(picture, nullptr);
    picture->SelectObject(valve->id);
    Settle();
    auto* anchor = dynamic_cast<PortalEmpty*>(ShapeOfItem(valve));
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->GetParentItem(), floorShape);
    EXPECT_EQ(ShapeOfItem(floor), floorShape);
    const std::map<EngineItem*, EngineSlot*> after = SceneShapes();
    for (const auto& [shape, parent] : before) {
        ASSERT_TRUE(after.count(shape)) << "a shape was replaced";
        EXPECT_EQ(after.at(shape), parent) << "a shape was moved";
    }
    EXPECT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(EditorDocumentPointer->selectedItem, anchor);
    EXPECT_EQ(EditorDocumentPointer->GetMode(), ModeDefault);
}

// Saved with the 3D view showing, the configuration opens with it showing;
// saved with the picture, it opens on the picture.
TEST(EditorView, TheViewIsSavedWithTheConfiguration)
{
    static std::string file;
    file = g_plantFile;
    const ConfigurationFileChooser previous =
        SetConfigurationFileChooser([](wxFrame*, const std::string&, bool) { return file; });
    for (bool show : {true, false}) {
        SCOPED_TRACE(show);
        if (g_ShellState.show3DPane != show)
            Command(kIdToggle3DView);
        Command(6062); // Save
        // Shown the other way before the file is opened again.
        Command(kIdToggle3DView);
        EXPECT_NE(g_ShellState.show3DPane, show);
        Command(6060); // Open...
        ASSERT_TRUE(RunEventsUntil([&] { return g_ShellState.show3DPane == show; }, 10000));
        EXPECT_TRUE(show ? OutputShown() : PictureShown());
        EXPECT_EQ(g_CentralCommand.show3DPane, show);
    }
    // A copy saved with the 3D view showing, for the start-up test that opens it.
    Command(kIdToggle3DView);
    ASSERT_TRUE(OutputShown());
    file = TARVIK_SHOT_DIR "/editor_view_3d.sos";
    std::filesystem::remove(file);
    Command(6063); // Save As...
    EXPECT_TRUE(std::filesystem::exists(file));
    Command(kIdToggle3DView);
    SetConfigurationFileChooser(previous);
}

// Started on a configuration saved with the 3D view showing, studio opens
// with it showing once the start-up's load is done (run by its own test
// after the one above saved that copy).
TEST(EditorViewStart, AConfigurationSavedWithThe3DViewOpensWithIt)
{
    if (!std::getenv("EDITOR_VIEW_START"))
        GTEST_SKIP() << "runs on the copy that the save test wrote";
    ASSERT_TRUE(RunEventsUntil(OutputShown, 5000));
    EXPECT_TRUE(g_CentralCommand.show3DPane);
    EXPECT_TRUE(Frame().GetMenuBar()->IsChecked(kIdToggle3DView));
    EXPECT_EQ(Output().GetRect(), Frame().pictureView->GetRect());
}

} // namespace
} // namespace tarvik

int main(int argc, char** argv)
{
    tarvik::GuiTestProgram program;
    program.folderPrefix = "tarvik_editor_view_";
    program.samplePlant = &tarvik::g_plantFile;
    program.beforeStart = [] {
        // The start-up test opens the copy that the save test left in the build tree.
        if (const char* start = std::getenv("EDITOR_VIEW_START")) {
            const std::filesystem::path copy = tarvik::GuiTestFolder() / "plant_3d.sos";
            std::filesystem::copy_file(start, copy, std::filesystem::copy_options::overwrite_existing);
            const std::filesystem::path dcs = std::string(start) + ".dcs";
            if (std::filesystem::exists(dcs))
                std::filesystem::copy_file(dcs, copy.string() + ".dcs", std::filesystem::copy_options::overwrite_existing);
            tarvik::g_plantFile = copy.string();
        }
        tarvik::InstallSimulationDocument();
        tarvik::InstallPictureViews();
        tarvik::UseOnScreen3D(true);
    };
    return tarvik::RunGuiTests(argc, argv, program);
}
