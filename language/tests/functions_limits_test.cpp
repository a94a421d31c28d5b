// Texts and queues that procedures make are bounded: the built-in that would
// pass the limit stops the procedure before it allocates, and says why.
#include "language/functions/function_library.h"
#include "language/functions/procedure_limits.h"
#include "language/functions/queue_functions.h"
#include "language/functions/string_functions.h"
#include "language/procedures/procedure_script.h"
#include "language/values/queue_values.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

// Drives procedures into the size limits for texts and queues and checks that they fail with code
// 6, a message naming the size that would have been reached, and a variable left as it was before
// the refused call. Each test starts with the string and queue built-ins installed, then reads a
// text into the fixture's script and runs it. The script stays a member so that variables can be
// inspected after the failure.
class ProcedureLimits : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallBuiltInFamily(AddStringBuiltIns);
        InstallBuiltInFamily(AddQueueBuiltIns);
    }
    // Reading or compile trouble is recorded as a test failure here, while a run-time failure is
    // left in the outcome for the caller to judge.
    ScriptOutcome Run(const std::string& text)
    {
        std::string problem;
        EXPECT_TRUE(script.Read(text, problem)) << problem;
        ScriptOutcome outcome = script.Run();
        EXPECT_TRUE(outcome.compiled);
        return outcome;
    }
    ProcedureScript script;
};

const std::string kTextLimit = std::to_string(kMaxProcedureTextBytes);
const std::string kQueueLimit = std::to_string(kMaxProcedureQueueEntries);

TEST_F(ProcedureLimits, TextsStopAtTheLimitBeforeTheyGrow)
{
    struct Case {
        const char* text;
        std::string error;
        std::size_t lengthAfter; // of s
    };
    const Case cases[] = {
        {"s = _StringAdd(\"a\", \"b\", 2000000000);",
         "_StringAdd would make a text of 2000000002 characters; the limit is " + kTextLimit + ".", 1},
        // A text that doubles on every pass reaches the limit in 26 steps.
        {"while (1) s = _StringAdd(s, s, 0);",
         "_StringAdd would make a text of " + std::to_string(2 * kMaxProcedureTextBytes) + " characters; the limit is " +
             kTextLimit + ".",
         kMaxProcedureTextBytes},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        // s starts as one character, so a length of 1 afterwards shows that the refused call
        // assigned nothing. Doubling from 1 also lets the second row land exactly on the limit.
        ScriptOutcome outcome = Run(std::string("// var string s = x\n") + row.text);
        ASSERT_TRUE(outcome.failed);
        EXPECT_EQ(outcome.error.code, 6);
        EXPECT_EQ(outcome.error.text, row.error);
        EXPECT_EQ(script.Variables().Find("s")->GetString().size(), row.lengthAfter);
    }
}

TEST_F(ProcedureLimits, QueuesStopAtTheLimitBeforeTheyGrow)
{
    std::string problem;
    ASSERT_TRUE(script.Read("// var queue<float> q\n// var queue<string> t\nwhile (1) _QueuePushBack(q, 1);\n", problem))
        << problem;
    // Filled here rather than by the procedure, one push short of the limit.
    auto* queue = static_cast<NumObjQueue*>(script.Variables().Find("q"));
    // The procedure's first push then fills the queue and its second is refused, which gives the
    // limit plus one in the message.
    for (std::size_t i = 0; i + 1 < kMaxProcedureQueueEntries; ++i)
        queue->PushBack(0.0f);
    ScriptOutcome outcome = script.Run();
    ASSERT_TRUE(outcome.failed);
    EXPECT_EQ(outcome.error.code, 6);
    EXPECT_EQ(outcome.error.text, "_QueuePushBack would make queue 'q' hold " +
                                      std::to_string(kMaxProcedureQueueEntries + 1) + " entries; the limit is " +
                                      kQueueLimit + ".");
    EXPECT_EQ(static_cast<std::size_t>(queue->Size()), kMaxProcedureQueueEntries);

    EXPECT_THROW(CheckQueueRoom("_QueuePushFront(queue,value)", *queue, kMaxProcedureQueueEntries), ExceptionCode);
    // The check goes by the size passed in, not the queue's own: the queue is full by now, yet
    // limit - 2 plus 2 passes because reaching the limit is allowed.
    EXPECT_NO_THROW(CheckQueueRoom("_StringParse(...)", *queue, kMaxProcedureQueueEntries - 2, 2));
    // A plain sum would wrap here, 3 plus the largest size_t giving 2, and slip under the limit.
    EXPECT_THROW(CheckQueueRoom("_StringParse(...)", *queue, 3, static_cast<std::size_t>(-1)), ExceptionCode);
}

} // namespace
} // namespace tarvik
