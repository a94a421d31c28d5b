// The library set: library files, the directory file, the configuration's
// library section, saves through a temporary, and damaged files.
#include "core/archive/archive.h"
#include "language/functions/custom_function.h"
#include "language/functions/function_library.h"
#include "language/procedures/procedure_kinds.h"
#include "libraries/library_set.h"
#include "language/units/unit_converter.h"
#include "libraries_test_support.h"
#include "simulation/objects/port.h"
#include "simulation/runtime/message_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace tarvik {
namespace {

// Exercises the library set end to end, writing real files into a scratch folder and reading them
// back. The fixture points the user configuration folder into that scratch folder, empties the
// shared set before and after a test, and records notices and questions instead of showing them.
// Tests usually write a file with a separate library object, load it into the set, and merge the
// loaded libraries so that templates and functions can be looked up by name. The set, the merged
// libraries, the port type table and the message log are shared by the whole process, so tests
// reset what they depend on. Much of the checking turns on the loaded flag, which stays 0 for a
// library that was not read completely and keeps it from being written back.
std::string ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A new fixture object is built for each test, so the recorded notices start empty; the shared set
// does not, which is why both SetUp and TearDown clear it.
class LibrarySetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The converter is shared by the process, so only the first test to get here initializes
        // it.
        if (!GetUnitConverter().IsInitialized())
            GetUnitConverter().Initialize();
        // getenv returns a pointer into the environment, which a later setenv may invalidate, so
        // the value is copied into a string before the variable is replaced.
        const char* config = std::getenv("XDG_CONFIG_HOME");
        savedConfig = config ? config : "";
        // An unset variable and an empty one both leave savedConfig empty; this flag tells them
        // apart so that TearDown can unset the variable instead of setting it to nothing.
        hadConfig = config != nullptr;
        setenv("XDG_CONFIG_HOME", folder.File("config").c_str(), 1);
        GetLibrarySet().Reset();
    }
    void TearDown() override
    {
        GetLibrarySet().DeleteAll();
        // The chooser is installed for the whole process, so one set by a test would otherwise
        // still answer in later tests.
        SetLibraryFileChooser(nullptr);
        if (hadConfig)
            setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    // Writes a library file holding one template and one port type; the
    // merged function library's user functions go with it.
    void WriteLibrary(const std::string& path, const std::string& templateName, const std::string& description)
    {
        // This library is local and never joins the set, so writing a file does not change what
        // the set counts.
        ProcedureLibrary library;
        // Save refuses a library whose loaded flag is 0, so one built in memory has to be marked
        // as loaded first.
        library.loaded = 1;
        library.fileName = path;
        LibraryEntry* entry = library.templates.AddNew();
        entry->name = templateName;
        entry->description = description;
        // Port types live in a shared table and not in the library object, so the type is
        // registered there before the save.
        GetPortTypeTable().AddType("liquid");
        // A failed ASSERT returns from this helper only; the calling test records the failure but
        // carries on.
        ASSERT_TRUE(library.Save(0));
    }

    ScratchFolder folder;
    RecordingNotice notice;
    std::string savedConfig;
    bool hadConfig = false;
};

// Loading the same path twice succeeds both times but leaves one library, because the set
// recognises a file by the text of its path. No file system comparison is made, so "./pumps.jlb"
// gives a second entry.
TEST_F(LibrarySetTest, LoadsALibraryFileOnceByItsName)
{
    const std::string path = folder.File("pumps.jlb");
    WriteLibrary(path, "Pump", "first");
    GetLibrarySet().DeleteAll();
    LibrarySet& set = GetLibrarySet();
    EXPECT_TRUE(set.LoadLibraryFile(path));
    EXPECT_TRUE(set.LoadLibraryFile(path));
    ASSERT_EQ(set.Count(), 1);
    EXPECT_EQ(set.At(0)->loaded, 1);
    EXPECT_EQ(set.At(0)->fullPath, path);
    EXPECT_NE(GetPortTypeTable().FindType("liquid"), nullptr);
    // Loading alone does not fill the merged template library; the lookups below depend on this
    // call.
    set.Recombine();
    ASSERT_NE(GetMergedTemplateLibrary().Find("Pump"), nullptr);
    EXPECT_EQ(GetMergedTemplateLibrary().Find("Pump")->libraryNames, path);
    // Another spelling of the same file is another library.
    EXPECT_TRUE(set.LoadLibraryFile(folder.File("./pumps.jlb")));
    EXPECT_EQ(set.Count(), 2);
    EXPECT_TRUE(notice.shown.empty());
}

