#pragma once
// The room or storey of the plant: a stack of rings with a floor, a ceiling
// and walls seen from inside and outside. Process areas nest as storeys;
// stairways and placeholder zones cut openings into floors and ceilings, and
// the walls close the gap down to the ceiling of the area below.
//
// Body: the polygonal body, the placement body, float wall thickness, float
// floor height, the walk data record. Old body: chunk 34, the polygonal old
// body, the placement's old body, blocks of 4 bytes wall thickness and floor
// height, ten blocks dropped, chunk 35.
#include "world/model/polygonal_shape.h"
#include "world/model/portal_positionable.h"

#include <vector>

namespace tarvik {

struct LevelOutline;

inline constexpr int32_t ProcessAreaShapeCode = 10;

class PortalProcessArea : public PolygonalPortalShape, public PortalPositionable {
public:
    PortalProcessArea(const ShapeContext& context, bool addChildTypes);

    int32_t ShapeTypeCode() const override { return ProcessAreaShapeCode; }
    bool IsProcessAreaShape() const override { return true; }
    bool HasWalkingArea() const override { return true; }
    const Matrix4& GetWorldMatrix() const override { return PortalPositionable::GetWorldMatrix(); }
    void Write(Archive& archive) override;
    void Read(Archive& archive, float version) override;
    void BuildInteriorMesh() override;
    void BuildExteriorMesh() override;
    void Refresh() override;
    bool ReadOldFormat(Archive& archive) override;
    void LockPosition() override { PortalPositionable::LockPosition(); }
    void UnlockPosition() override { PortalPositionable::UnlockPosition(); }
    Vec3 GetFloorPoint(bool flag) const override;
    Vec3 GetCeilingPoint(bool flag) const override;
    std::unique_ptr<PortalShape> Clone(bool createNodes) const override;
    void CopyFrom(const PortalShape& other) override;

    bool IsPlaceable() const override { return true; }
    Vec3 GetPlacementPosition() const override { return position; }
    void SetPlacementPosition(const Vec3& p) override { position = p; }

    bool IsWallFlat(int32_t wall) const;
    void CutStairwayOpenings(std::deque<ClosedPolygon>* outlines);
    void CutPlaceholderHoles(std::deque<ClosedPolygon>* outlines);
    // Spreads the area over count storeys and gives its child areas their
    // two rings each, by the editor's wall thickness, floor height and distance.
    void DivideIntoStoreys(int32_t count);
    void RefreshAreasAboveStairways();
    void RefreshNextAreaStairways();

    std::vector<bool> flatWalls;
    int32_t childAreaCount = 0; // creation parameters of the creator; not saved
    float lowerLevel = 0.0f;
    float upperLevel = 0.0f;
    float wallThickness = 0.0f;
    float floorHeight = 0.0f;

private:
    void BuildMesh(bool interior);
    void LinkHorizontalFaces();
};

void RegisterProcessAreaShape();

} // namespace tarvik
