#include "engine/scene/vertex_stream.h"

#include "core/archive/archive.h"
#include "engine/scene/scene_nodes.h"
#include "engine/scene/version_gate.h"

#include <cstring>
#include <memory>

namespace tarvik {

namespace {

uint32_t vertexStreamBytes = 0;

// The owner's vertex bytes; 0 for a size no buffer or record can hold (a
// count from a damaged file), so that nothing is made from it.
uint32_t WantedBytes(const VertexStreamOwner& owner)
{
    const uint64_t bytes = static_cast<uint64_t>(owner.GetVertexCount()) * owner.GetVertexSize();
    return bytes > 0x7fffffffu ? 0 : static_cast<uint32_t>(bytes);
}

} // namespace

uint32_t GetVertexStreamBytes()
{
    return vertexStreamBytes;
}

void VertexStream::EnsureSize()
{
    const uint32_t wanted = owner ? WantedBytes(*owner) : 0;
    if (wanted == allocatedSize)
        return;
    FreeBuffer();
    if (wanted != 0) {
        allocatedSize = wanted;
        Allocate(wanted);
        vertexStreamBytes += wanted;
    }
}

void VertexStream::FreeBuffer()
{
    if (allocatedSize != 0) {
        Release();
        vertexStreamBytes -= allocatedSize;
    }
    allocatedSize = 0;
}

void* VertexStream::LockVertices()
{
    EnsureSize();
    return allocatedSize != 0 ? Lock() : nullptr;
}

void VertexStream::UnlockVertices()
{
    if (allocatedSize != 0)
        Unlock();
}

void VertexStream::Save(Archive& archive, const SceneNodeTriMesh& node)
{
    if (node.GetVertexCount() != 0) {
        const uint32_t bytes = WantedBytes(node);
        const void* data = LockVertices();
        if (data) {
            archive.WriteBinary(data, static_cast<int32_t>(bytes));
        } else {
            // A buffer the back end could not make: the record keeps its
            // length, so the file still reads back in step.
            const std::string zeros(bytes, '\0');
            archive.WriteBinary(zeros.data(), static_cast<int32_t>(bytes));
        }
        UnlockVertices();
    }
    archive.WriteLong(static_cast<int32_t>(node.GetGroups().size()));
    for (const auto& group : node.GetGroups()) {
        archive.WriteLong(group->count);
        archive.WriteLong(group->first);
        archive.WriteLong(group->key);
        if (group->material)
            group->material->Write(archive);
        else
            archive.MarkFailed(); // no material library to write the group's materials
        archive.WriteLong(0);
    }
}

void VertexStream::Load(Archive& archive, float version, SceneNodeTriMesh& mesh)
{
    SceneNodeTriMesh* node = &mesh;
    const bool oldHeader = !NodeKeepsFormat(version);
    bool groupsFlag = false;
    if (oldHeader) {
        archive.ReadLong();
        const int32_t code = archive.ReadLong();
        const int32_t count = archive.ReadLong();
        node->SetFormat(code, count, node->dynamic);
        groupsFlag = archive.ReadBool();
        node->primitiveKind = archive.ReadLong();
        node->depthBias = archive.ReadLong();
        node->noDepthTest = archive.ReadBool();
    }
    if (node->GetVertexCount() != 0 && archive.Good()) {
        // The block is read first: its length is checked against the node's
        // vertex bytes before a buffer of that size is made.
        const std::optional<std::string> block = archive.ReadLongBinaryString();
        if (!block || block->size() != WantedBytes(*node)) {
            archive.MarkFailed();
            return;
        }
        if (void* data = LockVertices()) {
            std::memcpy(data, block->data(), block->size());
            UnlockVertices();
        }
    }
    auto& groups = node->Groups();
    groups.clear();
    const int32_t n = archive.ReadLong();
    for (int32_t i = 0; i < n && archive.Good(); ++i) {
        auto group = std::make_unique<MaterialGroup>();
        group->count = archive.ReadLong();
        group->first = archive.ReadLong();
        group->key = archive.ReadLong();
        if (!group->material) {
            archive.MarkFailed(); // nothing tells how long a material record is without the library
            break;
        }
        group->material->Read(archive, version);
        if (!oldHeader)
            archive.ReadLong();
        if (!archive.Good())
            break;
        groups.push_back(std::move(group));
    }
    if (oldHeader) {
        for (const auto& group : groups)
            group->material->SetFlag(groupsFlag);
    }
}

} // namespace tarvik
