// Evaluation-tree behaviour that procedure texts cannot show directly: the
// runaway stop, the reset pass, destruction of long chains, the default
// getters, the derivative nodes, and the forms the builder picks for
// operands and calls it knows.
#include "core/base/clock.h"
#include "core/exception_code.h"
#include "language/eval/conversion.h"
#include "language/eval/operator_nodes.h"
#include "language/eval/statement_nodes.h"
#include "language/functions/function.h"
#include "language/parser/alpha_node.h"
#include "language/procedures/procedure_script.h"
#include "language/tests/racing_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tarvik {
namespace {

// The loop condition is the constant 1, so Run() can only return if the evaluator stops the loop
// itself. Both halves expect that stop as a failed outcome with code 6: the first names the
// procedure and a line, the second the function whose body holds the loop.
TEST(EvaluationNodes, RunawayLoopStopsWithTheProcedureAndLine)
{
    RacingClock clock;
    Clock* previous = SetClock(&clock);
    ProcedureScript script;
    std::string problem;
    ASSERT_TRUE(script.Read("// var float x\nx = 1;\nwhile (1)\n  x = x + 1;\n", problem)) << problem;
    ScriptOutcome outcome = script.Run();
    // The clock is put back before the ASSERTs below, because a failing ASSERT returns from the
    // test at once and the installed pointer would then outlive the local clock.
    SetClock(previous);
    ASSERT_TRUE(outcome.compiled);
    ASSERT_TRUE(outcome.failed);
    EXPECT_EQ(outcome.error.code, 6);
    EXPECT_NE(outcome.error.text.find("Prgm: Simulate, id=1"), std::string::npos) << outcome.error.text;
    EXPECT_NE(outcome.error.text.find("line 5"), std::string::npos) << outcome.error.text;

    // A loop inside a function body names the function.
    SetClock(&clock);
    ProcedureScript inFunction;
    ASSERT_TRUE(inFunction.Read("// function spin(a) = while (1) a = a + 1; return a;\n// var float x\nx = spin(1);\n",
                                problem))
        << problem;
    outcome = inFunction.Run();
    SetClock(previous);
    ASSERT_TRUE(outcome.failed);
    EXPECT_EQ(outcome.error.code, 6);
    // Only the opening quote and the name are matched, so the check does not depend on what
    // follows the name in the message.
    EXPECT_NE(outcome.error.text.find("in 'spin"), std::string::npos) << outcome.error.text;
}

// The builder gives operators a form per operand type (int and float
// variables, constants, any other node) and hands number arguments straight
// to pure built-ins. Every form must give what the plain arithmetic gives,
// with NaN false in every condition and nested calls of one built-in kept
// apart.
TEST(EvaluationNodes, OperandFormsAndDirectCallsComputeAsThePlainArithmetic)
{
    // These mirror the initial values declared in the script text further down and must be changed
    // together with them. i is an int in the script but a float here, so the expected sums are
    // float arithmetic on both sides.
    const float i = 7, f = 2.5f, g = -4.0f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* expression;
        float expected;
    };
    // The nested calls trace as max(max(7, 2.5), min(-4, max(2.5, 8))) = max(7, -4) = 7 and
    // min(min(7, 2.5), max(-4, min(2.5, -5))) = min(2.5, -4) = -4. _max depends on argument order
    // with NaN, as a > b ? a : b does: a false comparison picks the second argument, so _max(n, 1)
    // is 1 and _max(1, n) is NaN. _atan2 takes x first and y second, the reverse of std::atan2.
    const Case cases[] = {
        {"i + f", i + f},           {"f - i", f - i},           {"i * i", i * i},
        {"f * 3", f * 3},           {"3 - i", 3 - i},           {"(f + 1) * (i - 2)", (f + 1) * (i - 2)},
        {"i + (f * g)", i + f * g}, {"(g - f) - i", (g - f) - i}, {"2 * 0.5", 1.0f},
        {"i < f", 0},               {"f < i", 1},               {"i <= 7", 1},
        {"f >= (i - 4.5)", 1},      {"g > (f - 7)", 1},         {"i == 7", 1},
        {"f != 2.5", 0},            {"(f * 2) == 5", 1},        {"(i + 1) != (f * 4)", 1},
        {"n == n", 0},              {"n != n", 1},              {"n < 1", 0},
        {"n >= 1", 0},              {"!n", 1},                  {"n && 1", 0},
        {"n || 0", 0},              {"(i > 1) && (f < 3)", 1},  {"(i < 1) || !(f < 3)", 0},
        {"_sqrt(f * 10)", std::sqrt(25.0f)},
        {"_max(_max(i, f), _min(g, _max(f, i + 1)))", 7},
        {"_min(_min(i, f), _max(g, _min(f, g - 1)))", -4},
        {"_max(n, 1)", 1},          {"_max(1, n)", nan},
        {"_atan2(f, g)", static_cast<float>(std::atan2(static_cast<long double>(g), static_cast<long double>(f)))},
        {"_mod(i + 10, 5)", 2},     {"_abs(g) + _abs(f)", 6.5f},
    };
    for (const Case& c : cases) {
        ProcedureScript script;
        std::string problem;
        // Each expression is compiled twice, once as an if condition and once as a value, and both
        // results are packed into r. For "i + f" the condition sets r to 1 and the last line makes
        // it 1 * 1000 + 9.5 = 1009.5. For "f != 2.5" both parts are 0. Starting r at 99 exposes an
        // if that runs neither branch, since the result would then be near 99000. _log(-1) is what
        // puts NaN into n.
        const std::string text = std::string("// var int i = 7\n// var float f = 2.5\n// var float g = -4\n"
                                             "// var float n\n// var float r = 99\nn = _log(-1);\n") +
                                 "r = 99; if (" + c.expression + ") r = 1; else r = 0;\n" +
                                 "r = r * 1000 + (" + c.expression + ");\n";
        ASSERT_TRUE(script.Read(text, problem)) << problem;
        const ScriptOutcome outcome = script.Run();
        ASSERT_TRUE(outcome.compiled) << c.expression;
        ASSERT_FALSE(outcome.failed) << c.expression << ": " << outcome.error.text;
        // NaN is the one value unequal to itself, so the second comparison keeps a NaN expectation
        // from counting as true.
        const float truth = (c.expected != 0.0f && c.expected == c.expected) ? 1.0f : 0.0f;
        const float r = script.Variables().Find("r")->GetFloat();
        // NaN needs its own check, because EXPECT_FLOAT_EQ never accepts it, not even against
        // another NaN.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(r)) << c.expression << " gave " << r;
        else
            EXPECT_FLOAT_EQ(r, truth * 1000 + c.expected) << c.expression;
    }

