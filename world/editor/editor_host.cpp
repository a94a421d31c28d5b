/*
 * Carries calls from the rest of the program into the 3D world and runs the life cycle that those
 * calls depend on. StartEngine brings up the engine and installs the shape services,
 * CreateEditorWindows then makes the document and, in the editor layout, the output window and
 * tool panes, and StopEngine takes all of it down and puts the earlier services back. The
 * selection is held twice, as the document's selectedItem and the host's currentItem, and the
 * methods here keep the two in step. Shapes are tied to simulation objects through slots: a shape
 * hangs below the slot found for its object, with the world root as the fallback. Sound calls go
 * through the running engine's sound system, which is looked up anew for each call.
 */
#include "world/editor/editor_host.h"

#include "core/archive/archive.h"
#include "engine/gfx/media.h"
#include "engine/gfx/sound.h"
#include "engine/render/engine_data.h"
#include "engine/render/engine_start.h"
#include "engine/render/redraw_hold.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/flash_modifier.h"
#include "engine/scene/material_library.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/version_gate.h"
#include "engine/scene/walk_data.h"
#include "sceneeditor/engine_editor.h"
#include "sceneeditor/shell_services.h"
#include "simulation/objects/process_area.h"
#include "simulation/objects/simobj_base.h"
#include "simulation/objects/type_names.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/message_log.h"
#include "world/editor/editor_document.h"
#include "world/editor/editor_marker_nodes.h"
#include "world/editor/editor_preferences.h"
#include "world/editor/graphics_backend.h"
#include "world/editor/output_window.h"
#include "world/export/vrml_exporter.h"
#include "world/meshgen/bilinear_form.h"
#include "world/meshgen/floor_ceiling.h"
#include "world/meshgen/pipe_generator.h"
#include "world/meshgen/poly_skin.h"
#include "world/meshgen/stairway.h"
#include "world/meshgen/walls.h"
#include "world/model/portal_area.h"
#include "world/model/portal_empty.h"
#include "world/model/portal_ground.h"
#include "world/model/portal_pipe.h"
#include "world/model/portal_poly_object.h"
#include "world/model/portal_process_area.h"
#include "world/model/portal_stairway.h"
#include "world/model/shape_file.h"
#include "world/model/shape_handle.h"
#include "world/model/shape_state.h"

#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace tarvik {

