// The run-time's files and records: the executable trailer built byte by byte,
// configuration version gates, the dynamic-data block, trends and their
// export, hot keys, scenarios with their test actions, and the quiz list.
#include "core/archive/paths.h"
#include "dcs/ud_server.h"
#include "simulation/objects/process_area.h"
#include "simulation/runtime/config_file.h"
#include "simulation/runtime/dynamic.h"
#include "simulation/runtime/trailer.h"
#include "language/values/numobj.h"
#include "language/values/object_values.h"
#include "runtime_test_support.h"
#include "sim_test_support.h"

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <chrono>
#include <climits>
#include <functional>
#include <iterator>
#include <fstream>
#include <set>
#include <sstream>

namespace tarvik {
namespace {

using testing::Bytes;
using testing::ExecutiveTest;

std::string Le(int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[static_cast<size_t>(i)] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff);
    return s;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Files : public ExecutiveTest {};

TEST_F(Files, TrailerOfShortAndChunkSizedFiles) {
    PackedFileTrailerReader reader;
    const std::string small = Path("small");
    std::string fifty(50, '\0');
    for (size_t i = 0; i < fifty.size(); ++i)
        fifty[i] = static_cast<char>(i + 1);
    WriteFile(small, fifty);
    ASSERT_TRUE(reader.ReadTrailer(small));
    EXPECT_EQ(std::string(reader.Trailer().begin(), reader.Trailer().end()), std::string(54, '\0') + fifty);

    // 64000 bytes and 50 more: the trailer spans the two chunks.
    std::string body(64050, 'x');
    std::string tail = Le(1000) + Le(2000) + Le(3000) + std::string(92, 't');
    body.replace(body.size() - tail.size(), tail.size(), tail);
    const std::string exe = Path("exe");
    WriteFile(exe, body);
    EXPECT_EQ(reader.GetArchiveOffset(exe), 1000);
    EXPECT_EQ(reader.GetIODatabaseOffset(exe), 2000);
    EXPECT_EQ(reader.GetArchiveOffset(Path("missing")), -1);
    EXPECT_TRUE(reader.ReadServerTypeList(Path("missing")).empty());
}

TEST_F(Files, ServerTypeListStopsAtTheBytesRead) {
    struct Case {
        std::string list;
        int32_t listOffset;
        std::vector<int32_t> codes;
    };
    const Case cases[] = {
        {Le(3) + Le(4) + Le(5) + Le(4), 16, {4, 5, 4}},
        {Le(0), 16, {}},
        {Le(-2) + Le(4), 16, {}},
        // A count beyond the data: only the codes the bytes read hold (the
        // list's two, then the trailer's 104 bytes as 26 more).
        {Le(1000000) + Le(4) + Le(2), 16, {4, 2, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                           0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {Le(1) + Le(4), 1 << 30, {}},                 // an offset past the file: nothing appended
    };
    for (const Case& c : cases) {
        // 16 bytes of program, the list, then the trailer.
        std::string file = std::string(16, 'p') + c.list;
        file += Le(0) + Le(0) + Le(c.listOffset) + std::string(92, '\0');
        const std::string path = Path("list");
        WriteFile(path, file);
        PackedFileTrailerReader reader;
        EXPECT_EQ(reader.ReadServerTypeList(path), c.codes) << c.list.size();
    }
}

TEST_F(Files, OnlyAConsistentTrailerMarksAnAppendedSimulation) {
    struct Case {
        int32_t archive, io, list, count;
        bool holds;
    };
    // 16 bytes of program, 8 of simulation, 8 of tags, then the list (two
    // codes) at 32 and the trailer at 44.
    const Case cases[] = {
        {16, 24, 32, 2, true},
        {16, 16, 32, 2, true},   // no tags
        {0, 24, 32, 2, false},   // nothing in front: no program
        {24, 16, 32, 2, false},  // parts out of order
        {16, 24, 28, 2, false},  // the list does not end at the trailer
        {16, 24, 32, 3, false},
        {16, 24, 32, -1, false},
        {16, 24, 1 << 30, 2, false},
    };
    for (const Case& c : cases) {
        const std::string path = Path("packed");
        WriteFile(path, std::string(32, 'p') + Le(c.count) + Le(4) + Le(4) + Le(c.archive) + Le(c.io) + Le(c.list) +
                            std::string(92, '\0'));
        PackedFileTrailerReader reader;
        EXPECT_EQ(reader.HoldsAppendedSimulation(path), c.holds) << c.archive << " " << c.io << " " << c.list;
    }
    PackedFileTrailerReader reader;
    EXPECT_FALSE(reader.HoldsAppendedSimulation("/proc/self/exe")); // a plain program
    EXPECT_FALSE(reader.HoldsAppendedSimulation(Path("missing")));
}

TEST_F(Files, ConfigurationVersionsAndMarkers) {
    struct Case {
        float version;
        int32_t marker;
        float answer;
        std::string logged;
        std::string shown;
    };
    const Case cases[] = {
        {2.2961f, 1, -1.0f, "This executable is not able to read a file of version 2.296100.", ""},
        {0.5f, 1, -1.0f, "Invalid version 0.500000 encountered.  Unable to read file.", ""},
        {2.0f, 2, -1.0f, "", "Tarvik: The file you are trying to load does not contain valid data."},
    };
    for (const Case& c : cases) {
        GetMessageLog().ClearLog();
        notice.shown.clear();
        float answer = 0;
        testing::ReadBytes(Bytes().Float(c.version).Long(c.marker).Long(0).str(), [&](Archive& ar) {
            answer = DeserializeConfiguration(*executive, ar, 0);
        });
        EXPECT_EQ(answer, c.answer) << c.version;
        EXPECT_EQ(LogTexts(), c.logged.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.logged});
        EXPECT_EQ(notice.shown, c.shown.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.shown});
    }
}

TEST_F(Files, OldestFileReadsWithEveryGateClosed) {
    // Version 1.0: no marker, no IO list, no static list; then the dynamic
    // list, text, marker, no items, the (empty) dynamic block.
    Bytes b;
    b.Float(1.0f).EmptyList().String("notes").Long(1).Long(0);
    b.Float(1.0f).Long(2).Long(0).Long(0); // dynamic block: objects, no items
    float answer = 0;
    testing::ReadBytes(b.str(), [&](Archive& ar) { answer = DeserializeConfiguration(*executive, ar, 0); });
    EXPECT_EQ(answer, 1.0f);
    EXPECT_EQ(System().configurationText, "notes");
    EXPECT_FALSE(System().startFlagA);
    EXPECT_TRUE(System().startFlagB);
}

TEST_F(Files, ConfigurationRoundTripKeepsTablesAndCutsAreaCycles) {
    auto* outer = static_cast<ProcessArea*>(System().Add(kTypeProcessArea, true));
    outer->SetName("Outer");
    auto* inner = static_cast<ProcessArea*>(System().Add(kTypeProcessArea, true));
    inner->SetName("Inner");
    SimObj* tank = Make("Tank");
    NumObj* level = tank->dynamicVariables.AddLocalFloat("Level");
    inner->SetProcessArea(outer);
    outer->SetProcessArea(inner); // each inside the other
    outer->processAreaId = inner->id;
    inner->processAreaId = outer->id;
    Scenario* quiz = executive->tables.scenarios.AddScenario("Drill & test", "Fill <the> tank");
    TestAction action;
    action.itemA = tank;
    action.variableA = level;
    action.condition = 4;
    action.threshold = 5.0f;
    action.name = "check";
    quiz->AddAction(3.0f, action);
    HotKey key;
    key.keyCode = 112;
    key.SetArea(inner);
    executive->tables.areaHotKeys.keys.push_back(key);
    executive->tables.trends.AddTrendExport(tank, level, 10, 1, Path("level.csv"));
    executive->tables.watchA.push_back({1, tank, level, "watch"});

    const std::string sos = Path("cycle.sos");
    executive->Save(&sos, nullptr, 0, false);
    ASSERT_TRUE(notice.shown.empty());
    GetMessageLog().ClearLog();
    ASSERT_TRUE(executive->Open(sos, true, "")) << ::testing::PrintToString(LogTexts());
    auto* outer2 = System().FindItemByName("Outer", 0);
    auto* inner2 = System().FindItemByName("Inner", 0);
    ASSERT_TRUE(outer2 && inner2);
    // The walk up each chain ends: one link of the cycle is cut, with a message.
    for (SimObjBase* start : {outer2, inner2}) {
        int steps = 0;
        for (SimObjBase* at = start; at->processArea && steps < 5; at = at->processArea)
            ++steps;
        EXPECT_LT(steps, 5);
    }
    EXPECT_EQ(System().GetItemFullName(inner2).find("Inner"), System().GetItemFullName(inner2).size() - 5);
    bool told = false;
    for (const std::string& t : LogTexts())
        told = told || t.find("inside itself") != std::string::npos;
    EXPECT_TRUE(told) << ::testing::PrintToString(LogTexts());

    Scenario* back = executive->tables.scenarios.FindScenario("Drill & test");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->description, "Fill <the> tank");
    ASSERT_EQ(back->actions.size(), 1u);
    SimObj* tank2 = static_cast<SimObj*>(System().FindItemByName("Tank", 0));
    EXPECT_EQ(back->actions.begin()->second.itemA, tank2);
    EXPECT_EQ(back->actions.begin()->second.variableA, tank2->FindVariable("Level"));
    ASSERT_EQ(executive->tables.areaHotKeys.keys.size(), 1u);
    EXPECT_EQ(executive->tables.areaHotKeys.FindAreaForKey(112, 0), inner2);
    EXPECT_EQ(executive->tables.trends.Exports().count(Path("level.csv")), 1u);
    ASSERT_EQ(executive->tables.watchA.size(), 1u);
    EXPECT_EQ(executive->tables.watchA[0].variable, tank2->FindVariable("Level"));

