// studio on the sample plant with its 3D world, under its own X server on
// OpenGL (llvmpipe). With PLANT_START unset the program opens on the
// operator display: its walk button opens the walk view inside the pump
// house door, procedures open the walk view and the walk window, move the
// avatar and ask which area it stands in. With PLANT_START=walk the program
// starts on a copy of the sample whose scene asks to start in the walk view:
// the walk window opens at the yard instead of the main frame, the mouse
// turns the view and ESC acts by the scene's ESC mode. Screenshots of the
// windows are kept in the build tree.
#include <algorithm>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>

#include "app/central_command.h"
#include "app/document/simulation_document.h"
#include "app/editor_host_link.h"
#include "app/main_frame.h"
#include "app/tests/gui_test_program.h"
#include "app/tests/run_statements.h"
#include "app/tests/throwing_assert_app.h"
#include "app/views/display_element_window.h"
#include "app/views/install_views.h"
#include "app/views/picture_base_2d.h"
#include "app/views/picture_view.h"
#include "core/archive/archive.h"
#include "core/archive/block_compressor.h"
#include "engine/gfx/input_device.h"
#include "engine/render/gfx_view.h"
#include "engine/render/node_modifiers.h"
#include "engine/render/gl/gl_window_host.h"
#include "engine/render/gl/view_gl.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/scene_nodes.h"
#include "engine/scene/scene_variable.h"
#include "engine/scene/walking_area.h"
#include "language/functions/function.h"
#include "language/procedures/procedure.h"
#include "language/procedures/procedure_kinds.h"
#include "language/values/location_values.h"
#include "samples/plant_scene.h"
#include "samples/plant_textures.h"
#include "app/tests/x_screen.h"
#include "sceneeditor/engine_editor.h"
#include "sceneeditor/walk_window.h"
#include "simulation/objects/process_area.h"
#include "simulation/objects/program_block.h"
#include "simulation/objects/simobj.h"
#include "simulation/objects/type_names.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/message_log.h"
#include "world/editor/editor_host.h"
#include "world/editor/walk_view.h"
#include "world/model/portal_shape.h"

#include "world/model/portal_stairway.h"
#include "world/editor/tests/gui/test_log.h"
#include "world/editor/tests/gui/walk_input.h"

namespace tarvik {

std::string g_plantFile;

bool StartsInWalkView()
{
    const char* start = std::getenv("PLANT_START");
    return start && std::string(start) == "walk";
}

class PlantWalkApp : public ThrowingAssertApp {
protected:
    std::vector<std::string> Arguments() const override { return {"studio", g_plantFile}; }
};

} // namespace tarvik

wxIMPLEMENT_APP_NO_MAIN(tarvik::PlantWalkApp);

namespace tarvik {
namespace {

using Names = SamplePlantSceneNames;
using Display = SamplePlantDisplayNames;
bool g_frameClosed = false;

SimulationObjectSystem& System()
{
    return GetSimulationExecutive().system;
}

SimObjBase* Item(const std::string& name)
{
    return System().FindItemByName(name, 0);
}

std::string LogText()
{
    std::string all;
    for (const MessageLocation& m : GetMessageLog().Messages())
        all += m.text + "|";
    return all;
}

// The window's pixels as the screen shows them, into the build tree.
wxImage Shoot(wxWindow* window, const std::string& file)
{
    const wxRect rect = window->GetScreenRect();
    wxScreenDC screen;
    wxBitmap shot(rect.width, rect.height);
    wxMemoryDC memory(shot);
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    memory.SelectObject(wxNullBitmap);
    EXPECT_TRUE(shot.SaveFile(file, wxBITMAP_TYPE_PNG));
    return shot.ConvertToImage();
}

// The view's last frame as drawn into its framebuffer, saved into the build tree.
wxImage FrameOf(GFXView* view, const std::string& file)
{
    auto* drawn = dynamic_cast<gl::GFXViewGL*>(view);
    if (!drawn || !gl::GetGLWindowHost() || !gl::GetGLWindowHost()->MakeContextCurrent()) {
        ADD_FAILURE() << "no OpenGL view";
        return {};
    }
    const std::vector<unsigned char> pixels = drawn->ReadPixels();
    wxImage image(view->width, view->height);
    if (pixels.size() != static_cast<size_t>(view->width) * view->height * 4) {
        ADD_FAILURE() << "no frame";
        return image;
    }
    for (int y = 0; y < view->height; ++y)
        for (int x = 0; x < view->width; ++x) {
            const unsigned char* p = pixels.data() + (static_cast<size_t>(y) * view->width + x) * 4;
            image.SetRGB(x, y, p[0], p[1], p[2]);
        }
    EXPECT_TRUE(image.SaveFile(file, wxBITMAP_TYPE_PNG));
    return image;
}

// How much of the picture is not black.
double ShareLit(const wxImage& image)
{
    long lit = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            lit += image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) > 60;
    return static_cast<double>(lit) / (static_cast<double>(image.GetWidth()) * image.GetHeight());
}


// Shares of red and green in a colour, which the lamps' brightness leaves alone.
struct Chroma {
    double r = 0, g = 0;
};

Chroma ChromaOf(double r, double g, double b)
{
    const double sum = r + g + b;
    return sum > 0 ? Chroma{r / sum, g / sum} : Chroma{};
}

// The shares of red and green that a texture's pixels take, in bins of a
// hundredth, with the neighbouring bins (a lamp's tint moves them a little).
struct ChromaBins {
    bool bins[101][101] = {};

    explicit ChromaBins(PlantTexture texture)
    {
        const wxImage picture = MakePlantTexture(texture);
        static int counts[101][101];
        for (auto& row : counts)
            std::fill(std::begin(row), std::end(row), 0);
        const int n = picture.GetWidth() * picture.GetHeight();
        for (int y = 0; y < picture.GetHeight(); ++y)
            for (int x = 0; x < picture.GetWidth(); ++x) {
                const Chroma c = ChromaOf(picture.GetRed(x, y), picture.GetGreen(x, y), picture.GetBlue(x, y));
                ++counts[Bin(c.r)][Bin(c.g)];
            }
        for (int r = 0; r <= 100; ++r)
            for (int g = 0; g <= 100; ++g)
                if (counts[r][g] * 200 >= n)
                    for (int dr = -1; dr <= 1; ++dr)
                        for (int dg = -1; dg <= 1; ++dg)
                            bins[std::clamp(r + dr, 0, 100)][std::clamp(g + dg, 0, 100)] = true;
    }
    static int Bin(double share) { return std::clamp(static_cast<int>(share * 100.0 + 0.5), 0, 100); }
    bool Holds(const Chroma& c) const { return bins[Bin(c.r)][Bin(c.g)]; }
};

// How much of the picture has the colours of one of the sample's textures:
// lit (not near black) and of a hue that the texture's pixels often take.
double ShareLike(const wxImage& image, PlantTexture texture)
{
    const ChromaBins bins(texture);
    long like = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
            like += r + g + b >= 90 && bins.Holds(ChromaOf(r, g, b));
        }
    const double all = static_cast<double>(image.GetWidth()) * image.GetHeight();
    return all > 0 ? static_cast<double>(like) / all : 0.0;
}

// The middle fifth of the picture, each way.
wxImage Middle(const wxImage& image)
{
    const int w = image.GetWidth() / 5, h = image.GetHeight() / 5;
    return image.GetSubImage(wxRect(2 * w, 2 * h, w, h));
}

