#pragma once
// A placed point of the 3D world without geometry: the anchor that stands for
// a simulation object. It borrows corners, radius and outline from the shape
// it sits in and may carry walk data of its own.
//
// Body after the base body: the placement body (v > 2.083); vec3 position;
// two matrices dropped (v < 2.095); matrix rotation; long 1 with walk data,
// else 0; the walk data (v > 2.177). Records of type 12 hold an obsolete
// body instead, which the first read consumes and drops; written back they
// are empties of type 9.
#include "world/model/portal_positionable.h"
#include "world/model/portal_shape.h"

namespace tarvik {

inline constexpr int32_t EmptyShapeCode = 9;
inline constexpr int32_t OldEmptyShapeCode = 12;

class PortalEmpty : public PortalShape, public PortalPositionable {
public:
    PortalEmpty(const ShapeContext& context, bool hasWalkData, bool addChildTypes);

    int32_t ShapeTypeCode() const override { return EmptyShapeCode; }

    Vec3 GetBaseCorner0() const override;
    Vec3 GetBaseCorner1() const override;
    Vec3 GetBaseCorner2() const override;
    Vec3 GetBaseCorner3() const override;
    Vec3 GetAnchor() const override { return Vec3(); }
    const Matrix4& GetWorldMatrix() const override { return PortalPositionable::GetWorldMatrix(); }
    float GetRadius() const override;
    void UpdateBoundingBox() override {}
    bool IsPlain() const override { return false; }

    void Write(Archive& archive) override;
    void Read(Archive& archive, float version) override;
    Vec3 GetCenter() const override { return Vec3(); }
    void BuildInteriorMesh() override {}
    void BuildExteriorMesh() override {}
    bool GetOutline(ClosedPolygon& outline, bool inset) const override;
    void AssignTextureByName(const MaterialId&, int) override {}
    bool ReadOldFormat(Archive& archive) override;
    void LockPosition() override { PortalPositionable::LockPosition(); }
    void UnlockPosition() override { PortalPositionable::UnlockPosition(); }
    Vec3 GetFloorPoint(bool) const override { return Vec3(); }
    Vec3 GetCeilingPoint(bool) const override { return Vec3(); }
    std::unique_ptr<PortalShape> Clone(bool createNodes) const override;
    void CopyFrom(const PortalShape& other) override;
    bool HasWalkingArea() const override;

    // The shape of the item one slot up, when it is one.
    PortalShape* ParentShape() const;

    bool hasWalkData = false;
    bool skipOldBody = false; // the next Read consumes an obsolete body and drops it

private:
    void ReadObsoleteBody(Archive& archive, float version);
};

// Registers the makers of type codes 9 and 12 with the record factory.
void RegisterEmptyShape();

} // namespace tarvik
