// Walking areas as records and as owners of links: the area record at every
// gate, links named apart, paths through the scene, variable references and
// links that outlive their area.
#include "engine/scene/tests/scene_fixture.h"
#include "engine/scene/version_gate.h"
#include "engine/scene/walk_data.h"
#include "engine/scene/walking_area.h"

#include <memory>
#include <vector>

namespace tarvik::testing {
namespace {

using V = Value;

class WalkingAreaTest : public SceneTest {
protected:
    WalkingAreaReference NewArea(const std::string& name)
    {
        WalkingAreaReference area(new WalkingArea());
        area->SetName(name);
        return area;
    }
};

// Cube textures by id; the pointers only stand for textures and are never followed.
class FakeCubeIds : public CubeTextureIds {
public:
    ObjectCubeTexture* Texture(int32_t id) const { return reinterpret_cast<ObjectCubeTexture*>(storage + id); }
    int32_t IdOf(const ObjectCubeTexture* texture) const override
    {
        return static_cast<int32_t>(reinterpret_cast<const char*>(texture) - storage);
    }
    ObjectCubeTexture* Find(int32_t id) const override { return id >= 1 && id <= 3 ? Texture(id) : nullptr; }

private:
    mutable char storage[8] = {};
};

// Variables stand in as their names.
class NamedVariable : public SceneVariable {
public:
    explicit NamedVariable(std::string name) : name(std::move(name)) {}
    int32_t GetVariableKind() const override { return 6; }
    bool GetFloat(float&) const override { return false; }
    bool GetText(std::string& out) const override
    {
        out = name;
        return true;
    }
    std::string name;
};
class NamedVariableRecords : public VariableReferenceRecords {
public:
    void WriteReference(Archive& archive, const VariableReference& reference) override
    {
        std::string text;
        reference.Get()->GetText(text);
        archive.WriteString(text);
    }
    VariableReference ReadReference(Archive& archive, float) override
    {
        return VariableReference(new NamedVariable(archive.ReadStringObject()));
    }
};

TEST_F(WalkingAreaTest, TheRecordKeepsEverything)
{
    FakeCubeIds ids;
    CubeTextureIds* previous = SetCubeTextureIds(&ids);
    EmptyItem* pump = Group("Pump");
    WalkingAreaReference area = NewArea("Hall");
    area->GetWalkData()->GetZones().layers[0].zones.emplace_back();
    area->GetWalkData()->GetZones().layers[0].zones[0].points = {{0, 0}, {5, 0}, {5, 5}};
    ItemLink* door = area->AddLink("Door");
    door->Attach(pump);
    door->AddChild(new ItemLink());
    area->placement.position = {1, 2, 3};
    area->placement.firstAngle = 0.5f;
    area->GetAnchorLink().SetName("Anchor");
    area->onEnter = {0, 0, 4, 5, -1};
    area->onRegionChange = {0, 0, 6, 7, -1};
    area->simItemId = 42;
    area->environmentMaps = {ids.Texture(2), ids.Texture(1)};
    const std::string bytes = Written([&](Archive& a) { area->Save(a); });

    WalkingAreaReference back = NewArea("");
    ReadBack(bytes, [&](Archive& a) {
        back->Load(a, CurrentFileVersion);
        EXPECT_TRUE(a.Good());
    });
    EXPECT_EQ(back->GetName(), "Hall");
    ASSERT_EQ(back->GetLinks().size(), 1u);
    EXPECT_EQ(back->GetLinks().front()->GetItem(), pump);
    EXPECT_EQ(back->GetLinks().front()->GetWalkingArea().Get(), back.Get());
    EXPECT_EQ(back->placement.position, (Vec3{1, 2, 3}));
    EXPECT_EQ(back->onEnter.objectId, 4);
    EXPECT_EQ(back->onRegionChange.procedureId, 7);
    EXPECT_EQ(back->onLeave.objectId, 0);
    EXPECT_EQ(back->simItemId, 42);
    EXPECT_EQ(back->environmentMaps, (std::list<ObjectCubeTexture*>{ids.Texture(2), ids.Texture(1)}));
    EXPECT_EQ(Written([&](Archive& a) { back->Save(a); }), bytes);
    SetCubeTextureIds(previous);
}

// The fields each version carries after the name, walk data and links.
struct AreaGate {
    float version;
    bool placement, anchor, enterLeave, walkStart, regionChange, simItem, maps;
};

// The anchor link's record as the link reader takes it at version v.
std::vector<Value> AnchorRecord(float v)
{
    std::vector<Value> values{V::S("A"), V::L(0)};
    if (VersionAbove(v, 2.205))
        values.push_back(V::S(""));
    if (VersionAbove(v, 2.219))
        values.push_back(V::L(0));
    if (VersionAbove(v, 2.235))
        values.push_back(V::L(1));
    if (VersionAbove(v, 2.225))
        values.insert(values.end(), {V::L(0), V::L(-1)});
    if (VersionAbove(v, 2.229))
        values.push_back(V::L(0));
    return values;
}

TEST_F(WalkingAreaTest, AreaRecordFieldsFollowTheirGates)
{
    FakeCubeIds ids;
    CubeTextureIds* previous = SetCubeTextureIds(&ids);
    const AreaGate gates[] = {
        {2.1885f, false, false, false, false, false, false, false},
        {2.1895f, true, false, false, false, false, false, false},
        {2.1995f, true, true, false, false, false, false, false},
        {2.2175f, true, true, true, false, false, false, false},
        {2.2195f, true, true, true, false, false, true, false},
        {2.2315f, true, true, true, true, false, true, false},
        {2.2415f, true, true, true, true, true, true, false},
        {2.2665f, true, true, true, true, true, true, false},
        {2.2675f, true, true, true, true, true, true, true},
        // At each threshold the stored float, widened, lies below it or above it.
        {2.189f, false, false, false, false, false, false, false},
        {2.199f, true, false, false, false, false, false, false},
        {2.217f, true, true, true, false, false, false, false},
        {2.219f, true, true, true, false, false, true, false},
        {2.231f, true, true, true, false, false, true, false},
        {2.241f, true, true, true, true, false, true, false},
        {2.267f, true, true, true, true, true, true, false},
    };
    for (const AreaGate& g : gates) {
        SCOPED_TRACE(g.version);
        std::vector<Value> values{V::S("Yard"), V::L(0), V::L(0)};
        if (g.placement)
            values.insert(values.end(), {V::F(1), V::F(2), V::F(3), V::L(0), V::F(0), V::F(0)});
        if (g.anchor)
            for (const Value& v : AnchorRecord(g.version))
                values.push_back(v);
        if (g.enterLeave)
            values.insert(values.end(), {V::L(1), V::L(8), V::L(1), V::L(0)});
        if (g.walkStart)
            values.insert(values.end(), {V::L(10), V::L(3)});
        if (g.regionChange)
            values.insert(values.end(), {V::L(11), V::L(4)});
        if (g.simItem)
            values.push_back(V::L(77));
        if (g.maps)
            values.insert(values.end(), {V::L(3), V::L(3), V::L(99), V::L(1)});
        values.push_back(V::L(777));

        WalkingAreaReference area = NewArea("");
        area->onLeave = {0, 0, 5, 5, -1};
        int32_t marker = 0;
        ReadBack(Encoded(values), [&](Archive& a) {
            area->Load(a, g.version);
            marker = a.ReadLong();
        });
        EXPECT_EQ(marker, 777);
        EXPECT_EQ(area->placement.position, g.placement ? Vec3(1, 2, 3) : Vec3());
        EXPECT_EQ(area->GetAnchorLink().GetName(), g.anchor ? "A" : "");
        EXPECT_EQ(area->onEnter.objectId, g.enterLeave ? 8 : 0);
        EXPECT_EQ(area->onLeave.objectId, g.enterLeave ? 0 : 5); // a flag other than 1 resets it
        EXPECT_EQ(area->onWalkViewStart.objectId, g.walkStart ? 10 : 0);
        EXPECT_EQ(area->onRegionChange.objectId, g.regionChange ? 11 : 0);
        EXPECT_EQ(area->simItemId, g.simItem ? 77 : 0);
        // An id without a texture leaves no trace.
        EXPECT_EQ(area->environmentMaps.size(), g.maps ? 2u : 0u);
    }
    SetCubeTextureIds(previous);
}

TEST_F(WalkingAreaTest, ReadLinksAreNamedApartAndEmptyEntriesKept)
{
    WalkingAreaReference area = NewArea("Hall");
    area->AddLink("Door");
    area->AddLink("Door");
    const std::string bytes = Written([&](Archive& a) { area->Save(a); });
    WalkingAreaReference back = NewArea("");
    ReadBack(bytes, [&](Archive& a) { back->Load(a, CurrentFileVersion); });
    ASSERT_EQ(back->GetLinks().size(), 2u);
    EXPECT_EQ(back->GetLinks().front()->GetName(), "Door");
    EXPECT_EQ(back->GetLinks().back()->GetName(), "Door0");

    // A link entry with flag 0 is an empty entry; an area without walk data
    // writes 0 and keeps its own on reading.
    const std::vector<Value> values{V::S("X"), V::L(0), V::L(1), V::L(0)};
    WalkingAreaReference other = NewArea("");
    WalkData* own = other->GetWalkData().Get();
    ReadBack(Encoded(values), [&](Archive& a) { other->Load(a, 2.18f); });
    ASSERT_EQ(other->GetLinks().size(), 1u);
    EXPECT_TRUE(other->GetLinks().front().IsEmpty());
    EXPECT_EQ(other->GetWalkData().Get(), own);
    other->GetWalkData().Reset();
    const std::string written = Written([&](Archive& a) { other->Save(a); });
    EXPECT_EQ(written.substr(0, Encoded({V::S("X"), V::L(0), V::L(1), V::L(0)}).size()),
              Encoded({V::S("X"), V::L(0), V::L(1), V::L(0)}));
}

TEST_F(WalkingAreaTest, AnInertHookIsSavedAsZeroAndMinusOne)
{
    WalkingAreaReference area = NewArea("A");
    const std::string bytes = Written([&](Archive& a) { area->Save(a); });
    const std::string tail = Encoded({V::L(0), V::L(-1), V::L(0), V::L(-1), V::L(0), V::L(0)});
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail); // walk start, region change, item id, no maps
}

TEST_F(WalkingAreaTest, LinkPathsResolveThroughTheScene)
{
    WalkingAreaReference hall = NewArea("Hall");
    TheSceneEngine.GetWalkingAreas().push_back(hall);
    ItemLink* door = hall->AddLink("Door");
    auto* handle = new ItemLink();
    handle->SetName("Handle");
    door->AddChild(handle);
    EXPECT_EQ(ItemLinkPath(*handle), "Hall///Door/:/Handle");
    EXPECT_EQ(TheSceneEngine.FindByPath("Hall///Door"), door);
    EXPECT_EQ(TheSceneEngine.FindByPath("Hall///Door/:/Handle"), handle);
    EXPECT_EQ(TheSceneEngine.FindByPath("Hall///Handle"), nullptr);
    EXPECT_EQ(TheSceneEngine.FindByPath("Yard///Door"), nullptr);
    EXPECT_EQ(hall->FindLinkByPath("Door/:/Handle"), handle);

    // A link read by path binds to the area's link.
    ItemLinkReference bound;
    ReadBack(Encoded({V::L(1), V::S("Hall///Door/:/Handle")}), [&](Archive& a) { bound.Load(a); });
    EXPECT_EQ(bound.Get(), handle);
    bound.Reset();

    EXPECT_TRUE(TheSceneEngine.RemoveItemLink(ItemLinkReference::Observing(handle)));
    EXPECT_TRUE(door->GetChildren().empty());
    // A link held elsewhere outlives its area without observing it any more.
    ItemLinkReference held(door);
    EXPECT_TRUE(hall->RemoveLink(held));
    EXPECT_TRUE(held->GetWalkingArea().IsEmpty());
    EXPECT_FALSE(hall->RemoveLink(held));
    EXPECT_FALSE(hall->RemoveLink(ItemLinkReference()));

    ItemLink* gate = hall->AddLink("Gate");
    ItemLinkReference keep(gate);
    TheSceneEngine.GetWalkingAreas().clear();
    hall.Reset();
    EXPECT_TRUE(keep->GetWalkingArea().IsEmpty());
}

TEST_F(WalkingAreaTest, LocationsAndBrokenLinks)
{
    WalkingAreaReference hall = NewArea("Hall");
    hall->placement.position = {4, 5, 6};
    const ItemLocation location = hall->GetLocation();
    EXPECT_EQ(location.walkingArea.Get(), hall.Get());
    EXPECT_EQ(location.placement.position, (Vec3{4, 5, 6}));

    EmptyItem* valve = Group("Valve");
    ItemLink* link = hall->AddLink("Valve");
    link->Attach(valve);
    hall->GetAnchorLink().Attach(valve);
    link->Detach();
    hall->GetAnchorLink().Detach();
    EXPECT_EQ(hall->RestoreBrokenLinks(), 2);
    EXPECT_EQ(link->GetItem(), valve);
    EXPECT_EQ(hall->RestoreBrokenLinks(), 0);
}

// Items below the world root have no path, so an area that stood for one's
// floor comes back from a file without its item; it finds it again by equal
// walk data, and a viewer in it is drawn from that item's slot.
TEST_F(WalkingAreaTest, AreasReadBackFindTheirWorldItemsByTheirWalkData)
{
    EngineSlot* world = TheSceneEngine.GetWorldRoot();
    const auto floorItem = [&](const std::string& name, float size) {
        EmptyItem* item = Group(name, world);
        item->GetWalkData().Assign(WalkDataReference(new WalkData()));
        ExclusionZone zone;
        zone.points = {{0, 0}, {size, 0}, {size, size}};
        item->GetWalkData()->GetZones().layers[0].zones.push_back(zone);
        return item;
    };
    EmptyItem* yard = floorItem("Yard", 10);
    EmptyItem* hall = floorItem("Hall", 20);
    EmptyItem* twin = floorItem("Twin", 20); // the same floor as the hall
    const auto readBack = [&](const std::string& name, const EmptyItem* from) {
        WalkingAreaReference area = NewArea(name);
        area->GetWalkData().CopyWalkDataFrom(from->GetWalkData());
        area->GetAnchorLink().Attach(const_cast<EmptyItem*>(from));
        const std::string bytes = Written([&](Archive& a) { area->Save(a); });
        WalkingAreaReference read(new WalkingArea());
        ReadBack(bytes, [&](Archive& a) { read->Load(a, CurrentFileVersion); });
        return read;
    };
    WalkingAreaReferenceList areas{readBack("Hall", hall), readBack("Yard", yard), readBack("Hall 2", hall),
                                   readBack("Hall 3", hall), NewArea("Scene floor")};
    for (const WalkingAreaReference& area : areas)
        EXPECT_EQ(area->GetAnchorLink().GetItem(), nullptr) << "no path was saved";
    EXPECT_EQ(ItemLocation(areas.front()).GetSlot(), Root()) << "without its item: the saved scene";

    EXPECT_EQ(BindWalkingAreasToWorldItems(areas, world), 3);
    auto area = areas.begin();
    EXPECT_EQ((*area++)->GetAnchorLink().GetItem(), hall);
    EXPECT_EQ((*area++)->GetAnchorLink().GetItem(), yard);
    EXPECT_EQ((*area++)->GetAnchorLink().GetItem(), twin) << "each item is taken once";
    EXPECT_EQ((*area++)->GetAnchorLink().GetItem(), nullptr) << "no item left for it";
    EXPECT_EQ((*area++)->GetAnchorLink().GetItem(), nullptr) << "no item has its (empty) walk data";
    EXPECT_EQ(ItemLocation(areas.front()).GetSlot(), hall->GetSlot());
    EXPECT_EQ(BindWalkingAreasToWorldItems(areas, world), 0) << "bound areas are left as they are";
}

// An area made for a floor takes the nearest anchor at or over the floor's
// item as its own, so that a viewer in it is drawn all that the anchor holds;
// read back from a file it finds its floor by its walk data and takes the
// same item, which serves every area under it.
TEST_F(WalkingAreaTest, AnAreasItemIsTheNearestAnchorOverItsFloor)
{
    EngineSlot* world = TheSceneEngine.GetWorldRoot();
    EmptyItem* site = Group("Site", world);
    EmptyItem* house = Group("House", site->GetSlot());
    EmptyItem* storey = Group("Storey", house->GetSlot());
    EmptyItem* shed = Group("Shed", world);
    EXPECT_EQ(WalkingAreaItemFor(storey), storey) << "no anchor: the floor's own item";
    EXPECT_EQ(WalkingAreaItemFor(nullptr), nullptr);
    site->SetAnchor(true);
    const struct {
        EmptyItem* floor;
        EngineItem* own;
    } cases[] = {{storey, site}, {house, site}, {site, site}, {shed, shed}};
    for (const auto& c : cases)
        EXPECT_EQ(WalkingAreaItemFor(c.floor), c.own) << c.floor->GetName();
    house->SetAnchor(true);
    EXPECT_EQ(WalkingAreaItemFor(storey), house) << "the nearest anchor";
    house->SetAnchor(false);

    int size = 10;
    for (EmptyItem* floor : {site, storey}) {
        floor->GetWalkData().Assign(WalkDataReference(new WalkData()));
        ExclusionZone zone;
        zone.points = {{0, 0}, {static_cast<float>(size), 0}, {0, static_cast<float>(size)}};
        size += 10;
        floor->GetWalkData()->GetZones().layers[0].zones.push_back(zone);
    }
    WalkingAreaReferenceList areas;
    for (EmptyItem* floor : {storey, site}) {
        WalkingAreaReference area = NewArea(floor->GetName());
        area->GetWalkData().CopyWalkDataFrom(floor->GetWalkData());
        areas.push_back(area);
    }
    EXPECT_EQ(BindWalkingAreasToWorldItems(areas, world), 2);
    for (const WalkingAreaReference& area : areas) {
        EXPECT_EQ(area->GetAnchorLink().GetItem(), site) << area->GetName();
        EXPECT_EQ(ItemLocation(area).GetSlot(), site->GetSlot()) << area->GetName();
    }
    // An unbound area whose floor is the anchor itself still finds it while
    // another area already holds the anchor.
    areas.back()->GetAnchorLink().Detach();
    EXPECT_EQ(BindWalkingAreasToWorldItems(areas, world), 1);
    EXPECT_EQ(areas.back()->GetAnchorLink().GetItem(), site);
}

// The world's stand-in: square floors at their heights, which take an area
// by sharing their walk data and build each its own marked graph.
class SquareFloors : public ItemWalkGraphs {
public:
    struct Floor {
        EngineItem* item;
        float height;
        float size; // from the origin along +x and +z
    };
    std::vector<Floor> floors;
    std::vector<EngineItem*> taken;

