// The function library's look-ups and additions, user-defined prototypes and
// the compile-time argument checks.
#include "core/archive/archive.h"
#include "language/functions/custom_function.h"
#include "language/functions/function_library.h"
#include "language/functions/math_functions.h"
#include "language/parser/alpha_node.h"
#include "language/procedures/procedure_script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace tarvik {
namespace {

// Gives each test its own library filled with the built-ins, so functions added by one test are
// not in another's.
class FunctionLibraryTest : public ::testing::Test {
protected:
    void SetUp() override { library.CreateBuiltIns(); }
    // Must stay ahead of library: members are constructed in declaration order, so the converter
    // is ready before any function is created.
    ProcedureScript unitsReady; // initialises the unit converter the parameters need
    FunctionLibrary library;
};

TEST_F(FunctionLibraryTest, FindsByKeyAndCount)
{
    Function* abs = library.Find("_abs");
    ASSERT_NE(abs, nullptr);
    EXPECT_EQ(abs->GetName(), "_abs(x)");
    // The key is the part before the parenthesis, so a different parameter name still finds the
    // same function. Letter case does count, as the look-up of _ABS shows.
    EXPECT_EQ(library.Find("_abs(y)"), abs);
    EXPECT_EQ(library.Find("_abs(x)"), abs);
    EXPECT_EQ(library.Find("_ABS"), nullptr);
    EXPECT_EQ(library.FindWithCount("_abs", 1), abs);
    EXPECT_EQ(library.FindWithCount("_abs", 2), nullptr);
    // Found with a count of 0 although its name shows an x, so the match goes by the declared
    // parameters and not by the printed prototype.
    EXPECT_EQ(library.FindWithCount("_PositiveInfinity", 0)->GetName(), "_PositiveInfinity(x)");
    // The registry order is by row: the dates lead (row 1), mathematics
    // (rows 41 to 58) comes before the infinities (127, 128), the queues close.
    EXPECT_EQ(library.At(0)->GetName(), "_GetDateInText(month,day,year,combined)");
    // Starting at -1 makes a missing infinity entry fail the comparison below, because no index is
    // less than -1.
    int absAt = -1, infinityAt = -1;
    for (int i = 0; i < library.Count(); ++i) {
        if (library.At(i) == abs)
            absAt = i;
        if (library.At(i)->GetName() == "_PositiveInfinity(x)")
            infinityAt = i;
    }
    EXPECT_LT(absAt, infinityAt);
    EXPECT_EQ(library.At(library.Count() - 1)->GetName(), "_QueueSize(queue)");
}

// A name counts as taken only together with its parameter count. The one-parameter _abs is refused
// with null, while the two-parameter form is added beside the built-in, so the library grows by
// exactly one.
TEST_F(FunctionLibraryTest, UserFunctionsCannotReplaceBuiltInsButMayOverloadThem)
{
    int before = library.Count();
    auto sameCount = std::make_unique<CustomFunction>();
    sameCount->SetName("_abs(z)", 0);
    EXPECT_EQ(library.Add(std::move(sameCount)), nullptr);
    auto otherCount = std::make_unique<CustomFunction>();
    otherCount->SetName("_abs(a, b)", 0);
    EXPECT_NE(library.Add(std::move(otherCount)), nullptr);
    EXPECT_EQ(library.Count(), before + 1);
}

// The second Add returns the address of the first function with the new source text in it, so a
// pointer obtained earlier stays valid when a function is redefined.
TEST_F(FunctionLibraryTest, AddingAFunctionOfAKnownNameMergesIntoIt)
{
    auto first = std::make_unique<CustomFunction>();
    first->SetName("twice(a)", 0);
    first->SetSourceText("return a * 2;");
    Function* standing = library.Add(std::move(first));
    ASSERT_NE(standing, nullptr);
    auto second = std::make_unique<CustomFunction>();
    second->SetName("twice(a)", 0);
    second->SetSourceText("return a * 3;");
    EXPECT_EQ(library.Add(std::move(second)), standing);
    // The static_cast holds because the standing object is the CustomFunction added first.
    EXPECT_EQ(static_cast<CustomFunction*>(standing)->GetSourceText(), "return a * 3;");
}

TEST_F(FunctionLibraryTest, SavesAndLoadsUserFunctionsOnly)
{
    auto function = std::make_unique<CustomFunction>();
    function->SetName("half(a)", 0);
    function->SetSourceText("return a / 2;");
    library.Add(std::move(function));
    // The inner block ends the writer's life before a reader opens the same buffer.
    std::stringbuf buffer;
    {
        Archive writer(&buffer, true);
        library.Save(writer);
    }
    FunctionLibrary loaded;
    Archive reader(&buffer, false);
    loaded.Load(reader);
    auto* half = dynamic_cast<CustomFunction*>(loaded.Find("half"));
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->GetSourceText(), "return a / 2;");
    EXPECT_EQ(half->GetParameterCount(), 1);
    // CreateBuiltIns was never called on loaded, yet the counts agree, so Load supplies the
    // built-ins itself and adds the one user function from the archive.
    EXPECT_EQ(loaded.Count(), library.Count());
}

