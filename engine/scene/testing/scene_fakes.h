#pragma once
// Stand-ins that the scene's tests, fuzz targets and benchmark share: vertex
// bytes on the heap, group materials and material references of a few longs,
// and a scene graph on the fake back end.
#include "core/archive/archive.h"
#include "engine/gfx/testing/recording_backend.h"
#include "engine/scene/material_group.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/version_gate.h"
#include "engine/scene/vertex_stream.h"
#include "language/values/scene_links.h"

#include <vector>

namespace tarvik::testing {

class MemoryVertexStream : public VertexStream {
public:
    using VertexStream::VertexStream;
    ~MemoryVertexStream() override { FreeBuffer(); }
    void Allocate(uint32_t size) override { bytes.assign(size, 0); }
    void Release() override { bytes.clear(); }
    void* Lock() override { return bytes.empty() ? nullptr : bytes.data(); }
    void Unlock() override {}

    std::vector<unsigned char> bytes;
};

// A group's materials as one long (an id) and the flag: enough to tell
// groups apart and to see the flag's gate.
class LongGroupMaterial : public GroupMaterial {
public:
    bool Equals(const GroupMaterial& other) const override
    {
        return id == static_cast<const LongGroupMaterial&>(other).id;
    }
    void Write(Archive& archive) const override
    {
        archive.WriteLong(id);
        archive.WriteBool(flag);
    }
    void Read(Archive& archive, float version) override
    {
        id = archive.ReadLong();
        if (NodeKeepsFormat(version)) // the gate the object material shares with the node
            flag = archive.ReadBool();
    }
    void SetFlag(bool value) override { flag = value; }

    int32_t id = 0;
    bool flag = false;
};

// Material references as their id.
class LongMaterialReferences : public ValueMaterials {
public:
    void WriteReference(Archive& archive, const MaterialId& id) override { archive.WriteLong(id.GetId()); }
    MaterialId ReadReference(Archive& archive, float) override { return MaterialId::Untracked(archive.ReadLong()); }
    MaterialId FindByName(const std::string&) override { return {}; }
    MaterialId MaterialFromImage(const std::string&, const std::string&) override { return {}; }
};

// The fake back end as the live factory, with memory vertex streams, the
// stand-in materials and the scene graph, for as long as it lives.
class FakeScene {
public:
    FakeScene() : scoped(&factory)
    {
        factory.makeVertexStream = [](VertexStreamOwner* owner) -> VertexStream* {
            return new MemoryVertexStream(owner);
        };
        previousMaker = SetGroupMaterialMaker([]() -> std::unique_ptr<GroupMaterial> {
            return std::make_unique<LongGroupMaterial>();
        });
        previousMaterials = SetValueMaterials(&materials);
        TheSceneEngine.CreateSceneGraph();
    }
    ~FakeScene()
    {
        TheSceneEngine.DeleteSceneGraph();
        SetValueMaterials(previousMaterials);
        SetGroupMaterialMaker(previousMaker);
    }
    FakeScene(const FakeScene&) = delete;
    FakeScene& operator=(const FakeScene&) = delete;

    FakeObjectFactory factory;
    ScopedObjectFactory scoped;
    LongMaterialReferences materials;
    GroupMaterialMaker previousMaker = nullptr;
    ValueMaterials* previousMaterials = nullptr;
};

} // namespace tarvik::testing
