// studio with the sample plant in the layout that PICTURE_LAYOUT names
// ("runtime", the default, or "editor"): the picture view opens on the
// plant's operator display, whose level bar, numbers and trend follow the
// running plant, and whose pump switch runs its click procedure, also when
// clicked with the mouse. A screenshot of the running display is kept in the
// build tree.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>

#include "app/central_command.h"
#include "app/document/simulation_document.h"
#include "app/generic_event.h"
#include "app/main_frame.h"
#include "app/tests/gui_test_program.h"
#include "app/tests/throwing_assert_app.h"
#include "app/views/install_views.h"
#include "app/views/picture_base_2d.h"
#include "app/views/display_element_window.h"
#include "app/views/picture_view.h"
#include "language/values/numobj.h"
#include "simulation/objects/simobj.h"
#include "simulation/runtime/executive.h"

namespace tarvik {

// Runs the real program on the sample plant and checks its live windows, first through a click
// event handed to the view, then through the system mouse. RunGuiTests gets this string's address
// from main, and PlantApp::Arguments puts the string on the command line. Both tests share one
// program and one executive, so a test meets the plant as the one before left it. Waiting goes
// through RunEventsUntil, because the plant runs on while events are handled.
std::string g_plantFile;

// The variable is read anew at each call, so the arguments, the parent check and the screenshot's
// name agree on the layout. Unset or any other value gives the runtime layout.
bool EditorLayoutAsked()
{
    const char* layout = std::getenv("PICTURE_LAYOUT");
    return layout && std::string(layout) == "editor";
}

class PlantApp : public ThrowingAssertApp {
protected:
    std::vector<std::string> Arguments() const override
    {
        if (EditorLayoutAsked())
            return {"studio", g_plantFile, "/editor"};
        return {"studio", g_plantFile};
    }
};

} // namespace tarvik

wxIMPLEMENT_APP_NO_MAIN(tarvik::PlantApp);

