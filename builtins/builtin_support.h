#pragma once
// What the simulation built-ins share: their prototype and help text, and
// the calling object of the compile context.
#include <memory>
#include <string>

#include "language/functions/function.h"
#include "language/procedures/procedure_context.h"

namespace tarvik {

class SimObj;
class SimObjBase;
class SimulationExecutive;

class SimulationFunction : public Function {
public:
    SimulationFunction(const char* prototype, const char* help) : help_(help) { SetName(prototype, 0); }
    std::string GetHelpText() const override { return std::string("Internally defined.\n") + help_; }
    bool NeedsOwnInstance() const override { return true; }

protected:
    const char* help_;
};

// Every call site gets its own instance, made with the call site's context.
template <class Self, class Base = SimulationFunction>
class SimulationBuiltIn : public Base {
public:
    using Base::Base;
    std::unique_ptr<Function> CloneForCall(ProcedureContext& context) const override
    {
        return std::make_unique<Self>(&context);
    }
};

SimulationExecutive& Executive();
// The item whose procedure is compiled, or null.
SimObjBase* CallingItem(const ProcedureContext* context);

} // namespace tarvik
