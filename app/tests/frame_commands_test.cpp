// The main frame's commands in the editor layout over the sample plant, under
// a display: the accelerators with the focus in either pane, the run and build
// commands in each run state, the dialogs they open (each under a watchdog),
// the finds, the IO commands against the plant's user-defined server, the
// update handlers and the 3D commands through a fake editor link.
#include <clocale>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/radiobut.h>
#include <wx/dcmemory.h>
#include <wx/dcclient.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include "app/bulk_tags.h"
#include "app/central_command.h"
#include "app/dialogs/profiling_dialog.h"
#include "app/dialogs/run_burst_dialog.h"
#include "app/dialogs/small_dialogs.h"
#include "app/dialogs/io_default_dialog.h"
#include "app/dialogs/io_options_dialog.h"
#include "app/dialogs/metric_dialog.h"
#include "app/dialogs/user_input_dialog.h"
#include "app/document/simulation_document.h"
#include "app/main_frame.h"
#include "app/menus.h"
#include "app/message_view.h"
#include "app/shell_state.h"
#include "app/subsystem_links.h"
#include "app/tarvik_app.h"
#include "app/tests/gui_test_program.h"
#include "app/tests/throwing_assert_app.h"
#include "app/user_options.h"
#include "app/views/install_views.h"
#include "core/base/clock.h"
#include "core/base/user_notice.h"
#include "dcs/ud_server.h"
#include "language/procedures/procedure_kinds.h"
#include "simulation/objects/simobj.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/message_log.h"

namespace tarvik {

// No line here assigns this path: main hands its address to the test program as samplePlant. The
// application opens the plant under it, the build tests delete and look for the file there, and
// WriteFile puts its files in the same folder.
std::string g_plantFile;

class PlantApp : public ThrowingAssertApp {
protected:
    // The list is built when it is asked for, not when the object is made, so g_plantFile must
    // hold the plant's path by then. An earlier call would pass an empty name.
    std::vector<std::string> Arguments() const override { return {"studio", g_plantFile, "/editor"}; }
};

} // namespace tarvik

wxIMPLEMENT_APP_NO_MAIN(tarvik::PlantApp);

namespace tarvik {
namespace {

// Looks the frame up on each call instead of keeping a pointer. A missing frame becomes an
// exception, which ends the test with a message rather than with a null dereference.
wxMainFrame& Frame()
{
    wxMainFrame* frame = GetMainFrameOrNull();
    if (!frame)
        throw std::runtime_error("no main frame");
    return *frame;
}

SimulationExecutive& Executive()
{
    return GetSimulationExecutive();
}

// Copies the texts out of the log, so a result stays valid when a later command clears or extends
// the log. The order is that of the log, which the tests compare line by line.
std::vector<std::string> LogTexts()
{
    std::vector<std::string> texts;
    for (const MessageLocation& message : GetMessageLog().Messages())
        texts.push_back(message.text);
    return texts;
}

// Compares whole messages, not parts of them: "Stopped by user." would not match the message
// "\nStopped by user.", whose leading line break belongs to the text.
bool LogHas(const std::string& text)
{
    for (const std::string& line : LogTexts())
        if (line == text)
            return true;
    return false;
}

// Answers questions from a script (yes when it runs out) and records every text.
class ScriptedNotice : public UserNotice {
public:
    // Takes the place of the current notice for as long as the object lives, and the destructor
    // puts the former one back. Instances must therefore end in the reverse order of their making,
    // which block scope gives.
    ScriptedNotice() : previous_(SetUserNotice(this)) {}
    ~ScriptedNotice() override { SetUserNotice(previous_); }
    void Show(const std::string& text, const std::string& caption) override
    {
        shown.push_back(text);
        captions.push_back(caption);
    }
    // Each question uses up the front answer. With answers = {false} the first question gets no
    // and the second gets yes, so a test only scripts the answers up to its last no.
    bool Ask(const std::string& text, const std::string&) override
    {
        asked.push_back(text);
        if (answers.empty())
            return true;
        const bool answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    std::vector<bool> answers;
    // shown and captions grow together, so captions[i] belongs to shown[i]. The captions of
    // questions are not kept.
    std::vector<std::string> shown, captions, asked;

private:
    UserNotice* previous_;
};

// Runs `command` and, in turn, one of `steps` inside each modal dialog that
// comes up. A loop still running after the time is ended and fails the test.
void WithModals(const std::function<void()>& command, const std::vector<std::function<void(wxDialog&)>>& steps,
                int milliseconds = 10000)
{
    // These locals are captured by reference in both timer handlers. That holds because the
    // handlers run while command() is still on the stack, and both timers are stopped before the
    // function returns.
    bool hung = false;
    std::size_t ran = 0;
    AnsweredDialogs answered;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // With no step left, a further dialog is not touched here; it stays open until the
        // watchdog ends it and the test fails as hung.
        if (ran == steps.size())
            return;
        // The conditions are ordered: answered.Take is reached only for a dialog that is already
        // modal and on the screen. One that is still being built is passed over and looked at
        // again on a later tick.
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* open = dynamic_cast<wxDialog*>(window);
                open && open->IsModal() && open->IsShownOnScreen() && answered.Take(*open)) {
                Settle();
                // ran moves on before the step's body starts. If the timer fires again while the
                // step handles events, that tick can serve a nested dialog with the next step and
                // cannot start this one twice.
                steps[ran++](*open);
                // Leaves the loop at once, because the step may have closed or opened windows and
                // so changed the list being walked.
                return;
            }
    });
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* open = dynamic_cast<wxDialog*>(window); open && open->IsModal()) {
                // Ends every modal dialog, not just the newest, so that nested loops unwind and
                // command() can return. The failure is reported after that, by the check on hung.
                hung = true;
                open->EndModal(wxID_ABORT);
            }
    });
    poll.Start(50);
    // Fires once, counted from before the command. The limit covers all the steps together, so a
    // long list of dialogs may need a larger value than the default 10000.
    watchdog.StartOnce(milliseconds);
    // Blocks here while a dialog is modal. The timers have to be started first, since they are
    // what answers the dialog from inside its own event loop.
    command();
    poll.Stop();
    watchdog.Stop();
    // Checked after the command rather than in a handler, so a command that opens no dialog at all
    // also fails: ran stays 0 against one or more steps.
    EXPECT_EQ(ran, steps.size()) << "fewer modal dialogs came up than expected";
    EXPECT_FALSE(hung) << "a modal loop did not end";
}

