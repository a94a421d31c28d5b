// Scene nodes: the tri-mesh record as a value sequence and at and around every
// version gate, its failures, the draw batches, the outline builders, the
// floor placement and the ray routines.
#include "engine/scene/tests/scene_fixture.h"

#include "engine/scene/version_gate.h"
#include "engine/scene/vertex_formats.h"

using namespace tarvik;
using namespace tarvik::testing;

namespace {

class NodeTest : public SceneTest {
protected:
    TriMeshItem* Mesh() { return new TriMeshItem(Root(), nullptr, false); }

    // Two vertices of the position-only format at frame 0, one group.
    void Fill(SceneNodeTriMesh& mesh)
    {
        // Two vertices of three floats make 24 bytes, the size of VertexBytes, which holds the
        // same numbers 1 to 6 for comparison.
        mesh.SetFormat(2, 2, false);
        MaterialGroup* group = mesh.GetGroup(0);
        group->count = 2;
        // The cast relies on the group material maker in force producing LongGroupMaterial; with
        // another maker these lines would write into a foreign type.
        static_cast<LongGroupMaterial&>(*group->material).id = 5;
        static_cast<LongGroupMaterial&>(*group->material).flag = true;
        // With false FindStream only looks a stream up, so the one for frame 0 has to exist by
        // now.
        auto* bytes = static_cast<float*>(mesh.FindStream(0, false)->LockVertices());
        for (int i = 0; i < 6; ++i)
            bytes[i] = static_cast<float>(i + 1);
        mesh.FindStream(0, false)->UnlockVertices();
        // Batches are derived from the groups and do not follow them by themselves, so they are
        // rebuilt after the count was changed.
        mesh.RebuildBatches();
    }
};

std::string VertexBytes()
{
    std::string bytes(24, '\0');
    for (int i = 0; i < 6; ++i) {
        const float f = static_cast<float>(i + 1);
        std::memcpy(bytes.data() + 4 * i, &f, 4);
    }
    return bytes;
}

TEST_F(NodeTest, RecordIsTheValueSequence)
{
    TriMeshItem* item = Mesh();
    SceneNodeTriMesh& mesh = item->mesh;
    Fill(mesh);
    mesh.matrix.SetTranslation(1.0f, 2.0f, 3.0f);
    mesh.lights = {0, 2};
    // The record stores just the number, so an untracked id will do and no material 8 has to
    // exist.
    mesh.SetMaterial(MaterialId::Untracked(8));
    mesh.renderBatch = 3;

    std::vector<Value> expected;
    AppendMatrix(expected, mesh.matrix);
    for (int32_t v : {0, 1, 0, 0, 2, 2, 0, 0, 1, 0})
        expected.push_back(Value::L(v)); // program .. reserved, stream count, frame
    expected.push_back(Value::B(VertexBytes()));
    for (int32_t v : {1, 2, 0, 1, 5, 1, 0}) // one group: count, first, key, material, trailer
        expected.push_back(Value::L(v));
    // The list of lights is its count, 2, followed by the indexes 0 and 2; the closing 0 is the
    // absent cube texture.
    for (int32_t v : {2, 0, 2, 0}) // lights, no cube texture
        expected.push_back(Value::L(v));
    expected.push_back(Value::F(0.5f));
    for (float f : {0.0f, 0.0f, 0.0f, 1.0f})
        expected.push_back(Value::F(f));
    expected.push_back(Value::L(8));
    for (int32_t v : {0, 0, 0})
        expected.push_back(Value::L(v));
    // From here come alphaValue, the renderBatch of 3, a 0, the alphaRef of 0, the alphaFunc of 4
    // and batchUsesBox. Encoded compares bytes, so a swap of two fields shows even where the
    // values look alike in type.
    expected.push_back(Value::F(0.5f));
    expected.push_back(Value::L(3));
    expected.push_back(Value::L(0));
    expected.push_back(Value::F(0.0f));
    expected.push_back(Value::L(4));
    expected.push_back(Value::L(0));
    EXPECT_EQ(Written([&](Archive& a) { mesh.Save(a); }), Encoded(expected));
}

TEST_F(NodeTest, ANewNodeReadsBackWithItsDefaults)
{
    TriMeshItem* source = Mesh();
    const std::string bytes = Written([&](Archive& a) { source->Save(a); });
    TriMeshItem* copy = Mesh();
    // The copy is first filled with values other than the defaults, so the checks below can pass
    // only if the load really overwrites them.
    copy->mesh.primitiveKind = 0;
    copy->mesh.alphaFunc = 0;
    copy->mesh.envStrength = 0.0f;
    copy->mesh.alphaValue = 0.0f;
    copy->mesh.arbitraryVector = {};
    ReadBack(bytes, [&](Archive& a) {
        copy->Load(a, CurrentFileVersion);
        EXPECT_TRUE(a.Good());
    });
    EXPECT_EQ(copy->mesh.primitiveKind, 1);
    EXPECT_EQ(copy->mesh.alphaFunc, 4);
    EXPECT_EQ(copy->mesh.envStrength, 0.5f);
    EXPECT_EQ(copy->mesh.alphaValue, 0.5f);
    EXPECT_EQ(copy->mesh.arbitraryVector, Vec4(0, 0, 0, 1));
    EXPECT_TRUE(copy->mesh.GetStreams().empty());
}

// The record a file of this version holds for the node of Fill, with
// envStrength 0.25, light 1, alphaValue 0.75, renderBatch 2, alphaRef 0.5,
// alphaFunc 6, batchUsesBox, primitiveKind 3 and material 8, then a sentinel.
std::string RecordOfVersion(float v)
{
    std::vector<Value> r;
    AppendMatrix(r, Matrix4());
    if (v > 2.261f)
        r.push_back(Value::L(0));
    // Above 2.233 the format and the vertex count stand in the node's own header. Up to 2.233 they
    // come later, in the older header ahead of the vertex block, and the two branches exclude each
    // other.
    const bool inNode = v > 2.233f;
    if (inNode)
        for (int32_t x : {3, 0, 1, 2, 2})
            r.push_back(Value::L(x));
    if (v > 2.203f)
        r.push_back(Value::L(1));
    r.push_back(Value::L(0));
    if (v >= 2.201f) {
        r.push_back(Value::L(1));
        r.push_back(Value::L(0));
    } else {
        // Files before 2.201 have a single long where later ones have the stream count and the
        // frame. Its 77 has no counterpart in the node, which ends up with one stream at frame 0
        // regardless.
        r.push_back(Value::L(77));
    }
    if (!inNode)
        for (int32_t x : {0, 2, 2, 1, 3, 0, 1}) // old header, groups flag 1
            r.push_back(Value::L(x));
    r.push_back(Value::B(VertexBytes()));
    r.push_back(Value::L(1));
    for (int32_t x : {2, 0, 1, 5})
        r.push_back(Value::L(x));
    // Older files have neither of these two longs for a group; there the flag comes from the last
    // value of the old header, which is why the test expects it true in all versions.
    if (inNode) {
        r.push_back(Value::L(1)); // the material's flag
        r.push_back(Value::L(0)); // the group's trailer
    }
    if (v > 2.255f) {
        r.push_back(Value::L(1));
        r.push_back(Value::L(1));
    }
    if (v > 2.267f)
        r.push_back(Value::L(0));
    if (v > 2.269f)
        r.push_back(Value::F(0.25f));
    if (static_cast<double>(v) > 2.273) {
        for (float f : {1.0f, 2.0f, 3.0f, 4.0f})
            r.push_back(Value::F(f));
        r.push_back(Value::L(8));
    }
    if (v > 2.277f)
        r.push_back(Value::L(1));
    if (v > 2.281f) {
        r.push_back(Value::L(1));
        r.push_back(Value::L(1));
        r.push_back(Value::F(0.75f));
    }
    if (v > 2.283f)
        r.push_back(Value::L(2));
    if (v > 2.285f) {
        r.push_back(Value::L(1));
        r.push_back(Value::F(0.5f));
        r.push_back(Value::L(6));
    }
    if (v > 2.287f)
        r.push_back(Value::L(1));
    // The sentinel sits right behind the record. A reader that takes one value too many or too few
    // for its version does not find 12345 next.
    r.push_back(Value::L(12345));
    return Encoded(r);
}

TEST_F(NodeTest, EveryGateReadsItsFieldOnlyAboveItsThreshold)
{
    // Each threshold, at and just around it; 2.273 is compared as a double,
    // so a file of exactly 2.273 (a float a little above it) already has the
    // vector and the material.
    const float versions[] = {2.2f,   2.2009f, 2.201f, 2.203f, 2.2031f, 2.2329f, 2.233f, 2.2331f, 2.255f,
                              2.2551f, 2.261f, 2.2611f, 2.267f, 2.2671f, 2.269f, 2.2691f, 2.2729f, 2.273f,
                              2.277f, 2.2771f, 2.281f, 2.2811f, 2.283f, 2.2831f, 2.285f, 2.2851f, 2.287f,
                              2.2871f, CurrentFileVersion};
    // Each version gets a fresh node, so a field whose gate is closed must show the node's
    // default, such as 0.5 for envStrength, and not a leftover of the version before.
    for (const float v : versions) {
        SCOPED_TRACE(::testing::Message() << "version " << v);
        TriMeshItem* item = Mesh();
        SceneNodeTriMesh& mesh = item->mesh;
        ReadBack(RecordOfVersion(v), [&](Archive& a) {
            mesh.Load(a, v);
            EXPECT_EQ(a.ReadLong(), 12345) << "read out of step";
            EXPECT_TRUE(a.Good());
        });
        EXPECT_EQ(mesh.GetVertexFormat(), 2) << "format and count are read exactly once";
        EXPECT_EQ(mesh.GetVertexCount(), 2u);
        EXPECT_EQ(mesh.primitiveKind, 3);
        EXPECT_EQ(mesh.noDepthTest, true);
        ASSERT_EQ(mesh.GetStreams().size(), 1u);
        EXPECT_EQ(mesh.GetStreams().begin()->first, 0u);
        ASSERT_EQ(mesh.GetGroups().size(), 1u);
        const auto& material = static_cast<const LongGroupMaterial&>(*mesh.GetGroups()[0]->material);
        EXPECT_EQ(material.id, 5);
        EXPECT_TRUE(material.flag) << "from the material record or from the old header";
        EXPECT_EQ(mesh.dynamic, v > 2.203f);
        EXPECT_EQ(mesh.lights.size(), v > 2.255f ? 1u : 0u);
        EXPECT_EQ(mesh.envStrength, v > 2.269f ? 0.25f : 0.5f);
        EXPECT_EQ(mesh.GetMaterial().GetId(), static_cast<double>(v) > 2.273 ? 8 : 0);
        EXPECT_EQ(mesh.specular, v > 2.277f);
        EXPECT_EQ(mesh.alphaValue, v > 2.281f ? 0.75f : 0.5f);
        EXPECT_EQ(mesh.renderBatch, v > 2.283f ? 2 : 0);
        EXPECT_EQ(mesh.alphaFunc, v > 2.285f ? 6 : 4);
        EXPECT_EQ(mesh.batchUsesBox, v > 2.287f);
        const auto* bytes = static_cast<const char*>(mesh.FindStream(0, false)->LockVertices());
        EXPECT_EQ(std::string(bytes, 24), VertexBytes());
        ASSERT_EQ(mesh.GetBatches().size(), 1u);
        // Deleting the slot takes the item with it, before the next version makes its own.
        delete item->GetSlot();
    }
    // The gate is strictly greater: 2.233 itself still belongs to the older layout.
    EXPECT_TRUE(NodeKeepsFormat(2.2331f));
    EXPECT_FALSE(NodeKeepsFormat(2.233f));
}

TEST_F(NodeTest, LightsAreOffsetByTheLightBase)
{
    TriMeshItem* source = Mesh();
    source->mesh.lights = {0, 2};
    const std::string bytes = Written([&](Archive& a) { source->mesh.Save(a); });
    // The base is set after the save, so it acts on the load alone: stored 0 and 2 become 3 and 5.
    // It belongs to the global engine and is put back before the check.
    TheSceneEngine.SetLightBase(3);
    TriMeshItem* copy = Mesh();
    ReadBack(bytes, [&](Archive& a) { copy->mesh.Load(a, CurrentFileVersion); });
    TheSceneEngine.SetLightBase(0);
    EXPECT_EQ(copy->mesh.lights, (std::vector<int32_t>{3, 5}));
}

TEST_F(NodeTest, FramesAreTheStreamKeys)
{
    TriMeshItem* item = Mesh();
    EXPECT_EQ(item->GetFirstFrame(), 0u);
    // Frame 25 is added before frame 0, which shows that the first and last frames come from the
    // order of the keys, not of insertion.
    item->mesh.FindStream(25, true);
    item->mesh.FindStream(0, true);
    EXPECT_EQ(item->GetFirstFrame(), 0u);
    EXPECT_EQ(item->GetLastFrame(), 25u);
    EXPECT_EQ(item->mesh.FindStream(7, false), nullptr);
    // The frame is taken as given, although no stream has the key 12.
    item->SetFrame(12);
    EXPECT_EQ(item->mesh.currentFrame, 12u);
}

TEST_F(NodeTest, DamagedRecordsStopTheReadWithoutLeaking)
{
    const std::string good = RecordOfVersion(CurrentFileVersion);
    std::string wrongBlock = good;
    // The vertex block claims 23 bytes where the node has 24.
    const std::string block = Encoded({Value::B(VertexBytes())});
    // Dropping the first byte gives a block that is well-formed in itself, with a matching length
    // of 23, so the archive can read it and the node has to notice the difference.
    const std::string shortBlock = Encoded({Value::B(VertexBytes().substr(1))});
    wrongBlock.replace(wrongBlock.find(block), block.size(), shortBlock);
    std::vector<Value> hostile;
    AppendMatrix(hostile, Matrix4());
    // The header is valid up to its last value, a stream count of 2147483647 with nothing behind
    // it.
    for (int32_t x : {0, 1, 0, 0, 2, 2, 0, 0, 0x7fffffff})
        hostile.push_back(Value::L(x));
    // This one goes further: one stream with a correct vertex block, then the same impossible
    // number as the group count.
    std::vector<Value> hostileGroups;
    AppendMatrix(hostileGroups, Matrix4());
    for (int32_t x : {0, 1, 0, 0, 2, 2, 0, 0, 1, 0})
        hostileGroups.push_back(Value::L(x));
    hostileGroups.push_back(Value::B(VertexBytes()));
    hostileGroups.push_back(Value::L(0x7fffffff));
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"group count beyond the data", Encoded(hostileGroups)},
        {"block of the wrong length", wrongBlock},
        {"stream count beyond the data", Encoded(hostile)},
        {"nothing", ""},
    };
    for (const auto& c : cases) {
        TriMeshItem* item = Mesh();
        ReadBack(c.bytes, [&](Archive& a) {
            item->mesh.Load(a, CurrentFileVersion);
            EXPECT_FALSE(a.Good()) << c.what;
        });
        // A failed load may keep the one stream it had reached, but no more, whatever count the
        // record claimed.
        EXPECT_LE(item->mesh.GetStreams().size(), 1u) << c.what;
        delete item->GetSlot();
    }
    // The byte count covers all vertex buffers together, so 0 is reached only if each damaged node
    // released its buffer when its slot was deleted.
    EXPECT_EQ(GetVertexStreamBytes(), 0u) << "every buffer is gone with its node";
}