// How much of the screen's picture shows the frame's pixel at the same place.
double ShareShownAsDrawn(const wxImage& screen, const wxImage& frame, int tolerance = 16)
{
    if (!screen.IsOk() || !frame.IsOk() || screen.GetSize() != frame.GetSize()) {
        ADD_FAILURE() << "the screen's picture and the frame differ in size";
        return 0.0;
    }
    long same = 0;
    for (int y = 0; y < frame.GetHeight(); ++y)
        for (int x = 0; x < frame.GetWidth(); ++x)
            same += std::abs(screen.GetRed(x, y) - frame.GetRed(x, y)) <= tolerance &&
                    std::abs(screen.GetGreen(x, y) - frame.GetGreen(x, y)) <= tolerance &&
                    std::abs(screen.GetBlue(x, y) - frame.GetBlue(x, y)) <= tolerance;
    return static_cast<double>(same) / (static_cast<double>(frame.GetWidth()) * frame.GetHeight());
}

// The share of pixels in which two pictures of one size differ.
double ShareChanged(const wxImage& a, const wxImage& b)
{
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize())
        return 1.0;
    const long n = static_cast<long>(a.GetWidth()) * a.GetHeight();
    long changed = 0;
    for (long i = 0; i < 3 * n; i += 3)
        changed += std::memcmp(a.GetData() + i, b.GetData() + i, 3) != 0;
    return n > 0 ? static_cast<double>(changed) / static_cast<double>(n) : 1.0;
}

// The canvas as the X server shows it once the picture has settled (two
// reads a tenth of a second apart agree but for a flashing item or a
// changing plate), into the build tree.
wxImage OnScreen(wxWindow* canvas, const std::string& file)
{
    wxImage shown = CaptureScreenRect(canvas->GetScreenRect());
    wxStopWatch clock;
    while (clock.Time() < 5000) {
        wxStopWatch gap;
        RunEventsUntil([&] { return gap.Time() >= 100; }, 1000);
        const wxImage again = CaptureScreenRect(canvas->GetScreenRect());
        const bool settled = ShareChanged(shown, again) < 0.02;
        shown = again;
        if (settled)
            break;
    }
    if (!shown.IsOk()) {
        ADD_FAILURE() << "the X server's picture could not be read";
        return shown;
    }
    EXPECT_TRUE(shown.SaveFile(file, wxBITMAP_TYPE_PNG));
    return shown;
}

// The probe whose simulate procedure runs the statements for one interval;
// r0, r1 ... hold the results. The plant's own run is stopped first.
SimObj* Probe()
{
    if (auto* probe = dynamic_cast<SimObj*>(Item("Probe")))
        return probe;
    auto* probe = static_cast<SimObj*>(System().Add(kTypeCustom, true));
    probe->SetName("Probe");
    probe->programBlocks->BindSystem(&System());
    return probe;
}

void RunInProbe(const std::vector<std::string>& statements)
{
    SimObj* probe = Probe();
    ASSERT_TRUE(RunStatementsOnce(*probe, statements)) << LogText();
    Settle();
}

float Result(int i)
{
    return Probe()->FindVariable("r" + std::to_string(i))->GetFloat();
}

std::string Id(const char* name)
{
    SimObjBase* item = Item(name);
    return item ? std::to_string(item->id) : std::string("0");
}

// The probe's static location variable at a world position in a process
// area (static, so that the run's initialisation keeps it).
void PlaceProbeLocation(const char* variable, const char* area, const Vec3& world)
{
    SimObj* probe = Probe();
    if (!probe->staticVariables.Find(variable))
        probe->staticVariables.AddLocation3D(variable);
    PortalShape* shape = SamplePlantShape(System(), area);
    ASSERT_NE(shape, nullptr) << area;
    const Vec3 local = TransformCoord(world, shape->GetWorldMatrix().Inverse());
    static_cast<NumObjLocation3D*>(probe->staticVariables.Find(variable))->Location() =
        Location3D{local.x, local.y, local.z, Item(area)->id, 0.0f, 0.0f};
}

float FloorHeight(const char* area)
{
    PortalShape* shape = SamplePlantShape(System(), area);
    return shape ? shape->GetFloorPoint(true).y : 0.0f;
}

void CloseWalkView()
{
    if (TheEditorHost.walkWindow)
        RunInProbe({"_Switch3DWindowTo2D(0)"});
    Settle();
    ASSERT_EQ(TheEditorHost.walkWindow, nullptr);
    // The next launch needs the picture back as the current 2D window, which
    // a loaded machine may take a while to give.
    RunEventsUntil([] {
        int32_t position[2], size[2];
        return Function::GetCurrent2DWindowRect(position, size);
    }, 5000);
}

// The display's walk button, clicked with the mouse, opens the walk view
// inside the pump house door; the trainee sees the room.
TEST(PlantWalkFromTheDisplay, TheWalkButtonOpensTheWalkViewInThePumpHouse)
{
    wxMainFrame* frame = GetMainFrameOrNull();
    ASSERT_NE(frame, nullptr);
    auto* view = dynamic_cast<wxPictureView*>(frame->pictureView);
    ASSERT_NE(view, nullptr);
    SimulationExecutive& executive = GetSimulationExecutive();
    ASSERT_TRUE(RunEventsUntil([&] { return executive.runState == 1; }, 15000));
    auto* pump = dynamic_cast<SimObj*>(Item(Display::Pump));
    ASSERT_NE(pump, nullptr);
    NODrawingData* element = nullptr;
    for (NODrawingData* e : view->Picture().Elements())
        if (e->displayKind == 4 && e->label == Display::WalkButton)
            element = e;
    ASSERT_NE(element, nullptr);
    wxDisplayNO* button = DisplayWindowOf(element);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsShown());
    Shoot(frame, TARVIK_SHOT_DIR "/sample_plant_walk_button.png");

    wxUIActionSimulator mouse;
    mouse.MouseMove(button->ClientToScreen(wxPoint(button->GetClientSize().x / 2, button->GetClientSize().y / 2)));
    RunEventsUntil([] { return false; }, 200);
    mouse.MouseClick();
    ASSERT_TRUE(RunEventsUntil([] { return TheEditorHost.walkWindow != nullptr; }, 10000)) << LogText();
    EXPECT_EQ(pump->FindVariable(Display::WalkAnswer)->GetFloat(), 0.0f) << "the launch answered: opened";
    wxWalkWnd* walk = TheEditorHost.walkWindow;
    EXPECT_TRUE(walk->IsShown());
    EXPECT_TRUE(walk->IsPrepared());
    ASSERT_NE(walk->GetView(), nullptr) << "the OpenGL back end makes views";
    walk->RenderFrame();
    Settle();
    PortalShape* standsOn = nullptr;
    Vec3 at;
    float yaw = 0, pitch = 0;
    ASSERT_TRUE(walk->GetWalkerLocation(standsOn, at, yaw, pitch));
    EXPECT_EQ(standsOn, SamplePlantShape(System(), Names::GroundFloor));
    EXPECT_EQ(static_cast<const SimObjBase*>(System().currentArea), Item(Names::GroundFloor));
    // Inside the door, in the room.
    const float half = SamplePlantSceneMeasures::HouseSize / 2.0f;
    EXPECT_GT(at.z, -half);
    EXPECT_LT(std::abs(at.x), half);

    RunEventsUntil([] { return false; }, 300);
    walk->RenderFrame();
    // What the screen shows over the walk view's rectangle, beside its frame.
    Shoot(walk, TARVIK_SHOT_DIR "/sample_plant_walk_view_screen.png");
    const wxImage room = FrameOf(walk->GetView(), TARVIK_SHOT_DIR "/sample_plant_walk_view.png");
    // The room's walls and the stairway fill the upper half of the view.
    EXPECT_GT(ShareLit(room), 0.3);
    EXPECT_GT(ShareLike(room, PlantTexture::Plaster) + ShareLike(room, PlantTexture::Yellow),
              0.1);
    // The presented frame reaches the screen: the X server shows it inside the window.
    const wxImage shown = OnScreen(walk->GetCanvas(), TARVIK_SHOT_DIR "/sample_plant_walk_view_x.png");
    EXPECT_GT(ShareShownAsDrawn(shown, room), 0.9);
    EXPECT_GT(ShareLike(shown, PlantTexture::Plaster) + ShareLike(shown, PlantTexture::Yellow),
              0.1);
    mouse.MouseMove(wxPoint(0, 0));
    CloseWalkView();
    EXPECT_TRUE(frame->IsShown());
}

