// Tests (the scenarios of the simulation) listed and launched by procedures.
#include "builtins/builtin_support.h"
#include "builtins/engine_builtins.h"
#include "language/values/queue_values.h"
#include "simulation/runtime/executive.h"

namespace tarvik {
namespace {

// The argument is resolved when the call is checked, not when it runs: CheckCall stores the queue
// object in queue_, and Evaluate fills that object directly.
class GetTestIds final : public SimulationBuiltIn<GetTestIds> {
public:
    explicit GetTestIds(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_GetTestIds(queue<string> &idlist)",
                            "Returns, in the passed parameter, the list of known test ids.  The return value is the "
                            "number of ids.")
    {
        // The parameter is bound to a dummy float that Evaluate does not read; the list goes out
        // through queue_ instead.
        parameters.AddBound("a", &placeholder_);
    }
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        // Reset first, so that a failed check cannot leave the queue of an earlier check in place.
        queue_ = nullptr;
        AlphaNode* argument = callNode ? callNode->child0.get() : nullptr;
        NumObj* variable = argument ? argument->variable : nullptr;
        if (variable && IsStringQueue(*variable))
            queue_ = dynamic_cast<NumObjQueue*>(variable);
        if (!queue_)
            context.ReportError(name + " must be a defined variable of type queue<string>.", -1);
    }
    float Evaluate() override
    {
        // With no queue found the call returns 0 and writes nothing.
        if (!queue_)
            return 0.0f;
        // Emptied before filling: with three scenarios, a second call again leaves three ids, not
        // six.
        queue_->Clear();
        const std::vector<std::string> ids = Executive().tables.scenarios.GetScenarioNames();
        for (const std::string& id : ids)
            queue_->PushBack(id);
        return static_cast<float>(ids.size());
    }

private:
    float placeholder_ = 0.0f;
    NumObjQueue* queue_ = nullptr;
};

class LaunchTest final : public SimulationBuiltIn<LaunchTest> {
public:
    explicit LaunchTest(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_LaunchTest(test_id)",
                            "Starts the indicated test.\n\nReturn value:\n0 - Normal return, test will start at the "
                            "beginning of the next interval.\n1 - Test does not exist.")
    {
        parameters.AddString("testid");
    }
    // Looks for an exact match and merely records the name in pendingScenarioName. An unknown id
    // returns 1 and leaves a name that is already pending as it was.
    float Evaluate() override
    {
        const std::string id = parameters.At(0)->GetString();
        for (const std::string& name : Executive().tables.scenarios.GetScenarioNames()) {
            if (name == id) {
                Executive().pendingScenarioName = id;
                return 0.0f;
            }
        }
        return 1.0f;
    }
};

} // namespace

void AddTestBuiltIns(std::vector<BuiltInEntry>& entries)
{
    // Each factory call makes a new object, so the queue_ one GetTestIds found is not shared with
    // another.
    entries.push_back({123, [](ProcedureContext& c) { return std::make_unique<GetTestIds>(&c); }});
    entries.push_back({124, [](ProcedureContext& c) { return std::make_unique<LaunchTest>(&c); }});
}

} // namespace tarvik
