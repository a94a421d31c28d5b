#pragma once
// The curved side surface of polygonal shapes: between two rings, one bicubic
// Bezier patch per pair of neighbouring vertices, bordered by the rings'
// Bezier edges and the curves joining the rings, sampled on a grid of two
// triangles a cell. Texture coordinates follow the face's own mapping or wrap
// one texture continuously around the object.
#include "core/math/vector.h"
#include "world/meshgen/mesh_generator.h"

#include <vector>

namespace tarvik {

class PolygonalPortalShape;

class MeshGeneratorPolySkin : public MeshGenerator, public GeneratorSingleton<MeshGeneratorPolySkin> {
public:
    // The caller sets faceIndex (-1: every face, one wrapped texture) and the
    // shape's current face textures first.
    void Generate(PolygonalPortalShape& shape, MaterialGroup& group, bool interior);
    void BuildPatch(int32_t ring, int32_t vertex, bool interior);
    // P[row][column] at 4 * row + column: row 0 on ring a, row 3 on ring b,
    // column 0 at vertex j, column 3 at vertex k.
    static void BuildControlNet(const PolygonalPortalShape& shape, int32_t a, int32_t b, int32_t j, int32_t k,
                                Vec3 (&net)[16]);
    // The corners (a, j), (a, j + 1), (a + 1, j), (a + 1, j + 1) of the wrap.
    void ComputeWrapTexCoords(bool interior, int32_t ring, int32_t vertex, Vec2 (&out)[4]) const;

    PolygonalPortalShape* shape = nullptr; // not owned
    int32_t faceIndex = -1;

private:
    // One patch's samples, sized for the patch's grid and kept between patches.
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> texCoords;
};

// The point and the (unnormalised) normal D_t x D_s of the patch at (s, t).
void EvaluateSkinPatch(const Vec3 (&net)[16], float s, float t, Vec3& point, Vec3& normal);

} // namespace tarvik
