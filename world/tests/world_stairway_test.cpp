// The stairway and its generator: part frames and the vertices they place,
// each surface in its face group, winding against the normals, the opening
// the area above cuts, the record and damaged records.
#include "core/fuzz/quiet_output.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/vertex_stream.h"
#include "engine/scene/walk_data.h"
#include "engine/scene/walk_graph.h"
#include "world/meshgen/stairway.h"
#include "world/model/portal_area.h"
#include "world/model/portal_process_area.h"
#include "world/model/portal_stairway.h"
#include "world/model/shape_walk.h"
#include "world/tests/world_fixture.h"

#include <cmath>
#include <cstdio>
#include <tuple>

namespace tarvik::testing {
namespace {

class StairwayTest : public WorldTest {
protected:
    StairwayTest() { previous = RegisterShapeMaker(StairwayShapeCode, nullptr); RegisterStairwayShape(); }
    ~StairwayTest() override { RegisterShapeMaker(StairwayShapeCode, previous); }

    // A 400 x 400 footprint around the origin, without a parent: floor at 0,
    // ceiling 360 above it.
    std::unique_ptr<PortalStairway> Make(bool single, int32_t steps)
    {
        auto stairs = std::make_unique<PortalStairway>(ShapeContext{}, true);
        stairs->polygons.push_back(Square(stairs.get(), 400.0f, 0.0f));
        stairs->singleFlight = single;
        stairs->stepCount = steps;
        stairs->width = 0.5f;
        stairs->depth = 0.25f;
        stairs->Refresh();
        return stairs;
    }
    static std::vector<MeshVertex> Group(SceneNodeTriMesh& node, int32_t surface)
    {
        const MaterialGroup& g = *node.GetGroups().at(static_cast<size_t>(StairwayFaceGroup[surface]));
        const auto* v = static_cast<const MeshVertex*>(node.GetStreams().at(0)->LockVertices());
        return std::vector<MeshVertex>(v + g.first, v + g.first + g.count);
    }
    static void ExpectNear(const Vec3& a, const Vec3& b, const char* what)
    {
        EXPECT_LT(a.Distance(b), 1e-3f) << what << ": " << a.x << " " << a.y << " " << a.z;
    }