// Passes a list of one step, so one dialog must come up. A second would find no step and wait for
// the watchdog.
void WithModal(const std::function<void()>& command, const std::function<void(wxDialog&)>& steps,
               int milliseconds = 10000)
{
    WithModals(command, {steps}, milliseconds);
}

// Sends the menu event straight to the frame, without a menu or a key. The call is synchronous: it
// returns when the handler does, which for a dialog command is after the dialog has closed.
void Command(int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(&Frame());
    Frame().ProcessWindowEvent(event);
}

void Click(wxWindow* window)
{
    // A failed ASSERT leaves only this function, not the test that called it, so the caller goes
    // on without the click having happened.
    ASSERT_NE(window, nullptr);
    wxUIActionSimulator mouse;
    const wxRect rect = window->GetScreenRect();
    // Aims at the middle of the window in screen coordinates: a button at x = 100 that is 80 wide
    // is hit at 140. The window must be visible and uncovered there, since this is a real pointer
    // click.
    mouse.MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
    // Lets the window handle the pointer's arrival before the button goes down.
    Settle();
    mouse.MouseClick();
    Settle();
}

// The key goes to whatever has the keyboard focus, so callers set the focus first. A key that
// opens a modal dialog does not return from here until that dialog closes.
void Key(int code, int modifiers = wxMOD_NONE)
{
    wxUIActionSimulator keyboard;
    keyboard.Char(code, modifiers);
    Settle();
}

// Searches depth first and tries the window itself before its children, so it can be given the
// frame or the pane. Returns null when the tree holds no such control, which callers check.
wxMessageTextCtrl* MessagePane(wxWindow* window)
{
    if (auto* pane = dynamic_cast<wxMessageTextCtrl*>(window))
        return pane;
    for (wxWindow* child : window->GetChildren())
        if (wxMessageTextCtrl* pane = MessagePane(child))
            return pane;
    return nullptr;
}

wxBitmap Shot(wxWindow& window)
{
    // The full size goes with the window DC, which covers the whole window and not just its client
    // area.
    const wxSize size = window.GetSize();
    wxBitmap shot(size.x, size.y);
    wxWindowDC source(&window);
    wxMemoryDC memory(shot);
    memory.Blit(0, 0, size.x, size.y, &source, 0, 0);
    // Takes the bitmap out of the memory DC before it is handed on; a bitmap still selected there
    // must not be drawn from or selected elsewhere.
    memory.SelectObject(wxNullBitmap);
    return shot;
}

// The window as it is drawn, with `over` (a dialog) pasted in at its place on the screen.
void SaveShot(wxWindow& window, const std::string& name, wxWindow* over = nullptr)
{
    for (wxWindow* top : wxTopLevelWindows) {
        // Refresh only marks a window as needing paint; Update has it painted now. All top-level
        // windows are done, as the picture may join two of them.
        top->Refresh();
        top->Update();
    }
    // The condition is never true, so this simply runs events for the full 300 ms and gives the
    // screen time to show the new drawing.
    RunEventsUntil([] { return false; }, 300);
    wxBitmap shot = Shot(window);
    if (over) {
        wxMemoryDC memory(shot);
        // Turns the dialog's screen position into one inside the picture: a dialog at (500, 400)
        // over a frame at (100, 50) is pasted at (400, 350).
        const wxPoint at = over->GetScreenPosition() - window.GetScreenPosition();
        memory.DrawBitmap(Shot(*over), at);
        memory.SelectObject(wxNullBitmap);
    }
    EXPECT_TRUE(shot.SaveFile(std::string(TARVIK_SHOT_DIR) + "/" + name, wxBITMAP_TYPE_PNG));
}

// Brings the plant to "built and stopped" with an empty log.
void Stopped()
{
    // RequestStop only asks. The run ends while events are handled, hence the wait for the state
    // to leave 1.
    if (Executive().runState == 1)
        g_CentralCommand.RequestStop();
    RunEventsUntil([] { return Executive().runState != 1; }, 5000);
    // Puts back the run kind that several tests compare with 1 and that the update handler test
    // changes.
    g_UserOptions.runTerminateCond = 1;
    // A state such as -1 from a failed build is simply set to 0. No build is run here, so the
    // interval counter keeps its value.
    if (Executive().runState != 0) {
        Executive().runState = 0;
    }
    // Comes last so that messages from the stopping run are gone too; the tests compare the log
    // from its first line.
    GetMessageLog().ClearLog();
}

// Tests move the object into InstallEngineLink and keep a raw pointer to read the records. That
// pointer must not be used once InstallEngineLink(nullptr) has taken the engine out.
class RecordingEngine : public EngineLink {
public:
    void PlayEngineSound(const std::string& name) override { played.push_back(name); }
    void StopEngineSounds() override { ++stops; }
    std::vector<std::string> played;
    int stops = 0;
};