    // The quiz list of the saved file, plain and escaped XML.
    EXPECT_TRUE(ExportQuizList(sos, Path("quiz.txt"), false));
    EXPECT_EQ(ReadFile(Path("quiz.txt")), "1\nDrill & test\nFill <the> tank\n");
    EXPECT_FALSE(ExportQuizList(sos, Path("no/such/folder/quiz.txt"), false));
    ExportQuizList(sos, Path("quiz.xml"), true);
    EXPECT_EQ(ReadFile(Path("quiz.xml")),
              "<QuizList>\n<Quiz name=\"Drill &amp; test\" description=\"Fill &lt;the&gt; tank\"/>\n</QuizList>\n");
    ExportQuizList(Path("nothing.sos"), Path("quiz.txt"), false);
    EXPECT_EQ(ReadFile(Path("quiz.txt")), "-3Problem file name:" + Path("nothing.sos"));
    EXPECT_EQ(ReadIoSystemCodes(sos), std::vector<int32_t>{0});
    EXPECT_EQ(ReadIoSystemCodes(Path("nothing.sos")), std::vector<int32_t>{-1});
}

TEST_F(Files, ADamagedReferenceMarkerAbandonsTheRead) {
    Make("Tank");
    std::stringbuf out;
    {
        Archive ar(&out, true);
        SerializeConfiguration(*executive, ar, 0);
    }
    std::string bytes = out.str();
    const float marker = 111.222f;
    const std::string pattern(reinterpret_cast<const char*>(&marker), sizeof marker);
    const size_t at = bytes.find(pattern);
    ASSERT_NE(at, std::string::npos);
    bytes[at] = static_cast<char>(bytes[at] ^ 1);
    GetMessageLog().ClearLog();
    float answer = 0.0f;
    testing::ReadBytes(bytes, [&](Archive& ar) { answer = DeserializeConfiguration(*executive, ar, 0); });
    EXPECT_EQ(answer, -1.0f); // reported, never thrown
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"SimObjBase::Deserialize2() bad reference marker"});
}

std::string SavedConfiguration(SimulationExecutive& executive) {
    std::stringbuf out;
    {
        Archive ar(&out, true);
        SerializeConfiguration(executive, ar, 0);
    }
    return out.str();
}

float LoadedConfiguration(SimulationExecutive& executive, const std::string& bytes) {
    float answer = 0.0f;
    testing::ReadBytes(bytes, [&](Archive& ar) { answer = DeserializeConfiguration(executive, ar, 0); });
    return answer;
}

// Where two byte strings first differ (npos when they are equal), so that a
// failure names a place rather than printing both files.
size_t FirstDifference(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return i;
    return a.size() == b.size() ? std::string::npos : n;
}

// Every port of every item with its partner, by names, so that two systems compare.
std::vector<std::string> Connections(SimulationObjectSystem& system) {
    std::vector<std::string> list;
    for (auto& [id, base] : system.Items()) {
        if (!base->IsKindOf(kTypeSimObj))
            continue;
        for (auto& port : static_cast<SimObj*>(base.get())->ports)
            list.push_back(base->GetName() + "." + port->name + " " +
                           (port->peer ? port->peer->owner->GetName() + "." + port->peer->name : "-"));
    }
    return list;
}

// Plants of several shapes read back to the same bytes and the same joins:
// chains, an item joined to itself, an item with enough ports to index them,
// values of several kinds, texts empty and not, areas.
TEST_F(Files, ReloadedPlantsSaveTheSameBytes) {
    struct Case {
        const char* what;
        std::function<void()> build;
    };
    const std::vector<Case> cases = {
        {"empty", [] {}},
        {"bare item", [&] { Make("Bare"); }},
        {"chain",
         [&] {
             SimObj* previous = nullptr;
             for (int i = 0; i < 6; ++i) {
                 SimObj* item = Make("Unit" + std::to_string(i));
                 item->description = i % 2 ? "odd unit" : "";
                 item->dynamicVariables.AddLocalFloat("Flow")->SetFloat(static_cast<float>(i) + 0.5f);
                 item->staticVariables.AddLocalLong("Size")->SetLong(i * 7);
                 item->staticVariables.AddString("Tag")->SetString(i % 2 ? "" : "tag text");
                 for (const char* port : {"in1", "in2", "out1", "out2"})
                     item->AddPort(port, flow, 0);
                 if (previous) {
                     ASSERT_TRUE(previous->Connect("out1", item, "in1"));
                     ASSERT_TRUE(previous->Connect("out2", item, "in2"));
                 }
                 previous = item;
             }
         }},
        {"joined to itself",
         [&] {
             SimObj* loop = Make("Loop");
             loop->AddPort("a", flow, 0);
             loop->AddPort("b", flow, 0);
             loop->AddPort("c", flow, 0);
             ASSERT_TRUE(loop->Connect("a", loop, "b"));
         }},
        {"many ports",
         [&] {
             SimObj* left = Make("Left");
             SimObj* right = Make("Right");
             auto* area = static_cast<ProcessArea*>(System().Add(kTypeProcessArea, true));
             area->SetName("Area");
             for (int i = 0; i < 24; ++i) {
                 left->AddPort("p" + std::to_string(i), flow, 0);
                 right->AddPort("q" + std::to_string(i), flow, 0);
             }
             for (int i = 0; i < 24; i += 2)
                 ASSERT_TRUE(left->Connect("p" + std::to_string(i), right, "q" + std::to_string(23 - i)));
             ASSERT_TRUE(area->AddMember(left));
         }},
    };
    for (const Case& c : cases) {
        System().Clear();
        c.build();
        // Values made in code without a unit take their default one when
        // read, so the bytes are compared from the first load on.
        const std::vector<std::string> joins = Connections(System());
        ASSERT_NE(LoadedConfiguration(*executive, SavedConfiguration(*executive)), -1.0f) << c.what;
        const std::string saved = SavedConfiguration(*executive);
        GetMessageLog().ClearLog();
        ASSERT_NE(LoadedConfiguration(*executive, saved), -1.0f) << c.what;
        EXPECT_EQ(Connections(System()), joins) << c.what;
        EXPECT_EQ(FirstDifference(SavedConfiguration(*executive), saved), std::string::npos) << c.what;
        EXPECT_TRUE(LogTexts().empty()) << c.what << ::testing::PrintToString(LogTexts());
    }
}

