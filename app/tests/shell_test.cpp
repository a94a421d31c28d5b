// The shell's logic without a display: the command line and parameter file,
// the command hub, the text helpers, ordering of picture entries, the user
// option defaults, the progress window's geometry and the key table.
#include <cmath>
#include <functional>
#include <set>
#include <stdexcept>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/defs.h>

#include "app/central_command.h"
#include "app/command_line.h"
#include "app/floating_panes.h"
#include "app/message_view.h"
#include "app/ordered_entry_ref.h"
#include "app/shell_state.h"
#include "app/splash_window.h"
#include "app/subsystem_links.h"
#include "app/tarvik_view.h"
#include "app/user_options.h"
#include "app/virtual_keys.h"
#include "core/base/clock.h"
#include "core/exception_code.h"
#include "language/parser/syntax_analyzer.h"

namespace tarvik {
namespace {

// Drives the shell through its global state and compares what comes out with tables of cases.
// Fakes installed as subsystem links write each call into lists that the tests own, while
// recording views log the codes the command hub sends them. Views register with the one
// program-wide hub, so a test that uses them works on g_CentralCommand and must leave no view
// behind; tests without views can build a hub of their own. Links are replaced by null at the end
// of a test, before the lists they write to go away.
struct QuizExport {
    std::string simulationFile, outputFile;
    bool xml = false;
};

// The installed link belongs to the shell from then on, so the exports go into the fixture's
// vector, where they can still be read. Returning true reports each export as done.
class RecordingSimulation : public SimulationLink {
public:
    explicit RecordingSimulation(std::vector<QuizExport>* exports) : exports_(exports) {}
    bool ExportQuizList(const std::string& simulationFile, const std::string& outputFile, bool xml) override
    {
        exports_->push_back({simulationFile, outputFile, xml});
        return true;
    }

private:
    std::vector<QuizExport>* exports_;
};

// Each test works in a temporary folder named after the process number and made current, so that
// bare names such as "plant.sos" are found and parallel runs do not share files.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() / ("tarvik_cl_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        // One letter is enough content: the start-up tested here has to open the plant, not to
        // load it.
        std::ofstream("plant.sos") << "x";
        std::ofstream("my plant.sos") << "x";
        InstallSimulationLink(std::make_unique<RecordingSimulation>(&exports_));
        ResetGlobals();
    }
    // Called between the rows of a table as well as before each test. Start writes into globals
    // that outlive it, and a settings.xml left by one row would be read by the next.
    void ResetGlobals()
    {
        exports_.clear();
        std::filesystem::remove("settings.xml");
        LaunchMode = 0;
        g_LaunchQuizName.clear();
        g_LaunchDataFile.clear();
        g_ShellState.autoStart = false;
        g_CentralCommand.SetSimulationFile("");
    }
    void TearDown() override
    {
        // Destroys the recorder while the vector it points to still exists.
        InstallSimulationLink(nullptr);
        // Leaves the folder before deleting it; otherwise the process would be left with a current
        // folder that no longer exists, and later relative names would fail.
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }

    // Runs the start-up's reading; false when the start-up ends.
    bool Start(const std::vector<std::string>& arguments, std::string* message = nullptr)
    {
        // A new object for each start, so no switch read for an earlier row remains in line_. It
        // is a member because tests look at its fields afterwards.
        line_ = CommandLine();
        line_.SetArguments(arguments);
        // When Read ends the start-up, the caller's message stays as it was. A text can come only
        // from DecideLaunchMode, which sets it when the plant cannot be opened.
        if (!line_.Read())
            return false;
        std::string text;
        bool ok = line_.DecideLaunchMode(text);
        if (message)
            *message = text;
        return ok;
    }

    std::filesystem::path folder_, previous_;
    std::vector<QuizExport> exports_;
    CommandLine line_;
};

TEST_F(CommandLineTest, SwitchesSetLaunchGlobals)
{
    struct Case {
        std::vector<std::string> arguments;
        int mode;
        std::string simulationFile, quiz, dataFile;
        bool autoStart;
    };
    // Mode 2 is the plain start, 1 a start into a quiz and 0 the editor. The editor wins over a
    // quiz: the row with both /editor and /quiz expects 0 and still keeps "Q1". A /quizlist alone
    // leaves the mode at 2.
    const Case cases[] = {
        {{"studio"}, 2, "", "", "", false},
        {{"studio", "plant.sos"}, 2, "plant.sos", "", "", false},
        {{"studio", "plant.sos", "/quiz", "Q1", "/autostart"}, 1, "plant.sos", "Q1", "", true},
        {{"studio", "plant.sos", "/quiz", "Q1"}, 1, "plant.sos", "Q1", "", false},
        {{"studio", "plant.sos", "/datafile", "data.txt", "/quizlist", "a,b"}, 2, "plant.sos", "", "data.txt", false},
        {{"studio", "my plant.sos", "/quiz", "Q 2"}, 1, "my plant.sos", "Q 2", "", false},
        // A quote in an argument: only what follows the last one names the file.
        {{"studio", "\"old\"plant.sos"}, 2, "plant.sos", "", "", false},
        {{"studio", "/editor", "plant.sos", "/quiz", "Q1"}, 0, "plant.sos", "Q1", "", false},
        // Switch words are matched exactly: "/Quiz" is not a switch but part of the file name.
        {{"studio", "plant.sos", "/Quiz", "Q1"}, 2, "plant.sos", "", "", false},
    };
    for (const Case& c : cases) {
        ResetGlobals();
        SCOPED_TRACE(c.arguments.back());
        std::string message;
        ASSERT_TRUE(Start(c.arguments, &message)) << message;
        EXPECT_EQ(LaunchMode, c.mode);
        EXPECT_EQ(g_CentralCommand.GetSimulationFile(), c.simulationFile);
        // The quiz name is kept twice: in the command line's own field and in the global that the
        // rest of the program reads. For mode 2 the global has to be empty.
        EXPECT_EQ(g_LaunchQuizName, c.mode == 2 ? "" : c.quiz);
        EXPECT_EQ(line_.quizName, c.quiz);
        EXPECT_EQ(g_LaunchDataFile, c.dataFile);
        EXPECT_EQ(g_ShellState.autoStart, c.autoStart);
        EXPECT_TRUE(exports_.empty());
    }
}

