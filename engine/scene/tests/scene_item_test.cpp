// Items: names, paths and their resolution over a tree built in code, the item
// record and its version gates, and the frame step.
#include "engine/scene/tests/scene_fixture.h"

using namespace tarvik;
using namespace tarvik::testing;

namespace {

using ItemTest = SceneTest;

TEST_F(ItemTest, UniqueNamesCountFromZeroAmongSiblings)
{
    // Group puts each item into a new slot below the given one, so a, b and c are siblings under
    // Tank although each has a slot of its own.
    EmptyItem* parent = Group("Tank");
    EmptyItem* a = Group("", parent->GetSlot());
    EXPECT_FALSE(a->IsNameUnique()) << "an item without a name is never unique";
    EXPECT_EQ(a->GetPath(), "");
    // The first nameless item becomes plain "unnamed". The number is added only once that is
    // taken, starting at 0, so the second and third become "unnamed0" and "unnamed1".
    a->MakeUniqueName();
    EXPECT_EQ(a->GetName(), "unnamed");
    EmptyItem* b = Group("", parent->GetSlot());
    b->MakeUniqueName();
    EmptyItem* c = Group("", parent->GetSlot());
    c->MakeUniqueName();
    EXPECT_EQ(b->GetName(), "unnamed0");
    EXPECT_EQ(c->GetName(), "unnamed1");
    // A cousin of the same name does not clash: only siblings count.
    EmptyItem* other = Group("Other");
    EmptyItem* cousin = Group("unnamed", other->GetSlot());
    EXPECT_TRUE(cousin->IsNameUnique());
    b->SetName("");
    EXPECT_FALSE(b->HasName()) << "an empty name deletes the name";
}

TEST_F(ItemTest, PathsAndTheirResolution)
{
    // Valve_3 is there for the underscore rule, the nameless item for a gap in the middle of a
    // path, and Shape for a tree outside the geometry root.
    EmptyItem* tank = Group("Tank");
    EmptyItem* valve = Group("Valve_3", tank->GetSlot());
    EmptyItem* pump = Group("Pump", tank->GetSlot());
    EmptyItem* nameless = Group("", tank->GetSlot());
    EmptyItem* below = Group("Deep", nameless->GetSlot());
    EmptyItem* world = Group("Shape", TheSceneEngine.GetWorldRoot());

    EXPECT_EQ(Root()->GetItem()->GetPath(), "-g-") << "whatever the root item is called";
    EXPECT_EQ(Root()->GetItem()->GetName(), "Geometry Root");
    EXPECT_EQ(tank->GetPath(), "-g- \\ Tank");
    EXPECT_EQ(pump->GetPath(), "-g- \\ Tank \\ Pump");
    EXPECT_EQ(below->GetPath(), "") << "a nameless parent leaves no path";
    EXPECT_EQ(world->GetPath(), "") << "items under the world root have no path";

    const struct {
        const char* path;
        EngineItem* expected;
    } cases[] = {
        {"-g-", Root()->GetItem()},
        {"-g- \\ Tank", tank},
        {"-g- \\ Tank \\ Pump", pump},
        {"-g- \\ Tank \\ Valve_3", valve},
        {"-g- \\ Tank \\ Valve", valve}, // the name before its last underscore
        {"-g- \\ Tank \\ Pum", nullptr},
        {"-g- \\ Tank \\ Pump \\ X", nullptr},
        {"-g- \\ Tan", nullptr},
        {"-g- \\ Tank \\", nullptr},
        {"-g-\\ Tank", nullptr},
        {"-g- \\", nullptr},
        {"Tank", nullptr},
        {"", nullptr},
        {"-g- \\ Tank \\ Valve \\ More", nullptr}, // the underscore rule takes a last name only
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveItemPath(c.path), c.expected) << '"' << c.path << '"';
    // With a start slot the path is relative: it names a child of that slot and has no "-g-" in
    // front.
    EXPECT_EQ(ResolveItemPath("Pump", tank->GetSlot()), pump) << "from a start slot";
}

TEST_F(ItemTest, TheFirstMatchingSiblingDecidesEvenWhenItsSubtreeFails)
{
    // Only the second A has a child B. The search enters the first A, fails there and does not go
    // back to try its sibling, so the path resolves to nothing.
    EmptyItem* first = Group("A");
    EmptyItem* second = Group("A");
    Group("B", second->GetSlot());
    EXPECT_EQ(ResolveItemPath("-g- \\ A \\ B"), nullptr);
    (void)first;
}

TEST_F(ItemTest, RecordIsTheValueSequenceAndReadsBack)
{
    auto* plain = new EngineItem(Root(), nullptr, false, false);
    delete plain; // its slot does not own items, so it goes with its last item
    EXPECT_TRUE(Root()->GetChildren().empty());

    EmptyItem* source = Group("Pump");
    source->SetAnchor(true);
    OrientedBox box;
    box.halfSize = {1.0f, 2.0f, 3.0f};
    box.transform.SetTranslation(4.0f, 5.0f, 6.0f);
    box.valid = true;
    source->SetBox(box);
    // Brings the slot's boxes up to date with the box just set, since both are taken as expected
    // values below.
    source->GetSlot()->UpdateBounds();
    source->SetFrame(7);

    // The fourth long says that a name follows; a record with 0 there has no string, as in
    // WalkDataThatCannotBeReadStopsTheRecord. Each box adds 20 values: 16 matrix floats, three
    // half sizes and the valid flag.
    std::vector<Value> expected = {Value::L(0), Value::L(1), Value::L(0), Value::L(1), Value::S("Pump")};
    AppendBox(expected, box);
    expected.push_back(Value::L(0)); // no walk data
    expected.push_back(Value::L(1)); // a slot
    AppendBox(expected, source->GetSlot()->GetItemsBox());
    AppendBox(expected, source->GetSlot()->GetSubtreeBox());
    expected.push_back(Value::L(7));
    const std::string bytes = Written([&](Archive& a) { source->Save(a); });
    // Compares bytes, so a value with the right number but the wrong tag fails as well.
    EXPECT_EQ(bytes, Encoded(expected));

    // Has another name and no box or anchor set, so what is checked after loading comes from the
    // record.
    EmptyItem* copy = Group("old name");
    ReadBack(bytes, [&](Archive& a) {
        copy->Load(a, CurrentFileVersion);
        EXPECT_TRUE(a.Good());
    });
    EXPECT_EQ(copy->GetName(), "Pump");
    EXPECT_TRUE(copy->IsAnchor());
    EXPECT_EQ(copy->GetCurrentFrame(), 7u);
    EXPECT_TRUE(copy->GetBox().valid);
    EXPECT_EQ(copy->GetSlot()->GetItemsBox().halfSize, source->GetSlot()->GetItemsBox().halfSize);
}

TEST_F(ItemTest, OlderFilesLackTheLaterFields)
{
    // Each row: version, whether the walk-data flag, the slot boxes and the
    // frame are in the record. The stored float is widened to double, so a
    // file of 2.187 or 2.207 (a float a little above) already has the field,
    // while 2.145 (a float a little below) does not.
    const struct {
        float version;
        bool walk, boxes, frame;
    } gates[] = {
        {2.145f, false, false, false}, {2.1451f, true, false, false}, {2.1869f, true, false, false},
        {2.187f, true, true, false},   {2.2069f, true, true, false},  {2.207f, true, true, true},
    };
    for (const auto& g : gates) {
        // Put together by hand, with just the fields that a file of this version has. At 2.1869,
        // for example, the walk-data flag is followed directly by the closing 12345, with neither
        // slot flag nor frame.
        std::vector<Value> record = {Value::L(1), Value::L(0), Value::L(0), Value::L(1), Value::S("X")};
        AppendBox(record, OrientedBox());
        if (g.walk)
            record.push_back(Value::L(0));
        if (g.boxes) {
            record.push_back(Value::L(1));
            // Valid and not empty, unlike the item's own box above, so the valid flag of the
            // slot's box shows whether these boxes were read.
            OrientedBox set;
            set.halfSize = {9.0f, 9.0f, 9.0f};
            set.valid = true;
            AppendBox(record, set);
            AppendBox(record, set);
        }
        if (g.frame)
            record.push_back(Value::L(3));
        record.push_back(Value::L(12345)); // what follows the record
        EmptyItem* item = Group("before");
        // Reading 12345 next proves that Load took exactly the fields of this version. A gate on
        // the wrong side of its limit would read one value too many or too few and shift
        // everything after it.
        ReadBack(Encoded(record), [&](Archive& a) {
            item->Load(a, g.version);
            EXPECT_EQ(a.ReadLong(), 12345) << "version " << g.version << " read out of step";
        });
        // Fields that the version lacks keep their defaults: an invalid slot box and frame 0.
        EXPECT_EQ(item->GetSlot()->GetItemsBox().valid, g.boxes) << g.version;
        EXPECT_EQ(item->GetCurrentFrame(), g.frame ? 3u : 0u) << g.version;
        EXPECT_TRUE(item->IsFirstPass());
    }
}

TEST_F(ItemTest, WalkDataThatCannotBeReadStopsTheRecord)
{
    // The fourth 0 means no name, so the box follows at once. The last value then announces walk
    // data, and Load has to leave the archive failed instead of reading on as if the slot came
    // next.
    std::vector<Value> record = {Value::L(0), Value::L(0), Value::L(0), Value::L(0)};
    AppendBox(record, OrientedBox());
    record.push_back(Value::L(1));
    EmptyItem* item = Group("x");
    ReadBack(Encoded(record), [&](Archive& a) {
        item->Load(a, CurrentFileVersion);
        EXPECT_FALSE(a.Good());
    });
}

// Frames of a hand-set range.
class RangeItem : public EmptyItem {
public:
    // In first(first) the outer name is the member and the inner one the parameter. The two
    // overrides hand this range to Step.
    RangeItem(EngineSlot* parent, uint32_t first, uint32_t last)
        : EmptyItem(parent, nullptr, false), first(first), last(last)
    {
    }
    uint32_t GetFirstFrame() const override { return first; }
    uint32_t GetLastFrame() const override { return last; }
    uint32_t first, last;
};

TEST_F(ItemTest, StepWrapsModuloTheLastFrame)
{
    // The remainder is taken only past the last frame: 9 + 1 stays at 10, while 10 + 1 = 11
    // becomes 11 % 10 = 1, and 8 + 25 = 33 becomes 3. With equal ends the frame stays at 2,
    // although it lies outside the range.
    const struct {
        uint32_t first, last, from, delta, expected;
    } steps[] = {
        {0, 10, 10, 1, 1}, // modulo the last frame, not back to the first
        {0, 10, 4, 3, 7},  {0, 10, 9, 1, 10}, {5, 5, 2, 5, 2}, // equal ends: no step
        {0, 10, 8, 25, 3},
    };
    for (const auto& s : steps) {
        RangeItem item(Root(), s.first, s.last);
        item.SetFrame(s.from);
        item.Step(s.delta);
        EXPECT_EQ(item.GetCurrentFrame(), s.expected) << s.from << " + " << s.delta << " in " << s.first << ".."
                                                      << s.last;
    }
}

TEST_F(ItemTest, AnchorAndCornersUseTheXHalfSizeAlone)
{
    // Three different half sizes make it visible which of them each result uses. The corners take
    // x = 2 for all three axes and ignore the translation by 100. The anchor is the midpoint of
    // the two corners, (0, -2, 0), while the centre does follow the translation.
    EmptyItem* item = Group("box");
    OrientedBox box;
    box.halfSize = {2.0f, 5.0f, 7.0f};
    box.transform.SetTranslation(100.0f, 0.0f, 0.0f);
    box.valid = true;
    item->SetBox(box);
    EXPECT_EQ(item->GetBaseCorner0(), Vec3(-2, -2, -2));
    EXPECT_EQ(item->GetBaseCorner1(), Vec3(2, -2, 2));
    EXPECT_EQ(item->GetAnchor(), Vec3(0, -2, 0)) << "neither placed nor scaled per axis";
    EXPECT_EQ(item->GetBoxCentre(), Vec3(100, 0, 0));
    // The radius leaves x out and uses y and z: 5 * 5 + 7 * 7 = 74, whose root is about 8.6.
    EXPECT_FLOAT_EQ(item->GetRadius(), std::sqrt(25.0f + 49.0f));
}

} // namespace
