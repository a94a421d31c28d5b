#pragma once
// The scene engine's one procedure caller: a record's item id names a
// programmable simulation item (looked up again on every call, since a
// procedure may delete items), its scenario the procedure table (-1: the
// current scenario's, else the base table), and its kind the procedure.
// Failures of a run go to the message log; nothing escapes a run.
#include "engine/scene/procedure_hook.h"

namespace tarvik {

class ProcedureForSimObj;

class CallTarvikProcedure final : public ProcedureCaller {
public:
    // 1 when a procedure was found and evaluated (even when it failed), else 0.
    int32_t Run(const ProcedureHook& record) override;
    // True when the procedure exists, has a compiled tree and that tree does
    // not stop at once.
    bool Check(const ProcedureHook& record) override;

    // The procedure the record names, or null.
    static ProcedureForSimObj* Find(const ProcedureHook& record);
};

// The command hub makes the caller when it is built and deletes it at its
// shutdown; the scene engine reads it through GetProcedureCaller.
void CreateProcedureCaller();
void ReleaseProcedureCaller();

} // namespace tarvik
