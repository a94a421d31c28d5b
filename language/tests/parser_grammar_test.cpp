// Procedure texts parsed to syntax trees, and the exact parse errors.
#include "language/parser/parser_exception.h"
#include "language/parser/qev_syntax_analyzer.h"
#include "language/tests/parser_tree_dump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik {
namespace {

// Parses procedure texts with the real tables and compares the outcome with an expected tree,
// written as text, or with the exact error code and position. ParseText is the common way in: it
// returns the root node, which the caller then owns, or lets the ParserException out. Dump turns
// that root into the notation used by the tree table. Later tests look at the nodes directly for
// line stamps, nesting depth and cloning, and the last ones use analyzers of their own to reach
// errors that no procedure text can cause.
std::unique_ptr<AlphaNode> ParseText(const std::string& text) {
    // Declared before the analyzer so that it is destroyed after it; the analyzer works with the
    // shared tables that this object loads.
    AlphaCreatingParser tables;
    QEVSyntaxAnalyzer analyzer;
    analyzer.Parse(text);
    // The root is taken out before the stack is cleared, so that clearing cannot affect the tree
    // being returned.
    auto root = analyzer.TakeRoot();
    analyzer.ClearStack();
    return root;
}

// A null root gets its own marker, because an empty program is a real node that dumps as "{}" and
// the two must not be confused.
std::string Dump(const std::string& text) {
    auto root = ParseText(text);
    return root ? test::DumpAlphaChain(root.get()) : "<no root>";
}

// In the expected text every operator is wrapped in parentheses, which makes grouping visible: "a
// - b - c" must come out as ((a - b) - c). Braces appear around lists of two or more statements,
// while a block with a single statement dumps as that statement alone.
struct TreeCase {
    const char* text;
    const char* tree;
};

// Every statement and expression form of the grammar, and the precedences.
const TreeCase kTreeCases[] = {
    // programs and blocks
    {"", "{}"},
    {"  // only a comment", "{}"},
    {"/* block */ \n\t ", "{}"},
    {"{}", "{}"},
    {"{ int i; }", "decl i"},
    {"int i; x = i;", "{decl i; (x = i)}"},
    {"int i = 1; double d = 2.5; char c; short s; long l; OBJECT::Pump p; x = 1;",
     "{decl i = 1; decl d = 2.5; decl c; decl s; decl l; decl p; (x = 1)}"},
    {"object::valve v; x;", "{decl v; x}"},
    {"int a[3] = 4; x;", "{decl a[3] = 4; x}"},
    {"{ int i = 0; i = i + 1; }", "{decl i = 0; (i = (i + 1))}"},
    {"{ a; b; } c;", "{a; b; c}"},
    {"{ a; { b; } }", "{a; b}"},
    // expression statements and assignments
    {"x = 1, y = 2, z = 3;", "{(x = 1); (y = 2); (z = 3)}"},
    {"a = b = c;", "(a = (b = c))"},
    {"a.b.c[2] = 1;", "(a.b.c[2] = 1)"},
    {"v[i, j] = w[k];", "(v[{i; j}] = w[k])"},
    {"v[i = 2] = 0;", "(v[(i = 2)] = 0)"},
    {"a.;", "a."},
    {"_new.Pump;", "_new.Pump"},
    // control statements
    {"if (a) x = 1;", "(if a (x = 1))"},
    {"if (a) x = 1; else x = 2;", "(if a (x = 1) else (x = 2))"},
    {"if (a) if (b) x = 1; else x = 2;", "(if a (if b (x = 1) else (x = 2)))"},
    {"if (a) { if (b) x = 1; } else x = 2;", "(if a (if b (x = 1)) else (x = 2))"},
    {"if (i = 0, i < 3) {}", "(if {(i = 0); (i < 3)} {})"},
    {"while (i < 10) i = i + 1;", "(while (i < 10) (i = (i + 1)))"},
    {"do { i = i - 1; } while (i > 0);", "(do (i = (i - 1)) while (i > 0))"},
    {"for (i = 0; i < 10; i = i + 1) s = s + i;", "(for (i = 0); (i < 10); (i = (i + 1)) (s = (s + i)))"},
    {"for (;;) break;", "(for ; ;  break)"},
    {"for (i = 0, j = 1; ; ) {}", "(for {(i = 0); (j = 1)}; ;  {})"},
    // special forms
    {"return;", "return"},
    {"return a + b;", "return (a + b)"},
    {"return -1;", "return (-1)"},
    {"break;", "break"},
    {"break 2;", "break 2"},
    {"trace;", "trace"},
    {"trace x;", "trace x"},
    {"trace(a, b);", "trace(a, b)"},
    {"trace (a);", "trace a"},
    {"trace a * 2;", "trace (a * 2)"},
    {"#include(Pump);", "#include(Pump)"},
    {"# include (Pump);", "#include(Pump)"},
    {"?\?=include(Pump);", "#include(Pump)"},
    // calls
    {"f();", "f()"},
    {"x = sqrt(2);", "(x = sqrt(2))"},
    {"lib.fn(a, b + 1);", "lib.fn(a, (b + 1))"},
    {"f(1,2,3,4,5,6,7,8,9,10);", "f(1, 2, 3, 4, 5, 6, 7, 8, 9, 10)"},
    {"f(g(1), h(2, 3));", "f(g(1), h(2, 3))"},
    // precedence and associativity
    {"x = a + b * c;", "(x = (a + (b * c)))"},
    {"x = a - b - c;", "(x = ((a - b) - c))"},
    {"x = a / b * c;", "(x = ((a / b) * c))"},
    {"x = a ** b ** c;", "(x = ((a ** b) ** c))"},
    {"x = a * b ** c;", "(x = (a * (b ** c)))"},
    {"x = -a + b;", "(x = ((-a) + b))"},
    {"x = -a * b;", "(x = (-(a * b)))"},
    {"x = -a ** b;", "(x = (-(a ** b)))"},
    {"x = !a * b;", "(x = ((!a) * b))"},
    {"x = !a == b;", "(x = ((!a) == b))"},
    {"x = !a ** b;", "(x = (!(a ** b)))"},
    {"x = a || b && c;", "(x = (a || (b && c)))"},
    {"x = a && b == c;", "(x = (a && (b == c)))"},
    {"x = a == b < c;", "(x = (a == (b < c)))"},
    {"x = a != b > c;", "(x = (a != (b > c)))"},
    {"x = a <= b + c;", "(x = (a <= (b + c)))"},
    {"x = a >= b;", "(x = (a >= b))"},
    {"x = (a + b) * c;", "(x = ((a + b) * c))"},
    {"x = a - -b;", "(x = (a - (-b)))"},
    // literals
    {"x = 010;", "(x = 8)"},
    {"x = 0;", "(x = 0)"},
    {"x = 17u + 17L + 17ul + 17LU;", "(x = (((17 + 17) + 17) + 17))"},
    {"x = 1.5e3 + 1.5E3 + 1.E3;", "(x = ((1500 + 1500) + 1000))"},
    {"x = 2. + .5 + .5e1 + 1.25f + 09.5;", "(x = ((((2 + 0.5) + 5) + 1.25) + 9.5))"},
    {"x = 4294967295 + 99999999999;", "(x = (4294967296 + 4294967296))"},
    {"x = TRUE + True + true + false + FALSE;", "(x = ((((1 + 1) + 1) + 0) + 0))"},
    {"s = \"two\nlines\";", "(s = \"two\nlines\")"},
    {"s = \"\";", "(s = \"\")"},
    {"While = 1;", "(While = 1)"},
    {"float = 1;", "(float = 1)"},
};

// Some groupings differ from C. Unary minus binds looser than * and **, so "-a * b" is -(a * b),
// while ! binds tighter than * but looser than **. The power operator groups from the left.
// Constants are held as floats: 4294967295 rounds up to 4294967296, and 99999999999 gives the same
// value because integers are capped at the 32-bit maximum before the conversion.
TEST(ParserGrammar, BuildsTheTreeOfEveryForm) {
    for (const auto& c : kTreeCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Dump(c.text), c.tree);
    }
}

