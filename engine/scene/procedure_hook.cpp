/*
 * Forwards a hook's runs and checks to the registered caller and caches the check per view
 * generation, so that frequent queries do not repeat the search.
 */
#include "engine/scene/procedure_hook.h"

#include "core/archive/archive.h"

#include <utility>

namespace tarvik {

namespace {
ProcedureCaller* procedureCaller = nullptr;
// Starts at 1 while a new hook's stamp is 0, so the first IsValid really checks.
int32_t viewGeneration = 1;
} // namespace

ProcedureCaller* SetProcedureCaller(ProcedureCaller* caller)
{
    return std::exchange(procedureCaller, caller);
}

ProcedureCaller* GetProcedureCaller()
{
    return procedureCaller;
}

int32_t GetViewGeneration()
{
    return viewGeneration;
}

void AdvanceViewGeneration()
{
    ++viewGeneration;
}

void ProcedureHook::Save(Archive& archive) const
{
    archive.WriteLong(objectId);
    archive.WriteLong(procedureId);
}

void ProcedureHook::Load(Archive& archive)
{
    objectId = archive.ReadLong();
    procedureId = archive.ReadLong();
}

int32_t ProcedureHook::Run() const
{
    return objectId != 0 && procedureCaller ? procedureCaller->Run(*this) : 0;
}

bool ProcedureHook::Check() const
{
    return objectId != 0 && procedureCaller && procedureCaller->Check(*this);
}

bool ProcedureHook::IsValid()
{
    // Within one generation the cached answer stands, even if the hook's numbers or the caller
    // have changed since.
    if (stamp == viewGeneration)
        return cached != 0;
    stamp = viewGeneration;
    cached = Check() ? 1 : 0;
    return cached != 0;
}

} // namespace tarvik
