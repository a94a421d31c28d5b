#include "dcs/fisher/tags.h"

#include <algorithm>
#include <strings.h>

#include "dcs/fisher/fisher_server.h"
#include "dcs/fisher/transfer.h"
#include "dcs/ud_server.h"

namespace tarvik {

namespace {

const char* const kDummyName = "dummy name";

template <class Var>
void AddNew(DFCTag& tag, int flags)
{
    tag.AddVariable(new Var, flags);
}

// The mode, process value and its limits of the simple indicator types.
void AddIndicatorVariables(DFCTag& tag)
{
    AddNew<ModeVar>(tag, 0x0808);
    AddNew<PVVar>(tag, 0x0800);
    AddNew<PVLoLimitVar>(tag, 0x2002);
    AddNew<PVHiLimitVar>(tag, 0x2002);
}

void AddAlarmVariables(DFCTag& tag, int flags)
{
    AddNew<AlarmAVar>(tag, flags);
    AddNew<AlarmBVar>(tag, flags);
    AddNew<AlarmCVar>(tag, flags);
    AddNew<AlarmDVar>(tag, flags);
}

} // namespace

// ---- DFCTag -------------------------------------------------------------

bool DFCTag::Shutdown()
{
    RemoveAllVariables();
    SetParent({});
    return true;
}

void DFCTag::RemoveAllVariables()
{
    std::vector<Ptr<DFCVarBase>> variables;
    variables.swap(variables_);
    for (auto& variable : variables) {
        variable->Shutdown();
        variable->SetParent({});
    }
}

bool DFCTag::SetName(const char* name)
{
    name_ = name ? name : "";
    return true;
}

bool DFCTag::GetNameInto(char* buffer, int size)
{
    return CopyNameInto(name_.c_str(), buffer, size);
}

bool DFCTag::SetParent(Ptr<DCSIItem> parent)
{
    parent_ = std::move(parent);
    return true;
}

DCSIServer* DFCTag::GetOwnerServer()
{
    return DFCVarBase::CurrentServer();
}

bool DFCTag::SetAlias(const char* alias)
{
    alias_ = alias ? alias : "";
    return true;
}

DFCVarBase* DFCTag::VariableNamed(const char* name) const
{
    if (!name)
        return nullptr;
    for (auto& variable : variables_) {
        const char* variableName = variable->GetName();
        if (variableName && strcasecmp(variableName, name) == 0)
            return variable.get();
    }
    return nullptr;
}

DFCVarBase* DFCTag::Variable(int number) const
{
    for (auto& variable : variables_)
        if (variable->GetVarNumber() == number)
            return variable.get();
    return nullptr;
}

Ptr<DCSIItem> DFCTag::FindItem(const char* name)
{
    return Ptr<DCSIItem>(VariableNamed(name));
}

void DFCTag::BuildVariables()
{
    RemoveAllVariables();
}

bool DFCTag::AddVariable(DFCVarBase* variable, int flags)
{
    Ptr<DFCVarBase> held(variable); // a refused variable is not left uncounted
    if (!variable)
        return false;
    variable->ApplyBits(flags, 0);
    return Add(variable);
}

bool DFCTag::Add(DCSIItem* item)
{
    auto* variable = dynamic_cast<DFCVarBase*>(item);
    if (!variable)
        return false;
    variable->SetParent(Ptr<DCSIItem>(this));
    variables_.emplace_back(variable);
    return true;
}

bool DFCTag::Remove(DCSIItem* item)
{
    auto it = std::find_if(variables_.begin(), variables_.end(),
                           [item](const Ptr<DFCVarBase>& v) { return static_cast<DCSIItem*>(v.get()) == item; });
    if (!item || it == variables_.end())
        return false;
    Ptr<DFCVarBase> variable = *it;
    variable->Shutdown();
    variable->SetParent({});
    variables_.erase(it);
    return true;
}

DCSIItem* DFCTag::GetItem(int index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return variables_[static_cast<std::size_t>(index)].get();
}

bool DFCTag::ApplyBitsToChildren(int value, int mode)
{
    for (auto& variable : variables_)
        variable->ApplyBits(value, mode);
    return true;
}

bool DFCTag::BeforeWrite()
{
    bool all = true;
    for (auto& variable : variables_)
        all = variable->BeforeWrite() && all;
    return all;
}

bool DFCTag::PrepareCycle(int period, int* countdown)
{
    bool all = true;
    for (auto& variable : variables_)
        all = variable->PrepareCycle(period, countdown) && all;
    return all;
}

DFCChipConnection* DFCTag::Connection()
{
    auto* server = dynamic_cast<DFCServerBase*>(DFCVarBase::CurrentServer());
    return server ? &server->GetConnection() : nullptr;
}

namespace {

// Every variable is exchanged, also after a false; the answer is the AND. The
// list is copied so that no variable disappears under the loop.
bool ExchangeAll(DFCChipConnection* connection, DFCTag& tag, std::vector<Ptr<DFCVarBase>> variables,
                 bool (*transfer)(DFCChipConnection&, DFCTag&, DFCVarBase&))
{
    if (!connection)
        return false;
    bool all = true;
    for (auto& variable : variables)
        all = transfer(*connection, tag, *variable) && all;
    return all;
}

} // namespace

bool DFCTag::WriteValues()
{
    return ExchangeAll(Connection(), *this, variables_, WriteVariableToChip);
}

bool DFCTag::ReadValues()
{
    return ExchangeAll(Connection(), *this, variables_, ReadVariableFromChip);
}

void DFCTag::ReadNamedVariable(IRepository* repository)
{
    std::string name;
    repository->Read(name);
    if (repository->Failed())
        return;
    if (DFCVarBase* variable = VariableNamed(name.c_str())) {
        variable->Serialize(repository);
        variable->ApplyBits(1 << DFCVarBase::kWriteWanted, 3);
    } else {
        InvalidVar placeholder;
        placeholder.Serialize(repository);
    }
}

SerializeStatus DFCTag::Serialize(IRepository* repository)
{
    if (!repository)
        return 0;
    DCSIItem::Serialize(repository);
    Bits16::Serialize(repository);
    const double version = repository->GetVersion();
    if (repository->IsWriting()) {
        repository->Write(dbi_);
        repository->Write(name_);
        repository->Write(alias_);
        repository->Write(static_cast<int32_t>(variables_.size()));
        if (version >= 1.5) {
            repository->Write(static_cast<int32_t>(variables_.size()));
            for (auto& variable : variables_) {
                const char* name = variable->GetName();
                repository->Write(std::string(name ? name : kDummyName));
                variable->Serialize(repository);
            }
        } else {
            for (auto& variable : variables_)
                variable->Serialize(repository);
        }
    } else if (repository->IsReading()) {
        int32_t unused = 0;
        repository->Read(dbi_);
        repository->Read(name_);
        repository->Read(alias_);
        repository->Read(unused);
        if (version >= 1.5) {
            int32_t count = 0;
            repository->Read(count);
            if (count < 0)
                return 0;
            for (int32_t i = 0; i < count && !repository->Failed(); ++i)
                ReadNamedVariable(repository);
        } else {
            for (auto& variable : variables_)
                variable->Serialize(repository);
        }
        if (GetTagType() == 31 && version < 1.4)
            for (auto& variable : variables_)
                variable->Serialize(repository);
    }
    return repository->Failed() ? 0 : 1;
}

bool DFCTag::SerializeValues(IRepository* repository)
{
    if (!repository)
        return false;
    if (repository->IsWriting()) {
        repository->Write(int32_t{0});
    } else if (repository->IsReading()) {
        int32_t count = 0;
        repository->Read(count);
        for (int32_t i = 0; i < count && !repository->Failed(); ++i)
            ReadNamedVariable(repository);
    }
    return !repository->Failed();
}

void DFCTag::WriteVariableValue(IRepository* repository, const char* name)
{
    if (!repository || !repository->IsWriting() || !name)
        return;
    if (DFCVarBase* variable = VariableNamed(name)) {
        repository->Write(std::string(name));
        variable->Serialize(repository);
    } else {
        repository->Write(std::string(kDummyName));
        InvalidVar placeholder;
        placeholder.Serialize(repository);
    }
}

void DFCTag::WriteNamedValues(IRepository* repository, std::initializer_list<const char*> names)
{
    // Only the variables the tag has, so that the count equals the entries.
    int32_t count = 0;
    for (const char* name : names)
        count += VariableNamed(name) ? 1 : 0;
    repository->Write(count);
    for (const char* name : names)
        if (VariableNamed(name))
            WriteVariableValue(repository, name);
}

// ---- Variable sets ------------------------------------------------------

void DFCTagType1::BuildVariables()
{
    DFCTag::BuildVariables();
    AddIndicatorVariables(*this);
}

void DFCTagType2::BuildVariables()
{
    DFCTag::BuildVariables();
    AddIndicatorVariables(*this);
}

SerializeStatus DFCTagType2::Serialize(IRepository* repository)
{
    // Files of version 1.0 carry no variable records for this type: the set is made anew.
    const bool oldFile = repository && repository->IsReading() && repository->GetVersion() == 1.0f;
    if (oldFile)
        RemoveAllVariables();
    SerializeStatus status = DFCTag::Serialize(repository);
    if (oldFile) {
        AddIndicatorVariables(*this);
    }
    return status;
}

void DFCTagType4::BuildVariables()
{
    DFCTag::BuildVariables();
    AddNew<SPVar>(*this, 0x0008);
    AddNew<PVVar>(*this, 0x0800);
    AddNew<PVLoLimitVar>(*this, 0x2002);
    AddNew<PVHiLimitVar>(*this, 0x2002);
    AddAlarmVariables(*this, 0x0008);
}

void DFCControllerTag::BuildControllerSet()
{
    DFCTag::BuildVariables();
    AddNew<ModeVar>(*this, 0x0008);
    AddNew<PVVar>(*this, 0x0800);
    AddNew<PVLoLimitVar>(*this, 0x2002);
    AddNew<PVHiLimitVar>(*this, 0x2002);
    AddNew<OPVar>(*this, 0x0808);
    AddNew<OPLoLimitVar>(*this, 0x0080);
    AddNew<OPHiLimitVar>(*this, 0x0080);
    AddNew<SPVar>(*this, 0x0808);
    AddNew<SPLoLimitVar>(*this, 0x0080);
    AddNew<SPHiLimitVar>(*this, 0x0080);
    AddAlarmVariables(*this, 0x0800);
    AddNew<TriggerAVar>(*this, 0x0080);
    AddNew<TriggerBVar>(*this, 0x0080);
    AddNew<TriggerCVar>(*this, 0x0080);
    AddNew<RevActVar>(*this, 0x0080);
    AddNew<DeadbandVar>(*this, 0x0080);
    AddNew<GainVar>(*this, 0x0080);
    AddNew<ResetVar>(*this, 0x0080);
    AddNew<RateVar>(*this, 0x0080);
    AddNew<OldVar>(*this, 0x2000);
    AddNew<Old2Var>(*this, 0x2000);
    // Initial values go into the values themselves, so no write is wanted.
    Variable(kVarMode)->GetValue()->Set(1);
    Variable(kVarPVHiLimit)->GetValue()->Set(100.0f);
    Variable(kVarOPHiLimit)->GetValue()->Set(100.0f);
    Variable(kVarSPHiLimit)->GetValue()->Set(100.0f);
    Variable(kVarGain)->GetValue()->Set(0.07f);
    Variable(kVarReset)->GetValue()->Set(10);
}

void DFCTagType5::BuildVariables()
{
    BuildControllerSet();
}

void DFCTagType7::BuildVariables()
{
    AddNew<BiasVar>(*this, 0x0808);
}

SerializeStatus DFCControllerTag::Serialize(IRepository* repository)
{
    SerializeStatus status = DFCTag::Serialize(repository);
    if (!VariableNamed("AlarmD"))
        AddNew<AlarmDVar>(*this, 0x0800);
    if (repository && repository->IsReading())
        if (DFCVarBase* mode = Variable(kVarMode))
            mode->SetFlag(3);
    return status;
}

bool DFCControllerTag::SerializeValues(IRepository* repository)
{
    if (!repository)
        return false;
    bool good = true;
    if (repository->IsWriting()) {
        WriteNamedValues(repository, {"Old", "Old2", "SP", "Mode", "PV", "OP"});
        good = !repository->Failed();
    } else if (repository->IsReading()) {
        good = DFCTag::SerializeValues(repository);
        if (DFCVarBase* mode = Variable(kVarMode))
            mode->SetFlag(3);
    }
    return good;
}

void DFCTagType9::BuildVariables()
{
    DFCTag::BuildVariables();
    AddNew<ModeVar>(*this, 0x0008);
    AddNew<SPVar>(*this, 0x0808);
    for (int channel = 1; channel <= 4; ++channel)
        AddVariable(NewDigitalVariable(channel), 0x0008);
}

bool DFCTagType9::SerializeValues(IRepository* repository)
{
    if (!repository)
        return false;
    if (repository->IsWriting()) {
        WriteNamedValues(repository, {"Digital1", "Digital2", "Digital3", "Digital4"});
        return !repository->Failed();
    }
    return DFCTag::SerializeValues(repository);
}

void DFCTagType11::BuildVariables()
{
    DFCTag::BuildVariables();
    AddNew<ModeVar>(*this, 0x0008);
    AddNew<PVVar>(*this, 0x0800);
    AddNew<SPVar>(*this, 0x0008);
}

void DFCTagType12::BuildVariables()
{
    DFCTag::BuildVariables();
    AddNew<PVVar>(*this, 0x0800);
}

void DFCTagType14::BuildVariables()
{
    DFCTag::BuildVariables();
    AddNew<ModeVar>(*this, 0x0008);
    AddNew<PVVar>(*this, 0x0800);
    AddNew<SPVar>(*this, 0x0008);
    for (int channel = 1; channel <= 16; ++channel)
        AddVariable(NewDigitalVariable(channel), 0x0800);
}

bool DFCTagType14::SerializeValues(IRepository* repository)
{
    if (!repository)
        return false;
    if (repository->IsWriting()) {
        WriteNamedValues(repository, {"SP", "Mode", "PV"});
        return !repository->Failed();
    }
    return DFCTag::SerializeValues(repository);
}

void DFCTagType18::BuildVariables()
{
    DFCTag::BuildVariables();
    AddNew<ModeVar>(*this, 0x0008);
    AddNew<SPVar>(*this, 0x0008);
    AddAlarmVariables(*this, 0x0800);
}

SerializeStatus DFCTagType18::Serialize(IRepository* repository)
{
    // Files of version 1.2 or less stored two set-point limits between "SP" and the alarms.
    const bool oldFile = repository && repository->IsReading() && static_cast<double>(repository->GetVersion()) <= 1.2;
    if (oldFile) {
        RemoveAllVariables();
        AddNew<ModeVar>(*this, 0x0008);
        AddNew<SPVar>(*this, 0x0008);
        AddNew<SPLoLimitVar>(*this, 0x0080);
        AddNew<SPHiLimitVar>(*this, 0x0080);
        AddAlarmVariables(*this, 0x0800);
    }
    SerializeStatus status = DFCTag::Serialize(repository);
    if (oldFile) {
        if (DFCVarBase* low = Variable(kVarSPLoLimit))
            Remove(low);
        if (DFCVarBase* high = Variable(kVarSPHiLimit))
            Remove(high);
    }
    return status;
}

void DFCTagType31::BuildVariables()
{
    DFCTag::BuildVariables();
    for (int channel = 1; channel <= 4; ++channel)
        AddVariable(NewDigitalVariable(channel), 0x0808);
    for (int channel = 1; channel <= 8; ++channel)
        AddVariable(NewAnalogVariable(channel), 0x0808);
}

Ptr<DFCTag> NewFisherTag(int type)
{
    switch (type) {
    case 1: return Ptr<DFCTag>(new DFCTagType1);
    case 2: return Ptr<DFCTag>(new DFCTagType2);
    case 4: return Ptr<DFCTag>(new DFCTagType4);
    case 5: return Ptr<DFCTag>(new DFCTagType5);
    case 7: return Ptr<DFCTag>(new DFCTagType7);
    case 8: return Ptr<DFCTag>(new DFCTagType8);
    case 9: return Ptr<DFCTag>(new DFCTagType9);
    case 10: return Ptr<DFCTag>(new DFCTagType10);
    case 11: return Ptr<DFCTag>(new DFCTagType11);
    case 12: return Ptr<DFCTag>(new DFCTagType12);
    case 13: return Ptr<DFCTag>(new DFCTagType13);
    case 14: return Ptr<DFCTag>(new DFCTagType14);
    case 17: return Ptr<DFCTag>(new DFCTagType17);
    case 18: return Ptr<DFCTag>(new DFCTagType18);
    case 19: return Ptr<DFCTag>(new DFCTagType19);
    case 21: return Ptr<DFCTag>(new DFCTagType21);
    case 31: return Ptr<DFCTag>(new DFCTagType31);
    default: return {};
    }
}

} // namespace tarvik
