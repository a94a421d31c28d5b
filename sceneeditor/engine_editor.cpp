/*
 * Connects the 3D scene engine to the editor: it reads a scene from an archive, converts scenes
 * saved by older versions, runs the walk view and loads the embedded XRC forms. LoadScene drives
 * the reading in fixed stages (head, lists, extras, tail) and slips the version conversions
 * between them, so their order matters. The areas and links live in TheSceneEngine and the ties to
 * simulation objects in TheSimItemLinks, and ResetScene empties both together. OpenWalkWindow and
 * CloseWalkWindow are a pair: the second undoes what the first did to the parent window and the
 * walk graphs.
 */
#include "sceneeditor/engine_editor.h"

#include "core/archive/archive.h"
#include "core/exception_code.h"
#include "engine/gfx/object_factory.h"
#include "engine/scene/engine_item.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/item_link.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/version_gate.h"
#include "engine/scene/walking_area.h"
#include "language/procedures/procedure.h"
#include "language/procedures/procedure_kinds.h"
#include "sceneeditor/load_progress_reporter.h"
#include "sceneeditor/sim_item_links.h"
#include "sceneeditor/walk_window.h"
#include "simulation/objects/program_block.h"
#include "simulation/objects/simobj.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/message_log.h"

#include <wx/cursor.h>
#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/image.h>
#include <wx/window.h>
#include <wx/xrc/xmlres.h>

#include <string_view>
#include <vector>

extern const unsigned char IDR_ENGINEXRC_FILE[];
extern const std::size_t IDR_ENGINEXRC_FILE_size;