namespace {

// Dropped to false before each start and after each stop, so a failed start cannot leave the
// answer of an earlier run behind.
bool hardwareActive = false;
bool editorLayout = false;
// Borrowed from the shell and not deleted here; the toolbar methods test it for null before each
// use.
wxFrame* mainFrame = nullptr;

// Looked up at each call and not kept, so that no pointer into a stopped engine survives; the
// callers take null as "no sound".
SND* SoundSystem()
{
    return EngineRuns() ? TheObjectFactory->GetOwner()->GetSoundSystem() : nullptr;
}

// The item's slot, null for none.
EngineSlot* SlotOf(const EngineItem* item)
{
    return item ? item->GetSlot() : nullptr;
}

// The shape services of the simulation objects, the program's one set: the
// records through the world model's part, the rest through the host. Without
// an engine items get no shapes of their own.
class HostShapeServices final : public ShapeRecordServices {
public:
    std::unique_ptr<ItemShape> MakeEmptyShape(SimObjBase* owner, bool isProcessArea) override
    {
        if (!EngineRuns())
            return nullptr;
        ShapeContext context;
        context.parentSlot = ShapeParentSlotFor(owner);
        context.simObject = owner;
        // A process area's anchor carries the walk data of the area and
        // holds the shapes of the objects inside it.
        return std::make_unique<ShapeHandle>(std::make_unique<PortalEmpty>(context, isProcessArea, isProcessArea));
    }
    std::unique_ptr<ItemShape> CopyShape(const ItemShape& shape, SimObjBase* owner, bool link) override
    {
        // Only a ShapeHandle that holds a shape can be copied; any other ItemShape, or an empty
        // handle, gives null, so callers must expect an object without a shape.
        auto* handle = dynamic_cast<const ShapeHandle*>(&shape);
        if (!handle || !handle->Get())
            return nullptr;
        std::unique_ptr<PortalShape> copy = handle->Get()->Clone(g_CreateShapeNodes);
        if (!copy)
            return nullptr;
        copy->SetSimObject(owner);
        // Without the link the copy knows its object, but this method does not move its slot; the
        // caller has to place it. With the link, the null second object makes LinkShapeToSimObject
        // hang the slot as well.
        if (link)
            TheEditorHost.LinkShapeToSimObject(copy.get(), owner, nullptr);
        return std::make_unique<ShapeHandle>(std::move(copy));
    }
    void HangItemUnderArea(SimObjBase* item) override { TheEditorHost.AttachShapeToProcessArea(ShapeOfItem(item)); }
};

HostShapeServices& ShapeServices()
{
    // Made at the first call and then the same object for the whole run; StopEngine relies on that
    // when it compares addresses to see whether these services are still the installed ones.
    static HostShapeServices services;
    return services;
}

// What was installed when the engine started, put back when it stops.
ItemShapeServices* servicesBefore = nullptr;

// The slot a shape of the object hangs below, never the shape's own slot or
// one below it.
EngineSlot* TargetSlotFor(const SimObjBase* object, const EngineSlot* slot)
{
    // Hanging a slot below itself or below its own descendant would turn the tree into a loop. For
    // a slot S with a child C, a target of S or C is therefore replaced by the world root, while
    // an unrelated target is kept. If S is itself the world root, the replacement equals S and the
    // answer is null.
    EngineSlot* target = ShapeParentSlotFor(object);
    if (target == slot || (target && target->IsDescendantOf(slot)))
        target = TheSceneEngine.GetWorldRoot();
    return target == slot ? nullptr : target;
}

} // namespace

ItemShapeServices& EditorShapeServices()
{
    // The classes are registered before the services are handed out, since reading a shape record
    // needs them. Code that only compares the address uses ShapeServices() and skips this step.
    RegisterShapeClasses();
    return ShapeServices();
}

wxFrame* EditorMainFrame()
{
    return mainFrame;
}

void SetEditorMainFrame(wxFrame* frame)
{
    mainFrame = frame;
}

bool EngineHardwareActive()
{
    return hardwareActive;
}

void SetEngineHardwareActive(bool active)
{
    hardwareActive = active;
}

bool IsEditorLayout()
{
    return editorLayout;
}

void SetEditorLayout(bool editor)
{
    editorLayout = editor;
}

bool EditorHost::StartEngine(int rendererType, InstanceHandle)
{
    // The engine run-time opens the log, makes the back end through
    // CreateGraphicsBackend, falls back to the dummy when that does not
    // start, and builds the scene graph once the back end that stays is
    // known, so that the graph holds nothing of a dropped one.
    hardwareActive = false;
    // On failure nothing has been installed yet, so there is nothing to undo and the shape
    // services in force stay as they were.
    if (!tarvik::StartEngine(rendererType))
        return false;
    hardwareActive = HasVideoOutput();
    // The services that were in force are remembered here, so each successful start needs its
    // StopEngine before the next one; a second start in a row would remember the host's own set as
    // the earlier one.
    servicesBefore = SetItemShapeServices(&EditorShapeServices());
    return true;
}

