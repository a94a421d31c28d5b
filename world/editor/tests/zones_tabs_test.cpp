// The placeholder panel's zone outlines without a display: a new outline
// drawn on the stand-in becomes a zone of the holder's walk data and the
// selection and mode come back; Cancel leaves the zones alone; an existing
// zone is edited in place; the preview frame lies in the holder's floor. The
// tab controllers' arithmetic: stepped drag rotation and an opening kept
// inside its wall.
#include "engine/scene/exclusion_zones.h"
#include "engine/scene/walk_data.h"
#include "world/editor/controllers_tabs.h"
#include "world/editor/editor_document.h"
#include "world/editor/editor_host.h"
#include "world/editor/panels/placeholder_panel.h"
#include "world/editor/panels/polygon_panels.h"
#include "world/model/face_textures.h"
#include "world/model/polygon.h"
#include "world/model/portal_area.h"
#include "world/model/portal_process_area.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tarvik {
namespace {

class ZoneEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TheEditorHost.StartEngine(2));
        // The global points at the fixture's own document and is cleared in TearDown, since it
        // outlasts the fixture.
        EditorDocumentPointer = &document;
        // A 1000 x 800 room from y 0 to y 300, moved off the origin.
        room = std::make_unique<PortalProcessArea>(ShapeContext{}, true);
        // Two rings, floor and ceiling, both owned by the room.
        room->polygons.assign(2, OnePolygon(room.get()));
        room->polygons[0].MakeRectangle(1000.0f, 800.0f);
        room->polygons[1].MakeRectangle(1000.0f, 800.0f);
        room->polygons[1].SetHeights(300.0f, 0);
        // The offset tells room coordinates from world ones: the local point (100, 50) lies at
        // (600, 250) in the world, so a zone stored in world coordinates would fail.
        room->position = Vec3(500.0f, 0.0f, 200.0f);
        // This selection and the mode set next are what a finished or cancelled edit has to
        // restore.
        document.selectedItem = room.get();
        document.SetMode(ModeProcessArea);
    }
    void TearDown() override
    {
        // A failed assertion can leave an edit running, so it is dropped first, while the room and
        // document still exist. The lock flags are globals and would otherwise make the next
        // test's Start refuse. The room goes before the engine stops.
        edit.Abandon();
        PolygonEditLock = false;
        EditingZonePolygon = false;
        room.reset();
        EditorDocumentPointer = nullptr;
        TheEditorHost.StopEngine();
    }

    // Draws a closed square ring of side s at (x, z) on the stand-in.
    void DrawSquare(float x, float z, float s)
    {
        OnePolygon& ring = edit.StandIn()->polygons.front();
        ring.vertices.clear();
        for (const Vec2& p : {Vec2(x, z), Vec2(x + s, z), Vec2(x + s, z + s), Vec2(x, z + s)}) {
            PolygonVertex v;
            // The second outline coordinate becomes z; the ring lies flat at y = 0.
            v.position = Vec3(p.x, 0.0f, p.y);
            ring.vertices.push_back(v);
        }
        ring.closed = true;
    }

    // Reads the first layer only, and fetches it from the room at each call, so the result
    // reflects the latest edit.
    const std::deque<ExclusionZone>& Zones() const { return room->GetWalkData().Get()->GetZones().layers[0].zones; }

    CEditorDocument document;
    std::unique_ptr<PortalProcessArea> room;
    // A member, not a local, so that TearDown can abandon it after a failed test.
    ZonePolygonEdit edit;
};

TEST_F(ZoneEdit, NewOutlineBecomesAZoneAndTheSelectionComesBack)
{
    // -1 asks for a new outline; an index from 0 up names an existing zone.
    ASSERT_TRUE(edit.Start(document, *room, -1));
    EXPECT_TRUE(edit.IsEditing());
    EXPECT_EQ(edit.SavedSelection(), room.get());
    EXPECT_EQ(document.selectedItem, edit.StandIn());
    EXPECT_EQ(document.GetMode(), ModeNewPolygon);
    EXPECT_TRUE(PolygonEditLock);
    EXPECT_TRUE(EditingZonePolygon);
    EXPECT_EQ(RunningZoneEdit, &edit);
    // The stand-in's ring is in the room's coordinates.
    EXPECT_TRUE(edit.StandIn()->GetWorldMatrix() == room->GetWorldMatrix());

    DrawSquare(100.0f, 50.0f, 200.0f);
    ASSERT_TRUE(edit.Finish(document));
    // Fatal, because front() on an empty list is undefined.
    ASSERT_EQ(Zones().size(), 1u);
    const ExclusionZone& zone = Zones().front();
    ASSERT_EQ(zone.Count(), 4u);
    // A zone point's y holds the room's z. The square starts at (100, 50) with side 200, so the
    // opposite corner, point 2, is (300, 250).
    EXPECT_FLOAT_EQ(zone.points[0].x, 100.0f);
    EXPECT_FLOAT_EQ(zone.points[0].y, 50.0f);
    EXPECT_FLOAT_EQ(zone.points[2].x, 300.0f);
    EXPECT_FLOAT_EQ(zone.points[2].y, 250.0f);
    EXPECT_EQ(edit.LastZone(), 0);
    EXPECT_FALSE(edit.IsEditing());
    EXPECT_EQ(edit.StandIn(), nullptr);
    EXPECT_EQ(document.selectedItem, room.get());
    EXPECT_EQ(document.GetMode(), ModeProcessArea);
    EXPECT_FALSE(PolygonEditLock);
    EXPECT_FALSE(EditingZonePolygon);
    EXPECT_EQ(RunningZoneEdit, nullptr);
}

