#pragma once
// The failure of a parse: thrown inside the lexer and the LR driver, turned
// into the compile's error text by CompileProcedureText.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace tarvik {

// Error codes; each has its fixed error string (ParserErrorString).
namespace ParserError {
enum : int32_t {
    Custom = 0,                // a reduction the grammar refuses
    LexicalTableNotLoaded = 1, // the lexer has no automaton
    ParseTableNotAssigned = 2, // the analyzer has no parse table
    SyntaxError = 3,           // no action for the token at hand
    CannotReduce = 4,          // no goto after a reduction
    UnexpectedEndOfFile = 5,   // no action at the end of the text
    UnexpectedStackIndex = 6,  // a right-hand-side index outside the production
    StackEmpty = 7,            // pop or top of an empty stack
};
} // namespace ParserError

const char* ParserErrorString(int32_t code);

class ParserException : public std::runtime_error {
public:
    // Errors raised without a position carry -1 for line and row.
    explicit ParserException(int32_t code, int32_t line = -1, int32_t row = -1, std::string badLexeme = {},
                             std::string message = {});

    // "Parser exception (error string: 'Syntax error', message: '', bad lexeme: '', line: 3, row: 7')"
    std::string GetText() const;

    int32_t code;
    std::string message;
    int32_t line;
    int32_t row; // the column
    std::string badLexeme;
};

} // namespace tarvik
