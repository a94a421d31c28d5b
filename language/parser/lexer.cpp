#include "language/parser/lexer.h"

#include "language/parser/parser_exception.h"
#include "language/parser/table_blob.h"

namespace tarvik {

namespace {
constexpr int32_t kMaxStates = 32767;
} // namespace

void LexerDfa::Clear() {
    states_ = 0;
    next_.clear();
    flags_.clear();
    tokenId_.clear();
}

bool LexerDfa::Load(const uint8_t* blob, size_t size) {
    auto data = UnpackTableBlob(blob, size);
    if (!data) {
        Clear();
        return false;
    }
    return Decode(data->data(), data->size());
}

bool LexerDfa::Decode(const uint8_t* data, size_t size) {
    Clear();
    TableReader in(data, size);
    int32_t states = 0, accepting = 0;
    if (!in.ReadInt(states) || !in.ReadInt(accepting) || states < 1 || states > kMaxStates || accepting < 0 ||
        accepting > states)
        return false;
    if (in.Remaining() / 1024 < static_cast<size_t>(states)) return false;
    std::vector<uint8_t> flags(static_cast<size_t>(states), 0);
    std::vector<int32_t> tokenId(static_cast<size_t>(states), -1);
    for (int32_t i = 0; i < accepting; ++i) {
        int32_t state = 0, id = 0, ignore = 0;
        if (!in.ReadInt(state) || !in.ReadInt(id) || !in.ReadInt(ignore) || state < 0 || state >= states) return false;
        flags[static_cast<size_t>(state)] = kAccepting | (ignore == 1 ? kIgnored : 0);
        tokenId[static_cast<size_t>(state)] = id;
    }
    // An accepting start state would be a token of no characters.
    if (flags[0] & kAccepting) return false;
    std::vector<int16_t> next(static_cast<size_t>(states) * 256);
    for (auto& n : next) {
        int32_t target = 0;
        if (!in.ReadInt(target) || target < -1 || target >= states) return false;
        n = static_cast<int16_t>(target);
    }
    std::vector<int32_t> work;
    auto mark = [&](int32_t state) {
        if (state >= 0 && !(flags[static_cast<size_t>(state)] & kAfterLineEnd)) {
            flags[static_cast<size_t>(state)] |= kAfterLineEnd;
            work.push_back(state);
        }
    };
    for (int32_t s = 0; s < states; ++s) {
        mark(next[static_cast<size_t>(s) * 256 + '\n']);
        mark(next[static_cast<size_t>(s) * 256 + '\r']);
    }
    while (!work.empty()) {
        int32_t s = work.back();
        work.pop_back();
        for (int c = 0; c < 256; ++c) mark(next[static_cast<size_t>(s) * 256 + static_cast<size_t>(c)]);
    }
    states_ = states;
    next_ = std::move(next);
    flags_ = std::move(flags);
    tokenId_ = std::move(tokenId);
    return true;
}

void Lexer::SetInput(std::string_view text) {
    text_.assign(text);
    pos_ = 0;
    line_ = column_ = tokenLine_ = tokenColumn_ = 1;
}

bool Lexer::NextToken(Token& token) {
    if (!dfa_.IsLoaded()) throw ParserException(ParserError::LexicalTableNotLoaded);
    token.id = -1;
    token.lexeme = {};
    const int16_t* next = dfa_.next_.data();
    const uint8_t* flags = dfa_.flags_.data();
    const char* text = text_.data();
    const size_t size = text_.size();
    size_t pos = pos_;
    int32_t line = line_, column = column_;
    for (;;) {
        tokenLine_ = line;
        tokenColumn_ = column;
        if (pos >= size) break;
        const size_t start = pos;
        // Longest match without backing up: stop where the automaton has no
        // move, or where an accepting state has none for the next character.
        int32_t state = 0;
        for (;;) {
            const int32_t moved = next[static_cast<size_t>(state) * 256 + static_cast<unsigned char>(text[pos])];
            if (moved < 0 && (flags[state] & LexerDfa::kAccepting)) break;
            ++pos;
            state = moved;
            if (state < 0 || pos >= size) break;
        }
        if (state >= 0 && !(flags[state] & LexerDfa::kAfterLineEnd)) {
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
        if (state < 0) {
            // Nothing can be made of this text; going on would silently drop
            // the rest of the procedure.
            pos_ = pos;
            line_ = line;
            column_ = column;
            throw ParserException(ParserError::SyntaxError, tokenLine_, tokenColumn_, text_.substr(start, pos - start));
        }
        if (flags[state] & LexerDfa::kAccepting) {
            if (flags[state] & LexerDfa::kIgnored) continue;
            token.id = dfa_.tokenId_[static_cast<size_t>(state)];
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
