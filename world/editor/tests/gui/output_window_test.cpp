// The editor's output window in the real program (`studio /editor`) under
// Xvfb, drawing on screen through the wx window host: it shows a plant of a
// ground and a process area from above, the wheel zooms the top view, and
// the mouse and keys reach the controller of the editing mode, as a
// recording controller in every mode's place sees them.
#include "app/editor_host_link.h"
#include "app/main_frame.h"
#include "app/tests/gui_test_program.h"
#include "app/tests/throwing_assert_app.h"
#include "engine/render/dummy_backend.h"
#include "engine/render/gl/view_gl.h"
#include "world/editor/editor_controller.h"
#include "world/editor/editor_document.h"
#include "world/editor/editor_host.h"
#include "world/editor/output_window.h"
#include "world/editor/tests/output_plant.h"
#include "world/model/portal_empty.h"

#include "app/tests/x_screen.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include "engine/render/redraw_hold.h"


#include <clocale>
#include <memory>
#include <string>
#include <vector>

wxIMPLEMENT_APP_NO_MAIN(tarvik::LayoutTestApp);

namespace tarvik {
namespace {

// A number as "%.2f" writes it in the "C" locale: digits, a point, two digits.
bool TwoDecimals(const std::string& text)
{
    const size_t start = text.starts_with("-") ? 1 : 0;
    const size_t point = text.find('.');
    if (point == std::string::npos || point == start || text.size() != point + 3)
        return false;
    for (size_t i = start; i < text.size(); ++i)
        if (i != point && (text[i] < '0' || text[i] > '9'))
            return false;
    return true;
}

using testing::OutputTestPlant;

// The output window of the program's editor document. The document's load
// makes it; a program that has only made a new document makes it here, as
// that load would, in the frame's picture pane.
wxOutputWnd* Output()
{
    if (!TheEditorHost.outputWindow && !EditorDocumentPointer) {
        wxMainFrame* frame = GetMainFrameOrNull();
        wxWindow* parent = frame && frame->pictureContainer ? frame->pictureContainer : frame;
        TheEditorHost.CreateEditorWindows(std::string(), nullptr, 0, parent, nullptr);
    }
    return TheEditorHost.outputWindow;
}

struct Rgb {
    int r, g, b;
};

void ExpectNear(Rgb got, uint32_t want, int tolerance = 12)
{
    EXPECT_NEAR(got.r, static_cast<int>(want >> 16 & 0xFF), tolerance);
    EXPECT_NEAR(got.g, static_cast<int>(want >> 8 & 0xFF), tolerance);
    EXPECT_NEAR(got.b, static_cast<int>(want & 0xFF), tolerance);
}

// The canvas as the X server shows it, into the build tree. Read from the
// server each time: the toolkit's screen context keeps the first picture it
// read of a GL window.
wxImage Shot(const std::string& name)
{
    const wxRect rect = Output()->GetCanvas()->GetScreenRect();
    wxImage picture = CaptureScreenRect(rect);
    if (!picture.IsOk()) {
        ADD_FAILURE() << "the screen could not be read";
        picture.Create(rect.width, rect.height);
    }
    EXPECT_TRUE(picture.SaveFile(std::string(TARVIK_SCREENSHOT_DIR) + "/" + name, wxBITMAP_TYPE_PNG));
    return picture;
}

class OutputWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(Output(), nullptr) << "the editor layout has an output window";
        document = Output()->GetDocument();
        ASSERT_NE(document, nullptr);
        ASSERT_EQ(document, EditorDocumentPointer);
        wxWindow* container = Output()->GetParent();
        Output()->SetSize(container->GetClientSize());
        Output()->Show();
        Output()->Raise();
        Settle();
        plant = std::make_unique<OutputTestPlant>();
    }
    void TearDown() override
    {
        WalkModeActive = false;
        PolygonEditLock = false;
        if (document) {
            document->selectedItem = nullptr;
            document->SetMode(ModeDefault);
        }
        plant.reset();
        if (Output())
            Output()->Hide();
        Settle();
    }
    void SetMode(unsigned mode)
    {
        PolygonEditLock = false;
        document->SetMode(mode);
        PolygonEditLock = false;
    }
    // The ground selected, the top view fitted over it and drawn.
    void ShowPlantFromAbove()
    {
        SetMode(ModeDefault);
        document->selectedItem = plant->ground.get();
        Output()->SetActiveView(1);
        Output()->SetActiveView(0);
        Output()->Redraw();
        Settle();
    }

    CEditorDocument* document = nullptr;
    std::unique_ptr<OutputTestPlant> plant;
};

