// The empty shape: what it borrows from the shape it sits in, its record
// through a write and a read and through old bodies, the obsolete body of
// type 12 that the first read drops, a clone, and the fuzz seed.
#include "engine/scene/walk_data.h"
#include "world/model/face_textures.h"
#include "world/model/portal_empty.h"
#include "world/model/portal_ground.h"
#include "world/tests/world_bytes.h"
#include "world/tests/world_fixture.h"

#include <fstream>
#include <iterator>

namespace tarvik::testing {
namespace {

class EmptyTest : public WorldTest {
protected:
    EmptyTest()
    {
        RegisterEmptyShape();
        RegisterGroundShape();
    }
    ~EmptyTest() override
    {
        // Both the current and the old code of the empty shape are cleared, since records of
        // either type are read in these tests.
        RegisterShapeMaker(EmptyShapeCode, nullptr);
        RegisterShapeMaker(OldEmptyShapeCode, nullptr);
        RegisterShapeMaker(GroundShapeCode, nullptr);
    }
    // Values written through an archive, for the parts of a body that are
    // other records (matrices, texture records).
    template <typename Writer>
    static std::string Values(Writer write)
    {
        // The archive ends with the inner block, before the bytes are taken. They are copied into
        // a string because the stream does not outlive the function.
        MemoryStream stream;
        {
            Archive archive(&stream, true);
            write(archive);
        }
        return std::string(stream.View());
    }
};

// Gives the index of the first differing byte, or npos when the strings are equal. When one is a
// prefix of the other the answer is the shorter length: "ab" against "abc" gives 2. A failing
// check thus prints an offset instead of two binary records.
size_t FirstDifference(const std::string& a, const std::string& b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return i == a.size() && i == b.size() ? std::string::npos : i;
}

TEST_F(EmptyTest, BorrowsCornersRadiusAndOutlineFromTheShapeItSitsIn)
{
    PortalGround ground(ShapeContext{}, 400.0f, 200.0f, false);
    ShapeContext inside;
    // The slot is the only link between the two shapes. The ground is declared before the shapes
    // placed in it, so it is destroyed after them and the slot stays valid for as long as they use
    // it.
    inside.parentSlot = ground.GetSlot();
    ASSERT_NE(inside.parentSlot, nullptr);

    PortalEmpty walker(inside, true, true);
    ASSERT_EQ(walker.ParentShape(), &ground);
    EXPECT_EQ(walker.GetBaseCorner0(), ground.GetBaseCorner0());
    EXPECT_EQ(walker.GetBaseCorner1(), ground.GetBaseCorner1());
    EXPECT_EQ(walker.GetBaseCorner2(), ground.GetBaseCorner2());
    EXPECT_EQ(walker.GetBaseCorner3(), ground.GetBaseCorner3());
    EXPECT_EQ(walker.GetRadius(), ground.GetRadius());
    EXPECT_TRUE(walker.HasWalkingArea());
    EXPECT_FALSE(walker.GetWalkData().IsEmpty());
    ClosedPolygon mine, theirs;
    ASSERT_TRUE(walker.GetOutline(mine, true));
    ASSERT_TRUE(ground.GetOutline(theirs, true));
    ASSERT_EQ(mine.points.size(), theirs.points.size());
    // Points are compared index by index, so the borrowed outline must keep the starting corner
    // and direction of the ground's, not just the same set of corners.
    for (size_t i = 0; i < mine.points.size(); ++i) {
        EXPECT_EQ(mine.points[i].x, theirs.points[i].x);
        EXPECT_EQ(mine.points[i].y, theirs.points[i].y);
    }
    EXPECT_EQ(walker.GetCenter(), Vec3());
    EXPECT_EQ(walker.GetAnchor(), Vec3());
    EXPECT_FALSE(walker.IsPlain());
    // The list comparison is ordered, so rearranging the codes fails here even if the same eight
    // are present.
    EXPECT_EQ(walker.childTypeCodes, (std::list<int32_t>{9, 8, 17, 18, 19, 21, 20, 13}));

    // Without walk data, no outline even inside a ground.
    PortalEmpty plain(inside, false, false);
    EXPECT_TRUE(plain.GetWalkData().IsEmpty());
    EXPECT_FALSE(plain.HasWalkingArea());
    // The polygon still holds the points of the earlier call, so the answer is what counts here
    // and not the contents.
    EXPECT_FALSE(plain.GetOutline(mine, true));

    // Without a parent shape: the origin, 1000 and no outline.
    PortalEmpty alone(ShapeContext{}, true, false);
    // This one is made with walk data, as the first was, so the refused outline comes from the
    // missing parent alone.
    EXPECT_EQ(alone.ParentShape(), nullptr);
    EXPECT_EQ(alone.GetBaseCorner2(), Vec3());
    EXPECT_EQ(alone.GetRadius(), 1000.0f);
    EXPECT_FALSE(alone.GetOutline(mine, false));
}

TEST_F(EmptyTest, RecordRoundTripsThroughCurrentAndOlderBodies)
{
    for (const bool walk : {true, false}) {
        SCOPED_TRACE(walk);
        PortalEmpty empty(ShapeContext{}, walk, true);
        empty.position = Vec3(10, 20, 30);
        // One entry off the diagonal is enough to show a transposed matrix, which would carry the
        // value to m[1][0]. The result need not be a true rotation, since the record has to return
        // the entries as they were.
        empty.rotation.m[0][1] = 0.5f;
        empty.positionLocked = true;
        const std::string bytes = Written(empty);
        std::unique_ptr<PortalShape> read;
        ASSERT_TRUE(ReadBack(bytes, CurrentFileVersion, read));
        auto* copy = dynamic_cast<PortalEmpty*>(read.get());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->hasWalkData, walk);
        EXPECT_EQ(copy->GetWalkData().IsEmpty(), !walk);
        EXPECT_EQ(copy->position, Vec3(10, 20, 30));
        EXPECT_EQ(copy->rotation.m[0][1], 0.5f);
        EXPECT_TRUE(copy->positionLocked);
        // Writing the copy again and comparing all bytes covers the fields that have no check of
        // their own above.
        EXPECT_EQ(FirstDifference(Written(*copy), bytes), std::string::npos);

        std::unique_ptr<PortalShape> clone = empty.Clone(false);
        auto* twin = dynamic_cast<PortalEmpty*>(clone.get());
        ASSERT_NE(twin, nullptr);
        EXPECT_EQ(twin->hasWalkData, walk);
        EXPECT_EQ(twin->position, Vec3(10, 20, 30));
        EXPECT_TRUE(twin->childTypeCodes.size() == 8u);

        // Cut short anywhere, the record fails.
        for (size_t n = 0; n < bytes.size(); n += 9) {
            // Lengths run 0, 9, 18 and so on, always below the full size, so the empty input is
            // tried and the complete record is not. Each cut gets a fresh pointer, so no result
            // carries over.
            std::unique_ptr<PortalShape> cut;
            EXPECT_FALSE(ReadBack(std::string_view(bytes).substr(0, n), CurrentFileVersion, cut)) << n;
        }
    }

