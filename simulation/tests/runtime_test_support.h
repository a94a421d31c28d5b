/*
 * Replaces the process-wide clock and user notice with test doubles for the length of each test,
 * and builds a fresh executive on top of them. Setup also empties the global message log and port
 * type table, so a test starts from known state, and teardown puts the earlier clock and notice
 * back. Tests derive from the fixture, make objects, give them procedure text, build through the
 * executive and then read variables or log texts. The server stub stands apart from the fixture
 * and answers its calls with fixed results.
 */
#pragma once
// Shared by the run-time tests: an executive over its own object system with a
// clock and a message box that the test controls, and helpers that make
// programmable objects with procedures.
#include "core/base/clock.h"
#include "core/base/user_notice.h"
#include "dcs/bases.h"
#include "language/procedures/procedure.h"
#include "simulation/objects/port.h"
#include "simulation/objects/simobj.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/message_log.h"
#include "simulation/tests/fake_sound_viewer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace tarvik::testing {

class FakeClock : public Clock {
public:
    uint32_t TickMilliseconds() override { return tick; }
    // With a frequency of 1000, one count is one millisecond, so both timers move together:
    // raising tick by 500 advances each by half a second.
    int64_t PerformanceCounter() override { return tick; }
    int64_t PerformanceFrequency() override { return 1000; }
    std::time_t Now() override { return now; }
    uint32_t tick = 100000;
    // Independent of tick: calendar time stands still until a test sets it.
    std::time_t now = 1700000000;
};

class RecordingNotice : public UserNotice {
public:
    void Show(const std::string& text, const std::string& caption) override { shown.push_back(caption + ": " + text); }
    // Answers no to every question and leaves no entry in shown.
    bool Ask(const std::string&, const std::string&) override { return false; }
    std::vector<std::string> shown;
};

// A server that only reports its kind (tests derive from it to watch its calls).
class KindServer : public MorvaneBase, public Bits16 {
public:
    KindServer(int family, int type, std::string serverName) : family_(family), type_(type), name_(std::move(serverName)) {}
    int GetServerType() override { return type_; }
    int GetLiveServerType() override { return family_; }
    // The pointer stays valid only while this server lives and name_ is unchanged.
    const char* GetName() override { return name_.c_str(); }
    SerializeStatus Serialize(IRepository* repository) override { return Bits16::Serialize(repository); }
    bool CreateItem(const std::vector<std::string>&) override { return true; }
    bool DeleteItem(const char*) override { return true; }
    void Start() override {}
    void Stop() override {}
    bool SaveStructureFile(const char*) override { return true; }
    bool SaveValuesFile(const char*) override { return true; }
    bool LoadStructureFile(const char*, int32_t) override { return true; }
    bool LoadValuesFile(const char*) override { return true; }
    int cycles = 0;
    // Counts the calls and leaves the int behind the pointer unwritten.
    bool PrepareCycle(int, int*) override { ++cycles; return true; }

private:
    int family_, type_;
    std::string name_;
};


class ExecutiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Swapped in before the executive is constructed, so its constructor already sees the fake
        // clock and notice.
        previousClock = SetClock(&clock);
        previousNotice = SetUserNotice(&notice);
        executive = std::make_unique<SimulationExecutive>();
        executive->Install();
        executive->system.BuildTypeLibrary();
        ConnectProcedureMessages();
        GetMessageLog().ClearLog();
        GetPortTypeTable().Clear();
        // The id is kept because AddPortTemplate takes it; procedures then reach the variables by
        // name, as in port.out1.flow.
        flow = GetPortTypeTable().AddType("flow");
        GetPortTypeTable().FindTypeById(flow)->variables.AddLocalFloat("flow");
        GetPortTypeTable().FindTypeById(flow)->variables.AddLocalFloat("level");
        // Process id plus test name keeps test processes running side by side out of each other's
        // files.
        folder = std::filesystem::temp_directory_path() /
                 ("tarvik-runtime-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        // Destroyed first, while the fakes are still installed. The fakes are members of the
        // fixture, so the globals must stop pointing at them before it goes.
        executive.reset();
        GetMessageLog().ClearLog();
        SetClock(previousClock);
        SetUserNotice(previousNotice);
        // The error_code overload keeps a failed removal from throwing out of teardown.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    SimulationObjectSystem& System() { return executive->system; }
    SimObj* Make(const std::string& name) {
        auto* item = static_cast<SimObj*>(System().Add(kTypeSimObj, true));
        item->SetName(name);
        item->programBlocks->BindSystem(&System()); // the global lists, as after a load
        return item;
    }
    // Only marks the object for compiling; tests call Build before they run the new text.
    static void SetText(SimObj* item, int32_t kind, const std::string& text) {
        item->programBlocks->DefaultBlock().Get(kind)->SetText(text);
        item->MarkChangedAndRecompile();
    }
    // The object must have a variable of this name, since the result is dereferenced directly.
    static float Value(SimObj* item, const std::string& name) { return item->FindVariable(name)->GetFloat(); }
    std::vector<std::string> LogTexts() const {
        std::vector<std::string> texts;
        for (const MessageLocation& m : GetMessageLog().Messages())
            texts.push_back(m.text);
        return texts;
    }
    std::string Path(const std::string& name) const { return (folder / name).string(); }

    FakeClock clock;
    RecordingNotice notice;
    Clock* previousClock = nullptr;
    UserNotice* previousNotice = nullptr;
    std::unique_ptr<SimulationExecutive> executive;
    int32_t flow = 0;
    std::filesystem::path folder;
};

} // namespace tarvik::testing