float EyeHeight()
{
    return TheSceneEngine.GetWalkSettings().GetForwardSpeed();
}

// ---------------------------------------------------------------------------
// The trainee's walk, with every input sent through the X server (xdotool):
// the operator display's button opens the walk view, the arrow keys walk it
// round the ground floor, up the stairway to the upper floor, down again and
// out through the door into the yard, and a right click on the pump changes
// it over. The view draws its own frames; the test only reads the X server.

wxWalkWnd* WalkView()
{
    return TheEditorHost.walkWindow;
}

using editor_program::Walker;
using editor_program::WalkerAt;

// Whether the walk view takes the keyboard: its canvas has the focus and the
// window is the active one.
bool WalkViewHasKeyboard()
{
    return WalkView() && WalkView()->GetCanvas()->HasFocus() && GetInputActive();
}

// Bare Xvfb runs no window manager: the walk view is given the focus through
// the server, again until the toolkit says it has it (a window not yet
// mapped on a loaded machine refuses the focus).
bool GiveWalkViewTheKeyboard()
{
    wxStopWatch clock;
    for (int round = 0; clock.Time() < 20000; ++round) {
        if (WalkViewHasKeyboard())
            return true;
        // A window that holds the server's focus already gets no new focus
        // event: from the second round the focus goes to the main frame
        // first, as a user clicks elsewhere and back.
        if (round > 0 && GetMainFrameOrNull())
            FocusOnServer(*GetMainFrameOrNull());
        if (WalkView()->IsShownOnScreen())
            FocusOnServer(*WalkView());
        RunEventsUntil(WalkViewHasKeyboard, 1000);
    }
    return WalkViewHasKeyboard();
}

// Whether the walker has come to rest: no walk key held, the walk done.
bool WalkerAtRest()
{
    GFXView* view = WalkView() ? WalkView()->GetView() : nullptr;
    NodeModifierWalk* walk = view ? view->GetWalkModifier() : nullptr;
    return !walk || (walk->GetDirections() == 0 && !walk->IsActive());
}

// Holds the keys down (X keysym names, "Right Down" for two) until the
// walker satisfies done or the time is up, then lets go and waits until the
// walker has come to rest; whether done was reached.
template <class Done>
bool HoldKeyUntil(const char* keys, Done done, long milliseconds = 30000)
{
    EXPECT_TRUE(GiveWalkViewTheKeyboard());
    EXPECT_TRUE(Xdotool(std::string("keydown ") + keys));
    // A window that lost the keyboard on the way has let the keys go: as a
    // user would, the test gives it the keyboard back and presses them again.
    int pressed = 1;
    const bool reached = RunEventsUntil([&] {
        if (done(Walker()))
            return true;
        if (!WalkViewHasKeyboard() && pressed < 5) {
            std::fprintf(stderr, "  the walk view lost the keyboard (canvas focus %d, input active %d, active %d)\n",
                         WalkView() && WalkView()->GetCanvas()->HasFocus(), GetInputActive(),
                         WalkView() && WalkView()->IsActive());
            Xdotool(std::string("keyup ") + keys);
            GiveWalkViewTheKeyboard();
            Xdotool(std::string("keydown ") + keys);
            ++pressed;
        }
        return false;
    }, milliseconds);
    EXPECT_TRUE(Xdotool(std::string("keyup ") + keys));
    // A release that reached another window leaves the walker walking (the
    // view still takes the keys for held): as a user would, the test taps
    // them again.
    bool rest = RunEventsUntil(WalkerAtRest, 3000);
    for (int tap = 0; tap < 3 && !rest; ++tap) {
        std::fprintf(stderr, "  the walker walks on after the keys went up: tapped again\n");
        GiveWalkViewTheKeyboard();
        Xdotool(std::string("key ") + keys);
        rest = RunEventsUntil(WalkerAtRest, 3000);
    }
    EXPECT_TRUE(rest) << "the walker stops when the keys go up";
    const WalkerAt w = Walker();
    std::fprintf(stderr, "after %s: on %s at %.0f %.0f %.0f\n", keys,
                 w.on && w.on->GetSimObject() ? w.on->GetSimObject()->GetName().c_str() : "-", w.at.x, w.at.y, w.at.z);
    if (!reached)
        std::fprintf(stderr, "  not reached: pressed %d times, yaw %.3f, mouse mode %d, keyboard %d\n", pressed,
                     WalkView()->GetView()->GetCamera().GetYaw(), WalkView()->IsMouseMode(), WalkViewHasKeyboard());
    return reached;
}

float WalkerYaw()
{
    return WalkView() && WalkView()->GetView() ? WalkView()->GetView()->GetCamera().GetYaw() : 0.0f;
}

// Turns the view to the yaw (0 looks along +z) by moving the mouse, as a
// trainee looks round: the turn per pixel is measured on the way.
void TurnTo(float yaw)
{
    float perPixel = 0.0f;
    for (int round = 0; round < 6 && std::abs(WalkerYaw() - yaw) > 0.01f; ++round) {
        const float start = WalkerYaw();
        int pixels = 40;
        if (std::abs(perPixel) > 1e-5f)
            pixels = std::clamp(static_cast<int>(std::lround((yaw - start) / perPixel)), -150, 150);
        if (pixels == 0)
            break;
        ASSERT_TRUE(Xdotool("mousemove_relative -- " + std::to_string(pixels) + " 0"));
        // The turn comes with the next frames: until the yaw has moved and
        // then held for a few frames' time.
        RunEventsUntil([&] { return std::abs(WalkerYaw() - start) > 1e-4f; }, 3000);
        float last = WalkerYaw();
        wxStopWatch still;
        RunEventsUntil([&] {
            if (std::abs(WalkerYaw() - last) > 1e-5f) {
                last = WalkerYaw();
                still.Start();
            }
            return still.Time() > 150;
        }, 3000);
        if (const float turned = WalkerYaw() - start; std::abs(turned) > 1e-4f)
            perPixel = turned / static_cast<float>(pixels);
    }
    EXPECT_NEAR(WalkerYaw(), yaw, 0.03f);
}

