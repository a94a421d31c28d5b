// Shapes drawn off screen on the OpenGL back end through their own render
// hooks: always lit by their own lights (placed in the shape's frame) unless
// the view draws unlit, see-through by their node record's flag unless the
// view draws opaque, and a room's default lights shade its walls wherever the
// room stands, whatever shape was drawn before it.
#include "engine/render/gl/testing/gl_test_engine.h"
#include "engine/render/view_camera.h"
#include "world/meshgen/floor_ceiling.h"
#include "world/model/portal_area.h"
#include "world/model/portal_process_area.h"

#include <algorithm>
#include <memory>

namespace tarvik::testing {
namespace {

class ShapeLightingOnGL : public GLEngineTest {
protected:
    void TearDown() override
    {
        area.reset();
        rooms[0].reset();
        rooms[1].reset();
        DestroyMeshGenerators();
        GLEngineTest::TearDown();
        // No wx application runs here to remove the image handlers at exit.
        wxImage::CleanUpHandlers();
    }

    // One frame of the shapes as the slot render draws them: their render hooks.
    void FrameOf(std::initializer_list<PortalShape*> shapes)
    {
        view->RenderFrame(false);
        // Every slot off at the start, as in a scene with lights of its own,
        // so that only the slots the shapes' records fill shine on them.
        for (int32_t i = 0; i < view->lightSlots; ++i)
            view->LightEnable(i, false);
        view->Clear();
        view->SetDefaultStates();
        view->BeginScene();
        view->ApplyProjectionTransform();
        view->ApplyViewTransform();
        for (PortalShape* shape : shapes)
            shape->Render(view, 0);
        view->EndScene();
        view->Present();
        pixels = view->ReadPixels();
    }
    // The mean grey of the middle 16 x 16 pixels.
    double MiddleBrightness() const
    {
        double sum = 0.0;
        for (int y = Edge / 2 - 8; y < Edge / 2 + 8; ++y)
            for (int x = Edge / 2 - 8; x < Edge / 2 + 8; ++x) {
                const Rgb p = At(x, y);
                sum += (p.r + p.g + p.b) / 3.0;
            }
        return sum / 256.0;
    }
    // A library material of one colour that light shades.
    MaterialId LitMaterial(uint32_t rgb)
    {
        Material* material = SolidMaterial(rgb);
        material->parameters = std::make_unique<MaterialParameters>();
        material->parameters->diffuse = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
        material->parameters->ambient = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
        return IdOf(material);
    }
    // A room of side 1000 and height 300 with its floor at the point, every
    // face inside and out of the material, with its default lights.
    std::unique_ptr<PortalProcessArea> Room(const Vec3& at, const MaterialId& material)
    {
        auto room = std::make_unique<PortalProcessArea>(ShapeContext{}, true);
        for (float y : {0.0f, 300.0f}) {
            room->polygons.emplace_back(room.get());
            room->polygons.back().MakeSquare(1000.0f, y);
        }
        room->SyncFaceTextures();
        room->SetTesselationU(1);
        room->SetPlacementPosition(at);
        const auto paint = [&material](FACE_TEX_INFO& face) {
            face.interior.AssignMaterial(material);
            face.exterior.AssignMaterial(material);
        };
        paint(room->floorTextures);
        paint(room->ceilingTextures);
        for (FACE_TEX_INFO& face : room->wallTextures)
            paint(face);
        room->Refresh();
        room->MakeDefaultLights();
        return room;
    }
    void LookFrom(const Vec3& eye, float yaw)
    {
        view->Camera().SetPosition(eye);
        view->Camera().SetYaw(yaw);
        view->Camera().SetPitch(0.0f);
        view->UpdateCameraMatrix();
    }

