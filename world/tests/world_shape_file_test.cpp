// Shape records: the exact bytes of a record, the round trip, the version
// gates of the base body, the old chunked form and damaged records.
#include "core/fuzz/quiet_output.h"
#include "engine/scene/engine_slot.h"
#include "world/model/shape_handle.h"
#include "world/tests/world_fixture.h"

#include <cmath>

namespace tarvik::testing {
namespace {

// Checks shape records against bytes that the tests put together by hand, so reader and writer are
// not merely compared with each other. The Append helpers lay out lights, faces and rings field by
// field, and MakeSample supplies a shape with values that show up in them. BaseBodyFor writes the
// base body for a given version, and the gate tests end such bodies with a sentinel to find a
// reader that stops too early or too late. Damaged input must fail without leaving a shape behind,
// which g_ShapeCount shows.
LightParameters SampleLight()
{
    LightParameters light = DefaultShapeLight();
    light.position = Vec3(1.0f, 2.0f, 3.0f);
    light.range = 500.0f;
    return light;
}

// After the fixed leading values come the type and 25 floats, in the field order of D3DLIGHT9:
// colours, position, direction, range, falloff, attenuation and the two angles. The order must not
// change, since the result is compared byte for byte.
void AppendLight(Bytes& b, const LightParameters& l)
{
    b.Long(1).Long(1).Long(1).Long(0).Floats({0, 0, 0});
    b.Long(l.type);
    for (const Vec4* c : {&l.diffuse, &l.specular, &l.ambient})
        b.Floats({c->x, c->y, c->z, c->w});
    b.Floats({l.position.x, l.position.y, l.position.z, l.direction.x, l.direction.y, l.direction.z});
    b.Floats({l.range, l.falloff, l.attenuation0, l.attenuation1, l.attenuation2, l.theta, l.phi});
}

// The rotation is a whole number between floats. Writing it as a float would change the record
// even where the value is equal.
void AppendPlacement(Bytes& b, const INT_EXT_FACE_TEX_INFO& p)
{
    b.Floats({p.origin.x, p.origin.y, p.origin.z, p.uAxis.x, p.uAxis.y, p.uAxis.z, p.vAxis.x, p.vAxis.y, p.vAxis.z});
    b.Float(p.shiftU).Float(p.shiftV).Long(p.rotation).Float(p.lengthU).Float(p.lengthV);
}

// The connections come first, each with its own point count, and the interior placement precedes
// the exterior one. A face without connections starts with a single 0.
void AppendFace(Bytes& b, const FACE_TEX_INFO& f)
{
    b.Long(static_cast<int32_t>(f.connections.size()));
    for (const LocalConnection& c : f.connections) {
        b.Long(static_cast<int32_t>(c.points.size()));
        for (const Vec2& p : c.points)
            b.Floats({p.x, p.y});
        b.Long(c.value);
    }
    b.Long(f.value);
    AppendPlacement(b, f.interior);
    AppendPlacement(b, f.exterior);
}

// The values before the vertex count, apart from the closed flag, and the one after the last
// vertex are fixed here, so this fits only rings that leave them at those values.
void AppendRing(Bytes& b, const OnePolygon& ring)
{
    b.Long(ring.closed ? 1 : 0).Floats({0, 0, 0, 1}).Long(0).Long(ring.Count());
    for (const PolygonVertex& v : ring.vertices) {
        b.Floats({v.position.x, v.position.y, v.position.z, v.auxVector.x, v.auxVector.y, v.auxVector.z});
        b.Long(v.colour).Floats({v.auxPoint.x, v.auxPoint.y}).Long(v.smooth);
        b.Floats({v.ringTangent.x, v.ringTangent.y, v.ringTangent.z, v.crossTangent.x, v.crossTangent.y,
                  v.crossTangent.z, v.ringWeight, v.crossWeight});
    }
    b.Long(1);
}

class ShapeRecordTest : public WorldTest {
protected:
    // Two rings, one light, one wall with a connection, written without nodes
    // and without material references.
    std::unique_ptr<TestPrismShape> MakeSample()
    {
        // The switch has to be set before the shape is made and ends with this function. The
        // sample therefore stays without nodes, while shapes made by the caller later can have
        // them again.
        ShapeNodeSwitch noNodes(false);
        auto shape = MakePrism(200.0f, 300.0f);
        shape->polygons[1].vertices[2].smooth = 1;
        shape->polygons[1].vertices[2].ringTangent = Vec3(0.0f, 0.0f, 1.0f);
        shape->interiorLights.push_back(SampleLight());
        shape->noMaterialRefs = true;
        // U, V and TB get different numbers, 2, the untouched 1 and 3, so a record with two of
        // them swapped does not match.
        shape->SetTesselationU(2);
        shape->SetTesselationTB(3);
        shape->outlineInset = 12.5f;
        shape->SetDepthBias(4);
        shape->pivot = Vec3(5.0f, 6.0f, 7.0f);
        shape->SetAnchor(true);
        shape->walkable = true;
        shape->wallTextures.resize(1);
        LocalConnection door;
        door.value = 9;
        door.points = {{1.0f, 2.0f}, {3.0f, 4.0f}};
        shape->wallTextures[0].connections.push_back(door);
        shape->wallTextures[0].interior.rotation = 30;
        shape->floorTextures.exterior.shiftU = 0.25f;
        return shape;
    }
};

TEST_F(ShapeRecordTest, RecordEqualsTheBytesOfItsTables)
{
    auto shape = MakeSample();
    ASSERT_EQ(shape->GetNodes(), nullptr);
    Bytes b;
    // Magic, a version number and the shape code come first; 5 is the code of the test's prism.
    b.String("KYF PORTAL SHAPE NT").Float(1.0f).Long(5);
    b.Long(0).Long(0); // no meshes: no nodes and no cache
    b.Long(1);
    AppendLight(b, SampleLight());
    b.Long(0);
    // U, V, TB and the wireframe flag, then two more values.
    b.Long(2).Long(1).Long(3).Long(0).Long(0).Long(0);
    b.Float(12.5f).Float(50.0f).Long(0).Long(0).Float(0.0f).Long(4);
    EngineSlot* slot = shape->GetSlot();
    // The leading 1 says that the slot's two boxes are stored before the shape's own. With 0 only
    // one box follows, as in BaseBodyFor.
    b.Long(1).Box(slot->GetSubtreeBox()).Box(slot->GetItemsBox()).Box(shape->GetBox());
    b.Long(0).Floats({5, 6, 7}).Long(1).Long(0).Long(0);
    b.Long(2);
    AppendRing(b, shape->polygons[0]);
    AppendRing(b, shape->polygons[1]);
    // The first value is noMaterialRefs, the second the number of wall faces. The floor and
    // ceiling faces follow without a count.
    b.Long(1).Long(1);
    AppendFace(b, shape->wallTextures[0]);
    AppendFace(b, shape->floorTextures);
    AppendFace(b, shape->ceilingTextures);
    b.Long(1).Long(1).Long(0);
    EXPECT_EQ(Written(*shape), b.s);

    // Read back while no nodes are made: no nodes, the same bytes again
    // (the boxes are applied as while a configuration is opened).
    ShapeNodeSwitch noNodes(false);
    // With the flag set, the reader applies the stored boxes. The byte comparison at the end
    // covers them too, so they have to survive the reading.
    g_ShapeBoxesFromFile = true;
    std::unique_ptr<PortalShape> read;
    ASSERT_TRUE(ReadBack(b.s, CurrentFileVersion, read));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetNodes(), nullptr);
    EXPECT_EQ(read->InteriorMesh(), nullptr);
    auto* prism = dynamic_cast<TestPrismShape*>(read.get());
    ASSERT_NE(prism, nullptr);
    EXPECT_EQ(prism->polygons.size(), 2u);
    EXPECT_EQ(prism->interiorLights.size(), 1u);
    EXPECT_EQ(prism->interiorLights[0], SampleLight());
    EXPECT_EQ(prism->GetDepthBias(), 4);
    EXPECT_TRUE(prism->walkable);
    g_ShapeBoxesFromFile = false;
    EXPECT_EQ(Written(*read), b.s);
}

TEST_F(ShapeRecordTest, ARecordCutAtAnyByteReadsAsFailureWithNoShapeLeft)
{
    const std::string bytes = Written(*MakeSample());
    QuietOutput quiet;
    ShapeNodeSwitch noNodes(false);
    // The temporary sample is already destroyed here, so this count holds only shapes that exist
    // before the reads. Each failed read has to bring the count back to it.
    const int32_t live = g_ShapeCount;
    // Tries each length from the empty record up to one byte short of the whole, so every field is
    // cut at its start and in its middle.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        std::unique_ptr<PortalShape> read;
        EXPECT_FALSE(ReadBack(std::string_view(bytes).substr(0, cut), CurrentFileVersion, read)) << cut;
        EXPECT_EQ(read, nullptr) << cut;
        EXPECT_EQ(g_ShapeCount, live) << cut;
    }
}

