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
    void BuildScanTable();

    // The automaton as NextToken walks it. Characters that every state
    // treats alike share a class (the language has a few dozen), so a row
    // has a column per class instead of 256, and the whole table stays in
    // the first-level cache beside the parse table. A cell holds the offset
    // of the next state's row, or kNoMove, so a step is one load and one
    // add. After a row's class columns come the state's flags and its entry
    // in tokenOfAccept_. Cells are 16 bits wide when every offset fits.
    template <class Cell>
    struct ScanTable {
        static constexpr Cell kNoMove = static_cast<Cell>(-1);
        std::vector<Cell> cells;
    };
    int32_t classes_ = 0;
    uint8_t classOf_[256] = {};
    // Characters that make a skipped token of their own whatever follows:
    // from the start state they lead to one ignored state, which only they
    // continue, and which goes nowhere else. A run of them is passed over
    // character by character before the automaton starts (white space
    // between tokens, without a walk of the automaton per run).
    bool blank_[256] = {};
    ScanTable<uint16_t> narrow_;
    ScanTable<uint32_t> wide_; // for an automaton too large for narrow cells
    std::vector<int32_t> tokenOfAccept_;

    int32_t states_ = 0;
    std::vector<int16_t> next_; // 256 next states per state, as decoded (what Next reads)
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
    // The same, inlined where it is used (the parse loop; lexer_scan.h).
    [[gnu::always_inline]] inline bool NextTokenInline(Token& token);

    // Where the token last returned begins (line and column from 1; a
    // carriage return takes no column); after the end, the position just
    // past the last character.
    int32_t TokenLine() const { return tokenLine_; }
    int32_t TokenColumn() const { return tokenColumn_; }

private:
    template <class Cell>
    [[gnu::always_inline]] inline bool Scan(const LexerDfa::ScanTable<Cell>& table, Token& token);
    [[noreturn]] void ThrowDeadEnd(size_t start, size_t pos) const;

    LexerDfa dfa_;
    std::string text_;
    size_t pos_ = 0;
    int32_t line_ = 1;
    int32_t column_ = 1;
    int32_t tokenLine_ = 1;
    int32_t tokenColumn_ = 1;
};

} // namespace tarvik
