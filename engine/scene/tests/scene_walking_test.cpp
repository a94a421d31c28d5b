// Walking over a plant built in code: a hall with a wall, a hole and a named
// control room, a ramp up to a platform, and a yard joined across its west
// side; scripted moves through the walk graph as the walk view makes them.
#include "engine/scene/tests/scene_fixture.h"
#include "engine/scene/walk_data.h"
#include "engine/scene/walking_area.h"

#include <cmath>
#include <limits>

namespace tarvik::testing {
namespace {

ExclusionZone Rectangle(float x0, float y0, float x1, float y1, const std::string& name = {})
{
    ExclusionZone zone;
    zone.points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    zone.name = name;
    return zone;
}

class RecordingCaller : public ProcedureCaller {
public:
    int32_t Run(const ProcedureHook& hook) override
    {
        runs.push_back(hook.objectId * 10 + hook.procedureId);
        return 1;
    }
    bool Check(const ProcedureHook&) override { return true; }
    std::vector<int32_t> runs;
};

void SetHooks(WalkingArea& area, int32_t object)
{
    area.onEnter.objectId = area.onLeave.objectId = area.onRegionChange.objectId = object;
    area.onWalkViewStart.objectId = object;
    area.onEnter.procedureId = 1;
    area.onLeave.procedureId = 2;
    area.onRegionChange.procedureId = 3;
    area.onWalkViewStart.procedureId = 4;
}

// Hall: layer 0 the floor (0..200 x 0..100) with a wall, a hole and the
// control room; layer 1 a platform 300 up (260..360); a ramp between them
// (200..260, 40..60); a crossing into the yard at the west side.
// Yard: its floor west of the hall, an empty layer, a roof 500 up with a
// crossing of its own.
class WalkingTest : public SceneTest {
protected:
    WalkingTest()
    {
        previousCaller = SetProcedureCaller(&caller);
        hall = AddArea("Hall", 1);
        ExclusionZones& zones = hall->GetWalkData()->GetZones();
        zones.layers.resize(4);
        zones.layers[0].zones = {Rectangle(0, 0, 200, 100, "Floor"), Rectangle(100, 0, 110, 60, "Wall"),
                                 Rectangle(30, 70, 50, 90, "Hole"), Rectangle(150, 10, 190, 35, "Control room")};
        zones.layers[0].zones[3].affectsWalking = false;
        zones.layers[1].height = 300.0f;
        zones.layers[1].zones = {Rectangle(260, 0, 360, 100, "Platform")};
        ExclusionZone ramp;
        ramp.points = {{200, 40}, {200, 60}, {260, 60}, {260, 40}};
        ramp.fromLayer = 0;
        ramp.toLayer = 1;
        zones.layers[2].zones = {ramp};
        ExclusionZone across = Rectangle(-10, 20, 10, 80);
        across.fromLayer = 0;
        across.toLayer = 0;
        across.toKind = ZoneTargetWalkingArea;
        across.targetPath = "Yard";
        zones.layers[3].zones = {across};

        yard = AddArea("Yard", 2);
        ExclusionZones& yardZones = yard->GetWalkData()->GetZones();
        yardZones.layers.resize(5);
        yardZones.layers[0].zones = {Rectangle(-200, 0, 0, 100)};
        yardZones.layers[2].height = 500.0f;
        yardZones.layers[2].zones = {Rectangle(-200, 200, 0, 300)};
        ExclusionZone down = Rectangle(-50, 250, -30, 270);
        down.fromLayer = 2;
        down.toLayer = 0;
        yardZones.layers[4].zones = {down};

        BuildWalkGraphs(TheSceneEngine.GetWalkingAreas());
    }
    ~WalkingTest() override
    {
        SetProcedureCaller(previousCaller);
        TheSceneEngine.GetWalkSettings() = WalkSettings();
    }

