/*
 * Posts messages to the log that the fixture's system uses and checks what it keeps, what it
 * refuses and how it reads back. A MessageLocation turns its item, handler, category and line into
 * a bracketed prefix. That formatted text is then what repeats are judged by and what GetLastTexts
 * hands out. The tests that need an emptied log call ClearLog themselves.
 */
#include "simulation/runtime/message_log.h"

#include "simulation/objects/simobj.h"
#include "sim_test_support.h"

namespace tarvik {
namespace {

using testing::ObjectSystemTest;

class MessageLogTest : public ObjectSystemTest {};

TEST_F(MessageLogTest, LocationText) {
    SimObjBase* pump = system.Add(kTypeSimObj, true);
    pump->SetName("Pump");
    struct Case {
        MessageLocation message;
        std::string expected;
    };
    // No item has id 999 here, so the text must report the item as not found rather than leave it
    // out.
    MessageLocation gone("lost");
    gone.itemId = 999;
    MessageLocation global("g");
    global.handlerIndex = 3;
    MessageLocation onlyLine("text");
    onlyLine.line = 7;
    // An index or line of -1 leaves its part out of the brackets, and an empty text also drops the
    // " - " after them. With no part set, as in "plain", there are no brackets at all.
    const Case cases[] = {
        {MessageLocation("plain"), "plain"},
        {MessageLocation("overflow", pump, 2, 14, -1), "[(item): Pump, (handler): 2, (line): 14] - overflow"},
        {MessageLocation("", pump, -1, -1), "[(item): Pump]"},
        {MessageLocation("bad", pump, 4, 0), "[(item): Pump, (category): Prgm: Simulate, (line): 4] - bad"},
        {MessageLocation::ForTemplate("t", "Valve", 1, -1, -1), "[(global handler): 1, (template): Valve] - t"},
        {MessageLocation::ForFunction("f", "Lerp", 2, -1), "[(function): Lerp, (line): 2] - f"},
        {gone, "[(item): not found (internal error)] - lost"},
        {global, "[(global handler): 3] - g"},
        {onlyLine, "[(line): 7] - text"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.message.GetText(true), c.expected);
        EXPECT_EQ(c.message.GetText(false), c.message.text);
    }
}

TEST_F(MessageLogTest, RepeatsAreDroppedByFormattedText) {
    MessageLog& log = GetMessageLog();
    EXPECT_EQ(log.PostText(""), 0);
    log.PostText("A");
    log.PostText("A");
    log.PostText("B");
    log.PostText("A");
    // Four posts leave A, B, A: a text is dropped only when it equals the one just before it, so
    // the last A is kept.
    EXPECT_EQ(log.Messages().size(), 3u);

    MessageLocation atLine1("E");
    atLine1.line = 1;
    MessageLocation atLine2("E");
    atLine2.line = 2;
    log.PostMessage(atLine1);
    log.PostMessage(atLine1);
    log.PostMessage(atLine2);
    EXPECT_EQ(log.Messages().size(), 5u);
    EXPECT_FALSE(log.Shown());
}

TEST_F(MessageLogTest, HoldsAtMost501AndCountsRefusals) {
    MessageLog& log = GetMessageLog();
    // The texts differ so that none is dropped as a repeat and the log really fills up.
    for (int i = 0; i < 501; ++i)
        log.PostText("m" + std::to_string(i));
    EXPECT_EQ(log.Messages().size(), 501u);
    EXPECT_EQ(log.PostText("one more"), 0);
    EXPECT_EQ(log.PostText("and another"), 0);
    EXPECT_EQ(log.DroppedCount(), 2);
    EXPECT_EQ(log.Messages().back().text, "m500");
    log.ClearLog();
    EXPECT_EQ(log.DroppedCount(), 0);
    EXPECT_EQ(log.PostText("again"), 1);
}

TEST_F(MessageLogTest, LastTextsOldestFirst) {
    MessageLog& log = GetMessageLog();
    // The old entry shows that the output is emptied even when no texts are asked for.
    std::deque<std::string> texts{"stale"};
    EXPECT_EQ(log.GetLastTexts(0, texts), 0);
    EXPECT_TRUE(texts.empty());
    log.PostText("first");
    MessageLocation second("second");
    second.line = 3;
    log.PostMessage(second);
    // Asking for five when two are held returns two, the number delivered.
    EXPECT_EQ(log.GetLastTexts(5, texts), 2);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "first");
    EXPECT_EQ(texts[1], "[(line): 3] - second");
    EXPECT_EQ(log.GetLastTexts(0, texts), 0);
    EXPECT_TRUE(texts.empty());
}

TEST_F(MessageLogTest, LastTextsTakesOnlyTheNewest) {
    MessageLog& log = GetMessageLog();
    for (int i = 0; i < 6; ++i)
        log.PostText("m" + std::to_string(i));
    std::deque<std::string> texts;
    EXPECT_EQ(log.GetLastTexts(3, texts), 3);
    EXPECT_EQ(texts, (std::deque<std::string>{"m3", "m4", "m5"}));
    EXPECT_EQ(log.GetLastTexts(6, texts), 6);
    EXPECT_EQ(texts.front(), "m0");
    EXPECT_EQ(log.GetLastTexts(1, texts), 1);
    EXPECT_EQ(texts, (std::deque<std::string>{"m5"}));
}

} // namespace
} // namespace tarvik
