// The host's shape creation without a display: an empty inside a polygonal
// area becomes a process area between the area's levels and is put into the
// outline drawing; a cancelled outline gives the anchor back to the empty; a
// ground made for an empty has its default size; a kept area saves and
// reads back with its outline; each primitive poly object takes the empty's
// place, closed and with meshes, placed in its parent, and reads back.
#include "core/archive/archive.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/scene_engine.h"
#include "simulation/objects/process_area.h"
#include "world/editor/editor_document.h"
#include "world/editor/editor_host.h"
#include "world/editor/new_poly_object_dialog.h"
#include "world/editor/panels/tool_panes.h"
#include "world/editor/panels/polygon_panels.h"
#include "world/model/portal_empty.h"
#include "world/model/portal_ground.h"
#include "world/model/portal_poly_object.h"
#include "world/model/portal_process_area.h"
#include "world/model/shape_handle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace tarvik {
namespace {

// Drives the global editor host through creating, keeping, dropping and saving shapes. SetUp hangs
// the room's empty below a building and the pump's empty below the room's; the tests let the host
// put another shape in an empty's place, then check which shape the object has, what hangs below
// it and what is selected. A process area gets its outline after EditItem and stays pending until
// it is kept or dropped, while a poly object is complete when CreateShape returns. Host, document
// pointer and edit lock are global, so TearDown has to reset them for the next test.
class ShapeCreation : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TheEditorHost.StartEngine(2));
        EditorDocumentPointer = new CEditorDocument;
        // The surrounding area: a 1000 x 800 room from y 0 to y 300.
        building = std::make_unique<PortalProcessArea>(ShapeContext{}, true);
        // Both rings name the building as their owner, so they are made after it. Ring 0 is the
        // floor and ring 1 the ceiling, lifted to 300 below.
        building->polygons.assign(2, OnePolygon(building.get()));
        building->polygons[0].MakeRectangle(1000.0f, 800.0f);
        building->polygons[1].MakeRectangle(1000.0f, 800.0f);
        building->polygons[1].SetHeights(300.0f, 0);
        ShapeContext inside;
        inside.parentSlot = building->GetSlot();
        inside.simObject = &room;
        room.drawing.shape3D = std::make_unique<ShapeHandle>(std::make_unique<PortalEmpty>(inside, true, true));
        empty = ShapeOfItem(&room);
        // A second empty below the first gives the tests a child whose parent slot must follow
        // when the room's shape is replaced.
        ShapeContext child;
        child.parentSlot = empty->GetSlot();
        child.simObject = &pump;
        pump.drawing.shape3D = std::make_unique<ShapeHandle>(std::make_unique<PortalEmpty>(child, false, false));
    }
    void TearDown() override
    {
        // The pending shape goes first, while the empty and the document that take over from it
        // still exist. Then children go before their parents (pump, room, building), and the
        // engine stops last, when no shape is left.
        TheEditorHost.DropNewShape();
        PolygonEditLock = false;
        pump.drawing.shape3D.reset();
        room.drawing.shape3D.reset();
        building.reset();
        delete EditorDocumentPointer;
        EditorDocumentPointer = nullptr;
        TheEditorHost.StopEngine();
    }

    // Needs a valid empty. The cast gives null when the host made nothing or a shape of another
    // type, so callers assert the result before they use it.
    PortalProcessArea* MakeArea()
    {
        EngineSlot* slot = empty->GetSlot();
        return dynamic_cast<PortalProcessArea*>(
            TheEditorHost.CreateShape(&room, slot->GetParent(), slot, ProcessAreaShapeCode));
    }

    std::unique_ptr<PortalProcessArea> building;
    ProcessArea room;
    ProcessArea pump;
    // Not owned. It survives MakeArea, since a dropped outline hands the same object back, but a
    // ground or a poly object replaces it for good, and those tests then set it to null.
    PortalShape* empty = nullptr;
};