TEST_F(CommandLineTest, UnopenableSimulationFileEndsWithExactMessage)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string name;
    };
    const Case cases[] = {
        {{"studio", "/autostart"}, "/autostart"}, // a switch written first is the file name
        {{"studio", "missing.sos", "/quiz", "Q1"}, "missing.sos"},
        {{"studio", "settings.XML"}, "settings.XML"}, // only ".xml" names a parameter file
    };
    // Only the result and the message are compared, so what a failed row leaves in the globals
    // does not matter and no reset is needed in between.
    for (const Case& c : cases) {
        std::string message;
        EXPECT_FALSE(Start(c.arguments, &message));
        EXPECT_EQ(message, "Unable to open simulation file '" + c.name + "'.  Execution terminated.");
    }
}

TEST_F(CommandLineTest, GetQuizListExportsAndEnds)
{
    // The export is the whole job of such a start. /autostart stands after it and must have no
    // effect, and the plant's name must not reach the hub.
    EXPECT_FALSE(Start({"studio", "plant.sos", "/getquizlist", "out.txt", "/datafile", "ignored", "/autostart"}));
    ASSERT_EQ(exports_.size(), 1u);
    EXPECT_EQ(exports_[0].simulationFile, "plant.sos");
    EXPECT_EQ(exports_[0].outputFile, "out.txt");
    EXPECT_FALSE(exports_[0].xml);
    EXPECT_FALSE(g_ShellState.autoStart);
    EXPECT_EQ(g_CentralCommand.GetSimulationFile(), "");
}

TEST_F(CommandLineTest, ParameterFile)
{
    struct Case {
        const char* content; // null: no file at all
        bool starts;
        std::string simulationFile, dataFile;
        int exportsXml; // -1 none
    };
    // In the second row getquizlist="TRUE" turns the start into an export, and datafile then names
    // the output, "q.xml". With "no" the start goes on as usual. A missing element, an unclosed
    // quote and a missing file all end the start.
    const Case cases[] = {
        {"<SimulationFile SOSFile=\"plant.sos\" datafile=\"d.txt\"/>", true, "plant.sos", "d.txt", -1},
        {"<SimulationFile SOSFile=\"plant.sos\" getquizlist=\"TRUE\" datafile=\"q.xml\"/>", false, "plant.sos", "q.xml", 1},
        {"<SimulationFile SOSFile=\"plant.sos\" getquizlist=\"no\"/>", true, "plant.sos", "", -1},
        {"<Other file=\"plant.sos\"/>", false, "", "", -1},
        {"<SimulationFile SOSFile=\"plant.sos/>", false, "", "", -1},
        {nullptr, false, "", "", -1},
    };
    for (const Case& c : cases) {
        ResetGlobals();
        SCOPED_TRACE(c.content ? c.content : "(no file)");
        // For the row without content nothing is written, and the file of the row before was
        // removed by ResetGlobals, so the name really leads nowhere.
        if (c.content)
            std::ofstream("settings.xml") << c.content;
        std::string message;
        EXPECT_EQ(Start({"studio", "settings.xml"}, &message), c.starts);
        // Also expected of the failing rows: a start that ends over its parameter file gives no
        // text, unlike one that cannot open its plant.
        EXPECT_EQ(message, "");
        // Unlike /getquizlist on the command line, an export asked for by the parameter file does
        // leave the plant's name in the hub: the export row expects "plant.sos" here.
        EXPECT_EQ(g_CentralCommand.GetSimulationFile(), c.simulationFile);
        // When the start ends in an export, datafile is the output's name and is checked against
        // the recorded export instead.
        if (c.starts) {
            EXPECT_EQ(g_LaunchDataFile, c.dataFile);
        }
        if (c.exportsXml < 0) {
            EXPECT_TRUE(exports_.empty());
        } else {
            ASSERT_EQ(exports_.size(), 1u);
            EXPECT_EQ(exports_[0].simulationFile, c.simulationFile);
            EXPECT_EQ(exports_[0].outputFile, c.dataFile);
            EXPECT_TRUE(exports_[0].xml);
        }
    }

    // Blanks in the program's folder and in the parameter file's name are kept whole.
    ResetGlobals();
    std::ofstream("my settings.xml") << "<SimulationFile SOSFile=\"plant.sos\"/>";
    EXPECT_TRUE(Start({"/opt/Tarvik Studio/studio", "my settings.xml"}));
    EXPECT_EQ(line_.programName, "/opt/Tarvik Studio/studio");
    EXPECT_EQ(line_.parameterFile, "my settings.xml");
    EXPECT_EQ(g_CentralCommand.GetSimulationFile(), "plant.sos");

    // Values are XML text: entities name their characters.
    ResetGlobals();
    // The plant must exist under its decoded name. Were the entity left as it is, the start would
    // look for "R&amp;D.sos" and fail.
    std::ofstream("R&D.sos") << "x";
    std::ofstream("settings.xml") << "<SimulationFile SOSFile=\"R&amp;D.sos\"/>";
    EXPECT_TRUE(Start({"studio", "settings.xml"}));
    EXPECT_EQ(g_CentralCommand.GetSimulationFile(), "R&D.sos");
}

TEST(CommandLineHelp, NamesEverySwitchAndPromisesOnlyWhatItDoes)
{
    const std::string help = CommandLineHelp();
    // The blanks around each name are part of the check: without them "/quiz" would also be found
    // inside "/quizlist", and a missing entry would go unnoticed.
    for (const char* name : {" /quiz ", " /datafile ", " /quizlist ", " /autostart ", " /getquizlist ", " /editor "})
        EXPECT_NE(help.find(name), std::string::npos) << name;
    // The switch is only recorded; nothing starts a run because of it.
    std::size_t line = help.find("/autostart");
    // Cuts out the switch's own line. On the last line find gives npos, and npos - line is still
    // more than what remains, so substr takes the text to its end.
    std::string text = help.substr(line, help.find('\n', line) - line);
    EXPECT_NE(text.find("no effect"), std::string::npos) << text;
}

