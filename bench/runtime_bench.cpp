// A run step over a chain of programmable objects, each with a Simulate
// procedure of ten float statements that reads a port variable of its
// neighbour. The bound runs the same compiled procedures one after the other
// without the executive; the step adds the phases, the IO commit, the trend
// sample and the scheduling. The peer is the same ring in Lua 5.4: one shared
// function, each object's state in a table of its own, the neighbour's output
// read through a reference, and the step a Lua loop over the ring. Memory per
// object is the resident memory that building a ring adds, divided by its
// size. Also the save and load of the configuration, the sound-set phase and
// the dispatch of scheduled procedure calls.
#include "language/procedures/procedure.h"
#include "platform/process_start.h"
#include "language/units/unit_converter.h"
#include "simulation/objects/simobj.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/message_log.h"
#include "simulation/runtime/sound_set.h"
#include "simulation/runtime/sound_viewer.h"
#include "engine/scene/procedure_hook.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/testing/scene_fakes.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <queue>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

namespace tarvik {
namespace {

const char kProcedure[] =
    "x = port_remote.in1.v * 0.5 + 1;\n"
    "y = x * 2 - 3;\n"
    "z = y / 4 + x;\n"
    "w = z * z - y;\n"
    "x = w * 0.1 + z;\n"
    "y = x + y * 0.3;\n"
    "z = y - x * 0.2;\n"
    "w = w * 0.9 + z;\n"
    "x = x + w * 0.01;\n"
    "port.out1.v = x * 0.001;\n";

void SetUpOnce() {
    static bool done = false;
    if (done)
        return;
    done = true;
    const auto folder = std::filesystem::temp_directory_path() / "tarvik-runtime-bench";
    std::filesystem::create_directories(folder);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    if (!GetUnitConverter().IsInitialized())
        GetUnitConverter().Initialize();
    GetPortTypeTable().Clear();
    const int32_t flow = GetPortTypeTable().AddType("signal");
    GetPortTypeTable().FindTypeById(flow)->variables.AddLocalFloat("v");
}

std::unique_ptr<SimulationExecutive> BuildChain(int n) {
    SetUpOnce();
    auto exec = std::make_unique<SimulationExecutive>();
    exec->Install();
    SimulationObjectSystem& sys = exec->system;
    sys.BuildTypeLibrary();
    const int32_t type = GetPortTypeTable().FindType("signal")->typeId;
    SimObj* previous = nullptr;
    SimObj* first = nullptr;
    for (int i = 0; i < n; ++i) {
        auto* item = static_cast<SimObj*>(sys.Add(kTypeSimObj, true));
        item->SetName("Obj" + std::to_string(i));
        for (const char* v : {"x", "y", "z", "w"})
            item->dynamicVariables.AddLocalFloat(v);
        item->AddPortTemplate("in", type);
        item->AddPortTemplate("out", type);
        if (previous)
            previous->Connect("out1", item, "in1");
        item->programBlocks->DefaultBlock().Get(ProcedureKind::Simulate)->SetText(kProcedure);
        item->MarkChangedAndRecompile();
        previous = item;
        if (!first)
            first = item;
    }
    previous->Connect("out1", first, "in1"); // a ring: every object reads a neighbour
    if (!exec->Build(false)) {
        for (const MessageLocation& m : GetMessageLog().Messages())
            std::fprintf(stderr, "%s\n", m.GetText(true).c_str());
        std::abort();
    }
    // Every port that the procedures read is connected in the ring, so the
    // initialisation (which plugs the spare ports) is left out of the set-up.
    exec->SetRunMode(2);
    exec->settings.runLimitKind = 4; // one whole interval per step, no pacing
    exec->settings.intervalBurst = 1;
    GetMessageLog().ClearLog();
    return exec;
}

// Resident memory: the node pools map blocks of their own beside the heap.
size_t HeapInUse() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

struct BuiltChain {
    std::unique_ptr<SimulationExecutive> exec;
    double bytesPerObject = 0.0;
};

// Each chain is made once and shared by the benchmarks of its size; only one
// size lives at a time, so that a large ring's memory does not slow the rest.
BuiltChain& ChainEntry(int n) {
    static std::map<int, BuiltChain> chains;
    auto& chain = chains[n];
    if (!chain.exec) {
        for (auto& [size, other] : chains)
            if (size != n && size != 10000) // the save and load keep theirs
                other.exec.reset();
        SetUpOnce();
        const size_t before = HeapInUse();
        chain.exec = BuildChain(n);
        chain.bytesPerObject = static_cast<double>(HeapInUse() - before) / n;
    }
    chain.exec->Install();
    return chain;
}

SimulationExecutive* Chain(int n) {
    return ChainEntry(n).exec.get();
}

void BM_RunStep(benchmark::State& state) {
    BuiltChain& chain = ChainEntry(static_cast<int>(state.range(0)));
    for (auto _ : state)
        chain.exec->RunStep();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["bytes_per_object"] = chain.bytesPerObject;
    state.counters["trees"] = static_cast<double>(SharedTreeCount());
}
BENCHMARK(BM_RunStep)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The same ring in Lua 5.4, written as a Lua programmer would: locals for
// the procedure's variables, written back to the object at the end.
const char kLuaRing[] = R"(
local function simulate(o)
  local x = o.remote.out * 0.5 + 1
  local y = x * 2 - 3
  local z = y / 4 + x
  local w = z * z - y
  x = w * 0.1 + z
  y = x + y * 0.3
  z = y - x * 0.2
  w = w * 0.9 + z
  x = x + w * 0.01
  o.x, o.y, o.z, o.w = x, y, z, w
  o.out = x * 0.001
end
ring = {}
function build(n)
  for i = 1, n do ring[i] = {x = 0, y = 0, z = 0, w = 0, out = 0} end
  for i = 1, n do ring[i].remote = ring[(i - 2) % n + 1] end
end
function step()
  for i = 1, #ring do simulate(ring[i]) end
end
)";

void BM_LuaRing(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    if (luaL_dostring(lua, kLuaRing) != LUA_OK) {
        state.SkipWithError(lua_tostring(lua, -1));
        lua_close(lua);
        return;
    }
    lua_gc(lua, LUA_GCCOLLECT);
    const int before = lua_gc(lua, LUA_GCCOUNT) * 1024 + lua_gc(lua, LUA_GCCOUNTB);
    lua_getglobal(lua, "build");
    lua_pushinteger(lua, n);
    lua_call(lua, 1, 0);
    lua_gc(lua, LUA_GCCOLLECT);
    const int after = lua_gc(lua, LUA_GCCOUNT) * 1024 + lua_gc(lua, LUA_GCCOUNTB);
    lua_getglobal(lua, "step");
    const int step = luaL_ref(lua, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(lua, LUA_REGISTRYINDEX, step);
        lua_call(lua, 0, 0);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["bytes_per_object"] = static_cast<double>(after - before) / n;
    lua_close(lua);
}
BENCHMARK(BM_LuaRing)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_ProceduresAlone(benchmark::State& state) {
    SimulationExecutive* exec = Chain(static_cast<int>(state.range(0)));
    std::vector<ProcedureForSimObj*> procedures;
    for (const auto& entry : exec->simulateList)
        procedures.push_back(entry.item->programBlocks->GetSimulate());
    for (auto _ : state)
        for (ProcedureForSimObj* p : procedures)
            benchmark::DoNotOptimize(p->Run());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ProceduresAlone)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

std::string BenchFile() {
    return (std::filesystem::temp_directory_path() / ("tarvik-runtime-bench-" + std::to_string(getpid()) + ".sos"))
        .string();
}

void BM_SaveConfiguration(benchmark::State& state) {
    SimulationExecutive* exec = Chain(10000);
    const std::string file = BenchFile();
    for (auto _ : state)
        exec->Save(&file, nullptr, 0, false);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(file)));
    std::filesystem::remove(file);
}
BENCHMARK(BM_SaveConfiguration)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadConfiguration(benchmark::State& state) {
    const std::string file = BenchFile();
    Chain(10000)->Save(&file, nullptr, 0, false);
    for (auto _ : state) {
        state.PauseTiming();
        auto exec = std::make_unique<SimulationExecutive>();
        exec->Install();
        state.ResumeTiming();
        // The read alone; the plugging of free ports at the initialisation
        // that opening runs afterwards belongs to the object system.
        exec->SetFileNames(file);
        if (!exec->Load(true, ""))
            state.SkipWithError("load failed");
        state.PauseTiming();
        exec.reset();
        GetMessageLog().ClearLog();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(file)));
    std::filesystem::remove(file);
}
BENCHMARK(BM_LoadConfiguration)->Unit(benchmark::kMillisecond)->Iterations(3);

