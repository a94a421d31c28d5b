// Starting, stopping and closing the program's run from a procedure. The
// start and the stop are requests that the document's tick and run loop
// carry out.
#include <cstdio>

#include "core/exception_code.h"
#include "builtins/builtin_support.h"
#include "builtins/engine_builtins.h"
#include "language/parser/alpha_node.h"
#include "simulation/objects/simobj_base.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/message_log.h"

namespace tarvik {
namespace {

// Turns procedure calls into requests to the shell object behind installedShell. Starting,
// stopping and the soft shutdown place a request and return 0, while the hard shutdown leaves by
// exception. StopEngine also collects the place of its call beforehand, so that its message can
// name it.
ShellRequests defaultShell;
// Not owned and never null, so Shell() dereferences it unchecked. An installed object must stay
// alive until another one, or null, is installed.
ShellRequests* installedShell = &defaultShell;

class StartEngine final : public SimulationBuiltIn<StartEngine> {
public:
    explicit StartEngine(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_StartEngine()", "Starts the engine.  Return is 0.")
    {
    }
    bool NeedsOwnInstance() const override { return false; }
    float Evaluate() override
    {
        Shell().RequestRun();
        return 0.0f;
    }
};

// Does not switch off NeedsOwnInstance as its neighbours do: line, code block and element describe
// one call, and a shared object would report whichever call was checked last.
class StopEngine final : public SimulationBuiltIn<StopEngine> {
public:
    explicit StopEngine(ProcedureContext* context)
        : SimulationBuiltIn("_StopEngine()", "Stops the engine.  Return is 0."), caller_(CallingItem(context))
    {
        if (context) {
            codeBlock_ = context->DescribeLocation();
            kind_ = context->kind;
            element_ = context->DisplayElementNumber();
        }
    }
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        // The line comes only from the call node, so it stays 0 until this check has run. The
        // caller is not taken again here; it remains the one found at construction.
        line_ = callNode ? callNode->line : 0;
        codeBlock_ = context.DescribeLocation();
        kind_ = context.kind;
        element_ = context.DisplayElementNumber();
    }
    float Evaluate() override
    {
        char line[16];
        // Sixteen bytes suffice: the longest value, -2147483648, needs 11 characters and a
        // terminator.
        std::snprintf(line, sizeof line, "%d", line_);
        const std::string path = caller_ ? Executive().system.GetItemFullNameById(caller_->id) : std::string();
        const std::string text = "\nStopped by code in item: " + path + "\n   " +
                                 (codeBlock_.empty() ? std::string("code block unknown") : codeBlock_) + " line " +
                                 line;
        // The kind is passed on only with a known code block; otherwise -1 goes out and the text
        // reads "code block unknown".
        Shell().RequestStop(MessageLocation(text, caller_, element_, line_, codeBlock_.empty() ? -1 : kind_));
        return 0.0f;
    }

private:
    SimObjBase* caller_;
    std::string codeBlock_;
    int32_t kind_ = -1;
    int32_t line_ = 0;
    int32_t element_ = -1;
};

class ShutDownExecutable final : public SimulationBuiltIn<ShutDownExecutable> {
public:
    explicit ShutDownExecutable(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_ShutDownExecutable(hard_stop)",
                            "Shuts down the executable.  If 'hard_stop' is non-zero, the executable will stop "
                            "immediately.  If 'hard_stop' is zero, then the executable will shut down after the "
                            "interval completes.  The return value has no meaning.")
    {
        parameters.AddBound("hard_stop", &hardStop_);
    }
    bool NeedsOwnInstance() const override { return false; }
    float Evaluate() override
    {
        // Leaves Evaluate at once, so no value is returned and the request below is not placed.
        if (hardStop_ != 0)
            throw ExceptionCode(9, -1, "");
        Shell().RequestCloseAfterRun();
        return 0.0f;
    }

private:
    int32_t hardStop_ = 0;
};

} // namespace

ShellRequests& Shell()
{
    return *installedShell;
}

void InstallShellRequests(ShellRequests* shell)
{
    // The previous object is neither deleted nor returned; whoever installed it keeps charge of
    // it.
    installedShell = shell ? shell : &defaultShell;
}

void AddEngineBuiltIns(std::vector<BuiltInEntry>& entries)
{
    entries.push_back({11, [](ProcedureContext& c) { return std::make_unique<ShutDownExecutable>(&c); }});
    entries.push_back({12, [](ProcedureContext& c) { return std::make_unique<StartEngine>(&c); }});
    entries.push_back({13, [](ProcedureContext& c) { return std::make_unique<StopEngine>(&c); }});
}

} // namespace tarvik
