#pragma once
// The syntax of our shader subset: its tokens, types and syntax tree, and the
// parser that reads a whole source into entry functions. Errors are thrown
// as CompileError with the line (from 1) of the offending token; the
// translator turns them into "(line): error: text".
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvik::shaders::syntax {

// Deeper nesting than this is refused, so that hostile text cannot exhaust
// the stack: parsing recursion, and the height of an expression's tree (a
// long chain of `+` is a tree as tall as the chain).
constexpr int kMaxDepth = 256;
constexpr int kMaxHeight = 512;

// ---------------------------------------------------------------- errors

struct CompileError {
    int line;
    std::string text;
};

[[noreturn]] void Fail(int line, std::string text);

// ---------------------------------------------------------------- types

struct Type {
    enum Kind { Void, Float, Sampler } kind = Void;
    int rows = 1;
    int columns = 1;
    bool matrix = false;

    static Type Scalar() { return {Float, 1, 1, false}; }
    static Type Vector(int n) { return {Float, 1, n, false}; }
    bool IsScalar() const { return kind == Float && !matrix && columns == 1; }
    bool IsVectorish() const { return kind == Float && !matrix; } // scalar or vector
    int Components() const { return rows * columns; }
    bool operator==(const Type& o) const
    {
        return kind == o.kind && rows == o.rows && columns == o.columns && matrix == o.matrix;
    }
    std::string Hlsl() const
    {
        if (kind == Sampler)
            return "sampler2D";
        if (kind == Void)
            return "void";
        if (matrix)
            return "float" + std::to_string(rows) + "x" + std::to_string(columns);
        return columns == 1 ? "float" : "float" + std::to_string(columns);
    }
    std::string Glsl() const
    {
        if (kind == Sampler)
            return "sampler2D";
        if (matrix)
            return rows == columns ? "mat" + std::to_string(rows)
                                   : "mat" + std::to_string(rows) + "x" + std::to_string(columns);
        return columns == 1 ? "float" : "vec" + std::to_string(columns);
    }
};

// "float", "float3", "float4x4", "sampler2D"; nothing for other names.
std::optional<Type> TypeNamed(const std::string& name);
// Type names of the language that the subset does not have.
bool IsOtherTypeName(const std::string& name);
// Words of the language that the subset does not have.
bool IsUnsupportedKeyword(const std::string& name);

// ---------------------------------------------------------------- syntax tree

struct Expr {
    enum Kind { Number, Name, Call, Negate, Binary, Swizzle, Index } kind;
    int line;
    std::string text; // number text, name, function, operator, swizzle
    double number = 0;
    bool integral = false;
    std::vector<std::unique_ptr<Expr>> args;
    int height = 1;

    void Add(std::unique_ptr<Expr> child)
    {
        height = std::max(height, child->height + 1);
        if (height > kMaxHeight)
            Fail(line, "expression nested too deeply");
        args.push_back(std::move(child));
    }
};

struct Param {
    bool uniform = false;
    bool out = false;
    Type type;
    std::string name;
    int arraySize = 0; // 0: not an array
    std::string semantic;
    int line = 0;
};

struct Statement {
    int line = 0;
    std::optional<Type> declared; // a local declaration
    std::string target;
    std::string mask; // swizzle write mask, or empty
    std::unique_ptr<Expr> value;
};

struct Function {
    std::string name;
    int line = 0;
    std::vector<Param> params;
    std::vector<Statement> body;
};

// Every function of the source, in order.
std::vector<Function> ParseSource(const std::string& source);

} // namespace tarvik::shaders::syntax
