// Slots: bounds after a move, protruding children, picking, visibility, the
// drawing traversals with a fake view, and the recursive slot record with its
// failures.
#include "engine/scene/tests/scene_fixture.h"

#include "engine/scene/item_link.h"

#include <limits>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// An item that records its draws and has a box at a point.
class MarkerItem : public EmptyItem {
public:
    // at is the centre of the box and half the distance to each side, so half 1 at x = 10 spans 9
    // to 11. log may be null as long as the item is never rendered.
    MarkerItem(EngineSlot* parent, std::vector<std::string>* log, const std::string& name, const Vec3& at,
               float half = 1.0f)
        : EmptyItem(parent, nullptr, false), log(log)
    {
        SetName(name);
        OrientedBox b;
        b.halfSize = {half, half, half};
        b.transform.SetTranslation(at);
        b.valid = true;
        SetBox(b);
    }
    void Render(ViewSurface*, int) override { log->push_back(GetName()); }
    std::vector<std::string>* log;
};

OrientedBox BoxAt(const Vec3& at, float half)
{
    OrientedBox b;
    b.halfSize = {half, half, half};
    b.transform.SetTranslation(at);
    b.valid = true;
    return b;
}

using SlotTest = SceneTest;

TEST_F(SlotTest, BoundsFollowAMovedItemUpToTheFirstEnclosingAncestor)
{
    auto* mover = new TriMeshItem(Root(), nullptr, false);
    mover->SetBox(BoxAt({}, 1.0f));
    Root()->Refresh(true);
    EXPECT_NEAR(mover->GetSlot()->GetItemsBox().transform.Translation().x, 0.0f, 1e-5f);
    EXPECT_FALSE(Root()->GetSubtreeBox().valid) << "the roots' boxes are unset after every refresh";

    // The box is rebuilt from the new matrix by refreshing the mover's slot alone: the centre goes
    // from 0 to 10 and the half size stays 1.
    mover->mesh.matrix.SetTranslation(10.0f, 0.0f, 0.0f);
    mover->GetSlot()->Refresh(false);
    const OrientedBox& moved = mover->GetSlot()->GetItemsBox();
    EXPECT_TRUE(moved.valid);
    EXPECT_NEAR(moved.transform.Translation().x, 10.0f, 1e-5f);
    EXPECT_NEAR(moved.halfSize.x, 1.0f, 1e-5f);

    auto* empty = new EngineSlot(Root(), true);
    // The box is planted by hand so that there is something to lose: the deferred update leaves
    // it, the real one clears it.
    empty->ItemsBox() = BoxAt({}, 3.0f);
    // The flag is static and shared by all slots, so it must go back to false or later tests would
    // run with deferred bounds.
    EngineSlot::deferBounds = true;
    empty->UpdateBounds();
    EXPECT_TRUE(empty->GetItemsBox().valid) << "deferred bounds keep their boxes";
    EngineSlot::deferBounds = false;
    empty->UpdateBounds();
    EXPECT_FALSE(empty->GetItemsBox().valid) << "a slot with neither items nor children has no box";
}

TEST_F(SlotTest, ChildrenOutsideTheItemsBoxProtrude)
{
    std::vector<std::string> log;
    // big spans -10 to 10 on x. inside spans 1 to 3 and lies within it; outside spans 49 to 51 and
    // so belongs in the protruding set.
    auto* big = new MarkerItem(Root(), &log, "big", {}, 10.0f);
    auto* inside = new MarkerItem(big->GetSlot(), &log, "inside", {2, 0, 0});
    auto* outside = new MarkerItem(big->GetSlot(), &log, "outside", {50, 0, 0});
    big->GetSlot()->UpdateBoundsRecursive();
    const auto& protruding = big->GetSlot()->GetProtruding();
    EXPECT_EQ(protruding.count(inside->GetSlot()), 0u);
    EXPECT_EQ(protruding.count(outside->GetSlot()), 1u);
    EXPECT_TRUE(big->GetSlot()->GetSubtreeBox().valid);
    // The slot must leave its parent's set as it dies, or the set would keep a dangling pointer.
    delete outside->GetSlot();
    EXPECT_TRUE(big->GetSlot()->GetProtruding().empty()) << "a deleted child leaves the set";
}