    // A body of 2.083: no placement body, two matrices dropped, a walk long 0
    // that leaves the item's walk data in place.
    PortalEmpty base(ShapeContext{}, false, false);
    // The last ten bytes come off next: two longs of five bytes, a tag and four bytes of value
    // each.
    std::string baseBody = Values([&](Archive& a) { base.WriteBaseBody(a); });
    // Bodies up to 2.097 end before the two first-pass flags (a long each).
    baseBody.resize(baseBody.size() - 10);
    // The order is that of the old body: position, the two matrices to drop, the rotation, then
    // the walk long. Only the third matrix carries 0.25, so a reader that kept one of the first
    // two would miss it.
    const std::string rest = Values([](Archive& a) {
        Vec3(1, 2, 3).Save(a);
        Matrix4().Save(a);
        Matrix4().Save(a);
        Matrix4 turned;
        turned.m[2][0] = 0.25f;
        turned.Save(a);
        a.WriteLong(0);
    });
    const std::string body = baseBody + rest;
    PortalEmpty fromOld(ShapeContext{}, true, false);
    // Taken before the read, so the last check can tell walk data left in place from walk data
    // made anew.
    WalkData* existing = fromOld.GetWalkData().Get();
    ByteSpanStream stream(body.data(), body.size());
    Archive archive(&stream, false);
    // The body is read straight into an existing shape, with no record header, so the version is
    // passed by hand and picks the old layout.
    fromOld.Read(archive, 2.083f);
    ASSERT_TRUE(archive.Good());
    // The end of the stream must be reached exactly; a leftover byte would mean that the reader
    // took the layout for a shorter one.
    EXPECT_EQ(stream.sgetc(), std::char_traits<char>::eof());
    EXPECT_EQ(fromOld.position, Vec3(1, 2, 3));
    EXPECT_EQ(fromOld.rotation.m[2][0], 0.25f);
    // After such a read the flag is off while the walk data is still there, so neither can be
    // worked out from the other.
    EXPECT_FALSE(fromOld.hasWalkData);
    EXPECT_EQ(fromOld.GetWalkData().Get(), existing);
}

TEST_F(EmptyTest, TypeTwelveRecordIsConsumedWholeAndTheNextRecordReads)
{
    const float v = CurrentFileVersion;
    Bytes record = Bytes().String("KYF PORTAL SHAPE NT").Float(1.0f).Long(OldEmptyShapeCode);
    record.Long(1); // one light entry
    // One full light entry is spelled out so that the reader has to know the entry's size: this
    // line, then twelve and six floats, then the seven on the line after. With a count of 0 a
    // wrong size would pass unnoticed.
    record.Long(1).Long(2).Long(3).Long(4).Floats({0, 0, 0}).Long(5);
    record.Floats({1, 1, 1, 1, 0.5f, 0.5f, 0.5f, 1, 0, 0, 0, 1}).Floats({0, 1, 0, 0, 0, 1});
    record.Floats({1, 2, 3, 4, 5, 6, 7});
    record.Long(0); // no entries in the second list
    record.Long(0).Long(0).Long(0).Long(0).Long(0).Long(0).Floats({0, 0});
    record.Long(0); // no polygons
    // The count covers just the first of the three texture records written below; the other two
    // follow uncounted, so the loop runs three times for a count of 1.
    record.Long(1); // one texture record, then the two more
    const std::string texture = Values([](Archive& a) { FACE_TEX_INFO().Write(a); });
    for (int i = 0; i < 3; ++i)
        record.s += texture;
    record.Long(0).Long(0).Floats({0, 0, 0});
    const std::string matrices = Values([](Archive& a) {
        Matrix4().Save(a);
        Matrix4().Save(a);
    });
    record.s += matrices;
    record.Long(0).Long(0);
    record.s += Values([](Archive& a) { Matrix4().Save(a); });
    record.Floats({0, 0, 0}).Long(0).Long(0).Long(0);

    PortalEmpty next(ShapeContext{}, false, false);
    next.position = Vec3(4, 5, 6);
    // A sound record follows directly. If the old body were read one value short or long, this
    // record would start in the wrong place and its header would not match.
    const std::string both = record.s + Written(next);

    ByteSpanStream stream(both.data(), both.size());
    Archive archive(&stream, false);
    std::unique_ptr<PortalShape> first, second;
    ASSERT_TRUE(ReadShapeFile(archive, v, first, ShapeContext{}));
    auto* old = dynamic_cast<PortalEmpty*>(first.get());
    ASSERT_NE(old, nullptr);
    EXPECT_TRUE(old->hasWalkData);
    // The mark for the old body has to be off once that body is consumed, and the shape now
    // answers with the current type code. Its own record is therefore written in the current form,
    // which the rewrite below relies on.
    EXPECT_FALSE(old->skipOldBody);
    EXPECT_FALSE(old->GetWalkData().IsEmpty());
    // Nothing of the dropped body reaches the shape, so the position stays at the origin.
    EXPECT_EQ(old->position, Vec3());
    EXPECT_EQ(old->ShapeTypeCode(), EmptyShapeCode);
    ASSERT_TRUE(ReadShapeFile(archive, v, second, ShapeContext{}));
    auto* after = dynamic_cast<PortalEmpty*>(second.get());
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->position, Vec3(4, 5, 6));
    EXPECT_EQ(stream.sgetc(), std::char_traits<char>::eof());

