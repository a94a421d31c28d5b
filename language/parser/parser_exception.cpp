/*
 * Turns a failed parse into an exception whose text is built from a code, a position, the
 * offending lexeme and a free message; one formatter feeds both what() and GetText().
 */
#include "language/parser/parser_exception.h"

#include <utility>

namespace tarvik {

const char* ParserErrorString(int32_t code) {
    switch (code) {
    case ParserError::Custom: return "Custom";
    case ParserError::LexicalTableNotLoaded: return "Lexical table not loaded";
    case ParserError::ParseTableNotAssigned: return "Parse table not assigned";
    case ParserError::SyntaxError: return "Syntax error";
    case ParserError::CannotReduce: return "Syntax error - cannot reduce";
    case ParserError::UnexpectedEndOfFile: return "Unexpected end of file";
    case ParserError::UnexpectedStackIndex: return "Unexpected stack index";
    case ParserError::StackEmpty: return "Stack empty";
    default: return "Unknown";
    }
}

static std::string FormatParserText(int32_t code, const std::string& message, const std::string& badLexeme,
                                    int32_t line, int32_t row) {
    return "Parser exception (error string: '" + std::string(ParserErrorString(code)) + "', message: '" + message +
           "', bad lexeme: '" + badLexeme + "', line: " + std::to_string(line) + ", row: " + std::to_string(row) +
           "')";
}

// The base class is initialised first, so the text is formatted from the parameters before message
// and badLexeme are moved into the members of the same names.
ParserException::ParserException(int32_t code, int32_t line, int32_t row, std::string badLexeme, std::string message)
    : std::runtime_error(FormatParserText(code, message, badLexeme, line, row)),
      code(code),
      message(std::move(message)),
      line(line),
      row(row),
      badLexeme(std::move(badLexeme)) {}

// Formats the current members afresh, so a change to a public field after construction shows here
// but not in what().
std::string ParserException::GetText() const { return FormatParserText(code, message, badLexeme, line, row); }

} // namespace tarvik
