// The simulation document without a display: the sample plant loaded, built,
// run, stopped, saved and reloaded through the document, with the message
// log's texts and the plant's values checked against values worked out by hand.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "app/tests/scene_name_lines.h"
#include "app/central_command.h"
#include "app/document/file_commands.h"
#include "app/document/simulation_document.h"
#include "engine/scene/material_library.h"
#include "app/shell_state.h"
#include "app/user_options.h"
#include "core/base/clock.h"
#include "core/base/user_notice.h"
#include "core/exception_code.h"
#include "app/subsystem_links.h"
#include "app/tarvik_app.h"
#include "core/archive/archive.h"
#include "core/archive/block_compressor.h"
#include "engine/render/engine_start.h"
#include "engine/scene/scene_engine.h"
#include "sceneeditor/scene_names.h"
#include "libraries/library_entry.h"
#include "libraries/library_set.h"
#include "libraries/template_library.h"
#include "language/procedures/procedure.h"
#include "simulation/objects/program_block.h"
#include "simulation/objects/simobj.h"
#include "simulation/objects/type_names.h"
#include "simulation/runtime/config_file.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/message_log.h"
#include "simulation/runtime/scenario.h"
#include "simulation/runtime/sound_viewer.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;

class FixedClock : public Clock {
public:
    uint32_t TickMilliseconds() override { return tick; }
    int64_t PerformanceCounter() override { return tick; }
    int64_t PerformanceFrequency() override { return 1000; }
    std::time_t Now() override { return now; }
    uint32_t tick = 5000;
    std::time_t now = 1700000000;
};

class AnsweringNotice : public UserNotice {
public:
    void Show(const std::string& text, const std::string& caption) override { shown.push_back(caption + ": " + text); }
    bool Ask(const std::string& text, const std::string&) override
    {
        asked.push_back(text);
        return answer;
    }
    Choice Choose(const std::string& text, const std::string&, const std::string& first,
                  const std::string& second) override
    {
        chosen.push_back(text + " [" + first + "|" + second + "]");
        return choice;
    }
    std::vector<std::string> shown, asked, chosen;
    bool answer = false;
    Choice choice = Choice::Cancel;
};

// Each fault strikes once.
void RaiseOnce(std::function<void()>& fault)
{
    if (!fault)
        return;
    std::function<void()> once = std::move(fault);
    fault = nullptr;
    once();
}

// The executive's links and 3D viewer, failing on request: the build's first
// status text and the step's question for the avatar's area are where the
// engine's own work can throw, as a lost device or a failed progress display would.
class FaultyLinks final : public RuntimeLinks, public SoundViewer {
public:
    void SetStatusText(const std::string&) override { RaiseOnce(duringBuild); }
    ProcessArea* AvatarArea() override
    {
        RaiseOnce(duringStep);
        return nullptr;
    }
    std::unique_ptr<EngineSound> MakeSound() override { return nullptr; }
    void PlayEngineSound(const std::string&, bool) override {}
    void StopEngineSounds() override {}
    void StopAllSoundObjects() override {}
    bool ItemPosition(const SimObjBase&, std::array<float, 3>&) override { return false; }
    bool WalkViewActive() override { return false; }
    bool Window3DExists() override { return false; }
    bool StartTracking() override { return false; }
    std::vector<Location3D> FinishTracking() override { return {}; }
    void StartPlayback(const std::vector<Location3D>&, const std::vector<int32_t>&, const std::vector<int32_t>&,
                       const std::vector<int32_t>&, const std::vector<int32_t>&) override {}
    std::function<void()> duringBuild, duringStep;
};

class FailingSound final : public EngineLink {
public:
    void PlayEngineSound(const std::string& name) override { throw std::runtime_error("no sound device for " + name); }
};

class Document : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() /
                 ("tarvik-document-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
        for (const char* name : {"plant.sos", "plant.sos.dcs"})
            fs::copy_file(fs::path(TARVIK_SAMPLE_PLANT).parent_path() / name, folder / name,
                          fs::copy_options::overwrite_existing);
        previousClock = SetClock(&clock);
        previousNotice = SetUserNotice(&notice);
        InstallSimulationDocument();
        // As studio starts: an engine (here the one without output) holds the
        // scene that the plant's procedures reach by its names.
        ASSERT_TRUE(StartEngine(2));
        InstallSceneNames();
        document = std::make_unique<SimulationDocument>();
        g_TarvikDoc = document.get();
        g_UserOptions.ResetToDefaults();
        g_CentralCommand.document = document.get();
        g_RunRequest = false;
    }
    void TearDown() override
    {
        // What a test may have changed to drive a fault or a launch.
        GetSimulationExecutive().links = &ShellRuntimeLinks();
        GetSimulationExecutive().system.soundViewer = nullptr;
        InstallEngineLink(nullptr);
        LaunchMode = 0;
        g_LaunchQuizName.clear();
        BlinkPhase = false;
        g_CentralCommand.document = nullptr;
        g_TarvikDoc = nullptr;
        document.reset();
        GetSimulationExecutive().system.Clear();
        TheSceneEngine.ClearScene();
        StopEngine();
        GetMessageLog().ClearLog();
        g_UserOptions.ResetToDefaults();
        SetClock(previousClock);
        SetUserNotice(previousNotice);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    void Open(const fs::path& file)
    {
        g_CentralCommand.SetSimulationFile(file.string());
        document->Load();
    }
    static std::vector<std::string> Log()
    {
        std::vector<std::string> texts;
        for (const MessageLocation& message : GetMessageLog().Messages())
            texts.push_back(message.text);
        return texts;
    }
    static SimObj* Item(const std::string& name)
    {
        return static_cast<SimObj*>(GetSimulationExecutive().system.FindItemByName(name, 0));
    }
    static float Value(const std::string& item, const std::string& variable)
    {
        SimObj* object = Item(item);
        if (!object)
            return NAN;
        NumObj* value = object->FindVariable(variable);
        return value ? value->GetFloat() : NAN;
    }
    // Bursts of intervals, run to the end without returning to the tick.
    static void BurstOf(int32_t intervals)
    {
        g_UserOptions.runTerminateCond = 4;
        g_UserOptions.intervalBurst = intervals;
        g_UserOptions.realTimeFlag = 0;
    }

    // After the load, which reads the configuration through the shell's links.
    void UseFaultyLinks()
    {
        GetSimulationExecutive().links = &faulty;
        GetSimulationExecutive().system.soundViewer = &faulty;
    }
    // A real-time run with one step per tick outside the blink.
    // A library file beside the plant holding one template, "Pump"; its path,
    // or empty when it could not be saved.
    std::string SavePumpLibrary() const
    {
        ProcedureLibrary library;
        library.loaded = 1;
        library.fileName = (folder / "pumps.jlb").string();
        library.templates.AddNew()->name = "Pump";
        return library.Save(0) ? library.fileName : std::string();
    }
    static void RealTimeEverySecond()
    {
        g_UserOptions.runTerminateCond = 1;
        g_UserOptions.realTimeFlag = 1;
        g_UserOptions.secondsPerInterval = 1.0f;
        g_RunRequest = false;
        BlinkPhase = false;
    }

    fs::path folder;
    FixedClock clock;
    AnsweringNotice notice;
    Clock* previousClock = nullptr;
    UserNotice* previousNotice = nullptr;
    std::unique_ptr<SimulationDocument> document;
    FaultyLinks faulty;
};

// The plant's level after `passes` passes, in the order the passes run the
// procedures: the pump and the tank, then the valve takes the controller's
// last demand, then the controller acts on the new level.
float ExpectedLevel(int passes)
{
    float level = 3.0f, drain = 2.0f, demand = 0.5f;
    for (int i = 0; i < passes; ++i) {
        level = level + (2.0f * 1.0f - drain) / 2.0f;
        drain = 4.0f * demand;
        demand = std::clamp(0.5f + 0.1f * (level - 4.0f), 0.0f, 1.0f);
    }
    return level;
}

