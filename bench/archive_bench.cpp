// Writing and reading 10^6 mixed values (longs, floats, short strings) through
// the archive, plain and block-compressed, beside the bounds: the same
// payloads copied into a vector with no tags, and zlib on the same bytes, as
// one stream and as the archive's own blocks. Ratios are taken per value
// (items_per_second): the archive also writes a tag per value, which the
// vector does not.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "core/archive/archive.h"
#include "core/archive/block_compressor.h"

namespace {

using namespace tarvik;

constexpr int ValueCount = 1000000;

struct Values {
    Values()
    {
        names.reserve(ValueCount / 3 + 1);
        for (int i = 0; i < ValueCount / 3 + 1; ++i)
            names.push_back("FIC-" + std::to_string(100 + i % 900) + (i % 2 ? ".PV" : ".SP"));
    }
    std::vector<std::string> names;
};

const Values& TheValues()
{
    static Values values;
    return values;
}

template <typename Sink>
void WriteMixed(Sink& sink)
{
    const Values& v = TheValues();
    for (int i = 0; i < ValueCount; ++i) {
        switch (i % 3) {
        case 0: sink.Write(static_cast<int32_t>(i)); break;
        case 1: sink.Write(static_cast<float>(i) * 0.5f); break;
        default: sink.Write(v.names[static_cast<std::size_t>(i / 3)]); break;
        }
    }
}

// Reads back what WriteMixed wrote; the sum keeps the reads from being optimised away.
int64_t ReadMixed(Archive& archive)
{
    std::string text;
    int64_t sum = 0;
    for (int i = 0; i < ValueCount; ++i) {
        switch (i % 3) {
        case 0: sum += archive.ReadLong(); break;
        case 1: sum += static_cast<int64_t>(archive.ReadFloat()); break;
        default: archive.ReadStringObject(text); sum += static_cast<int64_t>(text.size()); break;
        }
    }
    return sum;
}

// The bound for plain writes: the payloads appended to a vector, no tags.
struct VectorSink {
    std::vector<char> bytes;
    void Put(const void* data, std::size_t n)
    {
        const char* p = static_cast<const char*>(data);
        bytes.insert(bytes.end(), p, p + n);
    }
    void Write(int32_t value) { Put(&value, 4); }
    void Write(float value) { Put(&value, 4); }
    void Write(const std::string& text) { Put(text.data(), text.size()); }
};

std::string PlainArchiveBytes()
{
    MemoryStream buffer;
    {
        Archive archive(&buffer, true);
        WriteMixed(archive);
    }
    return std::string(buffer.View());
}

std::string TemporaryPath()
{
    return (std::filesystem::temp_directory_path() / ("archive_bench_" + std::to_string(::getpid()) + ".sos"))
        .string();
}

void BM_VectorWrite(benchmark::State& state)
{
    std::size_t bytes = 0;
    for (auto _ : state) {
        VectorSink sink;
        WriteMixed(sink);
        bytes = sink.bytes.size();
        benchmark::DoNotOptimize(sink.bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(state.iterations() * ValueCount);
}

void BM_ArchiveWritePlain(benchmark::State& state)
{
    std::size_t bytes = 0;
    for (auto _ : state) {
        MemoryStream buffer;
        Archive archive(&buffer, true);
        WriteMixed(archive);
        bytes = buffer.Size();
        benchmark::DoNotOptimize(&buffer);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(state.iterations() * ValueCount);
}

void BM_ArchiveReadPlain(benchmark::State& state)
{
    std::string bytes = PlainArchiveBytes();
    for (auto _ : state) {
        ByteSpanStream stream(bytes.data(), bytes.size());
        Archive archive(&stream, false);
        int64_t sum = ReadMixed(archive);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.SetItemsProcessed(state.iterations() * ValueCount);
}

void BM_ArchiveWriteCompressed(benchmark::State& state)
{
    std::string path = TemporaryPath();
    std::size_t bytes = PlainArchiveBytes().size();
    for (auto _ : state) {
        Archive archive;
        archive.Open(path, "w", 0, true);
        WriteMixed(archive);
        archive.Close();
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::remove(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(state.iterations() * ValueCount);
}

void BM_ArchiveReadCompressed(benchmark::State& state)
{
    std::string path = TemporaryPath();
    {
        Archive archive;
        archive.Open(path, "w", 0, true);
        WriteMixed(archive);
    }
    std::size_t bytes = PlainArchiveBytes().size();
    for (auto _ : state) {
        Archive archive;
        archive.Open(path, "r");
        int64_t sum = ReadMixed(archive);
        benchmark::DoNotOptimize(sum);
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(state.iterations() * ValueCount);
}

// The bound for compressed writes: zlib at the same (default) level on the same bytes.
void BM_RawCompress(benchmark::State& state)
{
    std::string bytes = PlainArchiveBytes();
    std::vector<Bytef> out(compressBound(bytes.size()));
    for (auto _ : state) {
        uLongf length = out.size();
        compress2(out.data(), &length, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(),
                  Z_DEFAULT_COMPRESSION);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.SetItemsProcessed(state.iterations() * ValueCount);
}

void BM_RawUncompress(benchmark::State& state)
{
    std::string bytes = PlainArchiveBytes();
    std::vector<Bytef> packed(compressBound(bytes.size()));
    uLongf packedLength = packed.size();
    compress2(packed.data(), &packedLength, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(),
              Z_DEFAULT_COMPRESSION);
    std::vector<Bytef> out(bytes.size());
    for (auto _ : state) {
        uLongf length = out.size();
        uncompress(out.data(), &length, packed.data(), packedLength);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.SetItemsProcessed(state.iterations() * ValueCount);
}

// The bytes of the compressed archive file that WriteMixed makes.
std::string CompressedFileBytes()
{
    std::string path = TemporaryPath();
    {
        Archive archive;
        archive.Open(path, "w", 0, true);
        WriteMixed(archive);
    }
    std::string file(std::filesystem::file_size(path), '\0');
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
        benchmark::DoNotOptimize(std::fread(file.data(), 1, file.size(), in));
        std::fclose(in);
    }
    std::remove(path.c_str());
    return file;
}

// The bound for compressed reads: the archive's own compressed blocks, as the
// file holds them (independent 64 KiB blocks), each inflated with raw
// uncompress into one buffer; no tags read, no file read. Its like is
// BM_BlockStreamRead, not BM_ArchiveReadCompressed (which also reads the
// file and every value's tag).
void BM_RawUncompressBlocks(benchmark::State& state)
{
    const std::string file = CompressedFileBytes();
    auto big = [&](std::size_t at) {
        uint32_t v;
        std::memcpy(&v, file.data() + at, 4);
        return __builtin_bswap32(v);
    };
    const uint32_t blockSize = big(1); // after the marker byte
    std::vector<Bytef> out(blockSize);
    std::size_t total = 0;
    uint64_t check = 0;
    for (auto _ : state) {
        total = 0;
        for (std::size_t at = 5; at + 4 <= file.size();) {
            const uint32_t length = big(at);
            at += 4;
            uLongf inflated = out.size();
            if (length == 0) { // a raw block
                inflated = std::min<std::size_t>(blockSize - 1, file.size() - at);
                std::memcpy(out.data(), file.data() + at, inflated);
                at += inflated;
            } else {
                uncompress(out.data(), &inflated, reinterpret_cast<const Bytef*>(file.data() + at), length);
                at += length;
            }
            total += inflated;
            check += out[inflated / 2];
            benchmark::DoNotOptimize(out.data());
        }
    }
    benchmark::DoNotOptimize(check);
    state.counters["inflated_bytes"] = static_cast<double>(total);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
    state.SetItemsProcessed(state.iterations() * ValueCount);
}

// The compressed block layer alone on the same file bytes in memory: every
// block read and inflated in turn, the same work as BM_RawUncompressBlocks.
void BM_BlockStreamRead(benchmark::State& state)
{
    const std::string file = CompressedFileBytes();
    std::size_t total = 0;
    uint64_t check = 0;
    for (auto _ : state) {
        total = 0;
        ByteSpanStream stream(file.data() + 1, file.size() - 1); // after the marker byte
        BlockCompressor blocks;
        blocks.AttachStream(&stream);
        blocks.Refill();
        std::size_t available = 0;
        while (const uint8_t* bytes = blocks.Peek(available)) {
            if (available == 0) {
                blocks.Refill();
                continue;
            }
            total += available;
            check += bytes[available / 2];
            blocks.Advance(static_cast<int32_t>(available));
        }
    }
    benchmark::DoNotOptimize(check);
    state.counters["inflated_bytes"] = static_cast<double>(total);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
    state.SetItemsProcessed(state.iterations() * ValueCount);
}

BENCHMARK(BM_VectorWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveWritePlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveReadPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveWriteCompressed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawUncompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawUncompressBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockStreamRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveReadCompressed)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
