// The 2D display built-ins against the real pictures of the main frame, and
// the 3D walk window's picture: its keys and its turn as the current picture.
// A plant built in code; procedures compiled and run through the executive.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/utils.h>

#include "app/central_command.h"
#include "app/document.h"
#include "app/floating_panes.h"
#include "app/generic_event.h"
#include "app/main_frame.h"
#include "app/tests/gui_test_program.h"
#include "app/tests/throwing_assert_app.h"
#include "app/user_options.h"
#include "app/views/display_element_window.h"
#include "app/views/install_views.h"
#include "app/views/picture_base_2d.h"
#include "app/views/picture_base_3d.h"
#include "app/views/picture_view.h"
#include "app/views/picture_window.h"
#include "app/views/window3d_builtins_link.h"
#include "builtins/display_builtins.h"
#include "builtins/simulation_builtins.h"
#include "core/exception_code.h"
#include "language/functions/function_library.h"
#include "language/procedures/procedure.h"
#include "language/units/unit_converter.h"
#include "simulation/objects/process_area.h"
#include "simulation/objects/simobj.h"
#include "simulation/objects/type_names.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/message_log.h"

namespace tarvik {

// Checks the display built-ins by compiling small procedures into an object of a plant, running
// the executive for one interval and comparing the results with the state of the pictures and
// floating windows. The fixture builds the plant afresh for each test, its Run helper turns
// statements into a simulate procedure, and R and Logged read back what came of them. The
// built-ins act on whichever picture the central command holds as current, so tests choose that
// picture first and hand it back to the main view before a floating window closes. Executive,
// message log, user options and central command are shared by the whole process, hence the resets
// in SetUp and TearDown.
class TestApp : public ThrowingAssertApp {
protected:
    // Only a program name is passed and no configuration file, so the tests work on the plant that
    // SetUp builds.
    std::vector<std::string> Arguments() const override { return {"studio"}; }
};

} // namespace tarvik

// Registers the application class with wxWidgets without generating a main function, because main
// below has to run the tests.
wxIMPLEMENT_APP_NO_MAIN(tarvik::TestApp);