void EditorHost::CreateEditorWindows(const std::string&, wxWindow* second, int, wxWindow* parent, wxWindow* third)
{
    // The document's load and new call this each time; the editor's windows
    // are made once per engine run.
    if (EditorDocumentPointer)
        return;
    currentItem = nullptr;
    HostWindows = {parent, second, third};
    // Owned through EditorDocumentPointer from here on; StopEngine deletes it. The pointer also
    // serves as the mark that the windows exist, which the test at the top of this method reads.
    auto* document = new CEditorDocument;
    EditorDocumentPointer = document;
    document->hostWindow = second;
    outputWindow = nullptr;
    // An editor layout without a parent window still gets its document, mode and ready flag, but
    // neither an output window nor panes. A resize asked for then stays pending, because
    // ApplyPendingResize stops at the null window.
    if (editorLayout && parent) {
        wxSize size = parent->GetClientSize();
        // Each side is raised to at least 128 on its own, because a parent that has not been laid
        // out yet can report a tiny client area: 90 x 600 becomes 128 x 600.
        size.x = std::max(size.x, 128);
        size.y = std::max(size.y, 128);
        outputWindow = new wxOutputWnd(document, parent, size);
        outputWindow->Hide();
        if (MakeToolPanes)
            MakeToolPanes(*document);
    }
    walkWindow = nullptr;
    if (editorLayout) {
        document->SetMode(ModeDefault);
        editorReady = true;
        // The size asked for while the editor was not ready lands now.
        blocked = false;
        ApplyPendingResize();
    }
    TheEngineEditor.SetParentWindow(mainFrame);
}

// The order matters: whatever may still refer to slots or the back end goes first, then the
// document, then the services, and the engine itself last. Moving the engine's stop further up
// would leave the earlier steps working on a scene graph that is gone.
void EditorHost::StopEngine()
{
    DeleteCoordinateAxesNode();
    MeshGeneratorWalls::DestroyInstance();
    MeshGeneratorFloor::DestroyInstance();
    MeshGeneratorCeiling::DestroyInstance();
    MeshGeneratorPolySkin::DestroyInstance();
    MeshGeneratorBilinearForm::DestroyInstance();
    MeshGeneratorStairway::DestroyInstance();
    MeshGeneratorPipe::DestroyInstance();
    ReleaseNewShapes();
    if (CEditorDocument* document = EditorDocumentPointer) {
        // The output window lets go of the engine while both the document and the engine still
        // exist.
        if (document->outputWindow)
            document->outputWindow->ReleaseEngine();
        // Cleared before the delete, so that code reached from the destructor finds no current
        // document instead of a half-destroyed one.
        EditorDocumentPointer = nullptr;
        delete document;
    }
    // The scene graph and then the back end (the engine run-time's order).
    if (GetItemShapeServices() == &ShapeServices())
        SetItemShapeServices(servicesBefore);
    // If someone else has installed other services since the start, those stay in force and the
    // remembered pointer is simply dropped.
    servicesBefore = nullptr;
    TheEngineEditor.SetParentWindow(nullptr);
    tarvik::StopEngine();
    hardwareActive = false;
    outputWindow = nullptr;
    editorReady = false;
    // Back to the state before CreateEditorWindows: resizes are recorded again but not applied
    // until the next editor is ready.
    blocked = true;
    currentItem = nullptr;
}

// Both selection pointers are plain pointers, so they are cleared before the item goes; otherwise
// the next SelectItem would end the flash of a deleted item. The caller must own the item and not
// use it afterwards.
void EditorHost::DeleteEngineItem(EngineItem* item)
{
    if (!item)
        return;
    if (EditorDocumentPointer && EditorDocumentPointer->selectedItem == item)
        EditorDocumentPointer->selectedItem = nullptr;
    if (currentItem == item)
        currentItem = nullptr;
    delete item;
}

void EditorHost::ResizeEditorOutput(int width, int height)
{
    // Only the latest size is kept: 800 x 600 followed by 640 x 480 before the editor is ready
    // ends in a single resize to 640 x 480.
    resizePending = true;
    pendingWidth = width;
    pendingHeight = height;
    ApplyPendingResize();
}

void EditorHost::ApplyPendingResize()
{
    if (!resizePending || !editorReady || blocked || !outputWindow)
        return;
    // A negative size is not applied and the request stays pending until a later call replaces it.
    // Zero passes.
    if (pendingWidth < 0 || pendingHeight < 0)
        return;
    resizePending = false;
    outputWindow->SetSize(pendingWidth, pendingHeight);
}

bool EditorHost::WriteShapeToArchive(Archive& archive, PortalShape& shape)
{
    return WriteShapeFile(archive, shape);
}

