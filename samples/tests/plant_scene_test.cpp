// The sample plant's 3D world as a fresh program finds it in the saved plant:
// the shapes hang below their process areas' shapes, a walker goes from the
// yard through the door into the ground floor and up the stairway to the
// upper floor, the scene section names the walking areas and the entrance,
// and a frame drawn off screen on OpenGL from the entrance shows the room in
// its colours, and one from the yard the pump house's brick and, through the
// door, the room. Both frames are kept in the build tree.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

#include "sceneeditor/scene_names.h"
#include "app/central_command.h"
#include "app/document.h"
#include "app/document/simulation_document.h"
#include "app/subsystem_links.h"
#include "app/user_options.h"
#include "engine/render/gl/testing/gl_test_engine.h"
#include "engine/scene/engine_item.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/item_link.h"
#include "engine/scene/vertex_stream.h"
#include "engine/scene/scene_variable.h"
#include "engine/scene/variable_list.h"
#include "engine/scene/walk_data.h"
#include "engine/scene/walk_graph.h"
#include "engine/scene/walking_area.h"
#include "samples/plant_scene.h"
#include "samples/plant_textures.h"
#include "simulation/objects/process_area.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/message_log.h"
#include "world/meshgen/floor_ceiling.h"
#include "world/model/portal_area.h"
#include "world/model/portal_empty.h"
#include "world/model/portal_ground.h"
#include "language/procedures/procedure.h"
#include "language/procedures/procedure_kinds.h"
#include "simulation/objects/display_element.h"
#include "simulation/objects/simobj.h"
#include "simulation/objects/type_names.h"
#include "world/model/portal_pipe.h"
#include "world/model/portal_poly_object.h"
#include "world/model/portal_process_area.h"
#include "world/model/portal_stairway.h"
#include "world/model/shape_handle.h"
#include "world/model/shape_state.h"
#include "world/editor/editor_host.h"

namespace tarvik::testing {
namespace {

namespace fs = std::filesystem;
using Names = SamplePlantSceneNames;

constexpr int Width = 320, Height = 240;

// The walk view's part of a frame: one step, then the switch into the
// walking area that the step handed over.
struct Walker {
    WalkingArea* area = nullptr;
    Vec2 at;
    float height = 0.0f;
    std::vector<WalkingArea*> visited;

    void WalkTo(const Vec2& to)
    {
        for (int guard = 0; guard < 2000 && at.Distance(to) > 1e-3f; ++guard) {
            const Vec2 d = to - at;
            const Vec2 next = d.Length() > 10.0f ? at + d.Normalized() * 10.0f : to;
            WalkPosition position;
            bool yawSet = false, changed = false;
            float yaw = 0.0f;
            const Vec3 p = area->GetWalkGraph()->Move(at, next, position, yawSet, yaw, changed);
            if (WalkingArea* entered = position.GetWalkingArea()) {
                entered->GetWalkGraph()->EnterAt(position.area, position.region);
                area = entered;
                if (visited.empty() || visited.back() != area)
                    visited.push_back(area);
            }
            if (p.ToVec2XZ().Distance(at) < 1e-4f)
                return; // blocked
            at = p.ToVec2XZ();
            height = p.y;
        }
    }
};

// The mean colour of a square of the frame around the world point, and of a
// texture picture; compared by their shares of red, green and blue, which
// the lamps' brightness leaves alone.
struct Mean {
    double r = 0, g = 0, b = 0;
    double Brightness() const { return (r + g + b) / 3.0; }
    double Share(double c) const { return r + g + b > 0 ? c / (r + g + b) : 0.0; }
};

Mean MeanOf(const wxImage& image)
{
    Mean m;
    const double n = static_cast<double>(image.GetWidth()) * image.GetHeight();
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            m.r += image.GetRed(x, y) / n;
            m.g += image.GetGreen(x, y) / n;
            m.b += image.GetBlue(x, y) / n;
        }
    return m;
}

class PlantScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnterPrivateFolder();
        folder = fs::current_path();
        for (const char* name : {"plant.sos", "plant.sos.dcs"})
            fs::copy_file(fs::path(TARVIK_SAMPLE_PLANT).parent_path() / name, folder / name,
                          fs::copy_options::overwrite_existing);
        InstallObjectMaterials();
        EnsureImageHandlers();
        ASSERT_TRUE(StartEngine(0));
        ASSERT_TRUE(HasVideoOutput()) << "no OpenGL 3.3 context through EGL";
        InstallMaterialLibrary();
        InstallSceneNames();
        InstallSimulationDocument();
        SimulationExecutive& executive = GetSimulationExecutive();
        executive.links = &ShellRuntimeLinks();
        executive.system.BuildTypeLibrary();
        ConnectProcedureMessages();
        Libraries().InitializeUnitConverter();
        RegisterUserOptionKeys();
        PrepareFunctionLibrary();
        const bool opened = executive.Open((folder / "plant.sos").string(), true, "");
        for (const MessageLocation& message : GetMessageLog().Messages())
            std::fprintf(stderr, "%s\n", message.GetText(true).c_str());
        ASSERT_TRUE(opened);
        system = &executive.system;
        // What the document does after every load: the read shapes take
        // their areas' lights, the scene's bounds are recomputed and the text
        // planes show their elements. Without it a frame lights the stairs
        // and the equipment by their own lights and leaves the plates blank.
        TheEditorHost.ApplyParentLights();
        TheEditorHost.ResetSceneSlots();
        TheEditorHost.RefreshAllPolyObjectTexts();
    }
    void TearDown() override
    {
        if (system)
            system->Clear();
        TheSceneEngine.ClearScene();
        TheMaterialContainer.Clear();
        DestroyMeshGenerators();
        StopEngine();
        GetEngineLog().Close();
        LeavePrivateFolder();
        wxImage::CleanUpHandlers();
    }

    template <class Shape>
    Shape* Find(const char* name)
    {
        PortalShape* shape = SamplePlantShape(*system, name);
        EXPECT_NE(shape, nullptr) << name;
        auto* typed = dynamic_cast<Shape*>(shape);
        EXPECT_NE(typed, nullptr) << name;
        return typed;
    }

    SimulationObjectSystem* system = nullptr;
    fs::path folder;
};

