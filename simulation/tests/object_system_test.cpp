#include "simulation/runtime/object_system.h"

#include "simulation/objects/display_element.h"
#include "simulation/objects/io_values.h"
#include "simulation/objects/plugs.h"
#include "simulation/objects/process_area.h"
#include "simulation/objects/simobj.h"
#include "sim_test_support.h"

namespace tarvik {
namespace {

using testing::ObjectSystemTest;

class ObjectSystem : public ObjectSystemTest {
protected:
    ProcessArea* MakeArea(const std::string& name, ProcessArea* parent = nullptr) {
        auto* area = static_cast<ProcessArea*>(system.Add(kTypeProcessArea, true));
        area->SetName(name);
        if (parent) {
            EXPECT_TRUE(parent->AddMember(area));
        }
        return area;
    }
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
    const int32_t expected[] = {1, 9, 4, 7, 6, 2, 53, 13, 15, 54, 1};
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
    loaded->id = 40;
    EXPECT_TRUE(system.RegisterLoadedItem(std::move(loaded)));
    auto twin = std::make_unique<SimObj>();
    twin->id = 40;
    EXPECT_FALSE(system.RegisterLoadedItem(std::move(twin))); // the first item keeps the id
    EXPECT_EQ(system.Add(kTypeAnalog, true)->id, 41);
    system.Clear();
    EXPECT_EQ(system.ItemCount(), 0u);
    EXPECT_EQ(system.Add(kTypeSimObj, true)->id, 1);
}

TEST_F(ObjectSystem, UnknownTypeBecomesUnknownItem) {
    SimObjBase* item = system.Add(99, true);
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
    EXPECT_EQ(system.FindItemByName("Pump", 0), a);
    EXPECT_EQ(system.FindItemByName("Pump", a->id), c);
    EXPECT_EQ(system.FindItemByName("Pump", c->id), nullptr);
    EXPECT_EQ(system.FindItemByName("Pump", 999), nullptr); // afterId not registered
    EXPECT_EQ(system.FindItemByName("pump", 0), nullptr);
    b->SetName("Pump");
    EXPECT_EQ(system.FindItemByName("Pump", a->id), b);
    EXPECT_EQ(system.FindItemByName("Tank", 0), nullptr);
    system.DeleteItem(a);
    EXPECT_EQ(system.FindItemByName("Pump", 0), b);
}

TEST_F(ObjectSystem, FullNamesPathsAndAreas) {
    ProcessArea* a = MakeArea("A");
    ProcessArea* b = MakeArea("B", a);
    SimObj* p = MakeObject("P", b);
    SimObj* top = MakeObject("X");
    EXPECT_EQ(system.GetItemFullName(p), "A/B/P");
    EXPECT_EQ(system.GetItemFullNameById(0), "");
    EXPECT_EQ(system.FindItemByPath("A/B/P"), p);
    EXPECT_EQ(system.FindItemByPath("A/B"), b);
    EXPECT_EQ(system.FindItemByPath("B/P"), nullptr); // B is not top level
    EXPECT_EQ(system.FindItemByPath("X/P"), nullptr); // X is not an area
    EXPECT_EQ(system.FindItemByPath("A/B/"), nullptr);
    EXPECT_EQ(system.FindItemByPath(""), nullptr);
    EXPECT_TRUE(system.IsInArea(p, a));
    EXPECT_TRUE(system.IsInArea(p, nullptr));
    EXPECT_FALSE(system.IsInArea(top, a));
    EXPECT_FALSE(system.IsInArea(p, top));

    SimObj* orphan = MakeObject("Q");
    orphan->processAreaId = 777; // names no item
    EXPECT_EQ(system.GetItemFullName(orphan), "Q");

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
    ASSERT_TRUE(outside->TryAttach(tag));
    ASSERT_TRUE(pump->Attach(outside));
    system.startAreaId = a->id;
    system.startLocationAreaId = b->id;
    system.startLocation[0] = 5.0f;
    const int32_t pumpId = pump->id, bId = b->id;

    system.DeleteItem(a);
    EXPECT_EQ(system.FindItem(pumpId), nullptr);
    EXPECT_EQ(system.FindItem(bId), nullptr);
    EXPECT_EQ(system.ItemCount(), 2u);
    EXPECT_TRUE(outside->attachedItems.size() == 1 && outside->attachedItems[0] == tag);
    EXPECT_EQ(system.startAreaId, 0);
    EXPECT_EQ(system.startLocationAreaId, 0);
    EXPECT_EQ(system.startLocation[0], 0.0f);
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
        if (variable == pump->FindVariable("pa_01_level"))
            element->owner = pump;
    }
    system.GroupDisplayElements();
    EXPECT_EQ(system.GetDisplayGroup("level").size(), 2u);
    EXPECT_EQ(system.GetDisplayGroup("plain").size(), 1u);
    EXPECT_TRUE(system.GetDisplayGroup("nothing").empty());
    system.DeleteItem(pump);
    EXPECT_EQ(system.rootDrawing.ElementCount(), 2u);
    ASSERT_EQ(system.GetDisplayGroup("level").size(), 1u);
    EXPECT_EQ(system.GetDisplayGroup("level")[0]->variable, system.displayVariables.Find("x_y_level"));
}

TEST_F(ObjectSystem, StartSettingsNameOnlyItemsOfTheirKind) {
    ProcessArea* area = MakeArea("A");
    SimObj* item = MakeObject("S");
    system.startAreaId = item->id; // not an area
    system.startItemId = item->id;
    system.startItem2Id = area->id; // not a programmable object
    StartSettings s = system.GetStartSettings();
    EXPECT_EQ(s.area, nullptr);
    EXPECT_EQ(s.item, item);
    EXPECT_EQ(s.item2, nullptr);
    EXPECT_TRUE(s.flagB);
    EXPECT_TRUE(s.flagC);
}

int32_t g_generation = 0;
int32_t TestGeneration() { return g_generation; }

TEST_F(ObjectSystem, ItemsTakeOverChangedLibrariesOncePerChange) {
    LibraryGenerationSource previous = SetLibraryGenerationSource(&TestGeneration);
    g_generation = 7;
    SimObj* pump = MakeObject("Pump");
    MakeArea("A"); // not programmable: left alone
    ProcedureForSimObj* simulate = pump->programBlocks->DefaultBlock().Get(ProcedureKind::Simulate);
    simulate->SetText("x = 1;\n");
    pump->dynamicVariables.AddLocalFloat("x");
    ASSERT_TRUE(pump->Build(&system)) << ::testing::PrintToString(LogTexts());
    ASSERT_TRUE(simulate->compiled);
    ASSERT_FALSE(pump->NeedsBuild());

    // A load or build leaves the items on the libraries as they are.
    system.StoreLibraryGeneration();
    EXPECT_FALSE(system.TakeOverChangedLibraries());
    EXPECT_TRUE(simulate->compiled);
    EXPECT_FALSE(pump->NeedsBuild());

    // A change is taken over once: the item compiles again at its next build.
    ++g_generation;
    EXPECT_TRUE(system.TakeOverChangedLibraries());
    EXPECT_FALSE(simulate->compiled);
    EXPECT_TRUE(pump->NeedsBuild());
    EXPECT_FALSE(system.TakeOverChangedLibraries());
    EXPECT_TRUE(pump->Build(&system));
    EXPECT_TRUE(simulate->compiled);
    SetLibraryGenerationSource(previous);
}

} // namespace
} // namespace tarvik
