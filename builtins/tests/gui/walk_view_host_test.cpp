// The 3D window built-ins against the editor host's real walk view, in a real
// window under Xvfb on the OpenGL back end: a hall (a process area with its
// shape) and a yard without one. Procedures open the walk view at the hall,
// ask where the avatar stands, move, freeze and release the walker, hide an
// item, and switch back to the 2D display, which ends the walk view. Both
// walk views (the host's and the scene editor's walk window) draw from their
// frame loops while keys and the pointer are driven through the X server.
#include "app/tests/x_screen.h"
#include "builtins/scene_variable_builtins.h"
#include "core/archive/paths.h"
#include "builtins/simulation_builtins.h"
#include "builtins/shell_requests.h"
#include "builtins/walk_view_links.h"
#include "engine/gfx/sound.h"
#include "engine/gfx/node_modifier.h"
#include "engine/render/engine_start.h"
#include "engine/render/gfx_view.h"
#include "engine/render/gl/wx_window_host.h"
#include "engine/render/testing/wx_test_program.h"
#include "engine/scene/material_image.h"
#include "engine/scene/material_library.h"
#include "engine/scene/object_material.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/scene_nodes.h"
#include "engine/scene/scene_variable.h"
#include "engine/scene/walk_graph.h"
#include "engine/scene/walking_area.h"
#include "language/functions/function.h"
#include "language/functions/function_library.h"
#include "language/procedures/procedure.h"
#include "language/procedures/procedure_kinds.h"
#include "language/units/unit_converter.h"
#include "language/values/location_values.h"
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
#include "engine/render/sound/openal_sound.h"
#include "world/model/polygon.h"
#include "world/model/portal_empty.h"
#include "world/model/portal_process_area.h"
#include "world/model/shape_handle.h"
#include "world/model/shape_nodes.h"
#include "world/tests/world_test_shape.h"
#include "world/editor/tests/gui/walk_test_engine.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/stopwatch.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <AL/al.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace tarvik {
namespace {

using tarvik::testing::SettleEvents;

// The current 2D picture's window, as the picture views would report it.
class ScreenCorner final : public Current2DWindowLocator {
public:
    bool Locate(int32_t position[2], int32_t size[2]) override
    {
        position[0] = 20;
        position[1] = 30;
        size[0] = 480;
        size[1] = 360;
        return true;
    }
};

// The main picture's display changes are what the switch back asks for.
class MainPicture final : public ViewWindowRequests {
public:
    void ShowItemInMainPicture(int32_t itemId) override { shown.push_back(itemId); }
    std::vector<int32_t> shown;
};

// The shell's link to the scene editor's walk window, as the program installs it.
class EditorWalkWindows final : public Walk3DExViews {
public:
    GFXView* Current3DExView() override
    {
        WalkWindow* window = TheEngineEditor.GetWalkWindow();
        return window ? window->GetView() : nullptr;
    }
    bool IsOpen() override { return TheEngineEditor.GetWalkWindow() != nullptr; }
    bool EngineRuns() override { return tarvik::EngineRuns(); }
    void OpenAt(const ItemLocation& at, const int32_t position[2], const int32_t size[2]) override
    {
        OpenWalkWindowAt(at, wxPoint(position[0], position[1]), wxSize(size[0], size[1]));
    }
    void Close() override
    {
        if (WalkWindow* window = TheEngineEditor.GetWalkWindow())
            window->Close(false);
    }
    void ForgetMousePosition() override
    {
        if (WalkWindow* window = TheEngineEditor.GetWalkWindow())
            window->ForgetMousePosition();
    }
};

struct Plant {
    SimObj* horn = nullptr; // an empty in the hall, away from the origin
    PortalEmpty* hornShape = nullptr;
    ProcessArea* hall = nullptr;
    ProcessArea* yard = nullptr; // no 3D shape
    SimObj* probe = nullptr;
    PortalShape* probeShape = nullptr;
};
Plant g_plant;
MainPicture* g_picture = nullptr;

void Square(PolygonalPortalShape* shape, float size, float y)
{
    OnePolygon ring(shape);
    ring.MakeSquare(size, y);
    shape->polygons.push_back(ring);
}

// A library material of stripes four pixels wide, drawn as it is: a walk
// over it shows the stripes move.
MaterialId StripedMaterial(const std::string& name, unsigned rgb, unsigned other)
{
    auto material = std::make_unique<Material>(1);
    material->name = name;
    material->image = std::make_unique<MaterialImage>();
    wxImage picture(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const unsigned c = y < 4 ? rgb : other;
            picture.SetRGB(x, y, static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8),
                           static_cast<unsigned char>(c));
        }
    material->image->SetFromPicture(picture);
    material->textureSize = 8;
    material->parameters = std::make_unique<MaterialParameters>();
    material->parameters->unlit = true;
    material->parameters->diffuse = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    const MaterialId id = MaterialId::New();
    TheMaterialContainer.Insert(id, std::move(material));
    return id;
}

