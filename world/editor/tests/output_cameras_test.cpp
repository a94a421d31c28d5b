// The editor's two cameras over a view without a surface: the top view's
// conversions from the window to the world and back, the clip test of the
// window positions, the perspective camera's resets, zoom limits, animation
// and the view toggles.
#include "engine/render/dummy_backend.h"
#include "world/editor/editor_cameras.h"
#include "world/editor/output_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tarvik {
namespace {

// Runs the top and perspective cameras against a dummy view and reads the projection and matrices
// they leave there. A test sets the window size, lets a camera apply itself through its owner,
// then compares the view's state with values worked out separately. The owner also notes the
// perspective yaw at each redraw, which makes the steps of an animation visible. The view size and
// the freeze, keep-eye and free-camera flags are globals, so the fixture resets them around each
// test.
class FakeOwner : public CameraOwner {
public:
    // The interface hands out a writable view from a const method. Casting const away is defined
    // behaviour because the fixture's owner is not a const object.
    GFXView* GetCameraView() const override { return const_cast<GFXViewDummy*>(&view); }
    void RedrawNow() override { yaws.push_back(perspective ? perspective->yaw : 0.0f); }
    EngineItem* GetCameraSelection() const override { return nullptr; }

    GFXViewDummy view;
    // Not owned. It points to a camera local to the animation test and must return to null before
    // that camera goes out of scope.
    PerspectiveView* perspective = nullptr;
    std::vector<float> yaws;
};

class EditorCameras : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = The3DViewSize;
        CameraFrozen = false;
        ResetCameraKeepsEye = false;
        FreeCameraMode = false;
    }
    void TearDown() override
    {
        The3DViewSize = saved;
        CameraFrozen = false;
        ResetCameraKeepsEye = false;
        FreeCameraMode = false;
    }
    void Size(int width, int height)
    {
        // The size lives in two places, the global and the dummy view; setting them together keeps
        // the cameras and the view in agreement.
        The3DViewSize = {width, height};
        owner.view.width = width;
        owner.view.height = height;
    }

    View3DSize saved;
    FakeOwner owner;
};

TEST_F(EditorCameras, TopViewPixelsGoToTheGroundPlaneAndBack)
{
    struct Case {
        int width, height;
        Vec3 center;
        float distance;
    };
    const Case cases[] = {
        {200, 100, Vec3(0.0f, 0.0f, 0.0f), 100.0f},
        {640, 480, Vec3(500.0f, 20.0f, -300.0f), 250.0f},
        {300, 700, Vec3(-40.0f, 0.0f, 80.0f), 1000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " at distance " << c.distance);
        Size(c.width, c.height);
        TopView top(&owner);
        top.center = c.center;
        top.distance = c.distance;
        top.Apply();
        const ProjectionRecord& p = owner.view.Projection();
        ASSERT_TRUE(p.orthographic);
        // Half the height seen at this distance with a 45 degree field of view. At distance 100, t
        // is 41.42, so the height 82.84 is cut to 82, and a 200 x 100 window gives a width of
        // 165.68 cut to 165.
        const float t = std::tan(DegreesToRadians(22.5f)) * c.distance;
        EXPECT_EQ(p.orthoWidth, static_cast<int>(2.0f * t * c.width / c.height));
        EXPECT_EQ(p.orthoHeight, static_cast<int>(2.0f * t));

        // The centre, two opposite corners and two uneven points; the uneven ones would expose
        // swapped axes or a wrong sign that the centre hides.
        const int pixels[][2] = {{c.width / 2, c.height / 2}, {0, 0}, {c.width - 1, c.height - 1},
                                 {c.width / 4, 3 * c.height / 4}, {c.width - 3, 5}};
        for (const auto& px : pixels) {
            SCOPED_TRACE(::testing::Message() << "pixel " << px[0] << ", " << px[1]);
            Vec3 world;
            top.ScreenToWorld(px[0], px[1], world);
            // Screen right is +x, screen up is +z, whole units of the projection.
            const float fx = static_cast<float>(px[0]) / c.width;
            const float fy = static_cast<float>(px[1]) / c.height;
            // In the first case pixel (0, 0) lands at x = -0.5 * 165 = -82.5 and z = 0.5 * 82 =
            // 41. The tolerance grows with the distance, here 1 unit, because the world covered by
            // a pixel grows with it.
            EXPECT_NEAR(world.x, c.center.x + (fx - 0.5f) * p.orthoWidth, 0.01f * c.distance);
            EXPECT_NEAR(world.z, c.center.z + (0.5f - fy) * p.orthoHeight, 0.01f * c.distance);
            // The way back yields fractions of the window, not pixels, hence the comparison with
            // fx and fy.
            const Vec2 back = ProjectToWindow(owner.view.GetViewProjection(), world);
            EXPECT_NEAR(back.x, fx, 1e-4f);
            EXPECT_NEAR(back.y, fy, 1e-4f);
        }
    }
}

