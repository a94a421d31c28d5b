// The lexer: tokens of the language, positions, and text it cannot scan.
#include "language/parser/lexer.h"
#include "language/parser/parser_exception.h"
#include "language/parser/syntax_analyzer.h"
#include "language/parser/token_ids.h"
#include "language/tests/scanned_tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik {
namespace {

// Constructs the parser before asking for the shared lexer, since a lexer without an automaton
// throws LexicalTableNotLoaded on the first token. The loop ends on NextToken's return value and
// not on the id: text that breaks off inside a token, such as an unclosed string, still gives a
// token with id -1, and that one belongs in the result. A ParserException passes through to the
// caller, and the tokens gathered so far are lost with it.
std::vector<Scanned> Scan(const std::string& text) {
    AlphaCreatingParser tables;
    Lexer& lexer = *SharedLexer();
    lexer.SetInput(text);
    std::vector<Scanned> out;
    Token token;
    while (lexer.NextToken(token)) out.push_back({token.id, std::string(token.lexeme), lexer.TokenLine(), lexer.TokenColumn()});
    return out;
}

// Drops lexemes and positions, so the long table of cases below has to state only the ids.
std::vector<int32_t> Ids(const std::string& text) {
    std::vector<int32_t> ids;
    for (const auto& s : Scan(text)) ids.push_back(s.id);
    return ids;
}

// An empty list of ids means that the text scans to nothing, as blanks and comments do; a list
// holding -1 means a token cut off by the end of the text.
struct IdCase {
    const char* text;
    std::vector<int32_t> ids;
};

TEST(ParserLexer, ScansEveryKindOfToken) {
    using namespace TokenId;
    // The longest match decides between kinds: "if.x" is one DottedName although it begins with a
    // keyword, and "a**b" holds one StarStar, not two Stars. An exponent needs a point before it,
    // so "1e5" splits into DecimalNumber "1" and Identifier "e5". The backslash in ?\?= keeps the
    // compiler from reading a trigraph; the lexer receives plain question marks.
    const IdCase cases[] = {
        {"", {}},
        {" \t\r\n", {}},
        {"// to the end", {}},
        {"// line\nx", {Identifier}},
        {"/* a * b ** / */x/**/y", {Identifier, Identifier}},
        {"a A_1 _x float While", {Identifier, Identifier, Identifier, Identifier, Identifier}},
        {"break char default do double else for if int long return short trace while",
         {Break, Char, Default, Do, Double, Else, For, If, Int, Long, Return, Short, Trace, While}},
        {"true TRUE tRuE false FALSE", {True, True, True, False, False}},
        {"a.b a.b.c a. a..b _new.Pump if.x true.x", {DottedName, DottedName, DottedName, DottedName, DottedName,
                                                      DottedName, DottedName}},
        {"OBJECT::Pump object:: Object::x1", {ObjectType, ObjectType, ObjectType}},
        {"0 07 010u 0L 0ul 0LU", {OctalNumber, OctalNumber, OctalNumber, OctalNumber, OctalNumber, OctalNumber}},
        {"1 19 123U 5l 7uL 8Lu", {DecimalNumber, DecimalNumber, DecimalNumber, DecimalNumber, DecimalNumber,
                                  DecimalNumber}},
        {"0x1F 0XaBu", {HexNumber, HexNumber}},
        {"1. 1.e3 1.E3 1.5e3 1.5E3f 2.L 09.5e1", {RealNumber, RealNumber, RealNumber, RealNumber, RealNumber,
                                                   RealNumber, RealNumber}},
        {"1.5 .5 .5e3 1.25F 09.5", {FractionNumber, FractionNumber, FractionNumber, FractionNumber,
                                     FractionNumber}},
        {"1e5", {DecimalNumber, Identifier}},
        {"\"text\" \"two\nlines\" \"\"", {String, String, String}},
        {"#include # include\t(x) ?\?=include ## #?\?= ?\?=?\?=", {Include, Include, LeftParen, Identifier,
                                                                 RightParen, Include, HashHash, HashHash,
                                                                 HashHash}},
        {"[](){}* ** , : = ; ? ... . & + - ~ ! / % | < > << >> <= >= == != ^ && || -> ++ --",
         {LeftBracket, RightBracket, LeftParen, RightParen, LeftBrace, RightBrace, Star, StarStar, Comma, Colon,
          Assign, Semicolon, Question, Ellipsis, Dot, Ampersand, Plus, Minus, Tilde, Bang, Slash, Percent, Bar,
          Less, Greater, ShiftLeft, ShiftRight, LessEqual, GreaterEqual, EqualEqual, NotEqual, Caret, AndAnd,
          OrOr, Arrow, PlusPlus, MinusMinus}},
        {"*= /= %= += -= <<= >>= &= ^= |=", {StarAssign, SlashAssign, PercentAssign, PlusAssign, MinusAssign,
                                            ShiftLeftAssign, ShiftRightAssign, AndAssign, XorAssign, OrAssign}},
        {"a**b", {Identifier, StarStar, Identifier}},
        {"x=-1", {Identifier, Assign, Minus, DecimalNumber}},
        {"$ ' @ ` \x7f \x01 #\n?\?=", {Other, Other, Other, Other, Other, Other, Other, Other}},
        {"\x80\xff\xe9", {Other, Other, Other}},
        // unfinished at the end of the text
        {"\"open", {-1}},
        {"/* open", {-1}},
        {"09", {-1}},
        {"x 1.5E", {Identifier, -1}},
    };
    for (const auto& c : cases) {
        // Names the text in a failure message, which otherwise shows just two lists of numbers.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Ids(c.text), c.ids);
    }
}

TEST(ParserLexer, KeepsLexemesAndTheStartOfEachToken) {
    EXPECT_EQ(Scan("x = \"a\nb\" + 1;\r\n\ty2"),
              (std::vector<Scanned>{{TokenId::Identifier, "x", 1, 1},
                                    {TokenId::Assign, "=", 1, 3},
                                    {TokenId::String, "\"a\nb\"", 1, 5},
                                    {TokenId::Plus, "+", 2, 4},
                                    {TokenId::DecimalNumber, "1", 2, 6},
                                    {TokenId::Semicolon, ";", 2, 7},
                                    {TokenId::Identifier, "y2", 3, 2}}));
    // A carriage return takes no column; a comment's line end counts.
    EXPECT_EQ(Scan("a\r\rb // c\n/* d\n */ e"),
              (std::vector<Scanned>{{TokenId::Identifier, "a", 1, 1},
                                    {TokenId::Identifier, "b", 1, 2},
                                    {TokenId::Identifier, "e", 3, 5}}));
}

TEST(ParserLexer, TheEndPositionFollowsTheLastCharacter) {
    AlphaCreatingParser tables;
    Lexer& lexer = *SharedLexer();
    lexer.SetInput("ab\n  ");
    Token token;
    ASSERT_TRUE(lexer.NextToken(token));
    EXPECT_FALSE(lexer.NextToken(token));
    // Here -1 comes together with a false return and means the end; with a true return the same id
    // marks an unfinished token.
    EXPECT_EQ(token.id, -1);
    EXPECT_EQ(lexer.TokenLine(), 2);
    EXPECT_EQ(lexer.TokenColumn(), 3);
    // Asking again at the end must stay harmless and give false once more.
    EXPECT_FALSE(lexer.NextToken(token));
}

TEST(ParserLexer, TextThatNoTokenCanBeMadeOfIsASyntaxError) {
    struct Case {
        const char* text;
        int32_t line;
        int32_t column;
        // The lexeme runs from the start of the token up to and including the character that could
        // not follow. In "x 08 y" the digits 08 could still become a fraction such as 08.5, so it
        // is the blank after them that fails, and the lexeme is "08 " with its blank.
        const char* lexeme;
    } cases[] = {
        {"x 08 y", 1, 3, "08 "},
        {"a\n  1.5E+3", 2, 3, "1.5E+"},
        {"# x", 1, 1, "# x"},
        {"a ??x", 1, 3, "??x"},
        {"..x", 1, 1, "..x"},
        {"0x;", 1, 1, "0x;"},
        {"object:x", 1, 1, "object:x"},
        {"a \\ b", 1, 3, "\\"}, // no token begins with a backslash
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            // The tokens are thrown away, as just the exception matters. The failure on the next
            // line is reached when nothing was thrown, and being non-fatal it lets the remaining
            // cases run.
            Scan(c.text);
            ADD_FAILURE() << "scanned";
        } catch (const ParserException& e) {
            EXPECT_EQ(e.code, ParserError::SyntaxError);
            EXPECT_EQ(e.line, c.line);
            // The exception's row member carries the column, counted from 1.
            EXPECT_EQ(e.row, c.column);
            EXPECT_EQ(e.badLexeme, c.lexeme);
        }
    }
}

TEST(ParserLexer, WithoutAutomatonNothingIsScanned) {
    // A lexer of its own, not the shared one, which may already have its automaton from another
    // test.
    Lexer lexer;
    lexer.SetInput("x");
    Token token;
    try {
        lexer.NextToken(token);
        FAIL();
    } catch (const ParserException& e) {
        EXPECT_EQ(e.code, ParserError::LexicalTableNotLoaded);
        // The error concerns the lexer and no place in the text, hence -1 for both parts of the
        // position.
        EXPECT_EQ(e.line, -1);
        EXPECT_EQ(e.row, -1);
    }
}

} // namespace
} // namespace tarvik