void Paint(FACE_TEX_INFO& face, const MaterialId& material)
{
    face.interior.AssignMaterial(material);
    face.exterior.AssignMaterial(material);
}

void BuildPlant()
{
    SimulationExecutive& executive = GetSimulationExecutive();
    executive.system.BuildTypeLibrary();
    ConnectProcedureMessages();
    EngineSlot* root = TheSceneEngine.GetWorldRoot();

    g_plant.hall = static_cast<ProcessArea*>(executive.system.Add(kTypeProcessArea, true));
    g_plant.hall->SetName("Hall");
    g_plant.yard = static_cast<ProcessArea*>(executive.system.Add(kTypeProcessArea, true));
    g_plant.yard->SetName("Yard");
    ShapeContext hallContext;
    hallContext.parentSlot = root;
    hallContext.simObject = g_plant.hall;
    auto hall = std::make_unique<PortalProcessArea>(hallContext, true);
    Square(hall.get(), 2000.0f, 0.0f);
    Square(hall.get(), 2000.0f, 400.0f);
    hall->SyncFaceTextures();
    const MaterialId floor = StripedMaterial("Floor", 0x306030, 0xC0C0A0);
    Paint(hall->floorTextures, floor);
    Paint(hall->ceilingTextures, StripedMaterial("Ceiling", 0x404060, 0x404060));
    for (FACE_TEX_INFO& wall : hall->wallTextures)
        Paint(wall, StripedMaterial("Wall", 0xA04020, 0x803010));
    hall->Refresh();
    PortalShape* hallShape = hall.get();
    // The hall as the scene editor's walk window opens it, by its name.
    WalkingArea* walkingHall = hallShape->GetShapeWalkingArea();
    walkingHall->SetName("Hall");
    walkingHall->placement.position = Vec3(0.0f, 0.0f, -500.0f);
    TheSceneEngine.GetWalkingAreas().push_back(WalkingAreaReference(walkingHall));
    g_plant.hall->drawing.shape3D = std::make_unique<ShapeHandle>(std::move(hall));

    // The object whose procedures call the built-ins stands in the hall as a box.
    g_plant.probe = static_cast<SimObj*>(executive.system.Add(kTypeCustom, true));
    g_plant.probe->SetName("Probe");
    g_plant.hall->AddMember(g_plant.probe);
    g_plant.probe->programBlocks->BindSystem(&executive.system);
    ShapeContext boxContext;
    boxContext.parentSlot = hallShape->GetSlot();
    boxContext.simObject = g_plant.probe;
    auto box = std::make_unique<testing::TestPrismShape>(boxContext);
    Square(box.get(), 200.0f, 0.0f);
    Square(box.get(), 200.0f, 250.0f);
    box->SyncFaceTextures();
    box->Refresh();
    g_plant.probeShape = box.get();
    g_plant.probe->drawing.shape3D = std::make_unique<ShapeHandle>(std::move(box));
    g_plant.horn = static_cast<SimObj*>(executive.system.Add(kTypeCustom, true));
    g_plant.horn->SetName("Horn");
    g_plant.hall->AddMember(g_plant.horn);
    g_plant.horn->programBlocks->BindSystem(&executive.system);
    ShapeContext hornContext;
    hornContext.parentSlot = hallShape->GetSlot();
    hornContext.simObject = g_plant.horn;
    auto horn = std::make_unique<PortalEmpty>(hornContext, false, false);
    horn->position = Vec3(500.0f, 80.0f, 200.0f);
    g_plant.hornShape = horn.get();
    g_plant.horn->drawing.shape3D = std::make_unique<ShapeHandle>(std::move(horn));
    g_plant.probe->dynamicVariables.AddLocation3D("at");
    g_plant.probe->dynamicVariables.AddLocation3D("last");
}

