/*
 * Drives the object system through the life of its items: adding and loading, look-up by id, name
 * and path, deletion, and closing with Clear. The fixture's helpers register items through Add and
 * then name them and place them in areas, so the tests start from items the system already knows.
 * Much of the checking concerns what refers to an item from elsewhere, such as attachments,
 * display elements, start settings and zones, and must go when the item does. Later tests cover
 * the text search, the I/O tags, run statistics and rebuilding after a library change.
 */
#include "simulation/runtime/object_system.h"

#include "dcs/ud_server.h"
#include "simulation/objects/display_element.h"
#include "simulation/objects/io_values.h"
#include "simulation/objects/plugs.h"
#include "simulation/objects/process_area.h"
#include "simulation/objects/simobj.h"
#include "sim_test_support.h"

#include <algorithm>

namespace tarvik {
namespace {

using testing::ObjectSystemTest;

class ObjectSystem : public ObjectSystemTest {
protected:
    // Adds the area first and names it afterwards, so naming it is a rename of a registered item.
    // The cast relies on Add returning the class that belongs to the type id passed.
    ProcessArea* MakeArea(const std::string& name, ProcessArea* parent = nullptr) {
        auto* area = static_cast<ProcessArea*>(system.Add(kTypeProcessArea, true));
        area->SetName(name);
        // EXPECT is used because a fatal ASSERT can't stand in a function that returns a value.
        if (parent) {
            EXPECT_TRUE(parent->AddMember(area));
        }
        return area;
    }
    // Works as MakeArea does. Without an area the object stays at top level, where its full name
    // is its own name.
    SimObj* MakeObject(const std::string& name, ProcessArea* area = nullptr) {
        auto* item = static_cast<SimObj*>(system.Add(kTypeSimObj, true));
        item->SetName(name);
        if (area) {
            EXPECT_TRUE(area->AddMember(item));
        }
        return item;
    }
};

TEST_F(ObjectSystem, TypeLibraryOrderAndReservedPlug) {
    // The order counts as well as the content: id 1 stands both first and last, so comparing sets
    // of ids would miss a lost entry.
    const int32_t expected[] = {1, 9, 4, 7, 6, 2, 53, 13, 15, 54, 1};
    // Must be fatal, since the loop below indexes the library by the expected length.
    ASSERT_EQ(system.TypeLibrary().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(system.TypeLibrary()[i]->typeId, expected[i]) << i;
    ASSERT_NE(system.ReservedPlug(), nullptr);
    EXPECT_EQ(system.ReservedPlug()->GetName(), "Reserved Plug");
    EXPECT_EQ(system.ItemCount(), 0u); // neither the plug nor the prototypes are registered
}

TEST_F(ObjectSystem, IdsStartAtOneAndFollowLoadedItems) {
    EXPECT_EQ(system.Add(kTypeSimObj, true)->id, 1);
    auto loaded = std::make_unique<SimObj>();
    // A loaded item brings its own id, and the next added item must continue after the highest
    // one: 40 here, so 41 below.
    loaded->id = 40;
    EXPECT_TRUE(system.RegisterLoadedItem(std::move(loaded)));
    auto twin = std::make_unique<SimObj>();
    twin->id = 40;
    EXPECT_FALSE(system.RegisterLoadedItem(std::move(twin))); // the first item keeps the id
    EXPECT_EQ(system.Add(kTypeAnalog, true)->id, 41);
    // Clear also starts the numbering again, so the next id is 1 and not 42.
    system.Clear();
    EXPECT_EQ(system.ItemCount(), 0u);
    EXPECT_EQ(system.Add(kTypeSimObj, true)->id, 1);
}

// A reader hands items over in file order, usually ascending ids; any order
// and repeats keep the registry, the name index and the plain list in step.
TEST_F(ObjectSystem, LoadedItemsInAnyIdOrder) {
    system.ReserveItems(8);
    auto load = [&](int32_t id, const char* name) {
        auto item = std::make_unique<SimObj>();
        // The id and the owner are set before the name, so that SetName runs on an item that knows
        // its system but isn't registered with it yet.
        item->id = id;
        item->ownerSystem = &system;
        item->SetName(name); // not yet registered: indexed only when it is
        EXPECT_NE(system.FindItemByName(name, 0), item.get()) << id;
        SimObj* raw = item.get();
        // The pointer is handed back only if the system took the item. After a refusal it must not
        // be used, because ownership has already been passed on.
        return system.RegisterLoadedItem(std::move(item)) ? raw : nullptr;
    };
    SimObj* five = load(5, "E");
    SimObj* seven = load(7, "G");
    SimObj* two = load(2, "B");
    // The repeats hit the highest id so far and one in the middle of the list, since 2, 5 and 7
    // are held by now.
    EXPECT_EQ(load(7, "Twin"), nullptr);
    EXPECT_EQ(load(5, "Twin"), nullptr);
    SimObj* nine = load(9, "B");
    EXPECT_EQ(system.FindItemByName("Twin", 0), nullptr);
    // Loaded as 5, 7, 2, 9, yet listed by ascending id.
    const std::vector<SimObjBase*> expected = {two, five, seven, nine};
    EXPECT_EQ(system.ItemList(), expected);
    for (SimObjBase* item : expected)
        EXPECT_EQ(system.FindItem(item->id), item);
    EXPECT_EQ(system.FindItemByName("B", 0), two);
    // The search goes on after id 2, so it passes the first "B" and finds the one with id 9.
    EXPECT_EQ(system.FindItemByName("B", 2), nine);
    // The next id follows the highest loaded one, 9, and the refused twins don't change that.
    EXPECT_EQ(system.Add(kTypeSimObj, true)->id, 10);
}

TEST_F(ObjectSystem, UnknownTypeBecomesUnknownItem) {
    SimObjBase* item = system.Add(99, true);
    // A type that isn't in the library still gives a registered item, so a caller gets something
    // it can look up, along with one logged message.
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->typeId, kTypeUnknownItem);
    EXPECT_EQ(item->description, "Unknown Item");
    EXPECT_EQ(system.FindItem(item->id), item);
    ASSERT_EQ(LogTexts().size(), 1u);
    EXPECT_EQ(LogTexts()[0], "\nSimulationObjectSystem::Add(99) Cannot find this type in TheSimObjTypeLibrary, "
                             "using UnknownItem...");
}

TEST_F(ObjectSystem, LookUpByNameFollowsIdOrderAndRenames) {
    SimObj* a = MakeObject("Pump");
    SimObj* b = MakeObject("Tank");
    SimObj* c = MakeObject("Pump");
    // An afterId of 0 starts before the first item, as ids begin at 1. Passing the id of the last
    // hit then walks through the items that share a name.
    EXPECT_EQ(system.FindItemByName("Pump", 0), a);
    EXPECT_EQ(system.FindItemByName("Pump", a->id), c);
    EXPECT_EQ(system.FindItemByName("Pump", c->id), nullptr);
    EXPECT_EQ(system.FindItemByName("Pump", 999), nullptr); // afterId not registered
    EXPECT_EQ(system.FindItemByName("pump", 0), nullptr);
    // Renaming b, which has id 2, must place it between a (1) and c (3). The search after a now
    // finds b, where it found c before.
    b->SetName("Pump");
    EXPECT_EQ(system.FindItemByName("Pump", a->id), b);
    EXPECT_EQ(system.FindItemByName("Tank", 0), nullptr);
    system.DeleteItem(a);
    // With a deleted, the first hit is the item with the next higher id under that name.
    EXPECT_EQ(system.FindItemByName("Pump", 0), b);
}

TEST_F(ObjectSystem, FullNamesPathsAndAreas) {
    ProcessArea* a = MakeArea("A");
    ProcessArea* b = MakeArea("B", a);
    SimObj* p = MakeObject("P", b);
    SimObj* top = MakeObject("X");
    // The full name is made of the names of the enclosing areas, outermost first, joined by
    // slashes.
    EXPECT_EQ(system.GetItemFullName(p), "A/B/P");
    EXPECT_EQ(system.GetItemFullNameById(0), "");
    EXPECT_EQ(system.FindItemByPath("A/B/P"), p);
    EXPECT_EQ(system.FindItemByPath("A/B"), b);
    EXPECT_EQ(system.FindItemByPath("B/P"), nullptr); // B is not top level
    EXPECT_EQ(system.FindItemByPath("X/P"), nullptr); // X is not an area
    EXPECT_EQ(system.FindItemByPath("A/B/"), nullptr);
    EXPECT_EQ(system.FindItemByPath(""), nullptr);
    EXPECT_TRUE(system.IsInArea(p, a));
    // A null area stands for the whole configuration, so an item inside nested areas counts as in
    // it too.
    EXPECT_TRUE(system.IsInArea(p, nullptr));
    EXPECT_FALSE(system.IsInArea(top, a));
    // An item that isn't an area contains nothing, and asking is allowed.
    EXPECT_FALSE(system.IsInArea(p, top));

    SimObj* orphan = MakeObject("Q");
    orphan->processAreaId = 777; // names no item
    EXPECT_EQ(system.GetItemFullName(orphan), "Q");

    // Shares the name "X" with top, which is also at top level, so the name isn't free until the
    // twin is renamed.
    SimObj* twin = MakeObject("X");
    EXPECT_FALSE(system.IsTopLevelNameFree(twin));
    twin->SetName("Y");
    EXPECT_TRUE(system.IsTopLevelNameFree(twin));
}

TEST_F(ObjectSystem, DeletingAnAreaDeletesMembersAndEveryReference) {
    ProcessArea* a = MakeArea("A");
    ProcessArea* b = MakeArea("B", a);
    SimObj* pump = MakeObject("Pump", b);
    SimObj* outside = MakeObject("Outside");
    auto* tag = static_cast<Analog*>(system.Add(kTypeAnalog, true));
    // Builds a chain of attachments, tag to outside and outside to pump, so that the deletion has
    // to cut one link and leave the other.
    ASSERT_TRUE(outside->TryAttach(tag));
    ASSERT_TRUE(pump->Attach(outside));
    system.startAreaId = a->id;
    system.startLocationAreaId = b->id;
    system.startLocation[0] = 5.0f;
    // Copied now because the objects are gone once the area is deleted.
    const int32_t pumpId = pump->id, bId = b->id;

    system.DeleteItem(a);
    EXPECT_EQ(system.FindItem(pumpId), nullptr);
    EXPECT_EQ(system.FindItem(bId), nullptr);
    // Deleting A takes B with it, and through B the pump two levels down. Outside and the tag
    // remain.
    EXPECT_EQ(system.ItemCount(), 2u);
    EXPECT_TRUE(outside->attachedItems.size() == 1 && outside->attachedItems[0] == tag);
    EXPECT_EQ(system.startAreaId, 0);
    EXPECT_EQ(system.startLocationAreaId, 0);
    // The start location goes back to zero together with its area, because coordinates kept for a
    // deleted area would mean nothing.
    EXPECT_EQ(system.startLocation[0], 0.0f);
}

// Closing drops what items hold of each other all at once: elements that show
// another item's variable or an area, members of areas, the root display's
// elements of items. The system's own display elements stay, regrouped.
TEST_F(ObjectSystem, ClearDropsEveryCrossReferenceAtOnce) {
    ProcessArea* a = MakeArea("A");
    ProcessArea* b = MakeArea("B", a);
    SimObj* outside = MakeObject("Outside"); // deleted first, before the areas
    SimObj* pump = MakeObject("Pump", b);
    SimObj* tank = MakeObject("Tank", a);
    NumObj* flow = pump->dynamicVariables.AddLocalFloat("pa_01_flow");
    NumObj* level = tank->staticVariables.AddLocalFloat("level");
    system.displayVariables.AddLocalFloat("x_y_flow");

    // A chain of two elements in one drawing. The first owns the second through next, the second
    // points back through head, and they show variables of two different items.
    NODrawingData* shown = outside->drawing.AddElement();
    shown->BindVariable(flow, 0, 0);
    shown->next = std::make_unique<NODrawingData>(&outside->drawing);
    shown->next->head = shown;
    shown->next->BindVariable(level, 0, 10);
    NODrawingData* inArea = a->drawing.AddElement();
    inArea->BindVariable(level, 0, 0);
    // The element lies in the drawing of area A but belongs to the tank, so two items have a claim
    // on it when they are deleted.
    inArea->owner = tank;
    NODrawingData* showingArea = outside->drawing.AddElement();
    // The link runs both ways: the element names the area and the area lists the element.
    // Whichever goes first must not leave the other pointing at it.
    showingArea->area = b;
    b->AddElement(showingArea);
    for (NumObj* variable : {flow, system.displayVariables.Find("x_y_flow")}) {
        NODrawingData* element = system.rootDrawing.AddElement();
        element->BindVariable(variable, 0, 0);
        // Only the element of the pump's variable gets an owner. The one for the system's own
        // variable has none and is the one that survives.
        if (variable == flow)
            element->owner = pump;
    }
    NODrawingData* rootShowingArea = system.rootDrawing.AddElement();
    rootShowingArea->area = a;
    a->AddElement(rootShowingArea);
    system.GroupDisplayElements();
    // "pa_01_flow" and "x_y_flow" fall into one group, "flow", named by what follows their second
    // underscore.
    ASSERT_EQ(system.GetDisplayGroup("flow").size(), 2u);

    system.Clear();
    EXPECT_EQ(system.ItemCount(), 0u);
    // Of three root elements, the pump's goes with its item and the one showing A goes with its
    // area, which leaves one.
    ASSERT_EQ(system.rootDrawing.ElementCount(), 1u);
    EXPECT_EQ(system.rootDrawing.FirstElement()->variable, system.displayVariables.Find("x_y_flow"));
    // The group must have been rebuilt too, or it would still list the element that was removed.
    ASSERT_EQ(system.GetDisplayGroup("flow").size(), 1u);
    EXPECT_EQ(system.GetDisplayGroup("flow")[0], system.rootDrawing.FirstElement());
    EXPECT_EQ(system.Add(kTypeSimObj, true)->id, 1);
}

// A close is a deletion of every item: whoever watches deletions hears of
// each item while it is whole, and the configuration's zones go with it.
TEST_F(ObjectSystem, ClearTellsDeletionObserversAndDropsTheZones) {
    struct Recorder : ItemDeletionObserver {
        std::vector<std::string> names;
        // Reads the name during the call, because the item may not be used after it is deleted. A
        // copy is stored, not the pointer.
        void OnItemDeleting(SimObjBase* item) override { names.push_back(item->GetName()); }
    } recorder;
    ProcessArea* area = MakeArea("A");
    MakeObject("Pump", area);
    system.AddDeletionObserver(&recorder);
    // The zone points at an area that Clear deletes, so a zone left behind would hold a dangling
    // pointer.
    system.changeZones[1] = ChangeZone{1, 10, 20, area};
    system.Clear();
    // The recorder is local to this test, so it is taken off the system before it goes out of
    // scope.
    system.RemoveDeletionObserver(&recorder);
    // Sorted because the order of the deletions isn't part of what is checked.
    std::sort(recorder.names.begin(), recorder.names.end());
    EXPECT_EQ(recorder.names, (std::vector<std::string>{"A", "Pump"}));
    EXPECT_TRUE(system.changeZones.empty());
}

TEST_F(ObjectSystem, DisplayGroupsByNameAndAfterDeletion) {
    SimObj* pump = MakeObject("Pump");
    pump->dynamicVariables.AddLocalFloat("pa_01_level");
    system.displayVariables.AddLocalFloat("x_y_level");
    system.displayVariables.AddLocalFloat("plain");
    for (NumObj* variable : {pump->FindVariable("pa_01_level"), system.displayVariables.Find("x_y_level"),
                             system.displayVariables.Find("plain")}) {
        NODrawingData* element = system.rootDrawing.AddElement();
        element->BindVariable(variable, 0, 0);
        // The owner ties the root element to the pump, so that deleting the pump takes the element
        // along.
        if (variable == pump->FindVariable("pa_01_level"))
            element->owner = pump;
    }
    system.GroupDisplayElements();
    EXPECT_EQ(system.GetDisplayGroup("level").size(), 2u);
    // A name without underscores forms a group under the whole name.
    EXPECT_EQ(system.GetDisplayGroup("plain").size(), 1u);
    EXPECT_TRUE(system.GetDisplayGroup("nothing").empty());
    // Deletion regroups by itself: there is no second call of GroupDisplayElements before the
    // groups are read again.
    system.DeleteItem(pump);
    EXPECT_EQ(system.rootDrawing.ElementCount(), 2u);
    ASSERT_EQ(system.GetDisplayGroup("level").size(), 1u);
    EXPECT_EQ(system.GetDisplayGroup("level")[0]->variable, system.displayVariables.Find("x_y_level"));
}

TEST_F(ObjectSystem, StartSettingsNameOnlyItemsOfTheirKind) {
    ProcessArea* area = MakeArea("A");
    SimObj* item = MakeObject("S");
    // An id that names an item of the wrong kind must give null, not a pointer cast to the wrong
    // class.
    system.startAreaId = item->id; // not an area
    system.startItemId = item->id;
    system.startItem2Id = area->id; // not a programmable object
    StartSettings s = system.GetStartSettings();
    EXPECT_EQ(s.area, nullptr);
    EXPECT_EQ(s.item, item);
    EXPECT_EQ(s.item2, nullptr);
    // Both flags are true although nothing here sets them.
    EXPECT_TRUE(s.flagB);
    EXPECT_TRUE(s.flagC);
}

TEST_F(ObjectSystem, FindTextVisitsProgrammableItemsByFullName) {
    ProcessArea* zone = MakeArea("Zone");
    SimObj* alpha = MakeObject("Alpha", zone);
    alpha->staticVariables.AddLocalFloat("LevelMax");
    SimObj* mid = MakeObject("Mid");
    // "Level" matches anywhere in a name, so OtherLevel counts as well, while Flow is there to be
    // passed over.
    mid->dynamicVariables.AddLocalFloat("Level");
    mid->dynamicVariables.AddLocalFloat("OtherLevel");
    mid->dynamicVariables.AddLocalFloat("Flow");
    // Two hits on one line count once.
    mid->programBlocks->DefaultBlock().Get(ProcedureKind::Simulate)->SetText("Level = Level + 1;\nx = 2;\n");
    SimObj* twin = MakeObject("Mid"); // the same full name: only the first is searched
    twin->dynamicVariables.AddLocalFloat("LevelTwin");
    SimObj* beta = MakeObject("Beta");
    beta->staticVariables.AddLocalFloat("Level2");
    beta->drawing.procedures.FindOrCreate(ProcedureKind::LeftClick2D, &system)->SetText("Level2 = 0;\n");
    auto* tag = static_cast<Analog*>(system.Add(kTypeAnalog, true)); // not programmable: not searched
    tag->SetName("A");
    tag->dynamicVariables.AddLocalFloat("LevelTag");

    std::vector<std::string> list;
    // Six hits: Level2 and its handler line in Beta; Level, OtherLevel and one program line in
    // Mid; LevelMax in Zone/Alpha. The list is longer by three, one heading for each group of
    // variables: 6 + 3 = 9.
    EXPECT_EQ(system.FindTextInItems("Level", list), 6);
    // Full names in byte order: Beta, Mid, Zone/Alpha.
    ASSERT_EQ(list.size(), 9u) << ::testing::PrintToString(list);
    EXPECT_EQ(list[0], "Beta, static variable: ");
    EXPECT_EQ(list[1], "   Level2");
    EXPECT_NE(list[2].find("Level2 = 0;"), std::string::npos) << list[2];
    EXPECT_EQ(list[3], "Mid, dynamic variable: ");
    EXPECT_EQ(list[4], "   Level");
    EXPECT_EQ(list[5], "   OtherLevel");
    EXPECT_NE(list[6].find("Level = Level + 1;"), std::string::npos) << list[6];
    EXPECT_EQ(list[7], "Zone/Alpha, static variable: ");
    EXPECT_EQ(list[8], "   LevelMax");

    list.clear();
    EXPECT_EQ(system.FindTextInItems("nowhere", list), 0);
    EXPECT_TRUE(list.empty());
}

// A program block's list registers its procedures with the item, so the
// search of the blocks and the search of the registered procedures meet there.
TEST_F(ObjectSystem, FindTextCountsAProcedureOfABlockListOnce) {
    SimObj* mid = MakeObject("Mid");
    ProcedureForSimObj* helper = mid->programBlocks->GetDefaultList().FindOrCreate(1000, &system);
    helper->SetText("Level = 1;\n");
    std::vector<std::string> list;
    EXPECT_EQ(system.FindTextInItems("Level", list), 1);
    // A hit in a procedure is a single line without a heading, unlike hits among variables.
    EXPECT_EQ(list.size(), 1u);
}

TEST_F(ObjectSystem, ReportItemsByNamePostsEachProgrammableMatchOnce) {
    SimObj* pump = MakeObject("Pump");
    ProcessArea* zone = MakeArea("Zone");
    SimObj* inner = MakeObject("Pump2", zone);
    SimObj* pulse = MakeObject("Pulse");
    MakeObject("Pump"); // the same full name as the first
    MakeObject("Tank");
    system.Add(kTypeAnalog, true)->SetName("PumpTag"); // not programmable
    system.ReportItemsByName("Pu");
    std::vector<std::pair<std::string, int32_t>> posted;
    for (const MessageLocation& m : GetMessageLog().Messages())
        posted.emplace_back(m.text, m.itemId);
    // In byte order Pulse comes before Pump, since 'l' sorts before 'm', and Zone/Pump2 comes
    // last. Of the two items named Pump the first one's id is posted.
    EXPECT_EQ(posted, (std::vector<std::pair<std::string, int32_t>>{
                          {"Pulse", pulse->id}, {"Pump", pump->id}, {"Zone/Pump2", inner->id}}));
    // Emptied first, so that an empty log afterwards proves the search for "Valve" posted nothing.
    GetMessageLog().ClearLog();
    system.ReportItemsByName("Valve");
    EXPECT_TRUE(GetMessageLog().Messages().empty());
}

TEST_F(ObjectSystem, RemoveServerTagsDropsTheEntriesOfThatServer) {
    Ptr<UDServer> server{new UDServer};
    for (const char* name : {"FI1", "FI2", "FI3"})
        ASSERT_TRUE(server->CreateItem({name}));
    std::vector<Ptr<DCSIServer>> servers{Ptr<DCSIServer>(server.get())};
    const int32_t id = DcsServerId(server.get());
    const std::string serverName = server->GetName();

    SimObj* pump = MakeObject("Pump");
    pump->dynamicVariables.AddLocalFloat("Flow");
    auto* flow = static_cast<Analog*>(system.Add(kTypeAnalog, true));
    flow->tagName = "Flow";
    ASSERT_TRUE(pump->TryAttach(flow));
    // The four entries mix bound and unbound ones, so that removal by server can be told apart
    // from removal by the stored id: "NOSUCH" carries this server's id but is bound to nothing,
    // and it stays.
    flow->tagList.AddConnection("FI1", id);
    flow->tagList.AddConnection("NOSUCH", id);   // no such item: unbound
    flow->tagList.AddConnection("FI2", id);
    flow->tagList.AddConnection("FI3", id + 1000); // a server that is not there: unbound
    flow->BindTags(&servers);
    auto* loose = static_cast<Analog*>(system.Add(kTypeAnalog, true)); // attached to nothing
    loose->tagList.AddConnection("FI3", id);
    loose->BindTags(&servers);
    // Makes sure the loose tag is really bound, otherwise its surviving the removal would prove
    // nothing.
    ASSERT_TRUE(loose->tagList.GetItem(0));

    system.RemoveServerTags({"Another Server"});
    EXPECT_EQ(flow->tagList.count, 4);
    // From the last entry to the first; a removed entry takes the last one's place.
    system.RemoveServerTags({serverName});
    // Starting from FI1, NOSUCH, FI2, FI3, removing FI2 moves FI3 into its place. Removing FI1
    // then moves FI3 to the front, which leaves FI3, NOSUCH. The server ids have to move along
    // with the names.
    EXPECT_EQ(flow->tagList.itemNames, (std::vector<std::string>{"FI3", "NOSUCH"}));
    EXPECT_EQ(flow->tagList.serverIds, (std::vector<int32_t>{id + 1000, id}));
    // The removal reaches tags through the items they are attached to, so this one keeps its
    // entry.
    EXPECT_EQ(loose->tagList.count, 1);
}

TEST_F(ObjectSystem, ClearAllIoTagsEmptiesTheTagsOfDynamicVariables) {
    SimObj* pump = MakeObject("Pump");
    pump->dynamicVariables.AddLocalFloat("Flow");
    pump->dynamicVariables.AddString("Label");
    pump->staticVariables.AddLocalFloat("Rated");
    // Gives each tag two entries and a flag, so a test can see whether the entries alone were
    // cleared. A null owner leaves the tag unattached.
    auto attach = [&](int32_t kind, const std::string& tag, SimObj* owner) {
        auto* io = static_cast<SimIO*>(system.Add(kind, true));
        io->tagName = tag;
        io->tagList.AddConnection(tag + ".A", 1);
        io->tagList.AddConnection(tag + ".B", 2);
        io->tagList.flags = kIoOutputNormal;
        if (owner) {
            EXPECT_TRUE(owner->TryAttach(io));
        }
        return io;
    };
    SimIO* flow = attach(kTypeAnalog, "Flow", pump);
    SimIO* label = attach(kTypeCharacters, "Label", pump);
    SimIO* rated = attach(kTypeAnalog, "Rated", pump); // a static variable's tag stays
    SimIO* loose = attach(kTypeAnalog, "Flow", nullptr);
    system.ClearAllIoTags();
    EXPECT_EQ(flow->tagList.count, 0);
    EXPECT_TRUE(flow->tagList.itemNames.empty());
    EXPECT_EQ(flow->tagList.flags, kIoOutputNormal); // only the entries go
    EXPECT_EQ(label->tagList.count, 0);
    EXPECT_EQ(rated->tagList.count, 2);
    // It has the same tag name as the pump's dynamic variable, but without an attachment it isn't
    // reached.
    EXPECT_EQ(loose->tagList.count, 2);
}

TEST_F(ObjectSystem, StatisticsReportTimedProceduresInItemOrder) {
    SimObj* pump = MakeObject("Pump");
    SimObj* tank = MakeObject("Tank");
    ProgramBlock& pumpBlock = pump->programBlocks->DefaultBlock();
    ProgramBlock& tankBlock = tank->programBlocks->DefaultBlock();
    ProcedureForSimObj* handler = pump->drawing.procedures.FindOrCreate(ProcedureKind::LeftClick2D, &system);
    // Simulate is recorded before Init, and twice, so that both the order of the report and the
    // adding up of runs are tested.
    pump->RecordRun(pumpBlock.Get(ProcedureKind::Simulate), 0.5);
    pump->RecordRun(pumpBlock.Get(ProcedureKind::Simulate), 0.25);
    pump->RecordRun(pumpBlock.Get(ProcedureKind::Init), 0.1);
    pump->RecordRun(handler, 0.3);
    pump->RecordRun(pumpBlock.Get(ProcedureKind::Balance), 0.000005); // too short to report
    tank->RecordRun(tankBlock.Get(ProcedureKind::EndOfPass), 0.2);

    std::vector<ProcedureStatistic> list;
    system.CollectAllStatistics(list);
    struct Line { const SimObjBase* item; int32_t kind, runs; double seconds; };
    // Within an item the order doesn't follow the recording. The two Simulate runs make one line
    // with 0.5 + 0.25 = 0.75 seconds, and the Balance run of 0.000005 seconds has no line.
    const Line expected[] = {
        {pump, ProcedureKind::LeftClick2D, 1, 0.3}, // registered procedures first
        {pump, ProcedureKind::Init, 1, 0.1},
        {pump, ProcedureKind::Simulate, 2, 0.75},
        {tank, ProcedureKind::EndOfPass, 1, 0.2},
    };
    ASSERT_EQ(list.size(), std::size(expected));
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].item, expected[i].item) << i;
        EXPECT_EQ(list[i].kind, expected[i].kind) << i;
        EXPECT_EQ(list[i].runCount, expected[i].runs) << i;
        EXPECT_DOUBLE_EQ(list[i].seconds, expected[i].seconds) << i;
    }

    // Reset starts the registered procedures' counts again.
    system.ResetAllStatistics();
    // One short run after the reset must show as 1 run and 0.01 seconds. Without the reset it
    // would read 2 runs and 0.31 seconds.
    pump->RecordRun(handler, 0.01);
    list.clear();
    system.CollectAllStatistics(list);
    // Looked up by kind, so the check doesn't depend on which other procedures are still listed.
    auto line = std::find_if(list.begin(), list.end(), [&](const ProcedureStatistic& s) {
        return s.kind == ProcedureKind::LeftClick2D;
    });
    ASSERT_NE(line, list.end());
    EXPECT_EQ(line->runCount, 1);
    EXPECT_DOUBLE_EQ(line->seconds, 0.01);
}

