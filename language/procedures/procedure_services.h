#pragma once
// What the procedure language needs of the layers above it while it compiles
// and runs: the run-time's message log, the user options that change how
// expressions evaluate, and the simulation object system's item names and
// interval count. The program installs the real services at start-up; tests
// install fakes. Without an installed log, messages are dropped.
#include <cstdint>
#include <string>

namespace tarvik {

class ObjectTable;
class ProcedureOwner;
class Procedure;

// Where a message of a procedure belongs: the first owner the context has.
enum class MessagePlace : int32_t {
    None = 0,     // no owner: not recorded
    Object = 1,   // a simulation object's procedure (item or handler location)
    Template = 2, // a procedure library template
    Function = 3, // a user-defined function's body
    Item = 4,     // an item record without object
};

// One message of the message log with its location.
struct MessageRecord {
    std::string text;
    MessagePlace place = MessagePlace::None;
    const void* owner = nullptr; // the object, template or function named by `place`
    int32_t itemNumber = -1;     // the owner item's number, -1 when there is none
    int32_t line = -1;
    int32_t kind = -1;           // procedure kind
    std::string detail;          // extra text (a search string for search hits)
};

// The run-time's message log as procedures post to it.
class ProcedureMessageLog {
public:
    virtual ~ProcedureMessageLog() = default;
    virtual void Post(const std::string& text) = 0;
    virtual void PostRecord(const MessageRecord& record) = 0;
};
ProcedureMessageLog* GetProcedureMessageLog();
// Installs `log` (not owned; null drops messages) and returns the previous one.
ProcedureMessageLog* SetProcedureMessageLog(ProcedureMessageLog* log);
void PostMessage(const std::string& text);
void PostMessageRecord(const MessageRecord& record);

// The user options that evaluation reads. The user options of the
// configuration write into this block when they are loaded or edited.
struct EvaluationOptions {
    int16_t showTraceLocation = 0;    // trace statements post their location line
    float divideByZeroReturn = 0.0f;  // the result of x / 0
    int32_t exponentErrorMode = 1;    // 3: power and square-root errors stop the run
    float exponentErrorReturn = 0.0f; // square root of a negative number otherwise
    float secondsPerInterval = 1.0f;  // the time step of the derivative nodes
};
EvaluationOptions& GetEvaluationOptions();

// The simulation object system as name resolution and traces see it.
class ObjectSystemView {
public:
    virtual ~ObjectSystemView() = default;
    // The full dotted name of the item with that number ("" when unknown).
    virtual std::string FullItemName(int32_t itemNumber) = 0;
    // Intervals run so far.
    virtual uint32_t IntervalCount() = 0;
    // The simulation object of that item number, or null.
    virtual ProcedureOwner* FindOwner(int32_t itemNumber) = 0;
    // The table that owns the object records of the configuration, so that an
    // object made by "_new." is saved with it; null when there is none.
    virtual ObjectTable* ObjectRecords() { return nullptr; }
};

// The revision numbers that keep compiled procedures current.
int32_t GetLibraryRegistryRevision();
// Raised whenever a library procedure is replaced.
void RaiseLibraryRegistryRevision();

// Seconds of wall time after which one evaluation stops as a runaway.
inline constexpr uint32_t RunawayMilliseconds = 30000;

} // namespace tarvik
