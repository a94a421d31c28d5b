/*
 * Pins down how simulation items are stored, attached and copied. The storage tests spell out a
 * body field by field, then compare it with what Save writes or feed it to Encountered under a
 * chosen version. References between items are read by a separate call, Deserialize2, which is
 * handed the system so that stored ids can become pointers. The copy tests check what a target
 * takes from its source and also what it must keep.
 */
#include "simulation/objects/simobj_base.h"

#include "core/exception_code.h"
#include "simulation/objects/display_element.h"
#include "simulation/objects/io_values.h"
#include "simulation/objects/plugs.h"
#include "simulation/objects/simobj.h"
#include "sim_test_support.h"

namespace tarvik {
namespace {

using testing::Bytes;
using testing::ObjectSystemTest;
using testing::ReadBytes;
using testing::WriteBytes;

// Adds nothing to the shared fixture. Each test gets a new `system`, but the port type table is
// global and is not reset by SetUp, so a test that uses it has to clear it first.
class SimObjBaseTest : public ObjectSystemTest {};

// The drawing body of a new item: flags 0x400, rectangle -99999, black, style 1, no picture.
Bytes& NewDrawingBody(Bytes& b) {
    // The order is the stored order: flags, left, top, right, bottom, three colour parts, style.
    // The helper appends to the caller's bytes and returns the same object, so the call chain can
    // go on after it.
    b.Long(0x400);
    for (int i = 0; i < 4; ++i)
        b.Long(-99999);
    b.Long(0).Long(0).Long(0).Long(1);
    return b.Long(0).Long(0); // picture id 0 (no material services), value120
}

TEST_F(SimObjBaseTest, BodyGoldenBytes) {
    SimObjBase item;
    item.id = 12;
    item.SetName("Pump");
    item.description = "feed";
    item.processAreaId = 3;
    item.discrete = true;
    Bytes expected;
    // The fields up to the first variable list must be in `expected` before NewDrawingBody appends
    // the drawing. Of the three closing shorts only the first is 1, matching `discrete`, the one
    // flag set on this item.
    expected.String("SimObjBase").Long(12).String("Pump").String("feed").Long(3).EmptyList();
    NewDrawingBody(expected).EmptyList().Short(1).Short(0).Short(0);
    EXPECT_EQ(WriteBytes([&](Archive& ar) { item.Save(ar, nullptr); }), expected.str());

    // An export context writes the item as locked.
    int exportContext = 1;
    // A non-null context is all that differs from the first Save. `item` itself was never locked,
    // so the `locked` read back below can only come from the exported bytes.
    std::string exported = WriteBytes([&](Archive& ar) { item.Save(ar, &exportContext); });
    SimObjBase back;
    ReadBytes(exported, [&](Archive& ar) { back.Encountered(ar, nullptr, nullptr, 2.296f); });
    EXPECT_TRUE(back.locked);
    EXPECT_TRUE(back.discrete);
    EXPECT_EQ(back.GetName(), "Pump");
    EXPECT_EQ(back.processAreaId, 3);
}

// Older bodies carry fields that are read and dropped by version.
TEST_F(SimObjBaseTest, OldBodiesByVersion) {
    // The rectangle is 1, 2, 30, 40, the colour 9, 8, 7 and the style 1. This form has no flags
    // field. If the two dropped longs were taken for the rectangle, `right` would come out as 1
    // instead of 30.
    auto oldDrawing = [](Bytes& b) { // a 1.6 to 1.75 drawing body
        b.Short(0).Long(0).Long(0);  // dropped before 1.677 (the short only above 1.559)
        b.Long(1).Long(2).Long(30).Long(40).Long(9).Long(8).Long(7).Long(1).String("");
    };
    {
        Bytes b;
        // 777 stands between the process area id and the variable list, a place where the 1.75
        // body below has nothing. It has to be read and dropped, or the list would start at the
        // wrong byte.
        b.String("SimObjBase").Long(5).String("Old").String("").Long(0).Long(777).EmptyList();
        oldDrawing(b);
        // 4242 is a second dropped long, this time after the drawing. The short 1 is `discrete`,
        // and the body ends there: no locked field follows, so `locked` stays false.
        b.Long(4242).EmptyList().Short(1).String("after");
        SimObjBase item;
        ReadBytes(b.str(), [&](Archive& ar) {
            item.Encountered(ar, nullptr, nullptr, 1.6f);
            // The marker string is read correctly only if Encountered consumed exactly its own
            // fields. One field too many or too few would show up here even when the members look
            // right.
            EXPECT_EQ(ar.ReadStringObject(), "after");
        });
        EXPECT_EQ(item.id, 5);
        EXPECT_TRUE(item.discrete);
        EXPECT_FALSE(item.libraryFlag2);
        EXPECT_FALSE(item.locked);
        EXPECT_EQ(item.drawing.right, 30);
        // The old drawing stores no flags, so this bit has to be there without being read from the
        // bytes.
        EXPECT_NE(item.drawing.flags & 0x400, 0);
    }
    {
        Bytes b;
        b.String("SimObjBase").Long(6).String("Mid").String("").Long(0).EmptyList();
        // From here the drawing opens with a flags long, so the rectangle is 2, 3, 4, 5. The
        // picture is still a text, and nothing follows it in the drawing.
        b.Long(1).Long(2).Long(3).Long(4).Long(5).Long(0).Long(0).Long(0).Long(1).String("");
        // Two lists follow the drawing, where the 2.0 body below has one. The shorts are
        // `discrete` 0 and `locked` 1.
        b.EmptyList().EmptyList().Short(0).Short(1).String("after");
        SimObjBase item;
        ReadBytes(b.str(), [&](Archive& ar) {
            item.Encountered(ar, nullptr, nullptr, 1.75f);
            EXPECT_EQ(ar.ReadStringObject(), "after");
        });
        EXPECT_TRUE(item.locked);
    }
    {
        Bytes b;
        b.String("SimObjBase").Long(7).String("New").String("").Long(0).EmptyList();
        b.Long(0);
        for (int i = 0; i < 8; ++i)
            b.Long(0);
        b.String("").Long(0); // before 2.105 the picture is a text
        b.EmptyList().Short(0).Short(2);
        // More fields trail the flags in this version. They leave no trace checked here, but must
        // be consumed for "after" to be found.
        b.Short(1).String("x").Short(1).Long(2).Float(1).Float(2).Float(3).Float(4).Float(5).Float(6);
        b.String("after");
        SimObjBase item;
        ReadBytes(b.str(), [&](Archive& ar) {
            item.Encountered(ar, nullptr, nullptr, 2.0f);
            EXPECT_EQ(ar.ReadStringObject(), "after");
        });
        EXPECT_TRUE(item.locked);
    }
}

TEST_F(SimObjBaseTest, AttachmentIsSymmetric) {
    SimObjBase* a = system.Add(kTypeSimObj, true);
    SimObjBase* b = system.Add(kTypeSimObj, true);
    EXPECT_TRUE(a->Attach(b));
    // A repeated attach is refused and adds no second entry; the two vectors below still hold one
    // pointer each.
    EXPECT_FALSE(a->Attach(b));
    EXPECT_EQ(a->attachedItems, std::vector<SimObjBase*>{b});
    EXPECT_EQ(b->attachedItems, std::vector<SimObjBase*>{a});
    // Detaching from the other side than the one that attached clears both lists.
    EXPECT_TRUE(b->Detach(a));
    EXPECT_TRUE(a->attachedItems.empty());
    EXPECT_TRUE(b->attachedItems.empty());
    EXPECT_FALSE(a->TryAttach(system.Add(kTypeProcessArea, true)));
}

// A repeated tag name does not stop the second attach; it only sets `duplicate` on one of the two.
// The item with tag entries is kept as the real one. With no entries on either, the earlier one is
// marked and the later one stays unmarked.
TEST_F(SimObjBaseTest, RepeatedDigitalTagMarksExactlyOne) {
    for (bool firstHasEntries : {false, true}) {
        // Each round has its own owner, so the digitals of the first round cannot count as repeats
        // in the second.
        auto* owner = static_cast<SimObj*>(system.Add(kTypeSimObj, true));
        owner->dynamicVariables.AddLocalShort("Run");
        auto* first = static_cast<Digital*>(system.Add(kTypeDigital, true));
        auto* second = static_cast<Digital*>(system.Add(kTypeDigital, true));
        first->tagName = second->tagName = "Run";
        if (firstHasEntries)
            first->tagList.AddConnection("P101.RUN", 1);
        ASSERT_TRUE(owner->Attach(first));
        ASSERT_TRUE(owner->Attach(second));
        EXPECT_EQ(first->duplicate, !firstHasEntries);
        EXPECT_EQ(second->duplicate, firstHasEntries);
    }
}

TEST_F(SimObjBaseTest, ReferencesResolveIdsAndReportMissingOnes) {
    SimObjBase* a = system.Add(kTypeSimObjBase, true);
    SimObjBase* b = system.Add(kTypeSimObjBase, true);
    Bytes refs;
    // The attached ids sit between two equal marker floats, with their count in front: 3 ids, of
    // which only b's exists in the system. A missing id is logged and skipped, and reading goes on
    // to the drawing's references.
    refs.Float(111.222f).Short(3).Long(b->id).Long(404).Long(405).Float(111.222f);
    refs.Long(0).Short(0).Long(0).Long(0); // drawing: no elements, no shape, no areas, no procedures
    refs.String("after");
    ReadBytes(refs.str(), [&](Archive& ar) {
        a->Deserialize2(ar, &system, nullptr, 2.296f);
        EXPECT_EQ(ar.ReadStringObject(), "after");
    });
    EXPECT_TRUE(a->IsAttached(b));
    EXPECT_EQ(LogTexts(), std::vector<std::string>(1, "SimObjBase::Deserialize2() Unable to find attached "
                                                      "SimObjBase\n"));
    EXPECT_EQ(GetMessageLog().Messages().size(), 1u); // the second one repeats the first

    Bytes bad;
    // A wrong opening marker is not logged like a missing id: it throws.
    bad.Float(111.0f);
    ReadBytes(bad.str(), [&](Archive& ar) {
        EXPECT_THROW(a->Deserialize2(ar, &system, nullptr, 2.296f), ExceptionCode);
    });
}

TEST_F(SimObjBaseTest, KindsAndDynamicCopy) {
    SimObjBase base;
    SimObj obj;
    EXPECT_FALSE(base.IsKindOf(kTypeSimObj));
    EXPECT_TRUE(obj.IsKindOf(kTypeSimObj));
    EXPECT_TRUE(obj.IsKindOf(kTypeSimObjBase));
    EXPECT_EQ(base.GetTypeName(), "SimObjBase");

    auto* source = static_cast<Analog*>(system.Add(kTypeAnalog, true));
    Analog target;
    // The refusals are told apart by code: -1 for no source, -2 for a source of another type, -3
    // for the same type with a different id. Once the ids agree, the result is 1 and the value is
    // copied.
    EXPECT_EQ(target.CopyDynamicDataFrom(nullptr, nullptr), -1);
    EXPECT_EQ(target.CopyDynamicDataFrom(&obj, nullptr), -2);
    EXPECT_EQ(target.CopyDynamicDataFrom(source, nullptr), -3);
    target.id = source->id;
    source->value = 42.5f;
    EXPECT_EQ(target.CopyDynamicDataFrom(source, nullptr), 1);
    EXPECT_EQ(target.value, 42.5f);
}

TEST_F(SimObjBaseTest, DefinitionCopyTakesTextsVariablesProceduresAndCustomPorts) {
    PortTypeTable& table = GetPortTypeTable();
    table.Clear();
    const int32_t flow = table.AddType("flow");
    auto* source = static_cast<SimObj*>(system.Add(kTypeSimObj, true));
    source->SetName("Pump");
    source->description = "feed";
    source->processAreaId = 4;
    source->staticVariables.AddLocalFloat("Rated")->SetFloat(120.0f);
    source->dynamicVariables.AddLocalFloat("Flow")->SetFloat(7.5f);
    ProgramBlock& block = source->programBlocks->DefaultBlock();
    block.Get(ProcedureKind::Init)->SetText("Flow = 0;\n");
    block.Get(ProcedureKind::Simulate)->SetText("Flow = Rated / 16;\n");
    block.list.FindOrCreate(1000, &system)->SetText("h = 1;\n");
    source->libraryItemName = "PumpLib";
    // The template name gets a number, so this port is called "in1", while AddPort keeps "drain"
    // as given.
    source->AddPortTemplate("in", flow);
    source->AddPort("drain", flow, 1);
    source->drawing.SetRect(0, 0, 50, 50); // the drawing is no part of the definition

    for (int32_t kind : {kTypeSimObj, kTypeCustom}) {
        SCOPED_TRACE(kind);
        auto* target = static_cast<SimObj*>(system.Add(kind, true));
        const int32_t id = target->id;
        // This port tells the two kinds apart: a plain item still has "own" after the copy, a
        // custom item has lost it.
        target->AddPort("own", flow, 0);
        target->CopyDefinitionFrom(nullptr, &system);
        EXPECT_EQ(target->GetName(), "");
        target->CopyDefinitionFrom(source, &system);
        // The target keeps its own id, as both items live in the same system.
        EXPECT_EQ(target->id, id);
        EXPECT_EQ(target->GetName(), "Pump");
        EXPECT_EQ(target->description, "feed");
        EXPECT_EQ(target->processAreaId, 4);
        ASSERT_NE(target->staticVariables.Find("Rated"), nullptr);
        EXPECT_EQ(target->staticVariables.Find("Rated")->GetFloat(), 120.0f);
        ASSERT_NE(target->dynamicVariables.Find("Flow"), nullptr);
        EXPECT_EQ(target->dynamicVariables.Find("Flow")->GetFloat(), 7.5f);
        ProgramBlock& copied = target->programBlocks->DefaultBlock();
        EXPECT_EQ(copied.Get(ProcedureKind::Init)->text, "Flow = 0;\n");
        EXPECT_EQ(copied.Get(ProcedureKind::Simulate)->text, "Flow = Rated / 16;\n");
        ASSERT_NE(copied.list.Find(1000), nullptr);
        EXPECT_EQ(copied.list.Find(1000)->text, "h = 1;\n");
        EXPECT_EQ(target->libraryItemName, "PumpLib");
        EXPECT_EQ(target->drawing.left, -99999);
        std::vector<std::string> ports;
        for (auto& port : target->ports)
            ports.push_back(port->name);
        if (kind == kTypeCustom) {
            // A custom item takes the source's ports in place of its own.
            EXPECT_EQ(ports, (std::vector<std::string>{"in1", "drain"}));
            ASSERT_NE(target->FindPort("drain"), nullptr);
            EXPECT_EQ(target->FindPort("drain")->direction, 1);
            // Copied ports must belong to the target; an owner still naming the source would tie
            // the two items together.
            EXPECT_EQ(target->FindPort("drain")->owner, target);
        } else {
            EXPECT_EQ(ports, std::vector<std::string>{"own"});
        }
    }
    EXPECT_EQ(source->ports.size(), 2u);

    // The base copy carries an IO item's value, which lives in its dynamic variables.
    auto* tag = static_cast<Analog*>(system.Add(kTypeAnalog, true));
    tag->SetName("FlowTag");
    tag->value = 42.5f;
    Analog copy;
    copy.CopyDefinitionFrom(tag, &system);
    EXPECT_EQ(copy.GetName(), "FlowTag");
    EXPECT_EQ(copy.value, 42.5f);
}

TEST_F(SimObjBaseTest, DrawingCopyTakesTheDrawingAndFindsElementOwnersByLinkId) {
    auto* source = static_cast<SimObj*>(system.Add(kTypeSimObj, true));
    auto* target = static_cast<SimObj*>(system.Add(kTypeSimObj, true));
    // Both items need a "Level" variable, because the copied element is bound again to the
    // target's own.
    for (SimObj* item : {source, target})
        item->dynamicVariables.AddLocalFloat("Level");
    source->drawing.SetRect(100, 50, 300, 250);
    source->drawing.flags = 0x401;
    source->drawing.SetColour(10, 20, 30);
    source->drawing.SetStyle(3);
    source->drawing.value120 = 9;
    NODrawingData* element = source->drawing.AddElement();
    element->BindVariable(source->FindVariable("Level"), 0, 0);
    element->x = 10;
    element->y = 20;
    element->width = 30;
    element->height = 15;
    element->label = "lvl";
    source->drawing.procedures.FindOrCreate(ProcedureKind::LeftClick2D, &system)->SetText("Level = 0;\n");

    // Without a source or without a system the call changes nothing, so the rectangle keeps its
    // initial -99999.
    target->CopyDrawingDataFrom(nullptr, &system, 0);
    target->CopyDrawingDataFrom(source, nullptr, 0);
    EXPECT_EQ(target->drawing.left, -99999);
    EXPECT_EQ(target->drawing.ElementCount(), 0u);

    // The copy's records name the source; the item whose link id is the
    // source's id takes the copied elements.
    target->linkId = source->id;
    target->CopyDrawingDataFrom(source, &system, 0);
    const SOBDrawingData& d = target->drawing;
    EXPECT_EQ(std::vector<int32_t>({d.flags, d.left, d.top, d.right, d.bottom, d.red, d.green, d.blue, d.style,
                                    d.value120}),
              std::vector<int32_t>({0x401, 100, 50, 300, 250, 10, 20, 30, 3, 9}));
    ASSERT_EQ(d.ElementCount(), 1u);
    const NODrawingData* copied = d.FirstElement();
    EXPECT_EQ(std::vector<int32_t>({copied->x, copied->y, copied->width, copied->height, copied->id}),
              std::vector<int32_t>({10, 20, 30, 15, element->id}));
    EXPECT_EQ(copied->label, "lvl");
    EXPECT_EQ(copied->owner, target);
    // The binding is to the target's variable of that name, not to the source's, which line up
    // only by name.
    EXPECT_EQ(copied->variable, target->FindVariable("Level"));
    EXPECT_TRUE(copied->variable->IsInUse());
    ASSERT_NE(d.procedures.Find(ProcedureKind::LeftClick2D), nullptr);
    EXPECT_EQ(d.procedures.Find(ProcedureKind::LeftClick2D)->text, "Level = 0;\n");
    // The source keeps its own.
    ASSERT_EQ(source->drawing.ElementCount(), 1u);
    EXPECT_EQ(source->drawing.FirstElement()->variable, source->FindVariable("Level"));
    // An empty log shows that the element's owner and variable were found without complaint.
    EXPECT_TRUE(GetMessageLog().Messages().empty());
}

} // namespace
} // namespace tarvik