// The sound-set phase of PreSimulate over many playing sets, against a plain
// loop doing the same counting over a vector (the bound). The engine side is
// silent: only the executive's own work is measured.
class SilentSound final : public EngineSound {
public:
    bool Load(const std::string&) override { return true; }
    float Length() override { return 40.0f; }
    void SetPlaced(bool) override {}
    void SetPosition(const std::array<float, 3>&) override {}
    void SetStartPosition(float) override {}
    void SetLevel(float) override {}
    void Start(bool) override {}
    void Stop() override {}
    void Restart() override {}
    float CurrentPosition() override { return 0.0f; }
};

class SilentViewer final : public SoundViewer {
public:
    std::unique_ptr<EngineSound> MakeSound() override { return std::make_unique<SilentSound>(); }
    void PlayEngineSound(const std::string&, bool) override {}
    void StopEngineSounds() override {}
    void StopAllSoundObjects() override {}
    bool ItemPosition(const SimObjBase&, std::array<float, 3>&) override { return false; }
    ProcessArea* AvatarArea() override { return nullptr; }
    bool WalkViewActive() override { return true; }
    bool Window3DExists() override { return false; }
    bool StartTracking() override { return false; }
    std::vector<Location3D> FinishTracking() override { return {}; }
    void StartPlayback(const std::vector<Location3D>&, const std::vector<int32_t>&, const std::vector<int32_t>&,
                       const std::vector<int32_t>&, const std::vector<int32_t>&) override {}
};

