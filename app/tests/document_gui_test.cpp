// studio started with the sample plant under a display: the plant's start-up
// settings ask for a run, the frame's 500 ms tick starts it, and the status
// bar and the message pane show the run; a screenshot is kept in the build tree.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/statusbr.h>
#include <wx/stopwatch.h>

#include "app/central_command.h"
#include "app/document/simulation_document.h"
#include "app/main_frame.h"
#include "app/message_view.h"
#include "app/tarvik_app.h"
#include "app/tests/throwing_assert_app.h"
#include "simulation/runtime/executive.h"

namespace tarvik {

std::string g_plantFile;

class PlantApp : public ThrowingAssertApp {
protected:
    std::vector<std::string> Arguments() const override { return {"studio", g_plantFile, "/editor"}; }
};

} // namespace tarvik

wxIMPLEMENT_APP_NO_MAIN(tarvik::PlantApp);

namespace tarvik {
namespace {

// Runs the event loop, with its timer, until `done` or the time is up.
template <class Done>
bool RunEventsUntil(Done done, long milliseconds)
{
    wxStopWatch watch;
    while (watch.Time() < milliseconds) {
        wxTheApp->ProcessPendingEvents();
        while (wxTheApp->Pending())
            wxTheApp->Dispatch();
        wxTheApp->Yield(true);
        if (done())
            return true;
        wxMilliSleep(10);
    }
    return done();
}

wxMessageTextCtrl* MessagePane(wxWindow* window)
{
    if (auto* pane = dynamic_cast<wxMessageTextCtrl*>(window))
        return pane;
    for (wxWindow* child : window->GetChildren())
        if (wxMessageTextCtrl* pane = MessagePane(child))
            return pane;
    return nullptr;
}

TEST(SamplePlant, TheTickStartsTheRunThatTheStartUpAsksFor)
{
    wxMainFrame* frame = GetMainFrameOrNull();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetTitle().ToStdString(), g_plantFile + " - Tarvik");
    SimulationExecutive& executive = GetSimulationExecutive();
    // Two real-time intervals, a second each, after the tick picked up the request.
    ASSERT_TRUE(RunEventsUntil([&] { return executive.runState == 1 && executive.intervalCounter >= 2; }, 15000))
        << "run state " << executive.runState << ", intervals " << executive.intervalCounter;
    EXPECT_FALSE(g_RunRequest);

    wxStatusBar* bar = frame->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_GT(bar->GetFieldsCount(), 1);
    EXPECT_EQ(bar->GetStatusText(1).ToStdString(), "Running");

    wxMessageTextCtrl* pane = MessagePane(frame);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(RunEventsUntil([&] { return pane->records.size() >= 2; }, 3000));
    EXPECT_EQ(pane->records.at(0).find("starting..."), 0u) << pane->records.at(0);
    EXPECT_EQ(pane->records.at(1).find("(run forever)"), 0u) << pane->records.at(1);
    EXPECT_NE(pane->GetValue().ToStdString().find("(run forever)"), std::string::npos);

    wxRect rect = frame->GetScreenRect();
    wxScreenDC screen;
    wxBitmap shot(rect.width, rect.height);
    wxMemoryDC memory(shot);
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    memory.SelectObject(wxNullBitmap);
    EXPECT_TRUE(shot.SaveFile(TARVIK_SCREENSHOT, wxBITMAP_TYPE_PNG));

    g_CentralCommand.RequestStop();
    EXPECT_EQ(executive.runState, 0);
    EXPECT_EQ(bar->GetStatusText(1).ToStdString(), "Stopped");
}

} // namespace
} // namespace tarvik

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    namespace fs = std::filesystem;
    fs::path folder = fs::temp_directory_path() / ("tarvik_plant_gui_" + std::to_string(getpid()));
    fs::create_directories(folder);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    for (const char* name : {"plant.sos", "plant.sos.dcs"})
        fs::copy_file(fs::path(TARVIK_SAMPLE_PLANT).parent_path() / name, folder / name,
                      fs::copy_options::overwrite_existing);
    tarvik::g_plantFile = (folder / "plant.sos").string();
    tarvik::InstallSimulationDocument();

    int wxArgc = 1;
    char name[] = "studio";
    char* wxArgv[] = {name, nullptr};
    if (!wxEntryStart(wxArgc, wxArgv))
        return 2;
    if (!wxTheApp->CallOnInit())
        return 3;
    int result = RUN_ALL_TESTS();
    tarvik::wxMainFrame* frame = tarvik::GetMainFrameOrNull();
    if (!frame || !frame->Close(false))
        result = 4;
    wxTheApp->OnRun();
    wxTheApp->OnExit();
    wxEntryCleanup();
    fs::remove_all(folder);
    return result;
}