TEST_F(SlotTest, PickFindsTheNearestVisibleItem)
{
    std::vector<std::string> log;
    auto* far = new MarkerItem(Root(), &log, "far", {20, 0, 0});
    // The nearer item is a child of the farther one and lies outside its box, so a pick that
    // stopped at a parent it hit would answer far. The ray enters near at 10 - 1 = 9 and far at 20
    // - 1 = 19; aside is 30 off the ray.
    auto* nearer = new MarkerItem(far->GetSlot(), &log, "near", {10, 0, 0});
    new MarkerItem(Root(), &log, "aside", {10, 30, 0});
    Root()->Refresh(true);
    const Segment3 ray({0, 0, 0}, {100, 0, 0});
    float distance = 0.0f;
    EXPECT_EQ(Root()->Pick(ray, distance), nearer);
    EXPECT_NEAR(distance, 9.0f, 1e-4f);

    nearer->GetSlot()->SetVisible(false);
    EXPECT_EQ(Root()->Pick(ray, distance), far);

    // A miss is told by the null return; distance is then set to the largest float and does not
    // keep the value of the pick before.
    const Segment3 miss({0, 100, 0}, {100, 100, 0});
    EXPECT_EQ(Root()->Pick(miss, distance), nullptr);
    EXPECT_EQ(distance, std::numeric_limits<float>::max());
}

TEST_F(SlotTest, HidingTheLastVisibleChildClearsTheParentsSubtreeFlag)
{
    std::vector<std::string> log;
    auto* top = new MarkerItem(Root(), &log, "top", {});
    auto* child = new MarkerItem(top->GetSlot(), &log, "child", {});
    auto* grandchild = new MarkerItem(child->GetSlot(), &log, "grandchild", {});
    EXPECT_EQ(child->GetSlot()->GetParent(), top->GetSlot());
    EXPECT_EQ(top->GetSlot()->GetParent(), nullptr) << "a slot directly under a root has no parent";
    EXPECT_TRUE(top->GetSlot()->IsDescendantOf(Root()));

    top->GetSlot()->SetSubtreeVisible(false);
    EXPECT_TRUE(top->GetSlot()->IsSubtreeVisible()) << "top-level slots stay marked";

    // Hiding works downwards: the grandchild counts as hidden through top. The subtree flag works
    // upwards: clearing it on the hidden grandchild clears it on child too, and setting it again
    // brings child's back.
    top->GetSlot()->SetVisible(false);
    EXPECT_FALSE(grandchild->GetSlot()->IsVisible());
    grandchild->GetSlot()->SetSubtreeVisible(false);
    EXPECT_FALSE(child->GetSlot()->IsSubtreeVisible()) << "no visible slot is left below child";
    grandchild->GetSlot()->SetSubtreeVisible(true);
    EXPECT_TRUE(child->GetSlot()->IsSubtreeVisible());
}

TEST_F(SlotTest, TraversalsDrawFirstPassChildrenFirstAndCullByBox)
{
    std::vector<std::string> log;
    auto* parent = new MarkerItem(Root(), &log, "parent", {}, 10.0f);
    new MarkerItem(parent->GetSlot(), &log, "late", {2, 0, 0});
    auto* early = new MarkerItem(parent->GetSlot(), &log, "early", {3, 0, 0});
    early->GetSlot()->SetFirstPass(true);
    auto* away = new MarkerItem(parent->GetSlot(), &log, "away", {200, 0, 0});
    // Puts the other children in the later pass, so that the expected order rests on early's flag
    // and not on a default.
    for (EngineSlot* child : parent->GetSlot()->GetChildren())
        if (child != early->GetSlot())
            child->SetFirstPass(false);
    Root()->Refresh(true);

    RecordingViewSurface view;
    Root()->RenderAll(&view, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"early", "late", "away", "parent"}));

    // Boxes right of x = 100 are outside; the parent's items box is then
    // visible, so every child is asked in turn.
    view.cull = [](const OrientedBox& box) { return box.transform.Translation().x > 100.0f ? 1u : 0u; };
    log.clear();
    Root()->RenderCulled(&view, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"early", "late", "parent"}));

    // With the parent's items box culled only the protruding child is visited.
    view.cull = [&](const OrientedBox& box) {
        return &box == &parent->GetSlot()->GetItemsBox() ? 1u : 0u;
    };
    log.clear();
    Root()->RenderCulled(&view, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"away"}));

    away->GetSlot()->SetSuppressed(true);
    log.clear();
    Root()->RenderCulled(&view, 0);
    EXPECT_TRUE(log.empty());
}

