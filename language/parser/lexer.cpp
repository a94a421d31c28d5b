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
    std::vector<int16_t> next(static_cast<size_t>(states) * 256);
    for (auto& n : next) {
        int32_t target = 0;
        if (!in.ReadInt(target) || target < -1 || target >= states) return false;
        n = static_cast<int16_t>(target);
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
    token.lexeme.clear();
    const int16_t* next = dfa_.next_.data();
    const uint8_t* flags = dfa_.flags_.data();
    const size_t size = text_.size();
    for (;;) {
        tokenLine_ = line_;
        tokenColumn_ = column_;
        if (pos_ >= size) return false;
        const size_t start = pos_;
        // Longest match without backing up: stop where the automaton has no
        // move, or where an accepting state has none for the next character.
        int32_t state = 0;
        for (;;) {
            int32_t moved = next[static_cast<size_t>(state) * 256 + static_cast<unsigned char>(text_[pos_])];
            ReadChar();
            state = moved;
            if (state < 0 || pos_ >= size) break;
            if ((flags[state] & LexerDfa::kAccepting) &&
                next[static_cast<size_t>(state) * 256 + static_cast<unsigned char>(text_[pos_])] < 0)
                break;
        }
        if (state < 0) {
            // Nothing can be made of this text; going on would silently drop
            // the rest of the procedure.
            throw ParserException(ParserError::SyntaxError, tokenLine_, tokenColumn_, text_.substr(start, pos_ - start));
        }
        if (flags[state] & LexerDfa::kAccepting) {
            if (flags[state] & LexerDfa::kIgnored) continue;
            token.id = dfa_.tokenId_[static_cast<size_t>(state)];
        }
        token.lexeme.assign(text_, start, pos_ - start);
        return true;
    }
}

} // namespace tarvik