TEST(FindQuotedValue, FindsTheFirstQuotedTextAfterTheKey)
{
    struct Case {
        const char* text;
        const char* key;
        bool found;
        const char* value;
    };
    // The key is matched with its case, the opening quote must follow it at once, and a closing
    // quote must exist. Where one of these fails, the value keeps what it held; an empty quoted
    // text counts as found and does overwrite it.
    const Case cases[] = {
        {"a datafile=\"x y\" b", "datafile=", true, "x y"},
        {"datafile=\"\"", "datafile=", true, ""},
        {"mydatafile=\"inner\" datafile=\"outer\"", "datafile=", true, "inner"}, // plain text search
        {"datafile=x", "datafile=", false, "unchanged"},
        {"datafile=\"open", "datafile=", false, "unchanged"},
        {"nothing here", "datafile=", false, "unchanged"},
        {"DataFile=\"x\"", "datafile=", false, "unchanged"},
    };
    for (const Case& c : cases) {
        std::string value = "unchanged";
        EXPECT_EQ(CommandLine::FindQuotedValue(c.text, c.key, value), c.found) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

// A view that records what it receives and can act during delivery.
class RecordingView : public wxTarvikView {
public:
    explicit RecordingView(std::vector<std::pair<int, int>>* log, int id) : log_(log), id_(id) {}
    void OnNotify(const NotificationCode* code) override
    {
        // Logged before the action runs, so codes sent from inside the action appear after this
        // one, and a view that destroys itself there has already left its entry.
        log_->push_back({id_, code->code});
        if (onNotify)
            onNotify(code->code);
    }
    std::function<void(int)> onNotify;

private:
    std::vector<std::pair<int, int>>* log_;
    int id_;
};

TEST(CentralCommand, BroadcastReachesViewsInConstructionOrder)
{
    std::vector<std::pair<int, int>> log;
    auto a = std::make_unique<RecordingView>(&log, 1);
    auto b = std::make_unique<RecordingView>(&log, 2);
    auto c = std::make_unique<RecordingView>(&log, 3);
    g_CentralCommand.Broadcast(13);
    EXPECT_EQ(log, (std::vector<std::pair<int, int>>{{1, 13}, {2, 13}, {3, 13}}));

    // Re-created, a view moves to the end of the order.
    a = std::make_unique<RecordingView>(&log, 1);
    log.clear();
    g_CentralCommand.Broadcast(4);
    EXPECT_EQ(log, (std::vector<std::pair<int, int>>{{2, 4}, {3, 4}, {1, 4}}));
    c.reset();
    b.reset();
    a.reset();
    // Views leave the hub when they are destroyed. A count of 0 also shows that no earlier test
    // left one registered.
    EXPECT_EQ(g_CentralCommand.ViewCount(), 0u);
}

TEST(CentralCommand, ViewsRemovedDuringBroadcastAreSkippedSafely)
{
    std::vector<std::pair<int, int>> log;
    auto a = std::make_unique<RecordingView>(&log, 1);
    auto b = std::make_unique<RecordingView>(&log, 2);
    auto c = std::make_unique<RecordingView>(&log, 3);
    // Declared outside the action, so the view made during the broadcast outlives it and can be
    // counted afterwards.
    std::unique_ptr<RecordingView> added;
    // The first view destroys itself and the third; the second adds a new one.
    a->onNotify = [&](int) {
        c.reset();
        a.reset();
    };
    b->onNotify = [&](int) { added = std::make_unique<RecordingView>(&log, 4); };
    g_CentralCommand.Broadcast(16);
    // View 1 removes itself and view 3 before view 3 has its turn, so 3 gets nothing. View 4 joins
    // at the end of the order while view 2 is being served and still receives the same code. Two
    // views, 2 and 4, remain.
    EXPECT_EQ(log, (std::vector<std::pair<int, int>>{{1, 16}, {2, 16}, {4, 16}}));
    EXPECT_EQ(g_CentralCommand.ViewCount(), 2u);
    // Without this the next broadcast would create view 4 once more.
    b->onNotify = nullptr;
    log.clear();
    g_CentralCommand.Broadcast(7);
    EXPECT_EQ(log, (std::vector<std::pair<int, int>>{{2, 7}, {4, 7}}));
}

TEST(CentralCommand, ThrowingViewEndsOnlyThatBroadcast)
{
    std::vector<std::pair<int, int>> log;
    RecordingView a(&log, 1), b(&log, 2), c(&log, 3);
    // Throws for code 13 alone, so that the second broadcast, with code 10, can show that the
    // failing view is still registered.
    b.onNotify = [](int code) {
        if (code == 13)
            throw ExceptionCode(8, -1, "view failed");
    };
    // The exception must not come out of Broadcast. It stops the delivery at view 2, and view 3
    // misses this code.
    g_CentralCommand.Broadcast(13);
    EXPECT_EQ(log, (std::vector<std::pair<int, int>>{{1, 13}, {2, 13}}));
    log.clear();
    g_CentralCommand.Broadcast(10);
    EXPECT_EQ(log.size(), 3u);
}

TEST(CentralCommand, NestedBroadcastsDuringCodeThreeAreDropped)
{
    std::vector<std::pair<int, int>> log;
    RecordingView a(&log, 1), b(&log, 2);
    a.onNotify = [](int code) {
        // View 1 answers codes 3 and 5 with a nested code 10. It does not answer 10 itself, so the
        // nesting ends after one level.
        if (code == 3 || code == 5)
            g_CentralCommand.Broadcast(10);
    };
    g_CentralCommand.Broadcast(3);
    // The nested 10 is dropped, not postponed: it does not turn up after the 3 has reached both
    // views.
    EXPECT_EQ(log, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}}));
    EXPECT_FALSE(g_CentralCommand.codeThreeInProgress);
    // Outside code 3 a nested broadcast is delivered at once.
    log.clear();
    g_CentralCommand.Broadcast(5);
    // The nested broadcast runs to its end inside view 1's turn, so view 2 sees the 10 before the
    // 5 that caused it.
    EXPECT_EQ(log, (std::vector<std::pair<int, int>>{{1, 5}, {1, 10}, {2, 10}, {2, 5}}));
}

TEST(CentralCommand, SuspendedRefreshCollapsesHeldCodes)
{
    std::vector<std::pair<int, int>> log;
    RecordingView a(&log, 1);
    // While this is set, three codes 7 are sent and none arrives. ResumeRefresh then delivers a
    // single 7 for all of them, and a second ResumeRefresh finds nothing held and sends nothing.
    g_CentralCommand.refreshSuspended = true;
    g_CentralCommand.Broadcast(7);
    g_CentralCommand.Broadcast(7);
    g_CentralCommand.Broadcast(7);
    g_CentralCommand.Broadcast(13); // only code 7 is held back
    EXPECT_EQ(log, (std::vector<std::pair<int, int>>{{1, 13}}));
    g_CentralCommand.ResumeRefresh();
    EXPECT_EQ(log, (std::vector<std::pair<int, int>>{{1, 13}, {1, 7}}));
    g_CentralCommand.ResumeRefresh();
    EXPECT_EQ(log.size(), 2u);

    // Without a document there is nothing to refresh.
    g_CentralCommand.BroadcastRefresh();
    EXPECT_EQ(log.size(), 2u);
}