TEST_F(Document, SamplePlantLoadsBuildsRunsAHundredIntervalsAndStops)
{
    Open(folder / "plant.sos");
    ASSERT_TRUE(notice.shown.empty()) << notice.shown.front();
    SimulationExecutive& executive = GetSimulationExecutive();
    EXPECT_EQ(document->fileName, (folder / "plant.sos").string());
    EXPECT_EQ(document->ComposeTitle(), (folder / "plant.sos").string() + " - Tarvik");
    EXPECT_EQ(document->autosavePath, (folder / "autosave" / "plant.sos").string());
    EXPECT_EQ(executive.ioSystems.size(), 1u);
    EXPECT_EQ(executive.runState, 0);
    // The plant's own start-up settings ask for a run on the next tick.
    EXPECT_TRUE(g_RunRequest);
    EXPECT_EQ(g_UserOptions.realTimeFlag, 1);

    BurstOf(100);
    document->Build();
    EXPECT_EQ(Log(), (std::vector<std::string>{"Starting build.", "Build complete.   0 errors"}));
    document->Run();
    EXPECT_EQ(executive.runState, 0);
    EXPECT_EQ(executive.intervalCounter, 100u);
    EXPECT_EQ(Log(), (std::vector<std::string>{"Starting build.", "Build complete.   0 errors", "starting...",
                                               "(run for 100.000000 intervals)", "Stopped after 100 intervals.",
                                               " 100 intervals  (continuous & discrete)"}));

    // The proportional controller brings the level from 3 m to its setpoint of 4 m.
    const float level = Value("T101 Feed tank", "Level");
    EXPECT_NEAR(level, ExpectedLevel(100), 1e-4f);
    EXPECT_NEAR(level, 4.0f, 0.01f);
    EXPECT_NE(ExpectedLevel(10), ExpectedLevel(11));
    // Saturated steam at 50 psia condenses at 281.0 F.
    const float steam = Value("E101 Steam heater", "SteamTemp");
    EXPECT_NEAR(steam, 281.0f, 0.5f);
    EXPECT_NEAR(Value("E101 Steam heater", "OutletTemp"), 60.0f + 0.6f * (steam - 60.0f), 1e-3f);
}

TEST_F(Document, TitleNamesTheSelectedObject)
{
    Open(folder / "plant.sos");
    SimObjBase* mixer = GetSimulationExecutive().system.Add(kTypeCustom, true);
    ASSERT_NE(mixer, nullptr);
    mixer->SetName("M101 Mixer");
    g_CentralCommand.SetSelectedObject(mixer, false);
    EXPECT_EQ(document->ComposeTitle(), (folder / "plant.sos").string() + "  |  " +
                                            GetSimulationExecutive().system.GetItemFullName(mixer) + " - Tarvik");
    g_CentralCommand.SetSelectedObject(nullptr, false);
    EXPECT_EQ(document->ComposeTitle(), (folder / "plant.sos").string() + " - Tarvik");
}

TEST_F(Document, SavedAndReloadedPlantHoldsItsState)
{
    Open(folder / "plant.sos");
    BurstOf(25);
    document->Build();
    document->Run();
    const float level = Value("T101 Feed tank", "Level");
    const float opening = Value("LV101 Outflow valve", "Opening");
    const size_t items = GetSimulationExecutive().system.ItemCount();

    // A good build of a named configuration saves it; a failed one does not.
    fs::remove(folder / "plant.sos");
    BuildAndSave(*document);
    EXPECT_TRUE(fs::exists(folder / "plant.sos"));
    Procedure* simulate = Item("T101 Feed tank")->programBlocks->DefaultBlock().Get(ProcedureKind::Simulate);
    const std::string text = simulate->text;
    simulate->SetText("Level = ;\n");
    Item("T101 Feed tank")->MarkChangedAndRecompile();
    fs::remove(folder / "plant.sos");
    BuildAndSave(*document);
    EXPECT_EQ(GetSimulationExecutive().runState, -1);
    EXPECT_FALSE(fs::exists(folder / "plant.sos"));
    simulate->SetText(text);
    Item("T101 Feed tank")->MarkChangedAndRecompile();
    BuildAndSave(*document);
    EXPECT_TRUE(fs::exists(folder / "plant.sos"));
    GetSimulationExecutive().runState = 0;

    const fs::path copy = folder / "copy.sos";
    ASSERT_TRUE(SaveConfiguration(*document, copy.string()));
    EXPECT_EQ(document->fileName, copy.string());
    EXPECT_TRUE(fs::exists(copy.string() + ".dcs"));
    EXPECT_FALSE(g_CentralCommand.IsModified());

    Open(copy);
    ASSERT_TRUE(notice.shown.empty()) << notice.shown.front();
    EXPECT_EQ(GetSimulationExecutive().system.ItemCount(), items);
    EXPECT_EQ(Value("T101 Feed tank", "Level"), level);
    EXPECT_EQ(Value("LV101 Outflow valve", "Opening"), opening);
    EXPECT_EQ(Value("LIC101 Level controller", "Setpoint"), 4.0f);

    // A second File/New after a load starts an empty configuration, which a
    // good build leaves unsaved: it has no name yet.
    document->Load();
    EXPECT_TRUE(document->fileName.empty());
    const auto entries = [&] { return std::distance(fs::directory_iterator(folder), fs::directory_iterator()); };
    const auto before = entries();
    BuildAndSave(*document);
    EXPECT_EQ(GetSimulationExecutive().runState, 0);
    EXPECT_EQ(entries(), before);
    EXPECT_TRUE(document->fileName.empty());
    EXPECT_EQ(document->ComposeTitle(), "Unnamed Simulation Configuration - Tarvik");
    EXPECT_EQ(fs::path(document->autosavePath).filename(), "untitled.sos");
    EXPECT_EQ(fs::path(document->autosavePath).parent_path().filename(), "autosave");
    EXPECT_EQ(GetSimulationExecutive().system.ItemCount(), 0u);
}

std::string FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string LittleEndian(size_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xff);
    return bytes;
}

// A plain open and save changes nothing: a configuration that the program
// saved, opened and saved again in the same run, reads back under the
// material ids a new run gives it (1 up to their count) and saves to the
// same bytes, however often this is done.
TEST_F(Document, OpenedAndSavedAgainInOneRunAConfigurationKeepsItsBytes)
{
    // The use counts that the program installs at its start.
    InstallMaterialLibrary();
    Open(folder / "plant.sos");
    std::vector<std::string> saved;
    for (const char* name : {"first.sos", "second.sos", "third.sos"}) {
        const fs::path file = folder / name;
        ASSERT_TRUE(SaveConfiguration(*document, file.string()));
        saved.push_back(FileBytes(file));
        Open(file);
        ASSERT_TRUE(notice.shown.empty()) << notice.shown.front();
        ASSERT_GT(TheMaterialContainer.size(), 0u) << "the plant has materials";
        int32_t largest = 0;
        for (const auto& [id, material] : TheMaterialContainer)
            largest = std::max(largest, id.GetId());
        EXPECT_EQ(largest, static_cast<int32_t>(TheMaterialContainer.size())) << "ids after opening " << name;
    }
    ASSERT_FALSE(saved[1].empty());
    EXPECT_EQ(saved[1].size(), saved[2].size());
    EXPECT_TRUE(saved[1] == saved[2]) << "the configuration changed through an open and a save";
}

TEST_F(Document, ProgramCarryingASimulationStartsWithIt)
{
    Open(folder / "plant.sos");
    SimulationExecutive& executive = GetSimulationExecutive();
    ASSERT_EQ(executive.ioSystems.size(), 1u);
    const std::string body = (folder / "body").string();
    executive.Save(&body, nullptr, 0, true); // compressed without the leading marker
    ASSERT_TRUE(executive.ioSystems[0]->SaveStructureFile((folder / "tags").string().c_str()));

    // A program, the simulation, its tags, the list of server kinds (one
    // user-defined server) and the trailer that locates them.
    const std::string program(4096, 'P'), simulation = FileBytes(body), tags = FileBytes(folder / "tags");
    ASSERT_FALSE(simulation.empty());
    ASSERT_FALSE(tags.empty());
    const size_t archiveAt = program.size(), tagsAt = archiveAt + simulation.size(), listAt = tagsAt + tags.size();
    const fs::path trainer = folder / "plant-trainer";
    std::ofstream(trainer, std::ios::binary)
        << program << simulation << tags << LittleEndian(1) << LittleEndian(4) << LittleEndian(archiveAt)
        << LittleEndian(tagsAt) << LittleEndian(listAt) << std::string(92, '\0');

    document->programFile = trainer.string();
    document->Load(); // no file named: the program's own simulation
    ASSERT_TRUE(notice.shown.empty()) << notice.shown.front();
    EXPECT_TRUE(document->fileName.empty());
    EXPECT_EQ(executive.ioSystems.size(), 1u);
    EXPECT_EQ(executive.runState, 0);
    BurstOf(10);
    document->Run();
    EXPECT_NEAR(Value("T101 Feed tank", "Level"), ExpectedLevel(10), 1e-4f);

    // A plain program (this test's own file) starts an empty configuration
    // without a word.
    document->programFile = "/proc/self/exe";
    document->Load();
    EXPECT_TRUE(notice.shown.empty());
    EXPECT_EQ(executive.system.ItemCount(), 0u);
    ASSERT_EQ(executive.ioSystems.size(), 1u); // a new configuration's default IO system
    EXPECT_EQ(executive.ioSystems[0]->GetServerType(), kFisherDummy);
}

