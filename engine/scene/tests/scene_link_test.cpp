// Item links and locations: attaching and re-attaching by path, picking, the
// link record at its gates and its failures, trees that die with their owner,
// and the location and placement records.
#include "engine/scene/tests/scene_fixture.h"

#include "engine/scene/item_link.h"
#include "engine/scene/walking_area.h"

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Stands in for the program's procedure caller. A hook counts as valid while its objectId is above
// 0, so the tests switch a link on and off by that field alone.
class CheckingCaller : public ProcedureCaller {
public:
    int32_t Run(const ProcedureHook&) override { return 1; }
    bool Check(const ProcedureHook& hook) override { return hook.objectId > 0; }
};

class LinkTest : public SceneTest {
protected:
    LinkTest() : previousCaller(SetProcedureCaller(&caller)) {}
    ~LinkTest() override
    {
        // The engine would otherwise keep a pointer to a member that dies with the fixture. The
        // lists are engine-wide too; emptying them releases the links and areas a test has put
        // there.
        SetProcedureCaller(previousCaller);
        TheSceneEngine.GetItemLinks().clear();
        TheSceneEngine.GetWalkingAreas().clear();
    }

    // A tri-mesh item whose one triangle crosses the x axis at x = at.
    TriMeshItem* Wall(const std::string& name, float at)
    {
        auto* item = new TriMeshItem(Root(), nullptr, false);
        item->SetName(name);
        item->mesh.SetFormat(2, 3, false);
        // In y and z the triangle spans (-10, -10), (10, -10) and (0, 10), which encloses the
        // origin, so a ray from there along x hits it at exactly the distance given.
        const float corners[9] = {at, -10, -10, at, 10, -10, at, 0, 10};
        void* bytes = item->mesh.FindStream(0, true)->LockVertices();
        std::memcpy(bytes, corners, sizeof corners);
        return item;
    }
    static ItemLink* Pickable(EngineItem* item)
    {
        auto* link = new ItemLink(item);
        link->GetProcedure().objectId = 3;
        return link;
    }

    CheckingCaller caller;
    ProcedureCaller* previousCaller;
};

TEST_F(LinkTest, ALinkRemembersItsItemsPathAndAttachesAgain)
{
    EmptyItem* tank = Group("Tank");
    ItemLink link(tank);
    EXPECT_EQ(link.GetItem(), tank);
    ASSERT_EQ(tank->GetLinks().size(), 1u);
    // Deleting the slot deletes the item as well, and the item detaches the link, which keeps the
    // path as text.
    delete tank->GetSlot();
    EXPECT_EQ(link.GetItem(), nullptr) << "the item let its links go";
    EXPECT_EQ(link.GetRememberedPath(), "-g- \\ Tank");

    EmptyItem* rebuilt = Group("Tank");
    link.AttachAgain();
    EXPECT_EQ(link.GetItem(), rebuilt);
    ItemLink copy(link);
    EXPECT_EQ(copy.GetItem(), rebuilt);
    EXPECT_EQ(rebuilt->GetLinks().size(), 2u);
    copy.Detach();
    EXPECT_EQ(rebuilt->GetLinks().size(), 1u);
}

TEST_F(LinkTest, UnnamedLinksGetANumberWithoutABlank)
{
    auto* named = new ItemLink();
    named->SetName("Unnamed");
    auto* fresh = new ItemLink();
    ItemLinkReferenceList list{ItemLinkReference(named), ItemLinkReference(fresh)};
    EXPECT_TRUE(MakeUniqueItemLinkName(list.back(), list));
    EXPECT_EQ(fresh->GetName(), "Unnamed0");
}

TEST_F(LinkTest, PickingTakesTheNearestValidLinkWithinRange)
{
    ItemLink* start = Pickable(Wall("at800", 800.0f));
    EXPECT_TRUE(start->GetProcedure().IsValid());
    float distance = 0.0f;
    EXPECT_EQ(start->Pick({0, 0, 0}, {1, 0, 0}, distance), start) << "800 is within range";
    EXPECT_FLOAT_EQ(distance, 800.0f);
    ItemLink* beyond = Pickable(Wall("beyond", 800.5f));
    EXPECT_EQ(beyond->Pick({0, 0, 0}, {1, 0, 0}, distance), nullptr);

    ItemLink* parent = Pickable(Wall("parent", 500.0f));
    ItemLink* same = Pickable(Wall("same", 500.0f));
    ItemLink* nearer = Pickable(Wall("nearer", 300.0f));
    ItemLink* invalid = Pickable(Wall("invalid", 100.0f));
    // This wall is the closest of the four at 100, so a pick that ignored validity would return
    // it.
    invalid->GetProcedure().objectId = 0;
    parent->AddChild(same);
    EXPECT_EQ(parent->Pick({0, 0, 0}, {1, 0, 0}, distance), parent) << "an equal child does not replace it";
    parent->AddChild(invalid);
    parent->AddChild(nearer);
    EXPECT_EQ(parent->Pick({0, 0, 0}, {1, 0, 0}, distance), nearer);
    EXPECT_FLOAT_EQ(distance, 300.0f);
    parent->SetPickable(false);
    // This link was found valid by the pick above and that answer holds for the view generation,
    // so the new id takes effect only after the advance below. What remains is the child at 500.
    nearer->GetProcedure().objectId = 0;
    AdvanceViewGeneration(); // hooks check again once per view generation
    EXPECT_EQ(parent->Pick({0, 0, 0}, {1, 0, 0}, distance), same) << "children pick without the parent";

    // These two belong to nobody and are deleted by hand. The parent goes into the engine's list
    // instead, which the destructor clears, and its children go with it.
    delete start;
    delete beyond;
    TheSceneEngine.GetItemLinks().emplace_back(parent);
}

