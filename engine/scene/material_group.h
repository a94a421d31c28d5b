#pragma once
// A material group of a tri-mesh node: the materials of a run of consecutive
// vertices, their count, the first element and a key that neighbouring groups
// must share to be drawn in one call.
//
// Group record inside a vertex-stream record, in the order the values appear:
//   long count, long first, long key, the group's material record, long 0
//   (the trailing long only in files above 2.233)
#include <cstdint>
#include <memory>

namespace tarvik {

class Archive;

// What a group needs of its object material (a primary and a secondary
// material of the library and a flag stored with them). The material library
// supplies the real one through SetGroupMaterialMaker.
class GroupMaterial {
public:
    virtual ~GroupMaterial() = default;
    // The same primary and secondary materials.
    virtual bool Equals(const GroupMaterial& other) const = 0;
    virtual void Write(Archive& archive) const = 0;
    // The flag is part of the record only where NodeKeepsFormat(version)
    // holds (version_gate.h), as for the node's other 2.233 fields.
    virtual void Read(Archive& archive, float version) = 0;
    // Older files give every group the flag of their stream's header.
    virtual void SetFlag(bool value) = 0;
};

using GroupMaterialMaker = std::unique_ptr<GroupMaterial> (*)();
// Installs the maker of new groups' materials; returns the previous one.
GroupMaterialMaker SetGroupMaterialMaker(GroupMaterialMaker maker);
// A new material from the installed maker; null when none is installed.
std::unique_ptr<GroupMaterial> MakeGroupMaterial();

struct MaterialGroup {
    MaterialGroup() : material(MakeGroupMaterial()) {}

    // Groups without materials (no library installed) count as equal.
    bool SameMaterial(const MaterialGroup& other) const
    {
        if (!material || !other.material)
            return !material && !other.material;
        return material->Equals(*other.material);
    }

    std::unique_ptr<GroupMaterial> material;
    int32_t count = 0;
    int32_t first = 0;
    int32_t key = 1;
};

} // namespace tarvik