TEST_F(Document, DamagedFilesAreReportedAndLeaveNoHalfWrittenFile)
{
    const fs::path damaged = folder / "damaged.sos";
    const auto size = fs::file_size(folder / "plant.sos");
    for (auto cut : {size / 2, size_t{6}, size_t{0}}) {
        {
            std::ifstream in(folder / "plant.sos", std::ios::binary);
            std::string bytes(size, '\0');
            in.read(bytes.data(), static_cast<std::streamsize>(size));
            std::ofstream(damaged, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(cut));
        }
        notice.shown.clear();
        Open(damaged);
        ASSERT_FALSE(notice.shown.empty()) << cut;
        EXPECT_EQ(notice.shown.back(), "Tarvik: Problems loading simulation file: '" + damaged.string() +
                                           "'.  Please check the error messages.")
            << cut;
        document->Run();
        EXPECT_EQ(Log().back(), "Build required.") << cut;
    }
    // A save over a file that cannot be replaced reports the failure and keeps the file.
    Open(folder / "plant.sos");
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const bool refused = !SaveConfiguration(*document, (folder / "plant.sos").string());
    fs::permissions(folder, fs::perms::owner_all);
    if (::geteuid() != 0) {
        EXPECT_TRUE(refused);
        EXPECT_EQ(fs::file_size(folder / "plant.sos"), size);
    }
    // A failed save names the file and leaves nothing behind it.
    const fs::path unwritable = folder / "missing" / "plant.sos";
    EXPECT_FALSE(SaveConfiguration(*document, unwritable.string()));
    EXPECT_FALSE(fs::exists(unwritable));
    EXPECT_EQ(notice.shown.back(), "Tarvik: Problems saving simulation to file '" + unwritable.string() + "'");
}

// Every read of the open path meets damage in its turn: each ends in the
// message box and the log's reason, with an empty document, and no
// exception leaves the load.
TEST_F(Document, DamagedOpenPathInputsEndInAMessageAndAnEmptyDocument)
{
    // The plant's configuration as it is stored, without the scene behind it.
    Open(folder / "plant.sos");
    std::string configuration;
    {
        std::stringbuf buffer;
        {
            Archive ar(&buffer, true);
            SerializeConfiguration(GetSimulationExecutive(), ar, 0);
        }
        configuration = buffer.str();
    }
    const auto bytesOf = [](const std::function<void(Archive&)>& write) {
        std::stringbuf buffer;
        {
            Archive ar(&buffer, true);
            write(ar);
        }
        return buffer.str();
    };
    // A version and a text where the marker is read: twelve bytes are enough.
    const std::string twelveBytes = bytesOf([](Archive& ar) {
        ar.WriteFloat(2.296f);
        ar.WriteString("x");
    });
    ASSERT_EQ(twelveBytes.size(), 12u);
    const std::string stringForNumber = "Archive::ReadLong() Not expecting a string.";
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::string logged; // a line the log must hold; empty: the box alone says it
    };
    const auto write = [](const std::string& bytes) {
        return [bytes](const fs::path& path) { std::ofstream(path, std::ios::binary) << bytes; };
    };
    const Case cases[] = {
        {"twelve bytes", write(twelveBytes), stringForNumber},
        {"text for the IO-system count",
         write(bytesOf([](Archive& ar) {
             ar.WriteFloat(2.296f);
             ar.WriteLong(1);
             ar.WriteString("x");
         })),
         stringForNumber},
        {"text for the scene flag", write(configuration + bytesOf([](Archive& ar) { ar.WriteString("x"); })),
         stringForNumber},
        {"text for the first item's id",
         write(configuration.substr(0, configuration.find("SimObj") + 6) +
               bytesOf([](Archive& ar) { ar.WriteString("x"); })),
         stringForNumber},
        {"cut after its first items", write(configuration.substr(0, configuration.size() * 2 / 3)), ""},
        {"empty", write(""), ""},
        {"folder", [](const fs::path& path) { fs::create_directories(path / "inside"); }, ""},
        {"FIFO", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, ""},
        {"device", [](const fs::path& path) { fs::create_symlink("/dev/zero", path); }, ""},
    };
    const fs::path damaged = folder / "damaged.sos";
    for (const Case& c : cases) {
        fs::remove_all(damaged);
        c.make(damaged);
        notice.shown.clear();
        EXPECT_NO_THROW(Open(damaged)) << c.name;
        ASSERT_FALSE(notice.shown.empty()) << c.name;
        EXPECT_EQ(notice.shown.back(), "Tarvik: Problems loading simulation file: '" + damaged.string() +
                                           "'.  Please check the error messages.")
            << c.name;
        if (!c.logged.empty()) {
            const std::vector<std::string> log = Log();
            EXPECT_NE(std::find(log.begin(), log.end(), c.logged), log.end()) << c.name << ::testing::PrintToString(log);
        }
        EXPECT_EQ(GetSimulationExecutive().system.ItemCount(), 0u) << c.name;
        EXPECT_EQ(document->fileName, damaged.string()) << c.name;
        EXPECT_EQ(GetSimulationExecutive().runState, -1) << c.name;
    }
}

