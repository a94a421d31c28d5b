// The walk view in a real window under Xvfb, on the OpenGL back end (Mesa):
// a plant of a ground, a process area and a pump shape whose object has a
// click procedure. The view opens at the area, the mouse turns the walker by
// the mouse factor within the user options' pitch limits, ESC acts by the
// walk settings' mode, a right click on the pump runs its procedure, a
// recorded walk plays back, and in the editor layout the editor's windows
// wait while the view is open. Pictures of the frame stay in the build tree.
#include "builtins/simulation_builtins.h"
#include "engine/gfx/node_modifier.h"
#include "engine/render/engine_start.h"
#include "engine/render/gfx_view.h"
#include "engine/render/gl/view_gl.h"
#include "engine/render/gl/wx_window_host.h"
#include "engine/render/testing/render_fakes.h"
#include "engine/render/testing/wx_test_program.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/object_material.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/scene_nodes.h"
#include "language/functions/function_library.h"
#include "language/procedures/procedure.h"
#include "language/procedures/procedure_kinds.h"
#include "language/units/unit_converter.h"
#include "simulation/objects/process_area.h"
#include "simulation/objects/program_block.h"
#include "simulation/objects/simobj.h"
#include "simulation/objects/type_names.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/message_log.h"
#include "world/editor/editor_document.h"
#include "world/editor/editor_host.h"
#include "world/editor/editor_marker_nodes.h"
#include "world/editor/output_window.h"
#include "world/editor/walk_view.h"
#include "world/model/portal_ground.h"
#include "world/model/portal_process_area.h"
#include "world/model/shape_handle.h"
#include "world/tests/world_test_shape.h"

#include "world/editor/tests/gui/walk_test_engine.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/toolbar.h>

#include <csignal>
#include <cmath>
#include <string>
#include <unistd.h>
#include <vector>

