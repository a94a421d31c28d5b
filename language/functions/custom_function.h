#pragma once
// A function written by the user in the procedure language: its prototype
// ("average(float a, float b)") declares typed parameters, and its body is a
// procedure that reads them by name.
#include "language/functions/function.h"
#include "language/procedures/procedure.h"

namespace tarvik {

class CustomFunction final : public Function {
public:
    CustomFunction();
    ~CustomFunction() override;

    void ClearParameters() override;
    // Runs the body; a number it returns is the result.
    float Evaluate() override;
    int32_t GetParameterCount() const override { return parameterCount; }
    std::unique_ptr<Function> CloneForCall(ProcedureContext& context) const override;
    int SaveBody(Archive& archive) override;
    int SaveHeader(Archive& archive) override;
    std::string GetSourceText() const { return procedure->text; }
    int LoadBody(float version, Archive& archive);
    int LoadHeader(float version, Archive& archive);

    // True when `text` is a valid prototype; it then declares the parameters.
    bool ParsePrototype(const std::string& text);
    // Takes the other's prototype and source text (not compiled).
    void Merge(const CustomFunction* other);
    void SetSourceText(const std::string& source) { procedure->SetText(source); }
    bool CompileBody();

    int32_t parameterCount = 0;
    std::unique_ptr<ProcedureForFunction> procedure;

private:
    // Nested calls of user-defined functions in progress (they may recurse).
    static int32_t callDepth_;
};

// The number of declarations between the parentheses of a prototype.
int32_t CountPrototypeParameters(const std::string& prototype);

// User-defined functions nested deeper than this stop with an execution error.
inline constexpr int32_t MaxFunctionCallDepth = 200;

} // namespace tarvik
