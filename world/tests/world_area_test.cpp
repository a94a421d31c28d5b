// The area shape: one placed plane seen from outside, its record with the
// placement behind the polygonal body, its copies and its texture sides.
#include "core/fuzz/quiet_output.h"
#include "engine/scene/vertex_stream.h"
#include "world/model/portal_area.h"
#include "world/tests/world_fixture.h"

#include <cmath>

namespace tarvik::testing {
namespace {

class AreaTest : public WorldTest {
protected:
    // Registering null first hands back whatever maker held the code, so the destructor can put it
    // back and the other tests find the registry as it was.
    AreaTest() { previous = RegisterShapeMaker(AreaShapeCode, nullptr); RegisterAreaShape(); }
    ~AreaTest() override { RegisterShapeMaker(AreaShapeCode, previous); }

    std::unique_ptr<PortalArea> MakeArea(float size)
    {
        auto area = std::make_unique<PortalArea>(ShapeContext{});
        area->polygons.push_back(Square(area.get(), size, 0.0f));
        area->SyncFaceTextures();
        return area;
    }
    // Adds up the triangles as seen along y, taking half the cross product of two edges in x and
    // z. Height is ignored, so the sum is the true area just for a level plane. The absolute value
    // makes winding irrelevant, and overlapping triangles would count twice. A triangle with both
    // legs 400 long gives 80000, and two of them make the 160000 that the first test expects.
    static double CoveredArea(SceneNodeTriMesh& node, Vec3 normal)
    {
        const auto* v = static_cast<const MeshVertex*>(node.GetStreams().at(0)->LockVertices());
        double area = 0.0;
        for (uint32_t i = 0; i + 2 < node.GetVertexCount(); i += 3) {
            const Vec3 &a = v[i].position, &b = v[i + 1].position, &c = v[i + 2].position;
            area += 0.5 * std::fabs((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z));
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(v[i + k].normal, normal);
        }
        return area;
    }