bool EditorHost::ReadShapeFromArchive(Archive& archive, float version, std::unique_ptr<PortalShape>& out,
                                      const ShapeContext& context, bool createNodes)
{
    bool read = false;
    {
        // The switch covers the inner block only, so the bounding box below is computed with the
        // caller's own node setting in force again.
        ShapeNodeSwitch nodeSwitch(createNodes);
        read = ReadShapeFile(archive, version, out, context);
    }
    // A read can succeed and still yield no shape, so both the result and the pointer are tested;
    // the caller has to do the same.
    if (read && out)
        out->UpdateBoundingBox();
    return read;
}

// The order and the width of these values are the file format. ReadSceneSettings takes them back
// in the same sequence, so a value added, dropped or moved here has to be matched there.
void EditorHost::WriteSceneSettings(Archive& archive)
{
    const WalkSettings& walk = TheSceneEngine.GetWalkSettings();
    archive.WriteFloat(PerspectiveFieldOfView);
    archive.WriteFloat(walk.GetForwardSpeed());
    archive.WriteLong(walk.flag ? 1 : 0);
    archive.WriteFloat(walk.GetSideSpeed());
    archive.WriteFloat(walk.GetVerticalSpeed());
    archive.WriteLong(AutoWalkingEnabled ? 1 : 0);
    // Only the red part of the default light is looked at, and it is stored as on or off: a
    // diffuse red of 0.4 is written as 1.0 and comes back as full white. Without an engine 0.0 is
    // written.
    const bool lit = EngineRuns() && GetDefaultLights().directional.diffuse.x != 0.0f;
    archive.WriteFloat(lit ? 1.0f : 0.0f);
    archive.WriteLong(walk.sixthValue);
}

// The field of view is in every version; the later groups are read only when the file is new
// enough to hold them, since reading an absent value would shift everything after it. A file of
// version 2.174, for example, gives the field of view and the walk block, while the default light
// and sixthValue keep what they had.
void EditorHost::ReadSceneSettings(Archive& archive, float fileVersion)
{
    const float v = fileVersion;
    WalkSettings& walk = TheSceneEngine.GetWalkSettings();
    PerspectiveFieldOfView = archive.ReadFloat();
    if (VersionAbove(v, 2.173)) {
        archive.ReadFloat(); // the eye height: the scene's walk settings keep their own
        // Only the number 1 counts as on; any other stored number reads as off.
        walk.flag = archive.ReadLong() == 1;
        // These two floats are read and thrown away to keep the position in the archive; the scene
        // keeps its own side and vertical speeds.
        archive.ReadFloat();
        archive.ReadFloat();
        AutoWalkingEnabled = archive.ReadLong() == 1;
    }
    if (VersionAbove(v, 2.175)) {
        const float light = archive.ReadFloat();
        GetDefaultLights().directional.diffuse = Vec4(light, light, light, 1.0f);
    }
    if (VersionAbove(v, 2.179))
        walk.sixthValue = archive.ReadLong();
}

void EditorHost::PlayEngineSound(const std::string& fileName, bool loop)
{
    SND* sound = SoundSystem();
    if (!sound)
        return;
    ObjectSound* current = sound->NewCurrentSound();
    if (!current)
        return;
    // The sounds that the program ships ("ding.wav") come from its own bytes.
    bool opened = false;
    // The embedded bytes are asked for first, so a shipped sound wins over a file of the same name
    // on disk.
    const std::string_view embedded = EmbeddedEngineFile(fileName);
    if (!embedded.empty()) {
        std::istringstream in{std::string(embedded)};
        opened = LoadMediaStream(*current, in, fileName);
    } else {
        std::string problem;
        opened = OpenMediaFile(*current, fileName, &problem);
        // The message is posted whether or not the file was opened, since a problem text does not
        // by itself mean failure; the result alone decides about playing.
        if (!problem.empty())
            GetMessageLog().PostText(problem);
    }
    if (opened) {
        current->Enable3D(false);
        current->Play(loop);
    }
}

