// The old chunked records of the process area, the stairway and the area,
// built byte by byte: each class's own chunks round the polygonal old body,
// the placement's old body where the chunk's id says there is one, and
// records with a wrong chunk or cut short.
#include "core/fuzz/quiet_output.h"
#include "world/model/portal_area.h"
#include "world/model/portal_process_area.h"
#include "world/model/portal_stairway.h"
#include "world/model/shape_state.h"
#include "world/tests/world_fixture.h"

#include <cstring>
#include <functional>

namespace tarvik::testing {
namespace {

// Checks that shapes saved in the old chunked layout still load, by assembling records in memory
// and reading them through the registered shape makers. Header and Polygonal supply what each
// record has, Face and Placement the further pieces, and a builder per class joins them in the
// order its chunks take. The test reads each record whole, then cut at many lengths, then under
// another class's chunk. Makers are shared program state, so the fixture swaps them in and puts
// the earlier ones back.
class OldBodyTest : public WorldTest {
protected:
    OldBodyTest()
    {
        // RegisterShapeMaker hands back the maker it replaces. This has to run before the three
        // registrations below, or the saved list would hold the makers under test.
        for (int32_t code : {AreaShapeCode, StairwayShapeCode, ProcessAreaShapeCode})
            previous.push_back({code, RegisterShapeMaker(code, nullptr)});
        RegisterAreaShape();
        RegisterStairwayShape();
        RegisterProcessAreaShape();
    }
    ~OldBodyTest() override
    {
        for (const auto& [code, maker] : previous)
            RegisterShapeMaker(code, maker);
    }

    static Bytes Header(int32_t type)
    {
        // The magic fills 32 bytes, 15 characters of text and then zeros. The type written last is
        // a code the makers are registered under, so it picks the class that reads the rest.
        Bytes b;
        std::string magic(32, '\0');
        std::memcpy(magic.data(), "Kyf Portal File", 15);
        b.Block(magic).Long(2).Long(0).Long(type);
        return b;
    }
    // The base's old body and a polygonal one of one 400-square ring at height
    // 30 (chunk 16: no floor or ceiling records), without wall records.
    static void Polygonal(Bytes& b)
    {
        b.Chunk(16);
        b.Chunk(6).Block4(2).Block4(1).Block4(3).Block4(4);
        b.Block4(4).Block("name");
        b.Block1(1).Block4(0).Block1(0);
        b.Block4(2).Block4(5).Block4(8);
        b.Block1(0).Block4(0).Block4(1).Block4(77).Block4(0);
        b.Chunk(7);
        b.Block4(1);
        // The 5 announces four corners plus the first one repeated to close the ring. Each corner
        // pair goes in as x and z with the height as y, which makes index 2 (200, 30, 200).
        b.Chunk(18).Block1(1).Block(std::string(16, '\0')).Block1(0).Block4(5);
        const float corners[5][2] = {{-200, -200}, {200, -200}, {200, 200}, {-200, 200}, {-200, -200}};
        for (const auto& p : corners) {
            b.BlockVec3(p[0], 30, p[1]).BlockVec3(0, 0, 0).Block4(-1).BlockF(0).BlockF(0).Block4(0);
            b.BlockVec3(0, 0, 0).BlockVec3(0, 0, 0).BlockF(1).BlockF(1);
        }
        b.Block1(0).Chunk(19);
        b.Block4(0);
        b.Block4(1);
        b.Chunk(17);
    }
    static std::string MatrixBlock(float diagonal)
    {
        // Sixteen four-byte floats, zero except on the diagonal: float 5 * i starts at byte 20 *
        // i, so the writes land at 0, 20, 40 and 60. The last is 1 whatever the argument, so a
        // diagonal of 1 gives the identity.
        std::string raw(64, '\0');
        for (int i = 0; i < 4; ++i) {
            const float one = i == 3 ? 1.0f : diagonal;
            std::memcpy(raw.data() + 4 * (5 * i), &one, 4);
        }
        return raw;
    }
    // Position, two dropped matrices, the lock byte, the variant and the rotation.
    static void Placement(Bytes& b)
    {
        // The position (5, 0, 7), the set lock and the variant 3 are what the placed check in the
        // test looks for, so the two must change together.
        b.BlockVec3(5, 0, 7).Block(MatrixBlock(9)).Block(MatrixBlock(9)).Block1(1).Block4(3).Block(MatrixBlock(1));
    }
    // One face-texture record without connections, both sides plain.
    static void Face(Bytes& b)
    {
        b.Chunk(4).Block4(0).Block4(-1);
        for (int side = 0; side < 2; ++side) {
            b.Chunk(0).BlockVec3(0, 0, 0).BlockVec3(1, 0, 0).BlockVec3(0, 0, 1).BlockVec3(0, 0, 0).BlockVec3(0, 0, 0);
            b.BlockF(0).Block4(0).Block4(0);
            std::string rgba(16, '\0');
            const float colour[4] = {0.8f, 0.7f, 0.1f, 1.0f};
            std::memcpy(rgba.data(), colour, 16);
            // The colour chunk, 32 to 33, sits inside the side's 0 to 1 pair, while 22 to 23
            // follows it. The stairway case expects a side read from this to have a material.
            b.Chunk(32).BlockF(0.1f).Block(rgba).BlockF(0).Chunk(33);
            b.Chunk(1);
            b.Chunk(22).Block1(0).Chunk(23);
        }
        b.Chunk(5);
    }
    static std::string ProcessAreaRecord(int32_t chunk)
    {
        Bytes b = Header(ProcessAreaShapeCode);
        b.Chunk(chunk);
        Polygonal(b);
        Placement(b);
        b.BlockF(75).BlockF(360);
        for (int i = 0; i < 10; ++i)
            b.Block4(i);
        // The closing chunk is 35 even when the caller passes a wrong opening one, so
        // ProcessAreaRecord(36) differs from a good record in its opening chunk alone.
        b.Chunk(35);
        return b.s;
    }
    static std::string StairwayRecord(int32_t chunk, int32_t steps)
    {
        Bytes b = Header(StairwayShapeCode);
        Polygonal(b);
        // Unlike in the other two classes, the polygonal body stands ahead of the class's own
        // chunk instead of inside it.
        b.Chunk(chunk).Block4(1).Block4(steps).Block4(0).Block4(0).BlockF(0.8f).BlockF(0.3f).Block4(4).Block1(1);
        for (int i = 0; i < StairwaySurfaceCount; ++i)
            Face(b);
        // Chunk 36 has the placement after the surfaces and 24 leaves it out; each closes with the
        // next number, 37 or 25.
        if (chunk == 36)
            Placement(b);
        b.Chunk(chunk + 1);
        return b.s;
    }
    static std::string AreaRecord(int32_t chunk)
    {
        Bytes b = Header(AreaShapeCode);
        b.Chunk(chunk);
        Polygonal(b);
        if (chunk == 38)
            Placement(b);
        b.Chunk(chunk + 1);
        return b.s;
    }