// Empty means without user functions: SetUp has already added the built-ins, and none of them is
// counted in the archive.
TEST_F(FunctionLibraryTest, EmptyLibrarySavesVersionAndZeroCount)
{
    std::stringbuf buffer;
    {
        Archive writer(&buffer, true);
        library.Save(writer);
    }
    Archive reader(&buffer, false);
    // The stream begins with the version as a float, followed by the number of user functions.
    EXPECT_FLOAT_EQ(reader.ReadFloat(), 2.296f);
    EXPECT_EQ(reader.ReadLong(), 0);
    EXPECT_EQ(reader.ReadType(), 0);
}

TEST_F(FunctionLibraryTest, DamagedCountStopsAtTheEndOfData)
{
    std::stringbuf buffer;
    {
        Archive writer(&buffer, true);
        writer.Write(2.296f);
        // The count promises a million functions, but only one name follows it. Load must notice
        // that the data has run out and not loop over the promised number.
        writer.Write(static_cast<int32_t>(1000000));
        writer.Write(std::string_view("f(a)"));
    }
    FunctionLibrary loaded;
    Archive reader(&buffer, false);
    loaded.Load(reader);
    EXPECT_NE(loaded.Find("f"), nullptr);
    // library holds just the built-ins here, so the bound allows for f and at most one further
    // entry.
    EXPECT_LT(loaded.Count(), library.Count() + 3);
}

// Hands out fixed fractions of the range and records the limits asked for.
class ScriptedRandom final : public RandomSource {
public:
    // Answers a quarter of the way from the first limit to the second, which makes the order of
    // the limits visible: (2, 8) gives 2 + 6 * 0.25 = 3.5 and (8, 2) gives 8 - 6 * 0.25 = 6.5.
    float Random(float lowLimit, float highLimit) override
    {
        limits.emplace_back(lowLimit, highLimit);
        return lowLimit + (highLimit - lowLimit) * 0.25f;
    }
    std::vector<std::pair<float, float>> limits;
};

// Runs `text` with the float variables a and b; answers {a, b}.
std::pair<float, float> RunWithAB(const std::string& text)
{
    ProcedureScript script;
    std::string problem;
    // The declarations take up the first two lines, so callers supply statements only and must not
    // declare a or b again.
    EXPECT_TRUE(script.Read("// var float a\n// var float b\n" + text, problem)) << problem;
    const ScriptOutcome outcome = script.Run();
    EXPECT_TRUE(outcome.compiled) << (outcome.compileMessages.empty() ? "" : outcome.compileMessages[0]);
    return {script.Variables().Find("a")->GetFloat(), script.Variables().Find("b")->GetFloat()};
}

TEST(RandomBuiltIn, DrawsFromTheInstalledSourceElseItsOwnGenerator)
{
    ScriptedRandom source;
    RandomSource* previous = SetRandomSource(&source);
    const auto drawn = RunWithAB("a = _random(2, 8);\nb = _random(8, 2);\n");
    // With no source installed _random falls back on its own generator, whose values are unknown,
    // so only the bounds can be checked.
    SetRandomSource(nullptr);
    // Equal limits leave a single possible result, which allows an exact check even with the
    // unknown generator.
    const auto own = RunWithAB("a = _random(2, 8);\nb = _random(-1, -1);\n");
    SetRandomSource(previous);

    EXPECT_EQ(drawn, std::make_pair(3.5f, 6.5f));
    // The reversed pair arrives as (8, 2), so the built-in hands the limits over as written and
    // does not sort them.
    EXPECT_EQ(source.limits, (std::vector<std::pair<float, float>>{{2.0f, 8.0f}, {8.0f, 2.0f}}));
    EXPECT_GE(own.first, 2.0f);
    EXPECT_LE(own.first, 8.0f);
    EXPECT_EQ(own.second, -1.0f);
}