// Offsets of values inside the sample record: the hostile counts replace them.
TEST_F(ShapeRecordTest, HostileCountsAndWrongMagicsFail)
{
    QuietOutput quiet;
    ShapeNodeSwitch noNodes(false);
    // The part that the current-form cases share. What follows it is read as the two mesh flags
    // and, when both are 0, the count of interior lights.
    auto header = [] { return Bytes().String("KYF PORTAL SHAPE NT").Float(1.0f).Long(5); };
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases;
    // One character too many and one too few: the magic has to match as a whole, not by its
    // beginning.
    cases.push_back({"magic with a tail", Bytes().String("KYF PORTAL SHAPE NTX").Float(1.0f).Long(5).s});
    cases.push_back({"magic cut short", Bytes().String("KYF PORTAL SHAPE N").Float(1.0f).Long(5).s});
    cases.push_back({"unknown code", Bytes().String("KYF PORTAL SHAPE NT").Float(1.0f).Long(77).s});
    cases.push_back({"old header not 2", Bytes().String("Kyf Portal File").Long(3).Long(0).Long(5).s});
    cases.push_back({"old header positive", Bytes().String("Kyf Portal File").Long(2).Long(1).Long(5).s});
    cases.push_back({"negative light count", (header().Long(0).Long(0).Long(-1)).s});
    // Nothing follows the count, so it cannot be met. The read has to fail without first making
    // room for 2147483647 lights.
    cases.push_back({"huge light count", (header().Long(0).Long(0).Long(0x7fffffff)).s});
    cases.push_back({"negative face groups", (header().Long(1).Long(1).Long(-5)).s});
    cases.push_back({"huge face groups", (header().Long(1).Long(1).Long(0x7fffffff).Long(0).Long(3)).s});
    // Format 274, stride 32 and 0x1000000 vertices announce a block of 536870912 bytes, but the
    // block itself is not there.
    cases.push_back({"huge mesh block", (header().Long(1).Long(1).Long(0).Long(274).Long(32).Long(0x1000000)
                                             .Long(0) // a tag-3 value where the block should be
                                             ).s});
    for (const Case& c : cases) {
        std::unique_ptr<PortalShape> read;
        // ReadShapeFile is called directly so that the archive stays within reach: a failure must
        // also show in its state.
        ByteSpanStream stream(c.bytes.data(), c.bytes.size());
        Archive archive(&stream, false);
        EXPECT_FALSE(ReadShapeFile(archive, CurrentFileVersion, read, ShapeContext{})) << c.what;
        EXPECT_FALSE(archive.Good()) << c.what;
        EXPECT_EQ(read, nullptr) << c.what;
    }
    // A huge polygon count behind a sound base body.
    std::string body = Written(*MakeSample());
    // The sample is an anchor with both flags 0 and two rings, so these four values mark the end
    // of the base body. Cutting there and adding another count keeps everything before it valid,
    // so only the count can cause the failure.
    const std::string polygonsAt = Bytes().Long(1).Long(0).Long(0).Long(2).s; // anchor, flags, count
    const size_t at = body.find(polygonsAt);
    ASSERT_NE(at, std::string::npos);
    std::string hostile = body.substr(0, at) + Bytes().Long(1).Long(0).Long(0).Long(0x7ffffff0).s;
    std::unique_ptr<PortalShape> read;
    EXPECT_FALSE(ReadBack(hostile, CurrentFileVersion, read));
    hostile = body.substr(0, at) + Bytes().Long(1).Long(0).Long(0).Long(-2).s;
    EXPECT_FALSE(ReadBack(hostile, CurrentFileVersion, read));
}