TEST_F(ShapeCreation, ProcessAreaStandsBetweenItsParentsLevelsAndIsDrawnNext)
{
    PortalProcessArea* area = MakeArea();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(ShapeOfItem(&room), area);
    // The area keeps five units inside the room's levels: 0 + 5 and 300 - 5.
    EXPECT_FLOAT_EQ(area->lowerLevel, 5.0f);
    EXPECT_FLOAT_EQ(area->upperLevel, 295.0f);
    EXPECT_FLOAT_EQ(area->wallThickness, 75.0f);
    EXPECT_FLOAT_EQ(area->floorHeight, 360.0f);
    ASSERT_EQ(area->polygons.size(), 2u);
    EXPECT_EQ(area->polygons[0].Count(), 0);
    EXPECT_EQ(area->polygons[1].Count(), 0);
    // What hung below the empty hangs below the area now.
    EXPECT_EQ(ShapeOfItem(&pump)->GetSlot()->GetRawParent(), area->GetSlot());

    // Set beforehand so that the check after EditItem proves that the call clears it.
    CreateRectangle = true;
    TheEditorHost.EditItem(area);
    EXPECT_FALSE(CreateRectangle);
    EXPECT_EQ(EditorDocumentPointer->selectedItem, area);
    EXPECT_EQ(EditorDocumentPointer->GetMode(), static_cast<unsigned>(ModeNewPolygon));
    EXPECT_EQ(EditorDocumentPointer->newShapeKind, 5);
    EXPECT_TRUE(PolygonEditLock);
    EXPECT_EQ(area->polygons[0].Count(), 1);
}

TEST_F(ShapeCreation, WithoutAPolygonalParentTheLevelsAreZeroAndNineHundred)
{
    ProcessArea lone;
    lone.drawing.shape3D = std::make_unique<ShapeHandle>(std::make_unique<PortalEmpty>(ShapeContext{}, true, true));
    EngineSlot* slot = ShapeOfItem(&lone)->GetSlot();
    // With no parent slot given, the area lands below the world root and has no room whose levels
    // it could take.
    auto* area = dynamic_cast<PortalProcessArea*>(TheEditorHost.CreateShape(&lone, nullptr, slot, 10));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->GetSlot()->GetRawParent(), TheSceneEngine.GetWorldRoot());
    EXPECT_FLOAT_EQ(area->lowerLevel, 0.0f);
    EXPECT_FLOAT_EQ(area->upperLevel, 900.0f);
    // lone is local and would be gone by the time TearDown drops a pending area, so the drop and
    // the reset have to happen here.
    TheEditorHost.DropNewShape();
    lone.drawing.shape3D.reset();
}

TEST_F(ShapeCreation, ADroppedOutlineGivesTheAnchorBackToTheEmpty)
{
    // Counted before the area exists, so that the same count after the drop shows that the area
    // was destroyed and nothing else was left behind.
    const int32_t live = g_ShapeCount;
    PortalProcessArea* area = MakeArea();
    ASSERT_NE(area, nullptr);
    TheEditorHost.EditItem(area);
    ASSERT_TRUE(TheEditorHost.HasNewShape());
    TheEditorHost.DropNewShape();
    EXPECT_FALSE(TheEditorHost.HasNewShape());
    EXPECT_EQ(ShapeOfItem(&room), empty);
    EXPECT_EQ(EditorDocumentPointer->selectedItem, empty);
    EXPECT_EQ(ShapeOfItem(&pump)->GetSlot()->GetRawParent(), empty->GetSlot());
    EXPECT_EQ(g_ShapeCount, live);
    // A second drop has nothing left to do.
    TheEditorHost.DropNewShape();
    EXPECT_EQ(ShapeOfItem(&room), empty);
}

TEST_F(ShapeCreation, GroundOfAnEmptyHasTheDefaultSizeAndNothingStaysSelected)
{
    // Selected on purpose: the empty is about to be replaced, and the selection must not go on
    // pointing at it.
    EditorDocumentPointer->selectedItem = empty;
    PortalGround* ground = TheEditorHost.CreateGround(&room, nullptr, empty->GetSlot(), -1.0f, -1.0f);
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ShapeOfItem(&room), ground);
    EXPECT_EQ(EditorDocumentPointer->selectedItem, nullptr);
    EXPECT_EQ(TheEditorHost.currentItem, nullptr);
    EXPECT_EQ(ground->GetSlot()->GetRawParent(), TheSceneEngine.GetWorldRoot());
    float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f;
    for (const Vec3& corner : ground->corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minZ = std::min(minZ, corner.z);
        maxZ = std::max(maxZ, corner.z);
    }
    EXPECT_NEAR(maxX - minX, 14100.0f, 0.5f);
    EXPECT_NEAR(maxZ - minZ, 14100.0f, 0.5f);
    empty = nullptr;
}

