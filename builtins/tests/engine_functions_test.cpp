// Files, dynamic state, engine control, messages, hot keys and tests as a
// running procedure reaches them; the shell's side is a recording fake.
#include "builtins_test_support.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

#include "core/archive/paths.h"
#include "core/exception_code.h"
#include "builtins/engine_builtins.h"
#include "language/values/queue_values.h"
#include "simulation/objects/display_element.h"

namespace tarvik {
namespace {

using testing::BuiltInsTest;
namespace fs = std::filesystem;

// Requests are only counted or stored in call order, so a test can run stop and close calls in its
// own process and inspect them after the step.
class RecordingShell : public ShellRequests {
public:
    void RequestRun() override { ++runs; }
    void RequestStop(const MessageLocation& message) override { stops.push_back(message); }
    void RequestCloseAfterRun() override { ++closes; }
    void SetHotKeysEnabled(bool enabled) override { hotKeys.push_back(enabled); }
    // The fixed name is what the test of _GetParameterFile() expects back.
    std::string ParameterFile() const override { return "start.xml"; }
    int runs = 0, closes = 0;
    std::vector<MessageLocation> stops;
    std::vector<bool> hotKeys;
};

// GoogleTest builds a new fixture for each test, so the shell's counts and lists start empty,
// while the folder on disk has to be emptied by TearDown.
class EngineBuiltIns : public BuiltInsTest {
protected:
    void SetUp() override
    {
        BuiltInsTest::SetUp();
        // The shell is a member of this fixture, so TearDown must install nullptr before the
        // fixture is destroyed, or the engine side would keep a dangling pointer.
        InstallShellRequests(&shell);
        // The process id keeps test processes running side by side out of each other's folders.
        // Tests within one process reuse the same path one after another.
        folder = fs::temp_directory_path() / ("tarvik-engine-builtins-" + std::to_string(getpid()));
        fs::create_directories(folder);
        // The path of a file is handed over, though plant.sos itself is never created here. Plain
        // names such as "out.txt" in the programs are then found in this folder.
        StoreFolderOfPath((folder / "plant.sos").string());
    }
    void TearDown() override
    {
        InstallShellRequests(nullptr);
        StoreFolderOfPath("");
        // With an error_code, remove_all reports a failed removal here instead of throwing out of
        // TearDown.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        BuiltInsTest::TearDown();
    }
    // Each pair is a variable name and its first value. Values are C strings, so one with an
    // embedded zero byte cannot be given this way. A temporary's c_str() in the list stays valid
    // until the call has returned.
    static void Strings(SimObj* item, std::initializer_list<std::pair<const char*, const char*>> values)
    {
        for (const auto& [name, value] : values)
            item->dynamicVariables.AddString(name)->SetString(value);
    }
    // Binary mode keeps "\r\n" exactly as given, and the stream is closed on return, so the bytes
    // are in place before a program runs. A subfolder in the name must already exist.
    void Put(const std::string& name, const std::string& bytes) const
    {
        std::ofstream out(folder / name, std::ios::binary);
        out << bytes;
    }
    // A missing file also gives an empty string, so a check for absence needs Names().
    std::string Contents(const std::string& name) const
    {
        std::ifstream in(folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The names in the folder, temporaries included.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no fixed order, so the names are sorted to compare equal to a
        // literal list.
        std::sort(names.begin(), names.end());
        return names;
    }
    RecordingShell shell;
    fs::path folder;
};

TEST_F(EngineBuiltIns, FilesReadAndWrittenBesideTheConfiguration)
{
    {
        // The length is passed explicitly because the text holds a zero byte, at which a C string
        // would end after "ab".
        std::ofstream nul(folder / "nul.txt", std::ios::binary);
        nul.write("ab\0cd", 5);
    }
    SimObj* probe = Make("Probe");
    // d0 and d1 start as "kept", so a read that leaves its target alone can be told from one that
    // clears or fills it.
    Strings(probe, {{"missing", "missing.txt"}, {"nul", "nul.txt"}, {"out", "out.txt"}, {"empty", ""},
                    {"d0", "kept"}, {"d1", "kept"}, {"text", "line 1\nline 2"}, {"none", "none.txt"}, {"d2", ""}});
    Program(probe, {"_FileRead(missing, d0)", "_FileRead(nul, d1)", "_FileWrite(out, text)", "_FileWrite(none, d2)",
                    "_FileRead(empty, d0)"},
            {"_GetParameterFile()"});
    RunOnce();
    EXPECT_EQ(R(probe, 0), 1.0f);
    // d0 is the target of both failing reads, the missing file and the empty name, so this covers
    // both.
    EXPECT_EQ(probe->FindVariable("d0")->GetString(), "kept");
    EXPECT_EQ(R(probe, 1), 0.0f);
    // The five bytes "ab\0cd" arrive as "ab": the read succeeds, but the text ends at the first
    // zero byte.
    EXPECT_EQ(probe->FindVariable("d1")->GetString(), "ab");
    EXPECT_EQ(R(probe, 2), 0.0f);
    std::ifstream written(folder / "out.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "line 1\nline 2");
    EXPECT_EQ(R(probe, 3), 0.0f);
    // Writing an empty string still creates the file, with a length of 0.
    EXPECT_TRUE(fs::exists(folder / "none.txt"));
    EXPECT_EQ(fs::file_size(folder / "none.txt"), 0u);
    EXPECT_EQ(R(probe, 4), 1.0f);
    EXPECT_EQ(S(probe, 0), "start.xml");
}

TEST_F(EngineBuiltIns, FileLinesLoseTheirCarriageReturns)
{
    // Three cases in one text: a "\r" before "\n" is dropped, the one inside "in\rside" stays, and
    // the one that ends the file after "last" goes too, with no newline added in its place.
    Put("windows.txt", "line 1\r\nline 2\r\n\r\nin\rside\r\nlast\r");
    SimObj* probe = Make("Probe");
    Strings(probe, {{"name", "windows.txt"}, {"data", ""}});
    Program(probe, {"_FileRead(name, data)"});
    RunOnce();
    EXPECT_EQ(R(probe, 0), 0.0f);
    EXPECT_EQ(probe->FindVariable("data")->GetString(), "line 1\nline 2\n\nin\rside\nlast");
}

TEST_F(EngineBuiltIns, FileWriteReplacesTheWholeFile)
{
    // The old text is longer than the new one. Overwriting its start without truncating would
    // leave "newolder and much longer text".
    Put("out.txt", "an older and much longer text\n");
    SimObj* probe = Make("Probe");
    Strings(probe, {{"name", "out.txt"}, {"data", "new"}});
    Program(probe, {"_FileWrite(name, data)"});
    RunOnce();
    EXPECT_EQ(R(probe, 0), 0.0f);
    EXPECT_EQ(Contents("out.txt"), "new");
    EXPECT_EQ(Names(), std::vector<std::string>{"out.txt"});
}

TEST_F(EngineBuiltIns, AFailedFileWriteKeepsTheOldFileAndLeavesNoTemporary)
{
    Put("out.txt", "old");
    SimObj* probe = Make("Probe");
    Strings(probe, {{"name", "out.txt"}, {"data", std::string(100, 'x').c_str()}});
    Program(probe, {"_FileWrite(name, data)"});
    // Building and setting up come before the limit is lowered, so that only the step itself runs
    // under it.
    ASSERT_TRUE(executive().Build(false)) << ::testing::PrintToString(Log());
    executive().RequestInitialisation(1);
    executive().SetRunMode(2);
    executive().settings.runLimitKind = 4;
    executive().settings.intervalBurst = 1;
    // Files may grow to 10 bytes during the step, so the new text cannot be
    // written in full (whoever runs the test).
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Only the soft limit is lowered. The hard limit stays as it was, so an ordinary user can
    // raise the soft one again afterwards.
    rlimit small = saved;
    small.rlim_cur = 10;
    // Exceeding the limit raises SIGXFSZ, which by default ends the process. While it is ignored,
    // the write call fails with an error instead, and that is the path under test. It must be
    // ignored before the step runs.
    auto* previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    executive().RunStep();
    // The limit holds for the whole process, so it is lifted before the checks, whose output may
    // go to a file as well.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousSignal);
    EXPECT_EQ(R(probe, 0), 2.0f);
    EXPECT_EQ(Contents("out.txt"), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"out.txt"});
}

TEST_F(EngineBuiltIns, AFileWriteIntoAFolderThatIsNotWritableKeepsTheOldFile)
{
    fs::create_directory(folder / "locked");
    Put("locked/out.txt", "old");
    // The folder can be read and entered but takes no new entries, while out.txt keeps its own
    // permissions. Writing straight into the old file could therefore succeed, and the expected
    // result 1 with "old" kept rules that out.
    fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    // A privileged user passes this check whatever the mode bits say, and the write would then not
    // fail.
    if (access((folder / "locked").c_str(), W_OK) == 0) {
        fs::permissions(folder / "locked", fs::perms::owner_all);
        GTEST_SKIP() << "this user may write into any folder";
    }
    SimObj* probe = Make("Probe");
    Strings(probe, {{"name", "locked/out.txt"}, {"data", "new"}});
    Program(probe, {"_FileWrite(name, data)"});
    RunOnce();
    // Write permission has to come back, or TearDown could not delete the file inside.
    fs::permissions(folder / "locked", fs::perms::owner_all);
    EXPECT_EQ(R(probe, 0), 1.0f);
    EXPECT_EQ(Contents("locked/out.txt"), "old");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder / "locked"))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"out.txt"});
}