// The first test: the start-up run is going; Pause stops it whichever pane has the focus.
TEST(FrameCommands, PauseStopsTheRunningPlantAndTheEngineSounds)
{
    // Waits for the run that the application starts by itself. Calling Stopped() first would end
    // that run and leave nothing to pause.
    ASSERT_TRUE(RunEventsUntil([] { return Executive().runState == 1; }, 15000));
    auto engine = std::make_unique<RecordingEngine>();
    RecordingEngine* sounds = engine.get();
    InstallEngineLink(std::move(engine));
    wxMessageTextCtrl* pane = MessagePane(&Frame());
    ASSERT_NE(pane, nullptr);
    Frame().Raise();
    // The key is sent with the focus in the message pane, away from the picture, so it must find
    // its way up to the frame.
    pane->SetFocus();
    Settle();
    Key(WXK_PAUSE);
    ASSERT_TRUE(RunEventsUntil([] { return Executive().runState == 0; }, 5000));
    EXPECT_TRUE(LogHas("\nStopped by user."));
    EXPECT_EQ(g_SavedRunKind, 1);
    // Asks for at least one stop rather than exactly one, so the test does not depend on how often
    // the sounds are silenced while a run ends.
    EXPECT_GE(sounds->stops, 1);
    InstallEngineLink(nullptr);
}

// The accelerators of the Build menu reach the frame from the picture view and from the message view.
TEST(FrameCommands, AcceleratorsReachTheFrameFromEitherPane)
{
    Stopped();
    wxWindow* panes[] = {Frame().pictureView, MessagePane(&Frame())};
    for (wxWindow* focus : panes) {
        ASSERT_NE(focus, nullptr);
        SCOPED_TRACE(focus->GetClassInfo()->GetClassName());
        Frame().Raise();
        focus->SetFocus();
        Settle();
        // Cleared in each pass because the next check compares the whole log, which must hold just
        // the two initialization lines.
        GetMessageLog().ClearLog();
        Key(WXK_F3);
        EXPECT_EQ(LogTexts(), (std::vector<std::string>{"Starting initialization.", "Initialization complete."}));

        // The single step is measured against the counter just before it, since the second pass
        // starts from wherever the first one left off.
        const uint32_t before = Executive().intervalCounter;
        Key(WXK_F10);
        EXPECT_EQ(Executive().intervalCounter, before + 1);
        EXPECT_EQ(Executive().runState, 0);
        EXPECT_EQ(g_UserOptions.runTerminateCond, 1);

        GetMessageLog().ClearLog();
        Key(WXK_F7);
        EXPECT_EQ(Executive().runState, 0);
        // Must be an ASSERT: front() on an empty vector is undefined, so the test has to end here
        // when nothing was logged.
        ASSERT_FALSE(LogTexts().empty());
        EXPECT_EQ(LogTexts().front(), "Starting build.");
    }
}

// Puts the plant into each run state by hand and tells the outcome from the interval counter.
// Starting from 7, a plain step gives 8, a rebuild followed by a step gives 1, and a refused
// command leaves 7.
TEST(FrameCommands, RunOnceActsByRunState)
{
    // After a failed build the build starts the intervals again from 0.
    struct Case {
        int32_t state;
        bool steps;
        bool rebuilds;
    };
    const Case cases[] = {{0, true, false}, {-1, true, true}, {1, false, false}, {-2, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Stopped();
        Executive().intervalCounter = 7;
        // Set after Stopped(), which would turn it back into 0. The state 1 written here marks the
        // plant as running without a run having been started.
        Executive().runState = c.state;
        Command(6097);
        EXPECT_EQ(Executive().intervalCounter, c.rebuilds ? 1u : c.steps ? 8u : 7u);
        // Both stepping cases end in 0, even the one that began at -1, because the rebuild
        // succeeds. The refused cases keep the state they were given.
        EXPECT_EQ(Executive().runState, c.steps ? 0 : c.state);
        if (c.steps) {
            EXPECT_TRUE(LogHas(c.rebuilds ? "Stopped after 1 interval (1 total)." : "Stopped after 1 interval (8 total)."));
        }
    }
    // The last case leaves -2 behind, which would make later commands refuse to run.
    Executive().runState = 0;
}

TEST(FrameCommands, BuildCleanAsksLogsAndSavesOnlyANamedGoodBuild)
{
    Stopped();
    auto* document = static_cast<SimulationDocument*>(GetTarvikApp()->GetDocument());
    // The later checks look at the file under g_plantFile, so they mean something only if the
    // document saves to that same path.
    ASSERT_EQ(document->fileName, g_plantFile);
    {
        ScriptedNotice notice;
        // Refuses the one question. The empty log and the unchanged write time then show that
        // neither the build nor the save took place.
        notice.answers = {false};
        const auto stamp = std::filesystem::last_write_time(g_plantFile);
        Command(6094);
        EXPECT_EQ(notice.asked, (std::vector<std::string>{"Please confirm the build clean."}));
        EXPECT_TRUE(LogTexts().empty());
        EXPECT_EQ(std::filesystem::last_write_time(g_plantFile), stamp);
    }
    {
        ScriptedNotice notice;
        // With the file gone beforehand, its presence after the command proves that the build
        // saved it. The question is answered yes, as the script is empty.
        std::filesystem::remove(g_plantFile);
        Command(6094);
        EXPECT_EQ(LogTexts(), (std::vector<std::string>{"Starting build.", "Build clean complete."}));
        EXPECT_EQ(Executive().runState, 0);
        EXPECT_TRUE(std::filesystem::exists(g_plantFile));
    }
    {
        // A procedure that does not compile fails the build: nothing is saved.
        auto* broken = static_cast<SimObj*>(Executive().system.Add(kTypeSimObj, true));
        broken->SetName("Broken");
        // The text cannot be parsed, so the build meets a compile error in an object that is
        // otherwise ordinary. The object is marked as changed afterwards so that the new text is
        // compiled.
        broken->programBlocks->DefaultBlock().Get(ProcedureKind::Init)->SetText("this is ((( not code\n");
        broken->MarkChangedAndRecompile();
        ScriptedNotice notice;
        std::filesystem::remove(g_plantFile);
        Command(6094);
        EXPECT_EQ(LogTexts().front(), "Starting build.");
        EXPECT_EQ(LogTexts().back(), "*** Build FAILED ***.");
        EXPECT_EQ(Executive().runState, -1);
        EXPECT_FALSE(std::filesystem::exists(g_plantFile));
        // Removes the broken object and builds again, which brings back both a good run state and
        // the plant file for the tests that follow. The pointer must not be used past this line.
        Executive().system.DeleteItem(broken);
        Command(6094);
        EXPECT_EQ(LogTexts().back(), "Build clean complete.");
        EXPECT_TRUE(std::filesystem::exists(g_plantFile));
    }
}

// The length is the leading number of the text, held between 1 and 2147483647. So "12abc" gives
// 12, "x" and "" give 1, and 2147483648, one past the top, gives 2147483647.
TEST(FrameCommands, BurstLengthFromTheTypedText)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"0", 1}, {"-3", 1}, {"x", 1}, {"", 1}, {"12abc", 12}, {" 7", 7}, {"2147483647", 2147483647},
        {"2147483648", 2147483647}, {"99999999999999999999999", 2147483647}, {"-99999999999999999999", 1},
    };
    for (const auto& [text, length] : cases)
        EXPECT_EQ(BurstLengthFromText(text), length) << text;
}