// Two libraries define "Valve". The one loaded last supplies the content, while libraryNames lists
// both with the winner first, giving "b.jlb;  a.jlb" with their full paths.
TEST_F(LibrarySetTest, MergedTemplateTakesTheLastLibraryAndListsThemAll)
{
    const std::string first = folder.File("a.jlb");
    const std::string second = folder.File("b.jlb");
    WriteLibrary(first, "Valve", "from a");
    WriteLibrary(second, "Valve", "from b");
    LibrarySet& set = GetLibrarySet();
    set.DeleteAll();
    ASSERT_TRUE(set.LoadLibraryFile(first));
    ASSERT_TRUE(set.LoadLibraryFile(second));
    // Read before Recombine, because the check at the end needs the count from before the merge.
    int32_t before = GetMergedTemplateLibrary().changeCount;
    set.Recombine();
    TemplateLibrary& merged = GetMergedTemplateLibrary();
    ASSERT_EQ(merged.Count(), 1);
    LibraryEntry* valve = merged.Find("Valve");
    EXPECT_EQ(valve->description, "from b");
    EXPECT_EQ(valve->libraryNames, second + ";  " + first);
    EXPECT_EQ(valve->duplicate, 1);
    EXPECT_EQ(valve->creationTimeText.size(), 24u); // a copy keeps the text without its line end
    // The merged entry is a copy that points back to the template it came from, here the one in
    // the second library.
    EXPECT_EQ(valve->sourceTemplate, set.At(1)->templates.At(0));
    EXPECT_GT(merged.changeCount, before);

    // A change of a library template refreshes the merged copy.
    LibraryEntry* own = set.At(1)->templates.At(0);
    own->description = "edited";
    // Editing the template's field does not reach the copy by itself; this call carries it over.
    // The copy is updated in place, as the pointer fetched before the edit still shows the new
    // text.
    set.At(1)->templates.NotifyChanged(own);
    EXPECT_EQ(valve->description, "edited");
    EXPECT_EQ(valve->libraryNames, second + ";  " + first);
}

// The question repeats until it is answered with no or a file opens. With a no, the load returns
// false and adds nothing to the set.
TEST_F(LibrarySetTest, MissingFileAsksUntilAFileOpensOrTheAnswerIsNo)
{
    const std::string missing = folder.File("missing.jlb");
    notice.answers = {false};
    EXPECT_FALSE(GetLibrarySet().LoadLibraryFile(missing));
    ASSERT_EQ(notice.asked.size(), 1u);
    EXPECT_EQ(notice.asked[0], "Unable to open library file '" + missing + "'.  Do you wish to search for the file?");
    EXPECT_EQ(GetLibrarySet().Count(), 0);

    // Cancelling the chooser asks again; a chosen file is loaded under its path.
    static std::string chosen;
    chosen = folder.File("found.jlb");
    WriteLibrary(chosen, "Tank", "");
    static int calls;
    // Set here and not only at its declaration, since a static keeps its value if the test runs
    // again in the same process.
    calls = 0;
    SetLibraryFileChooser([](const std::string& wildcard) {
        EXPECT_EQ(wildcard, "Project (*.jlb)|*.jlb");
        // The first call returns an empty path, which counts as cancelling, and the second returns
        // the real file. The sequence is ask, cancel, ask, choose, hence two answers and two
        // recorded questions.
        return ++calls == 1 ? std::string() : chosen;
    });
    notice.asked.clear();
    notice.answers = {true, true};
    EXPECT_TRUE(GetLibrarySet().LoadLibraryFile(missing));
    EXPECT_EQ(notice.asked.size(), 2u);
    ASSERT_EQ(GetLibrarySet().Count(), 1);
    EXPECT_EQ(GetLibrarySet().At(0)->fileName, chosen);
}