Location3D& At()
{
    return static_cast<NumObjLocation3D*>(g_plant.probe->FindVariable("at"))->Location();
}

// Runs the statements in the probe's simulate procedure for one interval;
// r0, r1 ... hold the results.
void RunProbe(const std::vector<std::string>& statements, SimObj* probe = g_plant.probe)
{
    std::string text;
    for (size_t i = 0; i < statements.size(); ++i) {
        const std::string name = "r" + std::to_string(i);
        if (!probe->FindVariable(name))
            probe->dynamicVariables.AddLocalFloat(name);
        probe->FindVariable(name)->SetFloat(-99.0f);
        text += (statements[i].find('=') == std::string::npos ? name + " = " : std::string()) + statements[i] + ";\n";
    }
    probe->programBlocks->DefaultBlock().Get(ProcedureKind::Simulate)->SetText(text);
    probe->MarkChangedAndRecompile();
    SimulationExecutive& executive = GetSimulationExecutive();
    executive.SetRunMode(0);
    ASSERT_TRUE(executive.Build(false));
    executive.RequestInitialisation(1);
    executive.SetRunMode(2);
    executive.settings.runLimitKind = 4;
    executive.settings.intervalBurst = 1;
    executive.RunStep();
    executive.SetRunMode(0);
    SettleEvents();
}

float R(int i)
{
    return g_plant.probe->FindVariable("r" + std::to_string(i))->GetFloat();
}

bool BoxHidden()
{
    ShapeNodeRecord* nodes = g_plant.probeShape->GetNodes();
    for (SceneNode* node : {nodes->interiorNode.get(), nodes->exteriorNode.get()})
        if (node && node->hidden)
            return true;
    return false;
}

TEST(WalkViewBuiltInsOnTheHost, OpenSteerAndCloseTheWalkView)
{
    const std::string hall = std::to_string(g_plant.hall->id);
    const std::string yard = std::to_string(g_plant.yard->id);
    const std::string probe = std::to_string(g_plant.probe->id);

    // The yard has no shape: nothing opens.
    At() = Location3D{0.0f, 150.0f, -500.0f, g_plant.yard->id, 0.0f, 0.0f};
    RunProbe({"_Launch3DWindow(at)", "_IsAvatarInArea(" + yard + ")"});
    EXPECT_EQ(R(0), 1.0f);
    EXPECT_EQ(R(1), 1.0f) << "no walk goes on";
    EXPECT_EQ(TheEditorHost.walkWindow, nullptr);

    At().area_id = g_plant.hall->id;
    RunProbe({"_Launch3DWindow(at)"});
    EXPECT_EQ(R(0), 0.0f);
    wxWalkWnd* window = TheEditorHost.walkWindow;
    ASSERT_NE(window, nullptr) << ::testing::PrintToString(GetMessageLog().Messages().size());
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(window->GetSize(), wxSize(480, 360));
    window->RenderFrame();

    RunProbe({"_IsAvatarInArea(" + hall + ")", "_IsAvatarInArea(" + probe + ")", "_IsAvatarInArea(" + yard + ")",
         "_Launch3DWindow(at)"});
    EXPECT_EQ(R(0), 1.0f);
    EXPECT_EQ(R(1), 1.0f) << "the probe is in the hall";
    EXPECT_EQ(R(2), 0.0f);
    EXPECT_EQ(R(3), 0.0f);
    EXPECT_EQ(TheEditorHost.walkWindow, window) << "the open walk view stays";

    // Moved, frozen, released; the last position follows the walker.
    At().x = 300.0f;
    RunProbe({"_Set3DViewerPositionOnly(at)", "_Freeze3DViewerPosition(0, 2)", "_Lock3DCursor(0)",
         "last = _Get3DViewerLastPosition()"});
    EXPECT_EQ(R(0), 1.0f);
    EXPECT_EQ(GetViewerFreeze(), 2);
    EXPECT_FALSE(window->IsMouseMode());
    const Location3D& last = static_cast<NumObjLocation3D*>(g_plant.probe->FindVariable("last"))->Location();
    EXPECT_EQ(last.area_id, g_plant.hall->id);
    EXPECT_NEAR(last.x, 300.0f, 1e-2f);
    RunProbe({"_Freeze3DViewerPosition(0, 0)", "_Lock3DCursor(1)"});
    EXPECT_EQ(GetViewerFreeze(), 0);

    // The probe's own shape goes from the world and comes back.
    RunProbe({"_Set3DExistence(0)"});
    EXPECT_TRUE(BoxHidden());
    RunProbe({"_Set3DExistence(1)"});
    EXPECT_FALSE(BoxHidden());

    // Back to 2D: the walk view ends and the main picture shows the display.
    RunProbe({"_Switch3DWindowTo2D(" + probe + ")"});
    SettleEvents();
    EXPECT_EQ(TheEditorHost.walkWindow, nullptr);
    EXPECT_EQ(g_picture->shown, (std::vector<int32_t>{g_plant.probe->id}));
    RunProbe({"last = _Get3DViewerLastPosition()", "_IsAvatarInArea(" + yard + ")"});
    EXPECT_NEAR(last.x, 300.0f, 1e-2f) << "kept from the walk view's close";
    EXPECT_EQ(R(1), 1.0f);

    // A switch to 3D opens it hidden, then shows it.
    RunProbe({"_Switch2DWindowTo3D(at)"});
    ASSERT_NE(TheEditorHost.walkWindow, nullptr);
    EXPECT_TRUE(TheEditorHost.walkWindow->IsShown());
    EXPECT_EQ(TheEditorHost.walkWindow->replacedViewWindow, 0) << "it replaced no view window";
    RunProbe({"_Switch3DWindowTo2D(0)"});
    EXPECT_EQ(TheEditorHost.walkWindow, nullptr);
}