void EditorHost::StopEngineSounds()
{
    SND* sound = SoundSystem();
    if (!sound)
        return;
    if (ObjectSound* current = sound->GetCurrentSound())
        current->Stop();
}

std::unique_ptr<ObjectSound> EditorHost::CreateSoundObject()
{
    SND* sound = SoundSystem();
    return sound ? sound->CreateSound() : nullptr;
}

bool EditorHost::OpenSoundFile(ObjectSound* sound, const std::string& fileName)
{
    std::string problem;
    // A null sound ends the test before the file is touched, so the answer is false and no message
    // is posted.
    const bool opened = sound && OpenMediaFile(*sound, fileName, &problem);
    if (!problem.empty())
        GetMessageLog().PostText(problem); // a sound past the cap
    return opened;
}

void EditorHost::PlaySoundObject(ObjectSound* sound, bool loop)
{
    if (sound)
        sound->Play(loop);
}

void EditorHost::StopSoundObject(ObjectSound* sound)
{
    if (sound)
        sound->Stop();
}

void EditorHost::SetSound3D(ObjectSound* sound, bool on)
{
    if (sound)
        sound->Enable3D(on);
}

void EditorHost::SetSoundPosition(ObjectSound* sound, const Vec3& position)
{
    if (!sound)
        return;
    sound->SetPosition3D(position);
    if (SND* system = sound->GetSystem())
        system->CommitListener();
}

void EditorHost::SetSoundVolume(ObjectSound* sound, float volume)
{
    if (sound)
        sound->SetVolume(volume);
}

float EditorHost::GetSoundDuration(ObjectSound* sound)
{
    return sound ? sound->GetDuration() : 0.0f;
}

float EditorHost::GetSoundPlayPosition(ObjectSound* sound)
{
    return sound ? sound->GetPositionFraction() : 0.0f;
}

void EditorHost::SetSoundPlayPosition(ObjectSound* sound, float fraction)
{
    if (sound)
        sound->SetPositionFraction(fraction);
}

void EditorHost::ReleaseSoundObject(std::unique_ptr<ObjectSound> sound)
{
    if (!sound)
        return;
    // A sound whose engine has stopped has no system to go back to.
    SND* system = SoundSystem();
    // Only the system that the sound belongs to may take it back. In every other case, such as
    // after an engine restart, the sound is deleted by its own unique_ptr when this method
    // returns.
    if (system && sound->GetSystem() == system)
        system->DeleteSound(std::move(sound));
}

void EditorHost::EnsureProcessAreaAnchors(const std::vector<SimObjBase*>& objects)
{
    // The first object is the parent of all the others, so without it nothing is done at all; a
    // null further down the list is only skipped.
    if (objects.empty() || !objects.front() || !GetItemShapeServices())
        return;
    ItemShapeServices& services = *GetItemShapeServices();
    SimObjBase* first = objects.front();
    if (!ShapeOfItem(first))
        first->drawing.shape3D = services.MakeEmptyShape(first, first->IsKindOf(kTypeProcessArea));
    EngineSlot* firstSlot = SlotOf(ShapeOfItem(first));
    // Unlike the first object, these do not keep a shape they already have: the assignment deletes
    // it and puts a new empty in its place.
    for (size_t i = 1; i < objects.size(); ++i) {
        SimObjBase* object = objects[i];
        if (!object)
            continue;
        ShapeContext context;
        context.parentSlot = firstSlot;
        context.simObject = object;
        const bool area = object->IsKindOf(kTypeProcessArea);
        object->drawing.shape3D = std::make_unique<ShapeHandle>(std::make_unique<PortalEmpty>(context, area, area));
    }
}

void EditorHost::AttachShapeToProcessArea(PortalShape* shape)
{
    EngineSlot* slot = SlotOf(shape);
    if (!slot)
        return;
    // An area without an anchor (a new one, or one read without its shape)
    // holds nothing: its objects hang at the root until it gets one.
    if (EngineSlot* target = TargetSlotFor(shape->GetSimObject(), slot))
        slot->MoveBelow(target);
}