    WalkingArea* AddArea(const std::string& name, int32_t hooks)
    {
        auto* area = new WalkingArea();
        area->SetName(name);
        SetHooks(*area, hooks);
        TheSceneEngine.GetWalkingAreas().emplace_back(area);
        return area;
    }

    // The walk view's part of a frame: one move, then the switch into the
    // position handed back, the area's hooks and the region report.
    struct Walker {
        WalkingArea* area = nullptr;
        Vec2 at;
        float yaw = 0.0f;
        bool yawSet = false;
        bool regionChanged = false;
        float height = 0.0f;
        std::vector<std::string> regions;

        Vec3 Step(const Vec2& to)
        {
            EngineWalkData* graph = area->GetWalkGraph();
            WalkPosition position;
            const Vec3 p = graph->Move(at, to, position, yawSet, yaw, regionChanged);
            if (WalkingArea* next = position.GetWalkingArea()) {
                EngineWalkData* entered = next->GetWalkGraph();
                entered->ResetReported();
                entered->EnterAt(position.area, position.region);
                if (next != area) {
                    area->onLeave.Run();
                    next->onEnter.Run();
                    area = next;
                }
            }
            if (regionChanged) {
                regions.push_back(graph->GetReportedRegionName());
                area->onRegionChange.Run();
            }
            at = p.ToVec2XZ();
            height = p.y;
            return p;
        }
        int32_t Layer() const { return area->GetWalkGraph()->currentArea; }
    };
    Walker WalkerAt(WalkingArea* area, const Vec2& at, int32_t layer = 0)
    {
        area->GetWalkGraph()->EnterAt(layer, 0);
        area->GetWalkGraph()->ResetReported();
        Walker walker;
        walker.area = area;
        walker.at = at;
        return walker;
    }

