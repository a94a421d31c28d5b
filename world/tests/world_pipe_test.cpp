// The pipe generator: ring frames of a bent path against the frames worked
// out by hand, ring points at their radius, the prism of a straight pipe with
// its closing caps, flat and smooth normals, and the texture wrap.
#include "engine/scene/material_group.h"
#include "world/meshgen/pipe_generator.h"
#include "world/tests/world_fixture.h"

#include <cmath>

namespace tarvik::testing {
namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

class PipeGeneratorTest : public WorldTest {
protected:
    // Generates into a fresh group; the built vertices stay in TheMeshVertices.
    MaterialGroup Build(const PipeInput& input)
    {
        MeshGenerator::Reset();
        MaterialGroup group;
        group.first = -7; // untouched when nothing is built
        MeshGeneratorPipe::GetInstance()->Generate(input, group);
        return group;
    }
    static PipeInput Bent()
    {
        PipeInput input;
        input.path = {{Vec3(0, 0, 0), 10.0f}, {Vec3(0, 100, 0), 10.0f}, {Vec3(100, 100, 0), 15.0f},
                      {Vec3(100, 100, 100), 5.0f}};
        input.complexity = 5;
        return input;
    }
};

TEST_F(PipeGeneratorTest, RingFramesOfABentPathFollowTheInitialAndJointRules)
{
    const PipeInput input = Bent();
    Build(input);
    const std::vector<PipeFrame>& frames = MeshGeneratorPipe::GetInstance()->Frames();
    ASSERT_EQ(frames.size(), 3u);
    // Worked out by hand. Initial: y along the first segment, z the first
    // bend's axis (out x in), x = z x y.
    struct Expected {
        Vec3 origin, x, y, z;
    } expected[] = {
        {Vec3(0, 0, 0), Vec3(-1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)},
        // Joint at (0, 100, 0): the previous x mirrored in the joint's x/z
        // plane, whose x is the bisector (1, -1, 0)/sqrt 2.
        {Vec3(0, 100, 0), Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)},
        // Joint at (100, 100, 0): the previous x is the joint's z and stays.
        {Vec3(100, 100, 0), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(-1, 0, 0)},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ExpectNear(frames[i].origin, expected[i].origin);
        ExpectNear(frames[i].x, expected[i].x);
        ExpectNear(frames[i].y, expected[i].y);
        ExpectNear(frames[i].z, expected[i].z);
    }

    // Every ring point lies at its path point's radius, in the plane across
    // its segment, and the closing entry repeats the first.
    MeshGeneratorPipe* generator = MeshGeneratorPipe::GetInstance();
    for (size_t a = 0; a + 1 < input.path.size(); ++a) {
        std::vector<Vec3> ringA, ringB;
        Vec3 centreA, centreB;
        generator->BuildRings(a, ringA, ringB, &centreA, &centreB);
        ASSERT_EQ(ringA.size(), 9u);
        EXPECT_EQ(ringA.front(), ringA.back());
        const Vec3 along = (input.path[a + 1].position - input.path[a].position).Normalized();
        for (size_t k = 0; k + 1 < ringA.size(); ++k) {
            EXPECT_NEAR(ringA[k].Distance(input.path[a].position), input.path[a].radius, 1e-3f);
            EXPECT_NEAR(ringB[k].Distance(input.path[a + 1].position), input.path[a + 1].radius, 1e-3f);
            EXPECT_NEAR((ringA[k] - input.path[a].position).Dot(along), 0.0f, 1e-3f);
        }
        ExpectNear(centreA, input.path[a].position, 1e-3f);
        ExpectNear(centreB, input.path[a + 1].position, 1e-3f);
    }
    // Three segments of eight faces; caps of eight triangles at the two ends only.
    EXPECT_EQ(TheMeshVertices.size(), 3u * 8u * 6u + 2u * 8u * 3u);
}