// The row is the column within the line, counted from 1: in "x = 1 +;" the refused semicolon is
// the eighth character. Errors of kind Custom have no position and carry -1 for both numbers. The
// bad lexeme is filled in when the lexer's text itself is the trouble and stays empty when a valid
// token stands in the wrong place.
struct ErrorCase {
    const char* text;
    int32_t code;
    int32_t line;
    int32_t row;
    const char* badLexeme;
};

// A few positions need working out. An unexpected end is reported one past the last character, so
// the 12 characters of "x = 1; y = 2" give 13. The call with eleven arguments fails at the comma
// after the tenth, column 23. In "x = 1e5;" the 1 is a complete number and the error falls on the
// name e5 behind it, because an exponent needs a decimal point. A carriage return with its line
// feed counts as one line break. When the lexer gives up, the lexeme includes the character it
// stopped on, as in "08;".
const ErrorCase kErrorCases[] = {
    // a terminal where the grammar has no place for it
    {"x = 1 +;", ParserError::SyntaxError, 1, 8, ""},
    {"x = 1;\n  y = = 2;", ParserError::SyntaxError, 2, 7, ""},
    {"if (a) x = 1 else x = 2;", ParserError::SyntaxError, 1, 14, ""},
    {"int i = -1;", ParserError::SyntaxError, 1, 9, ""},
    {"float x;", ParserError::SyntaxError, 1, 7, ""},
    {"x = 1; int i;", ParserError::SyntaxError, 1, 8, ""},
    {"f(1,2,3,4,5,6,7,8,9,10,11);", ParserError::SyntaxError, 1, 23, ""},
    {"f(x = 1);", ParserError::SyntaxError, 1, 5, ""},
    {"(a) = 1;", ParserError::SyntaxError, 1, 5, ""},
    {"x = 1e5;", ParserError::SyntaxError, 1, 6, ""},
    {"x = 1;\r\n\r\ny = 2 2;", ParserError::SyntaxError, 3, 7, ""},
    {"x = 1; y = 2", ParserError::UnexpectedEndOfFile, 1, 13, ""},
    {"int i;", ParserError::UnexpectedEndOfFile, 1, 7, ""},
    {"{ x = 1;", ParserError::UnexpectedEndOfFile, 1, 9, ""},
    {"x = (1;\n", ParserError::SyntaxError, 1, 7, ""},
    // tokens that are no terminals stop the parse where they stand
    {"x = 0x10;", ParserError::SyntaxError, 1, 5, "0x10"},
    {"x = a % b;", ParserError::SyntaxError, 1, 7, "%"},
    {"x = 1; $", ParserError::SyntaxError, 1, 8, "$"},
    {"x = 1;\n y = \xE9;", ParserError::SyntaxError, 2, 6, "\xE9"},
    {"x = 1; s = \"open", ParserError::SyntaxError, 1, 12, "\"open"},
    {"x = 1; /* open", ParserError::SyntaxError, 1, 8, "/* open"},
    {"x += 1;", ParserError::SyntaxError, 1, 3, "+="},
    {"x = 1; default;", ParserError::SyntaxError, 1, 8, "default"},
    // text the lexer can make no token of
    {"x = 08;", ParserError::SyntaxError, 1, 5, "08;"},
    {"x = 1.5E+3;", ParserError::SyntaxError, 1, 5, "1.5E+"},
    {"x = 1;\n# y", ParserError::SyntaxError, 2, 1, "# y"},
    {"x = 1; y = 2; 08", ParserError::SyntaxError, 1, 15, "08"},
    {"x = 1;\n\\ y = 2;", ParserError::SyntaxError, 2, 1, "\\"},
    // reductions the grammar refuses
    {";", ParserError::Custom, -1, -1, ""},
    {"if (a) ;", ParserError::Custom, -1, -1, ""},
    {"x = 1; ;", ParserError::Custom, -1, -1, ""},
    {"; x = 1;", ParserError::Custom, -1, -1, ""},       // also before the end of the text
    {"if (a) ; x = 1;", ParserError::Custom, -1, -1, ""},
    {"{ x; ; }", ParserError::Custom, -1, -1, ""},
    {"#include(a, b);", ParserError::Custom, -1, -1, ""},
};