TEST_F(LinkTest, MeshHitsFollowThePrimitiveKind)
{
    // A unit square in the plane x = 50 as strip, list, fan and lines; the ray
    // passes through its upper half.
    const struct {
        int32_t kind;
        std::vector<float> corners;
        bool hit;
    } cases[] = {
        {0, {50, 0, 0, 50, 1, 0, 50, 0, 1, 50, 1, 1}, true},
        {1, {50, 0, 0, 50, 1, 0, 50, 0, 1}, false}, // the list's one triangle misses
        {3, {50, 0, 0, 50, 0, 1, 50, 1, 1, 50, 1, 0}, true},
        {2, {50, 0, 0, 50, 1, 1, 50, 0, 1, 50, 1, 0}, false}, // lines have no surface
    };
    // The ray meets the plane at y = 0.8 and z = 0.7. The first triangle of the strip and of the
    // list covers only y + z up to 1, and 1.5 lies beyond; the strip's second triangle has it. The
    // fan's first triangle needs z >= y, so there too the second one is hit.
    for (const auto& c : cases) {
        auto* item = new TriMeshItem(Root(), nullptr, false);
        item->mesh.primitiveKind = c.kind;
        item->mesh.SetFormat(2, static_cast<int32_t>(c.corners.size() / 3), false);
        std::memcpy(item->mesh.FindStream(0, true)->LockVertices(), c.corners.data(), c.corners.size() * 4);
        float distance = 0.0f;
        // The direction has length 2, so the ray parameter at the hit is 25 and the distance is 25
        // * 2 = 50.
        EXPECT_EQ(IntersectItemMesh(*item, {0, 0.8f, 0.7f}, {2, 0, 0}, distance), c.hit) << c.kind;
        if (c.hit) {
            EXPECT_FLOAT_EQ(distance, 50.0f) << "in world units, whatever the direction's length";
        }
    }
    auto* empty = new TriMeshItem(Root(), nullptr, false);
    // Asking for group 2 of an empty mesh makes groups 0 to 2 and the stream of frame 0. A mesh
    // filled like this still has no surface, and the ray test must answer false for it.
    MaterialGroup* group = empty->mesh.GetGroup(2);
    EXPECT_EQ(empty->mesh.GetGroups().size(), 3u) << "missing groups are appended";
    EXPECT_EQ(group, empty->mesh.GetGroups()[2].get());
    EXPECT_NE(empty->mesh.FindStream(0, false), nullptr) << "with the stream of frame 0";
    float distance = 0.0f;
    EXPECT_FALSE(IntersectItemMesh(*empty, {0, 0, 0}, {1, 0, 0}, distance));
}

