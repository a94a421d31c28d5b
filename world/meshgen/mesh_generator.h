#pragma once
// What every mesh generator shares: the vertices of the build in hand, the
// triangle work lists, the face-group bookkeeping and the transfer of the
// built vertices into a mesh node. A build runs from Reset to FinishNode on
// the GUI thread and never starts another inside it.
//
// Output: format 274 (position, normal, texture coordinate; 32 bytes) as a
// triangle list, or in wireframe format 2 (position; 12 bytes), each triangle
// as its three edges in a line list.
#include "core/math/vector.h"

#include <vector>

namespace tarvik {

class SceneNodeTriMesh;
struct MaterialGroup;

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};
static_assert(sizeof(MeshVertex) == 32, "the vertices go into format 274 as they are");

// A triangle with its corners in 3D and in a plane frame of its own.
struct PlanarTriangle {
    Vec3 corner[3];
    Vec2 local[3];
};

extern std::vector<MeshVertex> TheMeshVertices;
extern std::vector<PlanarTriangle> TheClipTrianglesA;
extern std::vector<PlanarTriangle> TheClipTrianglesB;
extern std::vector<PlanarTriangle> TheWallOpenings;

class MeshGenerator {
public:
    MeshGenerator() = default;
    MeshGenerator(const MeshGenerator&) = delete;
    MeshGenerator& operator=(const MeshGenerator&) = delete;
    virtual ~MeshGenerator() = default;

    // The most vertices one build keeps (about 200 MB): tessellation counts and
    // ring counts come from files, and their product must not exhaust memory.
    // A build that reaches it keeps nothing.
    static constexpr size_t MaxVertices = size_t{3} << 21;

    static void Reset();
    static void AddVertex(const Vec3& position, const Vec3& normal, const Vec2& uv)
    {
        if (TheMeshVertices.size() < MaxVertices)
            TheMeshVertices.push_back({position, normal, uv});
        else
            overflowed = true;
    }
    static bool Overflowed() { return overflowed; }
    static void BeginFaceGroup(MaterialGroup& group);
    static void EndFaceGroup(MaterialGroup& group);
    // Fewer than three vertices clear the node. A node whose stream gives no
    // memory is cleared too: nothing is written without a buffer.
    static void FinishNode(SceneNodeTriMesh& node, bool wireframe);

    bool interior = false;

private:
    static inline bool overflowed = false;
};

// The one object of each generator class, made on first use.
template <typename Generator>
class GeneratorSingleton {
public:
    static Generator* GetInstance()
    {
        if (!instance)
            instance = new (std::nothrow) Generator();
        return instance;
    }
    static void DestroyInstance()
    {
        delete instance;
        instance = nullptr;
    }

private:
    static inline Generator* instance = nullptr;
};

} // namespace tarvik