// A reference to a port its partner does not have leaves that port free and
// every later port of the item joined to its own partner, whichever side
// reads first.
TEST_F(Files, AReferenceToAMissingPortLeavesTheOtherJoins) {
    SimObj* first = Make("First");
    SimObj* second = Make("Second");
    for (const char* port : {"p1", "p2", "p3"})
        first->AddPort(port, flow, 0);
    for (const char* port : {"missing", "q2", "q3"})
        second->AddPort(port, flow, 0);
    ASSERT_TRUE(first->Connect("p1", second, "missing"));
    ASSERT_TRUE(first->Connect("p2", second, "q2"));
    ASSERT_TRUE(first->Connect("p3", second, "q3"));
    std::string saved = SavedConfiguration(*executive);
    // The second item's port gets another name of the same length; the
    // first item's reference still names the old one.
    const size_t at = saved.find("missing");
    ASSERT_NE(at, std::string::npos);
    ASSERT_NE(saved.find("missing", at + 1), std::string::npos);
    saved.replace(at, 7, "mizzing");
    ASSERT_NE(LoadedConfiguration(*executive, saved), -1.0f);
    // The first item finds no "missing" and leaves p1; the second item, read
    // after it, names p1 from "mizzing" and joins the two.
    EXPECT_EQ(Connections(System()),
              (std::vector<std::string>{"First.p1 Second.mizzing", "First.p2 Second.q2", "First.p3 Second.q3",
                                        "Second.mizzing First.p1", "Second.q2 First.p2", "Second.q3 First.p3"}));
}

// A second pass that names its items in another order than the first read
// them takes each by its id all the same.
TEST_F(Files, ASecondPassInAnotherOrderFindsItsItemsById) {
    SimObj* a = Make("A");
    SimObj* b = Make("B");
    a->AddPort("out", flow, 0);
    b->AddPort("in", flow, 0);
    ASSERT_TRUE(a->Connect("out", b, "in"));
    // From a loaded system, whose values carry the units a load gives them.
    ASSERT_NE(LoadedConfiguration(*executive, SavedConfiguration(*executive)), -1.0f);
    a = static_cast<SimObj*>(System().FindItemByName("A", 0));
    b = static_cast<SimObj*>(System().FindItemByName("B", 0));
    const std::string saved = SavedConfiguration(*executive);
    // Each item's references: its id, the marker, no attachments, the
    // marker, its drawing's references, then one per port. The two items'
    // sections are swapped whole.
    const auto section = [&](SimObjBase* item) {
        return testing::WriteBytes([&](Archive& ar) {
            ar.WriteLong(item->id);
            item->Serialize2(ar, &System(), nullptr);
        });
    };
    const std::string first = section(a), second = section(b);
    const size_t at = saved.find(first + second);
    ASSERT_NE(at, std::string::npos);
    std::string swapped = saved;
    swapped.replace(at, first.size() + second.size(), second + first);
    const std::vector<std::string> joins = Connections(System());
    ASSERT_NE(LoadedConfiguration(*executive, swapped), -1.0f);
    EXPECT_EQ(Connections(System()), joins);
    EXPECT_EQ(FirstDifference(SavedConfiguration(*executive), saved), std::string::npos);
}

// Stands in for the 3D side: what it writes into the configuration comes back
// to it on load, and it sees the run start and stop.
struct SceneLinks : RuntimeLinks {
    void Write3DWorldSettings(Archive& ar) override { ar.WriteString("world"); }
    void Read3DWorldSettings(Archive& ar, float) override { world = ar.ReadStringObject(); }
    void WriteBackground(Archive& ar) override { ar.WriteLong(7); }
    void ReadBackground(Archive& ar) override { background = ar.ReadLong(); }
    void SaveScene(Archive& ar) override {
        ar.WriteString("scene");
        if (failSave)
            ar.MarkFailed();
    }
    bool LoadScene(Archive& ar, float) override {
        scene = ar.ReadStringObject();
        return readScene;
    }
    void SetStatusText(const std::string& text) override { status.push_back(text); }
    std::string world, scene;
    int32_t background = 0;
    bool readScene = true, failSave = false;
    std::vector<std::string> status;
};

TEST_F(Files, TheSceneAndWorldSectionsTravelWithTheConfiguration) {
    SceneLinks links;
    executive->links = &links;
    Make("Tank");
    const std::string sos = Path("scene.sos");
    ASSERT_TRUE(executive->Save(&sos, nullptr, 0, false));
    for (bool read : {true, false}) {
        links = SceneLinks();
        links.readScene = read;
        ASSERT_TRUE(executive->Open(sos, true, "")) << ::testing::PrintToString(LogTexts());
        EXPECT_EQ(links.world, "world");
        EXPECT_EQ(links.background, 7);
        EXPECT_EQ(links.scene, "scene");
        // Only a scene that was not read shows the step that stands for it.
        const bool shown = std::find(links.status.begin(), links.status.end(), "Loading: 3D Ex") != links.status.end();
        EXPECT_EQ(shown, !read);
    }

    // A save elsewhere that fails keeps the old file there and the folder names resolve against.
    const std::string folderBefore = BaseFolder;
    std::filesystem::create_directory(Path("elsewhere"));
    const std::string failed = Path("elsewhere/scene.sos");
    links.failSave = true;
    EXPECT_FALSE(executive->Save(&failed, nullptr, 0, false));
    EXPECT_EQ(BaseFolder, folderBefore);
    EXPECT_FALSE(std::filesystem::exists(failed));
    executive.reset(); // before the fake links go
}

TEST_F(Files, SimulationAppendedToAnExecutable) {
    Make("Tank")->dynamicVariables.AddLocalFloat("Level")->SetFloat(2.5f);
    const std::string body = Path("body.sos");
    executive->Save(&body, nullptr, 0, true); // compressed without the leading marker
    const std::string program(100, 'P');
    const std::string simulation = ReadFile(body);
    ASSERT_FALSE(simulation.empty());
    const int32_t listOffset = static_cast<int32_t>(program.size() + simulation.size());
    const std::string exe = Path("plant.bin");
    WriteFile(exe, program + simulation + Le(0) + Le(100) + Le(listOffset) + Le(listOffset) +
                       std::string(92, '\0'));

    SimulationExecutive loaded;
    loaded.Install();
    EXPECT_TRUE(PackedFileTrailerReader().HoldsAppendedSimulation(exe));
    ASSERT_TRUE(loaded.Load(true, exe)) << ::testing::PrintToString(LogTexts());
    auto* tank = static_cast<SimObj*>(loaded.system.FindItemByName("Tank", 0));
    ASSERT_TRUE(tank);
    EXPECT_EQ(tank->FindVariable("Level")->GetFloat(), 2.5f);
    EXPECT_TRUE(loaded.ioSystems.empty());

    // With IO systems already registered the load fails after reading.
    Ptr<testing::KindServer> server{new testing::KindServer(kUserDefined, kUserDefined, "U")};
    loaded.AddIOSystem(Ptr<DCSIServer>(server.get()));
    EXPECT_FALSE(loaded.Load(true, exe));
    EXPECT_TRUE(loaded.system.FindItemByName("Tank", 0));
    // A file without appended data (its trailer points outside it) loads nothing.
    EXPECT_FALSE(loaded.Load(true, Path("body.sos")));
    executive->Install();
}