TEST(CustomFunctionPrototype, AcceptsAndRejectsAsTheGrammarSays)
{
    ProcedureScript unitsReady;
    struct Case {
        const char* text;
        bool valid;
        int count;
    };
    // Blanks are accepted around the whole prototype and before the < of a queue, but not inside
    // empty parentheses, before the closing one, or directly after the <. A leading underscore or
    // digit, a repeated parameter name and the very long name are refused too.
    const Case cases[] = {
        {"average(float a, float b)", true, 2},
        {" average(a,b) ", true, 2},
        {"f()", true, 0},
        {"f(int n, queue<string> q)", true, 2},
        {"f(&x)", true, 1},
        {"f(&float x)", true, 1},
        {"f(queue <float> &q)", true, 1},
        {"_average(a)", false, 0},
        {"2nd(a)", false, 0},
        {"f( )", false, 0},
        {"f(a,,b)", false, 0},
        {"f(a) x", false, 0},
        {"f(float a )", false, 0},
        {"f(queue< int> q)", false, 0},
        {"f(a, a)", false, 0},
        {"f", false, 0},
        {"f(aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa)", false, 0},
    };
    for (const Case& c : cases) {
        CustomFunction function;
        EXPECT_EQ(function.ParsePrototype(c.text), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(function.GetParameterCount(), c.count) << c.text;
        }
    }
    CustomFunction trimmed;
    ASSERT_TRUE(trimmed.ParsePrototype(" average(a,b) "));
    // The outer blanks are dropped from the stored name, not merely tolerated.
    EXPECT_EQ(trimmed.GetName(), "average(a,b)");
    CustomFunction typed;
    ASSERT_TRUE(typed.ParsePrototype("f(int n, string s, queue<float> q)"));
    EXPECT_EQ(typed.parameters.At(0)->Kind(), KindLong);
    EXPECT_EQ(typed.parameters.At(1)->Kind(), KindString);
    EXPECT_EQ(typed.parameters.At(2)->Kind(), KindQueue);
    // Kind() describes the parameter itself, a queue, while GetKind(true) looks through it to the
    // element type.
    EXPECT_EQ(typed.parameters.At(2)->GetKind(true), KindFloat);
}

// A call node with the given arguments, for the argument checks.
std::unique_ptr<AlphaNode> Call(std::vector<std::unique_ptr<AlphaNode>> arguments)
{
    auto call = std::make_unique<AlphaNode>();
    call->kind = AlphaKind::FunctionCall;
    // slot points at the unique_ptr that receives the next argument, so the first goes into the
    // call's child0 and the rest are chained without a special case. With no arguments child0
    // stays null.
    std::unique_ptr<AlphaNode>* slot = &call->child0;
    for (auto& argument : arguments) {
        *slot = std::move(argument);
        slot = &(*slot)->child2;
    }
    return call;
}

std::unique_ptr<AlphaNode> Node(int32_t kind, NumObj* variable = nullptr)
{
    auto node = std::make_unique<AlphaNode>();
    node->kind = kind;
    // The node merely refers to the variable, which belongs to the list that created it and must
    // live at least as long.
    node->variable = variable;
    return node;
}

