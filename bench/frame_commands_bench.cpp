// Two of the main frame's commands, each against a bound doing the same work
// on the same data in the same run:
//  - bulk tag creation (read the file, look every name up, create the new
//    ones) for 1,000 and 10,000 names into a new user-defined server, against
//    reading the same file line by line and asking the server to create each
//    name with no look-up of our own;
//  - "String in code or variable" over 10,000 objects, each with a few
//    variables and a procedure, against std::string::find over the same
//    procedure texts and variable names.
#include "app/bulk_tags.h"
#include "dcs/interfaces.h"
#include "language/procedures/procedure_kinds.h"
#include "simulation/objects/simobj.h"
#include "simulation/runtime/executive.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {
namespace {

std::string TagFile(int count)
{
    const auto path = std::filesystem::temp_directory_path() / ("tarvik-bench-tags-" + std::to_string(count) + ".txt");
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < count; ++i)
        out << "  UNIT" << (i % 97) << " TAG " << i << "  \r\n";
    return path.string();
}

Ptr<DCSIServer> NewUserServer()
{
    Ptr<DCSIServerFactory> factory = GetDCSIServerFactory();
    Ptr<DCSIServer> server = factory->CreateServer(factory->GetConnectionName(kUserDefined));
    if (!server)
        std::abort();
    return server;
}

void BM_BulkTagCreate(benchmark::State& state)
{
    const std::string path = TagFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Ptr<DCSIServer> server = NewUserServer();
        std::ifstream in(path, std::ios::binary);
        BulkTagResult result = CreateTags(*server, ReadTagNames(in));
        benchmark::DoNotOptimize(result.created);
        if (result.created != state.range(0))
            std::abort();
        server->Shutdown();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BulkTagCreate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_ReadAndCreateDirectly(benchmark::State& state)
{
    const std::string path = TagFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Ptr<DCSIServer> server = NewUserServer();
        std::ifstream in(path, std::ios::binary);
        std::string line;
        int created = 0;
        while (std::getline(in, line)) {
            const std::size_t first = line.find_first_not_of(" \t");
            const std::size_t last = line.find_last_not_of(" \t\r");
            created += server->CreateItem({line.substr(first, last - first + 1)});
        }
        benchmark::DoNotOptimize(created);
        server->Shutdown();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadAndCreateDirectly)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

constexpr int kObjects = 10000;

struct Configuration {
    std::unique_ptr<SimulationExecutive> executive;
    std::vector<std::string> texts; // every procedure text and variable name, as the search sees them
};

Configuration& TenThousandObjects()
{
    static Configuration configuration = [] {
        Configuration c;
        c.executive = std::make_unique<SimulationExecutive>();
        c.executive->Install();
        c.executive->system.BuildTypeLibrary();
        SimulationObjectSystem& system = c.executive->system;
        for (int i = 0; i < kObjects; ++i) {
            auto* item = static_cast<SimObj*>(system.Add(kTypeSimObj, true));
            item->SetName("Unit" + std::to_string(i));
            for (const char* name : {"Level", "Flow", "Temperature"})
                item->dynamicVariables.AddLocalFloat(name);
            item->staticVariables.AddLocalFloat("Gain");
            const std::string text = "Level = Level + Flow * static.Gain;\nif (Level > " + std::to_string(i) +
                                     ") { Level = 0; }\n" + (i % 1000 == 0 ? "Temperature = needle;\n" : "");
            item->programBlocks->DefaultBlock().Get(ProcedureKind::Simulate)->SetText(text);
            c.texts.push_back(text);
        }
        // Every variable the search looks through, the objects' own ones included.
        for (const auto& [id, object] : system.Items()) {
            auto* item = static_cast<SimObj*>(object.get());
            for (const NumObjList* list : {&item->staticVariables, &item->dynamicVariables})
                for (const auto& value : list->Values())
                    c.texts.push_back(value->GetName());
        }
        return c;
    }();
    return configuration;
}

void BM_FindStringInCode(benchmark::State& state)
{
    Configuration& c = TenThousandObjects();
    for (auto _ : state) {
        std::vector<std::string> hits;
        const int found = c.executive->system.FindTextInItems("needle", hits);
        benchmark::DoNotOptimize(found);
        if (found != kObjects / 1000)
            std::abort();
    }
}
BENCHMARK(BM_FindStringInCode)->Unit(benchmark::kMillisecond);

void BM_PlainStringFind(benchmark::State& state)
{
    Configuration& c = TenThousandObjects();
    for (auto _ : state) {
        int found = 0;
        for (const std::string& text : c.texts)
            for (std::size_t at = text.find("needle"); at != std::string::npos; at = text.find("needle", at + 1))
                ++found;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PlainStringFind)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tarvik

BENCHMARK_MAIN();