// Where the world point lands in the walk view's canvas, in screen pixels.
wxPoint OnCanvas(const Vec3& p)
{
    GFXView* view = WalkView()->GetView();
    const Matrix4 m = view->GetViewMatrix() * view->Projection().matrix;
    float c[4];
    for (int j = 0; j < 4; ++j)
        c[j] = p.x * m.m[0][j] + p.y * m.m[1][j] + p.z * m.m[2][j] + m.m[3][j];
    const wxSize size = WalkView()->GetCanvas()->GetClientSize();
    const int x = static_cast<int>((c[0] / c[3] + 1.0f) * 0.5f * static_cast<float>(size.x));
    const int y = static_cast<int>((1.0f - c[1] / c[3]) * 0.5f * static_cast<float>(size.y));
    return WalkView()->GetCanvas()->ClientToScreen(wxPoint(x, y));
}

// The mean brightness of the 15 x 15 pixels of the screen's picture of the
// canvas around the world point.
double BrightnessAround(const wxImage& shown, const Vec3& p)
{
    const wxPoint at = WalkView()->GetCanvas()->ScreenToClient(OnCanvas(p));
    double sum = 0;
    int n = 0;
    for (int y = at.y - 7; y <= at.y + 7; ++y)
        for (int x = at.x - 7; x <= at.x + 7; ++x)
            if (x >= 0 && y >= 0 && x < shown.GetWidth() && y < shown.GetHeight()) {
                sum += (shown.GetRed(x, y) + shown.GetGreen(x, y) + shown.GetBlue(x, y)) / 3.0;
                ++n;
            }
    EXPECT_GT(n, 100) << "the point is in the view";
    return n ? sum / n : 0.0;
}

TEST(PlantWalkThroughTheXServer, TheTraineeWalksUpstairsOutIntoTheYardAndStartsThePump)
{
    wxMainFrame* frame = GetMainFrameOrNull();
    ASSERT_NE(frame, nullptr);
    auto* picture = dynamic_cast<wxPictureView*>(frame->pictureView);
    ASSERT_NE(picture, nullptr);
    SimulationExecutive& executive = GetSimulationExecutive();
    ASSERT_TRUE(RunEventsUntil([&] { return executive.runState == 1; }, 15000));
    auto* pump = dynamic_cast<SimObj*>(Item(Display::Pump));
    ASSERT_NE(pump, nullptr);
    NODrawingData* button = nullptr;
    NODrawingData* state = nullptr;
    for (NODrawingData* e : picture->Picture().Elements()) {
        if (e->displayKind == 4 && e->label == Display::WalkButton)
            button = e;
        if (e->displayKind == 0 && e->variable == pump->FindVariable("Running"))
            state = e;
    }
    ASSERT_TRUE(button && state);
    wxDisplayNO* buttonWindow = DisplayWindowOf(button);
    ASSERT_NE(buttonWindow, nullptr);
    const wxPoint centre = buttonWindow->ClientToScreen(
        wxPoint(buttonWindow->GetClientSize().x / 2, buttonWindow->GetClientSize().y / 2));
    ASSERT_TRUE(Xdotool("mousemove " + std::to_string(centre.x) + " " + std::to_string(centre.y) + " click 1"));
    ASSERT_TRUE(RunEventsUntil([] { return WalkView() != nullptr; }, 10000)) << LogText();
    wxWalkWnd* walk = WalkView();
    ASSERT_NE(walk->GetView(), nullptr);
    ASSERT_TRUE(GiveWalkViewTheKeyboard());
    PortalShape* lower = SamplePlantShape(System(), Names::GroundFloor);
    PortalShape* upper = SamplePlantShape(System(), Names::UpperFloor);
    PortalShape* site = SamplePlantShape(System(), Names::Site);
    ASSERT_TRUE(lower && upper && site);
    ASSERT_EQ(Walker().on, lower);
    const float floor = FloorHeight(Names::GroundFloor);

    // Inside the door, looking into the room: its equipment and the stairway.
    TurnTo(0.0f);
    OnScreen(walk->GetCanvas(), TARVIK_SHOT_DIR "/walk_ground_floor.png");

    // Over to the left, where the pump stands in view. ESC lets the mouse go,
    // so that the pointer picks; a right click on the pump changes it over,
    // and the operator display's value follows. ESC takes the mouse back.
    using Places = SamplePlantEquipmentPlaces;
    EXPECT_TRUE(HoldKeyUntil("Left", [](const WalkerAt& w) { return w.at.x < -180.0f; }));
    const float before = pump->FindVariable("Running")->GetFloat();
    const wxString shownBefore = DisplayWindowOf(state)->GetText();
    ASSERT_TRUE(walk->IsMouseMode());
    ASSERT_TRUE(Xdotool("key Escape"));
    ASSERT_TRUE(RunEventsUntil([&] { return !walk->IsMouseMode(); }, 3000));
    // The pointer's pick follows the frames; a click that came before the
    // view picked the pump under the pointer is given again.
    bool changed = false;
    for (int attempt = 0; attempt < 3 && !changed; ++attempt) {
        const wxPoint onPump = OnCanvas(Vec3(Places::PumpX, floor + 55.0f, Places::PumpZ - 24.0f));
        ASSERT_TRUE(Xdotool("mousemove " + std::to_string(onPump.x) + " " + std::to_string(onPump.y)));
        RunEventsUntil([&] { return walk->GetView()->GetTargetLink().GetItem() != nullptr; }, 3000);
        ASSERT_TRUE(Xdotool("click 3"));
        changed = RunEventsUntil([&] { return pump->FindVariable("Running")->GetFloat() != before; }, 5000);
    }
    EXPECT_TRUE(changed) << "the click on the pump changed it over";
    EXPECT_TRUE(RunEventsUntil([&] { return DisplayWindowOf(state)->GetText() != shownBefore; }, 5000))
        << "the operator display shows it: " << shownBefore.ToStdString();
    ASSERT_TRUE(Xdotool("key Escape"));
    ASSERT_TRUE(RunEventsUntil([&] { return walk->IsMouseMode(); }, 3000));
    TurnTo(0.0f);

    // Across to the stairway's foot and up the flight to the upper floor.
    ASSERT_TRUE(WalkView());
    // (Past the foot's connection, which ends at x = 320; the room's margin is at 375.)
    EXPECT_TRUE(HoldKeyUntil("Right", [](const WalkerAt& w) { return w.at.x > 350.0f; }));
    // The right wall and the back wall meet in the corner ahead, lit differently.
    const wxImage corner = OnScreen(walk->GetCanvas(), TARVIK_SHOT_DIR "/walk_ground_floor_corner.png");
    const double right = BrightnessAround(corner, Vec3(424.0f, floor + 200.0f, 100.0f));
    const double back = BrightnessAround(corner, Vec3(360.0f, floor + 200.0f, 424.0f));
    EXPECT_GE(std::abs(right - back), 10.0) << "the corner's walls: " << right << " against " << back;
    // The flight climbs towards -x from its foot at x = 300, across z = 220
    // to 400 (its middle half, 265 to 355, was once the only way on): up
    // beside its open side and off its top end onto the upper floor. The
    // walker runs on after the keys go up, the further the busier the
    // machine: each step aims short by the last run-on. On a loaded machine
    // even the shortest press carries the walker 30 to 60 on, more than the
    // 35 between the bounds: the steps then land in them only now and then.
    float runOn = 0.0f;
    for (int attempt = 0; attempt < 12 && (Walker().at.z < 225.0f || Walker().at.z > 260.0f); ++attempt) {
        if (Walker().at.z < 242.0f) {
            const float stop = std::max(242.0f - runOn, Walker().at.z + 1.0f);
            HoldKeyUntil("Up", [&](const WalkerAt& w) { return w.at.z > stop; });
            runOn = std::max(Walker().at.z - stop, 0.0f);
        } else {
            const float stop = std::min(242.0f + runOn, Walker().at.z - 1.0f);
            HoldKeyUntil("Down", [&](const WalkerAt& w) { return w.at.z < stop; });
            runOn = std::max(stop - Walker().at.z, 0.0f);
        }
    }
    // Where the walker goes while it is on the flight, between the storeys' eye heights.
    const float upperEye = FloorHeight(Names::UpperFloor) + EyeHeight();
    struct Across {
        float least = 1e9f, most = -1e9f;
        void Take(const WalkerAt& w, float lowerEye, float upperEye)
        {
            if (w.at.y > lowerEye + 5.0f && w.at.y < upperEye - 5.0f) {
                least = std::min(least, w.at.z);
                most = std::max(most, w.at.z);
            }
        }
    } climbed, descended;
    EXPECT_TRUE(HoldKeyUntil("Left", [&](const WalkerAt& w) {
        climbed.Take(w, floor + EyeHeight(), upperEye);
        return w.on == upper && w.at.x < -150.0f;
    })) << "the walker stays on " << (Walker().on ? Walker().on->GetSimObject()->GetName() : "nothing") << " at "
        << Walker().at.x << ", " << Walker().at.y << ", " << Walker().at.z;
    EXPECT_EQ(Walker().on, upper);
    EXPECT_NEAR(Walker().at.y, upperEye, 2.0f);
    EXPECT_GT(climbed.least, 219.0f) << "the walker climbed on the flight";
    EXPECT_LT(climbed.most, 265.0f) << "the walker climbed beside the flight's middle half";
    // Back across the upper floor, to see its grating and the opening.
    EXPECT_TRUE(HoldKeyUntil("Down", [](const WalkerAt& w) { return w.at.z < -150.0f; }));
    EXPECT_EQ(Walker().on, upper);
    OnScreen(walk->GetCanvas(), TARVIK_SHOT_DIR "/walk_upper_floor.png");
    // Over to the wall side of the flight's head (its top end is at x = -60),
    // onto its top step and down the flight slanting across it, to the
    // ground floor beyond its foot.
    EXPECT_TRUE(HoldKeyUntil("Up", [](const WalkerAt& w) { return w.at.z > 330.0f; }));
    EXPECT_TRUE(HoldKeyUntil("Right", [](const WalkerAt& w) { return w.at.x > -75.0f; }));
    EXPECT_TRUE(HoldKeyUntil("Right Down", [&](const WalkerAt& w) {
        descended.Take(w, floor + EyeHeight(), upperEye);
        return w.on == lower && w.at.x > 330.0f;
    })) << "the walker stays on " << (Walker().on ? Walker().on->GetSimObject()->GetName() : "nothing") << " at "
        << Walker().at.x << ", " << Walker().at.y << ", " << Walker().at.z;
    EXPECT_EQ(Walker().on, lower);
    EXPECT_NEAR(Walker().at.y, floor + EyeHeight(), 2.0f);
    EXPECT_GT(descended.most, 265.0f) << "the walker came onto the flight beside the wall";
    EXPECT_LT(descended.least, 235.0f) << "and down it along its open side";
    EXPECT_GT(descended.least, 210.0f) << "on the flight";

    // Back to the door and out into the yard.
    EXPECT_TRUE(HoldKeyUntil("Down", [](const WalkerAt& w) { return w.at.z < -300.0f; }));
    // The door is 120 wide, its middle at x = 0. The walker comes to rest
    // after the key goes up, the further the busier the machine (a run-on of
    // 200 has been seen, more than the door is wide): as on the flight, each
    // step aims short of the middle by the last run-on.
    float doorRunOn = 0.0f;
    for (int attempt = 0; attempt < 10 && std::abs(Walker().at.x) > 40.0f; ++attempt) {
        if (Walker().at.x > 0.0f) {
            const float stop = std::min(doorRunOn, Walker().at.x - 1.0f);
            HoldKeyUntil("Left", [&](const WalkerAt& w) { return w.at.x < stop; });
            doorRunOn = std::max(stop - Walker().at.x, 0.0f);
        } else {
            const float stop = std::max(-doorRunOn, Walker().at.x + 1.0f);
            HoldKeyUntil("Right", [&](const WalkerAt& w) { return w.at.x > stop; });
            doorRunOn = std::max(Walker().at.x - stop, 0.0f);
        }
    }
    EXPECT_LT(std::abs(Walker().at.x), 50.0f);
    EXPECT_TRUE(HoldKeyUntil("Down", [&](const WalkerAt& w) { return w.on == site && w.at.z < -1000.0f; }))
        << "the walker stays on " << (Walker().on ? Walker().on->GetSimObject()->GetName() : "nothing");
    OnScreen(walk->GetCanvas(), TARVIK_SHOT_DIR "/walk_yard.png");
    ASSERT_TRUE(Xdotool("mousemove 0 0"));
    CloseWalkView();
}