TEST_F(ZoneEdit, CancelAndUnfinishedOutlinesLeaveTheZonesAlone)
{
    ASSERT_TRUE(edit.Start(document, *room, -1));
    // Two points make no zone: Finish refuses and the edit goes on.
    DrawSquare(0.0f, 0.0f, 10.0f);
    // The ring stays marked closed, so the refusal comes from the number of points and not from an
    // open outline.
    edit.StandIn()->polygons.front().vertices.resize(2);
    EXPECT_FALSE(edit.Finish(document));
    // A refused Finish keeps the edit and its lock; it takes Cancel to end it.
    EXPECT_TRUE(edit.IsEditing());
    edit.Cancel(document);
    EXPECT_TRUE(Zones().empty());
    EXPECT_EQ(document.selectedItem, room.get());
    EXPECT_EQ(document.GetMode(), ModeProcessArea);
    EXPECT_FALSE(PolygonEditLock);
    EXPECT_FALSE(edit.IsEditing());
}

TEST_F(ZoneEdit, AnExistingZoneIsEditedInPlace)
{
    ASSERT_TRUE(edit.Start(document, *room, -1));
    DrawSquare(0.0f, 0.0f, 100.0f);
    ASSERT_TRUE(edit.Finish(document));
    ExclusionZone& first = room->GetWalkData().Get()->GetZones().layers[0].zones.front();
    // Set between the two edits so that a zone rebuilt from its outline alone would be found out
    // by the lost flag.
    first.holeToFloor = true;

    ASSERT_TRUE(edit.Start(document, *room, 0));
    EXPECT_EQ(document.GetMode(), ModeEditPolygon);
    // The ring shows the zone's outline, closed, on the room's floor.
    const OnePolygon& ring = edit.StandIn()->polygons.front();
    ASSERT_EQ(ring.Count(), 4);
    EXPECT_TRUE(ring.closed);
    EXPECT_FLOAT_EQ(ring.vertices[2].position.x, 100.0f);
    EXPECT_FLOAT_EQ(ring.vertices[2].position.z, 100.0f);
    DrawSquare(10.0f, 20.0f, 30.0f);
    ASSERT_TRUE(edit.Finish(document));
    // Still one zone: the new outline replaced the old one and was not appended. Point 2 has z =
    // 20 + 30 = 50.
    ASSERT_EQ(Zones().size(), 1u);
    EXPECT_FLOAT_EQ(Zones().front().points[0].x, 10.0f);
    EXPECT_FLOAT_EQ(Zones().front().points[2].y, 50.0f);
    // Only the outline changed; the zone keeps its flags.
    EXPECT_TRUE(Zones().front().holeToFloor);
}

TEST_F(ZoneEdit, StartIsRefusedWhereNoZoneCanBeEdited)
{
    // A zone index out of range.
    EXPECT_FALSE(edit.Start(document, *room, 0));
    // A flat area keeps no zones.
    PortalArea plane{ShapeContext{}};
    EXPECT_FALSE(edit.Start(document, plane, -1));
    // Another polygon is being drawn.
    PolygonEditLock = true;
    // The lock is set by hand here, with no edit behind it, and must be cleared again by hand.
    EXPECT_FALSE(edit.Start(document, *room, -1));
    PolygonEditLock = false;
    EXPECT_FALSE(edit.IsEditing());
    // A refused Start must leave the selection and mode untouched, not swap them and back out.
    EXPECT_EQ(document.selectedItem, room.get());
    EXPECT_EQ(document.GetMode(), ModeProcessArea);
}

TEST(ZonePreview, FrameLiesInTheHoldersFloor)
{
    ExclusionZone zone;
    zone.points = {Vec2(10.0f, 20.0f), Vec2(30.0f, 20.0f), Vec2(30.0f, 40.0f), Vec2(10.0f, 40.0f)};
    Matrix4 world;
    world.SetRotationY(3.1415f / 2.0f);
    Matrix4 move;
    move.SetTranslation(Vec3(100.0f, 5.0f, 50.0f));
    world = world * move;
    // The last argument is the floor's height in the holder's coordinates, which is why the
    // expected points below are built with y = 7.
    const OpeningOutline preview = ZonePreviewOutline(zone, world, 7.0f);
    ASSERT_EQ(preview.points.size(), 4u);
    Matrix4 frame;
    frame.FromTriangle(preview.frame);
    for (size_t i = 0; i < 4; ++i) {
        const Vec2& p = zone.points[i];
        // The same world point is reached two ways: from the holder's floor through its matrix,
        // and from the flat outline at z = 0 through the preview's frame.
        const Vec3 expected = TransformCoord(Vec3(p.x, 7.0f, p.y), world);
        const Vec3 got = TransformCoord(Vec3(p.x, p.y, 0.0f), frame);
        EXPECT_NEAR(got.x, expected.x, 1e-3f);
        EXPECT_NEAR(got.y, expected.y, 1e-3f);
        EXPECT_NEAR(got.z, expected.z, 1e-3f);
    }
    // The preview's offset of -0.15 along the frame normal lifts it off the floor.
    EXPECT_GT(TransformCoord(Vec3(0.0f, 0.0f, -0.15f), frame).y, TransformCoord(Vec3(), frame).y);
}