namespace tarvik {
namespace {

// Tests call this between an action and its checks. wx deletes a destroyed top-level window later,
// from the event loop, so a check made at once could still find the window there.
void Settle()
{
    testing::SettleEvents();
}

// The pump: a box that stands for a simulation object (a poly object).
class PumpShape : public testing::TestPrismShape {
public:
    using TestPrismShape::TestPrismShape;
    // The overridden answer is the one thing that sets this shape apart from the plain test prism.
    bool IsPolyObject() const override { return true; }
};

// The pitch limits of the user options, as a test sets them; handler runs are counted.
struct TestShell : WalkViewShell {
    // Both limits are read from the fields on each call, so a test can change them through g_shell
    // while the walk view is open.
    float MaxPanAngleUp() const override { return up; }
    float MaxPanAngleDown() const override { return down; }
    // Counts the run, then hands the handler to the base class so that the procedure really runs.
    // The click test needs both: the count from here and the procedure's message from the log.
    void CallHandler(ProcedureForSimObj* handler) override
    {
        ++handlerRuns;
        WalkViewShell::CallHandler(handler);
    }
    float up = 75.0f;
    float down = 75.0f;
    int handlerRuns = 0;
};
// Not an owner: main moves the shell into InstallWalkViewShell and keeps this pointer to reach the
// limits and the counter. It must not be used once the shell has been replaced during teardown.
TestShell* g_shell = nullptr;

// The frame whose menus the walk view disables; its close requests are counted and vetoed.
wxFrame* g_frame = nullptr;
// Raised by the close handler that main binds to the frame. It grows over the whole run, so the
// ESC test sets it to zero before each key.
int g_frameCloseRequests = 0;

// The objects and shapes here are plain pointers to things owned elsewhere: the shapes belong to
// the ShapeHandle in their object's drawing. The ground has no simulation object to hold it, so
// this struct owns it, and main's last callback releases it.
struct Plant {
    ProcessArea* hall = nullptr;
    ProcessArea* bare = nullptr; // a process area without a 3D shape
    SimObj* pump = nullptr;
    PortalShape* hallShape = nullptr;
    PortalShape* pumpShape = nullptr;
    std::unique_ptr<PortalGround> ground;
};
Plant g_plant;

// Adds one square ring at height y and shifts it along z. A box takes two calls that differ in y:
// the pump's rings lie at 0 and 250, both shifted by 100.
void Square(PolygonalPortalShape* shape, float size, float y, float z)
{
    OnePolygon ring(shape);
    ring.MakeSquare(size, y);
    for (PolygonVertex& v : ring.vertices)
        v.position.z += z;
    shape->polygons.push_back(ring);
}

// A ground of 6000 x 6000, the hall (2000 x 2000, 400 high) on it and the
// pump (200 x 200, 250 high) 100 in front of the hall's centre.
void BuildPlant()
{
    // The order matters: the type library comes before the first Add, and the hall before the
    // pump, which takes the hall as its process area and hangs its shape in the hall shape's slot.
    SimulationExecutive& executive = GetSimulationExecutive();
    executive.system.BuildTypeLibrary();
    ConnectProcedureMessages();
    EngineSlot* root = TheSceneEngine.GetWorldRoot();

    ShapeContext groundContext;
    groundContext.parentSlot = root;
    g_plant.ground = std::make_unique<PortalGround>(groundContext, 6000.0f, 6000.0f, true);
    g_plant.ground->Refresh();

    g_plant.hall = static_cast<ProcessArea*>(executive.system.Add(kTypeProcessArea, true));
    g_plant.hall->SetName("Hall");
    g_plant.bare = static_cast<ProcessArea*>(executive.system.Add(kTypeProcessArea, true));
    g_plant.bare->SetName("Yard");
    ShapeContext hallContext;
    hallContext.parentSlot = root;
    hallContext.simObject = g_plant.hall;
    auto hall = std::make_unique<PortalProcessArea>(hallContext, true);
    Square(hall.get(), 2000.0f, 0.0f, 0.0f);
    Square(hall.get(), 2000.0f, 400.0f, 0.0f);
    // Runs once both rings are in the polygon list, so that it sees the complete shape; the lights
    // and the refresh follow.
    hall->SyncFaceTextures();
    hall->MakeDefaultLights();
    hall->Refresh();
    // Taken before the move in the next statement, which leaves the local pointer empty.
    g_plant.hallShape = hall.get();
    g_plant.hall->drawing.shape3D = std::make_unique<ShapeHandle>(std::move(hall));

    g_plant.pump = static_cast<SimObj*>(executive.system.Add(kTypeCustom, true));
    g_plant.pump->SetName("Pump");
    g_plant.pump->SetProcessArea(g_plant.hall);
    g_plant.pump->programBlocks->BindSystem(&executive.system);
    ProcedureForSimObj* click =
        g_plant.pump->programBlocks->DefaultBlock().list.FindOrCreate(ProcedureKind::LeftClick3D, &executive.system);
    click->SetText("_ShowMessage(0, \"Pump used\");\n");
    // A failed assertion returns from this function, not from the program: the pump would then
    // have no shape and pumpShape would stay null.
    ASSERT_TRUE(click->Compile());
    ShapeContext pumpContext;
    // The pump hangs below the hall's slot instead of the root, so it belongs to the part of the
    // scene tree that the walker enters with the hall.
    pumpContext.parentSlot = g_plant.hallShape->GetSlot();
    pumpContext.simObject = g_plant.pump;
    auto pump = std::make_unique<PumpShape>(pumpContext);
    Square(pump.get(), 200.0f, 0.0f, 100.0f);
    Square(pump.get(), 200.0f, 250.0f, 100.0f);
    pump->SyncFaceTextures();
    pump->MakeDefaultLights();
    pump->Refresh();
    g_plant.pumpShape = pump.get();
    g_plant.pump->drawing.shape3D = std::make_unique<ShapeHandle>(std::move(pump));
}

// Null while no walk view is open. The tests use this both to reach the window and to check that
// it has gone.
wxWalkWnd* Window()
{
    return TheEditorHost.walkWindow;
}

// Null without a window, so a test can assert on it first and stop there instead of going through
// a null window.
GFXView* View()
{
    return Window() ? Window()->GetView() : nullptr;
}

// The walker's start: 500 behind the hall's centre, 150 up, looking along +z.
Location3D Start(int32_t areaId)
{
    // x and the rotations are left as Location3D sets them. The opening test expects x to be 0,
    // and the playback test overwrites x and rotation_y for each place.
    Location3D at;
    at.area_id = areaId;
    at.y = 150.0f;
    at.z = -500.0f;
    return at;
}

// Opens the view in the hall at 640 x 480, the size that the pixel positions in the mouse tests
// are chosen for. Events are handled before it returns, after a failed start too.
bool Open()
{
    const bool opened =
        TheEditorHost.StartWalkView(true, Start(g_plant.hall->id), nullptr, wxPoint(0, 0), wxSize(640, 480));
    Settle();
    return opened;
}

// Hands the motion straight to the canvas's handler, so it has been dealt with when this returns
// and the real pointer plays no part. Positions are in canvas coordinates, and the window must be
// open.
void Move(int x, int y)
{
    wxMouseEvent motion(wxEVT_MOTION);
    motion.SetPosition(wxPoint(x, y));
    motion.SetEventObject(Window()->GetCanvas());
    Window()->GetCanvas()->GetEventHandler()->ProcessEvent(motion);
}

// Sends a key event when a key code is given, otherwise a mouse event at (320, 240), the middle of
// a 640 x 480 view. Code 0 stands for "no key", so the caller must pass an event type that fits.
void Release(wxEventType type, int keyCode = 0)
{
    wxWindow* canvas = Window()->GetCanvas();
    if (keyCode) {
        wxKeyEvent key(type);
        key.m_keyCode = keyCode;
        key.SetEventObject(canvas);
        canvas->GetEventHandler()->ProcessEvent(key);
    } else {
        wxMouseEvent mouse(type);
        mouse.SetPosition(wxPoint(320, 240));
        mouse.SetEventObject(canvas);
        canvas->GetEventHandler()->ProcessEvent(mouse);
    }
}

// Ends each message with a bar, so one string shows both texts and count: a single "Pump used"
// gives "Pump used|", the same message twice would give "Pump used|Pump used|", and an empty log
// gives "".
std::string Log()
{
    std::string all;
    for (const MessageLocation& m : GetMessageLog().Messages())
        all += m.text + "|";
    return all;
}

// True when the first menu and the toolbar are both enabled; one disabled part is enough for
// false.
bool MenusEnabled()
{
    return g_frame->GetMenuBar()->IsEnabledTop(0) && g_frame->GetToolBar()->IsEnabled();
}

// The tests of this file share one plant and one window and depend on their order: this one needs
// no window open, the next opens it, those after it use it, and the ESC test leaves it closed for
// the last.
TEST(WalkView, StartFailsWithoutAProcessAreaThatHasAShape)
{
    // ESC mode 0 ends the program when a walk view ends; a start that fails must not.
    TheSceneEngine.GetWalkSettings().sixthValue = 0;
    const struct {
        int32_t id;
        const char* what;
    } cases[] = {
        {0, "no object"},
        {123456, "an unknown id"},
        {-1, "the pump, which is no process area"},
        {-2, "a process area without a shape"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The ids of the pump and the bare area are known only at run time, so the table holds -1
        // and -2 in their place. 0 and 123456 pass through unchanged.
        const int32_t id = c.id == -1 ? g_plant.pump->id : c.id == -2 ? g_plant.bare->id : c.id;
        EXPECT_FALSE(TheEditorHost.StartWalkView(true, Start(id), nullptr, wxPoint(0, 0), wxSize(320, 240)));
        Settle();
        EXPECT_EQ(Window(), nullptr);
        EXPECT_FALSE(TheEditorHost.IsWalkViewActive());
        EXPECT_FALSE(SceneNode::useAltHidden);
        EXPECT_TRUE(MenusEnabled());
    }
    // Under ESC mode 0 an ended walk view would ask the frame to close, so a count of zero shows
    // that no failed start was treated as an ended walk.
    EXPECT_EQ(g_frameCloseRequests, 0);
    TheSceneEngine.GetWalkSettings().sixthValue = 2;
}

// Leaves the window open on purpose, because the tests up to the ESC test work on it.
TEST(WalkView, OpensAtTheProcessAreaAndAtMostOnce)
{
    ASSERT_TRUE(Open());
    ASSERT_NE(View(), nullptr);
    EXPECT_TRUE(TheEditorHost.IsWalkViewActive());
    EXPECT_TRUE(Window()->IsShown());
    EXPECT_TRUE(Window()->IsPrepared());
    EXPECT_EQ(Window()->GetTitle(), "Walk view (press ESC to toggle mouse mode)");
    EXPECT_FALSE(MenusEnabled());
    EXPECT_TRUE(SceneNode::useAltHidden);
    // The pump has a click procedure: it is the one clickable item.
    ASSERT_EQ(View()->PickCandidates().size(), 1u);
    EXPECT_EQ(View()->PickCandidates().front().GetItem(), g_plant.pumpShape);
    EXPECT_EQ(View()->attachedLink.GetItem(), g_plant.ground.get()) << "the ground is drawn with the area";

    Location3D at;
    TheEditorHost.GetLastViewerPosition(at);
    EXPECT_EQ(at.area_id, g_plant.hall->id);
    EXPECT_NEAR(at.x, 0.0f, 1e-3f);
    EXPECT_NEAR(at.z, -500.0f, 1e-3f);
    // The current area is checked after a drawn frame, not straight after opening.
    Window()->RenderFrame();
    EXPECT_EQ(GetSimulationExecutive().system.currentArea, g_plant.hall) << "the walker stands in the hall";

    // The second start asks for x = 300. Had it moved the walker, the position read below would
    // give 300 instead of 0; the kept pointer shows that the window was not replaced either.
    wxWalkWnd* open = Window();
    Location3D elsewhere = Start(g_plant.hall->id);
    elsewhere.x = 300.0f;
    EXPECT_FALSE(TheEditorHost.StartWalkView(true, elsewhere, nullptr, wxPoint(0, 0), wxSize(320, 240)));
    EXPECT_EQ(Window(), open);
    TheEditorHost.GetLastViewerPosition(at);
    EXPECT_NEAR(at.x, 0.0f, 1e-3f) << "a second start leaves the walker alone";

    // The frame as drawn, and the window as the screen shows it.
    Window()->RenderFrame();
    Window()->RenderFrame();
    // The cast gives null for a view of another back end, and the frame's picture is then skipped;
    // the window's picture below is taken either way.
    if (auto* glView = dynamic_cast<gl::GFXViewGL*>(View())) {
        const std::vector<unsigned char> pixels = glView->ReadPixels();
        wxImage picture(glView->width, glView->height);
        for (int y = 0; y < glView->height; ++y)
            for (int x = 0; x < glView->width; ++x) {
                // Four bytes a pixel, rows one after another: at width 640 the pixel x = 2, y = 1
                // starts at byte (640 + 2) * 4 = 2568. The fourth byte is dropped, as SetRGB takes
                // three.
                const unsigned char* p = pixels.data() + (static_cast<size_t>(y) * glView->width + x) * 4;
                picture.SetRGB(x, y, p[0], p[1], p[2]);
            }
        EXPECT_TRUE(picture.SaveFile(TARVIK_SCREENSHOT_DIR "/walk_view_frame.png", wxBITMAP_TYPE_PNG));
    }
    Settle();
    wxScreenDC screen;
    const wxRect area = Window()->GetScreenRect();
    wxBitmap shot(area.width, area.height);
    {
        // The inner block ends the memory DC before the bitmap is saved: wx wants a bitmap
        // deselected from its DC before it is used elsewhere.
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    }
    EXPECT_TRUE(shot.SaveFile(TARVIK_SCREENSHOT_DIR "/walk_view_window.png", wxBITMAP_TYPE_PNG));
}

// While the walk data is computed the window keeps the frame it shows: a
// frame drawn or a walker moved then is not presented.
TEST(WalkView, FramesAreNotPresentedWhilePresentingIsSuppressed)
{
    ASSERT_NE(View(), nullptr);
    PortalShape* anchor = g_plant.hallShape;
    const struct {
        bool suppress;
        uint64_t presented;
    } rows[] = {{true, 0}, {false, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.suppress ? "suppressed" : "presented");
        Window()->suppressPresent = row.suppress;
        uint64_t before = View()->GetPresentedFrames();
        Window()->RenderFrame();
        EXPECT_EQ(View()->GetPresentedFrames(), before + row.presented);
        // Counted anew, because the frame above may have been presented already. The move is then
        // measured alone: it presents one frame by itself, or none while suppressed.
        before = View()->GetPresentedFrames();
        // Nothing puts the walker back afterwards, so the tests that follow start from z = -400
        // and not from the opening place.
        Window()->MoveWalker(anchor, Vec3(0.0f, 0.0f, -400.0f), 0.0f, 0.0f, true);
        EXPECT_EQ(View()->GetPresentedFrames(), before + row.presented);
    }
    Window()->suppressPresent = false;
}

TEST(WalkView, TheMouseTurnsTheWalkerByTheMouseFactor)
{
    ASSERT_NE(View(), nullptr);
    ASSERT_TRUE(Window()->IsMouseMode());
    const struct {
        float factor;
        bool invert;
        int freeze;
        // Expected turns in radians: pixels divided by 150 times the mouse factor. Factor 1 gives
        // 30 / 150 = 0.2 to the right and 15 / 150 = 0.1 in pitch, factor 2 gives half of that,
        // and inverting changes the sign of the pitch alone.
        float yawStep, pitchStep; // for 30 pixels right and 15 down
    } cases[] = {
        {1.0f, false, 0, 30.0f / 150.0f, 15.0f / 150.0f},
        {2.0f, false, 1, 30.0f / 300.0f, 15.0f / 300.0f}, // a held walker still looks around
        {1.0f, true, 0, 30.0f / 150.0f, -15.0f / 150.0f},
        {1.0f, false, 2, 0.0f, 0.0f}, // frozen
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.factor << " " << c.invert << " " << c.freeze);
        MouseLookFactor = c.factor;
        TheSceneEngine.GetWalkSettings().flag = c.invert;
        TheEditorHost.SetViewerPositionFrozen(c.freeze);
        // Each row starts from a level camera, so the expected steps can be compared as absolute
        // angles.
        View()->Camera().SetYaw(0.0f);
        View()->Camera().SetPitch(0.0f);
        // Makes the next motion set the anchor without turning. Otherwise the distance from the
        // previous row's anchor would be added to the turn.
        Window()->firstMotion = true;
        Move(300, 200); // only sets the anchor
        EXPECT_FLOAT_EQ(View()->GetCamera().GetYaw(), 0.0f);
        Move(330, 215);
        EXPECT_NEAR(View()->GetCamera().GetYaw(), c.yawStep, 1e-5f);
        EXPECT_NEAR(View()->GetCamera().GetPitch(), c.pitchStep, 1e-5f);
        // On the border the pointer goes back to the centre and nothing turns.
        Move(639, 215);
        // An ordinary motion from 330 to 639 would add 309 / 150, about 2.06 radians, so an
        // unchanged yaw shows that the border was recognised.
        EXPECT_NEAR(View()->GetCamera().GetYaw(), c.yawStep, 1e-5f);
        EXPECT_EQ(Window()->mouseAnchor[0], Window()->GetCanvas()->GetClientSize().GetWidth() / 2);
    }
    // The factor, the invert flag and the freeze state outlive this test, so they go back to the
    // values that the later tests expect.
    MouseLookFactor = 1.0f;
    TheSceneEngine.GetWalkSettings().flag = false;
    TheEditorHost.SetViewerPositionFrozen(0);
    View()->Camera().SetYaw(0.0f);
    View()->Camera().SetPitch(0.0f);
}

TEST(WalkView, ThePitchStopsAtTheUserOptionsLimits)
{
    ASSERT_NE(View(), nullptr);
    const struct {
        float up, down;      // the user options
        float upper, lower; // the pitch range, degrees
    } cases[] = {
        {30.0f, 20.0f, 30.0f, -20.0f},
        {120.0f, 100.0f, 90.0f, -90.0f}, // capped at 90 degrees
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.up << " " << c.down);
        g_shell->up = c.up;
        g_shell->down = c.down;
        // Each stroke of 440 pixels turns by almost three radians, past either limit.
        const auto stroke = [](int fromY, int toY) {
            // Without this the jump to fromY would count as a turn of its own. 20 and 460 also
            // stay clear of the border, where a motion does not turn the walker.
            Window()->firstMotion = true;
            Move(300, fromY);
            Move(300, toY);
        };
        View()->Camera().SetPitch(0.0f);
        // Moving down the canvas raises the pitch towards the "up" option. The second stroke
        // starts at the limit and shows that the pitch stays there.
        stroke(20, 460);
        stroke(20, 460);
        EXPECT_NEAR(View()->GetCamera().GetPitch(), DegreesToRadians(c.upper), 1e-4f);
        // Two strokes are needed on the way back: one turns by 440 / 150 = 2.93 radians, about 168
        // degrees, so from +90 the first reaches just -78 and the second meets the limit of -90.
        stroke(460, 20);
        stroke(460, 20);
        EXPECT_NEAR(View()->GetCamera().GetPitch(), DegreesToRadians(c.lower), 1e-4f);
    }
    g_shell->up = 75.0f;
    g_shell->down = 75.0f;
    View()->Camera().SetPitch(0.0f);
}

TEST(WalkView, ARightClickOnTheShapeRunsItsClickProcedure)
{
    ASSERT_NE(View(), nullptr);
    const struct {
        float yaw;
        bool runs;
    } cases[] = {{3.1415f, false}, {0.0f, true}}; // away from the pump, then at it
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yaw);
        // Log and counter start empty in each row, so the checks below see this click alone.
        GetMessageLog().ClearLog();
        g_shell->handlerRuns = 0;
        View()->Camera().SetYaw(c.yaw);
        View()->Camera().SetPitch(0.0f);
        // The yaw and pitch were set directly on the camera, so the matrix is brought up to date
        // before the frame that picks the target.
        View()->UpdateCameraMatrix();
        Window()->RenderFrame(); // the frame picks the item in front of the walker
        EXPECT_EQ(View()->GetTargetLink().GetItem() == g_plant.pumpShape, c.runs);
        // The click acts on the target picked by the last frame, so it must come after
        // RenderFrame; the event's own position is the same in both rows.
        Release(wxEVT_RIGHT_UP);
        Settle();
        // The count shows that the handler was called once, the log that the compiled text really
        // ran. With the walker turned away, neither may change.
        EXPECT_EQ(g_shell->handlerRuns, c.runs ? 1 : 0);
        EXPECT_EQ(Log(), c.runs ? "Pump used|" : "");
    }
}

