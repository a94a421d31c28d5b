#pragma once
// A scene object's reference to a procedure of a simulation object: the scene
// keeps only numbers and runs and checks the procedure through the one
// process-wide `ProcedureCaller`, which exists while a simulation is loaded.
//
// Hook record: long object id, long procedure id.
#include <cstdint>

namespace tarvik {

class Archive;
struct ProcedureHook;

// Runs and checks the procedures that hooks name.
class ProcedureCaller {
public:
    virtual ~ProcedureCaller() = default;
    // Runs the procedure; a failure is reported to the message log, never thrown.
    virtual int32_t Run(const ProcedureHook& hook) = 0;
    // True when the procedure can be found and run.
    virtual bool Check(const ProcedureHook& hook) = 0;
};

// The caller is not owned; null removes it. Returns the previous one.
ProcedureCaller* SetProcedureCaller(ProcedureCaller* caller);
ProcedureCaller* GetProcedureCaller();

// Counts the render views made: a hook's cached check holds until the next.
int32_t GetViewGeneration();
void AdvanceViewGeneration();

struct ProcedureHook {
    int32_t stamp = 0;        // the view generation at which cached was computed
    int32_t cached = 0;       // the last result of Check
    int32_t objectId = 0;     // 0 or less: no procedure
    int32_t procedureId = -1; // the procedure within the object
    int32_t subIndex = -1;    // the object's procedure set; -1: its own. Not saved

    void Reset() { *this = ProcedureHook(); }
    void Save(Archive& archive) const;
    // stamp, cached and subIndex keep their values.
    void Load(Archive& archive);
    // The caller's result, or 0 without an object or a caller.
    int32_t Run() const;
    bool Check() const;
    // Check, asked once per view generation.
    bool IsValid();
};

} // namespace tarvik
