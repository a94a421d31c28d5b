/*
 * Collects messages for one shared log and turns each into readable text with its location in
 * brackets. A message keeps the id of its item, not a pointer, and GetText looks the item up in
 * the live object system each time it formats. Both posting paths pass through Admit, which
 * enforces the size limit and refuses a repeat of the newest message. Procedures reach the same
 * log through an adapter that ConnectProcedureMessages installs, so their records are kept out
 * until it has run.
 */
#include "simulation/runtime/message_log.h"

#include "language/procedures/procedure_kinds.h"
#include "language/procedures/procedure_services.h"
#include "simulation/objects/simobj_base.h"
#include "simulation/runtime/object_system.h"

#include <exception>

#include "core/exception_code.h"

namespace tarvik {

// A null item gives id 0, which GetText reads as no item. Since only the id is stored, the message
// may outlive the item.
MessageLocation::MessageLocation(std::string text, const SimObjBase* item, int32_t line, int32_t category,
                                 std::string extraText)
    : text(std::move(text)), itemId(item ? item->id : 0), line(line), category(category),
      extraText(std::move(extraText)) {}

MessageLocation::MessageLocation(std::string text, const SimObjBase* item, int32_t handlerIndex, int32_t line,
                                 int32_t category, std::string extraText)
    : text(std::move(text)), itemId(item ? item->id : 0), handlerIndex(handlerIndex), line(line),
      category(category), extraText(std::move(extraText)) {}

MessageLocation MessageLocation::ForTemplate(std::string text, std::string templateName, int32_t handlerIndex,
                                             int32_t line, int32_t category, std::string extraText) {
    MessageLocation m(std::move(text));
    m.templateName = std::move(templateName);
    m.handlerIndex = handlerIndex;
    m.line = line;
    m.category = category;
    m.extraText = std::move(extraText);
    return m;
}

MessageLocation MessageLocation::ForFunction(std::string text, std::string functionName, int32_t line,
                                             int32_t category, std::string extraText) {
    MessageLocation m(std::move(text));
    m.functionName = std::move(functionName);
    m.line = line;
    m.category = category;
    m.extraText = std::move(extraText);
    return m;
}

void MessageLocation::Clear() {
    *this = MessageLocation();
}

std::string MessageLocation::GetText(bool withLocation) const {
    if (!withLocation)
        return text;
    std::string location;
    auto part = [&location](const std::string& piece) {
        if (!location.empty())
            location += ", ";
        location += piece;
    };
    // The name is looked up now, so a renamed item shows its new name and a deleted one shows as
    // not found.
    if (itemId != 0) {
        const SimulationObjectSystem* system = GetLiveObjectSystem();
        const SimObjBase* item = system ? system->FindItem(itemId) : nullptr;
        part("(item): " + (item ? item->GetName() : std::string("not found (internal error)")));
    }
    if (handlerIndex != -1)
        part((itemId != 0 ? "(handler): " : "(global handler): ") + std::to_string(handlerIndex));
    if (!templateName.empty())
        part("(template): " + templateName);
    if (!functionName.empty())
        part("(function): " + functionName);
    if (category >= 0)
        part("(category): " + ProcedureKindName(category));
    if (line >= 0)
        part("(line): " + std::to_string(line));
    if (location.empty())
        return text;
    std::string result = "[" + location + "]";
    if (!text.empty())
        result += " - ";
    return result + text;
}

bool MessageLog::Admit(const std::string& formatted) {
    // Cleared before the limit is tested, so even a refused message marks the log as not shown.
    shown = false;
    // With the limit at 500, a log of 500 still admits one more and a log of 501 refuses.
    if (messages.size() > static_cast<size_t>(limit)) {
        ++droppedCount;
        return false;
    }
    droppedCount = 0;
    // Only the newest message is compared, so the same text may return after a different one. That
    // message is formatted afresh here, with its item's present name.
    return messages.empty() || messages.back().GetText(true) != formatted;
}

int MessageLog::PostText(const std::string& text) {
    if (text.empty())
        return 0;
    if (!Admit(text))
        return 0;
    messages.emplace_back(text);
    return 1;
}

// The comparison includes the location, so equal texts from different lines are both stored.
int MessageLog::PostMessage(const MessageLocation& message) {
    if (!Admit(message.GetText(true)))
        return 0;
    messages.push_back(message);
    return 1;
}

void MessageLog::PostList(const std::vector<MessageLocation>& list) {
    for (const auto& message : list)
        PostMessage(message);
}

void MessageLog::ClearLog() {
    messages.clear();
    droppedCount = 0;
    shown = false;
}

int MessageLog::GetLastTexts(int n, std::deque<std::string>& out) const {
    out.clear();
    if (n < 1)
        return 0;
    // Walk back from the newest, so only the asked-for messages are formatted.
    for (auto it = messages.rbegin(); it != messages.rend() && static_cast<int>(out.size()) < n; ++it)
        out.push_front(it->GetText(true));
    return static_cast<int>(out.size());
}

MessageLog& GetMessageLog() {
    static MessageLog log;
    return log;
}

MessageLocation MessageLocationFromRecord(const MessageRecord& record) {
    MessageLocation m(record.text);
    // Other places leave the item id at 0. Negative numbers become 0 too, because GetText takes
    // every non-zero id for an item.
    if (record.place == MessagePlace::Object || record.place == MessagePlace::Item)
        m.itemId = record.itemNumber > 0 ? record.itemNumber : 0;
    m.line = record.line;
    m.category = record.kind;
    m.extraText = record.detail;
    return m;
}

namespace {
class LogForProcedures final : public ProcedureMessageLog {
public:
    void Post(const std::string& text) override { GetMessageLog().PostText(text); }
    void PostRecord(const MessageRecord& record) override {
        GetMessageLog().PostMessage(MessageLocationFromRecord(record));
    }
};
} // namespace

void ConnectProcedureMessages() {
    // Static, because the address handed over must stay valid for posts made long after this
    // function returns.
    static LogForProcedures adapter;
    SetProcedureMessageLog(&adapter);
}

std::string DescribeCurrentException() {
    try {
        // Rethrows the exception being handled so that the catch clauses can sort it by type. With
        // no exception in flight, this ends the program through std::terminate.
        throw;
    } catch (const ExceptionCode& exception) {
        // Code 10: the archive found a text where a number is read.
        if (exception.code == 10)
            return "Archive::ReadLong() Not expecting a string.";
        return exception.text.empty() ? "Error code " + std::to_string(exception.code) + "." : exception.text;
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        // Thrown values of other types land here, such as the plain -1 from UnregisterItem.
        return "Unknown error.";
    }
}

} // namespace tarvik
