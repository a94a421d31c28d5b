// Items exported into a template and items taking a template on.
#include "libraries/item_library_service.h"
#include "libraries/library_set.h"
#include "libraries/template_library.h"
#include "language/units/unit_converter.h"
#include "libraries_test_support.h"
#include "simulation/objects/port.h"
#include "simulation/objects/simobj.h"
#include "simulation/tests/sim_test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace tarvik {
namespace {

// Gives each test an empty library set, an empty merged library, two port types and the loaded
// item library installed as the current one.
class ItemLibraryTest : public testing::ObjectSystemTest {
protected:
    void SetUp() override
    {
        ObjectSystemTest::SetUp();
        // The converter is shared by the whole process, so only the first test to get here
        // initialises it.
        if (!GetUnitConverter().IsInitialized())
            GetUnitConverter().Initialize();
        GetLibrarySet().Reset();
        GetMergedTemplateLibrary().Clear();
        PortTypeTable& table = GetPortTypeTable();
        table.Clear();
        // Types are added after Reset and Clear, both of which empty the table; the tests compare
        // ports with these ids.
        liquid = table.AddType("liquid");
        power = table.AddType("power");
        // Keeps the library installed before, so TearDown can put it back for other tests.
        previous_ = SetItemLibrary(&GetLoadedItemLibrary());
    }
    void TearDown() override
    {
        SetItemLibrary(previous_);
        // A library local to the test body is already destroyed by now, while merged copies may
        // still point to its templates. Clearing them drops those links.
        GetMergedTemplateLibrary().Clear();
        GetLibrarySet().DeleteAll();
        ObjectSystemTest::TearDown();
    }
    SimObj* Make(const std::string& name)
    {
        // The cast relies on kTypeSimObj making the system create a SimObj.
        auto* item = static_cast<SimObj*>(system.Add(kTypeSimObj, true));
        item->SetName(name);
        return item;
    }
    // An item with two variables, two ports, all four texts and a drawing.
    SimObj* MakePump()
    {
        SimObj* pump = Make("Pump");
        // One variable goes into each list, with different values, so a test can see when an
        // export mixes up static and dynamic ones.
        pump->staticVariables.AddLocalFloat("speed")->SetFloat(3.0f);
        pump->dynamicVariables.AddLocalFloat("flow")->SetFloat(7.0f);
        pump->AddPort("suction", liquid, 1);
        pump->AddPort("motor", power, 2);
        ProgramBlock& block = pump->programBlocks->DefaultBlock();
        // Each kind gets its own text, so a procedure copied to the wrong place shows.
        block.Get(ProcedureKind::Init)->SetText("flow = 0;");
        block.Get(ProcedureKind::Balance)->SetText("flow = flow + 1;");
        block.Get(ProcedureKind::Simulate)->SetText("flow = speed * 2;");
        block.Get(ProcedureKind::EndOfPass)->SetText("speed = speed;");
        pump->drawing.SetRect(10, 20, 110, 220);
        pump->drawing.SetColour(1, 2, 3);
        pump->drawing.SetStyle(4);
        NODrawingData* element = pump->drawing.AddElement();
        // Needs "flow" to exist already, since the element is bound to the variable found by that
        // name.
        element->BindVariable(pump->FindVariable("flow"), 15, 25);
        element->label = "flow";
        return pump;
    }
    // Adds a template to the given library and fills it from the item. The library owns the
    // returned entry, so it must outlive the use of that pointer.
    LibraryEntry* Export(SimObj* item, const std::string& name, ProcedureLibrary& library)
    {
        LibraryEntry* entry = library.templates.AddNew();
        // Set before the export, because the merged library finds templates by name.
        entry->name = name;
        item->ExportToLibrary(entry);
        return entry;
    }