// A save that the disk refuses part-way, while its blocks are compressed on
// other threads, fails with the save's message, leaves the old file as it was
// and no temporary beside it; the next save with room succeeds.
TEST_F(Files, ASaveThatTheDiskRefusesPartWayKeepsTheOldFile) {
    for (int i = 0; i < 3000; ++i)
        Make("Unit" + std::to_string(i * 7919))->dynamicVariables.AddLocalFloat("Level" + std::to_string(i));
    const std::string sos = Path("big.sos");
    WriteFile(sos, "old");
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN); // EFBIG instead of a signal
    struct rlimit small = saved;
    small.rlim_cur = 8192;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved1 = executive->Save(&sos, nullptr, 0, false);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved1);
    EXPECT_EQ(notice.shown, std::vector<std::string>{"Tarvik: Problems saving simulation to file '" + sos + "'"});
    EXPECT_EQ(ReadFile(sos), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("")), std::filesystem::directory_iterator()), 1);

    notice.shown.clear();
    ASSERT_TRUE(executive->Save(&sos, nullptr, 0, false));
    EXPECT_TRUE(notice.shown.empty());
    EXPECT_GT(std::filesystem::file_size(sos), 8192u);
    ASSERT_TRUE(executive->Open(sos, true, ""));
    EXPECT_EQ(System().ItemCount(), 3000u);
    EXPECT_NE(System().FindItemByName("Unit" + std::to_string(2999 * 7919), 0), nullptr);
}

TEST_F(Files, SavesThatDoNothing) {
    executive->Save(nullptr, nullptr, 0, false); // never named
    const std::string same = Path("same.sos");
    executive->Save(&same, &same, 0, false);
    EXPECT_FALSE(std::filesystem::exists(same));
    EXPECT_TRUE(executive->SetFileNames("/plants/a.sos") == false);
    EXPECT_EQ(executive->ioDatabaseFileName, "/plants/a.sos.dcs");
    executive->simulationFileName.clear();
    EXPECT_FALSE(executive->SaveDynamicData(Path("x.dyn")));
    EXPECT_FALSE(std::filesystem::exists(Path("x.dyn")));
    EXPECT_TRUE(executive->Open("", true, ""));
    std::string missing = Path("missing.dyn");
    EXPECT_EQ(executive->LoadDynamicData(&missing, 0), -1);
    EXPECT_EQ(executive->LoadDynamicData(nullptr, 0), 0);
}

TEST_F(Files, DynamicSaveRequestedDuringAnIntervalIsMadeAtItsEnd) {
    SimObj* tank = Make("Tank");
    tank->dynamicVariables.AddLocalFloat("Level")->SetFloat(4.5f);
    ASSERT_TRUE(executive->Build(false));
    executive->simulationFileName = Path("plant.sos");
    executive->pendingDynamicSaveName = Path("end.dyn");
    executive->RunStep();
    EXPECT_TRUE(executive->pendingDynamicSaveName.empty());
    ASSERT_TRUE(std::filesystem::exists(Path("end.dyn")));
    tank->FindVariable("Level")->SetFloat(0.0f);
    std::string name = Path("end.dyn");
    EXPECT_EQ(executive->LoadDynamicData(&name, 0), 1);
    EXPECT_EQ(tank->FindVariable("Level")->GetFloat(), 4.5f);

    // A relative name, '\\' written, is saved beside the simulation and found there again.
    const std::string base = BaseFolder, relative = RelativePathFolder;
    StoreFolderOfPath(Path("plant.sos"));
    std::filesystem::create_directory(Path("states"));
    EXPECT_TRUE(executive->SaveDynamicData("states\\end.dyn"));
    std::string again = "states/end.dyn";
    EXPECT_EQ(executive->LoadDynamicData(&again, 0), 1);
    BaseFolder = base;
    RelativePathFolder = relative;
    EXPECT_TRUE(std::filesystem::exists(Path("states/end.dyn")));
}

TEST_F(Files, DynamicBlockRefusalsAndMissingItems) {
    // A marker of 1 is refused.
    testing::ReadBytes(Bytes().Float(2.296f).Long(1).str(), [&](Archive& ar) {
        EXPECT_EQ(LoadDynamicBlock(*executive, ar, 0), 0);
    });
    EXPECT_EQ(notice.shown,
              std::vector<std::string>{"Tarvik: The dynamic file you are trying to load does not contain valid data."});
    // The same refusal in a file is a failed load, not a success.
    std::ofstream(Path("bad.dyn"), std::ios::binary)
        << Bytes().Float(2.296f).String("plant.sos").Float(2.296f).Long(1).str();
    std::string bad = Path("bad.dyn");
    EXPECT_EQ(executive->LoadDynamicData(&bad, 0), 0);
    EXPECT_EQ(notice.shown.size(), 2u);

    // Data for a pump that is gone, then for a live tank; three plain items get no data.
    SimObj* tank = Make("Tank");
    tank->dynamicVariables.AddLocalFloat("Level");
    for (int i = 0; i < 3; ++i)
        System().Add(kTypeSimObjBase, true);
    SimObj* pump = Make("Pump");
    std::string record = testing::WriteBytes([&](Archive& ar) { pump->SaveDynamic(ar); });
    const int32_t gone = pump->id + 100;
    std::string tankRecord = testing::WriteBytes([&](Archive& ar) { tank->SaveDynamic(ar); });
    System().DeleteItem(pump);
    Bytes b;
    b.Float(2.296f).Long(2).Long(0).EmptyList().Long(2);
    b.Long(gone).Long(kTypeSimObj).Raw(record);
    b.Long(tank->id).Long(kTypeSimObj).Raw(tankRecord);
    b.Long(0); // no trends
    GetMessageLog().ClearLog();
    testing::ReadBytes(b.str(), [&](Archive& ar) { EXPECT_EQ(LoadDynamicBlock(*executive, ar, 0), 1); });
    const std::vector<std::string> texts = LogTexts();
    ASSERT_EQ(texts.size(), 3u) << ::testing::PrintToString(texts);
    EXPECT_EQ(texts[0].rfind("Unrecognized item: ", 0), 0u);
    EXPECT_NE(texts[1].find("The dynamic save file contains data for a non-existant item '"), std::string::npos);
    EXPECT_EQ(texts[2], "No data for 3 non-visible items.");
}

