// The process area: storeys divided by the editor's measures, floors and
// ceilings cut by a stairway between two storeys, edge strips only at an open
// edge above another storey, flat and curved walls, and the record.
#include "engine/scene/engine_slot.h"
#include "engine/scene/exclusion_zones.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/vertex_stream.h"
#include "engine/scene/walk_data.h"
#include "engine/scene/walk_graph.h"
#include "engine/scene/walking_area.h"
#include "simulation/objects/process_area.h"
#include "world/editor/editor_preferences.h"
#include "world/model/portal_process_area.h"
#include "world/model/portal_stairway.h"
#include "world/model/shape_walk.h"
#include "world/tests/world_fixture.h"

#include <algorithm>
#include <cmath>

namespace tarvik::testing {
namespace {

// Builds a small building with two storeys and a stairway, then checks the mesh groups, records
// and walk graphs that come of it. The fixture owns the shapes, and MakeBuilding fills them in
// parent to child order, so a test can change one shape and refresh it before it looks at the
// meshes again. For walking, every shape gets its own graph first and a pass over the scene then
// joins them. A walk is a row of small Move calls, and the caller switches graphs whenever the
// returned position names another walking area.
class ProcessAreaTest : public WorldTest {
protected:
    // Registering a null maker hands back the one that held the code until now, which is kept for
    // the destructor. RegisterProcessAreaShape then fills the same code, so the order of the two
    // calls matters.
    ProcessAreaTest() { previous = RegisterShapeMaker(ProcessAreaShapeCode, nullptr); RegisterProcessAreaShape(); }
    ~ProcessAreaTest() override
    {
        // The shapes go child before parent, because the stairway hangs in the lower storey's slot
        // and both storeys hang in the building's. All are gone before the former maker returns to
        // its code and before the member root is destroyed.
        stairs.reset();
        upper.reset();
        lower.reset();
        building.reset();
        RegisterShapeMaker(ProcessAreaShapeCode, previous);
    }

    std::unique_ptr<PortalProcessArea> Area(EngineSlot* parent, ProcessArea& object)
    {
        ShapeContext context;
        context.parentSlot = parent;
        context.simObject = &object;
        return std::make_unique<PortalProcessArea>(context, true);
    }
    // A 1000 x 1000 building divided into two storeys with a 200 x 400
    // stairway in the lower one.
    void MakeBuilding()
    {
        building = Area(&root, objects[0]);
        building->polygons.push_back(Square(building.get(), 1000.0f, 0.0f));
        building->polygons.push_back(Square(building.get(), 1000.0f, 100.0f));
        // Both storeys hang in the building's slot before it is divided. They are given no rings
        // here: DivideIntoStoreys finds them there and sets their floor and ceiling rings.
        lower = Area(building->GetSlot(), objects[1]);
        upper = Area(building->GetSlot(), objects[2]);
        building->DivideIntoStoreys(2);
        ShapeContext context;
        context.parentSlot = lower->GetSlot();
        stairs = std::make_unique<PortalStairway>(context, true);
        OnePolygon footprint(stairs.get());
        footprint.MakeSquare(200.0f, 0.0f);
        // Stretching z alone turns the square into a rectangle with x from -100 to 100 and z from
        // -200 to 200. Later checks rely on these limits.
        for (PolygonVertex& v : footprint.vertices)
            v.position.z *= 2.0f;
        stairs->polygons.push_back(footprint);
        // The stairway must have its footprint before the storeys refresh, since they cut their
        // ceiling and floor around it.
        stairs->Refresh();
        lower->Refresh();
        upper->Refresh();
    }
    // Sums the triangles of one material group as seen from above, as half the cross product of
    // two edges in x and z. A triangle with legs of 200 and 400 adds 40000. The absolute value
    // makes winding irrelevant, so overlapping triangles would count twice and vertical ones add
    // nothing. The group's first and count are in vertices, three to a triangle, and an empty
    // group gives 0.
    static double HorizontalArea(SceneNodeTriMesh& node, uint32_t group)
    {
        const MaterialGroup& g = *node.GetGroups().at(group);
        const auto* v = static_cast<const MeshVertex*>(node.GetStreams().at(0)->LockVertices()) + g.first;
        double area = 0.0;
        for (int32_t i = 0; i + 2 < g.count; i += 3) {
            const Vec3 &a = v[i].position, &b = v[i + 1].position, &c = v[i + 2].position;
            area += 0.5 * std::fabs((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z));
        }
        return area;
    }