    ShapeMaker previous;
};

TEST_F(StairwayTest, SingleFlightVerticesFollowTheWholeFrame)
{
    auto stairs = Make(true, 2);
    // Orientation 0: O = vertex 1 (200, 0, -200), X to vertex 2 (0, 0, 400),
    // Z to vertex 0 (-400, 0, 0), Y (0, 360, 0).
    SceneNodeTriMesh& node = *stairs->InteriorMesh();
    const std::vector<MeshVertex> tops = Group(node, StairTop);
    ASSERT_EQ(tops.size(), 2u * 4u * 6u); // top, underside and both sides per step
    ExpectNear(tops[0].position, {200, 180, -200}, "(0 1/2 0)");
    ExpectNear(tops[1].position, {200, 180, 200}, "(1 1/2 0)");
    ExpectNear(tops[2].position, {0, 180, -200}, "(0 1/2 1/2)");
    ExpectNear(tops[5].position, {0, 180, 200}, "(1 1/2 1/2)");
    ExpectNear(tops[0].normal, {0, 360, 0}, "normal along Y");
    ExpectNear(tops[6].position, {200, 0, -200}, "first underside on the floor");
    // The second step's underside lies two step heights below its top.
    ExpectNear(tops[24 + 6].position, {0, 0, -200}, "(0 0 1/2)");
    ExpectNear(tops[24].position, {0, 360, -200}, "(0 1 1/2)");

    const std::vector<MeshVertex> fronts = Group(node, StairFront);
    ASSERT_EQ(fronts.size(), 3u * 6u); // two risers, no back face, the end face
    ExpectNear(fronts[0].position, {200, 0, -200}, "riser (0 0 0)");
    ExpectNear(fronts[2].position, {200, 180, -200}, "riser (0 1/2 0)");
    ExpectNear(fronts[0].normal, {400, 0, 0}, "riser normal -Z");
    ExpectNear(fronts[6].position, {0, 180, -200}, "riser (0 1/2 1/2)");
    ExpectNear(fronts[12].position, {-200, 0, -200}, "end face (0 0 1)");
    ExpectNear(fronts[13].position, {-200, 360, -200}, "end face (0 1 1)");
    for (int32_t s : {LeftStairTop, RightStairTop, StairConnection, WallFrontBack, WallSide, LeftStairFront,
                      RightStairFront})
        EXPECT_EQ(node.GetGroups().at(static_cast<size_t>(StairwayFaceGroup[s]))->count, 0) << s;
}

TEST_F(StairwayTest, TwoFlightsFillTheirOwnFaceGroups)
{
    auto stairs = Make(false, 2);
    SceneNodeTriMesh& node = *stairs->InteriorMesh();
    struct Case {
        int32_t surface;
        size_t quads;
    } cases[] = {{LeftStairTop, 6}, {RightStairTop, 6}, {WallFrontBack, 4}, {WallSide, 2},
                 {StairConnection, 6}, {LeftStairFront, 3}, {RightStairFront, 5}, {StairTop, 0}, {StairFront, 0}};
    size_t total = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(Group(node, c.surface).size(), 6 * c.quads) << c.surface;
        total += 6 * c.quads;
    }
    EXPECT_EQ(node.GetVertexCount(), total);
    // Left flight: O, X w/2 = (0, 0, 100), Y/2 = (0, 180, 0), Z (1 - d) = (-300, 0, 0).
    const std::vector<MeshVertex> left = Group(node, LeftStairTop);
    ExpectNear(left[0].position, {200, 90, -200}, "(0 1/2 0)");
    ExpectNear(left[1].position, {200, 90, -100}, "(1 1/2 0)");
    ExpectNear(left[2].position, {50, 90, -200}, "(0 1/2 1/2)");
    ExpectNear(left[0].normal, {0, 180, 0}, "normal has the flight's rise");
    // Connection: O + Y/2 + Z (1 - d) - Y/N = (-100, 0, -200), X, T = (0, 180, 0), Z d = (-100, 0, 0).
    const std::vector<MeshVertex> connection = Group(node, StairConnection);
    ExpectNear(connection[0].position, {-100, 0, -200}, "(0 0 0)");
    ExpectNear(connection[1].position, {-200, 0, -200}, "(0 0 1)");
    ExpectNear(connection[2].position, {-100, 0, 200}, "(1 0 0)");
    ExpectNear(connection[6].position, {-100, 180, -200}, "top (0 1 0)");
    // The second flight's first step reaches one step below its base, into the connection.
    const std::vector<MeshVertex> right = Group(node, RightStairFront);
    ExpectNear(right[6].position, TransformCoord(Vec3(0, -0.5f, 0), stairs->partFrames[1]), "back face (0 -1/N 0)");