TEST(CentralCommand, CurrentPictureFallsBackToFirstRegistered)
{
    struct Picture : PictureBase {
        bool OnKey(wxKeyEvent&) override { return true; }
    } first, second;
    CentralCommand hub;
    EXPECT_EQ(hub.GetCurrentPicture(), nullptr);
    hub.RegisterPicture(&first);
    hub.RegisterPicture(&second);
    // Compared with the container's first entry and not with &first, because the order in which
    // the hub keeps its pictures need not be the order of registration.
    EXPECT_EQ(hub.GetCurrentPicture(), *hub.pictures.begin());
    // The saved picture is set by hand, and another one is then made current, so the restore has
    // something to change.
    hub.savedPicture = &second;
    hub.SetCurrentPicture(&first);
    hub.RestoreCurrentPicture();
    EXPECT_EQ(hub.GetCurrentPicture(), &second);
}

// Time moves only when a test changes the public field now. The counter stands still, and its
// frequency is 1 and not 0 so that a division by it stays defined.
class FakeClock : public Clock {
public:
    uint32_t TickMilliseconds() override { return 0; }
    int64_t PerformanceCounter() override { return 0; }
    int64_t PerformanceFrequency() override { return 1; }
    std::time_t Now() override { return now; }
    std::time_t now = 1000;
};

class SoundRecorder : public EngineLink {
public:
    explicit SoundRecorder(std::vector<std::string>* sounds) : sounds_(sounds) {}
    void PlayEngineSound(const std::string& name) override { sounds_->push_back(name); }

private:
    std::vector<std::string>* sounds_;
};

TEST(CentralCommand, DingsOnlyAfterFiveSeconds)
{
    FakeClock clock;
    // The fake clock is a local object, so the previous one is kept and must be put back before
    // the test returns; otherwise the program would go on using a destroyed clock.
    Clock* previous = SetClock(&clock);
    std::vector<std::string> sounds;
    InstallEngineLink(std::make_unique<SoundRecorder>(&sounds));
    CentralCommand hub;
    hub.MarkOperationStart();
    clock.now += 4;
    hub.DingIfSlow();
    EXPECT_TRUE(sounds.empty());
    // The limit itself counts as slow: after 1000 + 4 there is no sound, and at 1000 + 5, with
    // exactly five seconds gone, there is.
    clock.now += 1;
    hub.DingIfSlow();
    EXPECT_EQ(sounds, std::vector<std::string>{"ding.wav"});
    InstallEngineLink(nullptr);
    SetClock(previous);
}

TEST(CentralCommand, ItemNames)
{
    // Letters, digits, blanks and signs such as # ( ) $ % & pass. An underscore is allowed inside
    // a name but not at its start; the empty name, a hyphen, a dot and a byte above 127 are
    // refused.
    const std::pair<const char*, bool> cases[] = {
        {"", false},          {"_hidden", false},  {"Pump 1", true},    {"Tank#2 (north)", true},
        {"A$%&_b", true},     {"feed-pump", false}, {"valve.3", false}, {"caf\xe9", false},
    };
    for (const auto& [name, valid] : cases)
        EXPECT_EQ(CentralCommand::IsValidItemName(name), valid) << name;
}

TEST(CentralCommand, XmlEntitiesRoundTripAndAcceptTheOldForm)
{
    EXPECT_EQ(CentralCommand::EscapeXmlEntities("a&b"), "a&amp;b");
    EXPECT_EQ(CentralCommand::EscapeXmlEntities("<\"x\">"), "&lt;&quot;x&quot;&gt;");
    // The semicolon is optional when reading, so both "&amp;" and "&amp" give one character. An
    // "&" that starts no known name vanishes while the text after it stays: "x&am" gives "xam".
    const std::pair<const char*, const char*> unescape[] = {
        {"a&amp;b", "a&b"},                  // standard form
        {"a&ampb", "a&b"},                   // older files: no semicolon
        {"&lt&gt;&quot", "<>\""},
        {"a& b", "a b"},                     // an unknown "&" is dropped
        {"&", ""},
        {"x&am", "xam"},                     // a short tail is no entity
    };
    for (const auto& [in, out] : unescape)
        EXPECT_EQ(CentralCommand::UnescapeXmlEntities(in), out) << in;
    // Holds all four special characters at once. An escape that ran over its own output would turn
    // "<" into "&lt;" and then into "&amp;lt;", and the text would not come back the same.
    const std::string all = "tag <a href=\"x&y\"> & more";
    EXPECT_EQ(CentralCommand::UnescapeXmlEntities(CentralCommand::EscapeXmlEntities(all)), all);
}

// Keeps its order in a plain number, so a test decides what an entry reports as its current order.
// There is no window to raise.
class Entry : public OrderedEntry {
public:
    explicit Entry(int32_t order) : order(order) {}
    int32_t GetOrder() const override { return order; }
    bool SetOrder(int32_t value) override
    {
        order = value;
        return true;
    }
    void RaiseWindow() override {}
    int32_t order;
};

