// The shapes' walk graph: their own walk areas, stairs and holes, the records
// of their transitions, and the transitions that join neighbouring shapes.
#include "engine/scene/engine_slot.h"
#include "engine/scene/walk_data.h"
#include "engine/scene/walk_graph.h"
#include "engine/scene/walking_area.h"
#include "world/model/shape_walk.h"
#include "world/tests/world_fixture.h"

#include <algorithm>

namespace tarvik::testing {
namespace {

// A transition zone over the rectangle, from one layer to another.
ExclusionZone Quad(float x0, float z0, float x1, float z1, int32_t from, int32_t to, int32_t kind = 0)
{
    ExclusionZone zone;
    zone.points = {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
    zone.fromLayer = from;
    zone.toLayer = to;
    zone.toKind = kind;
    return zone;
}

class WalkTest : public WorldTest {
protected:
    // A square prism of side size with walk data, below parent when given.
    std::unique_ptr<TestPrismShape> MakeWalker(float size, PortalShape* parent = nullptr)
    {
        ShapeContext context;
        context.parentSlot = parent ? parent->GetSlot() : nullptr;
        auto shape = std::make_unique<TestPrismShape>(context);
        shape->polygons.push_back(Square(shape.get(), size, 0.0f));
        shape->polygons.push_back(Square(shape.get(), size, 50.0f));
        shape->GetWalkData() = WalkDataReference(new WalkData());
        return shape;
    }
    static ExclusionZones& Zones(PortalShape& shape) { return shape.GetWalkData()->GetZones(); }
    static EngineWalkData& Graph(PortalShape& shape) { return *shape.GetWalkData()->GetWalkGraph(); }
    static bool Walkable(const EngineWalkData& graph, int32_t area, Vec2 p)
    {
        int32_t transition = 0, region = 0, named = 0;
        float speed = 0.0f;
        return graph.Locate(p, area, transition, region, speed, named);
    }
    // The walking area and walk area that a step from one point to another
    // hands the viewer to; null when it stays.
    static WalkPosition Step(EngineWalkData& graph, Vec2 from, Vec2 to)
    {
        WalkPosition position;
        bool yawSet = false, changed = false;
        float yaw = 0.0f;
        graph.Move(from, to, position, yawSet, yaw, changed);
        return position;
    }
};

// Two ordinary layers, a stair from layer 0 to 1 and one whose to layer the
// shape lacks.
void AddStairs(ExclusionZones& zones)
{
    zones.layers.insert(zones.layers.begin() + 1, ExclusionZoneLayer{});
    zones.layers[1].height = 30.0f;
    ExclusionZone upper;
    upper.points = {{100, -300}, {300, -300}, {300, 300}, {100, 300}};
    zones.layers[1].zones.push_back(upper);
    zones.layers[2].zones.push_back(Quad(-100, -200, 100, 200, 0, 1));
    zones.layers[2].zones.push_back(Quad(-300, -300, -200, -200, 0, 7));
}

TEST_F(WalkTest, ChildTransitionToParentLinksBothWalkingAreas)
{
    auto parent = MakeWalker(1000.0f);
    auto child = MakeWalker(200.0f, parent.get());
    child->walkable = true;
    // A door from inside the child (its floor ends at 50) out past its walls
    // (its outset ends at 150); one leading to a layer the parent lacks, one
    // from no layer.
    auto& cross = Zones(*child).layers[2].zones;
    cross.push_back(Quad(-20, 30, 20, 170, 0, 0, ZoneTargetParent));
    cross.push_back(Quad(-20, -170, 20, -30, 0, 1, ZoneTargetParent));
    cross.push_back(Quad(-170, -20, -30, 20, -1, 0, ZoneTargetParent));
    BuildShapeWalkGraph(*parent);
    BuildShapeWalkGraph(*child);
    BuildWalkDataForScene(parent->GetSlot());

    EngineWalkData& inner = Graph(*child);
    EngineWalkData& outer = Graph(*parent);
    ASSERT_EQ(outer.areas.size(), 1u);
    ASSERT_EQ(inner.areas[0].transitions.size(), 1u);
    ASSERT_EQ(outer.areas[0].transitions.size(), 1u);
    for (const EngineWalkData* graph : {&inner, &outer}) {
        const auto& targets = graph->areas[0].transitions[0].targets;
        ASSERT_EQ(targets.size(), 2u);
        EXPECT_EQ(targets[0].GetWalkingArea(), child->GetShapeWalkingArea());
        EXPECT_EQ(targets[1].GetWalkingArea(), parent->GetShapeWalkingArea());
        EXPECT_EQ(targets[0].area, 0);
        EXPECT_EQ(targets[1].area, 0);
    }
    // The child stands in a hole of the parent's floor.
    EXPECT_FALSE(Walkable(outer, 0, {0, -100}));
    EXPECT_TRUE(Walkable(outer, 0, {0, 400}));
    EXPECT_TRUE(Walkable(inner, 0, {0, 0}));

    // Out through the door into the parent, and back in.
    EXPECT_EQ(Step(inner, {0, 0}, {0, 400}).GetWalkingArea(), nullptr); // onto the door
    EXPECT_EQ(Step(inner, {0, 30}, {0, 400}).GetWalkingArea(), parent->GetShapeWalkingArea());
    EXPECT_EQ(Step(outer, {0, 400}, {0, 0}).GetWalkingArea(), nullptr);
    EXPECT_EQ(Step(outer, {0, 170}, {0, 0}).GetWalkingArea(), child->GetShapeWalkingArea());

    // The transitions observe the areas: the parent going leaves them empty.
    const WalkPosition toParent = inner.areas[0].transitions[0].targets[1];
    child.reset();
    parent.reset();
    EXPECT_EQ(toParent.GetWalkingArea(), nullptr);
}

TEST_F(WalkTest, TransitionsReachTheShapeTheirKindNames)
{
    const struct {
        int32_t kind;
        int which; // 0 parent, 1 grandparent, -1 none
    } cases[] = {{ZoneTargetParent, 0}, {ZoneTargetGrandparent, 1}, {ZoneTargetThisHolder, -1},
                 {ZoneTargetWalkingArea, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto top = MakeWalker(3000.0f);
        auto middle = MakeWalker(1000.0f, top.get());
        auto bottom = MakeWalker(200.0f, middle.get());
        Zones(*bottom).layers[2].zones.push_back(Quad(-20, 30, 20, 170, 0, 0, c.kind));
        for (PortalShape* shape : {static_cast<PortalShape*>(top.get()), static_cast<PortalShape*>(middle.get()),
                                   static_cast<PortalShape*>(bottom.get())})
            BuildShapeWalkGraph(*shape);
        BuildWalkDataForScene(top->GetSlot());
        PortalShape* targets[] = {middle.get(), top.get()};
        for (int i = 0; i < 2; ++i) {
            const auto& transitions = Graph(*targets[i]).areas[0].transitions;
            EXPECT_EQ(transitions.size(), c.which == i ? 1u : 0u);
        }
        EXPECT_EQ(Graph(*bottom).areas[0].transitions.size(), c.which >= 0 ? 1u : 0u);
    }
}

TEST_F(WalkTest, ShapesWithoutWalkDataMakeNothing)
{
    auto parent = MakePrism(1000.0f, 50.0f);
    ShapeContext below;
    below.parentSlot = parent->GetSlot();
    TestPrismShape child(below);
    BuildShapeWalkGraph(*parent);
    BuildWalkDataForScene(parent->GetSlot());
    std::vector<WalkRecord> records;
    parent->BuildWalkData(records, parent.get(), -1);
    EXPECT_TRUE(records.empty());
    EXPECT_TRUE(parent->GetWalkData().IsEmpty());
    EXPECT_EQ(parent->GetShapeWalkingArea(), nullptr);

    // Walk data without an outline: a graph without areas, so the viewer moves freely.
    auto bare = MakeWalker(100.0f);
    bare->polygons.clear();
    Zones(*bare).layers[2].zones.push_back(Quad(-20, 30, 20, 170, 0, 0, ZoneTargetParent));
    BuildShapeWalkGraph(*bare);
    ASSERT_NE(bare->GetWalkData()->GetWalkGraph(), nullptr);
    EXPECT_TRUE(Graph(*bare).areas.empty());
    BuildItemWalkData(*bare);
    EXPECT_TRUE(Graph(*bare).areas.empty());
}

TEST_F(WalkTest, WalkRecordsListTheTransitionsTouchingAnArea)
{
    auto shape = MakeWalker(1000.0f);
    AddStairs(Zones(*shape));
    BuildShapeWalkGraph(*shape);
    EXPECT_EQ(shape->transitionAreas, (std::map<int32_t, int32_t>{{0, 2}, {1, 3}}));

    const struct {
        int32_t area;
        size_t records;
        bool fromSide, toSide;
        std::vector<int32_t> links;
    } cases[] = {
        {-1, 2, true, true, {}},               // every transition, both ends, no links
        {0, 1, true, false, {2, 0}},           // the stair's foot
        {1, 1, false, true, {2, 1}},           // its head
        {2, 1, true, true, {2, 0, 2, 1}},      // the stair's own area: both ends
        {3, 0, false, false, {}},              // the stair to a missing layer is left out
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area);
        std::vector<WalkRecord> records;
        shape->BuildWalkData(records, shape.get(), c.area);
        ASSERT_EQ(records.size(), c.records);
        if (c.area == -1) {
            EXPECT_EQ(records[1].area, 3);
            EXPECT_EQ(records[1].outlines[0].Count(), 4u);
        }
        if (records.empty())
            continue;
        const WalkRecord& r = records[0];
        EXPECT_EQ(r.item, shape.get());
        EXPECT_EQ(r.area, 2);
        EXPECT_EQ(r.outlines[0].Count(), c.fromSide ? 4u : 0u);
        EXPECT_EQ(r.outlines[1].Count(), c.toSide ? 4u : 0u);
        std::vector<int32_t> links;
        for (const auto& [item, index] : r.links) {
            EXPECT_EQ(item, shape.get());
            links.push_back(index);
        }
        EXPECT_EQ(links, c.links);
    }
}

TEST_F(WalkTest, ShapeGraphHasFloorLayersStairsAndHoles)
{
    auto shape = MakeWalker(1000.0f);
    ExclusionZones& zones = Zones(*shape);
    AddStairs(zones);
    ExclusionZone pillar;
    pillar.points = {{-400, -400}, {-350, -400}, {-350, -350}, {-400, -350}};
    zones.layers[0].zones.push_back(pillar);
    ExclusionZone marked = pillar;
    for (Vec2& p : marked.points)
        p.y += 600.0f;
    marked.affectsWalking = false;
    marked.name = "pump bay";
    zones.layers[0].zones.push_back(marked);
    BuildShapeWalkGraph(*shape);

    EngineWalkData& graph = Graph(*shape);
    ASSERT_EQ(graph.areas.size(), 4u); // two layers, two stairs
    EXPECT_TRUE(Walkable(graph, 0, {0, 400}));
    EXPECT_FALSE(Walkable(graph, 0, {0, 480})); // past the inset outline
    EXPECT_FALSE(Walkable(graph, 0, {-375, -375}));
    int32_t transition = 0, region = 0, named = 0;
    float speed = 0.0f;
    EXPECT_TRUE(graph.Locate({-375, 225}, 0, transition, region, speed, named));
    EXPECT_EQ(graph.areas[0].regions[static_cast<size_t>(named)].name, "pump bay");
    EXPECT_TRUE(Walkable(graph, 1, {200, 0}));
    EXPECT_FALSE(Walkable(graph, 1, {0, 0}));
    // The upper layer walks at its height over the floor; the stair between.
    const float floorEye = graph.GridAt(graph.areas[0].regions[0].grid).Height({0, 400});
    const float upper = graph.GridAt(graph.areas[1].regions[0].grid).Height({200, 0}) - floorEye;
    EXPECT_GT(upper, 0.0f);
    const float midStair = graph.GridAt(graph.areas[2].regions[0].grid).Height({0, 0}) - floorEye;
    EXPECT_GT(midStair, 0.0f);
    EXPECT_LT(midStair, upper);
    // The foot of the stair leads onto it, then back to the floor.
    ASSERT_EQ(graph.areas[0].transitions.size(), 1u);
    const auto& foot = graph.areas[0].transitions[0].targets;
    ASSERT_EQ(foot.size(), 2u);
    EXPECT_EQ(foot[0].area, 2);
    EXPECT_EQ(foot[1].area, 0);
    EXPECT_EQ(foot[0].GetWalkingArea(), shape->GetShapeWalkingArea());
    EXPECT_EQ(graph.areas[2].transitions.size(), 2u);
    EXPECT_EQ(graph.areas[1].transitions.size(), 1u);

    // A rebuild starts again from nothing.
    BuildShapeWalkGraph(*shape);
    EXPECT_EQ(Graph(*shape).areas[0].transitions.size(), 1u);
}

TEST_F(WalkTest, FootprintOverlayDrawsTheTransitions)
{
    auto shape = MakeWalker(1000.0f);
    ASSERT_NE(shape->overlayNode, nullptr);
    const uint32_t magenta = PackColorARGB(Vec4(1, 0, 1, 1));
    const auto transitionLines = [&] {
        return std::count_if(shape->overlayNode->lines.begin(), shape->overlayNode->lines.end(),
                             [&](const ColouredVertex& v) { return v.colour == magenta; });
    };
    shape->Rebuild();
    EXPECT_EQ(transitionLines(), 0);
    AddStairs(Zones(*shape));
    shape->Rebuild();
    EXPECT_EQ(transitionLines(), 2 * 4 * 2); // two strips of four edges, two ends each
}

} // namespace
} // namespace tarvik::testing