// A library file whose template block claims a newer data version, after
// port types and one user-defined function.
void WriteNewerLibrary(const std::string& path)
{
    // The file is written block by block: port types, functions, then templates. The port type and
    // template blocks are each a version followed by a count of zero, and only the last version is
    // too new.
    Archive archive;
    ASSERT_TRUE(archive.Open(path, "w", 0, true, 0));
    archive.WriteFloat(2.296f);
    archive.WriteLong(0);
    FunctionLibrary functions;
    auto function = std::make_unique<CustomFunction>();
    function->SetName("twice(a)", 0);
    function->SetSourceText("return a * 2;");
    functions.Add(std::move(function));
    functions.Save(archive);
    archive.WriteFloat(2.297f);
    archive.WriteLong(0);
    archive.Close();
    // Checked after Close, so that an error while finishing the file is noticed too.
    ASSERT_TRUE(archive.Good());
}

// The load returns true and the library stays in the set, but with loaded at 0. What was read
// ahead of the refused block remains usable, while both ways of saving must leave the file byte
// for byte as it was.
TEST_F(LibrarySetTest, NewerLibraryStaysUnsavedWithItsFunctions)
{
    const std::string path = folder.File("newer.jlb");
    WriteNewerLibrary(path);
    std::string bytes = ReadAll(path);
    LibrarySet& set = GetLibrarySet();
    EXPECT_TRUE(set.LoadLibraryFile(path));
    ASSERT_EQ(notice.shown.size(), 1u);
    EXPECT_EQ(notice.shown[0], "This executable has a release level below that of file '" + path +
                                   "' and is unable continue loading the library.");
    EXPECT_EQ(notice.captions[0], "Tarvik");
    ASSERT_EQ(set.Count(), 1);
    EXPECT_EQ(set.At(0)->loaded, 0);
    set.Recombine();
    // Functions are found by bare name and argument count, so "twice(a)" is looked up as "twice"
    // with 1.
    EXPECT_NE(GetFunctionLibrary().FindWithCount("twice", 1), nullptr);
    set.SaveAll();
    EXPECT_FALSE(set.At(0)->Save(0));
    EXPECT_EQ(ReadAll(path), bytes);
}

