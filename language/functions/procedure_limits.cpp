#include "language/functions/procedure_limits.h"

#include "core/exception_code.h"
#include "language/values/numobj.h"

namespace tarvik {

namespace {

// The function's name as procedures call it, without its parameter list.
std::string CalledName(const std::string& prototype)
{
    return prototype.substr(0, prototype.find('('));
}

} // namespace

void CheckTextSize(const std::string& function, std::size_t bytes)
{
    if (bytes <= kMaxProcedureTextBytes)
        return;
    // The run-time puts the item and the procedure in front of this text.
    throw ExceptionCode(6, -1,
                        CalledName(function) + " would make a text of " + std::to_string(bytes) +
                            " characters; the limit is " + std::to_string(kMaxProcedureTextBytes) + ".");
}

void CheckQueueRoom(const std::string& function, const NumObj& queue, std::size_t entries, std::size_t added)
{
    if (entries <= kMaxProcedureQueueEntries && added <= kMaxProcedureQueueEntries - entries)
        return;
    throw ExceptionCode(6, -1,
                        CalledName(function) + " would make queue '" + queue.GetName() + "' hold " +
                            std::to_string(entries + added) + " entries; the limit is " +
                            std::to_string(kMaxProcedureQueueEntries) + ".");
}

} // namespace tarvik
