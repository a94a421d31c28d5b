// The 3D settings dialog in the real program (`studio /editor` on the sample
// plant) under Xvfb, opened from the main frame's "3D Settings..." command:
// what it shows at first, the tree of pages folding and unfolding, a change
// of length unit reaching every registered length input, the field of view
// reaching the perspective projection, eye height and speeds reaching the
// walk settings, the colour buttons, the two scroll bars, and "Recolor
// recovery bed" pressed twice over two poly objects. Its picture stays in
// the build tree.
//
// The GTK colour dialog is a native dialog that cannot be answered from
// within the program, so the colour buttons are driven through the chooser's
// dialog seam; the conversions around it are the real ones.
#include "app/main_frame.h"
#include "app/tests/gui_test_program.h"
#include "app/views/install_views.h"
#include "app/document/simulation_document.h"
#include "engine/gfx/object_factory.h"
#include "engine/render/gfx_view.h"
#include "engine/render/gl/renderers_gl.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/material_library.h"
#include "engine/scene/scene_engine.h"
#include "language/values/numobj_list.h"
#include "simulation/objects/process_area.h"
#include "world/editor/colour_chooser.h"
#include "world/editor/editor_document.h"
#include "world/editor/editor_host.h"
#include "world/editor/editor_preferences.h"
#include "world/editor/length_unit.h"
#include "world/editor/output_window.h"
#include "world/editor/panels/metric_input.h"
#include "world/editor/panels/tool_panes.h"
#include "world/editor/panels/tree_multi_ctrl.h"
#include "world/editor/primitives.h"
#include "world/editor/settings_dialog.h"
#include "world/model/portal_poly_object.h"
#include "world/model/shape_handle.h"
#include "world/model/shape_state.h"

#include "world/editor/tests/gui/editor_program.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/radiobut.h>
#include <wx/scrolbar.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

wxIMPLEMENT_APP_NO_MAIN(tarvik::EditorApp);

namespace tarvik {
namespace {

using namespace editor_program;

using D = wxSettingsDialog;

ProcessArea g_bedA;
ProcessArea g_bedB;

void ClickCentre(wxWindow* window)
{
    ClickAt(window, wxPoint(window->GetSize().x / 2, window->GetSize().y / 2));
}

void Press(wxWindow* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    Settle(2);
}

void Scroll(wxScrollBar* bar, int position)
{
    bar->SetThumbPosition(position);
    wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, bar->GetId(), position, wxHORIZONTAL);
    event.SetEventObject(bar);
    bar->GetEventHandler()->ProcessEvent(event);
}

template <class T> T* Control(D& dialog, int id)
{
    auto* window = dynamic_cast<T*>(dialog.FindWindow(id));
    if (!window)
        throw std::runtime_error("no control " + std::to_string(id));
    return window;
}

D* OpenSettingsDialog()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<D*>(window); dialog && dialog->IsModal())
            return dialog;
    return nullptr;
}

// Opens the dialog from the frame's menu command and runs `drive` inside its
// modal loop; true when the loop ended by the dialog's own Close.
bool WithDialogFromMenu(const std::function<void(D&)>& drive)
{
    bool driven = false;
    bool endedByWatchdog = false;
    wxTimer user;
    user.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        D* dialog = OpenSettingsDialog();
        if (!dialog || driven)
            return;
        driven = true;
        drive(*dialog);
    });
    user.Start(200);
    // A modal loop that nothing ends fails the test instead of hanging it.
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (D* dialog = OpenSettingsDialog()) {
            endedByWatchdog = true;
            dialog->EndModal(wxID_CANCEL);
        }
    });
    watchdog.StartOnce(60000);
    wxCommandEvent menu(wxEVT_MENU, 6113);
    GetMainFrameOrNull()->GetEventHandler()->ProcessEvent(menu);
    user.Stop();
    watchdog.Stop();
    Settle();
    return driven && !endedByWatchdog;
}

class SettingsDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(GetMainFrameOrNull(), nullptr);
        ASSERT_NE(EditorDocumentPointer, nullptr);
        ASSERT_NE(TheEditorHost.outputWindow, nullptr);
    }
};