    ShapeMaker previous;
    EngineSlot root{nullptr, false};
    ProcessArea objects[3];
    std::unique_ptr<PortalProcessArea> building, lower, upper;
    std::unique_ptr<PortalStairway> stairs;
};

TEST_F(ProcessAreaTest, PreferencesStartAtTheirDefaults)
{
    // A fresh object is checked rather than TheEditorPreferences, so values that another test put
    // into the shared one cannot matter.
    const EditorPreferences fresh;
    EXPECT_EQ(EditorPreferences::Keys.size(), 35u);
    EXPECT_EQ(EditorPreferences::Keys[16], "WallThickness");
    EXPECT_EQ(EditorPreferences::Keys[34], "EscKeyInWalkWnd");
    EXPECT_EQ(fresh.wallThickness, 75.0f);
    EXPECT_EQ(fresh.floorHeight, 360.0f);
    EXPECT_EQ(fresh.floorDistance, 45.0f);
    EXPECT_EQ(fresh.units, 2);
    EXPECT_EQ(fresh.crossHairColour.y, 0.75f);
    EXPECT_TRUE(fresh.showAxes);
}

TEST_F(ProcessAreaTest, DivideIntoStoreysGivesTheFormulasHeights)
{
    MakeBuilding();
    // (h + d) x 2 + d = 855 for the building; storeys 45 .. 405 and 450 .. 810.
    EXPECT_EQ(building->polygons.front().vertices[0].position.y, 0.0f);
    EXPECT_EQ(building->polygons.back().vertices[0].position.y, 855.0f);
    ASSERT_EQ(lower->polygons.size(), 2u);
    // Storey k, counted from 0, has its floor at d + k x (h + d) and its ceiling h higher. With d
    // = 45 and h = 360 the second floor is at 45 + 405 = 450.
    EXPECT_EQ(lower->GetFloorPoint(true).y, 45.0f);
    EXPECT_EQ(lower->GetCeilingPoint(true).y, 405.0f);
    EXPECT_EQ(upper->GetFloorPoint(true).y, 450.0f);
    EXPECT_EQ(upper->GetCeilingPoint(true).y, 810.0f);
    // The storeys' outline is the building's inset by the wall thickness.
    for (const PolygonVertex& v : lower->polygons[0].vertices) {
        // Half the building's width less the wall thickness: 500 - 75 = 425.
        EXPECT_NEAR(std::fabs(v.position.x), 425.0f, 1e-2f);
        EXPECT_NEAR(std::fabs(v.position.z), 425.0f, 1e-2f);
    }
    // A case of its own: other measures.
    TheEditorPreferences.floorHeight = 300.0f;
    TheEditorPreferences.floorDistance = 20.0f;
    // The sum is now (300 + 20) x 3 + 20 = 980. The second storey starts at 20 + 320 = 340,
    // although only two storeys hang under the building that is divided into three.
    building->DivideIntoStoreys(3);
    EXPECT_EQ(building->polygons.back().vertices[0].position.y, 980.0f);
    EXPECT_EQ(upper->GetFloorPoint(true).y, 340.0f);
    EXPECT_EQ(upper->GetCeilingPoint(true).y, 640.0f);
    // The preferences are shared with other tests. Only EXPECT checks stand between the change and
    // this line, so a failed one does not skip the reset.
    TheEditorPreferences = EditorPreferences();
}

TEST_F(ProcessAreaTest, StairwayOpensTheCeilingBelowAndTheFloorAbove)
{
    MakeBuilding();
    EXPECT_EQ(FindProcessAreaAboveParent(stairs.get()), upper.get());
    // The stairway climbs from 2 below the lower floor to the upper floor.
    StairFrame base;
    PortalStairway::ComputeBaseFrame(*stairs, base);
    EXPECT_NEAR(base.origin.y, 43.0f, 1e-3f);
    // The y axis of the base frame is not of unit length: it carries the whole climb, here 407.
    EXPECT_NEAR(base.y.y, 450.0f - 43.0f, 1e-3f);

    // The inset outline covers 722500 and the footprint 80000, so a cut surface keeps 642500.
    // Groups 0 and 1 of the interior mesh are told apart this way: the lower storey loses area
    // only in its ceiling, the upper one only in its floor.
    const double inner = 850.0 * 850.0, opening = 200.0 * 400.0;
    EXPECT_NEAR(HorizontalArea(*lower->InteriorMesh(), 1), inner - opening, 2.0); // ceiling
    EXPECT_NEAR(HorizontalArea(*lower->InteriorMesh(), 0), inner, 2.0);           // floor
    EXPECT_NEAR(HorizontalArea(*upper->InteriorMesh(), 0), inner - opening, 2.0); // floor
    EXPECT_NEAR(HorizontalArea(*upper->InteriorMesh(), 1), inner, 2.0);           // ceiling
    EXPECT_NEAR(HorizontalArea(*upper->ExteriorMesh(), 0), inner - opening, 2.0);

    // A full-width opening reaches both storeys through the panel's refresh.
    stairs->fullHoleGeneration = false;
    stairs->width = 0.9f;
    // No Refresh of either storey follows, so this one call has to carry the change to both. The
    // cut shrinks to 0.55 of the footprint, 44000, which leaves 678500.
    RefreshWithParent(*stairs);
    EXPECT_NEAR(HorizontalArea(*lower->InteriorMesh(), 1), inner - opening * 0.55, 2.0);
    EXPECT_NEAR(HorizontalArea(*upper->InteriorMesh(), 0), inner - opening * 0.55, 2.0);
    // The full opening comes back before the edge strips are checked, as their limits are those of
    // the whole footprint. The width stays at 0.9.
    stairs->fullHoleGeneration = true;
    RefreshWithParent(*stairs);

    // Edge strips: only the upper storey stands over another, around the opening.
    EXPECT_EQ(lower->InteriorMesh()->GetGroups().at(2)->count, 0);
    // Group 2 holds the edge strips. It exists even when empty, as in the lower storey, so the
    // walls start at group 3 in both storeys.
    const MaterialGroup& strips = *upper->InteriorMesh()->GetGroups().at(2);
    ASSERT_GT(strips.count, 0);
    const auto* v = static_cast<const MeshVertex*>(upper->InteriorMesh()->GetStreams().at(0)->LockVertices());
    for (int32_t i = strips.first; i < strips.first + strips.count; ++i) {
        EXPECT_LE(std::fabs(v[i].position.x), 100.01f);
        EXPECT_LE(std::fabs(v[i].position.z), 200.01f);
        EXPECT_GE(v[i].position.y, 450.0f - 45.0f - 1e-3f); // down to the ceiling below
    }
    // Four flat walls in each storey, starting 1 below the lowest ring without an area below.
    for (PortalProcessArea* area : {lower.get(), upper.get()}) {
        ASSERT_EQ(area->flatWalls.size(), 4u);
        for (uint32_t w = 0; w < 4; ++w)
            EXPECT_GT(area->InteriorMesh()->GetGroups().at(3 + w)->count, 0) << w;
    }
    const MaterialGroup& wall = *lower->InteriorMesh()->GetGroups().at(3);
    const auto* w = static_cast<const MeshVertex*>(lower->InteriorMesh()->GetStreams().at(0)->LockVertices());
    // Starting far above every vertex makes an empty wall group fail the check below. The expected
    // 44 is the lower floor's 45 less 1.
    float lowest = 1e9f;
    for (int32_t i = wall.first; i < wall.first + wall.count; ++i)
        lowest = std::min(lowest, w[i].position.y);
    EXPECT_NEAR(lowest, 44.0f, 1e-3f);
}

TEST_F(ProcessAreaTest, SmoothVerticesMakeCurvedWallsAndFewRecordsBuildNothing)
{
    MakeBuilding();
    // Wall i runs from column i to column i + 1, so a smooth column 1 bends walls 0 and 1 and
    // leaves 2 and 3 flat. Wall 0 is group 3; its 9 x 4 cells with two triangles each come to 216
    // vertices.
    lower->SetColumnSmooth(1, true);
    lower->Refresh();
    EXPECT_TRUE(lower->flatWalls[3] && lower->flatWalls[2]);
    EXPECT_FALSE(lower->flatWalls[0]);
    EXPECT_FALSE(lower->flatWalls[1]);
    // A curved wall has the skin's cells: (U + 1) x (V + 1) of two triangles.
    EXPECT_EQ(lower->InteriorMesh()->GetGroups().at(3)->count, 9 * 4 * 6);
    // Four walls with two texture records: the refresh leaves the whole interior mesh empty
    // instead of building the walls that still have one.
    lower->wallTextures.resize(2);
    lower->Refresh();
    EXPECT_EQ(lower->InteriorMesh()->GetVertexCount(), 0u);
}

TEST_F(ProcessAreaTest, RecordAndCopiesKeepMeasuresAndWalkData)
{
    MakeBuilding();
    lower->wallThickness = 75.0f;
    lower->floorHeight = 360.0f;
    lower->position = {1, 0, 2};
    lower->Refresh();
    const std::string bytes = Written(*lower);
    std::unique_ptr<PortalShape> read;
    ASSERT_TRUE(ReadBack(bytes, CurrentFileVersion, read));
    // The cast proves that the record's code led to the maker registered by the fixture, not just
    // to some shape.
    auto* copy = dynamic_cast<PortalProcessArea*>(read.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->wallThickness, 75.0f);
    EXPECT_EQ(copy->floorHeight, 360.0f);
    EXPECT_EQ(copy->position, Vec3(1, 0, 2));
    ASSERT_NE(copy->GetWalkData().Get(), nullptr);
    EXPECT_EQ(copy->polygons.size(), 2u);
    std::unique_ptr<PortalShape> clone = lower->Clone(false);
    auto* twin = dynamic_cast<PortalProcessArea*>(clone.get());
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->flatWalls, lower->flatWalls);
    EXPECT_EQ(twin->floorHeight, 360.0f);
    EXPECT_EQ(twin->GetTesselationU(), lower->GetTesselationU());
}

// The walk view's part of a frame: one move, then the switch into the
// walking area the move handed over.
struct StoreyWalker {
    // The walker does not own the area, so the shapes have to outlive it.
    WalkingArea* area = nullptr;
    Vec2 at;
    // Set from a Move that got somewhere, and 0 until then. It lies above the floor by the eye
    // height, so tests subtract that before comparing.
    float height = 0.0f;

