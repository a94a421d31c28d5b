// Templates and the template library: the template record, the block's
// version gates, categories, port merging and the merged copies.
#include "core/archive/archive.h"
#include "core/base/clock.h"
#include "core/exception_code.h"
#include "libraries/library_set.h"
#include "libraries/template_library.h"
#include "language/procedures/procedure_script.h"
#include "language/units/unit_converter.h"
#include "libraries_test_support.h"
#include "simulation/objects/port.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace tarvik {
namespace {

// Checks single templates and the template library that stores them, mostly in memory without
// library files. The usual path fills a library, writes it as a block of bytes with SaveBlock, and
// reads those bytes into a second library for comparison. Other tests write a block by hand, to
// produce versions, nested records or cuts that a normal save would not give. The last test merges
// a template into the shared library and includes it from a script. Port types and the merged
// templates are shared by the process, so the fixture resets the library set around each test.
class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!GetUnitConverter().IsInitialized())
            GetUnitConverter().Initialize();
        GetLibrarySet().Reset();
    }
    void TearDown() override { GetLibrarySet().DeleteAll(); }
};

// A template with something in every field the record carries.
void Fill(LibraryEntry& entry)
{
    entry.name = "Pump";
    entry.description = "centrifugal";
    entry.categories = {"Rotating", "3D"};
    // The procedures are read back by number in the round trip test, where simulate is 0 and init
    // is 2.
    entry.simulate.SetText("flow = 2;");
    entry.init.SetText("flow = 0;");
    entry.staticList.AddLocalFloat("flow")->SetFloat(1.5f);
    entry.dynamicList.AddString("tag")->SetString("P-101");
    entry.itemFlags[0] = 1;
    entry.itemFlags[1] = 1;
    // AddType returns the id under which the shared table knows the type; the port stores that id
    // and not the name.
    int32_t type = GetPortTypeTable().AddType("liquid");
    // The last argument is the direction, which the round trip test expects back as 1.
    auto port = GetPortTypeTable().CreatePortOfTypeId(nullptr, type, 1);
    port->name = "suction";
    entry.portList.ports.push_back(std::move(port));
}

// Writes the library as one block and returns its bytes. The mode goes straight to Write, where 2
// locks the templates.
std::string SaveBlock(TemplateLibrary& library, int32_t mode)
{
    // The archive is closed by the inner block before the buffer is viewed, and the view is copied
    // because the buffer ends with this function.
    MemoryStream buffer;
    {
        Archive writer(&buffer, true);
        library.Write(writer, mode);
    }
    return std::string(buffer.View());
}

TEST_F(TemplateTest, RecordRoundTripsEveryField)
{
    TemplateLibrary library;
    LibraryEntry* entry = library.AddNew();
    Fill(*entry);
    // A nonzero time is needed, since a stored zero is replaced by the time of loading.
    entry->creationTime = 1700000000;
    std::string bytes = SaveBlock(library, 0);

    TemplateLibrary loaded;
    MemoryStream in(bytes);
    Archive reader(&in, false);
    loaded.Read(reader);
    ASSERT_EQ(loaded.Count(), 1);
    LibraryEntry& copy = *loaded.At(0);
    EXPECT_EQ(copy.name, "Pump");
    EXPECT_EQ(copy.description, "centrifugal");
    EXPECT_EQ(copy.categories, (std::vector<std::string>{"Rotating", "3D"}));
    EXPECT_EQ(copy.GetProcedureText(0), "flow = 2;");
    EXPECT_EQ(copy.GetProcedureText(2), "flow = 0;");
    ASSERT_NE(copy.staticList.Find("flow"), nullptr);
    EXPECT_FLOAT_EQ(copy.staticList.Find("flow")->GetFloat(), 1.5f);
    EXPECT_EQ(copy.dynamicList.Find("tag")->GetString(), "P-101");
    EXPECT_EQ(copy.itemFlags[0], 1);
    EXPECT_EQ(copy.itemFlags[1], 1);
    ASSERT_EQ(copy.portList.ports.size(), 1u);
    EXPECT_EQ(copy.portList.ports[0]->name, "suction");
    EXPECT_EQ(copy.portList.ports[0]->direction, 1);
    EXPECT_EQ(copy.portList.ports[0]->typeId, entry->portList.ports[0]->typeId);
    // A port without a connection is its own peer. After loading it must point to the new port,
    // not to the one that was saved.
    EXPECT_EQ(copy.portList.ports[0]->peer, copy.portList.ports[0].get());
    EXPECT_EQ(copy.creationTime, 1700000000);
    EXPECT_EQ(copy.creationTimeText, entry->creationTimeText);
    EXPECT_EQ(copy.locked, 0);
    // Good after the last field shows that the record was read without running past its end.
    EXPECT_TRUE(reader.Good());
}