TEST_F(PlantScene, ShapesWalkingAreasAndTheEntranceComeBackFromTheSavedPlant)
{
    auto* ground = Find<PortalGround>(Names::Site);
    auto* building = Find<PortalProcessArea>(Names::House);
    auto* lower = Find<PortalProcessArea>(Names::GroundFloor);
    auto* upper = Find<PortalProcessArea>(Names::UpperFloor);
    auto* stairs = Find<PortalStairway>(Names::Stairway);
    auto* line = Find<PortalPipe>(Names::FeedLine);
    auto* apron = Find<PortalArea>(Names::Apron);
    ASSERT_TRUE(ground && building && lower && upper && stairs && line && apron);

    // Each shape hangs below the shape of its item's process area.
    EXPECT_EQ(ground->GetSlot()->GetRawParent(), TheSceneEngine.GetWorldRoot());
    EXPECT_EQ(building->GetSlot()->GetParent(), ground->GetSlot());
    EXPECT_EQ(lower->GetSlot()->GetParent(), building->GetSlot());
    EXPECT_EQ(upper->GetSlot()->GetParent(), building->GetSlot());
    EXPECT_EQ(stairs->GetSlot()->GetParent(), lower->GetSlot());
    EXPECT_EQ(line->GetSlot()->GetParent(), lower->GetSlot());
    EXPECT_EQ(line->path.size(), 5u);
    EXPECT_EQ(apron->GetSlot()->GetParent(), ground->GetSlot());
    EXPECT_EQ(FindProcessAreaAboveParent(stairs), upper);
    EXPECT_EQ(ground->GetSimObject(), system->FindItemByName(Names::Site, 0));

    // The walls' doors and the materials the faces name.
    for (PortalProcessArea* area : {building, lower}) {
        ASSERT_EQ(area->wallTextures.size(), 4u);
        EXPECT_EQ(area->wallTextures[0].connections.size(), 1u);
        EXPECT_TRUE(area->wallTextures[1].connections.empty());
        const Material* plaster = TheMaterialContainer.Find(area->wallTextures[2].interior.material);
        ASSERT_NE(plaster, nullptr);
        EXPECT_EQ(plaster->name, "Plaster");
    }
    EXPECT_EQ(upper->wallTextures.at(0).connections.size(), 0u);

    // The meshes stored with the shapes are the ones the shapes build again.
    const auto meshOf = [](SceneNodeTriMesh* node) {
        std::string bytes;
        if (!node || node->GetStreams().empty())
            return bytes;
        const auto* data = static_cast<const char*>(node->GetStreams().at(0)->LockVertices());
        bytes.assign(data, data + static_cast<size_t>(node->GetVertexCount()) * node->GetVertexSize());
        node->GetStreams().at(0)->UnlockVertices();
        for (const auto& group : node->GetGroups())
            bytes += "|" + std::to_string(group->first) + "," + std::to_string(group->count);
        return bytes;
    };
    const PortalShape* shapes[] = {ground, building, lower, upper, stairs, line, apron};
    std::vector<std::string> stored;
    for (const PortalShape* shape : shapes)
        for (SceneNodeTriMesh* node : {shape->InteriorMesh(), shape->ExteriorMesh()})
            stored.push_back(meshOf(node));
    for (size_t i = 0; i < stored.size(); i += 2)
        EXPECT_GT(stored[i].size() + stored[i + 1].size(), 3 * sizeof(MeshVertex)) << shapes[i / 2]->GetSimObject()->GetName();
    PrepareSamplePlantScene(*system);
    size_t next = 0;
    for (const PortalShape* shape : shapes)
        for (SceneNodeTriMesh* node : {shape->InteriorMesh(), shape->ExteriorMesh()}) {
            SCOPED_TRACE(::testing::Message() << shape->GetSimObject()->GetName() << (next % 2 ? " exterior" : " interior"));
            EXPECT_TRUE(meshOf(node) == stored[next++]);
        }
    ASSERT_GT(lower->InteriorMesh()->GetVertexCount(), 0u);
    ASSERT_GT(stairs->InteriorMesh()->GetVertexCount(), 0u);

    // In from the yard through the door, across the room to the stairway's
    // foot, up the flight and onto the upper floor.
    const Matrix4& world = stairs->GetWorldMatrix();
    const auto at = [&](float x, float z) { return (Vec3(x, 0.0f, z) * stairs->partFrames[3] * world).ToVec2XZ(); };
    const Vec2 foot = at(0.5f, 0.0f), top = at(0.5f, 1.0f), up = (top - foot).Normalized();
    const std::vector<Vec2> route = {{0.0f, -900.0f}, {0.0f, -300.0f}, foot - up * 60.0f, top + up * 30.0f};
    Walker walker{ground->GetShapeWalkingArea(), route[0], 0.0f, {}};
    for (size_t i = 1; i < route.size(); ++i) {
        walker.WalkTo(route[i]);
        EXPECT_LT(walker.at.Distance(route[i]), 1e-2f) << "stopped before waypoint " << i << " at " << walker.at.x
                                                       << ", " << walker.at.y;
    }
    const std::vector<WalkingArea*> expected = {lower->GetShapeWalkingArea(), stairs->GetShapeWalkingArea(),
                                                upper->GetShapeWalkingArea()};
    EXPECT_EQ(walker.visited, expected);
    const float eye = TheSceneEngine.GetWalkSettings().GetForwardSpeed();
    EXPECT_NEAR(walker.height - eye, upper->GetFloorPoint(true).y, 1e-2f);
    // The walls keep the walker in: no way out of the room but the door.
    Walker boxed{lower->GetShapeWalkingArea(), {200.0f, -300.0f}, 0.0f, {}};
    boxed.WalkTo({200.0f, -900.0f});
    EXPECT_EQ(boxed.area, lower->GetShapeWalkingArea());
    EXPECT_GT(boxed.at.y, -430.0f);

    // The scene section: the walking areas by name, and the entrance inside the door.
    std::vector<std::string> names;
    for (const WalkingAreaReference& area : TheSceneEngine.GetWalkingAreas())
        names.push_back(area.IsEmpty() ? std::string() : area->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{Names::Yard, Names::GroundFloor, Names::UpperFloor}));
    // Each area keeps the place where the viewer enters it.
    const float half = SamplePlantSceneMeasures::HouseSize / 2.0f;
    const Vec3 entries[] = {{0.0f, 0.0f, -half - 380.0f},
                            {0.0f, lower->GetFloorPoint(true).y, -half + 150.0f},
                            {-250.0f, upper->GetFloorPoint(true).y, -250.0f}};
    size_t k = 0;
    for (const WalkingAreaReference& area : TheSceneEngine.GetWalkingAreas()) {
        ASSERT_LT(k, std::size(entries));
        ASSERT_FALSE(area.IsEmpty());
        EXPECT_EQ(area->placement.position, entries[k++]) << area->GetName();
    }
    const LocationVariable* entrance = nullptr;
    for (const VariableReference& reference : TheSceneEngine.GetVariables())
        if (auto* variable = dynamic_cast<const LocationVariable*>(reference.Get()); variable && variable->name == Names::Entrance)
            entrance = variable;
    ASSERT_NE(entrance, nullptr);
    ASSERT_FALSE(entrance->location.walkingArea.IsEmpty());
    EXPECT_EQ(entrance->location.walkingArea->GetName(), Names::GroundFloor);
    EXPECT_EQ(entrance->location.placement.position, Vec3(0.0f, lower->GetFloorPoint(true).y, -350.0f));
}

