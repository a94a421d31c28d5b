#pragma once
// The horizontal faces of polygonal shapes: the floor from the first ring and
// the ceiling from the last, sampled along their curved edges, cut by the
// registered openings and tessellated on a square grid; and the edge strips
// that show a level's thickness where no other level covers its edge.
#include "core/math/closed_polygon.h"
#include "world/meshgen/mesh_generator.h"

#include <deque>
#include <utility>
#include <vector>

namespace tarvik {

class OnePolygon;
class PolygonalPortalShape;

struct LevelOutline {
    ClosedPolygon outline; // world x and z
    float height = 0.0f;
};

class MeshGeneratorFloorCeiling : public MeshGenerator {
public:
    // Emits the triangles of one horizontal face.
    void Triangulate(const OnePolygon& polygon, bool flip);
    // k = tesselation U + 1 points per edge, along the edge curves.
    void SampleOutline(const OnePolygon& polygon, std::vector<Vec3>& points) const;
    Vec2 ComputeTexCoord(const Vec3& position) const;
    // The outline (in the plane frame) less every cut triangle taken through frame.
    void CutPieces(const ClosedPolygon& outline, const Matrix4& frame, std::deque<ClosedPolygon>& pieces) const;

    PolygonalPortalShape* shape = nullptr; // not owned
    bool flipU = false;
    float levelHeight = 3.402823466e38f; // the largest float: the computed y stays
    // Openings to cut; only their 3D corners are used.
    std::vector<PlanarTriangle> cutTriangles;

    // While on, a face with the last face's outline, openings and grid takes
    // the last face's triangles: the interior and the exterior side of one
    // shape's floor (or ceiling) are cut alike. Either call forgets the last face.
    void ReuseBetweenSides(bool on)
    {
        reuse = on;
        last = Tessellation();
    }

private:
    struct Tessellation {
        std::vector<Vec3> points;
        std::vector<Vec3> cuts;
        int32_t cells = -1;
        std::deque<Triangle2> triangles;
    };
    bool reuse = false;
    Tessellation last;
};

class MeshGeneratorFloor : public MeshGeneratorFloorCeiling, public GeneratorSingleton<MeshGeneratorFloor> {
public:
    void Generate(PolygonalPortalShape& shape, MaterialGroup& group, bool interior);
    void BuildEdgeStrips(const std::vector<LevelOutline>& levels, float thickness, MaterialGroup& group);
    void FindExposedSegments(const LevelOutline& level, const std::vector<LevelOutline>& levels,
                             std::vector<std::pair<Vec2, Vec2>>& out) const;
};

class MeshGeneratorCeiling : public MeshGeneratorFloorCeiling, public GeneratorSingleton<MeshGeneratorCeiling> {
public:
    void Generate(PolygonalPortalShape& shape, MaterialGroup& group, bool interior);
};

// The generators' objects, deleted in the engine stop's order.
void DestroyMeshGenerators();

} // namespace tarvik
