// What the shape controllers do to a shape without a display: the face under
// a ray is picked from the shape's own meshes (inside or outside), a face's
// plane moves along its normal, the scale keeps the world centre and a round
// base round, the placement axes stand only on the selected shape while the
// Placement pane is active, and the Lights pane's choice names one light.
#include "engine/gfx/light_parameters.h"
#include "engine/render/dummy_backend.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/scene_nodes.h"
#include "world/editor/controllers_tabs.h"
#include "world/editor/editor_document.h"
#include "world/editor/editor_host.h"
#include "world/editor/editor_marker_nodes.h"
#include "world/editor/panels/main_panel.h"
#include "world/editor/primitives.h"
#include "world/model/polygon.h"
#include "world/model/portal_poly_object.h"
#include "world/model/portal_process_area.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarvik {
namespace {

// Gives each test a running engine, a document and one room. Shapes a test makes for itself are
// locals, so they are gone before TearDown stops the engine.
class ShapeControllers : public ::testing::Test {
protected:
    // The order matters: the marker nodes and the room are made in a running engine. If the engine
    // does not start, the assertion ends SetUp and the test body is skipped, but TearDown still
    // runs.
    void SetUp() override
    {
        ASSERT_TRUE(TheEditorHost.StartEngine(2));
        EditorDocumentPointer = &document;
        CreateEditorMarkerNodes();
        // A 1000 x 800 room from y 0 to y 300, moved off the origin.
        room = std::make_unique<PortalProcessArea>(InTheWorld(), true);
        // Ring 0 is the floor and ring 1 the ceiling; both start alike, and only the second is
        // raised to 300.
        room->polygons.assign(2, OnePolygon(room.get()));
        room->polygons[0].MakeRectangle(1000.0f, 800.0f);
        room->polygons[1].MakeRectangle(1000.0f, 800.0f);
        room->polygons[1].SetHeights(300.0f, 0);
        // Off the origin, local and world coordinates differ, so a check that mixes them up fails.
        room->position = Vec3(500.0f, 0.0f, 200.0f);
        room->SyncFaceTextures();
        room->Refresh();
        room->SetNodeTransforms(false);
    }
    // The globals outlive a test, so they go back to their defaults here. The room and the marker
    // nodes are deleted while the engine still runs, and the document pointer is cleared because
    // the document dies with the fixture.
    void TearDown() override
    {
        g_PlacementMode = 0;
        g_PlacementAxesShown = false;
        SelectedLight = {};
        room.reset();
        DeleteEditorMarkerNodes();
        DeleteCoordinateAxesNode();
        EditorDocumentPointer = nullptr;
        TheEditorHost.StopEngine();
    }

    static ShapeContext InTheWorld()
    {
        ShapeContext context;
        context.parentSlot = TheSceneEngine.GetWorldRoot();
        return context;
    }

    // Builds a poly object from ready rings. Refresh and the node transforms come after
    // ApplyPrimitive, so that they work on the new outline.
    static std::unique_ptr<PortalPolyObject> Make(const PrimitiveRings& primitive)
    {
        auto object = std::make_unique<PortalPolyObject>(InTheWorld());
        ApplyPrimitive(*object, primitive);
        object->Refresh();
        object->SetNodeTransforms(false);
        return object;
    }