TEST(Trends, RingCapacityAndInterval) {
    TrendTable table;
    SimObjBase owner;
    float storage = 0;
    NumObjList list;
    NumObj* value = list.AddLocalFloat("v");
    (void)storage;
    TrendHistory* t = table.AddTrend(&owner, value, 1, 1);
    EXPECT_EQ(table.AddTrend(&owner, value, 1, 1), t);
    EXPECT_EQ(t->refCount, 2);
    table.ReleaseTrend(t);
    EXPECT_EQ(table.Trends().size(), 1u);
    // A new trend of requested capacity 1 stores on its second update... with interval 3 on the first.
    TrendHistory* slow = table.AddTrend(&owner, value, 1, 3);
    slow->AddSample(1.0f);
    EXPECT_EQ(slow->SampleCount(), 0u);
    slow->AddSample(2.0f);
    EXPECT_EQ(slow->SampleCount(), 1u);
    for (int i = 1; i <= 501; ++i)
        t->AddSample(static_cast<float>(i));
    EXPECT_TRUE(t->wrapped);
    t->RewindForward(1);
    EXPECT_EQ(t->Current(), 2.0f);
    t->NextForward();
    EXPECT_EQ(t->Current(), 3.0f);
    t->RewindBackward(1);
    EXPECT_EQ(t->Current(), 501.0f);
    t->NextBackward();
    EXPECT_EQ(t->Current(), 500.0f);
    t->SetCapacity(3);
    EXPECT_EQ(t->SampleCount(), 500u);
    t->SetCapacity(10);
    EXPECT_EQ(t->InTimeOrder().front(), 492.0f);
    EXPECT_EQ(t->InTimeOrder().back(), 501.0f);
    t->SetInterval(1);
    EXPECT_EQ(t->SampleCount(), 10u);
    t->SetInterval(2);
    EXPECT_EQ(t->SampleCount(), 0u);
    table.ReleaseTrend(t);
    table.ReleaseTrend(slow);
    EXPECT_TRUE(table.Trends().empty());
}

TEST_F(Files, TrendExportAsText) {
    SimObj* tank = Make("Tank");
    NumObj* level = tank->dynamicVariables.AddLocalFloat("Level");
    NumObj* flowRate = tank->dynamicVariables.AddLocalFloat("Flow");
    TrendTable& trends = executive->tables.trends;
    const std::string csv = Path("out.csv");
    trends.AddTrendExport(tank, level, 1, 1, csv);
    trends.AddTrendExport(tank, flowRate, 1, 1, csv);
    TrendHistory* a = trends.FindTrend(level, 1);
    TrendHistory* b = trends.FindTrend(flowRate, 1);
    a->counter = b->counter = 0;
    for (float v : {1.5f, 2.25f, 1e7f})
        a->AddSample(v);
    for (float v : {0.1f, 0.2f, 0.3f, 0.4f, 0.5f})
        b->AddSample(v);
    ASSERT_TRUE(trends.WriteTrendExports(System()));
    EXPECT_EQ(ReadFile(csv), "Tank[Level], Tank[Flow]\n1.5, 0.1\n2.25, 0.2\n1e+07, 0.3\n0, 0.4\n0, 0.5\n");
    trends.AddTrendExport(tank, level, 1, 1, Path("no/such/folder.csv"));
    EXPECT_FALSE(trends.WriteTrendExports(System()));
    EXPECT_EQ(notice.shown.back(),
              "Tarvik: Problem writing data to '" + Path("no/such/folder.csv") + "', operation aborted.");
}

TEST_F(Files, TrendExportsCountOnlyTheListsWritten) {
    SimObj* tank = Make("Tank");
    NumObj* level = tank->dynamicVariables.AddLocalFloat("Level");
    NumObj* flowRate = tank->dynamicVariables.AddLocalFloat("Flow");
    SimObj* pump = Make("Pump");
    NumObj* rate = pump->dynamicVariables.AddLocalFloat("Rate");
    TrendTable& trends = executive->tables.trends;
    trends.AddTrendExport(tank, level, 1, 1, "a.csv");
    trends.AddTrendExport(pump, rate, 1, 1, "b.csv");
    trends.AddTrendExport(tank, flowRate, 1, 1, "c.csv");
    trends.AddTrendExport(tank, level, 1, 1, "c.csv");
    // The pump goes, and with it the only trend of "b.csv".
    System().DeleteItem(pump);
    const std::string bytes = testing::WriteBytes([&](Archive& ar) { trends.SaveTrendExports(ar); });
    EXPECT_EQ(bytes, Bytes()
                         .Long(2)
                         .String("a.csv").Long(1).Long(tank->id).String("Level")
                         .String("c.csv").Long(2).Long(tank->id).String("Flow").Long(tank->id).String("Level")
                         .str());
    // Read back, the section ends where it was written: what follows is intact.
    testing::ReadBytes(bytes + Bytes().Long(12345).str(), [&](Archive& ar) {
        trends.LoadTrendExports(ar, 2.296f, System());
        EXPECT_EQ(ar.ReadLong(), 12345);
    });
    ASSERT_EQ(trends.Exports().size(), 2u);
    EXPECT_EQ(trends.Exports().at("a.csv"), std::vector<TrendHistory*>{trends.FindTrend(level, 1)});
    EXPECT_EQ(trends.Exports().at("c.csv"),
              (std::vector<TrendHistory*>{trends.FindTrend(flowRate, 1), trends.FindTrend(level, 1)}));
}

TEST_F(Files, ATrendedVariableOutlivesABuildClean) {
    SimObj* tank = Make("Tank");
    NumObj* spare = tank->dynamicVariables.AddLocalFloat("Spare");
    tank->dynamicVariables.AddLocalFloat("Unused");
    executive->tables.trends.AddTrendExport(tank, spare, 1, 1, Path("spare.csv"));
    executive->BuildClean();
    EXPECT_EQ(tank->FindVariable("Unused"), nullptr); // what nothing uses goes
    ASSERT_EQ(tank->FindVariable("Spare"), spare);
    spare->SetFloat(4.0f);
    executive->SetRunMode(2);
    executive->RunStep();
    ASSERT_TRUE(executive->tables.trends.WriteTrendExports(System()));
    EXPECT_EQ(ReadFile(Path("spare.csv")), "Tank[Spare]\n4\n");
}

TEST_F(Files, AnObjectMadeByAProcedureIsSavedWithItsMembers) {
    GetObjectDefinitions().FindOrCreate("Pump")->AddLocalFloat("speed");
    SimObj* tank = Make("Tank");
    tank->dynamicVariables.AddObject("p", executive->objectTable.CreateFromDefinition("Pump"));
    SetText(tank, ProcedureKind::Simulate, "p = _new.Pump;\np.speed = 43;\n");
    ASSERT_TRUE(executive->Build(false)) << ::testing::PrintToString(LogTexts());
    executive->RequestInitialisation(1);
    executive->SetRunMode(2);
    executive->RunStep();
    const std::string sos = Path("objects.sos");
    executive->Save(&sos, nullptr, 0, false);
    ASSERT_TRUE(executive->Open(sos, true, "")) << ::testing::PrintToString(LogTexts());
    auto* back = dynamic_cast<NumObjObject*>(System().FindItemByName("Tank", 0)->FindVariable("p"));
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->GetMembers());
    ASSERT_EQ(back->GetMembers()->Count(), 1);
    EXPECT_EQ(back->GetMembers()->At(0)->GetFloat(), 43.0f);
    GetObjectDefinitions().Clear();
}