// A mono 16-bit tone of a tenth of a second.
std::string ToneWave()
{
    std::string data;
    for (int i = 0; i < 2205; ++i) {
        const auto v = static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::sin(i * 0.125) * 20000.0)));
        data.push_back(static_cast<char>(v & 0xFF));
        data.push_back(static_cast<char>(v >> 8));
    }
    auto put32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    std::string file = "RIFF";
    put32(file, static_cast<uint32_t>(36 + data.size()));
    file += "WAVEfmt ";
    put32(file, 16);
    file += std::string("\x01\x00\x01\x00", 4); // PCM, mono
    put32(file, 22050);
    put32(file, 44100);
    file += std::string("\x02\x00\x10\x00", 4); // 2 bytes a frame, 16 bits
    file += "data";
    put32(file, static_cast<uint32_t>(data.size()));
    return file + data;
}

// A 3D sound set of an object plays while the walker is in its area, its
// source where the object's shape stands.
TEST(WalkViewBuiltInsOnTheHost, AnObjectsSoundSetPlaysWhereTheObjectStands)
{
    const std::filesystem::path tone =
        std::filesystem::temp_directory_path() / ("tarvik_horn_" + std::to_string(getpid()) + ".wav");
    std::ofstream(tone, std::ios::binary) << ToneWave();
    At() = Location3D{0.0f, 150.0f, -500.0f, g_plant.hall->id, 0.0f, 0.0f};
    RunProbe({"_Launch3DWindow(at)"});
    ASSERT_NE(TheEditorHost.walkWindow, nullptr);
    TheEditorHost.walkWindow->RenderFrame(); // the walker now stands in the hall

    RunProbe({"_PlaySoundFile3D(0, \"" + tone.string() + "\", -1)"}, g_plant.horn);
    const float id = g_plant.horn->FindVariable("r0")->GetFloat();
    EXPECT_GT(id, 0.0f);
    RunProbe({"0"}, g_plant.horn); // the next step's sound work
    ObjectSoundOpenAL* played = nullptr;
    for (ObjectSound* live : GetLiveSounds())
        if (auto* openal = dynamic_cast<ObjectSoundOpenAL*>(live); openal && openal->IsPlaying())
            played = openal;
    ASSERT_NE(played, nullptr) << "the set plays";
    EXPECT_TRUE(played->IsLooping());
    const Vec3 stands = g_plant.hornShape->GetWorldMatrix().Translation();
    EXPECT_NE(stands.x, 0.0f);
    ALfloat source[3] = {0, 0, 0};
    alGetSource3f(played->GetSourceName(), AL_POSITION, &source[0], &source[1], &source[2]);
    EXPECT_NEAR(source[0], stands.x, 1e-3f);
    EXPECT_NEAR(source[1], stands.y, 1e-3f);
    EXPECT_NEAR(source[2], -stands.z, 1e-3f) << "z mirrored into OpenAL's space";

    RunProbe({"_DeleteSound3D(" + std::to_string(static_cast<int>(id)) + ")"}, g_plant.horn);
    RunProbe({"_Switch3DWindowTo2D(0)"});
    EXPECT_EQ(TheEditorHost.walkWindow, nullptr);
    std::filesystem::remove(tone);
}