    RecordingCaller caller;
    ProcedureCaller* previousCaller = nullptr;
    WalkingArea* hall = nullptr;
    WalkingArea* yard = nullptr;
};

void ExpectNear(const Vec3& p, float x, float y, float z)
{
    EXPECT_NEAR(p.x, x, 1e-3f);
    EXPECT_NEAR(p.y, y, 1e-3f);
    EXPECT_NEAR(p.z, z, 1e-3f);
}

TEST_F(WalkingTest, TheGraphHasAnAreaPerLayerAndPerTransition)
{
    const EngineWalkData& graph = *hall->GetWalkGraph();
    ASSERT_EQ(graph.areas.size(), 3u); // floor, platform, ramp
    EXPECT_EQ(graph.areas[0].regions.size(), 4u);
    EXPECT_EQ(graph.areas[0].transitions.size(), 2u); // the ramp's foot and the crossing
    EXPECT_EQ(graph.areas[1].transitions.size(), 1u);
    EXPECT_EQ(graph.areas[2].transitions.size(), 2u);
    EXPECT_FLOAT_EQ(graph.GridAt(graph.transitionGrids[0]).Height({230, 50}), 180.0f + 150.0f);
    EXPECT_FLOAT_EQ(graph.GridAt(graph.LayerGrid(1)).Height({300, 50}), 180.0f + 300.0f);

    int32_t transition = 0, region = 0, named = 0;
    float speed = 0.0f;
    EXPECT_FALSE(graph.Locate({40, 80}, 0, transition, region, speed, named)); // in the hole
    EXPECT_FALSE(graph.Locate({105, 30}, 0, transition, region, speed, named)); // in the wall
    EXPECT_FALSE(graph.Locate({250, 50}, 0, transition, region, speed, named)); // off the floor
    EXPECT_FALSE(graph.Locate({50, 50}, 7, transition, region, speed, named));
    ASSERT_TRUE(graph.Locate({170, 20}, 0, transition, region, speed, named));
    EXPECT_EQ(named, 3);
    EXPECT_EQ(transition, -1);
    ASSERT_TRUE(graph.Locate({195, 50}, 0, transition, region, speed, named));
    EXPECT_EQ(transition, 0);
}

TEST_F(WalkingTest, ATransitionOfThreePointsJoinsNothing)
{
    ExclusionZone triangle;
    triangle.points = {{200, 70}, {200, 90}, {260, 80}};
    triangle.fromLayer = 0;
    triangle.toLayer = 1;
    hall->GetWalkData()->GetZones().layers[2].zones.push_back(triangle);
    hall->BuildWalkGraph();
    const EngineWalkData& graph = *hall->GetWalkGraph();
    ASSERT_EQ(graph.areas.size(), 4u); // still an area of its own
    EXPECT_EQ(graph.areas[3].transitions.size(), 0u);
    EXPECT_EQ(graph.areas[0].transitions.size(), 1u); // the ramp's foot; the crossing comes with the other areas
    EXPECT_EQ(graph.areas[1].transitions.size(), 1u);
    EXPECT_FLOAT_EQ(graph.GridAt(graph.transitionGrids[1]).Height({230, 80}), 180.0f); // flat
}

TEST_F(WalkingTest, MovesStepSlideAndStop)
{
    const struct {
        Vec2 from, to;
        Vec2 end;
    } cases[] = {
        {{21, 20}, {33, 20}, {33, 20}},                             // 5, 10, then 12: all open floor
        {{21, 80}, {33, 80}, {26, 87}},                             // 10 is in the hole: slides up from 5
    };
    for (const auto& c : cases) {
        Walker walker = WalkerAt(hall, c.from);
        const Vec3 p = walker.Step(c.to);
        EXPECT_NEAR(p.x, c.end.x, 1e-3f) << c.from.x << "," << c.from.y;
        EXPECT_NEAR(p.z, c.end.y, 1e-3f) << c.from.x << "," << c.from.y;
        EXPECT_FLOAT_EQ(p.y, 180.0f);
    }

    // Slanted into the wall: stopped at the last open step, then along the
    // wall for the rest of the length.
    Walker walker = WalkerAt(hall, {81, 30});
    const Vec2 d = Vec2{50, 10}.Normalized();
    const float length = Vec2{50, 10}.Length();
    const Vec3 p = walker.Step({131, 40});
    const Vec2 stop = Vec2{81, 30} + d * 15.0f;
    ExpectNear(p, stop.x, 180.0f, stop.y + (length - 15.0f));
}

TEST_F(WalkingTest, AWedgeThatKeepsRedirectingStopsAfterTenLevels)
{
    WalkingArea* wedge = AddArea("Wedge", 3);
    wedge->GetWalkData()->GetZones().layers[0].zones.push_back(ExclusionZone());
    wedge->GetWalkData()->GetZones().layers[0].zones[0].points = {{0, 0}, {100, 5}, {100, -5}};
    wedge->BuildWalkGraph();
    // Off the axis, so that no step passes through the apex itself.
    Walker walker = WalkerAt(wedge, {9, 0.1f});
    const Vec3 p = walker.Step({-51, 0.1f});
    ExpectNear(p, 4, 180, 0.1f);
}

TEST_F(WalkingTest, NamedRegionsAreReportedOnceOnEntryAndOnLeaving)
{
    Walker walker = WalkerAt(hall, {141, 20});
    ExpectNear(walker.Step({171, 20}), 151, 180, 20); // stops on entering
    EXPECT_TRUE(walker.regionChanged);
    walker.Step({171, 20});
    EXPECT_FALSE(walker.regionChanged);
    ExpectNear(walker.Step({171, 51}), 171, 180, 40); // stops on leaving
    walker.Step({171, 51});
    EXPECT_EQ(walker.regions, (std::vector<std::string>{"Control room", ""}));
    EXPECT_EQ(caller.runs, (std::vector<int32_t>{13, 13}));
}

TEST_F(WalkingTest, TheRampLeadsUpToThePlatformAndBackDown)
{
    Walker walker = WalkerAt(hall, {181, 50});
    std::vector<int32_t> layers{walker.Layer()};
    float last = 180.0f;
    for (int i = 0; i < 60 && walker.at.x < 320; ++i) {
        walker.Step({walker.at.x + 20, 50});
        EXPECT_GE(walker.height, last - 1e-3f);
        last = walker.height;
        if (walker.Layer() != layers.back())
            layers.push_back(walker.Layer());
        if (walker.Layer() == 2) {
            EXPECT_GT(walker.height, 180.0f);
            EXPECT_LE(walker.height, 480.0f);
        }
    }
    EXPECT_EQ(layers, (std::vector<int32_t>{0, 2, 1}));
    EXPECT_FLOAT_EQ(walker.height, 480.0f);
    EXPECT_EQ(walker.area, hall);

    for (int i = 0; i < 60 && walker.at.x > 150; ++i) {
        walker.Step({walker.at.x - 20, 50});
        if (walker.Layer() != layers.back())
            layers.push_back(walker.Layer());
    }
    EXPECT_EQ(layers, (std::vector<int32_t>{0, 2, 1, 2, 0}));
    EXPECT_FLOAT_EQ(walker.height, 180.0f);
    EXPECT_TRUE(caller.runs.empty()); // one walking area throughout
}

TEST_F(WalkingTest, TheCrossingLeadsIntoTheYardAndBack)
{
    Walker walker = WalkerAt(hall, {16, 50});
    for (int i = 0; i < 10 && walker.area == hall; ++i)
        walker.Step({walker.at.x - 20, 50});
    ASSERT_EQ(walker.area, yard);
    EXPECT_LT(walker.at.x, -10.0f);
    EXPECT_FLOAT_EQ(walker.height, 180.0f);
    EXPECT_EQ(caller.runs, (std::vector<int32_t>{12, 21})); // leave the hall, enter the yard

    for (int i = 0; i < 10 && walker.area == yard; ++i)
        walker.Step({walker.at.x + 20, 50});
    EXPECT_EQ(walker.area, hall);
    EXPECT_GT(walker.at.x, 10.0f);
    EXPECT_EQ(caller.runs, (std::vector<int32_t>{12, 21, 22, 11}));
}

TEST_F(WalkingTest, ACrossingTakesTheGridOfItsOwnLayer)
{
    // The yard's roof is its third layer, after an empty one: its crossing
    // stands 500 up like the roof, not on whatever grid follows.
    Walker walker = WalkerAt(yard, {-60, 260}, 2);
    EXPECT_FLOAT_EQ(walker.Step({-40, 260}).y, 680.0f);
    EXPECT_EQ(yard->GetWalkGraph()->currentTransition, 0);
}

TEST_F(WalkingTest, MovesThatAreNotFiniteOrHugeStayBounded)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const Vec2 to : {Vec2{nan, 50}, Vec2{inf, 50}, Vec2{20, -inf}}) {
        Walker walker = WalkerAt(hall, {21, 50});
        ExpectNear(walker.Step(to), 21, 180, 50);
    }
    Walker walker = WalkerAt(hall, {21, 50});
    const Vec3 p = walker.Step({21, 1e30f});
    int32_t transition = 0, region = 0, named = 0;
    float speed = 0.0f;
    EXPECT_TRUE(hall->GetWalkGraph()->Locate(p.ToVec2XZ(), 0, transition, region, speed, named));
}

