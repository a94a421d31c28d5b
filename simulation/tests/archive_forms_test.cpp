// Golden bytes of one item of each kind, spelt out by hand from the stored
// forms: our reader must take them field by field, and our writer must give
// them back byte for byte.
#include "language/units/unit_converter.h"
#include "simulation/objects/display_element.h"
#include "simulation/objects/io_values.h"
#include "simulation/objects/process_area.h"
#include "simulation/objects/simobj.h"
#include "sim_test_support.h"

namespace tarvik {
namespace {

using testing::Bytes;
using testing::ObjectSystemTest;
using testing::ReadBytes;
using testing::WriteBytes;

// The unit a variable of this name gets from the measurement system.
const Unit* DefaultUnit(const std::string& name) { return GetUnitConverter().GetDefaultUnit(name); }

// The unit part of a value record: short 0, or short 1 and the metric's and unit's names.
Bytes& UnitPart(Bytes& b, const Unit* unit) {
    // A null unit, a unit without a metric and a metric with an empty name all come down to the
    // single short 0, so callers can pass the result of DefaultUnit unchecked.
    if (!unit || !unit->GetMetric() || unit->GetMetric()->name.empty())
        return b.Short(0);
    return b.Short(1).String(unit->GetMetric()->name).String(unit->GetName());
}

// A list entry of a float: short kind, string name, then the value's record
// (string name, short kind, float, unit, long attribute).
Bytes& FloatEntry(Bytes& b, const std::string& name, float value) {
    // The name goes out twice, first as the entry's key in the list and then as the first field of
    // the value's own record; the kind is likewise given once for each.
    b.Short(1).String(name).String(name).Short(1).Float(value);
    // The unit is looked up by the variable's name, so a test that adds the variable itself must
    // give it DefaultUnit of the same name, or the unit parts can differ.
    return UnitPart(b, DefaultUnit(name)).Long(0);
}

// A list of one float variable.
Bytes& OneFloatList(Bytes& b, const std::string& name, float value) {
    // The count of entries comes first, then a float equal to the version number that the tests
    // hand to the readers.
    b.Long(1).Float(2.296f);
    return FloatEntry(b, name, value);
}

// A procedure record: short 0 (text form), string text, string user name, long 0.
Bytes& ProcedureRecord(Bytes& b, const std::string& text, const std::string& userName = "") {
    // The record does not say which procedure it is. In an item's body the position tells that, in
    // a procedure list the kind is written in front by the caller.
    return b.Short(0).String(text).String(userName).Long(0);
}

// The drawing body of a new item: the given flags, rectangle -99999, black,
// style 1, picture id 0 (no material services), value120 0.
Bytes& NewDrawingBody(Bytes& b, int32_t flags) {
    // Callers pass 0x400 for ordinary new items and 0x404 for a new area; the flags are the one
    // part of this body that differs between them.
    b.Long(flags);
    for (int i = 0; i < 4; ++i)
        b.Long(-99999);
    // In order: red, green and blue 0, style 1, picture id 0, value120 0. The pump test writes the
    // same fields with other values, which shows the order.
    return b.Long(0).Long(0).Long(0).Long(1).Long(0).Long(0);
}

// Drawing references with nothing in them: no elements, no 3D shape, no area
// entries, an empty procedure list.
Bytes& EmptyDrawingReferences(Bytes& b) { return b.Long(0).Short(0).Long(0).Long(0); }

// The fixture supplies the object system, Make and the port type `flow`, whose id the ports hold
// in memory while the stored port record carries its name "flow".
class ArchiveForms : public testing::FlowPortTest {};

// Fields are mostly given distinct values so that two swapped fields change the bytes. The test
// writes both halves of the item, the body and the references to other items, compares them with
// the hand-made bytes, reads them into a fresh object and writes that again.
TEST_F(ArchiveForms, ProgrammableObjectBodyAndReferences) {
    auto* pipe = Make<SimObj>(kTypeSimObj, "Pipe");
    // A port made from a template gets the template's name with a number added: "in" gives port
    // "in1" here, and "out" gives "out1" on the pump.
    pipe->AddPortTemplate("in", flow);
    auto* tag = Make<Analog>(kTypeAnalog, "FlowTag");
    auto* pump = Make<SimObj>(kTypeSimObj, "Pump");
    pump->description = "feed pump";
    pump->processAreaId = 4;
    pump->staticVariables.AddLocalFloat("Rated", DefaultUnit("Rated"))->SetFloat(120.0f);
    pump->dynamicVariables.AddLocalFloat("Flow", DefaultUnit("Flow"))->SetFloat(7.5f);
    pump->drawing.SetRect(10, 20, 110, 80);
    // One bit more than the 0x400 of a new item, so flags left at their starting value would not
    // match.
    pump->drawing.flags = 0x401;
    pump->drawing.red = 1;
    pump->drawing.green = 2;
    pump->drawing.blue = 3;
    pump->drawing.style = 2;
    pump->drawing.value120 = 7;
    // Of the three shorts after the dynamic list this is the middle one. The first is `discrete`,
    // which the process area test sets instead.
    pump->libraryFlag2 = true;
    pump->AddPortTemplate("out", flow);
    ASSERT_EQ(pump->ports.size(), 1u);
    pump->ports[0]->description = "discharge";
    pump->ports[0]->direction = 2;
    // Balance is left without text on purpose of the expected bytes below: an empty procedure
    // still takes up its full record in the body.
    ProgramBlock& block = pump->programBlocks->DefaultBlock();
    block.Get(ProcedureKind::EndOfPass)->SetText("e = 4;\n");
    block.Get(ProcedureKind::Init)->SetText("Flow = 0;\n");
    block.Get(ProcedureKind::Simulate)->SetText("Flow = Rated / 16;\n");
    // Procedures in the block's list, unlike the four fixed kinds, are stored with the references
    // and not in the body, each with its kind number in front.
    ProcedureForSimObj* helper = block.list.FindOrCreate(1000, &system);
    helper->SetText("h = 1;\n");
    helper->userName = "Helper";
    pump->libraryItemName = "PumpLib";
    // Both links are stored as ids in the references, since the partner items may have to exist
    // before a link can be made.
    ASSERT_TRUE(pump->AttachPort("out1", pipe, "in1", true));
    ASSERT_TRUE(pump->TryAttach(tag));

    Bytes body;
    // The class name, id, name, description and process area id open the body. The static
    // variables follow, then the drawing, and the dynamic variables come after the drawing.
    body.String("SimObj").Long(pump->id).String("Pump").String("feed pump").Long(4);
    OneFloatList(body, "Rated", 120.0f);
    // Flags, left, top, right, bottom, the colours 1, 2, 3, style 2, picture id 0 and value120 7.
    body.Long(0x401).Long(10).Long(20).Long(110).Long(80).Long(1).Long(2).Long(3).Long(2).Long(0).Long(7);
    OneFloatList(body, "Flow", 7.5f);
    body.Short(0).Short(1).Short(0);
    // One port: type name, port name, description, a short 0 and the direction. The template's
    // name is not among them.
    body.Short(1).String("flow").String("out1").String("discharge").Short(0).Short(2);
    // The four fixed procedures have no kind number, so their order is the format: EndOfPass,
    // Init, Balance, Simulate. Leaving out the empty Balance record would shift Simulate's text
    // into its place.
    ProcedureRecord(body, "e = 4;\n");
    ProcedureRecord(body, "Flow = 0;\n");
    ProcedureRecord(body, "");
    ProcedureRecord(body, "Flow = Rated / 16;\n");
    body.Long(0);            // no scenario blocks
    body.String("PumpLib");

    Bytes refs;
    // The attached items, here one id, stand between two equal floats.
    refs.Float(111.222f).Short(1).Long(tag->id).Float(111.222f);
    EmptyDrawingReferences(refs);
    // Nothing here names out1, so the reader has to pair this entry with the port by position, in
    // the order in which the body listed the ports.
    refs.Long(pipe->id).String("in1");        // out1's partner
    refs.Long(1).Long(1000);                  // the default block's list
    ProcedureRecord(refs, "h = 1;\n", "Helper");
    refs.Long(0);                             // no scenario blocks

    // Both halves are written while the pump is still attached to the pipe and the tag; after the
    // deletion below there would be no links to store.
    EXPECT_EQ(WriteBytes([&](Archive& ar) { pump->Save(ar, nullptr); }), body.str());
    EXPECT_EQ(WriteBytes([&](Archive& ar) { pump->Serialize2(ar, &system, nullptr); }), refs.str());

    // Read back as the configuration reader does, in place of the pump.
    const int32_t pumpId = pump->id;
    // The loaded item carries the same id and name, so the old one must be gone before it is
    // registered. The id is copied first because `pump` may not be used after this.
    system.DeleteItem(pump);
    auto loaded = std::make_unique<SimObj>();
    SimObj* back = loaded.get();
    // Registration comes after the body is read, because the id and name come from the body, so
    // the owner is set by hand until then.
    back->ownerSystem = &system;
    // The extra bytes put the end of the body before the end of the archive, so the reader cannot
    // rely on running out of data to know where to stop.
    ReadBytes(body.str() + "tail", [&](Archive& ar) { back->Encountered(ar, nullptr, nullptr, 2.296f); });
    // Ownership moves to the system here, while `back` remains usable as a plain pointer. The
    // references are read after this, when the item can be linked to the pipe and the tag by id.
    ASSERT_TRUE(system.RegisterLoadedItem(std::move(loaded)));
    ReadBytes(refs.str(), [&](Archive& ar) { back->Deserialize2(ar, &system, nullptr, 2.296f); });

    EXPECT_EQ(back->id, pumpId);
    EXPECT_EQ(back->GetName(), "Pump");
    EXPECT_EQ(back->description, "feed pump");
    EXPECT_EQ(back->processAreaId, 4);
    ASSERT_NE(back->staticVariables.Find("Rated"), nullptr);
    EXPECT_EQ(back->staticVariables.Find("Rated")->GetFloat(), 120.0f);
    ASSERT_NE(back->dynamicVariables.Find("Flow"), nullptr);
    EXPECT_EQ(back->dynamicVariables.Find("Flow")->GetFloat(), 7.5f);
    EXPECT_EQ(std::vector<int32_t>({back->drawing.flags, back->drawing.left, back->drawing.top, back->drawing.right,
                                    back->drawing.bottom, back->drawing.red, back->drawing.green, back->drawing.blue,
                                    back->drawing.style, back->drawing.value120}),
              std::vector<int32_t>({0x401, 10, 20, 110, 80, 1, 2, 3, 2, 7}));
    EXPECT_FALSE(back->discrete);
    EXPECT_TRUE(back->libraryFlag2);
    EXPECT_FALSE(back->locked);
    ASSERT_EQ(back->ports.size(), 1u);
    const Port& port = *back->ports[0];
    EXPECT_EQ(port.name, "out1");
    EXPECT_EQ(port.templateName, "out1"); // not stored: a read port takes its own name
    EXPECT_EQ(port.description, "discharge");
    EXPECT_EQ(port.direction, 2);
    EXPECT_EQ(port.typeId, flow);
    // The body holds no port variables; they have to be set up from the port type while reading.
    EXPECT_NE(port.variables.Find("pressure"), nullptr); // the type's variables
    EXPECT_EQ(port.owner, back);
    ProgramBlock& read = back->programBlocks->DefaultBlock();
    EXPECT_EQ(read.Get(ProcedureKind::EndOfPass)->text, "e = 4;\n");
    EXPECT_EQ(read.Get(ProcedureKind::Init)->text, "Flow = 0;\n");
    EXPECT_EQ(read.Get(ProcedureKind::Balance)->text, "");
    EXPECT_EQ(read.Get(ProcedureKind::Simulate)->text, "Flow = Rated / 16;\n");
    EXPECT_EQ(back->libraryItemName, "PumpLib");

    // Reading the pump's references alone must restore both ends of each link. The tag's list
    // holding exactly one item also shows that the deleted pump left no entry behind.
    EXPECT_EQ(port.peer, pipe->FindPort("in1"));
    EXPECT_EQ(pipe->FindPort("in1")->peer, &port);
    EXPECT_EQ(back->attachedItems, std::vector<SimObjBase*>{tag});
    EXPECT_EQ(tag->attachedItems, std::vector<SimObjBase*>{back});
    ASSERT_EQ(read.list.Procedures().size(), 1u);
    const ProcedureForSimObj& readHelper = *read.list.Procedures()[0];
    EXPECT_EQ(readHelper.kind, 1000);
    EXPECT_EQ(readHelper.text, "h = 1;\n");
    EXPECT_EQ(readHelper.userName, "Helper");
    // After reading kind 1000 the next number to hand out is 1001, so a procedure added later does
    // not collide with a loaded one.
    EXPECT_EQ(read.list.nextKind, 1001);
    EXPECT_TRUE(GetMessageLog().Messages().empty());

    // What was read is written again unchanged.
    EXPECT_EQ(WriteBytes([&](Archive& ar) { back->Save(ar, nullptr); }), body.str());
    EXPECT_EQ(WriteBytes([&](Archive& ar) { back->Serialize2(ar, &system, nullptr); }), refs.str());
}

// A duplicate port is dropped, yet its record has to be consumed in full. Stopping early would
// make the rest of the second record be taken for the third port and spoil the procedures after
// it.
TEST_F(ArchiveForms, RepeatedPortNameInABodyKeepsTheFirstAndReadsOnInStep) {
    Bytes body;
    body.String("SimObj").Long(3).String("Pump").String("").Long(0).EmptyList();
    NewDrawingBody(body, 0x400).EmptyList().Short(0).Short(0).Short(0);
    // This counts stored records, not the ports that result: three are read and two are kept.
    body.Short(3);
    body.String("flow").String("out1").String("first").Short(0).Short(1);
    body.String("flow").String("out1").String("second").Short(0).Short(2);
    body.String("flow").String("out2").String("third").Short(0).Short(0);
    ProcedureRecord(body, "");
    ProcedureRecord(body, "");
    ProcedureRecord(body, "");
    ProcedureRecord(body, "s = 1;\n");
    // No scenario blocks, the library item name, and then a marker string that lies outside the
    // body.
    body.Long(0).String("PumpLib").String("after");

    SimObj pump;
    ReadBytes(body.str(), [&](Archive& ar) {
        pump.Encountered(ar, nullptr, nullptr, 2.296f);
        // Reading the marker from the same archive shows that the body was consumed to its exact
        // end, neither short nor over.
        EXPECT_EQ(ar.ReadStringObject(), "after");
    });
    ASSERT_EQ(pump.ports.size(), 2u);
    // The duplicate carries "second" and direction 2, so finding "first" and 1 shows that it
    // neither replaced nor overwrote the earlier port.
    EXPECT_EQ(pump.ports[0]->name, "out1");
    EXPECT_EQ(pump.ports[0]->description, "first");
    EXPECT_EQ(pump.ports[0]->direction, 1);
    EXPECT_EQ(pump.ports[1]->name, "out2");
    EXPECT_EQ(pump.FindPort("out1"), pump.ports[0].get());
    EXPECT_EQ(pump.programBlocks->DefaultBlock().Get(ProcedureKind::Simulate)->text, "s = 1;\n");
    EXPECT_EQ(pump.libraryItemName, "PumpLib");
}

// An area ends after the three shorts: no ports, procedures or library name follow as they do for
// a SimObj.
TEST_F(ArchiveForms, ProcessAreaBodyIsTheBaseBodyAlone) {
    auto* area = Make<ProcessArea>(kTypeProcessArea, "Feed");
    area->description = "feed section";
    area->processAreaId = 2;
    area->discrete = true;
    // Members and shown elements are rebuilt after loading, never stored.
    auto* member = Make<SimObj>(kTypeSimObj, "Pump");
    ASSERT_TRUE(area->AddMember(member));
    // The element lives on the stack and the area refers to it by address, hence the RemoveElement
    // at the end of the test, before it goes out of scope.
    NODrawingData shown(nullptr);
    area->AddElement(&shown);

    Bytes body;
    body.String("ProcessArea").Long(area->id).String("Feed").String("feed section").Long(2).EmptyList();
    NewDrawingBody(body, 0x404); // a new area has a custom size
    // The empty dynamic list, then `discrete` as the first of the three shorts.
    body.EmptyList().Short(1).Short(0).Short(0);
    EXPECT_EQ(WriteBytes([&](Archive& ar) { area->Save(ar, nullptr); }), body.str());

    // Both readers of an area take the same body.
    for (bool again : {false, true}) {
        ProcessArea back;
        // A new area already starts with 0x404, the value expected below. Clearing it first makes
        // the later check prove that the flags came from the archive.
        back.drawing.flags = 0;
        ReadBytes(body.str() + "tail", [&](Archive& ar) {
            if (again)
                back.EncounteredAgain(ar, nullptr, nullptr, 2.296f);
            else
                back.Encountered(ar, nullptr, nullptr, 2.296f);
        });
        // The streamed value tells in a failure message which of the two readers was running.
        EXPECT_EQ(back.id, area->id) << again;
        EXPECT_EQ(back.GetName(), "Feed");
        EXPECT_EQ(back.description, "feed section");
        EXPECT_EQ(back.processAreaId, 2);
        EXPECT_TRUE(back.discrete);
        EXPECT_EQ(back.drawing.flags, 0x404);
        EXPECT_EQ(back.drawing.left, -99999);
        EXPECT_TRUE(back.members.empty());
        EXPECT_EQ(WriteBytes([&](Archive& ar) { back.Save(ar, nullptr); }), body.str());
    }
    area->RemoveElement(&shown);
}

// The IO kinds store their tag list in front of the base body; Analog and
// Characters add nothing, their value travels in the dynamic variable "value".
TEST_F(ArchiveForms, AnalogBody) {
    // The item stands alone without an object system, so its id and name are set by hand.
    Analog tag;
    tag.id = 21;
    tag.SetName("FlowTag");
    tag.tagName = "Flow";
    tag.direction = 1;
    tag.tagList.AddConnection("FI101", 3);
    tag.tagList.AddConnection("FI102", 4);
    // Together the two flags give 0x0808, the short written after the number of connections.
    tag.tagList.flags = kIoOutputNormal | kIoInputNormal;
    tag.value = 42.5f;

    Bytes body;
    // Tag name, direction, the count 2, the flags, then a name and server id for each connection.
    // All this precedes the class name, so a reader must take it before the common body.
    body.String("Flow").Short(1).Short(2).Short(0x0808).String("FI101").Long(3).String("FI102").Long(4);
    body.String("analog").Long(21).String("FlowTag").String("").Long(0).EmptyList();
    NewDrawingBody(body, 0x400);
    // The test never adds a variable named "value"; the item has it from the start and its list
    // entry carries the 42.5.
    OneFloatList(body, "value", 42.5f);
    body.Short(0).Short(0).Short(0);
    EXPECT_EQ(WriteBytes([&](Archive& ar) { tag.Save(ar, nullptr); }), body.str());

    Analog back;
    // Cleared so that finding it true after the read shows that the reader sets it.
    back.changed = false;
    ReadBytes(body.str() + "tail", [&](Archive& ar) { back.Encountered(ar, nullptr, nullptr, 2.296f); });
    EXPECT_EQ(back.id, 21);
    EXPECT_EQ(back.GetName(), "FlowTag");
    EXPECT_EQ(back.tagName, "Flow");
    EXPECT_EQ(back.direction, 1);
    EXPECT_EQ(back.tagList.count, 2);
    EXPECT_EQ(back.tagList.itemNames, (std::vector<std::string>{"FI101", "FI102"}));
    EXPECT_EQ(back.tagList.serverIds, (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(back.tagList.flags, 0x0808);
    EXPECT_TRUE(back.changed);
    EXPECT_EQ(back.value, 42.5f);
    // One variable, not two: the stored entry has to land in the item's existing "value" instead
    // of being added beside it.
    ASSERT_EQ(back.dynamicVariables.Count(), 1);
    back.value = 3.0f; // the variable still refers to the object's own value
    EXPECT_EQ(back.dynamicVariables.Find("value")->GetFloat(), 3.0f);
    // The stored value is put back, since the comparison below writes the item again.
    back.value = 42.5f;
    EXPECT_EQ(WriteBytes([&](Archive& ar) { back.Save(ar, nullptr); }), body.str());
}

// The body of a text IO item named StateText serving State through TXT1 of server 7.
std::string CharactersBody() {
    Bytes body;
    body.String("State").Short(0).Short(1).Short(0).String("TXT1").Long(7);
    body.String("Characters").Long(22).String("StateText").String("").Long(0).EmptyList();
    NewDrawingBody(body, 0x400);
    // The text variable "value": kind 12, the text at the value's place, and
    // the unit a variable named "value" is given when the item is made.
    body.Long(1).Float(2.296f).Short(12).String("value").String("value").Short(12).String("stopped");
    // The unit part is followed by the attribute, 0, just as for a float variable.
    UnitPart(body, DefaultUnit("value")).Long(0);
    return body.Short(0).Short(0).Short(0).str();
}

// Both Characters tests use the same bytes, so reader and writer are held to one form and a change
// to CharactersBody affects the two together.
TEST_F(ArchiveForms, CharactersBodyIsRead) {
    const std::string body = CharactersBody();
    Characters back;
    ReadBytes(body + "tail", [&](Archive& ar) { back.Encountered(ar, nullptr, nullptr, 2.296f); });
    EXPECT_EQ(back.id, 22);
    EXPECT_EQ(back.GetName(), "StateText");
    EXPECT_EQ(back.tagName, "State");
    EXPECT_EQ(back.direction, 0);
    EXPECT_EQ(back.tagList.itemNames, std::vector<std::string>{"TXT1"});
    EXPECT_EQ(back.tagList.serverIds, std::vector<int32_t>{7});
    EXPECT_EQ(back.text, "stopped");
    EXPECT_EQ(back.GetText(), "stopped");
    ASSERT_EQ(back.dynamicVariables.Count(), 1);
    back.text = "running"; // the variable still refers to the object's own text
    EXPECT_EQ(back.dynamicVariables.Find("value")->GetString(), "running");
    // Undoes the probe above, so that the rewritten bytes can equal the original text.
    back.text = "stopped";
    EXPECT_EQ(WriteBytes([&](Archive& ar) { back.Save(ar, nullptr); }), body);
}

TEST_F(ArchiveForms, CharactersBodyIsWritten) {
    // Direction and tag list flags are not set here, so the zeros for them in the expected bytes
    // are a new item's own values.
    Characters label;
    label.id = 22;
    label.SetName("StateText");
    label.tagName = "State";
    label.tagList.AddConnection("TXT1", 7);
    label.text = "stopped";
    EXPECT_EQ(WriteBytes([&](Archive& ar) { label.Save(ar, nullptr); }), CharactersBody());
}

// One element record with everything a record holds; the head of a group of
// two, so the member's record nests inside the head's, before the head's id.
TEST_F(ArchiveForms, DisplayElementGroupRecord) {
    auto* area = Make<ProcessArea>(kTypeProcessArea, "Feed");
    auto* pump = Make<SimObj>(kTypeSimObj, "Pump");
    // One variable is dynamic and the other static so that the two records carry different scopes,
    // 1 and 2.
    pump->dynamicVariables.AddLocalFloat("Level");
    pump->staticVariables.AddLocalFloat("Max");
    // Left 100 and top 50 are handed to Load later, yet the head's x and y must come back as 10
    // and 20, not shifted by them.
    pump->drawing.SetRect(100, 50, 300, 250);

    NODrawingData* head = pump->drawing.AddElement();
    head->BindVariable(pump->FindVariable("Level"), 0, 0);
    NODrawingData* member = head->AddMember(nullptr);
    member->BindVariable(pump->FindVariable("Max"), 0, 0);
    struct Fields { int32_t x, y, w, h, kind, id; const char* label; };
    const Fields headFields{10, 20, 60, 30, 11, 7, "Level"};
    const Fields memberFields{15, 25, 40, 12, 0, 8, "Max"};
    // Colours count up from here: the head gets foreground 1 to 3, background 11 to 13 and blink
    // 21 to 23, the member the same plus 100. A mixed-up group, channel or element then shows as a
    // wrong number.
    int32_t base = 1;
    for (auto [e, f] : {std::pair{head, headFields}, std::pair{member, memberFields}}) {
        e->x = f.x;
        e->y = f.y;
        e->width = f.w;
        e->height = f.h;
        e->displayKind = f.kind;
        e->id = f.id;
        e->label = f.label;
        e->furtherText3 = "t3";
        e->formatText = "%.2f";
        e->highLimit = 80.0f;
        e->lowLimit = 5.0f;
        e->furtherFloat = 0.5f;
        e->byteAfterSize = true;
        e->field0to50 = 12;
        e->fontName = "Courier";
        e->fieldAfterLimits = 3;
        e->usePicture = false;
        e->furtherRecord = "rec";
        e->fieldAfterTexts = 4;
        e->fieldAfterKind = 5;
        DisplayProperties& p = e->format;
        p.options = 0x80000;
        p.state = 0x140;
        p.trendSettings0 = 2;
        p.trendCapacity = 300;
        p.trendSettings1 = 6;
        p.trendSettings2 = 9;
        for (int c = 0; c < 3; ++c) {
            p.foreground[c] = base + c;
            p.background[c] = base + 10 + c;
            p.blink[c] = base + 20 + c;
        }
        p.fieldAfterColours = 11;
        p.trendInterval = 4;
        p.furtherText1 = "f1";
        p.furtherText2 = "f2";
        base += 100;
    }
    // Texts, a handler and the link to the area are given to the head alone, so the member's
    // record covers the empty form of each.
    head->format.texts = {"low", "high"};
    head->handlers.FindOrCreate(ProcedureKind::LeftClick2D, &system)->SetText("Level = 0;\n");
    head->external = true; // shown on the area's display
    head->area = area;
    area->AddElement(head);

    // Writes one element up to its scene item. The group short and the element's id are left to
    // the caller, because a member's whole record comes between them.
    auto record = [&](Bytes& b, const Fields& f, int32_t scope, int32_t colours, bool handler, bool external) {
        // Position, size, owner id, scope, variable name and display kind. On reading, owner,
        // scope and name together lead back to the bound variable.
        b.Long(f.x).Long(f.y).Long(f.w).Long(f.h).Long(pump->id).Long(scope).String(f.label).Long(f.kind);
        // The colours are stored twice, here among the element's own fields and again in the
        // display properties, though memory holds them once in `format`. Blink follows separately
        // after the texts and furtherFloat.
        for (int c = 0; c < 3; ++c)
            b.Long(colours + c);
        for (int c = 0; c < 3; ++c)
            b.Long(colours + 10 + c);
        b.Float(80.0f).Float(5.0f).String(f.label).Long(0).String("t3").String("%.2f").Float(0.5f);
        for (int c = 0; c < 3; ++c)
            b.Long(colours + 20 + c);
        if (handler) {
            // One handler: the count, then 5 as the kind number of LeftClick2D, then the procedure
            // itself.
            b.Long(1).Long(5);
            ProcedureRecord(b, "Level = 0;\n");
        } else {
            b.Long(0);
        }
        b.Short(1).Long(12).String("Courier").Long(3).Short(0).String("rec");
        // An element that is not shown on an area still writes an area id, as 0, so the record
        // keeps its shape.
        b.Short(external ? 1 : 0).Long(external ? area->id : 0).Long(4).Long(5);
        // display properties
        b.Long(0x80000).Long(0x140).Long(2).Long(300).Long(6).Short(9);
        for (int c = 0; c < 3; ++c)
            b.Long(colours + c);
        for (int c = 0; c < 3; ++c)
            b.Long(colours + 10 + c);
        for (int c = 0; c < 3; ++c)
            b.Long(colours + 20 + c);
        b.Long(11).Long(4).Long(0);
        // Kind 11 marks the head here, the one element given texts; for the member just the count
        // 0 is written.
        if (f.kind == 11)
            b.Long(2).String("low").String("high");
        else
            b.Long(0);
        b.String("f1").String("f2");
        b.Short(0); // no scene item
    };
    Bytes expected;
    record(expected, headFields, 1, 1, true, true);
    // Short 1 announces a further member and its record follows at once. Short 0 after that record
    // ends the group, and then the ids come out from the inside: the member's 8, then the head's
    // 7.
    expected.Short(1);
    record(expected, memberFields, 2, 101, false, false);
    expected.Short(0).Long(8).Long(7);
    EXPECT_EQ(WriteBytes([&](Archive& ar) { head->Save(ar, nullptr); }), expected.str());

    // The old elements are taken off the pump and the area, while both items and the variables
    // stay, so the ids and names in the record can still be resolved.
    pump->drawing.Clear(false, false);
    area->ClearElements();
    // One empty element is enough to start from; the reader must create the member itself when it
    // meets the short 1.
    NODrawingData* back = pump->drawing.AddElement();
    ReadBytes(expected.str() + "tail", [&](Archive& ar) {
        back->Load(ar, &system, &system.globalScopeChain, false, pump->drawing.left, pump->drawing.top, 2.296f);
    });
    ASSERT_NE(back->next, nullptr);
    NODrawingData* backMember = back->next.get();
    EXPECT_EQ(backMember->next, nullptr);
    EXPECT_EQ(backMember->head, back);
    // Starts again at 1 to run in step with the loop that set the colours.
    base = 1;
    for (auto [e, f] : {std::pair{back, headFields}, std::pair{backMember, memberFields}}) {
        SCOPED_TRACE(f.label);
        EXPECT_EQ(std::vector<int32_t>({e->x, e->y, e->width, e->height, e->displayKind, e->id}),
                  std::vector<int32_t>({f.x, f.y, f.w, f.h, f.kind, f.id}));
        EXPECT_EQ(e->owner, pump);
        // The variable has to be the pump's own object, found again by name, and reading must also
        // mark it as in use.
        EXPECT_EQ(e->variable, pump->FindVariable(f.label));
        EXPECT_TRUE(e->variable->IsInUse());
        EXPECT_EQ(e->label, f.label);
        EXPECT_EQ(e->furtherText3, "t3");
        EXPECT_EQ(e->formatText, "%.2f");
        EXPECT_EQ(e->highLimit, 80.0f);
        EXPECT_EQ(e->lowLimit, 5.0f);
        EXPECT_EQ(e->furtherFloat, 0.5f);
        EXPECT_TRUE(e->byteAfterSize);
        EXPECT_EQ(e->field0to50, 12);
        EXPECT_EQ(e->fontName, "Courier");
        EXPECT_EQ(e->fieldAfterLimits, 3);
        EXPECT_FALSE(e->usePicture);
        EXPECT_EQ(e->furtherRecord, "rec");
        EXPECT_EQ(e->fieldAfterTexts, 4);
        EXPECT_EQ(e->fieldAfterKind, 5);
        const DisplayProperties& p = e->format;
        EXPECT_EQ(std::vector<int32_t>({p.options, p.state, p.trendSettings0, p.trendCapacity, p.trendSettings1,
                                        p.trendSettings2, p.fieldAfterColours, p.trendInterval}),
                  std::vector<int32_t>({0x80000, 0x140, 2, 300, 6, 9, 11, 4}));
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(p.foreground[c], base + c);
            EXPECT_EQ(p.background[c], base + 10 + c);
            EXPECT_EQ(p.blink[c], base + 20 + c);
        }
        EXPECT_EQ(p.furtherText1, "f1");
        EXPECT_EQ(p.furtherText2, "f2");
        base += 100;
    }
    // The stored scopes 1 and 2 come back as dynamic and static.
    EXPECT_EQ(back->scope, ScopeDynamic);
    EXPECT_EQ(backMember->scope, ScopeStatic);
    EXPECT_EQ(back->format.texts, (std::vector<std::string>{"low", "high"}));
    EXPECT_TRUE(backMember->format.texts.empty());
    ASSERT_NE(back->handlers.Find(ProcedureKind::LeftClick2D), nullptr);
    EXPECT_EQ(back->handlers.Find(ProcedureKind::LeftClick2D)->text, "Level = 0;\n");
    EXPECT_TRUE(backMember->handlers.Procedures().empty());
    EXPECT_TRUE(back->external);
    EXPECT_EQ(back->area, area);
    // The area was emptied before the read, so the element can be there only because Load put it
    // back.
    EXPECT_TRUE(area->HasElement(back));
    EXPECT_FALSE(backMember->external);
    EXPECT_TRUE(GetMessageLog().Messages().empty());

    EXPECT_EQ(WriteBytes([&](Archive& ar) { back->Save(ar, nullptr); }), expected.str());
    pump->drawing.Clear(false, false);
}

} // namespace
} // namespace tarvik
