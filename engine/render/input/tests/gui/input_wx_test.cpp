// Keyboard and mouse through a real window's wx events (under Xvfb): what the
// events leave in the handler's key table and mouse sums at each poll.
#include "engine/render/input/input_devices.h"
#include "engine/render/input/key_codes.h"

#include <stdexcept>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/window.h>

namespace tarvik {

// Opens no window of its own, as the fixture makes one per test. A wx assertion becomes an
// exception, which GoogleTest reports as a failure of the running test instead of a dialog that
// waits for an answer.
class InputTestApp : public wxApp {
public:
    // The base version, not called here, would parse the command line.
    bool OnInit() override { return true; }
    void OnAssertFailure(const wxChar* file, int line, const wxChar* func, const wxChar* cond,
                         const wxChar* msg) override
    {
        throw std::runtime_error(wxString::Format("%s:%d %s %s %s", file, line, func, cond, msg).ToStdString());
    }
};

namespace {

// Works off queued and native events. One handled event may queue others, hence several rounds,
// with a fixed number so that it comes to an end.
void Settle()
{
    for (int i = 0; i < 10; ++i) {
        wxTheApp->ProcessPendingEvents();
        while (wxTheApp->Pending())
            wxTheApp->Dispatch();
        // With true, a nested call returns quietly instead of raising an assertion, which would
        // throw here.
        wxTheApp->Yield(true);
    }
}

// One focused window with a handler per test. Key and Mouse hand made-up events straight to the
// canvas, so those tests depend on neither the real pointer nor the display's timing.
class WxInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "input", wxPoint(0, 0), wxSize(400, 300));
        canvas = new wxWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(400, 300), wxWANTS_CHARS);
        frame->Show();
        canvas->SetFocus();
        Settle();
        handler = std::make_unique<InputDeviceHandlerWx>(canvas);
        // Turns off the X11 default: movement then counts while a button is held, and the real
        // pointer is left where it is.
        handler->SetPointerWarp(false);
        // This also acquires the handler, which the mouse test relies on: it sends its events
        // before its first poll.
        SetInputActive(true);
    }
    void TearDown() override
    {
        SetInputActive(false);
        // The handler goes while the canvas still exists, so that it can unbind its events.
        handler.reset();
        frame->Destroy();
        // A frame is deleted later, from the event loop, so the loop has to run before the next
        // test.
        Settle();
    }
    void Key(wxEventType type, int code, uint32_t raw = 0)
    {
        wxKeyEvent event(type);
        event.m_keyCode = code;
        event.m_rawCode = raw;
        event.SetEventObject(canvas);
        canvas->GetEventHandler()->ProcessEvent(event);
    }
    // The button is not set, since wx derives it from the event type.
    void Mouse(wxEventType type, int x, int y, int wheel = 0)
    {
        wxMouseEvent event(type);
        event.m_x = x;
        event.m_y = y;
        event.m_wheelRotation = wheel;
        event.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
        event.SetEventObject(canvas);
        canvas->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* frame = nullptr;
    wxWindow* canvas = nullptr;
    std::unique_ptr<InputDeviceHandlerWx> handler;
};

TEST_F(WxInput, KeyEventsFillTheKeyTableAtThePoll)
{
    EXPECT_TRUE(handler->HasDevices());
    Key(wxEVT_KEY_DOWN, 'W');
    Key(wxEVT_KEY_DOWN, WXK_SHIFT, 0xffe2);
    EXPECT_FALSE(handler->IsKeyDown(kKeyW)) << "the table changes only when polled";
    handler->Poll();
    EXPECT_TRUE(handler->IsKeyDown(kKeyW));
    EXPECT_TRUE(handler->IsKeyDown(kKeyRightShift));
    EXPECT_FALSE(handler->IsKeyDown(kKeyLeftShift));
    Key(wxEVT_KEY_UP, 'W');
    handler->Poll();
    EXPECT_FALSE(handler->IsKeyDown(kKeyW));
    // No key-up came for Shift, so it stays down over any number of polls.
    EXPECT_TRUE(handler->IsKeyDown(kKeyRightShift));
}

TEST_F(WxInput, WithInputInactiveThePollLeavesKeysAndSumsAlone)
{
    Key(wxEVT_KEY_DOWN, 'A');
    handler->Poll();
    ASSERT_TRUE(handler->IsKeyDown(kKeyA));
    SetInputActive(false);
    EXPECT_FALSE(handler->IsAcquired());
    // The release goes into the live table even now, and shows at the first poll after input is
    // active again.
    Key(wxEVT_KEY_UP, 'A');
    Mouse(wxEVT_MOTION, 10, 10);
    Mouse(wxEVT_MOTION, 20, 10);
    handler->Poll();
    EXPECT_TRUE(handler->IsKeyDown(kKeyA)) << "the key states are not touched";
    EXPECT_EQ(handler->mouseX, 0);
    SetInputActive(true);
    handler->Poll();
    EXPECT_FALSE(handler->IsKeyDown(kKeyA)) << "taken again, the keyboard reads its state";
    EXPECT_EQ(handler->mouseX, 0) << "movement while not taken is lost";
}