TEST(OrderedEntryRef, Ordering)
{
    Entry low(1), high(2);
    // Builds a reference through the setter of the wanted kind. The entry's own order (low 1, high
    // 2) is separate from the stored order given here, and the cases play one against the other.
    auto ref = [](int kind, OrderedEntry* entry, int32_t stored) {
        OrderedEntryRef r;
        if (kind == 1)
            r.SetKind1(entry, stored);
        else if (kind == 2)
            r.SetKind2(entry, stored);
        return r;
    };
    struct Case {
        OrderedEntryRef a, b;
        bool before, same;
    };
    // The stored order is compared first, with -1 as the smallest, then the kind, then the
    // entries' current orders. In the second row both stored orders are 3, so kind 2 goes first
    // although its entry's current order, 2, is greater than the other's 1.
    const Case cases[] = {
        {OrderedEntryRef(), OrderedEntryRef(), false, true},   // both empty: -1 against -1
        {ref(2, &high, 3), ref(1, &low, 3), true, false},      // kind 2 before kind 1 at equal stored order
        {ref(1, &low, 3), ref(2, &high, 3), false, false},
        {ref(1, &high, -1), ref(1, &low, 0), true, false},     // no stored order comes first
        {ref(1, &low, 0), ref(1, &high, -1), false, false},
        {ref(1, &high, 1), ref(1, &low, 2), true, false},      // stored orders decide
        {ref(1, &low, 5), ref(1, &high, 5), true, false},      // then the current orders
        {ref(1, &low, 5), ref(1, &low, 5), false, true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].a.IsBefore(cases[i].b), cases[i].before) << i;
        EXPECT_EQ(cases[i].a.IsSame(cases[i].b), cases[i].same) << i;
        // Not a column of the table: it must hold exactly when one of the other two does.
        EXPECT_EQ(cases[i].a.IsSameOrBefore(cases[i].b), cases[i].before || cases[i].same) << i;
    }
    // A null entry makes the reference empty whatever was to be stored: the 7 is not kept, the
    // order reads -1 and setting one is refused.
    OrderedEntryRef empty = ref(1, nullptr, 7);
    EXPECT_EQ(empty.kind, 0);
    EXPECT_EQ(empty.GetOrder(), -1);
    EXPECT_FALSE(empty.SetOrder(4));
}

TEST(UserOptions, DefaultsAndKeys)
{
    UserOptions options;
    EXPECT_EQ(options.flags, 0xC1FE07A);
    EXPECT_TRUE(options.IsDiscreteExecutive());
    EXPECT_EQ(options.GetIntervalBurst(), 10);
    EXPECT_EQ(options.GetMaxBalancePasses(), 15);
    EXPECT_EQ(options.format, "%.6g");
    EXPECT_EQ(options.fontName, "Arial");
    EXPECT_EQ(options.infinity, "????");
    EXPECT_FLOAT_EQ(options.runForRealTimeValue, -1.0f);
    EXPECT_FLOAT_EQ(options.fontHeightInch3D, 7.5f);
    EXPECT_EQ(options.backgroundRed, 190);
    EXPECT_EQ(options.gridColorGreen, 255);
    EXPECT_EQ(options.haloGreen, 255);

    auto keys = UserOptions::Keys();
    EXPECT_EQ(keys.size(), 80u);
    std::set<std::string> names;
    int perList[7] = {};
    for (const auto& key : keys) {
        // insert reports false for a name already in the set, so this fails on a duplicate key.
        EXPECT_TRUE(names.insert(key.name).second) << key.name;
        // An assertion that ends the test, because the list number is the index into perList on
        // the next line; a number above 6 would write past the array.
        ASSERT_TRUE(key.list == 1 || key.list == 4 || key.list == 5 || key.list == 6) << key.name;
        ++perList[key.list];
    }
    // The four counts add up to the 80 keys: 15 + 4 + 3 + 58. A new key changes its list's count
    // as well as the total.
    EXPECT_EQ(perList[1], 15);
    EXPECT_EQ(perList[4], 4);
    EXPECT_EQ(perList[5], 3);
    EXPECT_EQ(perList[6], 58);

    options.SetFlag(0x800, false);
    EXPECT_FALSE(options.IsFlagSet(0x800));
    options.SetFlag(0x800, true);
    EXPECT_TRUE(options.IsFlagSet(0x800));
    options.gridWidth = 3;
    options.format = "%g";
    options.ResetToDefaults();
    EXPECT_EQ(options.gridWidth, 20);
    EXPECT_EQ(options.format, "%.6g");
}

TEST(SplashWindow, Geometry)
{
    EXPECT_EQ(SplashWidthForSteps(0), 250);
    EXPECT_EQ(SplashWidthForSteps(-3), 250);
    EXPECT_EQ(SplashWidthForSteps(8), 250); // 7 x 20 + 52 = 192
    // The width is 20 for each step after the first plus 52, and at least 250: 19 x 20 + 52 = 432.
    // Zero and negative counts fall back to the minimum.
    EXPECT_EQ(SplashWidthForSteps(20), 432);

    const wxRect frame(20, 50, 12, 100);
    struct Case {
        float value, total;
        int height;
    };
    // The height is the share value / total of the frame's 100, held between 0 and 100. A total of
    // 0 and a value that is not a number give an empty bar, an infinite value a full one.
    const Case cases[] = {
        {50, 100, 50}, {150, 100, 100}, {-5, 100, 0}, {1, 0, 0},
        {std::numeric_limits<float>::quiet_NaN(), 1, 0}, {std::numeric_limits<float>::infinity(), 1, 100},
    };
    for (const Case& c : cases) {
        wxRect filled = SplashFilledRect(frame, c.value, c.total);
        EXPECT_EQ(filled.height, c.height) << c.value << "/" << c.total;
        // The bar grows upwards from the frame's last row: height 0 gives y 149, height 50 gives y
        // 99. Left edge and width stay the frame's.
        EXPECT_EQ(filled.y, 50 + 100 - c.height - 1);
        EXPECT_EQ(filled.x, 20);
        EXPECT_EQ(filled.width, 12);
    }
}

TEST(VirtualKeys, TableMapsWxCodesToStoredCodes)
{
    // Several keys share one stored code: small and capital letters, both Enter keys, and '=' with
    // '+'. The keypad's 5 has a code of its own, apart from the digit row. A key the table does
    // not know gives 0.
    const std::pair<int, int> cases[] = {
        {'a', 'A'},       {'Z', 'Z'},          {'7', '7'},       {WXK_F1, 0x70},     {WXK_F10, 0x79},
        {WXK_RETURN, 13}, {WXK_NUMPAD_ENTER, 13}, {WXK_PAUSE, 0x13}, {WXK_ESCAPE, 0x1B}, {WXK_LEFT, 0x25},
        {WXK_SHIFT, 0x10}, {WXK_CONTROL, 0x11}, {WXK_NUMPAD5, 0x65}, {WXK_DELETE, 0x2E}, {0x1234, 0},
        {'=', 0xBB},      {'+', 0xBB},         {',', 0xBC},      {'-', 0xBD},        {'.', 0xBE},
    };
    for (const auto& [wxKey, virtualKey] : cases)
        EXPECT_EQ(VirtualKeyFromWxKey(wxKey), virtualKey) << wxKey;
}