    // Walks straight towards a point in steps of at most 10, and stops early when a step gets
    // nowhere. The guard ends a walk that never arrives after 1000 steps. Callers must check the
    // position themselves, since nothing reports a blocked walk.
    void WalkTo(const Vec2& to)
    {
        for (int guard = 0; guard < 1000 && at.Distance(to) > 1e-3f; ++guard) {
            const Vec2 d = to - at;
            // The last step aims at the target itself, so the walker does not swing back and forth
            // around it.
            const Vec2 next = d.Length() > 10.0f ? at + d.Normalized() * 10.0f : to;
            WalkPosition position;
            bool yawSet = false, changed = false;
            float yaw = 0.0f;
            const Vec3 p = area->GetWalkGraph()->Move(at, next, position, yawSet, yaw, changed);
            // The hand-over is taken before the blocked check, so a step that changes the area
            // without moving the walker still counts. EnterAt prepares the new graph for the next
            // Move.
            if (WalkingArea* entered = position.GetWalkingArea()) {
                entered->GetWalkGraph()->EnterAt(position.area, position.region);
                area = entered;
            }
            // The limit is below the arrival distance of 1e-3, so a short last step is not
            // mistaken for a wall.
            if (p.ToVec2XZ().Distance(at) < 1e-4f)
                return; // blocked
            at = p.ToVec2XZ();
            height = p.y;
        }
    }
};

TEST_F(ProcessAreaTest, WalkerClimbsTheStairwayIntoTheStoreyAbove)
{
    for (bool single : {false, true}) {
        SCOPED_TRACE(single ? "single flight" : "two flights");
        MakeBuilding();
        stairs->singleFlight = single;
        RefreshWithParent(*stairs);
        for (PortalShape* shape : {static_cast<PortalShape*>(building.get()), static_cast<PortalShape*>(lower.get()),
                                   static_cast<PortalShape*>(upper.get()), static_cast<PortalShape*>(stairs.get())})
            BuildShapeWalkGraph(*shape);
        // The joining pass needs the graphs of all four shapes, so it comes after the loop.
        BuildWalkDataForScene(&root);

        // GetForwardSpeed supplies the height of the walker above the floor here: the checks below
        // subtract it from the walker's height to get a floor's y.
        const float eye = TheSceneEngine.GetWalkSettings().GetForwardSpeed();
        const auto floorOf = [](PortalShape& s) { return TransformCoord(s.GetFloorPoint(true), s.GetWorldMatrix()).y; };
        const Matrix4& world = stairs->GetWorldMatrix();
        // Turns a point of a stairway part into the world's x and z. In a part's own frame z runs
        // from 0 at the foot to 1 at the top end, and x = 0.5 is the middle of its width.
        const auto at = [&](int frame, float x, float z) {
            return (Vec3(x, 0.0f, z) * stairs->partFrames[static_cast<size_t>(frame)] * world).ToVec2XZ();
        };
        // Up the middle of the flights, 60 before the foot to 60 past the top end.
        std::vector<Vec2> route;
        // Part 3 is the single flight; parts 0 and 1 are the lower and upper flights of a double
        // one.
        const int first = single ? 3 : 0, last = single ? 3 : 1;
        const Vec2 foot = at(first, 0.5f, 0.0f), up = (at(first, 0.5f, 1.0f) - foot).Normalized();
        const Vec2 top = at(last, 0.5f, 1.0f), on = (top - at(last, 0.5f, 0.0f)).Normalized();
        route.push_back(foot - up * 60.0f);
        if (!single) {
            // Into the connection, across it, and onto the second flight.
            route.push_back(at(0, 0.5f, 1.0f) + up * 20.0f);
            // The offset follows the first flight's direction, not the second's, so this point
            // lies in the connection beside the previous one.
            route.push_back(at(1, 0.5f, 0.0f) + up * 20.0f);
        }
        route.push_back(top + on * 60.0f);

        StoreyWalker walker{lower->GetShapeWalkingArea(), route[0], 0.0f};
        float highest = -1e9f;
        for (std::size_t i = 1; i < route.size(); ++i) {
            walker.WalkTo(route[i]);
            EXPECT_LT(walker.at.Distance(route[i]), 1e-2f) << "stopped before waypoint " << i;
            highest = std::max(highest, walker.height);
        }
        // The floors are 405 apart. Without a clear gap, the height checks could not tell a walker
        // upstairs from one who never climbed.
        ASSERT_GT(floorOf(*upper), floorOf(*lower) + 100.0f);
        EXPECT_EQ(walker.area, upper->GetShapeWalkingArea());
        EXPECT_NEAR(walker.height - eye, floorOf(*upper), 1e-2f);
        // The highest value is taken at the waypoints only; it shows that the walker was not
        // lifted above the upper floor at any of them.
        EXPECT_LE(highest - eye, floorOf(*upper) + 1e-2f);

        // And back down to the lower floor.
        for (std::size_t i = route.size() - 1; i-- > 0;)
            walker.WalkTo(route[i]);
        EXPECT_LT(walker.at.Distance(route[0]), 1e-2f);
        EXPECT_EQ(walker.area, lower->GetShapeWalkingArea());
        EXPECT_NEAR(walker.height - eye, floorOf(*lower), 1e-2f);
    }
}

TEST_F(ProcessAreaTest, NobodyStandsOnTheUpperFloorOverTheStairOpening)
{
    MakeBuilding();
    for (PortalShape* shape : {static_cast<PortalShape*>(building.get()), static_cast<PortalShape*>(lower.get()),
                               static_cast<PortalShape*>(upper.get()), static_cast<PortalShape*>(stairs.get())})
        BuildShapeWalkGraph(*shape);
    BuildWalkDataForScene(&root);
    // Asks the storey's graph whether a point lies in one of its regions. Locate also fills in the
    // region, transition and speed, which are dropped here.
    const auto standsOn = [](PortalShape& storey, Vec2 p) {
        int32_t transition = 0, region = 0, named = 0;
        float speed = 0.0f;
        return storey.GetWalkData()->GetWalkGraph()->Locate(p, 0, transition, region, speed, named);
    };
    // The opening is the 200 x 400 footprint round the origin; the top end's
    // connection, across the whole width of the flight, reaches a little way
    // into it.
    const struct {
        Vec2 p;
        bool floor;
    } cases[] = {
        {{0.0f, 0.0f}, false},  {{70.0f, 195.0f}, false}, {{-95.0f, -150.0f}, false},
        {{130.0f, 0.0f}, true}, {{0.0f, 260.0f}, true},   {{-300.0f, -300.0f}, true},
    };
    // The points lie close to the edges on purpose: (70, 195) is 5 inside the end at z = 200 and
    // (-95, -150) is 5 inside the side at x = -100, while (130, 0) is 30 outside.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.p.x << ", " << c.p.y);
        EXPECT_EQ(standsOn(*upper, c.p), c.floor);
    }
    // Across the upper floor the walker stops at the opening's edge.
    StoreyWalker walker{upper->GetShapeWalkingArea(), {-300.0f, 0.0f}, 0.0f};
    // The straight line crosses the opening between x = -100 and 100. WalkTo gives up at the edge,
    // so the walker must end within two steps of it, and still in the upper storey's area.
    walker.WalkTo({300.0f, 0.0f});
    EXPECT_EQ(walker.area, upper->GetShapeWalkingArea());
    EXPECT_LE(walker.at.x, -99.0f);
    EXPECT_GT(walker.at.x, -120.0f);
}

