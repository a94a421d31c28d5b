// The builder fuses what it knows when it builds a tree: element reads and
// stores straight into the vector's list, index reads in place ("v[i - 1]"),
// operators over leaves run by their parents, conditions and number stores
// that compute in place, typed division, sums of element reads run by their
// top node, counted loops that run their condition and step. Built plain (the fusion off), the
// same procedure must give the same results to the bit: values, results,
// failures and their texts, and the state the nodes keep (the element
// nodes' current index, the last divisor).
#include "core/base/clock.h"
#include "core/exception_code.h"
#include "language/eval/call_nodes.h"
#include "language/eval/operator_nodes.h"
#include "language/eval/statement_nodes.h"
#include "language/eval/sum_nodes.h"
#include "language/eval/value_nodes.h"
#include "language/functions/function_library.h"
#include "language/procedures/procedure.h"
#include "language/procedures/procedure_script.h"
#include "language/tests/racing_clock.h"
#include "language/values/object_values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace tarvik {
namespace {

uint32_t Bits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Every number of the script's variables, vector elements included, as bits.
void AddValues(const NumObjList& list, std::vector<uint32_t>& out)
{
    for (const auto& value : list.Values()) {
        switch (value->Kind()) {
        case KindFloat: out.push_back(Bits(*static_cast<const float*>(value->Storage()))); break;
        case KindLong:
        case KindInt: out.push_back(static_cast<uint32_t>(*static_cast<const int32_t*>(value->Storage()))); break;
        case KindVector:
            for (int k = 0; k < value->GetElementCount(); ++k)
                out.push_back(Bits(value->GetElement(k)->GetFloat()));
            break;
        default: break;
        }
    }
}

// The state the nodes keep, in tree order.
void AddNodeState(const HighSpeedAlphaNode* node, std::vector<uint32_t>& out)
{
    if (!node)
        return;
    if (const auto* indexed = dynamic_cast<const HSANIndexedNO*>(node))
        out.push_back(static_cast<uint32_t>(indexed->currentIndex));
    if (const auto* divide = dynamic_cast<const HSANDivide*>(node))
        out.push_back(Bits(divide->LastDivisor()));
    if (const auto* test = dynamic_cast<const HSANComputeIf*>(node))
        AddNodeState(test->condition.get(), out);
    if (const auto* loop = dynamic_cast<const HSANComputeForLoop*>(node)) {
        AddNodeState(loop->condition.get(), out);
        AddNodeState(loop->step.get(), out);
    }
    if (const auto* call = dynamic_cast<const HSANFunctionCall*>(node))
        for (const HSANParameter* argument = call->argumentChain.get(); argument;
             argument = argument->nextArgument.get())
            AddNodeState(argument->first.get(), out);
    AddNodeState(node->first.get(), out);
    AddNodeState(node->second.get(), out);
    if (const auto* statement = dynamic_cast<const HSANCompute*>(node))
        AddNodeState(statement->next.get(), out);
}

struct Snapshot {
    bool compiled = false;
    std::vector<std::string> compileMessages;
    std::vector<std::string> runs; // failure of each run, or its result
    std::vector<uint32_t> values;
    std::vector<uint32_t> nodes;
};

std::string RunText(const ScriptOutcome& outcome)
{
    if (outcome.failed)
        return "failed " + std::to_string(outcome.error.code) + " " + std::to_string(outcome.error.value) + " " +
               std::to_string(Bits(outcome.error.number)) + " " + outcome.error.text;
    return "result " + std::to_string(Bits(outcome.result));
}

// Compiles the text with the fusion on or off and runs it `runs` times.
Snapshot RunWith(bool fused, const std::string& text, int runs = 2)
{
    const bool kept = evaluationFusion;
    evaluationFusion = fused;
    Snapshot snapshot;
    ProcedureScript script;
    std::string problem;
    EXPECT_TRUE(script.Read(text, problem)) << problem;
    for (int run = 0; run < runs; ++run) {
        const ScriptOutcome outcome = script.Run();
        snapshot.compiled = outcome.compiled;
        snapshot.compileMessages = outcome.compileMessages;
        snapshot.runs.push_back(RunText(outcome));
        if (!outcome.compiled)
            break;
    }
    AddValues(script.Variables(), snapshot.values);
    AddValues(script.GetProcedure().locals, snapshot.values);
    if (HighSpeedAlphaNode* program = script.GetProcedure().program.get()) {
        AddNodeState(program, snapshot.nodes);
        // The reset pass walks the fused tree as the plain one.
        program->Reset();
    }
    evaluationFusion = kept;
    return snapshot;
}

// An object with the number variables of kNumbers, whose procedure shares
// its tree with every other of the same text.
class Sharer final : public ProcedureOwner {
public:
    explicit Sharer(const std::string& text)
    {
        dynamics.AddLocalFloat("f")->SetFloat(2.5f);
        dynamics.AddLocalFloat("g")->SetFloat(-1.75f);
        dynamics.AddLocalFloat("h");
        dynamics.AddLocalInt("i")->SetFloat(3);
        dynamics.AddLocalInt("j")->SetFloat(-2);
        dynamics.AddLocalInt("k");
        dynamics.AddLocalFloat("r");
        procedure.Bind(this, true, 1, 0, 0);
        procedure.SetText(text);
    }
    int32_t GetItemNumber() const override { return 1; }
    NumObjList* GetStaticVariables() override { return &statics; }
    NumObjList* GetDynamicVariables() override { return &dynamics; }
    PortListView* GetPortList() override { return nullptr; }

