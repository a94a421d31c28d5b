// The placement of movable shapes: world matrices worked out by hand, moves
// and turns that carry the shapes below, the undo history, the placement body
// and its old form. The shapes are areas, the first class with a placement.
#include "engine/scene/engine_slot.h"
#include "engine/scene/scene_nodes.h"
#include "world/model/portal_area.h"
#include "world/tests/world_fixture.h"

#include <cmath>
#include <limits>

namespace tarvik::testing {
namespace {

// Fixture for shapes whose centre is known in advance: each test builds areas with AreaAt, sets
// rotation and position on them directly or through the placement calls, and compares the result
// with numbers worked out on paper.
class PlacementTest : public WorldTest {
protected:
    // An area whose one ring is the square c +- 1 in x and z at height c.y,
    // so its centre and reference point are c.
    std::unique_ptr<PortalArea> AreaAt(const Vec3& c, EngineSlot* parent = nullptr)
    {
        ShapeContext context;
        context.parentSlot = parent;
        auto area = std::make_unique<PortalArea>(context);
        OnePolygon ring(area.get());
        ring.MakeSquare(2.0f, c.y);
        // MakeSquare already puts the ring at height c.y, so only x and z are shifted here; adding
        // c.y as well would count the height twice.
        for (PolygonVertex& v : ring.vertices)
            v.position = v.position + Vec3(c.x, 0.0f, c.z);
        area->polygons.push_back(ring);
        return area;
    }
    // The rows are the images of the x, y and z axes, as points are multiplied as row vectors from
    // the left. The translation row keeps the default of zero.
    static Matrix4 Rows(Vec3 a, Vec3 b, Vec3 c)
    {
        Matrix4 m;
        m.m[0][0] = a.x; m.m[0][1] = a.y; m.m[0][2] = a.z;
        m.m[1][0] = b.x; m.m[1][1] = b.y; m.m[1][2] = b.z;
        m.m[2][0] = c.x; m.m[2][1] = c.y; m.m[2][2] = c.z;
        return m;
    }
    // Absolute tolerance per component, for results that went through arithmetic. Rotations made
    // only of 0 and +-1 are compared with == elsewhere, since they come through exactly.
    static void ExpectNear(const Vec3& a, const Vec3& b)
    {
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
        EXPECT_NEAR(a.z, b.z, 1e-4f);
    }
};

// A quarter turn that takes x to -z and z to x; a half turn about z.
const Matrix4 QuarterY = [] {
    // Starts from the identity, so only the entries that differ are written and the y row stays
    // (0, 1, 0).
    Matrix4 m;
    m.m[0][0] = 0; m.m[0][2] = -1;
    m.m[2][0] = 1; m.m[2][2] = 0;
    return m;
}();
const Matrix4 HalfZ = [] {
    Matrix4 m;
    m.m[0][0] = -1;
    m.m[1][1] = -1;
    return m;
}();

TEST_F(PlacementTest, WorldMatricesAndCornersMatchHandWork)
{
    struct Case {
        Vec3 centre;
        Matrix4 rotation;
        Vec3 position;
        Vec3 translation; // -c R + c + p
        Vec3 corner;      // (c + (1, 0, 1)) through the matrix
    };
    // Fourth case traced: c R is 10 * (0, 0, -1) + 5 * (1, 0, 0) = (5, 0, -10), so -c R + c + p =
    // (-5, 0, 10) + (10, 0, 5) + (1, 2, 3) = (6, 2, 18). The corner (11, 0, 6) turns to (6, 0,
    // -11) and lands on (12, 2, 7).
    const Case cases[] = {
        {{0, 0, 0}, Matrix4(), {0, 0, 0}, {0, 0, 0}, {1, 0, 1}},
        {{10, 0, 5}, Matrix4(), {0, 0, 0}, {0, 0, 0}, {11, 0, 6}},
        {{10, 0, 0}, QuarterY, {0, 0, 0}, {10, 0, 10}, {11, 0, -1}},
        {{10, 0, 5}, QuarterY, {1, 2, 3}, {6, 2, 18}, {12, 2, 7}},
        {{0, 5, 0}, HalfZ, {0, 0, 0}, {0, 10, 0}, {-1, 5, 1}},
        {{-3, 1, 2}, Matrix4(), {4, -1, 0.5f}, {4, -1, 0.5f}, {2, 0, 3.5f}},
    };
    for (const Case& c : cases) {
        auto area = AreaAt(c.centre);
        area->rotation = c.rotation;
        area->position = c.position;
        const Matrix4 w = area->GetWorldMatrix();
        ExpectNear(w.Translation(), c.translation);
        ExpectNear(w.AxisX(), c.rotation.AxisX());
        ExpectNear(w.AxisZ(), c.rotation.AxisZ());
        ExpectNear(TransformCoord(c.centre + Vec3(1, 0, 1), w), c.corner);
        // The shape base and the placement answer the same matrix.
        const EngineItem& item = *area;
        EXPECT_TRUE(item.GetWorldMatrix() == w);
        ExpectNear(area->GetWorldPosition(), c.centre + c.position);
    }
}

TEST_F(PlacementTest, FixedMatrixReplacesAndBakesBack)
{
    auto area = AreaAt({10, 0, 5});
    Matrix4 fixed = QuarterY;
    // Row 3 is the translation. Computed from the centre (10, 0, 5), this rotation would give (5,
    // 0, 15) there, so equality with (7, 0, 0) shows that the fixed matrix is returned as it is,
    // with neither centre nor position mixed in.
    fixed.m[3][0] = 7;
    area->SetFixedWorldMatrix(fixed);
    EXPECT_TRUE(area->GetWorldMatrix() == fixed);

    auto copy = AreaAt({0, 0, 0});
    copy->CopyFrom(*area);
    ASSERT_TRUE(copy->HasFixedWorldMatrix());
    EXPECT_NE(copy->GetFixedWorldMatrix(), area->GetFixedWorldMatrix()); // separate, equal
    EXPECT_TRUE(*copy->GetFixedWorldMatrix() == fixed);

    // Baking drops the fixed matrix and stores the rotation and position passed in; they are not
    // derived from the matrix that is dropped.
    area->BakeFixedWorldMatrix(HalfZ, {1, 2, 3});
    EXPECT_FALSE(area->HasFixedWorldMatrix());
    EXPECT_TRUE(area->rotation == HalfZ);
    ExpectNear(area->position, {1, 2, 3});
    area->BakeFixedWorldMatrix(QuarterY, {9, 9, 9}); // without a fixed matrix: nothing
    EXPECT_TRUE(area->rotation == HalfZ);
    ExpectNear(area->position, {1, 2, 3});
    // The copy owns its matrix, so baking the source must not take it away.
    EXPECT_TRUE(copy->HasFixedWorldMatrix());
}

TEST_F(PlacementTest, MovesCarryTheShapesBelowByTheSameOffset)
{
    EngineSlot root(nullptr, false);
    auto parent = AreaAt({0, 0, 0}, &root);
    auto child = AreaAt({5, 0, 0}, parent->GetSlot());
    auto grandchild = AreaAt({5, 0, 5}, child->GetSlot());
    // An offset of its own for the child shows that a move adds to the positions below and does
    // not overwrite them: (1, 0, 0) + (3, 1, 2) = (4, 1, 2), while the grandchild goes from zero
    // to (3, 1, 2).
    child->position = {1, 0, 0};

    parent->MoveTo({3, 1, 2}, true);
    ExpectNear(parent->position, {3, 1, 2});
    ExpectNear(child->position, {4, 1, 2});
    ExpectNear(grandchild->position, {3, 1, 2});
    ExpectNear(child->GetWorldPosition(), {9, 1, 2});

    // With false only the parent moves; the child keeps the position from the move before.
    parent->MoveTo({3, 1, 12}, false);
    ExpectNear(parent->position, {3, 1, 12});
    ExpectNear(child->position, {4, 1, 2});

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One component that is not finite rejects the whole move, for the parent and for the shapes
    // below, which would otherwise take on a NaN offset.
    parent->MoveTo({nan, 0, 0}, true);
    parent->MoveTo({0, std::numeric_limits<float>::infinity(), 0}, true);
    ExpectNear(parent->position, {3, 1, 12});
    ExpectNear(child->position, {4, 1, 2});

    // A stored position that is not finite counts as the origin.
    parent->position = {nan, 0, 0};
    // The offset handed down is target minus old position. With the old one taken as the origin it
    // is (1, 0, 0), so the child goes from 4 to 5 in x and not to NaN.
    parent->MoveTo({1, 0, 0}, true);
    ExpectNear(parent->position, {1, 0, 0});
    ExpectNear(child->position, {5, 1, 2});

    // The shapes go leaf first, before the parents whose slots they were created under.
    grandchild.reset();
    child.reset();
}

TEST_F(PlacementTest, TurnsAlwaysCarryTheShapesBelowAboutTheWorldPosition)
{
    EngineSlot root(nullptr, false);
    auto parent = AreaAt({0, 0, 0}, &root);
    auto child = AreaAt({10, 0, 0}, parent->GetSlot());
    // Writing the field directly, unlike MoveTo with true, carries nothing along. The child stays
    // at x = 10 while the pivot, the parent's centre plus position, is at x = 2.
    parent->position = {2, 0, 0};
    const Vec3 before = child->GetWorldCenter();
    ExpectNear(before, {10, 0, 0});

    parent->Rotate(QuarterY);
    EXPECT_TRUE(parent->rotation == QuarterY);
    ExpectNear(parent->position, {2, 0, 0});
    EXPECT_TRUE(child->rotation == QuarterY);
    // The child's centre (10, 0, 0) turns about (2, 0, 0): 8 along x becomes -8 along z.
    ExpectNear(child->GetWorldCenter(), {2, 0, -8});
    ExpectNear(child->GetWorldPosition(), {2, 0, -8});
    child.reset();
}

TEST_F(PlacementTest, UndoWalksBackThroughTheHistory)
{
    auto area = AreaAt({0, 0, 0});
    EXPECT_FALSE(area->HasHistory());
    area->UndoPlacement(); // empty history: nothing
    area->PushHistory();
    // A push of a placement equal to the top entry adds nothing, so two calls leave one entry.
    area->PushHistory();
    EXPECT_EQ(area->GetHistory().size(), 1u);
    area->MoveTo({5, 0, 0}, false);
    area->PushHistory();
    // The move and the turn come before a single push and so form one step: the next undo takes
    // back both.
    area->MoveTo({5, 0, 7}, false);
    area->Rotate(HalfZ);
    area->PushHistory();
    EXPECT_EQ(area->GetHistory().size(), 3u);

    area->UndoPlacement(); // the top equals the current placement and is skipped
    ExpectNear(area->position, {5, 0, 0});
    EXPECT_TRUE(area->rotation == Matrix4());
    // Restores the oldest entry and uses it up, which leaves the history empty; one more undo then
    // changes nothing.
    area->UndoPlacement();
    ExpectNear(area->position, {0, 0, 0});
    EXPECT_FALSE(area->HasHistory());
    area->UndoPlacement();
    ExpectNear(area->position, {0, 0, 0});
}

TEST_F(PlacementTest, SameUpDirectionNeedsMoreThanPointNinetyNine)
{
    auto a = AreaAt({0, 0, 0});
    auto b = AreaAt({0, 0, 0});
    EXPECT_FALSE(a->HasSameUpDirection(nullptr));
    EXPECT_TRUE(a->HasSameUpDirection(b.get()));
    // A turn about x whose y row is (0, c, sqrt(1 - c * c)), of unit length. Its dot product with
    // the untilted up (0, 1, 0) is c itself, so the argument is the very value held against the
    // limit.
    auto tilt = [](float c) { return Rows({1, 0, 0}, {0, c, std::sqrt(1 - c * c)}, {0, -std::sqrt(1 - c * c), c}); };
    // The limit itself does not count as the same direction; the comparison is strict.
    b->rotation = tilt(0.99f);
    EXPECT_FALSE(a->HasSameUpDirection(b.get()));
    b->rotation = tilt(0.991f);
    EXPECT_TRUE(a->HasSameUpDirection(b.get()));
    b->rotation = HalfZ;
    EXPECT_FALSE(a->HasSameUpDirection(b.get()));
}

TEST_F(PlacementTest, PlacementBodyBytesAndVersions)
{
    auto area = AreaAt({0, 0, 0});
    area->position = {1.5f, -2, 3};
    area->positionLocked = true;
    area->variant = 7;
    area->rotation = QuarterY;
    area->processAreaOffset = {4, 5, 6};
    MemoryStream stream;
    {
        Archive archive(&stream, true);
        // The qualified name calls the placement's own Write without virtual dispatch, so the
        // stream holds the placement body alone and not a whole area record.
        area->PortalPositionable::Write(archive);
    }
    Bytes expected;
    expected.Floats({1.5f, -2, 3}).Long(1).Long(7);
    for (const auto& row : QuarterY.m)
        expected.Floats({row[0], row[1], row[2], row[3]});
    expected.Floats({4, 5, 6});
    EXPECT_EQ(stream.View(), expected.s);

    // Below 2.095 two matrices come between the position and the flag; below
    // 1.792 no offset follows.
    struct Case {
        float version;
        bool droppedMatrices;
        bool offset;
    };
    // The versions 2.095 and 1.792 themselves belong to the newer layout; 2.09 and 1.79 lie just
    // below each gate.
    for (const Case& c : {Case{2.2f, false, true}, Case{2.095f, false, true}, Case{2.09f, true, true},
                          Case{1.792f, true, true}, Case{1.79f, true, false}}) {
        Bytes body;
        body.Floats({1, 2, 3});
        // Two matrices of 16 floats. The filler 99 is none of the expected values, so a reader
        // that does not skip them shows up at once in the flag, variant or rotation.
        if (c.droppedMatrices)
            for (int i = 0; i < 32; ++i)
                body.Float(99);
        body.Long(1).Long(3);
        for (const auto& row : HalfZ.m)
            body.Floats({row[0], row[1], row[2], row[3]});
        if (c.offset)
            body.Floats({7, 8, 9});
        body.Long(12345); // what follows the body stays unread
        auto read = AreaAt({0, 0, 0});
        // A preset that is not zero tells an offset left alone from one reset to zero, which
        // matters for 1.79, where the body has none.
        read->processAreaOffset = {-1, -1, -1};
        ByteSpanStream input(body.s.data(), body.s.size());
        Archive archive(&input, false);
        EXPECT_TRUE(read->PortalPositionable::Read(archive, c.version)) << c.version;
        ExpectNear(read->position, {1, 2, 3});
        EXPECT_TRUE(read->positionLocked);
        EXPECT_EQ(read->variant, 3);
        EXPECT_TRUE(read->rotation == HalfZ) << c.version;
        ExpectNear(read->processAreaOffset, c.offset ? Vec3(7, 8, 9) : Vec3(-1, -1, -1));
        // Reading the marker proves that exactly the body was consumed, neither a field too few
        // nor one too many.
        EXPECT_EQ(archive.ReadLong(), 12345) << c.version;
    }

    // A body cut short fails.
    const std::string cut(stream.View().substr(0, 20));
    // The 20 bytes hold the position (12), the flag (4) and the variant (4), so the data ends just
    // where the rotation begins.
    ByteSpanStream input(cut.data(), cut.size());
    Archive archive(&input, false);
    EXPECT_FALSE(area->PortalPositionable::Read(archive, 2.2f));
}

TEST_F(PlacementTest, OldBodyIsDecodedFieldByFieldAsLittleEndian)
{
    // Takes each float's bits lowest byte first by shifting, so the bytes are the same on any
    // host: 1.0f, 0x3f800000, becomes 00 00 80 3f.
    auto block = [](const Matrix4& m) {
        std::string raw;
        for (const auto& row : m.m)
            for (float f : row) {
                uint32_t u;
                std::memcpy(&u, &f, 4);
                for (int shift = 0; shift < 32; shift += 8)
                    raw += static_cast<char>((u >> shift) & 0xff);
            }
        return raw;
    };
    Bytes body;
    // The first two matrices are read past. They differ from the last one, so taking the wrong
    // block as the rotation would fail the check below. The flag is a single byte here, not a long
    // as in the newer body.
    body.BlockVec3(1, 2, 3).Block(block(HalfZ)).Block(block(HalfZ)).Block1(1).Block4(9).Block(block(QuarterY));
    auto area = AreaAt({0, 0, 0});
    ByteSpanStream input(body.s.data(), body.s.size());
    Archive archive(&input, false);
    EXPECT_TRUE(area->PortalPositionable::ReadOldFormat(archive));
    ExpectNear(area->position, {1, 2, 3});
    EXPECT_TRUE(area->positionLocked);
    EXPECT_EQ(area->variant, 9);
    EXPECT_TRUE(area->rotation == QuarterY);
}

TEST_F(PlacementTest, AxesFollowALockedShapeByTheToolsMode)
{
    auto area = AreaAt({0, 0, 0});
    area->position = {1, 2, 3};
    area->LockPosition(); // without the axes node: nothing happens
    CreatePlacementAxes();
    ASSERT_NE(g_PlacementAxes, nullptr);
    EXPECT_TRUE(g_PlacementAxes->hidden);
    g_PlacementAxesShown = true;
    g_PlacementMode = 0;
    area->Update();
    EXPECT_FALSE(g_PlacementAxes->hidden);
    // Mode 0 draws the axes at a fixed length, whatever the size of the shape; mode 2 below uses
    // twice the shape's radius.
    EXPECT_FLOAT_EQ(g_PlacementAxes->matrix.m[0][0], 20000.0f);
    ExpectNear(g_PlacementAxes->matrix.Translation(), {1, 2, 3});

    g_PlacementMode = 2;
    area->Update();
    EXPECT_FLOAT_EQ(g_PlacementAxes->matrix.m[1][1], 2.0f * area->GetRadius());

    g_PlacementMode = 1; // scale places nothing, unless forced
    // Back to the identity, so that a 1 on the diagonal afterwards proves Update wrote nothing.
    g_PlacementAxes->matrix = Matrix4();
    area->Update();
    EXPECT_FLOAT_EQ(g_PlacementAxes->matrix.m[0][0], 1.0f);
    g_PlacementAxesForced = true;
    // Unlocking places the axes too, and the forced flag overrides mode 1 with the fixed length of
    // mode 0.
    area->UnlockPosition();
    EXPECT_FLOAT_EQ(g_PlacementAxes->matrix.m[0][0], 20000.0f);

    // These are globals shared with the other tests, so they are put back before the node goes.
    g_PlacementAxesForced = false;
    g_PlacementAxesShown = false;
    g_PlacementMode = 0;
    DestroyPlacementAxes();
    // A second call finds no node and must do nothing.
    DestroyPlacementAxes();
    EXPECT_EQ(g_PlacementAxes, nullptr);
}

} // namespace
} // namespace tarvik::testing
