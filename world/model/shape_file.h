#pragma once
// The shape record, as it travels inside a simulation configuration.
//
// Record: string "KYF PORTAL SHAPE NT"; float 1.0; long type code; the shape's
// body (PortalShape::Write, then what its class appends). Older records start
// with the string "Kyf Portal File", long 2, a long of 0 or less and the type
// code, and hold a chunked body of raw little-endian blocks.
//
// Base body (the gates compare the enclosing archive's version v):
//   stored mesh interior, stored mesh exterior           v > 2.071
//   long n; n light entries (v >= 1.79, else n default lights)
//   long m; m light entries (likewise)
//   long tesselation U, V, TB; long wireframe 1/0; long 0; long 0
//   long k + k longs, read and dropped                   v < 1.8
//   float outline inset, float outline outset            v >= 1.798
//   long use parent lights 1/0                           v >= 2.014
//   long 0                                               v >= 2.02
//   float 0                                              v >= 2.022
//   long depth bias                                      v > 2.051
//   long 1 when the slot's first item is the shape, its two boxes then; the
//     shape's own box                                    v > 2.065
//   long 0 (1 sets the shape read flag)                  v > 2.075
//   vec3 pivot                                           v > 2.077
//   long anchor flag 1/0                                 v > 2.079
//   long first-pass flag 1/0, long slot's suppressed flag 1/0   v > 2.097
// Stored mesh: long 0, or long 1, long 1, long g, g x (long first, long count),
//   long format, long stride, long count, block of stride x count bytes.
// Light entry: long 1, long 1, long 1, long 0, vec3 (0, 0, 0), the light record.
// Old chunk header: long 187, long chunk id, a 4-byte block.
#include "core/archive/archive.h"
#include "engine/scene/version_gate.h"
#include "world/model/portal_shape.h"

#include <functional>
#include <memory>
#include <string_view>

namespace tarvik {

inline constexpr std::string_view ShapeFileMagic = "KYF PORTAL SHAPE NT";
inline constexpr std::string_view OldShapeFileMagic = "Kyf Portal File";

// The vertex formats a stored mesh may carry: position; position and colour;
// position, normal and one texture coordinate.
enum StoredMeshFormat : int32_t {
    MeshFormatPosition = 2,
    MeshFormatPositionColour = 66,
    MeshFormatPositionNormalTexture = 274,
};
// The bytes of one vertex of a format, 0 for any other code.
int32_t StoredMeshStride(int32_t format);

// The maker of one type code's shape; the class Parts register theirs.
using ShapeMaker = std::function<std::unique_ptr<PortalShape>(int32_t code, const ShapeContext& context)>;
// Registers the maker of a code and returns the one it replaces (empty when none).
ShapeMaker RegisterShapeMaker(int32_t code, ShapeMaker maker);

// The code that a shape is written with.
int32_t ShapeFileTypeCode(const PortalShape& shape);
// The shape of a code, or null for a code without a maker.
std::unique_ptr<PortalShape> CreateShapeOfType(int32_t code, const ShapeContext& context);

void WriteShapeFileHeader(Archive& archive, const PortalShape& shape);
bool WriteShapeFile(Archive& archive, PortalShape& shape);
// 1 for the old header, 2 for the current one, 0 otherwise.
int ReadShapeFileHeader(Archive& archive, float archiveVersion, int32_t& type, float& version);
// False, with out empty and the archive failed, when the header is unknown, no
// shape has the code or any value of the record could not be read; the shape
// is then deleted.
bool ReadShapeFile(Archive& archive, float archiveVersion, std::unique_ptr<PortalShape>& out,
                   const ShapeContext& context);

// 0 on success, 1 when the first long is not 187, 2 when the id differs and
// no id out was given. With an id out any id is accepted and stored.
int ReadChunkHeader(Archive& archive, int32_t expected, int32_t* idOut);
// The first n bytes of one block (the rest skipped), little-endian; 0 for
// bytes the block does not hold. False when no block could be read.
bool ReadBlockInt32(Archive& archive, int32_t& out);
bool ReadBlockByte(Archive& archive, uint8_t& out);
bool ReadBlockFloat(Archive& archive, float& out);
bool ReadBlockVec3(Archive& archive, Vec3& out);
bool ReadBlockBytes(Archive& archive, void* out, size_t n);

void WriteStoredMesh(Archive& archive, const SceneNode* node, const StoredMesh* cache);
void WriteLight(Archive& archive, const LightParameters& light);
bool ReadLight(Archive& archive, float version, LightParameters& light);

} // namespace tarvik