    const Floor* Of(const EngineItem& item) const
    {
        for (const Floor& floor : floors)
            if (floor.item == &item)
                return &floor;
        return nullptr;
    }
    bool TakeWalkingArea(EngineItem& item, WalkingArea& area) override
    {
        taken.push_back(&item);
        area.GetWalkData() = item.GetWalkData();
        return true;
    }
    bool FloorUnder(const EngineItem& item, const Vec2& ground, float& height) const override
    {
        const Floor* floor = Of(item);
        if (!floor || ground.x < 0 || ground.y < 0 || ground.x > floor->size || ground.y > floor->size)
            return false;
        height = floor->height;
        return true;
    }
    void BuildGraphs(EngineSlot*) override
    {
        for (const Floor& floor : floors) {
            auto graph = std::make_unique<EngineWalkData>();
            graph->heightGrids.clear();
            graph->heightGrids.emplace_back().MakeFlat(floor.height);
            floor.item->GetWalkData()->SetWalkGraph(std::move(graph));
        }
    }
};

// Floors without zones of their own hold equal walk data (a house and its
// storeys): an area read back takes the floor its entry point stands on, the
// highest under it, and walks the graph that its floor builds; an area that
// stands for no item is built from its zones.
TEST_F(WalkingAreaTest, AreasReadBackTakeTheFloorTheyEnterOnAndWalkItsGraph)
{
    EngineSlot* world = TheSceneEngine.GetWorldRoot();
    const auto floorItem = [&](const std::string& name, EngineSlot* in) {
        EmptyItem* item = Group(name, in);
        item->GetWalkData().Assign(WalkDataReference(new WalkData()));
        return item;
    };
    EmptyItem* house = floorItem("House", world);
    EmptyItem* lower = floorItem("Lower", house->GetSlot());
    EmptyItem* upper = floorItem("Upper", house->GetSlot());
    SquareFloors builder;
    builder.floors = {{house, 0.0f, 100.0f}, {lower, 10.0f, 100.0f}, {upper, 300.0f, 50.0f}};
    InstallItemWalkGraphs(&builder);
    struct Uninstall {
        ~Uninstall() { InstallItemWalkGraphs(nullptr); }
    } uninstall;
    struct Case {
        const char* name;
        Vec3 entry;
        EngineItem* floor;
    };
    const Case cases[] = {
        {"lower", {20.0f, 10.5f, 20.0f}, lower}, // the upper floor lies above the entry
        {"upper", {20.0f, 300.0f, 20.0f}, upper},
        {"house", {80.0f, 10.0f, 80.0f}, house}, // outside the upper floor; the lower is taken
        {"outside", {-10.0f, 0.0f, 0.0f}, nullptr}, // over no floor, and no floor left
    };
    WalkingAreaReferenceList areas;
    for (const Case& c : cases) {
        WalkingAreaReference area = NewArea(c.name);
        area->placement.position = c.entry;
        areas.push_back(area);
    }
    WalkingAreaReference zoned = NewArea("Zoned");
    ExclusionZone zone;
    zone.points = {{0, 0}, {5, 0}, {5, 5}};
    zoned->GetWalkData()->GetZones().layers[0].zones.push_back(zone);
    areas.push_back(zoned);

    EXPECT_EQ(BindWalkingAreasToWorldItems(areas, world), 3);
    EXPECT_EQ(builder.taken, (std::vector<EngineItem*>{lower, upper, house}));
    BuildWalkGraphs(areas, world);
    auto area = areas.begin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WalkingArea& read = *(area++)->Get();
        if (!c.floor) {
            EXPECT_EQ(read.GetAnchorLink().GetItem(), nullptr);
            continue;
        }
        EXPECT_EQ(read.GetWalkData().Get(), c.floor->GetWalkData().Get());
        ASSERT_NE(read.GetWalkGraph(), nullptr);
        ASSERT_EQ(read.GetWalkGraph()->heightGrids.size(), 1u) << "the floor's own graph, not one from zones";
        EXPECT_EQ(read.GetWalkGraph()->heightGrids[0].heights[0][0], builder.Of(*c.floor)->height);
    }
    ASSERT_NE(zoned->GetWalkGraph(), nullptr);
    EXPECT_EQ(zoned->GetWalkGraph()->areas.at(0).regions.size(), 1u) << "built from its zone";

