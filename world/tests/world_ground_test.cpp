// The ground shape and its surface generator: corners from width and length,
// the bilinear points of a small tessellation, normals and windings of both
// sides, and the body through a record and through the shape services.
#include "engine/scene/vertex_stream.h"
#include "world/meshgen/bilinear_form.h"
#include "world/model/portal_ground.h"
#include "world/model/shape_handle.h"
#include "world/tests/world_fixture.h"

#include <cmath>
#include <fstream>
#include <iterator>

namespace tarvik::testing {
namespace {

// Makes grounds from a width and a length or from corners set by hand, and compares their
// geometry, meshes and records with values worked out here. The fixture keeps the ground's maker
// registered while a test runs, so that records can be read back into grounds. Bilinear computes
// surface points from the corners alone, as a check on the generator's own. A record goes out
// through Written and back through ReadBack, and the result is judged by writing it again and
// comparing the bytes.
class GroundTest : public WorldTest {
protected:
    GroundTest() { RegisterGroundShape(); }
    // Registering null under the same code withdraws the maker, so it does not outlast the test.
    ~GroundTest() override { RegisterShapeMaker(GroundShapeCode, nullptr); }

    static const MeshVertex* Vertices(SceneNodeTriMesh& node)
    {
        return static_cast<const MeshVertex*>(node.GetStreams().at(0)->LockVertices());
    }
    // The bilinear point of (s, t) worked out from the corners.
    static Vec3 Bilinear(const PortalGround& g, float s, float t)
    {
        const Vec3* c = g.corners;
        // s leads from corners 0 and 2 to corners 1 and 3, t from 0 and 1 to 2 and 3. At (0.25,
        // 0.5) the midpoint of 0 and 2 weighs 0.75 and that of 1 and 3 weighs 0.25.
        return (c[0] * (1.0f - t) + c[2] * t) * (1.0f - s) + (c[1] * (1.0f - t) + c[3] * t) * s;
    }
};

// Where two records part, for a readable failure.
size_t FirstDifference(const std::string& a, const std::string& b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    // Only equal strings give npos. When one is the start of the other the shorter length comes
    // back: "ab" against "abc" gives 2.
    return i == a.size() && i == b.size() ? std::string::npos : i;
}

// Compares axis by axis, not by distance; a tolerance of zero asks for equal values.
void ExpectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(GroundTest, WidthAndLengthGiveCornersCentreRadiusAndBox)
{
    PortalGround ground(ShapeContext{}, 470.0f, 470.0f, true);
    // Half of 470 is 235. Corners 0 and 1 lie on the positive z side, 0 and 2 on the negative x
    // side.
    ExpectNear(ground.corners[0], Vec3(-235.0f, 0.0f, 235.0f));
    ExpectNear(ground.corners[1], Vec3(235.0f, 0.0f, 235.0f));
    ExpectNear(ground.corners[2], Vec3(-235.0f, 0.0f, -235.0f));
    ExpectNear(ground.corners[3], Vec3(235.0f, 0.0f, -235.0f));
    ExpectNear(ground.GetCenter(), Vec3());
    // Half the diagonal: 235 times the square root of 2.
    EXPECT_NEAR(ground.GetRadius(), 332.34f, 0.01f);
    ExpectNear(ground.GetFloorPoint(true), Vec3(0.0f, -1000.0f, 0.0f));
    ExpectNear(ground.GetCeilingPoint(true), Vec3(0.0f, 1000.0f, 0.0f));
    // The base corners are numbered differently from the array: base corner 0 is corners[2] and
    // base corner 3 is corners[0].
    ExpectNear(ground.GetBaseCorner0(), ground.corners[2]);
    ExpectNear(ground.GetBaseCorner3(), ground.corners[0]);
    EXPECT_FALSE(ground.GetWalkData().IsEmpty());
    EXPECT_EQ(ground.GetTesselationU(), 8);
    EXPECT_EQ(ground.childTypeCodes.size(), 11u);
    ground.UpdateBoundingBox();
    EXPECT_TRUE(ground.GetBox().valid);
    // The corners are all at height 0, yet the box reaches 100 up and down, so a flat ground still
    // has a box with volume.
    ExpectNear(ground.GetBox().halfSize, Vec3(235.0f, 100.0f, 235.0f));
    // The outline is the four corners, inset by the shape's inset.
    ClosedPolygon outline;
    ASSERT_TRUE(ground.GetOutline(outline, true));
    ASSERT_EQ(outline.points.size(), 4u);
    float minX, maxX, minY, maxY;
    outline.GetBounds(&minX, &maxX, &minY, &maxY);
    // The inset comes off at both sides, hence twice.
    EXPECT_NEAR(maxX - minX, 470.0f - 2.0f * ground.outlineInset, 0.01f);

    // Lasts to the end of the test. The switch is what leaves the corners at zero: the
    // front-facing test also passes false as the last argument, but without the switch, and gets a
    // full surface.
    ShapeNodeSwitch off(false);
    PortalGround bare(ShapeContext{}, 470.0f, 470.0f, false);
    ExpectNear(bare.corners[3], Vec3());
    EXPECT_EQ(bare.surfaceTextures.interior.rotation, 0);
    EXPECT_TRUE(bare.childTypeCodes.empty());
}

TEST_F(GroundTest, SurfaceVerticesAreTheBilinearPointsOneBelowTheCorners)
{
    PortalGround ground(ShapeContext{}, 100.0f, 100.0f, false);
    // A quadrilateral that is neither flat nor a rectangle.
    ground.corners[0] = Vec3(-50.0f, 10.0f, 60.0f);
    ground.corners[1] = Vec3(70.0f, 0.0f, 50.0f);
    ground.corners[2] = Vec3(-40.0f, 20.0f, -50.0f);
    ground.corners[3] = Vec3(50.0f, 30.0f, -60.0f);
    // V divides into rows and U into columns, each giving one more cell than its value; 8 cells of
    // two triangles make the 48 vertices expected below.
    ground.SetTesselationV(1);
    ground.SetTesselationU(3); // 4 x 2 cells: 16 triangles

    for (const bool interior : {true, false}) {
        SceneNodeTriMesh* node = interior ? ground.InteriorMesh() : ground.ExteriorMesh();
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->GetVertexCount(), 48u);
        EXPECT_EQ(node->GetVertexFormat(), 274);
        EXPECT_EQ(node->GetGroups()[0]->count, 48);
        const MeshVertex* v = Vertices(*node);
        const Matrix4 frame = ground.surfaceTextures.Select(interior).MappingFrame();
        // Runs on through the whole stream, so the order of rows, columns and corners within a
        // cell is tested as well.
        int k = 0;
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 4; ++column) {
                const float s0 = 0.25f * static_cast<float>(column), s1 = s0 + 0.25f;
                const float t0 = 0.5f * static_cast<float>(row), t1 = t0 + 0.5f;
                const Vec3 a = Bilinear(ground, s0, t0), b = Bilinear(ground, s1, t0);
                const Vec3 c = Bilinear(ground, s0, t1), d = Bilinear(ground, s1, t1);
                // Both triangles share the diagonal from a to d. The interior takes a, c, d and a,
                // d, b; the exterior swaps the last two of each, which reverses the winding.
                const Vec3 expected[6] = {a, interior ? c : d, interior ? d : c, a, interior ? d : b, interior ? b : d};
                for (const Vec3& p : expected) {
                    // The whole surface sits 1 lower than its corners: corner 0 at height 10
                    // appears at 9.
                    ExpectNear(v[k].position, p - Vec3(0.0f, 1.0f, 0.0f));
                    // The normal is straight up or down even on this bent surface; it does not
                    // follow the slope.
                    EXPECT_EQ(v[k].normal, Vec3(0.0f, interior ? 1.0f : -1.0f, 0.0f));
                    // Texture coordinates are taken before the surface is lowered.
                    const Vec2 uv = INT_EXT_FACE_TEX_INFO::MapPointWith(frame, p);
                    EXPECT_NEAR(v[k].uv.x, uv.x, 1e-4f);
                    EXPECT_NEAR(v[k].uv.y, uv.y, 1e-4f);
                    ++k;
                }
            }
    }
}