TEST_F(ShapeCreation, AKeptAreaSavesAndReadsBackWithItsOutline)
{
    PortalProcessArea* area = MakeArea();
    ASSERT_NE(area, nullptr);
    TheEditorHost.EditItem(area);
    // EditItem left one vertex in this ring. After four commits and the close, the copy read back
    // has four vertices, not five.
    OnePolygon& outline = area->polygons[0];
    for (const Vec3& corner : {Vec3(-200, 0, -100), Vec3(200, 0, -100), Vec3(200, 0, 100), Vec3(-200, 0, 100)})
        ASSERT_TRUE(outline.CommitLastVertex(corner));
    ASSERT_TRUE(outline.TryClose());
    // The corners were given at y 0. This call moves the first ring to 5 and gives the second,
    // empty until now, the same outline at 295.
    area->SetPolygonHeightsFromFirst(5, 295);
    TheEditorHost.KeepNewShape();
    TheEditorHost.DropNewShape(); // nothing is pending any more
    EXPECT_EQ(ShapeOfItem(&room), area);

    MemoryStream stream;
    {
        // The block ends the writing archive before the stream's bytes are viewed below.
        Archive archive(&stream, true);
        ASSERT_TRUE(TheEditorHost.WriteShapeToArchive(archive, *area));
    }
    MemoryStream input{stream.View()};
    Archive archive(&input, false);
    std::unique_ptr<PortalShape> read;
    ASSERT_TRUE(TheEditorHost.ReadShapeFromArchive(archive, CurrentFileVersion, read, ShapeContext{}, false));
    auto* copy = dynamic_cast<PortalProcessArea*>(read.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->polygons.size(), 2u);
    ASSERT_EQ(copy->polygons[0].Count(), 4);
    EXPECT_TRUE(copy->polygons[0].closed);
    EXPECT_FLOAT_EQ(copy->polygons[0].vertices[2].position.x, 200.0f);
    EXPECT_FLOAT_EQ(copy->polygons[1].vertices[0].position.y, 295.0f);
}

// The dialog's answer, as the user leaves it: a kind with the defaults that
// a 1000 x 800 x 300 parent gives (D = min(trunc(0.1 radius), trunc(180))).
int g_askedKind = KindBox;
// The parent that the host handed to the hook. The primitives test sets it to null before each
// creation, so a value left from the previous kind cannot pass.
PortalShape* g_askedParent = nullptr;
// Takes the dialog's place behind the AskNewPolyObject pointer. The answer goes into the
// document's parameters, which the host builds the shape from. Of the end sizes, 120 is two thirds
// of 180 and 45 a quarter.
void AnswerNewPolyObject(CEditorDocument* document, PortalShape* parent)
{
    g_askedParent = parent;
    NewPolyObjectParameters& p = document->newPolyObjectParameters;
    p.Kind = g_askedKind;
    p.WidthSegments = 5;
    p.HeightSegments = 1;
    p.EndingHeightSegments = 1;
    p.Radius = 180.0f;
    p.EndingRadius = 120.0f;
    p.Height = 180.0f;
    p.EndingHeight = 45.0f;
    p.Arbitrary = g_askedKind != KindCone;
}