    NumObjList statics{ScopeStatic};
    NumObjList dynamics{ScopeDynamic};
    ProcedureForSimObj procedure;
};

// Two objects of one text run in turn: the second reads its variables
// through its frame in the tree the first built.
Snapshot RunShared(bool fused, const std::string& text, bool& shared)
{
    const bool kept = evaluationFusion;
    evaluationFusion = fused;
    GetFunctionLibrary().CreateBuiltIns();
    Snapshot snapshot;
    std::vector<std::unique_ptr<Sharer>> sharers;
    sharers.push_back(std::make_unique<Sharer>(text));
    sharers.push_back(std::make_unique<Sharer>(text));
    snapshot.compiled = sharers[0]->procedure.Compile() && sharers[1]->procedure.Compile();
    for (int run = 0; run < 2 && snapshot.compiled; ++run)
        for (auto& sharer : sharers) {
            ScriptOutcome outcome;
            try {
                outcome.result = sharer->procedure.Run();
            } catch (const ExceptionCode& error) {
                outcome.failed = true;
                outcome.error = error;
            }
            snapshot.runs.push_back(RunText(outcome));
        }
    for (auto& sharer : sharers) {
        AddValues(sharer->dynamics, snapshot.values);
        if (auto* hold = dynamic_cast<HSANSharedTree*>(sharer->procedure.program.get())) {
            shared = true;
            AddNodeState(hold->Tree(), snapshot.nodes);
        }
    }
    evaluationFusion = kept;
    return snapshot;
}

void ExpectSame(const std::string& text, int runs = 2)
{
    const Snapshot plain = RunWith(false, text, runs);
    const Snapshot fused = RunWith(true, text, runs);
    ASSERT_TRUE(plain.compiled) << text << (plain.compileMessages.empty() ? "" : plain.compileMessages[0]);
    EXPECT_EQ(fused.compiled, plain.compiled) << text;
    EXPECT_EQ(fused.runs, plain.runs) << text;
    EXPECT_EQ(fused.values, plain.values) << text;
    EXPECT_EQ(fused.nodes, plain.nodes) << text;
}

void ExpectSameShared(const std::string& text)
{
    bool plainShared = false;
    bool fusedShared = false;
    const Snapshot plain = RunShared(false, text, plainShared);
    const Snapshot fused = RunShared(true, text, fusedShared);
    ASSERT_TRUE(plain.compiled) << text;
    EXPECT_TRUE(plainShared && fusedShared) << text;
    EXPECT_EQ(fused.runs, plain.runs) << text;
    EXPECT_EQ(fused.values, plain.values) << text;
    EXPECT_EQ(fused.nodes, plain.nodes) << text;
}

const char* const kVariables = "// var float f = 2.5\n// var float g = -1.75\n// var float h = 0\n"
                               "// var int i = 3\n// var int j = -2\n// var int k\n// var float r\n"
                               "// var vector<float> v[6] = 0.5,1.5,-2.25,3,4.75,-6\n"
                               "// var vector<int> w[6] = 1,-2,3,-4,5,0\n"
                               "// var vector<double> d[3] = 0.1,0.2,0.3\n";

// The same without vectors, for trees that can be shared.
const char* const kNumbers = "// var float f = 2.5\n// var float g = -1.75\n// var float h = 0\n"
                             "// var int i = 3\n// var int j = -2\n// var int k\n// var float r\n";

TEST(EvaluationFusion, HandPickedCasesAgreeWithThePlainNodes)
{
    const char* const cases[] = {
        // Element reads by every index form, in range and out of it (code 5
        // with the index as the failure's number, the current index kept).
        "r = v[i] + v[i - 1] + v[i + 1] + v[2 + i] + w[j + 3];",
        "r = v[f] + w[f + 0.4] + v[g + 2] + w[h];",   // float indexes truncate toward zero
        "r = v[i + 3];",                              // 6: one past the end
        "r = w[j];",                                  // -2
        "r = v[0 - 1];",
        "r = v[f - 3];",                              // -0.5 truncates to 0, in range
        "r = v[w[2]] * w[v[3]];",                     // elements as indexes
        "r = d[1] + d[i - 1];",                       // other element kinds convert
        // Stores with the int and float conversions at the edges.
        "w[i] = 0 - 3.9; w[i - 1] = 3.9; v[i + 1] = w[i] * 0.5; k = v[1] * 2.7; k = 0 - v[4];",
        "w[i + 4] = 1;",                              // out of range: the value is not evaluated
        "v[j] = r / 0;",
        // Division keeps its divisor, and by zero skips the dividend.
        "r = (v[1] + w[0]) / w[5]; r = r + v[2] / w[1]; r = f / (i - 3) + g / 4;",
        // Operators over leaves run in place by their parents.
        "r = f * g + i * j; r = r - (f - g) * (i + j); k = i + 1; k = k * j - f;",
        "r = (f < g) + (i >= j) * 2 + (v[1] == 1.5) * 4 + (w[1] != -2) * 8 + (h <= 0) * 16 + (g > f) * 32;",
        "h = 0 / 0; r = (h == h) + (h != h) * 2 + (h < 1) * 4; if (h) r = r + 100; if (h + 1) r = r + 1000;",
        "if (v[i] > w[i]) r = 1; else r = 2; if (i - 3) r = r + 10; if (f * 0) r = r + 100;",
        // Loops whose conditions, bodies and steps run in place.
        "for (k = 0; k < 6; k = k + 1) v[k] = (v[k - 1 + (k == 0)] + v[k] + w[k]) / 3;",
        "k = 0; while (k < 10) { r = r + v[k]; k = k + 1; }",  // runs past the end: code 5 at k = 6
        "k = 5; do { w[k] = w[k] + k; k = k - 1; } while (k >= 0);",
        "for (i = 1; i < 5; i = i + 1) { v[i] = (v[i - 1] + v[i] + v[i + 1]) / 3; w[i] = v[i] * 10; }",
        "k = 0; while (k < 3) { k = k + 1; if (v[k] > 1) return v[k]; }",
        "r = _max(v[i], w[i - 1]) + _sqrt(v[4] * 2) + _min(f, v[j + 3]);",
        // Sums of element reads run by their top node: float and int
        // elements, subtractions anywhere, chains longer than the fused
        // node holds, a failing read in the middle (the reads before it keep
        // their index, those after it the old one), sums as conditions,
        // indexes, divisions' operands and operands of other operators.
        "r = v[0] + v[1] + v[2] - v[3] + w[4] - w[i] + v[i - 1]; h = v[0] - v[1] - v[2];",
        "r = w[0] - w[1] + w[2]; k = w[1] + w[2] + w[3] + w[4];",
        "r = v[0] + v[1] + v[2] + v[3] + v[4] + v[5] + v[0] + v[1] + v[2] + v[3] + v[4];",
        "r = v[1] + v[2] + v[0]; r = v[1] + v[i + 3] + v[0];",
        "r = w[1] + w[2] + w[j];",
        "if (v[0] + v[1] + v[2]) r = 1; r = r + w[v[0] + v[1] + w[0] - 1]; if (w[1] + w[3] + w[5] > 0) r = r + 10;",
        "r = (v[i - 1] + v[i] + v[i + 1]) / 3 * (w[0] + w[1] + w[2]) - (v[0] - v[1] - v[2]) / (w[5] + w[5] + w[5]);",
        "h = 0 / 0; v[1] = h; r = (v[0] + v[1] + v[2]) + (v[0] + v[1] + v[2] == v[0] + v[1] + v[2]);",
        "r = v[0] + (v[1] + v[2]) + v[3]; r = r + (v[1] + v[2] + v[3]) + v[4] + v[5];",
        "r = d[0] + d[1] + d[2] + v[0] + v[1];",
        // Sums over one vector at one variable read it once: every index
        // form, a read past either end in the middle or at the end, other
        // vectors or variables mixed in.
        "r = v[i - 1] + v[i] + v[i + 1]; h = v[f - 1] + v[f] - v[f + 1] + v[f + 2]; r = r + v[k] + v[k] + v[1 + k];",
        "r = v[i - 1] + v[i] + v[i + 3];",
        "r = v[i] - v[i - 1] - v[i - 4] + v[i + 1];",
        "r = v[i] + w[i] + v[i - 1]; h = v[i] + v[j + 3] + v[k]; k = w[i - 1] + w[i] + w[i + 1];",
        "for (i = 1; i < 5; i = i + 1) v[i] = (v[i - 1] + v[i] + v[i + 1]) / 3; r = v[i - 2] - v[i - 1] + v[i];",
        // Counted loops: int and float counters, every comparison, bounds of
        // every leaf form, steps up and down by whole and fractional
        // constants, bodies that change the counter or the bound, return from
        // the body, a read past the end, a NaN bound, a counter on the right.
        "for (k = 0; k < 6; k = k + 1) r = r + v[k];",
        "for (k = 5; k >= 0; k = k - 1) w[k] = k * 2;",
        "for (k = 10; k > 0; k = k - 3) r = r + k;",
        "for (k = 0; k != 6; k = k + 2) r = r + w[k];",
        "for (k = 0; k <= i; k = k + 1) r = r + 1; for (k = 0; k == 0; k = k + 1) r = r + 5;",
        "for (k = 0; k < f; k = k + 1.5) r = r + k; for (h = 0; h < 4; h = h + 0.5) r = r + 1;",
        "for (f = 0.5; f <= 3; f = f + 0.75) r = r + f; for (h = 3; h > 0 - 1; h = h - 0.25) r = r * 0.5 + h;",
        "for (k = 0; k < i; k = k + 1) i = i - 1; r = k;",
        "for (k = 0; k < 20; k = k + 1) k = k + 2; r = k;",
        "for (k = 0; k < 6; k = k + 1) if (k > 3) return k;",
        "for (k = 0; k < 6; k = k + 1) { r = r + v[k]; w[k] = k; if (r > 100) r = 0; }",
        "for (k = 0; k < 8; k = k + 1) r = r + v[k];",
        "h = 0 / 0; for (k = 0; k < h; k = k + 1) r = r + 1; for (f = h; f < 3; f = f + 1) r = r + 2;",
        "for (k = 0; 6 > k; k = k + 1) r = r + v[k]; for (k = 0; k < 6; k = 1 + k) r = r + w[k];",
        "for (k = 0; k < 3; k = k + 1) for (i = 0; i < k; i = i + 1) r = r + v[i] * w[k];",
        "for (k = 1; k < 5; k = k + 1) v[k] = (v[k - 1] + v[k] + v[k + 1]) / 3;",
        "for (k = 0; k < j + 5; k = k + 1) r = r + 1; for (k = 0; k < v[2] + 9; k = k + 1) r = r + 1;",
        // While loops whose body ends with the counter's step.
        "h = 0; while (h <= 2) { r = r + h * v[1]; h = h + 0.5; } k = 5; while (k > 0) k = k - 2;",
        "k = 0; while (k != 4) { if (k > 2) return k; k = k + 1; }",
        "k = 0; while (k < 3) { k = k + 1; r = r + k; } i = 0; while (i < 4) { r = r + 1; k = i + 1; i = k; }",
        "k = 0; while (k < 6) { r = r + v[k]; w[k] = r; k = k + 1; } while (k < 9) { k = k + 1; }",
    };
    for (const char* body : cases)
        ExpectSame(std::string(kVariables) + body + "\n");

    const char* const shared[] = {
        "r = f * g + i * j; k = i - 1; if (f > g) r = r + 1; if (i - 3) r = r + 10;",
        "for (k = 0; k < 4; k = k + 1) r = r + f * k; while (j < 3) j = j + 1; h = 0 / 0; if (h < 1) r = 7;",
        "k = f * 2.7; i = 0 - f * 1.5; r = (k == 6) + (i != -3) * 2 + f / (i - i);",
        // Counted loops whose counter and bound are read through the frame.
        "for (k = 0; k < i; k = k + 1) r = r + f; for (h = 0; h <= f; h = h + 0.5) j = j + 1;",
        "for (k = 9; k > j; k = k - 2) { r = r + k; i = i + 1; } for (i = 0; i < 3; i = i + 1) k = k + i;",
        "k = 0; while (k < i) { r = r + f; k = k + 1; } h = 3; while (h > g) { r = r - h; h = h - 1.25; }",
    };
    for (const char* body : shared)
        ExpectSameShared(std::string(kNumbers) + body + "\n");
}

// Random expressions over leaves, elements and operators, as values,
// indexes, conditions and loop bodies.
class Generator {
public:
    // Without elements, a program's tree can be shared.
    // Extended, it also makes sums of element reads and counted loops.
    Generator(uint32_t seed, bool elements, bool extended = false)
        : random_(seed), elements_(elements), extended_(extended) {}

