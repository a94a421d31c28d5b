#pragma once
// The 3D world as a VRML 2.0 text file: the slot tree becomes nested DEF
// Transforms named after the items, each mesh node's face groups become Shapes
// with an Appearance and an IndexedFaceSet over sorted, deduplicated point
// lists, and every material image used as a texture is saved as a PNG in the
// folder "VRLM_textures" beside the file (spelled so: files written before
// carry that name). The file and every image are staged and put in place
// whole; a failure is reported through the user notice.
#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "engine/scene/material_library.h"

#include <map>
#include <set>
#include <string>

namespace tarvik {

class EngineSlot;
class PortalShape;
class SceneNodeTriMesh;

// A position, normal or texture coordinate with the number it is written under.
struct VRMLPointKey {
    Vec3 value;
    int32_t index = 0;

    static bool Equals(const Vec3& a, const Vec3& b);
    // x, then y, then z, values within 1e-8 counting as equal.
    static bool Less(const Vec3& a, const Vec3& b);
};

struct VRMLPointLess {
    bool operator()(const Vec3& a, const Vec3& b) const { return VRMLPointKey::Less(a, b); }
};
// The values of one face group in their sorted order, each with its number.
using VRMLPointMap = std::map<Vec3, int32_t, VRMLPointLess>;

// A DEF name: characters outside letters, digits and '_' become '_', and a
// name that does not start with a letter gets "T_" in front.
std::string VRMLDefName(const std::string& name);
// A texture file name from a material name: characters outside letters,
// digits, space, '_', '.' and '-' become '_' and leading dots are dropped.
std::string VRMLTextureFileName(const std::string& proposedName);
// The rotation (axis and angle, radians) that a VRML Transform needs to turn
// its children as the engine's row-vector matrix m does; swapYZ expresses it
// in the coordinates where y and z are exchanged.
void VRMLRotation(const Matrix4& m, bool swapYZ, Vec3& axis, float& angle);

class VRMLExporter {
public:
    VRMLExporter() = default;
    virtual ~VRMLExporter() = default;
    VRMLExporter(const VRMLExporter&) = delete;
    VRMLExporter& operator=(const VRMLExporter&) = delete;

    // Writes the scene below root (the scene's world root when null) to
    // folder/fileName. False, after telling the user, when the file or an
    // image could not be written.
    bool Export(const std::string& folder, const std::string& fileName, EngineSlot* root = nullptr);

    // The editor preferences "VRML_Export_switch_yz" and
    // "VRML_Export_skip_invisible"; the editor sets them before an export.
    bool switchYZ = false;
    bool skipInvisible = false;

    std::string GetTextureFileName(const Material& material) const;
    std::string GetTextureUrl(const Material& material) const;
    std::string GetTextureFolderPath() const;
    std::string GetTextureFilePath(const Material& material) const;

    const std::string textureFolder = "VRLM_textures";
    std::string baseFolder;

private:
    void WriteNode(int level, EngineSlot* slot, EngineSlot* root);
    void WriteShapes(int level, PortalShape& shape);
    void WriteShape(int level, SceneNodeTriMesh* node, bool interior);
    bool WriteTextures();
    void WriteIndent(int level);
    void WriteFixed(float value, int decimals);
    void WriteVec3(const Vec3& v);
    void WritePoints(const VRMLPointMap& points, bool texture);
    static int32_t CountMeshShapes(const EngineSlot* slot);

    std::string text; // the file, written once at the end
    bool writing = false;
    std::set<MaterialId, MaterialIdLess> textures;
};

extern VRMLExporter TheVRMLExporter;

} // namespace tarvik
