/*
 * Turns shader source text into a list of parsed functions in two passes: Lex cuts the whole text
 * into tokens, then a recursive-descent Parser walks them and builds expression trees. The parser
 * moves forward through the token list, looks at most one token past the current one and does not
 * back up. The first problem in either pass throws a CompileError with its source line, so a
 * caller gets a full result or none. Whether names exist, swizzle letters are valid or argument
 * counts fit is not checked here.
 */
#include "engine/render/shaders/shader_syntax.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <set>
#include <string_view>

namespace tarvik::shaders::syntax {

// Callers rely on this not returning: ExpectType, for one, dereferences its optional right after
// the call that fails.
[[noreturn]] void Fail(int line, std::string text)
{
    throw CompileError{line, std::move(text)};
}

// The length tests reject longer names such as "float33", and the digit tests keep sizes from 2 to
// 4: "float3x4" gives 3 and 4. Anything else, "float1" included, gives nullopt, and the caller
// picks the message.
std::optional<Type> TypeNamed(const std::string& name)
{
    if (name == "float")
        return Type::Scalar();
    if (name == "sampler2D")
        return Type{Type::Sampler, 1, 1, false};
    if (name.size() == 6 && name.compare(0, 5, "float") == 0 && name[5] >= '2' && name[5] <= '4')
        return Type::Vector(name[5] - '0');
    if (name.size() == 8 && name.compare(0, 5, "float") == 0 && name[6] == 'x' && name[5] >= '2' &&
        name[5] <= '4' && name[7] >= '2' && name[7] <= '4')
        return Type{Type::Float, name[5] - '0', name[7] - '0', true};
    return std::nullopt;
}

// Serves two ends: Unexpected gives a clearer message for these names, and ExpectName keeps them
// from being used as identifiers, so a parameter called "texture" is refused. The match is
// case-sensitive.
bool IsOtherTypeName(const std::string& name)
{
    static const std::set<std::string> others = {
        "int",      "int2",     "int3",    "int4",     "bool",     "bool2",    "bool3",   "bool4",
        "half",     "half2",    "half3",   "half4",    "double",   "uint",     "float1",  "vector",
        "matrix",   "sampler",  "sampler1D", "sampler3D", "samplerCUBE", "texture", "string", "dword",
        "float1x1", "half4x4",  "float4x1", "float1x4", "float3x1", "float1x3", "float2x1", "float1x2",
    };
    return others.count(name) != 0;
}

// These words are refused as identifiers too. "uniform", "out" and "in" are absent because
// ParseParam accepts them as qualifiers, while "inout" is refused.
bool IsUnsupportedKeyword(const std::string& name)
{
    static const std::set<std::string> words = {
        "if",     "else",    "for",      "while",    "do",        "return",  "break",   "continue",
        "switch", "case",    "default",  "discard",  "struct",    "static",  "const",   "extern",
        "shared", "volatile", "inline",  "inout",    "typedef",   "technique", "pass",  "register",
        "packoffset", "cbuffer", "tbuffer", "true",  "false",     "row_major", "column_major",
        "asm",    "compile", "sampler_state", "uniform_block",
    };
    return words.count(name) != 0;
}


namespace {

// ---------------------------------------------------------------- lexer

enum class Tok { End, Name, Number, Punct };

// For a number, text leaves out an f or h suffix, and integral stays true for plain digits alone:
// "4" is integral, "4.0" and "4f" are not. ParseParam depends on this for array sizes.
struct Token {
    Tok kind = Tok::End;
    std::string text;
    int line = 1;
    double number = 0;
    bool integral = false;
};

// The result ends with one End token, even for empty source, and the parser depends on it. A minus
// sign is a token of its own, so number tokens are not negative.
std::vector<Token> Lex(const std::string& source)
{
    std::vector<Token> tokens;
    int line = 1;
    size_t i = 0;
    const size_t n = source.size();
    while (i < n) {
        const char c = source[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
        } else if (c == '/' && i + 1 < n && source[i + 1] == '/') {
            while (i < n && source[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < n && source[i + 1] == '*') {
            // Kept because line moves on inside the comment; an unterminated one is reported where
            // it opens.
            const int start = line;
            // Stepping over both opening characters first keeps the sequence slash, star, slash
            // from counting as a closed comment.
            i += 2;
            while (i + 1 < n && !(source[i] == '*' && source[i + 1] == '/')) {
                if (source[i] == '\n')
                    ++line;
                ++i;
            }
            if (i + 1 >= n)
                Fail(start, "unterminated comment");
            i += 2;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            // The casts to unsigned char in these tests keep bytes above 127 from reaching the
            // character functions as negative values, which would be undefined behaviour.
            const size_t start = i;
            while (i < n && (std::isalnum(static_cast<unsigned char>(source[i])) || source[i] == '_'))
                ++i;
            tokens.push_back({Tok::Name, source.substr(start, i - start), line});
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(source[i + 1])))) {
            const size_t start = i;
            bool integral = true;
            while (i < n && std::isdigit(static_cast<unsigned char>(source[i])))
                ++i;
            if (i < n && source[i] == '.') {
                integral = false;
                ++i;
                while (i < n && std::isdigit(static_cast<unsigned char>(source[i])))
                    ++i;
            }
            if (i < n && (source[i] == 'e' || source[i] == 'E')) {
                // Looks ahead with j so that an exponent is taken only if it has digits: "2e-5" is
                // read whole, while "2e+" stops before the e and fails below as a bad number.
                size_t j = i + 1;
                if (j < n && (source[j] == '+' || source[j] == '-'))
                    ++j;
                if (j < n && std::isdigit(static_cast<unsigned char>(source[j]))) {
                    integral = false;
                    i = j;
                    while (i < n && std::isdigit(static_cast<unsigned char>(source[i])))
                        ++i;
                }
            }
            const std::string text = source.substr(start, i - start);
            if (i < n && (source[i] == 'f' || source[i] == 'F' || source[i] == 'h' || source[i] == 'H')) {
                integral = false;
                ++i;
            }
            // A letter right after a number is an error, not a new token: "0x10" stops at the x
            // and is reported as '0x'.
            if (i < n && (std::isalnum(static_cast<unsigned char>(source[i])) || source[i] == '_'))
                Fail(line, "bad number '" + text + source[i] + "'");
            double value = 0;
            // from_chars ignores the locale, so the point is the decimal separator on any system.
            // Values outside the range of double show in ec; the limit of 3.4e38 also refuses
            // those too large for a 32-bit float, such as 1e39.
            const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
            if (parsed.ec != std::errc() || !std::isfinite(value) || std::fabs(value) > 3.4e38)
                Fail(line, "number out of range '" + text + "'");
            Token t{Tok::Number, text, line, value, integral};
            tokens.push_back(t);
        } else if (std::string_view("(){}[],;:.+-*/=").find(c) != std::string_view::npos) {
            // One character per token, so "+=" arrives as "+" and then "=", a pair that
            // ParseStatement looks for.
            tokens.push_back({Tok::Punct, std::string(1, c), line});
            ++i;
        } else {
            const unsigned char u = static_cast<unsigned char>(c);
            // Bytes outside printable ASCII are shown by value, so byte 200 reads "character 200".
            std::string shown = (u >= 0x20 && u < 0x7f) ? std::string(1, c) : "character " + std::to_string(u);
            Fail(line, "'" + shown + "' is not part of the shader subset");
        }
    }
    tokens.push_back({Tok::End, "end of file", line});
    return tokens;
}

// Each Parse method starts on its first token and leaves the position just past its last. Peek and
// Next return references into the token list, which does not change after construction, so they
// stay valid as parsing moves on. Precedence follows the call order ParseExpr, ParseTerm,
// ParseUnary, ParsePostfix, ParsePrimary, where later methods bind tighter.
class Parser {
public:
    explicit Parser(std::vector<Token> t) : tokens(std::move(t)) {}

