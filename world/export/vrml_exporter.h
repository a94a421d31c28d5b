#pragma once
// The 3D world as a VRML 2.0 text file: the slot tree becomes nested DEF
// Transforms with unique names, each mesh node's face groups become Shapes
// with an Appearance and an IndexedFaceSet over sorted, deduplicated point
// lists, and every material image used as a texture is saved as a PNG in the
// folder "VRLM_textures" beside the file (spelled so: files written before
// carry that name), under a name of its own per material. The engine's frame
// is left-handed and VRML's right-handed: points, normals and placements are
// written with z negated (or, by the preference, with y and z exchanged), and
// the root Transform scales the world units to VRML's metres. The file and
// every image are staged and put in place whole; a failure is reported
// through the user notice.
#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "engine/scene/material_library.h"

#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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

// One list of a face group as the file writes it: the distinct values in the
// order of VRMLPointLess (the first of equal values kept), and the number of
// each vertex's value among them, as an ordered map with that order gives
// them. When no two values are closer than the tolerance without being equal
// that order is the plain one, and a sort of the values gives the lists;
// otherwise a binary search with the tolerance order files them, which stays
// within its list where the tolerance order is no order at all and a map's
// search would not.
void VRMLNumberPoints(const std::vector<Vec3>& keys, std::vector<Vec3>& values, std::vector<int32_t>& numbers);

// A DEF name: characters outside letters, digits and '_' become '_', and a
// name that does not start with a letter or is a VRML keyword (in any case)
// gets "T_" in front. The export makes the names unique.
std::string VRMLDefName(const std::string& name);
// The stem of a texture file name from a material name, safe in a URL and in
// a folder: characters outside letters, digits, '_', '.' and '-' (spaces
// among them) become '_', leading dots are dropped, nothing gives "NoName";
// at most maxLength characters.
std::string VRMLTextureStem(const std::string& materialName, size_t maxLength);
// A point or normal of the engine's frame in the frame the export writes:
// z negated, or with switchYZ y and z exchanged.
Vec3 VRMLPoint(const Vec3& v, bool switchYZ);
// The engine's row-vector matrix m in that frame (S . m . S, S the flip).
Matrix4 VRMLMatrix(const Matrix4& m, bool switchYZ);
// The rotation (axis and angle, radians) that a VRML Transform needs to turn
// its children as the engine's matrix m does, in the frame the export writes.
void VRMLRotation(const Matrix4& m, bool switchYZ, Vec3& axis, float& angle);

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

    // The material's texture file name in this export, given when first
    // asked: unique without regard to case, cut to fit the folder.
    std::string GetTextureFileName(const MaterialId& id);
    std::string GetTextureUrl(const MaterialId& id);
    std::string GetTextureFolderPath() const;
    std::string GetTextureFilePath(const MaterialId& id);

    const std::string textureFolder = "VRLM_textures";
    std::string baseFolder;

private:
    void WriteNode(int level, EngineSlot* slot, EngineSlot* root);
    std::string UniqueDefName(const std::string& name);
    void WriteShapes(int level, PortalShape& shape);
    void WriteShape(int level, SceneNodeTriMesh* node, bool interior);
    bool WriteTextures();
    void WriteIndent(int level);
    void WriteFixed(float value, int decimals);
    void WriteVec3(const Vec3& v);
    void WritePoints(const std::vector<Vec3>& points, bool texture);
    static int32_t CountMeshShapes(const EngineSlot* slot);

    std::string text; // the file, written once at the end
    // A face group's positions, normals and texture coordinates, kept
    // between groups for their room.
    struct Lists {
        std::vector<Vec3> keys[3], values[3];
        std::vector<int32_t> numbers[3];
    } lists_;
    bool writing = false;
    size_t nameLimit = 255; // the longest file name the folder takes
    // The texture file of every material written, by its id.
    std::map<MaterialId, std::string, MaterialIdLess> textures;
    std::unordered_set<std::string> textureNames; // lower case
    std::unordered_set<std::string> defNames;
    // The next number to try after a name already taken, by that name.
    std::unordered_map<std::string, int> defSuffix, textureSuffix;
};

extern VRMLExporter TheVRMLExporter;

} // namespace tarvik
