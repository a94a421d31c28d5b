#pragma once
// What the values need of the scene: material handles, counted references to
// scene variables, and the material library's archive form and look-ups. The
// scene implements the abstract parts and installs them at start-up; without
// them the values still work (materials are never looked up).
#include "core/base/pointer_reference.h"

#include <cstdint>
#include <string>
#include <vector>

class wxDC;

namespace tarvik {

class Archive;

// Counts the uses of material ids, so that the library can release materials
// nobody holds. Installed by the scene.
class MaterialUseTracker {
public:
    virtual ~MaterialUseTracker() = default;
    virtual void Register(int32_t id) = 0;
    virtual void Release(int32_t id) = 0;
    // The id's count; 0 when it is not in the table.
    virtual int32_t UseCount(int32_t id) const = 0;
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
    // The next id after the last one handed out, counted once.
    static MaterialId New();
    // A counted handle of the id when the id is in use, else the empty one.
    static MaterialId FromRegistered(int32_t id);
    // The last id handed out; the library lowers it when it purges.
    static int32_t GetLastId();
    static void SetLastId(int32_t id);

    // Takes the other's id (an untracked value keeps its own).
    void Assign(const MaterialId& other);
    int32_t GetId() const { return id; }
    bool IsEmpty() const { return id == 0; }
    bool Equals(int32_t other) const { return id == other; }
    bool operator==(const MaterialId& other) const { return id == other.id; }
    bool IsLess(const MaterialId& other) const { return id < other.id; }
    bool IsTracked() const { return tracked; }
    // The uses of this id; 0 for no material or an id nobody holds.
    int32_t GetUseCount() const;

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
    // Changes whenever the library's materials may have changed (added,
    // removed, a configuration read): what was made of their images is stale.
    virtual uint64_t GetRevision() const { return 0; }
};
MaterialImages* GetMaterialImages(); // null when none is installed
MaterialImages* SetMaterialImages(MaterialImages* images);

} // namespace tarvik