    // Every triangle's (b - a) x (c - a) points against its normal.
    const auto* v = static_cast<const MeshVertex*>(node.GetStreams().at(0)->LockVertices());
    for (uint32_t i = 0; i < node.GetVertexCount(); i += 3) {
        const Vec3 cross = (v[i + 1].position - v[i].position).Cross(v[i + 2].position - v[i].position);
        EXPECT_LT(cross.Dot(v[i].normal), 0.0f) << "triangle " << i / 3;
    }
}

TEST_F(StairwayTest, OneStepFlightsAreRamps)
{
    auto stairs = Make(false, 1);
    SceneNodeTriMesh& node = *stairs->InteriorMesh();
    EXPECT_EQ(Group(node, LeftStairFront).size(), 0u);
    EXPECT_EQ(Group(node, LeftStairTop).size(), 5u * 6u); // slope, underside, end, floor strip, outer side
    StairFrame connection;
    PortalStairway::ComputeConnectionFrame(*stairs, connection);
    ExpectNear(connection.y, {0, 36, 0}, "a tenth of the rise");
}

TEST_F(StairwayTest, OpeningOutlineAndFrames)
{
    auto stairs = Make(false, 4);
    stairs->width = 0.9f;
    stairs->fullHoleGeneration = false;
    std::vector<Vec2> outline;
    stairs->GetOpeningOutline(outline, false);
    // Across 0.45 to 1 over the whole length: x from 200 - ... along -x, z from -200 + 180 to 200.
    ASSERT_EQ(outline.size(), 4u);
    const Vec2 expected[4] = {{200, -20}, {200, 200}, {-200, 200}, {-200, -20}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(outline[static_cast<size_t>(i)].x, expected[i].x, 1e-3f) << i;
        EXPECT_NEAR(outline[static_cast<size_t>(i)].y, expected[i].y, 1e-3f) << i;
    }
    stairs->fullHoleGeneration = true;
    stairs->GetOpeningOutline(outline, false);
    EXPECT_EQ(outline.size(), 4u);
    EXPECT_EQ(outline[0], Vec2(-200, -200));

    // Orientation 90 starts at vertex 2 with the across axis towards vertex 3.
    stairs->orientation = 90;
    StairFrame f;
    PortalStairway::ComputeBaseFrame(*stairs, f);
    ExpectNear(f.origin, {200, 0, 200}, "origin");
    ExpectNear(f.x, {-400, 0, 0}, "across");
    stairs->orientation = 45;
    PortalStairway::ComputeBaseFrame(*stairs, f);
    ExpectNear(f.x, {0, 0, 0}, "degenerate");
    // Without a parent the ceiling is above the floor.
    EXPECT_GT(stairs->GetCeilingPoint(false).y, stairs->GetFloorPoint(false).y);
    EXPECT_EQ(stairs->GetFloorPoint(false).y, 0.0f);

    stairs->SelectSurface(8);
    stairs->AssignTextureByName(MaterialId::Untracked(77), 0);
    for (int32_t s = 0; s < StairwaySurfaceCount; ++s)
        EXPECT_EQ(stairs->surfaces[static_cast<size_t>(s)].interior.material == MaterialId::Untracked(77), s == 8) << s;
}

TEST_F(StairwayTest, RecordRoundTripsAndCopiesKeepEveryField)
{
    auto stairs = Make(false, 3);
    stairs->orientation = 180;
    stairs->currentSurface = 6;
    stairs->fullHoleGeneration = false;
    stairs->position = {5, 0, 7};
    stairs->surfaces[4].interior.lengthU = 33.0f;
    stairs->Refresh();
    const std::string bytes = Written(*stairs);
    std::unique_ptr<PortalShape> read;
    ASSERT_TRUE(ReadBack(bytes, CurrentFileVersion, read));
    auto* copy = dynamic_cast<PortalStairway*>(read.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->orientation, 180);
    EXPECT_EQ(copy->stepCount, 3);
    EXPECT_EQ(copy->width, 0.5f);
    EXPECT_EQ(copy->currentSurface, 6);
    EXPECT_FALSE(copy->fullHoleGeneration);
    EXPECT_EQ(copy->position, Vec3(5, 0, 7));
    EXPECT_EQ(copy->surfaces[4].interior.lengthU, 33.0f);
    EXPECT_EQ(copy->surfaces[4].interior.faceGroup, copy->InteriorMesh()->GetGroup(4));
    copy->UpdateBoundingBox();
    EXPECT_TRUE(Written(*copy) == bytes);
    copy->Refresh(); // keeps the stored mesh
    copy->Refresh(); // builds it again from the shape
    ASSERT_EQ(copy->InteriorMesh()->GetVertexCount(), stairs->InteriorMesh()->GetVertexCount());
    {
        const auto* a = static_cast<const MeshVertex*>(copy->InteriorMesh()->GetStreams().at(0)->LockVertices());
        const auto* b = static_cast<const MeshVertex*>(stairs->InteriorMesh()->GetStreams().at(0)->LockVertices());
        for (uint32_t i = 0; i < copy->InteriorMesh()->GetVertexCount(); ++i) {
            ASSERT_EQ(a[i].position, b[i].position) << i;
            ASSERT_EQ(a[i].normal, b[i].normal) << i;
            ASSERT_EQ(a[i].uv, b[i].uv) << i << " " << a[i].uv.x << " " << b[i].uv.x << " " << a[i].uv.y << " " << b[i].uv.y;
        }
    }

    std::unique_ptr<PortalShape> clone = stairs->Clone(false);
    auto* twin = dynamic_cast<PortalStairway*>(clone.get());
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->orientation, 180);
    EXPECT_EQ(twin->stepCount, 3);
    EXPECT_EQ(twin->currentSurface, 6);
    EXPECT_FALSE(twin->fullHoleGeneration);
    EXPECT_EQ(twin->surfaces[4].interior.lengthU, 33.0f);
    EXPECT_EQ(twin->surfaces[4].interior.faceGroup, nullptr); // no nodes: nothing of the source's
}