TEST_F(ShapeRecordTest, StoredMeshesComeBackIntoTheNodesOrAreDroppedWhenTheyDoNotFit)
{
    auto shape = MakePrism(100.0f, 50.0f);
    // The refresh fills the mesh; without it the record would have no vertices to bring back.
    shape->Refresh();
    SceneNodeTriMesh* mesh = shape->InteriorMesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_GT(mesh->GetVertexCount(), 0u);
    const std::string bytes = Written(*shape);

    std::unique_ptr<PortalShape> read;
    ASSERT_TRUE(ReadBack(bytes, CurrentFileVersion, read));
    ASSERT_TRUE(read->meshFromFile);
    SceneNodeTriMesh* copy = read->InteriorMesh();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetVertexCount(), mesh->GetVertexCount());
    EXPECT_EQ(copy->GetVertexFormat(), 274);
    const auto* a = static_cast<const char*>(mesh->GetStreams().at(0)->LockVertices());
    const auto* b = static_cast<const char*>(copy->GetStreams().at(0)->LockVertices());
    // The views are given their lengths, so the comparison runs over zero bytes as well: 32 bytes
    // for each vertex.
    EXPECT_EQ(std::string_view(a, mesh->GetVertexCount() * 32), std::string_view(b, copy->GetVertexCount() * 32));
    ASSERT_EQ(copy->GetGroups().size(), mesh->GetGroups().size());
    for (size_t i = 0; i < copy->GetGroups().size(); ++i) {
        EXPECT_EQ(copy->GetGroups()[i]->first, mesh->GetGroups()[i]->first);
        EXPECT_EQ(copy->GetGroups()[i]->count, mesh->GetGroups()[i]->count);
    }

    // The same record with a stride that is not its format's: the mesh is
    // dropped and rebuilt by the next refresh.
    const std::string stride = Bytes().Long(274).Long(32).s;
    // Only the first place with format 274 and stride 32 is changed, and that is the interior
    // mesh. The vertex data stays as it was.
    std::string wrong = bytes;
    const size_t at = wrong.find(stride);
    ASSERT_NE(at, std::string::npos);
    wrong.replace(at, stride.size(), Bytes().Long(274).Long(16).s);
    // A mesh that does not fit is no reason to refuse the record: the read succeeds and the mesh
    // is empty. The new shape replaces the one in read, so copy and b must not be used from here
    // on.
    ASSERT_TRUE(ReadBack(wrong, CurrentFileVersion, read));
    EXPECT_EQ(read->InteriorMesh()->GetVertexCount(), 0u);
    // The rings came through intact, so the refresh can build the same number of vertices from
    // them.
    read->Refresh();
    EXPECT_EQ(read->InteriorMesh()->GetVertexCount(), mesh->GetVertexCount());

    // Without nodes the meshes go into the caches and out again unchanged.
    ShapeNodeSwitch noNodes(false);
    // The switch was set just before, so this shape has no nodes to hold the mesh and keeps the
    // raw bytes in interiorMesh. Writing it then has to take them from there.
    ASSERT_TRUE(ReadBack(bytes, CurrentFileVersion, read));
    EXPECT_TRUE(read->interiorMesh.present);
    EXPECT_EQ(read->interiorMesh.bytes.size(), mesh->GetVertexCount() * 32);
    EXPECT_EQ(Written(*read).size(), bytes.size());
}