TEST(ParserGrammar, ReportsErrorsWithCodeAndPosition) {
    for (const auto& c : kErrorCases) {
        SCOPED_TRACE(c.text);
        try {
            ParseText(c.text);
            // Reached when no exception was thrown. Unlike FAIL, it does not leave the function,
            // so the remaining cases still run.
            ADD_FAILURE() << "parsed";
        } catch (const ParserException& e) {
            EXPECT_EQ(e.code, c.code);
            EXPECT_EQ(e.line, c.line);
            EXPECT_EQ(e.row, c.row);
            EXPECT_EQ(e.badLexeme, c.badLexeme);
            EXPECT_EQ(e.message, "");
        }
    }
}

TEST(ParserGrammar, ErrorTextHasTheFixedForm) {
    try {
        ParseText("x = 1;\n\ny = (2;");
        FAIL();
    } catch (const ParserException& e) {
        EXPECT_EQ(e.GetText(),
                  "Parser exception (error string: 'Syntax error', message: '', bad lexeme: '', line: 3, row: 7')");
        // Code that catches the error as a std::exception must see the same text.
        EXPECT_STREQ(e.what(), e.GetText().c_str());
    }
    // The codes run from 0 to 7; the last two entries check that a number on either side of that
    // range still yields a usable string.
    struct {
        int32_t code;
        const char* text;
    } strings[] = {{0, "Custom"},
                   {1, "Lexical table not loaded"},
                   {2, "Parse table not assigned"},
                   {3, "Syntax error"},
                   {4, "Syntax error - cannot reduce"},
                   {5, "Unexpected end of file"},
                   {6, "Unexpected stack index"},
                   {7, "Stack empty"},
                   {8, "Unknown"},
                   {-1, "Unknown"}};
    for (const auto& s : strings) EXPECT_STREQ(ParserErrorString(s.code), s.text);
    EXPECT_EQ(ParserException(ParserError::UnexpectedEndOfFile).GetText(),
              "Parser exception (error string: 'Unexpected end of file', message: '', bad lexeme: '', line: -1, "
              "row: -1')");
}