TEST_F(GroundTest, FromAboveTheInteriorIsFrontFacingAndTheExteriorIsNot)
{
    PortalGround ground(ShapeContext{}, 200.0f, 300.0f, false);
    // Zero both ways leaves a single cell, so two triangles carry the whole face.
    ground.SetTesselationU(0);
    ground.SetTesselationV(0);
    // The engine draws counter-clockwise faces (as seen, x to the right and
    // z up the screen looking down) as front faces; the VRML export's flip
    // of one axis into right-handed VRML relies on the same.
    for (const bool interior : {true, false}) {
        SceneNodeTriMesh* node = interior ? ground.InteriorMesh() : ground.ExteriorMesh();
        ASSERT_EQ(node->GetVertexCount(), 6u);
        const MeshVertex* v = Vertices(*node);
        double covered = 0.0;
        for (int i = 0; i < 6; i += 3) {
            const Vec3 &a = v[i].position, &b = v[i + 1].position, &c = v[i + 2].position;
            // Positive means counter-clockwise from above. In a unit square the interior's first
            // triangle has the x, z points (0,1), (0,0), (1,0), which give 0.5 * (0 * -1 - 1 * -1)
            // = 0.5.
            const float signedArea = 0.5f * ((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z));
            EXPECT_EQ(signedArea > 0.0f, interior);
            covered += std::fabs(signedArea);
        }
        EXPECT_NEAR(covered, 200.0 * 300.0, 0.5);
    }
}