TEST_F(Files, TrendExportsOfALoadedConfigurationRecordTheRun) {
    auto* area = static_cast<ProcessArea*>(System().Add(kTypeProcessArea, true));
    area->SetName("Plant");
    SimObj* tank = Make("Tank");
    tank->SetProcessArea(area);
    NumObj* level = tank->dynamicVariables.AddLocalFloat("Level");
    NumObj* third = tank->dynamicVariables.AddLocalFloat("Third");
    SetText(tank, ProcedureKind::Simulate, "Level = Level + 0.5;\nThird = Level / 3;\n");
    const std::string csv = Path("tank.csv");
    const std::string other = Path("other.csv");
    executive->tables.trends.AddTrendExport(tank, third, 1, 1, csv);
    executive->tables.trends.AddTrendExport(tank, level, 1, 1, csv);
    executive->tables.trends.AddTrendExport(tank, level, 1, 1, other);
    const std::string sos = Path("trends.sos");
    executive->Save(&sos, nullptr, 0, false);
    ASSERT_TRUE(executive->Open(sos, true, "")) << ::testing::PrintToString(LogTexts());
    ASSERT_EQ(executive->tables.trends.Exports().size(), 2u);
    ASSERT_TRUE(executive->Build(false)) << ::testing::PrintToString(LogTexts());
    executive->RequestInitialisation(1);
    executive->SetRunMode(2);
    executive->settings.runLimitKind = 4;
    executive->settings.intervalBurst = 3;
    executive->RunStep(); // one sample per pass
    ASSERT_TRUE(executive->tables.trends.WriteTrendExports(System()));
    EXPECT_EQ(ReadFile(csv), "Plant/Tank[Third], Plant/Tank[Level]\n"
                             "0.166667, 0.5\n"
                             "0.333333, 1\n"
                             "0.5, 1.5\n");
    EXPECT_EQ(ReadFile(other), "Plant/Tank[Level]\n0.5\n1\n1.5\n");
}

TEST_F(Files, WatchListsAndDisplayEntriesRoundTrip) {
    SimObj* tank = Make("Tank");
    NumObj* level = tank->dynamicVariables.AddLocalFloat("Level");
    NumObj* flowRate = tank->dynamicVariables.AddLocalFloat("Flow");
    SimObj* pump = Make("Pump");
    NumObj* rate = pump->dynamicVariables.AddLocalFloat("Rate");
    RuntimeTables& tables = executive->tables;
    tables.watchA = {{1, tank, level, "tank level"}, {2, nullptr, nullptr, "a note"}};
    tables.watchB = {{3, pump, rate, "pump rate"}, {4, tank, flowRate, "inflow"}};
    tables.displayEntries = {
        {7, -3, 40000, 0x0105, tank, "Level & <trend>"},
        {9, 0, 0, 0, nullptr, ""},
        {11, 1, 2, 3, pump, "pump"},
    };
    HotKey key;
    key.keyCode = 113;
    key.SetItem(tank);
    tables.areaHotKeys.keys.push_back(key); // the section after the display entries
    // A deleted item leaves its entries in place without it.
    System().DeleteItem(pump);
    ASSERT_EQ(tables.displayEntries.size(), 3u);
    EXPECT_EQ(tables.displayEntries[2].item, nullptr);

    const std::string sos = Path("tables.sos");
    executive->Save(&sos, nullptr, 0, false);
    ASSERT_TRUE(notice.shown.empty());
    ASSERT_TRUE(executive->Open(sos, true, "")) << ::testing::PrintToString(LogTexts());
    SimObj* tank2 = static_cast<SimObj*>(System().FindItemByName("Tank", 0));
    ASSERT_TRUE(tank2);
    ASSERT_NE(tank2, tank);

    struct Watch {
        SimObjBase* item;
        NumObj* variable;
        const char* name;
    };
    const Watch watchA[] = {{tank2, tank2->FindVariable("Level"), "tank level"}, {nullptr, nullptr, "a note"}};
    const Watch watchB[] = {{nullptr, nullptr, "pump rate"}, {tank2, tank2->FindVariable("Flow"), "inflow"}};
    std::set<int32_t> sequences;
    for (const auto& [list, expected] :
         {std::pair{&tables.watchA, std::vector<Watch>(std::begin(watchA), std::end(watchA))},
          std::pair{&tables.watchB, std::vector<Watch>(std::begin(watchB), std::end(watchB))}}) {
        ASSERT_EQ(list->size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ((*list)[i].item, expected[i].item) << expected[i].name;
            EXPECT_EQ((*list)[i].variable, expected[i].variable) << expected[i].name;
            EXPECT_EQ((*list)[i].name, expected[i].name);
            sequences.insert((*list)[i].sequence);
        }
    }
    EXPECT_EQ(sequences.size(), 4u); // each entry has its own key

    struct Display {
        int32_t objectId, valueA, valueB;
        int16_t flags;
        SimObjBase* item;
        const char* name;
    };
    const Display displays[] = {
        {7, -3, 40000, 0x0105, tank2, "Level & <trend>"},
        {9, 0, 0, 0, nullptr, ""},
        {11, 1, 2, 3, nullptr, "pump"},
    };
    ASSERT_EQ(tables.displayEntries.size(), std::size(displays));
    for (size_t i = 0; i < std::size(displays); ++i) {
        const DisplayEntry& d = tables.displayEntries[i];
        EXPECT_EQ(d.objectId, displays[i].objectId);
        EXPECT_EQ(d.valueA, displays[i].valueA) << d.objectId;
        EXPECT_EQ(d.valueB, displays[i].valueB) << d.objectId;
        EXPECT_EQ(d.flags, displays[i].flags) << d.objectId;
        EXPECT_EQ(d.item, displays[i].item) << d.objectId;
        EXPECT_EQ(d.name, displays[i].name) << d.objectId;
    }
    ASSERT_EQ(tables.areaHotKeys.keys.size(), 1u);
    EXPECT_EQ(tables.areaHotKeys.keys[0].keyCode, 113);
    EXPECT_EQ(tables.areaHotKeys.keys[0].GetItem(), tank2);
}

TEST(HotKeys, Names) {
    struct Case {
        int32_t code;
        uint16_t modifiers;
        const char* text;
    };
    const Case cases[] = {
        {65, 1 | 4, "Ctrl + Shift + A"}, {123, 0, "F12"}, {112, 0, "F1"},   {107, 0, "Keypad +"},
        {187, 0, "+"},                   {0, 7, ""},      {98, 2, "Alt + Keypad 2"}, {108, 0, "Keypad \\"},
        {38, 0, "Up Arrow"},             {36, 0, "Home"}, {200, 1, "Ctrl + "},
    };
    for (const Case& c : cases) {
        HotKey k;
        k.keyCode = c.code;
        k.modifiers = c.modifiers;
        EXPECT_EQ(FormatHotKey(k), c.text) << c.code;
    }
}

TEST_F(Files, HotKeysOfDeletedAreasAndElementsAreNotRestored) {
    auto* area = static_cast<ProcessArea*>(System().Add(kTypeProcessArea, true));
    SimObj* item = Make("Item");
    HotKeyList list;
    HotKey a, o, e;
    a.keyCode = 65;
    a.SetArea(area);
    o.keyCode = 66;
    o.SetItem(item);
    e.keyCode = 67;
    e.kind = HotKey::kDisplayElement;
    list.keys = {a, o, e};
    const std::string bytes = testing::WriteBytes([&](Archive& ar) { list.SaveList(ar, &System()); });
    HotKeyList back;
    testing::ReadBytes(bytes, [&](Archive& ar) { back.LoadList(ar, 2.296f, &System()); });
    ASSERT_EQ(back.keys.size(), 2u);
    EXPECT_EQ(back.keys[1].GetItem(), item);
    System().DeleteItem(area);
    testing::ReadBytes(bytes, [&](Archive& ar) { back.LoadList(ar, 2.296f, &System()); });
    ASSERT_EQ(back.keys.size(), 1u);
    EXPECT_EQ(back.keys[0].GetItem(), item);
}