// The base body as a writer of an older version would have left it.
std::string BaseBodyFor(float v)
{
    // Compares the version as a double, and that decides the case where it equals the threshold.
    // 1.79f is about 1.78999996, so atLeast(1.79) is false for it and a body of version 1.79f
    // holds no lights.
    const auto above = [v](double t) { return static_cast<double>(v) > t; };
    const auto atLeast = [v](double t) { return static_cast<double>(v) >= t; };
    Bytes b;
    if (above(2.071))
        b.Long(0).Long(0);
    // The counts are written for every version, but the lights themselves only from 1.79 on. An
    // older body says two and one and goes straight on to the next field.
    b.Long(2);
    if (atLeast(1.79)) {
        AppendLight(b, SampleLight());
        AppendLight(b, SampleLight());
    }
    b.Long(1);
    if (atLeast(1.79))
        AppendLight(b, SampleLight());
    b.Long(7).Long(8).Long(9).Long(1).Long(0).Long(0);
    // Three further values that bodies have only before 1.8; a newer reader must not look for
    // them.
    if (!atLeast(1.8))
        b.Long(2).Long(11).Long(12);
    if (atLeast(1.798))
        b.Float(20.0f).Float(30.0f);
    if (atLeast(2.014))
        b.Long(1);
    if (atLeast(2.02))
        b.Long(0);
    if (atLeast(2.022))
        b.Float(0.0f);
    if (above(2.051))
        b.Long(6);
    // The flag is 0, so a single box follows instead of three.
    if (above(2.065))
        b.Long(0).Box(OrientedBox());
    if (above(2.075))
        b.Long(1);
    if (above(2.077))
        b.Floats({1, 2, 3});
    if (above(2.079))
        b.Long(1);
    if (above(2.097))
        b.Long(1).Long(1);
    b.Long(-12345); // a sentinel: the body must end just before it
    return b.s;
}

