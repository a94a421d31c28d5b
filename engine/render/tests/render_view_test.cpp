// A view's frame through a recording view and back end: the order of its
// calls with lights, a mirror, the render buckets and the overlay; the camera,
// the projection and the frustum worked out by hand.
#include "engine/gfx/node_modifier.h"
#include "engine/gfx/testing/recording_backend.h"
#include "engine/render/gfx_view.h"
#include "engine/render/testing/render_fakes.h"
#include "engine/scene/engine_item.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/item_kinds.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_nodes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarvik {
namespace {

using testing::RecordingView;

// Writes every state change of the back end into the view's call list.
class RecordingGFX : public testing::FakeGFX {
public:
    // Only the switch and the comparison function reach the log; the other arguments are dropped.
    // The expected list therefore tells the stencil steps apart by function number alone, 8 and
    // then 3.
    void SetStencil(bool enable, int function, int, int, int, int, unsigned, unsigned) override
    {
        Log(enable ? "Stencil " + std::to_string(function) : std::string("Stencil off"));
    }
    void SetDepthWrite(bool enable) override { Log(enable ? "DepthWrite on" : "DepthWrite off"); }
    // Drops the line while no list is attached, so the back end can be used before the view
    // exists.
    void Log(const std::string& line)
    {
        if (log)
            log->push_back(line);
    }
    // Borrowed from the view, not owned. Because both write to one list, the back end's state
    // changes and the view's own calls are compared in a single order.
    std::vector<std::string>* log = nullptr;
};

// Draws a node by naming its item in the view's call list.
class NamingRenderer : public NodeRenderer {
public:
    // The flags are read from the back end at the moment of drawing, so a line shows the state in
    // force when its node was drawn. The cast holds only for a RecordingView, so this renderer
    // must not be used with another kind of view.
    bool Render(SceneNode* node, ViewSurface* view) override
    {
        auto* recording = static_cast<RecordingView*>(view);
        // A node without an owner is logged as "overlay", since there is no item whose name could
        // be taken.
        std::string line = "Draw " + (node->GetOwner() ? node->GetOwner()->GetName() : std::string("overlay"));
        if (TheObjectFactory->GetOwner()->cullFlip)
            line += " mirrored";
        // to_string writes six decimals and substr keeps three characters, so 0.75 becomes
        // "0.750000" and then "0.7": the factor is cut, not rounded.
        if (TheObjectFactory->GetOwner()->surfaceBlend)
            line += " blended " + std::to_string(TheObjectFactory->GetOwner()->surfaceBlendFactor).substr(0, 3);
        recording->calls.push_back(line);
        return true;
    }
};

// Tri-mesh and polygon nodes get the same naming renderer. The inherited constructor passes on the
// back end, which the renderer later finds again through GetOwner().
class NamingFactory : public testing::FakeObjectFactory {
public:
    using FakeObjectFactory::FakeObjectFactory;
    std::unique_ptr<NodeRenderer> CreateTriMeshRenderer() override { return std::make_unique<NamingRenderer>(); }
    std::unique_ptr<NodeRenderer> CreatePolygonRenderer() override { return std::make_unique<NamingRenderer>(); }
};

class ViewFrame : public ::testing::Test {
protected:
    // The members are built before this body runs, so the factory is already installed when the
    // scene graph and the view are created.
    ViewFrame()
    {
        TheSceneEngine.CreateSceneGraph();
        TheSceneEngine.ClearScene(); // one empty list of mirrors
        view = std::make_unique<RecordingView>();
        // This must follow the creation of the view, whose list it points to.
        gfx.log = &view->calls;
        view->Projection().SetViewportSize(100, 100);
        view->UpdateCameraMatrix(); // at the origin, looking along +z
        SetFrameTime(0);
    }
    // The view goes before the graph it draws. The factory and the back end are members and are
    // destroyed after this body, so both are still there during the teardown.
    ~ViewFrame() override
    {
        view.reset();
        TheSceneEngine.DeleteSceneGraph();
    }

