// Exclusion zones and walk data: their records at every version gate, the old
// zone form, damaged records, copies, and the geometry the walk graph is
// built from (world outlines, edge rectangles, stair profiles, drawing).
#include "core/exception_code.h"
#include "engine/scene/exclusion_zones.h"
#include "engine/scene/scene_nodes.h"
#include "engine/scene/tests/scene_fixture.h"
#include "engine/scene/walk_data.h"

#include <limits>

namespace tarvik::testing {
namespace {

using V = Value;

class WalkDataTest : public SceneTest {};

// The corners run round the outline and the first is not repeated at the end. For a transition the
// order matters: points 0 and 1 form the start edge, points 2 and 3 the end edge.
ExclusionZone Rectangle(float x0, float y0, float x1, float y1)
{
    ExclusionZone zone;
    zone.points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    return zone;
}

TEST_F(WalkDataTest, NewWalkDataSavesThreeEmptyLayers)
{
    WalkData data;
    // The record is the layer count, then height, name and zone count for each layer; here every
    // layer is empty.
    const std::vector<Value> expected{V::L(3), V::F(0), V::S(""), V::L(0), V::F(0), V::S(""), V::L(0),
                                      V::F(0), V::S(""), V::L(0)};
    EXPECT_EQ(Written([&](Archive& a) { data.Save(a); }), Encoded(expected));
    const ExclusionZones& zones = data.GetZones();
    // The two transition layers are found from the end of the list: with three layers the second
    // last is 1 and the last is 2.
    EXPECT_EQ(zones.TransitionsLayerIndex(), 1);
    EXPECT_EQ(zones.CrossPATransitionsLayerIndex(), 2);
    EXPECT_TRUE(zones.HasNoZones());
    EXPECT_EQ(data.GetWalkGraph(), nullptr);
}

TEST_F(WalkDataTest, ZoneRecordHoldsEveryField)
{
    ExclusionZone zone = Rectangle(1, 2, 3, 4);
    zone.holeToCeiling = true;
    zone.holeInAdjacentFloors = true;
    zone.affectsWalking = false;
    zone.fromLayer = 0;
    zone.toLayer = 2;
    zone.stairCount = 12;
    zone.name = "Stairs";
    zone.toKind = ZoneTargetWalkingArea;
    zone.walkSpeed = 0.5f;
    zone.targetPath = "Yard";
    // First the point count and four coordinate pairs, then four flags, of which the fourth is
    // affectsWalking, then the adjacent-floors flag, both layers, the stair count, name, target
    // kind, speed and target path.
    const std::vector<Value> expected{V::L(4), V::F(1), V::F(2), V::F(3), V::F(2), V::F(3), V::F(4), V::F(1),
                                      V::F(4), V::L(1), V::L(0), V::L(0), V::L(0), V::L(1), V::L(0), V::L(2),
                                      V::L(12), V::S("Stairs"), V::L(5), V::F(0.5f), V::S("Yard")};
    const std::string bytes = Written([&](Archive& a) { zone.Save(a); });
    EXPECT_EQ(bytes, Encoded(expected));

    ExclusionZone back;
    ReadBack(bytes, [&](Archive& a) { back.Load(a, CurrentFileVersion); });
    EXPECT_EQ(back.points, zone.points);
    // Saving the loaded zone again and comparing bytes covers every stored field without a check
    // for each one.
    EXPECT_EQ(Written([&](Archive& a) { back.Save(a); }), bytes);
}

// Which fields a zone record of each version carries; every row is written
// with exactly those fields and a marker after them, so that a field read at
// the wrong gate shows as a wrong value or a missing marker.
struct ZoneGate {
    float version;
    bool oldForm, adjacent, layers, stairs, name, kind, speed, target;
};

TEST_F(WalkDataTest, ZoneRecordFieldsFollowTheirGates)
{
    // The first rows lie just beside a threshold, the last ones on it. There the rounding of the
    // float decides: at 2.119f the name is still missing, while at 2.121f the kind is already
    // there.
    const ZoneGate gates[] = {
        {1.8055f, true, false, false, false, false, false, false, false},
        {1.8065f, true, true, false, false, false, false, false, false},
        {2.0885f, true, true, false, false, false, false, false, false},
        {2.0895f, true, true, true, false, false, false, false, false},
        {2.0935f, true, true, true, true, false, false, false, false},
        {2.1195f, true, true, true, true, true, false, false, false},
        {2.1215f, true, true, true, true, true, true, false, false},
        {2.1385f, true, true, true, true, true, true, false, false},
        {2.1395f, false, true, true, true, true, true, false, false},
        {2.1695f, false, true, true, true, true, true, true, false},
        {2.1975f, false, true, true, true, true, true, true, true},
        // At each threshold the stored float, widened, lies below it or above it.
        {1.806f, true, false, false, false, false, false, false, false},
        {2.089f, true, true, false, false, false, false, false, false},
        {2.093f, true, true, true, false, false, false, false, false},
        {2.119f, true, true, true, true, false, false, false, false},
        {2.121f, true, true, true, true, true, true, false, false},
        {2.139f, true, true, true, true, true, true, false, false},
        {2.169f, false, true, true, true, true, true, false, false},
        {2.197f, false, true, true, true, true, true, true, true},
    };
    for (const ZoneGate& g : gates) {
        SCOPED_TRACE(g.version);
        std::vector<Value> values;
        if (g.oldForm) {
            // The old header is a closed flag, four floats, a long and the number of vertex
            // blocks, here one.
            values.insert(values.end(), {V::L(0), V::F(0), V::F(0), V::F(0), V::F(0), V::L(0), V::L(1)});
            // A block starts with a position in space. The zone keeps the first and third numbers,
            // so 99 must vanish and the point become (7, 8).
            values.insert(values.end(), {V::F(7), V::F(99), V::F(8)});
            // The rest of the block is filler that the loader still has to read past: three
            // floats, a long, two floats, a long and eight floats, which makes 18 values with the
            // position.
            for (int k = 0; k < 3; ++k)
                values.push_back(V::F(0));
            values.insert(values.end(), {V::L(0), V::F(0), V::F(0), V::L(0)});
            for (int k = 0; k < 8; ++k)
                values.push_back(V::F(0));
            // One more long closes the old form after its last block.
            values.push_back(V::L(0));
        } else {
            // The newer form is just a point count and pairs of coordinates.
            values.insert(values.end(), {V::L(1), V::F(7), V::F(8)});
        }
        // These four flags are in the record at every version tested; the fields after them depend
        // on the version.
        values.insert(values.end(), {V::L(1), V::L(1), V::L(0), V::L(0)});
        if (g.adjacent)
            values.push_back(V::L(1));
        if (g.layers)
            values.insert(values.end(), {V::L(3), V::L(4)});
        if (g.stairs)
            values.push_back(V::L(9));
        if (g.name)
            values.push_back(V::S("Z"));
        if (g.kind)
            values.push_back(V::L(5));
        if (g.speed)
            values.push_back(V::F(0.25f));
        if (g.target)
            values.push_back(V::S("T"));
        // If the loader reads one field too many it swallows this marker, and if it reads one too
        // few the next long is not 777.
        values.push_back(V::L(777));

        ExclusionZone zone;
        int32_t marker = 0;
        ReadBack(Encoded(values), [&](Archive& a) {
            zone.Load(a, g.version);
            marker = a.ReadLong();
        });
        EXPECT_EQ(marker, 777);
        ASSERT_EQ(zone.Count(), 1u);
        EXPECT_EQ(zone.points[0], (Vec2{7, 8}));
        EXPECT_TRUE(zone.holeToCeiling);
        EXPECT_TRUE(zone.holeToFloor);
        EXPECT_FALSE(zone.affectsWalking);
        EXPECT_EQ(zone.holeInAdjacentFloors, g.adjacent);
        // Where the record lacks a field, the zone must keep its default: -1 for the layers, 1
        // stair, kind 0, speed 1 and empty strings.
        EXPECT_EQ(zone.fromLayer, g.layers ? 3 : -1);
        EXPECT_EQ(zone.toLayer, g.layers ? 4 : -1);
        EXPECT_EQ(zone.stairCount, g.stairs ? 9 : 1);
        EXPECT_EQ(zone.name, g.name ? "Z" : "");
        EXPECT_EQ(zone.toKind, g.kind ? 5 : 0);
        EXPECT_EQ(zone.walkSpeed, g.speed ? 0.25f : 1.0f);
        EXPECT_EQ(zone.targetPath, g.target ? "T" : "");
    }
}

// The old form with n vertex blocks, the closed flag as given.
std::vector<Value> OldZone(int32_t closed, int32_t blocks)
{
    std::vector<Value> values{V::L(closed), V::F(0), V::F(0), V::F(0), V::F(0), V::L(0), V::L(blocks)};
    for (int32_t i = 0; i < blocks; ++i) {
        // Block i lies at (i, -1, 10i), so each point shows which block it came from: block 3
        // becomes (3, 30).
        values.insert(values.end(), {V::F(static_cast<float>(i)), V::F(-1), V::F(static_cast<float>(10 * i))});
        for (int k = 0; k < 3; ++k)
            values.push_back(V::F(0));
        values.insert(values.end(), {V::L(0), V::F(0), V::F(0), V::L(0)});
        for (int k = 0; k < 8; ++k)
            values.push_back(V::F(0));
    }
    values.push_back(V::L(0));
    // Four flags and the adjacent-floors flag, which fits versions above 1.806 up to 2.089. For a
    // later version the caller has to append the further fields.
    values.insert(values.end(), {V::L(0), V::L(0), V::L(0), V::L(1), V::L(0)});
    return values;
}

TEST_F(WalkDataTest, OldClosedOutlinesLoseTheirRepeatedPointUpTo2018)
{
    // Five blocks are written each time. A closed outline at 2.0 loses one point, an open one
    // keeps all five, and so does a closed one at 2.05.
    const struct {
        float version;
        int32_t closed;
        std::size_t points;
    } cases[] = {{2.0f, 1, 4}, {2.0f, 0, 5}, {2.05f, 1, 5}};
    for (const auto& c : cases) {
        ExclusionZone zone;
        ReadBack(Encoded(OldZone(c.closed, 5)), [&](Archive& a) {
            zone.Load(a, c.version);
            EXPECT_TRUE(a.Good());
        });
        ASSERT_EQ(zone.Count(), c.points);
        // Point 3 is unchanged in all three cases, so the point dropped is the fifth. That block
        // is (4, 40) and not a copy of the first, so the closed flag decides and not a comparison
        // of points.
        EXPECT_EQ(zone.points[3], (Vec2{3, 30})); // (x, z) of the block
        EXPECT_TRUE(zone.affectsWalking);
    }
}

TEST_F(WalkDataTest, ZonesRecordAddsTheLayersOlderFilesLack)
{
    const ExclusionZone zone = Rectangle(0, 0, 1, 1);
    // 2.0: one layer without count, height or name, then two appended.
    {
        // This single number is the zone count of the one layer; the record has no layer count
        // before it.
        std::vector<Value> values{V::L(1)};
        for (const Value& v : OldZone(0, 3))
            values.push_back(v);
        values.push_back(V::L(777));
        const std::string bytes = Encoded(values);
        WalkData data;
        ReadBack(bytes, [&](Archive& a) {
            data.Load(a, 2.0f);
            EXPECT_EQ(a.ReadLong(), 777);
        });
        // One layer read and two appended make three, which puts the old zones in the ordinary
        // layer and leaves both transition layers empty.
        ASSERT_EQ(data.GetZones().LayerCount(), 3);
        EXPECT_EQ(data.GetZones().layers[0].zones.size(), 1u);
        EXPECT_TRUE(data.GetZones().layers[1].zones.empty());
    }
    // 2.1: counted layers with heights but no names, and the cross layer appended.
    {
        // Two layers, then for the first its height of 3 and a count of one zone, with no name
        // between them.
        std::vector<Value> values{V::L(2), V::F(3), V::L(1)};
        for (const Value& v : OldZone(0, 3))
            values.push_back(v);
        values.insert(values.end(), {V::L(-1), V::L(-1), V::L(1)}); // layers and stairs, read above 2.089
        // The second layer has height 5 and no zones; the marker follows at once.
        values.insert(values.end(), {V::F(5), V::L(0), V::L(777)});
        const std::string bytes = Encoded(values);
        WalkData data;
        ReadBack(bytes, [&](Archive& a) {
            data.Load(a, 2.1f);
            EXPECT_EQ(a.ReadLong(), 777);
        });
        // Two layers were stored, so just one is appended here.
        ASSERT_EQ(data.GetZones().LayerCount(), 3);
        EXPECT_EQ(data.GetZones().layers[0].height, 3.0f);
        EXPECT_EQ(data.GetZones().layers[1].height, 5.0f);
    }
    // The current form: exactly the stored layers; below 1.804 nothing at all.
    {
        ExclusionZones zones;
        zones.layers[0].name = "Ground";
        zones.layers[0].zones.push_back(zone);
        const std::string bytes = Written([&](Archive& a) { zones.Save(a); });
        WalkData data;
        ReadBack(bytes, [&](Archive& a) { data.Load(a, CurrentFileVersion); });
        EXPECT_EQ(data.GetZones().LayerCount(), 3);
        EXPECT_EQ(data.GetZones().layers[0].name, "Ground");
        // The bytes came from the zones alone, so this also shows that walk data adds nothing of
        // its own to the record.
        EXPECT_EQ(Written([&](Archive& a) { data.Save(a); }), bytes);

        // Five differs from both the default and the stored count of three, so a load that touched
        // the layers would show.
        data.GetZones().layers.resize(5);
        ReadBack(bytes, [&](Archive& a) {
            data.Load(a, 1.8f);
            EXPECT_EQ(a.ReadLong(), 3); // nothing was read
        });
        EXPECT_EQ(data.GetZones().LayerCount(), 5);
    }
}

TEST_F(WalkDataTest, DamagedCountsStopAtTheEndOfTheData)
{
    // A count from a damaged file can be as large as the type allows, so the loader must not
    // reserve memory or loop on the strength of it.
    const int32_t huge = std::numeric_limits<int32_t>::max();
    // Each record is sound up to one level and breaks there: at the layers, the zones, the points,
    // and last with a value of the wrong type.
    const std::vector<std::vector<Value>> records{
        {V::L(huge)},                                         // layers
        {V::L(1), V::F(0), V::S(""), V::L(huge)},             // zones
        {V::L(1), V::F(0), V::S(""), V::L(1), V::L(huge)},    // points
        {V::L(1), V::F(0), V::S(""), V::L(1), V::S("text")}, // a string for a count
    };
    for (const auto& record : records) {
        WalkData data;
        ReadBack(Encoded(record), [&](Archive& a) {
            // A load may end in either of two ways, with an exception or with an archive that is
            // no longer good. Both are accepted here, but quietly succeeding is not.
            try {
                data.Load(a, CurrentFileVersion);
            } catch (const ExceptionCode&) {
                return;
            }
            EXPECT_FALSE(a.Good());
        });
        // Whichever way the load ended, the huge count must not have left more layers than the
        // default three.
        EXPECT_LE(data.GetZones().LayerCount(), 3);
    }
    // The old form's vertex count likewise.
    ExclusionZone zone;
    // The header promises a huge number of blocks, but the data ends after the first float of the
    // first block.
    ReadBack(Encoded({V::L(0), V::F(0), V::F(0), V::F(0), V::F(0), V::L(0), V::L(huge), V::F(1)}),
             [&](Archive& a) {
                 zone.Load(a, 2.0f);
                 EXPECT_FALSE(a.Good());
             });
    EXPECT_LE(zone.Count(), 1u);
}

TEST_F(WalkDataTest, CopyWalkDataFromFollowsTheSource)
{
    WalkDataReference source(new WalkData());
    ExclusionZones& zones = source->GetZones();
    // With four layers, 0 and 1 are ordinary and 2 and 3 hold the transitions.
    zones.layers.resize(4);
    zones.layers[0].name = "Ground";
    zones.layers[1].height = 300.0f;
    zones.layers[0].zones.push_back(Rectangle(0, 0, 5, 5));
    zones.layers[0].zones.back().name = "Floor";
    // This flag is not part of the saved record, so comparing bytes cannot see it and it gets its
    // own check below.
    zones.firstFlag = true;
    const std::string sourceRecord = Written([&](Archive& a) { source->Save(a); });

    // Onto nothing: new walk data, equal zones, no graph.
    WalkDataReference empty;
    // The dot calls the reference itself, which may be empty; the arrow used elsewhere reaches the
    // walk data and needs a target.
    empty.CopyWalkDataFrom(source);
    ASSERT_FALSE(empty.IsEmpty());
    // The copy must be separate walk data. A shared target would pass the byte comparison too, but
    // later edits would then change both.
    EXPECT_FALSE(empty.SameTarget(source));
    EXPECT_EQ(Written([&](Archive& a) { empty->Save(a); }), sourceRecord);
    EXPECT_TRUE(empty->GetZones().firstFlag);
    EXPECT_EQ(empty->GetWalkGraph(), nullptr);

    // Onto more layers (trimmed) and fewer (extended); the graph stays.
    for (const std::size_t layers : {6u, 2u}) {
        WalkDataReference target(new WalkData());
        target->GetZones().layers.resize(layers);
        // The graph belongs to the target, and copying zones must neither remove it nor bring one
        // over from the source.
        target->SetWalkGraph(std::make_unique<EngineWalkData>());
        target.CopyWalkDataFrom(source);
        EXPECT_EQ(Written([&](Archive& a) { target->Save(a); }), sourceRecord);
        EXPECT_NE(target->GetWalkGraph(), nullptr);
    }

    // Onto itself nothing changes; a source without target empties the copy.
    WalkDataReference same = source;
    // Both references have one target, so a copy that cleared the target first would destroy its
    // own source.
    same.CopyWalkDataFrom(source);
    EXPECT_EQ(Written([&](Archive& a) { source->Save(a); }), sourceRecord);
    // Copying from an empty reference is not ignored: it takes away the walk data the target had.
    empty.CopyWalkDataFrom(WalkDataReference());
    EXPECT_TRUE(empty.IsEmpty());
    WalkDataReference none;
    none.CopyWalkDataFrom(WalkDataReference());
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(WalkDataTest, ItemsCarryTheirWalkData)
{
    EmptyItem* item = Group("Platform");
    item->GetWalkData().Assign(WalkDataReference(new WalkData()));
    item->GetWalkData()->GetZones().layers[0].zones.push_back(Rectangle(0, 0, 2, 2));
    const std::string bytes = Written([&](Archive& a) { item->Save(a); });

    EmptyItem* copy = Group("Copy");
    ReadBack(bytes, [&](Archive& a) {
        // The item's record includes its walk data, so the copy gets some although it had none
        // assigned before.
        copy->Load(a, CurrentFileVersion);
        EXPECT_TRUE(a.Good());
    });
    ASSERT_FALSE(copy->GetWalkData().IsEmpty());
    EXPECT_EQ(copy->GetWalkData()->GetZones().layers[0].zones.size(), 1u);
}

TEST_F(WalkDataTest, LayerCodesAndNames)
{
    ExclusionZones zones;
    // With five layers the transition codes stand for the indices 3 and 4. The codes stay the same
    // when the number of layers changes, while the indices move.
    zones.layers.resize(5);
    zones.layers[1].name = "Mezzanine";
    EXPECT_EQ(zones.LayerIndexOfCode(TRANSITIONS_LAYER), 3);
    EXPECT_EQ(zones.LayerIndexOfCode(CROSS_PA_TRANSITIONS_LAYER), 4);
    EXPECT_EQ(zones.LayerIndexOfCode(1), 1);
    EXPECT_EQ(zones.LayerCodeOfIndex(3), TRANSITIONS_LAYER);
    EXPECT_EQ(zones.LayerCodeOfIndex(4), CROSS_PA_TRANSITIONS_LAYER);
    EXPECT_EQ(zones.LayerCodeOfIndex(2), 2);
    EXPECT_EQ(zones.LayerDisplayName(1), "Mezzanine");
    // The last two layers have no name here and get a fixed one by their position.
    EXPECT_EQ(zones.LayerDisplayName(3), "Transitions");
    EXPECT_EQ(zones.LayerDisplayName(4), "Cross PA Transitions");
    // With one layer the second last would be -1, so a caller has to check the index before using
    // it.
    zones.layers.resize(1);
    EXPECT_LT(zones.TransitionsLayerIndex(), 0);
    EXPECT_TRUE(zones.HasNoZones());
}

TEST_F(WalkDataTest, ZonesTurnOnAndOffWithTheirGraph)
{
    ExclusionZones zones;
    zones.layers[0].zones.push_back(Rectangle(0, 0, 1, 1));
    EngineWalkData graph;
    // The region has the same position as the zone: area 0, region 0 belongs to layer 0, zone 0,
    // and the call changes both together.
    graph.areas[0].regions.emplace_back();
    EXPECT_TRUE(zones.SetZoneAffectsWalking(0, 0, false, &graph));
    EXPECT_FALSE(zones.layers[0].zones[0].affectsWalking);
    EXPECT_FALSE(graph.areas[0].regions[0].bounding);
    EXPECT_TRUE(zones.SetZoneAffectsWalking(0, 0, true, &graph));
    EXPECT_TRUE(graph.areas[0].regions[0].bounding);
    // Layer 0 has one zone and there are three layers, so 1 and 3 are the first indices past the
    // end. Such a call returns false and changes nothing.
    for (const auto& [layer, zone] : {std::pair{0, 1}, std::pair{3, 0}, std::pair{-1, 0}, std::pair{0, -1}})
        EXPECT_FALSE(zones.SetZoneAffectsWalking(layer, zone, false, &graph));
    EXPECT_TRUE(zones.layers[0].zones[0].affectsWalking);
}

TEST_F(WalkDataTest, WorldOutlinesAndEdgeRectangles)
{
    Matrix4 shift;
    // Zones are flat, and their second coordinate runs along the world's z axis, so (0, 0) goes to
    // (100, 50) and the middle number of the shift plays no part.
    shift.SetTranslation(100, 0, 50);
    // The point put in beforehand shows both results: a refused zone leaves it alone, an accepted
    // one replaces it instead of adding to it.
    ClosedPolygon out{{9, 9}};
    ExclusionZone pair;
    pair.points = {{0, 0}, {1, 1}};
    EXPECT_FALSE(ZoneToWorldPolygon(out, pair, shift));
    EXPECT_EQ(out.points, (std::deque<Vec2>{{9, 9}}));
    EXPECT_TRUE(ZoneToWorldPolygon(out, Rectangle(0, 0, 10, 20), shift));
    EXPECT_EQ(out.points, (std::deque<Vec2>{{100, 50}, {110, 50}, {110, 70}, {100, 70}}));

    ExclusionZones zones;
    zones.layers[1].zones.push_back(Rectangle(0, 0, 40, 60)); // start edge (0,0)-(40,0), end (0,60)-(40,60)
    ClosedPolygon start{{1, 1}}, end{{1, 1}};
    BuildTransitionEdgeRects(zones, Matrix4Identity, start, end, 0);
    ASSERT_EQ(start.Count(), 4u);
    // Each rectangle lies across its edge and reaches to both sides. For the start edge at y 0,
    // the points at 9 and -9 are inside and the one at 11 is outside.
    EXPECT_TRUE(start.Contains({20, 9}));
    EXPECT_TRUE(start.Contains({20, -9}));
    EXPECT_FALSE(start.Contains({20, 11}));
    EXPECT_FALSE(start.IsClockwise());
    EXPECT_TRUE(end.Contains({20, 51}));
    EXPECT_TRUE(end.Contains({20, 69}));
    EXPECT_FALSE(end.Contains({20, 40}));

    // A transition of three points has no end edge: no rectangles at all.
    zones.layers[1].zones[0].points.pop_back();
    // Both polygons still hold the rectangles of the call before, so counts of 0 show that they
    // are emptied.
    BuildTransitionEdgeRects(zones, Matrix4Identity, start, end, 0);
    EXPECT_EQ(start.Count(), 0u);
    EXPECT_EQ(end.Count(), 0u);
    BuildTransitionEdgeRects(zones, Matrix4Identity, start, end, 7);
    EXPECT_EQ(start.Count(), 0u);
}

TEST_F(WalkDataTest, HeightGridsInterpolateOverTheEyeHeight)
{
    WalkSettings& settings = TheSceneEngine.GetWalkSettings();
    // The settings belong to the engine and outlast the test, so they are copied here and put back
    // below.
    const WalkSettings saved = settings;
    HeightGrid grid;
    EXPECT_EQ(grid.Height({0.5f, 0.5f}), 180.0f); // no heights: the eye height
    grid.uBreaks = {0, 1};
    grid.vBreaks = {0, 1};
    // The outer index follows v and the inner one u: the value at u 0, v 1 is 6.
    grid.heights = {{2, 4}, {6, 8}};
    // The middle is the mean of all four heights, 5, on top of the eye height of 180.
    EXPECT_FLOAT_EQ(grid.Height({0.5f, 0.5f}), 185.0f);
    EXPECT_FLOAT_EQ(grid.Height({-3.0f, 9.0f}), 186.0f); // clamped to u 0, v 1
    // NaN passes through ordinary comparisons as false, so it needs care; here it counts as u 0,
    // which gives the height 2.
    EXPECT_FLOAT_EQ(grid.Height({std::nanf(""), 0.0f}), 182.0f);
    // The flag scales both parts by the same factor of 0.4: 180 becomes 72 and 5 becomes 2.
    settings.unitFlag = 1;
    EXPECT_FLOAT_EQ(grid.Height({0.5f, 0.5f}), 72.0f + 2.0f);
    settings = saved;
    grid.MakeFlat(7.0f);
    EXPECT_FLOAT_EQ(grid.Height({0.3f, 0.9f}), 187.0f);
}

TEST_F(WalkDataTest, StairProfiles)
{
    Matrix4 placement;
    placement.FromAxes({10, 2, 20}, {0, 0, 4}, {0, 6, 0}, {12, 0, 0}); // u along z, v along x, 6 up
    HeightGrid grid;
    BuildStairProfile(placement, 3, grid);
    // Three stairs give 2 * 3 + 1 = 7 breaks. Each riser takes a tenth of a tread, 0.1 / 3, so
    // that the height climbs over a short distance instead of jumping at one point.
    const std::vector<float> v{0.0f, 1.0f / 3, 1.0f / 3 + 0.1f / 3, 2.0f / 3, 2.0f / 3 + 0.1f / 3, 1.0f, 1.0f};
    ASSERT_EQ(grid.vBreaks.size(), v.size());
    for (std::size_t i = 0; i < v.size(); ++i)
        EXPECT_FLOAT_EQ(grid.vBreaks[i], v[i]) << i;
    // Each stair rises 6 / 3 = 2 above the base height of 2. Both values in a row are equal
    // because the height does not change across the stairs.
    const std::vector<float> h{2, 2, 4, 4, 6, 8, 8};
    ASSERT_EQ(grid.heights.size(), h.size());
    for (std::size_t i = 0; i < h.size(); ++i)
        EXPECT_EQ(grid.heights[i], (std::vector<float>{h[i], h[i]})) << i;
    EXPECT_TRUE(grid.transformSet);
    // Halfway up the first tread, on the top, and past the top.
    EXPECT_FLOAT_EQ(grid.Height({10 + 2, 22}), 182.0f);
    // The point is given in world coordinates: x 16 is (16 - 10) / 12 = 0.5 in v, which lies on
    // the level stretch of height 4.
    EXPECT_FLOAT_EQ(grid.Height({10 + 6, 22}), 184.0f);
    // Here v would be 40 / 12, which is held at 1, so the top height of 8 applies.
    EXPECT_FLOAT_EQ(grid.Height({10 + 40, 22}), 188.0f);

    // One stair, none or a negative number all give a plain slope from 2 to 8, which is 5 in the
    // middle.
    for (const int32_t stairs : {1, 0, -4}) {
        BuildStairProfile(placement, stairs, grid);
        EXPECT_EQ(grid.vBreaks, (std::vector<float>{0, 1, 1}));
        EXPECT_FLOAT_EQ(grid.Height({10 + 6, 22}), 185.0f); // a ramp
    }
    // Two breaks per stair would overflow the 32-bit count here, so the number of stairs has to be
    // capped before it is used.
    BuildStairProfile(placement, std::numeric_limits<int32_t>::max(), grid);
    EXPECT_LE(grid.vBreaks.size(), 10002u);
}

TEST_F(WalkDataTest, TransitionGridsWithoutBothLayersAreFlat)
{
    ExclusionZones zones;
    zones.layers.resize(4);
    zones.layers[1].height = 300;
    ExclusionZone stairs = Rectangle(0, 0, 20, 60);
    stairs.fromLayer = 0;
    stairs.toLayer = 1;
    HeightGrid grid;
    BuildTransitionWalkRegion(zones, nullptr, Matrix4Identity, stairs, grid);
    // The point is the centre of the rectangle, and 150 is halfway between layer 0 at height 0 and
    // layer 1 at 300.
    EXPECT_FLOAT_EQ(grid.Height({10, 30}), 180.0f + 150.0f);

    ExclusionZone noFrom = stairs;
    noFrom.fromLayer = -1;
    ExclusionZone triangle = stairs;
    triangle.points.pop_back();
    for (const ExclusionZone& zone : {noFrom, triangle}) {
        // The grid still holds the result of the call before, so the zeros and the identity
        // transform show that it is reset when the zone cannot be used.
        BuildTransitionWalkRegion(zones, nullptr, Matrix4Identity, zone, grid);
        EXPECT_EQ(grid.heights, (std::vector<std::vector<float>>{{0, 0}, {0, 0}}));
        EXPECT_EQ(grid.transform, Matrix3Identity);
    }
}

TEST_F(WalkDataTest, DrawingColoursEachLayer)
{
    ExclusionZones zones;
    zones.layers.resize(4); // 0, 1 ordinary; 2 transitions; 3 cross
    zones.layers[1].zones = {Rectangle(0, 0, 1, 1), Rectangle(2, 2, 3, 3), Rectangle(4, 4, 5, 5)};
    zones.layers[0].zones = {Rectangle(0, 0, 9, 9)};
    ExclusionZone triangle = Rectangle(0, 0, 1, 1);
    triangle.points.pop_back();
    zones.layers[2].zones = {Rectangle(0, 0, 2, 6), triangle};

    SceneNodePolygon node(nullptr, false);
    // Cleared first, so that the check after drawing proves that the call itself asked for the
    // rebuild.
    node.rebuild = false;
    DrawExclusionZones(zones, &node, 1, 1, 2, false);
    EXPECT_TRUE(node.rebuild);
    const auto colourAt = [&](std::size_t vertex) { return node.lines[vertex].colour; };
    // Layer 0 grey, layer 1: zone 0 green (zone 1 selected), zone 1 magenta,
    // zone 2 under edit, then the quadrilateral transition with its arrow and
    // the triangle as a closed outline.
    ASSERT_EQ(node.lines.size(), 8u + 8 + 8 + 22 + 6);
    // Each line takes two vertices, so a rectangle fills 8, and the indices 0, 8 and 16 are the
    // first vertices of three outlines in a row.
    EXPECT_EQ(colourAt(0), PackColorARGB({0.15f, 0.15f, 0.15f, 1}));
    EXPECT_EQ(colourAt(8), PackColorARGB({0, 1, 0, 1}));
    EXPECT_EQ(colourAt(16), PackColorARGB({1, 0, 1, 1}));

    // Emptied so that the loop sees just the vertices of the second call, where the last argument
    // gives every line one colour.
    node.lines.clear();
    DrawExclusionZones(zones, &node, 2, 0, -1, true);
    for (const ColouredVertex& vertex : node.lines)
        EXPECT_EQ(vertex.colour, PackColorARGB({0.3f, 0.3f, 0, 1}));
    // Drawing without a node must simply do nothing.
    DrawExclusionZones(zones, nullptr, 0, 0, 0, false);
}

} // namespace
} // namespace tarvik::testing