TEST(MessagePane, TextOfTheLog)
{
    // An empty log gives an empty text even when messages were lost. Otherwise the lost count
    // decides merely whether the closing line appears; the number itself is not written.
    EXPECT_EQ(MessagePaneText({}, 0), "");
    EXPECT_EQ(MessagePaneText({}, 3), "");
    EXPECT_EQ(MessagePaneText({"one", "two"}, 0), "one\ntwo\n\n\n");
    EXPECT_EQ(MessagePaneText({"one"}, 2), "one\n\n***Too many messages for the buffer.\n\n");
}

} // namespace
} // namespace tarvik

namespace tarvik {
namespace {

// Opaque objects for the hub: only their addresses matter to it.
struct Objects {
    // Eight numbers give eight distinct addresses: the first four serve as objects, the last four
    // as ports, so indices run from 0 to 3. The pointers may be compared and passed on but not
    // read through.
    int storage[8] = {};
    SimObjBase* object(int i) { return reinterpret_cast<SimObjBase*>(&storage[i]); }
    Port* port(int i) { return reinterpret_cast<Port*>(&storage[4 + i]); }
};

// A tiny plant with fixed answers: objects 0 and 1 are custom, 2 is a process area, 3 is neither;
// object 0 lies in area 2, and port 0 is joined to port 1. Tests set the public switches
// beforehand and read the other fields afterwards to see what the hub asked for.
class FakeSimulation : public SimulationLink {
public:
    explicit FakeSimulation(Objects& objects) : o(objects) {}
    ObjectKind KindOf(const SimObjBase* object) const override
    {
        if (object == o.object(0) || object == o.object(1))
            return ObjectKind::Custom;
        return object == o.object(2) ? ObjectKind::ProcessArea : ObjectKind::Other;
    }
    SimObj* AsSimObj(SimObjBase* object) const override { return reinterpret_cast<SimObj*>(object); }
    SimObjBase* ProcessAreaOf(const SimObj* object) const override
    {
        return reinterpret_cast<const SimObjBase*>(object) == o.object(0) ? o.object(2) : nullptr;
    }
    void SetCurrentProcessArea(SimObjBase* area) override { currentArea = area; }
    bool GetConnection(const Port* port, PortEnds& ends) const override
    {
        // Only port 0 reports the connection. Port 1, though its other end, answers false and
        // serves as the unconnected port.
        if (port != o.port(0))
            return false;
        // The order is the other port, the owner of the asked port, the owner of the other port.
        ends = {o.port(1), o.object(0), o.object(1)};
        return true;
    }
    bool DisconnectPort(SimObjBase*, Port*) override { return disconnects; }
    void DropPendingPlugConnection() override { ++dropped; }
    void SetBuildRequired() override { buildRequired = true; }
    void RunHandler(ProcedureForSimObj*) override
    {
        // Three ways to fail: code 8 with a text to report, code 6, and an exception that is no
        // ExceptionCode at all. With 0 the handler simply returns.
        if (handlerThrows == 1)
            throw ExceptionCode(8, -1, "handler text");
        if (handlerThrows == 2)
            throw ExceptionCode(6, -1, "quiet");
        if (handlerThrows == 3)
            throw std::runtime_error("anything");
    }
    void PostMessage(const std::string& text) override { posts.push_back(text); }
    AutoStartSettings GetAutoStartSettings() const override { return settings; }
    bool HasProcedure(const SimObjBase* object) const override { return object == o.object(1); }
    void EvaluateProcedure(SimObjBase* object) override
    {
        // Noted before the throw, so a procedure that fails still counts as having been run.
        evaluated.push_back(object);
        if (procedureThrows)
            throw ExceptionCode(8, -1, "start failed");
    }
    bool IsRunActive() const override { return running; }
    void RememberRunMode() override { rememberedMode = true; }
    void RequestRunStop() override { stopRequested = true; }
    void SetPendingRun() override { pendingRun = true; }

    Objects& o;
    SimObjBase* currentArea = nullptr;
    bool disconnects = true, buildRequired = false, procedureThrows = false, running = false;
    bool rememberedMode = false, stopRequested = false, pendingRun = false;
    int dropped = 0, handlerThrows = 0;
    std::vector<std::string> posts;
    std::vector<SimObjBase*> evaluated;
    AutoStartSettings settings;
};

class HubServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto owned = std::make_unique<FakeSimulation>(objects);
        // Taken before the move, after which owned is empty. The link owns the fake, so this
        // pointer is good until TearDown installs null.
        sim = owned.get();
        InstallSimulationLink(std::move(owned));
    }
    void TearDown() override { InstallSimulationLink(nullptr); }

    Objects objects;
    FakeSimulation* sim = nullptr;
    std::vector<std::pair<int, int>> log;
};

TEST_F(HubServices, SelectionKeepsOnlyCustomObjectsAndAreas)
{
    CentralCommand& hub = g_CentralCommand; // views register with the program's hub
    hub.CloseFloatingWindows();
    RecordingView view(&log, 1);
    hub.selectedPort = 3;
    hub.SetSelectedObject(objects.object(3), true); // a plain object: nothing selected, nothing changes
    EXPECT_EQ(hub.selectedObject, nullptr);
    EXPECT_EQ(hub.selectedPort, 3);

    // With false the selection changes without a code to the views. The port chosen on the
    // previous object is forgotten.
    hub.SetSelectedObject(objects.object(0), false);
    EXPECT_EQ(hub.selectedObject, objects.object(0));
    EXPECT_EQ(hub.selectedSimObj, reinterpret_cast<SimObj*>(objects.object(0)));
    EXPECT_EQ(sim->currentArea, objects.object(2)); // the object's own area
    EXPECT_EQ(hub.selectedPort, 0);

    // A process area is selected as an object, but it is no SimObj, so that second pointer must
    // become null. It is also its own current area.
    hub.SetSelectedObject(objects.object(2), true);
    EXPECT_EQ(hub.selectedSimObj, nullptr);
    EXPECT_EQ(sim->currentArea, objects.object(2));
    hub.selectedPort = 5;
    hub.SetSelectedObject(objects.object(2), true); // the same again: no code, port kept
    EXPECT_EQ(hub.selectedPort, 5);
    // Of the four calls one sent code 4: the change to the area with true. The plain object, the
    // silent selection and the repeated one sent nothing.
    EXPECT_EQ(log, (std::vector<std::pair<int, int>>{{1, 4}}));
}