    std::string Program()
    {
        std::string text = elements_ ? kVariables : kNumbers;
        const int statements = 1 + Draw(4);
        for (int s = 0; s < statements; ++s)
            text += Statement();
        return text;
    }

private:
    int Draw(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }

    std::string Leaf()
    {
        static const char* const leaves[] = {"f", "g", "h", "i", "j", "k", "r", "2", "0.5", "3", "0", "1.25"};
        return leaves[Draw(12)];
    }
    std::string Index()
    {
        static const char* const indexes[] = {"i", "j", "k", "f", "i - 1", "i + 1", "1 + i", "j + 3", "k - 2",
                                              "g + 2", "2", "i * 0.5"};
        if (Draw(8) == 0)
            return Expression(1);
        return indexes[Draw(12)];
    }
    std::string Element()
    {
        if (!elements_)
            return Draw(2) ? "f" : "j";
        return std::string(Draw(2) ? "v[" : "w[") + Index() + "]";
    }
    // Element reads added and subtracted, left to right.
    std::string Sum()
    {
        std::string text = Element();
        const int terms = 2 + Draw(9);
        for (int t = 1; t < terms; ++t)
            text += (Draw(3) == 0 ? " - " : " + ") + Element();
        return "(" + text + ")";
    }
    // A counted loop over k (int) or h (float) that ends by its condition:
    // the step moves the counter toward a bound the body does not change.
    std::string CountedLoop()
    {
        const bool isInt = Draw(2) != 0;
        const std::string counter = isInt ? "k" : "h";
        static const char* const starts[] = {"0", "1", "5", "0 - 2", "2.5"};
        static const char* const bounds[] = {"4", "0", "i", "f", "j", "g", "6.5", "3"};
        static const char* const up[] = {" + 1", " + 2", " + 1.5", " + 0.75"};
        static const char* const down[] = {" - 1", " - 2", " - 1.5", " - 0.75"};
        static const char* const comparisons[] = {" < ", " <= ", " > ", " >= ", " == "};
        const int comparison = Draw(5);
        // An int counter stepped by less than one would stay where it is.
        const int step = Draw(isInt ? 3 : 4);
        const bool upward = comparison < 2 || (comparison == 4 && Draw(2));
        std::string body = elements_ && Draw(2) ? Element() + " = " + Expression(2) : "r = r + " + Expression(2);
        if (Draw(4) == 0)
            body = "{ " + body + "; if (r > 50) return r; }";
        else
            body += ";";
        const std::string start = counter + " = " + starts[Draw(5)];
        const std::string test = counter + comparisons[comparison] + bounds[Draw(8)];
        const std::string next = counter + " = " + counter + (upward ? up[step] : down[step]);
        // The same loop as a while loop whose body ends with the step.
        if (Draw(3) == 0)
            return start + "; while (" + test + ") { " + body + " " + next + "; }\n";
        return "for (" + start + "; " + test + "; " + next + ") " + body + "\n";
    }
    std::string Expression(int depth)
    {
        if (extended_ && elements_ && Draw(10) == 0)
            return Sum();
        if (depth <= 0 || Draw(3) == 0)
            return Draw(3) == 0 ? Element() : Leaf();
        static const char* const operators[] = {" + ", " - ", " * ", " / ", " < ", " > ",
                                                " <= ", " >= ", " == ", " != "};
        return "(" + Expression(depth - 1) + operators[Draw(10)] + Expression(depth - 1) + ")";
    }
    std::string Statement()
    {
        if (extended_ && Draw(5) == 0)
            return CountedLoop();
        switch (Draw(7)) {
        case 0: return "r = " + Expression(3) + ";\n";
        case 1: return "k = " + Expression(2) + ";\n";
        case 2: return Element() + " = " + Expression(2) + ";\n";
        case 3: return "if (" + Expression(2) + ") r = r + " + Expression(1) + "; else k = k - 1;\n";
        case 4: return "for (k = 0; k < " + std::to_string(2 + Draw(6)) + "; k = k + 1) " + Element() + " = " +
                       Expression(2) + ";\n";
        case 5: return "k = 0; while (" + Expression(1) + " < " + std::to_string(3 + Draw(4)) +
                       ") { k = k + 1; r = r + " + Expression(2) + "; if (k > 8) return k; }\n";
        default: return "k = 0; do { r = r + " + Element() + "; k = k + 1; } while (k < " +
                        std::to_string(1 + Draw(5)) + ");\n";
        }
    }

