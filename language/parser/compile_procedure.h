#pragma once
// The compile entry of procedure texts: parse to a syntax tree, then run the
// semantic checks on it through the procedure's variable context.
#include "language/parser/alpha_node.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

class ProcedureLibraryEntry;

// The library templates being included on the current path (the semantic
// checks push and pop it).
using IncludeStack = std::vector<ProcedureLibraryEntry*>;

// What the compile needs of a procedure's variable context. The procedure
// back end implements it over its name-resolution context: CheckTree runs the
// semantic checks (name binding, declared locals, includes) on a freshly
// parsed tree, HasErrors tells whether the context's error list holds any
// message.
class CompileContext {
public:
    virtual ~CompileContext() = default;
    virtual bool CheckTree(AlphaNode& root, int32_t procedureKind, IncludeStack& includes) = 0;
    virtual bool HasErrors() const = 0;
};

// Parses and checks one procedure text. Returns the checked tree, or none:
//   - an empty text gives an Empty node and leaves errorText and errorFlag alone;
//   - a parse error sets errorText to the parser's exception text (any other
//     failure: "General Syntax Error."), and errorFlag; errorLine, when given,
//     receives the line of the offending token (-1 when the error has none);
//   - a parse without a program sets "Compile error." and errorFlag;
//   - failed checks, or messages in the context's error list, give none and
//     leave errorFlag as it was (the messages are in the error list).
// errorText is assigned, never appended to. Nothing is thrown.
std::unique_ptr<AlphaNode> CompileProcedureText(CompileContext& context, const std::string& text,
                                                std::string& errorText, bool& errorFlag, int32_t procedureKind,
                                                IncludeStack* includes, int32_t* errorLine = nullptr);

} // namespace tarvik