TEST_F(HubServices, DisconnectPort)
{
    CentralCommand& hub = g_CentralCommand; // views register with the program's hub
    hub.CloseFloatingWindows();
    RecordingView view(&log, 1);
    try {
        hub.DisconnectPort(nullptr);
        // Reached only if the call returned without throwing, which would otherwise pass
        // unnoticed. The number at the end of the text tells the failures apart: 1 for a null
        // port, 3 for a refusal by the simulation.
        ADD_FAILURE();
    } catch (const ExceptionCode& e) {
        EXPECT_EQ(e.code, 8);
        EXPECT_EQ(e.text, "CentralCommand::DisconnectPort, 1");
    }
    hub.DisconnectPort(objects.port(1)); // not connected: nothing
    EXPECT_TRUE(log.empty());
    hub.DisconnectPort(objects.port(0));
    // The hub keeps both ports and both owners of the last disconnection, so a view that receives
    // code 3 can find out what was separated.
    EXPECT_EQ(hub.lastDisconnectPort, objects.port(0));
    EXPECT_EQ(hub.lastDisconnectOtherEnd, objects.port(1));
    EXPECT_EQ(hub.lastDisconnectOwner, objects.object(0));
    EXPECT_EQ(hub.lastDisconnectOtherOwner, objects.object(1));
    EXPECT_TRUE(sim->buildRequired);
    EXPECT_EQ(sim->dropped, 1);
    EXPECT_EQ(log, (std::vector<std::pair<int, int>>{{1, 3}}));

    sim->disconnects = false;
    try {
        hub.DisconnectPort(objects.port(0));
        ADD_FAILURE();
    } catch (const ExceptionCode& e) {
        EXPECT_EQ(e.text, "CentralCommand::DisconnectPort, 3");
    }
    // Still 1 from the successful call: a refused disconnection drops no pending connection.
    EXPECT_EQ(sim->dropped, 1);
}

TEST_F(HubServices, CallHandlerLetsNothingEscape)
{
    CentralCommand& hub = g_CentralCommand; // views register with the program's hub
    hub.CloseFloatingWindows();
    RecordingView view(&log, 1);
    struct Case {
        int throws;
        std::vector<std::string> posts;
        std::size_t codes;
    };
    // Code 8 posts the exception's own text, code 6 is swallowed without a word, and any other
    // exception posts a fixed text. Whenever something is posted, the views get one code as well.
    const Case cases[] = {
        {0, {}, 0},
        {1, {"handler text"}, 1},
        {2, {}, 0},
        {3, {"*** Handler failed due to internal software error.  Try building the engine."}, 1},
    };
    for (const Case& c : cases) {
        sim->posts.clear();
        log.clear();
        sim->handlerThrows = c.throws;
        EXPECT_NO_THROW(hub.CallHandler(nullptr));
        EXPECT_EQ(sim->posts, c.posts) << c.throws;
        EXPECT_EQ(log.size(), c.codes) << c.throws;
    }
}

TEST_F(HubServices, AutoStart)
{
    CentralCommand hub;
    // Without this the hub would take the refusal path tried further down.
    hub.videoCapable = true;
    // A run in progress has to be remembered and stopped before the start settings are applied.
    sim->running = true;
    sim->settings.startArea = objects.object(2);
    // Object 1 is the one with a procedure. It is evaluated, and startRunning is then left aside.
    sim->settings.startObject = objects.object(1);
    sim->settings.startRunning = true;
    hub.RunAutoStart();
    EXPECT_TRUE(hub.autoStartRan);
    EXPECT_TRUE(sim->rememberedMode);
    EXPECT_TRUE(sim->stopRequested);
    EXPECT_EQ(hub.selectedObject, objects.object(2));
    EXPECT_EQ(sim->evaluated, std::vector<SimObjBase*>{objects.object(1)});
    EXPECT_FALSE(sim->pendingRun); // the start procedure decides instead

    // A start object without a procedure: the start-running flag asks for a run.
    sim->settings.startObject = objects.object(0);
    // Has no effect on this second start, as object 0 has no procedure to throw. It matters below,
    // where the end procedure of object 1 fails.
    sim->procedureThrows = true;
    hub.RunAutoStart();
    EXPECT_TRUE(sim->pendingRun);

    // Without video the run is refused and reported as a termination.
    CentralCommand noVideo;
    sim->posts.clear();
    sim->evaluated.clear();
    sim->settings.endObject = objects.object(1);
    noVideo.RunAutoStart();
    ASSERT_FALSE(sim->posts.empty());
    EXPECT_EQ(sim->posts[0], "This computer is unable to support the video requirements of the simulation.");
    // The refusal comes before the start settings are used but still leads to the end procedure.
    // Its exception is caught and posted last, after the message about the video.
    EXPECT_EQ(sim->evaluated, std::vector<SimObjBase*>{objects.object(1)}); // the end procedure ran
    EXPECT_EQ(sim->posts.back(), "start failed");

    // Before any auto-start, a termination report does nothing.
    CentralCommand fresh;
    sim->evaluated.clear();
    // This hub has not run an auto-start, so the end object, though still set, is not evaluated.
    fresh.ReportUnexpectedTermination();
    EXPECT_TRUE(sim->evaluated.empty());
}

// The shutdown's steps as the subsystems see them, in order.
struct ShutdownSteps {
    std::vector<std::string> steps;
};

// This fake and the three after it append to one shared list, which makes the order of steps
// across different subsystems visible.
class ShutdownSimulation : public SimulationLink {
public:
    explicit ShutdownSimulation(ShutdownSteps& s) : s_(s) {}
    void StopExecutive() override { s_.steps.push_back("stop executive"); }
    void ReleaseDigitalStateNames() override { s_.steps.push_back("release state names"); }

private:
    ShutdownSteps& s_;
};

class ShutdownEngine : public EngineLink {
public:
    explicit ShutdownEngine(ShutdownSteps& s) : s_(s) {}
    void StopEngineSounds() override
    {
        // Looks at the parser at the moment the sounds stop. The text therefore proves that both
        // the table and the lexer were released before this step, which the order of calls alone
        // could not show.
        s_.steps.push_back(SharedParseTable() || SharedLexer() ? "stop sounds" : "stop sounds, parser released");
    }
    void StopEngine() override { s_.steps.push_back("stop engine"); }

private:
    ShutdownSteps& s_;
};

class ShutdownSceneEditor : public SceneEditorLink {
public:
    explicit ShutdownSceneEditor(ShutdownSteps& s) : s_(s) {}
    void ReleaseProcedureCaller() override { s_.steps.push_back("release procedure caller"); }

private:
    ShutdownSteps& s_;
};

