#pragma once
// The procedure language's lexer: a deterministic automaton that splits the
// text into tokens, longest match first, never backing up.
//
// Automaton data (integers 32-bit little-endian):
//   state count N, accepting count M,
//   M x (state, token id, skip flag: 1 for white space and comments),
//   N rows of 256 next states, state 0 (the start) first; -1 = no transition.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik {

struct Token {
    int32_t id = -1; // a TokenId; -1 for a token left unfinished at the end of the text
    // The token's text: a view of the lexer's copy of the input, valid until
    // the next SetInput.
    std::string_view lexeme;
};

class LexerDfa {
public:
    bool Load(const uint8_t* blob, size_t size);
    // Decodes automaton data; every next state is checked, so scanning never
    // leaves the table.
    bool Decode(const uint8_t* data, size_t size);
    bool IsLoaded() const { return states_ > 0; }

    int32_t StateCount() const { return states_; }
    int32_t Next(int32_t state, unsigned char c) const { return next_[static_cast<size_t>(state) * 256 + c]; }
    bool IsAccepting(int32_t state) const { return flags_[static_cast<size_t>(state)] & kAccepting; }
    bool IsIgnored(int32_t state) const { return flags_[static_cast<size_t>(state)] & kIgnored; }
    int32_t TokenIdOf(int32_t state) const { return tokenId_[static_cast<size_t>(state)]; }

private:
    friend class Lexer;
    static constexpr uint8_t kAccepting = 1;
    static constexpr uint8_t kIgnored = 2;
    // The state can be reached through a line feed or carriage return: only
    // the text of such tokens is searched for line ends.
    static constexpr uint8_t kAfterLineEnd = 4;
    void Clear();

    int32_t states_ = 0;
    std::vector<int16_t> next_; // packed small, so that it stays in the cache
    std::vector<uint8_t> flags_;
    std::vector<int32_t> tokenId_;
};

class Lexer {
public:
    // Loads the automaton from its stored blob; false when it is damaged (the
    // lexer is then without automaton).
    bool LoadDfa(const uint8_t* blob, size_t size) { return dfa_.Load(blob, size); }
    const LexerDfa& Dfa() const { return dfa_; }

    // Takes a copy of the text and starts at its beginning, line 1, column 1.
    void SetInput(std::string_view text);

    // The next token that is not white space or a comment; false at the end
    // of the text. Throws ParserException: code 1 without automaton, code 3
    // where the text runs into a dead end of the automaton (no token can be
    // made of it), at the line and column where that text begins.
    bool NextToken(Token& token);

    // Where the token last returned begins (line and column from 1; a
    // carriage return takes no column); after the end, the position just
    // past the last character.
    int32_t TokenLine() const { return tokenLine_; }
    int32_t TokenColumn() const { return tokenColumn_; }

private:
    LexerDfa dfa_;
    std::string text_;
    size_t pos_ = 0;
    int32_t line_ = 1;
    int32_t column_ = 1;
    int32_t tokenLine_ = 1;
    int32_t tokenColumn_ = 1;
};

} // namespace tarvik