TEST(TabControllers, DragRotationTurnsInWholeStepsWhenAsked)
{
    // The rows need a step above 0.2 and no more than 0.3: 0.2 must not yet turn, 0.3 must turn
    // once and 0.6 twice. A RotationStep outside that range calls for other rows.
    const float step = RotationStep;
    // Without steps the turn is the delta itself and the stored rest is dropped. With steps, whole
    // steps are taken toward zero and the remainder keeps its sign: -0.6 gives two steps back. A
    // NaN delta turns nothing and leaves the rest as it was.
    const struct {
        float accumulated;
        float delta;
        bool stepped;
        float turn;
        float rest;
    } rows[] = {
        {0.0f, 0.2f, false, 0.2f, 0.0f},
        {0.1f, -0.05f, false, -0.05f, 0.0f},
        {0.0f, 0.2f, true, 0.0f, 0.2f},
        {0.2f, 0.1f, true, step, 0.3f - step},
        {0.0f, -0.6f, true, -2.0f * step, -0.6f + 2.0f * step},
        {0.1f, std::nanf(""), true, 0.0f, 0.1f},
    };
    for (const auto& row : rows) {
        // A copy, because the function also updates this argument with the rest and the row is
        // constant.
        float accumulated = row.accumulated;
        EXPECT_NEAR(TakeDragRotation(accumulated, row.delta, row.stepped), row.turn, 1e-5f)
            << row.accumulated << " + " << row.delta;
        EXPECT_NEAR(accumulated, row.rest, 1e-5f) << row.accumulated << " + " << row.delta;
    }
}

TEST(TabControllers, AnOpeningMovesButStaysInsideItsWall)
{
    PortalProcessArea area(ShapeContext{}, true);
    // Wall 1 gets the opening; wall 0 stays without one for the refusal at the end.
    area.wallTextures.resize(2);
    LocalConnection opening;
    SetRectangleOutline(opening.points, Vec2(0.2f, -1.0f), Vec2(0.4f, -0.5f));
    area.wallTextures[1].connections.push_back(opening);
    // Takes the extremes over the points, so the checks do not depend on the order in which the
    // outline lists its corners.
    auto bounds = [&area](float& lowU, float& highU, float& lowV, float& highV) {
        const auto& points = area.wallTextures[1].connections.back().points;
        lowU = highU = points.front().x;
        lowV = highV = points.front().y;
        for (const Vec2& p : points) {
            lowU = std::min(lowU, p.x);
            highU = std::max(highU, p.x);
            lowV = std::min(lowV, p.y);
            highV = std::max(highV, p.y);
        }
    };
    // The moves add up, as each row starts where the last one ended. From 0.3..0.5 a move of 2 is
    // cut to 0.5 and gives 0.8..1.0; in v, -0.8..-0.3 rises by just 0.3. The opening keeps its
    // width of 0.2 and height of 0.5 instead of being squeezed against the edge.
    const struct {
        float du, dv;
        float lowU, highU, lowV, highV;
    } rows[] = {
        {0.1f, 0.2f, 0.3f, 0.5f, -0.8f, -0.3f},
        {2.0f, 2.0f, 0.8f, 1.0f, -0.5f, 0.0f},
        {-5.0f, -5.0f, 0.0f, 0.2f, -1.0f, -0.5f},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(MoveWallOpening(area, 1, row.du, row.dv));
        float lowU, highU, lowV, highV;
        bounds(lowU, highU, lowV, highV);
        EXPECT_NEAR(lowU, row.lowU, 1e-5f) << row.du;
        EXPECT_NEAR(highU, row.highU, 1e-5f) << row.du;
        EXPECT_NEAR(lowV, row.lowV, 1e-5f) << row.dv;
        EXPECT_NEAR(highV, row.highV, 1e-5f) << row.dv;
    }
    EXPECT_FALSE(MoveWallOpening(area, 0, 0.1f, 0.0f));   // a wall without openings
    EXPECT_FALSE(MoveWallOpening(area, 5, 0.1f, 0.0f));   // no such wall
    // A NaN move is refused outright, as it has no nearest position inside the wall to be cut to.
    EXPECT_FALSE(MoveWallOpening(area, 1, std::nanf(""), 0.0f));
}

} // namespace
} // namespace tarvik
