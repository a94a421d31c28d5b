// studio started with the sample plant under a display: the plant's start-up
// settings ask for a run, the frame's 500 ms tick starts it, and the status
// bar and the message pane show the run; a screenshot is kept in the build tree.
// Then the frame's Refresh and New commands, and its close with unsaved changes.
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
#include "app/document/file_commands.h"
#include "app/document/simulation_document.h"
#include "app/main_frame.h"
#include "app/message_view.h"
#include "app/tarvik_app.h"
#include "app/tests/gui_test_program.h"
#include "app/splash_window.h"
#include "app/tests/throwing_assert_app.h"
#include "core/archive/archive.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/walking_area.h"
#include "libraries/item_library_service.h"
#include "libraries/library_entry.h"
#include "libraries/library_set.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/executive_services.h"

namespace tarvik {

std::string g_plantFile;
// Set when a test closed the main frame itself.
bool g_frameClosed = false;

class PlantApp : public ThrowingAssertApp {
protected:
    std::vector<std::string> Arguments() const override { return {"studio", g_plantFile, "/editor"}; }
};

} // namespace tarvik

wxIMPLEMENT_APP_NO_MAIN(tarvik::PlantApp);

namespace tarvik {
namespace {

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

TEST(SamplePlant, RefreshTakesChangedLibrariesOverAndRequiresABuild)
{
    wxMainFrame* frame = GetMainFrameOrNull();
    ASSERT_NE(frame, nullptr);
    SimulationExecutive& executive = GetSimulationExecutive();
    ASSERT_EQ(executive.runState, 0);
    wxCommandEvent refresh(wxEVT_MENU, 6083);
    ASSERT_TRUE(frame->ProcessWindowEvent(refresh));
    EXPECT_EQ(executive.runState, 0);

    // A template taken into the libraries changes them.
    LibraryEntry exported;
    exported.name = "Exported";
    GetLoadedItemLibrary().AddItem(&exported);
    ASSERT_TRUE(frame->ProcessWindowEvent(refresh));
    EXPECT_EQ(executive.runState, -2);
    // The merged copy must not outlive the template, nor the exit ask about it.
    GetLibrarySet().DeleteAll();
    GetLibrarySet().Recombine();
    GetSimulationExecutive().system.StoreLibraryGeneration();
}

TEST(SamplePlant, NewConfigurationTakesTheDefaultIOSystemWithoutAsking)
{
    wxMainFrame* frame = GetMainFrameOrNull();
    ASSERT_NE(frame, nullptr);
    // A modal question here would never be answered and the test would hang.
    g_CentralCommand.SetModified(false);
    wxCommandEvent fileNew(wxEVT_MENU, 6059);
    ASSERT_TRUE(frame->ProcessWindowEvent(fileNew));
    EXPECT_EQ(frame->GetTitle().ToStdString(), "Unnamed Simulation Configuration - Tarvik");
    SimulationExecutive& executive = GetSimulationExecutive();
    ASSERT_EQ(executive.ioSystems.size(), 1u);
    // The live connection is not available here, so its dummy variant is taken.
    EXPECT_EQ(executive.ioSystems[0]->GetServerType(), kFisherDummy);
}

std::string g_chosenFile;
int g_chooserCalls = 0;
std::string AnsweringChooser(wxFrame*, const std::string& defaultFile, bool save)
{
    ++g_chooserCalls;
    EXPECT_EQ(defaultFile, "untitled.sos");
    EXPECT_TRUE(save);
    return g_chosenFile;
}

// The configuration's scene section goes through the document's run-time
// links with the engine running, and its load shows on the shell's progress
// display: its status, a step of its own and the loader's total.
TEST(SamplePlant, TheSceneSectionLoadsThroughTheDocumentWithItsProgressShown)
{
    wxMainFrame* frame = GetMainFrameOrNull();
    ASSERT_NE(frame, nullptr);
    EngineSlot* root = TheSceneEngine.GetGeometryRoot();
    ASSERT_NE(root, nullptr) << "the start-up runs the engine";
    auto& areas = TheSceneEngine.GetWalkingAreas();
    WalkingAreaReference hall(new WalkingArea);
    hall.Get()->SetName("Hall");
    areas = {hall, WalkingAreaReference()};
    hall = WalkingAreaReference();
    const float total = static_cast<float>(areas.size() + static_cast<size_t>(root->CountSlots()));

    RuntimeLinks* links = GetSimulationExecutive().links;
    MemoryStream written;
    {
        Archive archive(&written, true);
        links->SaveScene(archive);
        ASSERT_TRUE(archive.Good());
    }
    g_CentralCommand.ShowProgress(frame, 2, true);
    SplashWindow* display = g_CentralCommand.ProgressWindow();
    ASSERT_NE(display, nullptr);
    const int32_t before = display->CurrentStep();
    {
        MemoryStream stream(written.View());
        Archive archive(&stream, false);
        EXPECT_TRUE(links->LoadScene(archive, 2.296f));
    }
    ASSERT_EQ(display->CurrentStep(), before + 1);
    EXPECT_EQ(display->Steps().at(static_cast<size_t>(display->CurrentStep())).total, total);
    g_CentralCommand.CloseProgress();

    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas.front().GetName(), "Hall");
    EXPECT_TRUE(areas.back().IsEmpty());
    areas.clear();
}

int g_answer = wxCANCEL;
int AnsweringQuestion(wxWindow*)
{
    return g_answer;
}

TEST(SamplePlant, AProcedureClosingTheEditorAsksAboutUnsavedChangesFirst)
{
    wxMainFrame* frame = GetMainFrameOrNull();
    ASSERT_NE(frame, nullptr);
    wxMainFrame::SaveQuestion question = wxMainFrame::askToSave;
    static int asked = 0;
    wxMainFrame::askToSave = [](wxWindow*) {
        ++asked;
        return wxCANCEL;
    };
    auto* document = static_cast<SimulationDocument*>(GetTarvikApp()->GetDocument());
    GetSimulationExecutive().runState = 1;
    g_CentralCommand.SetModified(true);
    document->CloseForProcedure();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(GetMainFrameOrNull(), frame); // the author said Cancel
    EXPECT_FALSE(frame->IsBeingDeleted());
    EXPECT_FALSE(g_CentralCommand.IsClosing());
    EXPECT_EQ(GetSimulationExecutive().runState, 0);
    wxMainFrame::askToSave = question;
}

// Last: this test closes the frame.
TEST(SamplePlant, ClosingWithUnsavedChangesAsksAndSavesOnYes)
{
    wxMainFrame* frame = GetMainFrameOrNull();
    ASSERT_NE(frame, nullptr);
    wxMainFrame::SaveQuestion question = wxMainFrame::askToSave;
    wxMainFrame::askToSave = &AnsweringQuestion;
    ConfigurationFileChooser chooser = SetConfigurationFileChooser(&AnsweringChooser);
    auto* document = static_cast<SimulationDocument*>(GetTarvikApp()->GetDocument());
    ASSERT_TRUE(document->fileName.empty()); // the previous test started a new configuration

    g_CentralCommand.SetModified(true);
    g_answer = wxCANCEL;
    EXPECT_FALSE(frame->Close(false));
    EXPECT_EQ(g_chooserCalls, 0);

    // Yes on an unnamed configuration chooses a name; cancelling it keeps the frame.
    g_answer = wxYES;
    g_chosenFile.clear();
    EXPECT_FALSE(frame->Close(false));
    EXPECT_EQ(g_chooserCalls, 1);
    EXPECT_TRUE(g_CentralCommand.IsModified());

    g_chosenFile = std::filesystem::path(g_plantFile).replace_filename("closed.sos").string();
    EXPECT_TRUE(frame->Close(false));
    g_frameClosed = true;
    EXPECT_EQ(g_chooserCalls, 2);
    EXPECT_TRUE(std::filesystem::exists(g_chosenFile));
    EXPECT_FALSE(g_CentralCommand.IsModified());

    wxMainFrame::askToSave = question;
    SetConfigurationFileChooser(chooser);
}

} // namespace
} // namespace tarvik

int main(int argc, char** argv)
{
    tarvik::GuiTestProgram program;
    program.folderPrefix = "tarvik_plant_gui_";
    program.samplePlant = &tarvik::g_plantFile;
    program.frameClosedByTests = &tarvik::g_frameClosed;
    program.beforeStart = [] { tarvik::InstallSimulationDocument(); };
    return tarvik::RunGuiTests(argc, argv, program);
}