TEST_F(SettingsDialog, OpensWithTheDefaultsAndItsTenPagesFromTheMenu)
{
    const size_t registeredBefore = TheMetricInputCollections.size();
    const bool closed = WithDialogFromMenu([&](D& dialog) {
        EXPECT_EQ(dialog.GetTitle(), "Settings...");
        EXPECT_EQ(dialog.GetSize(), wxSize(405, 525));
        EXPECT_EQ(TheMetricInputCollections.size(), registeredBefore + 9);

        wxTreeMultiCtrl* tree = dialog.Tree();
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->NodeCount(), 10u);
        const struct {
            const char* name;
            const char* caption;
            const char* parent;
        } pages[] = {{"units", "Units", nullptr},
                     {"textures", "Textures", nullptr},
                     {"colors", "Colors", nullptr},
                     {"defaults", "Defaults", nullptr},
                     {"construction", "Construction", "defaults"},
                     {"walking", "Walking", "defaults"},
                     {"projmatrix", "Projection Matrix", "defaults"},
                     {"misc", "Misc", nullptr},
                     {"hack", "Hack", nullptr},
                     {"coordsystem", "Coordinate System", "construction"}};
        int previous = 0;
        for (const auto& page : pages) {
            SCOPED_TRACE(page.name);
            const int node = tree->FindNode(page.name);
            ASSERT_GT(node, previous); // made in this order
            previous = node;
            EXPECT_EQ(tree->GetCaption(node), page.caption);
            EXPECT_EQ(tree->GetParentNode(node), page.parent ? tree->FindNode(page.parent) : wxTreeMultiCtrl::Root);
        }
        // "Coordinate System" follows the construction rows.
        const std::vector<wxWindow*> construction = tree->GetEntries(tree->FindNode("construction"));
        ASSERT_EQ(construction.size(), 4u);
        EXPECT_EQ(construction.back(), tree->GetCaptionWindow(tree->FindNode("coordsystem")));

        // The defaults.
        EXPECT_TRUE(Control<wxRadioButton>(dialog, D::IdUS)->GetValue());
        EXPECT_FALSE(Control<wxRadioButton>(dialog, D::IdSI)->GetValue());
        char wall[32];
        std::snprintf(wall, sizeof wall, "%.2f", static_cast<double>(UnitsToFeet(75.0f)));
        EXPECT_EQ(Control<wxTextCtrl>(dialog, D::IdWallThickness)->GetValue(), wall);
        EXPECT_EQ(Control<wxStaticText>(dialog, D::IdWallThicknessUnit)->GetLabel(), "ft");
        EXPECT_NEAR(dialog.Metric(D::FloorHeight)->Collection().GetValue(), 360.0f, 1.0f);
        EXPECT_NEAR(dialog.Metric(D::FloorDistance)->Collection().GetValue(), 45.0f, 1.0f);
        for (const int id : {D::IdCorner, D::IdEscToggles})
            EXPECT_TRUE(Control<wxRadioButton>(dialog, id)->GetValue()) << id;
        for (const int id : {D::IdShowAxes, D::IdTransparentText, D::IdDnD, D::IdLightmaps, D::IdAutoWalking})
            EXPECT_TRUE(Control<wxCheckBox>(dialog, id)->GetValue()) << id;
        for (const int id : {D::IdLowDetail, D::IdSingleToolWindow, D::IdInvertMouse, D::IdConvertStrings,
                             D::IdFilterEmissive, D::IdForceParentLights, D::IdAllowErrors})
            EXPECT_FALSE(Control<wxCheckBox>(dialog, id)->GetValue()) << id;
        EXPECT_EQ(Control<wxTextCtrl>(dialog, D::IdFieldOfView)->GetValue(), "45.00");
        EXPECT_EQ(Control<wxScrollBar>(dialog, D::IdGamma)->GetThumbPosition(), 256);
        EXPECT_EQ(Control<wxButton>(dialog, D::IdCrossHairColour)->GetBackgroundColour(), wxColour(255, 191, 84));
        EXPECT_EQ(Control<wxButton>(dialog, D::IdTextColour)->GetBackgroundColour(), wxColour(255, 127, 0));
        EXPECT_EQ(Control<wxButton>(dialog, D::IdClose)->GetLabel(), "Close");

        dialog.Update();
        Settle();
        SaveWindow(&dialog, "settings_dialog.png");

        // The window manager's close is refused; "Close" ends the dialog.
        EXPECT_FALSE(dialog.Close(false));
        EXPECT_TRUE(dialog.IsModal());
        ClickCentre(Control<wxButton>(dialog, D::IdClose));
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(OpenSettingsDialog(), nullptr);
    EXPECT_EQ(TheMetricInputCollections.size(), registeredBefore);
}

TEST_F(SettingsDialog, CollapsingAPageHidesItsEntriesAndTheScrollRangeFollows)
{
    const bool closed = WithDialogFromMenu([](D& dialog) {
        wxTreeMultiCtrl* tree = dialog.Tree();
        const int defaults = tree->FindNode("defaults");
        const int walking = tree->FindNode("walking");
        wxWindow* eyeHeight = dialog.FindWindow(D::IdEyeHeight)->GetParent(); // its row
        wxWindow* walkingCaption = tree->GetCaptionWindow(walking);
        const int fullHeight = tree->GetContentHeight();
        EXPECT_GT(fullHeight, tree->GetClientSize().y); // everything open needs the scroll bar
        EXPECT_EQ(tree->GetVirtualSize().y, fullHeight);
        EXPECT_TRUE(tree->IsEntryOpen(eyeHeight));
        // Only what lies near the shown part is mapped; a scroll maps what it
        // brings near.
        wxWindow* firstRadio = dialog.FindWindow(D::IdInternal);
        wxWindow* lastCheck = dialog.FindWindow(D::IdForceParentLights);
        EXPECT_TRUE(firstRadio->IsShown());
        EXPECT_FALSE(lastCheck->IsShown());
        EXPECT_TRUE(tree->IsEntryOpen(lastCheck));

        // Scrolled to the end, then "Defaults" folds: its child pages and
        // their rows go, the range shrinks, and what is left moves up.
        tree->Scroll(0, fullHeight);
        Settle();
        EXPECT_TRUE(lastCheck->IsShown());
        EXPECT_FALSE(firstRadio->IsShown());
        EXPECT_LE(lastCheck->GetPosition().y + lastCheck->GetSize().y, tree->GetClientSize().y);
        const int misc = tree->FindNode("misc");
        tree->Collapse(defaults);
        Settle();
        EXPECT_FALSE(tree->IsExpanded(defaults));
        EXPECT_FALSE(walkingCaption->IsShown());
        EXPECT_FALSE(eyeHeight->IsShown());
        EXPECT_FALSE(tree->IsEntryOpen(eyeHeight));
        EXPECT_FALSE(dialog.FindWindow(D::IdCorner)->IsShown()); // two levels down
        EXPECT_FALSE(tree->IsEntryOpen(dialog.FindWindow(D::IdCorner)));
        EXPECT_TRUE(tree->GetCaptionWindow(misc)->IsShown());
        EXPECT_TRUE(tree->IsExpanded(walking)); // its own state stays
        const int foldedHeight = tree->GetContentHeight();
        EXPECT_LT(foldedHeight, fullHeight);
        EXPECT_GT(fullHeight - foldedHeight, 10 * 20); // the Defaults pages held more than ten rows

        // Every page folded: the rest fits, nothing is scrolled and the
        // captions stand one under the other from the top.
        for (const char* name : {"units", "textures", "colors", "misc", "hack"})
            tree->Collapse(tree->FindNode(name));
        Settle();
        EXPECT_EQ(tree->GetContentHeight(), 6 * wxTreeMultiCtrl::CaptionHeight);
        EXPECT_EQ(tree->GetVirtualSize().y, tree->GetClientSize().y); // no range left to scroll
        int x = 0, y = 0;
        tree->GetViewStart(&x, &y);
        EXPECT_EQ(y, 0);
        EXPECT_EQ(tree->GetCaptionWindow(tree->FindNode("units"))->GetPosition().y, 0);
        EXPECT_EQ(tree->GetCaptionWindow(tree->FindNode("hack"))->GetPosition().y,
                  5 * wxTreeMultiCtrl::CaptionHeight);

        // A click on a caption unfolds it again.
        wxWindow* defaultsCaption = tree->GetCaptionWindow(defaults);
        ClickCentre(defaultsCaption);
        EXPECT_TRUE(tree->IsExpanded(defaults));
        EXPECT_TRUE(walkingCaption->IsShown());
        EXPECT_TRUE(eyeHeight->IsShown());
        EXPECT_GT(tree->GetContentHeight(), 6 * wxTreeMultiCtrl::CaptionHeight);
        dialog.Update();
        Settle();
        SaveWindow(&dialog, "settings_dialog_folded.png");
        ClickCentre(defaultsCaption);
        EXPECT_FALSE(tree->IsExpanded(defaults));
        Press(Control<wxButton>(dialog, D::IdClose));
    });
    EXPECT_TRUE(closed);
}

TEST_F(SettingsDialog, UnitFieldOfViewAndWalkSettingsAreWrittenBackAtOnce)
{
    wxOutputWnd* output = TheEditorHost.outputWindow;
    output->SetActiveView(1); // the perspective view
    Settle();
    GFXView* view = output->GetView();
    const bool closed = WithDialogFromMenu([&](D& dialog) {
        // SI, clicked: every registered length input shows metres, the
        // dialog's as well as the panes' ones.
        ClickCentre(Control<wxRadioButton>(dialog, D::IdSI));
        EXPECT_EQ(TheEditorPreferences.units, 1);
        EXPECT_EQ(LengthUnit, 1);
        ASSERT_FALSE(TheMetricInputCollections.empty());
        for (wxMetricInputCollection* input : TheMetricInputCollections)
            EXPECT_EQ(input->ShownUnit(), 1);
        for (const int id : {D::IdEyeHeightUnit, D::IdWallThicknessUnit, D::IdCenterZUnit})
            EXPECT_EQ(Control<wxStaticText>(dialog, id)->GetLabel(), "m") << id;
        char wall[32];
        std::snprintf(wall, sizeof wall, "%.2f", static_cast<double>(UnitsToMetres(75.0f)));
        EXPECT_EQ(Control<wxTextCtrl>(dialog, D::IdWallThickness)->GetValue(), wall);
        EXPECT_NEAR(TheEditorPreferences.wallThickness, 75.0f, 1e-4f); // the value itself stays

        // The field of view: only 1 to 175 count.
        const struct {
            const char* text;
            float kept;
        } views[] = {{"90", 90.0f}, {"0.5", 90.0f}, {"180", 90.0f}, {"abc", 90.0f}, {"175", 175.0f},
                     {"1", 1.0f},   {"60,5", 60.5f}};
        for (const auto& row : views) {
            SCOPED_TRACE(row.text);
            Control<wxTextCtrl>(dialog, D::IdFieldOfView)->SetValue(row.text);
            EXPECT_FLOAT_EQ(PerspectiveFieldOfView, row.kept);
            if (view) {
                EXPECT_FLOAT_EQ(view->Projection().fieldOfView, row.kept);
                // A perspective's y scale is the cotangent of half the angle.
                const double half = row.kept * 3.14159265358979 / 360.0;
                EXPECT_NEAR(view->Projection().matrix.m[1][1], 1.0 / std::tan(half), 3e-3 / std::tan(half));
            }
        }
        Control<wxTextCtrl>(dialog, D::IdFieldOfView)->SetValue("45");

        // Eye height and the speeds, typed in metres and metres per second.
        WalkSettings& walk = TheSceneEngine.GetWalkSettings();
        dialog.Metric(D::EyeHeight)->Edit()->SetValue("1,6");
        EXPECT_NEAR(walk.forwardSpeed, MetresToUnits(1.6f), 1e-3f);
        dialog.Metric(D::WalkSpeed)->Edit()->SetValue("2");
        EXPECT_NEAR(walk.sideSpeed, MetresToUnits(2.0f) / 1000.0f, 1e-6f);
        dialog.Metric(D::SlideSpeed)->Edit()->SetValue("0.5");
        EXPECT_NEAR(walk.verticalSpeed, MetresToUnits(0.5f) / 1000.0f, 1e-6f);
        dialog.Metric(D::SlideSpeed)->Edit()->SetValue("x"); // no number: kept
        EXPECT_NEAR(walk.verticalSpeed, MetresToUnits(0.5f) / 1000.0f, 1e-6f);
        // Under the walk settings' second unit mode the stored values are 2.5 times the shown ones.
        walk.unitFlag = 1;
        dialog.Metric(D::EyeHeight)->Edit()->SetValue("2");
        EXPECT_NEAR(walk.forwardSpeed, MetresToUnits(2.0f) * 2.5f, 1e-3f);
        walk.unitFlag = 0;
        dialog.Metric(D::FloorHeight)->Edit()->SetValue("4");
        EXPECT_NEAR(TheEditorPreferences.floorHeight, MetresToUnits(4.0f), 1e-3f);

        // Back to US: the texts follow again, the values stay.
        ClickCentre(Control<wxRadioButton>(dialog, D::IdUS));
        EXPECT_EQ(LengthUnit, 2);
        EXPECT_EQ(Control<wxStaticText>(dialog, D::IdFloorHeightUnit)->GetLabel(), "ft");
        EXPECT_NEAR(dialog.Metric(D::FloorHeight)->Collection().GetValue(), MetresToUnits(4.0f), 1.0f);
        EXPECT_NEAR(walk.forwardSpeed, MetresToUnits(2.0f) * 2.5f, 1e-3f);

        // Coordinate system and the plain switches.
        Control<wxRadioButton>(dialog, D::IdCenter)->SetValue(true);
        wxCommandEvent centre(wxEVT_RADIOBUTTON, D::IdCenter);
        centre.SetEventObject(dialog.FindWindow(D::IdCenter));
        dialog.FindWindow(D::IdCenter)->GetEventHandler()->ProcessEvent(centre);
        EXPECT_EQ(TheEditorPreferences.coordinateSystem, 1);
        wxCommandEvent esc(wxEVT_RADIOBUTTON, D::IdEscClosesWalk);
        esc.SetEventObject(dialog.FindWindow(D::IdEscClosesWalk));
        dialog.FindWindow(D::IdEscClosesWalk)->GetEventHandler()->ProcessEvent(esc);
        EXPECT_EQ(walk.sixthValue, 1);

        // The check boxes store their state at once, each into its own switch.
        const struct {
            int id;
            std::function<bool()> value;
        } switches[] = {
            {D::IdLowDetail, [] { return TheMaterialContainer.lowDetailTextures; }},
            {D::IdSingleToolWindow, [] { return SingleToolWindowMode; }},
            {D::IdInvertMouse, [] { return TheSceneEngine.GetWalkSettings().flag; }},
            {D::IdShowAxes, [] { return TheEditorPreferences.showAxes; }},
            {D::IdVrmlSwitchYZ, [] { return TheEditorPreferences.vrmlSwitchYZ; }},
            {D::IdAutoWalking, [] { return AutoWalkingEnabled; }},
            {D::IdLightmaps, [] { return gl::AllowLightmaps(); }},
            {D::IdConvertStrings, [] { return ConvertStringsToResources(); }},
            {D::IdFilterEmissive, [] { return GetShapeLoadSwitches().filterEmissive; }},
            {D::IdAllowErrors, [] { return TheEditorPreferences.allowExecutablesWithErrors; }},
        };
        for (const auto& row : switches) {
            SCOPED_TRACE(row.id);
            auto* box = Control<wxCheckBox>(dialog, row.id);
            for (int flip = 0; flip < 2; ++flip) {
                box->SetValue(!box->GetValue());
                wxCommandEvent click(wxEVT_CHECKBOX, row.id);
                click.SetEventObject(box);
                click.SetInt(box->GetValue() ? 1 : 0);
                box->GetEventHandler()->ProcessEvent(click);
                EXPECT_EQ(row.value(), box->GetValue());
            }
        }

        Press(Control<wxButton>(dialog, D::IdClose));
    });
    EXPECT_TRUE(closed);
    // The values stay in force after the dialog.
    EXPECT_FLOAT_EQ(PerspectiveFieldOfView, 45.0f);
    EXPECT_NEAR(TheSceneEngine.GetWalkSettings().sideSpeed, MetresToUnits(2.0f) / 1000.0f, 1e-6f);
    TheSceneEngine.GetWalkSettings() = WalkSettings();
    TheEditorPreferences.coordinateSystem = 2;
    TheEditorPreferences.floorHeight = 360.0f;
    output->SetActiveView(0);
}

TEST_F(SettingsDialog, ColourButtonsAndScrollBars)
{
    struct Answer {
        bool ok = true;
        wxColour give;
        wxColour offered;
        int calls = 0;
    };
    static Answer answer;
    answer = Answer();
    const ColourDialogRunner toolkitDialog = RunColourDialog;
    RunColourDialog = [](wxWindow*, const std::string& title, wxColour& inout) {
        ++answer.calls;
        EXPECT_TRUE(title.empty());
        answer.offered = inout;
        if (answer.ok)
            inout = answer.give;
        return answer.ok;
    };
    const Vec4 crossHair = TheEditorPreferences.crossHairColour;
    const Vec4 directional = GetDefaultLights().directional.diffuse;
    const bool closed = WithDialogFromMenu([&](D& dialog) {
        auto* button = Control<wxButton>(dialog, D::IdCrossHairColour);
        answer.give = wxColour(10, 20, 30);
        Press(button);
        EXPECT_EQ(answer.calls, 1);
        EXPECT_EQ(answer.offered, wxColour(255, 191, 84)); // 1, 0.75, 0.33 times 255, truncated
        const Vec4 chosen = TheEditorPreferences.crossHairColour;
        EXPECT_FLOAT_EQ(chosen.x, 10 / 255.0f);
        EXPECT_FLOAT_EQ(chosen.y, 20 / 255.0f);
        EXPECT_FLOAT_EQ(chosen.z, 30 / 255.0f);
        EXPECT_FLOAT_EQ(chosen.w, 1.0f);
        EXPECT_EQ(button->GetBackgroundColour(), wxColour(10, 20, 30));
        // Cancel keeps the colour and the button.
        answer.ok = false;
        answer.give = wxColour(200, 200, 200);
        Press(button);
        EXPECT_EQ(answer.calls, 2);
        EXPECT_FLOAT_EQ(TheEditorPreferences.crossHairColour.x, 10 / 255.0f);
        EXPECT_EQ(button->GetBackgroundColour(), wxColour(10, 20, 30));
        // The corona colour's alpha 0 becomes 1 on Ok.
        answer.ok = true;
        answer.give = wxColour(0, 255, 0);
        Press(Control<wxButton>(dialog, D::IdCoronaColour));
        EXPECT_FLOAT_EQ(TheEditorPreferences.coronaColour.y, 1.0f);
        EXPECT_FLOAT_EQ(TheEditorPreferences.coronaColour.w, 1.0f);

        // Gamma: thumb 384 is 0.5, "R" is 0 at thumb 256.
        auto* gamma = Control<wxScrollBar>(dialog, D::IdGamma);
        GFXView* view = TheEditorHost.outputWindow->GetView();
        Scroll(gamma, 384);
        if (view) {
            EXPECT_FLOAT_EQ(view->shadeOffset, 0.5f);
        }
        Press(Control<wxButton>(dialog, D::IdGammaReset));
        EXPECT_EQ(gamma->GetThumbPosition(), 256);
        if (view) {
            EXPECT_FLOAT_EQ(view->shadeOffset, 0.0f);
        }
        // Directional factor: thumb 50 is grey 0.5, "R" is 0.1 at thumb 10.
        auto* factor = Control<wxScrollBar>(dialog, D::IdDirectional);
        Scroll(factor, 50);
        const Vec4 grey = GetDefaultLights().directional.diffuse;
        EXPECT_FLOAT_EQ(grey.x, 0.5f);
        EXPECT_FLOAT_EQ(grey.y, 0.5f);
        EXPECT_FLOAT_EQ(grey.z, 0.5f);
        EXPECT_FLOAT_EQ(grey.w, 1.0f);
        Press(Control<wxButton>(dialog, D::IdDirectionalReset));
        EXPECT_EQ(factor->GetThumbPosition(), 10);
        EXPECT_FLOAT_EQ(GetDefaultLights().directional.diffuse.x, 0.1f);
        Press(Control<wxButton>(dialog, D::IdClose));
    });
    EXPECT_TRUE(closed);
    TheEditorPreferences.crossHairColour = crossHair;
    TheEditorPreferences.coronaColour = Vec4(1.0f, 0.0f, 0.0f, 0.0f);
    GetDefaultLights().directional.diffuse = directional;
    RunColourDialog = toolkitDialog;
}

// A box of one material on every face.
PortalPolyObject* MakeBox(ProcessArea& object, EngineSlot* parent, const MaterialId& material)
{
    ShapeContext context;
    context.parentSlot = parent;
    context.simObject = &object;
    object.drawing.shape3D = std::make_unique<ShapeHandle>(std::make_unique<PortalPolyObject>(context));
    auto* box = dynamic_cast<PortalPolyObject*>(ShapeOfItem(&object));
    if (!box)
        return nullptr;
    ApplyPrimitive(*box, MakeBoxRings(2, 100.0f, 100.0f));
    auto give = [&](FACE_TEX_INFO& face) {
        face.interior.AssignMaterial(material);
        face.exterior.AssignMaterial(material);
    };
    give(box->floorTextures);
    give(box->ceilingTextures);
    for (FACE_TEX_INFO& wall : box->wallTextures)
        give(wall);
    box->Refresh();
    return box;
}

MaterialId PlainMaterial(const char* name)
{
    MaterialId id = MaterialId::New();
    auto material = std::make_unique<Material>(1);
    material->name = name;
    material->parameters = std::make_unique<MaterialParameters>();
    TheMaterialContainer.Insert(id, std::move(material));
    return id;
}

int CountNamed(const std::string& prefix)
{
    int n = 0;
    for (const auto& [id, material] : TheMaterialContainer)
        n += material->name.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

TEST_F(SettingsDialog, RecolorRecoveryBedTwiceMakesMaterialsOnlyForTheGroupsOfNow)
{
    const MaterialId grey = PlainMaterial("test grey");
    const MaterialId brown = PlainMaterial("test brown");
    PortalPolyObject* a = MakeBox(g_bedA, TheSceneEngine.GetWorldRoot(), grey);
    ASSERT_NE(a, nullptr);
    PortalPolyObject* b = MakeBox(g_bedB, a->GetSlot(), brown);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(a->wallTextures.size(), 4u);
    // A turned box stands straight again.
    PlacementRecord turned;
    a->GetPositionAndRotation(turned);
    turned.rotation.SetRotationY(0.5f);
    a->SetPositionAndRotation(turned);

    EditorDocumentPointer->selectedItem = a;
    const bool closed = WithDialogFromMenu([&](D& dialog) {
        auto* recolor = Control<wxButton>(dialog, D::IdRecolor);
        Press(recolor);
        EXPECT_EQ(dialog.GetRecoveryBedGroups().size(), 2u);
        EXPECT_EQ(CountNamed("Recovery bed "), 12);
        for (const char* name : {"Recovery bed 1 side 1", "Recovery bed 2 side 6"})
            EXPECT_EQ(CountNamed(name), 1) << name;
        // The grey box comes first (its id is the smaller), in red, green, blue... order.
        const Material* bottom = TheMaterialContainer.Find(a->floorTextures.exterior.material);
        ASSERT_NE(bottom, nullptr);
        EXPECT_EQ(bottom->name, "Recovery bed 1 side 1");
        ASSERT_NE(bottom->parameters, nullptr);
        EXPECT_FLOAT_EQ(bottom->parameters->diffuse.x, 1.0f);
        EXPECT_FLOAT_EQ(bottom->parameters->diffuse.y, 0.0f);
        EXPECT_TRUE(bottom->parameters->unlit);
        const Material* top = TheMaterialContainer.Find(b->ceilingTextures.interior.material);
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->name, "Recovery bed 2 side 2");
        const Material* lastWall = TheMaterialContainer.Find(b->wallTextures[3].exterior.material);
        ASSERT_NE(lastWall, nullptr);
        EXPECT_EQ(lastWall->name, "Recovery bed 2 side 6");
        EXPECT_FLOAT_EQ(lastWall->parameters->diffuse.z, 1.0f); // cyan
        PlacementRecord straight;
        a->GetPositionAndRotation(straight);
        EXPECT_TRUE(straight.rotation == Matrix4());

        // Again: the same two groups under their new keys, and nothing for
        // the groups of the first press.
        Press(recolor);
        EXPECT_EQ(dialog.GetRecoveryBedGroups().size(), 2u);
        EXPECT_EQ(CountNamed("Recovery bed "), 24);
        EXPECT_EQ(CountNamed("Recovery bed 3"), 0);
        EXPECT_EQ(CountNamed("Recovery bed 1 side 1"), 2);

        // Nothing without a selected item.
        EditorDocumentPointer->selectedItem = nullptr;
        Press(recolor);
        EXPECT_EQ(CountNamed("Recovery bed "), 24);
        Press(Control<wxButton>(dialog, D::IdClose));
    });
    EXPECT_TRUE(closed);
}

} // namespace
} // namespace tarvik

int main(int argc, char** argv)
{
    using namespace tarvik;
    // The test's shapes go before the scene does, the inner box first.
    return editor_program::RunEditorTests(argc, argv, "tarvik_settings_dialog_", {&g_bedB, &g_bedA});
}