TEST_F(OutputWindowTest, ShowsThePlantFromAboveOnScreen)
{
    ShowPlantFromAbove();
    auto* view = dynamic_cast<gl::GFXViewGL*>(Output()->GetView());
    ASSERT_NE(view, nullptr) << "the engine view runs on the OpenGL back end";
    EXPECT_TRUE(view->HasSurface());
    const wxSize client = Output()->GetCanvas()->GetClientSize();
    EXPECT_EQ(view->width, client.GetWidth());
    EXPECT_EQ(view->height, client.GetHeight());
    EXPECT_EQ(The3DViewSize.width, client.GetWidth());

    // The frame as drawn: the ground at the centre, the area where the
    // conversions put its centre.
    const std::vector<unsigned char> frame = view->ReadPixels();
    const auto at = [&](int x, int y) {
        const unsigned char* p = frame.data() + (static_cast<size_t>(y) * view->width + x) * 4;
        return Rgb{p[0], p[1], p[2]};
    };
    {
        SCOPED_TRACE("the frame's centre");
        ExpectNear(at(view->width / 2, view->height / 2), OutputTestPlant::GroundColour);
    }
    const Vec2 area = Output()->WorldToScreen(OutputTestPlant::AreaCentre() + Vec3(0.0f, 20.0f, 0.0f));
    ASSERT_GE(area.x, 0.0f);
    {
        SCOPED_TRACE("the area's centre");
        ExpectNear(at(static_cast<int>(area.x * view->width), static_cast<int>(area.y * view->height)),
                   OutputTestPlant::AreaColour);
    }

    // The window as the screen shows it.
    const wxImage picture = Shot("output_window.png");
    {
        SCOPED_TRACE("the screen's centre of the window");
        const int x = picture.GetWidth() / 2, y = picture.GetHeight() / 2;
        ExpectNear({picture.GetRed(x, y), picture.GetGreen(x, y), picture.GetBlue(x, y)},
                   OutputTestPlant::GroundColour);
    }
}

TEST_F(OutputWindowTest, APostedWheelZoomsTheTopView)
{
    ShowPlantFromAbove();
    TopView* top = Output()->GetTopView();
    ASSERT_NE(top, nullptr);
    const float start = top->distance;
    const auto wheel = [&](int rotation) {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.SetEventObject(Output()->GetCanvas());
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        event.m_linesPerAction = 3;
        event.m_x = 40;
        event.m_y = 40;
        wxPostEvent(Output()->GetCanvas()->GetEventHandler(), event);
        Settle();
    };
    wheel(120);
    EXPECT_FLOAT_EQ(top->distance, start * WheelZoomStep);
    const int orthoHeight = Output()->GetView()->Projection().orthoHeight;
    EXPECT_EQ(orthoHeight, static_cast<int>(2.0f * std::tan(DegreesToRadians(22.5f)) * top->distance));
    wheel(-120);
    EXPECT_FLOAT_EQ(top->distance, start * WheelZoomStep / WheelZoomStep);
    // Far in, the distance stops at ten.
    for (int i = 0; i < 80; ++i)
        wheel(120);
    EXPECT_FLOAT_EQ(top->distance, 10.0f);
}