    // A negative root still follows the exponent options when passed straight.
    ProcedureScript root;
    std::string problem;
    // In this mode the root of -4 ends the run with code 6, whereas _log(-1) in the table above
    // runs under the default options and just leaves NaN behind.
    ASSERT_TRUE(root.Read("// option exponent_mode 3\n// var float r\nr = _sqrt(0 - 4);\n", problem)) << problem;
    const ScriptOutcome failed = root.Run();
    ASSERT_TRUE(failed.failed);
    EXPECT_EQ(failed.error.code, 6);
    EXPECT_NE(failed.error.text.find("square root"), std::string::npos) << failed.error.text;
}

// Each node is asked for a kind of value it does not supply, so the call lands in the default
// getter, which throws an ExceptionCode with a text for the kind requested.
TEST(EvaluationNodes, DefaultGettersFailWithTheirTexts)
{
    HSANConstantText text("abc");
    HSANConstant number(2.0f);
    HighSpeedAlphaNode bare;
    // Runs the call and turns its failure into a string that can be compared. A call that does not
    // throw yields "no failure", which then shows up as a readable mismatch. Both returns must
    // deduce to the same type, hence the explicit std::string.
    auto message = [](auto&& call) {
        try {
            call();
        } catch (const ExceptionCode& error) {
            EXPECT_EQ(error.code, 6);
            return error.text;
        }
        return std::string("no failure");
    };
    EXPECT_EQ(message([&] { text.GetNumber(); }), "Looking for a value and found something else.");
    EXPECT_EQ(message([&] { number.GetString(); }), "Looking for a string and found something else.");
    EXPECT_EQ(message([&] { number.GetLocation3D(); }), "Looking for a 3D location and found something else.");
    EXPECT_EQ(message([&] { number.Get3D(); }), "Looking for a 3D variable and found something else.");
    EXPECT_EQ(message([&] { bare.GetNumber(); }), "Looking for a value and found something else.");
    bare.Reset(); // nothing to re-arm, and no failure
}

// A derivative fed by a counter that rises by 2 per evaluation.
struct Rising final : HighSpeedAlphaNode {
    // The step comes before the return, so successive calls give 2, 4, 6. Every evaluation
    // advances the value, so the expected figures hold only if a derivative evaluates its operand
    // once per GetNumber().
    float GetNumber() override { return value += 2.0f; }
    float value = 0.0f;
};