    std::unique_ptr<PortalArea> area;
    std::unique_ptr<PortalProcessArea> rooms[2];
};

TEST_F(ShapeLightingOnGL, AnAreaIsLitByItsOwnLightAndSeeThroughByItsFlagUnlessTheViewDrawsOpaque)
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
        bool seeThrough;
        bool viewOpaque;
        bool viewLighting;
        Rgb seen;
    };
    // Lit: the red light straight above, times the texture's red; see-through
    // at half opacity over the black background.
    const Case cases[] = {
        {"opaque, as the area's constructor leaves it", false, false, true, {250, 0, 0}},
        {"the view drawing unlit", false, false, false, {255, 192, 64}},
        {"see-through", true, false, true, {125, 0, 0}},
        {"see-through in a view that draws opaque", true, true, true, {250, 0, 0}},
        {"opaque again", false, false, true, {250, 0, 0}},
    };
    EXPECT_FALSE(area->GetExteriorLighting());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        area->SetExteriorLighting(c.seeThrough);
        view->opaqueDrawing = c.viewOpaque;
        view->SetLighting(c.viewLighting);
        FrameOf({area.get()});
        ExpectNear(centre(), c.seen, 10);
    }
    view->SetLighting(true);
    view->opaqueDrawing = false;
}

TEST_F(ShapeLightingOnGL, ARoomsDefaultLightsShadeItsWallsWhereverItStands)
{
    const MaterialId grey = LitMaterial(0x606060);
    // Far from the origin: lights left in the room's own frame would light
    // nothing there.
    const Vec3 at(6000.0f, 0.0f, 4000.0f);
    rooms[0] = Room(at, grey);
    ASSERT_FALSE(rooms[0]->interiorLights.empty());
    view->opaqueDrawing = true;
    const Vec3 eye = at + Vec3(0.0f, 150.0f, 0.0f);
    const float pi = 3.1415f;
    double wall[4];
    for (int i = 0; i < 4; ++i) {
        LookFrom(eye, static_cast<float>(i) * pi / 2.0f);
        FrameOf({rooms[0].get()});
        wall[i] = MiddleBrightness();
    }
    // Walls facing different ways differ, so that a corner shows.
    EXPECT_GT(std::max(std::abs(wall[0] - wall[1]), std::abs(wall[2] - wall[3])), 10.0)
        << wall[0] << " " << wall[1] << " " << wall[2] << " " << wall[3];

    // The room's lights light it: without them the same walls are darker.
    const std::vector<LightParameters> lights = rooms[0]->interiorLights;
    rooms[0]->interiorLights.clear();
    for (int i = 0; i < 4; ++i) {
        LookFrom(eye, static_cast<float>(i) * pi / 2.0f);
        FrameOf({rooms[0].get()});
        EXPECT_LT(MiddleBrightness() + 10.0, wall[i]) << i;
    }
    rooms[0]->interiorLights = lights;
}

// A shape without lights of its own looks the same whether a lit room was
// drawn before it or not: no slot of the room's stays on for it.
TEST_F(ShapeLightingOnGL, AShapeWithoutLightsIsNotLitByTheShapeDrawnBeforeIt)
{
    const MaterialId grey = LitMaterial(0xC0C0C0);
    rooms[0] = Room(Vec3(0.0f, 0.0f, 0.0f), grey);
    rooms[1] = Room(Vec3(3000.0f, 0.0f, 0.0f), grey);
    rooms[1]->GetNodes()->interiorLights = nullptr;
    view->opaqueDrawing = true;
    LookFrom(Vec3(3000.0f, 150.0f, 0.0f), 0.0f);
    FrameOf({rooms[1].get()});
    const double alone = MiddleBrightness();
    FrameOf({rooms[0].get(), rooms[1].get()});
    EXPECT_NEAR(MiddleBrightness(), alone, 1.0);
    // And the room's own lights do reach it once it has them again.
    rooms[1]->GetNodes()->interiorLights = &rooms[1]->interiorLights;
    FrameOf({rooms[0].get(), rooms[1].get()});
    EXPECT_GT(MiddleBrightness(), alone + 10.0);
}

} // namespace
} // namespace tarvik::testing