// The walk views link their ground to the world root's first item when it
// is a ground: the site's ground comes back first, before the empties of the
// operator display's units, which hang at the root too.
TEST_F(PlantScene, TheSitesGroundIsTheWorldRootsFirstItemAfterTheLoad)
{
    EngineSlot* root = TheSceneEngine.GetWorldRoot();
    ASSERT_NE(root, nullptr);
    ASSERT_FALSE(root->GetChildren().empty());
    const EngineSlot* first = root->GetChildren().front();
    ASSERT_FALSE(first->GetItems().empty());
    auto* shape = dynamic_cast<PortalShape*>(first->GetItems().front());
    ASSERT_NE(shape, nullptr);
    EXPECT_TRUE(shape->IsGround());
    EXPECT_EQ(shape, SamplePlantShape(*system, Names::Site));
    // The units without a shape of their own still get their empties.
    size_t empties = 0;
    for (const EngineSlot* child : root->GetChildren())
        for (EngineItem* item : child->GetItems())
            empties += dynamic_cast<PortalEmpty*>(item) != nullptr;
    EXPECT_GT(empties, 0u);
}

// The scene's walking areas come back as records of their own; once bound to
// their shapes again (as the walk window binds and builds them) each walks
// its shape's floor at the floor's height, and a walker goes from the ground
// floor up the stairway into the scene's own upper floor at its eye height.
TEST_F(PlantScene, TheScenesWalkingAreasWalkTheirShapesFloorsAfterTheLoad)
{
    auto* lower = Find<PortalProcessArea>(Names::GroundFloor);
    auto* upper = Find<PortalProcessArea>(Names::UpperFloor);
    auto* stairs = Find<PortalStairway>(Names::Stairway);
    ASSERT_TRUE(lower && upper && stairs);
    const auto areaNamed = [](const char* name) -> WalkingArea* {
        for (const WalkingAreaReference& area : TheSceneEngine.GetWalkingAreas())
            if (!area.IsEmpty() && area->GetName() == name)
                return area.Get();
        return nullptr;
    };
    WalkingArea* yard = areaNamed(Names::Yard);
    WalkingArea* groundFloor = areaNamed(Names::GroundFloor);
    WalkingArea* upperFloor = areaNamed(Names::UpperFloor);
    ASSERT_TRUE(yard && groundFloor && upperFloor);
    EXPECT_EQ(BindWalkingAreasToWorldItems(TheSceneEngine.GetWalkingAreas(), TheSceneEngine.GetWorldRoot()), 3);
    BuildWalkGraphs(TheSceneEngine.GetWalkingAreas(), TheSceneEngine.GetWorldRoot());

    const float eye = TheSceneEngine.GetWalkSettings().GetForwardSpeed();
    const struct {
        WalkingArea* area;
        const char* name;
        Vec2 at;
        float floor;
    } cases[] = {
        {yard, Names::Yard, {0.0f, -900.0f}, 0.0f},
        {groundFloor, Names::GroundFloor, {-200.0f, -300.0f}, lower->GetFloorPoint(true).y},
        {upperFloor, Names::UpperFloor, {-250.0f, -250.0f}, upper->GetFloorPoint(true).y},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.area->GetWalkGraph(), nullptr);
        WalkPosition position;
        bool yawSet = false, changed = false;
        float yaw = 0.0f;
        const Vec3 p = c.area->GetWalkGraph()->Move(c.at, c.at + Vec2(10.0f, 0.0f), position, yawSet, yaw, changed);
        EXPECT_NEAR(p.y, c.floor + eye, 1e-2f);
    }
    EXPECT_GT(upper->GetFloorPoint(true).y, 100.0f) << "the storeys lie apart";
    // The shapes walk in the scene's areas, so that the stairway leads into them.
    EXPECT_EQ(lower->GetShapeWalkingArea(), groundFloor);
    EXPECT_EQ(upper->GetShapeWalkingArea(), upperFloor);

    const Matrix4& world = stairs->GetWorldMatrix();
    const auto at = [&](float x, float z) { return (Vec3(x, 0.0f, z) * stairs->partFrames[3] * world).ToVec2XZ(); };
    const Vec2 foot = at(0.5f, 0.0f), top = at(0.5f, 1.0f), up = (top - foot).Normalized();
    // To the floor before the foot, clear of the foot's connection
    // (crossing its corner would step back onto the same floor).
    Walker walker{groundFloor, {0.0f, -300.0f}, 0.0f, {}};
    walker.WalkTo({(foot - up * 60.0f).x, -300.0f});
    walker.WalkTo(foot - up * 60.0f);
    walker.WalkTo(top + up * 30.0f);
    EXPECT_LT(walker.at.Distance(top + up * 30.0f), 1e-2f);
    const std::vector<WalkingArea*> expected = {stairs->GetShapeWalkingArea(), upperFloor};
    EXPECT_EQ(walker.visited, expected);
    EXPECT_NEAR(walker.height, upper->GetFloorPoint(true).y + eye, 1e-2f);
}

