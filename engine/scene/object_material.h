#pragma once
// What a drawable surface holds of the material library: a primary and a
// secondary material with their records cached, from which the renderer takes
// the lighting parameters and the textures.
//
// Record: the primary's material reference, the secondary's (files above
// 2.143), long flag (files above 2.233, the same gate as the tri-mesh record).
#include "engine/scene/material_group.h"
#include "engine/scene/material_library.h"

namespace tarvik {

class ObjectMaterial : public GroupMaterial {
public:
    ObjectMaterial() = default;
    ObjectMaterial(const ObjectMaterial& other);
    ObjectMaterial& operator=(const ObjectMaterial& other);
    ~ObjectMaterial() override = default;

    // Id 0 clears the record; an id the library does not hold leaves both empty.
    void SetPrimary(const MaterialId& id);
    void SetSecondary(const MaterialId& id);
    // A scene object's own material (kind -1), outside the library.
    void SetPrivate(Material* material);

    // The block the renderer draws with (see the static blocks below).
    const MaterialParameters& GetParameters() const;
    ObjectTexture* GetPrimaryTexture() const;
    ObjectTexture* GetSecondaryTexture() const;

    bool Equals(const GroupMaterial& other) const override;
    void Write(Archive& archive) const override;
    void Read(Archive& archive, float version) override;
    void SetFlag(bool value) override { flag = value; }

    const MaterialId& GetPrimary() const { return primary; }
    const MaterialId& GetSecondary() const { return secondary; }
    Material* GetPrimaryRecord() const { return primaryRecord; }
    Material* GetSecondaryRecord() const { return secondaryRecord; }
    bool GetFlag() const { return flag; }

    int addressMode = 1;

    static const MaterialParameters DefaultParameters;
    static const MaterialParameters TexturedParameters;

private:
    MaterialId primary;
    Material* primaryRecord = nullptr;   // the library's, or a private one; not owned
    MaterialId secondary;
    Material* secondaryRecord = nullptr; // not owned
    bool flag = false;
    mutable MaterialParameters unlitBlock{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0.0f, false};
};

// Group materials of new tri-mesh groups are object materials.
void InstallObjectMaterials();

} // namespace tarvik