TEST_F(FunctionLibraryTest, ArgumentChecksReportTheirTexts)
{
    Function& stringAdd = *library.Find("_abs");
    // The messages quote the function's name, so renaming _abs is enough to get the expected
    // texts. The longer name does not change its declared parameters.
    stringAdd.SetName("_StringAdd(string1, string2, line return count)", 0);
    NumObjList values{ScopeLocal};
    NumObj* text = values.AddString("t");
    NumObj* number = values.AddLocalFloat("n");
    NumObj* textQueue = values.AddQueue("qt", nullptr, KindString);
    NumObj* longQueue = values.AddQueueLong("ql");
    std::vector<MessageRecord> messages;
    ProcedureContext context;
    context.messageSink = &messages;
    context.hasOwnerItem = true;
    std::vector<std::unique_ptr<AlphaNode>> arguments;
    // The order fixes the indices used below: 0 number, 1 text, 2 sum, 3 string variable, 4 string
    // queue, 5 long queue, 6 float variable.
    arguments.push_back(Node(AlphaKind::Constant));
    arguments.push_back(Node(AlphaKind::ConstantText));
    arguments.push_back(Node(AlphaKind::Add));
    arguments.push_back(Node(AlphaKind::VariableUse, text));
    arguments.push_back(Node(AlphaKind::VariableUse, textQueue));
    arguments.push_back(Node(AlphaKind::VariableUse, longQueue));
    arguments.push_back(Node(AlphaKind::VariableUse, number));
    auto call = Call(std::move(arguments));

    // Null does not mean refusal. It is also the answer for a suitable argument that is not a
    // variable, such as this constant, so only the message list tells the two apart.
    EXPECT_EQ(stringAdd.CheckValueArgument(call.get(), context, 0, Function::NumberArgument), nullptr);
    EXPECT_EQ(stringAdd.CheckValueArgument(call.get(), context, 1, Function::StringArgument), nullptr);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(stringAdd.CheckValueArgument(call.get(), context, 1, Function::NumberArgument), nullptr);
    // This Add node has no operands, and it is refused as a number.
    EXPECT_EQ(stringAdd.CheckValueArgument(call.get(), context, 2, Function::NumberArgument), nullptr);
    // A suitable argument that is a variable is answered with the variable itself.
    EXPECT_EQ(stringAdd.CheckValueArgument(call.get(), context, 3, Function::StringArgument), text);
    EXPECT_EQ(stringAdd.CheckValueArgument(call.get(), context, 4, Function::StringQueueArgument), textQueue);
    EXPECT_EQ(stringAdd.CheckValueArgument(call.get(), context, 5, Function::StringQueueArgument), nullptr);
    // A negative index, like the null call on the next line, yields null without recording a
    // message.
    EXPECT_EQ(stringAdd.CheckValueArgument(call.get(), context, -1, Function::AnyArgument), nullptr);
    EXPECT_EQ(stringAdd.CheckValueArgument(nullptr, context, 0, Function::AnyArgument), nullptr);
    // A constant cannot stand in for a variable, and this one check records two messages: that a
    // defined variable is needed, and of which type.
    EXPECT_EQ(stringAdd.CheckVariableArgument(call.get(), context, 0, Function::NumberArgument), nullptr);
    EXPECT_EQ(stringAdd.CheckVariableArgument(call.get(), context, 6, Function::NumberArgument), number);
    // Index 9 lies beyond the seven arguments, which is reported as the fatal error that closes
    // the list.
    EXPECT_EQ(stringAdd.CheckVariableArgument(call.get(), context, 9, Function::AnyArgument), nullptr);
    const std::string name = "_StringAdd(string1, string2, line return count)";
    std::vector<std::string> expected = {
        "Parameter 1 (counting from 0) of item " + name + " must be a value of type number.",
        "Parameter 2 (counting from 0) of item " + name + " must be a value of type number.",
        "Parameter 5 (counting from 0) of item " + name + " must be a value of type queue<string>.",
        "Parameter 0 (counting from 0) of " + name + " must be a defined variable.",
        "Parameter 0 (counting from 0) of " + name + " must be a variable of type number.",
        "Fatal error in " + name,
    };
    // The sizes must agree before the loop indexes both lists with the same counter.
    ASSERT_EQ(messages.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(messages[i].text, expected[i]);
}

TEST_F(FunctionLibraryTest, FrameworkDefaultsAnswerOtherResultKinds)
{
    Function& abs = *library.Find("_abs");
    EXPECT_EQ(abs.EvaluateString(), "???");
    // The raw pointer is kept because Add takes over ownership. It stays usable only while the
    // library holds the object.
    auto* custom = new CustomFunction();
    library.Add(std::unique_ptr<Function>(custom));
    // The qualified name bypasses virtual dispatch, so the base class default is called even
    // though the object is a CustomFunction.
    EXPECT_FLOAT_EQ(custom->Function::Evaluate(), -7777.77f);
    EXPECT_EQ(abs.GetHelpText(), "Internally defined.\nReturns the absolute value of x.");
    EXPECT_EQ(custom->GetHelpText(), "not available");
}

} // namespace
} // namespace tarvik
