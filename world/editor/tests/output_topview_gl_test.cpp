// The editor's top view drawn off screen on OpenGL: fitted over the plant's
// ground it shows the ground's colour at the centre, and the process area's
// outline lies where the camera's own conversions put the area's corners.
#include "engine/render/gl/testing/gl_test_engine.h"
#include "world/editor/editor_cameras.h"
#include "world/editor/output_window.h"
#include "world/editor/tests/output_plant.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace tarvik::testing {
namespace {

class TopViewOnGL : public GLEngineTest, public CameraOwner {
public:
    GFXView* GetCameraView() const override { return view; }
    void RedrawNow() override {}
    EngineItem* GetCameraSelection() const override { return nullptr; }

protected:
    void SetUp() override
    {
        GLEngineTest::SetUp();
        saved = The3DViewSize;
        The3DViewSize = {Edge, Edge};
    }
    void TearDown() override
    {
        plant.reset();
        The3DViewSize = saved;
        GLEngineTest::TearDown();
        wxImage::CleanUpHandlers();
    }
    // The pixel at fractions of the window.
    Rgb AtFraction(const Vec2& f) const
    {
        const int x = std::clamp(static_cast<int>(f.x * Edge), 0, Edge - 1);
        const int y = std::clamp(static_cast<int>(f.y * Edge), 0, Edge - 1);
        return At(x, y);
    }

    View3DSize saved;
    std::unique_ptr<OutputTestPlant> plant;
};

Rgb Colour(uint32_t rgb)
{
    return {static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF), static_cast<int>(rgb & 0xFF)};
}

TEST_F(TopViewOnGL, TheGroundFillsTheCentreAndTheAreaEndsAtItsOutline)
{
    plant = std::make_unique<OutputTestPlant>();
    TopView top(this);
    top.FitToShape(plant->ground.get());
    top.Apply();
    EXPECT_NEAR(top.center.x, 0.0f, 1.0f);
    EXPECT_NEAR(top.center.z, 0.0f, 1.0f);

    view->SetRoot(TheSceneEngine.GetWorldRoot());
    view->viewMode = ViewModeScene;
    ASSERT_TRUE(view->RenderFrame(true));
    pixels = view->ReadPixels();

    {
        SCOPED_TRACE("the centre");
        ExpectNear(At(Edge / 2, Edge / 2), Colour(OutputTestPlant::GroundColour));
    }
    // Each corner of the area: a little inside it is the area, a little
    // outside (diagonally away from its centre) the ground.
    const Vec2 centre = ProjectToWindow(view->GetViewProjection(), OutputTestPlant::AreaCentre());
    for (const Vec3& corner : plant->AreaCorners()) {
        SCOPED_TRACE(::testing::Message() << "corner " << corner.x << ", " << corner.z);
        const Vec2 at = ProjectToWindow(view->GetViewProjection(), corner);
        ASSERT_GE(at.x, 0.0f);
        const float dx = at.x > centre.x ? 1.0f : -1.0f;
        const float dy = at.y > centre.y ? 1.0f : -1.0f;
        const float step = 2.5f / Edge; // two and a half pixels
        ExpectNear(AtFraction(Vec2(at.x - dx * step, at.y - dy * step)), Colour(OutputTestPlant::AreaColour), 12);
        ExpectNear(AtFraction(Vec2(at.x + dx * step, at.y + dy * step)), Colour(OutputTestPlant::GroundColour), 12);
    }
    // The top view's conversion of the pixel at the area's corner gives the
    // corner back.
    const Vec3 corner = plant->AreaCorners()[2];
    const Vec2 at = ProjectToWindow(view->GetViewProjection(), corner);
    Vec3 world;
    top.ScreenToWorldFraction(at.x, at.y, world);
    EXPECT_NEAR(world.x, corner.x, 0.5f);
    EXPECT_NEAR(world.z, corner.z, 0.5f);
}

} // namespace
} // namespace tarvik::testing
