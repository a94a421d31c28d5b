#pragma once
// The texture placement and material of each side of a shape's faces.
//
// INT_EXT_FACE_TEX_INFO record: vec3 origin, vec3 U axis, vec3 V axis; float
// shift U; float shift V; long rotation (degrees); float length U; float
// length V; the material reference unless the shape being saved has
// noMaterialRefs set. Older forms (by version) are read too.
// FACE_TEX_INFO record: long n; n LocalConnection records; long the face's
// int; the interior placement; the exterior placement.
// LocalConnection record: long n; n vec2 points; long the int.
#include "core/archive/archive.h"
#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "language/values/scene_links.h"

#include <list>
#include <vector>

namespace tarvik {

class Material;
class SceneNodeTriMesh;
struct MaterialGroup;

// Materials made from old files are of kind 3 while it is on, else kind 1.
extern bool g_MaterialKindSwitch;

// A texture object that follows a placement's material (the scene's, when there is one).
class LinkedTexture {
public:
    virtual ~LinkedTexture() = default;
    // The placement's new material, and its record when the library holds it.
    virtual void TakeMaterial(const MaterialId& id, const Material* record) = 0;
};

// The material a face group draws for a placement's material: faces hold
// copies of kind 3 (copying a face record makes them), which draw through a
// kind-1 counterpart — the material copied, an equal one, or a new one.
MaterialId DrawableMaterial(const MaterialId& id);
// Shows the material on the face group. A group that shows a scene object's
// own material (a text plane's picture) keeps it.
void ShowMaterialOn(MaterialGroup* group, const MaterialId& id);

class INT_EXT_FACE_TEX_INFO : public Archiver {
public:
    INT_EXT_FACE_TEX_INFO() = default;
    INT_EXT_FACE_TEX_INFO(const INT_EXT_FACE_TEX_INFO& other) : Archiver() { *this = other; }
    INT_EXT_FACE_TEX_INFO& operator=(const INT_EXT_FACE_TEX_INFO& other);

    void Write(Archive& archive) override;
    void Read(Archive& archive, float version) override;
    // The old chunked form (chunks 0 and 1, with a colour chunk into material).
    bool ReadOldFormat(Archive& archive, Material& material);

    // Texture coordinates of a point under this placement.
    Vec2 MapPoint(const Vec3& point) const { return MapPointWith(MappingFrame(), point); }
    // The transform into the texture frame, for mapping many points at once.
    Matrix4 MappingFrame() const;
    static Vec2 MapPointWith(const Matrix4& frame, const Vec3& point)
    {
        const Vec3 local = TransformCoord(point, frame);
        return Vec2(1.0f - local.x, 1.0f - local.y);
    }
    void SetFrame(const Vec3& newOrigin, const Vec3& u, const Vec3& v);
    void AssignMaterial(const MaterialId& handle);
    void ShowMaterial() const { ShowMaterialOn(faceGroup, material); }

    Vec3 origin;
    Vec3 uAxis{1.0f, 0.0f, 0.0f};
    Vec3 vAxis{0.0f, 1.0f, 0.0f};
    int32_t rotation = 0;
    float shiftU = 0.0f;
    float shiftV = 0.0f;
    float lengthU = 100.0f;
    float lengthV = 100.0f;
    MaterialId material;
    int32_t reserved = 0;
    LinkedTexture* linkedTexture = nullptr; // not owned

    // The mesh node and face group this side textures (not saved).
    SceneNodeTriMesh* node = nullptr;
    MaterialGroup* faceGroup = nullptr;

private:
    void ApplyOldShift(const Vec3& shift);
    void TurnOriginByRotation();
};

class LocalConnection : public Archiver {
public:
    void Write(Archive& archive) override;
    void Read(Archive& archive, float version) override;

    int32_t value = 0;
    std::vector<Vec2> points;
};

class FACE_TEX_INFO : public Archiver {
public:
    FACE_TEX_INFO() = default;
    FACE_TEX_INFO(const FACE_TEX_INFO& other) = default;
    FACE_TEX_INFO& operator=(const FACE_TEX_INFO& other) = default;
    ~FACE_TEX_INFO() override = default;

    void Write(Archive& archive) override;
    void Read(Archive& archive, float version) override;
    bool ReadOldFormat(Archive& archive);

    INT_EXT_FACE_TEX_INFO& Select(bool interiorSide) { return interiorSide ? interior : exterior; }
    const INT_EXT_FACE_TEX_INFO& Select(bool interiorSide) const { return interiorSide ? interior : exterior; }

    INT_EXT_FACE_TEX_INFO interior;
    INT_EXT_FACE_TEX_INFO exterior;
    std::list<LocalConnection> connections;
    int32_t value = -1;
};

// The colour chunk of the old format (chunks 32 and 33), read into a material.
class FACE_COLOR_INFO : public Archiver {
public:
    void Write(Archive&) override {}
    void Read(Archive&, float) override {}
    bool ReadOldFormat(Archive& archive, Material& material);
};

// The colours of an old inline material into a new colour block.
void ReadMaterialColours(Archive& archive, float version, Material& material);
// The old embedded texture (chunks 22 and 23); true when an image was read.
bool ReadOldEmbeddedTexture(Archive& archive, Material& material);

// An embedded texture larger than this many pixels is refused as damage.
inline constexpr int64_t MaxEmbeddedTexturePixels = int64_t{4096} * 4096;

} // namespace tarvik