// A trainee walks up the flight from any point of its width, straight or
// slanting across it, and steps off its top end onto the upper floor, also
// slanting off towards its sides; and comes down again the same ways. The
// flight stands against the back wall, whose margin keeps walkers 25 off
// its side there (u above 0.86).
TEST_F(PlantScene, TheFlightIsClimbedAndLeftFromAnyPointOfItsWidth)
{
    auto* lower = Find<PortalProcessArea>(Names::GroundFloor);
    auto* upper = Find<PortalProcessArea>(Names::UpperFloor);
    auto* stairs = Find<PortalStairway>(Names::Stairway);
    ASSERT_TRUE(lower && upper && stairs);
    EXPECT_EQ(BindWalkingAreasToWorldItems(TheSceneEngine.GetWalkingAreas(), TheSceneEngine.GetWorldRoot()), 3);
    BuildWalkGraphs(TheSceneEngine.GetWalkingAreas(), TheSceneEngine.GetWorldRoot());
    WalkingArea* groundFloor = lower->GetShapeWalkingArea();
    WalkingArea* upperFloor = upper->GetShapeWalkingArea();
    WalkingArea* flight = stairs->GetShapeWalkingArea();
    ASSERT_TRUE(groundFloor && upperFloor && flight);
    const float eye = TheSceneEngine.GetWalkSettings().GetForwardSpeed();

    // (u, v) in the flight's frame: u across its width, v from foot (0) to top (1).
    const Matrix4& world = stairs->GetWorldMatrix();
    const auto at = [&](float u, float v) { return (Vec3(u, 0.0f, v) * stairs->partFrames[3] * world).ToVec2XZ(); };
    const Vec2 up = (at(0.5f, 1.0f) - at(0.5f, 0.0f)).Normalized();
    const Vec2 across = (at(1.0f, 0.0f) - at(0.0f, 0.0f)).Normalized();
    const struct {
        const char* what;
        float footU, topU;
        float beyondTop, aside; // where the walk ends past the top end
    } cases[] = {
        {"up the middle", 0.5f, 0.5f, 40.0f, 0.0f},
        {"along the open side", 0.04f, 0.04f, 40.0f, 0.0f},
        {"along the side by the wall", 0.85f, 0.85f, 40.0f, 0.0f},
        {"slanting across", 0.1f, 0.85f, 40.0f, 0.0f},
        {"slanting back across", 0.85f, 0.1f, 40.0f, 0.0f},
        {"off the top towards the wall", 0.5f, 0.7f, 60.0f, 20.0f},
        {"off the top away from the wall", 0.5f, 0.2f, 60.0f, -120.0f},
        {"off the open corner of the top", 0.3f, 0.05f, 40.0f, -20.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Up: from the floor before the foot to the upper floor past the top.
        const Vec2 start = at(c.footU, 0.0f) - up * 60.0f;
        const Vec2 end = at(c.topU, 1.0f) + up * c.beyondTop + across * c.aside;
        Walker climb{groundFloor, start, 0.0f, {}};
        groundFloor->GetWalkGraph()->EnterAt(0, 0);
        climb.WalkTo(end);
        EXPECT_EQ(climb.area, upperFloor) << "stopped at " << climb.at.x << ", " << climb.at.y;
        EXPECT_LT(climb.at.Distance(end), 1e-2f) << "stopped at " << climb.at.x << ", " << climb.at.y;
        EXPECT_EQ(climb.visited, (std::vector<WalkingArea*>{flight, upperFloor}));
        EXPECT_NEAR(climb.height, upper->GetFloorPoint(true).y + eye, 1e-2f);
        // Down the same way: onto the flight's top step, then straight for
        // the floor before the foot.
        Walker descend{upperFloor, end, 0.0f, {}};
        upperFloor->GetWalkGraph()->EnterAt(0, 0);
        descend.WalkTo(at(c.topU, 1.0f) - up * 20.0f);
        EXPECT_EQ(descend.area, flight) << "stopped at " << descend.at.x << ", " << descend.at.y;
        descend.WalkTo(start);
        EXPECT_EQ(descend.area, groundFloor) << "stopped at " << descend.at.x << ", " << descend.at.y;
        EXPECT_LT(descend.at.Distance(start), 1e-2f) << "stopped at " << descend.at.x << ", " << descend.at.y;
        EXPECT_NEAR(descend.height, lower->GetFloorPoint(true).y + eye, 1e-2f);
    }
}

// The equipment stands in the ground floor as poly objects of its own items,
// each linked by the scene's item links to the unit it stands for; the
// materials are lit and carry the sample's pictures; every polygonal shape
// has lights and each storey a lamp.
TEST_F(PlantScene, EquipmentTexturesAndLightsComeBackFromTheSavedPlant)
{
    using Equipment = SamplePlantEquipmentNames;
    PortalShape* lower = SamplePlantShape(*system, Names::GroundFloor);
    ASSERT_NE(lower, nullptr);
    const struct {
        const char* item;
        const char* unit;
        const char* link;
    } linked[] = {
        {Equipment::Pump, SamplePlantDisplayNames::Pump, "P101"},
        {Equipment::PumpBase, SamplePlantDisplayNames::Pump, "P101 skid"},
        {Equipment::Tank, "T101 Feed tank", "T101"},
        {Equipment::Valve, "LV101 Outflow valve", "LV101"},
        {Equipment::Heater, "E101 Steam heater", "E101"},
        {Equipment::Lamp, Equipment::Lamp, "XL101"},
    };
    WalkingArea* floor = nullptr;
    for (const WalkingAreaReference& area : TheSceneEngine.GetWalkingAreas())
        if (!area.IsEmpty() && area->GetName() == Names::GroundFloor)
            floor = area.Get();
    ASSERT_NE(floor, nullptr);
    // The level lamp's scene variable on the ground floor.
    bool high = false;
    for (const VariableReference& variable : floor->GetVariables())
        if (auto* named = dynamic_cast<const Variable*>(variable.Get()))
            high = high || named->name == Equipment::HighLevel;
    EXPECT_TRUE(high);
    for (const auto& [item, unit, linkName] : linked) {
        SCOPED_TRACE(item);
        auto* poly = dynamic_cast<PortalPolyObject*>(SamplePlantShape(*system, item));
        ASSERT_NE(poly, nullptr);
        EXPECT_EQ(poly->GetSlot()->GetParent(), lower->GetSlot());
        EXPECT_GT(poly->ExteriorMesh()->GetVertexCount(), 0u);
        SimObjBase* target = system->FindItemByName(unit, 0);
        ASSERT_NE(target, nullptr);
        // The link keeps its shape, its unit and its procedure over a save.
        const ItemLink* link = nullptr;
        for (const ItemLinkReference& candidate : floor->GetLinks())
            if (!candidate.IsEmpty() && candidate->GetName() == linkName)
                link = candidate.Get();
        ASSERT_NE(link, nullptr) << "no item link on the ground floor";
        EXPECT_EQ(link->GetItem(), poly);
        EXPECT_EQ(link->GetValue(), target->id);
        EXPECT_EQ(link->GetProcedure().objectId, target->id);
    }
    // The pump's parts answer a click in the walk view.
    for (const char* part : {Equipment::Pump, Equipment::PumpBase}) {
        auto* item = dynamic_cast<SimObj*>(system->FindItemByName(part, 0));
        ASSERT_NE(item, nullptr);
        ProcedureForSimObj* click = item->programBlocks->DefaultBlock().list.Find(ProcedureKind::LeftClick3D);
        ASSERT_NE(click, nullptr) << part;
        EXPECT_FALSE(click->IsEmpty());
    }
    // The units are custom objects, which the editor can select.
    for (const char* unit : {"P101 Feed pump", "T101 Feed tank", "LV101 Outflow valve", "E101 Steam heater",
                             "LIC101 Level controller"}) {
        SimObjBase* item = system->FindItemByName(unit, 0);
        ASSERT_NE(item, nullptr) << unit;
        EXPECT_TRUE(item->IsKindOf(kTypeCustom)) << unit;
    }
    // The tank's level plate and the sign are text planes.
    for (const char* owner : {Equipment::Tank, Names::Sign}) {
        auto* item = system->FindItemByName(owner, 0);
        ASSERT_NE(item, nullptr) << owner;
        bool plane = false;
        for (const auto& owned : item->drawing.elements)
            if (auto* handle = dynamic_cast<ShapeHandle*>(owned->item3D.get()))
                if (auto* poly = dynamic_cast<PortalPolyObject*>(handle->Get()))
                    plane = plane || poly->IsTextPlane();
        EXPECT_TRUE(plane) << owner;
    }
    auto* line = dynamic_cast<PortalPipe*>(SamplePlantShape(*system, Names::FeedLine));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->smooth);

    // Lit materials with the pictures the build generated.
    for (PlantTexture texture : AllPlantTextures) {
        SCOPED_TRACE(PlantTextureName(texture));
        const Material* found = nullptr;
        for (const auto& [id, material] : TheMaterialContainer)
            if (material && material->name == PlantTextureName(texture))
                found = material.get();
        ASSERT_NE(found, nullptr);
        ASSERT_TRUE(found->parameters && found->image);
        EXPECT_FALSE(found->parameters->unlit);
        EXPECT_GT(found->parameters->ambient.x, 0.0f);
        EXPECT_GT(found->parameters->diffuse.x, 0.0f);
        const wxImage picture = found->image->GetPicture();
        ASSERT_TRUE(picture.IsOk());
        const wxImage made = MakePlantTexture(texture, picture.GetWidth());
        EXPECT_EQ(MeanOf(picture).Brightness(), MeanOf(made).Brightness());
    }
    for (const auto& [id, item] : system->Items()) {
        PortalShape* shape = ShapeOfItem(item.get());
        if (shape && shape->IsPolygonal() && !shape->noMaterialRefs) {
            EXPECT_FALSE(shape->interiorLights.empty() && shape->exteriorLights.empty()) << item->GetName();
        }
    }
    for (const char* storey : {Names::GroundFloor, Names::UpperFloor}) {
        PortalShape* shape = SamplePlantShape(*system, storey);
        ASSERT_NE(shape, nullptr);
        // The default lights, and the storey's lamp under its ceiling.
        ASSERT_GE(shape->interiorLights.size(), 7u) << storey;
        EXPECT_NEAR(shape->interiorLights.back().position.y, shape->GetCeilingPoint(true).y - 40.0f, 1.0f);
    }
}

