#pragma once
// The typed parameters of a Fisher tag. Each variable is an item of its own
// under its tag, with a fixed variable number (which picks the CHIP parameter
// the value travels to), a fixed display name, one value and 16 flags that
// decide when the value is read from and written to the DCS.
//
// Flag bits (bit n has the value 1 << n):
//   1       read wanted: the next ReadValues fetches the value; a read clears it
//   2, 3, 4 read every cycle: PrepareCycle sets bit 1
//   5       never read: PrepareCycle clears bit 1 and fails
//   7       read periodically, once every `period` cycles
//   9       write wanted: the next WriteValues sends the value; a write clears it
//   10-12   on the digital channels of tag types 9 and 14: marked for writing (9, 11, 12),
//           a pending local value (10)
//   13      never write
//
// A variable record: uint32 flags, then the value as its text (string).
#include "dcs/bases.h"

namespace tarvik {

class DFCTag;

class DFCVarBase : public DCSItem, public Bits16 {
public:
    static constexpr unsigned kReadWanted = 1, kNeverRead = 5, kReadPeriodically = 7, kWriteWanted = 9,
                              kNeverWrite = 13;

    ~DFCVarBase() override = default;

    // The display name, prefixed by the tag's name and a dot when under a tag.
    bool GetNameInto(char* buffer, int size) override;
    Ptr<DCSIItem> GetParent() override { return parent_; }
    bool SetParent(Ptr<DCSIItem> parent) override;
    DCSIServer* GetOwnerServer() override;

    const char* GetValueTypeName() override { return nullptr; }
    // Reading a record never clears the never-write flag or a pending read.
    SerializeStatus Serialize(IRepository* repository) override;

    bool BeforeWrite() override { return false; }
    bool PrepareCycle(int period, int* countdown) override;
    bool WriteValues() override;
    bool ReadValues() override;

    virtual int GetVarNumber() const = 0;

    // The Fisher server whose connection every variable uses; only Fisher
    // servers are accepted (std::invalid_argument otherwise).
    static bool SetCurrentServer(DCSIServer* server);
    static DCSIServer* CurrentServer();

    // The tag this variable hangs under, when it is a Fisher tag.
    DFCTag* ParentTag() const;

private:
    Ptr<DCSIItem> parent_;
};

template <class V>
class DFCVarType : public DFCVarBase {
public:
    CValue* GetValue() override { return &value_; }
    bool SetValue(const CValue& value) override
    {
        if (!HasBit(kWriteWanted) && value_.IsEqual(value))
            return true;
        if (!value_.SetFromValue(value))
            return false;
        SetFlag(kWriteWanted);
        return true;
    }
    const char* GetValueTypeName() override { return value_.GetTypeName(); }
    SerializeStatus Serialize(IRepository* repository) override
    {
        DFCVarBase::Serialize(repository);
        return value_.Serialize(repository);
    }

    // Asks for a read and hands out the value held now.
    virtual bool FetchValue(CValue& out)
    {
        SetFlag(kReadWanted);
        return out.SetFromValue(value_);
    }