TEST_F(ShapeRecordTest, BaseBodyGatesReadEachVersionAsItWasWritten)
{
    // The value 1.792 gates no bytes in BaseBodyFor. It is listed because needsDefaultLights
    // changes there.
    const double thresholds[] = {1.79, 1.792, 1.798, 1.8, 2.014, 2.02, 2.022, 2.051, 2.065, 2.071, 2.075, 2.077,
                                 2.079, 2.097};
    std::vector<float> versions;
    for (double t : thresholds) {
        const float f = static_cast<float>(t);
        // Each threshold is tried with the nearest float below it, its own rounding and the
        // nearest float above, as a wrong comparison shows only there. Fourteen thresholds make 42
        // versions.
        versions.push_back(std::nextafter(f, 0.0f));
        versions.push_back(f);
        versions.push_back(std::nextafter(f, 10.0f));
    }
    ShapeNodeSwitch noNodes(false);
    for (float v : versions) {
        const auto above = [v](double t) { return static_cast<double>(v) > t; };
        const auto atLeast = [v](double t) { return static_cast<double>(v) >= t; };
        const std::string bytes = BaseBodyFor(v);
        ByteSpanStream stream(bytes.data(), bytes.size());
        Archive archive(&stream, false);
        auto shape = std::make_unique<TestPrismShape>(ShapeContext{});
        shape->ReadBaseBody(archive, v);
        ASSERT_TRUE(archive.Good()) << v;
        // A reader that took one field too many or too few would find something other than the
        // sentinel here, even if the archive is still good.
        EXPECT_EQ(archive.ReadLong(), -12345) << v;
        EXPECT_EQ(shape->interiorLights.size(), 2u) << v;
        EXPECT_EQ(shape->exteriorLights.size(), 1u) << v;
        // Before 1.79 the body gives only the counts, so the reader has to fill the lists with
        // default lights.
        EXPECT_EQ(shape->interiorLights[0], atLeast(1.79) ? SampleLight() : DefaultShapeLight()) << v;
        EXPECT_EQ(shape->GetTesselationTB(), 9) << v;
        EXPECT_TRUE(shape->wireframe) << v;
        // Without a stored value the inset stays at 50.
        EXPECT_EQ(shape->outlineInset, atLeast(1.798) ? 20.0f : 50.0f) << v;
        EXPECT_EQ(shape->needsDefaultLights, static_cast<double>(v) <= 1.792) << v;
        EXPECT_EQ(shape->useParentLights, atLeast(2.014)) << v;
        EXPECT_EQ(shape->GetDepthBias(), above(2.051) ? 6 : 0) << v;
        EXPECT_EQ(g_ShapeReadFlag, above(2.075)) << v;
        EXPECT_EQ(shape->pivot, above(2.077) ? Vec3(1, 2, 3) : Vec3()) << v;
        EXPECT_EQ(shape->IsAnchor(), above(2.079)) << v;
        EXPECT_EQ(shape->GetSlot()->IsSuppressed(), above(2.097)) << v;
    }
}