TEST_F(WalkingTest, StairPathsWalkThemselvesWhenEntered)
{
    TheSceneEngine.GetWalkSettings().flag = true;
    WalkArea& ramp = hall->GetWalkGraph()->areas[2];
    ramp.autoWalkEnabled = true;
    ramp.paths[0].points = {{220, 50}, {240, 50}, {240, 50}, {250, 50}};
    ramp.paths[0].yaws = {0.1f, 0.2f, 0.2f, 0.3f};

    Walker walker = WalkerAt(hall, {181, 50});
    walker.yaw = 1.5f;
    while (walker.Layer() == 0)
        walker.Step({walker.at.x + 20, 50});
    EXPECT_EQ(ramp.activePath, 0);
    EXPECT_EQ(ramp.autoWalkStart, walker.at);
    EXPECT_EQ(ramp.autoWalkStartYaw, 1.5f);

    walker.Step({walker.at.x + 3, 50});
    EXPECT_TRUE(walker.yawSet);
    EXPECT_GT(walker.yaw, 0.1f); // on the way from the entry heading to the path's
    walker.Step({walker.at.x + 60, 50}); // a steep ramp: the step is shortened
    ASSERT_GE(walker.at.x, 220.0f);
    EXPECT_NEAR(walker.yaw, 0.1f + 0.1f * (walker.at.x - 220.0f) / 20.0f, 1e-4f); // the yaws follow the points
    walker.Step({walker.at.x + 500, 50}); // through the repeated point to the end
    ExpectNear({walker.at.x, 0, walker.at.y}, 250, 0, 50);
    EXPECT_EQ(walker.yaw, 0.3f);
    EXPECT_EQ(ramp.activePath, -1);
    walker.Step({walker.at.x + 3, 50});
    EXPECT_FALSE(walker.yawSet);

    // An empty path ends the walk where the viewer stands.
    ramp.paths[0] = AutoWalkPath();
    Walker again = WalkerAt(hall, {181, 50});
    while (again.Layer() == 0)
        again.Step({again.at.x + 20, 50});
    const Vec2 entered = again.at;
    const float yaw = again.yaw;
    again.Step({again.at.x + 20, 50});
    EXPECT_EQ(again.at, entered);
    EXPECT_EQ(again.yaw, yaw);
    EXPECT_TRUE(again.yawSet);
    EXPECT_EQ(ramp.activePath, -1);
}