    int32_t liquid = 0;
    int32_t power = 0;

private:
    ItemLibrary* previous_ = nullptr;
};

// The four procedure kinds that a template carries a text for, so a test can check them in one
// loop.
const int32_t kKinds[] = {ProcedureKind::Init, ProcedureKind::Balance, ProcedureKind::Simulate,
                          ProcedureKind::EndOfPass};

TEST_F(ItemLibraryTest, ExportFillsTheTemplateAndMakesItFindable)
{
    SimObj* pump = MakePump();
    // Not a member of the library set: the merged copy checked below comes from the export itself,
    // not from Recombine.
    ProcedureLibrary library;
    LibraryEntry* entry = library.templates.AddNew();
    entry->name = "Pump";
    entry->description = "kept";
    // Present before the export and gone after it, which shows that the lists are replaced, not
    // added to.
    entry->staticList.AddLocalFloat("stale");
    pump->ExportToLibrary(entry);

    EXPECT_EQ(entry->name, "Pump");
    EXPECT_EQ(entry->staticList.Find("stale"), nullptr);
    ASSERT_NE(entry->staticList.Find("speed"), nullptr);
    EXPECT_FLOAT_EQ(entry->staticList.Find("speed")->GetFloat(), 3.0f);
    ASSERT_NE(entry->dynamicList.Find("flow"), nullptr);
    // "speed" is static, so it must not turn up among the dynamic variables.
    EXPECT_EQ(entry->dynamicList.Find("speed"), nullptr);

    ASSERT_EQ(entry->portList.ports.size(), 2u);
    EXPECT_EQ(entry->portList.ports[0]->name, "suction");
    EXPECT_EQ(entry->portList.ports[0]->typeId, liquid);
    EXPECT_EQ(entry->portList.ports[0]->direction, 1);
    EXPECT_EQ(entry->portList.ports[1]->name, "motor");
    EXPECT_EQ(entry->portList.ports[1]->typeId, power);
    EXPECT_EQ(entry->portList.ports[1]->direction, 2);
    // A port in a template belongs to no item, unlike the pump's port it was made from.
    EXPECT_EQ(entry->portList.ports[0]->owner, nullptr);

    EXPECT_EQ(entry->init.text, "flow = 0;");
    EXPECT_EQ(entry->balance.text, "flow = flow + 1;");
    EXPECT_EQ(entry->simulate.text, "flow = speed * 2;");
    EXPECT_EQ(entry->endOfPass.text, "speed = speed;");

    EXPECT_EQ(entry->drawing.red, 1);
    EXPECT_EQ(entry->drawing.style, 4);
    ASSERT_EQ(entry->drawing.ElementCount(), 1u);
    EXPECT_EQ(entry->drawing.FirstElement()->label, "flow");
    // The drawing element must point to the template's own "flow"; a pointer to the pump's
    // variable would tie the template to that item.
    EXPECT_EQ(entry->drawing.FirstElement()->variable, entry->dynamicList.Find("flow"));

    // The merged library takes it in, so items and procedures can find it by name.
    ItemLibraryEntry* found = GetLoadedItemLibrary().FindItem("Pump");
    ASSERT_NE(found, nullptr);
    // The entry found is the merged copy, which is a different object linked back to the exported
    // template.
    EXPECT_EQ(static_cast<LibraryEntry*>(found)->sourceTemplate, entry);
    EXPECT_EQ(static_cast<LibraryEntry*>(found)->simulate.text, "flow = speed * 2;");

    // Exporting again refreshes that copy instead of adding a second one.
    pump->programBlocks->DefaultBlock().Get(ProcedureKind::Simulate)->SetText("flow = speed;");
    pump->ExportToLibrary(entry);
    // The second export finds the copy through its source link, so the count stays at 1 and only
    // the text changes.
    EXPECT_EQ(GetMergedTemplateLibrary().Count(), 1);
    EXPECT_EQ(static_cast<LibraryEntry*>(GetLoadedItemLibrary().FindItem("Pump"))->simulate.text, "flow = speed;");
}

TEST_F(ItemLibraryTest, ExportingChangesTheLibrariesUntilTheyAreSaved)
{
    SimObj* pump = MakePump();
    ProcedureLibrary library;
    // The set is empty here, so this writes no file and just brings modified to 0.
    GetLibrarySet().SaveAll();
    ASSERT_EQ(GetLibrarySet().modified, 0);
    const int32_t before = LibraryGeneration();
    Export(pump, "Pump", library);
    EXPECT_EQ(GetLibrarySet().modified, 1);
    // Procedures including the template see another generation of the libraries.
    EXPECT_GT(LibraryGeneration(), before);
    // The exported library is outside the set, so again no file is written; only the flag is
    // cleared.
    GetLibrarySet().SaveAll();
    EXPECT_EQ(GetLibrarySet().modified, 0);
}

// Applies the same template twice, once by include and once by copying the texts, and expects the
// same variables, ports and drawing from both.
TEST_F(ItemLibraryTest, ApplyingIncludesOrCopiesTheTemplate)
{
    ProcedureLibrary library;
    LibraryEntry* entry = Export(MakePump(), "PumpT", library);
    // Set after Export has already made a merged copy, so AddItem has to pass the entry on again
    // before an item applies it.
    entry->itemFlags[0] = 1;
    entry->itemFlags[1] = 1;
    GetLoadedItemLibrary().AddItem(entry);

    struct Case {
        bool copyTexts;
        const char* libraryItemName;
    };
    // An include keeps the template's name on the item; copied texts leave it empty, since the
    // item then no longer depends on the template.
    for (const Case& c : {Case{false, "PumpT"}, Case{true, ""}}) {
        SCOPED_TRACE(c.copyTexts);
        SimObj* item = Make(c.copyTexts ? "Copied" : "Included");
        // Differs from the pump's rectangle of 10, 20, 110, 220, so a position taken over from the
        // template would show.
        item->drawing.SetRect(500, 600, 540, 660);
        // Switched on first so that the later check proves that applying clears it.
        item->drawing.flags |= SOBDrawingData::kFlagLibrary;
        item->ApplyLibraryItem("PumpT", &system, false, c.copyTexts);

        EXPECT_EQ(item->libraryItemName, c.libraryItemName);
        EXPECT_TRUE(item->discrete);
        EXPECT_TRUE(item->libraryFlag2);
        ProgramBlock& block = item->programBlocks->DefaultBlock();
        for (int32_t kind : kKinds) {
            // For Simulate this is "flow = speed * 2;" when copying and "#include(PumpT);" when
            // including.
            const std::string want = c.copyTexts ? entry->GetProcedureText(kind) : "#include(PumpT);";
            EXPECT_EQ(block.Get(kind)->text, want) << kind;
        }
        // The include brings the template's variables and ports with it.
        EXPECT_NE(item->FindVariable("speed"), nullptr);
        EXPECT_NE(item->FindVariable("flow"), nullptr);
        ASSERT_NE(item->FindPort("suction"), nullptr);
        EXPECT_EQ(item->FindPort("suction")->typeId, liquid);
        ASSERT_NE(item->FindPort("motor"), nullptr);
        EXPECT_EQ(item->FindPort("motor")->direction, 2);

        // The drawing takes the template's look and elements but stays where it was.
        EXPECT_EQ(item->drawing.left, 500);
        EXPECT_EQ(item->drawing.bottom, 660);
        EXPECT_EQ(item->drawing.red, 1);
        EXPECT_EQ(item->drawing.style, 4);
        EXPECT_EQ(item->drawing.flags & SOBDrawingData::kFlagLibrary, 0);
        ASSERT_EQ(item->drawing.ElementCount(), 1u);
        // The element must belong to this item and show its own "flow", not that of the template
        // or the pump.
        EXPECT_EQ(item->drawing.FirstElement()->owner, item);
        EXPECT_EQ(item->drawing.FirstElement()->variable, item->FindVariable("flow"));
    }
}

// Covers names that lead to no template: the item's own texts must survive in each case.
TEST_F(ItemLibraryTest, UnknownOrEmptyNameOnlySetsTheName)
{
    SimObj* item = Make("Lone");
    ProgramBlock& block = item->programBlocks->DefaultBlock();
    block.Get(ProcedureKind::Simulate)->SetText("x = 1;");
    item->ApplyLibraryItem("Nowhere", &system, false, false);
    EXPECT_EQ(item->libraryItemName, "Nowhere");
    EXPECT_EQ(block.Get(ProcedureKind::Simulate)->text, "x = 1;");
    // Still empty, so no include line was written for a template that does not exist.
    EXPECT_EQ(block.Get(ProcedureKind::Init)->text, "");

    item->ApplyLibraryItem("", &system, false, false);
    EXPECT_EQ(item->libraryItemName, "");

    // Without installed libraries nothing is found and an export goes nowhere.
    SetItemLibrary(nullptr);
    item->ApplyLibraryItem("Nowhere", &system, false, true);
    // With copying asked for, the unknown name is not kept, unlike the first call, which asked for
    // an include.
    EXPECT_EQ(item->libraryItemName, "");
    LibraryEntry loose;
    loose.name = "Loose";
    item->ExportToLibrary(&loose);
    // The template itself is filled even with no library installed; only the merged library goes
    // without it.
    EXPECT_EQ(loose.simulate.text, "x = 1;");
    EXPECT_EQ(GetMergedTemplateLibrary().Count(), 0);
}

} // namespace
} // namespace tarvik
