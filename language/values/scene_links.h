#pragma once
// What the values need of the scene: material handles, references to scene
// variables, and the material library's archive form and look-ups. The scene
// implements the abstract parts and installs them at start-up; without them
// the values still work (materials are never looked up, references stay bare).
#include <cstdint>
#include <string>
#include <vector>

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
// 4 location, 5 sound, 6 string, 7 exzone, 8 proc_call, 9 light.
class SceneVariable {
public:
    virtual ~SceneVariable() = default;
    virtual int32_t GetVariableKind() const = 0;
    virtual bool GetFloat(float& out) const = 0;       // false when it has no float value
    virtual bool GetText(std::string& out) const = 0;  // false when it has no text
};

class VariableReference;
// Lets the scene clear the references to a variable it deletes. Installed by the scene.
class VariableReferenceTracker {
public:
    virtual ~VariableReferenceTracker() = default;
    virtual void Track(VariableReference* reference) = 0;
    virtual void Untrack(VariableReference* reference) = 0;
};
VariableReferenceTracker* SetVariableReferenceTracker(VariableReferenceTracker* tracker);

// A tracked reference to a scene variable; copyable and assignable.
class VariableReference {
public:
    VariableReference() { Track(); }
    explicit VariableReference(SceneVariable* variable) : target(variable) { Track(); }
    VariableReference(const VariableReference& other) : target(other.target) { Track(); }
    VariableReference& operator=(const VariableReference& other)
    {
        Assign(other);
        return *this;
    }
    ~VariableReference() { Untrack(); }

    void Assign(const VariableReference& other) { target = other.target; }
    SceneVariable* Get() const { return target; }
    void Clear() { target = nullptr; } // the scene deleted the variable

private:
    void Track();
    void Untrack();

    SceneVariable* target = nullptr;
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

// The material library's images as the 2D pictures show them (backgrounds,
// item images, element pictures). Installed by the scene.
class MaterialImages {
public:
    virtual ~MaterialImages() = default;
    // False when the library has no such material or it holds no image.
    virtual bool GetImageSize(const MaterialId& id, int32_t& width, int32_t& height) = 0;
    virtual std::string GetName(const MaterialId& id) = 0;
    // The image as 8-bit RGB, row by row from the top; false when there is
    // none. The pictures draw it masked by the colour of its top-left pixel.
    virtual bool GetPixels(const MaterialId& id, int32_t& width, int32_t& height, std::vector<uint8_t>& rgb) = 0;
};
MaterialImages* GetMaterialImages(); // null when none is installed
MaterialImages* SetMaterialImages(MaterialImages* images);

} // namespace tarvik