// A library or an IO database that is no regular file is refused at once,
// and the plant loads without it.
TEST_F(Document, LibrariesAndIODatabasesAreReadOnlyFromRegularFiles)
{
    const std::string libraryPath = SavePumpLibrary();
    ASSERT_FALSE(libraryPath.empty());
    Open(folder / "plant.sos");
    ASSERT_TRUE(GetLibrarySet().LoadLibraryFile(libraryPath));
    GetLibrarySet().Recombine();
    const fs::path named = folder / "named.sos";
    ASSERT_TRUE(SaveConfiguration(*document, named.string()));
    const size_t items = GetSimulationExecutive().system.ItemCount();
    fs::remove(libraryPath);
    ASSERT_EQ(::mkfifo(libraryPath.c_str(), 0600), 0);
    const fs::path dcs = named.string() + ".dcs";
    fs::remove(dcs);
    ASSERT_EQ(::mkfifo(dcs.c_str(), 0600), 0);
    notice.shown.clear();
    Open(named);
    EXPECT_EQ(GetSimulationExecutive().system.ItemCount(), items);
    EXPECT_EQ(GetMergedTemplateLibrary().Find("Pump"), nullptr);
    const std::vector<std::string> log = Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "Problem loading I/O database file '" + dcs.string() + "'."), log.end())
        << ::testing::PrintToString(log);
    // The FIFO is kept through a save of the unchanged plant.
    ASSERT_TRUE(SaveConfiguration(*document, named.string()));
    struct stat info {};
    ASSERT_EQ(::lstat(dcs.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(Document, RunWordingsByStopCondition)
{
    Open(folder / "plant.sos");
    SimulationExecutive& executive = GetSimulationExecutive();
    struct Case {
        int32_t condition;
        std::vector<std::string> posted;
    };
    // Condition 5 announces itself and does not start.
    GetMessageLog().ClearLog();
    g_UserOptions.runTerminateCond = 5;
    document->Run();
    EXPECT_EQ(Log(), (std::vector<std::string>{"starting..."}));
    EXPECT_EQ(executive.runState, 0);

    // Real seconds: the run stops on the first step at or after the limit.
    GetMessageLog().ClearLog();
    g_UserOptions.runTerminateCond = 2;
    g_UserOptions.runForRealTimeValue = 0.0f;
    g_UserOptions.realTimeFlag = 0;
    document->Run();
    EXPECT_EQ(Log().at(1), "(run for 0.000000 real seconds)");
    EXPECT_EQ(Log().at(2), "Stopped after 0 seconds real time,");
    EXPECT_EQ(executive.runState, 0);

    // Changes that need a build: No ends Run, Yes builds and runs.
    g_CentralCommand.SetModified(true);
    BurstOf(3);
    GetMessageLog().ClearLog();
    notice.answer = false;
    document->Run();
    ASSERT_EQ(notice.asked.size(), 1u);
    EXPECT_EQ(notice.asked[0], "Changes have been made that require a build.  If you proceed the engine will build "
                               "and run.  Do you wish to proceed?");
    EXPECT_TRUE(Log().empty());
    notice.answer = true;
    document->Run();
    EXPECT_EQ(Log().front(), "Starting build.");
    EXPECT_EQ(Log().at(1), "Build complete.   0 errors");
    EXPECT_EQ(Log().at(4), "Stopped after 3 intervals.");
    EXPECT_FALSE(g_CentralCommand.IsModified());

    // A failed build leaves every Run saying so.
    executive.runState = -1;
    GetMessageLog().ClearLog();
    document->Run();
    EXPECT_EQ(Log(), (std::vector<std::string>{"Build required."}));
}

TEST_F(Document, LaunchQuizThatTheFileLacksIsReportedAndNotRun)
{
    // The editor layout (0) and the run-time layout (1) treat a named quiz alike.
    for (int16_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        notice.shown.clear();
        g_RunRequest = false;
        LaunchMode = mode;
        g_LaunchQuizName = "Pump trip";
        Open(folder / "plant.sos");
        LaunchMode = 0;
        g_LaunchQuizName.clear();
        ASSERT_FALSE(notice.shown.empty());
        EXPECT_EQ(notice.shown.back(), "Tarvik: Problems occurred when trying to load quiz 'Pump trip'.");
        EXPECT_NE(GetSimulationExecutive().runState, 1);
        EXPECT_FALSE(g_Loading);
        // The load ended before the auto-start.
        EXPECT_FALSE(g_RunRequest);
    }
    // In the editor a later Open is the author's own: the launch quiz is not looked for again.
    LaunchMode = 0;
    g_LaunchQuizName = "Pump trip";
    notice.shown.clear();
    Open(folder / "plant.sos");
    EXPECT_TRUE(notice.shown.empty()) << notice.shown.front();
    EXPECT_TRUE(g_LaunchQuizName.empty());
}

TEST_F(Document, StopAndStartRequestedByProcedures)
{
    Open(folder / "plant.sos");
    g_RunRequest = false;
    SimObj* heater = Item("E101 Steam heater");
    ASSERT_NE(heater, nullptr);
    // The heater stops the run on its first pass and asks for the next run.
    heater->programBlocks->DefaultBlock().Get(ProcedureKind::Init)->SetText("");
    heater->programBlocks->DefaultBlock().Get(ProcedureKind::EndOfPass)->SetText(
        "_StopEngine();\n_StartEngine();\n");
    heater->MarkChangedAndRecompile();
    g_UserOptions.runTerminateCond = 1;
    g_UserOptions.realTimeFlag = 0;
    document->Build();
    GetMessageLog().ClearLog();
    document->Run();
    SimulationExecutive& executive = GetSimulationExecutive();
    EXPECT_EQ(executive.runState, 0);
    EXPECT_EQ(g_UserOptions.runTerminateCond, 1);
    const std::vector<std::string> log = Log();
    ASSERT_GE(log.size(), 4u) << ::testing::PrintToString(log);
    EXPECT_EQ(log[2].rfind("\nStopped by code in item: E101 Steam heater\n   ", 0), 0u) << log[2];
    EXPECT_EQ(log[3], " 1 intervals  (continuous & discrete)");
    EXPECT_TRUE(g_RunRequest);
}

TEST_F(Document, ProcedureErrorStopsTheRunOnce)
{
    Open(folder / "plant.sos");
    g_RunRequest = false;
    SimObj* heater = Item("E101 Steam heater");
    ASSERT_NE(heater, nullptr);
    heater->dynamicVariables.AddQueueFloat("q");
    heater->programBlocks->DefaultBlock().Get(ProcedureKind::EndOfPass)->SetText("OutletTemp = q[5];\n");
    heater->MarkChangedAndRecompile();
    g_UserOptions.runTerminateCond = 1;
    g_UserOptions.realTimeFlag = 0;
    document->Build();
    ASSERT_EQ(GetSimulationExecutive().runState, 0) << ::testing::PrintToString(Log());
    GetMessageLog().ClearLog();
    document->Run();
    // The failing step ends the run instead of being retried for ever.
    EXPECT_EQ(GetSimulationExecutive().runState, 0);
    EXPECT_LE(GetSimulationExecutive().intervalCounter, 1u);
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "starting...", "(run forever)",
                         "**Indexing range error, 'q[5]' in 'E101 Steam heater' in Prgm: End of Pass.",
                         " 0 intervals  (continuous & discrete)"}));
}

TEST_F(Document, RealTimeRunStepsOnEverySecondTickOutsideTheBlink)
{
    Open(folder / "plant.sos");
    SimulationExecutive& executive = GetSimulationExecutive();
    g_RunRequest = false;
    g_UserOptions.runTerminateCond = 1;
    g_UserOptions.realTimeFlag = 1;
    g_UserOptions.secondsPerInterval = 2.0f;
    g_UserOptions.refreshByTimeFlag = 0;
    g_UserOptions.refreshByPassValue = 1;
    g_RunRequest = true;
    BlinkPhase = true;
    document->Tick(); // the request starts the run with its first step
    EXPECT_EQ(executive.runState, 1);
    EXPECT_EQ(Log().back(), "(run forever)");
    EXPECT_EQ(executive.intervalCounter, 1u);
    std::vector<uint32_t> counters;
    for (int tick = 0; tick < 8; ++tick) {
        BlinkPhase = !BlinkPhase;
        document->Tick();
        counters.push_back(executive.intervalCounter);
    }
    EXPECT_EQ(counters, (std::vector<uint32_t>{2, 2, 2, 2, 3, 3, 3, 3}));
    EXPECT_TRUE(g_UserOptions.IsFlagSet(0x4));

    GetMessageLog().ClearLog();
    g_CentralCommand.RequestStop();
    EXPECT_EQ(executive.runState, 0);
    EXPECT_EQ(Log(), (std::vector<std::string>{" 3 intervals  (continuous & discrete)"}));
    BlinkPhase = false;
    document->Tick();
    EXPECT_EQ(executive.intervalCounter, 3u);
    EXPECT_FALSE(g_UserOptions.IsFlagSet(0x4));
    BlinkPhase = false;
}

TEST_F(Document, IntervalBuiltInsReadTheProgramExecutive)
{
    Open(folder / "plant.sos");
    SimObj* heater = Item("E101 Steam heater");
    ASSERT_NE(heater, nullptr);
    heater->dynamicVariables.AddLocalFloat("seen");
    heater->dynamicVariables.AddLocalFloat("fraction");
    heater->dynamicVariables.AddLocalFloat("burst");
    heater->programBlocks->DefaultBlock().Get(ProcedureKind::EndOfPass)->SetText(
        "seen = _GetInterval();\nfraction = _GetIntervalFraction();\nburst = _ScheduleIntervalBurst(0);\n");
    heater->MarkChangedAndRecompile();
    BurstOf(7);
    document->Build();
    document->Run();
    SimulationExecutive& executive = GetSimulationExecutive();
    ASSERT_EQ(executive.intervalCounter, 7u) << ::testing::PrintToString(Log());
    // The last pass ran in the seventh interval, counted from 0.
    EXPECT_EQ(Value("E101 Steam heater", "seen"), 6.0f);
    EXPECT_EQ(Value("E101 Steam heater", "fraction"), 1.0f);
    EXPECT_EQ(Value("E101 Steam heater", "burst"), 1.0f);
}

