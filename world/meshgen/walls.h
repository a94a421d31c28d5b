#pragma once
// The flat side faces of polygonal shapes: the strip between two rings along
// one ring edge, as V bands by U cells of two triangles, with the wall's
// openings cut out of every triangle before it is emitted.
#include "core/math/matrix.h"
#include "world/meshgen/mesh_generator.h"

namespace tarvik {

class PolygonalPortalShape;

class MeshGeneratorWalls : public MeshGenerator, public GeneratorSingleton<MeshGeneratorWalls> {
public:
    // Builds wall faceIndex into group; the caller sets faceIndex,
    // bottomExtension and the shape's current face textures first.
    void Generate(PolygonalPortalShape& shape, MaterialGroup& group, bool interior);
    // The face's frame, openings and texture frame, once per face.
    void PrepareFace(const PolygonalPortalShape& shape, int32_t face);
    void BuildWallFace(int32_t face);
    void BuildBandCells(const Vec3& bl, const Vec3& br, const Vec3& tl, const Vec3& tr);
    void BuildQuad(const Vec3& bl, const Vec3& br, const Vec3& tl, const Vec3& tr);
    // The openings of wall face (in the shape's own coordinates) as triangles
    // with their corners in the given frame of the triangle being built.
    void CollectOpenings(const PolygonalPortalShape& shape, int32_t face, std::vector<PlanarTriangle>& list,
                         const Matrix4& frame, const Matrix4& inverse) const;
    void EmitTriangles(const std::vector<PlanarTriangle>& pieces, const Vec3& normal) const;
    // True when the triangle's box misses the openings' box, so nothing is cut from it.
    bool ClearOfOpenings(const Vec3* corners) const;

    bool flip = false;
    // Per face: whether it has openings, its frame in shape coordinates and
    // the texture frame of its side, made once rather than per triangle.
    bool hasOpenings = false;
    Vec3 faceCorner, faceEdge1, faceEdge2;
    // The shape-space box round the face's openings.
    Vec3 openingsLow, openingsHigh;
    bool hasMapping = false;
    Matrix4 mappingFrame;
    PolygonalPortalShape* shape = nullptr; // not owned
    int32_t faceIndex = -1;
    float bottomExtension = 0.0f;
};

// The pieces of triangle (its local corners in the frame that toLocal gives)
// outside every triangle of TheWallOpenings; the list returned is one of the
// two clip lists.
std::vector<PlanarTriangle>& SubtractOpenings(const PlanarTriangle& triangle, Matrix4& toLocal, Matrix4& toWorld);

} // namespace tarvik