TEST(WalkView, ARecordedWalkPlaysBackAlongItsPositions)
{
    ASSERT_NE(View(), nullptr);
    // Lets the test step the time by whole seconds, so the recording's interval of 1 is met on
    // each pass without waiting.
    testing::FakeClock clock;
    std::vector<Location3D> walk;
    EXPECT_FALSE(TheEditorHost.StartWalkRecording(0)) << "no interval";
    ASSERT_TRUE(TheEditorHost.StartWalkRecording(1));
    // Four places a second apart; the last is the walker's own and not taken.
    const float xs[] = {-300.0f, -100.0f, 100.0f, 300.0f};
    std::vector<Location3D> seen;
    for (float x : xs) {
        ++clock.now;
        Location3D at = Start(g_plant.hall->id);
        at.x = x;
        // Gives every place its own angle, from -0.3 to 0.3, so that a rotation recorded with the
        // wrong place would show.
        at.rotation_y = x / 1000.0f;
        SetFrameTime(20);
        TheEditorHost.SetViewerPositionAtProcessArea(at, false);
        Location3D now;
        // Reads back where the walker really came to stand. The recorded z is compared with this
        // and not with the -500 that was asked for.
        TheEditorHost.GetLastViewerPosition(now);
        seen.push_back(now);
    }
    TheEditorHost.TakeRecordedWalk(walk);
    // Four places were visited, but the last one is left out, so the walk holds x = -300, -100 and
    // 100.
    ASSERT_EQ(walk.size(), 3u);
    for (size_t i = 0; i < walk.size(); ++i) {
        EXPECT_EQ(walk[i].area_id, g_plant.hall->id);
        EXPECT_NEAR(walk[i].x, xs[i], 1e-2f) << i;
        EXPECT_NEAR(walk[i].z, seen[i].z, 1e-2f) << i;
        EXPECT_NEAR(walk[i].rotation_y, xs[i] / 1000.0f, 1e-5f) << i;
    }

    // Each frame of a second moves the walker to the next recorded place.
    const size_t recorded = View()->GetHistory().size();
    EXPECT_FALSE(TheEditorHost.PlayRecordedWalk({}, 1));
    EXPECT_EQ(View()->GetHistory().size(), recorded) << "an empty walk leaves the queue alone";
    ASSERT_TRUE(TheEditorHost.PlayRecordedWalk(walk, 1));
    // With 1000 ms a frame and one second between places, the first frame reaches x = -300 and the
    // second x = -100. The third, after the loop, reaches the last place and ends the playing.
    for (size_t i = 0; i < 2; ++i) {
        SetFrameTime(1000);
        Window()->RenderFrame();
        Location3D now;
        TheEditorHost.GetLastViewerPosition(now);
        EXPECT_NEAR(now.x, xs[i], 1e-2f) << i;
    }
    SetFrameTime(1000);
    Window()->RenderFrame();
    EXPECT_FALSE(View()->IsPlaying()) << "the walk ends at its last place";

    // One recorded place gives an empty walk; places in no anchored area play nothing.
    ASSERT_TRUE(TheEditorHost.StartWalkRecording(1));
    ++clock.now;
    SetFrameTime(20);
    Window()->RenderFrame();
    // The vector still holds the three places of the first walk, so an empty result also shows
    // that the old contents are dropped.
    TheEditorHost.TakeRecordedWalk(walk);
    EXPECT_TRUE(walk.empty());
    // The bare area has no shape and so no anchor from which its places could be positioned.
    EXPECT_FALSE(TheEditorHost.PlayRecordedWalk({Start(g_plant.bare->id)}, 1));
    SetFrameTime(-1);
}