    ShapeMaker previous;
};

TEST_F(AreaTest, AnAreaIsOneOutsidePlane)
{
    auto area = MakeArea(400.0f);
    EXPECT_EQ(area->InteriorMesh(), nullptr);
    ASSERT_NE(area->ExteriorMesh(), nullptr);
    EXPECT_FALSE(area->GetExteriorLighting());
    EXPECT_FALSE(area->hasCeilingTextures);
    area->BuildInteriorMesh(); // nothing to build
    area->Refresh();
    SceneNodeTriMesh& node = *area->ExteriorMesh();
    EXPECT_EQ(node.GetVertexFormat(), 274);
    EXPECT_GT(node.GetVertexCount(), 0u);
    // The first group has to span the whole vertex buffer; a smaller count would leave part of the
    // plane outside it.
    EXPECT_EQ(node.GetGroups()[0]->count, static_cast<int32_t>(node.GetVertexCount()));
    EXPECT_NEAR(CoveredArea(node, Vec3(0.0f, 1.0f, 0.0f)), 400.0 * 400.0, 0.5);
    EXPECT_EQ(area->GetFloorPoint(false), Vec3());
    EXPECT_EQ(area->GetCeilingPoint(false), Vec3());
    ClosedPolygon outline;
    EXPECT_FALSE(area->GetOutline(outline, false));

    // The box reaches 10 above the plane.
    area->UpdateBoundingBox();
    // The bounds store half sizes, so the value is doubled before it is compared with the full
    // height of 10.
    EXPECT_NEAR(2.0f * area->GetBox().AxisAlignedBounds().halfSize.y, 10.0f, 1e-2f);
}

TEST_F(AreaTest, RecordCarriesThePlacementAndRebuildsTheSameMesh)
{
    auto area = MakeArea(300.0f);
    area->position = {10, 20, 30};
    area->variant = 1;
    // Placement is set before the refresh and the box update, so the bytes written next describe
    // the final state. The copy updates its own box before it is written, which is what makes the
    // two records comparable byte for byte.
    area->Rotate(Matrix4().SetRotationY(0.5f).RotationPart());
    area->Refresh();
    area->UpdateBoundingBox();
    const std::string bytes = Written(*area);
    std::unique_ptr<PortalShape> read;
    ASSERT_TRUE(ReadBack(bytes, CurrentFileVersion, read));
    auto* copy = dynamic_cast<PortalArea*>(read.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->position, area->position);
    EXPECT_TRUE(copy->rotation == area->rotation);
    EXPECT_EQ(copy->variant, 1);
    EXPECT_TRUE(copy->GetWorldMatrix() == area->GetWorldMatrix());
    copy->UpdateBoundingBox(); // what the record services do after a read
    EXPECT_TRUE(Written(*copy) == bytes);
    copy->Refresh();
    SceneNodeTriMesh &a = *area->ExteriorMesh(), &b = *copy->ExteriorMesh();
    ASSERT_EQ(a.GetVertexCount(), b.GetVertexCount());
    // Compares 32 bytes for each vertex, so the rebuilt mesh must match bit for bit. The count
    // assertion above has to come first, because the count of one mesh sets how far both buffers
    // are read.
    EXPECT_EQ(std::memcmp(a.GetStreams().at(0)->LockVertices(), b.GetStreams().at(0)->LockVertices(),
                          a.GetVertexCount() * 32u),
              0);

    // A record cut anywhere in the placement body fails.
    QuietOutput quiet;
    // The cuts leave off 80, 73, 66 and so on down to 3 bytes, so the whole record is never among
    // them. A failed read must also leave the pointer null instead of handing out a half-filled
    // shape.
    for (size_t cut = bytes.size() - 80; cut < bytes.size(); cut += 7) {
        std::unique_ptr<PortalShape> damaged;
        EXPECT_FALSE(ReadBack(std::string_view(bytes).substr(0, cut), CurrentFileVersion, damaged)) << cut;
        EXPECT_EQ(damaged, nullptr);
    }
}

TEST_F(AreaTest, CloneCopiesShapeAndPlacement)
{
    auto area = MakeArea(200.0f);
    area->position = {1, 2, 3};
    area->variant = 4;
    std::unique_ptr<PortalShape> clone = area->Clone(false);
    auto* copy = dynamic_cast<PortalArea*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetNodes(), nullptr);
    EXPECT_EQ(copy->position, area->position);
    EXPECT_EQ(copy->variant, 4);
    ASSERT_EQ(copy->polygons.size(), 1u);
    EXPECT_EQ(copy->polygons[0].vertices.size(), 4u);
    // The owner must be the clone itself; a pointer copied from the source would tie the clone to
    // a shape that may be gone before it.
    EXPECT_EQ(copy->owner, copy);
    // Without nodes the source's offset is copied; with them it is worked out.
    area->processAreaOffset = {7, 7, 7};
    // Made before the switch below, so this area is built with nodes turned on; just the source
    // inside the block is built without them.
    auto bare = std::make_unique<PortalArea>(ShapeContext{});
    {
        // Holds for the enclosing block, so the source made there has no nodes and its offset (5,
        // 6, 7) is taken as it stands.
        ShapeNodeSwitch noNodes(false);
        auto nodeless = std::make_unique<PortalArea>(ShapeContext{});
        nodeless->processAreaOffset = {5, 6, 7};
        bare->CopyFrom(*nodeless);
        EXPECT_EQ(bare->processAreaOffset, Vec3(5, 6, 7));
    }
    // This source has nodes, so the (7, 7, 7) planted in it must not arrive; the target gets the
    // source's world centre instead.
    bare->CopyFrom(*area);
    EXPECT_EQ(bare->processAreaOffset, area->GetWorldCenter());
}

TEST_F(AreaTest, TexturesGoToTheSidesAsked)
{
    auto area = MakeArea(200.0f);
    const MaterialId none = area->floorTextures.exterior.material;
    // Side 3 leaves the exterior alone, side 1 changes the exterior only, and side 2 changes both.
    // Using 902 for the last call shows that it replaced the 901 already on the exterior.
    area->AssignTextureByName(MaterialId::Untracked(901), 3);
    EXPECT_TRUE(area->floorTextures.exterior.material == none);
    const float lengthU = area->floorTextures.exterior.lengthU;
    area->AssignTextureByName(MaterialId::Untracked(901), 1);
    EXPECT_TRUE(area->floorTextures.exterior.material == MaterialId::Untracked(901));
    EXPECT_FALSE(area->floorTextures.interior.material == MaterialId::Untracked(901));
    EXPECT_EQ(area->floorTextures.exterior.lengthU, lengthU); // no material: no lengths
    area->AssignTextureByName(MaterialId::Untracked(902), 2);
    EXPECT_TRUE(area->floorTextures.interior.material == MaterialId::Untracked(902));
    EXPECT_TRUE(area->floorTextures.exterior.material == MaterialId::Untracked(902));
}

} // namespace
} // namespace tarvik::testing
