#pragma once
// Token ids of the procedure language, as the lexer's automaton produces them
// (procedure.grammar defines their texts). Only some are grammar terminals;
// the others are syntax errors where they appear.
#include <cstdint>

namespace tarvik {

namespace TokenId {
enum : int32_t {
    Other = 1,          // any other single character, a lone "#"
    Space = 2,          // white space and comments (skipped)
    CommentAtEnd = 3,   // "//" running to the end of the text (skipped)
    ObjectType = 5,     // "OBJECT::" and a name
    DottedName = 6,     // a.b.c
    Identifier = 7,
    OctalNumber = 8,    // 017
    DecimalNumber = 9,  // 17
    HexNumber = 10,     // 0x11 (not a terminal)
    RealNumber = 11,    // 1.  1.E3  1.5e3
    FractionNumber = 12, // 1.5  .5  .5e3
    False = 13,         // "false" in any case
    True = 14,          // "true" in any case
    LeftBracket = 15, RightBracket = 16, LeftParen = 17, RightParen = 18, LeftBrace = 19, RightBrace = 20,
    Star = 21, StarStar = 22, Comma = 23, Colon = 24, Assign = 25, Semicolon = 26, Question = 27,
    Ellipsis = 28, Dot = 29, Ampersand = 30, Plus = 31, Minus = 32, Tilde = 33, Bang = 34, Slash = 35,
    Percent = 36, Bar = 37, Less = 38, Greater = 39, ShiftLeft = 40, ShiftRight = 41, LessEqual = 42,
    GreaterEqual = 43, EqualEqual = 44, NotEqual = 45, Caret = 46, AndAnd = 47, OrOr = 48, Arrow = 49,
    PlusPlus = 50, MinusMinus = 51, StarAssign = 52, SlashAssign = 53, PercentAssign = 54, PlusAssign = 55,
    MinusAssign = 56, ShiftLeftAssign = 57, ShiftRightAssign = 58, AndAssign = 59, XorAssign = 60,
    OrAssign = 61,
    Break = 62, Char = 63, Default = 64, Do = 65, Double = 66, Else = 67,
    Float = 68,         // never produced: "float" scans as an Identifier
    For = 69, If = 70, Int = 71, Long = 72, Return = 73, Short = 74, Trace = 75, While = 76,
    HashHash = 77,      // "##"
    Include = 78,       // "#include"
    String = 79,        // "text"
};
} // namespace TokenId

} // namespace tarvik
