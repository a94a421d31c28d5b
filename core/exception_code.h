#pragma once
// The engine's one exception type: thrown and caught by value, caught at the
// GUI boundary or by the run-time, which writes its text to the message log.
#include <cstdint>
#include <string>
#include <utility>

namespace tarvik {

// Codes in use (one place, so that throwers and catchers agree):
//   0  a general failure while a procedure's declarations are bound
//   2  exponent error
//   3  break (stop the run)
//   4  execution error of a value or built-in
//   5  index out of range (text: the variable's name, number: the index)
//   6  wrong value kind, or a failed procedure (value: the procedure kind)
//   8  a failure with a message for the user (stop with message text)
//   9  stop without report (close the program)
//   10 a string where the archive expected a number
//   11 a 3D destination without a scene variable
//   12 a scene variable refused the value
struct ExceptionCode {
    int32_t code = 0;
    int32_t value = -1;
    const void* object = nullptr; // the object concerned, when there is one
    float number = 0.0f;          // a number the failure carries (the index of an indexing error)
    std::string text;

    ExceptionCode() = default;
    ExceptionCode(int32_t code, int32_t value, std::string text, const void* object = nullptr, float number = 0.0f)
        : code(code), value(value), object(object), number(number), text(std::move(text)) {}
};

} // namespace tarvik