// Each node carries the line of the token that followed its phrase when it
// was last yielded.
TEST(ParserGrammar, StampsLinesFromTheFollowingToken) {
    auto root = ParseText("x = f(1\n);\ny = 2\n;\n\nz = 3;");
    ASSERT_TRUE(root);
    const AlphaNode* first = root.get();
    ASSERT_EQ(first->kind, AlphaKind::Assign);
    EXPECT_EQ(first->child0->line, 1);  // x, before "="
    EXPECT_EQ(first->child1->line, 2);  // the call, before ";" on line 2
    EXPECT_EQ(first->line, 6);          // re-stamped when the statement list grew on line 6
    const AlphaNode* second = first->next.get();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->line, 6);         // statement yielded before "z"
    EXPECT_EQ(second->child1->line, 4); // 2, before ";" on line 4
    const AlphaNode* third = second->next.get();
    ASSERT_TRUE(third);
    EXPECT_EQ(third->line, 6);          // before the end of the text
}

TEST(ParserGrammar, SetsValueAndKindOfTheNodesItBuilds) {
    // Nodes built for operators get the value 0, while a variable use keeps the unset marker. The
    // difference lets 0 be told apart from "no value set".
    auto root = ParseText("x = -y;");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->value, 0.0f);                     // Assign
    EXPECT_EQ(root->child1->value, 0.0f);             // Negate
    EXPECT_EQ(root->child0->value, kAlphaUnsetValue); // VariableUse
    EXPECT_EQ(root->child1->child0->value, kAlphaUnsetValue);
    EXPECT_TRUE(root->text2.empty());
    auto empty = ParseText("");
    EXPECT_EQ(empty->kind, AlphaKind::Empty);
    EXPECT_EQ(empty->value, 0.0f);
}

