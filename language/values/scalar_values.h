#pragma once
// The numeric and string values that hold their number or text themselves:
// the variables, procedure locals, vector elements and parameters that value
// lists create. Their storage pointer designates the held value, so the base
// getters, setters and record work on it. The getters read through the storage
// pointer, so a value redirected with ReferTo reads what it writes.
#include "language/values/numobj.h"

namespace tarvik {

// A number of type T held by the value itself, as value kind K.
template <class T, NumObjKind K>
class NumObjLocalNumber : public NumObj {
public:
    explicit NumObjLocalNumber(std::string name, const Unit* unit = nullptr, int32_t attribute = 0)
        : NumObj(std::move(name), K, &held, unit, attribute) {}

private:
    T held = 0;
};

class NumObjLocalFloat : public NumObjLocalNumber<float, KindFloat> {
public:
    using NumObjLocalNumber::NumObjLocalNumber;
};
class NumObjLocalDouble : public NumObjLocalNumber<double, KindDouble> {
public:
    using NumObjLocalNumber::NumObjLocalNumber;
};
class NumObjLocalShort : public NumObjLocalNumber<int16_t, KindShort> {
public:
    using NumObjLocalNumber::NumObjLocalNumber;
};
class NumObjLocalLong : public NumObjLocalNumber<int32_t, KindLong> {
public:
    using NumObjLocalNumber::NumObjLocalNumber;
};
class NumObjLocalInt : public NumObjLocalNumber<int32_t, KindInt> {
public:
    using NumObjLocalNumber::NumObjLocalNumber;
};

// Text (kind 12). Records older than 1.753 hold the text after the attribute.
class NumObjLocalTrueString : public NumObj {
public:
    explicit NumObjLocalTrueString(std::string name, int32_t attribute = 0)
        : NumObj(std::move(name), KindString, &held, nullptr, attribute) {}

    void Load(Archive& archive, ObjectTable* context, bool noDefaultUnit, float version, bool& sameKind) override;
    std::string GetString() const override;

protected:
    NumObjLocalTrueString(std::string name, int32_t kind, int32_t attribute)
        : NumObj(std::move(name), kind, &held, nullptr, attribute) {}

    std::string held;
};

// Kind 11: a string whose text is never written to an archive; a list writes
// its kind as 12, so it comes back as an empty kind-12 value.
class NumObjLocalString : public NumObjLocalTrueString {
public:
    explicit NumObjLocalString(std::string name, int32_t attribute = 0)
        : NumObjLocalTrueString(std::move(name), KindLocalString, attribute) {}

    void AssignValue(NumObj* source) override;
};

} // namespace tarvik
