// The floor and ceiling generators and the generator base: area and holes,
// normals and texture coordinates, the stream the node gets, the wireframe
// form and the edge strips.
#include "core/math/plane_frame.h"
#include "engine/scene/vertex_stream.h"
#include "world/tests/world_fixture.h"

#include <cmath>

namespace tarvik::testing {
namespace {

// Builds prisms and hand-fed vertex lists, runs them through the shared floor generator and the
// generator base, and measures the triangles found in the node's first vertex stream. Area2D gives
// a triangle's area as seen from above, and Vertices gives the raw vertices to measure. State is
// shared through the generator singleton and the global TheMeshVertices, so the tests clear the
// cuts or call Reset around their builds. In a shape's node, group 0 is the floor and group 1 the
// ceiling, both ranges of one vertex buffer.
float Area2D(const Vec3& a, const Vec3& b, const Vec3& c)
{
    // Half the cross product of two edges in x and z; y plays no part, so an upright triangle
    // counts as zero. The x, z points (0,0), (2,0), (0,3) give 0.5 * |2*3 - 0*0| = 3.
    return 0.5f * std::fabs((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z));
}

// The cast holds only for nodes that carry full MeshVertex records; the line form made by
// FinishNode holds bare floats and is read as such.
const MeshVertex* Vertices(SceneNodeTriMesh& node)
{
    return static_cast<const MeshVertex*>(node.GetStreams().at(0)->LockVertices());
}

class FloorTest : public WorldTest {};

TEST_F(FloorTest, FloorWithAStairOpeningCoversItsAreaMinusTheHole)
{
    auto shape = MakePrism(1000.0f, 300.0f);
    shape->SetTesselationTB(4);
    shape->SyncFaceTextures();
    MeshGeneratorFloor* floor = MeshGeneratorFloor::GetInstance();
    floor->cutTriangles.clear();
    // The arguments run least x, least z, greatest x, greatest z, so the opening is 200 by 400, as
    // the check on the triangle centres below expects.
    CutRectangle(floor->cutTriangles, -200.0f, -100.0f, 0.0f, 300.0f, 0.0f);
    shape->Refresh();
    // Refresh has used the cuts by now. The singleton keeps its list between builds, so leaving
    // them here would cut the same hole into later floors.
    floor->cutTriangles.clear();

    SceneNodeTriMesh* node = shape->InteriorMesh();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetVertexFormat(), 274);
    EXPECT_EQ(node->GetVertexSize(), 32u);
    EXPECT_EQ(node->primitiveKind, 1);
    const MaterialGroup& floorGroup = *node->GetGroups()[0];
    const MaterialGroup& ceilingGroup = *node->GetGroups()[1];
    EXPECT_EQ(floorGroup.first, 0);
    // The ceiling's range starts where the floor's ends, the two counts fill the buffer exactly,
    // and the stream is allocated without slack.
    EXPECT_EQ(ceilingGroup.first, floorGroup.count);
    EXPECT_EQ(node->GetVertexCount(), static_cast<uint32_t>(floorGroup.count + ceilingGroup.count));
    EXPECT_EQ(node->GetStreams().at(0)->GetAllocatedSize(), node->GetVertexCount() * 32u);
    // The loop below reads i + 1 and i + 2, so a count that is no multiple of three would run into
    // the ceiling's vertices.
    ASSERT_EQ(floorGroup.count % 3, 0);