TEST_F(WxInput, MouseMovementSumsPerPollWhileAButtonIsHeld)
{
    // The press at (100, 100) is the starting point. The moves add 5 - 2 + 4 = 7 across and 1 + 0
    // - 2 = -1 down.
    Mouse(wxEVT_LEFT_DOWN, 100, 100);
    Mouse(wxEVT_MOTION, 105, 101);
    Mouse(wxEVT_MOTION, 103, 101);
    Mouse(wxEVT_MOTION, 107, 99);
    Mouse(wxEVT_MOUSEWHEEL, 107, 99, 120);
    handler->Poll();
    EXPECT_EQ(handler->mouseX, 7);
    EXPECT_EQ(handler->mouseY, -1);
    EXPECT_EQ(handler->mouseWheel, 120);
    EXPECT_TRUE(handler->buttons[0]);
    handler->Poll();
    EXPECT_EQ(handler->mouseX, 0) << "the next poll starts from 0";
    Mouse(wxEVT_LEFT_UP, 107, 99);
    handler->Poll();
    EXPECT_FALSE(handler->buttons[0]);
}

TEST_F(WxInput, ADisabledHandlerLetsGoAtTheNextPoll)
{
    handler->Poll();
    ASSERT_TRUE(handler->IsAcquired());
    handler->Disable();
    // Pressed while disabled: the key is recorded but not handed out until the handler is enabled
    // and polled.
    Key(wxEVT_KEY_DOWN, 'D');
    handler->Poll();
    EXPECT_FALSE(handler->IsAcquired());
    EXPECT_FALSE(handler->IsKeyDown(kKeyD));
    handler->Enable();
    handler->Poll();
    EXPECT_TRUE(handler->IsKeyDown(kKeyD));
}

TEST_F(WxInput, LosingFocusReleasesHeldKeys)
{
    Key(wxEVT_KEY_DOWN, 'S');
    wxFocusEvent lost(wxEVT_KILL_FOCUS);
    lost.SetEventObject(canvas);
    canvas->GetEventHandler()->ProcessEvent(lost);
    // The first poll after the press, so S was never handed out as down; the lost focus had
    // already cleared the live table.
    handler->Poll();
    EXPECT_FALSE(handler->IsKeyDown(kKeyS));
}

TEST_F(WxInput, RealKeyPressesReachTheTable)
{
    wxUIActionSimulator sim;
    canvas->SetFocus();
    // Simulated input comes back through the display server, so events must be worked off before
    // each poll.
    Settle();
    sim.KeyDown('w');
    Settle();
    handler->Poll();
    EXPECT_TRUE(handler->IsKeyDown(kKeyW));
    sim.KeyUp('w');
    Settle();
    handler->Poll();
    EXPECT_FALSE(handler->IsKeyDown(kKeyW));
}

TEST_F(WxInput, MouseLookWarpsThePointerBackToTheCentreAndKeepsTheMovement)
{
    // The handlers made here are temporaries that unbind again at the end of the statement,
    // leaving the fixture's own in place.
    EXPECT_TRUE(InputDeviceHandlerWx(canvas).WarpsPointer()) << "X11 allows warping";
    EXPECT_FALSE(InputDeviceHandlerWx(nullptr).WarpsPointer());
    handler->SetPointerWarp(true);
    handler->Poll();
    wxUIActionSimulator sim;
    canvas->SetFocus();
    Settle();
    if (!canvas->HasFocus())
        GTEST_SKIP() << "the window did not get the focus on this display";
    const wxPoint centre = canvas->ClientToScreen(wxPoint(200, 150));
    sim.MouseMove(centre);
    Settle();
    // Takes out whatever the way to the centre added, so that the next poll holds the second move
    // alone.
    handler->Poll();
    // Leads to (350, 170), 150 from the centre and past the limit of 100, which sets off the warp.
    sim.MouseMove(centre + wxPoint(150, 20));
    Settle();
    handler->Poll();
    EXPECT_EQ(handler->mouseX, 150) << "no button is needed for mouse look where the pointer can be warped";
    EXPECT_EQ(handler->mouseY, 20);
    const wxPoint now = wxGetMousePosition();
    EXPECT_NEAR(now.x, centre.x, 1) << "the pointer is back at the centre";
    EXPECT_NEAR(now.y, centre.y, 1);
    handler->Poll();
    EXPECT_EQ(handler->mouseX, 0) << "the warp itself is no movement";
}

TEST_F(WxInput, AWindowDestroyedFirstLeavesAHandlerThatStillGoes)
{
    // A child window is deleted at once, so the handler outlives its target from here on.
    canvas->Destroy();
    Settle();
    EXPECT_FALSE(handler->HasDevices());
    handler->Poll();
    handler.reset();
}

} // namespace
} // namespace tarvik

// Registers the application class without defining main, which follows below.
wxIMPLEMENT_APP_NO_MAIN(tarvik::InputTestApp);

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests comes before wx starts, so it works without a display.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    // wx gets an argument list of its own and does not see GoogleTest's options.
    int wxArgc = 1;
    char name[] = "input_test";
    char* wxArgv[] = {name, nullptr};
    if (!wxEntryStart(wxArgc, wxArgv))
        return 2;
    if (!wxTheApp->CallOnInit())
        return 3;
    const int result = RUN_ALL_TESTS();
    // wxEntry would make these closing calls itself; with the start done by hand they have to be
    // made here.
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