// Cross transitions of kinds 3 and 4 lead to the storey above and the storey
// below, through the building that holds both; the top and the bottom storey
// have nothing past them.
TEST_F(ProcessAreaTest, TransitionsToTheStoreysAboveAndBelow)
{
    // A 100 x 100 zone clear of the stairway's opening and inside the storey's outline, which
    // reaches to 425.
    const auto zone = [](int32_t kind) {
        ExclusionZone z;
        z.points = {{300, 300}, {400, 300}, {400, 400}, {300, 400}};
        z.fromLayer = 0;
        z.toLayer = 0;
        z.toKind = kind;
        return z;
    };
    const struct {
        bool fromLower;
        int32_t kind;
        bool joined;
    } cases[] = {
        {true, ZoneTargetNextFloor, true},
        {false, ZoneTargetPreviousFloor, true},
        {true, ZoneTargetPreviousFloor, false}, // nothing below the lowest storey
        {false, ZoneTargetNextFloor, false},    // nothing above the top one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.fromLower ? "lower" : "upper") << " kind " << c.kind);
        MakeBuilding();
        PortalProcessArea* from = c.fromLower ? lower.get() : upper.get();
        PortalProcessArea* to = c.fromLower ? upper.get() : lower.get();
        ExclusionZones& zones = from->GetWalkData()->GetZones();
        // The zone has to be in the list before the graphs are built. MakeBuilding makes new
        // shapes for each case, so zones do not pile up.
        zones.layers[static_cast<size_t>(zones.CrossPATransitionsLayerIndex())].zones.push_back(zone(c.kind));
        for (PortalShape* shape : {static_cast<PortalShape*>(building.get()), static_cast<PortalShape*>(lower.get()),
                                   static_cast<PortalShape*>(upper.get()), static_cast<PortalShape*>(stairs.get())})
            BuildShapeWalkGraph(*shape);
        // The stairway's own connections are on both storeys already; count the rest.
        const auto transitions = [](PortalShape& storey) {
            return storey.GetWalkData()->GetWalkGraph()->areas[0].transitions.size();
        };
        // The stairway's connections are put in first and counted, so that what the next call adds
        // is the zone's work alone.
        BuildItemWalkData(*stairs);
        const size_t before[2] = {transitions(*from), transitions(*to)};
        BuildItemWalkData(*from);
        EXPECT_EQ(transitions(*from), before[0] + (c.joined ? 1u : 0u));
        EXPECT_EQ(transitions(*to), before[1] + (c.joined ? 1u : 0u));
        // Without a new transition, the last one in the list would be some other connection.
        if (!c.joined)
            continue;
        for (PortalShape* side : {static_cast<PortalShape*>(from), static_cast<PortalShape*>(to)}) {
            // A new transition is appended, so it is the last. Both storeys hold the same pair in
            // the same order, the starting storey first, whichever side is asked.
            const auto& targets = side->GetWalkData()->GetWalkGraph()->areas[0].transitions.back().targets;
            ASSERT_EQ(targets.size(), 2u);
            EXPECT_EQ(targets[0].GetWalkingArea(), from->GetShapeWalkingArea());
            EXPECT_EQ(targets[1].GetWalkingArea(), to->GetShapeWalkingArea());
        }
    }
}

