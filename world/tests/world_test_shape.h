#pragma once
// A small polygonal shape for the tests of the shape base: a prism whose floor
// is its first ring and whose ceiling is its last, built through the floor and
// ceiling generators. It answers type code 5 while registered.
#include "world/meshgen/floor_ceiling.h"
#include "world/model/polygonal_shape.h"
#include "world/model/shape_file.h"

namespace tarvik::testing {

inline constexpr int32_t TestShapeCode = 5;

class TestPrismShape : public PolygonalPortalShape {
public:
    explicit TestPrismShape(const ShapeContext& context) : PolygonalPortalShape(context, 1) { MakeMeshNodes(); }

    int32_t ShapeTypeCode() const override { return TestShapeCode; }
    void BuildInteriorMesh() override { Build(InteriorMesh(), true); }
    void BuildExteriorMesh() override { Build(ExteriorMesh(), false); }
    Vec3 GetFloorPoint(bool) const override
    {
        return polygons.empty() || polygons.front().vertices.empty() ? Vec3() : polygons.front().vertices[0].position;
    }
    Vec3 GetCeilingPoint(bool) const override
    {
        return polygons.empty() || polygons.back().vertices.empty() ? Vec3() : polygons.back().vertices[0].position;
    }
    std::unique_ptr<PortalShape> Clone(bool createNodes) const override
    {
        ShapeNodeSwitch nodeSwitch(createNodes);
        ShapeContext context;
        auto copy = std::make_unique<TestPrismShape>(context);
        copy->CopyFrom(*this);
        return copy;
    }

private:
    void Build(SceneNodeTriMesh* node, bool interior)
    {
        if (!node)
            return;
        MeshGeneratorFloor* floor = MeshGeneratorFloor::GetInstance();
        MeshGeneratorCeiling* ceiling = MeshGeneratorCeiling::GetInstance();
        MeshGenerator::Reset();
        currentFaceTextures = &floorTextures;
        floor->Generate(*this, *node->GetGroup(0), interior);
        currentFaceTextures = &ceilingTextures;
        ceiling->Generate(*this, *node->GetGroup(1), interior);
        MeshGenerator::FinishNode(*node, wireframe);
    }
};

// Registers the test shape under its code for its lifetime.
class TestShapeRegistration {
public:
    TestShapeRegistration()
        : previous(RegisterShapeMaker(TestShapeCode, [](int32_t, const ShapeContext& context) {
              return std::unique_ptr<PortalShape>(std::make_unique<TestPrismShape>(context));
          }))
    {
    }
    ~TestShapeRegistration() { RegisterShapeMaker(TestShapeCode, previous); }
    TestShapeRegistration(const TestShapeRegistration&) = delete;
    TestShapeRegistration& operator=(const TestShapeRegistration&) = delete;

private:
    ShapeMaker previous;
};

} // namespace tarvik::testing
