// The string built-ins as procedures call them.
#include "language/functions/function_library.h"
#include "language/functions/string_functions.h"
#include "language/procedures/procedure_script.h"
#include "language/values/queue_values.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

namespace tarvik {
namespace {

// Runs short procedures that call the string built-ins and compares the variables they leave
// behind; the number reader behind the text conversion is also tested directly. Run returns an
// empty string on success, so tests assert on that before reading results with Text, Number or
// Queue. Those helpers look variables up in the script of the last Run, and the names must be
// declared in its text.
class StringBuiltIns : public ::testing::Test {
protected:
    void SetUp() override { InstallBuiltInFamily(AddStringBuiltIns); }

    // Runs the procedure; the compile messages, joined, when it fails to compile.
    std::string Run(const std::string& text)
    {
        std::string problem;
        if (!script.Read(text, problem))
            return problem;
        ScriptOutcome outcome = script.Run();
        std::string messages;
        for (const std::string& message : outcome.compileMessages)
            messages += message + "\n";
        // An empty result means success to the callers, so a compile failure that comes without
        // messages needs some text of its own.
        if (!outcome.compiled && messages.empty())
            messages = "not compiled";
        return messages;
    }
    std::string Text(const char* name) { return script.Variables().Find(name)->GetString(); }
    float Number(const char* name) { return script.Variables().Find(name)->GetFloat(); }
    // The cast is unchecked, so the name must belong to a queue variable.
    std::vector<std::string> Queue(const char* name)
    {
        NumObj* queue = script.Variables().Find(name);
        std::vector<std::string> elements;
        for (int i = 0; i < queue->GetElementCount(); ++i)
            elements.push_back(static_cast<NumObjQueue*>(queue)->GetIndexedText(i));
        return elements;
    }