TEST_F(ShapeRecordTest, OldChunkedRecordBuiltByteByByte)
{
    Bytes b;
    std::string magic(32, '\0');
    // Copies the 15 letters without their end mark; the rest of the 32-byte block stays zero.
    std::memcpy(magic.data(), "Kyf Portal File", 15);
    b.Block(magic).Long(2).Long(0).Long(5);
    // Chunks nest, and each is closed by the id after the one that opened it: 40 by 41, 6 by 7, 18
    // by 19. This one stays open until the end of the record.
    b.Chunk(40);
    // Two interior lights, one exterior light, U = 3 and V = 4. Only the counts of lights are
    // stored, as in the base body before 1.79.
    b.Chunk(6).Block4(2).Block4(1).Block4(3).Block4(4);
    b.Block4(4).Block("name");
    b.Block1(1).Block4(0).Block1(0);
    // A count of two and the child type codes 5 and 8.
    b.Block4(2).Block4(5).Block4(8);
    b.Block1(0).Block4(0).Block4(1).Block4(77).Block4(0);
    b.Chunk(7);
    b.Block4(1);
    // One ring of three vertices and the repeated closing vertex.
    b.Chunk(18).Block1(1).Block(std::string(16, '\0')).Block1(0).Block4(4);
    // The last corner repeats the first. The stored count is therefore 4, while the ring that is
    // read has 3 vertices.
    const float corners[4][3] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 0}};
    for (const auto& p : corners) {
        b.BlockVec3(p[0], p[1], p[2]).BlockVec3(0, 0, 0).Block4(-1).BlockF(0).BlockF(0).Block4(0);
        b.BlockVec3(0, 0, 0).BlockVec3(0, 0, 0).BlockF(1).BlockF(1);
    }
    b.Block1(0).Chunk(19);
    b.Block4(0);
    // Floor and ceiling placements (chunk 40 carries them): frame, shifts, rotation, stretches, colours.
    for (int face = 0; face < 2; ++face) {
        b.Chunk(4).Block4(0).Block4(-1);
        for (int side = 0; side < 2; ++side) {
            b.Chunk(0).BlockVec3(0, 0, 0).BlockVec3(1, 0, 0).BlockVec3(0, 0, 1).BlockVec3(0, 0, 0).BlockVec3(0, 0, 0);
            b.BlockF(0).Block4(-50).Block4(100);
            // The colour goes in as the raw 16 bytes of four floats. Both sides of both faces get
            // the same one, which is what lets them share a material at the end.
            std::string rgba(16, '\0');
            const float colour[4] = {0.5f, 0.25f, 1.0f, 1.0f};
            std::memcpy(rgba.data(), colour, 16);
            b.Chunk(32).BlockF(0.1f).Block(rgba).BlockF(0).Chunk(33);
            b.Chunk(1);
            b.Chunk(22).Block1(0).Chunk(23);
        }
        b.Chunk(5);
    }
    b.Block4(1).Chunk(41);

    QuietOutput quiet;
    ShapeNodeSwitch noNodes(false);
    std::unique_ptr<PortalShape> read;
    ASSERT_TRUE(ReadBack(b.s, 1.75f, read));
    auto* prism = dynamic_cast<TestPrismShape*>(read.get());
    ASSERT_NE(prism, nullptr);
    EXPECT_EQ(prism->interiorLights.size(), 2u);
    EXPECT_EQ(prism->exteriorLights.size(), 1u);
    EXPECT_EQ(prism->GetTesselationU(), 3);
    EXPECT_EQ(prism->GetTesselationV(), 4);
    EXPECT_TRUE(prism->wireframe);
    EXPECT_EQ(std::vector<int32_t>(prism->childTypeCodes.begin(), prism->childTypeCodes.end()),
              (std::vector<int32_t>{5, 8}));
    ASSERT_EQ(prism->polygons.size(), 1u);
    EXPECT_EQ(prism->polygons[0].Count(), 3); // the closing vertex goes
    EXPECT_TRUE(prism->polygons[0].closed);
    EXPECT_EQ(prism->polygons[0].vertices[2].position, Vec3(10, 0, 10));
    // Stretch -50 gives 1000 / 1700, 100 gives 1.5.
    EXPECT_FLOAT_EQ(prism->floorTextures.interior.lengthU, 1000.0f / 1700.0f);
    EXPECT_FLOAT_EQ(prism->floorTextures.interior.lengthV, 1.5f);
    EXPECT_EQ(prism->wallTextureMode, 1);
    // Faces with equal colours and no texture share one material.
    EXPECT_FALSE(prism->floorTextures.interior.material.IsEmpty());
    EXPECT_EQ(prism->floorTextures.interior.material, prism->ceilingTextures.exterior.material);
}

TEST_F(ShapeRecordTest, ChunkHeaderAnswers)
{
    QuietOutput quiet;
    // The expected answers are 0 for the wanted id, 2 for another id and 1 for the header put
    // together by hand. With an out pointer another id is no mismatch: the answer is 0 and the id
    // is handed back.
    struct Case {
        std::string bytes;
        int32_t expected;
        bool withOut;
        int result;
    } cases[] = {
        {Bytes().Chunk(6).s, 6, false, 0},
        {Bytes().Chunk(7).s, 6, false, 2},
        {Bytes().Chunk(7).s, 6, true, 0},
        {Bytes().Long(186).Long(6).Block4(0).s, 6, false, 1},
    };
    for (const Case& c : cases) {
        ByteSpanStream stream(c.bytes.data(), c.bytes.size());
        Archive archive(&stream, false);
        int32_t id = -1;
        EXPECT_EQ(ReadChunkHeader(archive, c.expected, c.withOut ? &id : nullptr), c.result);
        if (c.withOut) {
            EXPECT_EQ(id, 7);
        }
    }
}