    // Without the world's builder the first item of equal walk data is taken.
    InstallItemWalkGraphs(nullptr);
    WalkingAreaReferenceList again{NewArea("Again")};
    again.front()->placement.position = {20.0f, 300.0f, 20.0f};
    house->GetWalkData().Assign(WalkDataReference(new WalkData()));
    EXPECT_EQ(BindWalkingAreasToWorldItems(again, world), 1);
    EXPECT_EQ(again.front()->GetAnchorLink().GetItem(), house);
}

TEST_F(WalkingAreaTest, VariableReferencesAndTheirOldBlocks)
{
    NamedVariableRecords records;
    VariableReferenceRecords* previous = SetVariableReferenceRecords(&records);
    WalkingAreaReference hall = NewArea("Hall");
    hall->AddLink("Door");
    hall->GetVariables().emplace_back(new NamedVariable("level"));
    hall->GetVariables().emplace_back(new NamedVariable("flow"));
    const std::string bytes = Written([&](Archive& a) { hall->SaveVariableReferences(a); });
    EXPECT_EQ(bytes, Encoded({V::L(2), V::S("level"), V::S("flow")}));

    const struct {
        float version;
        std::vector<Value> values;
        std::size_t variables;
    } cases[] = {
        {2.19f, {V::L(777)}, 0},
        {CurrentFileVersion, {V::L(1), V::S("a"), V::L(777)}, 1},
        {2.222f, {V::L(1), V::S("a"), V::L(1), V::S("old"), V::L(777)}, 1}, // the link's old block
    };
    for (const auto& c : cases) {
        WalkingAreaReference area = NewArea("A");
        area->AddLink("Door");
        int32_t marker = 0;
        ReadBack(Encoded(c.values), [&](Archive& a) {
            area->LoadVariableReferences(a, c.version);
            marker = a.ReadLong();
        });
        EXPECT_EQ(marker, 777) << c.version;
        EXPECT_EQ(area->GetVariables().size(), c.variables) << c.version;
    }

    // Without the variable list nothing is written or read out of step.
    SetVariableReferenceRecords(nullptr);
    MemoryStream stream;
    {
        Archive archive(&stream, true);
        hall->SaveVariableReferences(archive);
        EXPECT_FALSE(archive.Good());
    }
    WalkingAreaReference area = NewArea("A");
    ReadBack(Encoded({V::L(2), V::S("a")}), [&](Archive& a) {
        area->LoadVariableReferences(a, CurrentFileVersion);
        EXPECT_FALSE(a.Good());
    });
    SetVariableReferenceRecords(previous);
}

} // namespace
} // namespace tarvik::testing
