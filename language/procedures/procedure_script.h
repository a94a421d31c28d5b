#pragma once
// A procedure text with a few directive lines that declare the variables it
// runs against, set options and user-defined functions, and state what is
// expected. The language's own tests and the procrun tool read this form:
//
//   // var float x = 2.5        float, double, short, long, int, string,
//   // var string s = abc       location, resource, queue<float|int|string|
//   // var queue<float> q = 1,2 location|resource>, values<float|int|string>
//   // var vector<int> v[3]     (a queue of values), vector<float|double|int|string|location>
//   // define Pump flow:float tag:string          an object definition
//   // var object p = Pump                         an object of that definition
//   // option divide_by_zero 7 | exponent_mode 3 | trace_location 1 | seconds 0.5
//   // function twice(a) = return a * 2;           a user-defined function
//   // kind 6                                      the procedure kind
//   // expect: result = 5        the run's result; also `x = 3`, `q = 1,2`
//   // expect message: Value= 2.500000
//   // expect compile error: Undefined function '_foo'.
//   // expect runtime error: 5 number=3 v   code, then the number and text when given
//
// Everything else is the procedure's text (directive lines stay in it as comments).
#include "core/exception_code.h"
#include "language/procedures/procedure.h"

#include <memory>
#include <string>
#include <vector>

namespace tarvik {

struct ScriptExpectation {
    enum Kind { Value, Message, CompileError, RuntimeError } kind;
    std::string name;   // the variable or "result"
    std::string text;   // the expected text
    int32_t line = 0;   // of the directive
};

struct ScriptOutcome {
    bool compiled = false;
    std::vector<std::string> compileMessages;
    bool failed = false; // the run threw
    ExceptionCode error;
    float result = 0.0f;
    std::vector<std::string> messages; // posted to the message log while it ran
};

class ProcedureScript : public ProcedureOwner {
public:
    ProcedureScript();
    ~ProcedureScript() override;

    // Reads the directives and the text; false with a problem for a bad directive.
    bool Read(const std::string& script, std::string& problem);
    // Compiles and runs the procedure once.
    ScriptOutcome Run();
    // A variable's value as a check compares it; "result" for the last result.
    std::string ValueText(const std::string& name) const;
    // Every expectation that the outcome does not meet, one line each.
    std::vector<std::string> Check(const ScriptOutcome& outcome) const;

    const std::vector<ScriptExpectation>& Expectations() const { return expectations_; }
    ProcedureForSimObj& GetProcedure() { return *procedure_; }
    NumObjList& Variables() { return variables_; }

    int32_t GetItemNumber() const override { return 1; }
    NumObjList* GetStaticVariables() override { return &statics_; }
    NumObjList* GetDynamicVariables() override { return &variables_; }
    PortListView* GetPortList() override { return nullptr; }

private:
    bool Directive(const std::string& line, int32_t lineNumber, std::string& problem);
    bool Declare(const std::string& rest, std::string& problem);

    NumObjList statics_{ScopeStatic};
    NumObjList variables_{ScopeDynamic};
    std::unique_ptr<ProcedureForSimObj> procedure_;
    std::vector<ScriptExpectation> expectations_;
    std::vector<std::string> functions_;
    std::vector<std::string> definitions_;
    int32_t kind_ = 0;
    float lastResult_ = 0.0f;
    EvaluationOptions options_;
};

// Number text of the checks: the shortest form that reads back the same float.
std::string ShortNumberText(float value);

} // namespace tarvik