// The ground floor's scene variable that the tank sets through "ex3d.".
IntegerVariable* HighLevelVariable()
{
    for (const WalkingAreaReference& area : TheSceneEngine.GetWalkingAreas())
        if (!area.IsEmpty() && area->GetName() == Names::GroundFloor)
            for (const VariableReference& variable : area->GetVariables())
                if (auto* named = dynamic_cast<IntegerVariable*>(variable.Get()))
                    if (named->name == SamplePlantEquipmentNames::HighLevel)
                        return named;
    return nullptr;
}

// Over a run the pump fills the tank, the tank's scene variable rises with
// the level and the lamp over it shows; the run switch stops the pump, and it
// stays stopped (the tag no longer undoes the switch) while the level falls
// and the lamp goes out; a click on the pump in 3D calls its change-over by
// its scene name, which starts it again once the scene runs the call.
void RunTheSwitchAndTheClick(SimulationObjectSystem& system)
{
    auto* pump = dynamic_cast<SimObj*>(system.FindItemByName(SamplePlantDisplayNames::Pump, 0));
    auto* tank = dynamic_cast<SimObj*>(system.FindItemByName("T101 Feed tank", 0));
    ASSERT_TRUE(pump && tank);
    IntegerVariable* high = HighLevelVariable();
    ASSERT_NE(high, nullptr);
    PortalShape* lamp = SamplePlantShape(system, SamplePlantEquipmentNames::Lamp);
    ASSERT_TRUE(lamp && lamp->GetNodes() && lamp->GetNodes()->exteriorNode);
    const auto lampShown = [&] { return !lamp->GetNodes()->exteriorNode->hidden; };
    SimulationExecutive& executive = GetSimulationExecutive();
    executive.SetRunMode(0);
    ASSERT_TRUE(executive.Build(false));
    executive.RequestInitialisation(1);
    executive.SetRunMode(2);
    executive.settings.runLimitKind = 4;
    executive.settings.intervalBurst = 1;
    const auto level = [&] { return tank->FindVariable("Level")->GetFloat(); };
    const auto running = [&] { return pump->FindVariable("Running")->GetFloat(); };
    const auto run = [&](int passes) {
        for (int i = 0; i < passes; ++i)
            executive.RunStep();
    };
    run(1);
    EXPECT_LT(level(), 3.5f);
    EXPECT_EQ(high->value, 0);
    EXPECT_FALSE(lampShown()) << "the level is not high yet";
    run(5);
    EXPECT_EQ(running(), 1.0f);
    const float filled = level();
    EXPECT_GT(filled, 3.5f) << "the running pump fills the tank";
    EXPECT_EQ(high->value, 1) << "the tank sets the floor's variable by its scene name";
    EXPECT_TRUE(lampShown()) << "the lamp follows the floor's variable";
    // The tank's shell in 3D shows the level on its plate.
    auto* shell = dynamic_cast<SimObj*>(system.FindItemByName(SamplePlantEquipmentNames::Tank, 0));
    ASSERT_NE(shell, nullptr);
    EXPECT_NEAR(shell->FindVariable("Level")->GetFloat(), filled, 0.5f);

    ProcedureForSimObj* switchClick = nullptr;
    for (const auto& owned : pump->drawing.elements)
        if (owned->displayKind == 4 && owned->label == "Run / stop")
            switchClick = owned->handlers.Find(ProcedureKind::LeftClick2D);
    ASSERT_NE(switchClick, nullptr);
    executive.RunHandler(switchClick);
    EXPECT_EQ(running(), 0.0f);
    run(5);
    EXPECT_EQ(running(), 0.0f) << "the switch holds";
    EXPECT_LT(level(), filled - 1.0f) << "the stopped pump lets the level fall";
    EXPECT_EQ(high->value, 0);
    EXPECT_FALSE(lampShown()) << "the lamp goes out with the level";

    // The click schedules the change-over through the scene; the scene's
    // tick runs it, and the pump changes over at its next pass.
    auto* casing = dynamic_cast<SimObj*>(system.FindItemByName(SamplePlantEquipmentNames::Pump, 0));
    ASSERT_NE(casing, nullptr);
    ProcedureForSimObj* click = casing->programBlocks->DefaultBlock().list.Find(ProcedureKind::LeftClick3D);
    ASSERT_NE(click, nullptr);
    EXPECT_NE(click->text.find("pc_ex3d."), std::string::npos) << click->text;
    NumObj* toggle = system.globalDynamic.Find(SamplePlantEquipmentNames::PumpToggle);
    ASSERT_NE(toggle, nullptr);
    TheSceneEngine.Tick();
    executive.RunHandler(click);
    EXPECT_EQ(toggle->GetFloat(), 0.0f) << "the call waits for the scene";
    for (int i = 0; i < 50 && toggle->GetFloat() == 0.0f; ++i) {
        usleep(20000);
        TheSceneEngine.Tick();
    }
    EXPECT_EQ(toggle->GetFloat(), 1.0f) << "the scene ran the change-over";
    run(2);
    EXPECT_EQ(running(), 1.0f) << "the click in 3D started the pump";
    const float low = level();
    run(3);
    EXPECT_GT(level(), low);
}

