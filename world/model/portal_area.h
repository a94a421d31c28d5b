#pragma once
// A flat polygonal surface that can be placed, turned and textured: one
// outline drawn as a single textured plane, seen from outside only.
//
// Body: the polygonal body (without a ceiling record), then the placement body.
// Old body: chunk 20 (no placement) or 38 (placement), the polygonal old body,
// the placement's old body for 38, then the closing chunk 21 or 39.
#include "world/model/polygonal_shape.h"
#include "world/model/portal_positionable.h"

namespace tarvik {

inline constexpr int32_t AreaShapeCode = 5;

class PortalArea : public PolygonalPortalShape, public PortalPositionable {
public:
    explicit PortalArea(const ShapeContext& context);

    int32_t ShapeTypeCode() const override { return AreaShapeCode; }
    const Matrix4& GetWorldMatrix() const override { return PortalPositionable::GetWorldMatrix(); }
    void UpdateBoundingBox() override;
    void Write(Archive& archive) override;
    void Read(Archive& archive, float version) override;
    void BuildInteriorMesh() override {}
    void BuildExteriorMesh() override;
    bool GetOutline(ClosedPolygon&, bool) const override { return false; }
    void AssignTextureByName(const MaterialId& material, int side) override;
    bool ReadOldFormat(Archive& archive) override;
    void LockPosition() override { PortalPositionable::LockPosition(); }
    void UnlockPosition() override { PortalPositionable::UnlockPosition(); }
    Vec3 GetFloorPoint(bool) const override { return Vec3(); }
    Vec3 GetCeilingPoint(bool) const override { return GetFloorPoint(true); }
    std::unique_ptr<PortalShape> Clone(bool createNodes) const override;
    void CopyFrom(const PortalShape& other) override;
    void SyncFaceTextures() override;
    void ReservedOperation() override {}

    bool IsPlaceable() const override { return true; }
    Vec3 GetPlacementPosition() const override { return position; }
    void SetPlacementPosition(const Vec3& p) override { position = p; }

private:
    MaterialGroup* exteriorGroup = nullptr; // group 0 of the exterior node
};

// Makes the factory build areas for their code.
void RegisterAreaShape();

} // namespace tarvik