TEST(WalkView, AnItemThatStopsExistingLeavesTheWalkersFrames)
{
    ASSERT_NE(View(), nullptr);
    TheEditorHost.SetWalkItemExistence(g_plant.pumpShape, false);
    // The walk view hides items by the alternative flag, which counts while
    // SceneNode::useAltHidden is set; the opening test checks that it is set while the view is
    // open.
    EXPECT_TRUE(g_plant.pumpShape->ExteriorMesh()->hiddenAlt);
    TheEditorHost.SetWalkItemExistence(g_plant.pumpShape, true);
    EXPECT_FALSE(g_plant.pumpShape->ExteriorMesh()->hiddenAlt);
}

TEST(WalkView, EscapeActsByTheEscMode)
{
    const struct {
        // The rows that keep the window come first, so they share the one already open. Mode 1
        // closes it, and the row for mode 0 opens a new one.
        int mode;
        bool closes, mouseModeAfter;
        int frameCloses;
    } cases[] = {
        {2, false, false, 0}, // toggles mouse mode
        {3, false, true, 0},  // does nothing
        {1, true, false, 0},  // closes the window
        {0, true, false, 1},  // and the program
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        if (!Window()) {
            ASSERT_TRUE(Open());
        }
        // Starting with mouse mode on tells toggling from doing nothing: mode 2 must leave it off,
        // mode 3 on. For the closing rows mouseModeAfter is not looked at.
        Window()->SetMouseMode(true);
        g_frameCloseRequests = 0;
        TheSceneEngine.GetWalkSettings().sixthValue = c.mode;
        Release(wxEVT_KEY_UP, WXK_ESCAPE);
        Settle();
        EXPECT_EQ(Window() == nullptr, c.closes);
        if (!c.closes) {
            EXPECT_EQ(Window()->IsMouseMode(), c.mouseModeAfter);
        } else {
            EXPECT_FALSE(TheEditorHost.IsWalkViewActive());
            EXPECT_FALSE(SceneNode::useAltHidden);
            EXPECT_TRUE(MenusEnabled());
            EXPECT_EQ(GetSimulationExecutive().system.currentArea, nullptr);
            // LastViewerPosition is no part of the window, so it can still be read after the
            // window has gone.
            EXPECT_EQ(LastViewerPosition.area_id, g_plant.hall->id) << "the walker's place is kept";
        }
        EXPECT_EQ(g_frameCloseRequests, c.frameCloses);
    }
    TheSceneEngine.GetWalkSettings().sixthValue = 2;
}


