#pragma once
// What the values need of the scene: material handles, counted references to
// scene variables, and the material library's archive form and look-ups. The
// scene implements the abstract parts and installs them at start-up; without
// them the values still work (materials are never looked up).
#include "core/base/pointer_reference.h"

#include <cstdint>
#include <string>

namespace tarvik {

class Archive;

// Counts the uses of material ids, so that the library can release materials
// nobody holds. Installed by the scene.
class MaterialUseTracker {
public:
    virtual ~MaterialUseTracker() = default;
    virtual void Register(int32_t id) = 0;
    virtual void Release(int32_t id) = 0;
};
MaterialUseTracker* SetMaterialUseTracker(MaterialUseTracker* tracker); // returns the previous one

// A material of the scene's library by id (0: none). Every copy counts as a use.
class MaterialId {
public:
    MaterialId() = default;
    MaterialId(const MaterialId& other) : id(other.id) { Register(); }
    MaterialId& operator=(const MaterialId& other)
    {
        Assign(other);
        return *this;
    }
    ~MaterialId() { Release(); }

    // A counted handle of an id the library hands out.
    static MaterialId FromId(int32_t id);
    // A plain id value that takes no part in counting (what a reference reader gives).
    static MaterialId Untracked(int32_t id);

    // Takes the other's id (an untracked value keeps its own).
    void Assign(const MaterialId& other);
    int32_t GetId() const { return id; }
    bool IsEmpty() const { return id == 0; }
    bool Equals(int32_t other) const { return id == other; }
    bool operator==(const MaterialId& other) const { return id == other.id; }

private:
    void Register() const;
    void Release() const;

    int32_t id = 0;
    bool tracked = true;
};

// A scene variable as values see it. Kind codes: 1 float, 2 int, 3 link,
// 4 location, 5 sound, 6 string, 7 exzone, 8 proc_call, 9 light. Scene
// variables are owned by their counted references.
class SceneVariable : public Pointer {
public:
    virtual int32_t GetVariableKind() const = 0;
    virtual bool GetFloat(float& out) const = 0;       // false when it has no float value
    virtual bool GetText(std::string& out) const = 0;  // false when it has no text
};

// The tag under which the references to scene variables count.
extern const OwnerTagIdentity VariableReferenceTag;

// A counted reference to a scene variable: the last one deletes the variable.
// Copyable and assignable.
class VariableReference : public TypedReference<SceneVariable, &VariableReferenceTag> {
public:
    using TypedReference::TypedReference;
    VariableReference() = default;
    VariableReference(const TypedReference& other) : TypedReference(other) {}

    // The target when it is a scene variable, else null.
    SceneVariable* Get() const { return dynamic_cast<SceneVariable*>(GetPointer()); }
};

// The material library's services that values use. Installed by the scene.
class ValueMaterials {
public:
    virtual ~ValueMaterials() = default;
    // The library's reference record of a material inside an archive.
    virtual void WriteReference(Archive& archive, const MaterialId& id) = 0;
    virtual MaterialId ReadReference(Archive& archive, float version) = 0;
    // The material of that name, without creating one; empty when none.
    virtual MaterialId FindByName(const std::string& name) = 0;
    // A material named after a picture file, made from the file at the full
    // path: an equal material the library already holds is reused, else the new
    // one is registered. Empty when the file is missing or does not load.
    virtual MaterialId MaterialFromImage(const std::string& materialName, const std::string& path) = 0;
};
ValueMaterials* GetValueMaterials(); // null when none is installed
ValueMaterials* SetValueMaterials(ValueMaterials* materials);

} // namespace tarvik
