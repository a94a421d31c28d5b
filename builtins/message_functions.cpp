// Messages posted by procedures and the latest messages read back.
#include "builtins/builtin_support.h"
#include "builtins/engine_builtins.h"
#include "language/parser/alpha_node.h"
#include "simulation/objects/simobj_base.h"
#include "language/values/queue_values.h"
#include "simulation/runtime/message_log.h"

namespace tarvik {
namespace {

class GetLastEngineMessages final : public SimulationBuiltIn<GetLastEngineMessages> {
public:
    explicit GetLastEngineMessages(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_GetLastEngineMessage(int messages_to_get, queue string messages)",
                            "Retrieves the most recent messages.  The first parameter determines the number of "
                            "messages to retrieve, the messages will be placed in the queue specified by the second "
                            "parameter.  The return value is the number of messages retrieved.  This value will be "
                            "less than the requested number if the requested number exceeds the number of available "
                            "messages.")
    {
        parameters.AddBound("message_count", &count_);
        parameters.AddBound("m", &placeholder_);
    }
    // The queue is found here, at check time, and kept for Evaluate. The cast gives null for a
    // missing variable as well as for one that is not a string queue.
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        queue_ = dynamic_cast<NumObjQueueString*>(CheckVariableArgument(callNode, context, 1, StringQueueArgument));
    }
    float Evaluate() override
    {
        // Null also covers an evaluation without an earlier CheckCall; the call then reports no
        // messages and does not touch the log.
        if (!queue_)
            return 0.0f;
        // The log writes straight into the elements of the caller's queue, so the texts need no
        // copy here, and the number it reports becomes the result.
        return static_cast<float>(GetMessageLog().GetLastTexts(count_, queue_->Elements()));
    }

private:
    int32_t count_ = 0;
    float placeholder_ = 0.0f;
    NumObjQueueString* queue_ = nullptr;
};

class ShowMessage final : public SimulationBuiltIn<ShowMessage> {
public:
    // The constructor takes the caller's data from the context, or null and -1 without one.
    // CheckCall then overwrites it with the data of the actual call and adds the line, which is
    // known only from the call node.
    explicit ShowMessage(ProcedureContext* context)
        : SimulationBuiltIn("_ShowMessage(int debug, string message)",
                            "Puts the given message in the message window.  While the message window is not visible "
                            "in a release version, GetLastEngineMessages could retrieve a message posted by "
                            "ShowMessage.\n\nIf the debug parameter is non-zero, then the location of the call will "
                            "be added to the message.\n\nThe return value has no meaning."),
          caller_(CallingItem(context)), kind_(context ? context->kind : -1),
          element_(context ? context->DisplayElementNumber() : -1)
    {
        parameters.AddBound("debug_state", &debug_);
        parameters.Add("message", &message_, 0);
    }
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        caller_ = CallingItem(&context);
        kind_ = context.kind;
        element_ = context.DisplayElementNumber();
        // 0 stands for a call without a node.
        line_ = callNode ? callNode->line : 0;
        CheckValueArgument(callNode, context, 1, StringArgument);
    }
    // A non-zero debug value builds a message that carries the caller, element, line and kind
    // stored by CheckCall. Zero posts the bare text, so those fields are then unused.
    float Evaluate() override
    {
        if (debug_ != 0)
            GetMessageLog().PostMessage(MessageLocation(message_, caller_, element_, line_, kind_));
        else
            GetMessageLog().PostText(message_);
        return 0.0f;
    }

private:
    int32_t debug_ = 0;
    std::string message_;
    // Not owned; it is null when no item makes the call.
    SimObjBase* caller_;
    int32_t kind_;
    int32_t element_;
    int32_t line_ = 0;
};

} // namespace

void AddMessageBuiltIns(std::vector<BuiltInEntry>& entries)
{
    // The numbers are the rows of these two functions and must stay with their types.
    entries.push_back({19, [](ProcedureContext& c) { return std::make_unique<GetLastEngineMessages>(&c); }});
    entries.push_back({20, [](ProcedureContext& c) { return std::make_unique<ShowMessage>(&c); }});
}

} // namespace tarvik
