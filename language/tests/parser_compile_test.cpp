// CompileProcedureText: parse, then the checks of the procedure's context.
#include "language/parser/compile_procedure.h"
#include "language/parser/parser_exception.h"
#include "language/tests/parser_tree_dump.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tarvik {
namespace {

struct FakeContext : CompileContext {
    int calls = 0;
    int32_t kind = -1;
    IncludeStack* includes = nullptr;
    bool includesEmpty = false;
    std::string checkedTree;
    bool result = true;
    bool errors = false;
    std::function<void(AlphaNode&)> during;

    bool CheckTree(AlphaNode& root, int32_t procedureKind, IncludeStack& stack) override {
        ++calls;
        kind = procedureKind;
        includes = &stack;
        includesEmpty = stack.empty();
        checkedTree = test::DumpAlphaChain(&root);
        if (during) during(root);
        return result;
    }
    bool HasErrors() const override { return errors; }
};

TEST(ParserCompile, EmptyTextIsAnEmptyProgramWithoutChecks) {
    FakeContext context;
    std::string errorText = "earlier";
    bool errorFlag = true;
    auto root = CompileProcedureText(context, "", errorText, errorFlag, 0, nullptr);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->kind, AlphaKind::Empty);
    EXPECT_EQ(errorText, "earlier");
    EXPECT_TRUE(errorFlag);
    EXPECT_EQ(context.calls, 0);
}

TEST(ParserCompile, ChecksTheParsedTreeWithKindAndIncludes) {
    FakeContext context;
    std::string errorText;
    bool errorFlag = false;
    auto root = CompileProcedureText(context, "x = 1; // done", errorText, errorFlag, 4, nullptr);
    ASSERT_TRUE(root);
    EXPECT_EQ(test::DumpAlphaChain(root.get()), "(x = 1)");
    EXPECT_EQ(context.checkedTree, "(x = 1)");
    EXPECT_EQ(context.kind, 4);
    EXPECT_TRUE(context.includesEmpty);
    EXPECT_FALSE(errorFlag);
    EXPECT_TRUE(errorText.empty());

    IncludeStack stack{nullptr};
    CompileProcedureText(context, "/* only a comment */", errorText, errorFlag, 1, &stack);
    EXPECT_EQ(context.includes, &stack);
    EXPECT_EQ(context.checkedTree, "{}");
}

TEST(ParserCompile, ParseErrorsBecomeTheErrorText) {
    FakeContext context;
    std::string errorText = "earlier";
    bool errorFlag = false;
    EXPECT_EQ(CompileProcedureText(context, "x = 1;\nif (x) y = ;", errorText, errorFlag, 0, nullptr), nullptr);
    EXPECT_EQ(errorText,
              "Parser exception (error string: 'Syntax error', message: '', bad lexeme: '', line: 2, row: 12')");
    EXPECT_TRUE(errorFlag);
    EXPECT_EQ(context.calls, 0);

    errorFlag = false;
    EXPECT_EQ(CompileProcedureText(context, "x = 1;\nx = 08;", errorText, errorFlag, 0, nullptr), nullptr);
    EXPECT_EQ(errorText,
              "Parser exception (error string: 'Syntax error', message: '', bad lexeme: '08;', line: 2, row: 5')");
    EXPECT_TRUE(errorFlag);
}

TEST(ParserCompile, FailedChecksGiveNoTreeAndLeaveTheFlag) {
    std::string errorText = "kept";
    bool errorFlag = false;
    FakeContext refusing;
    refusing.result = false;
    EXPECT_EQ(CompileProcedureText(refusing, "x = 1;", errorText, errorFlag, 0, nullptr), nullptr);
    FakeContext reporting;
    reporting.errors = true;
    EXPECT_EQ(CompileProcedureText(reporting, "x = 1;", errorText, errorFlag, 0, nullptr), nullptr);
    EXPECT_FALSE(errorFlag);
    EXPECT_EQ(errorText, "kept");

    FakeContext throwing;
    throwing.during = [](AlphaNode&) { throw std::runtime_error("lookup failed"); };
    EXPECT_EQ(CompileProcedureText(throwing, "x = 1;", errorText, errorFlag, 0, nullptr), nullptr);
    EXPECT_EQ(errorText, "General Syntax Error.");
    EXPECT_TRUE(errorFlag);
}

