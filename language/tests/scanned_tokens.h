#pragma once
// One token as the lexer tests compare it: id, text and where it starts.
#include <cstdint>
#include <ostream>
#include <string>

namespace tarvik {

struct Scanned {
    int32_t id;
    std::string lexeme;
    int32_t line;
    int32_t column;
    bool operator==(const Scanned&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Scanned& s) {
    return out << "{" << s.id << ", '" << s.lexeme << "', " << s.line << ":" << s.column << "}";
}

} // namespace tarvik