// --- The frame loops. Keys and the pointer go through the X server and no
// frame is drawn by the tests: what moves, turns and reaches the screen is
// the loops' doing.

void RunEventsFor(long milliseconds)
{
    wxStopWatch watch;
    while (watch.Time() < milliseconds) {
        SettleEvents(1);
        wxMilliSleep(5);
    }
}

template <class Done>
bool RunEventsUntil(Done done, long milliseconds = 3000)
{
    wxStopWatch watch;
    while (watch.Time() < milliseconds) {
        SettleEvents(1);
        if (done())
            return true;
        wxMilliSleep(5);
    }
    return done();
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Mean absolute difference of two pictures of one size, 0 to 255.
double MeanDifference(const wxImage& a, const wxImage& b)
{
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize())
        return -1.0;
    const size_t bytes = static_cast<size_t>(a.GetWidth()) * static_cast<size_t>(a.GetHeight()) * 3u;
    double sum = 0.0;
    for (size_t i = 0; i < bytes; ++i)
        sum += std::abs(static_cast<int>(a.GetData()[i]) - static_cast<int>(b.GetData()[i]));
    return sum / static_cast<double>(bytes);
}

struct WalkUnderTest {
    wxTopLevelWindow* window;
    wxWindow* canvas;
    GFXView* view;
    WalkFrameLoop* loop;
    std::string name; // of the screenshots
};

// What the X server shows of the canvas, kept in the build tree.
wxImage Shown(const WalkUnderTest& walk, const std::string& what)
{
    const wxImage shown = CaptureScreenRect(walk.canvas->GetScreenRect());
    EXPECT_TRUE(shown.IsOk());
    if (shown.IsOk())
        shown.SaveFile(TARVIK_SHOT_DIR "/" + walk.name + "_" + what + ".png", wxBITMAP_TYPE_PNG);
    return shown;
}

