/*
 * Turns a procedure's text into a checked syntax tree in two stages: the analyzer builds the tree,
 * then the caller's context checks it. Exceptions from either stage are caught here and become a
 * message, a raised flag and a null result.
 */
#include "language/parser/compile_procedure.h"

#include "language/parser/parser_exception.h"
#include "language/parser/qev_syntax_analyzer.h"

namespace tarvik {

std::unique_ptr<AlphaNode> CompileProcedureText(CompileContext& context, const std::string& text,
                                                std::string& errorText, bool& errorFlag, int32_t procedureKind,
                                                IncludeStack* includes, int32_t* errorLine) {
    if (text.empty()) {
        auto empty = std::make_unique<AlphaNode>();
        empty->kind = AlphaKind::Empty;
        empty->value = 0.0f;
        return empty;
    }
    AlphaCreatingParser tables;
    QEVSyntaxAnalyzer analyzer;
    std::unique_ptr<AlphaNode> root;
    bool parsed = false;
    try {
        analyzer.Parse(text);
        root = analyzer.TakeRoot();
        // Set last, so a throw from Parse or TakeRoot leaves it false and a parse that merely
        // yields no root gets its own message below.
        parsed = true;
    } catch (const ParserException& e) {
        errorText = e.GetText();
        // Only a ParserException carries a line; on other failures errorLine keeps the caller's
        // value.
        if (errorLine)
            *errorLine = e.line;
    } catch (...) {
        errorText = "General Syntax Error.";
    }
    // Nodes still on the stack, and a root of a failed parse, go with the analyzer.
    analyzer.ClearStack();
    if (!parsed) {
        errorFlag = true;
        return nullptr;
    }
    if (!root) {
        errorText = "Compile error.";
        errorFlag = true;
        return nullptr;
    }
    // CheckTree takes the stack by reference, so a caller without one gets an empty stack for this
    // call.
    IncludeStack none;
    try {
        bool checked = context.CheckTree(*root, procedureKind, includes ? *includes : none);
        if (!checked || context.HasErrors()) return nullptr;
    } catch (...) {
        errorText = "General Syntax Error.";
        errorFlag = true;
        return nullptr;
    }
    return root;
}

} // namespace tarvik