TEST_F(GroundTest, BodyRoundTripsThroughARecordAndTheShapeServices)
{
    PortalGround ground(ShapeContext{}, 400.0f, 200.0f, true);
    // The values set here are looked for again in the copy; a corner at height 5 cannot come from
    // the constructor, which lays them all at 0.
    ground.corners[1].y = 5.0f;
    ground.surfaceTextures.interior.lengthU = 250.0f;
    ground.surfaceTextures.exterior.shiftV = 0.5f;
    ground.SetTesselationU(2);
    const std::string bytes = Written(ground);

    std::unique_ptr<PortalShape> read;
    ASSERT_TRUE(ReadBack(bytes, CurrentFileVersion, read));
    auto* copy = dynamic_cast<PortalGround*>(read.get());
    ASSERT_NE(copy, nullptr);
    // A tolerance of zero: the corners must come back exactly as written.
    for (int i = 0; i < 4; ++i)
        ExpectNear(copy->corners[i], ground.corners[i], 0.0f);
    EXPECT_EQ(copy->surfaceTextures.interior.lengthU, 250.0f);
    EXPECT_EQ(copy->surfaceTextures.exterior.shiftV, 0.5f);
    // Not set above; the 180 comes from constructing the ground and has to be there in the copy
    // too.
    EXPECT_EQ(copy->surfaceTextures.interior.rotation, 180);
    EXPECT_EQ(copy->GetTesselationU(), 2);
    EXPECT_FALSE(copy->GetWalkData().IsEmpty());
    copy->Refresh(); // the box comes from the shape outside a configuration's load
    // Writing the copy again also covers the fields that are not named above.
    EXPECT_EQ(FirstDifference(Written(*copy), bytes), std::string::npos) << bytes.size();

    // A clone is the same shape.
    std::unique_ptr<PortalShape> clone = ground.Clone(true);
    clone->Refresh();
    EXPECT_EQ(FirstDifference(Written(*clone), bytes), std::string::npos) << bytes.size();

    // Cut short anywhere, the record fails and leaves nothing behind.
    const int32_t live = g_ShapeCount;
    // Starts with an empty record. As 7 shares no factor with 4, the cuts fall at differing
    // offsets within four-byte fields, not just between them.
    for (size_t n = 0; n < bytes.size(); n += 7) {
        std::unique_ptr<PortalShape> cut;
        EXPECT_FALSE(ReadBack(std::string_view(bytes).substr(0, n), CurrentFileVersion, cut)) << n;
        EXPECT_EQ(cut, nullptr);
    }
    EXPECT_EQ(g_ShapeCount, live);

    // ReadItemShape comes from the base class and is what is tested. The overrides only make the
    // class concrete and return null, so the item below cannot come from them.
    class Services : public ShapeRecordServices {
    public:
        std::unique_ptr<ItemShape> MakeEmptyShape(SimObjBase*, bool) override { return nullptr; }
        std::unique_ptr<ItemShape> CopyShape(const ItemShape&, SimObjBase*, bool) override { return nullptr; }
        void HangItemUnderArea(SimObjBase*) override {}
    } services;
    // The braces matter: with parentheses this line would declare a function taking a string_view
    // named bytes.
    MemoryStream input{std::string_view(bytes)};
    Archive archive(&input, false);
    std::unique_ptr<ItemShape> item = services.ReadItemShape(archive, CurrentFileVersion, nullptr);
    ASSERT_NE(item, nullptr);
    // The item is a handle around the shape, and Get reaches the ground inside it.
    auto* handle = dynamic_cast<ShapeHandle*>(item.get());
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(FirstDifference(Written(*handle->Get()), bytes), std::string::npos) << bytes.size();
}

} // namespace
} // namespace tarvik::testing

namespace tarvik::testing {
namespace {

// The fuzz target's ground seed is a record that reads.
TEST_F(GroundTest, FuzzSeedIsASoundRecord)
{
    std::ifstream in(std::string(TARVIK_TEST_SOURCE_DIR) + "/fuzz/corpus/shape_file/ground_record", std::ios::binary);
    ASSERT_TRUE(in);
    // The extra parentheses keep this from being read as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 1u);
    std::unique_ptr<PortalShape> read;
    // The seed's first byte stands before the record and is skipped. The rest is read as the
    // current file version, so the seed must stay readable when that version moves on.
    EXPECT_TRUE(ReadBack(std::string_view(bytes).substr(1), CurrentFileVersion, read));
    EXPECT_NE(dynamic_cast<PortalGround*>(read.get()), nullptr);
}

} // namespace
} // namespace tarvik::testing