// Stands for the state of the libraries: raising it is how the test stages a change.
int32_t g_generation = 0;
int32_t TestGeneration() { return g_generation; }

TEST_F(ObjectSystem, ItemsTakeOverChangedLibrariesOncePerChange) {
    // The source is set outside the system object, so the previous one is kept and put back at the
    // end for the tests that follow.
    LibraryGenerationSource previous = SetLibraryGenerationSource(&TestGeneration);
    g_generation = 7;
    SimObj* pump = MakeObject("Pump");
    MakeArea("A"); // not programmable: left alone
    ProcedureForSimObj* simulate = pump->programBlocks->DefaultBlock().Get(ProcedureKind::Simulate);
    simulate->SetText("x = 1;\n");
    // The program text assigns to x, so the variable has to exist before the build.
    pump->dynamicVariables.AddLocalFloat("x");
    ASSERT_TRUE(pump->Build(&system)) << ::testing::PrintToString(LogTexts());
    ASSERT_TRUE(simulate->compiled);
    ASSERT_FALSE(pump->NeedsBuild());

    // A load or build leaves the items on the libraries as they are.
    system.StoreLibraryGeneration();
    // The stored generation equals the current one, 7, so there is nothing to take over and the
    // compiled code stays.
    EXPECT_FALSE(system.TakeOverChangedLibraries());
    EXPECT_TRUE(simulate->compiled);
    EXPECT_FALSE(pump->NeedsBuild());

    // A change is taken over once: the item compiles again at its next build.
    ++g_generation;
    EXPECT_TRUE(system.TakeOverChangedLibraries());
    EXPECT_FALSE(simulate->compiled);
    EXPECT_TRUE(pump->NeedsBuild());
    // The first call has also stored the new generation, 8, so a second call finds no difference.
    EXPECT_FALSE(system.TakeOverChangedLibraries());
    EXPECT_TRUE(pump->Build(&system));
    EXPECT_TRUE(simulate->compiled);
    SetLibraryGenerationSource(previous);
}

} // namespace
} // namespace tarvik
