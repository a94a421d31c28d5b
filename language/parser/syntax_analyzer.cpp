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

void SyntaxAnalyzer::ThrowBadEntry() const {
    if (stack_.empty()) throw ParserException(ParserError::StackEmpty);
    throw ParserException(ParserError::UnexpectedStackIndex);
}

void SyntaxAnalyzer::ThrowAtToken(int32_t code, std::string badLexeme) const {
    throw ParserException(code, lexer_->TokenLine(), lexer_->TokenColumn(), std::move(badLexeme));
}

void SyntaxAnalyzer::Parse(std::string_view text) {
    if (!table_) throw ParserException(ParserError::ParseTableNotAssigned);
    ClearStack();
    stack_.push_back({});
    lexer_->SetInput(text);
    done_ = false;
    const ParseTable& table = *table_;
    // The lookahead's column, found once per token rather than once per step.
    auto read = [&] {
        endOfInput_ = !lexer_->NextToken(token_);
        return endOfInput_ ? table.EndColumn() : table.TerminalColumn(token_.id);
    };
    int32_t column = read();
    for (;;) {
        if (stack_.empty()) throw ParserException(ParserError::StackEmpty);
        // A token the grammar has no use for (an unfinished string, "%",
        // a hexadecimal number ...) is an error where it stands.
        if (column < 0) ThrowAtToken(ParserError::SyntaxError, std::string(token_.lexeme));
        const ParseTable::Cell& action = table.CellAt(stack_.back().state, column);
        if (action.next != -1) {
            stack_.push_back({action.next, token_.lexeme, nullptr, nullptr});
            column = read();
        } else if (action.Reduce()) {
            if (ReduceBy(action)) return;
        } else {
            ThrowAtToken(endOfInput_ ? ParserError::UnexpectedEndOfFile : ParserError::SyntaxError);
        }
    }
}

bool SyntaxAnalyzer::ReduceBy(const ParseTable::Cell& action) {
    const int32_t length = action.length;
    reducingLength_ = length;
    ReducedNode reduced = Reduce(action.production, length);
    const size_t size = stack_.size();
    if (static_cast<size_t>(length) >= size) throw ParserException(ParserError::StackEmpty);
    // base: where the right-hand side begins, and where the result goes.
    const size_t base = size - static_cast<size_t>(length);
    const ParseTable::Cell& go = table_->CellAt(stack_[base - 1].state, action.lhs);
    if (go.Accept() && endOfInput_) {
        stack_.resize(base);
        done_ = true;
        return true;
    }
    if (go.next == -1) throw ParserException(ParserError::CannotReduce);
    AlphaNode* last = reduced.last ? reduced.last : LastInChain(reduced.node.get());
    if (length == 0) {
        stack_.push_back({go.next, {}, std::move(reduced.node), last});
        return false;
    }
    if (length > 1) stack_.resize(base + 1);
    ParseStackEntry& entry = stack_[base];
    entry.state = go.next;
    entry.lexeme = {};
    entry.node = std::move(reduced.node);
    entry.last = last;
    return false;
}

} // namespace tarvik
