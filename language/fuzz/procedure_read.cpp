// Reads a stored procedure (text or syntax tree) or a function library from
// arbitrary bytes and compiles what it read, as a configuration or procedure
// library file is loaded and built. A procedure that compiles is also run,
// as first built (fused) and rebuilt plain, from the same values: the two
// must agree to the bit (result or failure, and every value after the run).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/archive/archive.h"
#include "core/base/clock.h"
#include "core/exception_code.h"
#include "core/fuzz/quiet_output.h"
#include "language/eval/value_nodes.h"
#include "language/functions/function_library.h"
#include "language/procedures/procedure.h"
#include "language/units/unit_converter.h"
#include "language/values/queue_values.h"

#include <cstring>
#include <string>

using namespace tarvik;

namespace {

// The owner of the procedure: the variables the stored tree may name.
class Owner final : public ProcedureOwner {
public:
    Owner()
    {
        dynamics.AddLocalFloat("x");
        dynamics.AddQueueFloat("q");
        dynamics.AddLocalInt("i");
        dynamics.AddVector("v", nullptr, KindFloat, 4);
        dynamics.AddVector("w", nullptr, KindInt, 3);
    }
    // Every value back to where a run starts.
    void Restart()
    {
        for (const auto& value : dynamics.Values()) {
            value->SetFloat(0.0f);
            for (int k = 0; value->Kind() == KindVector && k < value->GetElementCount(); ++k)
                value->GetElement(k)->SetFloat(static_cast<float>(k) * 0.75f - 1.0f);
            if (auto* queue = dynamic_cast<NumObjQueue*>(value.get())) {
                queue->Clear();
                queue->PushBack(2.5f);
                queue->PushBack(-1.0f);
            }
        }
    }
    // The values as bits.
    std::string State() const
    {
        std::string state;
        auto add = [&state](float number) {
            uint32_t bits = 0;
            std::memcpy(&bits, &number, sizeof bits);
            state += std::to_string(bits) + ' ';
        };
        for (const auto& value : dynamics.Values()) {
            if (value->Kind() == KindVector)
                for (int k = 0; k < value->GetElementCount(); ++k)
                    add(value->GetElement(k)->GetFloat());
            else if (auto* queue = dynamic_cast<NumObjQueue*>(value.get()))
                for (int k = 0; k < queue->Size(); ++k)
                    add(queue->GetIndexedFloat(k));
            else
                add(value->GetFloat());
        }
        return state;
    }
    int32_t GetItemNumber() const override { return 1; }
    NumObjList* GetStaticVariables() override { return &statics; }
    NumObjList* GetDynamicVariables() override { return &dynamics; }
    PortListView* GetPortList() override { return nullptr; }

    NumObjList statics{ScopeStatic};
    NumObjList dynamics{ScopeDynamic};
};

// Each reading of the ticks advances time by a second, so that a runaway
// loop stops after a few thousand turns.
class RacingClock final : public Clock {
public:
    uint32_t TickMilliseconds() override { return ticks += 1000; }
    int64_t PerformanceCounter() override { return ticks; }
    int64_t PerformanceFrequency() override { return 1000; }
    std::time_t Now() override { return 0; }
    uint32_t ticks = 0;
};

std::string RunFrom(Owner& owner, ProcedureForSimObj& procedure)
{
    owner.Restart();
    RacingClock clock;
    Clock* previous = SetClock(&clock);
    std::string outcome;
    try {
        const float result = procedure.Run();
        uint32_t bits = 0;
        std::memcpy(&bits, &result, sizeof bits);
        outcome = "result " + std::to_string(bits);
    } catch (const ExceptionCode& error) {
        uint32_t bits = 0;
        std::memcpy(&bits, &error.number, sizeof bits);
        outcome = "failed " + std::to_string(error.code) + ' ' + std::to_string(bits) + ' ' + error.text;
    }
    SetClock(previous);
    return outcome + " / " + owner.State();
}

// Runs the procedure as its first build made it (fused), then rebuilt plain,
// from the same values: a rebuild must not run otherwise than the first build.
void CompareFusedAndPlain(Owner& owner, ProcedureForSimObj& procedure)
{
    const std::string fused = RunFrom(owner, procedure);
    evaluationFusion = false;
    const bool compiled = procedure.Compile();
    const std::string plain = compiled ? RunFrom(owner, procedure) : std::string();
    evaluationFusion = true;
    if (compiled && plain != fused)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    QuietOutput quiet;
    static bool ready = [] {
        setenv("XDG_CONFIG_HOME", "/nonexistent/tarvik-fuzz", 1);
        GetUnitConverter().SetMessagePoster([](const std::string&) {});
        GetUnitConverter().Initialize();
        GetFunctionLibrary().CreateBuiltIns();
        return true;
    }();
    (void)ready;
    ByteSpanStream stream(data + 1, size - 1);
    Archive archive(&stream, false);
    try {
        if (data[0] % 2 == 0) {
            Owner owner;
            ProcedureForSimObj procedure;
            procedure.Bind(&owner, true, 1, 0, 0);
            procedure.Load(CurrentFileVersion, archive);
            if (procedure.Compile())
                CompareFusedAndPlain(owner, procedure);
        } else {
            FunctionLibrary library;
            library.Load(archive);
            library.CompileCustomFunctions();
        }
    } catch (const ExceptionCode&) {
        // The archive refuses a string where it reads a count; that is the
        // reader's error report, not a fault.
    }
    return 0;
}