    // A tri-mesh item of a render level in its own slot, its box around z.
    TriMeshItem* Mesh(const std::string& name, int level, bool transparent, float z, EngineSlot* parent = nullptr)
    {
        // Without a parent the item goes under the geometry root, the slot the camera is attached
        // to in the walk frame test.
        auto* item = new TriMeshItem(parent ? parent : TheSceneEngine.GetGeometryRoot(), nullptr, true);
        item->SetName(name);
        // Level 0 is drawn as soon as the walk meets the item; the higher levels wait in buckets
        // until the walk is done.
        item->mesh.renderBatch = level;
        // Items with this flag come after all the unflagged ones and are ordered by level, then
        // from near to far.
        item->mesh.batchUsesBox = transparent;
        OrientedBox box;
        // The fourth row of the matrix holds the translation. With a half size of 1, an item at z
        // = 20 covers 19 to 21.
        box.transform.m[3][2] = z;
        box.halfSize = {1, 1, 1};
        // An unset box is never culled, so without this the item behind the camera would be drawn
        // as well.
        box.valid = true;
        item->SetBox(box);
        return item;
    }

    // The order of these members matters: the factory keeps a pointer to the back end and the
    // scope one to the factory, so each must be built after, and destroyed before, the one it
    // points to.
    RecordingGFX gfx;
    NamingFactory factory{&gfx};
    testing::ScopedObjectFactory scoped{&factory};
    std::unique_ptr<RecordingView> view;
};

// The light calls expected of a frame without lights of its own. All eight slots are touched: 0 to
// 3 are set and switched on, 4 to 7 are switched off so that nothing from an earlier frame stays
// lit.
std::vector<std::string> DefaultLightCalls()
{
    std::vector<std::string> calls;
    for (int i = 0; i < 4; ++i) {
        calls.push_back("SetLight " + std::to_string(i));
        calls.push_back("LightEnable " + std::to_string(i) + " on");
    }
    for (int i = 4; i < 8; ++i)
        calls.push_back("LightEnable " + std::to_string(i) + " off");
    return calls;
}

TEST_F(ViewFrame, AWalkFrameDrawsMirrorsThenTheBucketsInOrderThenTheOverlay)
{
    view->viewMode = ViewModeWalk;
    // The scene walk starts from this slot, which keeps the mirror and the item it shows, both
    // under the world root, out of the ordinary draws.
    view->Camera().itemLink.Attach(TheSceneEngine.GetGeometryRoot()->GetItem());
    // The items are created in an order that differs from the expected draw order, so tree order
    // alone cannot produce the right list.
    Mesh("opaque 2", 2, false, 20);
    Mesh("far glass", 1, true, 50);
    Mesh("opaque 1", 1, false, 30);
    Mesh("near glass", 1, true, 10);
    Mesh("middle glass", 1, true, 30);
    Mesh("glass 3", 3, true, 40);
    Mesh("at once", 0, false, 60);
    // Its box covers z from -51 to -49, wholly behind the near plane, so its name must not turn up
    // in the expected list.
    Mesh("behind", 1, false, -50); // culled
    // The mirror and what it shows live outside the walked slot.
    TriMeshItem* mirror = Mesh("mirror", 1, false, 90, TheSceneEngine.GetWorldRoot());
    TriMeshItem* shown = Mesh("shown", 1, false, 80, TheSceneEngine.GetWorldRoot());
    // front() needs the one empty list that ClearScene left in the fixture's constructor.
    SceneGroup& surface = TheSceneEngine.GetSceneGroups().front().groups.emplace_back("pool");
    // The link names the reflecting surface, while the members are the items drawn mirrored in it.
    surface.link.Attach(mirror);
    surface.members.emplace_back(shown);
    // The surface is blended with what is left of 1: 1 - 0.25 = 0.75, which the log shows as 0.7.
    surface.value = 0.25f;
    TheSceneEngine.GetGeometryRoot()->UpdateBoundsRecursive();
    view->BuildCrosshair();

    // The first frame draws the whole graph at once, in tree order.
    ASSERT_TRUE(view->RenderFrame(true));
    // The default states are set in the first frame and are absent from the second frame's list
    // below. Clearing the calls afterwards leaves that second frame alone to be compared.
    EXPECT_NE(std::find(view->calls.begin(), view->calls.end(), "SetDefaultStates"), view->calls.end());
    view->calls.clear();

    ASSERT_TRUE(view->RenderFrame(true));
    std::vector<std::string> expected = {"Clear"};
    for (const std::string& line : DefaultLightCalls())
        expected.push_back(line);
    // The bucket order can be followed from the items above: opaque level 1 comes before opaque
    // level 2 although it was created later, then the level 1 glass at 10, 30 and 50, and last the
    // level 3 glass, although at 40 it is nearer than the one at 50.
    for (const char* line : {
             "BeginScene", "ApplyProjectionTransform",
             // the mirror: stencil marked where it lies, its reflection drawn
             // mirrored inside, the surface blended over it
             "ApplyViewTransform", "Stencil 8", "DepthWrite off", "Draw mirror", "DepthWrite on", "Stencil 3",
             "ApplyViewTransform", "Draw shown mirrored", "ApplyViewTransform", "Stencil off",
             "Draw mirror blended 0.7", "Stencil off",
             // the scene: the level-0 item while collecting, then the buckets
             "ApplyViewTransform", "Draw at once", "Draw opaque 1", "Draw opaque 2", "Draw near glass",
             "Draw middle glass", "Draw far glass", "Draw glass 3", "Draw overlay", "EndScene", "Present"})
        expected.push_back(line);
    // Comparing the whole list checks absence as well as order: a culled item that is drawn, or a
    // state change too many, fails here.
    EXPECT_EQ(view->calls, expected);
    // Both flags must be back to false after the mirror pass, or the scene's own draws would be
    // made mirrored or blended.
    EXPECT_FALSE(gfx.cullFlip);
    EXPECT_FALSE(gfx.surfaceBlend);
}

TEST_F(ViewFrame, TheFirstFrameDrawsEverythingAtOnceAndSkipSceneDrawsOnlyMirrors)
{
    // A level 2 item would normally wait in a bucket; the first frame draws it nonetheless.
    Mesh("queued", 2, false, 20);
    ASSERT_TRUE(view->RenderFrame(false));
    EXPECT_NE(std::find(view->calls.begin(), view->calls.end(), "Draw queued"), view->calls.end());
    // The frame clears the flag itself, so drawing everything at once happens a single time.
    EXPECT_FALSE(view->drawAll);

    view->calls.clear();
    view->skipScene = true;
    ASSERT_TRUE(view->RenderFrame(false));
    EXPECT_EQ(std::find(view->calls.begin(), view->calls.end(), "Draw queued"), view->calls.end());
    // The graph has no mirrors here, so with the scene skipped nothing is left that needs a view
    // transform.
    EXPECT_EQ(std::find(view->calls.begin(), view->calls.end(), "ApplyViewTransform"), view->calls.end());
}

TEST_F(ViewFrame, DefaultLightsAreTheFourPointLights)
{
    view->ApplyDefaultLights();
    EXPECT_EQ(view->calls, DefaultLightCalls());
    // The view keeps just the four lights it set, although the calls above touch eight slots.
    ASSERT_EQ(view->lights.size(), 4u);
    EXPECT_EQ(view->lights[0].position, (Vec3{2315.0f, -4964.0f, 11747.0f}));
    EXPECT_EQ(view->lights[3].position, (Vec3{11746.0f, 5478.0f, -2.1708901f}));
    EXPECT_FLOAT_EQ(view->lights[1].attenuation1, 5.01494e-05f);
}

// The tolerance of 0.0001 is absolute and applies to each component; the text names the vector
// that failed.
void ExpectVec(const Vec3& v, const Vec3& e, const char* what)
{
    EXPECT_NEAR(v.x, e.x, 1e-4f) << what;
    EXPECT_NEAR(v.y, e.y, 1e-4f) << what;
    EXPECT_NEAR(v.z, e.z, 1e-4f) << what;
}

TEST(ViewCameraTurns, OrientationsFollowPitchThenYaw)
{
    // forward = (cos p sin y, -sin p, cos p cos y); up = (sin p sin y, cos p, sin p cos y)
    const float half = EnginePi / 2.0f;
    // Angles are in radians. A yaw of a quarter turn looks along +x, and a positive pitch looks
    // down: yaw 0 with pitch 0.5 gives forward (0, -0.479, 0.878) and up (0, 0.878, 0.479).
    struct Case {
        float yaw, pitch;
        Vec3 forward, up;
    } cases[] = {
        {0, 0, {0, 0, 1}, {0, 1, 0}},
        {half, 0, {std::sin(half), 0, std::cos(half)}, {0, 1, 0}},
        {0, 0.5f, {0, -std::sin(0.5f), std::cos(0.5f)}, {0, std::cos(0.5f), std::sin(0.5f)}},
        {1.0f, -0.3f,
         {std::cos(-0.3f) * std::sin(1.0f), -std::sin(-0.3f), std::cos(-0.3f) * std::cos(1.0f)},
         {std::sin(-0.3f) * std::sin(1.0f), std::cos(-0.3f), std::sin(-0.3f) * std::cos(1.0f)}},
    };
    for (const Case& c : cases) {
        ViewCamera camera;
        camera.SetYaw(c.yaw);
        camera.SetPitch(c.pitch);
        Vec3 forward, up;
        camera.GetOrientation(&forward, &up);
        ExpectVec(forward, c.forward, "forward");
        ExpectVec(up, c.up, "up");
    }
}

TEST(ViewCameraTurns, PitchLimitsAndYawLock)
{
    // The two limits may come in either order: 0.2 and -0.2 still mean a range from -0.2 to 0.2. A
    // step from inside stops at the edge, so 0.1 + 0.3 gives 0.2, while a pitch already outside is
    // left where it is.
    struct Case {
        float limitA, limitB, start, delta, result;
    } cases[] = {
        {-PitchLimit, PitchLimit, 0.0f, 2.0f, 1.4834862f},
        {-PitchLimit, PitchLimit, 0.0f, -2.0f, -1.4834862f},
        {-PitchLimit, PitchLimit, 0.2f, 5e-9f, 0.2f},
        {0.2f, -0.2f, 1.0f, 0.1f, 1.0f},  // above the maximum already: stays
        {0.2f, -0.2f, 1.0f, -0.1f, 1.0f}, // still above: stays
        {0.2f, -0.2f, 0.1f, 0.3f, 0.2f},
        {0.2f, -0.2f, -1.0f, -0.1f, -1.0f},
    };
    for (const Case& c : cases) {
        ViewCamera camera;
        camera.SetPitchLimits(c.limitA, c.limitB);
        // SetPitch does not clamp: a start of 1.0 over a maximum of 0.2 survives it. That is how
        // the cases outside the range can be set up at all.
        camera.SetPitch(c.start);
        camera.AddPitch(c.delta);
        EXPECT_FLOAT_EQ(camera.GetPitch(), c.result) << c.start << " + " << c.delta;
    }
    EXPECT_FLOAT_EQ(PitchLimit, 1.4834862f);

    ViewCamera camera;
    // Starting from 0 a float could hold 5e-9, so the exact comparison shows that so small a turn
    // is dropped, not lost in rounding.
    camera.AddYaw(5e-9f);
    EXPECT_EQ(camera.GetYaw(), 0.0f);
    camera.AddYaw(7.0f);
    EXPECT_FLOAT_EQ(camera.GetYaw(), 7.0f) << "never wrapped";
    // The lock has to stop both calls: the yaw would otherwise end at 1 or 2, or at 8 if only
    // AddYaw got through.
    camera.yawLocked = true;
    camera.SetYaw(1.0f);
    camera.AddYaw(1.0f);
    EXPECT_FLOAT_EQ(camera.GetYaw(), 7.0f);
}

TEST_F(ViewFrame, ProjectionsFollowTheirFormulas)
{
    ProjectionRecord& p = view->Projection();
    // A height of 1 yields the fixed aspect 1.33 and not 800; a height of 600 yields the true
    // ratio.
    p.SetViewportSize(800, 1);
    EXPECT_FLOAT_EQ(p.aspect, 1.33f);
    p.SetViewportSize(800, 600);
    EXPECT_FLOAT_EQ(p.aspect, 1.3333334f);
    // fov 0.785375: tan(0.3926875) = 0.4142028; far / (far - near); near far / (near - far)
    const float t = std::tan(0.785375f / 2.0f);
    EXPECT_FLOAT_EQ(p.matrix.m[1][1], 1.0f / t);
    EXPECT_FLOAT_EQ(p.matrix.m[0][0], 1.0f / (t * 1.3333334f));
    // With near 5 and far 350000 these two entries map depth to 0..1: at z = 5 the sum is 0, and
    // at z = 350000 it is 350000, which the division by w turns into 1.
    EXPECT_FLOAT_EQ(p.matrix.m[2][2], 350000.0f / 349995.0f);
    EXPECT_FLOAT_EQ(p.matrix.m[3][2], -1750000.0f / 349995.0f);
    // The 1 here and the 0 below copy the view depth into w, which is what makes distant things
    // smaller.
    EXPECT_EQ(p.matrix.m[2][3], 1.0f);
    EXPECT_EQ(p.matrix.m[3][3], 0.0f);
    EXPECT_EQ(view->depthModes.back(), 2);

    // Half the width, 200, maps to 1. Depth is simply z / 350000, so the near distance plays no
    // part in this matrix.
    p.SetOrthographic(400, 200);
    EXPECT_FLOAT_EQ(p.matrix.m[0][0], 2.0f / 400.0f);
    EXPECT_FLOAT_EQ(p.matrix.m[1][1], 2.0f / 200.0f);
    EXPECT_FLOAT_EQ(p.matrix.m[2][2], 1.0f / 350000.0f);
    EXPECT_EQ(p.matrix.m[3][2], 0.0f);
    EXPECT_EQ(p.matrix.m[3][3], 1.0f);
    EXPECT_EQ(view->depthModes.back(), 0);
    p.SetOrthographic(-1, 300); // both must be given to change them
    EXPECT_EQ(p.orthoWidth, 400);
    EXPECT_EQ(p.orthoHeight, 200);
    p.SetViewportSize(10, 10);
    EXPECT_FLOAT_EQ(p.matrix.m[0][0], 2.0f / 400.0f) << "an orthographic projection keeps its matrix";
}

TEST_F(ViewFrame, PointsAndBoxesAgainstTheFrustum)
{
    // Camera at the origin looking along +z, aspect 1, fov 45: the side
    // planes leave the axis at 0.4142 z, near at 5, far at 350000.
    view->Projection().SetViewportSize(100, 100);
    view->UpdateCameraMatrix();
    // ComputeFrustumPlanes works from the product the frame left behind, so the order of these two
    // calls matters.
    view->RenderFrame(false); // the frame computes view x projection
    view->ComputeFrustumPlanes();
    // The mask has a bit for every plane the point lies outside. At z = 100 the side planes are
    // 41.42 from the axis, so 60 is out and 30 is in. Behind the camera, at z = -10, the side
    // limit is negative, so even a point on the axis is outside all four side planes.
    const struct {
        Vec3 p;
        uint32_t mask;
    } points[] = {
        {{0, 0, 100}, 0},
        {{0, 0, 1}, FrustumNear},
        {{0, 0, 400000}, FrustumFar},
        {{-60, 0, 100}, FrustumLeft},
        {{60, 0, 100}, FrustumRight},
        {{0, 60, 100}, FrustumTop},
        {{0, -60, 100}, FrustumBottom},
        {{60, 60, 100}, FrustumRight | FrustumTop},
        {{-30, 30, 100}, 0},
        {{0, 0, -10}, FrustumNear | FrustumLeft | FrustumRight | FrustumTop | FrustumBottom},
    };
    for (const auto& c : points)
        EXPECT_EQ(view->ClassifyPoint(c.p), c.mask) << c.p.x << "," << c.p.y << "," << c.p.z;

    const auto box = [](Vec3 centre, float half, bool valid = true) {
        OrientedBox b;
        b.transform.m[3][0] = centre.x;
        b.transform.m[3][1] = centre.y;
        b.transform.m[3][2] = centre.z;
        b.halfSize = {half, half, half};
        b.valid = valid;
        return b;
    };
    // A bit is set only if the whole box is outside that plane. Around x = -80 with half size 10
    // the nearest corner is at -70, well past the limit of about 45.6 at z = 110; around -41.42
    // some corners are inside, which gives 0.
    const struct {
        OrientedBox b;
        uint32_t mask;
    } boxes[] = {
        {box({0, 0, 100}, 5), 0},
        {box({-41.42f, 0, 100}, 10), 0}, // straddles the left plane: drawn
        {box({-80, 0, 100}, 10), FrustumLeft},
        {box({0, 0, 500000}, 100), FrustumFar},
        {box({500, 0, 100}, 10, false), 0}, // an unset box is always drawn
    };
    for (const auto& c : boxes)
        EXPECT_EQ(view->CullBox(c.b), c.mask);
    // Addresses are compared, so an index past the end must return the last plane itself and not
    // an equal copy.
    EXPECT_EQ(&view->GetFrustumPlane(7), &view->GetFrustumPlane(5)) << "past the six: the far plane";
}

TEST_F(ViewFrame, TheCrosshairAndTheScreenPlane)
{
    view->width = 32;
    view->height = 20;
    view->BuildCrosshair();
    ASSERT_NE(view->GetOverlay(), nullptr);
    const auto& points = view->GetOverlay()->lines;
    ASSERT_EQ(points.size(), 16u);
    // The starting values lie beyond any vertex, so the first one replaces both.
    float minX = 1e9f, maxX = -1e9f;
    for (const ColouredVertex& v : points) {
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
    }
    // The cross is not symmetric about the centre column 16: it runs from 7 to 27.
    EXPECT_EQ(minX, 16 - 9.0f);
    EXPECT_EQ(maxX, 16 + 11.0f);

    // The viewport has to match the view's width and height, or pixel (16, 10) would not be the
    // centre. The frame that follows renews the matrices used to cast the ray.
    view->Projection().SetViewportSize(32, 20);
    view->UpdateCameraMatrix();
    view->RenderFrame(false);
    // The centre pixel's ray meets the plane z = 100 on the axis.
    Triangle plane{{0, 0, 100}, {1, 0, 0}, {0, 1, 0}};
    Vec3 hit;
    ASSERT_TRUE(view->ScreenPointOnPlane(plane, {16, 10}, &hit));
    ExpectVec(hit, {0, 0, 100}, "centre");
    Triangle screen;
    // The camera is not turned, so the screen's axes are the world's x and y, while the corner is
    // just the point passed in.
    view->GetScreenPlane({1, 2, 3}, &screen, false);
    ExpectVec(screen.corner, {1, 2, 3}, "origin");
    ExpectVec(screen.edge1, {1, 0, 0}, "screen x");
    ExpectVec(screen.edge2, {0, 1, 0}, "screen y");
}

} // namespace
} // namespace tarvik