    // Written back, the old empty is a type-9 empty with its walk data.
    std::unique_ptr<PortalShape> again;
    ASSERT_TRUE(ReadBack(Written(*old), v, again));
    auto* rewritten = dynamic_cast<PortalEmpty*>(again.get());
    ASSERT_NE(rewritten, nullptr);
    EXPECT_TRUE(rewritten->hasWalkData);

    // A hostile light count ends at the data.
    Bytes hostile = Bytes().String("KYF PORTAL SHAPE NT").Float(1.0f).Long(OldEmptyShapeCode).Long(0x7ffffff0);
    // The count claims 2147483632 entries and no byte follows it. The reader has to stop at the
    // first value it cannot get, instead of working through the claimed number.
    ByteSpanStream bad(hostile.s.data(), hostile.s.size());
    Archive badArchive(&bad, false);
    std::unique_ptr<PortalShape> none;
    EXPECT_FALSE(ReadShapeFile(badArchive, v, none, ShapeContext{}));
    EXPECT_EQ(none, nullptr);
}

TEST_F(EmptyTest, FuzzSeedsAreSoundRecords)
{
    for (const char* name : {"empty_record", "old_empty_record"}) {
        std::ifstream in(std::string(TARVIK_TEST_SOURCE_DIR) + "/fuzz/corpus/shape_file/" + name, std::ios::binary);
        // Binary mode keeps the bytes as stored; text mode would change line-end bytes on Windows
        // and spoil the record.
        ASSERT_TRUE(in) << name;
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 1u);
        std::unique_ptr<PortalShape> read;
        // The first byte of a seed is not part of the record, so reading starts at the second. The
        // size check above makes sure that something is left after it.
        EXPECT_TRUE(ReadBack(std::string_view(bytes).substr(1), CurrentFileVersion, read)) << name;
        EXPECT_NE(dynamic_cast<PortalEmpty*>(read.get()), nullptr) << name;
    }
}

} // namespace
} // namespace tarvik::testing