// Returns the same time at every call, so that a time stamp can be compared exactly.
class FixedClock final : public Clock {
public:
    uint32_t TickMilliseconds() override { return 0; }
    int64_t PerformanceCounter() override { return 0; }
    int64_t PerformanceFrequency() override { return 1; }
    std::time_t Now() override { return 1800000000; }
};

// A template saved with a creation time of zero gets the clock's time when it is read, so the
// loaded value must be the fixed 1800000000.
TEST_F(TemplateTest, StoredZeroCreationTimeIsStampedWithTheLoadTime)
{
    TemplateLibrary library;
    library.AddNew()->creationTime = 0;
    std::string bytes = SaveBlock(library, 0);
    FixedClock clock;
    Clock* previous = SetClock(&clock);
    TemplateLibrary loaded;
    MemoryStream in(bytes);
    Archive reader(&in, false);
    loaded.Read(reader);
    // The clock is a local object, so the previous one is put back before the ASSERT below, which
    // could leave the function early.
    SetClock(previous);
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(loaded.At(0)->creationTime, 1800000000);
}

// Mode 2 locks an unlocked template in the saved bytes, and a template already locked stays so
// after a save with mode 0. Only unlocked with mode 0 loads as unlocked.
TEST_F(TemplateTest, LockedMarkIsWrittenForCompiledSavesAndKept)
{
    struct Case {
        uint8_t locked;
        int32_t mode;
        uint8_t expected;
    } cases[] = {{0, 0, 0}, {0, 2, 1}, {1, 0, 1}};
    for (const Case& c : cases) {
        TemplateLibrary library;
        LibraryEntry* entry = library.AddNew();
        entry->name = "T";
        entry->locked = c.locked;
        std::string bytes = SaveBlock(library, c.mode);
        TemplateLibrary loaded;
        MemoryStream in(bytes);
        Archive reader(&in, false);
        loaded.Read(reader);
        ASSERT_EQ(loaded.Count(), 1);
        // The cast prints the flag as a number; a uint8_t would be written to the stream as a
        // character.
        EXPECT_EQ(loaded.At(0)->locked, c.expected) << int(c.locked) << " mode " << c.mode;
    }
}

// A block newer than the program's data version is refused with one exact exception, whose code,
// value and text are all compared.
TEST_F(TemplateTest, BlockOfANewerDataVersionIsRefusedBeforeItsCount)
{
    for (float version : {2.296f, 2.2961f, 2.297f}) {
        MemoryStream buffer;
        {
            Archive writer(&buffer, true);
            writer.WriteFloat(version);
            writer.WriteLong(0);
        }
        TemplateLibrary library;
        // Read must discard this entry whether it accepts the block or refuses it, so the count is
        // 0 in both cases.
        library.AddNew();
        Archive reader(&buffer, false);
        // The constant picks the expected outcome, so the versions listed above may lie on either
        // side of it.
        if (version <= ProgramDataVersion) {
            EXPECT_NO_THROW(library.Read(reader));
        } else {
            try {
                library.Read(reader);
                ADD_FAILURE() << "no refusal for " << version;
            } catch (const ExceptionCode& error) {
                EXPECT_EQ(error.code, 7);
                EXPECT_EQ(error.value, -1);
                EXPECT_EQ(error.text, "");
            }
        }
        EXPECT_EQ(library.Count(), 0);
    }
}

// string, long, long, long, string, short type, value, string, short type, value, long children
void WriteNested(Archive& writer, int depth, int children)
{
    writer.WriteString("n");
    writer.WriteLong(1);
    writer.WriteLong(2);
    writer.WriteLong(3);
    writer.WriteString("s");
    // The short tells which kind of value follows: after 3 comes a long, and after 7 a string.
    writer.WriteShort(3);
    writer.WriteLong(99);
    writer.WriteString("t");
    writer.WriteShort(7);
    writer.WriteString("text");
    // The child count ends the record, and a zero ends the nesting. With depth 2 and 2 children
    // the calls write 1 + 2 + 4 = 7 records.
    writer.WriteLong(depth > 0 ? children : 0);
    if (depth > 0) {
        for (int i = 0; i < children; ++i)
            WriteNested(writer, depth - 1, children);
    }
}