// Long lists and deep nesting parse in linear time and are freed without
// recursion.
TEST(ParserGrammar, HandlesLongListsAndDeepNesting) {
    std::string statements;
    for (int i = 0; i < 50000; ++i) statements += "x = x + 1;\n";
    auto list = ParseText(statements);
    int count = 0;
    // Statements are chained through next, so the walk counts statements and does not descend into
    // them.
    for (const AlphaNode* n = list.get(); n; n = n->next.get()) ++count;
    EXPECT_EQ(count, 50000);

    // Parentheses leave no nodes behind, so the constant hangs directly below the assignment
    // however many pairs surround it.
    std::string nested = "x = " + std::string(100000, '(') + "1" + std::string(100000, ')') + ";";
    auto deep = ParseText(nested);
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->child1->kind, AlphaKind::Constant);

    std::string negations = "x = ";
    // The blanks separate the minus signs, so no two of them can be read as one token.
    for (int i = 0; i < 100000; ++i) negations += "- ";
    negations += "1;";
    auto chain = ParseText(negations);
    int depth = 0;
    for (const AlphaNode* n = chain->child1.get(); n; n = n->child0.get()) ++depth;
    // The 100000 negations plus the constant at the bottom of the chain.
    EXPECT_EQ(depth, 100001);
    // Cloning has to cope with the same depth as parsing, so the long chain is copied as well.
    auto copy = CloneAlphaTree(*chain);
    EXPECT_EQ(copy->child1->child0->kind, AlphaKind::Negate);
}

// How deep a tree nests: every link but `next` is one level.
TEST(ParserGrammar, NestingCountsEveryLinkButNext) {
    const struct {
        std::string text;
        int32_t depth;
    } cases[] = {
        {"x;", 0},
        {"-(-1);", 2},
        {std::string(1000, '(') + "x" + std::string(1000, ')') + ";", 0}, // parentheses make no nodes
        {"a = b = 1;", 2},
        {"f(1, 2, 3);", 3},                        // arguments chain through child2
        {"if (a) if (b) c = 1;", 3},               // then bodies and assignments
        {"while (a < 1) {}", 2},                   // conditions hang below their loop
        {"for (i = 0; i < 1; i = i + 1) x;", 3},   // and so do the clauses
    };
    // Testing the depth and the depth less one pins the exact value. "a = b = 1;" has two links
    // from the outer assignment down to b or 1, so it is not deeper than 2 but is deeper than 1.
    // Cases of depth 0 have no lower bound to test.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto root = ParseText(c.text);
        ASSERT_TRUE(root);
        EXPECT_FALSE(AlphaTreeNestedDeeperThan(*root, c.depth));
        if (c.depth > 0) {
            EXPECT_TRUE(AlphaTreeNestedDeeperThan(*root, c.depth - 1));
        }
    }
    std::string list;
    // Each statement is two links deep, from the assignment through the negation to x. The 50000
    // links between statements must add nothing, or the first check would fail.
    for (int i = 0; i < 50000; ++i) list += "x = -x;\n";
    auto statements = ParseText(list);
    EXPECT_FALSE(AlphaTreeNestedDeeperThan(*statements, 2));
    EXPECT_TRUE(AlphaTreeNestedDeeperThan(*statements, 1));
}

