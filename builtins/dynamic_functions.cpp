// Saving and loading the dynamic state from a procedure.
#include "builtins/builtin_support.h"
#include "builtins/engine_builtins.h"
#include "simulation/runtime/executive.h"

namespace tarvik {
namespace {

// Lets a procedure save or load the dynamic state under a file name that is read when the call is
// evaluated. An immediate save goes straight to the executive, while a deferred save and a load
// only leave the name in one of its pending fields. Each field holds a single name, so a later
// request overwrites an earlier one that is still waiting.
class SaveDynamicState final : public SimulationBuiltIn<SaveDynamicState> {
public:
    explicit SaveDynamicState(ProcedureContext* = nullptr)
        : SimulationBuiltIn(
              "_SaveDynamicState(string filename, int immediate_save)",
              "The engine will do a dynamic save using the given file.  If an error occurs, a window will pop up with "
              "the error message.  The second parameter determines when the save occurs.  If the parameter is 1, then "
              "the save will occur immediately, otherwise it will occur at the end of the current interval.  Normally "
              "this parameter should be 0.  HOWEVER, at times the continuous executive may have failed and this "
              "routine is being called by a discrete item.  In that case the second parameter must be 1 or the save "
              "will not occur.  _SaveDynamicState(..) always returns 0.")
    {
        // The order of these calls fixes the indices: the file name is parameter 0, on which both
        // CheckCall and Evaluate rely.
        parameters.AddString("filename");
        parameters.AddBound("immediate", &immediate_);
    }
    bool NeedsOwnInstance() const override { return false; }
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        CheckValueArgument(callNode, context, 0, StringArgument);
    }
    float Evaluate() override
    {
        const std::string name = parameters.At(0)->GetString();
        // Any non-zero value takes this path, so 2 or -1 saves at once just as 1 does. A name left
        // earlier by a deferred save is not cleared here.
        if (immediate_ != 0)
            Executive().SaveDynamicData(name);
        else
            Executive().pendingDynamicSaveName = name;
        return 0.0f;
    }

private:
    int32_t immediate_ = 0;
};

class LoadDynamicState final : public SimulationBuiltIn<LoadDynamicState> {
public:
    explicit LoadDynamicState(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_LoadDynamicState(filename)",
                            "After the current interval has completed, the engine will do a dynamic load using the "
                            "given file.  If an error occurs, a window will pop up with the error message.  "
                            "_LoadDynamicState(..) always returns 0.")
    {
        parameters.AddString("filename");
    }
    bool NeedsOwnInstance() const override { return false; }
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        CheckValueArgument(callNode, context, 0, StringArgument);
    }
    float Evaluate() override
    {
        // Only stores the name, so the statements after the call still run on the present state.
        Executive().pendingDynamicLoadName = parameters.At(0)->GetString();
        return 0.0f;
    }
};

} // namespace

void AddDynamicBuiltIns(std::vector<BuiltInEntry>& entries)
{
    // The factories share one signature with a context, which is why both constructors accept a
    // pointer that they ignore.
    entries.push_back({14, [](ProcedureContext& c) { return std::make_unique<LoadDynamicState>(&c); }});
    entries.push_back({15, [](ProcedureContext& c) { return std::make_unique<SaveDynamicState>(&c); }});
}

} // namespace tarvik