    CEditorDocument document;
    std::unique_ptr<PortalProcessArea> room;
};

TEST_F(ShapeControllers, TheFaceUnderTheRayIsPickedFromTheShapesMeshes)
{
    // Picking reads the meshes, so an empty one would make every ray below miss for the wrong
    // reason.
    ASSERT_NE(room->InteriorMesh(), nullptr);
    ASSERT_GT(room->InteriorMesh()->GetVertexCount(), 0u);
    const Vec3 centre = room->GetWorldCenter();
    struct Case {
        const char* what;
        Vec3 from, to;
        // -1 is the floor, -2 the ceiling, and 0 or more a wall. -3 is only this table's mark for
        // a ray that hits nothing, where PickFace has to return false.
        int32_t face; // -3: nothing
        bool interior;
    };
    const Case cases[] = {
        {"down from inside", centre, centre - Vec3(0.0f, 1000.0f, 0.0f), -1, true},
        {"up from inside", centre, centre + Vec3(0.0f, 1000.0f, 0.0f), -2, true},
        {"down from above", centre + Vec3(0.0f, 2000.0f, 0.0f), centre - Vec3(0.0f, 1000.0f, 0.0f), -2, false},
        {"past the room", centre + Vec3(5000.0f, 0.0f, 0.0f), centre + Vec3(5000.0f, 0.0f, 3000.0f), -3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FacePick pick;
        EXPECT_EQ(PickFace(*room, c.from, c.to, pick), c.face != -3);
        // After a miss there is no face to compare.
        if (c.face == -3)
            continue;
        EXPECT_EQ(pick.face, c.face);
        EXPECT_EQ(pick.interior, c.interior);
    }
    // A horizontal ray from outside meets a wall's outside first, and the
    // picked wall is the one the ray crosses: its plane lies at the hit.
    FacePick wall;
    const Vec3 outside = centre + Vec3(0.0f, 0.0f, -3000.0f);
    ASSERT_TRUE(PickFace(*room, outside, centre, wall));
    ASSERT_GE(wall.face, 0);
    EXPECT_FALSE(wall.interior);
    // t is the fraction of the ray up to the hit. The wall stands half the depth of 800 from the
    // centre, so t is about 2600 / 3000 = 0.87.
    const Vec3 hit = outside + (centre - outside) * wall.t;
    const OnePolygon& ring = room->polygons.front();
    // Wall n runs from vertex n to vertex n + 1. The vertices are local and the hit is in the
    // world, hence the transform; both ends at the hit's z show that this is the wall crossed.
    const Vec3 a = TransformCoord(ring.GetVertex(wall.face).position, room->GetWorldMatrix());
    const Vec3 b = TransformCoord(ring.GetVertex(wall.face + 1).position, room->GetWorldMatrix());
    EXPECT_NEAR(a.z, hit.z, 1.0f);
    EXPECT_NEAR(b.z, hit.z, 1.0f);
    // Picking that face fills the face highlight.
    room->SelectFace(wall.face, false);
    // The selection points into the room's own wall textures, at the index of the picked wall.
    EXPECT_EQ(room->currentFaceTextures, &room->wallTextures[static_cast<size_t>(wall.face)]);
    EXPECT_FALSE(FaceHighlightNode->hidden);
}

TEST_F(ShapeControllers, AFacePlaneMovesAlongItsNormal)
{
    const float wide = room->GetMaxWidth();
    // The wall picked from the -z side moves outwards by 100.
    FacePick wall;
    const Vec3 centre = room->GetWorldCenter();
    ASSERT_TRUE(PickFace(*room, centre + Vec3(0.0f, 0.0f, -3000.0f), centre, wall));
    // The normal of this wall points to -z, so moving outwards by 100 lowers z by 100.
    const float before = room->polygons[1].GetVertex(wall.face).position.z;
    ASSERT_TRUE(MoveFacePlane(*room, wall.face, 100.0f));
    // One end is checked in the floor ring and the other in the ceiling ring, so both rings must
    // have moved.
    EXPECT_FLOAT_EQ(room->polygons[0].GetVertex(wall.face).position.z, before - 100.0f);
    EXPECT_FLOAT_EQ(room->polygons[1].GetVertex(wall.face + 1).position.z, before - 100.0f);
    EXPECT_FLOAT_EQ(room->GetMaxWidth(), wide) << "the other walls stay";
    // The ceiling goes up; the floor may not pass it.
    ASSERT_TRUE(MoveFacePlane(*room, -2, 50.0f));
    EXPECT_FLOAT_EQ(room->polygons[1].vertices[0].position.y, 350.0f);
    // The floor's normal points down, so -400 would lift it to 400, past the ceiling now at 350. A
    // refused move must leave the floor at 0.
    EXPECT_FALSE(MoveFacePlane(*room, -1, -400.0f));
    EXPECT_FLOAT_EQ(room->polygons[0].vertices[0].position.y, 0.0f);
    // The room has four walls, so 17 names none; a distance that is not a number is refused as
    // well.
    EXPECT_FALSE(MoveFacePlane(*room, 17, 10.0f));
    EXPECT_FALSE(MoveFacePlane(*room, 0, std::numeric_limits<float>::quiet_NaN()));
}

TEST_F(ShapeControllers, ScalingKeepsTheCentreAndARoundBaseRound)
{
    auto box = Make(MakeBoxRings(2, 100.0f, 300.0f));
    auto cylinder = Make(MakeCylinderRings(16, 2, 100.0f, 300.0f));
    EXPECT_FALSE(HasRoundBase(*box));
    EXPECT_TRUE(HasRoundBase(*cylinder));
    EXPECT_FALSE(HasRoundBase(*room)) << "only poly objects";

    // Away from the origin, scaling about the origin instead of the shape's centre would show up
    // below.
    box->position = Vec3(40.0f, 0.0f, -70.0f);
    const Vec3 centre = box->GetWorldCenter();
    // The sizes are width, depth and height. Growing from 300 to 600 on a fixed floor would raise
    // the centre by 150, so the check on the centre demands that the growth is shared between top
    // and bottom.
    ResizeShape(*box, 250.0f, 0.0f, 600.0f);
    EXPECT_NEAR(box->GetMaxWidth(), 250.0f, 1e-3f);
    EXPECT_NEAR(box->GetMaxDepth(), 100.0f, 1e-3f) << "a dimension of 0 stays";
    EXPECT_NEAR(box->GetCeilingPoint(true).y - box->GetFloorPoint(true).y, 600.0f, 1e-3f);
    EXPECT_NEAR(box->GetWorldCenter().Distance(centre), 0.0f, 1e-2f);
    ASSERT_NE(box->ExteriorMesh(), nullptr);
    EXPECT_GT(box->ExteriorMesh()->GetVertexCount(), 0u) << "the mesh is built again";

    // Width and depth grow by the same factor of 3, which keeps the base a circle; the height of 0
    // leaves that dimension alone.
    ResizeShape(*cylinder, 300.0f, 300.0f, 0.0f);
    EXPECT_NEAR(cylinder->GetMaxWidth(), 300.0f, 1e-2f);
    EXPECT_NEAR(cylinder->GetMaxDepth(), 300.0f, 1e-2f);
    EXPECT_TRUE(HasRoundBase(*cylinder));
}

TEST_F(ShapeControllers, TheAxesStandOnlyOnTheSelectionWhilePlacementIsActive)
{
    // Both globals must name the same node, since the checks below look at it through
    // g_PlacementAxes only.
    ASSERT_EQ(static_cast<SceneNode*>(g_PlacementAxes), static_cast<SceneNode*>(CoordinateAxesNode));
    auto box = Make(MakeBoxRings(2, 100.0f, 300.0f));
    box->positionLocked = true; // as a file saved during placement leaves it
    document.selectedItem = room.get();
    g_PlacementMode = 0;

    // This call must also clear the lock left on the box, which is not selected.
    UpdatePlacementAxes(&document, true);
    EXPECT_TRUE(g_PlacementAxesShown);
    EXPECT_TRUE(room->positionLocked);
    EXPECT_FALSE(box->positionLocked) << "one shape carries the axes";
    EXPECT_FALSE(g_PlacementAxes->hidden);
    // The fourth row of the matrix holds the translation.
    const Vec3 at(g_PlacementAxes->matrix.m[3][0], g_PlacementAxes->matrix.m[3][1], g_PlacementAxes->matrix.m[3][2]);
    EXPECT_NEAR(at.x, room->GetWorldPosition().x, 1e-2f);
    EXPECT_NEAR(at.z, room->GetWorldPosition().z, 1e-2f);

    // The scale mode places nothing; leaving the pane hides and unlocks.
    g_PlacementMode = 1;
    UpdatePlacementAxes(&document, true);
    EXPECT_TRUE(g_PlacementAxes->hidden);
    // Back in the placing mode, so that the false passed next is the only reason left for hiding
    // the axes.
    g_PlacementMode = 0;
    UpdatePlacementAxes(&document, false);
    EXPECT_FALSE(g_PlacementAxesShown);
    EXPECT_FALSE(room->positionLocked);
    EXPECT_TRUE(g_PlacementAxes->hidden);
    // With nothing selected the axes stay hidden even though the pane counts as active.
    document.selectedItem = nullptr;
    UpdatePlacementAxes(&document, true);
    EXPECT_TRUE(g_PlacementAxes->hidden);
}

TEST_F(ShapeControllers, TheChosenLightIsOneOfTheSelectedShapesLights)
{
    room->MakeDefaultLights();
    ASSERT_FALSE(room->exteriorLights.empty());
    // The first number picks the list, 1 for the exterior lights, and the second the light in it.
    SelectedLight = {1, 0};
    EXPECT_EQ(ChosenLightList(room.get()), &room->exteriorLights);
    EXPECT_EQ(ChosenLight(room.get()), &room->exteriorLights[0]);
    // An index equal to the list's size is the first one out of range.
    SelectedLight = {0, static_cast<int>(room->interiorLights.size())};
    EXPECT_EQ(ChosenLight(room.get()), nullptr) << "an index past the list names none";
    EXPECT_EQ(ChosenLight(nullptr), nullptr);
}

TEST_F(ShapeControllers, AProcessAreaIsDividedIntoAsManyStoreysAsItHasChildAreas)
{
    EXPECT_EQ(CountChildAreas(*room), 0);
    // Without child areas there is nothing to divide into, and the call reports false.
    EXPECT_FALSE(DivideIntoChildStoreys(*room, &document));
    std::vector<std::unique_ptr<PortalProcessArea>> storeys;
    for (int i = 0; i < 2; ++i) {
        ShapeContext inside;
        // Sitting in the room's slot is what makes these areas count as its children.
        inside.parentSlot = room->GetSlot();
        storeys.push_back(std::make_unique<PortalProcessArea>(inside, true));
    }
    ASSERT_EQ(CountChildAreas(*room), 2);
    ASSERT_TRUE(DivideIntoChildStoreys(*room, &document));
    // Each storey gets its two rings, the upper one floor height above the lower.
    const float lower = storeys[0]->polygons.front().vertices.front().position.y;
    const float upper = storeys[1]->polygons.front().vertices.front().position.y;
    EXPECT_LT(lower, upper);
    for (const auto& storey : storeys)
        ASSERT_EQ(storey->polygons.size(), 2u);
    // The storeys hang below the room's slot, so they go first; the room itself is deleted in
    // TearDown.
    storeys.clear();
}

} // namespace
} // namespace tarvik