TEST_F(PipeGeneratorTest, StraightPipeIsAPrismWhoseCapsCloseTheEnds)
{
    PipeInput input;
    input.path = {{Vec3(10, 0, 0), 20.0f}, {Vec3(10, 0, 300), 20.0f}};
    input.complexity = 0;
    input.smooth = false;
    const MaterialGroup group = Build(input);
    // 3 faces x 2 triangles, a fan of 3 triangles at each end.
    ASSERT_EQ(TheMeshVertices.size(), 36u);
    EXPECT_EQ(group.first, 0);
    EXPECT_EQ(group.count, 36);
    // Triangle order per face: the two band triangles, the start fan, the end fan.
    double startArea = 0.0, endArea = 0.0;
    const float triangle = 3.0f * std::sqrt(3.0f) / 4.0f * 20.0f * 20.0f; // the ring's area
    for (int face = 0; face < 3; ++face) {
        const MeshVertex* v = &TheMeshVertices[static_cast<size_t>(face) * 12];
        // Flat shading: the band's vertices share the face normal, across the axis.
        for (int k = 0; k < 6; ++k) {
            ExpectNear(v[k].normal, v[0].normal);
            EXPECT_NEAR(v[k].normal.z, 0.0f, 1e-5f);
        }
        const MeshVertex* start = v + 6;
        const MeshVertex* end = v + 9;
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(start[k].position.z, 0.0f);
            EXPECT_FLOAT_EQ(end[k].position.z, 300.0f);
            EXPECT_NEAR(std::fabs(start[k].normal.z), 1.0f, 1e-5f);
            ExpectNear(end[k].normal, -start[k].normal);
            EXPECT_EQ(start[k].uv, Vec2());
        }
        // The centres are the rings' means, a little off the axis since a
        // turn is 6.283 here.
        ExpectNear(start[2].position, Vec3(10, 0, 0), 2e-3f);
        ExpectNear(end[2].position, Vec3(10, 0, 300), 2e-3f);
        startArea += 0.5 * (start[1].position - start[0].position).Cross(start[2].position - start[0].position).Length();
        endArea += 0.5 * (end[1].position - end[0].position).Cross(end[2].position - end[0].position).Length();
    }
    // The fans cover the whole end ring.
    EXPECT_NEAR(startArea, triangle, 0.05);
    EXPECT_NEAR(endArea, triangle, 0.05);
}

TEST_F(PipeGeneratorTest, SmoothNormalsAgreeAtRingPointsAndJointsBlend)
{
    PipeInput input = Bent();
    input.smooth = true;
    Build(input);
    // Within one segment, the two faces that meet at a ring point give it one normal.
    const size_t perFace = 6 + 3; // the first segment has a start cap
    const MeshVertex* v = TheMeshVertices.data();
    for (size_t face = 0; face + 1 < 8; ++face) {
        const MeshVertex* here = v + face * perFace;
        const MeshVertex* next = v + (face + 1) * perFace;
        // here[0] is A_{i+1}, next[1] is A_{i+1} of the next face.
        ExpectNear(here[0].position, next[1].position, 1e-3f);
        ExpectNear(here[0].normal, next[1].normal);
    }
    // A straight path has no joint to blend: the normals point straight out.
    PipeInput straight;
    straight.path = {{Vec3(0, 0, 0), 5.0f}, {Vec3(0, 50, 0), 5.0f}, {Vec3(0, 100, 0), 5.0f}};
    Build(straight);
    for (const MeshVertex& m : TheMeshVertices) {
        if (std::fabs(m.normal.y) > 0.5f)
            continue; // cap
        const Vec3 out = Vec3(m.position.x, 0.0f, m.position.z).Normalized();
        ExpectNear(m.normal, out, 1e-3f);
    }
}

TEST_F(PipeGeneratorTest, TextureWrapsRoundTheCircumferenceAndAlongTheLength)
{
    PipeInput input;
    const float r = 8.0f;
    input.path = {{Vec3(0, 0, 0), r}, {Vec3(0, 0, 250), r}};
    input.complexity = 3; // six points, seven ring entries
    input.lengthU = 6.283f * r;
    input.lengthV = 50.0f;
    Build(input);
    float largestU = 0.0f, largestV = 0.0f;
    for (const MeshVertex& m : TheMeshVertices) {
        largestU = std::max(largestU, m.uv.x);
        largestV = std::max(largestV, m.uv.y);
    }
    EXPECT_NEAR(largestU, 6.0f / 7.0f, 1e-5f);
    EXPECT_NEAR(largestV, 5.0f, 1e-4f);

    // Lengths of about 0, as damaged files give, fall back to the default.
    input.lengthU = 0.0f;
    input.lengthV = -0.0f;
    Build(input);
    for (const MeshVertex& m : TheMeshVertices) {
        EXPECT_TRUE(std::isfinite(m.uv.x) && std::isfinite(m.uv.y));
        EXPECT_LE(m.uv.y, 2.5f + 1e-4f);
    }
}