TEST_F(Files, TestActionsByConditionAndAction) {
    SimObj* tank = Make("Tank");
    NumObj* level = tank->dynamicVariables.AddLocalFloat("Level");
    NumObj* alarm = tank->dynamicVariables.AddLocalFloat("Alarm");
    struct Case {
        int32_t condition;
        float value;
        int32_t action;
        int16_t answer;
        bool set;
    };
    const Case cases[] = {
        {4, 5.5f, 4, 1, true}, {4, 5.0f, 4, 1, false}, {5, 5.0f, 4, 1, true}, {1, 9.0f, 4, 1, false},
        {8, 9.0f, 4, 1, false}, {0, 0.0f, 6, 0, false}, {0, 0.0f, 7, -1, false}, {2, 5.0f, 8, -1, false},
    };
    for (const Case& c : cases) {
        level->SetFloat(c.value);
        alarm->SetFloat(0.0f);
        TestAction a;
        a.condition = c.condition;
        a.threshold = 5.0f;
        a.action = c.action;
        a.itemA = a.itemB = tank;
        a.variableA = level;
        a.variableB = alarm;
        a.value = 1.0f;
        EXPECT_EQ(a.Execute(*executive), c.answer) << c.condition << " " << c.action;
        EXPECT_EQ(alarm->GetFloat(), c.set ? 1.0f : 0.0f) << c.condition;
        EXPECT_EQ(a.Execute(*executive), 1); // done
    }
    EXPECT_EQ(System().testResultText, "Test passed.");
    // An action whose item was deleted says so once when it falls due.
    Scenario* s = executive->tables.scenarios.AddScenario("", "");
    TestAction a;
    a.itemA = tank;
    a.variableA = level;
    a.name = "level check";
    s->AddAction(0.0f, a);
    System().DeleteItem(tank);
    GetMessageLog().ClearLog();
    EXPECT_EQ(s->actions.begin()->second.Execute(*executive), 1);
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"Unable to execute test action: level check"});
    // An empty scenario name reads back as "????".
    const std::string bytes = testing::WriteBytes([&](Archive& ar) {
        executive->tables.scenarios.SaveScenarios(ar, true);
    });
    ScenarioTable back;
    testing::ReadBytes(bytes, [&](Archive& ar) { back.LoadScenarios(ar, 2.296f, &System()); });
    EXPECT_EQ(back.GetScenarioNames(), std::vector<std::string>{"????"});
}

TEST_F(Files, ASaveSaysWhenTheIODatabaseStaysBehind) {
    Make("Tank");
    Ptr<UDServer> server{new UDServer};
    EXPECT_TRUE(server->CreateItem({"LI101"}));
    executive->AddIOSystem(Ptr<DCSIServer>(server.get()));
    const std::string sos = Path("plant.sos");
    EXPECT_TRUE(executive->Save(&sos, nullptr, 0, false));
    EXPECT_TRUE(notice.shown.empty());
    EXPECT_TRUE(std::filesystem::exists(sos + ".dcs"));

    const std::string unwritable = Path("no/such/folder/plant.sos.dcs");
    EXPECT_FALSE(executive->Save(&sos, &unwritable, 0, false));
    EXPECT_EQ(notice.shown, std::vector<std::string>{"Tarvik: Unable to save to I/O database file '" + unwritable + "'."});
    executive->ioSystems.clear();
}

// The IO database of a small plant with one tag, saved beside it.
class IoDatabaseFiles : public ExecutiveTest {
protected:
    void SetUp() override {
        ExecutiveTest::SetUp();
        sos = Path("plant.sos");
        dcs = Path("plant.sos.dcs");
        Make("Tank");
        server = Ptr<UDServer>(new UDServer);
        ASSERT_TRUE(server->CreateItem({"LI101"}));
        executive->AddIOSystem(Ptr<DCSIServer>(server.get()));
        ASSERT_TRUE(executive->Save(&sos, nullptr, 0, false));
        ASSERT_TRUE(std::filesystem::is_regular_file(dcs));
    }
    void TearDown() override {
        executive->ioSystems.clear();
        server = nullptr;
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        ExecutiveTest::TearDown();
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    // Every name in the folder: the pair and nothing else is left by a save.
    std::set<std::string> Entries() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }
    bool Logged(const std::string& text) const {
        const std::vector<std::string> texts = LogTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    Ptr<UDServer> server;
    std::string sos, dcs;
};

// An IO database that is there but cannot be read is said at the load and
// kept through saves until the user changes the IO systems; a missing one is
// a plant without one.
TEST_F(IoDatabaseFiles, AnUnreadableIODatabaseIsReportedAndKept) {
    const std::string good = Read(dcs);
    const std::string problem = "Problem loading I/O database file '" + dcs + "'.";
    const std::string kept =
        "The I/O database file '" + dcs + "' could not be read when the simulation was loaded; it is kept as it is.";
    struct Case {
        const char* name;
        std::function<void()> damage;
        std::function<bool()> unchanged;
    };
    const Case cases[] = {
        {"empty", [&] { Write(dcs, ""); }, [&] { return Read(dcs).empty(); }},
        {"truncated", [&] { Write(dcs, good.substr(0, good.size() / 2)); },
         [&] { return Read(dcs) == good.substr(0, good.size() / 2); }},
        {"folder",
         [&] {
             std::filesystem::remove(dcs);
             std::filesystem::create_directories(dcs + "/inside");
         },
         [&] { return std::filesystem::is_directory(dcs + "/inside"); }},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(dcs);
        c.damage();
        GetMessageLog().ClearLog();
        ASSERT_TRUE(executive->Open(sos, true, "")) << c.name;
        EXPECT_TRUE(Logged(problem)) << c.name << ::testing::PrintToString(LogTexts());
        GetMessageLog().ClearLog();
        EXPECT_TRUE(executive->Save(&sos, nullptr, 0, false)) << c.name;
        EXPECT_TRUE(c.unchanged()) << c.name;
        EXPECT_TRUE(Logged(kept)) << c.name;
        EXPECT_TRUE(notice.shown.empty()) << c.name;
        EXPECT_EQ(Entries(), (std::set<std::string>{"plant.sos", "plant.sos.dcs"})) << c.name;
    }

    // Once the user has changed the IO systems, the save writes what they now hold.
    std::filesystem::remove_all(dcs);
    Write(dcs, "");
    ASSERT_TRUE(executive->Open(sos, true, ""));
    ASSERT_TRUE(server->CreateItem({"LI102"}));
    GetMessageLog().ClearLog();
    EXPECT_TRUE(executive->Save(&sos, nullptr, 0, false));
    EXPECT_FALSE(Logged(kept));
    EXPECT_FALSE(Read(dcs).empty());
    GetMessageLog().ClearLog();
    ASSERT_TRUE(executive->Open(sos, true, ""));
    EXPECT_FALSE(Logged(problem)) << ::testing::PrintToString(LogTexts());

    // A missing IO database loads without a word and is written by the next save.
    std::filesystem::remove(dcs);
    GetMessageLog().ClearLog();
    ASSERT_TRUE(executive->Open(sos, true, ""));
    EXPECT_FALSE(Logged(problem));
    EXPECT_TRUE(executive->Save(&sos, nullptr, 0, false));
    EXPECT_TRUE(std::filesystem::is_regular_file(dcs));
}

// The two files change together: a save whose second rename fails (the
// simulation file's name now holds a folder) puts the old IO database back,
// says so and leaves no temporary.
TEST_F(IoDatabaseFiles, ASaveFailingBetweenTheTwoRenamesLeavesTheOldPair) {
    const std::string oldDcs = Read(dcs);
    ASSERT_TRUE(server->CreateItem({"LI102"})); // the new IO database differs from the old
    std::filesystem::remove(sos);
    std::filesystem::create_directories(sos + "/inside");
    EXPECT_FALSE(executive->Save(&sos, nullptr, 0, false));
    EXPECT_EQ(notice.shown, std::vector<std::string>{"Tarvik: Problems saving simulation to file '" + sos + "'"});
    EXPECT_EQ(Read(dcs), oldDcs);
    EXPECT_TRUE(std::filesystem::is_directory(sos + "/inside"));
    EXPECT_EQ(Entries(), (std::set<std::string>{"plant.sos", "plant.sos.dcs"}));

    // An IO database that cannot be written at all stops the save before the
    // simulation file changes.
    std::filesystem::remove_all(sos);
    Write(sos, "old simulation");
    notice.shown.clear();
    const std::string unwritable = Path("no/such/folder/plant.sos.dcs");
    EXPECT_FALSE(executive->Save(&sos, &unwritable, 0, false));
    EXPECT_EQ(notice.shown, std::vector<std::string>{"Tarvik: Unable to save to I/O database file '" + unwritable + "'."});
    EXPECT_EQ(Read(sos), "old simulation");
    EXPECT_EQ(Entries(), (std::set<std::string>{"plant.sos", "plant.sos.dcs"}));

    // With the way clear the same save goes through and replaces both.
    std::filesystem::remove_all(sos);
    notice.shown.clear();
    EXPECT_TRUE(executive->Save(&sos, nullptr, 0, false));
    EXPECT_TRUE(notice.shown.empty());
    EXPECT_NE(Read(dcs), oldDcs);
    EXPECT_EQ(Entries(), (std::set<std::string>{"plant.sos", "plant.sos.dcs"}));
}

// A read-only IO database stops the save before the simulation file changes.
TEST_F(IoDatabaseFiles, AReadOnlyIODatabaseKeepsBothFiles) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    const std::string oldSos = Read(sos), oldDcs = Read(dcs);
    Make("Pump");
    std::filesystem::permissions(dcs, std::filesystem::perms::owner_read);
    EXPECT_FALSE(executive->Save(&sos, nullptr, 0, false));
    EXPECT_EQ(notice.shown, std::vector<std::string>{"Tarvik: Unable to save to I/O database file '" + dcs + "'."});
    EXPECT_EQ(Read(sos), oldSos);
    EXPECT_EQ(Read(dcs), oldDcs);
}