TEST_F(LinkTest, RecordIsTheValueSequenceAndReadsBack)
{
    EmptyItem* tank = Group("Tank");
    auto* top = new ItemLink(tank);
    top->SetName("Top");
    top->SetValue(9);
    top->GetProcedure().objectId = 4;
    top->GetProcedure().procedureId = 2;
    auto* child = new ItemLink();
    child->SetName("Child");
    child->SetPickable(false);
    top->AddChild(child);
    ItemLinkReference keep(top);

    const std::string bytes = Written([&](Archive& a) { top->Save(a); });
    // A link is written as its name, an attached flag, the item's path only if that flag is 1, the
    // remembered path, the value, the pickable flag, the hook's object and procedure ids and the
    // child count; the children follow in the same form. Top is attached, so its remembered path
    // is empty. Child has no item and shows the untouched hook ids 0 and -1.
    EXPECT_EQ(bytes, Encoded({Value::S("Top"), Value::L(1), Value::S("-g- \\ Tank"), Value::S(""), Value::L(9),
                              Value::L(1), Value::L(4), Value::L(2), Value::L(1), Value::S("Child"),
                              Value::L(0), Value::S(""), Value::L(0), Value::L(0), Value::L(0), Value::L(-1),
                              Value::L(0)}));

    ItemLink read;
    ReadBack(bytes, [&](Archive& a) {
        read.Load(a, CurrentFileVersion);
        EXPECT_TRUE(a.Good());
    });
    EXPECT_EQ(read.GetItem(), tank);
    EXPECT_EQ(read.GetValue(), 9);
    EXPECT_EQ(read.GetProcedure().objectId, 4);
    ASSERT_EQ(read.GetChildren().size(), 1u);
    const ItemLink& readChild = *read.GetChildren().front().Get();
    EXPECT_EQ(readChild.GetName(), "Child");
    EXPECT_FALSE(readChild.IsPickable());
    EXPECT_EQ(readChild.GetParent().Get(), &read);
    // An owning reference upwards would form a ring with the parent's reference to the child, and
    // neither would be freed. Here it would also claim a parent that lives on the stack.
    EXPECT_TRUE(readChild.GetParent().IsObserving()) << "the back reference does not keep the parent alive";
}

// A link record as a file of version v holds it, then a sentinel.
std::string LinkOfVersion(float v)
{
    // The gates compare in double. A float such as 2.205f widens to a value slightly off 2.205, so
    // a version right at a gate falls on the side where its rounding puts it, and the test below
    // works out its expectations in the same way.
    const double d = v;
    std::vector<Value> r = {Value::S("L"), Value::L(0)};
    if (d < 2.181) {
        if (d > 2.165)
            r.push_back(Value::L(7));
        if (d > 2.167)
            for (int32_t x : {1, 5, 6, 2, 1, 0, 0}) // flag, long, long, two old references
                r.push_back(Value::L(x));
    }
    if (d > 2.205)
        r.push_back(Value::S("-g- \\ Old"));
    if (d > 2.219)
        r.push_back(Value::L(9));
    // The fields stand in record order, not in order of version: this flag needs a higher version
    // than the two ids after it. A 2.23 file thus holds the ids but no flag, and the link stays
    // pickable.
    if (d > 2.235)
        r.push_back(Value::L(0));
    if (d > 2.225) {
        r.push_back(Value::L(4));
        r.push_back(Value::L(2));
    }
    if (d > 2.229)
        r.push_back(Value::L(0));
    r.push_back(Value::L(12345));
    return Encoded(r);
}

TEST_F(LinkTest, OlderRecordsAtAndAroundEachGate)
{
    const float versions[] = {2.165f, 2.1651f, 2.167f, 2.1671f, 2.1809f, 2.181f, 2.205f, 2.2051f, 2.219f,
                              2.2191f, 2.225f, 2.2251f, 2.229f, 2.2291f, 2.235f, 2.2351f, CurrentFileVersion};
    for (const float v : versions) {
        const double d = v;
        ItemLink link;
        ReadBack(LinkOfVersion(v), [&](Archive& a) {
            link.Load(a, v);
            EXPECT_EQ(a.ReadLong(), 12345) << "version " << v << " read out of step";
        });
        EXPECT_EQ(link.GetRememberedPath(), d > 2.205 ? "-g- \\ Old" : "") << v;
        EXPECT_EQ(link.GetValue(), d > 2.219 ? 9 : 0) << v;
        EXPECT_EQ(link.IsPickable(), !(d > 2.235)) << v;
        EXPECT_EQ(link.GetProcedure().objectId, d > 2.225 ? 4 : 0) << v;
    }
}

// Links nested depth levels deep, each with one child.
std::string NestedLinks(int depth)
{
    std::vector<Value> r;
    for (int i = 0; i < depth; ++i) {
        for (const Value& v : {Value::S("n"), Value::L(0), Value::S(""), Value::L(0), Value::L(1), Value::L(0),
                               Value::L(-1)})
            r.push_back(v);
        // A child follows its parent's count directly, so a flat loop yields the nested record:
        // for depth 2 the counts are 1 and 0.
        r.push_back(Value::L(i + 1 < depth ? 1 : 0));
    }
    return Encoded(r);
}

TEST_F(LinkTest, DamagedRecordsStopAndTheTreeStillDies)
{
    std::vector<Value> hostile = {Value::S("n"), Value::L(0), Value::S(""), Value::L(0), Value::L(1),
                                  Value::L(0), Value::L(-1), Value::L(0x7fffffff)};
    const struct {
        const char* what;
        std::string bytes;
        bool good;
    } cases[] = {
        {"deepest allowed", NestedLinks(MaxLinkDepth + 1), true},
        {"too deep", NestedLinks(MaxLinkDepth + 3), false},
        {"child count beyond the data", Encoded(hostile), false},
        {"truncated", NestedLinks(4).substr(0, 40), false},
    };
    for (const auto& c : cases) {
        {
            // The reference lives in a block of its own, so that the tree, complete or half read,
            // is released before the registry is asked for leftovers.
            ItemLinkReference top(new ItemLink());
            ReadBack(c.bytes, [&](Archive& a) {
                top->Load(a, CurrentFileVersion);
                EXPECT_EQ(a.Good(), c.good) << c.what;
            });
        }
        EXPECT_TRUE(GetReferenceRegistry().TargetsOf(ItemLinkReference::Tag()).empty())
            << c.what << ": releasing the top link frees the whole tree";
    }
}