TEST(WalkView, InTheEditorLayoutTheEditorWaitsWhileTheWalkViewIsOpen)
{
    // Relies on the ESC test having closed the window in its last row.
    ASSERT_EQ(Window(), nullptr);
    // The panes on offer, as the walk view holds them off and gives them back.
    struct Panes final : ToolPaneManager {
        // Keeps each call in order, so the checks see how often the panes were switched as well as
        // their final state: one "false" on opening, then one "true" on closing.
        std::vector<bool> enabled;
        void DeactivateAll() override {}
        void SelectPanesForShape(unsigned, EngineItem*) override {}
        void EnablePanes(bool enable) override { enabled.push_back(enable); }
    };
    CEditorDocument document;
    auto panes = std::make_unique<Panes>();
    // The document takes ownership in the next statement; this pointer keeps the record within
    // reach.
    Panes* seen = panes.get();
    document.paneManager = std::move(panes);
    auto* client = new wxPanel(g_frame);
    auto* output = new wxOutputWnd(&document, client, wxSize(200, 150));
    output->Show();
    Settle();
    // The document lives on this function's stack, so the global pointer to it has to be cleared
    // before the test returns.
    EditorDocumentPointer = &document;
    TheEditorHost.outputWindow = output;
    HostWindows.parent = client;
    SetEditorLayout(true);
    // A mode other than the default, so that the check for ModeDefault after the walk proves a
    // change.
    document.SetMode(ModeGetWalkPosition);

    ASSERT_TRUE(TheEditorHost.StartWalkView(true, Start(g_plant.hall->id), nullptr, wxPoint(0, 0), wxSize(640, 480)));
    // The output window may have no view, in which case its size is not checked, neither here nor
    // after the walk.
    if (GFXView* editorView = output->GetView()) {
        EXPECT_EQ(editorView->width, 64) << "the editor's own view gives way";
    }
    Settle();
    EXPECT_EQ(Window()->document, &document);
    EXPECT_FALSE(client->IsEnabled()) << "the editor's windows wait";
    EXPECT_EQ(seen->enabled, std::vector<bool>{false}) << "and so do its tool panes";
    if (SelectionBoxNode) {
        EXPECT_TRUE(SelectionBoxNode->hidden);
    }
    // Ends the walk through the host and not with ESC, so the ESC mode has no part in this test.
    TheEditorHost.EndWalkView();
    Settle();
    EXPECT_EQ(Window(), nullptr);
    EXPECT_TRUE(client->IsEnabled());
    EXPECT_EQ(seen->enabled, (std::vector<bool>{false, true}));
    EXPECT_EQ(document.GetMode(), ModeDefault) << "nothing is selected";
    if (GFXView* editorView = output->GetView()) {
        EXPECT_EQ(editorView->width, output->GetCanvas()->GetClientSize().GetWidth());
    }

    // Globals are reset first, so that nothing reaches the windows while they go. The output
    // window then lets go of the engine before client is destroyed, which deletes it as a child
    // window; the document, which it points to, outlives both.
    SetEditorLayout(false);
    HostWindows = EditorHostWindows();
    TheEditorHost.outputWindow = nullptr;
    EditorDocumentPointer = nullptr;
    output->ReleaseEngine();
    client->Destroy();
    Settle();
}

} // namespace
} // namespace tarvik

