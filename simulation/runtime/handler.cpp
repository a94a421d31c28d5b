// Execution error reports and event-handler runs: a failed procedure becomes
// located messages in the message log, and no failure of a handler reaches the
// user interface.
#include "simulation/runtime/executive.h"

#include "core/base/float_to_int.h"
#include "language/procedures/procedure.h"
#include "simulation/runtime/message_log.h"

#include <cstdio>

namespace tarvik {

namespace {

void PostLocated(const std::string& text, const SimObjBase* item, int32_t kind) {
    if (item)
        GetMessageLog().PostMessage(MessageLocation(text, item, -1, kind));
    else
        GetMessageLog().PostText(text);
}

} // namespace

void SimulationExecutive::ReportExecutionError(ExceptionCode exception, SimObjBase* item, int32_t kind) {
    if (exception.code == 9)
        throw exception;
    // The procedure language leaves the kind unknown as a negative value
    // (-2, or the exception's default -1); the caller knows it.
    if (exception.value < 0)
        exception.value = kind;
    const std::string kindName = ProcedureKindName(exception.value >= 0 ? exception.value : kind);
    const std::string itemName = item ? system.GetItemFullName(item) : std::string("item unknown");
    switch (exception.code) {
    case 3: PostLocated("**Break in '" + itemName + "' in " + kindName + ".", item, kind); break;
    case 5:
        PostLocated("**Indexing range error, '" + exception.text + "[" +
                        std::to_string(TruncateToInt32(exception.number)) + "]' in '" + itemName + "' in " +
                        kindName + ".",
                    item, kind);
        break;
    case 6:
        PostLocated("**Execution error in '" + itemName + "' in " + kindName + ".", item, kind);
        PostLocated("*** " + exception.text, item, kind);
        break;
    default: break;
    }
    runState = 0;
    throw ExceptionCode(exception.code, exception.value, exception.text, exception.object, exception.number);
}

void SimulationExecutive::RunHandler(ProcedureForSimObj* procedure) {
    if (!procedure)
        return;
    SimObjBase* owner = procedure->Context().hasOwnerItem ? system.FindItem(procedure->Context().OwnerItemNumber())
                                                        : nullptr;
    MessageLog& log = GetMessageLog();
    try {
        // A tree compiled before the functions were made again would call
        // functions that are gone; it compiles again first.
        if (!procedure->IsCurrent())
            return;
        procedure->Run();
    } catch (const ExceptionCode& e) {
        try {
            ReportExecutionError(e, owner, procedure->kind);
        } catch (const ExceptionCode& reported) {
            if (reported.code == 8) {
                log.PostText(reported.text);
                links->BroadcastRefresh();
            }
        } catch (...) {
            log.PostText("*** Handler failed due to internal software error.  Try building the engine.");
            links->BroadcastRefresh();
        }
    } catch (...) {
        log.PostText("*** Stopped by internal error in: " +
                     (owner ? system.GetItemFullName(owner) : std::string("unknown error")));
        links->BroadcastRefresh();
    }
}

} // namespace tarvik
