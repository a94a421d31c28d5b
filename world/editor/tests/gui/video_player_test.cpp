// The video player under its own X server, inside the real program over the
// sample plant: the fit and the parent's sizing once the video has loaded,
// files that cannot be played, a parent that goes before the video loads, the
// frame's colour on screen while it plays, and a video element of the running
// operator display playing through the program's own link.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/mediactrl.h>
#include <wx/panel.h>
#include <wx/stopwatch.h>

#include "app/central_command.h"
#include "app/document/simulation_document.h"
#include "app/main_frame.h"
#include "app/tests/gui_test_program.h"
#include "app/tests/throwing_assert_app.h"
#include "app/views/display_element_window.h"
#include "app/views/install_views.h"
#include "app/views/picture_base_2d.h"
#include "app/views/picture_view.h"
#include "language/values/numobj.h"
#include "simulation/objects/simobj.h"
#include "simulation/runtime/executive.h"
#include "world/editor/avi_player.h"
#include "world/editor/tests/avi_fixture.h"

namespace tarvik {

std::string g_plantFile;

class PlantApp : public ThrowingAssertApp {
protected:
    std::vector<std::string> Arguments() const override { return {"studio", g_plantFile}; }
};

} // namespace tarvik

wxIMPLEMENT_APP_NO_MAIN(tarvik::PlantApp);

namespace tarvik {
namespace {

using testing::AviColour;
using testing::MakeSolidAvi;
using testing::WriteFileBytes;

std::string TestFile(const std::string& name)
{
    return (GuiTestFolder() / name).string();
}

// A video of 64 x 48 red frames, half a second long.
std::string RedClip()
{
    static const std::string path = [] {
        std::string p = TestFile("red.avi");
        EXPECT_TRUE(WriteFileBytes(p, MakeSolidAvi(64, 48, 5, 10, AviColour{255, 0, 0})));
        return p;
    }();
    return path;
}

// A frame holding one panel of the given size, the player's parent.
struct Stage {
    explicit Stage(wxSize size, wxPoint at = wxPoint(20, 30))
    {
        frame = new wxFrame(nullptr, wxID_ANY, "video", wxPoint(0, 0), wxSize(700, 500));
        // A frame stretches a sole child over itself: the parent sits on a holder.
        auto* holder = new wxPanel(frame);
        panel = new wxPanel(holder, wxID_ANY, at, size);
        panel->SetBackgroundColour(wxColour(0, 0, 255));
        frame->Show();
        Settle();
    }
    ~Stage()
    {
        if (frame)
            frame->Destroy();
        Settle(3);
    }
    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
};

TEST(VideoPlayer, FitsTheParentOnceTheVideoHasLoaded)
{
    struct Case {
        wxSize parent;
        int zoom;
        wxRect control;
    };
    // The video is 64 x 48.
    const Case cases[] = {
        {{256, 96}, 200, {64, 0, 128, 96}},   // twice as wide as the video's aspect: H / h, centred across
        {{128, 200}, 200, {0, 52, 128, 96}},  // taller: W / w, centred down
        {{100, 75}, 156, {1, 0, 99, 74}},     // same aspect: H / h, whole percent, integer centring
        {{32, 24}, 50, {0, 0, 32, 24}},       // smaller than the video
    };
    for (const Case& c : cases) {
        Stage stage(c.parent);
        wxAVIPlayer player(stage.panel, RedClip(), true);
        ASSERT_TRUE(player.IsOk());
        // Nothing is known until the back end has loaded the stream.
        EXPECT_EQ(player.GetZoom(), 0);
        ASSERT_TRUE(RunEventsUntil([&] { return player.IsStarted(); }, 15000)) << c.parent.x;
        EXPECT_EQ(player.GetZoom(), c.zoom) << c.parent.x;
        EXPECT_EQ(player.GetControl()->GetRect(), c.control) << c.parent.x;
        EXPECT_EQ(stage.panel->GetSize(), c.parent); // the fit leaves the parent alone
        EXPECT_TRUE(RunEventsUntil([&] { return player.GetControl()->GetState() == wxMEDIASTATE_PLAYING ||
                                                player.GetControl()->GetState() == wxMEDIASTATE_STOPPED; },
                                   15000));
        EXPECT_FALSE(player.HasFailed());
        EXPECT_TRUE(player.GetControl()->IsShown());
    }
}

TEST(VideoPlayer, WithoutTheFitTheParentTakesTheVideosSize)
{
    Stage stage(wxSize(300, 200), wxPoint(40, 50));
    wxAVIPlayer player(stage.panel, RedClip(), false);
    ASSERT_TRUE(player.IsOk());
    ASSERT_TRUE(RunEventsUntil([&] { return player.IsStarted(); }, 15000));
    EXPECT_EQ(player.GetZoom(), 0);
    EXPECT_EQ(stage.panel->GetRect(), wxRect(40, 50, 64, 48)); // its position kept
    EXPECT_EQ(player.GetControl()->GetRect(), wxRect(0, 0, 64, 48));
    // Playing to the end is no failure: the video stays.
    ASSERT_TRUE(RunEventsUntil([&] { return player.GetControl()->GetState() == wxMEDIASTATE_PLAYING; }, 15000));
    ASSERT_TRUE(RunEventsUntil([&] { return player.GetControl()->GetState() == wxMEDIASTATE_STOPPED; }, 15000));
    RunEventsUntil([] { return false; }, 300);
    EXPECT_FALSE(player.HasFailed());
    EXPECT_TRUE(player.GetControl()->IsShown());
}

TEST(VideoPlayer, FilesThatCannotPlayLeaveNoPlayerOrAHiddenOne)
{
    const std::string text = TestFile("notes.avi");
    WriteFileBytes(text, {'n', 'o', 't', ' ', 'a', ' ', 'v', 'i', 'd', 'e', 'o', '\n'});
    const std::string empty = TestFile("empty.avi");
    WriteFileBytes(empty, {});
    std::vector<uint8_t> bytes = MakeSolidAvi(64, 48, 5, 10, AviColour{0, 255, 0});
    const std::string cut = TestFile("cut.avi");
    WriteFileBytes(cut, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 60)); // inside the headers
    const std::string locked = TestFile("locked.avi");
    WriteFileBytes(locked, bytes);
    chmod(locked.c_str(), 0);
    const std::string folder = TestFile("folder.avi");
    std::filesystem::create_directories(folder);

