#pragma once
// The stairway: a rectangular footprint (the first four vertices of the
// current polygon) holding one straight flight, or two flights climbing in
// opposite directions joined by a half-height connection with a wall between
// them. Nine texture surfaces, each in a fixed face group of the interior
// node; the part frames map the unit cube onto each part.
//
// Body: the polygonal body, the placement body, then long orientation; long
// step count; long 1; long 1; float width; float depth; long current surface;
// long single flight 1/0; nine face-texture records; long full hole 1/0
// (v > 2.161). Old body: after the polygonal old body, chunk 24 or 36; blocks
// of 4 bytes orientation, steps, two ignored, width, depth, current surface,
// 1 byte single flight; nine old face-texture records; for 36 the placement's
// old body; the closing chunk 25 or 37.
#include "world/model/polygonal_shape.h"
#include "world/model/portal_positionable.h"

#include <array>

namespace tarvik {

inline constexpr int32_t StairwayShapeCode = 6;

enum StairwaySurface : int32_t {
    StairTop = 0,
    StairFront = 1,
    LeftStairTop = 2,
    RightStairTop = 3,
    StairConnection = 4,
    WallFrontBack = 5,
    WallSide = 6,
    LeftStairFront = 7,
    RightStairFront = 8,
};
inline constexpr int32_t StairwaySurfaceCount = 9;
// The face group of the interior node that each surface fills.
inline constexpr int32_t StairwayFaceGroup[StairwaySurfaceCount] = {5, 6, 0, 1, 4, 2, 3, 7, 8};

// An origin and three axes (across, up, along) in the stairway's coordinates:
// the unit-cube point (x, y, z) lands at O + x X + y Y + z Z.
struct StairFrame {
    Vec3 origin, x, y, z;
    Matrix4 ToMatrix() const;
};

class PortalStairway : public PolygonalPortalShape, public PortalPositionable {
public:
    void ShowFaceMaterials() override;
    PortalStairway(const ShapeContext& context, bool withPlaceholder);

    int32_t ShapeTypeCode() const override { return StairwayShapeCode; }
    bool IsStairway() const override { return true; }
    const Matrix4& GetWorldMatrix() const override { return PortalPositionable::GetWorldMatrix(); }
    void UpdateBoundingBox() override;
    void Write(Archive& archive) override;
    void Read(Archive& archive, float version) override;
    Vec3 GetCenter() const override;
    void BuildInteriorMesh() override;
    void BuildExteriorMesh() override {}
    bool GetOutline(ClosedPolygon& outline, bool inset) const override;
    void UpdateDerivedGeometry() override { UpdatePartFrames(); }
    void AssignTextureByName(const MaterialId& material, int side) override;
    bool ReadOldFormat(Archive& archive) override;
    void LockPosition() override { PortalPositionable::LockPosition(); }
    void UnlockPosition() override { PortalPositionable::UnlockPosition(); }
    Vec3 GetFloorPoint(bool flag) const override;
    Vec3 GetCeilingPoint(bool flag) const override;
    std::unique_ptr<PortalShape> Clone(bool createNodes) const override;
    void CopyFrom(const PortalShape& other) override;
    void ReservedOperation() override {}
    // The walk surface over the flights, the guide paths up and down a
    // double flight, and the connections at the foot and the top end
    // (stairway_walk.cpp).
    void BuildWalkSurface() override;
    void BuildWalkPaths() override;
    void BuildWalkData(std::vector<WalkRecord>& out, EngineItem* item, int32_t area) override;

    bool IsPlaceable() const override { return true; }
    Vec3 GetPlacementPosition() const override { return position; }
    void SetPlacementPosition(const Vec3& p) override { position = p; }

    void SelectSurface(int32_t surface);
    void AssignSurfaceMaterial(int32_t surface, const MaterialId& material);
    float GetXAxisLength() const;
    float GetYAxisLength() const;
    void GetAxes(Vec3& centre, Vec3& xDirection, Vec3& yDirection) const;
    void UpdatePartFrames();
    // The opening the area above cuts into its floor, as (x, z) points.
    void GetOpeningOutline(std::vector<Vec2>& outline, bool world) const;
    // A stairway needs four footprint vertices; with fewer it builds nothing.
    bool HasFootprint() const;

    static void ComputeBaseFrame(const PortalStairway& s, StairFrame& f);
    static void ComputeWholeFrame(const PortalStairway& s, StairFrame& f) { ComputeBaseFrame(s, f); }
    static void ComputeLeftFlightFrame(const PortalStairway& s, StairFrame& f);
    static void ComputeRightFlightFrame(const PortalStairway& s, StairFrame& f);
    static void ComputeConnectionFrame(const PortalStairway& s, StairFrame& f);
    static void ComputeWallFrame(const PortalStairway& s, StairFrame& f);

    int32_t currentSurface = LeftStairTop;
    // Left flight, right flight, connection, whole, then their inverses.
    std::array<Matrix4, 8> partFrames;
    std::array<FACE_TEX_INFO, StairwaySurfaceCount> surfaces;
    int32_t orientation = 0;
    int32_t stepCount = 10;
    float width = 0.9f;
    float depth = 0.25f;
    bool singleFlight = false;
    bool fullHoleGeneration = true;

    // Height between floor and ceiling of a stairway without a parent shape.
    static constexpr float DefaultHeight = 360.0f;

private:
    void BindSurfaces();
    void BuildSingleFlightConnections(std::vector<WalkRecord>& out, EngineItem* item);
    void AddConnection(std::vector<WalkRecord>& out, const Matrix4& frame, bool upper);
    const OnePolygon* Footprint() const;
};

// The process area above the item's parent, when the parent is a process area.
PolygonalPortalShape* FindProcessAreaAboveParent(const EngineItem* item);

// Refreshes the item's parent shape, the item, and the process area above the
// parent; without a parent shape the item only (the stairway panel's setters).
void RefreshWithParent(PortalShape& item);

void RegisterStairwayShape();

} // namespace tarvik
