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

void SyntaxAnalyzer::PrepareShortReductions() {
    const auto& reductions = table_->Reductions();
    if (shortByReduction_.size() == reductions.size()) return;
    shortByReduction_.assign(reductions.size(), ShortReduction::None);
    for (size_t i = 0; i < reductions.size(); ++i) {
        const auto production = static_cast<size_t>(reductions[i].production);
        if (production >= shortCount_) continue;
        const ShortReduction form = shortByProduction_[production];
        const int32_t length = reductions[i].length;
        if ((form == ShortReduction::PassFirstNode && length == 1) ||
            (form == ShortReduction::YieldsNothing && length == 0))
            shortByReduction_[i] = form;
    }
}

void SyntaxAnalyzer::Parse(std::string_view text) {
    if (!table_) throw ParserException(ParserError::ParseTableNotAssigned);
    ClearStack();
    stack_.push_back({});
    lexer_->SetInput(text);
    done_ = false;
    PrepareShortReductions();
    const ParseTable& table = *table_;
    // The lookahead's terminal index, found once per token rather than once per step.
    const int32_t end = table.EndTerminalIndex();
    auto read = [&] {
        endOfInput_ = !lexer_->NextToken(token_);
        return endOfInput_ ? end : table.TerminalIndex(token_.id);
    };
    int32_t terminal = read();
    for (;;) {
        if (stack_.empty()) throw ParserException(ParserError::StackEmpty);
        // A token the grammar has no use for (an unfinished string, "%",
        // a hexadecimal number ...) is an error where it stands.
        if (terminal < 0) ThrowAtToken(ParserError::SyntaxError, std::string(token_.lexeme));
        const int16_t action = table.ActionCode(stack_.back().state, terminal);
        if (action >= 0) {
            stack_.push_back({action, token_.lexeme, nullptr, nullptr});
            terminal = read();
        } else if (action != ParseTable::kErrorAction) {
            if (ReduceBy(ParseTable::kFirstReduceAction - action)) return;
        } else {
            ThrowAtToken(endOfInput_ ? ParserError::UnexpectedEndOfFile : ParserError::SyntaxError);
        }
    }
}

bool SyntaxAnalyzer::ReduceBy(int32_t reduction) {
    const ParseTable::Reduction& rule = table_->Reductions()[static_cast<size_t>(reduction)];
    const ShortReduction form = shortByReduction_[static_cast<size_t>(reduction)];
    if (form == ShortReduction::PassFirstNode) {
        // The node stays in its entry, which becomes the left side's.
        ParseStackEntry& top = stack_.back();
        if (!top.node) throw ParserException(ParserError::Custom);
        top.node->line = lexer_->TokenLine();
        const size_t size = stack_.size();
        if (size <= 1) throw ParserException(ParserError::StackEmpty);
        const int32_t below = stack_[size - 2].state;
        if (endOfInput_ && table_->GotoAccepts(below, rule.lhs)) {
            stack_.pop_back();
            done_ = true;
            return true;
        }
        const int16_t next = table_->GotoTarget(below, rule.lhs);
        if (next == -1) throw ParserException(ParserError::CannotReduce);
        top.state = next;
        top.lexeme = {};
        return false;
    }
    if (form == ShortReduction::YieldsNothing) {
        const int32_t below = stack_.back().state;
        if (endOfInput_ && table_->GotoAccepts(below, rule.lhs)) {
            done_ = true;
            return true;
        }
        const int16_t next = table_->GotoTarget(below, rule.lhs);
        if (next == -1) throw ParserException(ParserError::CannotReduce);
        stack_.push_back({next, {}, nullptr, nullptr});
        return false;
    }

    const int32_t length = rule.length;
    reducingLength_ = length;
    ReducedNode reduced = Reduce(rule.production, length);
    const size_t size = stack_.size();
    if (static_cast<size_t>(length) >= size) throw ParserException(ParserError::StackEmpty);
    // base: where the right-hand side begins, and where the result goes.
    const size_t base = size - static_cast<size_t>(length);
    const int32_t below = stack_[base - 1].state;
    if (endOfInput_ && table_->GotoAccepts(below, rule.lhs)) {
        stack_.resize(base);
        done_ = true;
        return true;
    }
    const int16_t next = table_->GotoTarget(below, rule.lhs);
    if (next == -1) throw ParserException(ParserError::CannotReduce);
    AlphaNode* last = reduced.last ? reduced.last : LastInChain(reduced.node.get());
    if (length == 0) {
        stack_.push_back({next, {}, std::move(reduced.node), last});
        return false;
    }
    if (length > 1) stack_.resize(base + 1);
    ParseStackEntry& entry = stack_[base];
    entry.state = next;
    entry.lexeme = {};
    entry.node = std::move(reduced.node);
    entry.last = last;
    return false;
}

} // namespace tarvik