TEST_F(StairwayTest, DamagedBodyLoadsWithoutBuilding)
{
    auto stairs = Make(false, 3);
    stairs->polygons[0].vertices.resize(3);
    stairs->stepCount = 0;
    stairs->Refresh(); // three footprint vertices: nothing built, nothing read past the ring
    EXPECT_EQ(stairs->InteriorMesh()->GetVertexCount(), 0u);
    std::vector<Vec2> outline;
    stairs->fullHoleGeneration = false;
    stairs->GetOpeningOutline(outline, true);
    EXPECT_TRUE(outline.empty());
    std::unique_ptr<PortalShape> read;
    ASSERT_TRUE(ReadBack(Written(*stairs), CurrentFileVersion, read));
    auto* copy = dynamic_cast<PortalStairway*>(read.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->stepCount, 1);
    copy->Refresh();
    EXPECT_EQ(copy->InteriorMesh()->GetVertexCount(), 0u);

    QuietOutput quiet;
    const std::string bytes = Written(*Make(false, 2));
    for (size_t cut = 0; cut < bytes.size(); cut += 97) {
        std::unique_ptr<PortalShape> damaged;
        EXPECT_FALSE(ReadBack(std::string_view(bytes).substr(0, cut), CurrentFileVersion, damaged)) << cut;
    }
}

} // namespace
} // namespace tarvik::testing

