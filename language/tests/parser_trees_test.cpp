// The exact trees and errors the parser produces, against a stored record.
//
// Every field of every node is written out (line, kind, the bits of the
// value, both texts, the fields the checks set, each of the six links in
// order), so that any change to the lexer, the LR driver or the node
// building that alters a tree, a line stamp or an error is caught, not only
// the shapes that the grammar test spells out. The record holds the whole
// form of a table of small procedures and, for a few hundred generated
// procedures and damaged copies of them, the node count and a digest.
//
// When the parser's output is meant to change, rewrite the record with
//   TARVIK_WRITE_PARSER_TREES=1 language_tests --gtest_filter='ParserTrees.*'
// and review its difference.
#include "language/parser/parser_exception.h"
#include "language/parser/qev_syntax_analyzer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tarvik {
namespace {

std::filesystem::path RecordPath() {
    return std::filesystem::path(TARVIK_TEST_SOURCE_DIR) / "tests" / "data" / "parser_trees.txt";
}

void AppendEscaped(std::string& out, const std::string& text) {
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f && c != '\\' && c != '|') {
            out += static_cast<char>(c);
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
            out += buffer;
        }
    }
}

// One line per node, depth first in link order, each line led by the link
// it hangs on ("0", "1", "2", "n", "4", "5"; "r" for the root) and its depth.
// Iterative, so that the deepest generated tree is no problem.
void DumpTree(const AlphaNode* root, std::string& out, size_t& nodes) {
    static const char kLinkNames[] = {'0', '1', '2', 'n', '4', '5'};
    std::vector<std::pair<const AlphaNode*, std::pair<char, int>>> pending{{root, {'r', 0}}};
    while (!pending.empty()) {
        auto [node, where] = pending.back();
        pending.pop_back();
        ++nodes;
        uint32_t bits = 0;
        std::memcpy(&bits, &node->value, sizeof bits);
        char head[96];
        std::snprintf(head, sizeof head, "%c%d L%d K%d V%08x I%d F%d f%d v%d |", where.first, where.second,
                      node->line, node->kind, bits, node->index, node->flags, node->function ? 1 : 0,
                      node->variable ? 1 : 0);
        out += head;
        AppendEscaped(out, node->name);
        out += '|';
        AppendEscaped(out, node->text2);
        out += '\n';
        for (int i = AlphaNode::kLinkCount - 1; i >= 0; --i) {
            if (const AlphaNode* link = node->Link(i).get())
                pending.push_back({link, {kLinkNames[i], where.second + 1}});
        }
    }
}

// The parser with every reduction handed to Reduce: the plain LR steps
// that the parse loop's short reductions and chained gotos stand for.
struct StepByStepAnalyzer : QEVSyntaxAnalyzer {
    StepByStepAnalyzer() { SetShortReductions(nullptr, 0); }
};

// The outcome of one parse: the tree's lines, or the error.
template <typename Analyzer = QEVSyntaxAnalyzer>
std::string Outcome(const std::string& text, size_t& nodes) {
    AlphaCreatingParser tables;
    Analyzer analyzer;
    std::string out;
    nodes = 0;
    try {
        analyzer.Parse(text);
        auto root = analyzer.TakeRoot();
        if (root) DumpTree(root.get(), out, nodes);
        else out = "no root\n";
    } catch (const ParserException& e) {
        char head[64];
        std::snprintf(head, sizeof head, "error %d at %d:%d |", e.code, e.line, e.row);
        out = head;
        AppendEscaped(out, e.badLexeme);
        out += "|\n";
    }
    analyzer.ClearStack();
    return out;
}

