// A placed area drawn off screen on the OpenGL back end through its own
// render hook, under a red light of its own: lit by its lighting switch, the
// light placed in the area's frame, and unshaded while the switch is off or
// the view draws unlit.
#include "engine/render/gl/testing/gl_test_engine.h"
#include "engine/render/view_camera.h"
#include "world/meshgen/floor_ceiling.h"
#include "world/model/portal_area.h"

#include <algorithm>
#include <memory>

namespace tarvik::testing {
namespace {

class ShapeLightingOnGL : public GLEngineTest {
protected:
    void TearDown() override
    {
        area.reset();
        DestroyMeshGenerators();
        GLEngineTest::TearDown();
        // No wx application runs here to remove the image handlers at exit.
        wxImage::CleanUpHandlers();
    }

    // One frame of the shape as the slot render draws it: its render hook.
    void FrameOf(PortalShape& shape)
    {
        view->RenderFrame(false);
        // Every slot off at the start, as in a scene with lights of its own,
        // so that only the slots the shape's record fills shine on it.
        for (int32_t i = 0; i < view->lightSlots; ++i)
            view->LightEnable(i, false);
        view->Clear();
        view->SetDefaultStates();
        view->BeginScene();
        view->ApplyProjectionTransform();
        view->ApplyViewTransform();
        shape.Render(view, 0);
        view->EndScene();
        view->Present();
        pixels = view->ReadPixels();
    }

    std::unique_ptr<PortalArea> area;
};

TEST_F(ShapeLightingOnGL, AnAreaIsLitByItsSwitchAndItsOwnLightAndElseShowsItsTexture)
{
    // A square of 100 whose plane faces up, placed 1000 above the origin.
    area = std::make_unique<PortalArea>(ShapeContext{});
    OnePolygon ring(area.get());
    ring.MakeSquare(100.0f, 0.0f);
    area->polygons.push_back(ring);
    area->SyncFaceTextures();
    area->SetPlacementPosition(Vec3(0.0f, 1000.0f, 0.0f));
    area->Refresh();
    SceneNodeTriMesh* node = area->ExteriorMesh();
    ASSERT_NE(node, nullptr);
    ASSERT_GT(node->GetVertexCount(), 0u);
    auto* material = dynamic_cast<ObjectMaterial*>(node->GetGroup(0)->material.get());
    ASSERT_NE(material, nullptr);
    Material* orange = SolidMaterial(0xFFC040);
    orange->parameters = std::make_unique<MaterialParameters>();
    orange->parameters->diffuse = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    material->SetPrimary(IdOf(orange));
    node->RebuildBatches();

    // The area's one light, red, 300 above the plane in the area's own frame.
    // Left unplaced it would stand 700 below the plane and light nothing.
    LightParameters red;
    red.diffuse = Vec4(1.0f, 0.0f, 0.0f, 1.0f);
    red.specular = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    red.ambient = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    red.position = Vec3(0.0f, 300.0f, 0.0f);
    red.attenuation0 = 1.0f;
    red.attenuation1 = 0.0f;
    red.attenuation2 = 0.0f;
    area->exteriorLights.assign(1, red);

    // From above the plane, looking down as steeply as the camera goes.
    view->Camera().SetPosition(Vec3(0.0f, 1250.0f, -20.0f));
    view->Camera().SetPitch(PitchLimit);
    view->UpdateCameraMatrix();
    const auto centre = [this] {
        const auto [x, y] = PixelOf(Vec3(0.0f, 1000.0f, 0.0f));
        EXPECT_TRUE(x > 2 && x < Edge - 3 && y > 2 && y < Edge - 3) << x << ", " << y;
        return At(std::clamp(x, 0, Edge - 1), std::clamp(y, 0, Edge - 1));
    };

    struct Case {
        const char* what;
        bool exteriorSwitch;
        bool viewLighting;
        Rgb seen;
    };
    // Lit: the red light straight above, times the texture's red.
    const Case cases[] = {
        {"the switch off, as the area's constructor leaves it", false, true, {255, 192, 64}},
        {"the switch on", true, true, {250, 0, 0}},
        {"the switch on, the view drawing unlit", true, false, {255, 192, 64}},
        {"the switch off again", false, true, {255, 192, 64}},
    };
    EXPECT_FALSE(area->GetExteriorLighting());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        area->SetExteriorLighting(c.exteriorSwitch);
        view->SetLighting(c.viewLighting);
        FrameOf(*area);
        ExpectNear(centre(), c.seen, 10);
    }
    view->SetLighting(true);
}

} // namespace
} // namespace tarvik::testing
