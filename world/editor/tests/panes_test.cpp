// The tool panes without windows: which panes each mode offers for each kind
// of selection, and what the manager does with a set whose windows do not
// exist; the metric inputs' reading of typed texts.
#include "engine/scene/engine_slot.h"
#include "simulation/objects/process_area.h"
#include "world/editor/editor_host.h"
#include "world/editor/new_poly_object_dialog.h"
#include "world/editor/panels/connections_panel.h"
#include "world/editor/panels/metric_input.h"
#include "world/editor/panels/tool_panes.h"
#include "engine/scene/scene_nodes.h"
#include "world/model/face_textures.h"
#include "world/model/portal_empty.h"
#include "world/model/portal_process_area.h"
#include "world/model/portal_stairway.h"
#include "world/model/shape_handle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tarvik {
namespace {

using K = PaneSelectionKind;

TEST(Panes, EachModeOffersItsSetAndNamesItsActivePane)
{
    const struct {
        unsigned mode;
        K kind;
        bool editingZone;
        bool ringEdited;
        std::vector<int> set;
        int named;
    } rows[] = {
        {0, K::Other, false, false, {}, -1},
        {0, K::ProcessAreaEmpty, false, false, {0, 4, 8, 15, 10}, -1},
        {0, K::Empty, false, false, {8, 15}, -1},
        {1, K::Other, false, false, {12}, 12},
        {2, K::Empty, false, false, {13}, 13},
        {3, K::Other, false, false, {14}, 14},
        {4, K::Other, false, false, {0, 1, 3, 10, 15}, -1},
        {4, K::Other, true, false, {0, 1, 3, 10, 15}, 10},
        {5, K::Other, true, false, {0, 1, 4, 15}, -1},
        {6, K::StairwayInProcessArea, false, false, {0, 7, 2, 3, 15, 4}, -1},
        {6, K::Stairway, false, false, {0, 7, 2, 3, 15}, -1},
        {7, K::EditablePolyObject, false, false, {0, 4, 5, 3, 1, 9, 15}, -1},
        {7, K::EditablePolyObject, false, true, {0, 4, 5, 3, 1, 9, 15}, 5},
        {7, K::Other, false, true, {0, 4, 3, 1, 9, 15}, -1},
        {8, K::Other, false, false, {0, 1, 3, 5, 6, 4, 10, 15}, -1},
        {8, K::Other, true, false, {0, 1, 3, 5, 6, 4, 10, 15}, 10},
        {9, K::Other, false, false, {0, 11, 1, 4, 3, 9, 15}, -1},
        {12, K::Empty, false, false, {}, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("mode " + std::to_string(row.mode) + " kind " + std::to_string(static_cast<int>(row.kind)));
        const PaneChoice choice = ChoosePanes(row.mode, row.kind, row.editingZone, row.ringEdited);
        EXPECT_EQ(choice.set, row.set);
        EXPECT_EQ(choice.named, row.named);
    }
}

TEST(Panes, SelectionKindsComeFromTheShapes)
{
    ASSERT_TRUE(TheEditorHost.StartEngine(2));
    {
        EXPECT_EQ(PaneSelectionKindOf(nullptr), K::Other);
        ProcessArea areaObject;
        ShapeContext context;
        context.simObject = &areaObject;
        PortalEmpty areaAnchor(context, true, true);
        EXPECT_EQ(PaneSelectionKindOf(&areaAnchor), K::ProcessAreaEmpty);
        PortalEmpty plain(ShapeContext{}, false, false);
        EXPECT_EQ(PaneSelectionKindOf(&plain), K::Empty);

        PortalProcessArea area(ShapeContext{}, true);
        EXPECT_EQ(PaneSelectionKindOf(&area), K::Other);
        ShapeContext inArea;
        inArea.parentSlot = area.GetSlot();
        PortalStairway stairsInArea(inArea, false);
        EXPECT_EQ(PaneSelectionKindOf(&stairsInArea), K::StairwayInProcessArea);
        PortalStairway stairs(ShapeContext{}, false);
        EXPECT_EQ(PaneSelectionKindOf(&stairs), K::Stairway);
    }
    TheEditorHost.StopEngine();
}

// Without windows the manager still keeps the set that the frame's tools
// ask about; ids it has no window for are skipped and nothing is active.
TEST(Panes, ManagerWithoutWindowsKeepsTheSet)
{
    PaneManager manager(nullptr);
    manager.SelectPanesForShape(ModeProcessArea, nullptr);
    EXPECT_EQ(manager.CurrentSet(), (std::vector<int>{0, 1, 3, 5, 6, 4, 10, 15}));
    EXPECT_TRUE(manager.IsPaneInSet(PaneTextures));
    EXPECT_FALSE(manager.IsPaneInSet(PaneTexturesOnStairs));
    EXPECT_EQ(manager.ActivePane(), nullptr);
    manager.TogglePane(99);
    manager.TogglePane(PaneMain);
    EXPECT_EQ(manager.ActivePane(), nullptr);

    manager.DeactivateAll();
    manager.SelectPanesForShape(ModeDefault, nullptr);
    EXPECT_TRUE(manager.CurrentSet().empty());
    for (int id = 0; id < PaneCount; ++id)
        EXPECT_FALSE(manager.IsPaneInSet(id)) << id;
}

TEST(MetricInputs, TypedTextsInEachUnit)
{
    // The world value of a typed text, or none when it does not parse.
    const struct {
        const char* text;
        int unit;
        bool parses;
        float world;
    } rows[] = {
        {"1,5", 0, true, 1.5f},     {"1,5", 1, true, 150.0f},    {"1,5", 2, true, 45.0f},
        {"2.25", 0, true, 2.25f},   {"2.25", 1, true, 225.0f},   {"2.25", 2, true, 67.5f},
        {" -3 ", 2, true, -90.0f},  {"+4", 1, true, 400.0f},     {"abc", 0, false, 0.0f},
        {"abc", 1, false, 0.0f},    {"abc", 2, false, 0.0f},     {"", 0, false, 0.0f},
        {"", 1, false, 0.0f},       {"", 2, false, 0.0f},        {"2.5x", 0, false, 0.0f},
        {"1,5,5", 0, false, 0.0f},  {"nan", 0, false, 0.0f},     {"inf", 1, false, 0.0f},
        {"1e39", 0, false, 0.0f},   {"-", 2, false, 0.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("'") + row.text + "' in unit " + std::to_string(row.unit));
        float shown = 7.0f;
        ASSERT_EQ(ParseMetricText(row.text, shown), row.parses);
        if (!row.parses) {
            EXPECT_EQ(shown, 7.0f); // untouched
            continue;
        }
        const float world = MetricToWorld(shown, row.unit);
        EXPECT_TRUE(std::isfinite(world));
        EXPECT_FLOAT_EQ(world, row.world);
    }
    // A value too large for its unit is no length either.
    float huge = 0.0f;
    ASSERT_TRUE(ParseMetricText("3e38", huge));
    EXPECT_FALSE(std::isfinite(MetricToWorld(huge, 1)));
}

// The new object's default size: a tenth of the parent's radius, at most 0.6
// of a polygonal parent's height, and 1200 when that leaves less than 1 or
// there is no parent at all.
TEST(NewPolyObject, DefaultSizeFollowsTheParent)
{
    ASSERT_TRUE(TheEditorHost.StartEngine(2));
    {
        EXPECT_EQ(DefaultNewObjectSize(nullptr), 1200);
        auto area = [](float side, float height) {
            auto shape = std::make_unique<PortalProcessArea>(ShapeContext{}, true);
            shape->polygons.assign(2, OnePolygon(shape.get()));
            shape->polygons[0].MakeSquare(side, 0.0f);
            shape->polygons[1].MakeSquare(side, height);
            shape->UpdateBoundingBox();
            return shape;
        };
        // A wide, low hall: its height decides (0.6 * 100).
        EXPECT_EQ(DefaultNewObjectSize(area(20000.0f, 100.0f).get()), 60);
        // A tiny one: a tenth of its radius is below 1.
        EXPECT_EQ(DefaultNewObjectSize(area(2.0f, 1.0f).get()), 1200);
        // A tall, narrow one: its radius decides.
        auto tower = area(1000.0f, 30000.0f);
        const int expected = static_cast<int>(tower->GetRadius() * 0.1f);
        EXPECT_GE(expected, 50);
        EXPECT_LT(expected, 18000);
        EXPECT_EQ(DefaultNewObjectSize(tower.get()), expected);
    }
    TheEditorHost.StopEngine();
}

// An opening typed for a wall becomes the wall's connection outline, and the
// walls are built around it.
TEST(Connections, AnOpeningCutsItsWall)
{
    ASSERT_TRUE(TheEditorHost.StartEngine(2));
    {
        PortalProcessArea area(ShapeContext{}, true);
        area.polygons.assign(2, OnePolygon(&area));
        area.polygons[0].MakeSquare(400.0f, 0.0f);
        area.SetPolygonHeightsFromFirst(0, 300);
        area.wallThickness = 20.0f;
        area.SyncFaceTextures();
        area.Refresh();
        ASSERT_EQ(area.wallTextures.size(), 4u);
        ASSERT_NE(area.ExteriorMesh(), nullptr);
        const uint32_t plain = area.ExteriorMesh()->GetVertexCount();

        EXPECT_FALSE(AddWallOpening(area, 4, Vec2(0.2f, 0.0f), Vec2(0.5f, 0.8f)));
        EXPECT_FALSE(AddWallOpening(area, -1, Vec2(0.2f, 0.0f), Vec2(0.5f, 0.8f)));
        ASSERT_TRUE(AddWallOpening(area, 1, Vec2(0.2f, 0.0f), Vec2(0.5f, 0.8f)));
        const std::vector<Vec2>& outline = area.wallTextures[1].connections.back().points;
        ASSERT_EQ(outline.size(), 4u);
        // Stored in the face frame, whose heights run from -1 (foot) to 0 (top).
        EXPECT_FLOAT_EQ(outline[0].x, 0.2f);
        EXPECT_FLOAT_EQ(outline[0].y, -1.0f);
        EXPECT_FLOAT_EQ(outline[1].y, -0.2f);
        EXPECT_FLOAT_EQ(outline[2].x, 0.5f);
        EXPECT_NE(area.ExteriorMesh()->GetVertexCount(), plain);

        // A door of a shape that no area holds leads nowhere: no passage.
        bool passage = true;
        ASSERT_TRUE(AddWallOpening(area, 2, Vec2(0.4f, 0.0f), Vec2(0.6f, 0.7f), &passage));
        EXPECT_FALSE(passage);
        // Clearing a wall takes its openings away and rebuilds it.
        ClearWallOpenings(area, 1);
        EXPECT_TRUE(area.wallTextures[1].connections.empty());
        EXPECT_EQ(area.wallTextures[2].connections.size(), 1u);
        ClearWallOpenings(area, 7); // no such wall: nothing
    }
    TheEditorHost.StopEngine();
}

} // namespace
} // namespace tarvik