// A name the system allows, however long, is written in the first interval;
// one past the folder's limit fails with a line in the log. Neither waits.
TEST_F(EngineBuiltIns, LongFileNamesAreWrittenOrFailAtOnce)
{
    // The lengths lie on either side of the usual limit of 255 bytes for one name. At 254, a
    // temporary name made by adding two or more characters would already be too long.
    const std::string allowed(254, 'w'), tooLong(256, 'w');
    Put(allowed, "old");
    SimObj* probe = Make("Probe");
    Strings(probe, {{"allowed", allowed.c_str()}, {"tooLong", tooLong.c_str()}, {"data", "new"}});
    Program(probe, {"_FileWrite(allowed, data)", "_FileWrite(tooLong, data)"});
    const auto started = std::chrono::steady_clock::now();
    RunOnce();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    EXPECT_EQ(R(probe, 0), 0.0f);
    EXPECT_EQ(Contents(allowed), "new");
    EXPECT_EQ(R(probe, 1), 2.0f);
    EXPECT_EQ(Names(), std::vector<std::string>{allowed});
    const std::vector<std::string> log = Log();
    // The logged line holds the full path, not the bare name the program passed, followed by the
    // system's own error text.
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "_FileWrite: unable to write file '" + (folder / tooLong).string() + "': File name too long."),
              log.end())
        << ::testing::PrintToString(log);
}