// At least four of the sample's pictures show in the walk's screenshots.
TEST(PlantWalkThroughTheXServer, TheScreenshotsShowTheSamplesTextures)
{
    std::vector<wxImage> shots;
    for (const char* name : {"/walk_ground_floor.png", "/walk_upper_floor.png", "/walk_yard.png"}) {
        wxImage shot;
        ASSERT_TRUE(shot.LoadFile(std::string(TARVIK_SHOT_DIR) + name, wxBITMAP_TYPE_PNG)) << name;
        EXPECT_GT(shot.GetWidth(), 600) << name;
        shots.push_back(shot);
    }
    int shown = 0;
    std::string seen;
    for (PlantTexture texture : AllPlantTextures) {
        double most = 0.0;
        for (const wxImage& shot : shots)
            most = std::max(most, ShareLike(shot, texture));
        seen += std::string(PlantTextureName(texture)) + " " + std::to_string(most) + "; ";
        shown += most > 0.02;
    }
    EXPECT_GE(shown, 4) << seen;
}

// The walk view opens on the ground floor's shape, whose subtree alone holds
// neither the upper storey nor the yard: the site's ground, the world root's
// first item, is drawn with every frame, so that from the start the upper
// storey shows through the stairway's opening (an undrawn storey leaves the
// middle black). The walker stands at the eye height over each storey's floor.
TEST(PlantWalkFromTheDisplay, FromItsStartTheWalkViewDrawsTheWholeSite)
{
    const float half = SamplePlantSceneMeasures::HouseSize / 2.0f;
    PlaceProbeLocation("door", Names::GroundFloor, Vec3(0.0f, FloorHeight(Names::GroundFloor), -half + 150.0f));
    RunInProbe({"_Launch3DWindow(static.door)"});
    EXPECT_EQ(Result(0), 0.0f) << LogText();
    wxWalkWnd* walk = TheEditorHost.walkWindow;
    ASSERT_NE(walk, nullptr);
    GFXView* view = walk->GetView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->attachedLink.GetItem(), SamplePlantShape(System(), Names::Site)) << "the ground is attached";

    PortalShape* lower = SamplePlantShape(System(), Names::GroundFloor);
    PortalShape* upper = SamplePlantShape(System(), Names::UpperFloor);
    ASSERT_TRUE(lower && upper);
    const float lowerFloor = FloorHeight(Names::GroundFloor), upperFloor = FloorHeight(Names::UpperFloor);
    // In front of the flight, 40 degrees up towards the opening over it.
    walk->MoveWalker(lower, Vec3(120.0f, lowerFloor + EyeHeight(), 60.0f), 0.0f, -0.7f, false);
    walk->RenderFrame();
    walk->RenderFrame();
    EXPECT_EQ(view->GetCamera().itemLink.GetItem(), lower) << "the walker has not left the ground floor";
    EXPECT_NEAR(view->GetCamera().GetPosition().y, lowerFloor + EyeHeight(), 1.0f);
    const wxImage up = FrameOf(view, TARVIK_SHOT_DIR "/sample_plant_walk_view_opening.png");
    EXPECT_GT(ShareLit(Middle(up)), 0.97) << "not the black of an undrawn storey";
    EXPECT_GT(ShareLike(Middle(up), PlantTexture::Plaster), 0.6);

    // On the upper floor, away from the opening: the eye over that floor.
    walk->MoveWalker(upper, Vec3(-250.0f, upperFloor + EyeHeight(), -250.0f), 0.0f, 0.0f, false);
    walk->RenderFrame();
    walk->RenderFrame();
    EXPECT_NEAR(view->GetCamera().GetPosition().y, upperFloor + EyeHeight(), 1.0f);
    CloseWalkView();
}