    struct Case {
        const char* what;
        std::string path;
    };
    const Case cases[] = {
        {"missing", TestFile("missing.avi")}, {"unreadable", locked}, {"text", text},
        {"empty", empty},                     {"cut", cut},           {"folder", folder},
    };
    for (const Case& c : cases) {
        // The superuser reads every file: the access test cannot refuse it.
        if (std::string(c.what) == "unreadable" && geteuid() == 0)
            continue;
        Stage stage(wxSize(200, 150));
        for (bool fit : {true, false}) {
            auto player = std::make_unique<wxAVIPlayer>(stage.panel, c.path, fit);
            if (player->IsOk()) {
                EXPECT_TRUE(RunEventsUntil([&] { return player->HasFailed(); }, 15000)) << c.what;
                EXPECT_FALSE(player->GetControl()->IsShown()) << c.what;
                EXPECT_FALSE(player->IsStarted()) << c.what;
            }
            if (std::string(c.what) == "missing" || std::string(c.what) == "unreadable") {
                EXPECT_FALSE(player->IsOk()) << c.what;
            }
            EXPECT_EQ(stage.panel->GetSize(), wxSize(200, 150)) << c.what;
            player.reset();
            Settle(3);
        }
    }
    chmod(locked.c_str(), 0600);
}

// The parent and the player go in either order, before or after loading.
TEST(VideoPlayer, AParentDestroyedBeforeTheVideoLoadsLeavesNothingToDo)
{
    for (bool fit : {true, false}) {
        Stage stage(wxSize(200, 150));
        auto player = std::make_unique<wxAVIPlayer>(stage.panel, RedClip(), fit);
        ASSERT_TRUE(player->IsOk());
        stage.panel->Destroy(); // the control goes with it, its load still pending
        RunEventsUntil([] { return false; }, 500);
        EXPECT_FALSE(player->IsOk());
        EXPECT_FALSE(player->IsStarted());
        player.reset(); // nothing left to close
    }
    {
        Stage stage(wxSize(200, 150));
        auto player = std::make_unique<wxAVIPlayer>(stage.panel, RedClip(), true);
        player.reset(); // closed before its load ends
        RunEventsUntil([] { return false; }, 500);
        EXPECT_TRUE(stage.panel->GetChildren().empty());
    }
    {
        Stage stage(wxSize(200, 150));
        wxAVIPlayer player(stage.panel, RedClip(), true);
        ASSERT_TRUE(RunEventsUntil([&] { return player.IsStarted(); }, 15000));
        stage.panel->Destroy(); // while it plays
        RunEventsUntil([] { return false; }, 300);
        EXPECT_FALSE(player.IsOk());
    }
}

wxImage Grab(wxWindow* window)
{
    wxClientDC dc(window);
    const wxSize size = window->GetClientSize();
    wxBitmap bitmap(size);
    wxMemoryDC memory(bitmap);
    memory.Blit(0, 0, size.x, size.y, &dc, 0, 0);
    memory.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
}

bool Near(const wxImage& image, wxPoint at, int r, int g, int b)
{
    return std::abs(image.GetRed(at.x, at.y) - r) < 40 && std::abs(image.GetGreen(at.x, at.y) - g) < 40 &&
           std::abs(image.GetBlue(at.x, at.y) - b) < 40;
}

TEST(VideoPlayer, TheFrameShowsInsideTheControlWhilePlaying)
{
    const std::string clip = TestFile("long_red.avi");
    ASSERT_TRUE(WriteFileBytes(clip, MakeSolidAvi(64, 48, 50, 10, AviColour{255, 0, 0})));
    Stage stage(wxSize(256, 96));
    wxAVIPlayer player(stage.panel, clip, true);
    ASSERT_TRUE(RunEventsUntil([&] { return player.IsStarted(); }, 15000));
    ASSERT_TRUE(RunEventsUntil([&] { return player.GetControl()->GetState() == wxMEDIASTATE_PLAYING; }, 15000));
    RunEventsUntil([] { return false; }, 400);
    const wxRect inside = player.GetControl()->GetRect();
    wxImage image = Grab(stage.panel);
    image.SaveFile(std::string(TARVIK_SCREENSHOT_DIR) + "/video_player.png", wxBITMAP_TYPE_PNG);
    for (wxPoint p : {wxPoint(inside.x + 4, inside.y + 4), wxPoint(inside.x + inside.width / 2, inside.height / 2),
                      wxPoint(inside.GetRight() - 4, inside.GetBottom() - 4)})
        EXPECT_TRUE(Near(image, p, 255, 0, 0)) << p.x << "," << p.y;
    for (wxPoint p : {wxPoint(10, 48), wxPoint(250, 48)}) // the panel around it
        EXPECT_TRUE(Near(image, p, 0, 0, 255)) << p.x << "," << p.y;
}

SimObj* Unit(const std::string& name)
{
    SimObjBase* item = GetSimulationExecutive().system.FindItemByName(name, 0);
    return item && item->IsKindOf(kTypeSimObj) ? static_cast<SimObj*>(item) : nullptr;
}

wxMediaCtrl* VideoOf(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren())
        if (auto* media = dynamic_cast<wxMediaCtrl*>(child))
            return media;
    return nullptr;
}