TEST_F(PipeGeneratorTest, ShortOrDegeneratePathsBuildSafely)
{
    PipeInput single;
    single.path = {{Vec3(1, 2, 3), 4.0f}};
    const MaterialGroup untouched = Build(single);
    EXPECT_EQ(untouched.first, -7);
    EXPECT_TRUE(TheMeshVertices.empty());

    // Coincident points: a segment of no length with zero normals, nothing non-finite.
    PipeInput doubled;
    doubled.path = {{Vec3(0, 0, 0), 3.0f}, {Vec3(0, 0, 0), 3.0f}, {Vec3(10, 0, 0), 3.0f}};
    Build(doubled);
    ASSERT_FALSE(TheMeshVertices.empty());
    for (const MeshVertex& m : TheMeshVertices) {
        EXPECT_TRUE(std::isfinite(m.position.x) && std::isfinite(m.normal.x) && std::isfinite(m.normal.y));
    }

    // A hostile complexity is held to a ring the generator can make.
    PipeInput huge;
    huge.path = {{Vec3(0, 0, 0), 1.0f}, {Vec3(0, 1, 0), 1.0f}};
    huge.complexity = 2000000000;
    Build(huge);
    EXPECT_EQ(TheMeshVertices.size(), 1024u * 12u);
    huge.complexity = -50;
    Build(huge);
    EXPECT_EQ(TheMeshVertices.size(), 36u);
}

} // namespace
} // namespace tarvik::testing

#include "engine/scene/material_library.h"
#include "world/model/pipe_path.h"

namespace tarvik::testing {
namespace {

class PipeRecordTest : public WorldTest {
protected:
    PipeRecordTest()
    {
        InstallMaterialLibrary();
        ResetPipeReadState();
    }
    ~PipeRecordTest() override
    {
        TheMaterialContainer.Clear();
        ResetPipeReadState();
    }
    template <typename Writer>
    static std::string Bytes(Writer write)
    {
        MemoryStream stream;
        {
            Archive archive(&stream, true);
            write(archive);
        }
        return std::string(stream.View());
    }
};

TEST_F(PipeRecordTest, PathBodyRoundTripsAndOldBodiesTakeTheDefaultRadius)
{
    const std::vector<PipePoint> path = {{Vec3(1, 2, 3), 4.0f}, {Vec3(5, 6, 7), 8.0f}, {Vec3(9, 10, 11), 12.0f}};
    const std::string bytes = Bytes([&](Archive& a) { WritePipePath(a, path); });
    {
        ByteSpanStream stream(bytes.data(), bytes.size());
        Archive archive(&stream, false);
        std::vector<PipePoint> read;
        ASSERT_TRUE(ReadPipePath(archive, CurrentFileVersion, read));
        ASSERT_EQ(read.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(read[i].position, path[i].position);
            EXPECT_EQ(read[i].radius, path[i].radius);
        }
    }
    // A body of 2.030 stores positions only; the radius is the default the
    // configuration's earlier pipes set, and 0 in a fresh configuration.
    const std::string old = Bytes([&](Archive& a) {
        a.WriteLong(2);
        Vec3(1, 1, 1).Save(a);
        Vec3(2, 2, 2).Save(a);
    });
    for (const float radius : {0.0f, 6.5f}) {
        ResetPipeReadState();
        if (radius != 0.0f)
            SetPipeDefaultRadius(radius);
        ByteSpanStream stream(old.data(), old.size());
        Archive archive(&stream, false);
        std::vector<PipePoint> read;
        ASSERT_TRUE(ReadPipePath(archive, 2.030f, read));
        ASSERT_EQ(read.size(), 2u);
        EXPECT_EQ(read[1].radius, radius);
    }
    ResetPipeReadState();
    EXPECT_EQ(GetPipeDefaultRadius(), 0.0f);
}

TEST_F(PipeRecordTest, HostileCountsAndCutBodiesFail)
{
    const std::string bytes = Bytes([&](Archive& a) { WritePipePath(a, {{Vec3(1, 2, 3), 4.0f}, {Vec3(5, 6, 7), 8.0f}}); });
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"negative count", Bytes([](Archive& a) { a.WriteLong(-1); })},
        {"count past the data", Bytes([](Archive& a) {
             a.WriteLong(2000000000);
             Vec3(1, 2, 3).Save(a);
             a.WriteFloat(1.0f);
         })},
        {"cut in the second point", bytes.substr(0, bytes.size() - 3)},
        {"nothing", std::string()},
    };
    for (const Case& c : cases) {
        ByteSpanStream stream(c.bytes.data(), c.bytes.size());
        Archive archive(&stream, false);
        std::vector<PipePoint> read = {{Vec3(), 1.0f}};
        EXPECT_FALSE(ReadPipePath(archive, CurrentFileVersion, read)) << c.what;
        EXPECT_TRUE(read.empty()) << c.what;
        EXPECT_FALSE(archive.Good()) << c.what;
    }
}

