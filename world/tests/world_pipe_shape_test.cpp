// The pipe shape: box, anchor, centre and radius from its path, the tube it
// builds, the editor overlay, its record through a write and a read, a clone,
// an old body of 2.030 with positions only and a colour block, and the fuzz seed.
#include "engine/scene/material_library.h"
#include "engine/scene/vertex_stream.h"
#include "world/model/pipe_path.h"
#include "world/model/portal_pipe.h"
#include "world/tests/world_fixture.h"

#include <cmath>
#include <fstream>
#include <iterator>

namespace tarvik::testing {
namespace {

// Takes the pipe shape from a list of points and radii to geometry and back: box and centre, the
// built tube, hit tests and overlay, then saving, loading and cloning. Make sets the path after
// construction, so a test has to call Refresh before it looks at the mesh. Materials and the
// default radius an old body leaves behind both outlive a pipe, so the fixture resets them between
// tests. Otherwise the expected radii and material count would depend on which tests ran before.
class PipeShapeTest : public WorldTest {
protected:
    PipeShapeTest()
    {
        RegisterPipeShape();
        InstallMaterialLibrary();
        ResetPipeReadState();
    }
    ~PipeShapeTest() override
    {
        RegisterShapeMaker(PipeShapeCode, nullptr);
        TheMaterialContainer.Clear();
        ResetPipeReadState();
    }
    static std::unique_ptr<PortalPipe> Make(std::vector<PipePoint> path, bool nodes = true)
    {
        ShapeNodeSwitch nodeSwitch(nodes);
        auto pipe = std::make_unique<PortalPipe>(ShapeContext{});
        pipe->path = std::move(path);
        return pipe;
    }
    static std::vector<PipePoint> Bent()
    {
        return {{Vec3(0, 0, 0), 10.0f}, {Vec3(0, 100, 0), 10.0f}, {Vec3(100, 100, 50), 15.0f}};
    }
};

// Where two records part, for a readable failure.
size_t FirstDifference(const std::string& a, const std::string& b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    // Equal strings give npos. If one is a prefix of the other, the result is the shorter length:
    // "ab" against "abc" gives 2.
    return i == a.size() && i == b.size() ? std::string::npos : i;
}

void ExpectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(PipeShapeTest, PathGivesBoxAnchorCentreAndRadius)
{
    // One point: no segment, radius 20, the centre is the point.
    auto single = Make({{Vec3(5, 6, 7), 3.0f}});
    ExpectNear(single->GetCenter(), Vec3(5, 6, 7));
    EXPECT_EQ(single->GetRadius(), 20.0f);
    single->UpdateBoundingBox();
    EXPECT_FALSE(single->GetBox().valid);

    // Points within 10 of the centre keep 20; farther, twice the largest distance.
    EXPECT_EQ(Make({{Vec3(0, 0, 0), 1.0f}, {Vec3(0, 20, 0), 1.0f}})->GetRadius(), 20.0f);
    // The centre is the plain mean of the three points, with their radii left out. The last point
    // lies farthest from it, off by (66.7, 33.3, 33.3) or about 81.65, so the expected radius is
    // about 163.3.
    auto pipe = Make(Bent());
    const Vec3 centre(100.0f / 3.0f, 200.0f / 3.0f, 50.0f / 3.0f);
    ExpectNear(pipe->GetCenter(), centre);
    float farthest = 0.0f;
    for (const PipePoint& p : pipe->path)
        farthest = std::max(farthest, p.position.Distance(centre));
    EXPECT_NEAR(pipe->GetRadius(), 2.0f * farthest, 1e-3f);

    // The corners span the path points in x and y at the lowest z, and the pipe's radii do not
    // widen them. The anchor is the middle in x and z at the lowest y: (50, 0, 25) for points
    // reaching (100, 100, 50).
    ExpectNear(pipe->GetBaseCorner0(), Vec3(0, 0, 0));
    ExpectNear(pipe->GetBaseCorner1(), Vec3(100, 100, 0));
    ExpectNear(pipe->GetBaseCorner2(), Vec3(100, 0, 0));
    ExpectNear(pipe->GetBaseCorner3(), Vec3(0, 100, 0));
    ExpectNear(pipe->GetAnchor(), Vec3(50, 0, 25));
    EXPECT_EQ(pipe->GetReferencePoint(), pipe->pivot);
    ClosedPolygon outline;
    EXPECT_FALSE(pipe->GetOutline(outline, true));

    // The box holds every end circle of every segment.
    pipe->UpdateBoundingBox();
    const OrientedBox& box = pipe->GetBox();
    ASSERT_TRUE(box.valid);
    // The box may be turned, so points are taken into its own axes, where inside means that no
    // coordinate exceeds the half size. The checks below grant 0.5 of slack.
    const Matrix4 inverse = box.transform.Inverse();
    for (size_t i = 0; i + 1 < pipe->path.size(); ++i) {
        const Vec3 axis = (pipe->path[i + 1].position - pipe->path[i].position).Normalized();
        // A direction at right angles to the segment: for the first one, (0, 1, 0) crossed with z
        // gives (1, 0, 0). An axis close to z makes the product nearly zero, with no usable
        // direction to normalize, so x stands in.
        const Vec3 across = axis.Cross(Vec3(0, 0, 1)).LengthSquared() > 0.1f ? axis.Cross(Vec3(0, 0, 1)).Normalized()
                                                                                 : Vec3(1, 0, 0);
        for (size_t end : {i, i + 1}) {
            const Vec3 local = TransformCoord(pipe->path[end].position + across * pipe->path[end].radius, inverse);
            EXPECT_LE(std::fabs(local.x), box.halfSize.x + 0.5f);
            EXPECT_LE(std::fabs(local.y), box.halfSize.y + 0.5f);
            EXPECT_LE(std::fabs(local.z), box.halfSize.z + 0.5f);
        }
    }
}

TEST_F(PipeShapeTest, BuildsATubeOnItsExteriorNodeAndDrawsItsPathInTheOverlay)
{
    auto pipe = Make({{Vec3(0, 0, 0), 10.0f}, {Vec3(0, 100, 0), 10.0f}});
    ASSERT_NE(pipe->ExteriorMesh(), nullptr);
    EXPECT_EQ(pipe->InteriorMesh(), nullptr);
    EXPECT_EQ(pipe->pipeTextures.exterior.node, pipe->ExteriorMesh());
    EXPECT_TRUE(pipe->useParentLights);
    pipe->complexity = 1;
    pipe->Refresh();
    SceneNodeTriMesh& node = *pipe->ExteriorMesh();
    ASSERT_FALSE(node.GetStreams().empty());
    const auto* vertices = static_cast<const MeshVertex*>(node.GetStreams().at(0)->LockVertices());
    const int32_t count = static_cast<int32_t>(node.GetVertexCount());
    ASSERT_GT(count, 0);
    // Tube points lie at radius 10 from the y axis; cap centres on it.
    for (int32_t i = 0; i < count; ++i) {
        const float r = std::hypot(vertices[i].position.x, vertices[i].position.z);
        EXPECT_TRUE(std::fabs(r - 10.0f) < 1e-3f || r < 1e-3f) << i << " " << r;
    }

    // Both segments cross at height 50. The first passes 5 from the axis, within the radius of 10,
    // and hits; the second passes 15 from it and misses.
    EXPECT_TRUE(pipe->HitTest(Segment3(Vec3(-50, 50, 5), Vec3(50, 50, 5))));
    EXPECT_FALSE(pipe->HitTest(Segment3(Vec3(-50, 50, 15), Vec3(50, 50, 15))));

    ASSERT_NE(pipe->overlayNode, nullptr);
    pipe->selectedPoint = 1;
    // Refresh may already have filled the overlay, so it is emptied to count what one draw adds:
    // one point for each path point, and two line entries for the single segment.
    pipe->overlayNode->points.clear();
    pipe->overlayNode->lines.clear();
    pipe->DrawShapeOverlay();
    ASSERT_EQ(pipe->overlayNode->points.size(), 2u);
    EXPECT_EQ(pipe->overlayNode->points[0].colour, PackColorARGB(Vec4(1, 1, 1, 1)));
    EXPECT_EQ(pipe->overlayNode->points[1].colour, PackColorARGB(Vec4(1, 0, 0, 1)));
    ASSERT_EQ(pipe->overlayNode->lines.size(), 2u);
    EXPECT_EQ(pipe->overlayNode->lines[1].position, Vec3(0, 100, 0));
}

TEST_F(PipeShapeTest, RecordRoundTripsAndACloneIsTheSamePipe)
{
    auto pipe = Make(Bent());
    pipe->smooth = false;
    pipe->complexity = 4;
    pipe->position = Vec3(1, 2, 3);
    pipe->pivot = Vec3(4, 5, 6);
    pipe->pipeTextures.exterior.lengthU = 70.0f;
    // A state other than 0 shows that neither the record nor a clone takes it over; both are
    // expected to come back with 0.
    pipe->toolState = 3;
    pipe->Refresh();
    const std::string bytes = Written(*pipe);

    std::unique_ptr<PortalShape> read;
    ASSERT_TRUE(ReadBack(bytes, CurrentFileVersion, read));
    auto* copy = dynamic_cast<PortalPipe*>(read.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->path.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(copy->path[i].position, pipe->path[i].position);
        EXPECT_EQ(copy->path[i].radius, pipe->path[i].radius);
    }
    EXPECT_FALSE(copy->smooth);
    EXPECT_EQ(copy->complexity, 4);
    EXPECT_EQ(copy->position, Vec3(1, 2, 3));
    EXPECT_EQ(copy->pivot, Vec3(4, 5, 6));
    EXPECT_EQ(copy->pipeTextures.exterior.lengthU, 70.0f);
    EXPECT_EQ(copy->toolState, 0);
    // The float after the texture side is written as 0 and read as the default radius.
    EXPECT_EQ(GetPipeDefaultRadius(), 0.0f);
    // Writing the copy again also covers fields the checks above do not name. Both pipes are
    // refreshed before they are written, so values set by Refresh are settled in both records.
    copy->Refresh();
    EXPECT_EQ(FirstDifference(Written(*copy), bytes), std::string::npos) << bytes.size();

    for (const bool nodes : {true, false}) {
        std::unique_ptr<PortalShape> clone = pipe->Clone(nodes);
        auto* twin = dynamic_cast<PortalPipe*>(clone.get());
        ASSERT_NE(twin, nullptr);
        EXPECT_EQ(twin->ExteriorMesh() != nullptr, nodes);
        if (nodes) {
            // The clone's texture side has to point at the clone's own mesh; a pointer copied over
            // would still name the source's node.
            EXPECT_EQ(twin->pipeTextures.exterior.node, twin->ExteriorMesh());
        }
        ASSERT_EQ(twin->path.size(), 3u);
        EXPECT_EQ(twin->path[2].radius, 15.0f);
        EXPECT_EQ(twin->toolState, 0);
        if (nodes) {
            twin->Refresh();
            // A copy with nodes records where it stands (here, with no area above it).
            ExpectNear(twin->processAreaOffset, pipe->GetWorldCenter());
            // With the offset put back to the source's value it cannot part the two records, and
            // all the other bytes must already agree.
            twin->processAreaOffset = pipe->processAreaOffset;
            EXPECT_EQ(FirstDifference(Written(*twin), bytes), std::string::npos) << bytes.size();
        }
    }

    // Cut short anywhere, the record fails and leaves nothing behind.
    const int32_t live = g_ShapeCount;
    // A step of 5 moves the cut through each offset within a four-byte value. The pipe and its
    // copy are still alive and counted in live.
    for (size_t n = 0; n < bytes.size(); n += 5) {
        std::unique_ptr<PortalShape> cut;
        EXPECT_FALSE(ReadBack(std::string_view(bytes).substr(0, n), CurrentFileVersion, cut)) << n;
    }
    EXPECT_EQ(g_ShapeCount, live);
}

TEST_F(PipeShapeTest, OldBodyTakesTheDefaultRadiusAColourMaterialAndThePivotAtTheCentre)
{
    // A body of 2.030, value by value: the base body, the placement, the path
    // without radii, the colour block, the default radius, smooth, complexity.
    MemoryStream stream;
    {
        // The order of these writes is the layout that Read follows. Nothing marks where a value
        // starts, so one added or left out would shift all that come after it.
        Archive a(&stream, true);
        a.WriteLong(0); // interior lights
        a.WriteLong(0); // exterior lights
        for (int i = 0; i < 3; ++i)
            a.WriteLong(1);
        a.WriteBool(false);
        a.WriteLong(0);
        a.WriteLong(0);
        a.WriteFloat(50.0f);
        a.WriteFloat(50.0f);
        a.WriteBool(true);
        a.WriteLong(0);
        a.WriteFloat(0.0f);
        Vec3(7, 8, 9).Save(a); // placement
        Matrix4().Save(a);
        Matrix4().Save(a);
        a.WriteLong(0);
        a.WriteLong(0);
        Matrix4().Save(a);
        Vec3().Save(a);
        // Two positions follow without radii, so both points get the default radius in force while
        // the body is read.
        a.WriteLong(2); // path
        Vec3(0, 0, 0).Save(a);
        Vec3(0, 40, 0).Save(a);
        Vec4(0.2f, 0.4f, 0.6f, 1.0f).Save(a); // colours
        Vec4(0.1f, 0.1f, 0.1f, 1.0f).Save(a);
        Vec4(0.0f, 0.0f, 0.0f, 1.0f).Save(a);
        a.WriteFloat(5.0f);
        // This value comes after the path, too late for the body that holds it. The first read
        // gives radius 0 and leaves 12.5 for the second, although the bytes are the same.
        a.WriteFloat(12.5f); // the default radius for later old bodies
        a.WriteLong(1);
        a.WriteLong(2);
    }
    const std::string body(stream.View());
    MaterialId first;
    for (const float expectedRadius : {0.0f, 12.5f}) {
        auto pipe = Make({}, false);
        ByteSpanStream in(body.data(), body.size());
        Archive archive(&in, false);
        pipe->Read(archive, 2.030f);
        ASSERT_TRUE(archive.Good());
        ASSERT_EQ(pipe->path.size(), 2u);
        EXPECT_EQ(pipe->path[1].position, Vec3(0, 40, 0));
        EXPECT_EQ(pipe->path[0].radius, expectedRadius);
        EXPECT_EQ(pipe->path[1].radius, expectedRadius);
        EXPECT_EQ(pipe->position, Vec3(7, 8, 9));
        EXPECT_TRUE(pipe->smooth);
        EXPECT_EQ(pipe->complexity, 2);
        ExpectNear(pipe->pivot, Vec3(0, 20, 0));
        const Material* material = TheMaterialContainer.Find(pipe->pipeTextures.exterior.material);
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->name, "Pipe material");
        // Both pipes share the one material.
        if (first.IsEmpty()) {
            first = pipe->pipeTextures.exterior.material;
        } else {
            EXPECT_EQ(first.GetId(), pipe->pipeTextures.exterior.material.GetId());
        }
    }
    // The second read finds the material made by the first instead of adding another.
    EXPECT_EQ(TheMaterialContainer.size(), 1u);
}

TEST_F(PipeShapeTest, FuzzSeedIsASoundRecord)
{
    std::ifstream in(std::string(TARVIK_TEST_SOURCE_DIR) + "/fuzz/corpus/shape_file/pipe_record", std::ios::binary);
    ASSERT_TRUE(in);
    // The extra parentheses keep this line from being parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The seed's first byte is not part of the record and is skipped below, so the file needs more
    // than that one byte.
    ASSERT_GT(bytes.size(), 1u);
    std::unique_ptr<PortalShape> read;
    EXPECT_TRUE(ReadBack(std::string_view(bytes).substr(1), CurrentFileVersion, read));
    auto* pipe = dynamic_cast<PortalPipe*>(read.get());
    ASSERT_NE(pipe, nullptr);
    EXPECT_EQ(pipe->path.size(), 3u);
}

} // namespace
} // namespace tarvik::testing