TEST_F(EditorCameras, TopViewZoomStopsAtTenAndAnEmptyViewportCountsAsSquare)
{
    Size(0, 0);
    TopView top(&owner);
    // With a height of 0 the aspect ratio cannot be computed, so 1 is used: both sides become 2 *
    // 41.42, cut to 82.
    top.Apply();
    EXPECT_EQ(owner.view.Projection().orthoWidth, 82);
    EXPECT_EQ(owner.view.Projection().orthoHeight, 82);
    // 100 * 0.01 would be 1 and is raised to 10. The next zoom starts from the stored 10 and gives
    // 30, so the limit applies to the distance itself, not just to what is drawn.
    top.Zoom(0.01f);
    EXPECT_FLOAT_EQ(top.distance, 10.0f);
    top.Zoom(3.0f);
    EXPECT_FLOAT_EQ(top.distance, 30.0f);
    top.Reset();
    EXPECT_EQ(top.center, Vec3(0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(top.distance, 100.0f);
    // Without an owner the conversion leaves its output alone.
    TopView alone(nullptr);
    // Sevens are a value the conversion would hardly produce, so an untouched output is
    // recognisable.
    Vec3 out(7.0f, 7.0f, 7.0f);
    alone.ScreenToWorld(3, 3, out);
    EXPECT_EQ(out, Vec3(7.0f, 7.0f, 7.0f));
}

TEST_F(EditorCameras, WindowPositionsOutsideTheClipVolumeAreMinusOne)
{
    Size(400, 300);
    PerspectiveView perspective(&owner);
    // Has to come first: it places the eye and target and fills the view matrix that the lines
    // below read.
    perspective.UpdateCamera(); // orbits (0, 100, 0) at 1000
    const Matrix4& m = owner.view.GetViewProjection();
    const Vec3 eye = perspective.eye;
    const Vec3 forward = (perspective.target - eye).Normalized();
    struct Case {
        const char* what;
        Vec3 point;
        bool inside;
    };
    // One point per way of leaving the clip volume. The point behind the eye matters because a
    // perspective divide by a negative w could otherwise put it back inside the window. The
    // sideways offset is somewhat under 5000, as the cross product is shorter than 1 when the
    // camera looks down.
    const Case cases[] = {
        {"the orbit centre", perspective.target, true},
        {"behind the eye", eye - forward * 50.0f, false},
        {"nearer than the near plane", eye + forward * 1.0f, false},
        {"beyond the far plane", eye + forward * 400000.0f, false},
        {"far off to the side", perspective.target + forward.Cross(Vec3(0.0f, 1.0f, 0.0f)) * 5000.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vec2 s = ProjectToWindow(m, c.point);
        if (c.inside) {
            EXPECT_NEAR(s.x, 0.5f, 1e-3f);
            EXPECT_NEAR(s.y, 0.5f, 1e-3f);
        } else {
            // Compared exactly: -1 is a marker for "not visible", not a computed position.
            EXPECT_EQ(s.x, -1.0f);
            EXPECT_EQ(s.y, -1.0f);
        }
    }
}

TEST_F(EditorCameras, PerspectiveResetsOrbitTheDefaultCentreAndKeepTheEye)
{
    Size(400, 300);
    PerspectiveView perspective(&owner);
    EXPECT_EQ(perspective.center, Vec3(0.0f, 100.0f, 0.0f));
    EXPECT_FLOAT_EQ(perspective.baseDistance, 1000.0f);
    perspective.UpdateCamera();
    EXPECT_NEAR((perspective.eye - perspective.center).Length(), 1000.0f, 0.05f);
    EXPECT_GT(perspective.eye.y, perspective.center.y) << "the default pitch looks down";

    // A reset that keeps the eye finds the angles and zoom that place it.
    const float angles[][3] = {{0.3f, 5.9f, 1.0f}, {2.0f, 0.4f, 2.5f}, {4.5f, 6.0f, 0.2f}, {6.1f, 1.2f, 7.0f}};
    // The angles lie in different quarters of the circle, with pitches on both sides of level (5.9
    // is about -0.38). Zooms from 0.2 to 7 put the eye 200 to 7000 units from the centre.
    for (const auto& a : angles) {
        SCOPED_TRACE(::testing::Message() << "yaw " << a[0] << " pitch " << a[1] << " zoom " << a[2]);
        perspective.yaw = a[0];
        perspective.pitch = a[1];
        perspective.zoom = a[2];
        perspective.UpdateCamera();
        // A copy, since the reset and the next update work on the camera's own eye.
        const Vec3 eye = perspective.eye;
        perspective.ResetKeepingEye();
        // The zoom is compared directly, but the angles are judged by where they put the eye,
        // because angles a full turn apart mean the same view.
        EXPECT_NEAR(perspective.zoom, a[2], 1e-3f);
        perspective.UpdateCamera();
        EXPECT_NEAR(perspective.eye.x, eye.x, 0.5f);
        EXPECT_NEAR(perspective.eye.y, eye.y, 0.5f);
        EXPECT_NEAR(perspective.eye.z, eye.z, 0.5f);
    }

    // An eye on the centre: the centre moves aside by one unit.
    perspective.eye = Vec3(0.0f, 100.0f, 0.0f);
    // With eye and centre in one place there is no direction to take angles from. Moving the
    // centre to x = 1 makes the distance 1, hence a zoom of 1 / 1000.
    perspective.ResetKeepingEye();
    EXPECT_EQ(perspective.center, Vec3(1.0f, 100.0f, 0.0f));
    EXPECT_FLOAT_EQ(perspective.zoom, 1.0f / 1000.0f);

    perspective.Reset();
    EXPECT_FLOAT_EQ(perspective.zoom, 1.0f);
    EXPECT_FLOAT_EQ(perspective.yaw, DegreesToRadians(20.0f));
    EXPECT_FLOAT_EQ(perspective.pitch, DegreesToRadians(340.0f));
}

// A reset frames the selection: the sphere round it fits the window both
// ways with room to spare, and no more than about that far off.
TEST(EditorCameraFraming, TheSelectionsSphereFitsTheViewWithAMargin)
{
    const struct {
        float radius, fov, aspect;
    } cases[] = {{100.0f, 45.0f, 1.0f}, {100.0f, 45.0f, 1.6f}, {250.0f, 60.0f, 0.5f}, {1.0f, 30.0f, 2.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.radius << " at " << c.fov << " degrees, aspect " << c.aspect);
        const float d = FramingDistance(c.radius, c.fov, c.aspect);
        // For radius 100, 45 degrees and aspect 1 the half angle is 0.393 rad, so the sphere must
        // take up between 0.275 and 0.361 rad. That allows distances from about 283 to 368.
        const float seen = std::asin(c.radius / d); // the sphere's half angle from the eye
        const float halfHeight = DegreesToRadians(c.fov) / 2.0f;
        const float halfWidth = std::atan(std::tan(halfHeight) * c.aspect);
        // The tighter direction decides. At 60 degrees and aspect 0.5 the half height is 30
        // degrees but the half width only about 16, so a tall window is framed by its width.
        const float half = std::min(halfHeight, halfWidth);
        EXPECT_LT(seen, half * 0.92f) << "a margin round the sphere";
        EXPECT_GT(seen, half * 0.7f) << "not lost in the distance";
    }
    EXPECT_FLOAT_EQ(FramingDistance(0.0f, 45.0f, 1.0f), 0.0f);
}

TEST_F(EditorCameras, PerspectiveZoomStaysWithinItsLimits)
{
    PerspectiveView perspective(&owner);
    // Each row is start zoom, factor, expected zoom. 0.002 * 0.1 is raised to 0.001 and 1e9 is cut
    // to 10000. The NaN row matters because comparisons with NaN are false, so a plain clamp would
    // let it through and keep it in the zoom.
    const float cases[][3] = {{1.0f, 0.0f, 0.001f}, {1.0f, 1e9f, 10000.0f}, {2.0f, 0.5f, 1.0f},
                              {0.002f, 0.1f, 0.001f}, {1.0f, std::nanf(""), 0.001f}};
    for (const auto& c : cases) {
        perspective.zoom = c[0];
        perspective.Zoom(c[1]);
        EXPECT_FLOAT_EQ(perspective.zoom, c[2]) << c[0] << " times " << c[1];
    }
}

TEST_F(EditorCameras, AnimateToEndsOnItsTargetTheShortWayRound)
{
    Size(400, 300);
    struct Case {
        float yaw0, pitch0, yaw1, pitch1;
    };
    // The last two rows cross zero: 6.0 to 0.2 should go forward by about 0.48 and 0.1 to 5.9 back
    // by about 0.48, not 5.8 the other way.
    const Case cases[] = {{0.5f, 5.9f, 2.0f, 0.3f}, {6.0f, 0.2f, 0.2f, 6.1f}, {0.1f, 3.0f, 5.9f, 3.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.yaw0 << " -> " << c.yaw1);
        PerspectiveView perspective(&owner);
        // Set before the animation starts, because RedrawNow reads the yaw through this pointer
        // and would log 0 without it.
        owner.perspective = &perspective;
        owner.yaws.clear();
        perspective.yaw = c.yaw0;
        perspective.pitch = c.pitch0;
        perspective.AnimateTo(c.yaw1, c.pitch1);
        // Exact equality: the camera must end on the given angles themselves, not on an
        // interpolated or wrapped value close to them.
        EXPECT_EQ(perspective.yaw, c.yaw1);
        EXPECT_EQ(perspective.pitch, c.pitch1);
        ASSERT_EQ(owner.yaws.size(), 21u) << "a frame for each of the 21 steps";
        // No step turns the long way: neighbours lie close on the circle.
        for (size_t i = 1; i < owner.yaws.size(); ++i) {
            // Three turns are added so fmod gets a positive number; the next line then folds the
            // result to the shorter arc. A jump from 6.28 to 0.02 gives 12.589, then 0.023.
            float step = std::fabs(std::fmod(owner.yaws[i] - owner.yaws[i - 1] + 3.0f * 6.283f, 6.283f));
            step = std::min(step, 6.283f - step);
            EXPECT_LT(step, 0.2f) << "step " << i;
        }
        const Vec3 eye = perspective.eye;
        perspective.UpdateCamera();
        EXPECT_EQ(perspective.eye, eye) << "the last frame shows the target angles";
        owner.perspective = nullptr;
    }
}

TEST_F(EditorCameras, ViewTogglesSetTheModeAndFreezeFlags)
{
    Size(400, 300);
    PerspectiveView perspective(&owner);
    struct Case {
        int mode, freeze;
        bool modeAfter, freezeAfter, anglesZeroed;
    };
    // Each row starts from both flags clear and angles of 1.
    const Case cases[] = {{2, -1, true, false, true},  {-1, 2, false, true, false}, {1, 1, true, true, true},
                          {0, 0, false, false, true},  {-1, -1, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mode << ", " << c.freeze);
        // Cleared for each row, or a flag set by the row before would pass for this row's result.
        FreeCameraMode = CameraFrozen = false;
        perspective.yaw = perspective.pitch = 1.0f;
        // 1 and 2 both switch a flag on, while 0 and -1 leave it clear here. The angles go to zero
        // in the rows with a mode other than -1; a freeze value alone does not touch them.
        ApplyEditorViewToggles(&perspective, c.mode, c.freeze);
        EXPECT_EQ(FreeCameraMode, c.modeAfter);
        EXPECT_EQ(CameraFrozen, c.freezeAfter);
        EXPECT_EQ(perspective.yaw == 0.0f && perspective.pitch == 0.0f, c.anglesZeroed);
    }
    // A frozen camera stays where it was.
    CameraFrozen = false;
    perspective.UpdateCamera();
    // Held by value, so a later update of the view cannot change it. The last row left yaw at 1,
    // so turning to 2 would give another matrix if the freeze did not hold.
    const Matrix4 before = owner.view.GetViewMatrix();
    CameraFrozen = true;
    perspective.yaw = 2.0f;
    perspective.UpdateCamera();
    EXPECT_TRUE(owner.view.GetViewMatrix().Equals(before));
}

} // namespace
} // namespace tarvik