TEST_F(TemplateTest, ObsoleteNestedRecordIsConsumedOnlyForOldBlocks)
{
    // Versions compare widened to double, so a stored 1.541 or 1.777 lies
    // inside the range; 1.5 and 1.8 lie outside.
    for (float version : {1.6f, 1.541f, 1.777f, 1.5f, 1.8f}) {
        MemoryStream buffer;
        {
            Archive writer(&buffer, true);
            writer.WriteFloat(version);
            writer.WriteLong(0);
            // The nested data is written under the same condition by which the reader should
            // expect it. For 1.5 and 1.8 the marker follows the count directly.
            if (static_cast<double>(version) > 1.541 && static_cast<double>(version) < 1.777)
                WriteNested(writer, 2, 2);
            writer.WriteLong(4242); // what follows the block
        }
        TemplateLibrary library;
        Archive reader(&buffer, false);
        library.Read(reader);
        // The marker is read correctly only if Read consumed exactly its own block; one byte too
        // many or too few would give another number.
        EXPECT_EQ(reader.ReadLong(), 4242) << version;
    }
}

// Both a nesting that is too deep and data that ends early must end in an exception. The depth
// limit keeps a file from driving the recursion without bound.
TEST_F(TemplateTest, DeeplyNestedOrTruncatedObsoleteRecordIsRefused)
{
    MemoryStream deep;
    {
        Archive writer(&deep, true);
        // One child at each level makes a single chain of 201 records, valid apart from its depth.
        WriteNested(writer, 200, 1);
    }
    Archive reader(&deep, false);
    EXPECT_THROW(SkipObsoleteNestedRecord(reader), ExceptionCode);

    MemoryStream cut;
    {
        Archive writer(&cut, true);
        writer.WriteString("n");
        writer.WriteLong(1);
    }
    Archive cutReader(&cut, false);
    EXPECT_THROW(SkipObsoleteNestedRecord(cutReader), ExceptionCode);
}

// Read throws at the damage but leaves the complete templates in the library. The second of the
// two is never complete here, so at most one may remain.
TEST_F(TemplateTest, TruncatedBlockKeepsTheTemplatesReadBeforeTheDamage)
{
    TemplateLibrary library;
    Fill(*library.AddNew());
    library.AddNew()->name = "Second";
    std::string bytes = SaveBlock(library, 0);
    // Nine bytes cannot hold the first template, whose description alone has eleven characters.
    for (std::size_t cut : {bytes.size() - 3, bytes.size() / 2, std::size_t(9)}) {
        TemplateLibrary loaded;
        MemoryStream in(std::string_view(bytes).substr(0, cut));
        Archive reader(&in, false);
        EXPECT_THROW(loaded.Read(reader), ExceptionCode) << cut;
        EXPECT_LE(loaded.Count(), 1) << cut;
    }
}

// The category "3D" must appear once and "non-3D" not at all. It replaces "non-3D" where that
// stood, is added if neither is there, and is not repeated if already present.
TEST_F(TemplateTest, CategoryFollowsThe3DItem)
{
    struct Case {
        std::vector<std::string> before;
        std::vector<std::string> after;
    } cases[] = {
        {{}, {"3D"}},
        {{"a", "non-3D", "b"}, {"a", "3D", "b"}},
        {{"3D", "non-3D"}, {"3D"}},
        {{"3D"}, {"3D"}},
    };
    for (const Case& c : cases) {
        LibraryEntry entry;
        entry.categories = c.before;
        entry.UpdateCategory();
        EXPECT_EQ(entry.categories, c.after);
    }
}

// Kind 3 has no procedure in a template: setting it returns false, its text is empty and its
// pointer is null. Kind 4 is accepted and is stored in endOfPass.
TEST_F(TemplateTest, ProcedureTextsOnlyForPassKinds)
{
    LibraryEntry entry;
    EXPECT_FALSE(entry.SetProcedureText(3, "x = 1;"));
    EXPECT_EQ(entry.GetProcedureText(3), "");
    EXPECT_EQ(entry.GetPassProcedure(3), nullptr);
    // The variable is declared first, because setting the text also compiles it and an unknown
    // name would leave a message.
    entry.dynamicList.AddLocalFloat("x");
    EXPECT_TRUE(entry.SetProcedureText(4, "x = 1;"));
    for (const MessageRecord& message : entry.endOfPass.messages)
        ADD_FAILURE() << message.text;
    EXPECT_EQ(entry.GetProcedureText(4), "x = 1;");
    // The field keeps the 25 characters of the standard time text with its line end; the accessor
    // returns it without the line end, so 24.
    EXPECT_EQ(entry.creationTimeText.size(), 25u);
    EXPECT_EQ(entry.creationTimeText.back(), '\n');
    EXPECT_EQ(entry.CreationTimeText().size(), 24u);
}