// Declares the wx application class without a main function, since the one below passes control to
// RunWalkTests.
wxIMPLEMENT_APP_NO_MAIN(tarvik::testing::ThrowingWxApp);

// The first callback installs the shell and builds frame and plant, the second takes down frame
// and shell, and the third releases the ground, the one shape that g_plant owns itself.
int main(int argc, char** argv)
{
    using namespace tarvik;
    return RunWalkTests(
        argc, argv,
        [] {
            auto shell = std::make_unique<TestShell>();
            g_shell = shell.get();
            InstallWalkViewShell(std::move(shell));
            // Placed at x = 700, to the right of the walk window, which is 640 wide and opens at
            // 0, so that the frame does not cover it in the screen picture.
            g_frame = new wxFrame(nullptr, wxID_ANY, "Plant", wxPoint(700, 0), wxSize(300, 200));
            auto* menus = new wxMenuBar;
            // MenusEnabled asks for the menu at index 0 and for the toolbar, so the frame needs
            // one of each.
            menus->Append(new wxMenu, "File");
            g_frame->SetMenuBar(menus);
            g_frame->CreateToolBar();
            g_frame->Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& event) {
                ++g_frameCloseRequests;
                // Refuses the close, so the frame outlives ESC mode 0 and can still serve the last
                // test as a parent.
                event.Veto();
            });
            g_frame->Show();
            SetEditorMainFrame(g_frame);
            BuildPlant();
        },
        [] {
            Settle();
            // Cleared before the frame goes, so that the editor does not keep a pointer to a
            // destroyed window.
            SetEditorMainFrame(nullptr);
            g_frame->Destroy();
            Settle();
            InstallWalkViewShell(nullptr);
        },
        [] { g_plant.ground.reset(); });
}
