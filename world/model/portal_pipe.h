#pragma once
// A pipe run of the plant: path points, each with its own radius, drawn as a
// tube seen from outside only, with one texture record whose exterior side
// wraps the tube. It is placeable; the world matrix turns it about pivot.
//
// Body after the base body: the placement body; the path (long n; n times vec3
// position, float radius); the exterior texture side; float 0; long smooth
// 1/0; long complexity. Bodies from 2.028 to below 2.039 hold an old colour
// block instead of the texture side; those before 2.028 end after the path.
#include "world/meshgen/pipe_generator.h"
#include "world/model/face_textures.h"
#include "world/model/portal_positionable.h"
#include "world/model/portal_shape.h"

#include <optional>
#include <vector>

namespace tarvik {

inline constexpr int32_t PipeShapeCode = 13;

class PortalPipe : public PortalShape, public PortalPositionable {
public:
    void ShowFaceMaterials() override;
    explicit PortalPipe(const ShapeContext& context);

    int32_t ShapeTypeCode() const override { return PipeShapeCode; }

    Vec3 GetBaseCorner0() const override;
    Vec3 GetBaseCorner1() const override;
    Vec3 GetBaseCorner2() const override;
    Vec3 GetBaseCorner3() const override;
    Vec3 GetAnchor() const override;
    const Matrix4& GetWorldMatrix() const override { return PortalPositionable::GetWorldMatrix(); }
    float GetRadius() const override;
    void UpdateBoundingBox() override;
    bool HitTest(const Segment3& localRay) const override;
    bool HasHitTest() const override { return true; }

    void Write(Archive& archive) override;
    void Read(Archive& archive, float version) override;
    Vec3 GetCenter() const override;
    void BuildInteriorMesh() override {}
    void BuildExteriorMesh() override;
    Vec3 GetReferencePoint() const override { return pivot; }
    void DrawFootprintOverlay() override {}
    void DrawShapeOverlay() override;
    bool GetOutline(ClosedPolygon&, bool) const override { return false; }
    void AssignTextureByName(const MaterialId& material, int side) override;
    void LockPosition() override { PortalPositionable::LockPosition(); }
    void UnlockPosition() override { PortalPositionable::UnlockPosition(); }
    Vec3 GetFloorPoint(bool) const override { return Vec3(); }
    Vec3 GetCeilingPoint(bool) const override { return GetFloorPoint(true); }
    std::unique_ptr<PortalShape> Clone(bool createNodes) const override;
    void CopyFrom(const PortalShape& other) override;

    // What the generator reads of this pipe.
    PipeInput MakeInput() const;

    FACE_TEX_INFO pipeTextures;
    std::vector<PipePoint> path{PipePoint{}}; // never empty: the first point always exists
    bool smooth = true;
    int32_t complexity = 0; // a ring has complexity + 3 points
    int32_t toolState = 0;  // the pipe tool panel's; neither saved nor copied
    int32_t selectedPoint = -1; // the point the overlay shows in red, or -1
    // While the pipe tool adds points, the overlay draws a line from the last
    // point to here (pipe coordinates); neither saved nor copied.
    std::optional<Vec3> rubberEnd;

private:
    void LinkTextures();
    void PathBounds(Vec3& low, Vec3& high) const;
};

// Registers the pipe's maker with the record factory (shape_file.h).
void RegisterPipeShape();

} // namespace tarvik
