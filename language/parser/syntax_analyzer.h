#pragma once
// The table-driven LR parser. SyntaxAnalyzer runs the shift/reduce loop over
// the parse table and the lexer; a derived class builds the tree in Reduce.
//
// The lexer automaton and the parse table are decoded once, when the first
// AlphaCreatingParser is made, and shared by every parse until
// ReleaseParserTables. The shared lexer also carries the text of the parse in
// progress, so only one parse runs at a time (all on the GUI thread; a nested
// compile of an included procedure starts after the outer parse finished).
#include "language/parser/alpha_node.h"
#include "language/parser/lexer.h"
#include "language/parser/parse_table.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik {

struct ParseStackEntry {
    int32_t state = 0;
    std::string_view lexeme;         // the token's text for a shifted terminal (a view of the lexer's
                                     // copy of the input), empty for a nonterminal
    std::unique_ptr<AlphaNode> node; // the nonterminal's node, none for a terminal
    AlphaNode* last = nullptr;       // the last node of node's chain of next links (appends stay constant time)
};

// What a reduction yields: its node and the last node of that node's chain
// (null: the node is a single element, or there is no node).
struct ReducedNode {
    std::unique_ptr<AlphaNode> node;
    AlphaNode* last = nullptr;
};

class SyntaxAnalyzer {
public:
    // With useSharedTable the analyzer parses with the shared parse table,
    // otherwise it has none; with useSharedLexer it scans with the shared
    // lexer, otherwise with a lexer of its own that has no automaton.
    SyntaxAnalyzer(bool useSharedTable, bool useSharedLexer);
    SyntaxAnalyzer(const SyntaxAnalyzer&) = delete;
    SyntaxAnalyzer& operator=(const SyntaxAnalyzer&) = delete;
    virtual ~SyntaxAnalyzer();

    // Parses the text to acceptance or throws ParserException.
    void Parse(std::string_view text);

    // The stack entry of the k-th right-hand-side symbol (0 = leftmost) of the
    // production being reduced; for Reduce implementations. Code 6 for an
    // index outside the production or the stack, code 7 on an empty stack.
    ParseStackEntry& EntryAt(int32_t k) {
        const size_t depth = static_cast<size_t>(reducingLength_ - k - 1);
        if (k < 0 || k >= reducingLength_ || depth >= stack_.size()) ThrowBadEntry();
        return stack_[stack_.size() - 1 - depth];
    }

    // Removes every stack entry, passing each to DiscardEntry first.
    void ClearStack();

    // Called on every reduction before the right-hand side is popped; takes
    // the nodes it uses out of their entries.
    virtual ReducedNode Reduce(int32_t production, int32_t length);
    // Called for each entry that ClearStack removes.
    virtual void DiscardEntry(ParseStackEntry& entry);

    // Reductions that the parse loop makes by itself, without calling
    // Reduce, because Reduce would do exactly this for them. A derived class
    // names them by production; a production whose reduce cells carry a
    // length other than the form's is always handed to Reduce.
    enum class ShortReduction : uint8_t {
        None,          // call Reduce
        PassFirstNode, // one symbol, whose node is yielded with the lookahead's line
                       // stamped on it; refused with code 0 when the symbol has none
        YieldsNothing, // no symbols, no node
    };

protected:
    // Runs the shift/reduce loop once Parse has set up the text. A derived
    // class may override it to run RunLoop with a reducer whose Reduce is
    // called directly, or inlined (see syntax_analyzer_loop.h); the plain
    // loop calls the virtual Reduce.
    virtual void RunParse();
    template <class Reducer>
    void RunLoop(Reducer& reducer);

    // Start line of the token the parser is looking at.
    int32_t LookaheadLine() const { return lexer_->TokenLine(); }

    // `byProduction` (count entries) must outlive the analyzer.
    void SetShortReductions(const ShortReduction* byProduction, size_t count) {
        shortByProduction_ = byProduction;
        shortCount_ = count;
        steps_.clear();
    }

private:
    // A reduction of the table as the parse loop takes it.
    struct ReduceStep {
        int32_t production = -1;
        int16_t lhs = 0;
        uint8_t length = 0;
        ShortReduction form = ShortReduction::None;
    };
    // Reduces through the reducer's Reduce; the new top state (done_ is set
    // when the reduction accepted the program).
    template <class Reducer>
    int32_t ReduceBy(Reducer& reducer, const ReduceStep& step, int32_t terminal);
    void PrepareShortReductions();
    [[noreturn]] void ThrowAtToken(int32_t code, std::string badLexeme = {}) const;
    [[noreturn]] void ThrowBadEntry() const;

    Lexer* lexer_;
    std::unique_ptr<Lexer> ownLexer_;
    const ParseTable* table_;
    std::vector<ParseStackEntry> stack_;
    Token token_;
    bool endOfInput_ = false;
    bool done_ = false;
    int32_t reducingLength_ = 0;
    const ShortReduction* shortByProduction_ = nullptr;
    size_t shortCount_ = 0;
    std::vector<ReduceStep> steps_; // per entry of the table's Reductions()
    std::vector<uint8_t> passThrough_; // per entry: made as a PassFirstNode step
    const ParseTable::GotoChains* chains_ = nullptr; // valid during Parse
};

// Its existence guarantees that the shared tables are loaded.
class AlphaCreatingParser {
public:
    AlphaCreatingParser();
    virtual ~AlphaCreatingParser() = default;
};

// Deletes the shared lexer and parse table; called once at shutdown.
void ReleaseParserTables();

// The shared tables; null until an AlphaCreatingParser loaded them (the
// table stays null when its stored blob is damaged).
const ParseTable* SharedParseTable();
Lexer* SharedLexer();

} // namespace tarvik
