// A configuration of programmable objects with four ports each, chained by
// their ports: created and connected, saved with the two passes every item
// takes (bodies, then references), loaded into a fresh object system, and
// looked up by name and id. Saving and loading are measured against the
// archive's own plain write and read of exactly the fields the save produced,
// and against the floor, a memcpy of the saved bytes.
#include "core/archive/archive.h"
#include "language/units/unit_converter.h"
#include "simulation/objects/display_element.h"
#include "simulation/objects/part_block.h"
#include "simulation/objects/plugs.h"
#include "simulation/objects/process_area.h"
#include "simulation/objects/simobj.h"
#include "simulation/runtime/object_system.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tarvik {
namespace {

constexpr int kItems = 10000;

void SetUpMeasurementSystem() {
    static bool done = false;
    if (done)
        return;
    done = true;
    const auto folder = std::filesystem::temp_directory_path() / "tarvik-simobjects-bench";
    std::filesystem::create_directories(folder);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    if (!GetUnitConverter().IsInitialized())
        GetUnitConverter().Initialize();
    GetPortTypeTable().Clear();
    const int32_t flow = GetPortTypeTable().AddType("flow");
    GetPortTypeTable().FindTypeById(flow)->variables.AddLocalFloat("pressure");
}

int32_t FlowType() { return GetPortTypeTable().FindType("flow")->typeId; }

void BuildPlant(SimulationObjectSystem& system, int items) {
    const int32_t flow = FlowType();
    std::vector<SimObj*> made;
    made.reserve(static_cast<size_t>(items));
    for (int i = 0; i < items; ++i) {
        auto* item = static_cast<SimObj*>(system.Add(kTypeSimObj, true));
        item->SetName("Item" + std::to_string(i));
        item->dynamicVariables.AddLocalFloat("Flow");
        item->staticVariables.AddLocalFloat("Rated");
        for (const char* port : {"in1", "in2", "out1", "out2"})
            item->AddPort(port, flow, 0);
        made.push_back(item);
    }
    for (int i = 0; i + 1 < items; ++i) {
        made[i]->Connect("out1", made[i + 1], "in1");
        made[i]->Connect("out2", made[i + 1], "in2");
    }
}

// Into the archive's own growable memory stream, as a save to a file goes
// through the archive's own file buffer.
void SaveInto(SimulationObjectSystem& system, MemoryStream& buffer) {
    {
        Archive ar(&buffer, true);
        ar.WriteLong(static_cast<int32_t>(system.ItemCount()));
        // The two passes as the configuration file makes them.
        const std::vector<SimObjBase*> items = system.ItemList();
        for (size_t i = 0; i < items.size(); ++i) {
            SimObj::FetchForSave(items, i, false);
            ar.WriteLong(items[i]->typeId);
            items[i]->Save(ar, nullptr);
        }
        for (size_t i = 0; i < items.size(); ++i) {
            SimObj::FetchForSave(items, i, true);
            items[i]->Serialize2(ar, &system, nullptr);
        }
    }
}

std::string Save(SimulationObjectSystem& system) {
    MemoryStream buffer;
    SaveInto(system, buffer);
    return std::string(buffer.View());
}

void Load(SimulationObjectSystem& system, const std::string& bytes) {
    ByteSpanStream buffer(bytes.data(), bytes.size());
    Archive ar(&buffer, false);
    const int32_t n = ar.ReadLong();
    std::vector<SimObjBase*> order;
    order.reserve(static_cast<size_t>(n));
    system.ReserveItems(static_cast<size_t>(n)); // as the configuration reader does, up to its cap
    {
        // The items carved from a run of blocks, as the configuration reader does.
        PartBlock::RunScope itemBlocks(64 * 1024);
        for (int32_t i = 0; i < n && ar.Good(); ++i) {
            std::unique_ptr<SimObjBase> item(system.Add(ar.ReadLong(), false));
            item->ownerSystem = &system;
            item->Encountered(ar, nullptr, nullptr, CurrentFileVersion);
            SimObjBase* raw = item.get();
            if (system.RegisterLoadedItem(std::move(item)))
                order.push_back(raw);
        }
    }
    for (size_t i = 0; i < order.size(); ++i) {
        // As the configuration reader does.
        SimulationObjectSystem::FetchAhead(order, i + 1);
        if (i + 2 < order.size())
            system.FetchItemSlot(order[i + 2]->id);
        order[i]->Deserialize2(ar, &system, nullptr, CurrentFileVersion);
    }
}

// The saved stream as a list of typed fields, to be written again plainly.
struct Field {
    uint8_t tag;
    int64_t number;
    double real;
    std::string text;
};

std::vector<Field> FieldsOf(const std::string& bytes) {
    std::vector<Field> fields;
    size_t at = 0;
    auto be = [&](size_t n) {
        int64_t v = 0;
        for (size_t i = 0; i < n; ++i)
            v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
        at += n;
        return v;
    };
    while (at < bytes.size()) {
        Field f{static_cast<uint8_t>(bytes[at++]), 0, 0, {}};
        switch (f.tag) {
        case Archive::TagShort: f.number = static_cast<int16_t>(be(2)); break;
        case Archive::TagLong: f.number = static_cast<int32_t>(be(4)); break;
        case Archive::TagFloat: {
            float v;
            std::memcpy(&v, bytes.data() + at, 4);
            at += 4;
            f.real = v;
            break;
        }
        case Archive::TagString: {
            ++at; // the length's own tag
            const int32_t length = static_cast<int32_t>(be(4));
            if (length > 0) {
                f.text = bytes.substr(at, static_cast<size_t>(length));
                at += static_cast<size_t>(length);
            }
            break;
        }
        default: return fields;
        }
        fields.push_back(std::move(f));
    }
    return fields;
}

// With the archive's fastest writer, one run of fields for the whole stream.
void PlainWrite(Archive& ar, const std::vector<Field>& fields) {
    Archive::Fields out(ar);
    for (const Field& f : fields) {
        switch (f.tag) {
        case Archive::TagShort: out.Short(static_cast<int16_t>(f.number)); break;
        case Archive::TagLong: out.Long(static_cast<int32_t>(f.number)); break;
        case Archive::TagFloat: out.Float(static_cast<float>(f.real)); break;
        default: out.String(f.text); break;
        }
    }
}

// Only the tags are walked: the fields' 56-byte records would cost the bound
// more than the archive's reads themselves.
void PlainRead(Archive& ar, const std::vector<uint8_t>& tags, std::string& scratch) {
    for (const uint8_t tag : tags) {
        switch (tag) {
        case Archive::TagShort: benchmark::DoNotOptimize(ar.ReadShort()); break;
        case Archive::TagLong: benchmark::DoNotOptimize(ar.ReadLong()); break;
        case Archive::TagFloat: benchmark::DoNotOptimize(ar.ReadFloat()); break;
        default: ar.ReadStringObject(scratch); break;
        }
    }
}

struct Plant {
    explicit Plant(int items) {
        SetUpMeasurementSystem();
        system.BuildTypeLibrary();
        BuildPlant(system, items);
        saved = Save(system);
        fields = FieldsOf(saved);
    }
    SimulationObjectSystem system;
    std::string saved;
    std::vector<Field> fields;
};

Plant& SharedPlant(int items = kItems) {
    static std::map<int, std::unique_ptr<Plant>> plants;
    std::unique_ptr<Plant>& plant = plants[items];
    if (!plant)
        plant = std::make_unique<Plant>(items);
    return *plant;
}

void BM_CreateAndConnect(benchmark::State& state) {
    SetUpMeasurementSystem();
    for (auto _ : state) {
        SimulationObjectSystem system;
        system.BuildTypeLibrary();
        BuildPlant(system, kItems);
        benchmark::DoNotOptimize(system.ItemCount());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_CreateAndConnect)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    Plant& plant = SharedPlant(items);
    // The saved bytes stay in the stream they were written to, as the plain
    // write's do: copying them out is no part of saving.
    for (auto _ : state) {
        MemoryStream buffer;
        SaveInto(plant.system, buffer);
        benchmark::DoNotOptimize(buffer.Size());
    }
    state.SetItemsProcessed(state.iterations() * items);
    state.counters["fields"] = static_cast<double>(plant.fields.size());
    state.counters["bytes"] = static_cast<double>(plant.saved.size());
    state.SetComplexityN(items);
}
BENCHMARK(BM_Save)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->Complexity();

// The floor for saving and loading: a memcpy of the saved bytes into a
// buffer already there.
void BM_MemcpyFloor(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    Plant& plant = SharedPlant(items);
    std::string copy(plant.saved.size(), '\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), plant.saved.data(), plant.saved.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * items);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plant.saved.size()));
    state.SetComplexityN(items);
}
BENCHMARK(BM_MemcpyFloor)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_SaveBoundPlainWrite(benchmark::State& state) {
    Plant& plant = SharedPlant();
    for (auto _ : state) {
        MemoryStream buffer;
        {
            Archive ar(&buffer, true);
            PlainWrite(ar, plant.fields);
        }
        benchmark::DoNotOptimize(buffer.Size());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_SaveBoundPlainWrite)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    Plant& plant = SharedPlant(items);
    for (auto _ : state) {
        auto system = std::make_unique<SimulationObjectSystem>();
        system->BuildTypeLibrary();
        Load(*system, plant.saved);
        benchmark::DoNotOptimize(system->ItemCount());
        // Tearing the system down is not part of loading; destroying it here,
        // not at the end of the loop body, keeps the allocator's merging of
        // the freed blocks out of the timed part.
        state.PauseTiming();
        system.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * items);
    state.SetComplexityN(items);
}
BENCHMARK(BM_Load)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_LoadBoundPlainRead(benchmark::State& state) {
    Plant& plant = SharedPlant();
    std::vector<uint8_t> tags;
    tags.reserve(plant.fields.size());
    for (const Field& f : plant.fields)
        tags.push_back(f.tag);
    std::string scratch;
    for (auto _ : state) {
        ByteSpanStream buffer(plant.saved.data(), plant.saved.size());
        Archive ar(&buffer, false);
        PlainRead(ar, tags, scratch);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_LoadBoundPlainRead)->Unit(benchmark::kMillisecond);

// Look-ups at two sizes: equal times per look-up show that none scans.
void BM_FindByName(benchmark::State& state) {
    SetUpMeasurementSystem();
    SimulationObjectSystem system;
    system.BuildTypeLibrary();
    const int items = static_cast<int>(state.range(0));
    BuildPlant(system, items);
    const std::string last = "Item" + std::to_string(items - 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(system.FindItemByName(last, 0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindByName)->Arg(1000)->Arg(10000);

void BM_FindById(benchmark::State& state) {
    SetUpMeasurementSystem();
    SimulationObjectSystem system;
    system.BuildTypeLibrary();
    const int items = static_cast<int>(state.range(0));
    BuildPlant(system, items);
    for (auto _ : state)
        benchmark::DoNotOptimize(system.FindItem(items));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindById)->Arg(1000)->Arg(10000);

// A ring of items made from port templates: connecting leaves one spare port
// per template on each item, and the initialisation plugs every spare port into
// the system's reserved plug, which ends up with one port per plugged port.
void BM_PlugSparePorts(benchmark::State& state) {
    SetUpMeasurementSystem();
    const int items = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto system = std::make_unique<SimulationObjectSystem>();
        system->BuildTypeLibrary();
        std::vector<SimObj*> ring;
        for (int i = 0; i < items; ++i) {
            auto* item = static_cast<SimObj*>(system->Add(kTypeSimObj, true));
            item->SetName("Ring" + std::to_string(i));
            item->AddPortTemplate("in", FlowType());
            item->AddPortTemplate("out", FlowType());
            ring.push_back(item);
        }
        for (int i = 0; i < items; ++i)
            ring[i]->Connect("out1", ring[(i + 1) % items], "in1");
        state.ResumeTiming();
        system->ConnectPlugAtInitialize(false);
        state.PauseTiming();
        benchmark::DoNotOptimize(system->ReservedPlug()->ports.size());
        system.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(BM_PlugSparePorts)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Closing a configuration: every item deleted with every reference that
// others hold to it. The plant of a real configuration: each item shows its
// flow on its own drawing and, with its rating as a chained member, on its
// neighbour's (cross references); the variables are in use; a tenth of the
// items show on the root display; the items sit in process areas of 100
// members each.
void BuildDisplayedPlant(SimulationObjectSystem& system, int items) {
    BuildPlant(system, items);
    std::vector<SimObj*> made;
    for (auto& [id, item] : system.Items())
        made.push_back(static_cast<SimObj*>(item.get()));
    ProcessArea* area = nullptr;
    for (size_t i = 0; i < made.size(); ++i) {
        if (i % 100 == 0) {
            area = static_cast<ProcessArea*>(system.Add(kTypeProcessArea, true));
            area->SetName("Area" + std::to_string(i / 100));
        }
        area->AddMember(made[i]);
        NumObj* flow = made[i]->FindVariable("Flow");
        made[i]->drawing.AddElement()->BindVariable(flow, 0, 0);
        SimObj* neighbour = made[(i + 1) % made.size()];
        NODrawingData* cross = neighbour->drawing.AddElement();
        cross->BindVariable(flow, 0, 20);
        cross->next = std::make_unique<NODrawingData>(&neighbour->drawing);
        cross->next->head = cross;
        cross->next->BindVariable(made[i]->FindVariable("Rated"), 0, 40);
        if (i % 10 == 0) {
            NODrawingData* shown = system.rootDrawing.AddElement();
            shown->BindVariable(flow, 0, 0);
            shown->owner = made[i];
        }
    }
}

// glibc merges freed small blocks only when a larger block is freed later, so
// a close that frees its memory in small blocks leaves part of its cost to
// whoever frees a large block next (in the untimed teardown, or inside the
// next close). Every close measured here settles that work inside its own
// timed part, so that no side of a comparison hands it to the untimed part.
void SettleFreedMemory() {
    auto block = std::make_unique<char[]>(100 * 1024);
    benchmark::DoNotOptimize(block.get());
}

// The close is timed; building the plant is not.
template <class Build>
void TimeClose(benchmark::State& state, Build build) {
    SetUpMeasurementSystem();
    const int items = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto system = std::make_unique<SimulationObjectSystem>();
        system->BuildTypeLibrary();
        build(*system, items);
        state.ResumeTiming();
        system->Clear();
        SettleFreedMemory();
        benchmark::DoNotOptimize(system->ItemCount());
        state.PauseTiming();
        system.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * items);
}

void BM_Close(benchmark::State& state) {
    TimeClose(state, [](SimulationObjectSystem& system, int items) { BuildDisplayedPlant(system, items); });
}
BENCHMARK(BM_Close)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The bound: the same items taken out of the registry one by one and
// destroyed in id order, without any reference between them looked at. Its
// plant has no cross references (they would be left dangling), so the close
// of the same plain plant is measured beside it.
void BM_ClosePlain(benchmark::State& state) {
    TimeClose(state, [](SimulationObjectSystem& system, int items) { BuildPlant(system, items); });
}
BENCHMARK(BM_ClosePlain)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ClosePlainBoundDestroy(benchmark::State& state) {
    SetUpMeasurementSystem();
    const int items = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto system = std::make_unique<SimulationObjectSystem>();
        system->BuildTypeLibrary();
        BuildPlant(*system, items);
        std::vector<std::unique_ptr<SimObjBase>> taken;
        state.ResumeTiming();
        while (system->ItemCount() > 0)
            taken.push_back(system->UnregisterItem(system->Items().begin()->second.get()));
        for (auto& item : taken)
            item.reset();
        taken.clear();
        SettleFreedMemory();
        benchmark::DoNotOptimize(taken.data());
        state.PauseTiming();
        system.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(BM_ClosePlainBoundDestroy)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tarvik

BENCHMARK_MAIN();