TEST_F(NodeTest, WithoutAMaterialLibraryGroupsNeitherReadNorWrite)
{
    TriMeshItem* item = Mesh();
    Fill(item->mesh);
    const std::string good = Written([&](Archive& a) { item->mesh.Save(a); });
    // Both the maker and the value materials are taken away, and the returned values are kept for
    // the end of the test. The good record is written before this, while group materials can still
    // be made.
    const GroupMaterialMaker maker = SetGroupMaterialMaker(nullptr);
    ValueMaterials* materials = SetValueMaterials(nullptr);
    TriMeshItem* bare = Mesh();
    ReadBack(good, [&](Archive& a) {
        bare->mesh.Load(a, CurrentFileVersion);
        EXPECT_FALSE(a.Good()) << "a group's material record cannot be skipped";
    });
    EXPECT_TRUE(bare->mesh.GetGroups().empty());
    // The archive is built by hand because the test has to ask it for its state after the save.
    MemoryStream stream;
    Archive out(&stream, true);
    // Gives the node a group of its own, since the failed load left none and a save without groups
    // would have nothing to refuse.
    bare->mesh.GetGroup(0);
    bare->mesh.Save(out);
    EXPECT_FALSE(out.Good()) << "nor written";
    SetValueMaterials(materials);
    SetGroupMaterialMaker(maker);
}

