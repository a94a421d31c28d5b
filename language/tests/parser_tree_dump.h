#pragma once
// A compact text form of a syntax tree for tests: 'x = 1 + 2;' dumps as
// "(x = (1 + 2))"; a chain of several statements or expressions is
// "{a; b}"; calls are "f(a, b)", declarations "decl i = 1", statements
// "(if c t else e)", "(while c body)", "(for init; cond; step body)".
#include "language/parser/alpha_node.h"

#include <charconv>
#include <string>

namespace tarvik::test {

inline std::string DumpAlphaChain(const AlphaNode* node);

inline std::string DumpNumber(float value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

inline std::string DumpAlphaNode(const AlphaNode* node) {
    if (!node) return "";
    auto chain = [](const std::unique_ptr<AlphaNode>& n) { return DumpAlphaChain(n.get()); };
    auto binary = [&](const char* op) { return "(" + chain(node->child0) + " " + op + " " + chain(node->child1) + ")"; };
    switch (node->kind) {
    case AlphaKind::Constant: return DumpNumber(node->value);
    case AlphaKind::ConstantText: return "\"" + node->name + "\"";
    case AlphaKind::VariableUse: return node->name + (node->child0 ? "[" + chain(node->child0) + "]" : "");
    case AlphaKind::FunctionCall: {
        std::string out = node->name + "(";
        for (const AlphaNode* a = node->child0.get(); a; a = a->child2.get())
            out += (a == node->child0.get() ? "" : ", ") + DumpAlphaNode(a);
        return out + ")";
    }
    case AlphaKind::Declaration:
        return "decl " + node->name + (node->child1 ? "[" + chain(node->child1) + "]" : "") +
               (node->child0 ? " = " + chain(node->child0) : "");
    case AlphaKind::Add: return binary("+");
    case AlphaKind::Subtract: return binary("-");
    case AlphaKind::Multiply: return binary("*");
    case AlphaKind::Divide: return binary("/");
    case AlphaKind::Exponent: return binary("**");
    case AlphaKind::LogicalAnd: return binary("&&");
    case AlphaKind::LogicalOr: return binary("||");
    case AlphaKind::LessThan: return binary("<");
    case AlphaKind::GreaterThan: return binary(">");
    case AlphaKind::LessThanOrEqualTo: return binary("<=");
    case AlphaKind::GreaterThanOrEqualTo: return binary(">=");
    case AlphaKind::EqualTo: return binary("==");
    case AlphaKind::NotEqualTo: return binary("!=");
    case AlphaKind::Assign: return binary("=");
    case AlphaKind::Negate: return "(-" + chain(node->child0) + ")";
    case AlphaKind::Not: return "(!" + chain(node->child0) + ")";
    case AlphaKind::If: return "(if " + chain(node->child4) + " " + chain(node->child0) + ")";
    case AlphaKind::IfElse:
        return "(if " + chain(node->child4) + " " + chain(node->child0) + " else " + chain(node->child1) + ")";
    case AlphaKind::While: return "(while " + chain(node->child4) + " " + chain(node->child0) + ")";
    case AlphaKind::DoWhile: return "(do " + chain(node->child0) + " while " + chain(node->child4) + ")";
    case AlphaKind::ForLoop:
        return "(for " + chain(node->child0) + "; " + chain(node->child4) + "; " + chain(node->child5) + " " +
               chain(node->child1) + ")";
    case AlphaKind::Return: return "return";
    case AlphaKind::ReturnValue: return "return " + chain(node->child0);
    case AlphaKind::Break: return "break";
    case AlphaKind::BreakValue: return "break " + chain(node->child0);
    case AlphaKind::Trace: return "trace";
    case AlphaKind::TraceValue: return "trace " + chain(node->child0);
    case AlphaKind::TraceTwoValues: return "trace(" + chain(node->child0) + ", " + chain(node->child1) + ")";
    case AlphaKind::Include: return "#include(" + node->name + ")";
    case AlphaKind::Empty: return "{}";
    default: return "?" + std::to_string(node->kind) + (node->name.empty() ? "" : ":" + node->name);
    }
}

// A node and the nodes chained after it through next.
inline std::string DumpAlphaChain(const AlphaNode* node) {
    if (!node) return "";
    if (!node->next) return DumpAlphaNode(node);
    std::string out = "{";
    for (const AlphaNode* n = node; n; n = n->next.get()) out += (n == node ? "" : "; ") + DumpAlphaNode(n);
    return out + "}";
}

} // namespace tarvik::test
