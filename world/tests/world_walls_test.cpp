// The walls generator: cells and bands, winding and normals on both sides, the
// lowered bottom of the lowest ring pair and the openings cut out of a wall.
#include "engine/scene/material_group.h"
#include "world/meshgen/walls.h"
#include "world/tests/world_fixture.h"

#include <cmath>

namespace tarvik::testing {
namespace {

class WallsTest : public WorldTest {
protected:
    // Builds wall face of shape into a fresh group; returns the group.
    MaterialGroup Build(PolygonalPortalShape& shape, int32_t face, bool interior, float bottomExtension)
    {
        MaterialGroup group;
        shape.SyncFaceTextures();
        MeshGenerator::Reset();
        MeshGeneratorWalls* walls = MeshGeneratorWalls::GetInstance();
        walls->faceIndex = face;
        walls->bottomExtension = bottomExtension;
        shape.currentFaceTextures =
            face < static_cast<int32_t>(shape.wallTextures.size()) ? &shape.wallTextures[static_cast<size_t>(face)] : nullptr;
        walls->Generate(shape, group, interior);
        EXPECT_EQ(walls->faceIndex, -1);
        return group;
    }
    // A door in face coordinates: x along the edge (0 to 1), y from the top
    // of the wall (0) down to its bottom (-1).
    static LocalConnection Opening(float x0, float y0, float x1, float y1)
    {
        LocalConnection door;
        door.points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        return door;
    }
    static float Area(const MeshVertex* v)
    {
        return 0.5f * (v[1].position - v[0].position).Cross(v[2].position - v[0].position).Length();
    }
};

TEST_F(WallsTest, CellsBandsAndWinding)
{
    struct Case {
        int32_t u, v, rings;
        size_t triangles;
    } cases[] = {{0, 0, 2, 2}, {2, 1, 2, 12}, {3, 2, 2, 24}, {0, 0, 3, 4}, {-1, 0, 2, 0}, {0, -4, 2, 0}};
    for (const Case& c : cases) {
        auto shape = MakePrism(400.0f, 300.0f);
        if (c.rings == 3)
            shape->polygons.push_back(Square(shape.get(), 400.0f, 600.0f));
        shape->SetTesselationU(c.u);
        shape->SetTesselationV(c.v);
        const MaterialGroup group = Build(*shape, 0, false, 0.0f);
        EXPECT_EQ(TheMeshVertices.size(), 3 * c.triangles) << c.u << " " << c.v << " " << c.rings;
        EXPECT_EQ(group.count, static_cast<int32_t>(TheMeshVertices.size()));
    }

    // One cell: (BL, BR, TL) and (TL, BR, TR); seen from inside both reverse.
    auto shape = MakePrism(400.0f, 300.0f);
    shape->SetTesselationV(0);
    Build(*shape, 0, false, 0.0f);
    const Vec3 bl(-200, -1, -200), br(200, -1, -200), tl(-200, 300, -200), tr(200, 300, -200);
    const Vec3 outside[6] = {bl, br, tl, tl, br, tr};
    ASSERT_EQ(TheMeshVertices.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(TheMeshVertices[i].position, outside[i]) << i;
        EXPECT_EQ(TheMeshVertices[i].normal, Vec3(0, 0, -1)); // away from the room
    }
    Build(*shape, 0, true, 0.0f);
    const Vec3 inside[6] = {bl, tl, br, tl, tr, br};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(TheMeshVertices[i].position, inside[i]) << i;
        EXPECT_EQ(TheMeshVertices[i].normal, Vec3(0, 0, 1)); // into the room
    }

    // The lowest pair reaches bottomExtension + 1 below its ring; the upper pair starts at its ring.
    shape->polygons.push_back(Square(shape.get(), 400.0f, 600.0f));
    Build(*shape, 2, false, 49.0f);
    ASSERT_EQ(TheMeshVertices.size(), 12u);
    EXPECT_EQ(TheMeshVertices[0].position.y, -50.0f);
    EXPECT_EQ(TheMeshVertices[6].position.y, 300.0f);
    // Right column on the face's right edge; a face past the ring builds nothing.
    shape->SetTesselationU(2);
    Build(*shape, 1, false, 0.0f);
    EXPECT_EQ(TheMeshVertices[TheMeshVertices.size() - 1].position.z, 200.0f);
    Build(*shape, 4, false, 0.0f);
    EXPECT_TRUE(TheMeshVertices.empty());
}

TEST_F(WallsTest, DoorIsCutOutOfAWallOfFourByThreeCells)
{
    auto shape = MakePrism(400.0f, 300.0f);
    shape->SetTesselationU(3);
    shape->SetTesselationV(2);
    shape->SyncFaceTextures();
    // 100 wide (x 150 to 250 along the wall from x = -200), 200 high from the floor.
    shape->wallTextures[0].connections.push_back(Opening(0.375f, -1.0f, 0.625f, -1.0f / 3.0f));
    shape->wallTextures[0].connections.push_back(Opening(0.1f, -0.5f, 0.1f + 1e-3f, -0.5f + 1e-3f)); // too small
    for (const bool interior : {true, false}) {
        Build(*shape, 0, interior, -1.0f);
        ASSERT_EQ(TheMeshVertices.size() % 3, 0u);
        double area = 0.0;
        for (size_t i = 0; i < TheMeshVertices.size(); i += 3) {
            const MeshVertex* v = &TheMeshVertices[i];
            const float piece = Area(v);
            area += piece;
            const Vec3 centre = (v[0].position + v[1].position + v[2].position) / 3.0f;
            EXPECT_FALSE(centre.x > -50.0f && centre.x < 50.0f && centre.y < 200.0f && piece > 0.01f)
                << "a triangle in the door at " << centre.x << ", " << centre.y;
            const Vec3 normal = Vec3::UnitNormalOfPoints(v[0].position, v[1].position, v[2].position);
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(v[k].normal, Vec3(0, 0, interior ? 1.0f : -1.0f));
                EXPECT_NEAR(v[k].position.z, -200.0f, 1e-3f);
                const Vec2 mapped = shape->wallTextures[0].Select(interior).MapPoint(v[k].position);
                EXPECT_NEAR(v[k].uv.x, mapped.x, 1e-5f);
                EXPECT_NEAR(v[k].uv.y, mapped.y, 1e-5f);
            }
            if (piece > 0.01f) {
                // The winding agrees with the normal on every piece.
                EXPECT_NEAR(normal.z, interior ? 1.0f : -1.0f, 1e-3f);
            }
        }
        EXPECT_NEAR(area, 400.0 * 300.0 - 100.0 * 200.0, 1.0) << interior;
    }
}

} // namespace
} // namespace tarvik::testing