TEST_F(PlantScene, TheRunSwitchAndAClickOnThePumpStopAndStartIt)
{
    RunTheSwitchAndTheClick(*system);
}

// Opened as studio opens a file, through the document's load: the scene and
// its item links are read before the build compiles the procedures, so the
// scene names resolve, and the run shows them at work.
TEST_F(PlantScene, TheDocumentsLoadBuildsTheProceduresThatReachTheSceneByName)
{
    SimulationDocument document;
    g_TarvikDoc = &document;
    g_CentralCommand.document = &document;
    g_CentralCommand.SetSimulationFile((folder / "plant.sos").string());
    document.Load();
    g_CentralCommand.document = nullptr;
    g_TarvikDoc = nullptr;
    for (const MessageLocation& message : GetMessageLog().Messages())
        EXPECT_EQ(message.text.find("Unable to make sense"), std::string::npos) << message.text;
    ASSERT_NE(HighLevelVariable(), nullptr);
    RunTheSwitchAndTheClick(*system);
}

WalkingArea* AreaNamed(const std::string& name)
{
    for (const WalkingAreaReference& area : TheSceneEngine.GetWalkingAreas())
        if (!area.IsEmpty() && area->GetName() == name)
            return area.Get();
    return nullptr;
}

const ItemLink* LinkNamed(const WalkingArea& area, const std::string& name)
{
    for (const ItemLinkReference& link : area.GetLinks())
        if (!link.IsEmpty() && link->GetName() == name)
            return link.Get();
    return nullptr;
}

// The shape of the tank's level plate, a display element's text plane.
PortalShape* LevelPlate(SimulationObjectSystem& system)
{
    SimObjBase* tank = system.FindItemByName(SamplePlantEquipmentNames::Tank, 0);
    if (!tank)
        return nullptr;
    for (const auto& element : tank->drawing.elements)
        if (auto* handle = dynamic_cast<ShapeHandle*>(element->item3D.get()))
            return handle->Get();
    return nullptr;
}

