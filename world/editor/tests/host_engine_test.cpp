// The editor host without a display: the back end that each renderer kind
// gets, the start with its fallback to the dummy and the hardware flag, the
// shape services it installs, every service doing nothing while no engine
// runs, and where shapes hang in the scene tree.
#include "engine/gfx/sound.h"
#include "engine/render/dummy_backend.h"
#include "engine/render/gl/gfx_gl.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/material_library.h"
#include "engine/scene/scene_engine.h"
#include "sceneeditor/shell_services.h"
#include "simulation/objects/process_area.h"
#include "world/editor/editor_document.h"
#include "world/editor/editor_host.h"
#include "world/editor/graphics_backend.h"
#include "world/model/portal_empty.h"
#include "world/model/portal_ground.h"
#include "world/model/shape_file.h"
#include "world/model/shape_handle.h"
#include "world/model/shape_state.h"
#include "core/archive/archive.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace tarvik {
namespace {

bool RunsOnDummy()
{
    return TheObjectFactory && dynamic_cast<GFX_Dummy*>(TheObjectFactory->GetOwner()) != nullptr;
}

bool RunsOnOpenGL()
{
    return TheObjectFactory && dynamic_cast<gl::GFX_GL*>(TheObjectFactory->GetOwner()) != nullptr;
}

TEST(HostEngine, KindsZeroAndThreeMakeTheOpenGLBackEndAndEveryOtherTheDummy)
{
    const struct {
        int kind;
        bool openGL;
    } kinds[] = {{0, true}, {3, true}, {1, false}, {2, false}, {4, false}, {5, false}, {-1, false}, {1000, false}};
    for (const auto& row : kinds) {
        SCOPED_TRACE(row.kind);
        GFX* gfx = CreateGraphicsBackend(row.kind, nullptr);
        ASSERT_NE(gfx, nullptr);
        EXPECT_EQ(dynamic_cast<gl::GFX_GL*>(gfx) != nullptr, row.openGL);
        EXPECT_EQ(dynamic_cast<GFX_Dummy*>(gfx) != nullptr, !row.openGL);
        // The new back end is the one the engine reaches.
        ASSERT_NE(TheObjectFactory, nullptr);
        EXPECT_EQ(TheObjectFactory->GetOwner(), gfx);
        delete gfx;
        TheObjectFactory = nullptr;
    }
}

// Off screen the OpenGL back end runs on EGL (llvmpipe here); when it cannot
// make its context the engine falls back to the dummy, and the start still
// succeeds with the hardware flag clear.
TEST(HostEngine, StartTakesTheAskedBackEndOrFallsBackToTheDummy)
{
    const struct {
        int kind;
        bool failContext;
        bool hardware;
    } starts[] = {{3, false, true}, {0, false, true}, {3, true, false}, {2, false, false}, {5, false, false}};
    for (const auto& row : starts) {
        SCOPED_TRACE(std::to_string(row.kind) + (row.failContext ? " failing" : ""));
        gl::GFX_GL::failContextForTests = row.failContext;
        EXPECT_TRUE(TheEditorHost.StartEngine(row.kind));
        gl::GFX_GL::failContextForTests = false;
        EXPECT_EQ(EngineHardwareActive(), row.hardware);
        EXPECT_EQ(RunsOnOpenGL(), row.hardware);
        EXPECT_EQ(RunsOnDummy(), !row.hardware);
        EXPECT_NE(TheSceneEngine.GetWorldRoot(), nullptr);
        // The shape classes and the shape services are there from the start on.
        EXPECT_NE(dynamic_cast<ShapeRecordServices*>(GetItemShapeServices()), nullptr);
        EXPECT_NE(CreateShapeOfType(EmptyShapeCode, ShapeContext{}), nullptr);
        TheEditorHost.StopEngine();
        EXPECT_EQ(TheObjectFactory, nullptr);
        EXPECT_FALSE(EngineHardwareActive());
        EXPECT_EQ(GetItemShapeServices(), nullptr);
        EXPECT_EQ(TheSceneEngine.GetWorldRoot(), nullptr);
    }
}

class RecordingShell : public SceneEditorShell {
public:
    void SetProgressTotal(float total) override { calls.push_back("total " + std::to_string(total)); }
    void SetProgressValue(float value) override { calls.push_back("value " + std::to_string(value)); }
    std::vector<std::string> calls;
};

// Without an engine and without a document every service returns at once.
TEST(HostEngine, EveryServiceDoesNothingWithoutAnEngine)
{
    ASSERT_EQ(TheObjectFactory, nullptr);
    ASSERT_EQ(EditorDocumentPointer, nullptr);
    auto shell = std::make_unique<RecordingShell>();
    RecordingShell* recorded = shell.get();
    InstallSceneEditorShell(std::move(shell));
    const size_t materials = TheMaterialContainer.size();
    EditorHost& host = TheEditorHost;
    const std::pair<const char*, std::function<bool()>> services[] = {
        {"PlayEngineSound", [&] { host.PlayEngineSound("ding.wav", true); return true; }},
        {"StopEngineSounds", [&] { host.StopEngineSounds(); return true; }},
        {"CreateSoundObject", [&] { return host.CreateSoundObject() == nullptr; }},
        {"OpenSoundFile", [&] { return !host.OpenSoundFile(nullptr, "ding.wav"); }},
        {"PlaySoundObject", [&] { host.PlaySoundObject(nullptr, true); return true; }},
        {"StopSoundObject", [&] { host.StopSoundObject(nullptr); return true; }},
        {"SetSound3D", [&] { host.SetSound3D(nullptr, true); return true; }},
        {"SetSoundPosition", [&] { host.SetSoundPosition(nullptr, Vec3(1, 2, 3)); return true; }},
        {"SetSoundVolume", [&] { host.SetSoundVolume(nullptr, -100.0f); return true; }},
        {"GetSoundDuration", [&] { return host.GetSoundDuration(nullptr) == 0.0f; }},
        {"GetSoundPlayPosition", [&] { return host.GetSoundPlayPosition(nullptr) == 0.0f; }},
        {"SetSoundPlayPosition", [&] { host.SetSoundPlayPosition(nullptr, 0.5f); return true; }},
        {"ReleaseSoundObject", [&] { host.ReleaseSoundObject(nullptr); return true; }},
        {"DeleteEngineItem", [&] { host.DeleteEngineItem(nullptr); return true; }},
        {"EnsureProcessAreaAnchors", [&] { host.EnsureProcessAreaAnchors({}); return true; }},
        {"AttachShapeToProcessArea", [&] { host.AttachShapeToProcessArea(nullptr); return true; }},
        {"LinkShapeToSimObject", [&] { host.LinkShapeToSimObject(nullptr, nullptr, nullptr); return true; }},
        {"RemoveSceneMaterials", [&] { host.RemoveSceneMaterials(); return TheMaterialContainer.size() == materials; }},
        {"ReselectCurrentItem", [&] { host.ReselectCurrentItem(); return true; }},
        {"Set3DItemExistence", [&] { host.Set3DItemExistence(nullptr, false); return true; }},
        {"RefreshPolyObjectText", [&] { return !host.RefreshPolyObjectText(nullptr, true); }},
        {"RefreshAllPolyObjectTexts", [&] { return !host.RefreshAllPolyObjectTexts(); }},
        {"RefreshEditorOutput", [&] { host.RefreshEditorOutput(); return true; }},
        {"ResetSceneSlots", [&] { host.ResetSceneSlots(); return true; }},
        {"RefreshAllShapes", [&] { host.RefreshAllShapes(true); return recorded->calls.empty(); }},
        {"SetEditorViewToggles", [&] { host.SetEditorViewToggles(2, 2); return true; }},
        {"SetCameraOptionsTool", [&] { host.SetCameraOptionsTool(true); return true; }},
        {"SetWalkTool", [&] { host.SetWalkTool(true); return true; }},
        {"SetExclusionZoneTransition", [&] { return !host.SetExclusionZoneTransition(424242, 0, 0, true); }},
        {"ResizeEditorOutput", [&] {
             host.ResizeEditorOutput(300, 200);
             return host.resizePending && host.pendingWidth == 300 && host.pendingHeight == 200;
         }},
        {"StopEngine", [&] { host.StopEngine(); return TheObjectFactory == nullptr; }},
    };
    for (const auto& [name, call] : services)
        EXPECT_TRUE(call()) << name;
    EXPECT_EQ(TheObjectFactory, nullptr);
    EXPECT_EQ(EditorDocumentPointer, nullptr);
    EXPECT_EQ(host.outputWindow, nullptr);
    InstallSceneEditorShell(nullptr);
    host.resizePending = false;
    host.pendingWidth = host.pendingHeight = -1;
}

// An item hangs below its process area's anchor, at the root while the area
// has none, and leaves its old parent when it moves.
TEST(HostEngine, ShapesHangBelowTheirAreasAnchorOrAtTheRoot)
{
    ASSERT_TRUE(TheEditorHost.StartEngine(2));
    {
        ItemShapeServices& services = *GetItemShapeServices();
        ProcessArea area;
        ProcessArea inside;
        inside.SetProcessArea(&area);
        inside.drawing.shape3D = services.MakeEmptyShape(&inside, true);
        PortalShape* shape = ShapeOfItem(&inside);
        ASSERT_NE(shape, nullptr);
        EngineSlot* slot = shape->GetSlot();
        EngineSlot* root = TheSceneEngine.GetWorldRoot();

        // The area has no anchor yet.
        services.HangItemUnderArea(&inside);
        EXPECT_EQ(slot->GetRawParent(), root);
        auto countIn = [&](EngineSlot* parent) {
            return std::count(parent->GetChildren().begin(), parent->GetChildren().end(), slot);
        };
        EXPECT_EQ(countIn(root), 1);

        area.drawing.shape3D = services.MakeEmptyShape(&area, true);
        services.HangItemUnderArea(&area);
        EngineSlot* anchor = ShapeOfItem(&area)->GetSlot();
        EXPECT_EQ(anchor->GetRawParent(), root);
        services.HangItemUnderArea(&inside);
        services.HangItemUnderArea(&inside);
        EXPECT_EQ(slot->GetRawParent(), anchor);
        EXPECT_EQ(countIn(anchor), 1);
        EXPECT_EQ(countIn(root), 0);

        // Linked to an object outside any area, the slot hangs at the world
        // root, as a read or attached shape does: without a parent it would
        // be neither drawn nor saved.
        ProcessArea outside;
        TheEditorHost.LinkShapeToSimObject(shape, &outside, nullptr);
        EXPECT_EQ(shape->GetSimObject(), &outside);
        EXPECT_EQ(slot->GetRawParent(), root);
        EXPECT_EQ(countIn(anchor), 0);
        EXPECT_EQ(countIn(root), 1);
        // Linked back to the inner object, it returns below the anchor.
        TheEditorHost.LinkShapeToSimObject(shape, &inside, nullptr);
        EXPECT_EQ(slot->GetRawParent(), anchor);

        // Every further object of a chain gets an empty inside the first one's anchor.
        ProcessArea first;
        ProcessArea second;
        TheEditorHost.EnsureProcessAreaAnchors({&first, &second});
        ASSERT_NE(ShapeOfItem(&first), nullptr);
        ASSERT_NE(ShapeOfItem(&second), nullptr);
        EXPECT_EQ(ShapeOfItem(&second)->GetSlot()->GetRawParent(), ShapeOfItem(&first)->GetSlot());
        second.drawing.shape3D.reset();
        first.drawing.shape3D.reset();
        inside.drawing.shape3D.reset();
        area.drawing.shape3D.reset();
    }
    TheEditorHost.StopEngine();
}

// The node switch holds for the read alone, also when the record is damaged;
// a read shape has its box fitted.
TEST(HostEngine, ShapeRecordsReadWithTheAskedNodeSwitchAndRestoreIt)
{
    ASSERT_TRUE(TheEditorHost.StartEngine(2));
    std::string record;
    {
        PortalEmpty empty(ShapeContext{}, true, true);
        empty.position = Vec3(3, 2, 1);
        MemoryStream out;
        {
            Archive archive(&out, true);
            EXPECT_TRUE(TheEditorHost.WriteShapeToArchive(archive, empty));
        }
        record = std::string(out.View());
    }
    for (bool createNodes : {false, true}) {
        for (bool damaged : {false, true}) {
            SCOPED_TRACE(std::string(createNodes ? "nodes" : "no nodes") + (damaged ? ", damaged" : ""));
            g_CreateShapeNodes = !createNodes;
            const std::string bytes = damaged ? record.substr(0, record.size() / 2) : record;
            MemoryStream in{std::string_view(bytes)};
            Archive archive(&in, false);
            std::unique_ptr<PortalShape> read;
            EXPECT_EQ(TheEditorHost.ReadShapeFromArchive(archive, CurrentFileVersion, read, ShapeContext{}, createNodes),
                      !damaged);
            EXPECT_EQ(read != nullptr, !damaged);
            EXPECT_EQ(g_CreateShapeNodes, !createNodes);
            if (read) {
                EXPECT_EQ(read->overlayNode != nullptr, createNodes);
            }
        }
    }
    g_CreateShapeNodes = true;
    TheEditorHost.StopEngine();
}

// Deleting the document's selected item leaves it without a selection;
// deleting another item keeps the selection.
TEST(HostEngine, DeletingTheSelectedItemClearsTheSelection)
{
    ASSERT_TRUE(TheEditorHost.StartEngine(2));
    EditorDocumentPointer = new CEditorDocument;
    auto* selected = new PortalEmpty(ShapeContext{}, false, false);
    auto* other = new PortalEmpty(ShapeContext{}, false, false);
    EditorDocumentPointer->selectedItem = selected;
    TheEditorHost.DeleteEngineItem(other);
    EXPECT_EQ(EditorDocumentPointer->selectedItem, selected);
    TheEditorHost.DeleteEngineItem(selected);
    EXPECT_EQ(EditorDocumentPointer->selectedItem, nullptr);
    // The engine's stop deletes the document.
    TheEditorHost.StopEngine();
    EXPECT_EQ(EditorDocumentPointer, nullptr);
}

// A shape that does not exist is left out of every view: its two mesh nodes
// are hidden, and shown again when it exists.
TEST(HostEngine, ItemExistenceHidesAndShowsTheShapesNodes)
{
    ASSERT_TRUE(TheEditorHost.StartEngine(2));
    {
        PortalGround ground(ShapeContext{}, 40.0f, 24.0f, false);
        ASSERT_NE(ground.InteriorMesh(), nullptr);
        ASSERT_NE(ground.ExteriorMesh(), nullptr);
        for (bool exists : {false, true, false, true}) {
            TheEditorHost.Set3DItemExistence(&ground, exists);
            EXPECT_EQ(ground.IsHidden(), !exists) << exists;
            EXPECT_EQ(ground.InteriorMesh()->hidden, !exists);
            EXPECT_EQ(ground.ExteriorMesh()->hidden, !exists);
        }
    }
    TheEditorHost.StopEngine();
}

} // namespace
} // namespace tarvik
