// Scoped name look-up, float get/set through values, and queue push/pop,
// each beside the standard container doing the same work. The scoped look-up
// has two yardsticks: a hash map per scope searched in the same order, and
// one flat hash map of every name, which knows no scopes (the floor).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "language/units/unit_converter.h"
#include "language/values/numobj_list.h"
#include "language/values/queue_values.h"
#include "language/values/scalar_values.h"
#include "language/values/scope_chain.h"

using namespace tarvik;

namespace {

constexpr int Levels = 10;
constexpr int NamesPerLevel = 100;

std::string NameAt(int level, int i)
{
    return "level" + std::to_string(level) + "_value" + std::to_string(i);
}

// Ten nested scopes of a hundred names; the names looked up spread over every level.
struct Scopes {
    std::vector<std::unique_ptr<NumObjList>> lists;
    ScopeChain chain;
    std::vector<std::unordered_map<std::string, NumObj*>> maps;
    std::unordered_map<std::string, NumObj*> flat; // every name once: no scopes, no shadowing
    std::vector<std::string> probes;
    Scopes()
    {
        for (int level = 0; level < Levels; ++level) {
            lists.push_back(std::make_unique<NumObjList>(ScopeDynamic));
            maps.emplace_back();
            for (int i = 0; i < NamesPerLevel; ++i) {
                NumObj* value = lists.back()->AddLocalFloat(NameAt(level, i));
                maps.back().emplace(NameAt(level, i), value);
                flat.emplace(NameAt(level, i), value);
            }
        }
        // Dynamic lists go first, so the last one added is searched first.
        for (int level = Levels - 1; level >= 0; --level)
            chain.AddList(lists[static_cast<std::size_t>(level)].get());
        for (int level = 0; level < Levels; ++level)
            for (int i = 0; i < NamesPerLevel; i += 7)
                probes.push_back(NameAt(level, i));
    }
};

Scopes& TheScopes()
{
    static Scopes scopes;
    return scopes;
}

void BM_ScopedLookup(benchmark::State& state)
{
    Scopes& s = TheScopes();
    std::size_t next = 0;
    for (auto _ : state) {
        NumObj* found = s.chain.FindQualified(s.probes[next]);
        benchmark::DoNotOptimize(found);
        next = next + 1 == s.probes.size() ? 0 : next + 1;
    }
}
BENCHMARK(BM_ScopedLookup);

// The same probes, one unordered_map per level searched in the same order.
void BM_UnorderedMapPerLevel(benchmark::State& state)
{
    Scopes& s = TheScopes();
    std::size_t next = 0;
    for (auto _ : state) {
        NumObj* found = nullptr;
        for (auto& map : s.maps) {
            auto it = map.find(s.probes[next]);
            if (it != map.end()) {
                found = it->second;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
        next = next + 1 == s.probes.size() ? 0 : next + 1;
    }
}
BENCHMARK(BM_UnorderedMapPerLevel);

// The floor: one flat hash map of all the names, one look-up per probe.
void BM_FlatHashMapFloor(benchmark::State& state)
{
    Scopes& s = TheScopes();
    std::size_t next = 0;
    for (auto _ : state) {
        auto it = s.flat.find(s.probes[next]);
        NumObj* found = it == s.flat.end() ? nullptr : it->second;
        benchmark::DoNotOptimize(found);
        next = next + 1 == s.probes.size() ? 0 : next + 1;
    }
}
BENCHMARK(BM_FlatHashMapFloor);

void BM_NumObjFloatGetSet(benchmark::State& state)
{
    NumObjList list;
    NumObj* value = list.AddLocalFloat("speed");
    float step = 0.5f;
    for (auto _ : state) {
        value->SetFloat(value->GetFloat() + step);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_NumObjFloatGetSet);

void BM_PlainFloatGetSet(benchmark::State& state)
{
    float held = 0;
    float* value = &held;
    float step = 0.5f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        *value = *value + step;
    }
}
BENCHMARK(BM_PlainFloatGetSet);

constexpr int QueueCount = 1000000;

// Through the queue interface, as the queue built-ins call it.
void BM_QueueFloatPushPop(benchmark::State& state)
{
    NumObjQueueFloat holder("q");
    NumObjQueue* queue = &holder;
    benchmark::DoNotOptimize(queue);
    for (auto _ : state) {
        for (int i = 0; i < QueueCount; ++i)
            queue->PushBack(float(i));
        for (int i = 0; i < QueueCount; ++i) {
            queue->PopFront();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * QueueCount);
}
BENCHMARK(BM_QueueFloatPushPop)->Unit(benchmark::kMillisecond);

// Through the concrete class, as code that has checked the kind once calls it.
void BM_QueueFloatPushPopKnownKind(benchmark::State& state)
{
    NumObjQueueFloat queue("q");
    for (auto _ : state) {
        for (int i = 0; i < QueueCount; ++i)
            queue.PushBack(float(i));
        for (int i = 0; i < QueueCount; ++i) {
            queue.PopFront();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * QueueCount);
}
BENCHMARK(BM_QueueFloatPushPopKnownKind)->Unit(benchmark::kMillisecond);

void BM_DequeFloatPushPop(benchmark::State& state)
{
    std::deque<float> queue;
    for (auto _ : state) {
        for (int i = 0; i < QueueCount; ++i)
            queue.push_back(float(i));
        for (int i = 0; i < QueueCount; ++i) {
            queue.pop_front();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * QueueCount);
}
BENCHMARK(BM_DequeFloatPushPop)->Unit(benchmark::kMillisecond);

// For the reading of the ratio, not a bound: std::deque with the queue's own
// rule that a pop of an empty queue does nothing.
void BM_DequeFloatPushPopCheckedPop(benchmark::State& state)
{
    std::deque<float> queue;
    for (auto _ : state) {
        for (int i = 0; i < QueueCount; ++i)
            queue.push_back(float(i));
        for (int i = 0; i < QueueCount; ++i) {
            if (!queue.empty())
                queue.pop_front();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * QueueCount);
}
BENCHMARK(BM_DequeFloatPushPopCheckedPop)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Values created by name ask the converter for units; build it from an empty folder.
    setenv("XDG_CONFIG_HOME", "/nonexistent/tarvik-bench", 1);
    GetUnitConverter().SetMessagePoster([](const std::string&) {});
    GetUnitConverter().Initialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