uint64_t Digest(const std::string& text) {
    uint64_t hash = 1469598103934665603ull; // FNV-1a
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// Small procedures whose whole trees are recorded: every production, line
// stamps over several lines, carriage returns, comments, long names (beyond
// the strings' inner buffer) and the errors of each kind.
const char* const kRecordedTexts[] = {
    "",
    "   \r\n\t// only a comment",
    "{}",
    "{ int i; }",
    "int i = 1; double d = 2.5; char c; short s; long l; OBJECT::Pump p; object::valve v; x = 1;",
    "int a[3] = 4; int b[i, j]; x;",
    "{ int i = 0;\n  i = i + 1;\n}\n{ a; { b; } c; }",
    "x = 1, y = 2, z = 3;",
    "a = b = c;\na.b.c[2] = 1;\nv[i, j] = w[k];\nv[i = 2] = 0;\na.;\n_new.Pump;",
    "if (a) x = 1;\nif (a) x = 1; else x = 2;\nif (a) if (b) x = 1; else x = 2;",
    "if (i = 0, i < 3) {}\nwhile (i < 10) i = i + 1;\ndo { i = i - 1; } while (i > 0);",
    "for (i = 0; i < 10; i = i + 1) s = s + i;\nfor (;;) break;\nfor (i = 0, j = 1; ; ) {}",
    "return;\nreturn a + b;\nreturn -1;\nbreak;\nbreak 2;\ntrace;\ntrace x;\ntrace(a, b);\ntrace (a);\n"
    "trace a * 2;",
    "#include(Pump);\n# include (Pump);\n?\?=include(Pump);",
    "f();\nx = sqrt(2);\nlib.fn(a, b + 1);\nf(1,2,3,4,5,6,7,8,9,10);\nf(g(1), h(2, 3));",
    "x = a + b * c - d / e ** f ** g;\nx = -a + b;\nx = -a * b;\nx = !a * b;\nx = !a ** b;",
    "x = a || b && c == d < e != f > g <= h >= i;\nx = (a + b) * c;\nx = a - -b;",
    "x = 010 + 0 + 17u + 17L + 17ul + 17LU + 4294967295 + 99999999999;",
    "x = 1.5e3 + 1.5E3 + 1.E3 + 2. + .5 + .5e1 + 1.25f + 09.5 + 1e40 + 1e400 + 0.0000001;",
    "x = TRUE + True + true + false + FALSE;\ns = \"two\nlines\";\ns = \"\";\nWhile = 1;\nfloat = 1;",
    "a_rather_long_variable_name.with_a_member = another_long_function_name(first_long_argument);",
    "x = f(1\n);\ny = 2\n;\n\nz = 3;",
    "x = 1;\r\n\r\n  y = 2; /* a\nblock\ncomment */ z = 3; // the end",
    "{ int i = 0; double s = 0.0;\n  while (i < 20) {\n    s = s + tank.level * 1.5 - min(flow, 2.5) / 3.0;\n"
    "    if (s > gain && valve.pos != 0) { valve.pos = max(0.0, valve.pos - 0.1); }\n"
    "    else { valve.pos = sqrt(valve.pos + 1.0) * gain; }\n    i = i + 1;\n  }\n"
    "  for (j = 0; j < 10; j = j + 1) level = level + j ** 2 / (1.0 + 3.5);\n"
    "  if (!(flow >= 0.0) || flow <= -1.0) flow = limit(flow, 0.0, 100.0);\n}\n",
    // errors
    "x = 1 +;",
    "x = 1;\n  y = = 2;",
    "if (a) x = 1 else x = 2;",
    "int i = -1;",
    "float x;",
    "x = 1; int i;",
    "f(1,2,3,4,5,6,7,8,9,10,11);",
    "f(x = 1);",
    "x = 1; y = 2",
    "int i;",
    "{ x = 1;",
    "x = 0x10;",
    "x = a % b;",
    "x = 1;\n y = \xE9;",
    "x = 1; s = \"open",
    "x = 1; /* open",
    "x = 08;",
    "x = 1.5E+3;",
    "x = 1;\n# y",
    "x = 1;\n\\ y = 2;",
    ";",
    "if (a) ;",
    "x = 1; ;",
    "#include(a, b);",
    "x = 1; }",
    "x = 1; :",
};

// Procedures made at random (with the project's own generator) from every
// form of the grammar, so that the record covers combinations nobody wrote.
class ProcedureMaker {
public:
    explicit ProcedureMaker(uint32_t seed) : seed_(seed) {}

    std::string Program() {
        out_.clear();
        int declarations = static_cast<int>(Draw(4));
        for (int i = 0; i < declarations; ++i) Declaration();
        int statements = 1 + static_cast<int>(Draw(12));
        for (int i = 0; i < statements; ++i) Statement(0);
        return out_;
    }

    uint32_t Draw(uint32_t range) {
        seed_ = seed_ * 214013u + 2531011u;
        return ((seed_ >> 16) & 0x7fff) % range;
    }

private:
    void Space() {
        switch (Draw(12)) {
        case 0: out_ += "\n"; break;
        case 1: out_ += "\r\n  "; break;
        case 2: out_ += " /* note */ "; break;
        case 3: out_ += " // line\n"; break;
        case 4: out_ += "\t"; break;
        default: out_ += " "; break;
        }
    }
    void Name() {
        static const char* const names[] = {"a", "level", "tank.level", "x1", "_new.Pump", "valve.pos.set",
                                            "a_name_longer_than_the_inner_buffer", "flow", "i", "j"};
        out_ += names[Draw(10)];
    }
    void Literal() {
        static const char* const literals[] = {"0", "7", "010", "1.5", ".25", "2.", "1.5e3", "3.0f", "17u",
                                               "true", "FALSE", "\"text\"", "\"\"", "4294967296", "\"a\nb\""};
        out_ += literals[Draw(15)];
    }
    void Index() {
        out_ += "[";
        ExpressionList(2);
        out_ += "]";
    }
    void Variable() {
        Name();
        if (Draw(6) == 0) Index();
    }
    void Declaration() {
        static const char* const types[] = {"int ", "double ", "char ", "short ", "long ", "OBJECT::Pump "};
        out_ += types[Draw(6)];
        out_ += "d";
        out_ += std::to_string(Draw(100));
        if (Draw(5) == 0) out_ += "[3]";
        if (Draw(2) == 0) {
            out_ += " = ";
            Literal();
        }
        out_ += ";";
        Space();
    }
    void Expression(int depth) {
        uint32_t form = depth > 4 ? Draw(3) : Draw(14);
        switch (form) {
        case 0: Literal(); break;
        case 1: Variable(); break;
        case 2: Name(); break;
        case 3:
        case 4:
        case 5: {
            static const char* const operators[] = {" + ", " - ", " * ", " / ", " ** ", " && ", " || ", " < ",
                                                    " > ", " <= ", " >= ", " == ", " != "};
            Expression(depth + 1);
            out_ += operators[Draw(13)];
            Space();
            Expression(depth + 1);
            break;
        }
        case 6: {
            // "-" before a "-" would scan as the "--" token.
            size_t sign = out_.size();
            out_ += "-";
            Expression(depth + 1);
            if (out_.size() > sign + 1 && out_[sign + 1] == '-') out_.insert(sign + 1, " ");
            break;
        }
        case 7: out_ += "!"; Expression(depth + 1); break;
        case 8: out_ += "("; Expression(depth + 1); out_ += ")"; break;
        case 9:
        case 10: {
            Name();
            out_ += "(";
            uint32_t arguments = Draw(11);
            for (uint32_t i = 0; i < arguments; ++i) {
                if (i) out_ += ", ";
                Expression(depth + 1);
            }
            out_ += ")";
            break;
        }
        case 11: out_ += Draw(2) ? "return " : "break "; Expression(depth + 1); break;
        case 12:
            switch (Draw(4)) {
            case 0: out_ += "trace"; break;
            case 1: out_ += "trace "; Expression(depth + 1); break;
            case 2: out_ += "trace("; Expression(depth + 1); out_ += ", "; Expression(depth + 1); out_ += ")"; break;
            default: out_ += Draw(2) ? "return" : "break"; break;
            }
            break;
        default: out_ += "#include(Template"; out_ += std::to_string(Draw(3)); out_ += ")"; break;
        }
    }
    void Assignment(int depth) {
        if (Draw(3) == 0) {
            Variable();
            out_ += " = ";
            if (Draw(4) == 0) Assignment(depth + 1);
            else Expression(depth + 1);
        } else {
            Expression(depth + 1);
        }
    }
    void ExpressionList(int depth) {
        uint32_t count = 1 + (Draw(5) == 0 ? Draw(3) : 0);
        for (uint32_t i = 0; i < count; ++i) {
            if (i) out_ += ", ";
            Assignment(depth);
        }
    }
    void Statement(int depth) {
        uint32_t form = depth > 3 ? 0 : Draw(9);
        switch (form) {
        case 0:
        case 1:
        case 2: ExpressionList(depth); out_ += ";"; break;
        case 3: {
            out_ += "{";
            int declarations = Draw(3) == 0 ? 1 + static_cast<int>(Draw(2)) : 0;
            for (int i = 0; i < declarations; ++i) Declaration();
            int statements = static_cast<int>(Draw(4));
            if (!declarations && !statements && Draw(2)) statements = 1;
            for (int i = 0; i < statements; ++i) Statement(depth + 1);
            out_ += "}";
            break;
        }
        case 4:
            out_ += "if (";
            ExpressionList(depth);
            out_ += ") ";
            Statement(depth + 1);
            if (Draw(2)) {
                out_ += " else ";
                Statement(depth + 1);
            }
            break;
        case 5: out_ += "while ("; ExpressionList(depth); out_ += ") "; Statement(depth + 1); break;
        case 6: out_ += "do "; Statement(depth + 1); out_ += " while ("; ExpressionList(depth); out_ += ");"; break;
        case 7:
            out_ += "for (";
            if (Draw(4)) ExpressionList(depth);
            out_ += "; ";
            if (Draw(4)) ExpressionList(depth);
            out_ += "; ";
            if (Draw(4)) ExpressionList(depth);
            out_ += ") ";
            Statement(depth + 1);
            break;
        default: ExpressionList(depth); out_ += ";"; break;
        }
        Space();
    }

    uint32_t seed_;
    std::string out_;
};

// A copy with one fault: a character dropped, one put in, or a stretch doubled.
std::string Damaged(const std::string& text, ProcedureMaker& draw) {
    static const char kInserts[] = "(){};,=+-*/!<>\"#$%.0e\n[]";
    if (text.empty()) return "(";
    std::string out = text;
    size_t at = draw.Draw(static_cast<uint32_t>(out.size()));
    switch (draw.Draw(3)) {
    case 0: out.erase(at, 1); break;
    case 1: out.insert(at, 1, kInserts[draw.Draw(sizeof kInserts - 1)]); break;
    default: {
        size_t length = 1 + draw.Draw(12);
        out.insert(at, out.substr(at, length));
        break;
    }
    }
    return out;
}

constexpr int kGeneratedCount = 300;

// The record's text, built from the parser as it is now.
std::string BuildRecord() {
    std::string record;
    size_t nodes = 0;
    int number = 0;
    for (const char* text : kRecordedTexts) {
        record += "== text " + std::to_string(number++) + "\n";
        record += Outcome(text, nodes);
    }
    ProcedureMaker maker(20270101);
    size_t accepted = 0;
    for (int i = 0; i < kGeneratedCount; ++i) {
        std::string text = maker.Program();
        for (int variant = 0; variant < 3; ++variant) {
            std::string parsed = variant == 0 ? text : Damaged(text, maker);
            std::string outcome = Outcome(parsed, nodes);
            char line[128];
            if (outcome.compare(0, 6, "error ") == 0) {
                outcome.pop_back();
                std::snprintf(line, sizeof line, "== generated %d.%d text %016llx: ", i, variant,
                              static_cast<unsigned long long>(Digest(parsed)));
                record += line + outcome + "\n";
            } else {
                if (variant == 0) ++accepted;
                std::snprintf(line, sizeof line, "== generated %d.%d text %016llx: %zu nodes, tree %016llx\n", i,
                              variant, static_cast<unsigned long long>(Digest(parsed)), nodes,
                              static_cast<unsigned long long>(Digest(outcome)));
                record += line;
            }
        }
    }
    // The generator is meant to write valid procedures; damaged copies give the errors.
    EXPECT_GT(accepted, static_cast<size_t>(kGeneratedCount * 9 / 10));
    return record;
}

// The short cuts of the parse loop change nothing: every recorded,
// generated and damaged text parses to the same tree or fails with the same
// error when each reduction goes through Reduce.
TEST(ParserTrees, AreThoseOfTheStepByStepParse) {
    size_t nodes = 0, plainNodes = 0;
    for (const char* text : kRecordedTexts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Outcome(text, nodes), Outcome<StepByStepAnalyzer>(text, plainNodes));
    }
    ProcedureMaker maker(777);
    for (int i = 0; i < 100; ++i) {
        std::string text = maker.Program();
        for (int variant = 0; variant < 4; ++variant) {
            std::string parsed = variant == 0 ? text : Damaged(text, maker);
            std::string fast = Outcome(parsed, nodes), plain = Outcome<StepByStepAnalyzer>(parsed, plainNodes);
            if (fast != plain) {
                ADD_FAILURE() << "differs for:\n" << parsed << "\nfast: " << fast.substr(0, 400)
                              << "\nplain: " << plain.substr(0, 400);
                return;
            }
        }
    }
}

TEST(ParserTrees, AreThoseOfTheRecord) {
    std::string record = BuildRecord();
    if (std::getenv("TARVIK_WRITE_PARSER_TREES")) {
        std::ofstream(RecordPath(), std::ios::binary) << record;
        GTEST_SKIP() << "record written to " << RecordPath();
    }
    std::ifstream file(RecordPath(), std::ios::binary);
    ASSERT_TRUE(file) << RecordPath();
    std::stringstream stored;
    stored << file.rdbuf();
    if (record == stored.str()) return;
    // Report the first lines that differ, with the section they belong to.
    std::istringstream now(record), before(stored.str());
    std::string a, b, section;
    int shown = 0;
    for (int line = 1; shown < 5; ++line) {
        bool moreNow = static_cast<bool>(std::getline(now, a));
        bool moreBefore = static_cast<bool>(std::getline(before, b));
        if (!moreNow && !moreBefore) break;
        if (b.compare(0, 3, "== ") == 0) section = b;
        if (a != b) {
            ADD_FAILURE() << "line " << line << " (in " << section << ")\n  now:    " << a << "\n  record: " << b;
            ++shown;
        }
    }
    FAIL() << "the parser's trees differ from the record";
}

} // namespace
} // namespace tarvik