TEST_F(LinkTest, LocationsNameAnItemOrAnAreaAndTheirRecords)
{
    EmptyItem* plant = Group("Plant");
    plant->SetAnchor(true);
    EmptyItem* valve = Group("Valve", Group("Line", plant->GetSlot())->GetSlot());
    ItemLocation atValve(valve, Placement{{1, 2, 3}, 0.5f, 0.25f, 6});
    EXPECT_EQ(atValve.itemLink.GetItem(), valve);
    EXPECT_EQ(atValve.anchorLink.GetItem(), plant) << "the nearest anchor above";
    EXPECT_EQ(atValve.GetSlot(), valve->GetSlot());
    EXPECT_TRUE(atValve.GetWalkData().IsEmpty());

    const std::string bytes = Written([&](Archive& a) { atValve.SaveWithPlacement(a); });
    // The link field is written between the position and the two angles. The anchor is not stored;
    // loading finds it again from the item's place in the tree.
    EXPECT_EQ(bytes, Encoded({Value::F(1), Value::F(2), Value::F(3), Value::L(6), Value::F(0.5f), Value::F(0.25f),
                              Value::L(1), Value::S("-g- \\ Plant \\ Line \\ Valve")}));
    ItemLocation read;
    ReadBack(bytes, [&](Archive& a) { read.LoadWithPlacement(a, CurrentFileVersion); });
    EXPECT_EQ(read.itemLink.GetItem(), valve);
    EXPECT_EQ(read.anchorLink.GetItem(), plant);
    EXPECT_EQ(read.placement.linkField, 6);
    EXPECT_EQ(read.placement.secondAngle, 0.25f);

    ItemLocation loose(Group("Loose"));
    EXPECT_EQ(loose.anchorLink.GetItem(), TheSceneEngine.GetWorldRoot()->GetItem()) << "no anchor: the world root";

    auto* area = new WalkingArea();
    area->SetName("Hall");
    // Load finds an area by its name, so the area has to be in the engine's list before the record
    // is read.
    TheSceneEngine.GetWalkingAreas().emplace_back(area);
    // The braces matter: with parentheses this line would declare a function with a parameter
    // named area.
    const ItemLocation inHall{WalkingAreaReference(area)};
    EXPECT_EQ(inHall.GetSlot(), Root());
    const std::string areaBytes = Written([&](Archive& a) { inHall.Save(a); });
    EXPECT_EQ(areaBytes, Encoded({Value::L(2), Value::L(1), Value::S("Hall")}));
    // The location still refers to the valve here, so Load has to drop the old item as well as set
    // the area.
    ReadBack(areaBytes, [&](Archive& a) { read.Load(a, CurrentFileVersion); });
    EXPECT_EQ(read.walkingArea.Get(), area);
    EXPECT_EQ(read.itemLink.GetItem(), nullptr);
    EXPECT_EQ(read.anchorLink.GetItem(), Root()->GetItem());

    ReadBack(Encoded({Value::L(0)}), [&](Archive& a) { read.Load(a, CurrentFileVersion); });
    EXPECT_EQ(read.itemLink.GetItem(), nullptr);
    EXPECT_TRUE(read.walkingArea.IsEmpty());
    EXPECT_EQ(read.GetSlot(), TheSceneEngine.GetWorldRoot()) << "an empty location lies in the world root";
    EXPECT_EQ(Written([&](Archive& a) { read.Save(a); }), Encoded({Value::L(0)}));
}

TEST_F(LinkTest, ALinkWithAnItemWithoutAPathIsSavedDetached)
{
    ItemLink link(Group("")); // a nameless item has no path
    const std::string bytes = Written([&](Archive& a) { link.Save(a); });
    ItemLink read;
    ReadBack(bytes, [&](Archive& a) { read.Load(a, CurrentFileVersion); });
    EXPECT_EQ(read.GetItem(), nullptr);
    // Only the name and the attached flag are compared; the 0 tells Load that no item path
    // follows.
    EXPECT_EQ(Encoded({Value::S(""), Value::L(0)}), bytes.substr(0, Encoded({Value::S(""), Value::L(0)}).size()));
}

} // namespace
