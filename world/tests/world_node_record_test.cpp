// The shape node record: the light slots it fills and switches off, and the
// selection flash of a shape.
#include "engine/render/testing/render_fakes.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/exclusion_zones.h"
#include "engine/scene/walk_data.h"
#include "world/tests/world_fixture.h"

#include <algorithm>

namespace tarvik::testing {
namespace {

class NodeRecordTest : public WorldTest {
protected:
    static bool Has(const RecordingView& view, const std::string& call)
    {
        return std::find(view.calls.begin(), view.calls.end(), call) != view.calls.end();
    }
    // The slots switched on and off, in call order.
    static std::vector<std::string> Switches(const RecordingView& view)
    {
        std::vector<std::string> switches;
        for (const std::string& call : view.calls)
            if (call.rfind("LightEnable ", 0) == 0)
                switches.push_back(call.substr(12));
        return switches;
    }
};

TEST_F(NodeRecordTest, EachShapeSetsEveryLightSlot)
{
    std::vector<LightParameters> five(5, DefaultShapeLight()), two(2, DefaultShapeLight());
    ShapeNodeRecord first, second, none;
    first.interiorLights = &five;
    second.interiorLights = &two;
    RecordingView view;
    view.lightSlots = 8;
    first.ApplyLights(&view, true);
    EXPECT_EQ(Switches(view), (std::vector<std::string>{"0 on", "1 on", "2 on", "3 on", "4 on", "5 on", "6 off",
                                                        "7 off"}));
    view.calls.clear();
    second.ApplyLights(&view, true);
    EXPECT_EQ(Switches(view),
              (std::vector<std::string>{"0 on", "1 on", "2 on", "3 off", "4 off", "5 off", "6 off", "7 off"}));

    // Without lists: the default light in slot 0, and nothing of the shape
    // drawn before it stays on.
    view.calls.clear();
    first.ApplyLights(&view, true);
    view.calls.clear();
    none.ApplyLights(&view, true);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"SetLight 0", "LightEnable 0 on", "LightEnable 1 off",
                                                    "LightEnable 2 off", "LightEnable 3 off", "LightEnable 4 off",
                                                    "LightEnable 5 off", "LightEnable 6 off", "LightEnable 7 off"}));

    // A list longer than the view's slots fills them and no more.
    RecordingView small;
    small.lightSlots = 4;
    first.ApplyLights(&small, true);
    EXPECT_EQ(Switches(small), (std::vector<std::string>{"0 on", "1 on", "2 on", "3 on"}));
    EXPECT_FALSE(Has(small, "SetLight 4"));
}

// The record's flags make a mesh node see-through with the one opacity,
// unless the view draws opaque; the nodes are lit whenever the view lights.
TEST_F(NodeRecordTest, TheFlagsDrawNodesSeeThroughUnlessTheViewDrawsOpaque)
{
    auto shape = MakePrism(10.0f, 10.0f);
    ShapeNodeRecord& record = *shape->GetNodes();
    // The shape's constructor leaves its exterior see-through.
    EXPECT_EQ(record.exteriorTransparent, 1);
    EXPECT_EQ(record.interiorTransparent, 0);
    EXPECT_TRUE(shape->GetExteriorLighting());
    const struct {
        bool exteriorFlag, opaqueView, viewLighting;
        bool exteriorBlends, lit;
    } cases[] = {
        {true, false, true, true, true},
        {true, true, true, false, true},
        {true, false, false, true, false},
        {false, false, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.exteriorFlag << c.opaqueView << c.viewLighting);
        shape->SetExteriorLighting(c.exteriorFlag);
        EXPECT_EQ(shape->GetExteriorLighting(), c.exteriorFlag);
        RecordingView view;
        view.opaqueDrawing = c.opaqueView;
        view.lighting = c.viewLighting;
        record.Render(&view, true, true, false);
        for (SceneNodeTriMesh* mesh : {shape->InteriorMesh(), shape->ExteriorMesh()}) {
            const bool blends = mesh == shape->ExteriorMesh() && c.exteriorBlends;
            EXPECT_EQ(mesh->alphaBlend, blends);
            EXPECT_TRUE(mesh->constantAlpha);
            EXPECT_EQ(mesh->alphaValue, 0.5f);
            EXPECT_EQ(mesh->lit, c.lit);
        }
    }
}

