// The hot keys switched on and off by procedures.
#include "builtins/builtin_support.h"
#include "builtins/engine_builtins.h"

namespace tarvik {
namespace {

// Switches the hot keys by passing a flag to the shell. Neither class remembers the current state,
// so a repeated call simply sends the same flag again. Enabling is unconditional, while disabling
// depends on the argument.
class EnableHotKeys final : public SimulationBuiltIn<EnableHotKeys> {
public:
    explicit EnableHotKeys(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_EnableHotKeys()",
                            "If the hot keys are disabled, this function enables them.  Otherwise it has no effect.  "
                            "Return is 0.")
    {
    }
    bool NeedsOwnInstance() const override { return false; }
    float Evaluate() override
    {
        Shell().SetHotKeysEnabled(true);
        return 0.0f;
    }
};

class DisableHotKeys final : public SimulationBuiltIn<DisableHotKeys> {
public:
    explicit DisableHotKeys(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_DisableHotKeys(permanent)",
                            "If the hot keys are enabled, this function disables them.  The parameter must be zero "
                            "for this to happen.  The hot keys can be reeabled by a call to _EnableHotKeys.  The hot "
                            "keys will automatically reenable when the process area changes.  Return is 0.")
    {
        parameters.AddBound("permanent", &permanent_);
    }
    bool NeedsOwnInstance() const override { return false; }
    float Evaluate() override
    {
        // Only exactly 0 disables. With 1, nothing is sent to the shell and the keys stay as they
        // are, yet the result is 0 in both cases, so the caller cannot tell them apart.
        if (permanent_ == 0)
            Shell().SetHotKeysEnabled(false);
        return 0.0f;
    }

private:
    // Starts at 0, the value that lets the call disable the keys.
    int32_t permanent_ = 0;
};

} // namespace

void AddHotKeyBuiltIns(std::vector<BuiltInEntry>& entries)
{
    entries.push_back({102, [](ProcedureContext& c) { return std::make_unique<EnableHotKeys>(&c); }});
    entries.push_back({103, [](ProcedureContext& c) { return std::make_unique<DisableHotKeys>(&c); }});
}

} // namespace tarvik
