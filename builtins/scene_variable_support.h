#pragma once
// What the built-ins on scene variables share: the scene variable behind an
// argument, the family's error and the base that lets go of the variables a
// call bound. A number or a string where a scene variable belongs does
// nothing; a scene variable that is missing or of another kind is an error.
#include <array>
#include <cstdint>
#include <memory>

#include "builtins/builtin_support.h"
#include "core/exception_code.h"
#include "engine/scene/scene_variable.h"
#include "language/eval/call_nodes.h"

namespace tarvik {

enum SceneVariableKind : int32_t {
    KindLink = 3,
    KindLocation = 4,
    KindSound = 5,
    KindStringVariable = 6,
    KindExclusionZone = 7,
    KindProcCall = 8,
    KindLight = 9,
};

// The scene variable behind argument `index`: false when the argument holds
// no scene-variable value; `variable` is null when it names none.
inline bool SceneArgument(HSANParameter* arguments, int index, Variable*& variable)
{
    variable = nullptr;
    NumObj* value = ArgumentTarget(arguments, index);
    if (!value || value->GetKind() != Kind3D)
        return false;
    variable = dynamic_cast<Variable*>(value->As3D().Get());
    return true;
}

[[noreturn]] inline void FailSceneCall(const char* text)
{
    throw ExceptionCode(6, -1, text);
}

template <class T>
T* OfKind(Variable* variable, int32_t kind)
{
    return variable && variable->GetVariableKind() == kind ? dynamic_cast<T*>(variable) : nullptr;
}

class SceneVariableFunction : public SimulationFunction {
public:
    SceneVariableFunction(const char* prototype, const char* help) : SimulationFunction(prototype, help)
    {
        flag = 1;
    }
    bool NeedsOwnInstance() const override { return false; }

    // One instance serves every call site, so the scene variables a call
    // bound are let go when it returns or fails: the function library
    // outlives the scene, and a variable must not be kept alive by it.
    float Evaluate() final
    {
        struct Release {
            SceneVariableFunction* self;
            ~Release()
            {
                for (VariableReference& held : self->bound_)
                    held.Reset();
            }
        } release{this};
        return Run();
    }

protected:
    virtual float Run() = 0;
    // Parameters without a unit: their numbers are taken as they are.
    void AddInteger(const char* name, int32_t* storage) { parameters.Add(name, storage, nullptr, 0); }
    void AddFloat(const char* name, float* storage) { parameters.Add(name, storage, nullptr, 0); }
    void AddScene(const char* name) { parameters.Add(name, &bound_[sceneCount_++]); }

private:
    std::array<VariableReference, 2> bound_;
    std::size_t sceneCount_ = 0;
};

template <class Self>
using SceneBuiltIn = SimulationBuiltIn<Self, SceneVariableFunction>;

} // namespace tarvik