TEST_F(EngineBuiltIns, FileNamesMustBeStringVariables)
{
    SimObj* probe = Make("Probe");
    Strings(probe, {{"data", ""}});
    Program(probe, {"_FileRead(\"a.txt\", data)"});
    // A literal in place of the variable is refused when the program is built, so nothing is run.
    EXPECT_FALSE(executive().Build(false));
}

TEST_F(EngineBuiltIns, RequestsToTheShellAndTheRunStep)
{
    SimObj* probe = Make("Probe");
    Strings(probe, {{"later", (folder / "later.dyn").c_str()}});
    // Dynamic data belongs to a named configuration.
    executive().simulationFileName = (folder / "plant.sos").string();
    // The calls after _StopEngine() still take effect in the same interval, as the close count,
    // the hot key list and the saved file show.
    Program(probe, {"_StartEngine()", "_StopEngine()", "_ShutDownExecutable(0)", "_DisableHotKeys(1)",
                    "_DisableHotKeys(0)", "_EnableHotKeys()", "_SaveDynamicState(later, 0)"});
    RunOnce();
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(R(probe, i), 0.0f) << i;
    EXPECT_EQ(shell.runs, 1);
    EXPECT_EQ(shell.closes, 1);
    // Three hot key calls reach the shell as two requests, off and then on.
    EXPECT_EQ(shell.hotKeys, (std::vector<bool>{false, true}));
    ASSERT_EQ(shell.stops.size(), 1u);
    const std::string& text = shell.stops[0].text;
    EXPECT_EQ(text.rfind("\nStopped by code in item: Probe\n   ", 0), 0u) << text;
    EXPECT_NE(text.find(" line 2"), std::string::npos) << text;
    // The save asked for during the interval is made at its end.
    EXPECT_TRUE(fs::exists(folder / "later.dyn"));
    // An emptied name means the save is no longer pending once it has been made.
    EXPECT_EQ(executive().pendingDynamicSaveName, "");
    executive().simulationFileName.clear();

    // A hard stop leaves the run step as the close request.
    Program(probe, {"_ShutDownExecutable(1)"});
    // With 0 the shutdown was counted by the shell; with 1 it comes out of RunOnce as an
    // ExceptionCode with code 9. An exception of another type is not caught here and fails the
    // test.
    try {
        RunOnce();
        FAIL() << "no close request";
    } catch (const ExceptionCode& stop) {
        EXPECT_EQ(stop.code, 9);
    }
}