TEST_F(ShapeRecordTest, ShapeRecordsRoundTripThroughTheItemShapeServices)
{
    // The pure parts of the interface are stubbed, since only WriteItemShape and ReadItemShape of
    // the base class are used here.
    class Services : public ShapeRecordServices {
    public:
        std::unique_ptr<ItemShape> MakeEmptyShape(SimObjBase*, bool) override { return nullptr; }
        std::unique_ptr<ItemShape> CopyShape(const ItemShape&, SimObjBase*, bool) override { return nullptr; }
        void HangItemUnderArea(SimObjBase*) override {}
    } services;
    services.createNodes = false;
    auto shape = MakeSample();
    // Written before the shape moves into the handle, because the pointer is empty afterwards.
    const std::string bytes = Written(*shape);
    ShapeHandle handle(std::move(shape));
    MemoryStream stream;
    {
        Archive archive(&stream, true);
        services.WriteItemShape(archive, handle);
    }
    EXPECT_EQ(stream.View(), bytes);
    // The handle still holds the sample, so it is part of this count and the shape that is read
    // adds exactly one.
    const int32_t live = g_ShapeCount;
    {
        MemoryStream input{std::string_view(bytes)};
        Archive archive(&input, false);
        std::unique_ptr<ItemShape> read = services.ReadItemShape(archive, CurrentFileVersion, nullptr);
        ASSERT_NE(read, nullptr);
        auto* readHandle = dynamic_cast<ShapeHandle*>(read.get());
        ASSERT_NE(readHandle, nullptr);
        // The null result follows from createNodes being false, not from a ShapeNodeSwitch, as
        // none is set in this test.
        EXPECT_EQ(readHandle->Get()->GetNodes(), nullptr);
        EXPECT_EQ(g_ShapeCount, live + 1);
    }
    EXPECT_EQ(g_ShapeCount, live); // the handle took its shape and slot with it
}

} // namespace
} // namespace tarvik::testing

namespace tarvik::testing {
namespace {

// The fuzz target's seeds are records that read: the fuzzer starts from sound input.
TEST_F(ShapeRecordTest, FuzzSeedsAreSoundRecords)
{
    for (const char* name : {"current_record", "stored_mesh", "old_record"}) {
        std::FILE* f = std::fopen((std::string(TARVIK_TEST_SOURCE_DIR) + "/fuzz/corpus/shape_file/" + name).c_str(), "rb");
        ASSERT_NE(f, nullptr) << name;
        std::string bytes;
        char buffer[4096];
        // Reads until nothing more comes, so a seed longer than the buffer is taken in pieces. The
        // file is opened as binary because the bytes must arrive unchanged.
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            bytes.append(buffer, n);
        std::fclose(f);
        // The first byte of a seed is not part of the record: 0 selects version 1.75 and any other
        // value the current one. The record starts at the second byte.
        const float version = bytes[0] == 0 ? 1.75f : CurrentFileVersion;
        std::unique_ptr<PortalShape> read;
        EXPECT_TRUE(ReadBack(std::string_view(bytes).substr(1), version, read)) << name;
    }
}

} // namespace
} // namespace tarvik::testing

