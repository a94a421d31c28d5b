// procrun FILE [--quiet]
// Compiles and runs a procedure file (the form of procedure_script.h) once:
// prints the compile messages, the messages it posted (traces, breaks), the
// result and every declared variable, then checks the file's expectations.
// Exit status: 0 when every expectation holds, 1 when one fails, 2 when the
// file cannot be read.
#include "language/procedures/procedure_script.h"

#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: procrun FILE [--quiet]\n";
        return 2;
    }
    bool quiet = argc > 2 && std::string(argv[2]) == "--quiet";
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::cerr << "procrun: cannot open " << argv[1] << "\n";
        return 2;
    }
    std::stringstream text;
    text << file.rdbuf();

    tarvik::ProcedureScript script;
    std::string problem;
    if (!script.Read(text.str(), problem)) {
        std::cerr << "procrun: " << problem << "\n";
        return 2;
    }
    tarvik::ScriptOutcome outcome = script.Run();
    if (!quiet) {
        for (const std::string& message : outcome.compileMessages)
            std::cout << "compile: " << message << "\n";
        for (const std::string& message : outcome.messages)
            std::cout << "message: " << message << "\n";
        if (outcome.failed)
            std::cout << "error: code " << outcome.error.code << ", " << outcome.error.text << "\n";
        else if (outcome.compiled)
            std::cout << "result: " << tarvik::ShortNumberText(outcome.result) << "\n";
        tarvik::NumObjList& variables = script.Variables();
        for (int i = 0; i < variables.Count(); ++i) {
            const std::string& name = variables.At(i)->GetName();
            std::cout << name << " = " << script.ValueText(name) << "\n";
        }
    }
    std::vector<std::string> failures = script.Check(outcome);
    for (const std::string& failure : failures)
        std::cout << "FAILED " << failure << "\n";
    return failures.empty() ? 0 : 1;
}