// Entering a double flight at its foot with auto walking on, the walker is
// led along the flight's guide path whatever way it steps, turned to the
// path's headings, and let go at the path's end; with it off the step goes
// where it is aimed.
TEST_F(ProcessAreaTest, AutoWalkingLeadsTheWalkerUpTheGuidePath)
{
    const float distanceTolerance = 1e-2f;
    // Gives the distance from p to the broken line that runs from start through the path's points.
    // Each segment takes the nearest point between its ends: for (0, 0) to (10, 0), the point (4,
    // 3) is 3 away, and (12, 0) is 2 away because t stops at 1. The small lower bound avoids
    // dividing by zero on a segment without length.
    const auto offPath = [](const AutoWalkPath& path, Vec2 start, Vec2 p) {
        float best = start.Distance(p);
        Vec2 a = start;
        for (const Vec2& b : path.points) {
            const Vec2 ab = b - a;
            const float t = std::clamp((p - a).Dot(ab) / std::max(ab.Dot(ab), 1e-12f), 0.0f, 1.0f);
            best = std::min(best, (a + ab * t).Distance(p));
            a = b;
        }
        return best;
    };
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "auto walking on" : "auto walking off");
        MakeBuilding();
        RefreshWithParent(*stairs);
        for (PortalShape* shape : {static_cast<PortalShape*>(building.get()), static_cast<PortalShape*>(lower.get()),
                                   static_cast<PortalShape*>(upper.get()), static_cast<PortalShape*>(stairs.get())})
            BuildShapeWalkGraph(*shape);
        BuildWalkDataForScene(&root);
        // Set before the walker reaches the stairway, because the path is chosen on the way in.
        TheSceneEngine.GetWalkSettings().flag = enabled;

        const Matrix4& world = stairs->GetWorldMatrix();
        const auto at = [&](float x, float z) { return (Vec3(x, 0.0f, z) * stairs->partFrames[0] * world).ToVec2XZ(); };
        const Vec2 foot = at(0.5f, 0.0f), up = (at(0.5f, 1.0f) - foot).Normalized();
        EngineWalkData* graph = lower->GetWalkData()->GetWalkGraph();
        WalkingArea* area = lower->GetShapeWalkingArea();
        Vec2 here = foot - up * 60.0f;
        WalkPosition position;
        bool yawSet = false, changed = false;
        float yaw = 0.0f;
        // Up to the foot, a step at a time, until the stairway takes the walker.
        for (int guard = 0; guard < 100 && area != stairs->GetShapeWalkingArea(); ++guard) {
            // Cleared for each step, so an area handed over earlier is not entered a second time.
            position = WalkPosition();
            here = graph->Move(here, here + up * 5.0f, position, yawSet, yaw, changed).ToVec2XZ();
            if (WalkingArea* entered = position.GetWalkingArea()) {
                entered->GetWalkGraph()->EnterAt(position.area, position.region);
                area = entered;
                graph = entered->GetWalkGraph();
            }
        }
        ASSERT_EQ(area, stairs->GetShapeWalkingArea());
        WalkArea& flight = graph->areas[0];
        ASSERT_TRUE(flight.autoWalkEnabled);
        // No Move has been made on the stairway's graph yet, so the path was chosen as the walker
        // was taken over. An activePath of -1 means that none is followed. The flight itself
        // allows auto walking in both cases; only the setting differs.
        EXPECT_EQ(flight.activePath, enabled ? 0 : -1);
        if (!enabled) {
            // The step sideways goes sideways.
            const Vec2 side(up.y, -up.x);
            const Vec2 to = graph->Move(here, here + side * 5.0f, position, yawSet, yaw, changed).ToVec2XZ();
            EXPECT_FALSE(yawSet);
            EXPECT_NEAR(to.Distance(here + side * 5.0f), 0.0f, distanceTolerance);
            continue;
        }
        const AutoWalkPath& path = flight.paths[0];
        ASSERT_EQ(path.points.size(), 6u);
        // The path's points do not include the place where the walker joined, so offPath needs it
        // as the first end.
        const Vec2 start = flight.autoWalkStart;
        int steps = 0;
        for (; steps < 500 && flight.activePath != -1; ++steps) {
            // Aimed backwards: the path leads all the same.
            const Vec2 next = graph->Move(here, here - up * 7.0f, position, yawSet, yaw, changed).ToVec2XZ();
            EXPECT_TRUE(yawSet);
            EXPECT_LT(offPath(path, start, next), distanceTolerance) << next.x << ", " << next.y;
            // Being led does not make the walker faster: a step covers at most the length that was
            // asked for.
            EXPECT_LE(next.Distance(here), 7.0f + distanceTolerance);
            here = next;
        }
        // Rules out a walker that was simply put at the end of the path.
        EXPECT_GT(steps, 10);
        EXPECT_EQ(flight.activePath, -1);
        EXPECT_LT(here.Distance(path.points.back()), distanceTolerance);
        EXPECT_NEAR(yaw, path.yaws.back(), 1e-4f);
    }
    TheSceneEngine.GetWalkSettings().flag = false;
}

} // namespace
} // namespace tarvik::testing