namespace tarvik::testing {
namespace {

// The polygonal body's gates compare in float; the base body's, widened.
TEST_F(ShapeRecordTest, PolygonalBodyGatesReadEachVersionAsItWasWritten)
{
    std::vector<float> versions;
    for (float t : {1.79f, 1.8f, 2.03f, 2.031f, 2.032f, 2.05f, 2.077f}) {
        versions.push_back(std::nextafter(t, 0.0f));
        versions.push_back(t);
        versions.push_back(std::nextafter(t, 10.0f));
    }
    ShapeNodeSwitch noNodes(false);
    for (float v : versions) {
        std::string bytes = BaseBodyFor(v);
        // A Long takes five bytes, a tag and four bytes of value. Cutting them off lets the
        // polygonal body follow the base body directly.
        bytes.resize(bytes.size() - 5); // without the sentinel
        Bytes b;
        // One open ring of three vertices, laid out as in AppendRing.
        b.Long(1).Long(0).Floats({0, 0, 0, 1}).Long(0).Long(3);
        for (const Vec3& p : {Vec3(0, 10, 0), Vec3(100, 10, 0), Vec3(0, 10, 100)})
            b.Floats({p.x, p.y, p.z, 0, 0, 0}).Long(-1).Floats({0, 0}).Long(0).Floats({0, 0, 0, 0, 0, 0, 1, 1});
        b.Long(1);
        if (v >= 2.032f)
            b.Long(1);
        b.Long(0).Long(1);
        // At exactly 1.8f the two bodies disagree. This comparison in float is true and stores
        // walkable, while the base body widens 1.8f to a little less than 1.8 and still writes its
        // three old values.
        if (v >= 1.8f)
            b.Long(1);
        if (v >= 2.03f)
            b.Long(1);
        b.Long(-12345);
        bytes += b.s;
        ByteSpanStream stream(bytes.data(), bytes.size());
        Archive archive(&stream, false);
        TestPrismShape shape{ShapeContext{}};
        // The bytes above hold no floor or ceiling faces, so the shape must not expect any;
        // otherwise it would read past the ring into the flags.
        shape.hasFloorTextures = shape.hasCeilingTextures = false;
        shape.Read(archive, v);
        ASSERT_TRUE(archive.Good()) << v;
        EXPECT_EQ(archive.ReadLong(), -12345) << v;
        EXPECT_EQ(shape.noMaterialRefs, v >= 2.032f) << v;
        EXPECT_EQ(shape.walkable, v >= 1.8f) << v;
        EXPECT_EQ(shape.simplePlane, v >= 2.03f) << v;
        // Three outcomes meet at 2.077. Below 2.077f the pivot is the shape's centre. At 2.077f
        // itself, which widens to just under 2.077, nothing is stored and the pivot stays zero.
        // Above it the stored (1, 2, 3) is read.
        const Vec3 pivot = static_cast<double>(v) > 2.077 ? Vec3(1, 2, 3) : Vec3();
        EXPECT_EQ(shape.pivot, v < 2.077f ? shape.GetCenter() : pivot) << v;
    }
}

TEST_F(ShapeRecordTest, CloneCopiesTheBaseAndTheRings)
{
    auto shape = MakeSample();
    // Fills what MakeSample leaves empty or at its default, so that a field forgotten by Clone
    // shows up as a difference.
    shape->exteriorLights.push_back(SampleLight());
    shape->childTypeCodes = {5, 8};
    shape->wallTextureMode = 0;
    shape->allWallsTextures.interior.rotation = 15;
    std::unique_ptr<PortalShape> copy = shape->Clone(false);
    auto* prism = dynamic_cast<TestPrismShape*>(copy.get());
    ASSERT_NE(prism, nullptr);
    EXPECT_EQ(prism->GetNodes(), nullptr);
    EXPECT_EQ(prism->interiorLights, shape->interiorLights);
    EXPECT_EQ(prism->exteriorLights, shape->exteriorLights);
    EXPECT_EQ(prism->GetTesselationU(), 2);
    EXPECT_EQ(prism->GetDepthBias(), 4);
    EXPECT_EQ(prism->pivot, shape->pivot);
    EXPECT_EQ(prism->childTypeCodes, shape->childTypeCodes);
    ASSERT_EQ(prism->polygons.size(), 2u);
    EXPECT_EQ(prism->polygons[1].vertices[2].smooth, 1);
    // Each ring points back to its shape. A plain copy of the rings would still name the original,
    // so Clone has to set the owner anew.
    EXPECT_EQ(prism->polygons[0].owner, prism);
    EXPECT_EQ(prism->wallTextures.size(), 1u);
    EXPECT_EQ(prism->wallTextures[0].connections.size(), 1u);
    EXPECT_EQ(prism->allWallsTextures.interior.rotation, 15);
    // Parent lights without a parent: the own lists stay in use.
    std::unique_ptr<PortalShape> withNodes = shape->Clone(true);
    ASSERT_NE(withNodes->GetNodes(), nullptr);
    // This clone has no parent to take lights from, so the request has no effect: the flag stays
    // false and the nodes keep pointing to the clone's own list.
    withNodes->SetUseParentLights(true);
    EXPECT_FALSE(withNodes->useParentLights);
    EXPECT_EQ(withNodes->GetNodes()->exteriorLights, &withNodes->exteriorLights);
}

} // namespace
} // namespace tarvik::testing