TEST_F(NodeTest, AHostileVertexCountMakesNoBuffer)
{
    std::vector<Value> record;
    AppendMatrix(record, Matrix4());
    // At 32 bytes a vertex this count asks for nearly 64 GiB, while the block that follows has 24
    // bytes. Comparing the two must come before any allocation.
    for (int32_t x : {0, 1, 0, 0, 274, 0x7fffffff, 0, 0, 1, 0})
        record.push_back(Value::L(x));
    record.push_back(Value::B(VertexBytes()));
    TriMeshItem* item = Mesh();
    ReadBack(Encoded(record), [&](Archive& a) {
        item->mesh.Load(a, CurrentFileVersion);
        EXPECT_FALSE(a.Good()) << "the block is not the count's bytes";
    });
    EXPECT_EQ(GetVertexStreamBytes(), 0u) << "nothing was allocated for the count";
}

TEST_F(NodeTest, BatchesJoinNeighboursOfOneMaterialAndKey)
{
    struct BatchAt {
        // An index is used because the groups do not exist yet when the table is built; it is
        // turned into a pointer once the case has made its groups.
        std::size_t group; // index into the node's groups
        uint32_t first, count;
    };
    const struct {
        const char* what;
        std::vector<int32_t> counts, materials, keys;
        int32_t primitiveKind;
        std::vector<BatchAt> expected;
    } cases[] = {
        {"equal material and key", {6, 0, 9}, {1, 1, 1}, {1, 1, 1}, 1, {{0, 0, 15}}},
        {"different keys", {6, 0, 9}, {1, 1, 1}, {1, 2, 2}, 1, {{0, 0, 6}, {2, 6, 9}}},
        {"different materials", {3, 4}, {1, 2}, {1, 1}, 1, {{0, 0, 3}, {1, 3, 4}}},
        {"one empty group", {0}, {1}, {1}, 1, {}},
        {"lines take the whole buffer", {1, 2}, {1, 2}, {1, 1}, 2, {{0, 0, 40}}},
        {"leading empty group", {0, 5}, {1, 1}, {1, 1}, 1, {{0, 0, 5}}},
    };
    // Counts 6, 0, 9 of one material and key join into a batch of 15. With keys 1, 2, 2 the second
    // batch starts at 6 and names group 2, not the empty group 1. A leading empty group of the
    // same material and key, however, still names the batch: counts 0, 5 give group 0.
    for (const auto& c : cases) {
        TriMeshItem* item = Mesh();
        SceneNodeTriMesh& mesh = item->mesh;
        // The 40 vertices matter to the case with primitive kind 2, whose one batch takes this
        // number and not the 1 + 2 of its groups.
        mesh.SetFormat(2, 40, false);
        mesh.primitiveKind = c.primitiveKind;
        for (std::size_t i = 0; i < c.counts.size(); ++i) {
            MaterialGroup* g = mesh.GetGroup(static_cast<uint32_t>(i));
            g->count = c.counts[i];
            g->key = c.keys[i];
            static_cast<LongGroupMaterial&>(*g->material).id = c.materials[i];
        }
        mesh.RebuildBatches();
        std::vector<DrawBatch> expected;
        for (const BatchAt& b : c.expected)
            expected.push_back({mesh.GetGroups()[b.group].get(), b.first, b.count});
        EXPECT_EQ(mesh.GetBatches(), expected) << c.what;
        delete item->GetSlot();
    }
}

