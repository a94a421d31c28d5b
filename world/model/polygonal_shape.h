#pragma once
// The base of the shapes built from polygons (areas, process areas, poly
// objects, stairways): the polygons, the face-texture records of floor,
// ceiling and walls, the editor's selection and face state, the measures the
// generators and tools use, and its body behind the base body.
//
// Body: long n; n polygon records; long noMaterialRefs 1/0 (read from 2.032);
// long w; w wall records; the floor record (when the class has one); the
// ceiling record (likewise); long wall texture mode; the all-walls record
// (mode 0 only); long walkable 1/0 (read from 1.8); long simple plane 1/0
// (read from 2.03). Versions compare as floats here.
#include "core/math/plane.h"
#include "world/model/face_textures.h"
#include "world/model/polygon.h"
#include "world/model/portal_shape.h"

#include <deque>
#include <memory>
#include <set>
#include <vector>

namespace tarvik {

class MeshGeneratorFloorCeiling;

// The opening the placeholder tool edits: a face frame and its outline in it.
struct OpeningOutline {
    Triangle frame;
    std::vector<Vec2> points;
};

class PolygonalPortalShape : public PortalShape {
public:
    void ShowFaceMaterials() override;
    PolygonalPortalShape(const ShapeContext& context, int flag);
    ~PolygonalPortalShape() override;

    bool IsPolygonal() const override { return true; }

    // --- Inherited operations with their own bodies here.
    Vec3 GetBaseCorner0() const override;
    Vec3 GetBaseCorner1() const override;
    Vec3 GetBaseCorner2() const override;
    Vec3 GetBaseCorner3() const override;
    Vec3 GetAnchor() const override;
    float GetRadius() const override;
    void UpdateBoundingBox() override;
    bool HitTest(const Segment3& segment) const override;
    bool HasHitTest() const override { return true; }
    bool IsPlain() const override { return true; }
    void Write(Archive& archive) override;
    void Read(Archive& archive, float version) override;
    Vec3 GetCenter() const override;
    void DrawShapeOverlay() override;
    bool GetOutline(ClosedPolygon& outline, bool inset) const override;
    void AssignTextureByName(const MaterialId& material, int side) override;
    bool ReadOldFormat(Archive& archive) override;
    void CopyFrom(const PortalShape& other) override;

    // --- The three operations this class adds.
    virtual void SyncFaceTextures();
    virtual void SelectFace(int32_t face, bool single);
    virtual void ReservedOperation() {}

    // The segment test with the hit point and its parameter (the smallest t).
    bool HitTestSegment(const Segment3& segment, Vec3* point, float* t) const;

    OnePolygon* GetCurrentPolygon();
    void ClearSelection();
    void SelectPolygon(int32_t index, bool clearFirst);
    void SelectColumn(int32_t index, bool clearFirst);
    void SelectVertex(int32_t polygonIndex, int32_t vertexIndex);

    // The mesh node and its face group faceIndex + 3; (null, null) without the node.
    std::pair<SceneNodeTriMesh*, MaterialGroup*> GetFaceStream(int32_t faceIndex, bool interior);
    Triangle GetFacePlane(int32_t face) const;
    Vec3 GetFaceNormal() const;
    void SelectNextFace(bool wrap);
    void ShowOpeningPreview(bool skip);
    void GetCurrentPolygonExtent(Vec3& origin, Vec3& uAxis, Vec3& vAxis);
    void FitFloorTexture(bool interior);
    void FitCeilingTexture(bool interior);
    void FitWallTexture(int32_t wall, bool interior);

    float GetMaxWidth() const;
    float GetMaxDepth() const;
    float GetMaxPerimeter() const;
    float GetColumnLength(int32_t vertexIndex) const;
    float GetMaxColumnLength() const;

    void SetWidth(float width);
    void SetDepth(float depth);
    void SetLayerSpacing(int32_t polygonIndex, float spacing);
    void SetPolygonHeightsFromFirst(int32_t bottom, int32_t top);
    void SpreadPolygonHeights(float height);
    void ScaleAbout(const Vec3& centre, float factor);
    void ScaleRingTangentsByEdges(bool multiply);
    void ScaleRingTangents(float factor);
    void ClearFaceMesh(bool interior);
    // The smooth handle directions of vertex k of ring r, along the ring and
    // across the rings (the poly skin's rule). Rings above the last and below
    // the first are extrapolated from the neighbouring ring.
    void ComputeVertexHandles(int32_t ring, int32_t vertex, Vec3& along, Vec3& across) const;
    // Smooth: flag 1 and the handles of ComputeVertexHandles; not smooth: flag
    // 0, handles kept. Indices out of range change nothing.
    void SetVertexSmooth(int32_t polygonIndex, int32_t vertexIndex, bool smooth);
    void SetPolygonSmooth(int32_t polygonIndex, bool smooth);
    void SetColumnSmooth(int32_t vertexIndex, bool smooth);

    PolygonalPortalShape* FindProcessAreaBelow(EngineItem* item) const;
    PolygonalPortalShape* FindProcessAreaAbove(EngineItem* item) const;
    // Adds the triangles (corners in threes), carried by matrix and taken into
    // shape coordinates, to the generator's cut-outs; with collectOutlines the
    // corners' (x, z) also become one more outline.
    void AddCutTriangles(MeshGeneratorFloorCeiling& generator, const std::vector<Vec3>& triangles,
                         const Matrix4& matrix, std::deque<ClosedPolygon>* outlines, bool collectOutlines);

    // The placement of a placeable shape (the placement class overrides both).
    virtual bool IsPlaceable() const { return false; }
    virtual Vec3 GetPlacementPosition() const { return Vec3(); }
    virtual void SetPlacementPosition(const Vec3&) {}

    int32_t currentPolygon = -1;
    int32_t currentColumn = -1;
    int32_t selectedVertex = -1;
    int32_t selectedVertexPolygon = -1;
    int32_t currentFace = -3;
    bool simplePlane = false;
    int32_t wallTextureMode = 1;
    const OpeningOutline* openingPreview = nullptr; // not owned
    std::vector<OnePolygon> polygons;
    std::vector<FACE_TEX_INFO> wallTextures;
    FACE_TEX_INFO floorTextures;
    FACE_TEX_INFO ceilingTextures;
    FACE_TEX_INFO allWallsTextures;
    bool hasFloorTextures = true;
    bool hasCeilingTextures = true;
    std::set<int32_t> pointPolygons;
    std::set<int32_t> selectedPolygons;
    std::set<int32_t> selectedColumns;
    std::set<int32_t> shownPolygons;
    bool walkable = false;

private:
    void LinkFaceTextures(FACE_TEX_INFO& record, int32_t faceIndex);
    void FillColouredMesh(SceneNodeTriMesh& node, const std::vector<ColouredVertex>& vertices);
};

} // namespace tarvik