namespace tarvik {

EngineEditor TheEngineEditor;

namespace {

// Changed only through SetWalkViewOpen. Opening and closing the walk window below goes by
// walkWindow and leaves this flag alone.
bool walkViewOpen = false;

// Each item link of the conversions: the links of every walking area, then
// the container's own list.
template <typename Visit> void ForEveryItemLink(Visit visit)
{
    // The visitor runs while these lists are being iterated, so it may change a link but must not
    // add or remove links or areas.
    for (const WalkingAreaReference& area : TheSceneEngine.GetWalkingAreas())
        if (!area.IsEmpty())
            for (const ItemLinkReference& link : area.Get()->GetLinks())
                if (!link.IsEmpty())
                    visit(link);
    for (const ItemLinkReference& link : TheSceneEngine.GetItemLinks())
        if (!link.IsEmpty())
            visit(link);
}

template <typename Visit> void ForEveryWalkingArea(Visit visit)
{
    for (const WalkingAreaReference& area : TheSceneEngine.GetWalkingAreas())
        if (!area.IsEmpty())
            visit(area);
}

// Returns a reference into the area, so callers edit the stored record itself. Any kind other than
// the first three falls to onRegionChange; callers therefore pass only the four Ex3D kinds.
ProcedureHook& AreaRecord(WalkingArea& area, int32_t kind)
{
    switch (kind) {
    case ProcedureKind::Ex3DInit: return area.onWalkViewStart;
    case ProcedureKind::Ex3DEnterArea: return area.onEnter;
    case ProcedureKind::Ex3DExitArea: return area.onLeave;
    default: return area.onRegionChange;
    }
}

// The area's linked item, when it is a programmable one.
SimObj* LinkedProgrammable(const WalkingArea& area)
{
    // The kind test has to come before the cast below. A non-null result also guarantees
    // programBlocks, which is why callers dereference it untested.
    SimObjBase* item = GetSimulationExecutive().system.FindItem(area.simItemId);
    if (!item || !item->IsKindOf(kTypeSimObj))
        return nullptr;
    auto* object = static_cast<SimObj*>(item);
    return object->programBlocks ? object : nullptr;
}

// The area's record of the kind points at the linked object's procedure of
// that kind, made when the object lacks it.
void EnsureAreaProcedure(WalkingArea& area, int32_t kind)
{
    // The lookup needs the simulation objects to be in the system already; an area whose object
    // isn't found, or isn't programmable, is left unchanged.
    SimObj* object = LinkedProgrammable(area);
    if (!object)
        return;
    ProgramBlock& block = object->programBlocks->DefaultBlock();
    if (!block.Get(kind))
        block.list.FindOrCreate(kind, &GetSimulationExecutive().system);
    // The record is overwritten even when the procedure existed before, so whatever it pointed at
    // is replaced.
    ProcedureHook& record = AreaRecord(area, kind);
    record.objectId = object->id;
    record.procedureId = kind;
}

// Older files stored the area's event records by the procedures' own
// numbers; the procedures take the event kinds 12 to 15 instead.
void RenumberAreaProcedures(WalkingArea& area)
{
    SimObj* object = LinkedProgrammable(area);
    if (!object)
        return;
    ProgramBlock& block = object->programBlocks->DefaultBlock();
    // The loop depends on the four Ex3D kinds being consecutive, in the order Ex3DInit to
    // Ex3DChangeZone.
    for (int32_t kind = ProcedureKind::Ex3DInit; kind <= ProcedureKind::Ex3DChangeZone; ++kind) {
        ProcedureHook& record = AreaRecord(area, kind);
        ProcedureForSimObj* procedure = block.Get(record.procedureId);
        if (!procedure)
            procedure = block.list.Find(record.procedureId);
        // A record whose number matches no procedure keeps its old value.
        if (!procedure)
            continue;
        // Procedure and record must change together, or the record would no longer find its
        // procedure. For example, if the record for kind 13 holds 40, procedure 40 becomes kind 13
        // and the record then holds 13.
        procedure->kind = kind;
        procedure->SetContextKind(kind);
        // Kinds 12 to 15 are named by their kind.
        procedure->userName.clear();
        record.procedureId = kind;
    }
}

// Steps run from the oldest format change to the newest, and a file gets each one whose range
// covers it. A 2.200 file gets the relinking, the link procedure reset, the Ex3DChangeZone step
// and the renumbering, but not the Ex3DInit step; a 2.230 file gets only the last three.
void ApplyLinkFixUps(float v)
{
    if (VersionBelow(v, 2.221)) {
        ForEveryWalkingArea([](const WalkingAreaReference& area) {
            TheSimItemLinks.LinkWalkingArea(area);
            for (const ItemLinkReference& link : area.Get()->GetLinks())
                TheSimItemLinks.LinkItemLink(link);
        });
        for (const ItemLinkReference& link : TheSceneEngine.GetItemLinks())
            TheSimItemLinks.LinkItemLink(link);
    }
    if (VersionBelow(v, 2.225))
        ForEveryItemLink([](const ItemLinkReference& link) {
            link.Get()->GetProcedure().objectId = link.Get()->GetValue();
            link.Get()->GetProcedure().procedureId = 0;
        });
    if (VersionAbove(v, 2.221) && VersionBelow(v, 2.231))
        ForEveryWalkingArea(
            [](const WalkingAreaReference& area) { EnsureAreaProcedure(*area.Get(), ProcedureKind::Ex3DInit); });
    if (VersionBelow(v, 2.241))
        ForEveryWalkingArea([](const WalkingAreaReference& area) {
            EnsureAreaProcedure(*area.Get(), ProcedureKind::Ex3DChangeZone);
        });
    if (VersionBelow(v, 2.249))
        ForEveryWalkingArea([](const WalkingAreaReference& area) { RenumberAreaProcedures(*area.Get()); });
}

// Files before 2.181 kept their walking areas as a second scene graph whose
// top slots are the areas.
bool ConvertOldWalkingAreaTree(Archive& archive, float v, std::string& message)
{
    EngineSlot holder(nullptr, false);
    std::string error;
    EngineSlot* tree = LoadSlot(&holder, archive, nullptr, v, &error);
    if (!tree) {
        message = "The old walking areas of the 3D scene are damaged: " + error;
        return false;
    }
    // Only a tree with exactly one top slot is converted. With any other count the area list stays
    // as it was, and the load still goes on.
    if (tree->GetChildren().size() == 1) {
        WalkingAreaReferenceList& areas = TheSceneEngine.GetWalkingAreas();
        areas.clear();
        for (EngineSlot* slot : tree->GetChildren().front()->GetChildren()) {
            EngineItem* item = slot->GetItem();
            if (!item)
                continue;
            WalkingAreaReference area(new WalkingArea);
            area.Get()->GetWalkData() = item->GetWalkData();
            area.Get()->SetName(item->GetName());
            // The name is settled before the area joins the list, so it is compared only with the
            // areas already taken over.
            MakeUniqueWalkingAreaName(area, areas);
            areas.push_back(area);
        }
    }
    delete tree;
    return true;
}

// The location's walk data: its item's, else its walking area's.
bool HasWalkData(const ItemLocation& location)
{
    if (!location.GetWalkData().IsEmpty())
        return true;
    return !location.walkingArea.IsEmpty() && !location.walkingArea->GetWalkData().IsEmpty();
}

} // namespace

bool EngineRuns()
{
    return TheObjectFactory && TheObjectFactory->GetOwner();
}

bool IsWalkViewOpen()
{
    return walkViewOpen;
}

void SetWalkViewOpen(bool open)
{
    walkViewOpen = open;
}

EngineEditor::EngineEditor() = default;
EngineEditor::~EngineEditor() = default;

void EngineEditor::ResetScene()
{
    // Without a running engine this does nothing. Otherwise the links go first, while the scene
    // they refer to still exists.
    if (!EngineRuns())
        return;
    TheSimItemLinks.UnlinkAll();
    TheSceneEngine.ClearScene();
}

bool EngineEditor::LoadScene(Archive& archive, float v)
{
    ResetScene();
    sceneUnreadable = false;
    if (VersionBelow(v, 2.167) || !TheSceneEngine.GetGeometryRoot())
        return false;
    wxTarvikLoadDialog progress;
    std::string message;
    bool read = false;
    bool noScene = false;
    try {
        SceneEngine::SceneSectionHead head;
        read = TheSceneEngine.LoadSceneHead(archive, v, &progress, head, message);
        // An empty head also stops the load, but it counts as a file without a scene, so
        // sceneUnreadable stays false for it.
        noScene = !read && head.empty;
        startInWalkView = read && head.startInWalkView;
        // Each stage continues where the previous one left the archive, so none may run after a
        // failure. The old area tree sits between the lists and the extras.
        if (read)
            read = TheSceneEngine.LoadSceneLists(archive, v, message);
        if (read && VersionBelow(v, 2.181))
            read = ConvertOldWalkingAreaTree(archive, v, message);
        if (read)
            read = TheSceneEngine.LoadSceneExtras(archive, v, message);
        if (read) {
            ForEveryWalkingArea([](const WalkingAreaReference& area) { area.Get()->RestoreBrokenLinks(); });
            EngineSlot* root = TheSceneEngine.GetGeometryRoot();
            if (VersionBelow(v, 2.187))
                root->UpdateBoundsRecursive();
            root->UpdateProtrudingRecursive();
            ApplyLinkFixUps(v);
            read = TheSceneEngine.LoadSceneTail(archive, v, message);
        }
    } catch (const ExceptionCode&) {
        // A text where a number belongs: the archive's own refusal.
        message = "The 3D scene section is damaged.";
        // The exception can come from a later stage, when read is still true from an earlier one.
        read = false;
    }
    if (!read) {
        // Nothing of a damaged section stays: the areas read so far could
        // name items and procedures that the rest of the file never set.
        archive.MarkFailed();
        // This was set from the head, before the later stages could fail.
        startInWalkView = false;
        ResetScene();
        sceneUnreadable = !noScene;
        if (sceneUnreadable && message.empty())
            message = "The 3D scene section is damaged.";
        if (!message.empty())
            GetMessageLog().PostText(message + "\n");
        return false;
    }
    // ResetScene dropped the links at the start, so they are built again once the scene is
    // complete and converted.
    TheSimItemLinks.Rebuild();
    return true;
}

void EngineEditor::OpenWalkWindow(const ItemLocation& start, const wxPoint& position, const wxSize& size)
{
    // A second call while a window is open is ignored, as is a start location without walk data.
    if (walkWindow || !HasWalkData(start))
        return;
    if (parentWindow) {
        parentWindow->Disable();
        parentWindow->Hide();
    }
    // The areas are bound, their graphs built and the per-walk state reset before the hooks run,
    // and all of it comes before the window exists.
    BindWalkingAreasToWorldItems(TheSceneEngine.GetWalkingAreas(), TheSceneEngine.GetWorldRoot());
    BuildWalkGraphs(TheSceneEngine.GetWalkingAreas(), TheSceneEngine.GetWorldRoot());
    ResetPerWalkState(false);
    TheSceneEngine.RunWalkingAreaHooks();
    if (TheSceneEngine.IsPaused())
        TheSceneEngine.Resume();
    auto* window = new WalkWindow(start, position, size);
    walkWindow = window;
    window->Show();
    window->Raise();
}

void EngineEditor::CloseWalkWindow()
{
    if (!walkWindow)
        return;
    if (TheSceneEngine.IsPaused())
        TheSceneEngine.Resume();
    // The graphs last for one walk; the next OpenWalkWindow builds them anew.
    ForEveryWalkingArea([](const WalkingAreaReference& area) { area.Get()->DiscardWalkGraph(); });
    ResetPerWalkState(true);
    walkWindow = nullptr;
    if (!parentWindow)
        return;
    parentWindow->Enable();
    parentWindow->Show();
    // ESC mode 0: leaving the walk view ends the program.
    if (TheSceneEngine.GetWalkSettings().sixthValue == 0)
        parentWindow->Close();
}

const wxCursor& EngineEditor::GetInvisibleCursor()
{
    // Made on first request, because TheEngineEditor is a global and its constructor runs before
    // wxWidgets has started. The image is cleared to black and black is the mask colour, so every
    // pixel is transparent.
    if (!invisibleCursor) {
        wxImage image(16, 16, true);
        image.SetMaskColour(0, 0, 0);
        invisibleCursor = std::make_unique<wxCursor>(image);
    }
    return *invisibleCursor;
}

bool LoadEngineEditorForms()
{
    static bool handlerAdded = false;
    if (!handlerAdded) {
        wxFileSystem::AddHandler(new wxMemoryFSHandler);
        handlerAdded = true;
    }
    // The text up to its first zero byte.
    std::string_view data(reinterpret_cast<const char*>(IDR_ENGINEXRC_FILE), IDR_ENGINEXRC_FILE_size);
    // Without a zero byte, find gives npos and substr keeps the whole text; with the first zero at
    // index 7, seven bytes remain.
    data = data.substr(0, data.find('\0'));
    static bool added = false;
    // The memory file system refuses a name that is already present, so the file is added only
    // once, however often this function is called.
    if (!added && !data.empty()) {
        wxMemoryFSHandler::AddFile("engine_editor.xrc", data.data(), data.size());
        added = true;
    }
    return wxXmlResource::Get()->Load("memory:engine_editor.xrc");
}

} // namespace tarvik