TEST_F(Document, LibrariesTravelWithTheConfigurationAndEmptyOnNew)
{
    const std::string libraryPath = SavePumpLibrary();
    ASSERT_FALSE(libraryPath.empty());
    Open(folder / "plant.sos");
    LibrarySet& libraries = GetLibrarySet();
    EXPECT_EQ(libraries.Count(), 0);
    ASSERT_TRUE(libraries.LoadLibraryFile(libraryPath));
    libraries.Recombine();
    ASSERT_NE(GetMergedTemplateLibrary().Find("Pump"), nullptr);

    // An ordinary save names the library; the load reads it from its file
    // and gives its templates the configuration's global variables.
    const fs::path named = folder / "named.sos";
    ASSERT_TRUE(SaveConfiguration(*document, named.string()));
    Open(named);
    ASSERT_TRUE(notice.shown.empty()) << notice.shown.front();
    ASSERT_EQ(libraries.Count(), 1);
    EXPECT_EQ(libraries.At(0)->loaded, 1);
    EXPECT_EQ(fs::path(libraries.At(0)->fileName).filename(), "pumps.jlb");
    LibraryEntry* pump = GetMergedTemplateLibrary().Find("Pump");
    ASSERT_NE(pump, nullptr);
    SimulationObjectSystem& system = GetSimulationExecutive().system;
    EXPECT_EQ(pump->listSet.FindListOf(system.globalStatic.AddLocalFloat("gain")), &system.globalStatic);
    EXPECT_EQ(pump->listSet.FindListOf(system.globalDynamic.AddLocalFloat("total")), &system.globalDynamic);

    // An exported configuration carries the library inside it: it loads
    // with the library file gone, and is never written back to a file.
    const std::string exported = (folder / "exported.sos").string();
    GetSimulationExecutive().Save(&exported, nullptr, 1, false);
    fs::remove(libraryPath);
    Open(exported);
    ASSERT_TRUE(notice.shown.empty()) << notice.shown.front();
    ASSERT_EQ(libraries.Count(), 1);
    EXPECT_EQ(libraries.At(0)->loaded, 0);
    ASSERT_NE(GetMergedTemplateLibrary().Find("Pump"), nullptr);
    EXPECT_TRUE(notice.asked.empty()) << notice.asked.front();

    // File/New starts with no library.
    g_CentralCommand.SetSimulationFile("");
    document->Load();
    EXPECT_EQ(libraries.Count(), 0);
    EXPECT_EQ(GetMergedTemplateLibrary().Find("Pump"), nullptr);
    EXPECT_GT(GetFunctionLibrary().Count(), 0);
}

// A library file holding one template, written beside the configuration.
void WriteLibrary(const std::string& path, const std::string& templateName)
{
    ProcedureLibrary library;
    library.loaded = 1;
    library.fileName = path;
    library.templates.AddNew()->name = templateName;
    ASSERT_TRUE(library.Save(0));
}

TEST_F(Document, ChangedLibraryMakesRunRequireABuildWithoutAsking)
{
    const std::string libraryPath = (folder / "pumps.jlb").string();
    WriteLibrary(libraryPath, "Pump");
    Open(folder / "plant.sos");
    ASSERT_TRUE(GetLibrarySet().LoadLibraryFile(libraryPath));
    GetLibrarySet().Recombine();
    const fs::path named = folder / "named.sos";
    ASSERT_TRUE(SaveConfiguration(*document, named.string()));

    // The libraries that a load brings are the ones the items were built with.
    Open(named);
    SimulationExecutive& executive = GetSimulationExecutive();
    ASSERT_EQ(GetLibrarySet().Count(), 1);
    EXPECT_EQ(GetLibrarySet().modified, 0);
    BurstOf(2);
    GetMessageLog().ClearLog();
    document->Run();
    EXPECT_EQ(executive.intervalCounter, 2u) << ::testing::PrintToString(Log());

    // A template of the library changes: Run takes the change over and stops there.
    LibraryEntry* pump = GetLibrarySet().At(0)->templates.Find("Pump");
    ASSERT_NE(pump, nullptr);
    pump->SetProcedureText(ProcedureKind::Simulate, "return 2;");
    GetLibrarySet().At(0)->templates.NotifyChanged(pump);
    EXPECT_EQ(GetLibrarySet().modified, 1);
    const int32_t changes = executive.system.libraryChangeCounter;
    GetMessageLog().ClearLog();
    document->Run();
    EXPECT_EQ(executive.runState, -2);
    EXPECT_EQ(Log(), (std::vector<std::string>{"Build required."}));
    EXPECT_TRUE(notice.asked.empty()) << notice.asked.front();
    EXPECT_EQ(executive.system.libraryChangeCounter, changes + 1);
    EXPECT_EQ(executive.intervalCounter, 2u);
    EXPECT_TRUE(Item("T101 Feed tank")->NeedsBuild());

    // Until a build, every Run says so; the build clears it.
    GetMessageLog().ClearLog();
    document->Run();
    EXPECT_EQ(Log(), (std::vector<std::string>{"Build required."}));
    EXPECT_EQ(executive.system.libraryChangeCounter, changes + 1);
    document->Build();
    EXPECT_EQ(executive.runState, 0);
    document->Run();
    EXPECT_EQ(Log().at(4), "Stopped after 2 intervals.") << ::testing::PrintToString(Log());

    // The change is still unsaved, so the exit asks about it.
    EXPECT_TRUE(Libraries().LibrariesChanged());
}

TEST_F(Document, StartAndEndItemsRunTheirSimulateProcedure)
{
    Open(folder / "plant.sos");
    SimulationObjectSystem& system = GetSimulationExecutive().system;
    auto makeItem = [&](const std::string& name, const std::string& variable, const std::string& text) {
        auto* item = static_cast<SimObj*>(system.Add(kTypeCustom, true));
        item->SetName(name);
        item->dynamicVariables.AddLocalFloat(variable);
        item->dynamicVariables.AddQueueFloat("q");
        item->programBlocks->DefaultBlock().Get(ProcedureKind::Simulate)->SetText(text);
        item->MarkChangedAndRecompile();
        return item;
    };
    SimObj* starter = makeItem("S100 Starter", "started", "started = started + 1;\n");
    SimObj* ender = makeItem("S200 Ender", "ended", "ended = 1;\n");
    system.startItemId = starter->id;
    system.startItem2Id = ender->id;
    system.startFlagC = false; // no termination report box
    const fs::path start = folder / "start.sos";
    ASSERT_TRUE(SaveConfiguration(*document, start.string()));

    // After the load the start item's procedure runs once, in place of the
    // plant's own request for a run.
    g_RunRequest = false;
    Open(start);
    ASSERT_TRUE(notice.shown.empty()) << notice.shown.front();
    EXPECT_EQ(Value("S100 Starter", "started"), 1.0f);
    EXPECT_EQ(Value("S200 Ender", "ended"), 0.0f);
    EXPECT_FALSE(g_RunRequest);

    // An unexpected end runs the end item's procedure.
    g_CentralCommand.ReportUnexpectedTermination();
    EXPECT_EQ(Value("S200 Ender", "ended"), 1.0f);

    // An auto-start during a run stops it and keeps its stop condition to go back to.
    SimulationExecutive& executive = GetSimulationExecutive();
    executive.runState = 1;
    g_UserOptions.runTerminateCond = 6;
    g_SavedRunKind = 1;
    const bool videoCapable = g_CentralCommand.videoCapable;
    g_CentralCommand.videoCapable = true;
    g_CentralCommand.RunAutoStart();
    g_CentralCommand.videoCapable = videoCapable;
    EXPECT_EQ(g_SavedRunKind, 6);
    EXPECT_EQ(executive.runState, 0);
    EXPECT_EQ(Value("S100 Starter", "started"), 2.0f);

    // A start procedure that fails is reported as a handler's failure is.
    Item("S100 Starter")->programBlocks->DefaultBlock().Get(ProcedureKind::Simulate)->SetText("started = q[5];\n");
    Item("S100 Starter")->MarkChangedAndRecompile();
    const fs::path failing = folder / "failing.sos";
    ASSERT_TRUE(SaveConfiguration(*document, failing.string()));
    Open(failing);
    const std::vector<std::string> log = Log();
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "**Indexing range error, 'q[5]' in 'S100 Starter' in Prgm: Simulate."),
              log.end())
        << ::testing::PrintToString(log);
    EXPECT_FALSE(g_RunRequest);
}