TEST(EvaluationNodes, DerivativesUseTheSecondsPerInterval)
{
    // The options are shared state and the divisor of both derivatives: the first divides by 0.5,
    // the second by 0.5 * 0.5 = 0.25.
    GetEvaluationOptions().secondsPerInterval = 0.5f;
    HSANFirstDerivative first;
    first.first = std::make_unique<Rising>();
    EXPECT_EQ(first.GetNumber(), 0.0f); // no history yet
    EXPECT_EQ(first.GetNumber(), 4.0f); // 2 per 0.5 s
    first.Reset();
    // The operand itself is not rewound and now yields 6. Only the stored history is gone, so the
    // answer is 0 and not (6 - 4) / 0.5 = 4.
    EXPECT_EQ(first.GetNumber(), 0.0f);

    HSANSecondDerivative second;
    second.first = std::make_unique<Rising>();
    // A second derivative needs three samples, so the first two answers are warm-up zeros. The
    // third is computed from 2, 4, 6 as ((6 - 4) - (4 - 2)) / 0.25 = 0.
    EXPECT_EQ(second.GetNumber(), 0.0f);
    EXPECT_EQ(second.GetNumber(), 0.0f);
    EXPECT_EQ(second.GetNumber(), 0.0f); // a steady rise has no second derivative
    // Later tests read the same options. The checks above are EXPECTs, which carry on after a
    // mismatch, so a failed one does not skip this line.
    GetEvaluationOptions().secondsPerInterval = 1.0f;
}

// Counts its resets; a derivative stand-in.
struct Resettable final : HighSpeedAlphaNode {
    float GetNumber() override { return 1.0f; }
    void Reset() override { ++resets; }
    int resets = 0;
};

// The tree is a plain statement followed by an if, whose condition and body each hold a counting
// node. Reset() on the head must travel along next to the if and re-arm its condition, yet leave
// the body alone.
TEST(EvaluationNodes, ResetStopsAtAnIfAndSkipsItsBody)
{
    // Declared ahead of the nodes so that it is destroyed after them, since the if node is
    // constructed with it.
    ProcedureContext context;
    auto chain = std::make_unique<HSANComputePlain>();
    auto branch = std::make_unique<HSANComputeIf>(context, 1);
    auto condition = std::make_unique<Resettable>();
    auto inBody = std::make_unique<Resettable>();
    // The raw pointers are taken before the moves below empty the unique_ptrs. They stay valid as
    // long as chain lives, because the tree then owns both nodes.
    Resettable* conditionSeen = condition.get();
    Resettable* bodySeen = inBody.get();
    auto body = std::make_unique<HSANComputePlain>();
    // The counter sits in first of the body's statement, where a reset that walked into the body
    // would reach it.
    body->first = std::move(inBody);
    body->next = std::make_unique<HSANComputeTerminate>();
    branch->condition = std::move(condition);
    branch->first = std::move(body);
    branch->next = std::make_unique<HSANComputeTerminate>();
    chain->next = std::move(branch);
    chain->Reset();
    EXPECT_EQ(conditionSeen->resets, 1);
    EXPECT_EQ(bodySeen->resets, 0);
}

// Each node owns its successor through next, so plain member destruction would nest one destructor
// call per link. A million links would exhaust an ordinary stack, and so would a GetNumber() that
// called itself for the next statement.
TEST(EvaluationNodes, LongChainsRunAndDestroyWithoutDeepRecursion)
{
    auto head = std::make_unique<HSANComputePlain>();
    HSANCompute* tail = head.get();
    for (int i = 0; i < 1000000; ++i) {
        tail->next = std::make_unique<HSANComputePlain>();
        // tail only observes; the node belongs to the previous node's next, and the whole chain
        // hangs from head.
        tail = tail->next.get();
    }
    tail->next = std::make_unique<HSANComputeTerminate>();
    EXPECT_EQ(head->GetNumber(), 0.0f);
    // Destroying the chain explicitly places the teardown inside the test as a step of its own.
    head.reset();
}