TEST_F(PipeRecordTest, OldColourBlocksShareOnePipeMaterial)
{
    // The colour block of a 2.03 body: diffuse, specular, emissive, power.
    const std::string block = Bytes([](Archive& a) {
        Vec4(0.2f, 0.4f, 0.6f, 1.0f).Save(a);
        Vec4(0.1f, 0.1f, 0.1f, 1.0f).Save(a);
        Vec4(0.0f, 0.0f, 0.0f, 1.0f).Save(a);
        a.WriteFloat(5.0f);
    });
    MaterialId first, second;
    for (MaterialId* id : {&first, &second}) {
        ByteSpanStream stream(block.data(), block.size());
        Archive archive(&stream, false);
        *id = ReadOldPipeColours(archive, 2.03f);
        ASSERT_FALSE(id->IsEmpty());
    }
    EXPECT_EQ(first.GetId(), second.GetId());
    const Material* material = TheMaterialContainer.Find(first);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->name, "Pipe material");
    ASSERT_NE(material->parameters, nullptr);
    EXPECT_FLOAT_EQ(material->parameters->diffuse.y, 0.4f);
    EXPECT_EQ(TheMaterialContainer.size(), 1u);
}

} // namespace
} // namespace tarvik::testing

namespace tarvik::testing {
namespace {

TEST(PipeHitTest, ASegmentHitsWithinTheLargerRadiusOfAPathSegment)
{
    const std::vector<PipePoint> path = {{Vec3(0, 0, 0), 5.0f}, {Vec3(100, 0, 0), 10.0f}, {Vec3(100, 100, 0), 2.0f}};
    struct Case {
        const char* what;
        Segment3 segment;
        bool hit;
    } cases[] = {
        {"crosses the first segment", {Vec3(50, -20, 0), Vec3(50, 20, 0)}, true},
        {"passes 9 from the first segment (its larger radius is 10)", {Vec3(20, 9, -50), Vec3(20, 9, 50)}, true},
        {"passes 11 from the first segment", {Vec3(20, 11, -50), Vec3(20, 11, 50)}, false},
        {"passes 9 from the second segment (its larger radius is 10)", {Vec3(109, 60, -50), Vec3(109, 60, 50)}, true},
        {"ends short of the pipe", {Vec3(50, 50, 0), Vec3(50, 30, 0)}, false},
        {"runs along beside it", {Vec3(0, 0, 30), Vec3(100, 0, 30)}, false},
        {"a point inside", {Vec3(10, 1, 1), Vec3(10, 1, 1)}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PipePathHitTest(path, c.segment), c.hit) << c.what;
    EXPECT_FALSE(PipePathHitTest({{Vec3(), 50.0f}}, Segment3(Vec3(), Vec3(1, 1, 1))));
    EXPECT_NEAR(SegmentDistance(Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(5, 3, -4), Vec3(5, 3, 4)), 3.0f, 1e-5f);
    EXPECT_NEAR(SegmentDistance(Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(13, 4, 0), Vec3(20, 4, 0)), 5.0f, 1e-5f);
}

} // namespace
} // namespace tarvik::testing
