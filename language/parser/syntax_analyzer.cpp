#include "language/parser/syntax_analyzer.h"

#include "language/parser/parser_exception.h"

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
    if (!sharedTable) {
        auto table = std::make_unique<ParseTable>();
        if (table->Load(kProcedureParseTable, kProcedureParseTable_size)) sharedTable = std::move(table);
    }
    if (!sharedLexer) {
        sharedLexer = std::make_unique<Lexer>();
        sharedLexer->LoadDfa(kProcedureLexerTable, kProcedureLexerTable_size);
    }
}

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

ParseStackEntry& SyntaxAnalyzer::EntryAt(int32_t k) {
    if (stack_.empty()) throw ParserException(ParserError::StackEmpty);
    int32_t depth = reducingLength_ - k - 1;
    if (k < 0 || k >= reducingLength_ || static_cast<size_t>(depth) >= stack_.size())
        throw ParserException(ParserError::UnexpectedStackIndex);
    return stack_[stack_.size() - 1 - static_cast<size_t>(depth)];
}

void SyntaxAnalyzer::ThrowAtToken(int32_t code, std::string badLexeme) const {
    throw ParserException(code, lexer_->TokenLine(), lexer_->TokenColumn(), std::move(badLexeme));
}

void SyntaxAnalyzer::Parse(std::string_view text) {
    if (!table_) throw ParserException(ParserError::ParseTableNotAssigned);
    ClearStack();
    stack_.push_back({});
    lexer_->SetInput(text);
    endOfInput_ = !lexer_->NextToken(token_);
    done_ = false;
    while (!done_) Step();
}

void SyntaxAnalyzer::Step() {
    if (stack_.empty()) throw ParserException(ParserError::StackEmpty);
    int32_t column = table_->EndColumn();
    if (!endOfInput_) {
        column = table_->TerminalColumn(token_.id);
        // A token the grammar has no use for (an unfinished string, "%",
        // a hexadecimal number ...) is an error where it stands.
        if (column < 0) ThrowAtToken(ParserError::SyntaxError, token_.lexeme);
    }
    action_ = table_->At(stack_.back().state, column);
    if (action_.next != -1) {
        ParseStackEntry entry;
        entry.state = action_.next;
        entry.lexeme = std::move(token_.lexeme);
        endOfInput_ = !lexer_->NextToken(token_);
        stack_.push_back(std::move(entry));
    } else if (action_.reduce) {
        ReduceBy(action_);
    } else {
        ThrowAtToken(endOfInput_ ? ParserError::UnexpectedEndOfFile : ParserError::SyntaxError);
    }
}

void SyntaxAnalyzer::ReduceBy(const ParseAction& action) {
    reducingLength_ = action.length;
    ReducedNode reduced = Reduce(action.production, action.length);
    if (static_cast<size_t>(action.length) >= stack_.size()) throw ParserException(ParserError::StackEmpty);
    stack_.resize(stack_.size() - static_cast<size_t>(action.length));
    const ParseAction go = table_->Goto(stack_.back().state, action.lhs);
    if (go.accept && endOfInput_) {
        done_ = true;
        return;
    }
    if (go.next == -1) throw ParserException(ParserError::CannotReduce);
    ParseStackEntry entry;
    entry.state = go.next;
    entry.last = reduced.last ? reduced.last : LastInChain(reduced.node.get());
    entry.node = std::move(reduced.node);
    stack_.push_back(std::move(entry));
}

} // namespace tarvik