TEST_F(WalkingTest, AreasJoinedAcrossDieWithTheirLastReference)
{
    const uint64_t hallSerial = hall->GetSerial(), yardSerial = yard->GetSerial();
    const WalkingArea* hallAddress = hall;
    const WalkingArea* yardAddress = yard;
    TheSceneEngine.GetWalkingAreas().clear();
    EXPECT_EQ(FindLiveWalkingArea(hallAddress, hallSerial), nullptr);
    EXPECT_EQ(FindLiveWalkingArea(yardAddress, yardSerial), nullptr);
}

TEST_F(WalkingTest, ACrossingToAnAreaThatHasGoneIsSkipped)
{
    TheSceneEngine.RemoveWalkingArea(WalkingAreaReference::Observing(yard));
    Walker walker = WalkerAt(hall, {16, 50});
    for (int i = 0; i < 5; ++i)
        walker.Step({walker.at.x - 20, 50});
    EXPECT_EQ(walker.area, hall);
    EXPECT_GE(walker.at.x, -10.0f);
}

TEST_F(WalkingTest, TheWalkViewStartHooksRunForEveryArea)
{
    TheSceneEngine.GetWalkingAreas().emplace_back();
    TheSceneEngine.RunWalkingAreaHooks();
    EXPECT_EQ(caller.runs, (std::vector<int32_t>{14, 24}));
}

TEST_F(WalkingTest, ZonesTurnedOffOpenTheGround)
{
    Walker walker = WalkerAt(hall, {95, 30});
    hall->GetWalkData()->GetZones().SetZoneAffectsWalking(0, 1, false, hall->GetWalkGraph());
    ExpectNear(walker.Step({125, 30}), 125, 180, 30); // through where the wall was
    hall->GetWalkData()->GetZones().SetZoneAffectsWalking(0, 1, true, hall->GetWalkGraph());
    Walker back = WalkerAt(hall, {125, 30});
    EXPECT_GT(back.Step({95, 30}).x, 110.0f);
}

TEST_F(WalkingTest, ViewerFreeze)
{
    EXPECT_EQ(GetViewerFreeze(), 0);
    SetViewerFreeze(2);
    EXPECT_EQ(GetViewerFreeze(), 2);
    SetViewerFreeze(0);
}

} // namespace
} // namespace tarvik::testing