    std::vector<Function> Source()
    {
        std::vector<Function> functions;
        while (Peek().kind != Tok::End)
            functions.push_back(ParseFunction());
        return functions;
    }

private:
    // Clamped to the last token, so looking past the end gives End again. This needs a list that
    // is not empty, or size() - 1 would wrap around.
    const Token& Peek(size_t ahead = 0) const { return tokens[std::min(at + ahead, tokens.size() - 1)]; }
    // Returns the token it steps over. On End the position stays put, so repeated calls cannot run
    // off the list.
    const Token& Next()
    {
        const Token& t = Peek();
        if (at < tokens.size() - 1)
            ++at;
        return t;
    }
    bool IsPunct(const char* p, size_t ahead = 0) const
    {
        return Peek(ahead).kind == Tok::Punct && Peek(ahead).text == p;
    }
    // Tries the most telling message first: a known word outside the subset, then a known type
    // outside it, then the bare token. At the end of the source this reads "unexpected 'end of
    // file'".
    [[noreturn]] void Unexpected(const Token& t) const
    {
        if (t.kind == Tok::Name && IsUnsupportedKeyword(t.text))
            Fail(t.line, "'" + t.text + "' is not part of the shader subset");
        if (t.kind == Tok::Name && IsOtherTypeName(t.text))
            Fail(t.line, "type '" + t.text + "' is not part of the shader subset");
        Fail(t.line, "unexpected '" + t.text + "'");
    }
    void Expect(const char* p)
    {
        if (!IsPunct(p))
            Unexpected(Peek());
        Next();
    }
    // Also reads semantics, masks and swizzles, so the reserved words are refused there as well.
    std::string ExpectName()
    {
        if (Peek().kind != Tok::Name || IsUnsupportedKeyword(Peek().text) || IsOtherTypeName(Peek().text))
            Unexpected(Peek());
        return Next().text;
    }
    Type ExpectType()
    {
        const Token& t = Peek();
        if (t.kind != Tok::Name)
            Unexpected(t);
        const std::optional<Type> type = TypeNamed(t.text);
        if (!type)
            Unexpected(t);
        Next();
        return *type;
    }

