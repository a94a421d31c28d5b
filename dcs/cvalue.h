#pragma once
// Small polymorphic scalars that carry tag values between the program and the
// DCS library. Each side calls only virtual operations of the other side's
// values, so the order of the virtual operations below is part of the
// contract between the two builds. The stored form of every value is its text.
#include <string>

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

class CValueLong : public CValue {
public:
    CValueLong() = default;
    explicit CValueLong(int value) : value_(value) {}

    const char* GetTypeName() const override { return "long"; }
    bool IsEqual(const CValue& other) const override;
    using CValue::Set;
    bool Set(int value) override;
    bool Set(short value) override { return Set(static_cast<int>(value)); }
    bool Set(char value) override { return Set(static_cast<int>(static_cast<signed char>(value))); }
    bool Set(bool value) override { return Set(value ? 1 : 0); }
    bool Set(double value) override;
    bool Set(float value) override { return Set(static_cast<double>(value)); }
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

    int32_t value() const { return value_; }

private:
    int32_t value_ = 0;
};

class CValueFloat : public CValue {
public:
    CValueFloat() = default;
    explicit CValueFloat(float value) : value_(value) {}

    const char* GetTypeName() const override { return "float"; }
    bool IsEqual(const CValue& other) const override;
    using CValue::Set;
    bool Set(int value) override { return Set(static_cast<float>(value)); }
    bool Set(short value) override { return Set(static_cast<float>(value)); }
    bool Set(char value) override { return Set(static_cast<float>(static_cast<signed char>(value))); }
    bool Set(bool value) override { return Set(value ? 1.0f : 0.0f); }
    bool Set(double value) override { return Set(static_cast<float>(value)); }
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

    float value() const { return value_; }
    // Stores without the setter's checks, as readers of stored values do.
    void Store(float value) { value_ = value; }

private:
    float value_ = 0.0f;
};

class CValueString : public CValue {
public:
    const char* GetTypeName() const override { return "string"; }
    bool IsEqual(const CValue& other) const override;
    using CValue::Set;
    bool Set(int value) override;
    bool Set(short value) override { return Set(static_cast<int>(value)); }
    bool Set(char value) override;
    bool Set(bool value) override { return SetFromText(value ? "1" : "0"); }
    bool Set(double value) override;
    bool Set(float value) override { return Set(static_cast<double>(value)); }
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

    const std::string& value() const { return value_; }

private:
    std::string value_;
};

// Text to number as the values read it, always in the "C" locale: leading
// blanks, an optional sign, then the longest number; the rest is ignored and
// a text without digits is 0. Integers saturate at the 32-bit range.
int32_t LeadingInteger(const char* text);
double LeadingFloat(const char* text);

} // namespace tarvik