TEST_F(NodeTest, FormatsGiveTheVertexSize)
{
    TriMeshItem* item = Mesh();
    item->mesh.SetFormat(274, 100, true);
    EXPECT_EQ(item->mesh.GetVertexSize(), 32u);
    EXPECT_FALSE(item->mesh.dynamic) << "the hint does not change the node";
    VertexStream* stream = item->mesh.FindStream(0, true);
    // The buffer is made on locking, so its 100 * 32 = 3200 bytes are counted only from here on.
    stream->LockVertices();
    EXPECT_EQ(GetVertexStreamBytes(), 3200u);
    item->mesh.SetFormat(274, 50, false);
    // The stream pointer stays valid through the change of format. Locking again replaces the
    // buffer, now 50 * 32 = 1600 bytes, and does not add a second one.
    stream->LockVertices();
    EXPECT_EQ(GetVertexStreamBytes(), 1600u);
    item->mesh.SetFormat(4, 50, false);
    EXPECT_EQ(item->mesh.GetVertexSize(), 0u) << "an unknown code";
    EXPECT_FALSE(item->mesh.HasDiffuse());
    item->mesh.SetFormat(338, 1, false);
    EXPECT_TRUE(item->mesh.HasDiffuse());
    EXPECT_EQ(ElementMask(*VertexInfoForFVF(338)), 0x35u);
    EXPECT_EQ(ElementMask(*VertexInfoForFVF(68)), 0x12u);
    EXPECT_EQ(VertexInfoForFVF(194), nullptr);
    item->mesh.ClearGeometry();
    EXPECT_EQ(GetVertexStreamBytes(), 0u);
    EXPECT_EQ(item->mesh.GetStreams().size(), 1u) << "streams stay in the cache";
}

