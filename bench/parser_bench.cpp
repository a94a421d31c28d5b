// Lexing and parsing of about 1 MB of typical procedure text, against
// LuaJIT's in-process luaL_loadbuffer of a Lua text of the same size and
// shape (its parse to byte code, which it then frees with the function).
//
//   parser_bench [benchmark flags]
//   parser_bench --write-texts DIR   writes DIR/procedures.txt and, of the
//                                    same size and shape, DIR/procedures.lua
//                                    (scripts/bench-parse compares with luac)
#include "bench/parser_texts.h"
#include "language/parser/lexer.h"
#include "language/parser/qev_syntax_analyzer.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

namespace {

using tarvik::AlphaCreatingParser;
using tarvik::bench::TextWriter;

constexpr size_t kTextSize = 1 << 20;

const TextWriter& Texts() {
    static const TextWriter texts = [] {
        TextWriter writer;
        writer.Generate(kTextSize);
        return writer;
    }();
    return texts;
}

const std::string& ProcedureText() {
    return Texts().procedures;
}

void BM_LexOnly(benchmark::State& state) {
    AlphaCreatingParser tables;
    const std::string& text = ProcedureText();
    tarvik::Lexer& lexer = *tarvik::SharedLexer();
    tarvik::Token token;
    for (auto _ : state) {
        lexer.SetInput(text);
        size_t count = 0;
        while (lexer.NextToken(token)) ++count;
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LexOnly)->Unit(benchmark::kMillisecond);

// The tree lives on in its procedure, so its deletion is timed apart. The
// nodes come from the tree's own arena, as in a procedure.
void BM_ParseToTree(benchmark::State& state) {
    AlphaCreatingParser tables;
    const std::string& text = ProcedureText();
    for (auto _ : state) {
        tarvik::AlphaTree tree;
        {
            tarvik::AlphaArenaScope scope(tree.Arena());
            tarvik::QEVSyntaxAnalyzer analyzer;
            analyzer.Parse(text);
            tree.Set(analyzer.TakeRoot());
        }
        benchmark::DoNotOptimize(tree.get());
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseToTree)->Unit(benchmark::kMillisecond);

// The same work as the peer's: the text parsed to a tree, and the tree freed.
void BM_ParseAndDeleteTree(benchmark::State& state) {
    AlphaCreatingParser tables;
    const std::string& text = ProcedureText();
    for (auto _ : state) {
        tarvik::AlphaTree tree;
        {
            tarvik::AlphaArenaScope scope(tree.Arena());
            tarvik::QEVSyntaxAnalyzer analyzer;
            analyzer.Parse(text);
            tree.Set(analyzer.TakeRoot());
        }
        benchmark::DoNotOptimize(tree.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseAndDeleteTree)->Unit(benchmark::kMillisecond);

// Nodes from the shared pool, deleted link by link (trees made outside any
// procedure).
void BM_ParseAndDeletePooledTree(benchmark::State& state) {
    AlphaCreatingParser tables;
    const std::string& text = ProcedureText();
    for (auto _ : state) {
        tarvik::QEVSyntaxAnalyzer analyzer;
        analyzer.Parse(text);
        auto root = analyzer.TakeRoot();
        benchmark::DoNotOptimize(root.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseAndDeletePooledTree)->Unit(benchmark::kMillisecond);

// The peer: the Lua text loaded (lexed, parsed, compiled to a function)
// and the function dropped and collected, all in the process.
void BM_LuaJITLoadBuffer(benchmark::State& state) {
    const std::string& text = Texts().lua;
    lua_State* lua = luaL_newstate();
    for (auto _ : state) {
        if (luaL_loadbuffer(lua, text.data(), text.size(), "procedures") != 0) {
            state.SkipWithError(lua_tostring(lua, -1));
            break;
        }
        lua_pop(lua, 1);
        lua_gc(lua, LUA_GCCOLLECT, 0);
    }
    lua_close(lua);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LuaJITLoadBuffer)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write-texts") == 0) {
        TextWriter writer;
        writer.Generate(kTextSize);
        std::ofstream(std::string(argv[2]) + "/procedures.txt", std::ios::binary) << writer.procedures;
        std::ofstream(std::string(argv[2]) + "/procedures.lua", std::ios::binary) << writer.lua;
        std::cout << writer.procedures.size() << " bytes of procedures, " << writer.lua.size() << " bytes of Lua\n";
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