void EditorHost::LinkShapeToSimObject(PortalShape* shape, SimObjBase* object, SimObjBase* second)
{
    if (!shape)
        return;
    shape->SetSimObject(object);
    shape->SetParentObject(second);
    // With a second object the shape only records both objects and its slot stays where it is; the
    // move below applies to shapes that stand for a single object.
    if (second)
        return;
    EngineSlot* slot = SlotOf(shape);
    if (!slot)
        return;
    // The same parent as a read shape's: a slot without one is neither drawn
    // nor saved with the scene.
    slot->MoveBelow(TargetSlotFor(object, slot));
}

void EditorHost::RemoveSceneMaterials()
{
    // Guarded because the call may come when no engine is running.
    if (EngineRuns())
        TheMaterialContainer.Purge();
}

void EditorHost::ReselectCurrentItem()
{
    CEditorDocument* document = EditorDocumentPointer;
    if (!document)
        return;
    if (document->selectedItem)
        SelectItem(document->selectedItem, true);
    else
        document->SetMode(ModeDefault);
}

void EditorHost::Set3DItemExistence(EngineItem* item, bool exists)
{
    auto* shape = dynamic_cast<PortalShape*>(item);
    if (!shape)
        return;
    // Both sides of the shape are switched together, and either node may be missing. Hiding keeps
    // the nodes, so showing the item again needs no rebuild.
    if (ShapeNodeRecord* nodes = shape->GetNodes()) {
        for (SceneNode* node : {nodes->interiorNode.get(), nodes->exteriorNode.get()})
            if (node)
                node->hidden = !exists;
    }
    if (walkWindow)
        SetWalkItemExistence(item, exists);
}

void EditorHost::ApplyParentLights()
{
    ApplyParentLightsInScene();
}

bool EditorHost::RefreshPolyObjectText(PortalShape* polyObject, bool flag)
{
    auto* poly = dynamic_cast<PortalPolyObject*>(polyObject);
    return poly && poly->RefreshNodeText(flag);
}

bool EditorHost::RefreshAllPolyObjectTexts()
{
    // A copy: painting an element must not disturb the walk over the set.
    const std::vector<PortalPolyObject*> objects(TextPolyObjects().begin(), TextPolyObjects().end());
    bool changed = false;
    // The call stands to the left of the || on purpose: the other way round, the first changed
    // object would short-circuit the rest and their texts would not be painted.
    for (PortalPolyObject* poly : objects)
        changed = RefreshPolyObjectText(poly, false) || changed;
    return changed;
}

void EditorHost::RefreshEditorOutput()
{
    // The editor view is left alone while the walk view is open.
    if (WalkModeActive || !outputWindow)
        return;
    outputWindow->Refresh(false);
}

void EditorHost::ResetSceneSlots()
{
    EngineSlot::RefreshWorldRoot();
}

void EditorHost::RefreshAllShapes(bool withProgress)
{
    EngineSlot* root = TheSceneEngine.GetWorldRoot();
    if (!root)
        return;
    SceneEditorShell& shell = GetSceneEditorShell();
    float counter = 0.0f;
    // Depth first with an explicit stack, so that a deep tree cannot exhaust
    // the call stack; a slot's items go before its children.
    struct Frame {
        EngineSlot* slot;
        std::vector<EngineSlot*> children;
        size_t next = 0;
    };
    // Refreshes the shapes of one slot and returns the frame for walking its children. Children
    // and items are copied first, so that a refresh which adds or removes entries does not
    // invalidate the loops.
    auto enter = [&](EngineSlot* slot) {
        Frame frame{slot, std::vector<EngineSlot*>(slot->GetChildren().begin(), slot->GetChildren().end())};
        if (withProgress)
            shell.SetProgressTotal(static_cast<float>(slot->GetItems().size() + frame.children.size()) - 1.0f);
        const std::vector<EngineItem*> items(slot->GetItems().begin(), slot->GetItems().end());
        for (EngineItem* item : items) {
            if (auto* shape = dynamic_cast<PortalShape*>(item)) {
                shape->Refresh();
                if (withProgress)
                    shell.SetProgressValue(counter);
                counter += 1.0f;
            }
        }
        return frame;
    };
    std::vector<Frame> stack;
    stack.push_back(enter(root));
    while (!stack.empty()) {
        Frame& top = stack.back();
        // Each round enters one more child or closes the slot on top. For a root with children A
        // and B, where A has a child A1, the slots are entered in the order root, A, A1, B.
        if (top.next < top.children.size()) {
            EngineSlot* child = top.children[top.next++];
            // The push may move the frames in memory, so top must not be used after it; the next
            // round fetches it again.
            stack.push_back(enter(child));
            continue;
        }
        stack.pop_back();
        // A finished child slot counts as one progress step, like a shape; the root, whose removal
        // empties the stack, does not.
        if (!stack.empty()) {
            if (withProgress)
                shell.SetProgressValue(counter);
            counter += 1.0f;
        }
    }
}