// The file chooser of the File commands, answering from the test.
std::vector<std::string> g_chooserDefaults;
std::string g_chooserAnswer;
std::string AnsweringChooser(wxFrame*, const std::string& defaultFile, bool save)
{
    g_chooserDefaults.push_back(defaultFile + (save ? " (save)" : " (open)"));
    return g_chooserAnswer;
}

TEST_F(Document, YesToTheSaveQuestionSavesAsTheSaveCommandDoes)
{
    ConfigurationFileChooser previous = SetConfigurationFileChooser(&AnsweringChooser);
    g_chooserDefaults.clear();
    document->Load(); // a new, unnamed configuration
    ASSERT_TRUE(document->fileName.empty());

    // An unnamed configuration asks for a name; cancelling keeps the changes.
    g_CentralCommand.SetModified(true);
    notice.answer = true;
    g_chooserAnswer.clear();
    EXPECT_FALSE(ConfirmDiscardChanges(*document));
    EXPECT_EQ(notice.asked, (std::vector<std::string>{"Do you wish to save your changes?"}));
    EXPECT_EQ(g_chooserDefaults, (std::vector<std::string>{"untitled.sos (save)"}));
    EXPECT_TRUE(g_CentralCommand.IsModified());

    const fs::path chosen = folder / "chosen.sos";
    g_chooserAnswer = chosen.string();
    EXPECT_TRUE(ConfirmDiscardChanges(*document));
    EXPECT_TRUE(fs::exists(chosen));
    EXPECT_EQ(document->fileName, chosen.string());
    EXPECT_FALSE(g_CentralCommand.IsModified());

    // A named configuration is saved under its name without a chooser.
    struct stat before {}, after {};
    ASSERT_EQ(::stat(chosen.c_str(), &before), 0);
    g_CentralCommand.SetModified(true);
    EXPECT_TRUE(ConfirmDiscardChanges(*document));
    ASSERT_EQ(::stat(chosen.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(g_chooserDefaults.size(), 2u);

    // No discards the changes and writes nothing.
    g_CentralCommand.SetModified(true);
    notice.answer = false;
    EXPECT_TRUE(ConfirmDiscardChanges(*document));
    ASSERT_EQ(::stat(chosen.c_str(), &before), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(g_chooserDefaults.size(), 2u);
    g_CentralCommand.SetModified(false);
    SetConfigurationFileChooser(previous);
}

// A file that failed to load keeps its name in the title, but neither the
// build's save nor File/Save writes the empty simulation over it unasked.
TEST_F(Document, AFileThatFailedToLoadIsNotReplacedUnasked)
{
    ConfigurationFileChooser previous = SetConfigurationFileChooser(&AnsweringChooser);
    const fs::path damaged = folder / "damaged.sos";
    const std::string bytes = "damaged but maybe recoverable";
    std::ofstream(damaged, std::ios::binary) << bytes;
    const auto content = [&damaged] {
        std::ifstream in(damaged, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    Open(damaged);
    ASSERT_EQ(document->fileName, damaged.string());

    BuildAndSave(*document);
    EXPECT_EQ(content(), bytes);

    // File/Save asks for the name first; cancelling writes nothing.
    g_chooserDefaults.clear();
    g_chooserAnswer.clear();
    EXPECT_FALSE(SaveCommand(*document, nullptr));
    EXPECT_EQ(g_chooserDefaults, (std::vector<std::string>{damaged.string() + " (save)"}));
    EXPECT_EQ(content(), bytes);

    // Confirming the name replaces the file, and the document is an ordinary one again.
    g_chooserAnswer = damaged.string();
    EXPECT_TRUE(SaveCommand(*document, nullptr));
    EXPECT_NE(content(), bytes);
    EXPECT_FALSE(document->openFailed);
    g_chooserDefaults.clear();
    EXPECT_TRUE(SaveCommand(*document, nullptr));
    EXPECT_TRUE(g_chooserDefaults.empty());
    SetConfigurationFileChooser(previous);
}

// A 3D scene section that cannot be read from its first value, in a plain or
// a compressed file: the load says so in a box, and the file is replaced only
// when the user confirms it; the other name is the default answer.
TEST_F(Document, AnUnreadableSceneIsSaidAndItsFileIsNotReplacedUnasked)
{
    ConfigurationFileChooser previous = SetConfigurationFileChooser(&AnsweringChooser);
    Open(folder / "plant.sos");
    test::DropSceneNameLines();
    std::string configuration;
    {
        std::stringbuf buffer;
        {
            Archive ar(&buffer, true);
            SerializeConfiguration(GetSimulationExecutive(), ar, 0);
        }
        configuration = buffer.str();
    }
    const auto compressed = [](const std::string& raw) {
        std::stringbuf out;
        out.sputc(Archive::Marker);
        BlockCompressor blocks;
        blocks.AttachStream(&out);
        blocks.PutBytes(raw.data(), static_cast<int32_t>(raw.size()));
        blocks.Flush();
        return out.str();
    };
    std::mt19937 random(40);
    std::string noise(64, '\0');
    for (char& byte : noise)
        byte = static_cast<char>(random());
    struct Case {
        const char* name;
        std::string bytes;
        bool unreadable;
    };
    const Case cases[] = {
        {"zeroed", configuration + std::string(64, '\0'), true},
        {"0xff", configuration + std::string(64, '\xff'), true},
        {"random", configuration + noise, true},
        {"zeroed, compressed", compressed(configuration + std::string(64, '\0')), true},
        {"random, compressed", compressed(configuration + noise), true},
        {"no scene", configuration, false},
        {"no scene, compressed", compressed(configuration), false},
    };
    const fs::path file = folder / "damaged.sos";
    const auto content = [&file] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string box = "Tarvik: The 3D scene in '" + file.string() +
                            "' could not be read; the simulation was loaded without it.\n"
                            "Saving over this file would lose its 3D scene.";
    for (const Case& c : cases) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        notice.shown.clear();
        Open(file);
        EXPECT_GT(GetSimulationExecutive().system.ItemCount(), 0u) << c.name;
        const bool said = std::find(notice.shown.begin(), notice.shown.end(), box) != notice.shown.end();
        EXPECT_EQ(said, c.unreadable) << c.name << ::testing::PrintToString(notice.shown);
        EXPECT_EQ(document->unreadSceneFile, c.unreadable ? file.string() : "") << c.name;
    }

    std::ofstream(file, std::ios::binary | std::ios::trunc) << cases[0].bytes;
    Open(file);
    ASSERT_EQ(document->unreadSceneFile, file.string());
    // Cancel: neither File/Save nor the save after a build writes.
    notice.choice = UserNotice::Choice::Cancel;
    EXPECT_FALSE(SaveCommand(*document, nullptr));
    BuildAndSave(*document);
    EXPECT_EQ(content(), cases[0].bytes);
    ASSERT_EQ(notice.chosen.size(), 2u);
    EXPECT_NE(notice.chosen[0].find("could not be read"), std::string::npos) << notice.chosen[0];
    EXPECT_NE(notice.chosen[0].find("[Save under another name...|Replace the file]"), std::string::npos);

    // Another name: the copy is written, the file stays, and the chooser
    // offered a name beside it; Save As onto the file itself asks again.
    notice.choice = UserNotice::Choice::First;
    g_chooserDefaults.clear();
    g_chooserAnswer = (folder / "kept.sos").string();
    EXPECT_TRUE(SaveCommand(*document, nullptr));
    EXPECT_EQ(g_chooserDefaults, (std::vector<std::string>{(folder / "damaged copy.sos").string() + " (save)"}));
    EXPECT_TRUE(fs::exists(folder / "kept.sos"));
    EXPECT_EQ(content(), cases[0].bytes);
    notice.chosen.clear();
    notice.choice = UserNotice::Choice::Cancel;
    EXPECT_FALSE(SaveConfiguration(*document, file.string()));
    EXPECT_EQ(notice.chosen.size(), 1u);
    EXPECT_EQ(content(), cases[0].bytes);

    // Replace: written over, and the file is an ordinary one again.
    notice.choice = UserNotice::Choice::Second;
    EXPECT_TRUE(SaveConfiguration(*document, file.string()));
    EXPECT_NE(content(), cases[0].bytes);
    EXPECT_TRUE(document->unreadSceneFile.empty());
    notice.chosen.clear();
    EXPECT_TRUE(SaveCommand(*document, nullptr));
    EXPECT_TRUE(notice.chosen.empty());
    g_chooserAnswer.clear();
    SetConfigurationFileChooser(previous);
}

TEST_F(Document, IOSystemListIsCompletedWithTheDefaultIOSystem)
{
    // A file with no IO systems of its own.
    Open(folder / "plant.sos");
    SimulationExecutive& executive = GetSimulationExecutive();
    executive.ioSystems.clear();
    const fs::path without = folder / "without.sos";
    ASSERT_TRUE(SaveConfiguration(*document, without.string()));
    const fs::path empty = folder / "empty.sos";
    std::ofstream(empty, std::ios::binary).flush();

    // The default kind's live connection does not exist here, so its dummy
    // (simulated) connection is made without asking, with or without a frame.
    struct Case {
        fs::path file;
        bool defaultTried;
    };
    for (const Case& c : {Case{"", true}, Case{empty, true}, Case{without, false}, Case{folder / "plant.sos", false}}) {
        g_CentralCommand.SetSimulationFile(c.file.string());
        document->Load();
        const bool fisherDummy = executive.ioSystems.size() == 1 && executive.ioSystems[0]->GetServerType() == kFisherDummy;
        EXPECT_EQ(fisherDummy, c.defaultTried) << c.file << ::testing::PrintToString(Log());
    }
    // The plant keeps its own user-defined IO system only.
    EXPECT_EQ(executive.ioSystems.size(), 1u);
}

TEST_F(Document, BuildThatThrowsNamesItsStepAndTheProgramGoesOn)
{
    Open(folder / "plant.sos");
    UseFaultyLinks();
    struct Case {
        const char* fault;
        std::function<void()> duringBuild;
        bool soundFails;
        std::string shown;
        std::vector<std::string> posted;
        int32_t runStateAfter; // a half-built simulation must not run
    };
    const Case cases[] = {
        {"an engine exception in the executive's build", [] { throw ExceptionCode(6, -1, "wrong value kind"); }, false,
         "Message: Exception in TarvikDoc::Build, code=6", {"Starting build."}, -1},
        {"a library exception in the executive's build", [] { throw std::runtime_error("progress display gone"); },
         false, "Message: Exception in TarvikDoc::Build, code=6", {"Starting build."}, -1},
        {"anything else thrown in the executive's build", [] { throw 42; }, false,
         "Message: Exception in TarvikDoc::Build, code=6", {"Starting build."}, -1},
        // A build of ten seconds rings, and the sound fails after the build completed.
        {"the ding after a slow build", [this] { clock.now += 10; }, true,
         "Message: Exception in TarvikDoc::Build, code=12", {"Starting build.", "Build complete.   0 errors"}, 0},
    };
    for (const Case& c : cases) {
        notice.shown.clear();
        faulty.duringBuild = c.duringBuild;
        if (c.soundFails)
            InstallEngineLink(std::make_unique<FailingSound>());
        document->Build();
        InstallEngineLink(nullptr);
        EXPECT_EQ(notice.shown, std::vector<std::string>{c.shown}) << c.fault;
        EXPECT_EQ(Log(), c.posted) << c.fault;
        EXPECT_EQ(GetSimulationExecutive().runState, c.runStateAfter) << c.fault;
    }
    // Nothing is left half-done that stops the next build.
    notice.shown.clear();
    document->Build();
    EXPECT_TRUE(notice.shown.empty()) << notice.shown.front();
    EXPECT_EQ(Log(), (std::vector<std::string>{"Starting build.", "Build complete.   0 errors"}));
    EXPECT_EQ(GetSimulationExecutive().runState, 0);
}

TEST_F(Document, StopsByTheUserAQuizOrATestReportTheRunEnd)
{
    Open(folder / "plant.sos");
    SimulationExecutive& executive = GetSimulationExecutive();
    const std::string three = " 3 intervals  (continuous & discrete)", four = " 4 intervals  (continuous & discrete)";
    struct Case {
        const char* stop;
        int32_t testAction; // the scenario's action due at interval 3; 0: the user stops then
        std::vector<std::string> posted;
        int32_t conditionAfter;
    };
    // The stop's summary; EndRun's repeats it, and the log keeps no repeat.
    // The user's stop lets its step run; a test action ends the step before
    // its first pass.
    const Case cases[] = {
        {"by the user", 0, {"\nStopped by user.", four}, 1},
        {"by the quiz", 7, {"\nStopped by quiz.  End of quiz.", three}, 8},
        {"by a test", 6, {"\nStopped by test.  Test paused.", three}, 1},
    };
    for (const Case& c : cases) {
        Scenario* drill = executive.tables.scenarios.AddScenario(std::string("Drill ") + c.stop, "");
        if (c.testAction != 0) {
            TestAction action;
            action.action = c.testAction;
            drill->AddAction(3.0f, action);
        }
        executive.SetScenario(drill); // counts from 0
        RealTimeEverySecond();
        document->Run();
        document->Tick();
        document->Tick();
        ASSERT_EQ(executive.intervalCounter, 3u) << c.stop << ::testing::PrintToString(Log());
        ASSERT_EQ(executive.runState, 1) << c.stop;
        if (c.testAction == 0) {
            g_SavedRunKind = g_UserOptions.runTerminateCond;
            g_UserOptions.runTerminateCond = 7;
        }
        GetMessageLog().ClearLog();
        document->Tick();
        EXPECT_EQ(Log(), c.posted) << c.stop;
        EXPECT_EQ(executive.runState, 0) << c.stop;
        EXPECT_EQ(g_UserOptions.runTerminateCond, c.conditionAfter) << c.stop;
        EXPECT_FALSE(document->continueFlag) << c.stop;
    }

    // A build that fails while a real-time run waits for its next tick: the
    // continue command reports the stop and that a build is needed.
    executive.SetScenario(nullptr);
    RealTimeEverySecond();
    document->Run();
    ASSERT_TRUE(document->continueFlag);
    SimObj* heater = Item("E101 Steam heater");
    ASSERT_NE(heater, nullptr);
    heater->programBlocks->DefaultBlock().Get(ProcedureKind::EndOfPass)->SetText("OutletTemp = ;\n");
    heater->MarkChangedAndRecompile();
    document->Build();
    ASSERT_EQ(executive.runState, -1) << ::testing::PrintToString(Log());
    GetMessageLog().ClearLog();
    document->RunToStop();
    EXPECT_EQ(Log(), (std::vector<std::string>{"*** Stopped by user action.", " 0 intervals  (continuous & discrete)",
                                               "Build required."}));
    EXPECT_EQ(executive.runState, -1);
    document->Tick();
    EXPECT_EQ(executive.intervalCounter, 0u);
}

TEST_F(Document, QuizNamedAtLaunchStartsResumesAndEndsForGood)
{
    Open(folder / "plant.sos");
    SimulationExecutive& executive = GetSimulationExecutive();
    Scenario* quiz = executive.tables.scenarios.AddScenario("Pump trip", "The feed pump trips.");
    TestAction end;
    end.action = 7; // the quiz ends
    quiz->AddAction(5.0f, end);
    const fs::path file = folder / "quiz.sos";
    ASSERT_TRUE(SaveConfiguration(*document, file.string()));

    // Started with the quiz named: the load starts it at once; then the
    // plant's own auto-start stops that run and asks for one on the next tick.
    LaunchMode = 1;
    g_LaunchQuizName = "Pump trip";
    g_UserOptions.runTerminateCond = 1;
    Open(file);
    ASSERT_TRUE(notice.shown.empty()) << notice.shown.front();
    EXPECT_EQ(g_UserOptions.runTerminateCond, 6);
    EXPECT_EQ(Log(), (std::vector<std::string>{"Starting quiz...", " 1 intervals  (continuous & discrete)"}));
    EXPECT_EQ(executive.runState, 0);
    ASSERT_TRUE(g_RunRequest);
    ASSERT_EQ(g_UserOptions.realTimeFlag, 1); // the plant's own setting
    g_UserOptions.secondsPerInterval = 3.0f;

    // The requested run starts the quiz afresh; the same tick steps again and
    // waits three ticks for the next step.
    BlinkPhase = false;
    document->Tick();
    EXPECT_EQ(Log(), (std::vector<std::string>{"Starting quiz..."}));
    EXPECT_EQ(executive.intervalCounter, 3u);
    EXPECT_EQ(document->runCountdown, 3);

    // Stopped during the wait, Run resumes the quiz without starting it again.
    g_CentralCommand.RequestStop();
    EXPECT_EQ(executive.runState, 0);
    document->Run();
    EXPECT_EQ(executive.runState, 1);
    EXPECT_EQ(executive.intervalCounter, 4u);
    EXPECT_EQ(Log(), (std::vector<std::string>{"Starting quiz...", " 3 intervals  (continuous & discrete)"}));

    // The quiz's last action ends it; the condition stays "quiz ended".
    for (int tick = 0; tick < 12 && executive.runState == 1; ++tick)
        document->Tick();
    EXPECT_EQ(Log(), (std::vector<std::string>{"Starting quiz...", " 3 intervals  (continuous & discrete)",
                                               "\nStopped by quiz.  End of quiz.",
                                               " 5 intervals  (continuous & discrete)"}));
    EXPECT_EQ(g_UserOptions.runTerminateCond, 8);

    // An ended quiz ignores Run, from the menu or from a procedure's request.
    const size_t posted = Log().size();
    document->Run();
    g_RunRequest = true;
    document->Tick();
    EXPECT_EQ(Log().size(), posted);
    EXPECT_EQ(executive.runState, 0);
    EXPECT_EQ(executive.intervalCounter, 5u);
}

TEST_F(Document, StepFailuresStopTheRunAndEndTheRunTimeOnlyForSoftwareErrors)
{
    Open(folder / "plant.sos");
    SimulationExecutive& executive = GetSimulationExecutive();
    // The end item's procedure runs when the run-time ends unexpectedly. It
    // is discrete, so that the run's passes leave it alone.
    auto* ender = static_cast<SimObj*>(executive.system.Add(kTypeCustom, true));
    ender->SetName("S200 Ender");
    ender->dynamicVariables.AddLocalFloat("ended");
    ender->discrete = true;
    ender->programBlocks->DefaultBlock().Get(ProcedureKind::Simulate)->SetText("ended = ended + 1;\n");
    ender->MarkChangedAndRecompile();
    executive.system.startItem2Id = ender->id;
    executive.system.startFlagC = false; // no termination report box
    document->Build();
    ASSERT_EQ(executive.runState, 0) << ::testing::PrintToString(Log());
    UseFaultyLinks();
    LaunchMode = 2; // the run-time layout
    const bool autoStartRan = g_CentralCommand.autoStartRan;

    const std::string summary = " 2 intervals  (continuous & discrete)";
    struct Case {
        const char* fault;
        std::function<void()> raise;
        bool autoStarted;
        std::vector<std::string> posted;
        float endRuns;
    };
    const Case cases[] = {
        {"a stop with a message", [] { throw ExceptionCode(8, -1, "*** Feed pump P101 tripped."); }, true,
         {"*** Feed pump P101 tripped.", summary}, 0.0f},
        {"another engine failure", [] { throw ExceptionCode(4, -1, "execution error"); }, true, {summary}, 1.0f},
        {"a library failure after the auto-start", [] { throw std::runtime_error("sound device lost"); }, true,
         {"*** Stopped for unknown reason by an internal software error.", summary}, 1.0f},
        {"anything thrown before an auto-start", [] { throw 42; }, false,
         {"*** Stopped for unknown reason by an internal software error.  Try building the simulation.", summary},
         0.0f},
    };
    for (const Case& c : cases) {
        ender->FindVariable("ended")->SetDouble(0.0);
        g_CentralCommand.autoStartRan = c.autoStarted;
        executive.SetScenario(nullptr); // counts from 0
        RealTimeEverySecond();
        document->Run();
        document->Tick();
        ASSERT_EQ(executive.intervalCounter, 2u) << c.fault << ::testing::PrintToString(Log());
        GetMessageLog().ClearLog();
        faulty.duringStep = c.raise;
        document->Tick();
        EXPECT_EQ(Log(), c.posted) << c.fault;
        // The failed step is never retried.
        EXPECT_EQ(executive.runState, 0) << c.fault;
        EXPECT_FALSE(document->continueFlag) << c.fault;
        document->Tick();
        EXPECT_EQ(executive.intervalCounter, 2u) << c.fault;
        EXPECT_EQ(Value("S200 Ender", "ended"), c.endRuns) << c.fault;
    }
    g_CentralCommand.autoStartRan = autoStartRan;
}

TEST_F(Document, ARebuildThatFailsInsideAStepLeavesTheRunAskingForABuild)
{
    Open(folder / "plant.sos");
    SimulationExecutive& executive = GetSimulationExecutive();
    document->Build();
    ASSERT_EQ(executive.runState, 0) << ::testing::PrintToString(Log());
    RealTimeEverySecond();
    document->Run();
    document->Tick();
    ASSERT_EQ(executive.runState, 1) << ::testing::PrintToString(Log());

    // A procedure broken while the run goes on, and a rebuild asked for.
    auto* tank = static_cast<SimObj*>(executive.system.FindItemByName("T101 Feed tank", 0));
    ASSERT_TRUE(tank);
    tank->programBlocks->DefaultBlock().Get(ProcedureKind::Simulate)->SetText("Level = ;\n");
    tank->MarkChangedAndRecompile();
    executive.rebuildRequested = true;
    GetMessageLog().ClearLog();
    document->Tick();
    EXPECT_EQ(executive.runState, -1) << ::testing::PrintToString(Log());
    // The failure says why once; nobody stopped the run by hand.
    const std::vector<std::string> failed = Log();
    EXPECT_EQ(std::count(failed.begin(), failed.end(), "*** Stopped by user action."), 0)
        << ::testing::PrintToString(failed);
    ASSERT_FALSE(failed.empty());
    EXPECT_EQ(failed.back(), "Build required.");
    GetMessageLog().ClearLog();
    document->Run();
    EXPECT_EQ(Log(), std::vector<std::string>{"Build required."});
    EXPECT_EQ(executive.runState, -1);
}

TEST_F(Document, HardShutDownByAProcedureClosesAtOnceWithoutAReport)
{
    Open(folder / "plant.sos");
    SimObj* heater = Item("E101 Steam heater");
    ASSERT_NE(heater, nullptr);
    heater->programBlocks->DefaultBlock().Get(ProcedureKind::EndOfPass)->SetText("_ShutDownExecutable(1);\n");
    heater->MarkChangedAndRecompile();
    document->Build();
    ASSERT_EQ(GetSimulationExecutive().runState, 0) << ::testing::PrintToString(Log());
    g_UserOptions.runTerminateCond = 1;
    g_UserOptions.realTimeFlag = 0; // a loop that would retry the step for ever
    GetMessageLog().ClearLog();
    // The close shuts the program down, so it happens in a child process.
    // Without a main frame the close throws code 9 on to the run-time window.
    auto runInChild = [&] {
        int status = 1;
        try {
            document->Run();
            status = 2;
        } catch (const ExceptionCode& failure) {
            const std::vector<std::string> before{"starting...", "(run forever)"};
            if (failure.code == 9 && g_CentralCommand.IsClosing() && Log() == before &&
                GetSimulationExecutive().intervalCounter == 0)
                status = 0;
        }
        std::fprintf(stderr, "status %d, log %s\n", status, ::testing::PrintToString(Log()).c_str());
        std::_Exit(status);
    };
    EXPECT_EXIT(runInChild(), ::testing::ExitedWithCode(0), "status 0");
}

TEST_F(Document, ExitAsksToSaveChangedLibrariesThenEmptiesTheSet)
{
    const std::string libraryPath = SavePumpLibrary();
    ASSERT_FALSE(libraryPath.empty());
    Open(folder / "plant.sos");
    ASSERT_TRUE(GetLibrarySet().LoadLibraryFile(libraryPath));
    GetLibrarySet().modified = 1;
    struct stat before {}, after {};
    ASSERT_EQ(::stat(libraryPath.c_str(), &before), 0);
    notice.answer = true;
    ShutdownProgram();
    ASSERT_FALSE(notice.asked.empty());
    EXPECT_EQ(notice.asked.front(), "Do you wish to save the changes to the libraries?");
    EXPECT_EQ(GetLibrarySet().Count(), 0);
    // The save put a new file in place of the old one.
    ASSERT_EQ(::stat(libraryPath.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
}

} // namespace
} // namespace tarvik
