// One run interval of a user-defined server with 10,000 tags and the save and
// load of its ".dcs" file, each beside its bound: the same floats read and
// written in a plain vector, the same bytes written and read as a raw file,
// and for the load the floor a plain program reaches: the file read and the
// same named tags built with new and std::string.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "dcs/interfaces.h"

namespace {

using namespace tarvik;

constexpr int kTags = 10000;

struct Fixture {
    Fixture()
    {
        factory = GetDCSIServerFactory();
        server = factory->CreateServer("User Defined");
        for (int i = 0; i < kTags; ++i)
            server->CreateItem({"TAG" + std::to_string(100000 + i)});
        servers.push_back(server);
        path = (std::filesystem::temp_directory_path() / ("tarvik_dcs_bench_" + std::to_string(getpid()) + ".dcs"))
                   .string();
        factory->SaveStructure(path, &servers);
    }
    ~Fixture()
    {
        std::filesystem::remove(path);
        factory->Shutdown();
    }

    Ptr<DCSIServerFactory> factory;
    Ptr<DCSIServer> server;
    std::vector<Ptr<DCSIServer>> servers;
    std::string path;
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void BM_UserDefinedRunInterval(benchmark::State& state)
{
    DCSIServer* server = Shared().server.get();
    for (auto _ : state) {
        server->PrepareCycle(0, nullptr);
        server->ReadValues();
        server->AfterRead();
        server->BeforeWrite();
        server->WriteValues();
    }
    state.counters["tags/s"] = benchmark::Counter(double(kTags) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UserDefinedRunInterval);

void BM_PlainVectorBound(benchmark::State& state)
{
    std::vector<float> values(kTags, 1.0f);
    for (auto _ : state) {
        for (float& v : values)
            v = v * 0.5f + 1.0f;
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.counters["tags/s"] = benchmark::Counter(double(kTags) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainVectorBound);

void BM_SaveStructure(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.factory->SaveStructure(f.path, &f.servers));
    state.SetBytesProcessed(int64_t(std::filesystem::file_size(f.path)) * state.iterations());
    state.counters["tags/s"] = benchmark::Counter(double(kTags) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SaveStructure)->Unit(benchmark::kMicrosecond);

void BM_LoadStructure(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.factory->LoadStructure(f.path, &f.servers, 0));
    state.SetBytesProcessed(int64_t(std::filesystem::file_size(f.path)) * state.iterations());
    state.counters["tags/s"] = benchmark::Counter(double(kTags) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadStructure)->Unit(benchmark::kMicrosecond);

std::string FileBytes(const std::string& path)
{
    std::string bytes(std::filesystem::file_size(path), '\0');
    FILE* in = std::fopen(path.c_str(), "rb");
    if (in) {
        benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), in));
        std::fclose(in);
    }
    return bytes;
}

// The raw bounds: the same bytes, written (with the same flush to disk that
// a save makes) and read back whole.
void BM_RawFileWrite(benchmark::State& state)
{
    Fixture& f = Shared();
    const std::string bytes = FileBytes(f.path);
    const std::string raw = f.path + ".raw";
    for (auto _ : state) {
        FILE* out = std::fopen(raw.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fflush(out);
        if (state.range(0))
            fsync(fileno(out));
        std::fclose(out);
    }
    std::filesystem::remove(raw);
    state.SetBytesProcessed(int64_t(bytes.size()) * state.iterations());
}
BENCHMARK(BM_RawFileWrite)->Arg(0)->Arg(1)->ArgName("fsync")->Unit(benchmark::kMicrosecond);

void BM_RawFileRead(benchmark::State& state)
{
    Fixture& f = Shared();
    std::string bytes(std::filesystem::file_size(f.path), '\0');
    for (auto _ : state) {
        FILE* in = std::fopen(f.path.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), in));
        std::fclose(in);
    }
    state.SetBytesProcessed(int64_t(bytes.size()) * state.iterations());
}
BENCHMARK(BM_RawFileRead)->Unit(benchmark::kMicrosecond);

// The floor for the structure load: the same file read whole and the same
// 10,000 named tags built from it with plain new and std::string (flags,
// name, value and text, as the file holds them), replacing the set the last
// load built, as a load replaces the server's tags.
struct PlainTag {
    uint32_t flags = 0;
    std::string name;
    double value = 0.0;
    std::string text;
};

void BM_PlainReadAndBuild(benchmark::State& state)
{
    Fixture& f = Shared();
    std::vector<PlainTag*> tags;
    std::string bytes;
    size_t built = 0;
    for (auto _ : state) {
        const size_t size = std::filesystem::file_size(f.path);
        bytes.resize(size);
        FILE* in = std::fopen(f.path.c_str(), "rb");
        if (!in || std::fread(bytes.data(), 1, size, in) != size)
            state.SkipWithError("read");
        if (in)
            std::fclose(in);
        size_t at = 0;
        auto take = [&](void* out, size_t n) {
            if (at + n > bytes.size())
                return false;
            std::memcpy(out, bytes.data() + at, n);
            at += n;
            return true;
        };
        auto text = [&](std::string& out) {
            int32_t length = 0;
            if (!take(&length, 4) || length < 0 || static_cast<size_t>(length) > bytes.size() - at)
                return false;
            out.assign(bytes.data() + at, static_cast<size_t>(length));
            at += static_cast<size_t>(length);
            return true;
        };
        float version = 0;
        int32_t magic = 0, count = 0;
        take(&version, 4);
        take(&magic, 4);
        take(&count, 4);
        std::vector<PlainTag*> read;
        for (int32_t i = 0; i < count; ++i) {
            auto* tag = new PlainTag;
            read.push_back(tag);
            if (!take(&tag->flags, 4) || !text(tag->name) || !take(&tag->value, 8) || !text(tag->text))
                break;
        }
        for (PlainTag* old : tags)
            delete old;
        tags = std::move(read);
        built = tags.size();
        benchmark::DoNotOptimize(tags.data());
    }
    for (PlainTag* tag : tags)
        delete tag;
    state.counters["tags"] = static_cast<double>(built);
    state.counters["tags/s"] = benchmark::Counter(double(kTags) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainReadAndBuild)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
