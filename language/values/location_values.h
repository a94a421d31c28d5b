#pragma once
// Values that connect procedures to the 3D world: a location inside a process
// area, a material or image of the scene, and a reference to a scene variable.
#include <memory>
#include <string>

#include "language/values/numobj.h"

namespace tarvik {

// Kind 17. Members: 0 x, 1 y, 2 z, 3 rotation_x, 4 rotation_y, 5 area_id.
class NumObjLocation3D : public NumObj {
public:
    explicit NumObjLocation3D(std::string name) : NumObj(std::move(name), KindLocation3D, &location, nullptr, 0) {}

    // Record: the value record, then the location record.
    void Save(Archive& archive) const override;
    void Load(Archive& archive, ObjectTable* context, bool noDefaultUnit, float version, bool& sameKind) override;
    float GetIndexedValue(int index) const override; // +infinity outside 0..5
    void SetIndexedValue(int index, float value) override;
    bool IsStructured() const override { return true; }
    bool GetFlag() const override { return flag; }
    void SetFlag(bool value) override { flag = value; }

    // The member index named by the text after the last "." (or the whole
    // text): 0..5, -1 when nothing matches, -2 for an empty text.
    int GetMemberIndex(const std::string& memberName) const;

    Location3D& Location() { return location; }
    const Location3D& Location() const { return location; }

private:
    bool flag = false;
    Location3D location;
};

// Kind 19: a material of the scene's library.
class NumObjResource : public NumObj {
public:
    explicit NumObjResource(std::string name) : NumObj(std::move(name), KindResource, &id, nullptr, 0) {}
    NumObjResource(std::string name, const MaterialId& material) : NumObjResource(std::move(name)) { id = material; }

    // Record: the value record, then the library's material reference record.
    void Save(Archive& archive) const override;
    void Load(Archive& archive, ObjectTable* context, bool noDefaultUnit, float version, bool& sameKind) override;

    const MaterialId& Material() const { return id; }

private:
    MaterialId id;
};

// Kind 21: a scene variable. Not persistent: its record is empty.
class NumObj3D : public NumObj {
public:
    explicit NumObj3D(const VariableReference& reference)
        : NumObj("noname", Kind3D, &held, nullptr, 0), held(reference) {}

    void Save(Archive&) const override {}
    void Load(Archive&, ObjectTable*, bool, float, bool& sameKind) override { sameKind = true; }

private:
    VariableReference held;
};

// A string value whose text names a material, or a picture file that loads,
// becomes a resource value of the same name; null when the value stays as it is.
std::unique_ptr<NumObj> ConvertStringToResource(const NumObj& value);

} // namespace tarvik
