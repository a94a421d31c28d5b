#pragma once
// A small polygonal shape for the tests of the shape base: a prism whose floor
// is its first ring and whose ceiling is its last, built through the floor and
// ceiling generators. It answers type code 5 while registered.
#include "world/meshgen/floor_ceiling.h"
#include "world/model/polygonal_shape.h"
#include "world/model/shape_file.h"

#include <memory>
#include <vector>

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

// A prism of square rings of side size, its floor at 0 and its ceiling at
// height, centred on the origin. Its nodes come from the object factory
// installed when it is made.
inline std::unique_ptr<TestPrismShape> MakeTestPrism(float size, float height)
{
    auto shape = std::make_unique<TestPrismShape>(ShapeContext{});
    for (float y : {0.0f, height}) {
        OnePolygon ring(shape.get());
        ring.MakeSquare(size, y);
        shape->polygons.push_back(ring);
    }
    return shape;
}

// Two triangles that cover the rectangle [x0, x1] x [z0, z1] at height y, as
// a stairway cuts its opening out of a floor.
inline void CutRectangle(std::vector<PlanarTriangle>& cuts, float x0, float z0, float x1, float z1, float y)
{
    PlanarTriangle a, b;
    a.corner[0] = Vec3(x0, y, z0);
    a.corner[1] = Vec3(x1, y, z0);
    a.corner[2] = Vec3(x1, y, z1);
    b.corner[0] = Vec3(x0, y, z0);
    b.corner[1] = Vec3(x1, y, z1);
    b.corner[2] = Vec3(x0, y, z1);
    cuts.push_back(a);
    cuts.push_back(b);
}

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