void BM_SoundSetPhase(benchmark::State& state) {
    SetUpOnce();
    SilentViewer viewer;
    auto exec = std::make_unique<SimulationExecutive>();
    exec->system.soundViewer = &viewer;
    const int n = static_cast<int>(state.range(0));
    // Sets that repeat their file many times: they restart but never finish.
    for (int i = 0; i < n; ++i) {
        std::string name = std::to_string(i);
        name += ".wav";
        exec->system.PlaySoundSet(nullptr, {name}, {1 << 30});
    }
    exec->PostSimulateSounds(); // all play
    for (auto _ : state)
        exec->PreSimulateSounds();
    state.SetItemsProcessed(state.iterations() * n);
    exec->system.StopAllSoundSets();
}
BENCHMARK(BM_SoundSetPhase)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_SoundCountingAlone(benchmark::State& state) {
    struct Counter {
        bool justStarted = false, looping = false, finished = false;
        float elapsed = 0, playLength = 40;
        int32_t plays = 0, count = 1 << 30;
    };
    std::vector<Counter> counters(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        for (Counter& c : counters) {
            if (c.justStarted)
                c.justStarted = false;
            else
                c.elapsed += 1.0f;
            if (c.elapsed < c.playLength)
                continue;
            if (c.looping) {
                c.elapsed = 0;
                continue;
            }
            if (++c.plays < c.count)
                c.elapsed = 0;
            else
                c.finished = true;
        }
        benchmark::DoNotOptimize(counters.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SoundCountingAlone)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Scheduled procedure calls: 10,000 calls with delays spread over a second,
// all due at one frame of the scene on the fake clock, dispatched most
// overdue first to a caller that counts. The bound pushes the same entries
// (lateness, hook) into a std::priority_queue and pops them to the same caller.
class CountingCaller final : public ProcedureCaller {
public:
    int32_t Run(const ProcedureHook& hook) override
    {
        sum += hook.objectId;
        return 1;
    }
    bool Check(const ProcedureHook&) override { return true; }
    int64_t sum = 0;
};

int32_t SpreadDelay(int i) { return static_cast<int32_t>((static_cast<int64_t>(i) * 7919) % 1000); }

void BM_ScheduledCalls(benchmark::State& state) {
    testing::FakeScene scene;
    CountingCaller caller;
    ProcedureCaller* previous = SetProcedureCaller(&caller);
    const int n = static_cast<int>(state.range(0));
    TheSceneEngine.Tick(); // starts the frame clock
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < n; ++i) {
            ProcedureHook hook;
            hook.objectId = i + 1;
            TheSceneEngine.ScheduleCall(SpreadDelay(i), hook);
        }
        scene.factory.time.AdvanceMilliseconds(2000.0);
        state.ResumeTiming();
        TheSceneEngine.Tick();
    }
    benchmark::DoNotOptimize(caller.sum);
    state.SetItemsProcessed(state.iterations() * n);
    SetProcedureCaller(previous);
}
BENCHMARK(BM_ScheduledCalls)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ScheduledCallsPriorityQueue(benchmark::State& state) {
    CountingCaller caller;
    const int n = static_cast<int>(state.range(0));
    using Entry = std::pair<int64_t, ProcedureHook>;
    auto later = [](const Entry& a, const Entry& b) { return a.first > b.first; };
    for (auto _ : state) {
        std::priority_queue<Entry, std::vector<Entry>, decltype(later)> due(later);
        for (int i = 0; i < n; ++i) {
            ProcedureHook hook;
            hook.objectId = i + 1;
            due.emplace(SpreadDelay(i) - 2000, hook);
        }
        while (!due.empty()) {
            caller.Run(due.top().second);
            due.pop();
        }
    }
    benchmark::DoNotOptimize(caller.sum);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ScheduledCallsPriorityQueue)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tarvik
// Both rings run with glibc's heap on huge pages, as studio does when the
// launcher starts it: the tunable is read at start, so the bench starts itself
// again once with it set. With --small_pages both run on 4 KiB pages instead:
// the tunable is turned off and so are transparent huge pages for the process
// (which the kernel would otherwise give large heaps in its "always" mode).
int main(int argc, char** argv)
{
    bool smallPages = false;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--small_pages")
            smallPages = true;
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (smallPages) {
        prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
        const std::string off = "glibc.malloc.hugetlb=0";
        if (!tunables || off != tunables) {
            setenv("GLIBC_TUNABLES", off.c_str(), 1);
            execv("/proc/self/exe", argv);
        }
    } else {
        const std::string wanted = tarvik::WithHugePageHeap(tunables);
        if (!tunables || wanted != tunables) {
            setenv("GLIBC_TUNABLES", wanted.c_str(), 1);
            execv("/proc/self/exe", argv);
        }
    }
    // The switch is ours, not the benchmark library's.
    int kept = 0;
    for (int i = 0; i < argc; ++i)
        if (std::string(argv[i]) != "--small_pages")
            argv[kept++] = argv[i];
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::printf("pages: %s\n", smallPages ? "4 KiB (no huge pages)" : "glibc's heap on huge pages");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
