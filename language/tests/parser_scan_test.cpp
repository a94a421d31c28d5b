// The lexer's fast scan (character classes, row offsets, blank runs passed
// ahead) against a plain walk of the automaton's 256-column table, and the
// parser's quick reading of decimal literals against from_chars.
#include "bench/parser_texts.h"
#include "language/parser/lexer.h"
#include "language/parser/parser_exception.h"
#include "language/parser/qev_syntax_analyzer.h"
#include "language/tests/scanned_tokens.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

// Declared outside the namespace because the name has to match a global definition. The size comes
// as a separate symbol since sizeof cannot be applied to an array of unknown bound.
extern const unsigned char kProcedureLexerTablePlain[];
extern const std::size_t kProcedureLexerTablePlain_size;

namespace tarvik {
namespace {

// What a scan gives: the tokens, then the end position, or where it failed.
struct Scan {
    std::vector<Scanned> tokens;
    bool failed = false;
    // Line and column mean the end of the text after a full scan, but the start of the offending
    // token when failed is set. The tokens found before a failure are kept in both cases.
    int32_t line = 0;
    int32_t column = 0;
    std::string badLexeme;
    bool operator==(const Scan&) const = default;
};

// The automaton walked one character at a time through its 256 columns:
// longest match without backing up, every character of a token counted
// for the position (a line feed starts a line, a carriage return takes no
// column).
Scan PlainScan(const LexerDfa& dfa, const std::string& text) {
    Scan out;
    size_t pos = 0;
    int32_t line = 1, column = 1;
    for (;;) {
        const int32_t tokenLine = line, tokenColumn = column;
        // Testing for the end before starting a token keeps text[pos] in range and makes empty
        // text give the position 1, 1.
        if (pos >= text.size()) {
            out.line = tokenLine;
            out.column = tokenColumn;
            return out;
        }
        const size_t start = pos;
        // State 0 must not be accepting. If it were, a character with no move from it would end
        // the token with pos unchanged, and the outer loop would never finish.
        int32_t state = 0;
        for (;;) {
            // The cast matters for bytes from 0x80 up, which would become negative columns where
            // char is signed.
            const int32_t moved = dfa.Next(state, static_cast<unsigned char>(text[pos]));
            // Leaves before state is overwritten and before pos advances, so the accepting state
            // is still known below and the character becomes the first of the next token.
            if (moved < 0 && dfa.IsAccepting(state)) break;
            // Also passes a character that has no move from a non-accepting state, which is how it
            // gets into badLexeme: "0x;" fails with all three characters.
            ++pos;
            state = moved;
            if (state < 0 || pos >= text.size()) break;
        }
        for (size_t i = start; i < pos; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else if (text[i] != '\r') {
                ++column;
            }
        }
        // A negative state can come only from a missing move in a non-accepting state. Running out
        // of text leaves the state valid, so an unfinished token is no failure and gets id -1
        // further down.
        if (state < 0) {
            out.failed = true;
            out.line = tokenLine;
            out.column = tokenColumn;
            out.badLexeme = text.substr(start, pos - start);
            return out;
        }
        // Ignored tokens are dropped only after their characters were counted, so a comment over
        // two lines still moves the following tokens down.
        if (dfa.IsAccepting(state) && dfa.IsIgnored(state)) continue;
        out.tokens.push_back({dfa.IsAccepting(state) ? dfa.TokenIdOf(state) : -1, text.substr(start, pos - start),
                              tokenLine, tokenColumn});
    }
}

// Brings the lexer's two ways of ending, a false return and an exception, into the same form that
// PlainScan gives. Tokens collected before the exception stay in the result, so they are compared
// too.
Scan FastScan(Lexer& lexer, const std::string& text) {
    Scan out;
    lexer.SetInput(text);
    Token token;
    try {
        while (lexer.NextToken(token))
            out.tokens.push_back({token.id, std::string(token.lexeme), lexer.TokenLine(), lexer.TokenColumn()});
        // After the false return the lexer's token position is the end of the text, the
        // counterpart of PlainScan's early return.
        out.line = lexer.TokenLine();
        out.column = lexer.TokenColumn();
    } catch (const ParserException& e) {
        EXPECT_EQ(e.code, ParserError::SyntaxError);
        out.failed = true;
        out.line = e.line;
        out.column = e.row;
        out.badLexeme = e.badLexeme;
    }
    return out;
}

// Texts of pieces drawn at random: tokens, near-tokens and lone characters
// of every kind the automaton tells apart.
std::string RandomText(std::mt19937& random, const std::vector<std::string>& pieces, size_t count) {
    // Pieces are joined with nothing between them, so neighbours can merge into new tokens: "/"
    // followed by "*" opens a comment. The list must not be empty because its size is the divisor.
    // The generator is taken by reference so that each call continues its sequence.
    std::string text;
    for (size_t i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
    return text;
}

// Compares field by field so that a failure tells which part differs, and stops at the first text
// that does. Returning void is required by the ASSERT macros. The text is cut to 200 characters
// because some inputs are thousands of characters long.
void ExpectSameScans(Lexer& lexer, const LexerDfa& plain, const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
        const Scan fast = FastScan(lexer, text);
        const Scan slow = PlainScan(plain, text);
        ASSERT_EQ(fast.tokens, slow.tokens) << "text: " << text.substr(0, 200);
        ASSERT_EQ(fast.failed, slow.failed) << "text: " << text.substr(0, 200);
        ASSERT_EQ(fast.line, slow.line) << "text: " << text.substr(0, 200);
        ASSERT_EQ(fast.column, slow.column) << "text: " << text.substr(0, 200);
        ASSERT_EQ(fast.badLexeme, slow.badLexeme) << "text: " << text.substr(0, 200);
    }
}

TEST(ParserScan, TokensAndPositionsMatchAPlainWalkOfTheAutomaton) {
    AlphaCreatingParser tables;
    Lexer& lexer = *SharedLexer();
    // The reference walk has its own automaton, loaded from the plain table, so it shares no state
    // with the lexer under test.
    LexerDfa plain;
    ASSERT_TRUE(plain.Load(kProcedureLexerTablePlain, kProcedureLexerTablePlain_size));

    bench::TextWriter writer;
    writer.Generate(size_t(1) << 20);
    std::vector<std::string> texts = {
        writer.procedures,
        "",
        " ",
        "\n",
        "\r\n\r\n",
        "\r",
        " \t \n\t\r x",
        "x \t",
        "x\n",
        "a\r\rb // c\n/* d\n */ e",
        "//",
        "// to the end",
        "/* not closed",
        "/* a **/ b /***/ c /* \n * \n */",
        "\"not closed",
        "\"a\nb\" \"\" \"\\\"",
        std::string(5000, ' ') + "x" + std::string(5000, '\n'),
        std::string(3000, 'a') + " " + std::string(3000, '9') + "." + std::string(3000, '1'),
        "while While whilex while1 _while true TRUE truex false1",
        "OBJECT::Pump object::x OBJECT: OBJECT::",
        "a.b.c.d a. .a a..b ... .. 1..2",
        "08 017 0x11 0x 1.E3 1.5e3 1.5E+3 .5 .5e3 1. 1.f 7uL 7Lu 9lU",
        "## # #include #includes #x",
        std::string("a\0b", 3),
        "\x80\xff\xfe x \x7f",
    };
    std::vector<std::string> pieces = {
        " ", "  ", "\t", "\n", "\r", "\r\n", "x", "y.z", "_new.Pump", "OBJECT::", "tank", "i1", "while", "wh",
        "if", "else", "int", "double", "do", "for", "true", "FaLsE", "break", "trace", "return", "0", "07", "08",
        "9", "1.", ".5", "1.5", "e", "E3", "e+", "0x", "0x1f", "f", "L", "u", "\"", "\"s\"", "\\", "'", "//",
        "/*", "*/", "*", "/", "**", "+", "++", "+=", "-", "--", "->", "<", "<<", "<<=", "<=", ">", ">>", ">>=",
        "=", "==", "!", "!=", "&", "&&", "|", "||", "^", "%", "~", "?", ":", "::", ";", ",", ".", "...", "(", ")",
        "[", "]", "{", "}", "#", "##", "#include", "@", "$", "`", std::string(1, '\0'), "\x80", "\xff",
    };
    // A fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(20270101);
    for (int i = 0; i < 3000; ++i) texts.push_back(RandomText(random, pieces, 1 + random() % 40));
    // Raw bytes of any value, zero included, reach combinations that the pieces above cannot form.
    for (int i = 0; i < 300; ++i) {
        std::string bytes(1 + random() % 64, '\0');
        for (char& c : bytes) c = static_cast<char>(random() % 256);
        texts.push_back(bytes);
    }
    ExpectSameScans(lexer, plain, texts);
}

// An automaton whose rows do not fit 16-bit offsets takes the wide table;
// it must scan as the plain walk does too. Its states form a ring: each of
// 40 characters moves a state to its own successor, every other character
// ends the token, and the states accept with ids and skips by number.
TEST(ParserScan, ALargeAutomatonScansAsThePlainWalkDoes) {
    constexpr int32_t kStates = 3000;
    constexpr int32_t kMoving = 40;
    // The words start with the number of states and the number of accepting records. One record of
    // state, id and skip flag follows for each state but 0: state 7 gets id 8 and is skipped,
    // state 50 gets id 1 and is kept.
    std::vector<int32_t> words = {kStates, kStates - 1};
    for (int32_t s = 1; s < kStates; ++s) words.insert(words.end(), {s, 1 + s % 50, s % 7 == 0 ? 1 : 0});
    for (int32_t s = 0; s < kStates; ++s) {
        for (int32_t c = 0; c < 256; ++c) {
            // The moving characters run from 'A' to 'h'. From state 0, 'A' leads to 1 and then 'B'
            // to 31 + 17 + 1 = 49, a multiple of 7, so the text "AB" is one skipped token. The 40
            // columns differ from each other and from the rest, which makes 41 distinct columns
            // and 3000 * 41 = 123000 entries, beyond 16 bits.
            const int32_t k = c - 'A';
            words.push_back(k >= 0 && k < kMoving ? (s * 31 + k * 17 + 1) % kStates : -1);
        }
    }
    std::vector<uint8_t> blob = {'U'};
    for (int32_t w : words) {
        // Unsigned, so that -1 becomes four 0xFF bytes. The low byte goes first: 3000 is written
        // as B8 0B 00 00.
        const auto u = static_cast<uint32_t>(w);
        blob.insert(blob.end(), {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                                 static_cast<uint8_t>(u >> 24)});
    }
    Lexer lexer;
    ASSERT_TRUE(lexer.LoadDfa(blob.data(), blob.size()));
    LexerDfa plain;
    // Decode takes the words alone, so the leading 'U' that LoadDfa was given is stepped over.
    ASSERT_TRUE(plain.Decode(blob.data() + 1, blob.size() - 1));

    std::vector<std::string> texts = {"", "A", "AB", "ABC a", "a", "\n\nAAA\rB"};
    std::mt19937 random(7);
    for (int i = 0; i < 500; ++i) {
        std::string text(1 + random() % 80, ' ');
        // About one character in eight is a line feed, carriage return, blank or 'a'. The others
        // run from 'A' to 'm', of which 'i' to 'm' have no move: they end a token, and then fail
        // as the first character of the next one.
        for (char& c : text) c = static_cast<char>(random() % 8 == 0 ? "\n\r a"[random() % 4] : 'A' + random() % 45);
        texts.push_back(text);
    }
    ExpectSameScans(lexer, plain, texts);
}

// Reads the value out of the tree for an assignment, where the literal is expected as child1 of
// the root. The check is non-fatal because a function returning a value cannot use ASSERT; without
// the node the result is -1, which no literal here can equal since none has a sign. The caller
// must have the tables set up first.
float ParsedLiteral(const std::string& literal) {
    QEVSyntaxAnalyzer analyzer;
    analyzer.Parse("x = " + literal + ";");
    auto root = analyzer.TakeRoot();
    EXPECT_TRUE(root && root->child1 && root->child1->kind == AlphaKind::Constant) << literal;
    return root && root->child1 ? root->child1->value : -1.0f;
}

// from_chars stops at the first character that does not fit, so suffixes need no removal: "7.5L"
// reads as 7.5.
float FromChars(const std::string& literal) {
    float value = 0.0f;
    std::from_chars(literal.data(), literal.data() + literal.size(), value, std::chars_format::general);
    return value;
}

TEST(ParserScan, DecimalLiteralsReadAsFromCharsRoundsThem) {
    AlphaCreatingParser tables;
    // Around the limits of the quick reading: 2^24, ten digits after the
    // point, halfway cases, suffixes and exponents.
    std::vector<std::string> literals = {
        "0.0", "1.", ".5", "0.1", "1.5", "2.5e3", "1.E3", "7.f", "7.5L", "16777216.0", "16777217.0", "16777216.5",
        "16777215.5", "1677721.55", "0.0000000001", "0.00000000001", "1.0000000001", "1.00000000001",
        "123456789.123", "3.4028235e38", "0.3333333333", "33554431.0", "8388608.5", "8388609.5", "0.1f",
        "00000000000000016777217.0", "9.999999999",
    };
    std::mt19937 random(42);
    for (int i = 0; i < 3000; ++i) {
        // Every third number has up to eight digits, enough to pass 2^24 = 16777216; the others
        // stay below 1000.
        std::string whole = std::to_string(random() % (i % 3 == 0 ? 100000000u : 1000u));
        std::string fraction;
        // Draws 0 to 11 digits, so that some fractions go past the ten-digit limit.
        for (int d = static_cast<int>(random() % 12); d > 0; --d) fraction += static_cast<char>('0' + random() % 10);
        // One literal in five has no whole part. It then needs at least one digit, as a lone point
        // is not a number, hence the "5" for an empty fraction. With a whole part an empty
        // fraction is fine, as in "12.".
        literals.push_back(random() % 5 == 0 ? "." + (fraction.empty() ? std::string("5") : fraction)
                                             : whole + "." + fraction);
    }
    for (const std::string& literal : literals) {
        const float parsed = ParsedLiteral(literal);
        const float expected = FromChars(literal);
        // Compares the bits, so a result off by the last place fails, and so does a zero of the
        // wrong sign, which == would accept.
        EXPECT_EQ(std::memcmp(&parsed, &expected, sizeof(float)), 0) << literal << ": " << parsed << " " << expected;
    }
}

} // namespace
} // namespace tarvik