TEST(EvaluationNodes, SecondDerivativeOfASteadyAccelerationAndItsReset)
{
    // y = t * t: the first derivative rises by 2 per step, the second is 2 / s^2.
    struct Squares final : HighSpeedAlphaNode {
        float GetNumber() override
        {
            // The square is taken before t advances, so the samples are 0, 1, 4, 9, 16, 25, 36,
            // one per evaluation.
            float value = t * t;
            t += 1.0f;
            return value;
        }
        float t = 0.0f;
    };
    const float previousSeconds = GetEvaluationOptions().secondsPerInterval;
    GetEvaluationOptions().secondsPerInterval = 0.5f;
    HSANSecondDerivative second;
    second.first = std::make_unique<Squares>();
    EXPECT_EQ(second.GetNumber(), 0.0f); // 0
    EXPECT_EQ(second.GetNumber(), 0.0f); // 1
    EXPECT_EQ(second.GetNumber(), 8.0f); // 4: ((4 - 1) - (1 - 0)) / 0.25
    EXPECT_EQ(second.GetNumber(), 8.0f); // 9
    // Reset() drops the stored samples but does not rewind the operand, which goes on with 16. Two
    // more samples pass before a result is possible again.
    second.Reset();
    EXPECT_EQ(second.GetNumber(), 0.0f); // 16: warming up again
    EXPECT_EQ(second.GetNumber(), 0.0f); // 25
    // Computed from the samples after the reset alone: ((36 - 25) - (25 - 16)) / 0.25 = (11 - 9) /
    // 0.25 = 8.
    EXPECT_EQ(second.GetNumber(), 8.0f); // 36
    GetEvaluationOptions().secondsPerInterval = previousSeconds;
}

// Trees that neither the parser nor the checks hand over, built by hand and
// converted directly: what the conversion reports about them, with the line.
struct OneParameter final : Function {
    OneParameter()
    {
        // The prototype and the parameter list are filled separately here, so the single float
        // added below is what the call in the last row exceeds.
        SetName("one(a)", 0);
        parameters.AddLocalFloat("a");
    }
    std::unique_ptr<Function> CloneForCall(ProcedureContext&) const override { return nullptr; }
};

// Builds a node with a kind, a line and the value 1 but sets no variable, function or child. The
// rows below depend on those bindings being absent.
std::unique_ptr<AlphaNode> Node(int32_t kind, int32_t line)
{
    auto node = std::make_unique<AlphaNode>();
    node->kind = kind;
    node->line = line;
    node->value = 1.0f;
    return node;
}

TEST(EvaluationNodes, ConversionReportsUncheckedTrees)
{
    OneParameter one;
    struct Case {
        const char* name;
        // A plain function pointer, which the captureless lambdas in the table convert to. They
        // cannot capture the test's function object, so it is passed in as an argument. Building
        // the tree on demand also avoids storing move-only nodes in a const table.
        std::unique_ptr<AlphaNode> (*tree)(Function& function);
        std::string text;
        int32_t line;
    };
    const Case cases[] = {
        {"variable without its value", [](Function&) { return Node(AlphaKind::VariableUse, 7); },
         "HSAN: Unable to finish build operation.  Corrupt variable.", 7},
        {"object member without its object", [](Function&) { return Node(AlphaKind::ObjectParameterFloat, 6); },
         "HSAN: Unable to finish build operation.  Corrupt variable.", 6},
        {"include the checks did not replace", [](Function&) { return Node(AlphaKind::Include, 3); },
         "During conversion to high speed, encountered an unknown AlphaNode type = '110'.", 3},
        {"function name", [](Function&) { return Node(AlphaKind::FunctionName, 4); },
         "During conversion to high speed, encountered an unknown AlphaNode type = '0'.", 4},
        {"assignment to an unbound variable",
         [](Function&) {
             auto assign = Node(AlphaKind::Assign, 5);
             // The destination is a variable node with no variable bound, while the source in
             // child1 is an ordinary constant, so only the destination is at fault.
             assign->child0 = Node(AlphaKind::VariableUse, 5);
             assign->child1 = Node(AlphaKind::Constant, 5);
             return assign;
         },
         "SYSTEM ERROR: HSANAssign missing destination variable.", -1},
        {"more arguments than the function declares",
         [](Function& function) {
             auto call = Node(AlphaKind::FunctionCall, 2);
             call->function = &function;
             call->child0 = Node(AlphaKind::Constant, 2);
             // Arguments form a list: the first is the call's child0 and each further one is the
             // child2 of the argument before it. This adds a second argument to a function that
             // has one parameter.
             call->child0->child2 = Node(AlphaKind::Constant, 2);
             return call;
         },
         "SYSTEM ERROR: HSANParameter failed to locate a parameter in the function call.", -1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // A fresh sink per row, so the count of one checked below belongs to this tree alone.
        std::vector<MessageRecord> messages;
        ProcedureContext context;
        context.messageSink = &messages;
        context.hasOwnerItem = true; // a context without any owner records nothing
        std::unique_ptr<AlphaNode> tree = row.tree(one);
        BuildEvaluationNode(*tree, context);
        // An ASSERT, because the next two lines index the first message and must not run on an
        // empty list.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, row.text);
        EXPECT_EQ(messages[0].line, row.line);
    }
}

} // namespace
} // namespace tarvik