// With true, MergePortsInto only checks: it marks matching ports as used and adds nothing. With
// false it also adds the ports that the target lacks. Null means no conflict; otherwise the
// conflicting port is returned.
TEST_F(TemplateTest, PortsMergeIntoAContextOrReportAConflict)
{
    int32_t liquid = GetPortTypeTable().AddType("liquid");
    int32_t steam = GetPortTypeTable().AddType("steam");
    LibraryEntry source;
    for (const char* name : {"in", "out"}) {
        auto port = GetPortTypeTable().CreatePortOfTypeId(nullptr, liquid, 0);
        port->name = name;
        source.portList.ports.push_back(std::move(port));
    }
    LibraryEntry target;
    auto existing = GetPortTypeTable().CreatePortOfTypeId(nullptr, liquid, 0);
    existing->name = "in";
    target.portList.ports.push_back(std::move(existing));

    // "in" matches by name and type and is marked used; "out" is absent from the target but not
    // added yet.
    EXPECT_EQ(source.MergePortsInto(target.init.Context(), true), nullptr);
    EXPECT_EQ(target.portList.ports.size(), 1u);
    EXPECT_TRUE(target.portList.ports[0]->used);
    EXPECT_EQ(source.MergePortsInto(target.init.Context(), false), nullptr);
    ASSERT_EQ(target.portList.ports.size(), 2u);
    EXPECT_EQ(target.portList.ports[1]->name, "out");
    EXPECT_EQ(target.portList.ports[1]->typeId, liquid);

    LibraryEntry other;
    // The same name with a different type is the conflict. The port list must still hold one port
    // afterwards.
    auto clash = GetPortTypeTable().CreatePortOfTypeId(nullptr, steam, 0);
    clash->name = "in";
    other.portList.ports.push_back(std::move(clash));
    Port* conflict = source.MergePortsInto(other.init.Context(), true);
    ASSERT_NE(conflict, nullptr);
    EXPECT_EQ(conflict->name, "in");
    EXPECT_EQ(other.portList.ports.size(), 1u);
}

// Case and length both matter: neither "PUMP" nor the beginning "Pum" finds anything, and names
// that differ only in case are separate templates.
TEST_F(TemplateTest, FindComparesNamesExactly)
{
    TemplateLibrary library;
    library.AddNew()->name = "Pump";
    library.AddNew()->name = "pump";
    EXPECT_EQ(library.Find("Pump"), library.At(0));
    EXPECT_EQ(library.Find("pump"), library.At(1));
    EXPECT_EQ(library.Find("PUMP"), nullptr);
    EXPECT_EQ(library.Find("Pum"), nullptr);
}

// An include looks up its name in the merged template library, so the template is merged there
// before the script runs.
TEST_F(TemplateTest, ProceduresIncludeMergedTemplatesByName)
{
    ProcedureLibrary library;
    LibraryEntry* entry = library.templates.AddNew();
    entry->name = "Heater";
    // The template declares duty itself, so its procedure compiles on its own before it is
    // included anywhere.
    entry->dynamicList.AddLocalFloat("duty");
    ASSERT_TRUE(entry->SetProcedureText(0, "duty = duty + 5;"));
    GetMergedTemplateLibrary().MergeFrom(library.templates);
    ASSERT_NE(GetTemplateLibrary(), nullptr);
    ASSERT_EQ(GetTemplateLibrary()->FindTemplate("Heater"), GetMergedTemplateLibrary().Find("Heater"));

    ProcedureScript script;
    std::string problem;
    // The script starts duty at 1, the included text adds 5, and the expect line checks for 6.
    ASSERT_TRUE(script.Read("// var float duty = 1\n#include(Heater);\n// expect: duty = 6\n", problem)) << problem;
    ScriptOutcome outcome = script.Run();
    for (const std::string& failure : script.Check(outcome))
        ADD_FAILURE() << failure;

    // Reading this script succeeds; the name is looked up only when it is compiled in Run. Lower
    // case "heater" does not match "Heater".
    ProcedureScript missing;
    ASSERT_TRUE(missing.Read("#include(heater);\n", problem));
    ScriptOutcome refused = missing.Run();
    EXPECT_FALSE(refused.compiled);
    ASSERT_FALSE(refused.compileMessages.empty());
    // Searches within the message, so text around the expected sentence does not matter.
    EXPECT_NE(refused.compileMessages[0].find("Unable to find template 'heater' in the Template Library."),
              std::string::npos)
        << refused.compileMessages[0];
}

} // namespace
} // namespace tarvik