// An item link keeps the shape it points at over a save and a load, wherever
// the shape hangs below the world root: the site's ground at the root, the
// ground floor two levels below it, the pump (from a link below another
// link) further down, and the tank's level plate, the shape of a display
// element; and so does a scene location at the pump. Saved without the
// world's keys, as older programs save, or read without them, the links come
// back without their shapes and the rest of the plant loads as before.
TEST_F(PlantScene, ItemLinksKeepTheirShapesOverASaveAndALoad)
{
    using Equipment = SamplePlantEquipmentNames;
    PortalShape* ground = SamplePlantShape(*system, Names::Site);
    PortalShape* building = SamplePlantShape(*system, Names::House);
    PortalShape* lower = SamplePlantShape(*system, Names::GroundFloor);
    PortalShape* pump = SamplePlantShape(*system, Equipment::Pump);
    PortalShape* plate = LevelPlate(*system);
    WalkingArea* yard = AreaNamed(Names::Yard);
    ASSERT_TRUE(ground && building && lower && pump && plate && yard);
    ASSERT_EQ(ground->GetSlot()->GetRawParent(), TheSceneEngine.GetWorldRoot());
    ASSERT_EQ(lower->GetSlot()->GetRawParent(), building->GetSlot());
    ASSERT_EQ(building->GetSlot()->GetRawParent(), ground->GetSlot());
    // Nothing below the world root has an item path of its own.
    EXPECT_EQ(lower->GetPath(), "");

    ItemLink* onGround = yard->AddLink("On the ground");
    ItemLink* onFloor = yard->AddLink("On the floor");
    ItemLink* onPlate = yard->AddLink("On the plate");
    ASSERT_TRUE(onGround && onFloor && onPlate);
    onGround->Attach(ground);
    onFloor->Attach(lower);
    onPlate->Attach(plate);
    auto* below = new ItemLink();
    below->SetName("On the pump");
    onGround->AddChild(below);
    below->Attach(pump);
    // A scene location at the pump keeps it the same way.
    auto* atPump = new LocationVariable;
    atPump->name = "At the pump";
    atPump->location = ItemLocation(pump);
    TheSceneEngine.GetVariables().push_back(VariableReference(atPump));

    SimulationExecutive& executive = GetSimulationExecutive();
    const std::string saved = (folder / "linked.sos").string();
    const std::string keyless = (folder / "keyless.sos").string();
    ASSERT_TRUE(executive.Save(&saved, nullptr, 0, false));
    WorldItemKeys* keys = SetWorldItemKeys(nullptr);
    ASSERT_NE(keys, nullptr);
    ASSERT_TRUE(executive.Save(&keyless, nullptr, 0, false));

    struct Case {
        const char* name;
        const std::string* file;
        bool withKeys;
        bool kept;
    } cases[] = {
        {"saved and read with the keys", &saved, true, true},
        {"saved with the keys, read without", &saved, false, false},
        {"saved without the keys (an older file)", &keyless, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetWorldItemKeys(c.withKeys ? keys : nullptr);
        ASSERT_TRUE(executive.Open(*c.file, true, ""));
        system = &executive.system;
        ASSERT_TRUE(executive.Build(false)) << "the plant builds with its scene";
        yard = AreaNamed(Names::Yard);
        ASSERT_NE(yard, nullptr);
        const ItemLink* ground2 = LinkNamed(*yard, "On the ground");
        const ItemLink* floor2 = LinkNamed(*yard, "On the floor");
        const ItemLink* plate2 = LinkNamed(*yard, "On the plate");
        ASSERT_TRUE(ground2 && floor2 && plate2);
        ASSERT_EQ(ground2->GetChildren().size(), 1u);
        const ItemLink* pump2 = ground2->GetChildren().front().Get();
        ASSERT_NE(pump2, nullptr);
        EXPECT_EQ(pump2->GetName(), "On the pump");
        const struct {
            const ItemLink* link;
            PortalShape* shape;
        } expected[] = {
            {ground2, SamplePlantShape(*system, Names::Site)},
            {floor2, SamplePlantShape(*system, Names::GroundFloor)},
            {pump2, SamplePlantShape(*system, Equipment::Pump)},
            {plate2, LevelPlate(*system)},
        };
        for (const auto& [link, shape] : expected) {
            ASSERT_NE(shape, nullptr) << link->GetName();
            EXPECT_EQ(link->GetItem(), c.kept ? shape : nullptr) << link->GetName();
        }
        const LocationVariable* location = nullptr;
        for (const VariableReference& reference : TheSceneEngine.GetVariables())
            if (auto* variable = dynamic_cast<const LocationVariable*>(reference.Get()))
                if (variable->name == "At the pump")
                    location = variable;
        ASSERT_NE(location, nullptr);
        EXPECT_EQ(location->location.itemLink.GetItem(), c.kept ? SamplePlantShape(*system, Equipment::Pump) : nullptr);
        // The sample's own links to its equipment, the same way.
        const ItemLink* tank = LinkNamed(*AreaNamed(Names::GroundFloor), "T101");
        ASSERT_NE(tank, nullptr);
        EXPECT_EQ(tank->GetItem(), c.kept ? SamplePlantShape(*system, Equipment::Tank) : nullptr);
    }
    SetWorldItemKeys(keys);

    // Stored keys that name no shape find none.
    PortalShape* tankShape = SamplePlantShape(*system, Equipment::Tank);
    ASSERT_NE(tankShape, nullptr);
    const std::string tankId = std::to_string(tankShape->GetSimObject()->id);
    const std::string w = std::string(WorldRootToken) + std::string(ItemPathSeparator);
    EXPECT_EQ(ResolveItemPath(w + tankId), tankShape);
    EXPECT_EQ(ResolveItemPath(w + tankId + ".0"), LevelPlate(*system));
    for (const std::string& path :
         {std::string(WorldRootToken), w, w + "0", w + "-" + tankId, w + "+" + tankId, w + tankId + " ", w + tankId + ".",
          w + tankId + ".1", w + tankId + ".x", w + tankId + ".0.0", w + "99999999999", w + "2147483647",
          std::string(WorldRootToken) + tankId, "-g-" + std::string(ItemPathSeparator) + tankId})
        EXPECT_EQ(ResolveItemPath(path), nullptr) << path;
}

class PlantFrame : public PlantScene {
protected:
    void SetUp() override
    {
        PlantScene::SetUp();
        if (HasFatalFailure())
            return;
        PrepareSamplePlantScene(*system);
        view = dynamic_cast<gl::GFXViewGL*>(gl::GFX_GL::Current()->CreateView(nullptr, "", Width, Height, false, 0));
        ASSERT_NE(view, nullptr);
        // The frames draw the shapes below the world root, opaque as a walk view draws them.
        view->SetRoot(TheSceneEngine.GetWorldRoot());
        view->opaqueDrawing = true;
    }
    void TearDown() override
    {
        if (view)
            gl::GFX_GL::Current()->DestroyView(view);
        PlantScene::TearDown();
    }

    // The place inside the door that the scene names.
    Vec3 Entrance() const
    {
        for (const VariableReference& reference : TheSceneEngine.GetVariables())
            if (auto* variable = dynamic_cast<const LocationVariable*>(reference.Get()))
                return variable->location.placement.position;
        ADD_FAILURE() << "no entrance";
        return {};
    }
    // A frame at eye height over the point, turned by yaw (0 looks along +z).
    void Look(const Vec3& standing, float yaw)
    {
        view->Camera().SetPosition(standing + Vec3(0.0f, TheSceneEngine.GetWalkSettings().GetForwardSpeed(), 0.0f));
        view->Camera().SetYaw(yaw);
        view->Camera().SetPitch(0.0f);
        view->UpdateCameraMatrix();
        view->RenderFrame(true);
        pixels = view->ReadPixels();
        ASSERT_EQ(pixels.size(), static_cast<size_t>(Width * Height * 4));
    }
    // The share of the frame's pixels within tolerance of the colour.
    double Share(Rgb colour, int tolerance = 8) const
    {
        size_t n = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            n += std::abs(pixels[i] - colour.r) <= tolerance && std::abs(pixels[i + 1] - colour.g) <= tolerance &&
                 std::abs(pixels[i + 2] - colour.b) <= tolerance;
        return static_cast<double>(n) / (Width * Height);
    }
    // The pixel where the world point lands, expected in front of the eye
    // and at least margin pixels inside the frame.
    wxPoint Landing(const Vec3& p, int margin) const
    {
        const Matrix4 m = view->GetViewMatrix() * view->Projection().matrix;
        float c[4];
        for (int j = 0; j < 4; ++j)
            c[j] = p.x * m.m[0][j] + p.y * m.m[1][j] + p.z * m.m[2][j] + m.m[3][j];
        const int x = static_cast<int>((c[0] / c[3] + 1.0f) * 0.5f * Width);
        const int y = static_cast<int>((1.0f - c[1] / c[3]) * 0.5f * Height);
        EXPECT_TRUE(c[3] > 0.0f && x >= margin && x < Width - margin && y >= margin && y < Height - margin)
            << x << ", " << y;
        return {x, y};
    }
    // The colour drawn where the world point lands.
    Rgb At(const Vec3& p)
    {
        const auto [x, y] = Landing(p, 0);
        const unsigned char* q =
            pixels.data() + (static_cast<size_t>(std::clamp(y, 0, Height - 1)) * Width + std::clamp(x, 0, Width - 1)) * 4;
        return {q[0], q[1], q[2]};
    }
    // The mean colour of the 9 x 9 pixels around where the world point lands.
    Mean Around(const Vec3& p)
    {
        const auto [x, y] = Landing(p, 4);
        Mean mean;
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                const unsigned char* q = pixels.data() + (static_cast<size_t>(std::clamp(y + dy, 0, Height - 1)) * Width +
                                                          std::clamp(x + dx, 0, Width - 1)) * 4;
                mean.r += q[0] / 81.0;
                mean.g += q[1] / 81.0;
                mean.b += q[2] / 81.0;
            }
        return mean;
    }
    void Keep(const std::string& path) const
    {
        wxImage shot(Width, Height);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                const unsigned char* q = pixels.data() + (static_cast<size_t>(y) * Width + x) * 4;
                shot.SetRGB(x, y, q[0], q[1], q[2]);
            }
        EXPECT_TRUE(shot.SaveFile(path, wxBITMAP_TYPE_PNG)) << path;
    }

    gl::GFXViewGL* view = nullptr;
    std::vector<unsigned char> pixels;
};

