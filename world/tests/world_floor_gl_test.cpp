// A floor with a stair opening, made by the floor generator on the OpenGL
// back end and drawn off screen: the background shows through the hole.
#include "engine/render/gl/testing/gl_test_engine.h"
#include "world/tests/world_test_shape.h"

#include <algorithm>
#include <memory>

namespace tarvik::testing {
namespace {

class FloorOnGL : public GLEngineTest {
protected:
    void TearDown() override
    {
        shape.reset();
        DestroyMeshGenerators();
        GLEngineTest::TearDown();
        // No wx application runs here to remove the image handlers at exit.
        wxImage::CleanUpHandlers();
    }

    std::unique_ptr<TestPrismShape> shape;
};

TEST_F(FloorOnGL, SeenFromAboveTheBackgroundShowsThroughTheStairOpening)
{
    shape = MakeTestPrism(1000.0f, 1000.0f);
    shape->SetTesselationTB(4);
    MeshGeneratorFloor* floor = MeshGeneratorFloor::GetInstance();
    CutRectangle(floor->cutTriangles, -200.0f, -100.0f, 0.0f, 300.0f, 0.0f);
    shape->Refresh();
    floor->cutTriangles.clear();

    SceneNodeTriMesh* node = shape->InteriorMesh();
    ASSERT_NE(node, nullptr);
    ASSERT_GT(node->GetGroups()[0]->count, 0);
    auto* material = dynamic_cast<ObjectMaterial*>(node->GetGroup(0)->material.get());
    ASSERT_NE(material, nullptr);
    Material* green = SolidMaterial(0x00FF00);
    green->parameters = std::make_unique<MaterialParameters>();
    green->parameters->unlit = true;
    green->parameters->diffuse = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    material->SetPrimary(IdOf(green));
    node->RebuildBatches();

    // Inside the prism, under its ceiling, above the opening's centre and
    // looking down as steeply as the camera goes. The material culls as the
    // engine does, so the floor shows only if it faces the eye from above.
    view->Camera().SetPosition(Vec3(-100.0f, 800.0f, 100.0f));
    view->Camera().SetPitch(PitchLimit);
    view->UpdateCameraMatrix();
    Frame({node});

    const auto inside = [this](const Vec3& p) {
        const auto [x, y] = PixelOf(p);
        EXPECT_TRUE(x > 2 && x < Edge - 3 && y > 2 && y < Edge - 3) << x << ", " << y;
        return At(std::clamp(x, 0, Edge - 1), std::clamp(y, 0, Edge - 1));
    };
    {
        SCOPED_TRACE("the opening's centre");
        ExpectNear(inside(Vec3(-100.0f, 0.0f, 100.0f)), {0, 0, 0});
    }
    for (const Vec3& p : {Vec3(150.0f, 0.0f, 100.0f), Vec3(-350.0f, 0.0f, 100.0f), Vec3(-100.0f, 0.0f, 380.0f)}) {
        SCOPED_TRACE(::testing::Message() << "the floor at " << p.x << ", " << p.z);
        ExpectNear(inside(p), {0, 255, 0});
    }
}

} // namespace
} // namespace tarvik::testing
