// Procedure texts come from configuration files and libraries the user hands
// us: any text must parse to a tree or fail with a parser error, never crash.
#include "language/parser/compile_procedure.h"
#include "language/parser/parser_exception.h"
#include "language/parser/qev_syntax_analyzer.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

struct AcceptingContext : tarvik::CompileContext {
    bool CheckTree(tarvik::AlphaNode&, int32_t, tarvik::IncludeStack&) override { return true; }
    bool HasErrors() const override { return false; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    tarvik::AlphaCreatingParser tables;
    {
        tarvik::QEVSyntaxAnalyzer analyzer;
        try {
            analyzer.Parse(text);
            auto root = analyzer.TakeRoot();
            if (!root) std::abort(); // an accepted program always has a root
            auto copy = tarvik::CloneAlphaTree(*root);
        } catch (const tarvik::ParserException& e) {
            if (e.GetText().empty()) std::abort();
        }
        analyzer.ClearStack();
    }
    AcceptingContext context;
    std::string errorText;
    bool errorFlag = false;
    // As a procedure keeps it: in an arena of its own, with a clone beside it.
    tarvik::AlphaTree tree;
    {
        tarvik::AlphaArenaScope scope(tree.Arena());
        tree.Set(tarvik::CompileProcedureText(context, text, errorText, errorFlag, 0, nullptr));
        if (tree) tree->child5 = tarvik::CloneAlphaTree(*tree);
    }
    if (!tree && !errorFlag) std::abort(); // with no failed check, no tree means a parse error
    return 0;
}
