// Item kinds: the animated item's key track (record, frame range, evaluation)
// and its slot refresh, the external scene item's record, the selection flash.
#include "engine/scene/tests/scene_fixture.h"

#include "engine/scene/flash_modifier.h"

using namespace tarvik;
using namespace tarvik::testing;

namespace {

using KindTest = SceneTest;

PositionKey Position(uint32_t frame, const Vec3& p)
{
    PositionKey key;
    key.frame = frame;
    key.position = p;
    return key;
}

// Set takes the matrix and the scale together and also marks the key as mirrored when the matrix
// flips handedness, so a key is built through it rather than field by field.
RotationKey Rotation(uint32_t frame, const Matrix3& r, float scale = 1.0f)
{
    RotationKey key;
    key.frame = frame;
    key.Set(r, scale);
    return key;
}

TEST_F(KindTest, TheTrackMovesTheNodeAndASingleKeyIsNeverApplied)
{
    auto* item = new AnimatedTriMeshItem(Root(), nullptr, false);
    item->mesh.matrix.SetTranslation(5.0f, 5.0f, 5.0f);
    item->track.positions = {Position(0, {0, 0, 0})};
    item->track.rotations = {Rotation(0, Matrix3())};
    item->SetFrame(3);
    EXPECT_EQ(item->mesh.matrix.Translation(), Vec3(5, 5, 5)) << "one key of each kind moves nothing";
    EXPECT_EQ(item->mesh.currentFrame, 3u);

    // Only the positions gain keys; the rotations keep their single key, so each kind is judged by
    // itself. Frame 30 lies half way between the keys at 20 and 40, so y is 20 * 0.5 = 10. Frames
    // 0 and 99 lie outside the keys and take the first and the last.
    item->track.positions = {Position(10, {0, 0, 0}), Position(20, {10, 0, 0}), Position(40, {10, 20, 0})};
    const struct {
        uint32_t frame;
        Vec3 expected;
    } frames[] = {{0, {0, 0, 0}}, {10, {0, 0, 0}}, {15, {5, 0, 0}}, {20, {10, 0, 0}}, {30, {10, 10, 0}},
                  {40, {10, 20, 0}}, {99, {10, 20, 0}}};
    for (const auto& f : frames) {
        item->SetFrame(f.frame);
        EXPECT_TRUE(item->mesh.matrix.Translation().NearlyEqual(f.expected, {1e-5f, 1e-5f, 1e-5f})) << f.frame;
    }
    OrientedBox box;
    box.valid = true;
    box.halfSize = {1, 1, 1};
    item->SetBox(box);
    item->SetFrame(20);
    EXPECT_NEAR(item->GetSlot()->GetItemsBox().transform.Translation().x, 10.0f, 1e-4f)
        << "a moving track refreshes the slot's bounds";
    // Frame 20 left y at 0 and the key at 40 would make it 20, so a y of 0 proves that the locked
    // item was not moved.
    item->animationLocked = true;
    item->SetFrame(40);
    EXPECT_NEAR(item->mesh.matrix.Translation().y, 0.0f, 1e-5f) << "a locked animation keeps its transform";
}

TEST_F(KindTest, RotationsInterpolateAndMirroredKeysKeepTheirHandedness)
{
    KeyframeTrack track;
    Matrix3 quarter;
    quarter.FromAxisAngle({0, 0, 1}, 1.5707964f);
    track.rotations = {Rotation(0, Matrix3(), 1.0f), Rotation(100, quarter, 3.0f)};
    Matrix4 m;
    track.Apply(50, m);
    // Half of the quarter turn is 45 degrees, whose sine and cosine are both 0.7071; times the
    // mean of the scales 1 and 3 that is 1.4142. The signs are dropped below, so the check does
    // not depend on the direction of the turn.
    const float c = std::cos(0.7853982f) * 2.0f; // half way, at the mean scale 2
    EXPECT_NEAR(std::fabs(m.m[0][0]), c, 1e-4f);
    EXPECT_NEAR(std::fabs(m.m[0][1]), c, 1e-4f);
    EXPECT_NEAR(m.m[2][2], 2.0f, 1e-4f);

    Matrix3 mirror;
    // Negating z gives a determinant of -1. A plain rotation cannot express that, so the key keeps
    // the flip in its mirrored flag and Apply has to bring it back after interpolating.
    mirror.Set(1, 0, 0, 0, 1, 0, 0, 0, -1);
    track.rotations = {Rotation(0, mirror), Rotation(10, mirror)};
    EXPECT_TRUE(track.rotations[0].mirrored);
    track.Apply(5, m);
    Matrix3 applied(false);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            applied.m[i][j] = m.m[i][j];
    EXPECT_LT(applied.Determinant(), 0.0f);
    EXPECT_NEAR(m.m[2][2], -1.0f, 1e-4f);
}

TEST_F(KindTest, TrackRecordAndFrameRange)
{
    auto* item = new AnimatedTriMeshItem(Root(), nullptr, false);
    item->track.positions = {Position(5, {1, 2, 3})};
    item->track.rotations = {Rotation(2, Matrix3(), 0.5f), Rotation(30, Matrix3(), 2.0f)};
    EXPECT_EQ(item->GetFirstFrame(), 0u) << "the smaller of the track's 2 and the mesh's 0";
    // This gives the mesh a stream at frame 4; the track still ends later, so the larger of 4 and
    // 30 is the last frame.
    item->mesh.FindStream(4, true);
    EXPECT_EQ(item->GetLastFrame(), 30u);
    EXPECT_EQ(KeyframeTrack().FirstFrame(), 0u);

    // The record is a count of positions, each with its frame and three floats, then a count of
    // rotations, each with its frame, nine matrix floats and the scale. Here that makes 6 + 2 * 11
    // = 28 values.
    std::vector<Value> expected = {Value::L(1), Value::L(5), Value::F(1), Value::F(2), Value::F(3), Value::L(2)};
    for (const RotationKey& key : item->track.rotations) {
        expected.push_back(Value::L(static_cast<int32_t>(key.frame)));
        for (float f : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f})
            expected.push_back(Value::F(f));
        expected.push_back(Value::F(key.scale));
    }
    const std::string bytes = Written([&](Archive& a) { item->track.Save(a); });
    EXPECT_EQ(bytes, Encoded(expected));
    // 2.289 widened to double lies above the threshold, so its files have the scale.
    for (const auto& [version, scale] : {std::pair{2.2889f, 1.0f}, std::pair{2.289f, 2.0f}}) {
        KeyframeTrack read;
        std::string old = bytes;
        if (version < 2.289f) {
            // Older files store no scale.
            std::vector<Value> withoutScale(expected.begin(), expected.end());
            // The first scale follows the six leading values, one frame and nine floats, so it
            // sits at index 16. The second is the last value of the record and still is after the
            // erase.
            withoutScale.erase(withoutScale.begin() + 6 + 10);
            withoutScale.pop_back();
            old = Encoded(withoutScale);
        }
        ReadBack(old, [&](Archive& a) {
            read.Load(a, version);
            EXPECT_TRUE(a.Good());
        });
        ASSERT_EQ(read.rotations.size(), 2u);
        EXPECT_EQ(read.rotations[1].scale, scale) << version;
    }
}