namespace tarvik {
namespace {

// The executive's own object system, so that objects added through it are the ones that Run builds
// and steps.
SimulationObjectSystem& System()
{
    return GetSimulationExecutive().system;
}

// Gives null without a main frame or when the frame's view is of another class. The tests use the
// result directly, so they need the frame running with the picture views that main installs.
wxPictureView* MainView()
{
    wxMainFrame* frame = GetMainFrameOrNull();
    return frame ? dynamic_cast<wxPictureView*>(frame->pictureView) : nullptr;
}

// The walk window's stand-in: a plain window that counts the element activations it is sent.
class WalkOwner : public wxWindow {
public:
    explicit WalkOwner(wxWindow* parent) : wxWindow(parent, wxID_ANY) {}
    // Takes generic events with action 2 out of the normal handling and reports them as handled;
    // every other event goes on to wxWindow, so the window otherwise behaves as usual.
    bool ProcessEvent(wxEvent& event) override
    {
        if (auto* generic = dynamic_cast<GenericEvent*>(&event); generic && generic->action == 2) {
            activations.emplace_back(generic->value, generic->secondValue);
            return true;
        }
        return wxWindow::ProcessEvent(event);
    }
    // Pairs in order of arrival: the id of the object that has the element, then the element's own
    // id.
    std::vector<std::pair<int32_t, int32_t>> activations;
};

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The closing notice and the cleared selection come before Clear, while the objects they
        // may concern still exist.
        g_CentralCommand.Broadcast(kNotifyDocumentClosing);
        g_CentralCommand.SetSelectedObject(nullptr, false);
        System().Clear();
        System().changeZones.clear();
        GetMessageLog().ClearLog();
        // The key test changes both options, so each test starts with hot keys on whether or not a
        // run is active.
        g_UserOptions.SetFlag(0x10, true);
        g_UserOptions.hotKeysOnlyRunning = 0;
        unit = Make<ProcessArea>(kTypeProcessArea, "Unit");
        unit->drawing.SetRect(10, 10, 49, 39);
        tank = Make<SimObj>(kTypeSimObj, "Tank");
        unit->AddMember(tank);
        tank->drawing.SetRect(20, 20, 59, 49);
        level = tank->dynamicVariables.AddLocalFloat("level");
        level->SetFloat(62.5f);
        element = tank->drawing.AddElement();
        // The tank's left edge is 20 and its top 20, which puts the element at (80, 20). The
        // screenshot test looks for its pixel relative to this point, so the two must change
        // together.
        element->BindVariable(level, tank->drawing.left + 60, tank->drawing.top);
        element->width = 160;
        element->height = 120;
        element->SetBackground(230, 240, 255);
        // The probe is not a member of the unit; it hosts statements that need none of the tank's
        // variables.
        probe = Make<SimObj>(kTypeSimObj, "Probe");
        g_CentralCommand.SetCurrentPicture(&MainView()->Picture());
    }
    void TearDown() override
    {
        // Run switches to mode 2 and does not switch back itself, so the run is ended before its
        // objects are cleared.
        GetSimulationExecutive().SetRunMode(0);
        g_CentralCommand.SetCurrentPicture(&MainView()->Picture());
        g_CentralCommand.Broadcast(kNotifyDocumentClosing);
        System().Clear();
        Settle();
    }
    // The cast is unchecked: T must be the class that the system creates for the given type code.
    template <class T>
    static T* Make(int32_t type, const std::string& name)
    {
        auto* item = static_cast<T*>(System().Add(type, true));
        item->SetName(name);
        return item;
    }
    // Runs the statements in `owner`'s simulate procedure for one interval; r0, r1 ... hold the results.
    static void Run(SimObj* owner, const std::vector<std::string>& statements)
    {
        std::string text;
        for (size_t i = 0; i < statements.size(); ++i) {
            const std::string name = "r" + std::to_string(i);
            // The preset -99 tells a statement that never ran from one that returned 0, which is a
            // result many of these tests expect.
            owner->dynamicVariables.AddLocalFloat(name)->SetFloat(-99.0f);
            // Two statements "_GetCurrent2DDisplay()" and "0" become "r0 =
            // _GetCurrent2DDisplay();" and "r1 = 0;" on separate lines. They run in this order, so
            // a later statement may use an earlier result by its name.
            text += name + " = " + statements[i] + ";\n";
        }
        owner->programBlocks->DefaultBlock().Get(ProcedureKind::Simulate)->SetText(text);
        owner->MarkChangedAndRecompile();
        SimulationExecutive& executive = GetSimulationExecutive();
        executive.SetRunMode(0);
        // A failed build leaves only this function, not the calling test, which then goes on and
        // reads the preset values.
        ASSERT_TRUE(executive.Build(false));
        executive.RequestInitialisation(1);
        executive.SetRunMode(2);
        // Limit kind 4 counts intervals. Together with a burst of 1 it makes the statements run
        // once per call, which the exact window counts further down rely on.
        executive.settings.runLimitKind = 4;
        executive.settings.intervalBurst = 1;
        executive.RunStep();
    }
    // The index must belong to a statement that was passed to Run for this owner, since the
    // variable is made there.
    static float R(SimObj* owner, int i) { return owner->FindVariable("r" + std::to_string(i))->GetFloat(); }
    // Matches any part of a message, among those logged since the last ClearLog; tests clear the
    // log first when they ask about a single run.
    static bool Logged(const std::string& text)
    {
        for (const MessageLocation& message : GetMessageLog().Messages())
            if (message.text.find(text) != std::string::npos)
                return true;
        return false;
    }

    // The object system makes these objects, so the pointers hold until its Clear; level and
    // element belong to the tank.
    ProcessArea* unit = nullptr;
    SimObj* tank = nullptr;
    SimObj* probe = nullptr;
    NumObj* level = nullptr;
    NODrawingData* element = nullptr;
};