TEST_F(EngineBuiltIns, MessagesPostedAndReadBack)
{
    SimObj* probe = Make("Probe");
    probe->dynamicVariables.AddQueueString("q");
    Program(probe, {"_ShowMessage(0, \"plain\")", "_ShowMessage(1, \"located\")", "_GetLastEngineMessage(0, q)"});
    RunOnce();
    const std::vector<std::string> log = Log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "plain");
    EXPECT_EQ(log[1], "located");
    const MessageLocation& located = *std::next(GetMessageLog().Messages().begin());
    // The log shows the bare text for both messages, while GetText(true) adds the place, including
    // the item's name, to the one posted with 1.
    EXPECT_NE(located.GetText(true), "located");
    EXPECT_NE(located.GetText(true).find("Probe"), std::string::npos);
    EXPECT_EQ(R(probe, 2), 0.0f);
}

TEST_F(EngineBuiltIns, HandlerOfADisplayElementNamesItsElement)
{
    SimObj* probe = Make("Probe");
    probe->dynamicVariables.AddLocalFloat("A");
    NODrawingData* element = nullptr;
    // After four elements the last one's id is above 0, so a handlerIndex that was merely left at
    // zero could not pass for it.
    for (int i = 0; i < 4; ++i) {
        element = probe->drawing.AddElement();
        element->BindVariable(probe->FindVariable("A"), 0, 0);
    }
    ASSERT_GT(element->id, 0);
    ProcedureForSimObj* handler = element->handlers.FindOrCreate(ProcedureKind::LeftClick2D, &system());
    ASSERT_TRUE(handler);
    handler->SetText("_ShowMessage(1, \"clicked\");\n_StopEngine();\n");
    ASSERT_TRUE(executive().Build(false)) << ::testing::PrintToString(Log());
    // Clearing after the build means that any message found below was posted by the handler.
    GetMessageLog().ClearLog();
    executive().RunHandler(handler);
    ASSERT_FALSE(GetMessageLog().Messages().empty());
    EXPECT_EQ(GetMessageLog().Messages().back().text, "clicked");
    EXPECT_EQ(GetMessageLog().Messages().back().handlerIndex, element->id);
    ASSERT_EQ(shell.stops.size(), 1u);
    EXPECT_EQ(shell.stops[0].handlerIndex, element->id);
    // The item's own procedures name no element.
    Program(probe, {"_ShowMessage(1, \"simulated\")"});
    RunOnce();
    EXPECT_EQ(GetMessageLog().Messages().back().handlerIndex, -1);
}

TEST_F(EngineBuiltIns, TestIdsAndLaunch)
{
    executive().tables.scenarios.AddScenario("Startup", "");
    executive().tables.scenarios.AddScenario("Trip", "");
    SimObj* probe = Make("Probe");
    auto* ids = probe->dynamicVariables.AddQueueString("ids");
    // The old entry shows that _GetTestIds replaces the queue's content: the result is 2, the
    // number of tests, and "old" is gone.
    static_cast<NumObjQueue*>(ids)->PushBack(std::string("old"));
    // The two variables differ only in case, both in name and in value. Launching "trip" gives 1
    // and "Trip" gives 0, so test ids are matched by case.
    Strings(probe, {{"trip", "trip"}, {"Trip", "Trip"}});
    Program(probe, {"_GetTestIds(ids)", "_LaunchTest(trip)", "_LaunchTest(Trip)"});
    ASSERT_TRUE(executive().Build(false)) << ::testing::PrintToString(Log());
    executive().RequestInitialisation(1);
    executive().SetRunMode(2);
    executive().settings.runLimitKind = 4;
    executive().settings.intervalBurst = 1;
    executive().RunStep();
    EXPECT_EQ(R(probe, 0), 2.0f);
    auto* queue = static_cast<NumObjQueueString*>(ids);
    EXPECT_EQ(std::vector<std::string>(queue->Elements().begin(), queue->Elements().end()),
              (std::vector<std::string>{"Startup", "Trip"}));
    EXPECT_EQ(R(probe, 1), 1.0f);
    EXPECT_EQ(R(probe, 2), 0.0f);
}

} // namespace
} // namespace tarvik