// Functions of a library file compile once every prototype is known: a body
// may call a function written after it, two may call each other, and a body
// that does not compile is named in the log with what the parser found.
TEST_F(LibrarySetTest, FunctionBodiesCompileAfterEveryPrototypeIsKnown)
{
    const std::string path = folder.File("functions.jlb");
    // quadruple calls twice before it is defined, isEven and isOdd call each other, and broken has
    // a body that cannot be parsed. Compiling each body as it is read would fail for the first and
    // third entries.
    const std::pair<const char*, const char*> functions[] = {
        {"quadruple(a)", "return twice(twice(a));"},
        {"twice(a)", "return a * 2;"},
        {"isEven(int n)", "if (n == 0) return 1; return isOdd(n - 1);"},
        {"isOdd(int n)", "if (n == 0) return 0; return isEven(n - 1);"},
        {"broken(a)", "return a +;"},
    };
    for (const auto& [prototype, body] : functions) {
        auto function = std::make_unique<CustomFunction>();
        function->SetName(prototype, 0);
        function->SetSourceText(body);
        // Added to the shared function library because WriteLibrary saves its user functions along
        // with the template.
        GetFunctionLibrary().Add(std::move(function));
    }
    WriteLibrary(path, "Heater", "steam");

    ConnectProcedureMessages();
    GetLibrarySet().Reset();
    // Cleared after the reset and just before the load, so that the log holds only what loading
    // and merging report.
    GetMessageLog().ClearLog();
    ASSERT_TRUE(GetLibrarySet().LoadLibraryFile(path));
    GetLibrarySet().Recombine();
    std::vector<std::string> logged;
    for (const MessageLocation& message : GetMessageLog().Messages())
        logged.push_back(message.text);
    // The whole list is compared, so a complaint about any of the four good functions would fail
    // too. Row 11 is the position in the line counted from one: in "return a +;" the semicolon is
    // the eleventh character.
    EXPECT_EQ(logged, (std::vector<std::string>{
                          "The following function does not compile properly.", "broken(a)",
                          "Parser exception (error string: 'Syntax error', message: '', bad lexeme: '', line: 1, "
                          "row: 11')"}));

    ProcedureForSimObj procedure;
    procedure.Bind(nullptr, true, 1, ProcedureKind::Simulate, 0);
    // quadruple(3) gives 12, isOdd(7) gives 1 and adds 100, isEven(7) gives 0, and the call to
    // broken must add 0, for a total of 112. The calling procedure still compiles although broken
    // did not.
    procedure.SetText("return quadruple(3) + isOdd(7) * 100 + isEven(7) * 1000 + broken(1);");
    ASSERT_TRUE(procedure.Compile()) << (procedure.messages.empty() ? "" : procedure.messages[0].text);
    EXPECT_EQ(procedure.Run(), 112.0f);
    // The log outlives the test, so it is emptied for the next one.
    GetMessageLog().ClearLog();
}

// However much of the file is gone, the load returns true and keeps one library with loaded at 0.
// SaveAll must then skip it, or the damaged file would be replaced by the part that could be read.
TEST_F(LibrarySetTest, TruncatedLibraryLoadsWhatItCanAndIsNeverWrittenBack)
{
    const std::string path = folder.File("cut.jlb");
    WriteLibrary(path, "Heater", "steam");
    std::string bytes = ReadAll(path);
    // The cuts fall near the end, in the middle, inside the first four bytes, and at zero for an
    // empty file.
    for (std::size_t cut : {bytes.size() - 4, bytes.size() / 2, std::size_t(3), std::size_t(0)}) {
        {
            // The inner block closes the stream, which flushes it before the file is read back.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(cut));
        }
        std::string damaged = ReadAll(path);
        // Drops the library of the previous cut; the path is the same each time, so the set would
        // otherwise treat it as already loaded.
        GetLibrarySet().Reset();
        EXPECT_TRUE(GetLibrarySet().LoadLibraryFile(path)) << cut;
        ASSERT_EQ(GetLibrarySet().Count(), 1);
        EXPECT_EQ(GetLibrarySet().At(0)->loaded, 0) << cut;
        GetLibrarySet().Recombine();
        GetLibrarySet().SaveAll();
        EXPECT_EQ(ReadAll(path), damaged) << cut;
    }
}

// A scene that says every template holds an image, so that a library file
// with an image record can be written; only the save asks it anything.
class ImageScene final : public TemplateSceneServices {
public:
    bool HasImage(const MaterialId&) override { return true; }
    // A single zero is the whole image record, enough to put one in the file.
    void SaveImage(const MaterialId&, Archive& archive) override { archive.WriteLong(0); }
    MaterialId LoadImage(Archive&, float, bool, const std::string&) override { return {}; }
    MaterialId FindByName(const std::string&, bool) override { return {}; }
    bool Exists(const MaterialId&) override { return false; }
    void CopyMaterial(const MaterialId&, const MaterialId&, const std::string&) override {}
    bool IsEmptyShape(const ItemShape&) override { return false; }
    void ResetWrittenMarks() override {}
    void ResetReadState(bool) override {}
};