TEST_F(NodeRecordTest, LightsArePlacedByTheirNode)
{
    std::vector<LightParameters> one(1, DefaultShapeLight());
    SceneNodeTriMesh placing(nullptr);
    placing.matrix.SetTranslation(10.0f, 0.0f, 0.0f);
    ShapeNodeRecord record;
    record.interiorLights = &one;
    record.interiorLightNode = &placing;
    RecordingView view;
    record.ApplyLights(&view, true);
    ASSERT_EQ(view.lights.size(), 2u);
    EXPECT_EQ(view.lights[1].position, Vec3(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(one[0].position, Vec3()); // put back after use
}

TEST_F(NodeRecordTest, ShapesWithoutNodesAndTheirFlash)
{
    {
        ShapeNodeSwitch noNodes(false);
        auto bare = MakePrism(10.0f, 10.0f);
        EXPECT_EQ(bare->GetNodes(), nullptr);
        EXPECT_TRUE(bare->AreNodesVisible());
        bare->Refresh();
        bare->Render(nullptr, 0);
    }
    auto shape = MakePrism(10.0f, 10.0f);
    ASSERT_NE(shape->GetNodes(), nullptr);
    auto* flash = static_cast<NodeModifierFlashingForEditor*>(shape->GetFlashModifier(true));
    ASSERT_NE(flash, nullptr);
    flash->mode = 0;
    flash->Advance();
    EXPECT_FALSE(flash->IsActive());
    EXPECT_EQ(shape->GetNodes()->exteriorNode->colour, Vec4(0, 0, 0, 0));
    flash->mode = 2;
    flash->SetActive(true);
    flash->Advance();
    EXPECT_EQ(shape->GetNodes()->exteriorNode->colour, Vec4(0.8f, 0, 0, 0));
    // The shape goes first: the flash it leaves behind does not reach back.
    shape.reset();
}

} // namespace
} // namespace tarvik::testing

namespace tarvik::testing {
namespace {

TEST_F(NodeRecordTest, SlotWalkersReachShapesBelow)
{
    auto parent = MakePrism(100.0f, 50.0f);
    ShapeContext below;
    below.parentSlot = parent->GetSlot();
    auto child = std::make_unique<TestPrismShape>(below);
    child->polygons.push_back(Square(child.get(), 10.0f, 0.0f));
    child->polygons.push_back(Square(child.get(), 10.0f, 5.0f));
    EXPECT_EQ(child->GetParentItem(), parent.get());
    RefreshShapesInSlot(parent->GetSlot());
    EXPECT_TRUE(child->builtOnce);
    EXPECT_GT(child->InteriorMesh()->GetVertexCount(), 0u);
    SetOverlayHiddenInSlot(parent->GetSlot(), false);
    EXPECT_FALSE(child->overlayNode->hidden);
    static int visited;
    visited = 0;
    ApplyToPolygonalShapesInSlot(parent->GetSlot(), [](PolygonalPortalShape&, int32_t a, int32_t b) { visited += a + b; },
                                 1, 2);
    EXPECT_EQ(visited, 6);
    // The first refresh drew the overlay: the rings and their columns.
    EXPECT_FALSE(child->overlayNode->lines.empty());
    child.reset(); // its slot goes with it, once
    EXPECT_TRUE(parent->GetSlot()->GetChildren().empty());
}

// The overlay also shows the shape's exclusion zones, the walk editor's
// selected zone in its colour.
TEST_F(NodeRecordTest, TheOverlayShowsTheShapesExclusionZones)
{
    auto shape = MakePrism(100.0f, 50.0f);
    ASSERT_NE(shape->overlayNode, nullptr);
    shape->Rebuild();
    const size_t footprint = shape->overlayNode->lines.size();
    shape->GetWalkData() = WalkDataReference(new WalkData());
    ExclusionZone zone;
    zone.points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    shape->GetWalkData().Get()->GetZones().layers[0].zones.push_back(zone);
    TheWalkEditorSelection = {0, 0, -1};
    shape->Rebuild();
    ASSERT_EQ(shape->overlayNode->lines.size(), footprint + 8);
    EXPECT_EQ(shape->overlayNode->lines.back().colour, PackColorARGB(Vec4(1, 0, 1, 1)));
    TheWalkEditorSelection = {};
}

} // namespace
} // namespace tarvik::testing