// The culled walk keeps its own copy of the child list: every way the list
// changes (a child made or deleted, moved below another slot, adopted) shows
// in the next walk, in list order.
TEST_F(SlotTest, TheCulledWalkFollowsTheChildListThroughChanges)
{
    std::vector<std::string> log;
    // Half size 50 encloses every child, the last reaching x = 8, so none protrudes and the log
    // shows the child list itself.
    auto* parent = new MarkerItem(Root(), &log, "parent", {}, 50.0f);
    auto* other = new MarkerItem(Root(), &log, "other", {0, 0, 10}, 50.0f);
    std::vector<MarkerItem*> children;
    for (int i = 0; i < 7; ++i)
        children.push_back(new MarkerItem(parent->GetSlot(), &log, "c" + std::to_string(i), {float(i), 0, 0}));
    Root()->Refresh(true);
    RecordingViewSurface view;
    const auto walk = [&] {
        log.clear();
        Root()->RenderCulled(&view, 0);
        return log;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(walk(), (Names{"c0", "c1", "c2", "c3", "c4", "c5", "c6", "parent", "other"}));

    // Three kinds of change at once: c2 goes, c7 is appended at the end, c5 gets another parent.
    // children[2] dangles from here on and must not be used again.
    delete children[2];
    new MarkerItem(parent->GetSlot(), &log, "c7", {7, 0, 0});
    children[5]->GetSlot()->MoveBelow(other->GetSlot());
    Root()->Refresh(true);
    EXPECT_EQ(walk(), (Names{"c0", "c1", "c3", "c4", "c6", "c7", "parent", "c5", "other"}));

    // Adopted children go behind those already there and keep their order: c5 stays first, and
    // parent is left with none.
    other->GetSlot()->AdoptChildrenOf(*parent->GetSlot());
    Root()->Refresh(true);
    EXPECT_EQ(walk(), (Names{"parent", "c5", "c0", "c1", "c3", "c4", "c6", "c7", "other"}));
}

TEST_F(SlotTest, FramesOfASubtree)
{
    EXPECT_EQ(EngineSlot(nullptr, true).GetFirstFrame(), std::numeric_limits<uint32_t>::max());
    EmptyItem* item = Group("a");
    Group("b", item->GetSlot());
    // SetFrame reaches the children as well and is not held to the last frame: 4 is kept although
    // GetLastFrame is 0.
    item->GetSlot()->SetFrame(4);
    EXPECT_EQ(item->GetSlot()->GetCurrentFrame(), 4u);
    EXPECT_EQ(item->GetSlot()->GetChildren().front()->GetCurrentFrame(), 4u);
    EXPECT_EQ(item->GetSlot()->GetLastFrame(), 0u);
    EngineSlot empty(nullptr, true);
    empty.Step(5); // first above last: a step that would wrap modulo 0 does nothing
    EXPECT_EQ(empty.GetCurrentFrame(), 0u);
}

TEST_F(SlotTest, WholeSubtreesAreNamedAndLetGoOfTheirLinks)
{
    EmptyItem* top = Group("");
    Group("", top->GetSlot());
    Group("", top->GetSlot());
    ItemLink link(top);
    // Naming comes before detaching, because the path the link remembers contains the new name.
    // Names need to differ among siblings only: top and its first child are both "unnamed", the
    // second child becomes "unnamed0".
    Root()->MakeUniqueNames();
    std::vector<std::string> names;
    for (const EngineSlot* child : top->GetSlot()->GetChildren())
        names.push_back(child->GetItem()->GetName());
    EXPECT_EQ(top->GetName(), "unnamed");
    EXPECT_EQ(names, (std::vector<std::string>{"unnamed", "unnamed0"}));
    Root()->DetachAllLinks();
    EXPECT_EQ(link.GetItem(), nullptr);
    EXPECT_EQ(link.GetRememberedPath(), "-g- \\ unnamed");

    // The saved root's children move up into the live root.
    auto* saved = new EngineSlot(Root(), true);
    Group("X", saved);
    Group("Y", saved);
    // The children must leave saved before it is deleted. Root then holds top, X and Y, which
    // makes 3, with the adopted ones at the end.
    Root()->AdoptChildrenOf(*saved);
    delete saved;
    ASSERT_EQ(Root()->GetChildren().size(), 3u);
    EXPECT_EQ(Root()->GetChildren().back()->GetItem()->GetName(), "Y");
    EXPECT_EQ(Root()->GetChildren().back()->GetRawParent(), Root());

    new MarkerItem(TheSceneEngine.GetWorldRoot(), nullptr, "shape", {5, 0, 0});
    EngineSlot::RefreshWorldRoot();
    EXPECT_TRUE(TheSceneEngine.GetWorldRoot()->GetChildren().front()->GetItemsBox().valid);
    EXPECT_FALSE(TheSceneEngine.GetWorldRoot()->GetSubtreeBox().valid);
}

// A small geometry tree: A (with a plain item that is not saved) holding B, an
// external scene item.
struct Tree {
    EmptyItem* a;
    ExternalSceneItem* b;
};

Tree BuildTree(EngineSlot* root)
{
    auto* a = new EmptyItem(root, nullptr, false);
    a->SetName("A");
    // Goes into A's own slot as a second item, so that slot has two items while its record counts
    // 1.
    new EngineItem(root, a->GetSlot(), false, false);
    auto* b = new ExternalSceneItem(a->GetSlot(), nullptr, false);
    b->SetName("B");
    b->sceneName = "other.sos";
    return {a, b};
}

TEST_F(SlotTest, RecordLeavesOutPlainItemsAndReadsBack)
{
    const Tree tree = BuildTree(Root());
    Root()->Refresh(true);
    EngineSlot* a = tree.a->GetSlot();
    // The expected bytes are put together by hand: item count, type and record of the item,
    // subtree box, items box, child count, then the child in the same form. For A that is 1 item
    // of type 2 and 1 child; for B, 1 item of type 3 and 0 children.
    std::vector<Value> expected = {Value::L(1), Value::L(2)};
    const std::string aItem = Written([&](Archive& ar) { tree.a->Save(ar); });
    const std::string bItem = Written([&](Archive& ar) { tree.b->Save(ar); });
    std::string wanted = Encoded(expected) + aItem;
    std::vector<Value> tail;
    AppendBox(tail, a->GetSubtreeBox());
    AppendBox(tail, a->GetItemsBox());
    tail.push_back(Value::L(1));
    tail.push_back(Value::L(1));
    tail.push_back(Value::L(3));
    wanted += Encoded(tail) + bItem;
    tail.clear();
    AppendBox(tail, tree.b->GetSlot()->GetSubtreeBox());
    AppendBox(tail, tree.b->GetSlot()->GetItemsBox());
    tail.push_back(Value::L(0));
    wanted += Encoded(tail);
    const std::string bytes = Written([&](Archive& ar) { SaveSlot(a, ar); });
    EXPECT_EQ(bytes, wanted);
    // A null slot writes no byte at all, not even a zero count.
    EXPECT_EQ(Written([&](Archive& ar) { SaveSlot(nullptr, ar); }), "");

    RecordingLoadProgress progress;
    progress.Begin(10);
    EngineSlot* read = nullptr;
    ReadBack(bytes, [&](Archive& ar) { read = LoadSlot(Root(), ar, &progress, CurrentFileVersion); });
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(progress.calls, 2) << "one step per slot";
    ASSERT_EQ(read->GetItems().size(), 1u);
    EXPECT_EQ(read->GetItem()->GetName(), "A");
    ASSERT_EQ(read->GetChildren().size(), 1u);
    const auto* external = dynamic_cast<ExternalSceneItem*>(read->GetChildren().front()->GetItem());
    ASSERT_NE(external, nullptr);
    EXPECT_EQ(external->sceneName, "other.sos");
    EXPECT_EQ(read->CountSlots(), 2);
}

TEST_F(SlotTest, EmptyItemsOfOldFilesHaveNoRecord)
{
    // The item's type 2 is followed at once by the two boxes: at version 2.13 an empty item has no
    // record of its own, so it comes back without a name.
    std::vector<Value> record = {Value::L(1), Value::L(2)};
    AppendBox(record, OrientedBox());
    AppendBox(record, OrientedBox());
    record.push_back(Value::L(0));
    EngineSlot* read = nullptr;
    ReadBack(Encoded(record), [&](Archive& ar) { read = LoadSlot(Root(), ar, nullptr, 2.13f); });
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetItem()->GetType(), PointerTypeEmptyItem);
    EXPECT_FALSE(read->GetItem()->HasName());
}