TEST(FrameCommands, RunBurstRunsTheTypedIntervalsAndSoundsTheDing)
{
    Stopped();
    auto engine = std::make_unique<RecordingEngine>();
    RecordingEngine* sounds = engine.get();
    InstallEngineLink(std::move(engine));
    // Both flags start cleared, so the sound flag found set afterwards can only come from the
    // click, and the other must still be clear.
    g_UserOptions.SetFlag(RunBurstDialog::kSoundAfterBurst, false);
    g_UserOptions.SetFlag(RunBurstDialog::kRunOnAfterBurst, false);
    const uint32_t before = Executive().intervalCounter;
    // The whole dialog runs inside Key, so the checks below it see the finished burst.
    WithModal([] { Key(WXK_F5, wxMOD_CONTROL); }, [](wxDialog& dialog) {
        auto* burst = dynamic_cast<RunBurstDialog*>(&dialog);
        ASSERT_NE(burst, nullptr);
        EXPECT_EQ(burst->GetTitle(), "Run-burst Options");
        EXPECT_EQ(burst->iterationsText->GetValue(), wxString::Format("%d", g_UserOptions.GetIntervalBurst()));
        EXPECT_EQ(wxWindow::FindFocus(), burst->iterationsText);
        SaveShot(dialog, "run_burst_dialog.png");
        // Typed without a click, relying on the focus checked above. The burst length is 3
        // afterwards, so the digit replaced the number that stood there instead of being added to
        // it.
        Key('3');
        Click(burst->audibleCheck);
        EXPECT_TRUE(burst->audibleCheck->GetValue());
        Click(XRCCTRL(dialog, "ID_RUN_BURST_OK_BUTTON", wxButton));
    });
    EXPECT_EQ(g_UserOptions.GetIntervalBurst(), 3);
    EXPECT_TRUE(g_UserOptions.IsFlagSet(RunBurstDialog::kSoundAfterBurst));
    EXPECT_FALSE(g_UserOptions.IsFlagSet(RunBurstDialog::kRunOnAfterBurst));
    EXPECT_EQ(Executive().intervalCounter, before + 3);
    // The message names the total count, not the length of the burst: with 8 intervals done
    // before, it reads 11 and not 3.
    EXPECT_TRUE(LogHas("Stopped after " + std::to_string(before + 3) + " intervals."));
    EXPECT_EQ(sounds->played, (std::vector<std::string>{"ding.wav"}));
    EXPECT_EQ(g_UserOptions.runTerminateCond, 1);

    // Cancel changes nothing and runs nothing.
    WithModal([] { Command(6096); }, [](wxDialog& dialog) {
        // A different digit is typed before Cancel. If the dialog stored its text anyway, the
        // burst length would be 9 instead of 3.
        Key('9');
        Click(XRCCTRL(dialog, "wxID_CANCEL", wxButton));
    });
    EXPECT_EQ(g_UserOptions.GetIntervalBurst(), 3);
    EXPECT_EQ(Executive().intervalCounter, before + 3);
    EXPECT_EQ(sounds->played.size(), 1u);
    InstallEngineLink(nullptr);
}

TEST(FrameCommands, AboutMetricsAndTheFloatingWindowOpenFromTheirCommands)
{
    Stopped();
    WithModal([] { Command(6117); }, [](wxDialog& dialog) {
        EXPECT_NE(dynamic_cast<wxAboutDlg*>(&dialog), nullptr);
        EXPECT_EQ(dialog.GetParent(), &Frame());
        dialog.EndModal(wxID_OK);
    });
    WithModal([] { Command(6087); }, [](wxDialog& dialog) {
        EXPECT_NE(dynamic_cast<wxMetricDlg*>(&dialog), nullptr);
        dialog.EndModal(wxID_CANCEL);
    });
    const std::size_t open = g_CentralCommand.floatingWindows.size();
    Command(6123);
    // Checked with an ASSERT because the loop below needs at least one entry to find a window.
    ASSERT_EQ(g_CentralCommand.floatingWindows.size(), open + 1);
    Settle();
    wxWindow* floating = nullptr;
    for (auto& [window, panes] : g_CentralCommand.floatingWindows)
        floating = window;
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(floating->GetSize(), wxSize(400, 300));
    // Closes the window again so that it cannot cover the frame or take the focus in later tests;
    // Settle lets the closing be carried out.
    g_CentralCommand.CloseFloatingWindows();
    Settle();
}

// Runs a search as a user would, typing the text and pressing the button. By the time it returns
// the dialog has closed and the hits can be read from the log.
void Find(int command, const std::string& text)
{
    WithModal([command] { Command(command); }, [&text](wxDialog& dialog) {
        auto* input = dynamic_cast<wxGenericUserInputDlg*>(&dialog);
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(input->lowerPrompt->GetLabel(), "Enter search string:");
        // The typed characters go to the focused control, so the focus is set here instead of
        // relying on where the dialog puts it.
        input->enteredText->SetFocus();
        wxUIActionSimulator keyboard;
        keyboard.Text(text.c_str());
        Settle();
        Click(input->okButton);
    });
}