TEST_F(NodeTest, RenderQueuesByLevelOrDrawsAtOnce)
{
    TriMeshItem* item = Mesh();
    OrientedBox box;
    box.transform.SetTranslation(7.0f, 0.0f, 0.0f);
    box.valid = true;
    item->SetBox(box);
    RecordingViewSurface view;
    ASSERT_FALSE(factory.renderers.empty());
    // The renderer made last belongs to the node just created, so it must be fetched before
    // another node is made.
    RecordingNodeRenderer* renderer = factory.renderers.back();

    item->Render(&view, 0);
    EXPECT_EQ(renderer->drawn.size(), 1u) << "level 0 draws at once";
    EXPECT_EQ(view.drawnNodes, 1);

    // From level 2 on the node goes to the view's queue. The second call differs only in
    // batchUsesBox, which makes the entry transparent and takes its transform from the box at x =
    // 7.
    item->mesh.renderBatch = 2;
    item->Render(&view, 0);
    item->mesh.batchUsesBox = true;
    item->Render(&view, 0);
    ASSERT_EQ(view.queued.size(), 2u);
    EXPECT_FALSE(view.queued[0].transparent);
    EXPECT_EQ(view.queued[0].level, 2);
    EXPECT_TRUE(view.queued[1].transparent);
    EXPECT_EQ(view.queued[1].world.Translation(), Vec3(7, 0, 0)) << "placed by the item's own box";

    // While the view draws its lists, a queued node has to be drawn directly; queuing it again
    // would never get it drawn.
    view.drawingLists = true;
    item->Render(&view, 0);
    EXPECT_EQ(renderer->drawn.size(), 2u) << "a node drawn from the lists does not queue itself again";

    item->mesh.hidden = true;
    // Render reports success for a hidden node, so the result does not tell whether anything was
    // drawn.
    EXPECT_TRUE(item->mesh.Render(&view));
    EXPECT_EQ(renderer->drawn.size(), 2u) << "hidden: nothing drawn";
    // This switch is static and decides for all nodes which hidden flag counts, so it is reset
    // before the test ends.
    SceneNode::useAltHidden = true;
    EXPECT_FALSE(item->mesh.IsHidden());
    SceneNode::useAltHidden = false;
}

