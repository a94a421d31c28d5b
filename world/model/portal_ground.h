#pragma once
// The terrain the plant stands on: a flat quadrilateral of four corners drawn
// as one tessellated surface (seen from above by the interior node, from below
// by the exterior node) with one texture record, carrying the walk data of the
// outdoor area. It is not placeable: its world matrix is the identity.
//
// Body after the base body: vec3 c0, c1, c2, c3; the surface texture record;
// the item's walk data record.
#include "world/model/face_textures.h"
#include "world/model/portal_shape.h"

namespace tarvik {

inline constexpr int32_t GroundShapeCode = 1;

class PortalGround : public PortalShape {
public:
    void ShowFaceMaterials() override;
    // With scene nodes, the corners span width (x) by length (z) around the origin.
    PortalGround(const ShapeContext& context, float width, float length, bool addChildTypes);
    ~PortalGround() override = default;

    int32_t ShapeTypeCode() const override { return GroundShapeCode; }

    Vec3 GetBaseCorner0() const override { return corners[2]; }
    Vec3 GetBaseCorner1() const override { return corners[1]; }
    Vec3 GetBaseCorner2() const override { return corners[3]; }
    Vec3 GetBaseCorner3() const override { return corners[0]; }
    Vec3 GetAnchor() const override { return GetReferencePoint(); }
    float GetRadius() const override;
    void UpdateBoundingBox() override;

    void Write(Archive& archive) override;
    void Read(Archive& archive, float version) override;
    Vec3 GetCenter() const override;
    void BuildInteriorMesh() override;
    void BuildExteriorMesh() override;
    bool GetOutline(ClosedPolygon& outline, bool inset) const override;
    void AssignTextureByName(const MaterialId& material, int side) override;
    bool ReadOldFormat(Archive& archive) override;
    Vec3 GetFloorPoint(bool) const override { return Vec3(0.0f, -1000.0f, 0.0f); }
    Vec3 GetCeilingPoint(bool) const override { return Vec3(0.0f, 1000.0f, 0.0f); }
    std::unique_ptr<PortalShape> Clone(bool createNodes) const override;
    void CopyFrom(const PortalShape& other) override;
    bool HasWalkingArea() const override { return true; }
    bool IsGround() const override { return true; }

    Vec3 corners[4];
    FACE_TEX_INFO surfaceTextures;

private:
    void LinkSurfaceTextures();
    void Build(SceneNodeTriMesh* node, bool interior);
};

// Registers the ground's maker with the record factory (shape_file.h); the
// program does so once at start-up.
void RegisterGroundShape();

} // namespace tarvik