TEST_F(OutputWindowTest, EachModeShowsItsViewAndTheMarkerFollowsTheSelection)
{
    document->selectedItem = plant->ground.get();
    struct Case {
        unsigned mode;
        int view; // 0 top, 1 perspective
        bool crosshair;
    };
    const Case cases[] = {{0, 1, false}, {1, 0, true}, {2, 0, false}, {3, 0, false}, {4, 1, false},
                          {5, 1, false}, {6, 1, false}, {7, 1, false}, {8, 1, false}, {9, 1, false},
                          {1, 0, true},  {0, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Output()->hintText = "hint";
        SetMode(c.mode);
        EXPECT_EQ(Output()->GetActiveView(), c.view);
        ASSERT_NE(Output()->GetCrosshairNode(), nullptr);
        EXPECT_EQ(!Output()->GetCrosshairNode()->hidden, c.crosshair);
        EXPECT_TRUE(Output()->hintText.empty());
    }

    // In the perspective view the marker shows the selection's axes: a
    // ground has no height axis and no labels of it.
    struct Selection {
        const char* what;
        PortalShape* shape;
        uint32_t lineVertices;
        bool heightLabels;
    };
    const Selection selections[] = {{"the ground", plant->ground.get(), 4, false},
                                    {"the process area", plant->area.get(), 6, true}};
    SetMode(ModeEditArea);
    for (const Selection& s : selections) {
        SCOPED_TRACE(s.what);
        document->selectedItem = s.shape;
        // The labels are made under a desktop whose decimal separator is ','.
        const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
        ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "scripts/setup installs de_DE.UTF-8";
        document->UpdateSelection(s.shape);
        std::setlocale(LC_NUMERIC, numeric.c_str());
        ASSERT_NE(SelectionBoxNode, nullptr);
        EXPECT_EQ(SelectionBoxNode->GetVertexCount(), s.lineVertices);
        EXPECT_FALSE(SelectionBoxNode->hidden);
        const auto& labels = Output()->GetLabels();
        EXPECT_EQ(labels[3].lineCount > 0, s.heightLabels);
        EXPECT_EQ(labels[5].lineCount > 0, s.heightLabels);
        for (int i : {0, 1, 2}) {
            const auto& label = labels[static_cast<size_t>(i)];
            EXPECT_EQ(label.lineCount, 3) << "label " << i;
            EXPECT_TRUE(label.lines[0].starts_with("(") && TwoDecimals(label.lines[0].substr(1))) << label.lines[0];
            EXPECT_TRUE(TwoDecimals(label.lines[1])) << label.lines[1];
            EXPECT_TRUE(label.lines[2].ends_with(")") &&
                        TwoDecimals(label.lines[2].substr(0, label.lines[2].size() - 1)))
                << label.lines[2];
        }
        EXPECT_GE(labels[0].position.x, 0.0f) << "the anchor is on the screen";
    }
    Output()->Redraw();
    Settle();
    Shot("output_window_labels.png");
    // The top view hides it and draws its rulers instead.
    SetMode(ModeGetWalkPosition);
    document->UpdateSelection(plant->area.get());
    EXPECT_TRUE(SelectionBoxNode->hidden);
    Output()->Redraw();
    Settle();
    Shot("output_window_rulers.png");
}

// --- Routing ------------------------------------------------------------------

struct Received {
    int controller;
    std::string event;
    bool operator==(const Received&) const = default;
};
std::vector<Received> Log;

class RecordingController : public EditorController {
public:
    RecordingController(wxOutputWnd* owner, int slot) : EditorController(owner, 1), slot(slot) {}
    void OnMouseMove(wxMouseEvent&, int, int, int, int) override { Log.push_back({slot, "motion"}); }
    void OnLeftDown(wxMouseEvent&) override { Log.push_back({slot, "left down"}); }
    void OnLeftUp(wxMouseEvent&) override { Log.push_back({slot, "left up"}); }
    void OnRightDown(wxMouseEvent&) override { Log.push_back({slot, "right down"}); }
    void OnRightUp(wxMouseEvent&) override { Log.push_back({slot, "right up"}); }
    void OnMouseLeave(wxMouseEvent&) override { Log.push_back({slot, "leave"}); }
    void OnWheelForward() override { Log.push_back({slot, "wheel"}); }
    void OnWheelBack() override { Log.push_back({slot, "wheel back"}); }
    void OnKeyDown(wxKeyEvent&) override { Log.push_back({slot, "key down"}); }
    void OnKeyUp(wxKeyEvent&) override { Log.push_back({slot, "key up"}); }

private:
    int slot;
};

class OutputRoutingTest : public OutputWindowTest {
protected:
    void SetUp() override
    {
        OutputWindowTest::SetUp();
        for (int mode = 1; mode <= 9; ++mode)
            Output()->SetController(mode, std::make_unique<RecordingController>(Output(), mode));
        Log.clear();
    }
    void TearDown() override
    {
        // The program's own controllers back in place.
        Output()->SetController(1, std::make_unique<ControllerTopOrthoEditPolyNewPoly>(Output(), 1));
        Output()->SetController(2, std::make_unique<ControllerTopOrthoEditPolyEditExisting>(Output(), 1));
        Output()->SetController(3, std::make_unique<ControllerGetWalkPosition>(Output(), 1));
        Output()->SetController(4, std::make_unique<ControllerGround>(Output(), 1));
        Output()->SetController(5, std::make_unique<ControllerEditArea>(Output(), 1));
        Output()->SetController(6, std::make_unique<ControllerStairway>(Output(), 1));
        Output()->SetController(7, std::make_unique<ControllerEditPolyObject>(Output(), 1));
        Output()->SetController(8, std::make_unique<ControllerProcessArea>(Output(), 1));
        Output()->SetController(9, std::make_unique<ControllerPipes>(Output(), 1));
        empty.reset();
        OutputWindowTest::TearDown();
    }

    // Sends the event through the canvas's handlers at once.
    void Send(const std::string& name, int key = 'A')
    {
        wxWindow* canvas = Output()->GetCanvas();
        const auto mouse = [&](wxEventType type) {
            wxMouseEvent event(type);
            event.SetEventObject(canvas);
            event.m_x = 30;
            event.m_y = 20;
            if (type == wxEVT_MOUSEWHEEL) {
                event.m_wheelRotation = 120;
                event.m_wheelDelta = 120;
            }
            canvas->GetEventHandler()->ProcessEvent(event);
        };
        const auto keyEvent = [&](wxEventType type) {
            wxKeyEvent event(type);
            event.SetEventObject(canvas);
            event.m_keyCode = key;
            canvas->GetEventHandler()->ProcessEvent(event);
        };
        if (name == "motion") mouse(wxEVT_MOTION);
        else if (name == "left down") mouse(wxEVT_LEFT_DOWN);
        else if (name == "left up") mouse(wxEVT_LEFT_UP);
        else if (name == "right down") mouse(wxEVT_RIGHT_DOWN);
        else if (name == "right up") mouse(wxEVT_RIGHT_UP);
        else if (name == "leave") mouse(wxEVT_LEAVE_WINDOW);
        else if (name == "wheel") mouse(wxEVT_MOUSEWHEEL);
        else if (name == "key down") keyEvent(wxEVT_KEY_DOWN);
        else if (name == "key up") keyEvent(wxEVT_KEY_UP);
    }

    std::unique_ptr<PortalEmpty> empty;
};

const std::vector<std::string> Events = {"motion",   "left down", "left up", "right down", "right up",
                                         "leave",    "wheel",     "key down", "key up"};

TEST_F(OutputRoutingTest, EachModeHandsEachEventToItsController)
{
    ShapeContext context;
    context.parentSlot = TheSceneEngine.GetWorldRoot();
    empty = std::make_unique<PortalEmpty>(context, true, false);
    struct Case {
        const char* what;
        unsigned mode;
        EngineItem* selection;
        bool walkOpen;
        // The controller each event of Events reaches; 0 for none.
        std::vector<int> reached;
    };
    EngineItem* plain = plant->ground.get();
    const std::vector<Case> cases = {
        {"mode 0, a plain item: only the keys and the wheel, to the process area's", 0, plain, false,
         {0, 0, 0, 0, 0, 0, 8, 8, 8}},
        {"mode 0, an empty with walk data: the poly object editor's", 0, empty.get(), false,
         {7, 7, 7, 7, 0, 0, 7, 7, 7}},
        {"mode 1", 1, plain, false, {1, 0, 1, 0, 1, 0, 1, 1, 1}},
        {"mode 2: no keys", 2, plain, false, {2, 2, 2, 0, 0, 0, 2, 0, 0}},
        {"mode 3: no wheel", 3, plain, false, {3, 0, 3, 0, 0, 0, 0, 3, 3}},
        {"mode 4: a press drags a ground corner", 4, plain, false, {4, 4, 4, 0, 4, 0, 4, 4, 4}},
        {"mode 5", 5, plain, false, {5, 5, 5, 5, 5, 0, 5, 5, 5}},
        {"mode 6", 6, plain, false, {6, 6, 6, 6, 6, 0, 6, 6, 6}},
        {"mode 7", 7, plain, false, {7, 7, 7, 7, 7, 0, 7, 7, 7}},
        {"mode 8", 8, plain, false, {8, 8, 8, 8, 8, 0, 8, 8, 8}},
        {"mode 9: the pointer leaving too", 9, plain, false, {9, 9, 9, 9, 9, 9, 9, 9, 9}},
        {"mode 12: nobody", 12, plain, false, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"walk view open: only the wheel", 5, plain, true, {0, 0, 0, 0, 0, 0, 5, 0, 0}},
        {"walk view open in mode 0", 0, plain, true, {0, 0, 0, 0, 0, 0, 8, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        document->selectedItem = c.selection;
        SetMode(c.mode);
        WalkModeActive = c.walkOpen;
        for (size_t i = 0; i < Events.size(); ++i) {
            SCOPED_TRACE(Events[i]);
            Log.clear();
            Send(Events[i]);
            std::vector<Received> want;
            if (c.reached[i] != 0)
                want.push_back({c.reached[i], Events[i]});
            EXPECT_EQ(Log, want);
        }
        EXPECT_FALSE(Output()->IsKeyDown('A')) << "a key up clears the key in every case";
        WalkModeActive = false;
    }
}

TEST_F(OutputRoutingTest, AHeldModifierGivesOneKeyDownAndOtherKeysRepeat)
{
    document->selectedItem = plant->ground.get();
    SetMode(ModeProcessArea);
    struct Case {
        int key;
        size_t downsReached; // of three key downs in a row
    };
    const Case cases[] = {{WXK_SHIFT, 1}, {WXK_CONTROL, 1}, {WXK_ALT, 1}, {'A', 3}, {WXK_UP, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Log.clear();
        for (int i = 0; i < 3; ++i)
            Send("key down", c.key);
        EXPECT_TRUE(Output()->IsKeyDown(c.key));
        EXPECT_EQ(Log.size(), c.downsReached);
        Send("key up", c.key);
        EXPECT_FALSE(Output()->IsKeyDown(c.key));
        Log.clear();
        Send("key down", c.key);
        EXPECT_EQ(Log.size(), 1u) << "released, the key goes down again";
        Send("key up", c.key);
    }
    // While the walk view is open a release still clears the key.
    Send("key down", WXK_SHIFT);
    WalkModeActive = true;
    Log.clear();
    Send("key up", WXK_SHIFT);
    EXPECT_TRUE(Log.empty());
    EXPECT_FALSE(Output()->IsKeyDown(WXK_SHIFT));
}

// The view toggles redraw the editor view once, when their hold ends: a
// hold taken around them (as a longer edit does) keeps the frame back until
// it is released.
TEST_F(OutputWindowTest, ViewTogglesRedrawOnceWhenTheirHoldEnds)
{
    ShowPlantFromAbove();
    GFXView* view = Output()->GetView();
    ASSERT_NE(view, nullptr);
    const bool freeMode = FreeCameraMode;
    const bool frozen = CameraFrozen;
    uint64_t before = view->GetPresentedFrames();
    TheEditorHost.SetEditorViewToggles(2, -1);
    EXPECT_EQ(FreeCameraMode, !freeMode);
    EXPECT_EQ(CameraFrozen, frozen);
    EXPECT_EQ(view->GetPresentedFrames(), before + 1);
    before = view->GetPresentedFrames();
    {
        RedrawHold outer(Output());
        TheEditorHost.SetEditorViewToggles(-1, 2);
        EXPECT_EQ(CameraFrozen, !frozen);
        EXPECT_EQ(view->GetPresentedFrames(), before);
    }
    EXPECT_EQ(view->GetPresentedFrames(), before + 1);
    TheEditorHost.SetEditorViewToggles(freeMode ? 1 : 0, frozen ? 1 : 0);
    EXPECT_EQ(FreeCameraMode, freeMode);
    EXPECT_EQ(CameraFrozen, frozen);
}

// Last, since it leaves the program on the dummy renderer: a second output
// window whose engine view cannot be made (every framebuffer refused) puts
// the engine on the dummy back end and paints only its background; the first
// window then has no view, as its back end is gone.
TEST(OutputWindowFallback, NoEngineViewFallsBackToTheDummyRenderer)
{
    wxOutputWnd* first = Output();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->GetView(), nullptr);
    wxMainFrame* frame = GetMainFrameOrNull();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(EngineHardwareActive());
    gl::GFXViewGL::refuseAboveForTests = 1;
    auto* second = new wxOutputWnd(nullptr, first->GetParent(), wxSize(200, 150));
    gl::GFXViewGL::refuseAboveForTests = 0;
    ASSERT_NE(TheObjectFactory, nullptr);
    EXPECT_NE(dynamic_cast<GFX_Dummy*>(TheObjectFactory->GetOwner()), nullptr);
    EXPECT_NE(dynamic_cast<GFXViewDummy*>(second->GetView()), nullptr);
    EXPECT_EQ(first->GetView(), nullptr);
    EXPECT_FALSE(EngineHardwareActive()) << "the program runs without 3D output now";
    EXPECT_EQ(The3DViewSize.width, 200);
    // Painting and the conversions work on the dummy.
    second->Show();
    second->Redraw();
    Settle();
    EXPECT_EQ(second->WorldToScreen(Vec3(1.0e9f, 0.0f, 0.0f)).x, -1.0f);
    second->Destroy();
    Settle();
    // The first window's events find no view and change nothing.
    first->Redraw();
    wxSizeEvent size(wxSize(300, 200));
    first->GetEventHandler()->ProcessEvent(size);
}

} // namespace
} // namespace tarvik

int main(int argc, char** argv)
{
    tarvik::GuiTestProgram program;
    program.folderPrefix = "tarvik_output_window_";
    // As the program's own start does: the 3D views draw into their windows.
    program.beforeStart = [] { tarvik::UseOnScreen3D(true); };
    return tarvik::RunGuiTests(argc, argv, program);
}