TEST_F(NodeTest, OutlinesAndTheTransitionArrow)
{
    SceneNodePolygon polygon(nullptr, false);
    const ClosedPolygon triangle{{0, 0}, {1, 0}, {0, 1}};
    polygon.AddOutline(triangle, {1, 0, 0, 1}, true);
    // Lines are stored as pairs of points: a closed triangle has 3 sides, 6 points. The open one
    // leaves out the closing side and adds 4, which makes 10, and a single point adds none.
    EXPECT_EQ(polygon.lines.size(), 6u);
    polygon.AddOutline(triangle, {1, 0, 0, 1}, false);
    EXPECT_EQ(polygon.lines.size(), 10u);
    EXPECT_EQ(polygon.lines[1].position, Vec3(1, 0, 0)) << "(x, y) becomes (x, 0, y)";
    EXPECT_EQ(polygon.lines[0].colour, 0xFFFF0000u);
    polygon.AddOutline(ClosedPolygon{{0, 0}}, {1, 0, 0, 1}, false);
    EXPECT_EQ(polygon.lines.size(), 10u);

    SceneNodePolygon arrow(nullptr, false);
    arrow.AddTransitionOutline(ClosedPolygon{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0, 1, 0, 1});
    // Four sides take 8 points and the arrow's seven segments 14. The arrow therefore starts at
    // index 8, its point k begins segment k at 8 + 2k, and point 4 is found at 16.
    ASSERT_EQ(arrow.lines.size(), 22u) << "four sides and the seven-point arrow";
    const auto near = [](const Vec3& a, const Vec3& b) { return a.NearlyEqual(b, {1e-5f, 1e-5f, 1e-5f}); };
    EXPECT_TRUE(near(arrow.lines[8 + 8].position, {0.5f, 0, 0.9f})) << "the tip, A4";
    EXPECT_TRUE(near(arrow.lines[8].position, {0.4f, 0, 0.1f}));
    EXPECT_TRUE(near(arrow.lines[10].position, {0.6f, 0, 0.1f}));
    SceneNodePolygon none(nullptr, false);
    none.AddTransitionOutline(triangle, {0, 1, 0, 1});
    EXPECT_TRUE(none.lines.empty()) << "fewer than four points";
}