#include "world/model/portal_pipe.h"
#include "world/model/shape_handle.h"

namespace tarvik::testing {
namespace {

// Both classes go through the shape services the way a configuration saves
// and reads the shapes of its simulation objects.
TEST_F(EmptyTest, EmptiesAndPipesRoundTripThroughTheShapeServices)
{
    // The fixture does not know the pipe shape, so this test registers it and clears it again at
    // its end.
    RegisterPipeShape();
    // Only the inherited reading of an item shape is exercised. The three overrides exist to make
    // the class concrete and return nothing.
    class Services : public ShapeRecordServices {
    public:
        std::unique_ptr<ItemShape> MakeEmptyShape(SimObjBase*, bool) override { return nullptr; }
        std::unique_ptr<ItemShape> CopyShape(const ItemShape&, SimObjBase*, bool) override { return nullptr; }
        void HangItemUnderArea(SimObjBase*) override {}
    } services;

    PortalEmpty empty(ShapeContext{}, true, true);
    empty.position = Vec3(3, 2, 1);
    auto pipe = std::make_unique<PortalPipe>(ShapeContext{});
    pipe->path = {{Vec3(0, 0, 0), 5.0f}, {Vec3(0, 50, 0), 5.0f}};
    // The pipe is refreshed before it is written, so its record is that of a built shape.
    pipe->Refresh();
    for (PortalShape* shape : {static_cast<PortalShape*>(&empty), static_cast<PortalShape*>(pipe.get())}) {
        SCOPED_TRACE(shape->ShapeTypeCode());
        const std::string bytes = Written(*shape);
        MemoryStream input{std::string_view(bytes)};
        Archive archive(&input, false);
        std::unique_ptr<ItemShape> item = services.ReadItemShape(archive, CurrentFileVersion, nullptr);
        ASSERT_NE(item, nullptr);
        // The services answer with the general item type; the shape itself sits inside the handle
        // and has to be fetched from it before its code and bytes can be compared.
        auto* handle = dynamic_cast<ShapeHandle*>(item.get());
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->Get()->ShapeTypeCode(), shape->ShapeTypeCode());
        EXPECT_EQ(FirstDifference(Written(*handle->Get()), bytes), std::string::npos) << bytes.size();
    }
    pipe.reset();
    RegisterShapeMaker(PipeShapeCode, nullptr);
}

} // namespace
} // namespace tarvik::testing