namespace tarvik::testing {
namespace {

// The shape-record fuzz target's seeds of areas and stairways read back.
TEST_F(StairwayTest, AreaAndStairwaySeedsAreSoundRecords)
{
    RegisterShapeMaker(5, nullptr);
    RegisterAreaShape();
    auto stairs = Make(false, 3);
    auto single = Make(true, 1);
    auto area = std::make_unique<PortalArea>(ShapeContext{});
    area->polygons.push_back(Square(area.get(), 300.0f, 0.0f));
    area->position = {1, 2, 3};
    area->Refresh();
    const ShapeMaker previousArea = RegisterShapeMaker(ProcessAreaShapeCode, nullptr);
    RegisterProcessAreaShape();
    auto room = std::make_unique<PortalProcessArea>(ShapeContext{}, true);
    room->polygons.push_back(Square(room.get(), 500.0f, 0.0f));
    room->polygons.push_back(Square(room.get(), 500.0f, 300.0f));
    room->SyncFaceTextures();
    room->SetTesselationU(1);
    room->Refresh();
    const std::pair<const char*, PortalShape*> seeds[] = {{"stairway_record", stairs.get()},
                                                          {"single_stairway_record", single.get()},
                                                          {"area_record", area.get()},
                                                          {"process_area_record", room.get()}};
    for (const auto& [name, shape] : seeds) {
        const std::string path = std::string(TARVIK_TEST_SOURCE_DIR) + "/fuzz/corpus/shape_file/" + name;
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr) << name;
        std::string bytes;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            bytes.append(buffer, n);
        std::fclose(f);
        std::unique_ptr<PortalShape> read;
        EXPECT_TRUE(ReadBack(std::string_view(bytes).substr(1), CurrentFileVersion, read)) << name;
        EXPECT_EQ(read ? read->ShapeTypeCode() : 0, shape->ShapeTypeCode()) << name;
    }
    room.reset();
    RegisterShapeMaker(ProcessAreaShapeCode, previousArea);
}

TEST_F(StairwayTest, WalkSurfaceClimbsTheStepsAndPathsTurnOnTheConnection)
{
    const float eye = TheSceneEngine.GetWalkSettings().GetForwardSpeed();
    // Single flight of two steps along Z = (-400, 0, 0) from O = (200, 0, -200):
    // each step edge ramps over a tenth of a step, the last step up to the top.
    auto single = Make(true, 2);
    BuildShapeWalkGraph(*single);
    const EngineWalkData& flight = *single->GetWalkData()->GetWalkGraph();
    const struct {
        float v, height;
    } rows[] = {{0.0f, 0.0f}, {0.25f, 0.0f}, {0.5f, 0.0f}, {0.525f, 90.0f}, {0.55f, 180.0f}, {0.8f, 280.0f}, {1.0f, 360.0f}};
    for (const auto& row : rows)
        EXPECT_NEAR(flight.heightGrids.at(0).Height({200.0f - 400.0f * row.v, 0.0f}) - eye, row.height, 1e-2f)
            << row.v;
    EXPECT_FALSE(flight.areas.at(0).autoWalkEnabled);

    // Connections: the foot's quad reaches 20 back onto the floor and 10 onto
    // the flight, across the flight's whole width; none for an area index or
    // for an item it does not join.
    std::vector<WalkRecord> records;
    single->BuildWalkData(records, single.get(), -1);
    ASSERT_EQ(records.size(), 2u);
    const Vec2 foot[] = {{220, -200}, {220, 200}, {190, 200}, {190, -200}};
    ASSERT_EQ(records[0].outlines[0].Count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(records[0].outlines[0].points[static_cast<size_t>(i)].Distance(foot[i]), 1e-3f) << i;
    EXPECT_EQ(records[0].links.at(1).first, single.get());
    EXPECT_EQ(records[0].path, 0);
    const Vec2 top[] = {{-220, -200}, {-220, 200}, {-190, 200}, {-190, -200}};
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(records[1].outlines[0].points[static_cast<size_t>(i)].Distance(top[i]), 1e-3f) << i;
    EXPECT_EQ(records[1].links.at(0).first, single.get());
    EXPECT_EQ(records[1].path, 1);
    records.clear();
    single->BuildWalkData(records, single.get(), 0);
    auto other = Make(true, 2);
    single->BuildWalkData(records, other.get(), -1);
    EXPECT_TRUE(records.empty());

    // Two flights: the ground rises on the first flight, is level on the
    // connection at half the rise and rises on the second to the top; the
    // guide paths run up and back down with headings along each leg.
    auto twin = Make(false, 4);
    BuildShapeWalkGraph(*twin);
    const EngineWalkData& flights = *twin->GetWalkData()->GetWalkGraph();
    const Matrix4& world = twin->GetWorldMatrix();
    const auto ground = [&](int frame, float x, float y, float z) {
        return Vec3(x, y, z) * twin->partFrames[static_cast<size_t>(frame)] * world;
    };
    for (const auto& [frame, x, y, z] :
         {std::tuple{0, 0.5f, 0.0f, 0.0f}, std::tuple{2, 0.5f, 1.0f, 0.5f}, std::tuple{1, 0.5f, 1.0f, 1.0f}}) {
        const Vec3 p = ground(frame, x, y, z);
        EXPECT_NEAR(flights.heightGrids.at(0).Height(p.ToVec2XZ()) - eye, p.y, 1e-2f) << frame;
    }
    const WalkArea& area = flights.areas.at(0);
    EXPECT_TRUE(area.autoWalkEnabled);
    ASSERT_EQ(area.paths[0].points.size(), 6u);
    ASSERT_EQ(area.paths[1].points.size(), 6u);
    ASSERT_EQ(area.paths[0].yaws.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_LT(area.paths[0].points[i].Distance(area.paths[1].points[5 - i]), 1e-3f) << i;
    // Up the first flight along -x, down it along +x.
    EXPECT_NEAR(area.paths[0].yaws[0], 6.283f - HALF_PI, 1e-3f);
    EXPECT_NEAR(area.paths[1].yaws[5], HALF_PI, 1e-3f);
    // The first point is up the middle of the first flight, 0.7 of the way to
    // the middle of the connection.
    const Vec2 start = ground(0, 0.5f, 0.0f, 0.0f).ToVec2XZ(), end = ground(0, 0.5f, 0.0f, 1.0f).ToVec2XZ();
    const Vec2 along = end - start, first = area.paths[0].points[0] - start;
    EXPECT_NEAR(along.x * first.y - along.y * first.x, 0.0f, 1e-1f);
    EXPECT_GT(first.Length(), 0.7f * along.Length());
}

} // namespace
} // namespace tarvik::testing