void EditorHost::SetEditorViewToggles(int cameraMode, int cameraFreeze)
{
    if (!EditorDocumentPointer || !outputWindow || !outputWindow->GetView())
        return;
    // The camera's recomputation redraws the editor view once, when the
    // hold ends.
    RedrawHold hold(outputWindow);
    ApplyEditorViewToggles(outputWindow->GetPerspectiveView(), cameraMode, cameraFreeze);
}

void EditorHost::SetCameraOptionsTool(bool on)
{
    wxToolBar* toolbar = mainFrame ? mainFrame->GetToolBar() : nullptr;
    if (!toolbar)
        return;
    // ToggleTool changes only the button's look and sends no tool event, so this cannot trigger
    // the command behind the button.
    toolbar->ToggleTool(kCameraOptionsToolId, on);
    toolbar->Refresh(false);
}

void EditorHost::SetWalkTool(bool on)
{
    wxToolBar* toolbar = mainFrame ? mainFrame->GetToolBar() : nullptr;
    if (!toolbar)
        return;
    toolbar->ToggleTool(kWalkToolId, on);
    toolbar->Refresh(false);
}

// Every step of the lookup may fail, and each failure answers false with nothing changed: no shape
// for the object, no walk data, or an index out of range.
bool EditorHost::SetExclusionZoneTransition(int32_t objectId, int zone, int transition, bool enabled)
{
    SimObjBase* object = GetSimulationExecutive().system.FindItem(objectId);
    PortalShape* anchor = ShapeOfItem(object);
    if (!anchor)
        return false;
    WalkDataReference& walk = anchor->GetWalkData();
    if (!walk.Get())
        return false;
    ExclusionZones& zones = walk->GetZones();
    // Both indexes count from 0, zone over the layers and transition over the zones in that layer.
    // With two layers, zone 1 is the last one accepted and 2 is refused; the check must come
    // before the cast to size_t, which would turn -1 into a huge index.
    if (zone < 0 || zone >= zones.LayerCount())
        return false;
    const ExclusionZoneLayer& layer = zones.layers[static_cast<size_t>(zone)];
    if (transition < 0 || transition >= static_cast<int>(layer.zones.size()))
        return false;
    return zones.SetZoneAffectsWalking(zone, transition, enabled, walk->GetWalkGraph());
}

namespace {

bool AskExportFile(std::string& folder, std::string& fileName)
{
    // wxFD_CHANGE_DIR makes the chosen folder the working directory of the whole process, so
    // relative paths resolve there afterwards.
    wxFileDialog dialog(nullptr, "Save as VRML", "", "", "VRML Files (*.wrl)|*.wrl",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT | wxFD_CHANGE_DIR);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    folder = dialog.GetDirectory().utf8_string();
    fileName = dialog.GetFilename().utf8_string();
    return true;
}

} // namespace

EditorHost::ExportFileChooser EditorHost::chooseExportFile = &AskExportFile;