    ProcedureScript script;
};

TEST_F(StringBuiltIns, AddInsertsLineFeedsOnlyForAPositiveCount)
{
    // A count of -3 behaves like 0: the two texts are joined directly.
    ASSERT_EQ(Run("// var string a\n// var string b\n// var string c\n"
                  "a = _StringAdd(\"a\", \"b\", 2);\nb = _StringAdd(\"a\", \"b\", 0);\nc = _StringAdd(\"a\", \"b\", -3);\n"),
              "");
    EXPECT_EQ(Text("a"), "a\n\nb");
    EXPECT_EQ(Text("b"), "ab");
    EXPECT_EQ(Text("c"), "ab");
}

TEST_F(StringBuiltIns, ParseSplitsWithOrWithoutTheDelimiter)
{
    // With trim 1 the delimiter is dropped, with 0 it stays at the end of its element. A delimiter
    // at the very end opens no further element, so "x,y," gives two, but an empty text gives one
    // empty element. An empty delimiter leaves the text whole. Matches are taken from the left:
    // "a--b---c" leaves the third dash with the c.
    struct Case {
        const char* base;
        const char* delimiter;
        int trim;
        std::vector<std::string> elements;
    } cases[] = {
        {"x,y,,z", ",", 1, {"x", "y", "", "z"}},
        {"x,y,,z", ",", 0, {"x,", "y,", ",", "z"}},
        {"x,y,", ",", 1, {"x", "y"}},
        {"", ",", 1, {""}},
        {"abc", "", 1, {"abc"}},
        {"a--b---c", "--", 1, {"a", "b", "-c"}},
    };
    for (const Case& c : cases) {
        // The queue starts with the element "old", which appears in no expected list, so the parse
        // must replace the contents instead of appending.
        std::string text = std::string("// var queue<string> q = old\n// var float n\nn = _StringParse(\"") + c.base +
                           "\", \"" + c.delimiter + "\", " + std::to_string(c.trim) + ", q);\n";
        ASSERT_EQ(Run(text), "") << c.base;
        EXPECT_EQ(Queue("q"), c.elements) << c.base << " trim " << c.trim;
        EXPECT_EQ(Number("n"), static_cast<float>(c.elements.size())) << c.base;
    }
}

TEST_F(StringBuiltIns, SubStringLengthAndNumbers)
{
    // The substring arguments are a zero-based start and a count. A count of -1 takes the rest,
    // one that is too large is cut at the end, and a start that is negative or equal to the length
    // gives an empty text. Numbers are written with six significant digits, so 1234567 becomes
    // 1.23457e+06.
    ASSERT_EQ(Run("// var string s1\n// var string s2\n// var string s3\n// var string s4\n// var string s5\n"
                  "// var float len\n// var float half = 0.5\n// var float big = 1234567\n"
                  "// var string h\n// var string b\n// var float n1\n// var float n2\n// var float n3\n"
                  "s1 = _StringSubString(\"hello\", 1, 3);\ns2 = _StringSubString(\"hello\", 3, -1);\n"
                  "s3 = _StringSubString(\"hello\", 5, 1);\ns4 = _StringSubString(\"hello\", -1, 2);\n"
                  "s5 = _StringSubString(\"hello\", 2, 99);\nlen = _StringLength(\"hello\");\n"
                  "h = _NumberToString(half);\nb = _NumberToString(big);\n"
                  "n1 = _StringToNumber(\"  12.5abc\");\nn2 = _StringToNumber(\"abc\");\n"
                  "n3 = _StringToNumber(\"-2.5e2x\");\n"),
              "");
    EXPECT_EQ(Text("s1"), "ell");
    EXPECT_EQ(Text("s2"), "lo");
    EXPECT_EQ(Text("s3"), "");
    EXPECT_EQ(Text("s4"), "");
    EXPECT_EQ(Text("s5"), "llo");
    EXPECT_EQ(Number("len"), 5.0f);
    EXPECT_EQ(Text("h"), "0.5");
    EXPECT_EQ(Text("b"), "1.23457e+06");
    EXPECT_EQ(Number("n1"), 12.5f);
    EXPECT_EQ(Number("n2"), 0.0f);
    EXPECT_EQ(Number("n3"), -250.0f);
}

TEST(LeadingNumber, ReadsOnlyADecimalPrefixInTheCLocale)
{
    // A desktop locale with a decimal comma must not change the reading.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string that the returned pointer
    // refers to.
    std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // Reading stops at the first character that does not fit: "1,5" gives 1, and an exponent
    // without digits is ignored, so "2e+" gives 2. Words such as "inf" have no digits and give 0.
    struct Case {
        const char* text;
        float value;
    } cases[] = {{"3.25", 3.25f}, {"\t+7", 7.0f}, {".5e1", 5.0f}, {"1,5", 1.0f}, {"inf", 0.0f}, {"nan", 0.0f},
                 {"-", 0.0f},     {"", 0.0f},     {"1e", 1.0f},   {"2e+", 2.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(LeadingNumber(c.text), c.value) << c.text;
    EXPECT_TRUE(std::isinf(LeadingNumber("1e999")));
    EXPECT_EQ(LeadingNumber("1e-999"), 0.0f);
    // The locale belongs to the whole process, so later tests would otherwise inherit it.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST_F(StringBuiltIns, ArgumentKindsAreCheckedAtCompileTime)
{
    // Each text has one unsuitable argument: a float where a text is expected, a queue of floats
    // instead of strings, and a constant where _NumberToString wants a variable.
    EXPECT_NE(Run("// var float x\n// var string s\ns = _StringAdd(x, \"b\", 1);\n"), "");
    EXPECT_NE(Run("// var queue<float> q\n// var float n\nn = _StringParse(\"a,b\", \",\", 1, q);\n"), "");
    EXPECT_NE(Run("// var string s\ns = _NumberToString(3);\n"), "");
}

// The brackets show in the result which converter ran and on exactly which text.
std::string FakeEscape(const std::string& text)
{
    return "[" + text + "]";
}
std::string FakeUnescape(const std::string& text)
{
    return "<" + text + ">";
}

TEST_F(StringBuiltIns, XmlConversionsConvertOnlyTheThirdArgument)
{
    const char* text = "// var string to\n// var string from\n"
                       "to = _ConvertToXMLFormat(\"t\", \"s\", \"a<b\");\n"
                       "from = _ConvertFromXMLFormat(\"t\", \"s\", \"a&ltb\");\n";
    ASSERT_EQ(Run(text), "");
    EXPECT_EQ(Text("to"), "a&lt;b"); // no shell converter: the standard entities
    EXPECT_EQ(Text("from"), "a<b"); // the old form without its semicolon is still read
    SetXmlEntityConverters(FakeEscape, FakeUnescape);
    ASSERT_EQ(Run(text), "");
    // The converters are set outside the script and would carry over into later tests, so they are
    // removed as soon as the second run is done.
    SetXmlEntityConverters(nullptr, nullptr);
    EXPECT_EQ(Text("to"), "[a<b]");
    EXPECT_EQ(Text("from"), "<a&ltb>");
    Function* function = GetFunctionLibrary().FindWithCount("_ConvertToXMLFormat", 3);
    ASSERT_NE(function, nullptr);
    EXPECT_TRUE(function->NeedsOwnInstance());
}

} // namespace
} // namespace tarvik