    V& Value() { return value_; }

private:
    V value_;
};

template <class VarType, int Number, class NameClass>
class DFCVar final : public VarType {
public:
    const char* GetInfo() override { return NameClass::Name(); }
    const char* GetName() override { return NameClass::Name(); }
    int GetVarNumber() const override { return Number; }
    virtual const char* GetVarName() { return NameClass::Name(); }
};

// display name, number, value kind, name class
#define TARVIK_DFC_VARIABLES(X)                                                                                       \
    X(Mode, "Mode", 11, CValueFloat, ModeName)                                                                         \
    X(AlarmD, "AlarmD", 12, CValueLong, AlarmDName)                                                                    \
    X(AlarmA, "AlarmA", 13, CValueLong, AlarmAName)                                                                    \
    X(AlarmB, "AlarmB", 14, CValueLong, AlarmBName)                                                                    \
    X(AlarmC, "AlarmC", 15, CValueLong, AlarmCName)                                                                    \
    X(OP, "OP", 18, CValueFloat, OPName)                                                                               \
    X(Bias, "Bias", 19, CValueFloat, BiasName)                                                                         \
    X(PVHiLimit, "PVHiLimit", 26, CValueFloat, HiLimitPVName)                                                          \
    X(PVLoLimit, "PVLoLimit", 27, CValueFloat, LoLimitPVName)                                                          \
    X(PV, "PV", 29, CValueFloat, PVName)                                                                               \
    X(SP, "SP", 30, CValueFloat, SPName)                                                                               \
    X(Gain, "Gain", 103, CValueFloat, GainName)                                                                        \
    X(Reset, "Reset", 105, CValueFloat, ResetName)                                                                     \
    X(Rate, "Rate", 106, CValueFloat, RateName)                                                                        \
    X(RevAct, "RevAct", 109, CValueLong, RecActName)                                                                   \
    X(TriggerA, "TriggerA", 111, CValueFloat, TriggerAName)                                                            \
    X(TriggerB, "TriggerB", 112, CValueFloat, TriggerBName)                                                            \
    X(TriggerC, "TriggerC", 113, CValueFloat, TriggerCName)                                                            \
    X(Deadband, "Deadband", 114, CValueFloat, DeadbandName)                                                            \
    X(SPLoLimit, "SPLoLimit", 116, CValueFloat, LoLimitSPName)                                                         \
    X(SPHiLimit, "SPHiLimit", 117, CValueFloat, HILimitSPName)                                                         \
    X(OPLoLimit, "OPLoLimit", 118, CValueFloat, LoLimitOPName)                                                         \
    X(OPHiLimit, "OPHiLimit", 119, CValueFloat, HiLimitOPName)                                                         \
    X(Old, "Old", 231, CValueString, OldName)                                                                          \
    X(Old2, "Old2", 232, CValueString, Old2Name)                                                                       \
    X(Digital1, "Digital1", 171, CValueLong, Digital1Name)                                                             \
    X(Digital2, "Digital2", 172, CValueLong, Digital2Name)                                                             \
    X(Digital3, "Digital3", 173, CValueLong, Digital3Name)                                                             \
    X(Digital4, "Digital4", 174, CValueLong, Digital4Name)                                                             \
    X(Digital5, "Digital5", 175, CValueLong, Digital5Name)                                                             \
    X(Digital6, "Digital6", 176, CValueLong, Digital6Name)                                                             \
    X(Digital7, "Digital7", 177, CValueLong, Digital7Name)                                                             \
    X(Digital8, "Digital8", 178, CValueLong, Digital8Name)                                                             \
    X(Digital9, "Digital9", 179, CValueLong, Digital9Name)                                                             \
    X(Digital10, "Digital10", 180, CValueLong, Digital10Name)                                                          \
    X(Digital11, "Digital11", 181, CValueLong, Digital11Name)                                                          \
    X(Digital12, "Digital12", 182, CValueLong, Digital12Name)                                                          \
    X(Digital13, "Digital13", 183, CValueLong, Digital13Name)                                                          \
    X(Digital14, "Digital14", 184, CValueLong, Digital14Name)                                                          \
    X(Digital15, "Digital15", 185, CValueLong, Digital15Name)                                                          \
    X(Digital16, "Digital16", 186, CValueLong, Digital16Name)                                                          \
    X(Analog1, "Analog1", 191, CValueFloat, Analog1Name_v2)                                                            \
    X(Analog2, "Analog2", 192, CValueFloat, Analog2Name_v2)                                                            \
    X(Analog3, "Analog3", 193, CValueFloat, Analog3Name_v2)                                                            \
    X(Analog4, "Analog4", 194, CValueFloat, Analog4Name_v2)                                                            \
    X(Analog5, "Analog5", 195, CValueFloat, Analog5Name_v2)                                                            \
    X(Analog6, "Analog6", 196, CValueFloat, Analog6Name_v2)                                                            \
    X(Analog7, "Analog7", 197, CValueFloat, Analog7Name_v2)                                                            \
    X(Analog8, "Analog8", 198, CValueFloat, Analog8Name_v2)                                                            \
    X(Invalid, "Dummy - Invalid", 11, CValueFloat, InvalidName)

#define TARVIK_DFC_NAME_CLASS(id, text, number, kind, nameClass)                                                      \
    struct nameClass {                                                                                                 \
        static const char* Name() { return text; }                                                                    \
    };
TARVIK_DFC_VARIABLES(TARVIK_DFC_NAME_CLASS)
#undef TARVIK_DFC_NAME_CLASS

// One class per variable: ModeVar, PVVar, Digital1Var, ..., InvalidVar (the
// placeholder that reads a stored value whose variable a tag does not have).
#define TARVIK_DFC_VAR_CLASS(id, text, number, kind, nameClass) \
    using id##Var = DFCVar<DFCVarType<kind>, number, nameClass>;
TARVIK_DFC_VARIABLES(TARVIK_DFC_VAR_CLASS)
#undef TARVIK_DFC_VAR_CLASS

// Variable numbers the tag types and the value transfer use.
enum DFCVarNumber : int {
    kVarMode = 11, kVarAlarmD = 12, kVarAlarmA = 13, kVarAlarmB = 14, kVarAlarmC = 15,
    kVarOP = 18, kVarBias = 19, kVarPVHiLimit = 26, kVarPVLoLimit = 27, kVarPV = 29, kVarSP = 30,
    kVarGain = 103, kVarReset = 105, kVarRate = 106, kVarRevAct = 109,
    kVarTriggerA = 111, kVarTriggerB = 112, kVarTriggerC = 113, kVarDeadband = 114,
    kVarSPLoLimit = 116, kVarSPHiLimit = 117, kVarOPLoLimit = 118, kVarOPHiLimit = 119,
    kVarDigital1 = 171, kVarAnalog1 = 191, kVarOld = 231, kVarOld2 = 232,
};

// "Digital1".."Digital16" and "Analog1".."Analog8" by channel (1-based).
DFCVarBase* NewDigitalVariable(int channel);
DFCVarBase* NewAnalogVariable(int channel);

} // namespace tarvik