// Long names that the system allows save at once: the temporaries beside
// them (the IO database's is longer than its own name) are cut to the
// folder's limit. Where the IO database's own name is too long, the save says
// so quickly and leaves the old simulation file as it was.
TEST_F(IoDatabaseFiles, LongNamesSaveOrFailAtOnce) {
    const auto started = std::chrono::steady_clock::now();
    const std::string longSos = Path(std::string(240, 's') + ".sos");
    EXPECT_TRUE(executive->Save(&longSos, nullptr, 0, false));
    EXPECT_TRUE(notice.shown.empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(longSos + ".dcs"));
    EXPECT_EQ(Entries().size(), 4u) << ::testing::PrintToString(Entries());

    const std::string tooLong = Path(std::string(250, 't') + ".sos"); // its ".dcs" passes 255
    Write(tooLong, "old simulation");
    EXPECT_FALSE(executive->Save(&tooLong, nullptr, 0, false));
    EXPECT_EQ(notice.shown,
              std::vector<std::string>{"Tarvik: Unable to save to I/O database file '" + tooLong + ".dcs'."});
    EXPECT_EQ(Read(tooLong), "old simulation");
    EXPECT_EQ(Entries().size(), 5u) << ::testing::PrintToString(Entries());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
}

// An id at the 32-bit top loads without overflow; the next id wraps as stored numbers do.
TEST_F(Files, AnItemIdAtTheTopOfTheRangeWraps) {
    std::unique_ptr<SimObjBase> top(System().Add(kTypeSimObj, false));
    top->id = 0x7fffffff;
    top->SetName("Top");
    ASSERT_TRUE(System().RegisterLoadedItem(std::move(top)));
    EXPECT_EQ(Make("Next")->id, INT32_MIN);

    const std::string sos = Path("top.sos");
    ASSERT_TRUE(executive->Save(&sos, nullptr, 0, false));
    ASSERT_TRUE(executive->Open(sos, true, "")) << ::testing::PrintToString(LogTexts());
    ASSERT_NE(System().FindItem(0x7fffffff), nullptr);
    EXPECT_EQ(System().FindItem(0x7fffffff)->GetName(), "Top");
}

// A damaged class name goes to the message log with the item's place in the file.
TEST_F(Files, ADamagedClassNameIsLoggedWithTheItemsPlace) {
    Make("Tank");
    Make("Pump");
    std::stringbuf buffer;
    {
        Archive ar(&buffer, true);
        SerializeConfiguration(*executive, ar, 0);
    }
    // The second item's stored class name loses its last letter to damage.
    std::string bytes = buffer.str();
    const size_t first = bytes.find("SimObj");
    const size_t second = bytes.find("SimObj", first + 1);
    ASSERT_NE(second, std::string::npos);
    bytes[second + 5] = 'X';
    float version = 0;
    GetMessageLog().ClearLog();
    testing::ReadBytes(bytes, [&](Archive& ar) { version = DeserializeConfiguration(*executive, ar, 0); });
    EXPECT_GT(version, 0.0f);
    const int32_t pumpId = System().FindItemByName("Pump", 0)->id;
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"SimObjBase::Encountered strange type 'SimObX' doesn't = "
                                                   "'SimObj'. Item 2 of 2 in the file, id " +
                                                   std::to_string(pumpId) + "."});
}

// Every read of a configuration that meets a text where a number stands ends
// in a message and a failed load, never in an exception that leaves Load.
TEST_F(Files, ATextWhereANumberIsReadFailsTheLoadWithAMessage) {
    Make("Tank");
    std::stringbuf configuration;
    {
        Archive ar(&configuration, true);
        SerializeConfiguration(*executive, ar, 0);
    }
    const std::string sos = Path("damaged.sos");
    struct Case {
        std::string bytes;
        std::vector<int32_t> codes;
    };
    const Case cases[] = {
        {Bytes().Float(2.296f).Long(1).String("x").str(), {-1}},          // the IO-system codes
        {configuration.str() + Bytes().String("no scene flag").str(), {0}}, // the read after the configuration
    };
    for (const auto& [bytes, codes] : cases) {
        std::ofstream(sos, std::ios::binary | std::ios::trunc) << bytes;
        GetMessageLog().ClearLog();
        EXPECT_EQ(ReadIoSystemCodes(sos), codes);
        bool opened = true;
        EXPECT_NO_THROW(opened = executive->Open(sos, true, ""));
        EXPECT_FALSE(opened);
        EXPECT_EQ(System().ItemCount(), 0u);
        EXPECT_EQ(LogTexts(), std::vector<std::string>{"Archive::ReadLong() Not expecting a string."});
    }
    // A dynamic data file is read the same way.
    std::ofstream(sos, std::ios::binary | std::ios::trunc) << Bytes().Float(2.296f).String("name").Float(2.296f).String("x").str();
    GetMessageLog().ClearLog();
    int32_t answer = 1;
    EXPECT_NO_THROW(answer = executive->LoadDynamicData(&sos, 0));
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"Archive::ReadLong() Not expecting a string."});
}

} // namespace
} // namespace tarvik
