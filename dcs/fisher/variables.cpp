/*
 * Holds the part of a variable that does not depend on its value type: its name under the tag, its
 * flags, the choice of when to read, and the way to the CHIP. PrepareCycle raises the read flag,
 * and ReadValues or WriteValues then goes through Exchange to the transfer functions, which test
 * and clear the flags. All variables share one current server, so it must be set before an
 * exchange can succeed.
 */
#include "dcs/fisher/variables.h"

#include <stdexcept>

#include "dcs/fisher/fisher_server.h"
#include "dcs/fisher/tags.h"
#include "dcs/fisher/transfer.h"
#include "dcs/ud_server.h"

namespace tarvik {

namespace {
// A plain pointer that owns nothing: it has to be reset to null or replaced before the server is
// destroyed.
DCSIServer* g_currentServer = nullptr;
}

bool DFCVarBase::SetCurrentServer(DCSIServer* server)
{
    if (server == g_currentServer)
        return true;
    // Null is accepted and makes later exchanges fail. A server of another kind throws before the
    // assignment, so the previous one stays current.
    if (server && !dynamic_cast<DFCServerBase*>(server))
        throw std::invalid_argument("");
    g_currentServer = server;
    return true;
}

DCSIServer* DFCVarBase::CurrentServer()
{
    return g_currentServer;
}

bool DFCVarBase::GetNameInto(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return false;
    std::string text;
    const char* own = GetName();
    if (parent_) {
        const char* parentName = parent_->GetName();
        // A parent without a name still leaves the dot: PV under tag "T1" gives "T1.PV", under a
        // nameless parent ".PV".
        text = parentName ? parentName : "";
        text += ".";
    }
    text += own ? own : "";
    return CopyNameInto(text.c_str(), buffer, size);
}

bool DFCVarBase::SetParent(Ptr<DCSIItem> parent)
{
    parent_ = std::move(parent);
    return true;
}

DCSIServer* DFCVarBase::GetOwnerServer()
{
    return g_currentServer;
}

DFCTag* DFCVarBase::ParentTag() const
{
    return dynamic_cast<DFCTag*>(parent_.get());
}

SerializeStatus DFCVarBase::Serialize(IRepository* repository)
{
    if (!repository)
        return 0;
    // Both flags are saved first because reading a record replaces the flag word. The value itself
    // follows in DFCVarType::Serialize.
    const bool neverWrite = HasBit(kNeverWrite), readWanted = HasBit(kReadWanted);
    Bits16::Serialize(repository);
    if (neverWrite)
        SetFlag(kNeverWrite);
    if (readWanted)
        SetFlag(kReadWanted);
    return repository->Failed() ? 0 : 1;
}

bool DFCVarBase::PrepareCycle(int period, int* countdown)
{
    if (HasBit(kNeverRead)) {
        ClearFlag(kReadWanted);
        return false;
    }
    // While a read is already pending the countdown stands still.
    if (HasBit(kReadWanted))
        return true;
    if (period > 0 && HasBit(kReadPeriodically)) {
        // With period 5 and countdown 0 the flag is set and the countdown becomes 4; four cycles
        // count it down and the fifth reads again. Without a countdown the flag is set each time.
        if (countdown && *countdown > 0) {
            --*countdown;
        } else {
            SetFlag(kReadWanted);
            if (countdown)
                *countdown = period - 1;
        }
    }
    // A value waiting to be written is not read over.
    if ((HasBit(2) || HasBit(3) || HasBit(4)) && !HasBit(kWriteWanted))
        SetFlag(kReadWanted);
    // True means that the variable may be read, not that a read is due.
    return true;
}

namespace {

DFCChipConnection* CurrentConnection()
{
    auto* server = dynamic_cast<DFCServerBase*>(g_currentServer);
    return server ? &server->GetConnection() : nullptr;
}

// One exchange of a variable with the CHIP, the tag held for the call's length.
bool Exchange(DFCTag* tag, DFCVarBase& variable, bool (*transfer)(DFCChipConnection&, DFCTag&, DFCVarBase&))
{
    DFCChipConnection* connection = CurrentConnection();
    // A variable outside a Fisher tag, or without a current server, fails here with its flags
    // untouched.
    if (!tag || !connection)
        return false;
    Ptr<DCSIItem> keep(tag);
    return transfer(*connection, *tag, variable);
}

} // namespace

// False also means that no write was waiting, so it is not by itself an error.
bool DFCVarBase::WriteValues()
{
    return Exchange(ParentTag(), *this, WriteVariableToChip);
}

bool DFCVarBase::ReadValues()
{
    return Exchange(ParentTag(), *this, ReadVariableFromChip);
}

// Each channel is a class of its own, with the number fixed as a template argument, hence the
// switch; channel 3 gives number 173. The caller takes over the new object and must expect null
// outside 1 to 16.
DFCVarBase* NewDigitalVariable(int channel)
{
    switch (channel) {
    case 1: return new Digital1Var;
    case 2: return new Digital2Var;
    case 3: return new Digital3Var;
    case 4: return new Digital4Var;
    case 5: return new Digital5Var;
    case 6: return new Digital6Var;
    case 7: return new Digital7Var;
    case 8: return new Digital8Var;
    case 9: return new Digital9Var;
    case 10: return new Digital10Var;
    case 11: return new Digital11Var;
    case 12: return new Digital12Var;
    case 13: return new Digital13Var;
    case 14: return new Digital14Var;
    case 15: return new Digital15Var;
    case 16: return new Digital16Var;
    default: return nullptr;
    }
}

DFCVarBase* NewAnalogVariable(int channel)
{
    switch (channel) {
    case 1: return new Analog1Var;
    case 2: return new Analog2Var;
    case 3: return new Analog3Var;
    case 4: return new Analog4Var;
    case 5: return new Analog5Var;
    case 6: return new Analog6Var;
    case 7: return new Analog7Var;
    case 8: return new Analog8Var;
    default: return nullptr;
    }
}

} // namespace tarvik