void EditorHost::ExportSceneAsVRML()
{
    std::string folder;
    std::string name;
    // Called without a null test, so whoever replaces the chooser must always leave a function in
    // it.
    if (!chooseExportFile(folder, name))
        return;
    // Handles the events that are waiting, such as the repaint where the dialog was, before the
    // export occupies the thread.
    wxYield();
    wxBeginBusyCursor();
    // Copied from the preferences at every export, so a change made since the last one takes
    // effect.
    TheVRMLExporter.switchYZ = TheEditorPreferences.vrmlSwitchYZ;
    TheVRMLExporter.skipInvisible = TheEditorPreferences.vrmlSkipInvisible;
    TheVRMLExporter.Export(folder, name);
    wxEndBusyCursor();
}

namespace {

// The editing mode that edits a selected item of this kind.
unsigned ModeForItem(const EngineItem* item)
{
    // The first match wins, and dynamic_cast also accepts derived classes, so a class derived from
    // another one in this list has to be tested before it. A null item or one of any other class
    // gives ModeDefault.
    if (dynamic_cast<const PortalGround*>(item))
        return ModeGround;
    if (dynamic_cast<const PortalProcessArea*>(item))
        return ModeProcessArea;
    if (dynamic_cast<const PortalStairway*>(item))
        return ModeStairway;
    if (dynamic_cast<const PortalPolyObject*>(item))
        return ModeEditPolyObject;
    if (dynamic_cast<const PortalArea*>(item))
        return ModeEditArea;
    if (dynamic_cast<const PortalPipe*>(item))
        return ModePipes;
    return ModeDefault;
}

// The selection flash of an item, started or ended.
void SetFlashing(EngineItem* item, bool on)
{
    if (!item)
        return;
    // The cast is unchecked: the modifier that GetFlashModifier returns has to be a
    // NodeModifierFlash. Null is possible and means there is nothing to start or end.
    auto* flash = static_cast<NodeModifierFlash*>(item->GetFlashModifier(on));
    if (!flash)
        return;
    // Ending acts only on a flash in mode 1, which it moves to mode 3; a second call then finds
    // mode 3 and changes nothing.
    if (on) {
        flash->StartFlashing();
    } else if (flash->mode == 1) {
        // The next frame puts the item's own colour back and ends the flash.
        flash->mode = 3;
        flash->SetActive(true);
    }
}

} // namespace

void EditorHost::ForgetSelection()
{
    // Unlike SelectItem with null, this does not touch the items themselves: no flash is ended and
    // no mode is set.
    if (EditorDocumentPointer)
        EditorDocumentPointer->selectedItem = nullptr;
    currentItem = nullptr;
}

void EditorHost::SelectItem(EngineItem* item, bool force, int)
{
    CEditorDocument* document = EditorDocumentPointer;
    if (builderBusy || !document)
        return;
    // This branch comes before the polygon test, so the selection is cleared even while
    // PolygonEditLock is set; SetMode then leaves the mode as it is.
    if (!item) {
        SetFlashing(currentItem, false);
        document->selectedItem = nullptr;
        currentItem = nullptr;
        document->SetMode(ModeDefault);
        RefreshEditorOutput();
        return;
    }
    // A polygon being drawn or edited keeps its shape and its mode.
    if (PolygonEditLock)
        return;
    // Both pointers have to name the item; if only one does, the selection runs in full and brings
    // them together again.
    if (!force && document->selectedItem == item && currentItem == item)
        return;
    // The old item's flash ends while currentItem still points to it. On a forced reselection of
    // the same item it is not ended, only started again below.
    if (currentItem != item)
        SetFlashing(currentItem, false);
    document->selectedItem = item;
    currentItem = item;
    // Setting the mode offers the panes for the new selection.
    document->SetMode(ModeForItem(item));
    SetFlashing(item, true);
    // An item that is not a PortalShape gives null here: the marker call receives null and the top
    // view is not fitted.
    auto* shape = dynamic_cast<PortalShape*>(item);
    document->UpdateSelection(shape);
    if (outputWindow && shape && outputWindow->GetActiveView() == 0)
        if (TopView* top = outputWindow->GetTopView()) {
            top->FitToShape(shape);
            top->Apply();
        }
    RefreshEditorOutput();
}

} // namespace tarvik