    std::mt19937 random_;
    bool elements_;
    bool extended_;
};

TEST(EvaluationFusion, GeneratedProgramsAgreeWithThePlainNodes)
{
    Generator generator(20270101, true);
    for (int n = 0; n < 600; ++n) {
        ExpectSame(generator.Program());
        if (HasFailure())
            return;
    }
    // Trees shared by two procedures read their numbers through the frame.
    Generator numbers(20270102, false);
    for (int n = 0; n < 300; ++n) {
        ExpectSameShared(numbers.Program());
        if (HasFailure())
            return;
    }
    // With sums of elements and counted loops.
    Generator extended(20270103, true, true);
    for (int n = 0; n < 600; ++n) {
        ExpectSame(extended.Program());
        if (HasFailure())
            return;
    }
    Generator extendedNumbers(20270104, false, true);
    for (int n = 0; n < 300; ++n) {
        ExpectSameShared(extendedNumbers.Program());
        if (HasFailure())
            return;
    }
}

// Calls `visit` on every node of the tree under `node`.
template <class Visit>
void Walk(const HighSpeedAlphaNode* node, Visit& visit)
{
    if (!node)
        return;
    visit(*node);
    if (const auto* test = dynamic_cast<const HSANComputeIf*>(node))
        Walk(test->condition.get(), visit);
    if (const auto* loop = dynamic_cast<const HSANComputeForLoop*>(node)) {
        Walk(loop->condition.get(), visit);
        Walk(loop->step.get(), visit);
    }
    Walk(node->first.get(), visit);
    Walk(node->second.get(), visit);
    if (const auto* statement = dynamic_cast<const HSANCompute*>(node))
        Walk(statement->next.get(), visit);
}

// The comparisons above only prove something where the fused forms are
// built: the loops and sums of the benchmark's shapes are, and near misses
// keep the general forms.
TEST(EvaluationFusion, CountedLoopsAndElementSumsAreBuiltWhereTheyFit)
{
    struct Case {
        const char* body;
        int counted;  // counted for and while loops
        int sums;     // fused sums of element reads
        int stencils; // of those, over one vector at one variable
    };
    const Case cases[] = {
        {"for (i = 1; i < 5; i = i + 1) v[i] = (v[i - 1] + v[i] + v[i + 1]) / 3;", 1, 1, 1},
        {"for (h = 3; h >= 0; h = h - 0.5) r = v[i] - v[j + 3] - v[0];", 1, 1, 0},
        {"for (k = 0; k < i; k = k + 2) r = w[k - 1] + w[k] + w[k + 1];", 1, 1, 0},
        {"for (k = 0; 6 > k; k = k + 1) r = v[k] + v[k] + v[k];", 0, 1, 1},
        {"for (k = 1; k < 6; k = k * 2) r = v[0] + v[1];", 0, 0, 0},
        {"for (k = 0; k < 6; i = k + 1) { r = v[i] + v[i] + d[i]; k = k + 2; }", 0, 0, 0},
        // The sum of the first three terms stays in the tree, as built.
        {"for (k = 0; k < v[1]; k = k + 1) r = r + (v[k] + v[k + 1] + v[k + 2] + v[k + 3]);", 0, 2, 2},
        {"k = 0; while (k < 6) { r = r + v[k]; k = k + 1; } while (k > 0) k = k - 1;", 2, 0, 0},
        {"k = 0; while (k < 6) { k = k + 1; r = r + v[k - 1]; } while (k > 0) k = k - i;", 0, 0, 0},
        // A sum begins with two element reads.
        {"r = r + v[0] + v[1] + v[2];", 0, 0, 0},
    };
    for (const Case& c : cases) {
        ProcedureScript script;
        std::string problem;
        ASSERT_TRUE(script.Read(std::string(kVariables) + c.body + "\n", problem)) << problem;
        ASSERT_TRUE(script.Run().compiled) << c.body;
        int counted = 0;
        int sums = 0;
        int stencils = 0;
        auto visit = [&](const HighSpeedAlphaNode& node) {
            if (const auto* loop = dynamic_cast<const HSANComputeForLoop*>(&node))
                counted += loop->Counted();
            if (const auto* loop = dynamic_cast<const HSANComputeWhile*>(&node))
                counted += loop->Counted();
            if (const auto* sum = dynamic_cast<const ElementTerms*>(&node)) {
                ++sums;
                stencils += sum->Stencil();
            }
        };
        Walk(script.GetProcedure().program.get(), visit);
        EXPECT_EQ(counted, c.counted) << c.body;
        EXPECT_EQ(sums, c.sums) << c.body;
        EXPECT_EQ(stencils, c.stencils) << c.body;
    }
}

// A loop whose condition and body run in place still stops as a runaway,
// with the same message.
TEST(EvaluationFusion, FusedLoopsStopAsRunaways)
{
    const char* const loops[] = {
        "while (v[0] < 1) v[1] = v[1] + 1;",
        "for (k = 0; k < 1; k = k * 1) w[1] = w[1] + k;",
        "do { k = k + 1; } while (k != 0 - 1);",
        // Counted loops, with a body of one statement and of several.
        "for (k = 0; k < 1; k = k + 0) w[1] = w[1] + k;",
        "for (h = 0; h < 1; h = h - 1) { r = r + v[1] + v[2] + v[3]; w[0] = 1; }",
        "k = 0; while (k < 1) { w[1] = w[1] + 1; k = k + 0; }",
    };
    for (const char* loop : loops) {
        RacingClock clock;
        Clock* previous = SetClock(&clock);
        const Snapshot plain = RunWith(false, std::string(kVariables) + loop + "\n", 1);
        clock.ticks = 0;
        const Snapshot fused = RunWith(true, std::string(kVariables) + loop + "\n", 1);
        SetClock(previous);
        ASSERT_EQ(plain.runs.size(), 1u);
        EXPECT_NE(plain.runs[0].find("Procedure stopped after running longer than 30 seconds"), std::string::npos)
            << plain.runs[0];
        EXPECT_EQ(fused.runs, plain.runs) << loop;
    }
}

} // namespace
} // namespace tarvik
