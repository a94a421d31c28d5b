#pragma once
// The parse loop of SyntaxAnalyzer, for the translation units that run it:
// each instance calls its reducer's Reduce directly, without a virtual call
// when the reducer's class has made Reduce final.
#include "language/parser/lexer_scan.h"
#include "language/parser/parser_exception.h"
#include "language/parser/syntax_analyzer.h"

namespace tarvik {

template <class Reducer>
[[gnu::flatten]] void SyntaxAnalyzer::RunLoop(Reducer& reducer) {
    const ParseTable& table = *table_;
    const ReduceStep* steps = steps_.data();
    // The lookahead's terminal index, found once per token rather than once per step.
    const int32_t end = table.EndTerminalIndex();
    auto read = [&] {
        endOfInput_ = !lexer_->NextTokenInline(token_);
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
            // Filled in place: a temporary entry would be copied through
            // memory just written, which the processor cannot forward.
            ParseStackEntry& shifted = stack_.emplace_back();
            shifted.state = action;
            shifted.lexeme = token_.lexeme;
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
            stack_.emplace_back().state = state;
        } else {
            state = ReduceBy(reducer, step, terminal);
            if (done_) return;
        }
    }
}

template <class Reducer>
int32_t SyntaxAnalyzer::ReduceBy(Reducer& reducer, const ReduceStep& step, int32_t terminal) {
    const int32_t length = step.length;
    reducingLength_ = length;
    ReducedNode reduced = reducer.Reduce(step.production, length);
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
        ParseStackEntry& entry = stack_.emplace_back();
        entry.state = next;
        entry.node = std::move(reduced.node);
        entry.last = last;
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
