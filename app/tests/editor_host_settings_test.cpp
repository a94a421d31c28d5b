// The 3D settings block of the sample plant's configuration: written by the
// document's save with the values of the walk settings, read back by a
// reload, and read for older file versions only as far as their gates allow.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/central_command.h"
#include "app/document/simulation_document.h"
#include "app/user_options.h"
#include "core/archive/archive.h"
#include "core/base/user_notice.h"
#include "engine/gfx/object_factory.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/material_library.h"
#include "engine/scene/scene_engine.h"
#include "simulation/objects/display_element.h"
#include "simulation/objects/process_area.h"
#include "simulation/runtime/executive.h"
#include "world/editor/editor_host.h"
#include "world/editor/editor_preferences.h"
#include "world/model/polygon.h"
#include "world/model/portal_pipe.h"
#include "world/model/portal_poly_object.h"
#include "world/model/shape_handle.h"
#include "world/model/shape_nodes.h"
#include "world/model/text_plane_painter.h"

#include <wx/image.h>

namespace tarvik {
namespace {

namespace fs = std::filesystem;

class QuietNotice : public UserNotice {
public:
    void Show(const std::string&, const std::string&) override {}
    bool Ask(const std::string&, const std::string&) override { return false; }
};

// What the block restores.
struct Settings {
    float fieldOfView;
    bool invertMouse;
    bool autoWalking;
    float light;
    int32_t escMode;
};

Settings Current()
{
    const WalkSettings& walk = TheSceneEngine.GetWalkSettings();
    return {PerspectiveFieldOfView, walk.flag, AutoWalkingEnabled, GetDefaultLights().directional.diffuse.x,
            walk.sixthValue};
}

void Apply(const Settings& settings)
{
    WalkSettings& walk = TheSceneEngine.GetWalkSettings();
    PerspectiveFieldOfView = settings.fieldOfView;
    walk.flag = settings.invertMouse;
    AutoWalkingEnabled = settings.autoWalking;
    GetDefaultLights().directional.diffuse = Vec4(settings.light, settings.light, settings.light, 1.0f);
    walk.sixthValue = settings.escMode;
}

const Settings Defaults{45.0f, false, true, 0.5f, 2};
const Settings Chosen{60.0f, true, false, 1.0f, 1};

class EditorHostSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("tarvik-editor-settings-" + std::to_string(getpid()));
        fs::create_directories(folder);
        for (const char* name : {"plant.sos", "plant.sos.dcs"})
            fs::copy_file(fs::path(TARVIK_SAMPLE_PLANT).parent_path() / name, folder / name,
                          fs::copy_options::overwrite_existing);
        previousNotice = SetUserNotice(&notice);
        // The start-up's material library counts the ids that hold materials.
        InstallMaterialLibrary();
        InstallSimulationDocument();
        document = std::make_unique<SimulationDocument>();
        g_TarvikDoc = document.get();
        g_CentralCommand.document = document.get();
        // The light factor is written only while an engine runs.
        ASSERT_TRUE(TheEditorHost.StartEngine(2));
    }
    void TearDown() override
    {
        TheEditorHost.StopEngine();
        Apply(Defaults);
        g_CentralCommand.document = nullptr;
        g_TarvikDoc = nullptr;
        document.reset();
        SetUserNotice(previousNotice);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    void Open(const fs::path& file)
    {
        g_CentralCommand.SetSimulationFile(file.string());
        document->Load();
    }

    fs::path folder;
    QuietNotice notice;
    UserNotice* previousNotice = nullptr;
    std::unique_ptr<SimulationDocument> document;
};

TEST_F(EditorHostSettings, SavedPlantCarriesTheBlockAndReadsItBackAtEachGate)
{
    Open(folder / "plant.sos");
    ASSERT_GT(GetSimulationExecutive().system.ItemCount(), 0u);
    Apply(Chosen);
    const fs::path saved = folder / "saved.sos";
    const std::string savedName = saved.string();
    ASSERT_TRUE(GetSimulationExecutive().Save(&savedName, nullptr, 0, false));

    // The block follows the version, the marker 1 and the IO-system codes;
    // each value is read with its own type, so a wrong tag fails the archive.
    auto openAtBlock = [&](Archive& archive) {
        if (!archive.Open(savedName, "r"))
            return false;
        archive.ReadFloat();
        archive.ReadLong();
        const int32_t codes = archive.ReadLong();
        for (int32_t i = 0; i < codes && archive.Good(); ++i)
            archive.ReadLong();
        return archive.Good();
    };
    {
        Archive archive;
        ASSERT_TRUE(openAtBlock(archive));
        const WalkSettings& walk = TheSceneEngine.GetWalkSettings();
        EXPECT_EQ(archive.ReadFloat(), 60.0f);
        EXPECT_EQ(archive.ReadFloat(), walk.GetForwardSpeed());
        EXPECT_EQ(archive.ReadLong(), 1);
        EXPECT_EQ(archive.ReadFloat(), walk.GetSideSpeed());
        EXPECT_EQ(archive.ReadFloat(), walk.GetVerticalSpeed());
        EXPECT_EQ(archive.ReadLong(), 0);
        EXPECT_EQ(archive.ReadFloat(), 1.0f);
        EXPECT_EQ(archive.ReadLong(), 1);
        EXPECT_TRUE(archive.Good());
    }

    // A reload of the saved file restores every value.
    Apply(Defaults);
    Open(saved);
    const Settings reloaded = Current();
    EXPECT_EQ(reloaded.fieldOfView, Chosen.fieldOfView);
    EXPECT_EQ(reloaded.invertMouse, Chosen.invertMouse);
    EXPECT_EQ(reloaded.autoWalking, Chosen.autoWalking);
    EXPECT_EQ(reloaded.light, Chosen.light);
    EXPECT_EQ(reloaded.escMode, Chosen.escMode);

    // Older files: the stored version, widened to double, is compared with
    // each gate (2.173f and 2.18f lie above their gates, 2.175f and 2.179f below).
    const struct {
        float version;
        bool flags;
        bool light;
        bool esc;
    } gates[] = {
        {2.172f, false, false, false}, {2.173f, true, false, false}, {2.174f, true, false, false},
        {2.175f, true, false, false},  {2.176f, true, true, false},  {2.179f, true, true, false},
        {2.18f, true, true, true},     {2.296f, true, true, true},
    };
    for (const auto& gate : gates) {
        SCOPED_TRACE(gate.version);
        Apply(Defaults);
        Archive archive;
        ASSERT_TRUE(openAtBlock(archive));
        ShellRuntimeLinks().Read3DWorldSettings(archive, gate.version);
        EXPECT_TRUE(archive.Good());
        const Settings read = Current();
        EXPECT_EQ(read.fieldOfView, Chosen.fieldOfView);
        EXPECT_EQ(read.invertMouse, gate.flags ? Chosen.invertMouse : Defaults.invertMouse);
        EXPECT_EQ(read.autoWalking, gate.flags ? Chosen.autoWalking : Defaults.autoWalking);
        EXPECT_EQ(read.light, gate.light ? Chosen.light : Defaults.light);
        EXPECT_EQ(read.escMode, gate.esc ? Chosen.escMode : Defaults.escMode);
    }
}


// Where each shape of the loaded plant hangs: below its process area's shape,
// or at the world root for an item of no area (or of an area without one).
void ExpectEveryShapeBelowItsArea()
{
    size_t shapes = 0;
    for (const auto& [id, item] : GetSimulationExecutive().system.Items()) {
        PortalShape* shape = ShapeOfItem(item.get());
        if (!shape)
            continue;
        ++shapes;
        SCOPED_TRACE(item->GetName());
        ASSERT_NE(shape->GetSlot(), nullptr);
        PortalShape* area = ShapeOfItem(item->processArea);
        EngineSlot* expected = area ? area->GetSlot() : TheSceneEngine.GetWorldRoot();
        EXPECT_EQ(shape->GetSlot()->GetRawParent(), expected);
        EXPECT_FALSE(shape->GetSlot()->IsDescendantOf(TheSceneEngine.GetGeometryRoot()));
    }
    // The yard, the pump house, its storeys, the stairway, the line and the apron.
    EXPECT_GE(shapes, 7u);
}

// A load, a second load and a new document each replace the items and their
// shapes: every shape is destroyed once, with its item (AddressSanitizer
// reports a second destruction or a slot left behind).
TEST_F(EditorHostSettings, PlantShapesHangBelowTheirAreasThroughEveryReload)
{
    Open(folder / "plant.sos");
    ASSERT_GT(GetSimulationExecutive().system.ItemCount(), 0u);
    {
        SCOPED_TRACE("first load");
        ExpectEveryShapeBelowItsArea();
    }
    // Items in an area are there, so the rule above is not only the root's.
    size_t inAreas = 0;
    for (const auto& [id, item] : GetSimulationExecutive().system.Items())
        if (ShapeOfItem(item.get()) && ShapeOfItem(item->processArea))
            ++inAreas;
    EXPECT_GE(inAreas, 3u);

    Open(folder / "plant.sos");
    {
        SCOPED_TRACE("second load");
        ExpectEveryShapeBelowItsArea();
    }
    // A new document: nothing of the plant is left in the scene.
    g_CentralCommand.SetSimulationFile("");
    document->New();
    EXPECT_EQ(GetSimulationExecutive().system.ItemCount(), 0u);
    EXPECT_TRUE(TheSceneEngine.GetWorldRoot()->GetChildren().empty());
    Open(folder / "plant.sos");
    SCOPED_TRACE("load after a new document");
    ExpectEveryShapeBelowItsArea();
}

// What a load does to the 3D side once the file was read: materials the last
// configuration left unheld are gone, the stairway and the line take the
// lights of the storey they stand in.
TEST_F(EditorHostSettings, LoadCleansMaterialsAndAppliesParentLights)
{
    int32_t leftBehind = 0;
    {
        // Unnamed: a name would hold it in the library's name index.
        auto material = std::make_unique<Material>(1);
        material->faceMappingU = 12345.0f;
        MaterialId id = MaterialId::New();
        leftBehind = id.GetId();
        TheMaterialContainer.Insert(id, std::move(material));
    }
    ASSERT_NE(TheMaterialContainer.GetById(leftBehind), nullptr);
    Open(folder / "plant.sos");
    const Material* after = TheMaterialContainer.GetById(leftBehind);
    EXPECT_TRUE(after == nullptr || after->faceMappingU != 12345.0f);

    SimulationObjectSystem& system = GetSimulationExecutive().system;
    size_t lit = 0;
    for (const auto& [id, item] : system.Items()) {
        PortalShape* shape = ShapeOfItem(item.get());
        PortalShape* area = ShapeOfItem(item->processArea);
        if (!shape || !area || !shape->GetNodes() || !(shape->IsStairway() || dynamic_cast<PortalPipe*>(shape)))
            continue;
        SCOPED_TRACE(item->GetName());
        ++lit;
        EXPECT_TRUE(shape->useParentLights);
        const ShapeNodeRecord& nodes = *shape->GetNodes();
        EXPECT_EQ(shape->IsStairway() ? nodes.interiorLights : nodes.exteriorLights, &area->interiorLights);
    }
    EXPECT_EQ(lit, 2u);
}

// Paints every element in one colour and counts the paintings.
class CountingPainter : public TextPlanePainter {
public:
    bool MakeWindow(NODrawingData&) override { return false; }
    bool AttachOrRedraw(NODrawingData&, void*) override { return false; }
    wxImage Paint(NODrawingData&, int edge) override
    {
        ++paintings;
        wxImage picture(edge, edge);
        picture.SetRGB(wxRect(0, 0, edge, edge), 200, 30, 30);
        return picture;
    }
    int paintings = 0;
};

// A text plane saved with the plant shows its element's picture as soon as
// the configuration is read again, before anything else refreshes it.
TEST_F(EditorHostSettings, ATextPlaneShowsItsElementRightAfterTheLoad)
{
    Open(folder / "plant.sos");
    NODrawingData* element = nullptr;
    for (const auto& [id, item] : GetSimulationExecutive().system.Items())
        for (const auto& candidate : item->drawing.elements)
            if (!element && candidate->variable && !candidate->item3D)
                element = candidate.get();
    ASSERT_NE(element, nullptr) << "the plant shows a live value";
    {
        ShapeContext context;
        context.parent = element;
        context.parentSlot = TheSceneEngine.GetWorldRoot();
        context.simObject = element->owner;
        auto plane = std::make_unique<PortalPolyObject>(context);
        plane->simplePlane = true;
        plane->noMaterialRefs = true;
        plane->wallTextureMode = 1;
        plane->textScale = 1.0f;
        plane->textTextureSize = 32;
        for (float y : {0.0f, 64.0f}) {
            OnePolygon ring(plane.get());
            for (const Vec3& p : {Vec3(0, y, 0), Vec3(64, y, 0), Vec3(64, y, 1), Vec3(0, y, 1)}) {
                PolygonVertex v;
                v.position = p;
                ring.vertices.push_back(v);
            }
            ring.closed = true;
            plane->polygons.push_back(ring);
        }
        plane->Refresh();
        element->item3D = std::make_unique<ShapeHandle>(std::move(plane));
    }
    const std::string saved = (folder / "text_plane.sos").string();
    ASSERT_TRUE(GetSimulationExecutive().Save(&saved, nullptr, 0, false));

    CountingPainter painter;
    TextPlanePainter* previous = SetTextPlanePainter(&painter);
    Open(saved);
    SetTextPlanePainter(previous);
    // The sample's own text planes come back beside this one, the one of 32 pixels.
    PortalPolyObject* read = nullptr;
    for (PortalPolyObject* plane : TextPolyObjects())
        if (plane->textTextureSize == 32)
            read = plane;
    ASSERT_NE(read, nullptr);
    EXPECT_NE(read->GetLinkedElement(), nullptr);
    const int planes = static_cast<int>(TextPolyObjects().size());
    EXPECT_EQ(painter.paintings, planes);
    ASSERT_NE(read->GetTextMaterial(), nullptr);
    ASSERT_NE(read->GetTextMaterial()->image, nullptr);
    EXPECT_EQ(read->GetTextMaterial()->textureSize, 32);
    // Nothing changed since: a second refresh paints nothing.
    EXPECT_FALSE(TheEditorHost.RefreshAllPolyObjectTexts());
    EXPECT_EQ(painter.paintings, planes);
}

} // namespace
} // namespace tarvik

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