TEST(ParserGrammar, CloneCopiesTheParsedFieldsOnly) {
    auto root = ParseText("if (a) f(1, \"s\"); else { b = 2; c; }");
    // These fields are set by hand after parsing, so that the checks on the copy can tell a field
    // that was reset from one that was never filled.
    root->index = 7;
    root->flags = 3;
    // The address serves merely as a non-null value and does not point to a NumObj, so nothing may
    // dereference it.
    root->child4->variable = reinterpret_cast<NumObj*>(root.get());
    root->text2 = "second";
    auto copy = CloneAlphaTree(*root);
    EXPECT_EQ(test::DumpAlphaChain(copy.get()), test::DumpAlphaChain(root.get()));
    EXPECT_EQ(copy->line, root->line);
    EXPECT_EQ(copy->child1->next->line, root->child1->next->line);
    // The second text is carried over, unlike the index, the flags and the variable, which return
    // to 0 and null in the copy.
    EXPECT_EQ(copy->text2, "second");
    EXPECT_EQ(copy->index, 0);
    EXPECT_EQ(copy->flags, 0);
    EXPECT_EQ(copy->child4->variable, nullptr);
    // Children must be new nodes, since two trees owning the same child would both delete it.
    EXPECT_NE(copy->child0.get(), root->child0.get());
}

TEST(ParserGrammar, AnalyzerWithoutTablesReportsWhichIsMissing) {
    // Keeps both shared tables loaded, so what is missing below comes from the constructor
    // arguments alone. The first argument asks for the parse table and the second for the lexer.
    AlphaCreatingParser tables;
    struct NoTable : SyntaxAnalyzer {
        NoTable() : SyntaxAnalyzer(false, true) {}
    } noTable;
    try {
        noTable.Parse("x;");
        FAIL();
    } catch (const ParserException& e) {
        EXPECT_EQ(e.code, ParserError::ParseTableNotAssigned);
        // The missing table is noticed before any token is read, so there is no position to
        // report.
        EXPECT_EQ(e.line, -1);
        EXPECT_EQ(e.row, -1);
    }
    struct NoLexer : SyntaxAnalyzer {
        NoLexer() : SyntaxAnalyzer(true, false) {}
    } noLexer;
    try {
        noLexer.Parse("x;");
        FAIL();
    } catch (const ParserException& e) {
        EXPECT_EQ(e.code, ParserError::LexicalTableNotLoaded);
        EXPECT_EQ(e.line, -1);
    }
}

TEST(ParserGrammar, EntryAtChecksItsIndex) {
    AlphaCreatingParser tables;
    struct Probe : SyntaxAnalyzer {
        Probe() : SyntaxAnalyzer(true, true) {}
        std::vector<int32_t> codes;
        // Runs its checks in the middle of a parse, when the stack holds the entries of the phrase
        // being reduced, and then hands over to the base class so that the parse goes on normally.
        ReducedNode Reduce(int32_t production, int32_t length) override {
            if (production == 62) { // Expression -> Literal
                // This production has one symbol on its right side, so 0 is the sole valid index,
                // and -1 and 1 lie just outside it.
                for (int32_t k : {-1, 1}) {
                    try {
                        // Caught on the spot, because an exception leaving this method would end
                        // the parse before the second index is tried.
                        EntryAt(k);
                    } catch (const ParserException& e) {
                        codes.push_back(e.code);
                    }
                }
            }
            return SyntaxAnalyzer::Reduce(production, length);
        }
    } probe;
    probe.Parse("x = 1;");
    // Two codes and no more, because the text contains a single literal and the production is
    // therefore reduced once.
    EXPECT_EQ(probe.codes, (std::vector<int32_t>{ParserError::UnexpectedStackIndex, ParserError::UnexpectedStackIndex}));
}

TEST(ParserGrammar, TablesAreReleasedAndLoadedAgain) {
    {
        // The inner scope ends this object's life before the tables are released, so nothing alive
        // still relies on them.
        AlphaCreatingParser tables;
        EXPECT_NE(SharedParseTable(), nullptr);
        EXPECT_NE(SharedLexer(), nullptr);
    }
    ReleaseParserTables();
    EXPECT_EQ(SharedParseTable(), nullptr);
    EXPECT_EQ(SharedLexer(), nullptr);
    // ParseText creates its own AlphaCreatingParser, which must load the tables afresh now that
    // both shared pointers are null.
    EXPECT_EQ(Dump("x = 1;"), "(x = 1)");
}

} // namespace
} // namespace tarvik