// A procedure opens the walk view at a process area. _IsAvatarInArea answers
// by the area the avatar stands in: 1 for that area and what lies in it, 0
// for the rest (the areas that hold it too), and it follows the walker up to
// the upper floor. With no walk going on every item answers 1.
TEST(PlantWalkFromTheDisplay, ProceduresOpenTheWalkViewAndAskWhereTheAvatarIs)
{
    const float half = SamplePlantSceneMeasures::HouseSize / 2.0f;
    PlaceProbeLocation("door", Names::GroundFloor, Vec3(0.0f, FloorHeight(Names::GroundFloor), -half + 150.0f));
    PlaceProbeLocation("upstairs", Names::UpperFloor, Vec3(-250.0f, FloorHeight(Names::UpperFloor), -250.0f));
    PlaceProbeLocation("nowhere", Names::Site, Vec3(0.0f, 0.0f, -2000.0f));
    RunInProbe({"_Launch3DWindow(static.door)"});
    EXPECT_EQ(Result(0), 0.0f) << LogText();
    wxWalkWnd* walk = TheEditorHost.walkWindow;
    ASSERT_NE(walk, nullptr);
    walk->RenderFrame(); // the walker now stands in the ground floor

    struct Case {
        const char* area;
        float onTheGroundFloor;
        float upstairs;
    };
    const Case cases[] = {
        {Names::GroundFloor, 1, 0}, {Names::UpperFloor, 0, 1}, {Names::House, 0, 0},
        {Names::Site, 0, 0},        {Names::Stairway, 1, 0},   {Names::FeedLine, 1, 0},
        {Display::Pump, 0, 0},
    };
    std::vector<std::string> asks;
    for (const Case& c : cases)
        asks.push_back("_IsAvatarInArea(" + Id(c.area) + ")");
    RunInProbe(asks);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Result(static_cast<int>(i)), cases[i].onTheGroundFloor) << cases[i].area << " from the ground floor";

    RunInProbe({"_Set3DViewerPositionOnly(static.upstairs)", "_Launch3DWindow(static.door)"});
    EXPECT_EQ(TheEditorHost.walkWindow, walk) << "the open walk view stays";
    walk->RenderFrame();
    RunInProbe(asks);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Result(static_cast<int>(i)), cases[i].upstairs) << cases[i].area << " from the upper floor";
    CloseWalkView();

    // A location whose area is a unit, not a process area: nothing opens.
    static_cast<NumObjLocation3D*>(Probe()->staticVariables.Find("nowhere"))->Location().area_id = Item(Display::Pump)->id;
    RunInProbe({"_Launch3DWindow(static.nowhere)", "_IsAvatarInArea(" + Id(Names::Site) + ")"});
    EXPECT_EQ(Result(0), 1.0f);
    EXPECT_EQ(Result(1), 1.0f) << "no walk goes on";
    EXPECT_EQ(TheEditorHost.walkWindow, nullptr);
}

WalkWindow* ExWindow()
{
    return TheEngineEditor.GetWalkWindow();
}

// The walk window opens at each walking area by its name, and the avatar
// moves to a location of the upper floor.
TEST(PlantWalkFromTheDisplay, TheWalkWindowOpensAtEachWalkingAreaAndTheAvatarMoves)
{
    wxMainFrame* frame = GetMainFrameOrNull();
    ASSERT_NE(frame, nullptr);
    const std::string probe = std::to_string(Probe()->id);
    for (const char* area : {Names::Yard, Names::GroundFloor, Names::UpperFloor}) {
        SCOPED_TRACE(area);
        // r1 counts the runs of the block: set to -99, one run makes it -98.
        // A second run would also answer 1 for the switch, the first one's
        // window being open.
        RunInProbe({"_Switch2DWindowTo3DEx(\"" + std::string(area) + "\")", "r1 + 1"});
        // Long enough for the main frame's ticks to take a step of the run
        // if the run had been left going.
        RunEventsUntil([] { return false; }, 1200);
        EXPECT_EQ(Result(1), -98.0f) << "the statements ran once";
        EXPECT_EQ(Result(0), 0.0f) << LogText();
        ASSERT_NE(ExWindow(), nullptr) << LogText();
        ASSERT_NE(ExWindow()->GetView(), nullptr);
        EXPECT_EQ(ExWindow()->GetView()->GetCamera().walkingArea.GetName(), area);
        EXPECT_FALSE(frame->IsShown());
        RunInProbe({"_Switch3DExWindowTo2D(" + probe + ")"});
        // The next switch needs the picture back as the current 2D window,
        // which a loaded machine may take a while to give.
        RunEventsUntil([] {
            int32_t position[2], size[2];
            return !ExWindow() && Function::GetCurrent2DWindowRect(position, size);
        }, 5000);
        EXPECT_EQ(ExWindow(), nullptr);
        EXPECT_TRUE(frame->IsShown());
    }
    RunInProbe({"_Switch2DWindowTo3DEx(\"Boiler house\")"});
    EXPECT_EQ(Result(0), 0.0f) << "an unknown name answers 0 and opens nothing";
    EXPECT_EQ(ExWindow(), nullptr);

    // A scene location on the upper floor, away from the stair opening.
    WalkingAreaReference upper;
    for (const WalkingAreaReference& area : TheSceneEngine.GetWalkingAreas())
        if (!area.IsEmpty() && area.Get()->GetName() == Names::UpperFloor)
            upper = area;
    ASSERT_FALSE(upper.IsEmpty());
    auto place = MakeVariable(4);
    auto& spot = static_cast<LocationVariable&>(*place).location;
    spot.walkingArea = upper;
    const Vec3 target(-250.0f, FloorHeight(Names::UpperFloor), -250.0f);
    spot.placement.position = target;
    auto value = std::make_unique<NumObj3D>(VariableReference(place.release()));
    value->SetName("spot");
    Probe()->dynamicVariables.Append(std::move(value));

    RunInProbe({"_Switch2DWindowTo3DEx(\"" + std::string(Names::GroundFloor) + "\")", "_MoveAvatarToArea(spot)"});
    ASSERT_NE(ExWindow(), nullptr);
    GFXView* view = ExWindow()->GetView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetCamera().walkingArea.GetName(), Names::UpperFloor);
    EXPECT_EQ(view->GetCamera().GetPosition().x, target.x);
    EXPECT_EQ(view->GetCamera().GetPosition().z, target.z);
    RunInProbe({"_Switch3DExWindowTo2D(" + probe + ")"});
    Settle();
    EXPECT_EQ(ExWindow(), nullptr);
    g_CentralCommand.RequestStop();
}

