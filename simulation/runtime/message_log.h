#pragma once
// The one program-wide message list that the message view shows, and the
// location (item, handler, template, function, category, line) of each message.
#include <cstdint>
#include <deque>
#include <list>
#include <string>
#include <vector>

namespace tarvik {

class SimObjBase;

class MessageLocation {
public:
    MessageLocation() = default;
    explicit MessageLocation(std::string text) : text(std::move(text)) {}
    MessageLocation(std::string text, const SimObjBase* item, int32_t line, int32_t category,
                    std::string extraText = {});
    MessageLocation(std::string text, const SimObjBase* item, int32_t handlerIndex, int32_t line,
                    int32_t category, std::string extraText = {});
    // The template and function forms take the template's or function's name.
    static MessageLocation ForTemplate(std::string text, std::string templateName, int32_t handlerIndex,
                                       int32_t line, int32_t category, std::string extraText = {});
    static MessageLocation ForFunction(std::string text, std::string functionName, int32_t line,
                                       int32_t category, std::string extraText = {});

    void Clear();
    // The text, with the bracketed location in front when asked and present.
    std::string GetText(bool withLocation) const;

    std::string text;
    int32_t itemId = 0;
    int32_t handlerIndex = -1;
    int32_t line = -1;
    int32_t category = -1;
    std::string templateName;
    std::string functionName;
    std::string extraText;
};

class MessageLog {
public:
    // Both answer 1 when the message was stored, else 0.
    int PostText(const std::string& text);
    int PostMessage(const MessageLocation& message);
    void PostList(const std::vector<MessageLocation>& list);
    void ClearLog();
    // Fills `out` oldest first with the newest n messages (with location) and
    // answers how many it holds: fewer than n when the log is shorter, 0 for n < 1.
    int GetLastTexts(int n, std::deque<std::string>& out) const;

    const std::list<MessageLocation>& Messages() const { return messages; }
    int32_t DroppedCount() const { return droppedCount; }
    bool Shown() const { return shown; }
    void SetShown(bool value) { shown = value; }

private:
    bool Admit(const std::string& formatted);

    int32_t droppedCount = 0;
    int32_t limit = 500; // compared with the count before adding, so 501 fit
    std::list<MessageLocation> messages;
    bool shown = true;
};

// The program-wide log.
MessageLog& GetMessageLog();

// Inside a catch handler: what the exception in flight says went wrong, as a
// load reports it (a text where the archive reads a number, a failure's own
// text, or what a standard exception says).
std::string DescribeCurrentException();

struct MessageRecord;
// A procedure's message record as a message of the log.
MessageLocation MessageLocationFromRecord(const MessageRecord& record);
// Makes the program-wide log the one that procedures post to.
void ConnectProcedureMessages();

} // namespace tarvik