    std::vector<std::pair<int32_t, ShapeMaker>> previous;
};

TEST_F(OldBodyTest, EachClassReadsItsChunksAndThePlacementItsChunkNames)
{
    QuietOutput quiet;
    ShapeNodeSwitch noNodes(false);
    const auto placed = [](const PortalPositionable& p) {
        EXPECT_EQ(p.position, Vec3(5, 0, 7));
        EXPECT_TRUE(p.positionLocked);
        EXPECT_EQ(p.variant, 3);
    };
    const auto unplaced = [](const PortalPositionable& p) {
        EXPECT_EQ(p.position, Vec3());
        EXPECT_FALSE(p.positionLocked);
    };
    const struct {
        const char* what;
        std::string bytes;
        std::function<void(PortalShape&)> check;
    } cases[] = {
        {"process area", ProcessAreaRecord(34),
         [&](PortalShape& s) {
             auto& area = dynamic_cast<PortalProcessArea&>(s);
             EXPECT_EQ(area.wallThickness, 75.0f);
             EXPECT_EQ(area.floorHeight, 360.0f);
             placed(area);
         }},
        {"stairway without placement", StairwayRecord(24, 7),
         [&](PortalShape& s) {
             auto& stairs = dynamic_cast<PortalStairway&>(s);
             EXPECT_EQ(stairs.orientation, 1);
             EXPECT_EQ(stairs.stepCount, 7);
             EXPECT_EQ(stairs.width, 0.8f);
             EXPECT_EQ(stairs.depth, 0.3f);
             EXPECT_EQ(stairs.currentSurface, 4);
             EXPECT_TRUE(stairs.singleFlight);
             EXPECT_FALSE(stairs.surfaces[8].interior.material.IsEmpty());
             unplaced(stairs);
         }},
        {"stairway with placement, no steps", StairwayRecord(36, 0),
         [&](PortalShape& s) {
             auto& stairs = dynamic_cast<PortalStairway&>(s);
             // The record's count of 0 comes back as 1, so a stairway read from a file has at
             // least one step.
             EXPECT_EQ(stairs.stepCount, 1);
             placed(stairs);
         }},
        {"area without placement", AreaRecord(20), [&](PortalShape& s) { unplaced(dynamic_cast<PortalArea&>(s)); }},
        {"area with placement", AreaRecord(38), [&](PortalShape& s) { placed(dynamic_cast<PortalArea&>(s)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<PortalShape> read;
        ASSERT_TRUE(ReadBack(c.bytes, 1.75f, read));
        ASSERT_NE(read, nullptr);
        auto* polygonal = dynamic_cast<PolygonalPortalShape*>(read.get());
        ASSERT_NE(polygonal, nullptr);
        ASSERT_EQ(polygonal->polygons.size(), 1u);
        EXPECT_EQ(polygonal->polygons[0].Count(), 4); // the closing vertex goes
        EXPECT_EQ(polygonal->polygons[0].vertices[2].position, Vec3(200, 30, 200));
        c.check(*read);

        // Cut short anywhere, the record fails and leaves no shape.
        const int32_t live = g_ShapeCount;
        // Stepping by 13 shifts the cut by one within four-byte values, so it falls both between
        // and inside them. The lengths run from an empty record to just short of the whole one.
        // The shape in read is still held and counted in live.
        for (size_t n = 0; n < c.bytes.size(); n += 13) {
            std::unique_ptr<PortalShape> cut;
            EXPECT_FALSE(ReadBack(std::string_view(c.bytes).substr(0, n), 1.75f, cut)) << n;
            EXPECT_EQ(cut, nullptr) << n;
        }
        EXPECT_EQ(g_ShapeCount, live);
    }

    // A chunk of another class is refused.
    for (const std::string& wrong : {ProcessAreaRecord(36), StairwayRecord(34, 3), AreaRecord(24)}) {
        std::unique_ptr<PortalShape> read;
        // 36 and 24 are valid chunks of the stairway and 34 of the process area, so a number known
        // elsewhere must not pass under the wrong shape code.
        EXPECT_FALSE(ReadBack(wrong, 1.75f, read));
        EXPECT_EQ(read, nullptr);
    }
}

} // namespace
} // namespace tarvik::testing