// Both files stop part way for different reasons, yet each gives exactly one log message and no
// notice. A file of a newer version is different: it is reported through a notice.
TEST_F(LibrarySetTest, LibraryThatFailsToLoadIsNamedInTheMessageLog)
{
    const std::string imaged = folder.File("imaged.jlb");
    {
        ImageScene scene;
        // The scene is a local object, so the previous services are put back before it goes out of
        // scope. That also leaves the later load without this scene.
        TemplateSceneServices* previous = SetTemplateSceneServices(&scene);
        WriteLibrary(imaged, "Pump", "with a picture");
        SetTemplateSceneServices(previous);
    }
    const std::string cut = folder.File("cut.jlb");
    WriteLibrary(cut, "Heater", "steam");
    const std::string bytes = ReadAll(cut);
    // The unnamed stream is destroyed at the end of this statement, so the shortened file is
    // complete on disk before it is loaded.
    std::ofstream(cut, std::ios::binary | std::ios::trunc).write(bytes.data(),
                                                                   static_cast<std::streamsize>(bytes.size() / 2));
    // Without the 3D scene a template's image cannot be read; a cut file ends early.
    for (const std::string& path : {imaged, cut}) {
        GetLibrarySet().Reset();
        GetMessageLog().ClearLog();
        EXPECT_TRUE(GetLibrarySet().LoadLibraryFile(path)) << path;
        ASSERT_EQ(GetLibrarySet().Count(), 1);
        EXPECT_EQ(GetLibrarySet().At(0)->loaded, 0) << path;
        ASSERT_EQ(GetMessageLog().Messages().size(), 1u) << path;
        EXPECT_EQ(GetMessageLog().Messages().front().text, "Problem loading library file '" + path + "'.");
    }
    EXPECT_TRUE(notice.shown.empty());
    GetMessageLog().ClearLog();
}

// Two signals are kept apart: modified says that something needs saving, and the generation says
// that the merged templates have changed. Loading moves neither, merging raises only the
// generation, and saving clears only what modified records.
TEST_F(LibrarySetTest, TemplateChangesMarkTheSetModifiedAndRaiseTheGeneration)
{
    const std::string path = folder.File("valves.jlb");
    WriteLibrary(path, "Valve", "");
    LibrarySet& set = GetLibrarySet();
    set.DeleteAll();
    const int32_t empty = LibraryGeneration();
    ASSERT_TRUE(set.LoadLibraryFile(path));
    EXPECT_EQ(LibraryGeneration(), empty); // nothing merged yet
    set.Recombine();
    const int32_t merged = LibraryGeneration();
    EXPECT_GT(merged, empty);
    // Loading and merging change nothing that needs saving.
    EXPECT_EQ(set.modified, 0);

    // A template's procedure replaced, then its library told of the change.
    LibraryEntry* own = set.At(0)->templates.Find("Valve");
    ASSERT_NE(own, nullptr);
    // Replacing the text marks the set modified at once, but the generation stays until
    // NotifyChanged refreshes the merged copy.
    EXPECT_TRUE(own->SetProcedureText(ProcedureKind::Simulate, "return 1;"));
    EXPECT_EQ(set.modified, 1);
    EXPECT_EQ(LibraryGeneration(), merged);
    set.At(0)->templates.NotifyChanged(own);
    EXPECT_GT(LibraryGeneration(), merged);
    EXPECT_EQ(GetMergedTemplateLibrary().Find("Valve")->simulate.text, "return 1;");
    set.SaveAll();
    EXPECT_EQ(set.modified, 0);

    // A change told to the library alone marks it too.
    set.At(0)->templates.NotifyChanged(own);
    EXPECT_EQ(set.modified, 1);
    set.SaveAll();
    EXPECT_EQ(set.modified, 0);
}

