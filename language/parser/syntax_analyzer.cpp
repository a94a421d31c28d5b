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
        const ShortReduction form = production < shortCount_ ? shortByProduction_[production] : ShortReduction::None;
        if ((form == ShortReduction::PassFirstNode && r.length == 1) ||
            (form == ShortReduction::YieldsNothing && r.length == 0))
            step.form = form;
        passThrough_[i] = step.form == ShortReduction::PassFirstNode;
    }
    chains_ = &table_->ChainsFor(passThrough_);
}

void SyntaxAnalyzer::Parse(std::string_view text) {
    if (!table_) throw ParserException(ParserError::ParseTableNotAssigned);
    ClearStack();
    stack_.push_back({});
    lexer_->SetInput(text);
    done_ = false;
    PrepareShortReductions();
    const ParseTable& table = *table_;
    const ReduceStep* steps = steps_.data();
    // The lookahead's terminal index, found once per token rather than once per step.
    const int32_t end = table.EndTerminalIndex();
    auto read = [&] {
        endOfInput_ = !lexer_->NextToken(token_);
        return endOfInput_ ? end : table.TerminalIndex(token_.id);
    };
    // Before the end of the text, each goto also makes the pass-through
    // reductions that the lookahead leads to at once (ChainsFor): what
    // those would do is done here, stamping the node and refusing a
    // missing one; at the end, where a goto may accept, gotos are plain.
    const ParseTable::GotoChains& chains = *chains_;
    const bool chained = chains.enabled;
    // The stack always holds at least one entry: every reduction checks
    // that it leaves one. Its top state is also kept here, out of memory.
    int32_t state = 0;
    int32_t terminal = read();
    for (;;) {
        // A token the grammar has no use for (an unfinished string, "%",
        // a hexadecimal number ...) is an error where it stands.
        if (terminal < 0) ThrowAtToken(ParserError::SyntaxError, std::string(token_.lexeme));
        const int16_t action = table.ActionCode(state, terminal);
        if (action >= 0) {
            stack_.push_back({action, token_.lexeme, nullptr, nullptr});
            state = action;
            terminal = read();
            continue;
        }
        if (action == ParseTable::kErrorAction)
            ThrowAtToken(endOfInput_ ? ParserError::UnexpectedEndOfFile : ParserError::SyntaxError);
        const ReduceStep& step = steps[ParseTable::kFirstReduceAction - action];
        if (step.form == ShortReduction::PassFirstNode) {
            // What Reduce would do: the node stays in its entry, which
            // becomes the left side's.
            ParseStackEntry& top = stack_.back();
            if (!top.node) throw ParserException(ParserError::Custom);
            top.node->line = lexer_->TokenLine();
            const size_t size = stack_.size();
            if (size <= 1) throw ParserException(ParserError::StackEmpty);
            const int32_t below = stack_[size - 2].state;
            if (chained && !endOfInput_) {
                // The node is there and stamped already.
                state = chains.Chained(below, step.lhs, terminal);
                if (state == -1) throw ParserException(ParserError::CannotReduce);
                state &= ~ParseTable::kChainedStep;
            } else {
                if (endOfInput_ && table.GotoAccepts(below, step.lhs)) {
                    stack_.pop_back();
                    done_ = true;
                    return;
                }
                state = table.GotoTarget(below, step.lhs);
                if (state == -1) throw ParserException(ParserError::CannotReduce);
            }
            top.state = state;
            top.lexeme = {};
        } else if (step.form == ShortReduction::YieldsNothing) {
            if (chained && !endOfInput_) {
                state = chains.Chained(state, step.lhs, terminal);
                if (state == -1) throw ParserException(ParserError::CannotReduce);
                if (state & ParseTable::kChainedStep) throw ParserException(ParserError::Custom); // passes no node up
            } else {
                if (endOfInput_ && table.GotoAccepts(state, step.lhs)) {
                    done_ = true;
                    return;
                }
                state = table.GotoTarget(state, step.lhs);
                if (state == -1) throw ParserException(ParserError::CannotReduce);
            }
            stack_.push_back({state, {}, nullptr, nullptr});
        } else {
            state = ReduceBy(step, terminal);
            if (done_) return;
        }
    }
}

int32_t SyntaxAnalyzer::ReduceBy(const ReduceStep& step, int32_t terminal) {
    const int32_t length = step.length;
    reducingLength_ = length;
    ReducedNode reduced = Reduce(step.production, length);
    const size_t size = stack_.size();
    if (static_cast<size_t>(length) >= size) throw ParserException(ParserError::StackEmpty);
    // base: where the right-hand side begins, and where the result goes.
    const size_t base = size - static_cast<size_t>(length);
    const int32_t below = stack_[base - 1].state;
    if (endOfInput_ && table_->GotoAccepts(below, step.lhs)) {
        stack_.resize(base);
        done_ = true;
        return below;
    }
    int32_t next = chains_->enabled && !endOfInput_ ? chains_->Chained(below, step.lhs, terminal)
                                                    : table_->GotoTarget(below, step.lhs);
    if (next == -1) throw ParserException(ParserError::CannotReduce);
    AlphaNode* last = reduced.last ? reduced.last : LastInChain(reduced.node.get());
    if (next & ParseTable::kChainedStep) {
        // Pass-through reductions follow: each refuses a missing node and
        // stamps the lookahead's line.
        next &= ~ParseTable::kChainedStep;
        if (!reduced.node) throw ParserException(ParserError::Custom);
        reduced.node->line = lexer_->TokenLine();
    }
    if (length == 0) {
        stack_.push_back({next, {}, std::move(reduced.node), last});
        return next;
    }
    if (length > 1) stack_.resize(base + 1);
    ParseStackEntry& entry = stack_[base];
    entry.state = next;
    entry.lexeme = {};
    entry.node = std::move(reduced.node);
    entry.last = last;
    return next;
}

} // namespace tarvik