TEST_F(KindTest, ExternalSceneItemsCarryTheSceneName)
{
    auto* item = new ExternalSceneItem(Root(), nullptr, false);
    item->sceneName = "boiler house";
    const std::string bytes = Written([&](Archive& a) { item->Save(a); });
    auto* read = new ExternalSceneItem(Root(), nullptr, false);
    ReadBack(bytes, [&](Archive& a) { read->Load(a, CurrentFileVersion); });
    EXPECT_EQ(read->sceneName, "boiler house");
    EXPECT_EQ(read->GetType(), PointerTypeExternalSceneItem);
}

TEST_F(KindTest, TheSelectionFlashWritesTheHighlightAndLeavesWithTheItem)
{
    auto* item = new TriMeshItem(Root(), nullptr, false);
    auto* flash = static_cast<NodeModifierFlash*>(item->GetFlashModifier(true));
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(item->GetFlashModifier(true), flash) << "made once";
    flash->StartMarking();
    SetFrameTime(20);
    AdvanceNodeModifiers();
    EXPECT_EQ(item->highlightColour, Vec4(0.8f, 0, 0, 0));
    EXPECT_FALSE(flash->IsActive());
    // The modifiers live in one shared list, so the count is compared with the one before the
    // delete, not with a fixed number. Deleting the slot takes the item with it; neither item nor
    // flash may be used afterwards.
    const std::size_t live = GetNodeModifiers().size();
    delete item->GetSlot();
    EXPECT_EQ(GetNodeModifiers().size(), live - 1) << "the item deletes its flash";

    auto* other = new TriMeshItem(Root(), nullptr, false);
    other->GetFlashModifier(true);
    // The reverse order of death: had the field kept its pointer, the item would later delete the
    // flash a second time.
    DeleteNodeModifiers();
    EXPECT_EQ(other->GetFlashModifier(false), nullptr) << "a modifier deleted first clears its owner's field";
}

} // namespace