// A save that fails returns false, shows one notice, and leaves both the target and the scratch
// folder as they were.
TEST_F(LibrarySetTest, FailedSaveKeepsTheTargetAndReportsIt)
{
    const std::string path = folder.File("pumps.jlb");
    WriteLibrary(path, "Pump", "kept");
    std::string bytes = ReadAll(path);
    GetLibrarySet().DeleteAll();
    ASSERT_TRUE(GetLibrarySet().LoadLibraryFile(path));
    ProcedureLibrary& library = *GetLibrarySet().At(0);

    // A folder in the target's place cannot be replaced.
    library.fileName = folder.File("occupied");
    std::filesystem::create_directories(folder.File("occupied"));
    EXPECT_FALSE(library.Save(0));
    ASSERT_EQ(notice.shown.size(), 1u);
    // Either wording is accepted for this failure; the next case allows only one.
    EXPECT_TRUE(notice.shown[0] == "Problems saving library to file '" + library.fileName + "'" ||
                notice.shown[0] == "Unable to save library to file '" + library.fileName + "'")
        << notice.shown[0];
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("occupied")));

    // A folder that does not exist cannot take the temporary.
    notice.shown.clear();
    library.fileName = folder.File("no/such/folder/x.jlb");
    EXPECT_FALSE(library.Save(0));
    ASSERT_EQ(notice.shown.size(), 1u);
    EXPECT_EQ(notice.shown[0], "Unable to save library to file '" + library.fileName + "'");

    // No temporary is left beside the targets.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1u);
    EXPECT_EQ(ReadAll(path), bytes);
}

// Covers three states of the directory file: absent, complete, and shorter than its count claims.
TEST_F(LibrarySetTest, DirectoryFileLivesInTheUserConfigFolder)
{
    EXPECT_EQ(LibraryDirectoryPath(), folder.File("config") + "/tarvik/system/libdirectory.jdr");
    GetLibrarySet().LoadFromDirectory();
    ASSERT_EQ(notice.shown.size(), 1u);
    EXPECT_EQ(notice.shown[0], "No library directory file (libdirectory.jdr) found.  A new one will be created.");
    EXPECT_EQ(GetLibrarySet().Count(), 0);
    // Loading only announces a new directory file; it does not write one.
    EXPECT_FALSE(std::filesystem::exists(LibraryDirectoryPath()));

    const std::string path = folder.File("tanks.jlb");
    WriteLibrary(path, "Tank", "");
    // Saving into a folder that does not exist fails, so the folder is made before the archive is
    // opened.
    std::filesystem::create_directories(folder.File("config") + "/tarvik/system");
    {
        Archive archive;
        ASSERT_TRUE(archive.Open(LibraryDirectoryPath(), "w", 0, true, 0));
        // The directory file is a count followed by that many library paths.
        archive.WriteLong(1);
        archive.WriteString(path);
        archive.Close();
    }
    notice.shown.clear();
    GetLibrarySet().Reset();
    GetLibrarySet().LoadFromDirectory();
    EXPECT_TRUE(notice.shown.empty());
    ASSERT_EQ(GetLibrarySet().Count(), 1);
    // Recombine is not called here, so this shows that loading from the directory also merges.
    EXPECT_NE(GetMergedTemplateLibrary().Find("Tank"), nullptr);

    // A directory that ends early reports it and keeps what it named.
    {
        Archive archive;
        ASSERT_TRUE(archive.Open(LibraryDirectoryPath(), "w", 0, true, 0));
        // Claims three paths but stores one. The first library loads, reading the second path
        // fails, and the first is kept.
        archive.WriteLong(3);
        archive.WriteString(path);
        archive.Close();
    }
    GetLibrarySet().Reset();
    GetLibrarySet().LoadFromDirectory();
    ASSERT_EQ(notice.shown.size(), 1u);
    EXPECT_EQ(notice.shown[0], "Unknown problem loading libraries.");
    EXPECT_EQ(GetLibrarySet().Count(), 1);
}

