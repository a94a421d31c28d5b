// A small plant built in code, saved with the two passes every item takes
// (bodies, then references) and loaded into a fresh object system.
#include "simulation/objects/display_element.h"
#include "simulation/objects/io_values.h"
#include "simulation/objects/plugs.h"
#include "simulation/objects/process_area.h"
#include "sim_test_support.h"

namespace tarvik {
namespace {

using testing::ObjectSystemTest;

// Each body is preceded by its type id, as the configuration file frame stores it.
std::string SaveConfiguration(SimulationObjectSystem& system) {
    // The bytes have three parts: an item count, a type id and body for each item, then the
    // references of each item in the same order. LoadConfiguration reads exactly this layout back.
    std::stringbuf buffer;
    {
        // The archive lives in its own scope, so it is destroyed before str() copies the buffer
        // and whatever it does on closing is included.
        Archive ar(&buffer, true);
        ar.WriteLong(static_cast<int32_t>(system.ItemCount()));
        for (auto& [id, item] : system.Items()) {
            ar.WriteLong(item->typeId);
            item->Save(ar, nullptr);
        }
        // References go last because an item may point at one that comes later in the map; when
        // they are read, all the bodies are already in place. No id or marker is written here
        // between the entries, so the reader has to walk the items in the same order.
        for (auto& [id, item] : system.Items())
            item->Serialize2(ar, &system, nullptr);
    }
    return buffer.str();
}

// Loads in three passes: create and read the bodies, read the references, then prepare the items.
// Each pass finishes for the whole list before the next begins, because references and preparation
// look up other items.
void LoadConfiguration(SimulationObjectSystem& system, const std::string& bytes) {
    std::stringbuf buffer(bytes);
    Archive ar(&buffer, false);
    const int32_t n = ar.ReadLong();
    // Raw pointers in file order, which is the order the reference pass needs. The system owns the
    // items by then.
    std::vector<SimObjBase*> order;
    // A bad archive ends the loop early, so a damaged count cannot keep it running.
    for (int32_t i = 0; i < n && ar.Good(); ++i) {
        // With false, Add hands back an item that is not registered yet, so it is held here until
        // RegisterLoadedItem takes it over.
        std::unique_ptr<SimObjBase> item(system.Add(ar.ReadLong(), false));
        item->ownerSystem = &system;
        item->Encountered(ar, nullptr, nullptr, CurrentFileVersion);
        // Taken before the move, since item is empty afterwards.
        SimObjBase* raw = item.get();
        if (system.RegisterLoadedItem(std::move(item)))
            order.push_back(raw);
    }
    for (SimObjBase* item : order)
        item->Deserialize2(ar, &system, nullptr, CurrentFileVersion);
    for (SimObjBase* item : order)
        item->PrepareBuild(&system);
}

class Configuration : public testing::FlowPortTest {};

// Saves a plant with an area, three connected items, two tags and a drawing element, loads it into
// a second system and compares the two. Pointers are checked against objects of the fresh system,
// so a link that was not rebuilt there would show.
TEST_F(Configuration, SaveAndLoadKeepsThePlant) {
    auto* area = Make<ProcessArea>(kTypeProcessArea, "Feed");
    auto* pump = Make<SimObj>(kTypeSimObj, "Pump");
    auto* pipe = Make<SimObj>(kTypeSimObj, "Pipe");
    auto* tank = Make<SimObj>(kTypeSimObj, "Tank");
    for (SimObj* item : {pump, pipe, tank}) {
        ASSERT_TRUE(area->AddMember(item));
        // The template name is a prefix: the first port made from "in" is called "in1", the name
        // Connect uses below.
        item->AddPortTemplate("in", flow);
        item->AddPortTemplate("out", flow);
    }
    pump->dynamicVariables.AddLocalShort("Running");
    // Values other than zero, so a variable that was merely created again on load would fail the
    // comparison.
    pump->dynamicVariables.AddLocalFloat("Flow")->SetFloat(7.5f);
    pump->staticVariables.AddLocalFloat("Rated")->SetFloat(120.0f);
    ASSERT_TRUE(pump->Connect("out1", pipe, "in1"));
    ASSERT_TRUE(pipe->Connect("out1", tank, "in1"));

    auto* running = Make<Digital>(kTypeDigital, "RunTag");
    // Set before TryAttach, which pairs the tag with the owner's variable of this name.
    running->tagName = "Running";
    running->SetStateSet(FindStateSetByName("run_stop"));
    running->tagList.AddConnection("P101.RUN", 2);
    running->tagList.flags = kIoOutputNormal | kIoInputNormal;
    auto* flowTag = Make<Analog>(kTypeAnalog, "FlowTag");
    flowTag->tagName = "Flow";
    ASSERT_TRUE(pump->TryAttach(running));
    ASSERT_TRUE(pump->TryAttach(flowTag));

    NODrawingData* element = pump->drawing.AddElement();
    element->BindVariable(pump->dynamicVariables.Find("Flow"), 10, 20);
    element->label = "flow";
    element->formatText = "%.1f";
    pump->drawing.SetRect(0, 0, 100, 60);

    const std::string saved = SaveConfiguration(system);

    SimulationObjectSystem fresh;
    fresh.BuildTypeLibrary();
    // The load has to run with the fresh system as the live one; the fixture's system is put back
    // at the end, before fresh is destroyed.
    SetLiveObjectSystem(&fresh);
    LoadConfiguration(fresh, saved);
    ASSERT_EQ(fresh.ItemCount(), system.ItemCount());
    for (auto& [id, item] : system.Items()) {
        SimObjBase* copy = fresh.FindItem(id);
        ASSERT_NE(copy, nullptr) << id;
        EXPECT_EQ(copy->typeId, item->typeId);
        EXPECT_EQ(copy->GetName(), item->GetName());
        EXPECT_EQ(copy->processAreaId, item->processAreaId);
        EXPECT_EQ(copy->attachedItems.size(), item->attachedItems.size()) << item->GetName();
    }
    auto* pump2 = static_cast<SimObj*>(fresh.FindItemByPath("Feed/Pump"));
    auto* pipe2 = static_cast<SimObj*>(fresh.FindItemByPath("Feed/Pipe"));
    auto* tank2 = static_cast<SimObj*>(fresh.FindItemByPath("Feed/Tank"));
    ASSERT_TRUE(pump2 && pipe2 && tank2);
    // A connection is checked from both ends, as each port holds its own pointer to the other.
    EXPECT_EQ(pump2->FindPort("out1")->peer, pipe2->FindPort("in1"));
    EXPECT_EQ(pipe2->FindPort("in1")->peer, pump2->FindPort("out1"));
    EXPECT_EQ(tank2->FindPort("in1")->peer, pipe2->FindPort("out1"));
    EXPECT_EQ(pump2->ports.size(), pump->ports.size());
    EXPECT_EQ(pump2->staticVariables.Find("Rated")->GetFloat(), 120.0f);
    EXPECT_EQ(pump2->dynamicVariables.Find("Flow")->GetFloat(), 7.5f);

    auto* running2 = static_cast<Digital*>(pump2->FindAttachedIoByTag("Running"));
    ASSERT_NE(running2, nullptr);
    EXPECT_EQ(running2->stateSet, FindStateSetByName("run_stop"));
    EXPECT_EQ(running2->tagList.itemNames, std::vector<std::string>{"P101.RUN"});
    EXPECT_EQ(running2->tagList.flags, kIoOutputNormal | kIoInputNormal);
    // The tag must drive the variable of the loaded pump, not that of the pump it was saved from.
    EXPECT_EQ(running2->variable, pump2->dynamicVariables.Find("Running"));

    auto* area2 = static_cast<ProcessArea*>(fresh.FindItemByPath("Feed"));
    EXPECT_EQ(area2->members.size(), 3u);
    ASSERT_EQ(pump2->drawing.ElementCount(), 1u);
    NODrawingData* element2 = pump2->drawing.FirstElement();
    EXPECT_EQ(element2->variable, pump2->dynamicVariables.Find("Flow"));
    // Binding the element again also has to mark the variable as used.
    EXPECT_TRUE(element2->variable->IsInUse());
    EXPECT_EQ(element2->x, element->x);
    EXPECT_EQ(element2->width, element->width);
    EXPECT_EQ(element2->label, "flow");
    EXPECT_EQ(element2->formatText, "%.1f");
    EXPECT_EQ(element2->id, element->id);

    // A complete file loads without a single message.
    EXPECT_TRUE(GetMessageLog().Messages().empty());
    SetLiveObjectSystem(&system);
}

// Loads a file whose references name an item that has no body in it. The links to that item end up
// empty, while the two items present are kept.
TEST_F(Configuration, MissingPartnersAreReportedAndTheRestKept) {
    auto* pump = Make<SimObj>(kTypeSimObj, "Pump");
    auto* pipe = Make<SimObj>(kTypeSimObj, "Pipe");
    pump->AddPortTemplate("out", flow);
    pipe->AddPortTemplate("in", flow);
    ASSERT_TRUE(pump->Connect("out1", pipe, "in1"));
    auto* tag = Make<Analog>(kTypeAnalog, "Tag");
    pipe->dynamicVariables.AddLocalFloat("Level");
    tag->tagName = "Level";
    ASSERT_TRUE(pipe->TryAttach(tag));
    NODrawingData* element = pipe->drawing.AddElement();
    element->BindVariable(pipe->dynamicVariables.Find("Level"), 0, 0);

    // The pipe is saved, then its variable vanishes from the file: only the pump and the tag
    // reach the fresh system.
    std::string saved = SaveConfiguration(system);
    SimulationObjectSystem fresh;
    fresh.BuildTypeLibrary();
    SetLiveObjectSystem(&fresh);
    {
        std::stringbuf buffer;
        {
            Archive ar(&buffer, true);
            // Written by hand in the layout of SaveConfiguration, with a count of 2 and without
            // the pipe's body or references.
            ar.WriteLong(2);
            for (SimObjBase* item : std::initializer_list<SimObjBase*>{pump, tag}) {
                ar.WriteLong(item->typeId);
                item->Save(ar, nullptr);
            }
            pump->Serialize2(ar, &system, nullptr);
            tag->Serialize2(ar, &system, nullptr);
        }
        LoadConfiguration(fresh, buffer.str());
    }
    EXPECT_EQ(fresh.ItemCount(), 2u);
    auto* pump2 = static_cast<SimObj*>(fresh.FindItem(pump->id));
    // The port survives without a peer. This adds nothing to the log, whose one message belongs to
    // the tag.
    EXPECT_EQ(pump2->FindPort("out1")->peer, nullptr);
    EXPECT_TRUE(fresh.FindItem(tag->id)->attachedItems.empty());
    EXPECT_EQ(GetMessageLog().Messages().size(), 1u); // the tag's partner, once
    SetLiveObjectSystem(&system);
}

TEST_F(Configuration, ElementOfAVanishedVariableGetsAStandIn) {
    auto* pump = Make<SimObj>(kTypeSimObj, "Pump");
    pump->dynamicVariables.AddLocalFloat("Flow");
    NODrawingData* element = pump->drawing.AddElement();
    element->BindVariable(pump->dynamicVariables.Find("Flow"), 0, 0);
    // Only the references are stored, taken while "Flow" still exists. They name a variable that
    // is gone when they are read.
    const std::string refs = testing::WriteBytes([&](Archive& ar) { pump->drawing.Serialize2(ar, &system, nullptr); });
    // Clear destroys the element, so the pointer is dropped first.
    element = nullptr;
    pump->drawing.Clear(false, false);
    pump->dynamicVariables.Remove("Flow");
    testing::ReadBytes(refs, [&](Archive& ar) { pump->drawing.Deserialize2(ar, &system, nullptr, 2.296f, false); });
    ASSERT_EQ(pump->drawing.ElementCount(), 1u);
    // The element is bound to a new variable, "~" plus the stored name, so its variable pointer is
    // not null.
    EXPECT_EQ(pump->drawing.FirstElement()->variable, pump->dynamicVariables.Find("~Flow"));
    ASSERT_EQ(GetMessageLog().Messages().size(), 1u);
    EXPECT_EQ(GetMessageLog().Messages().front().text,
              "Something very wrong happened and parts of the simulation might be lost. The dynamic variable "
              "'Flow' could not be found. A new one with the ~ prefix has been created to prevent a crash.");
}

} // namespace
} // namespace tarvik
