#pragma once
// Fisher tags: one point of a Fisher CHIP database, with its point index
// (DBI), name, alias (the point's description), flags and an ordered list of
// typed variables. One class per CHIP point type fixes the type number, the
// type name and the variable set.
//
// Tag structure record (inside the server's structure section):
//   uint32 flags
//   uint16 DBI
//   string name
//   string alias
//   int32  variable count
//   files of version 1.5 or later: int32 count, then count x { string name; variable record }
//   older files: the records of all variables in list order, without names
//   type 31 files below version 1.4: the records of all variables once more
// Tag values record: int32 count, then count x { string name; variable record }
#include <string>
#include <vector>

#include "dcs/fisher/variables.h"

namespace tarvik {

class DFCChipConnection;

class DFCTag : public DCSItem, public Bits16 {
public:
    ~DFCTag() override = default;

    // Breaks the tag-variable reference cycle: every variable is shut down and
    // loses its parent, then the tag loses its own.
    bool Shutdown() override;
    SerializeStatus Serialize(IRepository* repository) override;

    bool SetName(const char* name) override;
    const char* GetName() override { return name_.c_str(); }
    bool GetNameInto(char* buffer, int size) override;
    Ptr<DCSIItem> GetParent() override { return parent_; }
    bool SetParent(Ptr<DCSIItem> parent) override;
    DCSIServer* GetOwnerServer() override;
    bool SetAlias(const char* alias) override;
    const char* GetAlias() override { return alias_.c_str(); }
    // By variable name, ignoring case.
    Ptr<DCSIItem> FindItem(const char* name) override;
    bool SerializeValues(IRepository* repository) override;

    virtual int GetTagType() const = 0;
    virtual void BuildVariables();
    virtual bool AddVariable(DFCVarBase* variable, int flags);
    virtual void WriteVariableValue(IRepository* repository, const char* name);
    virtual const char* GetTypeName() const = 0;

    bool IsEmpty() override { return variables_.empty(); }
    int GetCount() override { return static_cast<int>(variables_.size()); }
    bool Add(DCSIItem* item) override;
    bool Remove(DCSIItem* item) override;
    DCSIItem* GetItem(int index) override;

    bool ApplyBitsToChildren(int value, int mode) override;
    bool BeforeWrite() override;
    bool PrepareCycle(int period, int* countdown) override;
    bool WriteValues() override;
    bool ReadValues() override;

    uint16_t GetDBI() const { return dbi_; }
    void SetDBI(uint16_t dbi) { dbi_ = dbi; }
    Ptr<DFCVarBase> FindVariableByNumber(int number) const { return Variable(number); }
    DFCVarBase* Variable(int number) const;
    DFCVarBase* VariableNamed(const char* name) const;

protected:
    void RemoveAllVariables();
    // One stored {name, record} entry: read into the variable of that name and
    // mark it for writing, or into a placeholder that drops it.
    void ReadNamedVariable(IRepository* repository);
    // The values entries of the named variables that the tag has.
    void WriteNamedValues(IRepository* repository, std::initializer_list<const char*> names);
    // The current Fisher server's CHIP connection, or null.
    static DFCChipConnection* Connection();

private:
    std::vector<Ptr<DFCVarBase>> variables_;
    uint16_t dbi_ = 0;
    std::string name_, alias_;
    Ptr<DCSIItem> parent_;
};

template <int Type>
class DFCTagOfType : public DFCTag {
public:
    int GetTagType() const override { return Type; }
    const char* GetTypeName() const override { return kTypeName; }

private:
    static constexpr char kTypeName[] = {'T', 'a', 'g', ' ', 'T', 'y', 'p', 'e', ' ',
                                         Type >= 10 ? char('0' + Type / 10) : char('0' + Type),
                                         Type >= 10 ? char('0' + Type % 10) : '\0', '\0'};
};

class DFCTagType1 : public DFCTagOfType<1> {
public:
    DFCTagType1() { DFCTagType1::BuildVariables(); }
    void BuildVariables() override;
};

class DFCTagType2 : public DFCTagOfType<2> {
public:
    DFCTagType2() { DFCTagType2::BuildVariables(); }
    void BuildVariables() override;
    SerializeStatus Serialize(IRepository* repository) override;
};

class DFCTagType4 : public DFCTagOfType<4> {
public:
    DFCTagType4() { DFCTagType4::BuildVariables(); }
    void BuildVariables() override;
};

// Controller points (types 5, 7 and 8) share their set and their emulation.
class DFCControllerTag : public DFCTag {
public:
    SerializeStatus Serialize(IRepository* repository) override;
    bool SerializeValues(IRepository* repository) override;
    bool AfterRead() override;
    bool ReadValues() override;

protected:
    void BuildControllerSet();
};

class DFCTagType5 : public DFCControllerTag {
public:
    DFCTagType5() { DFCTagType5::BuildVariables(); }
    int GetTagType() const override { return 5; }
    const char* GetTypeName() const override { return "Tag Type 5"; }
    void BuildVariables() override;
};

class DFCTagType7 : public DFCTagType5 {
public:
    DFCTagType7() { DFCTagType7::BuildVariables(); }
    int GetTagType() const override { return 7; }
    const char* GetTypeName() const override { return "Tag Type 7"; }
    // Adds "Bias" to what is there.
    void BuildVariables() override;
};

class DFCTagType8 : public DFCTagType7 {
public:
    int GetTagType() const override { return 8; }
    const char* GetTypeName() const override { return "Tag Type 8"; }
};

// Four digital channels that travel as bits of one byte of the point record.
class DFCTagType9 : public DFCTagOfType<9> {
public:
    DFCTagType9() { DFCTagType9::BuildVariables(); }
    void BuildVariables() override;
    bool SerializeValues(IRepository* repository) override;
    bool BeforeWrite() override;
    bool PrepareCycle(int period, int* countdown) override;
    bool WriteValues() override;
    bool ReadValues() override;

    uint8_t LastState() const { return lastState_; }

private:
    uint8_t lastState_ = 0; // the digital state as last exchanged with the DCS
};

class DFCTagType10 : public DFCTagOfType<10> {};

class DFCTagType11 : public DFCTagOfType<11> {
public:
    DFCTagType11() { DFCTagType11::BuildVariables(); }
    void BuildVariables() override;
};

class DFCTagType12 : public DFCTagOfType<12> {
public:
    DFCTagType12() { DFCTagType12::BuildVariables(); }
    void BuildVariables() override;
};

class DFCTagType13 : public DFCTagOfType<13> {};

// Sixteen digital channels written as bits of two bytes of the point record.
class DFCTagType14 : public DFCTagOfType<14> {
public:
    DFCTagType14() { DFCTagType14::BuildVariables(); }
    void BuildVariables() override;
    bool SerializeValues(IRepository* repository) override;
    bool BeforeWrite() override;
    bool WriteValues() override;
};

class DFCTagType17 : public DFCTagOfType<17> {};

class DFCTagType18 : public DFCTagOfType<18> {
public:
    DFCTagType18() { DFCTagType18::BuildVariables(); }
    void BuildVariables() override;
    SerializeStatus Serialize(IRepository* repository) override;
};

class DFCTagType19 : public DFCTagOfType<19> {};
class DFCTagType21 : public DFCTagOfType<21> {};

class DFCTagType31 : public DFCTagOfType<31> {
public:
    DFCTagType31() { DFCTagType31::BuildVariables(); }
    void BuildVariables() override;
};

// A new tag of a CHIP point type, or null for a type without a class.
Ptr<DFCTag> NewFisherTag(int type);

} // namespace tarvik