TEST_F(DisplayTest, TheMainPictureSwitchesAtItsNextRefresh)
{
    PictureBase_2D& picture = MainView()->Picture();
    picture.ShowArea(nullptr);
    const std::string T = std::to_string(tank->id);
    Run(probe, {"_GetCurrent2DDisplay()", "_ChangeDisplay(" + T + ")", "_GetCurrent2DDisplay()"});
    EXPECT_EQ(R(probe, 0), 0.0f);
    EXPECT_EQ(R(probe, 2), 0.0f); // nothing moves before the refresh
    // The refresh is sent by hand, and only then does the requested change take effect. The tank's
    // id was given, yet the picture ends up showing the unit, the area that contains the tank.
    g_CentralCommand.Broadcast(NotificationCode{kNotifyLiveValues, 0});
    EXPECT_EQ(picture.DisplayedAreaId(), unit->id);
    Run(probe, {"_GetCurrent2DDisplay()"});
    EXPECT_EQ(R(probe, 0), static_cast<float>(unit->id));
}

TEST_F(DisplayTest, ZonesGoThroughTheViewAndNotToA3DPicture)
{
    // The zone is defined in the system, while its content is kept by each picture.
    System().changeZones[1] = ChangeZone{1, 300, 20, nullptr};
    PictureBase_2D& picture = MainView()->Picture();
    picture.ShowArea(unit);
    const std::string T = std::to_string(tank->id);
    Run(probe, {"_SetChangeZone(1, " + T + ")"});
    EXPECT_EQ(picture.ZoneObject(1), tank);
    Run(probe, {"_ClearChangeZone(1)"});
    EXPECT_EQ(picture.ZoneContent(1), nullptr);

    // Declared before the picture that points to it, so the picture is destroyed first.
    WalkOwner owner(GetMainFrameOrNull());
    PictureBase_3D walk(&owner);
    walk.MakeCurrent();
    GetMessageLog().ClearLog();
    Run(probe, {"_SetChangeZone(1, " + T + ")", "_GetCurrent2DDisplay()", "_ChangeDisplay(" + T + ")"});
    // With a 3D picture current, the zone call and the query for the 2D display both answer 0.
    EXPECT_EQ(R(probe, 0), 0.0f);
    EXPECT_EQ(R(probe, 1), 0.0f);
    EXPECT_EQ(picture.ZoneContent(1), nullptr);
    EXPECT_FALSE(Logged("No 2D view open?")); // a picture is current, just not a 2D one
    int32_t position[2], size[2];
    EXPECT_FALSE(Function::GetCurrent2DWindowRect(position, size));
    walk.Release();
    EXPECT_EQ(g_CentralCommand.GetCurrentPicture(), &picture);
    EXPECT_TRUE(Function::GetCurrent2DWindowRect(position, size));
    // The rectangle is that of the whole view, not of the area drawn in it.
    EXPECT_EQ(size[0], MainView()->GetSize().x);
}

// A floating window's picture as the current one: zones go through its pane,
// and the 3D windows open over the floating window.
TEST_F(DisplayTest, ZonesOfAFloatingWindowGoThroughItsPane)
{
    System().changeZones[2] = ChangeZone{2, 200, 20, nullptr};
    wxWindow* window = g_CentralCommand.OpenFloatingWindow(wxPoint(60, 70), wxSize(420, 300));
    ASSERT_NE(window, nullptr);
    Settle();
    auto* centre = static_cast<wxPictureWindow*>(g_CentralCommand.PanesOf(window)->panes[FloatingViewPanes::Centre]);
    centre->Picture().ShowArea(unit);
    // Zone 2 must now land in this pane's picture and leave the main picture's zone 2 empty.
    g_CentralCommand.SetCurrentPicture(&centre->Picture());
    const std::string T = std::to_string(tank->id);
    Run(probe, {"_SetChangeZone(2, " + T + ")", "_GetCurrent2DDisplay()"});
    EXPECT_EQ(centre->Picture().ZoneObject(2), tank);
    EXPECT_EQ(MainView()->Picture().ZoneContent(2), nullptr);
    EXPECT_EQ(R(probe, 1), static_cast<float>(unit->id));
    int32_t position[2], size[2];
    ASSERT_TRUE(Function::GetCurrent2DWindowRect(position, size));
    EXPECT_EQ(size[0], window->GetSize().x);
    EXPECT_EQ(size[1], window->GetSize().y);
    Run(probe, {"_ClearChangeZone(2)"});
    EXPECT_EQ(centre->Picture().ZoneContent(2), nullptr);
    // The pane's picture goes with its window, so the main picture becomes current before the
    // windows close.
    g_CentralCommand.SetCurrentPicture(&MainView()->Picture());
    g_CentralCommand.CloseFloatingWindows();
    Settle();
}