// The sample as saved, with the scene's start-in-walk-view long (behind the
// walk settings, written as 0) set to 1. The copy is written back without
// the block layer, which the reader takes as well.
bool PatchStartInWalkView(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    if (!bytes.empty() && bytes[0] == Archive::Marker) {
        std::stringbuf packed(bytes.substr(1), std::ios::in | std::ios::binary);
        BlockCompressor blocks;
        blocks.AttachStream(&packed);
        std::string plain;
        for (int byte = blocks.GetByte(); byte >= 0; byte = blocks.GetByte())
            plain.push_back(static_cast<char>(byte));
        bytes = plain;
    }
    MemoryStream memory;
    {
        Archive settings(&memory, true);
        TheSceneEngine.GetWalkSettings().Save(settings);
        settings.WriteLong(0);
    }
    const std::string pattern(memory.View());
    const size_t at = bytes.find(pattern);
    if (at == std::string::npos || bytes.find(pattern, at + 1) != std::string::npos)
        return false;
    const size_t flag = at + pattern.size() - 5;
    if (bytes[flag] != static_cast<char>(Archive::TagLong))
        return false;
    bytes[flag + 4] = 1; // longs are stored big-endian
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out.flush());
}

void Move(int x, int y)
{
    wxMouseEvent motion(wxEVT_MOTION);
    motion.SetPosition(wxPoint(x, y));
    motion.SetEventObject(ExWindow()->GetCanvas());
    ExWindow()->GetCanvas()->GetEventHandler()->ProcessEvent(motion);
}

void PressEscape(bool settle = true)
{
    wxKeyEvent up(wxEVT_KEY_UP);
    up.m_keyCode = WXK_ESCAPE;
    up.SetEventObject(ExWindow()->GetCanvas());
    ExWindow()->GetCanvas()->GetEventHandler()->ProcessEvent(up);
    if (settle)
        Settle();
}

TEST(PlantStartsInTheWalkWindow, OpensAtTheYardInsteadOfTheMainFrame)
{
    ASSERT_NE(ExWindow(), nullptr) << TheEngineEditor.startInWalkView << " " << LogText();
    Settle();
    EXPECT_EQ(ExWindow()->GetSize(), wxSize(800, 600));
    wxMainFrame* frame = GetMainFrameOrNull();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->IsShown());
    ASSERT_NE(ExWindow()->GetView(), nullptr);
    EXPECT_EQ(ExWindow()->GetView()->GetCamera().walkingArea.GetName(), Names::Yard) << "the first walking area";
    RunEventsUntil([] { return false; }, 300);
    ExWindow()->GetCanvas()->Refresh(false);
    Settle();
    Shoot(ExWindow(), TARVIK_SHOT_DIR "/sample_plant_walk_window_screen.png");
    // Start-up opens at the area's default placement, its origin, which lies
    // inside the pump house. The yard's area found the site's ground again
    // after the load, so the window draws from the ground's slot down.
    const wxImage start = FrameOf(ExWindow()->GetView(), TARVIK_SHOT_DIR "/sample_plant_walk_window.png");
    EXPECT_GT(ShareLit(start), 0.5);
    const wxImage shown = OnScreen(ExWindow()->GetCanvas(), TARVIK_SHOT_DIR "/sample_plant_walk_window_x.png");
    EXPECT_GT(ShareShownAsDrawn(shown, start), 0.9) << "the presented frame is on the screen";
    // From the yard's own entry point on the apron it shows the house.
    ExWindow()->GetView()->SetCameraLocation(TheSceneEngine.GetWalkingAreas().front()->GetLocation());
    ExWindow()->GetCanvas()->Refresh(false);
    Settle();
    const wxImage apron = FrameOf(ExWindow()->GetView(), TARVIK_SHOT_DIR "/sample_plant_walk_window_apron.png");
    EXPECT_GT(ShareLit(apron), 0.5);
    // Its front wall is the brick of the exterior, drawn opaque.
    EXPECT_GT(ShareLike(apron, PlantTexture::Brick), 0.15);
    EXPECT_GT(ShareLike(OnScreen(ExWindow()->GetCanvas(), TARVIK_SHOT_DIR "/sample_plant_walk_window_apron_x.png"),
                        PlantTexture::Brick),
              0.15);
}

// Each storey is drawn from the other: from the ground floor, looking up
// through the stairway's opening, the upper floor's walls and ceiling fill
// the middle of the view (an undrawn storey leaves it black), and from the
// upper floor the stairway shows below.
TEST(PlantStartsInTheWalkWindow, EachStoreyShowsThroughTheStairwaysOpening)
{
    ASSERT_NE(ExWindow(), nullptr);
    GFXView* view = ExWindow()->GetView();
    ASSERT_NE(view, nullptr);
    const auto areaNamed = [](const char* name) {
        for (const WalkingAreaReference& area : TheSceneEngine.GetWalkingAreas())
            if (!area.IsEmpty() && area.Get()->GetName() == name)
                return area;
        return WalkingAreaReference();
    };
    // The walker stays in the area it is put in, at the eye height over its floor.
    const auto frameAt = [&](const char* area, const Vec3& at, float pitch, const std::string& file) {
        Placement place;
        place.position = at;
        place.secondAngle = pitch;
        view->SetCameraLocation(ItemLocation(areaNamed(area), place));
        view->UpdateCameraMatrix();
        ExWindow()->GetCanvas()->Refresh(false);
        Settle();
        EXPECT_EQ(view->GetCamera().walkingArea.GetName(), area);
        EXPECT_NEAR(view->GetCamera().GetPosition().y, at.y, 1.0f) << area;
        return FrameOf(view, file);
    };
    const float lower = FloorHeight(Names::GroundFloor);
    // In front of the flight, 40 degrees up towards the opening over it.
    const wxImage up = frameAt(Names::GroundFloor, Vec3(120.0f, lower + EyeHeight(), 60.0f), -0.7f,
                               TARVIK_SHOT_DIR "/sample_plant_walk_window_opening.png");
    EXPECT_GT(ShareLit(Middle(up)), 0.97) << "not the black of an undrawn storey";
    EXPECT_GT(ShareLike(Middle(up), PlantTexture::Plaster), 0.6);
    // From the upper floor beside the opening, looking down into it.
    const float upper = FloorHeight(Names::UpperFloor);
    const wxImage down = frameAt(Names::UpperFloor, Vec3(120.0f, upper + EyeHeight(), 100.0f), 0.8f,
                                 TARVIK_SHOT_DIR "/sample_plant_walk_window_opening_down.png");
    EXPECT_GT(ShareLike(down, PlantTexture::Yellow), 0.02)
        << view->GetCamera().GetPosition().x << " " << view->GetCamera().GetPosition().y << " "
        << view->GetCamera().GetPosition().z << " pitch " << view->GetCamera().GetPitch() << " upper " << upper;
    EXPECT_GT(ShareLit(down), 0.97);
}