TEST(VideoPlayer, AVideoElementOfTheRunningDisplayPlays)
{
    wxMainFrame* frame = GetMainFrameOrNull();
    ASSERT_NE(frame, nullptr);
    auto* view = dynamic_cast<wxPictureView*>(frame->pictureView);
    ASSERT_NE(view, nullptr);
    SimulationExecutive& executive = GetSimulationExecutive();
    ASSERT_TRUE(RunEventsUntil([&] { return executive.runState == 1 && executive.intervalCounter >= 1; }, 15000));
    PictureBase_2D& picture = view->Picture();
    SimObj* tank = Unit("T101 Feed tank");
    ASSERT_NE(tank, nullptr);

    // The name is relative to the simulation's folder, where the test wrote the clip.
    RedClip();
    NumObj* clip = tank->dynamicVariables.AddLocalString("Clip");
    clip->SetString("red.avi");
    NODrawingData* e = tank->drawing.AddElement();
    e->BindVariable(clip, tank->drawing.left + 10, tank->drawing.top + 10);
    e->SetDisplayKind(7, &executive.system);
    e->width = 127; // the window is one pixel larger: 128 x 64, wider than the video's aspect
    e->height = 63;
    e->format.state = NODrawingData::kStateVisible;
    picture.ShowArea(picture.GetDisplayedArea());
    Settle();
    // The picture shows its own copy of the element.
    wxDisplayNO* window = nullptr;
    ASSERT_TRUE(RunEventsUntil(
        [&] {
            for (NODrawingData* shown : picture.Elements())
                if (shown->displayKind == 7 && shown->owner == tank)
                    window = DisplayWindowOf(shown);
            return window && window->IsCreated();
        },
        5000));
    ASSERT_TRUE(RunEventsUntil([&] { return window->GetMediaState() == wxDisplayNO::kPlaying; }, 5000));
    wxMediaCtrl* media = VideoOf(window);
    ASSERT_NE(media, nullptr);
    EXPECT_TRUE(RunEventsUntil([&] { return media->GetState() == wxMEDIASTATE_PLAYING; }, 15000));
    // Fitted by height and centred across the element.
    EXPECT_EQ(media->GetRect(), wxRect(22, 1, 85, 63)); // zoom 133
    EXPECT_TRUE(media->IsShown());

    // A name that is not a video drops the player.
    clip->SetString("red.txt");
    RunEventsUntil([&] { return window->GetMediaState() != wxDisplayNO::kPlaying; }, 5000);
    EXPECT_EQ(VideoOf(window), nullptr);

    // And one that still plays when the program closes goes with its element.
    ASSERT_TRUE(WriteFileBytes(TestFile("long.avi"), MakeSolidAvi(64, 48, 100, 10, AviColour{0, 200, 0})));
    clip->SetString("long.avi");
    ASSERT_TRUE(RunEventsUntil([&] { return window->GetMediaState() == wxDisplayNO::kPlaying; }, 5000));
    media = VideoOf(window);
    ASSERT_NE(media, nullptr);
    EXPECT_TRUE(RunEventsUntil([&] { return media->GetState() == wxMEDIASTATE_PLAYING; }, 15000));
    g_CentralCommand.RequestStop();
}

} // namespace
} // namespace tarvik

int main(int argc, char** argv)
{
    tarvik::GuiTestProgram program;
    program.folderPrefix = "tarvik_video_player_";
    program.samplePlant = &tarvik::g_plantFile;
    program.beforeStart = [] {
        tarvik::InstallSimulationDocument();
        tarvik::InstallPictureViews();
    };
    return tarvik::RunGuiTests(argc, argv, program);
}