float GroundDistance(const Vec3& a, const Vec3& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

// The Up arrow held for a second; the distance walked meanwhile.
float HoldUpForASecond(GFXView* view)
{
    const Vec3 from = view->GetCamera().GetPosition();
    EXPECT_TRUE(Xdotool("keydown Up"));
    RunEventsFor(1000);
    EXPECT_TRUE(Xdotool("keyup Up"));
    RunEventsFor(150);
    return GroundDistance(from, view->GetCamera().GetPosition());
}

uint64_t FramesOver(GFXView* view, long milliseconds)
{
    const uint64_t before = view->GetPresentedFrames();
    RunEventsFor(milliseconds);
    return view->GetPresentedFrames() - before;
}

// Focus, walking at two rates, mouse look and a minimised window: the
// shared part of both walk views' tests.
void CheckFrameLoop(const WalkUnderTest& walk)
{
    GFXView* view = walk.view;
    ASSERT_TRUE(FocusOnServer(*walk.window));
    ASSERT_TRUE(RunEventsUntil([&] { return walk.window->IsActive() && walk.canvas->HasFocus(); }));
    EXPECT_TRUE(walk.loop->IsRunning());
    EXPECT_GT(FramesOver(view, 500), 5u) << "the loop draws with nothing held";

    const wxImage before = Shown(walk, "before");
    const float walked = HoldUpForASecond(view);
    // The walk speed is in units a millisecond: a second's walk is hundreds.
    EXPECT_GT(walked, 100.0f) << "holding Up walks";
    EXPECT_GT(MeanDifference(before, Shown(walk, "after_up")), 1.0) << "the picture follows the walker";

    // At a third of the rate a second's walk covers the same ground.
    const int period = walk.loop->GetPeriod();
    walk.loop->SetPeriod(period * 3);
    const float slower = HoldUpForASecond(view);
    walk.loop->SetPeriod(period);
    EXPECT_NEAR(slower / walked, 1.0f, 0.25f) << walked << " then " << slower;

    // The pointer moved 40 pixels to the right turns the view.
    const wxPoint centre = walk.canvas->ClientToScreen(wxPoint(walk.canvas->GetClientSize().x / 2,
                                                               walk.canvas->GetClientSize().y / 2));
    const auto moveTo = [](const wxPoint& at) {
        EXPECT_TRUE(Xdotool("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y)));
        RunEventsFor(200);
    };
    moveTo(centre);
    const float yaw = view->GetCamera().GetYaw();
    moveTo(centre + wxPoint(40, 0));
    EXPECT_GT(std::abs(view->GetCamera().GetYaw() - yaw), 0.1f) << "the mouse turns the view";

    // Minimised, the loop stops and costs next to nothing.
    ASSERT_TRUE(MinimiseOnServer(*walk.window, true));
    ASSERT_TRUE(RunEventsUntil([&] { return walk.window->IsIconized(); }));
    EXPECT_FALSE(walk.loop->IsRunning());
    const double cpu = CpuSeconds();
    wxStopWatch wall;
    EXPECT_EQ(FramesOver(view, 3000), 0u);
    const double share = (CpuSeconds() - cpu) / (static_cast<double>(wall.Time()) / 1000.0);
    EXPECT_LT(share, 0.05) << "of one core";
    // Restored, it takes the focus back as a window manager would give it.
    ASSERT_TRUE(MinimiseOnServer(*walk.window, false));
    ASSERT_TRUE(RunEventsUntil([&] { return !walk.window->IsIconized(); }));
    ASSERT_TRUE(FocusOnServer(*walk.window));
    EXPECT_TRUE(RunEventsUntil([&] { return !walk.window->IsIconized() && walk.loop->IsRunning(); }))
        << "active " << walk.window->IsActive() << ", paused " << TheSceneEngine.IsPaused();
}

// The viewer freeze through its built-in: from 1 a held Up does not move the
// walker, from 2 the mouse does not turn it either, 0 releases both.
void CheckFreeze(const WalkUnderTest& walk)
{
    GFXView* view = walk.view;
    const wxPoint centre = walk.canvas->ClientToScreen(wxPoint(walk.canvas->GetClientSize().x / 2,
                                                               walk.canvas->GetClientSize().y / 2));
    // The angle turned by moving the pointer 30 pixels right from the centre.
    const auto turned = [&] {
        EXPECT_TRUE(Xdotool("mousemove " + std::to_string(centre.x) + " " + std::to_string(centre.y)));
        RunEventsFor(200);
        const float yaw = view->GetCamera().GetYaw();
        EXPECT_TRUE(Xdotool("mousemove " + std::to_string(centre.x + 30) + " " + std::to_string(centre.y)));
        RunEventsFor(200);
        return std::abs(view->GetCamera().GetYaw() - yaw);
    };
    RunProbe({"_Freeze3DViewerPosition(0, 1)"});
    EXPECT_EQ(GetViewerFreeze(), 1);
    ASSERT_TRUE(FocusOnServer(*walk.window));
    EXPECT_LT(HoldUpForASecond(view), 0.01f) << "frozen at 1: no step";
    EXPECT_GT(turned(), 0.05f) << "at 1 the walker still looks around";
    RunProbe({"_Freeze3DViewerPosition(0, 2)"});
    EXPECT_LT(HoldUpForASecond(view), 0.01f);
    EXPECT_LT(turned(), 1e-6f) << "frozen at 2: no turn";
    RunProbe({"_Freeze3DViewerPosition(0, 0)"});
    EXPECT_EQ(GetViewerFreeze(), 0);
    EXPECT_GT(turned(), 0.05f);
    EXPECT_GT(HoldUpForASecond(view), 100.0f) << "released";
}

// The crosshair: 16 points around the view's centre, strokes from 9 pixels
// before it to 11 after on both axes, drawn in white; it follows a resize.
void CheckCrosshair(const WalkUnderTest& walk)
{
    const auto aroundCentre = [&] {
        SceneNodePolygon* overlay = walk.view->GetOverlay();
        if (!overlay) {
            ADD_FAILURE() << "no crosshair";
            return;
        }
        const wxSize client = walk.canvas->GetClientSize();
        EXPECT_EQ(walk.view->width, client.x);
        const float cx = static_cast<float>(client.x / 2), cy = static_cast<float>(client.y / 2);
        ASSERT_EQ(overlay->lines.size(), 16u);
        float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
        for (const ColouredVertex& point : overlay->lines) {
            left = std::min(left, point.position.x - cx);
            right = std::max(right, point.position.x - cx);
            top = std::min(top, point.position.y - cy);
            bottom = std::max(bottom, point.position.y - cy);
        }
        EXPECT_EQ(left, -9.0f);
        EXPECT_EQ(right, 11.0f);
        EXPECT_EQ(top, -9.0f);
        EXPECT_EQ(bottom, 11.0f);
        // On the screen: the stroke right of the centre is white.
        RunEventsFor(200);
        const wxImage shown = Shown(walk, "crosshair");
        if (!shown.IsOk())
            return;
        const int x = client.x / 2 + 7, y = client.y / 2;
        EXPECT_GT(std::min({shown.GetRed(x, y), shown.GetGreen(x, y), shown.GetBlue(x, y)}), 200)
            << "at " << x << ", " << y;
    };
    aroundCentre();
    const wxSize size = walk.window->GetSize();
    ASSERT_TRUE(ResizeOnServer(*walk.window, size.x + 120, size.y + 60));
    ASSERT_TRUE(RunEventsUntil([&] { return walk.window->GetSize().x == size.x + 120; }));
    RunEventsFor(200);
    aroundCentre();
}

TEST(WalkViewFrameLoop, TheHostsWalkViewWalksTurnsAndRestsWhenMinimised)
{
    TheSceneEngine.GetWalkSettings().sixthValue = 2; // ESC toggles mouse mode
    At() = Location3D{0.0f, 150.0f, -500.0f, g_plant.hall->id, 0.0f, 0.0f};
    RunProbe({"_Launch3DWindow(at)"});
    wxWalkWnd* window = TheEditorHost.walkWindow;
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->GetView(), nullptr);
    const WalkUnderTest walk{window, window->GetCanvas(), window->GetView(), &window->FrameLoop(), "walk_view_loop"};
    CheckFrameLoop(walk);
    CheckFreeze(walk);
    CheckCrosshair(walk);

    // ESC takes the mouse away and only that: the frames go on.
    ASSERT_TRUE(window->IsMouseMode());
    ASSERT_TRUE(Xdotool("key Escape"));
    EXPECT_TRUE(RunEventsUntil([&] { return !window->IsMouseMode(); }));
    EXPECT_GT(FramesOver(window->GetView(), 500), 5u);
    ASSERT_TRUE(Xdotool("key Escape"));
    EXPECT_TRUE(RunEventsUntil([&] { return window->IsMouseMode(); }));

    // A walk view that starts forgets the avatar's last area, so that the
    // area's sounds start again even where the last walk ended.
    SimulationExecutive& executive = GetSimulationExecutive();
    RunProbe({"0"});
    EXPECT_EQ(executive.lastAvatarAreaId, g_plant.hall->id) << "the step took the avatar's area";
    RunProbe({"_Switch3DWindowTo2D(0)", "_Launch3DWindow(at)"});
    ASSERT_NE(TheEditorHost.walkWindow, nullptr);
    EXPECT_EQ(executive.lastAvatarAreaId, 0);
    RunProbe({"_Switch3DWindowTo2D(0)"});
    EXPECT_EQ(TheEditorHost.walkWindow, nullptr);
}

TEST(WalkViewFrameLoop, TheSceneEditorsWalkWindowWalksTurnsAndRestsWhenMinimisedOrPaused)
{
    TheSceneEngine.GetWalkSettings().sixthValue = 2;
    RunProbe({"_Launch3DWindowEx(\"Hall\")"});
    EXPECT_EQ(R(0), 0.0f);
    WalkWindow* window = TheEngineEditor.GetWalkWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->GetView(), nullptr);
    const WalkUnderTest walk{window, window->GetCanvas(), window->GetView(), &window->FrameLoop(), "walk_window_loop"};
    CheckFrameLoop(walk);
    CheckFreeze(walk);
    CheckCrosshair(walk);

    // ESC pauses the walk: the loop stops until the next ESC.
    ASSERT_TRUE(Xdotool("key Escape"));
    EXPECT_TRUE(RunEventsUntil([&] { return TheSceneEngine.IsPaused(); }));
    RunEventsFor(100);
    EXPECT_FALSE(window->FrameLoop().IsRunning());
    EXPECT_LE(FramesOver(window->GetView(), 500), 1u) << "a paint may draw one";
    ASSERT_TRUE(Xdotool("key Escape"));
    EXPECT_TRUE(RunEventsUntil([&] { return !TheSceneEngine.IsPaused() && window->FrameLoop().IsRunning(); }));
    window->Close(false);
    SettleEvents();
    EXPECT_EQ(TheEngineEditor.GetWalkWindow(), nullptr);
}

// Advanced with every scene frame: the longest frame time it was given.
struct FrameTimeProbe final : NodeModifier {
    void Advance() override
    {
        NodeModifier::Advance();
        longest = std::max(longest, step);
    }
    int32_t longest = 0;
};

// The walk window's end stops the scene's sounds that the walk started, and
// the next walk's first frame does not take the time since the last one.
TEST(WalkViewFrameLoop, TheWalkWindowStartsEachWalkAfresh)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tarvik_walk_sounds_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "sounds");
    std::ofstream(folder / "sounds" / "tone.wav", std::ios::binary) << ToneWave();
    const std::string savedBase = BaseFolder;
    BaseFolder = folder.string();
    auto made = std::make_unique<SoundVariable>();
    SoundVariable* sound = made.get();
    sound->name = "alarm";
    sound->SetFileName("tone.wav");
    TheSceneEngine.GetVariables().push_back(VariableReference(made.release()));

    RunProbe({"_Launch3DWindowEx(\"Hall\")"});
    WalkWindow* window = TheEngineEditor.GetWalkWindow();
    ASSERT_NE(window, nullptr);
    sound->Play(true); // as a walk's procedure plays it
    ASSERT_TRUE(sound->IsPlaying());
    window->Close(false);
    SettleEvents();
    ASSERT_EQ(TheEngineEditor.GetWalkWindow(), nullptr);
    EXPECT_FALSE(sound->IsPlaying()) << "the walk's end stopped it";
    EXPECT_FALSE(TheSceneEngine.IsPaused()) << "the closed window's deactivation pauses nothing";

    FrameTimeProbe probe;
    RunEventsFor(1000); // no walk: no scene frames
    EXPECT_EQ(probe.longest, 0);
    RunProbe({"_Launch3DWindowEx(\"Hall\")"});
    ASSERT_NE(TheEngineEditor.GetWalkWindow(), nullptr);
    RunEventsFor(300);
    EXPECT_GT(probe.longest, 0) << "the walk's frames ran";
    EXPECT_LT(probe.longest, 500) << "not the second between the walks";
    TheEngineEditor.GetWalkWindow()->Close(false);
    SettleEvents();

    auto& variables = TheSceneEngine.GetVariables();
    variables.erase(std::remove_if(variables.begin(), variables.end(),
                                   [&](const VariableReference& v) { return v.Get() == sound; }),
                    variables.end());
    BaseFolder = savedBase;
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace tarvik

wxIMPLEMENT_APP_NO_MAIN(tarvik::testing::ThrowingWxApp);

int main(int argc, char** argv)
{
    using namespace tarvik;
    ScreenCorner corner;
    Current2DWindowLocator* previousLocator = nullptr;
    MainPicture picture;
    EditorWalkWindows walkWindows;
    Walk3DExViews* previousWalkWindows = nullptr;
    return RunWalkTests(
        argc, argv,
        [&] {
            previousLocator = SetCurrent2DWindowLocator(&corner);
            g_picture = &picture;
            InstallViewWindowRequests(&picture);
            previousWalkWindows = SetWalk3DExViews(&walkWindows);
            GetSimulationExecutive().system.soundViewer = &HostSoundViewer();
            BuildPlant();
        },
        [&] {
            if (WalkWindow* window = TheEngineEditor.GetWalkWindow())
                window->Close(true);
            SettleEvents();
            SetWalk3DExViews(previousWalkWindows);
            InstallViewWindowRequests(nullptr);
            GetSimulationExecutive().system.soundViewer = nullptr;
            SetCurrent2DWindowLocator(previousLocator);
        },
        [] {});
}