namespace tarvik {
namespace {

// Null both for an unknown name and for an item of another kind; the kind check comes first
// because static_cast itself checks nothing. Callers assert the result before use.
SimObj* Unit(const std::string& name)
{
    SimObjBase* item = GetSimulationExecutive().system.FindItemByName(name, 0);
    return item && item->IsKindOf(kTypeSimObj) ? static_cast<SimObj*>(item) : nullptr;
}

TEST(SampleDisplay, OpensOnTheOperatorDisplayAndFollowsThePlant)
{
    wxMainFrame* frame = GetMainFrameOrNull();
    ASSERT_NE(frame, nullptr);
    auto* view = dynamic_cast<wxPictureView*>(frame->pictureView);
    ASSERT_NE(view, nullptr);
    if (EditorLayoutAsked()) {
        EXPECT_EQ(view->GetParent(), frame->pictureContainer);
    } else {
        EXPECT_EQ(view->GetParent(), frame);
    }
    SimulationExecutive& executive = GetSimulationExecutive();
    // A running state alone would not do: the counter must also reach 1, so the checks below see a
    // plant that has stepped.
    ASSERT_TRUE(RunEventsUntil([&] { return executive.runState == 1 && executive.intervalCounter >= 1; }, 15000));

    PictureBase_2D& picture = view->Picture();
    SimObj* tank = Unit("T101 Feed tank");
    SimObj* pump = Unit("P101 Feed pump");
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(pump, nullptr);
    std::vector<int32_t> kinds;
    for (NODrawingData* e : picture.Elements())
        kinds.push_back(e->displayKind);
    for (int32_t kind : {0, 2, 3, 4, 5})
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << "display kind " << kind;
    EXPECT_GE(picture.ObjectDrawings().size(), 5u);

    // The level moves as the plant runs.
    const float level = tank->FindVariable("Level")->GetFloat();
    const uint32_t interval = executive.intervalCounter;
    // Waits by the interval counter and not by time, so a slow machine merely takes longer, up to
    // 10 seconds. The level has to differ afterwards; in which direction is left open.
    ASSERT_TRUE(RunEventsUntil([&] { return executive.intervalCounter >= interval + 2; }, 10000));
    EXPECT_NE(tank->FindVariable("Level")->GetFloat(), level);

    wxRect rect = frame->GetScreenRect();
    wxScreenDC screen;
    wxBitmap shot(rect.width, rect.height);
    wxMemoryDC memory(shot);
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    // The bitmap must leave the memory DC before it is saved, as wxWidgets does not allow other
    // use of a bitmap still selected into one.
    memory.SelectObject(wxNullBitmap);
    const std::string shotName = EditorLayoutAsked() ? std::string(TARVIK_SCREENSHOT) + ".editor.png" : TARVIK_SCREENSHOT;
    EXPECT_TRUE(shot.SaveFile(shotName, wxBITMAP_TYPE_PNG));

    // The pump's switch runs its click procedure, which flips the run switch.
    NODrawingData* button = nullptr;
    for (NODrawingData* e : picture.Elements())
        if (e->displayKind == 4 && e->owner == pump)
            button = e;
    ASSERT_NE(button, nullptr);
    const int16_t running = pump->FindVariable("Running")->GetShort();
    // The event names the switch by its owner's id and the drawing's id and goes straight to the
    // view's handler, so the mouse is not involved.
    GenericEvent click(2);
    click.value = pump->id;
    click.secondValue = button->id;
    EXPECT_TRUE(view->GetEventHandler()->ProcessEvent(click));
    EXPECT_EQ(pump->FindVariable("Running")->GetShort(), 1 - running);
}

TEST(SampleDisplay, ThePumpSwitchClickedWithTheMouseStartsThePump)
{
    wxMainFrame* frame = GetMainFrameOrNull();
    ASSERT_NE(frame, nullptr);
    auto* view = dynamic_cast<wxPictureView*>(frame->pictureView);
    ASSERT_NE(view, nullptr);
    SimulationExecutive& executive = GetSimulationExecutive();
    ASSERT_TRUE(RunEventsUntil([&] { return executive.runState == 1; }, 15000));
    SimObj* pump = Unit("P101 Feed pump");
    ASSERT_NE(pump, nullptr);
    NumObj* running = pump->FindVariable("Running");
    NumObj* flow = executive.system.globalDynamic.Find("FeedFlow");
    ASSERT_NE(flow, nullptr);
    // The test before may have left the pump on. The flow has to fall to 0 first; otherwise a flow
    // above 0 at the end could date from before the click.
    running->SetShort(0);
    ASSERT_TRUE(RunEventsUntil([&] { return flow->GetFloat() == 0.0f; }, 10000));

    wxDisplayNO* button = nullptr;
    for (NODrawingData* e : view->Picture().Elements())
        if (e->displayKind == 4 && e->owner == pump)
            button = DisplayWindowOf(e);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsShown());
    wxUIActionSimulator mouse;
    mouse.MouseMove(button->ClientToScreen(wxPoint(button->GetClientSize().x / 2, button->GetClientSize().y / 2)));
    // The condition is never met, so this just handles events for 200 ms, letting the move arrive
    // before the click.
    RunEventsUntil([] { return false; }, 200);
    mouse.MouseClick();
    EXPECT_TRUE(RunEventsUntil([&] { return running->GetShort() == 1; }, 5000));
    // The next intervals pump.
    EXPECT_TRUE(RunEventsUntil([&] { return flow->GetFloat() > 0.0f; }, 10000));
    mouse.MouseMove(wxPoint(0, 0));

    g_CentralCommand.RequestStop();
}

} // namespace
} // namespace tarvik

int main(int argc, char** argv)
{
    tarvik::GuiTestProgram program;
    program.folderPrefix = "tarvik_sample_display_";
    program.samplePlant = &tarvik::g_plantFile;
    program.beforeStart = [] {
        tarvik::InstallSimulationDocument();
        tarvik::InstallPictureViews();
    };
    return tarvik::RunGuiTests(argc, argv, program);
}
