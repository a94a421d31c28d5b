// The host's shape creation without a display: an empty inside a polygonal
// area becomes a process area between the area's levels and is put into the
// outline drawing; a cancelled outline gives the anchor back to the empty; a
// ground made for an empty has its default size; a kept area saves and
// reads back with its outline.
#include "core/archive/archive.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/scene_engine.h"
#include "simulation/objects/process_area.h"
#include "world/editor/editor_document.h"
#include "world/editor/editor_host.h"
#include "world/editor/panels/polygon_panels.h"
#include "world/model/portal_empty.h"
#include "world/model/portal_ground.h"
#include "world/model/portal_process_area.h"
#include "world/model/shape_handle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace tarvik {
namespace {

class ShapeCreation : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TheEditorHost.StartEngine(2));
        EditorDocumentPointer = new CEditorDocument;
        // The surrounding area: a 1000 x 800 room from y 0 to y 300.
        building = std::make_unique<PortalProcessArea>(ShapeContext{}, true);
        building->polygons.assign(2, OnePolygon(building.get()));
        building->polygons[0].MakeRectangle(1000.0f, 800.0f);
        building->polygons[1].MakeRectangle(1000.0f, 800.0f);
        building->polygons[1].SetHeights(300.0f, 0);
        ShapeContext inside;
        inside.parentSlot = building->GetSlot();
        inside.simObject = &room;
        room.drawing.shape3D = std::make_unique<ShapeHandle>(std::make_unique<PortalEmpty>(inside, true, true));
        empty = ShapeOfItem(&room);
        ShapeContext child;
        child.parentSlot = empty->GetSlot();
        child.simObject = &pump;
        pump.drawing.shape3D = std::make_unique<ShapeHandle>(std::make_unique<PortalEmpty>(child, false, false));
    }
    void TearDown() override
    {
        TheEditorHost.DropNewShape();
        PolygonEditLock = false;
        pump.drawing.shape3D.reset();
        room.drawing.shape3D.reset();
        building.reset();
        delete EditorDocumentPointer;
        EditorDocumentPointer = nullptr;
        TheEditorHost.StopEngine();
    }

    PortalProcessArea* MakeArea()
    {
        EngineSlot* slot = empty->GetSlot();
        return dynamic_cast<PortalProcessArea*>(
            TheEditorHost.CreateShape(&room, slot->GetParent(), slot, ProcessAreaShapeCode));
    }

    std::unique_ptr<PortalProcessArea> building;
    ProcessArea room;
    ProcessArea pump;
    PortalShape* empty = nullptr;
};

TEST_F(ShapeCreation, ProcessAreaStandsBetweenItsParentsLevelsAndIsDrawnNext)
{
    PortalProcessArea* area = MakeArea();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(ShapeOfItem(&room), area);
    EXPECT_FLOAT_EQ(area->lowerLevel, 5.0f);
    EXPECT_FLOAT_EQ(area->upperLevel, 295.0f);
    EXPECT_FLOAT_EQ(area->wallThickness, 75.0f);
    EXPECT_FLOAT_EQ(area->floorHeight, 360.0f);
    ASSERT_EQ(area->polygons.size(), 2u);
    EXPECT_EQ(area->polygons[0].Count(), 0);
    EXPECT_EQ(area->polygons[1].Count(), 0);
    // What hung below the empty hangs below the area now.
    EXPECT_EQ(ShapeOfItem(&pump)->GetSlot()->GetRawParent(), area->GetSlot());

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
    auto* area = dynamic_cast<PortalProcessArea*>(TheEditorHost.CreateShape(&lone, nullptr, slot, 10));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->GetSlot()->GetRawParent(), TheSceneEngine.GetWorldRoot());
    EXPECT_FLOAT_EQ(area->lowerLevel, 0.0f);
    EXPECT_FLOAT_EQ(area->upperLevel, 900.0f);
    TheEditorHost.DropNewShape();
    lone.drawing.shape3D.reset();
}

TEST_F(ShapeCreation, ADroppedOutlineGivesTheAnchorBackToTheEmpty)
{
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
    OnePolygon& outline = area->polygons[0];
    for (const Vec3& corner : {Vec3(-200, 0, -100), Vec3(200, 0, -100), Vec3(200, 0, 100), Vec3(-200, 0, 100)})
        ASSERT_TRUE(outline.CommitLastVertex(corner));
    ASSERT_TRUE(outline.TryClose());
    area->SetPolygonHeightsFromFirst(5, 295);
    TheEditorHost.KeepNewShape();
    TheEditorHost.DropNewShape(); // nothing is pending any more
    EXPECT_EQ(ShapeOfItem(&room), area);

    MemoryStream stream;
    {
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
