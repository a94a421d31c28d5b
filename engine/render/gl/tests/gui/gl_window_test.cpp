// A real window under Xvfb: the engine starts on the OpenGL back end through
// the wx window host, a walk view draws a small scene into a wxGLCanvas, the
// Up key walks it forward, and the next frame differs. The frame is kept as
// a picture in the build tree.
#include "engine/gfx/input_device.h"
#include "engine/gfx/node_modifier.h"
#include "engine/render/engine_start.h"
#include "engine/render/gl/gfx_gl.h"
#include "engine/render/gl/view_gl.h"
#include "engine/render/gl/wx_window_host.h"
#include "engine/render/testing/wx_test_program.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/item_kinds.h"
#include "engine/scene/object_material.h"
#include "engine/scene/scene_engine.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace tarvik::gl {
namespace {

void Settle(int rounds = 10)
{
    ::tarvik::testing::SettleEvents(rounds);
}

struct ColourVertex {
    float x, y, z;
    uint32_t colour;
};

// A coloured square item facing the viewer at depth z.
TriMeshItem* Square(EngineItem* parent, float x, float y, float z, float half, uint32_t colour)
{
    auto* item = new TriMeshItem(parent->GetSlot(), nullptr, false);
    item->mesh.SetFormat(66, 6, false);
    // Counter-clockwise on the screen: the front faces of the engine's culling.
    const ColourVertex v[6] = {{x - half, y - half, z, colour}, {x + half, y + half, z, colour},
                               {x - half, y + half, z, colour}, {x - half, y - half, z, colour},
                               {x + half, y - half, z, colour}, {x + half, y + half, z, colour}};
    VertexStream* stream = item->mesh.FindStream(0, true);
    std::memcpy(stream->LockVertices(), v, sizeof v);
    stream->UnlockVertices();
    item->mesh.GetGroup(0)->count = 6;
    item->mesh.RebuildBatches();
    OrientedBox box;
    box.transform.m[3][0] = x;
    box.transform.m[3][1] = y;
    box.transform.m[3][2] = z;
    box.halfSize = {half, half, 1.0f};
    box.valid = true;
    item->SetBox(box);
    return item;
}

TEST(GLWindow, AWalkViewDrawsIntoItsCanvasAndWalksForwardOnTheUpKey)
{
    WxWindowHost host;
    GLWindowHost* previous = SetGLWindowHost(&host);
    InstallObjectMaterials();
    ASSERT_TRUE(StartEngine(0));
    ASSERT_TRUE(HasVideoOutput()) << "the window host gave no OpenGL 3.3 context";

    auto* frame = new wxFrame(nullptr, wxID_ANY, "GL window", wxPoint(0, 0), wxSize(320, 240));
    wxGLCanvas* canvas = WxWindowHost::MakeCanvas(frame);
    frame->Show();
    Settle();
    const wxSize size = canvas->GetClientSize();
    GFX_GL* gfx = GFX_GL::Current();
    ASSERT_NE(gfx, nullptr);
    auto* view = dynamic_cast<GFXViewGL*>(gfx->CreateView(canvas, "Walk view", size.x, size.y, false, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(canvas->GetLabel(), "Walk view");
    view->SetInputHandler(TheObjectFactory->CreateInputDeviceHandler(canvas));
    ASSERT_NE(view->GetInputHandler(), nullptr);
    view->SetRoot(TheSceneEngine.GetGeometryRoot());
    view->viewMode = ViewModeWalk;
    view->Camera().SetPosition(Vec3(0.0f, 0.0f, -200.0f));
    view->UpdateCameraMatrix();
    SetInputActive(true);

    // The walk view draws the slot its camera is in.
    auto* room = new EmptyItem(TheSceneEngine.GetGeometryRoot(), nullptr, false);
    room->SetName("Room");
    Square(room, 0.0f, 0.0f, 0.0f, 40.0f, 0xFFFF0000u);
    Square(room, -60.0f, 20.0f, 40.0f, 20.0f, 0xFF00FF00u);
    Square(room, 60.0f, -20.0f, 80.0f, 20.0f, 0xFF0000FFu);
    TheSceneEngine.GetGeometryRoot()->Refresh(true);
    view->Camera().itemLink.Attach(room);

    auto frameNow = [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        TheSceneEngine.Tick();
        view->RenderFrame(true);
        Settle(2);
        return view->ReadPixels();
    };
    frameNow(); // the first frame draws everything at once; the next ones cull
    const std::vector<unsigned char> before = frameNow();
    const Vec3 start = view->GetCamera().GetPosition();
    size_t red = 0;
    for (size_t i = 0; i < before.size(); i += 4)
        red += before[i] > 200 && before[i + 1] < 50 && before[i + 2] < 50 ? 1 : 0;
    EXPECT_GT(red, 100u) << "the red square is drawn";

    canvas->SetFocus();
    Settle();
    wxUIActionSimulator keys;
    keys.KeyDown(WXK_UP);
    std::vector<unsigned char> after;
    // A few frames: far enough to see the squares grow, not past them.
    for (int i = 0; i < 15 && view->GetCamera().GetPosition().z < -120.0f; ++i)
        after = frameNow();
    keys.KeyUp(WXK_UP);
    Settle();
    const Vec3 end = view->GetCamera().GetPosition();
    EXPECT_GT(end.z, start.z + 1.0f) << "the viewer walked forward";
    EXPECT_LT(end.z, -40.0f);
    size_t redAfter = 0;
    for (size_t i = 0; i < after.size(); i += 4)
        redAfter += after[i] > 200 && after[i + 1] < 50 && after[i + 2] < 50 ? 1 : 0;
    EXPECT_GT(redAfter, red) << "the red square is nearer";
    EXPECT_NE(before, after) << "the nearer squares fill more of the next frame";

    // The frame as drawn off screen and the window as the screen shows it.
    wxImage picture(view->width, view->height);
    for (int y = 0; y < view->height; ++y)
        for (int x = 0; x < view->width; ++x) {
            const unsigned char* p = after.data() + (static_cast<size_t>(y) * view->width + x) * 4;
            picture.SetRGB(x, y, p[0], p[1], p[2]);
        }
    EXPECT_TRUE(picture.SaveFile(TARVIK_SCREENSHOT_DIR "/gl_walk_view.png", wxBITMAP_TYPE_PNG));
    wxScreenDC screen;
    const wxRect area = frame->GetScreenRect();
    wxBitmap shot(area.width, area.height);
    {
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    }
    EXPECT_TRUE(shot.SaveFile(TARVIK_SCREENSHOT_DIR "/gl_walk_window.png", wxBITMAP_TYPE_PNG));

    SetInputActive(false);
    gfx->DestroyView(view);
    StopEngine();
    DeleteNodeModifiers();
    frame->Destroy();
    Settle();
    SetGLWindowHost(previous);
}

} // namespace
} // namespace tarvik::gl

wxIMPLEMENT_APP_NO_MAIN(tarvik::testing::ThrowingWxApp);

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    if (!tarvik::testing::StartToolkit())
        return 2;
    const int result = RUN_ALL_TESTS();
    tarvik::testing::EndToolkit();
    return result;
}