    Function ParseFunction()
    {
        Function f;
        const Token& head = Peek();
        if (head.kind != Tok::Name || head.text != "void") {
            // A return type such as the one in "float4 main(" gets a message about entry
            // functions; other words fall through to the general one.
            if (head.kind == Tok::Name && (TypeNamed(head.text) || IsOtherTypeName(head.text)))
                Fail(head.line, "only entry functions 'void name(...)' are part of the shader subset");
            Unexpected(head);
        }
        Next();
        // The function's line is that of its name, which may stand below the "void".
        f.line = Peek().line;
        f.name = ExpectName();
        Expect("(");
        if (!IsPunct(")")) {
            do {
                // The comma expression in the loop condition steps over the comma and yields true,
                // so a comma commits to another parameter. "(float a,)" therefore fails in
                // ParseParam at the closing parenthesis.
                f.params.push_back(ParseParam());
            } while (IsPunct(",") && (Next(), true));
        }
        Expect(")");
        if (IsPunct(":"))
            Fail(Peek().line, "function semantics are not part of the shader subset");
        Expect("{");
        while (!IsPunct("}")) {
            if (Peek().kind == Tok::End)
                Unexpected(Peek());
            f.body.push_back(ParseStatement());
        }
        Expect("}");
        return f;
    }