void ExpectShowsTexture(const Mean& got, PlantTexture texture)
{
    const Mean want = MeanOf(MakePlantTexture(texture));
    EXPECT_GT(got.Brightness(), 25.0) << PlantTextureName(texture) << ": lit, not black";
    EXPECT_NEAR(got.Share(got.r), want.Share(want.r), 0.05) << PlantTextureName(texture);
    EXPECT_NEAR(got.Share(got.g), want.Share(want.g), 0.05) << PlantTextureName(texture);
}

// Lit and textured: from inside and outside the frames show the pictures
// of the faces' materials, the walls of the room shaded by their lamps so
// that two walls meeting in a corner differ, and the equipment on the floor.
TEST_F(PlantFrame, TheRoomAndTheYardShowTheirTexturesShadedByTheirLamps)
{
    const float floor = SamplePlantShape(*system, Names::GroundFloor)->GetFloorPoint(true).y;
    const float ceiling = SamplePlantShape(*system, Names::GroundFloor)->GetCeilingPoint(true).y;
    const float pi = 3.1415f;
    const Vec3 entrance = Entrance(), middle(0.0f, floor, 0.0f), yard(0.0f, 0.0f, -1500.0f);
    using Places = SamplePlantEquipmentPlaces;
    const struct {
        const char* what;
        Vec3 standing;
        float yaw;
        Vec3 point;
        PlantTexture texture;
    } cases[] = {
        {"back wall", entrance, 0.0f, {-330.0f, floor + 100.0f, 424.0f}, PlantTexture::Plaster},
        {"floor", entrance, 0.0f, {100.0f, floor, 150.0f}, PlantTexture::Concrete},
        {"ceiling", entrance, 0.0f, {-150.0f, ceiling, 250.0f}, PlantTexture::Plaster},
        {"right wall", middle, pi / 2.0f, {424.0f, floor + 150.0f, 100.0f}, PlantTexture::Plaster},
        {"wall beside the door", middle, pi, {-150.0f, floor + 150.0f, -424.0f}, PlantTexture::Plaster},
        {"grass through the door", middle, pi, {0.0f, 0.0f, -1500.0f}, PlantTexture::Grass},
        {"stairs", entrance, 0.0f, {200.0f, floor + 60.0f, 300.0f}, PlantTexture::Yellow},
        {"tank", entrance, 0.0f, {Places::TankX - 30.0f, floor + 60.0f, Places::TankZ - Places::TankRadius},
         PlantTexture::Tank},
        {"heater", entrance, 0.98f, {Places::HeaterX - 33.0f, floor + 100.0f, Places::HeaterZ - 22.0f},
         PlantTexture::Steel},
        {"brick outside", yard, 0.0f, {-300.0f, 150.0f, -501.0f}, PlantTexture::Brick},
        {"apron before the door", yard, 0.0f, {150.0f, 1.0f, -800.0f}, PlantTexture::Paving},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Look(c.standing, c.yaw);
        ExpectShowsTexture(Around(c.point), c.texture);
    }
    Look(yard, 0.0f);
    Keep(TARVIK_OUTSIDE_SCREENSHOT);
    Look(entrance, 0.0f);
    Keep(TARVIK_SCREENSHOT);

    // Two walls meeting in a corner, seen from the room's middle.
    Look(middle, pi / 4.0f);
    const Mean back = Around({360.0f, floor + 200.0f, 424.0f}), right = Around({424.0f, floor + 200.0f, 300.0f});
    EXPECT_GE(std::abs(back.Brightness() - right.Brightness()), 10.0)
        << back.Brightness() << " against " << right.Brightness();
}

} // namespace
} // namespace tarvik::testing
