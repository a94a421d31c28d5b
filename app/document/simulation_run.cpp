// The simulation document's run: starting a run after the build question,
// the loop of steps until a stop, one step with its stop conditions and
// refreshes, the ends of a run and the main frame's tick that paces it.
#include "app/document/simulation_document.h"
#include "app/document/document_parts.h"

#include <cstdint>
#include <ctime>
#include <string>

#include "app/central_command.h"
#include "app/main_frame.h"
#include "app/shell_state.h"
#include "app/tarvik_app.h"
#include "app/user_options.h"
#include "core/base/clock.h"
#include "core/base/float_to_int.h"
#include "core/base/number_text.h"
#include "core/base/user_notice.h"
#include "core/exception_code.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/message_log.h"

namespace tarvik {

using namespace document_parts;

// Each check leaves early with no run begun. A negative runState asks for a build, a positive one
// means a run is already going, and only 0 gets as far as the start.
void SimulationDocument::Run()
{
    SimulationExecutive& executive = GetSimulationExecutive();
    if (QuizNamedAtLaunch()) {
        // Condition 8 stays set after a quiz ends, unlike 7, 9 and 10, so a finished quiz can't be
        // started again from here.
        if (g_UserOptions.runTerminateCond == 8)
            return;
        // A countdown above 0 is a real-time run still waiting between steps. It resumes without
        // the build checks and keeps its start time, pass count and remaining wait.
        if (runCountdown > 0) {
            g_CentralCommand.SetStatusText("Running");
            g_CentralCommand.Broadcast(kBroadcastRunState);
            executive.SetRunMode(2);
            RunToStop();
            return;
        }
    }
    if (g_CentralCommand.IsModified()) {
        if (!GetUserNotice().Ask("Changes have been made that require a build.  If you proceed the engine will build "
                                 "and run.  Do you wish to proceed?",
                                 "Tarvik"))
            return;
        // The result isn't used here; the runState test further down decides whether the run may
        // start.
        Build();
    }
    if (executive.system.TakeOverChangedLibraries()) {
        // The items hold procedures of libraries that changed since their build.
        g_CentralCommand.Broadcast(kBroadcastLibrariesChanged);
        ++executive.system.libraryChangeCounter;
        // The negative state makes later calls refuse at the next check too, even when no further
        // library change is reported.
        executive.runState = -2;
        Post("Build required.");
        g_CentralCommand.Broadcast(kBroadcastRunState);
        return;
    }
    if (executive.runState < 0) {
        Post("Build required.");
        g_CentralCommand.Broadcast(kBroadcastRunState);
        return;
    }
    if (executive.runState > 0)
        return;
    // RunOneStep has no case for condition 6, so a scenario quiz goes on until something else
    // changes the condition or the state.
    if (executive.tables.scenarios.Current() && QuizNamedAtLaunch())
        g_UserOptions.runTerminateCond = 6;
    if (QuizNamedAtLaunch()) {
        GetMessageLog().ClearLog();
        Post("Starting quiz...");
    } else {
        Post("starting...");
        switch (g_UserOptions.runTerminateCond) {
        case 1: Post("(run forever)"); break;
        case 2: Post("(run for " + FixedText(g_UserOptions.runForRealTimeValue) + " real seconds)"); break;
        case 3:
        case 4: Post("(run for " + FixedText(g_UserOptions.intervalBurst) + " intervals)"); break;
        default: Post(""); break;
        }
        if (g_UserOptions.runTerminateCond == 5)
            return;
    }
    g_CentralCommand.SetStatusText("Running");
    g_CentralCommand.Broadcast(kBroadcastRunState);
    CopyRunSettings(executive);
    executive.SetRunMode(2);
    // Both clocks start together, so the first refresh by time comes a full refreshByTimeValue
    // after the start, not at the first step.
    lastRefreshTime = runStartTime = GetClock().Now();
    g_CentralCommand.MarkOperationStart();
    passCounter = 0;
    runCountdown = 0;
    RunToStop();
}

// One pass of the run loop's steps 2 to 7; false when the loop is to return.
void SimulationDocument::RunOneStep()
{
    // The step reports its outcome through runState: a stop condition sets it to 0, which
    // RunToStop tests afterwards. Settings are copied before each step, so options changed during
    // a run reach the next one.
    SimulationExecutive& executive = GetSimulationExecutive();
    CopyRunSettings(executive);
    executive.RunStep();
    // The executive's test actions end a run by changing the stop condition.
    const int32_t testStop = executive.settings.runLimitKind;
    // The switch below reads the user option, so a stop set in the executive's settings is carried
    // over to it. For example, when a test changes 2 to 9, 2 is saved, case 9 stops the run and
    // puts 2 back, and the next run is timed again.
    if ((testStop == 8 || testStop == 9) && testStop != g_UserOptions.runTerminateCond) {
        g_SavedRunKind = executive.settings.previousRunLimitKind;
        g_UserOptions.runTerminateCond = testStop;
    }
    const long long intervals = executive.intervalCounter;
    switch (g_UserOptions.runTerminateCond) {
    case 2:
        elapsedSeconds = static_cast<int32_t>(GetClock().Now() - runStartTime);
        // Elapsed time is in whole seconds and tested only after a step: a limit of 2.5 stops at
        // the first step that ends with 3 or more, and a limit of 0 still lets one step run.
        if (static_cast<float>(elapsedSeconds) >= g_UserOptions.runForRealTimeValue) {
            Post(Format("Stopped after %lld seconds real time,", static_cast<long long>(elapsedSeconds)));
            ReportRunEnd();
            executive.runState = 0;
        }
        break;
    // Conditions 3, 4 and 5 end the run after a single RunStep call, without comparing the
    // interval count to a limit here.
    case 3:
        Post(Format("Stopped after %lld simulation time.", intervals));
        ReportRunEnd();
        PostPendingTexts();
        LiveRefresh();
        executive.runState = 0;
        break;
    case 4:
        Post(Format("Stopped after %lld intervals.", intervals));
        executive.runState = 0;
        break;
    case 5:
        Post(Format("Stopped after 1 interval (%lld total).", intervals));
        executive.runState = 0;
        break;
    case 7:
        // Without putting the saved condition back, the next run would stop again after its first
        // step.
        g_UserOptions.runTerminateCond = g_SavedRunKind;
        Post("\nStopped by user.");
        ReportRunEnd();
        executive.runState = 0;
        break;
    case 8:
        Post("\nStopped by quiz.  End of quiz.");
        ReportRunEnd();
        executive.runState = 0;
        break;
    case 9:
        g_UserOptions.runTerminateCond = g_SavedRunKind;
        Post("\nStopped by test.  Test paused.");
        ReportRunEnd();
        executive.runState = 0;
        break;
    case 10:
        g_UserOptions.runTerminateCond = g_SavedRunKind;
        GetMessageLog().PostMessage(g_StopMessage);
        ReportRunEnd();
        executive.runState = 0;
        break;
    default: break;
    }
}

// Steps run back to back while runState is 1. In real-time mode the loop returns after one step
// with the state still 1, and Tick calls it again when the wait is over.
void SimulationDocument::RunToStop()
{
    SimulationExecutive& executive = GetSimulationExecutive();
    bool stepFailed = false; // the failure has said why and reported the run's end
    for (;;) {
        if (executive.runState != 1) {
            if (executive.runState == -1) {
                // A failed step has already posted its reason and the run's end, so only the build
                // line is added for it.
                if (!stepFailed) {
                    Post("*** Stopped by user action.");
                    ReportRunEnd();
                }
                Post("Build required.");
            }
            PostPendingTexts();
            LiveRefresh();
            g_CentralCommand.Broadcast(kBroadcastRunState);
            return;
        }
        try {
            RunOneStep();
            if (g_CentralCommand.exitAfterRun) {
                // Cleared before closing because the author may cancel; a flag left set would ask
                // to close again after the next step.
                g_CentralCommand.exitAfterRun = false;
                CloseForProcedure();
                return;
            }
            if (executive.runState == 0) {
                g_CentralCommand.RequestStop();
                return;
            }
            const std::time_t now = GetClock().Now();
            if (g_UserOptions.refreshByTimeFlag) {
                if (now - lastRefreshTime >= g_UserOptions.refreshByTimeValue) {
                    lastRefreshTime = now;
                    RefreshStep();
                }
            } else if (++passCounter >= g_UserOptions.refreshByPassValue) {
                // With a refreshByPassValue of 10, nine steps pass without a refresh and the tenth
                // refreshes and restarts the count. Values of 1 or less refresh after every step.
                passCounter = 0;
                RefreshStep();
            }
            if (g_UserOptions.realTimeFlag) {
                continueFlag = true;
                return;
            }
        } catch (const ExceptionCode& failure) {
            // Code 9 may also come from the CloseForProcedure call in the try block. If the call
            // here throws it again, it leaves RunToStop, since handlers of the same try don't
            // catch what one of them throws.
            if (failure.code == 9) {
                CloseForProcedure();
                return;
            }
            if (failure.code == 8) {
                // A procedure's own stop: reported, never a reason to close.
                Post(failure.text);
                ReportRunEnd();
                StopAfterFailedStep(executive);
                stepFailed = true;
            } else {
                ReportRunEnd();
                g_CentralCommand.SetStatusText("Stopped");
                StopAfterFailedStep(executive);
                stepFailed = true;
                ReportRunError();
            }
        } catch (...) {
            Post(g_CentralCommand.autoStartRan
                     ? "*** Stopped for unknown reason by an internal software error."
                     : "*** Stopped for unknown reason by an internal software error.  Try building the simulation.");
            ReportRunEnd();
            StopAfterFailedStep(executive);
            stepFailed = true;
            ReportRunError();
        }
    }
}

void SimulationDocument::CloseForProcedure()
{
    wxMainFrame* frame = GetMainFrameOrNull();
    if (frame && !g_ShellState.IsLaunchDone()) {
        // Stopped before the close is asked for, so that after a Cancel the editor is left with a
        // run that has ended.
        GetSimulationExecutive().runState = 0;
        g_CentralCommand.Broadcast(kBroadcastRunState);
        frame->Close(false); // the author may still say Cancel
        return;
    }
    // RequestClose destroys the main frame itself, or throws code 9 on to the run-only window.
    g_CentralCommand.RequestClose();
}

void SimulationDocument::ReportRunError()
{
    // Only the run-time layout closes itself after a run error; the editor stays for the author.
    if (LaunchMode == 1 || LaunchMode == 2)
        g_CentralCommand.ReportUnexpectedTermination();
}

void SimulationDocument::ReportRunEnd()
{
    // With both executives selected and 120 intervals run, the line reads " 120 intervals
    // (continuous & discrete)".
    std::string text = Format(" %lld intervals  ", static_cast<long long>(GetSimulationExecutive().intervalCounter));
    if (g_UserOptions.IsContinuousExecutive())
        text += std::string("(continuous") + (g_UserOptions.IsDiscreteExecutive() ? " & discrete)" : ")");
    else if (g_UserOptions.IsDiscreteExecutive())
        text += "(discrete)";
    else
        text += "(no executive selected)";
    Post(text);
    PostPendingTexts();
}

void SimulationDocument::EndRun()
{
    ReportRunEnd();
    GetSimulationExecutive().SetRunMode(3);
    g_CentralCommand.SetStatusText("Stopped");
    LiveRefresh();
    g_CentralCommand.DingIfSlow();
    PostPendingTexts();
    g_CentralCommand.Broadcast(kBroadcastLiveValues);
    g_CentralCommand.Broadcast(kBroadcastRunState);
}

void SimulationDocument::RefreshStep()
{
    if (g_FullRefreshPending) {
        // Clearing the flag first means the LiveRefresh below sends only live values, unless the
        // broadcast itself asks for another full refresh.
        g_FullRefreshPending = false;
        g_CentralCommand.Broadcast(kBroadcastItemsAdded);
    }
    LiveRefresh();
}

// Exceptions from the broadcasts end here; otherwise RunToStop would take one for a failed step.
// The code in the message tells which broadcast failed: 1 for the full refresh, 3 for the live
// values.
void SimulationDocument::LiveRefresh()
{
    int code = 0;
    try {
        code = 1;
        if (g_FullRefreshPending) {
            g_FullRefreshPending = false;
            g_CentralCommand.Broadcast(kBroadcastFullRefresh);
        }
        code = 3;
        g_CentralCommand.Broadcast(kBroadcastLiveValues);
    } catch (...) {
        GetUserNotice().Show("Exception in TarvikDoc::LiveRefresh, code=" + std::to_string(code), "Message");
    }
}

void SimulationDocument::Tick()
{
    SimulationExecutive& executive = GetSimulationExecutive();
    if (g_RunRequest) {
        // Taken back before Run, so a request that Run refuses isn't repeated at every tick.
        g_RunRequest = false;
        Run();
    }
    if (!continueFlag)
        return;
    // These ticks refresh but leave continueFlag set and the countdown untouched, so they don't
    // shorten the wait.
    if (BlinkPhase) {
        LiveRefresh();
        return;
    }
    // Set again below only if the wait goes on, or by RunToStop after another real-time step. Once
    // the run has stopped, later ticks return early.
    continueFlag = false;
    if (executive.runState == 1) {
        g_UserOptions.SetFlag(kRunningMark, true);
        // With secondsPerInterval at 4, the countdown is reloaded to 4, three counted ticks bring
        // it to 1, and the fourth runs the next step. Run sets it to 0, so the second step comes
        // at the first counted tick.
        if (--runCountdown > 0) {
            continueFlag = true;
        } else {
            runCountdown = TruncateToInt32(g_UserOptions.secondsPerInterval);
            LiveRefresh();
            RunToStop();
        }
    } else {
        g_UserOptions.SetFlag(kRunningMark, false);
    }
    // lastRunStatus starts at -99999, so the first tick to get here refreshes; later ones do so
    // only when the state has changed.
    if (executive.runState != lastRunStatus) {
        LiveRefresh();
        lastRunStatus = executive.runState;
    }
}

} // namespace tarvik