// An included procedure compiles during the checks of the outer one, on the
// same shared lexer.
TEST(ParserCompile, NestedCompileDuringTheChecks) {
    FakeContext inner;
    FakeContext outer;
    std::string innerText;
    bool innerFlag = false;
    outer.during = [&](AlphaNode& root) {
        root.child0 = CompileProcedureText(inner, "y = 2; z = 3;", innerText, innerFlag, 1, nullptr);
    };
    std::string errorText;
    bool errorFlag = false;
    auto root = CompileProcedureText(outer, "#include(Tank);", errorText, errorFlag, 1, nullptr);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->kind, AlphaKind::Include);
    ASSERT_TRUE(root->child0);
    EXPECT_EQ(test::DumpAlphaChain(root->child0.get()), "{(y = 2); (z = 3)}");
    EXPECT_FALSE(innerFlag);
}

// Every node of `root`'s tree, iteratively; the count and whether all of
// them come from an arena.
std::pair<int, bool> NodesInArena(const AlphaNode& root) {
    int count = 0;
    bool all = true;
    std::vector<const AlphaNode*> pending{&root};
    while (!pending.empty()) {
        const AlphaNode* node = pending.back();
        pending.pop_back();
        ++count;
        all = all && node->InArena();
        for (int i = 0; i < AlphaNode::kLinkCount; ++i)
            if (node->Link(i)) pending.push_back(node->Link(i).get());
    }
    return {count, all};
}

// A kept tree, the tree included into it during its checks and a clone made
// for it all come from its arena; nodes deleted one by one on the way (the
// parser's transient ones, a replaced subtree) and texts too long to be kept
// inside a string go with it, which the leak and address checks of the test
// build watch.
TEST(ParserCompile, KeptTreesTakeTheirNodesFromTheirArena) {
    const std::string longText = "a string constant far longer than any short-string buffer";
    FakeContext inner;
    FakeContext outer;
    std::string innerText;
    bool innerFlag = false;
    outer.during = [&](AlphaNode& root) {
        root.child0 = CompileProcedureText(inner, "y = max(2, 3); trace(\"" + longText + "\");", innerText,
                                           innerFlag, 1, nullptr);
        root.child1 = CloneAlphaTree(*root.child0);
        root.child1 = CloneAlphaTree(*root.child0); // the first clone is deleted in the arena
    };
    std::string errorText;
    bool errorFlag = false;
    AlphaTree tree;
    {
        AlphaArenaScope scope(tree.Arena());
        tree.Set(CompileProcedureText(outer, "#include(Tank);", errorText, errorFlag, 1, nullptr));
        // A failed parse in the same arena leaves nothing behind either.
        EXPECT_FALSE(CompileProcedureText(outer, "x = (;", errorText, errorFlag, 1, nullptr));
    }
    ASSERT_TRUE(tree);
    ASSERT_TRUE(tree->child0 && tree->child1);
    EXPECT_EQ(test::DumpAlphaChain(tree->child1.get()), test::DumpAlphaChain(tree->child0.get()));
    EXPECT_NE(test::DumpAlphaChain(tree->child0.get()).find(longText), std::string::npos);
    const auto [count, all] = NodesInArena(*tree);
    EXPECT_GT(count, 10);
    EXPECT_TRUE(all);

    // Outside a scope, nodes come from the shared pool and are deleted link
    // by link; below a pooled root, arena nodes are released on the way.
    auto pooled = CloneAlphaTree(*tree);
    EXPECT_FALSE(NodesInArena(*pooled).second);
    AlphaTree mixed;
    mixed.Set(std::make_unique<AlphaNode>());
    {
        AlphaArenaScope scope(mixed.Arena());
        mixed->child0 = CloneAlphaTree(*tree);
    }
    EXPECT_FALSE(mixed->InArena());
    EXPECT_TRUE(NodesInArena(*mixed->child0).second);
    mixed.reset();
    EXPECT_FALSE(mixed);

    // Moved, the tree keeps its arena; reset, both go.
    AlphaTree moved = std::move(tree);
    EXPECT_FALSE(tree);
    EXPECT_EQ(NodesInArena(*moved).first, count);
    moved.reset();
    EXPECT_EQ(moved, nullptr);
}

} // namespace
} // namespace tarvik
