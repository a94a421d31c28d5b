#pragma once
// The parser of procedure texts: builds the AlphaNode tree of the program,
// one node per reduction (the productions are those of procedure.grammar).
//
// Every reduction that yields a node stamps it with the line of the token
// that follows the reduced phrase, also when it passes a node up unchanged.
// A reduction that must yield a node and has none (a lone ";" used as a
// statement, "#include" with two names) is refused with code 0 ("Custom").
//
// A declaration keeps its initial value in child0; an index written after the
// declared name ('int a[3];') is kept in child1, so that it never takes the
// place of the initial value.
#include "language/parser/syntax_analyzer.h"

namespace tarvik {

class QEVSyntaxAnalyzer : public SyntaxAnalyzer {
public:
    QEVSyntaxAnalyzer();

    ReducedNode Reduce(int32_t production, int32_t length) final;
    void DiscardEntry(ParseStackEntry& entry) override { entry.node.reset(); }

    // The root of the finished program (an Empty node for an empty one).
    std::unique_ptr<AlphaNode> TakeRoot() { return std::move(root_); }
    const AlphaNode* Root() const { return root_.get(); }

protected:
    void RunParse() override;

private:
    // Reduce, inlined into the parse loop (RunParse).
    [[gnu::always_inline]] ReducedNode ReduceHere(int32_t production, int32_t length);
    [[gnu::always_inline]] ReducedNode Build(int32_t production, int32_t length);

    std::unique_ptr<AlphaNode> root_;
};

} // namespace tarvik