// A chain of slots, each holding one child, depth levels deep.
std::string NestedSlots(int depth)
{
    // A level's child follows directly after its child count, so the chain is a flat run of
    // levels; with depth 3 the child counts are 1, 1, 0.
    std::vector<Value> values;
    for (int i = 0; i < depth; ++i) {
        values.push_back(Value::L(0));
        AppendBox(values, OrientedBox());
        AppendBox(values, OrientedBox());
        values.push_back(Value::L(i + 1 < depth ? 1 : 0));
    }
    return Encoded(values);
}

TEST_F(SlotTest, DamagedRecordsFailCleanlyAndLeaveNothingBehind)
{
    std::vector<Value> unknown = {Value::L(2), Value::L(9), Value::L(0)};
    // The count promises the largest int32_t number of items while the data ends after one type,
    // so the load has to fail on the missing data.
    std::vector<Value> hostileItems = {Value::L(0x7fffffff), Value::L(2)};
    std::vector<Value> hostileChildren = {Value::L(0)};
    AppendBox(hostileChildren, OrientedBox());
    AppendBox(hostileChildren, OrientedBox());
    hostileChildren.push_back(Value::L(0x7fffffff));
    // Cutting 3 bytes off the end damages the last child count, so this load fails at the deepest
    // level, after the levels above it were read.
    const std::string whole = NestedSlots(3);
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"unknown item type", Encoded(unknown), "The scene holds an item of unknown type 9."},
        {"too deep", NestedSlots(MaxSlotDepth + 2), "The scene's slots are nested too deeply."},
        {"item count beyond the data", Encoded(hostileItems), "The scene's slot records end early."},
        {"child count beyond the data", Encoded(hostileChildren), "The scene's slot records end early."},
        {"truncated", whole.substr(0, whole.size() - 3), "The scene's slot records end early."},
        {"empty", "", "The scene's slot records end early."},
    };
    for (const auto& c : cases) {
        std::string error;
        ReadBack(c.bytes, [&](Archive& ar) {
            EXPECT_EQ(LoadSlot(Root(), ar, nullptr, CurrentFileVersion, &error), nullptr) << c.what;
            EXPECT_FALSE(ar.Good()) << c.what;
        });
        EXPECT_EQ(error, c.message) << c.what;
        EXPECT_TRUE(Root()->GetChildren().empty()) << c.what << ": the partial tree is deleted";
    }
    // Comes last, as a load that succeeds leaves its slots under Root, where the checks above want
    // none.
    ReadBack(NestedSlots(MaxSlotDepth), [&](Archive& ar) {
        EXPECT_NE(LoadSlot(Root(), ar, nullptr, CurrentFileVersion), nullptr) << "the deepest allowed nesting";
    });
}

} // namespace