// The walker goes from the ground floor's door up the stairway, and on the
// way the view's eye follows the floor under it: the stairway's steps, then
// the upper floor, whose walking area the viewer ends in.
TEST(PlantStartsInTheWalkWindow, TheWalkerClimbsTheStairwayAtTheEyeHeightOverItsSteps)
{
    ASSERT_NE(ExWindow(), nullptr);
    GFXView* view = ExWindow()->GetView();
    ASSERT_NE(view, nullptr);
    auto* stairs = dynamic_cast<PortalStairway*>(SamplePlantShape(System(), Names::Stairway));
    ASSERT_NE(stairs, nullptr);
    WalkingAreaReference groundFloor;
    for (const WalkingAreaReference& area : TheSceneEngine.GetWalkingAreas())
        if (!area.IsEmpty() && area.Get()->GetName() == Names::GroundFloor)
            groundFloor = area;
    ASSERT_FALSE(groundFloor.IsEmpty());
    const float lower = FloorHeight(Names::GroundFloor), upper = FloorHeight(Names::UpperFloor);
    Placement place;
    place.position = Vec3(0.0f, lower, -300.0f);
    view->SetCameraLocation(ItemLocation(groundFloor, place));
    view->UpdateCameraMatrix();

    const Matrix4& world = stairs->GetWorldMatrix();
    const auto at = [&](float x, float z) { return (Vec3(x, 0.0f, z) * stairs->partFrames[3] * world).ToVec2XZ(); };
    const Vec2 foot = at(0.5f, 0.0f), top = at(0.5f, 1.0f), up = (top - foot).Normalized();
    float highest = 0.0f, lowest = upper + EyeHeight();
    bool climbed = true; // every step on the flight rises or stays
    const Vec2 legs[] = {foot - up * 60.0f, top + up * 30.0f};
    for (size_t leg = 0; leg < std::size(legs); ++leg) {
        const Vec2 to = legs[leg];
        for (int guard = 0; guard < 400; ++guard) {
            const Vec2 from = view->GetCamera().GetPosition().ToVec2XZ();
            if (from.Distance(to) < 1e-2f)
                break;
            const Vec2 d = to - from;
            const Vec2 next = d.Length() > 10.0f ? from + d.Normalized() * 10.0f : to;
            const float before = view->GetCamera().GetPosition().y;
            view->WalkTo(Vec3(next.x, before, next.y));
            const float after = view->GetCamera().GetPosition().y;
            // The flight's grid dips by a few units where it meets the floor.
            if (leg > 0)
                climbed = climbed && after >= before - 5.0f;
            lowest = std::min(lowest, after);
            highest = std::max(highest, after);
        }
        EXPECT_LT(view->GetCamera().GetPosition().ToVec2XZ().Distance(to), 1e-2f);
    }
    EXPECT_TRUE(climbed);
    EXPECT_EQ(view->GetCamera().walkingArea.GetName(), Names::UpperFloor);
    EXPECT_NEAR(view->GetCamera().GetPosition().y, upper + EyeHeight(), 1.0f);
    EXPECT_NEAR(highest, upper + EyeHeight(), 1.0f);
    EXPECT_GT(lowest, lower + EyeHeight() - 5.0f) << "never below the ground floor's eye height";
    // A frame drawn there keeps the walker where it stands; turned back
    // towards the opening it looks down the flight it came up.
    view->Camera().yawLocked = false;
    view->Camera().SetYaw(1.5708f);
    view->Camera().SetPitch(0.9f);
    view->UpdateCameraMatrix();
    ExWindow()->GetCanvas()->Refresh(false);
    Settle();
    EXPECT_NEAR(view->GetCamera().GetPosition().y, upper + EyeHeight(), 1.0f);
    const wxImage landing = FrameOf(view, TARVIK_SHOT_DIR "/sample_plant_walk_window_upstairs.png");
    EXPECT_GT(ShareLit(landing), 0.97);
    EXPECT_GT(ShareLike(landing, PlantTexture::Yellow), 0.02);
}

TEST(PlantStartsInTheWalkWindow, AHundredPixelsOfMouseTurnTheViewByHalfARadian)
{
    ASSERT_NE(ExWindow(), nullptr);
    GFXView* view = ExWindow()->GetView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ExWindow()->IsMouseMode());
    ExWindow()->ForgetMousePosition();
    const float yaw = view->GetCamera().GetYaw();
    Move(300, 300); // the first motion only records the position
    Move(400, 300);
    EXPECT_NEAR(view->GetCamera().GetYaw(), yaw + 0.5f, 1e-5f);
    Move(300, 300);
    EXPECT_NEAR(view->GetCamera().GetYaw(), yaw, 1e-5f);
}

TEST(PlantStartsInTheWalkWindow, EscapeActsByTheScenesEscMode)
{
    ASSERT_NE(ExWindow(), nullptr);
    wxMainFrame* frame = GetMainFrameOrNull();
    ASSERT_NE(frame, nullptr);
    struct Case {
        int mode;
        bool windowStays;
        bool mouseModeAfter;
        bool frameShownAfter;
        bool programCloses;
    };
    // 2 toggles mouse mode (twice: off, then on), 3 does nothing, 1 closes
    // the window, 0 closes the window and the program.
    const Case cases[] = {
        {2, true, false, false, false},
        {2, true, true, false, false},
        {3, true, true, false, false},
        {1, false, false, true, false},
        {0, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        if (!ExWindow()) {
            TheEngineEditor.OpenWalkWindow(ItemLocation(TheSceneEngine.GetWalkingAreas().front()), wxDefaultPosition,
                                           wxSize(800, 600));
            Settle();
        }
        ASSERT_NE(ExWindow(), nullptr);
        TheSceneEngine.GetWalkSettings().sixthValue = c.mode;
        if (c.programCloses)
            g_CentralCommand.SetModified(false);
        PressEscape(!c.programCloses);
        ASSERT_EQ(ExWindow() != nullptr, c.windowStays);
        if (c.windowStays) {
            EXPECT_EQ(ExWindow()->IsMouseMode(), c.mouseModeAfter);
            EXPECT_EQ(TheSceneEngine.IsPaused(), !c.mouseModeAfter);
        }
        if (c.programCloses) {
            // The frame goes when the main loop runs next, after the tests.
            g_frameClosed = wxTheApp->IsScheduledForDestruction(frame);
            EXPECT_TRUE(g_frameClosed);
        } else {
            EXPECT_EQ(frame->IsShown(), c.frameShownAfter);
            EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(frame));
        }
    }
}

} // namespace
} // namespace tarvik

int main(int argc, char** argv)
{
    // Pointer warps need X11.
    setenv("GDK_BACKEND", "x11", 1);
    tarvik::GuiTestProgram program;
    program.folderPrefix = "tarvik_plant_walk_";
    program.samplePlant = &tarvik::g_plantFile;
    program.frameClosedByTests = &tarvik::g_frameClosed;
    program.beforeStart = [] {
        tarvik::InstallSimulationDocument();
        tarvik::InstallPictureViews();
        tarvik::UseOnScreen3D(true); // as studio's own start does
        if (tarvik::StartsInWalkView() && !tarvik::PatchStartInWalkView(tarvik::g_plantFile)) {
            std::fputs("plant_walk: the start-in-walk-view long was not found\n", stderr);
            std::exit(5);
        }
    };
    // A message of wx's (a screenshot that does not open, say) goes to
    // stderr and fails the test, instead of a modal box that hangs the run.
    program.afterStart = [] { tarvik::UseTestLog(); };
    return tarvik::RunGuiTests(argc, argv, program);
}