TEST_F(NodeTest, FloorPlacementAndCoordinateAxes)
{
    SceneNodeFloor floor(nullptr);
    Matrix4 m;
    floor.GetPlacement(&m);
    // The floor's own y axis points along -z and its z axis along y, so a pattern drawn in its x-y
    // plane lies flat with y as its normal.
    EXPECT_EQ(m.AxisX(), Vec3(1, 0, 0));
    EXPECT_EQ(m.AxisY(), Vec3(0, 0, -1));
    EXPECT_EQ(m.AxisZ(), Vec3(0, 1, 0));
    EXPECT_EQ(m.Translation(), Vec3(0, 0, 0));
    RecordingViewSurface view;
    floor.Render(&view);
    EXPECT_EQ(floor.view, &view);
    EXPECT_STREQ(floor.pattern, "1010101010101010");
    SceneNodeCoordSystem axes(nullptr);
    axes.xThick = axes.zThick = true;
    axes.ClearThick();
    EXPECT_FALSE(axes.xThick || axes.yThick || axes.zThick);
}

TEST(RayRoutines, SquaredDistancesOfRaysAndSegments)
{
    // A segment is a start and a full direction vector, so t runs from 0 to 1: start z -5 and
    // direction z 10 reach z 0 at t = 0.5. s is held at 0 or above. In the fifth row t stays at 0,
    // and the squared distance is 2 * 2 + 1 * 1 = 5.
    const struct {
        Ray ray;
        RaySegment segment;
        float distance, s, t;
    } cases[] = {
        {{{0, 0, 0}, {1, 0, 0}}, {{0.5f, 1, 0}, {0, 0, 1}}, 1.0f, 0.5f, 0.0f},
        {{{0, 0, 0}, {1, 0, 0}}, {{5, 1, 0}, {0, 0, 1}}, 1.0f, 5.0f, 0.0f},
        {{{0, 0, 0}, {-1, 0, 0}}, {{2, 0, 0}, {0, 1, 0}}, 4.0f, 0.0f, 0.0f}, // pointing away
        {{{0, 0, 0}, {1, 0, 0}}, {{3, 2, -5}, {0, 0, 10}}, 4.0f, 3.0f, 0.5f},
        {{{0, 0, 0}, {1, 0, 0}}, {{3, 2, 1}, {0, 0, 10}}, 5.0f, 3.0f, 0.0f},  // below the segment's start
        {{{0, 0, 0}, {1, 0, 0}}, {{2, 1, 0}, {4, 0, 0}}, 1.0f, 6.0f, 1.0f},   // parallel: the segment's far end
        {{{0, 0, 0}, {1, 0, 0}}, {{6, 1, 0}, {-4, 0, 0}}, 1.0f, 6.0f, 0.0f},  // parallel, opposite: its start
    };
    for (const auto& c : cases) {
        // Starting from -1, which no case expects, shows up an output that was not written.
        float s = -1.0f, t = -1.0f;
        EXPECT_NEAR(RaySegmentSquaredDistance(c.ray, c.segment, &s, &t), c.distance, 1e-5f);
        EXPECT_NEAR(s, c.s, 1e-5f);
        EXPECT_NEAR(t, c.t, 1e-5f);
    }
    // The ray passes this segment at a distance of exactly 1. Touching counts as within, so radius
    // 1 is a hit and 0.99 is not.
    const Capsule capsule{{{0.5f, 1, 0}, {0, 0, 1}}, 1.0f};
    EXPECT_TRUE(RayWithinCapsule({{0, 0, 0}, {1, 0, 0}}, capsule));
    EXPECT_FALSE(RayWithinCapsule({{0, 0, 0}, {1, 0, 0}}, {capsule.segment, 0.99f}));
}

} // namespace