#include <cstring>

namespace tarvik::testing {
namespace {

// The old chunked record: chunk 30, the base's old body, position, two
// dropped matrices, rotation, the walk flag and the closing chunk 31.
TEST_F(EmptyTest, OldChunkedRecordBuiltByteByByte)
{
    Bytes b;
    // The header text takes a fixed block of 32 bytes: 15 characters, then zeros.
    std::string magic(32, '\0');
    std::memcpy(magic.data(), "Kyf Portal File", 15);
    b.Block(magic).Long(2).Long(0).Long(EmptyShapeCode);
    b.Chunk(30);
    b.Chunk(6).Block4(2).Block4(1).Block4(3).Block4(4);
    // The name is stored as its length and then the characters, here 4 and four letters without a
    // closing zero.
    b.Block4(4).Block("name");
    b.Block1(1).Block4(0).Block1(0);
    b.Block4(2).Block4(5).Block4(8);
    b.Block1(0).Block4(0).Block4(1).Block4(77).Block4(0);
    b.Chunk(7);
    b.BlockVec3(5, 6, 7);
    // Both matrices to be dropped are all zeros. Taking either for the rotation would give 0 at
    // m[3][3], where the check below wants 1.
    b.Block(std::string(64, '\0')).Block(std::string(64, '\0'));
    float turned[16] = {};
    turned[0] = turned[5] = turned[10] = turned[15] = 1.0f;
    // The sixteen floats lie row by row, so index 2 is m[0][2] and index 15 is m[3][3].
    turned[2] = 0.75f; // row 0, column 2
    std::string rotation(64, '\0');
    std::memcpy(rotation.data(), turned, 64);
    // The walk flag is a single byte in a block here, while the later body of 2.083 stores a long.
    b.Block(rotation).Block1(1).Chunk(31);

    ByteSpanStream stream(b.s.data(), b.s.size());
    Archive archive(&stream, false);
    std::unique_ptr<PortalShape> read;
    ASSERT_TRUE(ReadShapeFile(archive, 1.75f, read, ShapeContext{}));
    auto* empty = dynamic_cast<PortalEmpty*>(read.get());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->position, Vec3(5, 6, 7));
    EXPECT_EQ(empty->rotation.m[0][2], 0.75f);
    EXPECT_EQ(empty->rotation.m[3][3], 1.0f);
    EXPECT_TRUE(empty->hasWalkData);
    EXPECT_EQ(stream.sgetc(), std::char_traits<char>::eof());

    // Without chunk 30 the record is refused.
    Bytes wrong;
    wrong.Block(magic).Long(2).Long(0).Long(EmptyShapeCode).Chunk(31);
    ByteSpanStream wrongStream(wrong.s.data(), wrong.s.size());
    Archive wrongArchive(&wrongStream, false);
    // The pointer still holds the first record's shape when the call is made, so only the answer
    // is checked.
    EXPECT_FALSE(ReadShapeFile(wrongArchive, 1.75f, read, ShapeContext{}));
}

} // namespace
} // namespace tarvik::testing
