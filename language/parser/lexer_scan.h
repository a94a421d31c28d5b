#pragma once
// The lexer's scanning loop, for the translation units that inline it.
#include "language/parser/lexer.h"

namespace tarvik {

bool Lexer::NextTokenInline(Token& token) {
    // An automaton without narrow cells (none loaded, or a very large one)
    // takes the call.
    if (dfa_.narrow_.cells.empty()) return NextToken(token);
    return Scan(dfa_.narrow_, token);
}

template <class Cell>
bool Lexer::Scan(const LexerDfa::ScanTable<Cell>& table, Token& token) {
    constexpr Cell kNoMove = LexerDfa::ScanTable<Cell>::kNoMove;
    token.id = -1;
    token.lexeme = {};
    const Cell* cells = table.cells.data();
    const uint8_t* classOf = dfa_.classOf_;
    const size_t flagsAt = static_cast<size_t>(dfa_.classes_);
    const char* text = text_.data();
    const size_t size = text_.size();
    size_t pos = pos_;
    int32_t line = line_, column = column_;
    for (;;) {
        // A blank character is a skipped token of its own: passing a run of
        // them one by one splits nothing that the automaton would join.
        while (pos < size && dfa_.blank_[static_cast<unsigned char>(text[pos])]) {
            const char c = text[pos++];
            if (c == '\n') {
                ++line;
                column = 1;
            } else if (c != '\r') {
                ++column;
            }
        }
        tokenLine_ = line;
        tokenColumn_ = column;
        if (pos >= size) break;
        const size_t start = pos;
        // Longest match without backing up: stop where the automaton has no
        // move, or where an accepting state has none for the next character.
        // `row` is the current state's row, the start state's first.
        Cell row = 0;
        for (;;) {
            const Cell moved = cells[size_t{row} + classOf[static_cast<unsigned char>(text[pos])]];
            // Staying in the state (the body of a name, a number, a
            // comment) is tested apart: the processor then predicts the
            // next step instead of waiting for this one's load.
            if (moved == row) {
                if (++pos >= size) break;
                continue;
            }
            if (moved == kNoMove && (cells[size_t{row} + flagsAt] & LexerDfa::kAccepting)) break;
            ++pos;
            row = moved;
            if (row == kNoMove || pos >= size) break;
        }
        const bool dead = row == kNoMove;
        const uint8_t flags = dead ? 0 : static_cast<uint8_t>(cells[size_t{row} + flagsAt]);
        if (!dead && !(flags & LexerDfa::kAfterLineEnd)) {
            column += static_cast<int32_t>(pos - start);
        } else {
            for (size_t i = start; i < pos; ++i) {
                if (text[i] == '\n') {
                    ++line;
                    column = 1;
                } else if (text[i] != '\r') {
                    ++column;
                }
            }
        }
        if (dead) {
            // Nothing can be made of this text; going on would silently drop
            // the rest of the procedure.
            pos_ = pos;
            line_ = line;
            column_ = column;
            ThrowDeadEnd(start, pos);
        }
        if (flags & LexerDfa::kAccepting) {
            if (flags & LexerDfa::kIgnored) continue;
            token.id = dfa_.tokenOfAccept_[cells[size_t{row} + flagsAt + 1]];
        }
        token.lexeme = std::string_view(text + start, pos - start);
        pos_ = pos;
        line_ = line;
        column_ = column;
        return true;
    }
    pos_ = pos;
    line_ = line;
    column_ = column;
    return false;
}

} // namespace tarvik
