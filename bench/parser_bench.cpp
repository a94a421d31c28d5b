// Lexing and parsing of about 1 MB of typical procedure text, against
// LuaJIT's in-process luaL_loadbuffer of a Lua text of the same size and
// shape (its parse to byte code, which it then frees with the function).
//
//   parser_bench [benchmark flags]
//   parser_bench --write-texts DIR   writes DIR/procedures.txt and, of the
//                                    same size and shape, DIR/procedures.lua
//                                    (scripts/bench-parse compares with luac)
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

constexpr size_t kTextSize = 1 << 20;

// Writes the same procedures in the procedure language and in Lua.
class TextWriter {
public:
    std::string procedures;
    std::string lua;

    void Generate(size_t size) {
        int block = 0;
        while (procedures.size() < size) Block(block++);
    }

private:
    uint32_t seed_ = 12345;
    uint32_t Draw(uint32_t range) {
        seed_ = seed_ * 214013u + 2531011u;
        return ((seed_ >> 16) & 0x7fff) % range;
    }
    std::string Name() {
        static const char* names[] = {"tank.level", "valve.pos", "pump.flow", "inlet.temp", "level", "flow",
                                      "setpoint", "gain", "outflow", "heater.duty"};
        return names[Draw(10)];
    }
    std::string Number() {
        return std::to_string(Draw(100)) + "." + std::to_string(Draw(10));
    }
    void Both(const std::string& ours, const std::string& theirs) {
        procedures += ours;
        lua += theirs;
    }

    void Block(int n) {
        // Appended rather than "i" + std::to_string(...), which GCC 12 warns of falsely (-Wrestrict).
        std::string i(1, 'i'), s(1, 's');
        i += std::to_string(n % 7);
        s += std::to_string(n % 5);
        Both("{ int " + i + " = 0; double " + s + " = 0.0;\n", "do local " + i + " = 0 local " + s + " = 0.0\n");
        Both("  // pass " + std::to_string(n) + ": integrate the level\n",
             "  -- pass " + std::to_string(n) + ": integrate the level\n");
        Both("  while (" + i + " < 20) {\n", "  while " + i + " < 20 do\n");
        std::string a = Name(), b = Name(), c = Number(), d = Number();
        Both("    " + s + " = " + s + " + " + a + " * " + c + " - min(" + b + ", " + d + ") / 3.0;\n",
             "    " + s + " = " + s + " + " + a + " * " + c + " - math.min(" + b + ", " + d + ") / 3.0\n");
        std::string t = Name(), u = Name();
        Both("    if (" + s + " > " + t + " && " + u + " != 0) { " + u + " = max(0.0, " + u + " - 0.1); }\n",
             "    if " + s + " > " + t + " and " + u + " ~= 0 then " + u + " = math.max(0.0, " + u + " - 0.1)\n");
        Both("    else { " + u + " = sqrt(" + u + " + 1.0) * gain; }\n",
             "    else " + u + " = math.sqrt(" + u + " + 1.0) * gain end\n");
        Both("    " + i + " = " + i + " + 1;\n  }\n", "    " + i + " = " + i + " + 1\n  end\n");
        std::string v = Name();
        Both("  for (j = 0; j < 10; j = j + 1) " + v + " = " + v + " + j ** 2 / (1.0 + " + Number() + ");\n",
             "  for j = 0, 9 do " + v + " = " + v + " + j ^ 2 / (1.0 + " + Number() + ") end\n");
        std::string w = Name();
        Both("  if (!(" + w + " >= 0.0) || " + w + " <= -1.0) " + w + " = limit(" + w + ", 0.0, 100.0);\n}\n",
             "  if not (" + w + " >= 0.0) or " + w + " <= -1.0 then " + w + " = limit(" + w +
                 ", 0.0, 100.0) end\nend\n");
    }
};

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