TEST_F(ShapeCreation, EachPrimitivePolyObjectTakesTheEmptysPlaceClosedAndBuilt)
{
    AskNewPolyObject = &AnswerNewPolyObject;
    // The rounded cylinder stacks cap, body and cap: 45 + 180 + 45 = 270, with four rings. The
    // other kinds have two rings and end at 180.
    const struct {
        int kind;
        size_t rings;
        int vertices;
        int32_t variant;
        float top; // the last ring's height
    } rows[] = {
        {KindBox, 2, 4, 0, 180.0f},      {KindPyramid, 2, 4, 1, 180.0f}, {KindCylinder, 2, 5, 1, 180.0f},
        {KindCone, 2, 6, 1, 180.0f},     {KindRoundedCylinder, 4, 6, 1, 270.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("kind " + std::to_string(row.kind));
        // A fresh empty inside the room for each kind.
        ProcessArea thing;
        ShapeContext inside;
        inside.parentSlot = building->GetSlot();
        inside.simObject = &thing;
        thing.drawing.shape3D = std::make_unique<ShapeHandle>(std::make_unique<PortalEmpty>(inside, false, false));
        PortalShape* anchor = ShapeOfItem(&thing);
        EditorDocumentPointer->selectedItem = anchor;
        g_askedKind = row.kind;
        g_askedParent = nullptr;
        EngineSlot* slot = anchor->GetSlot();
        PortalShape* made = TheEditorHost.CreateShape(&thing, slot->GetParent(), slot, PolyObjectShapeCode);
        auto* poly = dynamic_cast<PortalPolyObject*>(made);
        ASSERT_NE(poly, nullptr);
        EXPECT_EQ(ShapeOfItem(&thing), poly);
        // The empty is gone and nothing points at it.
        EXPECT_EQ(EditorDocumentPointer->selectedItem, nullptr);
        // Nothing is pending, unlike after a process area: the rings come from the parameters, so
        // there is no outline left to draw, keep or drop.
        EXPECT_FALSE(TheEditorHost.HasNewShape());
        EXPECT_EQ(g_askedParent, building.get());
        EXPECT_EQ(poly->GetParentItem(), building.get());
        EXPECT_EQ(poly->variant, row.variant);
        EXPECT_EQ(poly->arbitraryShape, row.kind != KindCone);
        EXPECT_EQ(PolyObjectIsEditable(poly), row.kind != KindCone);
        EXPECT_EQ(PaneSelectionKindOf(poly),
                  row.kind != KindCone ? PaneSelectionKind::EditablePolyObject : PaneSelectionKind::Other);
        ASSERT_EQ(poly->polygons.size(), row.rings);
        for (const OnePolygon& ring : poly->polygons) {
            EXPECT_TRUE(ring.closed);
            EXPECT_EQ(ring.Count(), row.vertices);
            EXPECT_EQ(ring.owner, poly);
        }
        EXPECT_NEAR(poly->GetCeilingPoint(true).y, row.top, 1e-3f);

        TheEditorHost.EditItem(poly);
        EXPECT_EQ(EditorDocumentPointer->selectedItem, poly);
        ASSERT_NE(poly->ExteriorMesh(), nullptr);
        EXPECT_GT(poly->ExteriorMesh()->GetVertexCount(), 0u);
        EXPECT_GT(poly->wallTextures.size(), 2u);

        // Placed where PlaceNewObject puts it: the world reference point
        // is half its height above the point on the way from the room's
        // anchor to its centre.
        const Vec3 a = building->GetWorldAnchor();
        const Vec3 c = building->GetWorldCenter();
        const float h = row.top;
        const float l = (c - a).Length();
        // t moves the point by h / 2 along the line from a to c, whatever its length: with l 150
        // and h 180, t is 0.6 and the move 90. When l is no more than h / 2 the point stays at a,
        // which keeps it from passing c and also avoids a division by zero when a and c coincide.
        const float t = 2.0f * l > h ? h / (2.0f * l) : 0.0f;
        const Vec3 expected = a + (c - a) * t + Vec3(0.0f, h / 2.0f, 0.0f);
        const Vec3 at = poly->GetWorldReferencePoint();
        EXPECT_NEAR(at.x, expected.x, 1e-2f);
        EXPECT_NEAR(at.y, expected.y, 1e-2f);
        EXPECT_NEAR(at.z, expected.z, 1e-2f);
        // Cleared while poly still exists, because the reset below destroys it and the document
        // would go on naming it.
        EditorDocumentPointer->selectedItem = nullptr;
        thing.drawing.shape3D.reset();
    }
    // The hook is global, so the real dialog has to be put back for whatever runs next.
    AskNewPolyObject = &RunNewPolyObjectDialog;
}

TEST_F(ShapeCreation, PlaceNewObjectWithoutAParentOrInsideAnEmpty)
{
    EXPECT_EQ(TheEditorHost.PlaceNewObject(nullptr, nullptr).x, 0.0f);
    const Vec3 origin = TheEditorHost.PlaceNewObject(nullptr, nullptr);
    EXPECT_EQ(origin.y, 0.0f);
    EXPECT_EQ(origin.z, 0.0f);
    auto* anchor = dynamic_cast<PortalEmpty*>(empty);
    ASSERT_NE(anchor, nullptr);
    const Vec3 reference = anchor->GetWorldReferencePoint();
    // With an empty as the parent the result is the empty's own reference point, without the shift
    // by half a height that an object in a room gets.
    const Vec3 inside = TheEditorHost.PlaceNewObject(anchor, nullptr);
    EXPECT_EQ(inside.x, reference.x);
    EXPECT_EQ(inside.y, reference.y);
    EXPECT_EQ(inside.z, reference.z);
}

TEST_F(ShapeCreation, ACreatedBoxSavesAndReadsBackWithItsRings)
{
    AskNewPolyObject = &AnswerNewPolyObject;
    // Set here because the global keeps whatever kind an earlier test left in it.
    g_askedKind = KindBox;
    EngineSlot* slot = empty->GetSlot();
    auto* box = dynamic_cast<PortalPolyObject*>(
        TheEditorHost.CreateShape(&room, slot->GetParent(), slot, PolyObjectShapeCode));
    // Put back before the first assertion, so that a failure cannot leave the test's answer
    // installed.
    AskNewPolyObject = &RunNewPolyObjectDialog;
    empty = nullptr;
    ASSERT_NE(box, nullptr);
    // What hung below the empty hangs below the box now.
    EXPECT_EQ(ShapeOfItem(&pump)->GetSlot()->GetRawParent(), box->GetSlot());
    TheEditorHost.EditItem(box);

    MemoryStream stream;
    {
        Archive archive(&stream, true);
        ASSERT_TRUE(TheEditorHost.WriteShapeToArchive(archive, *box));
    }
    MemoryStream input{stream.View()};
    Archive archive(&input, false);
    std::unique_ptr<PortalShape> read;
    ASSERT_TRUE(TheEditorHost.ReadShapeFromArchive(archive, CurrentFileVersion, read, ShapeContext{}, false));
    auto* copy = dynamic_cast<PortalPolyObject*>(read.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->polygons.size(), 2u);
    EXPECT_TRUE(copy->arbitraryShape);
    EXPECT_EQ(copy->wallTextureMode, 1);
    for (size_t r = 0; r < 2; ++r) {
        ASSERT_EQ(copy->polygons[r].Count(), 4);
        EXPECT_TRUE(copy->polygons[r].closed);
        for (size_t v = 0; v < 4; ++v) {
            EXPECT_FLOAT_EQ(copy->polygons[r].vertices[v].position.x, box->polygons[r].vertices[v].position.x);
            EXPECT_FLOAT_EQ(copy->polygons[r].vertices[v].position.y, box->polygons[r].vertices[v].position.y);
            EXPECT_FLOAT_EQ(copy->polygons[r].vertices[v].position.z, box->polygons[r].vertices[v].position.z);
        }
    }
    // The loop compares the copy with its source; these fixed numbers also catch an error that
    // both would share. A side of 180 centred on the axis puts corner 2 at x 90, and the top ring
    // lies at the height of 180.
    EXPECT_FLOAT_EQ(copy->polygons[0].vertices[2].position.x, 90.0f);
    EXPECT_FLOAT_EQ(copy->polygons[1].vertices[0].position.y, 180.0f);
    EXPECT_FLOAT_EQ(copy->position.y, box->position.y);
}

// Runs without the fixture, so the test itself starts no engine and makes no document. Null
// arguments and the absent walk window must count as nothing to do; the calls that have no
// expectation pass by returning.
TEST(ShapeCreationEntries, NoOpEntriesAndTheWalkMouseModeWithoutAWalkWindow)
{
    ASSERT_EQ(TheEditorHost.walkWindow, nullptr);
    TheEditorHost.SetWalkMouseMode(true);
    EXPECT_FALSE(TheEditorHost.ForwardKeyDown('A', 0, 0));
    EXPECT_FALSE(TheEditorHost.ForwardKeyUp('A', 0, 0));
    TheEditorHost.SelectItem(nullptr, true);
    TheEditorHost.EditItem(nullptr);
    EXPECT_EQ(TheEditorHost.CreateShape(nullptr, nullptr, nullptr, 3), nullptr);
}

} // namespace
} // namespace tarvik
