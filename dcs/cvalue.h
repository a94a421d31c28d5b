#pragma once
// Small polymorphic scalars that carry tag values between the program and the
// DCS library. Each side calls only virtual operations of the other side's
// values, so the order of the virtual operations below is part of the
// contract between the two builds. The stored form of every value is its text.
#include <cstdint>
#include <string>
#include <utility>

#include "dcs/repository.h"

namespace tarvik {

class CValue : public ISerialize {
public:
    // Slot order: Serialize (from ISerialize), destructor, then as declared.
    SerializeStatus Serialize(IRepository* repository) override;
    virtual ~CValue() = default;
    virtual bool CanAssign(const CValue& from) const;
    virtual bool IsWritable() const { return true; }
    virtual const char* GetTypeName() const { return nullptr; }
    virtual bool IsEqual(const CValue& other) const;
    virtual bool IsCompatible(const CValue& other) const;
    virtual bool IsNone() const { return false; }
    // Setters and getters answer whether the value understood the operation.
    virtual bool Set(int value);
    virtual bool Set(short value);
    virtual bool Set(char value);
    virtual bool Set(bool value);
    virtual bool Set(double value);
    virtual bool Set(float value);
    virtual bool SetFromText(const char* text);
    virtual bool SetFromValue(const CValue& other);
    virtual bool Get(int& out) const;
    virtual bool Get(short& out) const;
    virtual bool Get(char& out) const;
    virtual bool Get(bool& out) const;
    virtual bool Get(double& out) const;
    virtual bool Get(float& out) const;
    // The base leaves `out` alone and answers whether it is empty.
    virtual bool GetText(std::string& out) const;
    virtual bool CopyTo(CValue& target) const;
};

// The empty value that items without a value of their own hand out.
class CValueNone : public CValue {
public:
    bool IsNone() const override { return true; }
    bool IsEqual(const CValue& other) const override { return other.IsNone(); }
    // The one shared instance of this build, alive until the process ends.
    static CValueNone& Shared();
};

// What the stored values share: the value, and the overrides of every typed
// setter and getter, the text and the copy. Each value type converts in its
// own way; cvalue.cpp gives each operation's three conversions side by side
// and is the one place where the three are instantiated.
template <class Stored>
class CValueOf : public CValue {
public:
    CValueOf() = default;
    explicit CValueOf(Stored value) : value_(std::move(value)) {}

    bool IsEqual(const CValue& other) const override;
    using CValue::Set;
    bool Set(int value) override;
    bool Set(short value) override;
    bool Set(char value) override;
    bool Set(bool value) override;
    bool Set(double value) override;
    bool Set(float value) override;
    bool SetFromText(const char* text) override;
    bool SetFromValue(const CValue& other) override;
    bool Get(int& out) const override;
    bool Get(short& out) const override;
    bool Get(char& out) const override;
    bool Get(bool& out) const override;
    bool Get(double& out) const override;
    bool Get(float& out) const override;
    bool GetText(std::string& out) const override;
    bool CopyTo(CValue& target) const override;

    const Stored& value() const { return value_; }

protected:
    Stored value_{};
};

extern template class CValueOf<int32_t>;
extern template class CValueOf<float>;
extern template class CValueOf<std::string>;

class CValueLong : public CValueOf<int32_t> {
public:
    using CValueOf::CValueOf;
    const char* GetTypeName() const override { return "long"; }
};

class CValueFloat : public CValueOf<float> {
public:
    using CValueOf::CValueOf;
    const char* GetTypeName() const override { return "float"; }
    // Stores without the setter's checks, as readers of stored values do.
    void Store(float value) { value_ = value; }
};

class CValueString : public CValueOf<std::string> {
public:
    const char* GetTypeName() const override { return "string"; }
};

// Text to number as the values read it, always in the "C" locale: leading
// blanks, an optional sign, then the longest number; the rest is ignored and
// a text without digits is 0. Integers saturate at the 32-bit range.
int32_t LeadingInteger(const char* text);
double LeadingFloat(const char* text);

} // namespace tarvik