    const MeshVertex* v = Vertices(*node);
    double area = 0.0;
    for (int32_t i = 0; i < floorGroup.count; i += 3) {
        const Vec3 &a = v[i].position, &b = v[i + 1].position, &c = v[i + 2].position;
        const float piece = Area2D(a, b, c);
        // Added before the sliver test, so that the total takes in each triangle; only the checks
        // on position, normal and texture coordinates are skipped for slivers.
        area += piece;
        if (piece < 0.01f)
            continue; // slivers along a cut's edge cover nothing
        // Corners may lie on the opening's border, so the centre decides: a centre strictly inside
        // means that the triangle covers part of the hole.
        const Vec3 centre = (a + b + c) / 3.0f;
        EXPECT_FALSE(centre.x > -200.0f && centre.x < 0.0f && centre.z > -100.0f && centre.z < 300.0f)
            << "a triangle over the opening at " << centre.x << ", " << centre.z << ": " << a.x << "," << a.z << " "
            << b.x << "," << b.z << " " << c.x << "," << c.z;
        for (int k = 0; k < 3; ++k) {
            const MeshVertex& m = v[i + k];
            EXPECT_EQ(m.normal, Vec3(0.0f, 1.0f, 0.0f));
            EXPECT_EQ(m.position.y, 0.0f);
            // Half the side is 500. The grid is laid with a margin beyond the outline, and these
            // bounds show that the margin has been cut off.
            EXPECT_LE(std::fabs(m.position.x), 500.01f);
            EXPECT_LE(std::fabs(m.position.z), 500.01f);
            // The interior floor mirrors u of the floor placement's mapping.
            const Vec2 mapped = shape->floorTextures.interior.MapPoint(m.position);
            // A mapped u of 0.3 must arrive as 0.7, while v is taken over unchanged.
            EXPECT_NEAR(m.uv.x, 1.0f - mapped.x, 1e-4f);
            EXPECT_NEAR(m.uv.y, mapped.y, 1e-4f);
        }
    }
    // 1,000,000 less 80,000 leaves 920,000. An overlap would raise the sum and a gap would lower
    // it, which the checks on single triangles cannot see.
    EXPECT_NEAR(area, 1000.0 * 1000.0 - 200.0 * 400.0, 1.0);
    for (int32_t i = ceilingGroup.first; i < ceilingGroup.first + ceilingGroup.count; ++i) {
        EXPECT_EQ(v[i].normal, Vec3(0.0f, -1.0f, 0.0f));
        EXPECT_EQ(v[i].position.y, 300.0f);
    }

