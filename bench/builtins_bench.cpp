// Cost per call of the steam-table and string built-ins, called through the
// function interface as a call node does (arguments stored into the declared
// parameters, then the result asked for), against the floor of one powf and
// one std::string concatenation.
#include "language/functions/function_library.h"
#include "language/functions/steam_functions.h"
#include "language/functions/string_functions.h"
#include "language/procedures/procedure_script.h"
#include "language/units/unit_converter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace tarvik {
namespace {

// Everything is set up on the first call and kept in a function-local static, so later benchmarks
// share one filled library. It is allocated with new and not deleted, so Function pointers taken
// from it stay usable until the program ends.
FunctionLibrary& Library()
{
    static FunctionLibrary* library = [] {
        if (!GetUnitConverter().IsInitialized())
            GetUnitConverter().Initialize();
        // Both families are installed before CreateBuiltIns fills the new library; keep this order
        // so that the lookups by name below find them.
        InstallBuiltInFamily(AddSteamBuiltIns);
        InstallBuiltInFamily(AddStringBuiltIns);
        auto* made = new FunctionLibrary;
        made->CreateBuiltIns();
        return made;
    }();
    return *library;
}

void PowfFloor(benchmark::State& state)
{
    float x = 1.5f;
    for (auto _ : state) {
        // Makes the compiler assume x may have changed, so the power is neither folded to a
        // constant nor moved out of the loop.
        benchmark::DoNotOptimize(x);
        // Two float arguments pick the float overload, so this is the cost of powf and not of the
        // double version.
        float y = std::pow(x, 0.42682f);
        benchmark::DoNotOptimize(y);
    }
}
BENCHMARK(PowfFloor);

void ConcatenationFloor(benchmark::State& state)
{
    std::string a = "level";
    std::string b = "controller";
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        // The result has 5 + 10 = 15 characters, which the common standard libraries keep inside
        // the string object, so the floor normally includes no heap allocation.
        std::string joined = a + b;
        benchmark::DoNotOptimize(joined);
    }
}
BENCHMARK(ConcatenationFloor);

// The lookup runs before the loop and is not timed. The name must belong to a built-in with two
// parameters, since both are stored on each pass.
void SteamBuiltIn(benchmark::State& state, const char* name, float given)
{
    Function* function = Library().FindWithCount(name, 2);
    float input = given;
    for (auto _ : state) {
        function->parameters.At(0)->SetFloat(input);
        function->parameters.At(1)->SetFloat(0.75f);
        float result = function->Evaluate();
        benchmark::DoNotOptimize(result);
        // Alternates the argument, for example 100, 101, 100, so that no call repeats the input of
        // the one before.
        input = input == given ? given + 1.0f : given;
    }
}
// The second macro argument only labels the row in the report; the string and the number after it
// are passed on as name and given.
BENCHMARK_CAPTURE(SteamBuiltIn, TemperatureFromPressure, "_SteamTemperatureFromPressure", 100.0f);
BENCHMARK_CAPTURE(SteamBuiltIn, VolumeFromPressure, "_SteamVolumeFromPressure", 100.0f);
BENCHMARK_CAPTURE(SteamBuiltIn, EnthalpyFromPressure, "_SteamEnthalpyFromPressure", 100.0f);
BENCHMARK_CAPTURE(SteamBuiltIn, PressureFromTemperature, "_SteamPressureFromTemperature", 212.0f);
BENCHMARK_CAPTURE(SteamBuiltIn, VolumeFromTemperature, "_SteamVolumeFromTemperature", 212.0f);
BENCHMARK_CAPTURE(SteamBuiltIn, EnthalpyFromTemperature, "_SteamEnthalpyFromTemperature", 212.0f);

void StringAdd(benchmark::State& state)
{
    // Joins the same two words as ConcatenationFloor, so the gap between the two figures is the
    // cost of going through the function interface.
    Function* function = Library().FindWithCount("_StringAdd", 3);
    for (auto _ : state) {
        function->parameters.At(0)->SetString("level");
        function->parameters.At(1)->SetString("controller");
        function->parameters.At(2)->SetFloat(0.0f);
        std::string result = function->EvaluateString();
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(StringAdd);

void StringLength(benchmark::State& state)
{
    Function* function = Library().FindWithCount("_StringLength", 1);
    for (auto _ : state) {
        function->parameters.At(0)->SetString("level controller");
        float result = function->Evaluate();
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(StringLength);

void StringSubString(benchmark::State& state)
{
    Function* function = Library().FindWithCount("_StringSubString", 3);
    for (auto _ : state) {
        function->parameters.At(0)->SetString("level controller");
        function->parameters.At(1)->SetFloat(6.0f);
        function->parameters.At(2)->SetFloat(-1.0f);
        std::string result = function->EvaluateString();
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(StringSubString);

void NumberToString(benchmark::State& state)
{
    Function* function = Library().FindWithCount("_NumberToString", 1);
    for (auto _ : state) {
        // The nearest float is about 1234.56702, so the built-in receives that and not the exact
        // decimal.
        function->parameters.At(0)->SetFloat(1234.567f);
        std::string result = function->EvaluateString();
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(NumberToString);

void StringToNumber(benchmark::State& state)
{
    Function* function = Library().FindWithCount("_StringToNumber", 1);
    for (auto _ : state) {
        function->parameters.At(0)->SetString("  -12.5e2 kg");
        float result = function->Evaluate();
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(StringToNumber);

// _StringParse needs the queue its call site names, so it runs inside a
// compiled one-line procedure; the figure includes the procedure's own run.
void StringParseInProcedure(benchmark::State& state)
{
    // Called for its set-up alone: the converter and the built-ins must be in place before the
    // script that names _StringParse is read.
    Library();
    ProcedureScript script;
    std::string problem;
    script.Read("// var queue<string> q\n// var float n\nn = _StringParse(\"FIC-101,LIC-102,TI-103\", \",\", 1, q);\n",
                problem);
    // One untimed run, so that work done only the first time stays out of the figure.
    script.Run();
    for (auto _ : state) {
        float result = script.GetProcedure().Run();
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(StringParseInProcedure);

} // namespace
} // namespace tarvik

// Defines main, so it stands outside the namespaces; it runs the benchmarks that the BENCHMARK
// lines registered during static initialisation.
BENCHMARK_MAIN();