TEST_F(DisplayTest, The3DPictureGivesTheCurrentPictureBackOnlyWhenItHoldsIt)
{
    WalkOwner owner(GetMainFrameOrNull());
    PictureBase* main = &MainView()->Picture();
    {
        PictureBase_3D walk(&owner);
        walk.MakeCurrent();
        EXPECT_EQ(g_CentralCommand.GetCurrentPicture(), &walk);
    } // the owner goes while its picture is current
    EXPECT_EQ(g_CentralCommand.GetCurrentPicture(), main);

    PictureBase_2D other(nullptr, nullptr, false);
    {
        PictureBase_3D walk(&owner);
        walk.MakeCurrent();
        // Another picture takes over while the 3D one still exists, so the 3D picture's end must
        // leave the current picture alone.
        g_CentralCommand.SetCurrentPicture(&other);
    }
    EXPECT_EQ(g_CentralCommand.GetCurrentPicture(), &other);
}

TEST_F(DisplayTest, The3DPictureKeys)
{
    WalkOwner owner(GetMainFrameOrNull());
    PictureBase_3D walk(&owner);
    // A fixed id gives the recorded activation a known second value.
    element->id = 6;
    // An empty list uses no key.
    EXPECT_FALSE(walk.HandleVirtualKey('A', 0));
    EXPECT_FALSE(walk.HandleVirtualKey(0x1B, 0)); // Escape means nothing here

    HotKey onElement;
    onElement.SetDisplayElement(element);
    onElement.keyCode = 'A';
    onElement.modifiers = 1;
    HotKey onArea;
    onArea.SetArea(unit);
    onArea.keyCode = 'B';
    walk.HotKeys() = {onArea, onElement};
    struct Case {
        int32_t key;
        uint16_t modifiers;
        bool used;
    };
    // Modifiers must match exactly: 5 contains the bit of 1 and is still refused, as is 0. B is in
    // the list but belongs to an area, which this picture does not act on. One case of the five
    // therefore activates the element.
    const Case cases[] = {{'A', 1, true}, {'A', 0, false}, {'A', 5, false}, {'B', 0, false}, {'C', 0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(walk.HandleVirtualKey(c.key, c.modifiers), c.used) << c.key << " " << c.modifiers;
    ASSERT_EQ(owner.activations.size(), 1u);
    EXPECT_EQ(owner.activations[0], std::make_pair(tank->id, 6));

    // Through a key event: only key-down counts.
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.m_keyCode = 'A';
    // The Control key gives modifier value 1, the one the element's hot key asks for.
    down.SetControlDown(true);
    wxKeyEvent up(wxEVT_KEY_UP);
    up.m_keyCode = 'A';
    up.SetControlDown(true);
    EXPECT_TRUE(walk.OnKey(down));
    EXPECT_FALSE(walk.OnKey(up));
    // The hub routes keys to the current picture: the walk window's while it holds the focus.
    walk.MakeCurrent();
    EXPECT_TRUE(g_CentralCommand.RouteKey(down));
    walk.HotKeys().clear();
    EXPECT_FALSE(g_CentralCommand.RouteKey(down));
    walk.HotKeys() = {onArea, onElement};
    // Hot keys switched off, or only while running: the key is not used.
    g_UserOptions.SetFlag(0x10, false);
    EXPECT_FALSE(walk.HandleVirtualKey('A', 1));
    g_UserOptions.SetFlag(0x10, true);
    g_UserOptions.hotKeysOnlyRunning = 1;
    GetSimulationExecutive().runState = 0;
    EXPECT_FALSE(walk.HandleVirtualKey('A', 1));
    g_UserOptions.hotKeysOnlyRunning = 0;
    // One activation comes from the table, one from OnKey and one from RouteKey; the refused keys
    // added none.
    EXPECT_EQ(owner.activations.size(), 3u);
}

// Drawn shapes on an element of the main picture; a colour beyond 255 is drawn at 255.
TEST_F(DisplayTest, ScreenshotOfDrawnShapes)
{
    // Run in the tank because the name level is resolved among its variables. The brush call takes
    // r0, the circle's result, so it must follow the circle. The line's colour 300, -20, 0 has to
    // come out as 255, 0, 0.
    Run(tank, {"_Draw2DCircle(level, 0, 0, 255, 3, 40, 40, 25)", "_Draw2DEllipse(level, 0, 160, 0, 2, 80, 10, 70, 40)",
               "_Draw2DLine(level, 300, -20, 0, 3, 10, 100, 150, 100)", "_Draw2DSetBrush(r0, 255, 220, 0)"});
    for (int i = 0; i < 3; ++i)
        EXPECT_GE(R(tank, i), 0.0f);
    PictureBase_2D& picture = MainView()->Picture();
    picture.ShowArea(unit);
    Settle();
    // The picture and its element windows painted into memory, as the screen shows them.
    const wxSize size = MainView()->GetClientSize();
    wxBitmap shot(size.x, size.y);
    {
        // The device context gets its own block because the bitmap must be released from it before
        // it is saved or converted.
        wxMemoryDC memory(shot);
        picture.Paint(memory);
        for (NODrawingData* shown : picture.Elements())
            if (wxDisplayNO* window = DisplayWindowOf(shown)) {
                // Each element is a window of its own with its origin at its top left corner, so
                // the origin is moved to the window's place before it paints over the picture.
                memory.SetDeviceOrigin(window->GetPosition().x, window->GetPosition().y);
                window->PaintTo(memory);
            }
    }
    EXPECT_TRUE(shot.SaveFile(std::string(TARVIK_SHOT_FOLDER) + "/display_shapes.png", wxBITMAP_TYPE_PNG));
    const wxImage image = shot.ConvertToImage();
    // The line runs from x = 10 to x = 150 at y = 100 within the element, so its middle is at 80,
    // 100 there and at 160, 120 in the picture.
    const int lineX = 80 + 80, lineY = 20 + 100; // the middle of the line, in the element at (80, 20)
    EXPECT_EQ(image.GetRed(lineX, lineY), 255);
    EXPECT_EQ(image.GetGreen(lineX, lineY), 0);
    EXPECT_EQ(image.GetBlue(lineX, lineY), 0);
}

// The view windows that procedures open go through the hub: sized for the
// area they show, and the walk window is reached through the engine editor.
TEST_F(DisplayTest, ProceduresOpenViewWindowsThroughTheHub)
{
    const std::size_t before = g_CentralCommand.floatingWindows.size();
    Run(probe, {"_CreateViewWindow()", "_CreateViewWindow(\"Unit\")", "_CreateViewWindow(\"Nowhere\")",
                "_Check3DExOpenState(r4)", "0", "_Switch3DExWindowTo2D(1)"});
    Settle();
    EXPECT_EQ(R(probe, 0), 0.0f);
    EXPECT_EQ(R(probe, 3), 1.0f);
    EXPECT_EQ(R(probe, 4), 0.0f) << "no walk window is open";
    // Three calls make three windows: a name that matches no area still opens one.
    ASSERT_EQ(g_CentralCommand.floatingWindows.size(), before + 3);
    int32_t right = 0, bottom = 0;
    unit->GetExtent(right, bottom);
    std::vector<wxSize> sizes;
    wxWindow* ofUnit = nullptr;
    for (const auto& [window, panes] : g_CentralCommand.floatingWindows) {
        sizes.push_back(window->GetSize());
        // The window for an area is its extent plus 10 in width and 35 in height, and this size is
        // how it is told from the others.
        if (window->GetSize() == wxSize(right + 10, bottom + 35))
            ofUnit = window;
    }
    // The remaining two windows have one of these sizes each; 410 x 335 is 400 x 300 with the same
    // 10 and 35 added.
    EXPECT_EQ(std::count(sizes.begin(), sizes.end(), wxSize(300, 400)), 1);
    EXPECT_EQ(std::count(sizes.begin(), sizes.end(), wxSize(410, 335)), 1);
    ASSERT_NE(ofUnit, nullptr) << right << " x " << bottom << ::testing::PrintToString(sizes);
    auto* centre = static_cast<wxPictureWindow*>(g_CentralCommand.PanesOf(ofUnit)->panes[FloatingViewPanes::Centre]);
    // The new window's area, too, is checked after a refresh.
    g_CentralCommand.Broadcast(NotificationCode{kNotifyLiveValues, 0});
    EXPECT_EQ(centre->Picture().DisplayedAreaId(), unit->id);

    // With the unit's window current, a switch to a walking area that is not
    // there leaves it open.
    g_CentralCommand.SetCurrentPicture(&centre->Picture());
    Run(probe, {"_Switch2DWindowTo3DEx(\"Nowhere\")"});
    Settle();
    EXPECT_EQ(g_CentralCommand.floatingWindows.size(), before + 3);
    g_CentralCommand.SetCurrentPicture(&MainView()->Picture());
    g_CentralCommand.CloseFloatingWindows();
    Settle();
}

// A procedure that opens windows every interval stops at the cap: the
// windows beyond it are not made and the log says why.
TEST_F(DisplayTest, ViewWindowsStopAtTheCapWithAMessage)
{
    g_CentralCommand.CloseFloatingWindows();
    Settle();
    ASSERT_TRUE(g_CentralCommand.floatingWindows.empty());
    // With a cap of 64 this is 36 calls. The first run stays below the cap; the second would reach
    // 72, so 28 windows open and 8 are refused.
    const std::vector<std::string> opens(kMaxViewWindows / 2 + 4, "_CreateViewWindow()");
    Run(probe, opens);
    Settle();
    EXPECT_EQ(g_CentralCommand.floatingWindows.size(), kMaxViewWindows / 2 + 4);
    EXPECT_FALSE(Logged("A view window was not opened"));
    Run(probe, opens); // the next interval
    Settle();
    EXPECT_EQ(g_CentralCommand.floatingWindows.size(), kMaxViewWindows);
    // The text holds the cap as a number, so it has to follow any change of kMaxViewWindows.
    EXPECT_TRUE(Logged("A view window was not opened: 64 view windows are open, the most there may be."));

    // Once some are closed, procedures may open them again.
    g_CentralCommand.CloseFloatingWindows();
    Settle();
    // Without this the message from the second run would still be found below.
    GetMessageLog().ClearLog();
    Run(probe, {"_CreateViewWindow()"});
    Settle();
    EXPECT_EQ(g_CentralCommand.floatingWindows.size(), 1u);
    EXPECT_FALSE(Logged("A view window was not opened"));
    g_CentralCommand.CloseFloatingWindows();
    Settle();
}

} // namespace
} // namespace tarvik

int main(int argc, char** argv)
{
    tarvik::GuiTestProgram program;
    program.folderPrefix = "tarvik_display_";
    // The document factory and the picture views are installed before the application starts, as
    // MainView needs a frame whose view is a wxPictureView.
    program.beforeStart = [] {
        tarvik::InstallDocumentFactory([] { return std::make_unique<tarvik::QuietDocument>(); });
        tarvik::InstallPictureViews();
    };
    program.afterStart = [] {
        // The converter is set up only if the start has not done so already.
        if (!tarvik::GetUnitConverter().IsInitialized())
            tarvik::GetUnitConverter().Initialize();
        tarvik::InstallSimulationBuiltIns();
        tarvik::GetFunctionLibrary().CreateBuiltIns();
        tarvik::GetSimulationExecutive().system.BuildTypeLibrary();
        tarvik::ConnectProcedureMessages();
    };
    return tarvik::RunGuiTests(argc, argv, program);
}