    // Seen from outside the normals turn and the winding reverses.
    SceneNodeTriMesh* outside = shape->ExteriorMesh();
    const MeshVertex* w = Vertices(*outside);
    // One vertex of each group stands for its face: the floor's normal now points down and the
    // ceiling's up, away from the room.
    EXPECT_EQ(w[0].normal, Vec3(0.0f, -1.0f, 0.0f));
    const MaterialGroup& outerCeiling = *outside->GetGroups()[1];
    EXPECT_EQ(w[outerCeiling.first].normal, Vec3(0.0f, 1.0f, 0.0f));
}

TEST_F(FloorTest, GridSplitsTheFaceIntoCellsWithTheMargin)
{
    // The triangle counts are lower bounds, since cutting the grid to the outline can split a cell
    // into more than two pieces.
    struct Case {
        int32_t tesselationTB;
        int32_t tesselationU;
        size_t minTriangles;
    } cases[] = {{0, 0, 2}, {1, 0, 4}, {1, 2, 4}, {3, 0, 16}};
    for (const Case& c : cases) {
        auto shape = MakePrism(100.0f, 10.0f);
        shape->SetTesselationTB(c.tesselationTB);
        shape->SetTesselationU(c.tesselationU);
        std::vector<Vec3> samples;
        // SampleOutline is called outside a build here and is handed only the ring and the list to
        // fill, so the generator's shape is set beforehand.
        MeshGeneratorFloor::GetInstance()->shape = shape.get();
        MeshGeneratorFloor::GetInstance()->SampleOutline(shape->polygons[0], samples);
        // Each of the four sides gives U + 1 points, so that no corner is counted twice: a U of 2
        // makes 12 samples.
        EXPECT_EQ(samples.size(), 4u * static_cast<size_t>(c.tesselationU + 1));
        SceneNodeTriMesh* node = shape->InteriorMesh();
        const int32_t floorCount = node->GetGroups()[0]->count;
        EXPECT_GE(static_cast<size_t>(floorCount / 3), c.minTriangles) << c.tesselationTB;
        const MeshVertex* v = Vertices(*node);
        // The grid, laid in the outline's own plane frame, bounds every
        // triangle: no edge is longer than a cell's diagonal.
        const Matrix4 frame = PlaneFrameOfPoints(samples);
        ClosedPolygon flat;
        for (const Vec3& p : samples) {
            const Vec3 q = TransformCoord(p, frame);
            flat.points.push_back({q.x, q.y});
        }
        // With an extent of 100 and a TB of 3 a cell is 1.04 * 100 / 4 = 26, and the longest edge
        // allowed is about 36.77.
        const float cell = 1.04f * flat.GetMaxExtent() / static_cast<float>(c.tesselationTB + 1);
        double area = 0.0;
        for (int32_t i = 0; i < floorCount; i += 3) {
            area += Area2D(v[i].position, v[i + 1].position, v[i + 2].position);
            // 1.4143 lies just above the square root of 2, so a cell's full diagonal passes; the
            // modulo pairs the last corner with the first.
            for (int k = 0; k < 3; ++k)
                EXPECT_LE(v[i + k].position.Distance(v[i + (k + 1) % 3].position), cell * 1.4143f + 1e-3f);
        }
        EXPECT_NEAR(area, 100.0 * 100.0, 0.05) << c.tesselationTB;
    }
}

TEST_F(FloorTest, FinishNodeWritesTrianglesLinesOrNothing)
{
    SceneNodeTriMesh node(nullptr);
    MeshGenerator::Reset();
    MeshGenerator::AddVertex(Vec3(0, 0, 0), Vec3(0, 1, 0), Vec2(0, 0));
    MeshGenerator::AddVertex(Vec3(1, 0, 0), Vec3(0, 1, 0), Vec2(1, 0));
    MeshGenerator::AddVertex(Vec3(0, 0, 1), Vec3(0, 1, 0), Vec2(0, 1));
    MeshGenerator::FinishNode(node, false);
    EXPECT_EQ(node.GetVertexCount(), 3u);
    EXPECT_TRUE(TheMeshVertices.empty());

    MeshGenerator::AddVertex(Vec3(0, 0, 0), Vec3(), Vec2());
    MeshGenerator::AddVertex(Vec3(1, 0, 0), Vec3(), Vec2());
    MeshGenerator::AddVertex(Vec3(0, 0, 1), Vec3(), Vec2());
    // The same triangle as lines: three edges of two points make 6 vertices, each of three floats,
    // hence the 18 values compared below.
    MeshGenerator::FinishNode(node, true);
    EXPECT_EQ(node.GetVertexFormat(), 2);
    EXPECT_EQ(node.GetVertexCount(), 6u);
    EXPECT_EQ(node.primitiveKind, 2);
    const auto* lines = static_cast<const float*>(node.GetStreams().at(0)->LockVertices());
    // The edges run first to second, second to third and third back to first.
    const float expected[18] = {0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0};
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(lines[i], expected[i]) << i;

    // One vertex makes no triangle, so the node must also lose the six vertices and the format it
    // still has from the line build.
    MeshGenerator::AddVertex(Vec3(), Vec3(), Vec2());
    MeshGenerator::FinishNode(node, false);
    EXPECT_EQ(node.GetVertexCount(), 0u);
    EXPECT_EQ(node.GetVertexFormat(), 0);

    // Without an engine the stream gives no memory: nothing is written.
    ObjectFactory* engine = TheObjectFactory;
    // The factory is put back below because later builds need streams. The check in between is an
    // EXPECT, so the restore runs even when it fails.
    TheObjectFactory = nullptr;
    SceneNodeTriMesh bare(nullptr);
    MeshGenerator::Reset();
    for (int i = 0; i < 3; ++i)
        MeshGenerator::AddVertex(Vec3(), Vec3(), Vec2());
    MeshGenerator::FinishNode(bare, false);
    EXPECT_EQ(bare.GetVertexCount(), 0u);
    TheObjectFactory = engine;

    // A build past the cap (counts from a hostile file) keeps nothing, and
    // the next build starts afresh.
    MeshGenerator::Reset();
    for (size_t i = 0; i < MeshGenerator::MaxVertices + 3; ++i)
        MeshGenerator::AddVertex(Vec3(), Vec3(), Vec2());
    // The first MaxVertices vertices are still in the list at this point; it is FinishNode that
    // discards them.
    EXPECT_EQ(TheMeshVertices.size(), MeshGenerator::MaxVertices);
    MeshGenerator::FinishNode(node, false);
    EXPECT_EQ(node.GetVertexCount(), 0u);
    EXPECT_TRUE(TheMeshVertices.empty());
    // There is no Reset here on purpose: FinishNode must have ended the overflow itself, or these
    // three vertices would be lost too.
    for (int i = 0; i < 3; ++i)
        MeshGenerator::AddVertex(Vec3(), Vec3(), Vec2());
    MeshGenerator::FinishNode(node, false);
    EXPECT_EQ(node.GetVertexCount(), 3u);
}

TEST_F(FloorTest, SingletonsComeBackFresh)
{
    MeshGeneratorFloor* first = MeshGeneratorFloor::GetInstance();
    first->flipU = true;
    first->cutTriangles.resize(3);
    EXPECT_EQ(MeshGeneratorFloor::GetInstance(), first);
    // The pointer in first is dead from here on. The addresses are not compared, as the allocator
    // may hand out the same memory again; the default state shows the new instance.
    MeshGeneratorFloor::DestroyInstance();
    MeshGeneratorFloor* second = MeshGeneratorFloor::GetInstance();
    EXPECT_FALSE(second->flipU);
    EXPECT_TRUE(second->cutTriangles.empty());
}

TEST_F(FloorTest, EdgeStripsFollowTheEdgesNoOtherLevelCovers)
{
    auto square = [](float x0, float z0, float x1, float z1, float h) {
        LevelOutline l;
        l.outline.points = {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
        l.height = h;
        return l;
    };
    MeshGeneratorFloor* floor = MeshGeneratorFloor::GetInstance();
    // Adds up lengths, so the result does not depend on how an edge is split. The level measured
    // is itself in the list and must not count as its own cover: big alone gives 400.
    auto exposedLength = [&](size_t which, const std::vector<LevelOutline>& levels) {
        std::vector<std::pair<Vec2, Vec2>> segments;
        floor->FindExposedSegments(levels[which], levels, segments);
        float sum = 0.0f;
        for (const auto& [a, b] : segments)
            sum += (b - a).Length();
        return sum;
    };
    const LevelOutline big = square(0, 0, 100, 100, 0);
    const LevelOutline inner = square(20, 20, 80, 80, 50);
    const LevelOutline shifted = square(50, -10, 150, 110, 50);
    EXPECT_FLOAT_EQ(exposedLength(0, {big}), 400.0f);
    // The inner square lies wholly within big, so none of its edges is exposed, although the
    // heights differ.
    EXPECT_FLOAT_EQ(exposedLength(1, {big, inner}), 0.0f);
    // Half of big lies under shifted: its right edge and half of top and
    // bottom are covered; shifted's left edge shows only beyond big.
    EXPECT_NEAR(exposedLength(0, {big, shifted}), 100.0f + 50.0f + 50.0f, 1e-3f);
    EXPECT_NEAR(exposedLength(1, {big, shifted}), 100.0f + 120.0f + 100.0f + 10.0f + 10.0f, 1e-3f);

    MaterialGroup group;
    MeshGenerator::Reset();
    // Four edges, each a quad of two triangles, give 24 vertices. The strip hangs from the level's
    // height 0 down to -10, with level normals of unit length.
    floor->BuildEdgeStrips({big}, 10.0f, group);
    EXPECT_EQ(group.count, 4 * 6);
    for (const MeshVertex& v : TheMeshVertices) {
        EXPECT_EQ(v.normal.y, 0.0f);
        EXPECT_NEAR(v.normal.Length(), 1.0f, 1e-6f);
        EXPECT_TRUE(v.position.y == 0.0f || v.position.y == -10.0f);
    }
    // No FinishNode empties the global list here, so Reset does it for the next build.
    MeshGenerator::Reset();
}

} // namespace
} // namespace tarvik::testing
