#pragma once
// The vertex bytes of one frame of a tri-mesh node, in the node's vertex
// format. The back end supplies the buffer (Allocate, Release, Lock, Unlock);
// the sizing, the byte count and the record are the same for every back end.
//
// Record inside the tri-mesh node's record, in the order the values appear:
//   files up to 2.233 only: long (unused), long format code, long vertex count,
//     long groups flag, long primitiveKind, long depthBias, long noDepthTest
//   binary block of vertex count x vertex size bytes (only with vertices)
//   long group count, then each group's record (material_group.h)
#include "engine/gfx/vertex_stream_owner.h"

#include <cstdint>

namespace tarvik {

class Archive;
class SceneNodeTriMesh;

class VertexStream {
public:
    explicit VertexStream(VertexStreamOwner* owner) : owner(owner) {}
    VertexStream(const VertexStream&) = delete;
    VertexStream& operator=(const VertexStream&) = delete;
    // Back ends free their buffer with FreeBuffer in their own destructor.
    virtual ~VertexStream() = default;

    virtual void Allocate(uint32_t size) = 0;   // 0
    virtual void Release() = 0;                 // 1
    virtual void* Lock() = 0;                   // 2
    virtual void Unlock() = 0;                  // 3

    // A buffer of the owner's vertex count times vertex size.
    void EnsureSize();
    void FreeBuffer();
    // The bytes to fill, or null without vertices or without a buffer.
    void* LockVertices();
    void UnlockVertices();

    // The record carries the groups of node, the owner (and, in old files,
    // its format). Loading replaces the node's groups; a damaged record marks
    // the archive failed.
    void Save(Archive& archive, const SceneNodeTriMesh& node);
    void Load(Archive& archive, float version, SceneNodeTriMesh& node);

    uint32_t GetAllocatedSize() const { return allocatedSize; }
    VertexStreamOwner* GetOwner() const { return owner; }

private:
    uint32_t allocatedSize = 0;
    VertexStreamOwner* owner;
};

// Bytes held by all vertex streams (the statistics show it).
uint32_t GetVertexStreamBytes();

} // namespace tarvik