    // Qualifiers may come in either order. A second "uniform" or "out" ends the loop and then
    // fails as a type, while "in" leaves no mark: "in float4 p" parses like "float4 p".
    Param ParseParam()
    {
        Param p;
        p.line = Peek().line;
        for (;;) {
            const Token& t = Peek();
            if (t.kind == Tok::Name && t.text == "uniform" && !p.uniform) {
                p.uniform = true;
                Next();
            } else if (t.kind == Tok::Name && t.text == "out" && !p.out) {
                p.out = true;
                Next();
            } else if (t.kind == Tok::Name && t.text == "in") {
                Next();
            } else {
                break;
            }
        }
        if (p.uniform && p.out)
            Fail(p.line, "a uniform parameter cannot be an output");
        p.type = ExpectType();
        p.name = ExpectName();
        if (IsPunct("[")) {
            Next();
            // The size must be a literal: "[4]" gives 4, while "[4.0]", "[0]" and "[N]" are
            // refused. The range test also makes the cast to int exact.
            const Token& size = Next();
            if (size.kind != Tok::Number || !size.integral || size.number < 1 || size.number > 256)
                Fail(size.line, "an array size is a whole number from 1 to 256");
            p.arraySize = static_cast<int>(size.number);
            Expect("]");
        }
        if (IsPunct(":")) {
            Next();
            const Token& s = Peek();
            if (s.kind == Tok::Name && s.text == "register")
                Fail(s.line, "'register' is not part of the shader subset");
            p.semantic = ExpectName();
        }
        if (IsPunct("="))
            Fail(Peek().line, "default values are not part of the shader subset");
        return p;
    }

    Statement ParseStatement()
    {
        Statement s;
        s.line = Peek().line;
        // A supported type followed by another name means a declaration. The second name has to be
        // checked before anything is consumed, since the parser cannot step back.
        if (Peek().kind == Tok::Name && TypeNamed(Peek().text) && Peek(1).kind == Tok::Name) {
            s.declared = ExpectType();
            s.target = ExpectName();
            if (IsPunct("["))
                Fail(Peek().line, "local arrays are not part of the shader subset");
            if (!IsPunct("="))
                Fail(Peek().line, "a local declaration needs an initial value");
        } else {
            // An assignment does not set declared and may carry one mask: "o.xyz = v;" gives
            // target "o" and mask "xyz". An indexed target such as "m[0] = v;" fails at the "[",
            // where "=" is expected.
            s.target = ExpectName();
            if (IsPunct(".")) {
                Next();
                s.mask = ExpectName();
            }
            if (IsPunct("("))
                Fail(s.line, "calls as statements are not part of the shader subset");
        }
        // Names the problem before Expect would just call the operator unexpected. Tokens do not
        // record spacing, so "a + = b" is caught too.
        if (Peek().kind == Tok::Punct && std::string_view("+-*/").find(Peek().text[0]) != std::string_view::npos &&
            IsPunct("=", 1))
            Fail(Peek().line, "only '=' assigns in the shader subset");
        Expect("=");
        s.value = ParseExpr(0);
        Expect(";");
        return s;
    }

    std::unique_ptr<Expr> Make(Expr::Kind kind, int line, std::string text)
    {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->line = line;
        e->text = std::move(text);
        return e;
    }

    // Limits recursion so that deeply nested input cannot exhaust the call stack. Each recursive
    // path goes through ParseExpr or ParseUnary, which call this. A pair of parentheses costs 5
    // levels, from ParseExpr down to ParsePrimary and back; a minus sign costs 1.
    void Deeper(int depth, int line) const
    {
        if (depth > kMaxDepth)
            Fail(line, "expression nested too deeply");
    }

    // Loops instead of recursing for the right operand, so "a - b - c" becomes (a - b) - c and a
    // long chain adds no parse depth.
    std::unique_ptr<Expr> ParseExpr(int depth)
    {
        Deeper(depth, Peek().line);
        auto left = ParseTerm(depth + 1);
        while (IsPunct("+") || IsPunct("-")) {
            const Token& op = Next();
            auto e = Make(Expr::Binary, op.line, op.text);
            e->Add(std::move(left));
            e->Add(ParseTerm(depth + 1));
            left = std::move(e);
        }
        return left;
    }