class ShutdownLibraries : public LibraryLink {
public:
    explicit ShutdownLibraries(ShutdownSteps& s) : s_(s) {}
    void ClearLibraries() override { s_.steps.push_back("release libraries"); }
    bool UnitConverterChanged() const override { return false; }
    void ReleaseUnitConverter() override { s_.steps.push_back("release units"); }

private:
    ShutdownSteps& s_;
};

// The links hold references to s, so TearDown removes all four while it still exists. The list
// once is the full order expected of one shutdown.
class Shutdown : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallSimulationLink(std::make_unique<ShutdownSimulation>(s));
        InstallEngineLink(std::make_unique<ShutdownEngine>(s));
        InstallSceneEditorLink(std::make_unique<ShutdownSceneEditor>(s));
        InstallLibraryLink(std::make_unique<ShutdownLibraries>(s));
        // Creating a parser loads the shared tables, which stay after the object itself is gone.
        // Without them the check for a released parser would pass with nothing released.
        AlphaCreatingParser loadsTheTables;
    }
    void TearDown() override
    {
        InstallSimulationLink(nullptr);
        InstallEngineLink(nullptr);
        InstallSceneEditorLink(nullptr);
        InstallLibraryLink(nullptr);
    }

    ShutdownSteps s;
    const std::vector<std::string> once = {
        "stop sounds, parser released", "stop executive", "stop engine", "release procedure caller",
        "release state names", "release libraries", "release units",
    };
};

TEST_F(Shutdown, CloseAllRunsItsStepsInOrderAndOnlyOnce)
{
    ASSERT_NE(SharedParseTable(), nullptr);
    CentralCommand hub;
    hub.CloseAll();
    EXPECT_TRUE(hub.IsClosing());
    EXPECT_EQ(SharedParseTable(), nullptr);
    EXPECT_EQ(SharedLexer(), nullptr);
    EXPECT_EQ(s.steps, once);
    // The frame's Destroy calls it again after a close request.
    hub.CloseAll();
    // The list is unchanged: a second call must not stop or release anything again.
    EXPECT_EQ(s.steps, once);
}

TEST_F(Shutdown, RequestCloseActsOnlyOnce)
{
    CentralCommand hub;
    // No main frame: the first request ends the program through code 9.
    try {
        // The shutdown's steps are run and the program is then ended by an exception with an empty
        // text, so there is nothing to report to the user.
        hub.RequestClose();
        ADD_FAILURE() << "no code 9";
    } catch (const ExceptionCode& error) {
        EXPECT_EQ(error.code, 9);
        EXPECT_EQ(error.text, "");
    }
    // The second request returns quietly: no exception, and the steps stay at one round.
    EXPECT_NO_THROW(hub.RequestClose());
    EXPECT_EQ(s.steps, once);
}

TEST(FloatingPanes, LayoutFollowsTheBorderBits)
{
    // w 400, h 300, N 20, E 30, S 40, W 50.
    struct Case {
        uint32_t flags;
        int northWidth, westHeight;
    };
    // The bits decide which pane gets a shared corner. With none, north has what lies between west
    // and east, 400 - 50 - 30 = 320. 0x20000 gives it east's 30, 0x100000 west's 50 while west
    // loses 20 of its height; with both, north spans the full 400.
    const Case cases[] = {
        {0, 400 - 50 - 30, 300},
        {0x20000, 400 - 50, 300},
        {0x40000, 320, 300 - 40},
        {0x100000, 400 - 30, 300 - 20},
        {0x100000 | 0x20000, 400, 300 - 20},
        {0x100000 | 0x80000, 370, 300 - 20 - 40},
    };
    for (const Case& c : cases) {
        FloatingLayout layout = ComputeFloatingLayout(400, 300, 20, 30, 40, 50, c.flags);
        // The centre does not depend on the bits: 400 - 50 - 30 = 320 wide and 300 - 20 - 40 = 240
        // high, starting at west's width and north's height.
        EXPECT_EQ(layout.centre, wxRect(50, 20, 320, 240)) << c.flags;
        EXPECT_EQ(layout.north, wxRect(0, 0, c.northWidth, 20)) << c.flags;
        EXPECT_EQ(layout.west, wxRect(0, 20, 50, c.westHeight)) << c.flags;
    }
    // The borders need more room than there is: 10 - 50 - 30 would be -70. Sizes stop at 0 and do
    // not turn negative.
    FloatingLayout tiny = ComputeFloatingLayout(10, 10, 20, 30, 40, 50, 0);
    EXPECT_EQ(tiny.centre.width, 0);
    EXPECT_EQ(tiny.centre.height, 0);
    EXPECT_EQ(tiny.north.width, 0);
}

TEST(FloatingPanes, BorderPanesTakeOnlyPictureCodesAndOnlyWhenShown)
{
    class Pane : public FloatingPane {
    public:
        wxWindow* GetWindow() override { return nullptr; }
        PictureBase* GetPicture() override { return nullptr; }
        void Notify(const NotificationCode* code) override { codes.push_back(code->code); }
        std::vector<int> codes;
    } panes[5];
    FloatingViewPanes record;
    for (int i = 0; i < 5; ++i)
        record.panes[i] = &panes[i];
    // The options are shared by the whole program, so the two sizes changed here are put back at
    // the end.
    const int32_t savedNorth = g_UserOptions.northHeight, savedEast = g_UserOptions.eastWidth;
    // A border pane counts as shown when its size is above 0: north with 10 is, east with 0 is
    // not.
    g_UserOptions.northHeight = 10;
    g_UserOptions.eastWidth = 0;
    // Codes 4 and 13 go to the centre but not to a border; 3, 7 and 19 also reach a border that is
    // shown.
    for (int code : {3, 4, 7, 13, 19})
        record.Notify(NotificationCode{code, 0});
    EXPECT_EQ(panes[FloatingViewPanes::Centre].codes, (std::vector<int>{3, 4, 7, 13, 19}));
    EXPECT_EQ(panes[FloatingViewPanes::North].codes, (std::vector<int>{3, 7, 19}));
    EXPECT_TRUE(panes[FloatingViewPanes::East].codes.empty());
    g_UserOptions.northHeight = savedNorth;
    g_UserOptions.eastWidth = savedEast;
}

} // namespace
} // namespace tarvik