TEST(FrameCommands, FindsPostTheirHitsAndCount)
{
    Stopped();
    struct Case {
        int command;
        const char* text;
        std::vector<std::string> hits;
    };
    // The same words are matched inside an object's name and description: "pump" finds one object,
    // while "101" finds five, listed in alphabetical order. A search without hits still logs its
    // first and last line.
    const Case cases[] = {
        {6074, "zzz", {}},
        {6074, "pump", {"P101 Feed pump"}},
        {6074, "101", {"E101 Steam heater", "LIC101 Level controller", "LV101 Outflow valve", "P101 Feed pump",
                       "T101 Feed tank"}},
        {6075, "nothing like this", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Find(c.command, c.text);
        std::vector<std::string> expected = {"Beginning search..."};
        expected.insert(expected.end(), c.hits.begin(), c.hits.end());
        // Only a count of 1 takes the singular; none gives "Search found 0 occurrences".
        expected.push_back(c.hits.size() == 1 ? "Search found 1 occurrence"
                                              : "Search found " + std::to_string(c.hits.size()) + " occurrences");
        // The log is not cleared between the cases here, so an exact match also requires each
        // search to begin with an empty log.
        EXPECT_EQ(LogTexts(), expected);
    }
    // In code: one call of the steam table, several of the tank level.
    Find(6075, "_SteamTemperatureFromPressure");
    EXPECT_EQ(LogTexts().back(), "Search found 1 occurrence");
    // Three lines are the opening, one hit and the count; the search below has two hits and so
    // four lines.
    EXPECT_EQ(LogTexts().size(), 3u);
    Find(6075, "TankLevel");
    EXPECT_EQ(LogTexts().back(), "Search found 2 occurrences");
    EXPECT_EQ(LogTexts().size(), 4u);
}

TEST(FrameCommands, UpdateHandlersFollowTheirStates)
{
    Stopped();
    // Sends the event that wx uses to ask for an item's state and returns it by value, with what
    // the handler wrote into it. The menu itself need not be open.
    auto update = [](int id) {
        wxUpdateUIEvent event(id);
        event.SetEventObject(&Frame());
        Frame().ProcessWindowEvent(event);
        return event;
    };
    struct ExitCase {
        int16_t launchMode;
        int32_t runKind;
        bool enabled;
    };
    const int16_t mode = LaunchMode;
    // The command goes off in just one of these combinations, launch mode 1 with run kind 1. The
    // same mode with kind 8, and modes 0 and 2, leave it on.
    for (const ExitCase& c : {ExitCase{0, 1, true}, ExitCase{1, 1, false}, ExitCase{1, 8, true}, ExitCase{2, 1, true}}) {
        LaunchMode = c.launchMode;
        g_UserOptions.runTerminateCond = c.runKind;
        EXPECT_EQ(update(6071).GetEnabled(), c.enabled) << c.launchMode << " " << c.runKind;
    }
    LaunchMode = mode;
    g_UserOptions.runTerminateCond = 1;
    EXPECT_FALSE(update(6077).GetEnabled());
    // The order matters: ending with false leaves the flag cleared for the tests that follow.
    for (bool on : {true, false}) {
        g_UserOptions.SetFlag(0x400, on);
        EXPECT_EQ(update(6091).GetChecked(), on);
    }
    // The plant has a user-defined server; without it both IO items go off.
    EXPECT_TRUE(update(6111).GetEnabled());
    EXPECT_TRUE(update(6112).GetEnabled());
    // The copy keeps hold of the servers while the executive's list is empty, so the same objects
    // can be put back at the end.
    std::vector<Ptr<DCSIServer>> servers = Executive().ioSystems;
    Executive().ioSystems.clear();
    EXPECT_FALSE(update(6111).GetEnabled());
    EXPECT_FALSE(update(6112).GetEnabled());
    Executive().ioSystems = servers;
}

std::string WriteFile(const std::string& name, const std::string& bytes)
{
    const std::string path = (std::filesystem::path(g_plantFile).parent_path() / name).string();
    // Written in binary so that the \r\n pairs in the test data reach the disk as they stand. The
    // temporary stream closes at the end of the statement, so the file is complete before its path
    // is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The answer travels through a global because ChooseAnswer is a plain function and has no state of
// its own. Set it before sending a command that asks for a file.
std::string g_choice;
std::string ChooseAnswer(const std::string&, bool)
{
    return g_choice;
}

TEST(FrameCommands, BulkTagCreateAndDumpOverTheUserDefinedServer)
{
    Stopped();
    wxMainFrame::FileChooser chooser = wxMainFrame::chooseFile;
    wxMainFrame::chooseFile = &ChooseAnswer;
    Ptr<DCSIServer> server = Executive().GetIOServer(kUserDefined);
    ASSERT_TRUE(server);
    ASSERT_EQ(server->GetCount(), 3);
    // Spaces around a name are dropped, those inside are kept. FIC 201 and PI300 are new; LI101
    // exists already and the second FIC 201 repeats the first, giving 2 created and 2 duplicates.
    // The line of blanks is skipped, but the empty line ends the list, so NEVER is not read.
    g_choice = WriteFile("tags.txt", "  FIC 201 \r\nLI101\r\nFIC 201\r\n   \r\nPI300\r\n\r\nNEVER\r\n");
    {
        ScriptedNotice notice;
        notice.answers = {true, true, true};
        Command(6111);
        ASSERT_EQ(notice.asked.size(), 3u);
        EXPECT_EQ(notice.asked[0], "Do you wish to create user defined tags?");
        EXPECT_EQ(notice.asked[2], "Problems happened, do you wish to see them?");
        EXPECT_EQ(notice.shown,
                  (std::vector<std::string>{"2 tags were created.", "2 tags were duplicates.\n\nLI101\nFIC 201\n"}));
        EXPECT_EQ(notice.captions[0], "Message");
    }
    // Three tags at the start plus the two created ones; the duplicates add nothing.
    EXPECT_EQ(server->GetCount(), 5);
    EXPECT_TRUE(server->FindItem("FIC 201"));
    EXPECT_FALSE(server->FindItem("NEVER"));

    g_choice = (std::filesystem::path(g_plantFile).parent_path() / "dump.txt").string();
    Command(6112);
    std::ifstream in(g_choice, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // The dump has one name per line in the server's order, with the new tags after the first
    // three, and plain \n endings even though the list was read with \r\n.
    EXPECT_EQ(bytes.str(), "LI101\nTI102\nXS101\nFIC 201\nPI300\n");

    // A file that does not open.
    g_choice = "/nonexistent/tags.txt";
    {
        ScriptedNotice notice;
        Command(6111);
        EXPECT_EQ(notice.shown, (std::vector<std::string>{"Unable to open '/nonexistent/tags.txt'."}));
    }
    // Takes the two added tags out again, so the server is back at its three tags for later tests.
    for (int i = 0; i < 2; ++i)
        server->DeleteItem(i == 0 ? "FIC 201" : "PI300");
    wxMainFrame::chooseFile = chooser;
}

// A server that refuses every name it is asked to create.
class RefusingServer final : public DCSIServer {
public:
    int GetBits() const override { return 0; }
    int ApplyBits(int, int) override { return 0; }
    void SetBit(unsigned, bool) override {}
    // Returns the opposite of what was expected, so a test of a bit fails whichever value the
    // caller hopes for.
    bool TestBit(unsigned, bool expected) const override { return !expected; }
    // Gives the user-defined type, so the server can take the place of the plant's own one in the
    // executive's list.
    int GetServerType() override { return kUserDefined; }
    int GetLiveServerType() override { return kUserDefined; }
    SerializeStatus Serialize(IRepository*) override { return 0; }
    // This refusal is what the test is about: each name in the file ends up among the tags that
    // were not created.
    bool CreateItem(const std::vector<std::string>&) override { return false; }
    bool DeleteItem(const char*) override { return false; }
    void Start() override {}
    void Stop() override {}
    bool SaveStructureFile(const char*) override { return false; }
    bool SaveValuesFile(const char*) override { return false; }
    bool LoadStructureFile(const char*, int32_t) override { return false; }
    bool LoadValuesFile(const char*) override { return false; }
};

TEST(FrameCommands, RefusedTagsAreListedAtOnceUpTo25AndAfterAQuestionFrom26)
{
    Stopped();
    wxMainFrame::FileChooser chooser = wxMainFrame::chooseFile;
    wxMainFrame::chooseFile = &ChooseAnswer;
    std::vector<Ptr<DCSIServer>> servers = Executive().ioSystems;
    // Replaces the whole list, so no other server can accept the names. The copy above holds the
    // plant's servers until they are put back.
    Executive().ioSystems = {Ptr<DCSIServer>(new RefusingServer)};
    for (int count : {25, 26}) {
        SCOPED_TRACE(count);
        std::string file, list;
        for (int i = 0; i < count; ++i) {
            file += "T" + std::to_string(i) + "\n";
            list += "T" + std::to_string(i) + "\n";
        }
        g_choice = WriteFile("refused.txt", file);
        // No answers are scripted, so every question gets yes; with 26 tags that includes the
        // question whether to see them.
        ScriptedNotice notice;
        Command(6111);
        const std::string heading = std::to_string(count) + " tags were not created.";
        // At 25 the heading and the list share one box. At 26 the heading moves into the question,
        // and the list follows in a box with a heading of its own.
        if (count == 25) {
            EXPECT_EQ(notice.shown, (std::vector<std::string>{"0 tags were created.", heading + "\n\n" + list}));
        } else {
            EXPECT_EQ(notice.asked.back(), heading + "  Do you wish to see them?");
            EXPECT_EQ(notice.shown, (std::vector<std::string>{"0 tags were created.", "Tags not created:\n\n" + list}));
        }
    }
    Executive().ioSystems = servers;
    wxMainFrame::chooseFile = chooser;
}

// Writes each call down as a short text, so a test can compare order and arguments in one go. The
// public fields set what the editor reports about itself; with shownPane at -1 none of the panes
// the tests ask about is shown.
class FakeSceneEditor : public SceneEditorLink {
public:
    bool HasEditorDocument() const override { return document; }
    void SetEditorMode(int mode) override { calls.push_back("mode " + std::to_string(mode)); }
    bool IsStairwaySelected() const override { return stairway; }
    void TogglePane(int pane) override { calls.push_back("pane " + std::to_string(pane)); }
    bool IsPaneShown(int pane) const override { return pane == shownPane; }
    void SetEditorViewToggles(bool first, bool second) override
    {
        // The two flags become digits: (true, false) is recorded as "views 10".
        calls.push_back(std::string("views ") + (first ? "1" : "0") + (second ? "1" : "0"));
    }
    bool IsPerspectiveReady() const override { return perspective; }
    void ToggleEditorFlag() override { calls.push_back("flag"); }
    bool document = true;
    bool stairway = false;
    bool perspective = false;
    int shownPane = -1;
    std::vector<std::string> calls;
};

TEST(FrameCommands, TheThreeDCommandsCallTheEditorWithTheirPanes)
{
    auto link = std::make_unique<FakeSceneEditor>();
    FakeSceneEditor* editor = link.get();
    InstallSceneEditorLink(std::move(link));
    // Pairs each command with the pane it toggles while no stairway is selected. Pane 2 is missing
    // because no command has it as its fixed pane: 6133 reaches it when a stairway is selected.
    const std::pair<int, int> panes[] = {{6132, 0}, {6133, 1}, {6134, 3},  {6135, 4},  {6136, 5},  {6137, 6},
                                         {6140, 7}, {6141, 8}, {6143, 9}, {6144, 10}, {6145, 11}, {6146, 15}};
    for (const auto& [id, pane] : panes) {
        editor->calls.clear();
        Command(id);
        EXPECT_EQ(editor->calls, (std::vector<std::string>{"pane " + std::to_string(pane)})) << id;
    }
    editor->stairway = true;
    editor->calls.clear();
    Command(6133);
    Command(6128);
    Command(6129);
    Command(6130); // no perspective view yet
    editor->perspective = true;
    Command(6130);
    Command(6131);
    // Seven commands were sent but only five calls are expected from six sends that matter: see
    // the first 6130, which came before the perspective view was ready and so leaves no entry.
    EXPECT_EQ(editor->calls, (std::vector<std::string>{"pane 2", "mode 3", "views 10", "views 01", "flag"}));

    // The Textures tool shows as toggled for either of its panes.
    wxToolBar* toolbar = Frame().GetToolBar();
    // Tool 6133 must be down for panes 1 and 2 and up for 3, while 6134 follows pane 3 alone. Pane
    // 3 comes last, so the test also sees 6133 released again.
    for (int shown : {1, 2, 3}) {
        editor->shownPane = shown;
        UpdatePaneToolStates();
        EXPECT_EQ(toolbar->GetToolState(6133), shown != 3) << shown;
        EXPECT_EQ(toolbar->GetToolState(6134), shown == 3) << shown;
    }

    // Without a document only the flag is flipped.
    editor->document = false;
    editor->calls.clear();
    for (int id : {6132, 6128, 6129, 6130, 6131})
        Command(id);
    EXPECT_EQ(editor->calls, (std::vector<std::string>{"flag"}));
    // Takes the fake out before the test ends; the raw pointer editor must not be used after this.
    InstallSceneEditorLink(nullptr);
}

// The real clock, with every tick a millisecond after the one before, so that
// each profiled procedure takes a measurable time.
class SteppingClock : public Clock {
public:
    // The real clock is fetched before this one is installed. Members are initialized in the order
    // of their declaration, so real_ must stay ahead of previous_; otherwise real_ could point to
    // this object and TickMilliseconds would call itself without end.
    SteppingClock() : real_(&GetClock()), previous_(SetClock(this)) {}
    ~SteppingClock() override { SetClock(previous_); }
    // The added offset grows by one with each call: real readings of 100, 100 and 101 come out as
    // 101, 102 and 104. Two readings in a row therefore differ by at least 1 ms.
    uint32_t TickMilliseconds() override { return real_->TickMilliseconds() + ++steps_; }
    int64_t PerformanceCounter() override { return real_->PerformanceCounter(); }
    int64_t PerformanceFrequency() override { return real_->PerformanceFrequency(); }
    std::time_t Now() override { return real_->Now(); }

private:
    Clock* real_;
    Clock* previous_;
    uint32_t steps_ = 0;
};

TEST(FrameCommands, ProfilingShowsAProfiledRunAndArmsWhenItCloses)
{
    Stopped();
    SimulationExecutive& executive = Executive();
    executive.profileStepsRequested = 3;
    executive.profileStepsDone = 0;
    executive.profiling = true;
    {
        // The stepping clock lives only for the three single steps, and the dialog is then opened
        // under the clock that was there before.
        SteppingClock clock;
        for (int i = 0; i < 3; ++i)
            Command(6097);
    }
    // The run turns profiling off by itself once the steps done reach the steps requested, here
    // after the third.
    EXPECT_FALSE(executive.profiling);
    EXPECT_EQ(executive.profileStepsDone, 3);

    // The dialog fills its lists under a desktop whose decimal separator is ','.
    const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
    // The old locale name was copied into a string first, because a later setlocale call may
    // overwrite the text that the earlier one returned.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "scripts/setup installs de_DE.UTF-8";
    WithModal([] { Command(6115); }, [&](wxDialog& dialog) {
        // Restored once the dialog has filled its lists. The checks below use std::stod, which
        // follows the locale and under a ',' separator would stop reading at the point.
        std::setlocale(LC_NUMERIC, numeric.c_str());
        auto* profiling = dynamic_cast<ProfilingDialog*>(&dialog);
        ASSERT_NE(profiling, nullptr);
        EXPECT_EQ(profiling->GetTitle(), "Profiling Dialog");
        ASSERT_EQ(profiling->systemList->GetItemCount(), 10);
        for (int row = 0; row < 10; ++row) {
            const std::string average = profiling->systemList->GetItemText(row, 0).ToStdString();
            const size_t point = average.find('.');
            // An average is either a bare "0" or has digits, a point and six decimals: in
            // "1.333333" the point is at 1 and the size is 8, that is 1 + 7. A comma from the
            // locale would fail this.
            EXPECT_TRUE(average == "0" || (point != std::string::npos && point > 0 && average.size() == point + 7 &&
                                           average.find_first_not_of("0123456789.") == std::string::npos))
                << average;
        }
        // Rows by their average, largest first; phases that never ran show zeros.
        std::vector<std::string> names;
        // Starts above any average expected here, so the first row passes. Only whole parts are
        // compared: 2.1 ahead of 2.9 counts as equal, while 2 ahead of 3 fails.
        int previous = 1 << 30;
        for (int row = 0; row < 10; ++row) {
            names.push_back(profiling->systemList->GetItemText(row, 2).ToStdString());
            const int key = static_cast<int>(std::stod(profiling->systemList->GetItemText(row, 0).ToStdString()));
            EXPECT_LE(key, previous);
            previous = key;
        }
        // Ten different names in ten rows, so sorting has neither lost a phase nor shown one
        // twice.
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 10u);
        // The plant's five procedures, smallest average first.
        const int items = profiling->itemList->GetItemCount();
        EXPECT_GE(items, 1);
        for (int row = 0; row < items; ++row) {
            EXPECT_FALSE(profiling->itemList->GetItemText(row, 3).empty());
            EXPECT_EQ(profiling->itemList->GetItemText(row, 1), "3");
        }
        EXPECT_EQ(profiling->targetText->GetValue(), "3");
        EXPECT_EQ(profiling->currentText->GetValue(), "3");
        SaveShot(Frame(), "frame_with_profiling.png", &dialog);
        SaveShot(dialog, "profiling_dialog.png");

        // Edits: a number is stored (held at 0), anything else is not.
        const std::pair<const char*, int32_t> edits[] = {{"-5", 0}, {"12", 12}, {"abc", 12}, {"12abc", 12},
                                                         {"99999999999", 12}, {"10", 10}};
        // The cases build on each other: after "12" is stored, the three refused texts must leave
        // 12 in place. Unlike the burst length, "12abc" is refused here as a whole and a number
        // too large is not held at the limit.
        for (const auto& [text, stored] : edits) {
            profiling->targetText->SetValue(text);
            EXPECT_EQ(executive.profileStepsRequested, stored) << text;
        }
        // Makes the current count equal to the target of 10 left by the last edit, so closing the
        // dialog has no steps left to ask for.
        profiling->currentText->SetValue("10");
        Click(XRCCTRL(dialog, "wxID_CANCEL", wxButton));
    });
    // Repeated outside the step, which does not run if the dialog never comes up; the locale would
    // otherwise stay changed for the tests that follow.
    std::setlocale(LC_NUMERIC, numeric.c_str());
    // Target 10, current 10: nothing to profile.
    EXPECT_FALSE(executive.profiling);

    WithModal([] { Command(6115); }, [&](wxDialog& dialog) {
        auto* profiling = static_cast<ProfilingDialog*>(&dialog);
        Click(XRCCTRL(dialog, "ID_PROFILING_CLEAR_BUTTON", wxButton));
        EXPECT_EQ(profiling->targetText->GetValue(), "0");
        EXPECT_EQ(profiling->itemList->GetItemCount(), 0);
        for (int row = 0; row < 10; ++row)
            EXPECT_EQ(profiling->systemList->GetItemText(row, 1), "0");
        EXPECT_EQ(profiling->systemList->GetItemText(0, 2), "PreSimulate"); // equal keys keep the phase order
        // A target of 4 after the lists were cleared leaves steps to profile, so closing the
        // dialog arms profiling, even through the Cancel button.
        profiling->targetText->SetValue("4");
        Click(XRCCTRL(dialog, "wxID_CANCEL", wxButton));
    });
    EXPECT_TRUE(executive.profiling);
    // Disarmed by hand, as no steps are run here that would use the request up, and later tests
    // should not be profiled.
    executive.profiling = false;
}

// The helper above answers a dialog made in the memory of the one before.
TEST(FrameCommands, ModalHelperAnswersEachDialogThatComesUpWhereTheLastOneWas)
{
    // Room for one dialog, used twice, so both have the same address for certain. A helper that
    // knew dialogs by address alone would take the second for the first and never answer it.
    alignas(wxDialog) unsigned char memory[sizeof(wxDialog)];
    std::vector<std::string> titles;
    const auto answer = [&](wxDialog& dialog) {
        titles.push_back(dialog.GetTitle().ToStdString());
        dialog.EndModal(wxID_OK);
    };
    WithModals(
        [&] {
            for (const char* title : {"First", "Second"}) {
                auto* dialog = new (memory) wxDialog(&Frame(), wxID_ANY, title);
                dialog->ShowModal();
                // The destructor is called directly because the memory is on the stack: delete or
                // Destroy() would try to free it. It must run before the next dialog is built in
                // the same place.
                dialog->~wxDialog();
            }
        },
        {answer, answer}, 3000);
    EXPECT_EQ(titles, (std::vector<std::string>{"First", "Second"}));
}

// Last: this test replaces the plant's IO systems.
TEST(FrameCommands, ChangeIOSystemConnectsTheChosenSystemsThroughTheRealFactory)
{
    Stopped();
    ScriptedNotice notice;
    WithModals([] { Command(6110); },
               {[](wxDialog& dialog) {
                    auto* options = dynamic_cast<wxIOOptionsDlg*>(&dialog);
                    ASSERT_NE(options, nullptr);
                    wxCheckListBox* list = options->CheckList();
                    ASSERT_NE(list, nullptr);
                    for (unsigned row = 0; row < list->GetCount(); ++row) {
                        const wxString family = list->GetString(row);
                        // Sets every row, on or off, so families that were ticked when the dialog
                        // opened do not stay chosen.
                        list->Check(row, family == "Fisher" || family == "User Defined");
                    }
                    Click(XRCCTRL(dialog, "ID_IOOPTIONS_OK_BUTTON", wxButton));
                },
                [](wxDialog& dialog) {
                    // Fisher exists live and as a dummy: the user takes the dummy.
                    ASSERT_NE(dynamic_cast<wxIODefaultDlg*>(&dialog), nullptr);
                    Click(XRCCTRL(dialog, "ID_IODEFAULT_OPTION_2_RADIO", wxRadioButton));
                    Click(XRCCTRL(dialog, "ID_IODEFAULT_OK_BUTTON", wxButton));
                }});
    std::vector<int> types;
    for (const Ptr<DCSIServer>& server : Executive().ioSystems)
        types.push_back(server->GetServerType());
    // Compares the order as well as the types. The dummy type shows that the choice made in the
    // second dialog reached the factory.
    EXPECT_EQ(types, (std::vector<int>{kFisherDummy, kUserDefined}));
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(notice.shown.empty()) << notice.shown.front();
}

} // namespace
} // namespace tarvik

int main(int argc, char** argv)
{
    tarvik::GuiTestProgram program;
    program.folderPrefix = "tarvik_frame_commands_";
    program.samplePlant = &tarvik::g_plantFile;
    // Given as a callback so that the document and view types can be installed before the
    // application starts and opens the plant named in its arguments.
    program.beforeStart = [] {
        tarvik::InstallSimulationDocument();
        tarvik::InstallPictureViews();
    };
    return tarvik::RunGuiTests(argc, argv, program);
}