    // Builds from left to right like ParseExpr: "a / b * c" becomes (a / b) * c. In "a + b * c"
    // the product is finished here before ParseExpr adds it to a.
    std::unique_ptr<Expr> ParseTerm(int depth)
    {
        auto left = ParseUnary(depth + 1);
        while (IsPunct("*") || IsPunct("/")) {
            const Token& op = Next();
            auto e = Make(Expr::Binary, op.line, op.text);
            e->Add(std::move(left));
            e->Add(ParseUnary(depth + 1));
            left = std::move(e);
        }
        return left;
    }

    // Binds tighter than "*" but looser than a postfix, so "-a.x * b" is (-(a.x)) * b. As the
    // lexer has no "--" token, "--a" is a negation of a negation.
    std::unique_ptr<Expr> ParseUnary(int depth)
    {
        Deeper(depth, Peek().line);
        if (IsPunct("-")) {
            const Token& op = Next();
            auto e = Make(Expr::Negate, op.line, "-");
            e->Add(ParseUnary(depth + 1));
            return e;
        }
        if (IsPunct("+"))
            Fail(Peek().line, "unary '+' is not part of the shader subset");
        return ParsePostfix(depth + 1);
    }

    // Each postfix wraps the tree built so far: "m[1].xy" gives a Swizzle over an Index over m. An
    // Index node gets the indexed value as its first child and the index expression as its second.
    std::unique_ptr<Expr> ParsePostfix(int depth)
    {
        auto e = ParsePrimary(depth + 1);
        for (;;) {
            if (IsPunct(".")) {
                const int line = Next().line;
                auto s = Make(Expr::Swizzle, line, ExpectName());
                s->Add(std::move(e));
                e = std::move(s);
            } else if (IsPunct("[")) {
                const int line = Next().line;
                auto s = Make(Expr::Index, line, "[]");
                s->Add(std::move(e));
                s->Add(ParseExpr(depth + 1));
                Expect("]");
                e = std::move(s);
            } else {
                return e;
            }
        }
    }

    // Parentheses leave no node of their own; the grouping shows in the shape of the tree. A
    // constructor such as "float4(v, 1)" becomes a Call whose text is the type name, like any
    // other call.
    std::unique_ptr<Expr> ParsePrimary(int depth)
    {
        const Token& t = Peek();
        if (t.kind == Tok::Number) {
            Next();
            auto e = Make(Expr::Number, t.line, t.text);
            e->number = t.number;
            e->integral = t.integral;
            return e;
        }
        if (IsPunct("(")) {
            Next();
            // A type name alone between parentheses, as in "(float3)v", is a cast. "(float3(1, 2,
            // 3))" passes, because the name is followed by an opening parenthesis.
            if (Peek().kind == Tok::Name && (TypeNamed(Peek().text) || IsOtherTypeName(Peek().text)) && IsPunct(")", 1))
                Fail(t.line, "casts are not part of the shader subset");
            auto e = ParseExpr(depth + 1);
            Expect(")");
            return e;
        }
        if (t.kind == Tok::Name) {
            if (IsUnsupportedKeyword(t.text) || IsOtherTypeName(t.text))
                Unexpected(t);
            Next();
            if (IsPunct("(")) {
                Next();
                auto e = Make(Expr::Call, t.line, t.text);
                // "f()" gives a Call without children, while "f(a,)" fails because the comma
                // demands another expression.
                if (!IsPunct(")")) {
                    do {
                        e->Add(ParseExpr(depth + 1));
                    } while (IsPunct(",") && (Next(), true));
                }
                Expect(")");
                return e;
            }
            return Make(Expr::Name, t.line, t.text);
        }
        Unexpected(t);
    }

    std::vector<Token> tokens;
    size_t at = 0;
};

} // namespace

// Source with nothing but blanks and comments yields an empty list. A CompileError from either
// pass goes straight to the caller.
std::vector<Function> ParseSource(const std::string& source)
{
    return Parser(Lex(source)).Source();
}

} // namespace tarvik::shaders::syntax
