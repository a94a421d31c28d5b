/*
 * Sets up and starts a table-driven LR parse. The first AlphaCreatingParser decodes the stored
 * lexer and parse tables into two shared objects, and an analyzer made afterwards borrows them
 * through plain pointers. Parse then resets the stack, the input and the prepared reductions
 * before it hands over to RunParse; failures on the way leave as ParserException.
 */
#include "language/parser/syntax_analyzer.h"

#include "language/parser/parser_exception.h"
#include "language/parser/syntax_analyzer_loop.h"

#include <cstddef>

// The stored tables, generated from procedure.grammar at build time.
extern const unsigned char kProcedureLexerTable[];
extern const std::size_t kProcedureLexerTable_size;
extern const unsigned char kProcedureParseTable[];
extern const std::size_t kProcedureParseTable_size;

namespace tarvik {

namespace {
std::unique_ptr<ParseTable> sharedTable;
std::unique_ptr<Lexer> sharedLexer;
} // namespace

AlphaCreatingParser::AlphaCreatingParser() {
    // The table is published only if Load succeeds; otherwise it stays null and the next
    // AlphaCreatingParser tries again.
    if (!sharedTable) {
        auto table = std::make_unique<ParseTable>();
        if (table->Load(kProcedureParseTable, kProcedureParseTable_size)) sharedTable = std::move(table);
    }
    if (!sharedLexer) {
        sharedLexer = std::make_unique<Lexer>();
        sharedLexer->LoadDfa(kProcedureLexerTable, kProcedureLexerTable_size);
    }
}

// Analyzers keep plain pointers to these objects, so none may parse after this call.
void ReleaseParserTables() {
    sharedLexer.reset();
    sharedTable.reset();
}

const ParseTable* SharedParseTable() { return sharedTable.get(); }
Lexer* SharedLexer() { return sharedLexer.get(); }

SyntaxAnalyzer::SyntaxAnalyzer(bool useSharedTable, bool useSharedLexer)
    : lexer_(useSharedLexer ? sharedLexer.get() : nullptr), table_(useSharedTable ? sharedTable.get() : nullptr) {
    if (!lexer_) {
        ownLexer_ = std::make_unique<Lexer>();
        lexer_ = ownLexer_.get();
    }
}

SyntaxAnalyzer::~SyntaxAnalyzer() = default;

ReducedNode SyntaxAnalyzer::Reduce(int32_t, int32_t) { return {}; }

void SyntaxAnalyzer::DiscardEntry(ParseStackEntry&) {}

void SyntaxAnalyzer::ClearStack() {
    for (auto& entry : stack_) DiscardEntry(entry);
    stack_.clear();
}

void SyntaxAnalyzer::ThrowBadEntry() const {
    if (stack_.empty()) throw ParserException(ParserError::StackEmpty);
    throw ParserException(ParserError::UnexpectedStackIndex);
}

void SyntaxAnalyzer::ThrowAtToken(int32_t code, std::string badLexeme) const {
    throw ParserException(code, lexer_->TokenLine(), lexer_->TokenColumn(), std::move(badLexeme));
}

void SyntaxAnalyzer::PrepareShortReductions() {
    const auto& reductions = table_->Reductions();
    // The steps are reused while their count matches the table; SetShortReductions empties them to
    // force a rebuild. Only the chains are fetched anew each time.
    if (steps_.size() == reductions.size()) {
        chains_ = &table_->ChainsFor(passThrough_);
        return;
    }
    steps_.assign(reductions.size(), {});
    passThrough_.assign(reductions.size(), 0);
    for (size_t i = 0; i < reductions.size(); ++i) {
        const ParseTable::Reduction& r = reductions[i];
        ReduceStep& step = steps_[i];
        step.production = r.production;
        step.lhs = static_cast<int16_t>(r.lhs);
        step.length = static_cast<uint8_t>(r.length);
        const auto production = static_cast<size_t>(r.production);
        // A negative production turns into a huge index here and so falls to None, like one beyond
        // the array.
        const ShortReduction form = production < shortCount_ ? shortByProduction_[production] : ShortReduction::None;
        // A form is used only when the symbol count fits it; otherwise the step stays None and
        // goes to Reduce.
        if ((form == ShortReduction::PassFirstNode && r.length == 1) ||
            (form == ShortReduction::YieldsNothing && r.length == 0))
            step.form = form;
        passThrough_[i] = step.form == ShortReduction::PassFirstNode;
    }
    chains_ = &table_->ChainsFor(passThrough_);
}

void SyntaxAnalyzer::Parse(std::string_view text) {
    if (!table_) throw ParserException(ParserError::ParseTableNotAssigned);
    // Entries left by a parse that threw go first, since their lexemes are views of the lexer's
    // old text, which SetInput replaces.
    ClearStack();
    // The bottom entry, in start state 0 with no node.
    stack_.push_back({});
    lexer_->SetInput(text);
    done_ = false;
    PrepareShortReductions();
    RunParse();
}

void SyntaxAnalyzer::RunParse() { RunLoop(*this); }

} // namespace tarvik