// The same library is saved in both forms and read back from each after a reset, so nothing can be
// left over from the first load.
TEST_F(LibrarySetTest, ConfigurationSectionRoundTripsByReferenceAndEmbedded)
{
    const std::string path = folder.File("pumps.jlb");
    WriteLibrary(path, "Pump", "embedded");
    LibrarySet& set = GetLibrarySet();
    set.DeleteAll();
    ASSERT_TRUE(set.LoadLibraryFile(path));
    set.Recombine();

    MemoryStream embedded;
    {
        // The block ends the writer before the stream is read.
        Archive writer(&embedded, true);
        set.SaveEmbedded(writer, 0);
    }
    MemoryStream reference;
    {
        Archive writer(&reference, true);
        set.SaveByReference(writer);
    }
    set.Reset();
    {
        Archive reader(&embedded, false);
        set.LoadEmbedded(reader, 2.296f);
    }
    ASSERT_EQ(set.Count(), 1);
    EXPECT_EQ(set.At(0)->fileName, path);
    // An embedded library has its templates but is not tied to a file on disk: loaded is 0,
    // fullPath is empty, and Save refuses, although fileName still holds the original path.
    EXPECT_EQ(set.At(0)->loaded, 0);
    EXPECT_EQ(set.At(0)->fullPath, "");
    ASSERT_NE(GetMergedTemplateLibrary().Find("Pump"), nullptr);
    EXPECT_EQ(GetMergedTemplateLibrary().Find("Pump")->description, "embedded");
    EXPECT_FALSE(set.At(0)->Save(0));

    set.Reset();
    {
        Archive reader(&reference, false);
        set.LoadByReference(reader, 2.296f);
    }
    ASSERT_EQ(set.Count(), 1);
    // Read by reference, the library counts as loaded, unlike the embedded one.
    EXPECT_EQ(set.At(0)->loaded, 1);
    EXPECT_NE(GetMergedTemplateLibrary().Find("Pump"), nullptr);
    EXPECT_TRUE(notice.shown.empty());
}

// The section names two libraries, but the first already fails. That one stays in the set, the
// second is never reached, and the message depends on the cause.
TEST_F(LibrarySetTest, DamagedEmbeddedSectionStopsWithItsMessage)
{
    struct Case {
        float templateVersion;
        const char* message;
    } cases[] = {
        {2.297f, "Libraries unable to load.  This executable has a release level below that of the library data."},
        {0.0f, "Libraries unable to load.  Unknown reason."},
    };
    for (const Case& c : cases) {
        MemoryStream section;
        {
            Archive writer(&section, true);
            writer.WriteLong(2);
            writer.WriteString("lib.jlb");
            writer.WriteFloat(2.296f); // port types
            writer.WriteLong(0);
            writer.WriteFloat(2.296f); // functions
            writer.WriteLong(0);
            // A version of zero means that no template block is written, so the data ends where
            // the block should begin. That gives the "Unknown reason" message.
            if (c.templateVersion > 0.0f) {
                writer.WriteFloat(c.templateVersion);
                writer.WriteLong(0);
            }
        }
        notice.shown.clear();
        GetLibrarySet().Reset();
        Archive reader(&section, false);
        GetLibrarySet().LoadEmbedded(reader, 2.296f);
        ASSERT_EQ(notice.shown.size(), 1u);
        EXPECT_EQ(notice.shown[0], c.message);
        EXPECT_EQ(GetLibrarySet().Count(), 1);
    }
}

// The first character must be a letter, so "_x" and "2x" are refused although underscores and
// digits are accepted later in the name. An empty text is refused as well.
TEST(IsValidIdentifier, AcceptsLettersDigitsAndUnderscoresAfterALetter)
{
    // The last text ends in a single byte above the ASCII range, which does not count as a letter.
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {{"a", true},      {"Pump_2", true},  {"", false},     {"_x", false},
                 {"2x", false},    {"a b", false},    {"a-b", false},  {"caf\xe9", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsValidIdentifier(c.text), c.valid) << c.text;
}

} // namespace
} // namespace tarvik
