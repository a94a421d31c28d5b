#pragma once
// The numeric and string values that hold their number or text themselves:
// the variables, procedure locals, vector elements and parameters that value
// lists create. Their storage pointer designates the held value, so the base
// getters, setters and record work on it. The getters read through the storage
// pointer, so a value redirected with ReferTo reads what it writes.
#include "language/values/numobj.h"

namespace tarvik {

class NumObjLocalFloat : public NumObj {
public:
    explicit NumObjLocalFloat(std::string name, const Unit* unit = nullptr, int32_t attribute = 0)
        : NumObj(std::move(name), KindFloat, &held, unit, attribute) {}

private:
    float held = 0;
};

class NumObjLocalDouble : public NumObj {
public:
    explicit NumObjLocalDouble(std::string name, const Unit* unit = nullptr, int32_t attribute = 0)
        : NumObj(std::move(name), KindDouble, &held, unit, attribute) {}

private:
    double held = 0;
};

class NumObjLocalShort : public NumObj {
public:
    explicit NumObjLocalShort(std::string name, const Unit* unit = nullptr, int32_t attribute = 0)
        : NumObj(std::move(name), KindShort, &held, unit, attribute) {}

private:
    int16_t held = 0;
};

class NumObjLocalLong : public NumObj {
public:
    explicit NumObjLocalLong(std::string name, const Unit* unit = nullptr, int32_t attribute = 0)
        : NumObj(std::move(name), KindLong, &held, unit, attribute) {}

private:
    int32_t held = 0;
};

class NumObjLocalInt : public NumObj {
public:
    explicit NumObjLocalInt(std::string name, const Unit* unit = nullptr, int32_t attribute = 0)
        : NumObj(std::move(name), KindInt, &held, unit, attribute) {}

private:
    int32_t held = 0;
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

// Kind 11: a string whose text stays empty; it is never written, and a list
// writes its kind as 12.
class NumObjLocalString : public NumObjLocalTrueString {
public:
    explicit NumObjLocalString(std::string name, int32_t attribute = 0)
        : NumObjLocalTrueString(std::move(name), KindLocalString, attribute) {}

    void AssignValue(NumObj* source) override;
};

} // namespace tarvik
