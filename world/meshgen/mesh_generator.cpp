/*
 * Collects the vertices of one build in a shared list and moves them into a mesh node. Reset
 * starts a build, generators add vertices between BeginFaceGroup and EndFaceGroup, and FinishNode
 * copies the list into the node's stream and empties it. The state is global, so two builds must
 * not overlap.
 */
#include "world/meshgen/mesh_generator.h"

#include "engine/scene/material_group.h"
#include "engine/scene/scene_nodes.h"
#include "engine/scene/vertex_stream.h"

#include <cstring>

namespace tarvik {

std::vector<MeshVertex> TheMeshVertices;
std::vector<PlanarTriangle> TheClipTrianglesA;
std::vector<PlanarTriangle> TheClipTrianglesB;
std::vector<PlanarTriangle> TheWallOpenings;

void MeshGenerator::Reset()
{
    TheMeshVertices.clear();
    overflowed = false;
}

void MeshGenerator::BeginFaceGroup(MaterialGroup& group)
{
    // The range counts vertices, not triangles, and refers to positions in the shared list.
    group.first = static_cast<int32_t>(TheMeshVertices.size());
    group.count = 0;
}

void MeshGenerator::EndFaceGroup(MaterialGroup& group)
{
    group.count = static_cast<int32_t>(TheMeshVertices.size()) - group.first;
}

void MeshGenerator::FinishNode(SceneNodeTriMesh& node, bool wireframe)
{
    const size_t n = TheMeshVertices.size();
    if (overflowed) {
        // Too big to keep: the node shows nothing and the memory goes at once.
        node.ClearGeometry();
        // clear() would keep the capacity; swapping with an empty vector releases it.
        std::vector<MeshVertex>().swap(TheMeshVertices);
        overflowed = false;
        return;
    }
    if (n < 3) {
        node.ClearGeometry();
        return;
    }
    VertexStream* stream = nullptr;
    void* bytes = nullptr;
    if (wireframe) {
        node.primitiveKind = 2;
        // Three vertices become three edges of two ends each, hence 2 * n positions.
        node.SetFormat(2, static_cast<int32_t>(2 * n), false);
    } else {
        node.primitiveKind = 1;
        node.SetFormat(274, static_cast<int32_t>(n), false);
    }
    stream = node.FindStream(0, true);
    if (stream) {
        stream->EnsureSize();
        bytes = stream->LockVertices();
    }
    if (!bytes) {
        node.ClearGeometry();
    } else {
        if (wireframe) {
            // The loop writes whole triangles only: with n = 4 it fills 6 of the 8 positions, and
            // the last two stay zero.
            std::memset(bytes, 0, 2 * n * 12);
            auto* out = static_cast<float*>(bytes);
            for (size_t t = 0; t + 2 < n; t += 3) {
                const Vec3* p[3] = {&TheMeshVertices[t].position, &TheMeshVertices[t + 1].position,
                                    &TheMeshVertices[t + 2].position};
                for (const int k : {0, 1, 1, 2, 2, 0}) {
                    *out++ = p[k]->x;
                    *out++ = p[k]->y;
                    *out++ = p[k]->z;
                }
            }
        } else {
            std::memcpy(bytes, TheMeshVertices.data(), n * sizeof(MeshVertex));
        }
        stream->UnlockVertices();
    }
    node.RebuildBatches();
    // The lists keep their capacity for the next build; TheWallOpenings is not emptied here.
    TheMeshVertices.clear();
    TheClipTrianglesA.clear();
    TheClipTrianglesB.clear();
}

} // namespace tarvik
