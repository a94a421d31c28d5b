// The host's commands that turn an empty into a process area, a poly object
// or a ground, and put the editor into the state in which the user completes
// the new shape.
#include "engine/scene/engine_slot.h"
#include "engine/scene/scene_engine.h"
#include "simulation/objects/simobj_base.h"
#include "world/editor/editor_document.h"
#include "world/editor/editor_host.h"
#include "world/editor/editor_preferences.h"
#include "world/editor/length_unit.h"
#include "world/editor/new_poly_object_dialog.h"
#include "world/editor/output_window.h"
#include "world/editor/panels/placeholder_panel.h"
#include "world/editor/panels/polygon_panels.h"
#include "world/editor/primitives.h"
#include "world/editor/walk_view.h"
#include "world/model/portal_empty.h"
#include "world/model/portal_pipe.h"
#include "world/model/portal_ground.h"
#include "world/model/portal_poly_object.h"
#include "world/model/portal_process_area.h"
#include "world/model/shape_handle.h"

#include <wx/cursor.h>

#include <list>
#include <memory>
#include <vector>

namespace tarvik {

namespace {

// A new shape takes its object's anchor from the empty it was made from; the
// empty is kept until the shape is finished, so that a cancelled outline
// gives the anchor back with everything that hangs below it.
struct PendingShape {
    SimObjBase* object = nullptr;
    std::unique_ptr<ItemShape> replaced; // the empty's handle
    PortalShape* shape = nullptr;
    std::vector<EngineSlot*> movedChildren;
};

PendingShape Pending;
// New shapes without an object to hold them (none is created so in the
// program; they live until the engine stops).
std::list<std::unique_ptr<PortalShape>> LooseShapes;

// Moves the children of `from` below `to`, and returns them.
std::vector<EngineSlot*> MoveChildren(EngineSlot* from, EngineSlot* to)
{
    std::vector<EngineSlot*> moved;
    if (!from || !to || from == to)
        return moved;
    const std::list<EngineSlot*> children = from->GetChildren();
    for (EngineSlot* child : children) {
        if (child == to || to->IsDescendantOf(child))
            continue;
        child->MoveBelow(to);
        moved.push_back(child);
    }
    return moved;
}

// Gives `shape` its object's anchor. The empty that held it, when it sat in
// `ownSlot`, keeps its handle in the record when `keep` is set and is deleted
// otherwise.
void TakeAnchor(std::unique_ptr<PortalShape> owned, SimObjBase* object, EngineSlot* ownSlot, bool keep)
{
    PortalShape* shape = owned.get();
    if (!object) {
        LooseShapes.push_back(std::move(owned));
        return;
    }
    std::unique_ptr<ItemShape> previous = std::move(object->drawing.shape3D);
    object->drawing.shape3D = std::make_unique<ShapeHandle>(std::move(owned));
    PortalShape* previousShape = nullptr;
    if (auto* handle = dynamic_cast<ShapeHandle*>(previous.get()))
        previousShape = handle->Get();
    EngineSlot* from = previousShape ? previousShape->GetSlot() : ownSlot;
    std::vector<EngineSlot*> moved = MoveChildren(from, shape->GetSlot());
    if (!keep && previousShape) {
        // The empty goes now: nothing may still point at it.
        if (CEditorDocument* document = EditorDocumentPointer; document && document->selectedItem == previousShape)
            document->selectedItem = nullptr;
        if (TheEditorHost.currentItem == previousShape)
            TheEditorHost.currentItem = nullptr;
    }
    if (keep) {
        // An outline left unfinished from before is dropped first.
        TheEditorHost.DropNewShape();
        Pending.object = object;
        Pending.replaced = std::move(previous);
        Pending.shape = shape;
        Pending.movedChildren = std::move(moved);
    }
}

} // namespace

PortalShape* EditorHost::CreateShape(SimObjBase* object, EngineSlot* parentSlot, EngineSlot* ownSlot, int code)
{
    // The empty stays the selection until EditItem makes the new shape it:
    // selecting the parent here would leave the empty's mode and panes.
    if (!parentSlot)
        parentSlot = TheSceneEngine.GetWorldRoot();
    if (outputWindow)
        outputWindow->SetCursor(*wxHOURGLASS_CURSOR);
    PortalShape* shape = nullptr;
    if (code == ProcessAreaShapeCode)
        shape = CreateProcessArea(object, parentSlot, ownSlot);
    else if (code == PolyObjectShapeCode)
        shape = CreatePolyObject(object, parentSlot, ownSlot);
    else if (code == PipeShapeCode)
        shape = CreatePipe(object, parentSlot, ownSlot);
    if (shape)
        ApplyParentLightsInScene();
    return shape;
}

PortalProcessArea* EditorHost::CreateProcessArea(SimObjBase* object, EngineSlot* parentSlot, EngineSlot* ownSlot)
{
    ShapeContext context;
    context.parentSlot = parentSlot ? parentSlot : TheSceneEngine.GetWorldRoot();
    context.simObject = object;
    auto owned = std::make_unique<PortalProcessArea>(context, true);
    PortalProcessArea* area = owned.get();
    TakeAnchor(std::move(owned), object, ownSlot, true);
    if (outputWindow)
        outputWindow->SetActiveView(0);
    area->polygons.clear();
    area->polygons.emplace_back(area);
    area->polygons.emplace_back(area);
    if (auto* parent = dynamic_cast<PolygonalPortalShape*>(area->GetParentItem())) {
        area->lowerLevel = parent->GetFloorPoint(true).y + 5.0f;
        area->upperLevel = parent->GetCeilingPoint(true).y - 5.0f;
    } else {
        area->lowerLevel = 0.0f;
        area->upperLevel = 900.0f;
    }
    area->wallThickness = TheEditorPreferences.wallThickness;
    area->floorHeight = TheEditorPreferences.floorHeight;
    area->childAreaCount = 0;
    return area;
}

PortalPolyObject* EditorHost::CreatePolyObject(SimObjBase* object, EngineSlot* parentSlot, EngineSlot* ownSlot)
{
    ShapeContext context;
    context.parentSlot = parentSlot ? parentSlot : TheSceneEngine.GetWorldRoot();
    context.simObject = object;
    auto owned = std::make_unique<PortalPolyObject>(context);
    PortalPolyObject* poly = owned.get();
    // Its first face sync centres a text, as after reading an old file.
    poly->fitText = true;
    TakeAnchor(std::move(owned), object, ownSlot, false);
    ApplyParentLightsInScene();
    auto* parentShape = dynamic_cast<PortalShape*>(poly->GetParentItem());
    CEditorDocument* document = EditorDocumentPointer;
    if (document && AskNewPolyObject)
        AskNewPolyObject(document, parentShape);
    poly->variant = 0;
    if (document) {
        const NewPolyObjectParameters& parameters = document->newPolyObjectParameters;
        poly->arbitraryShape = parameters.Arbitrary;
        PrimitiveRings primitive;
        if (PrimitiveRingsFor(parameters, primitive))
            ApplyPrimitive(*poly, primitive);
    }
    poly->MoveReferencePointTo(PlaceNewObject(parentShape, poly));
    poly->SetNodeTransforms(false);
    return poly;
}

PortalPipe* EditorHost::CreatePipe(SimObjBase* object, EngineSlot* parentSlot, EngineSlot* ownSlot)
{
    ShapeContext context;
    context.parentSlot = parentSlot ? parentSlot : TheSceneEngine.GetWorldRoot();
    context.simObject = object;
    auto owned = std::make_unique<PortalPipe>(context);
    PortalPipe* pipe = owned.get();
    auto* parentShape = ownSlot ? dynamic_cast<PortalShape*>(ownSlot->GetItem()) : nullptr;
    const Vec3 start = parentShape ? parentShape->GetWorldReferencePoint() : Vec3();
    TakeAnchor(std::move(owned), object, ownSlot, false);
    // The path starts at the empty's place.
    const Vec3 local = TransformCoord(start, pipe->GetWorldMatrix().Inverse());
    pipe->path.front().position = local;
    pipe->path.front().radius = 5.0f;
    pipe->pivot = local;
    pipe->selectedPoint = 0;
    pipe->Refresh();
    pipe->UpdateBoundingBox();
    pipe->Rebuild();
    return pipe;
}

Vec3 EditorHost::PlaceNewObject(PortalShape* parent, PortalPositionable* object)
{
    if (!parent)
        return Vec3();
    if (dynamic_cast<PortalEmpty*>(parent))
        return parent->GetWorldReferencePoint();
    PortalShape* shape = object ? object->owner : nullptr;
    PortalShape* s = parent;
    const bool polyObject = shape && shape->IsPolyObject();
    if (polyObject && shape->GetSlot() && shape->GetSlot()->GetItems().size() > 1)
        if (auto* first = dynamic_cast<PortalShape*>(shape->GetSlot()->GetItems().front()))
            s = first;
    const Vec3 rise = shape ? shape->GetCeilingPoint(true) - shape->GetFloorPoint(true) : Vec3();
    const float h = rise.Length();
    const Vec3 a = s->GetWorldAnchor();
    const Vec3 c = s->GetWorldCenter();
    const float l = (c - a).Length();
    const float t = 2.0f * l > h ? h / (2.0f * l) : 0.0f;
    Vec3 result = a + (c - a) * t;
    if (polyObject)
        result += rise * 0.5f;
    return result;
}

PortalGround* EditorHost::CreateGround(SimObjBase* object, SimObjBase* second, EngineSlot* ownSlot, float width,
                                       float depth)
{
    if (!(width > 0.0f) || !(depth > 0.0f)) {
        width = FeetToUnits(470.0f);
        depth = width;
    }
    ShapeContext context;
    context.parentSlot = TheSceneEngine.GetWorldRoot();
    context.simObject = object;
    context.parent = second;
    auto owned = std::make_unique<PortalGround>(context, width, depth, true);
    PortalGround* ground = owned.get();
    TakeAnchor(std::move(owned), object, ownSlot, false);
    ground->Refresh();
    ground->MakeDefaultLights();
    if (EditorDocumentPointer)
        EditorDocumentPointer->selectedItem = nullptr;
    if (EngineSlot* slot = ground->GetSlot())
        slot->Refresh(true);
    currentItem = nullptr;
    return ground;
}

void EditorHost::EditItem(EngineItem* item)
{
    CEditorDocument* document = EditorDocumentPointer;
    if (!item || !document)
        return;
    if (dynamic_cast<PortalPipe*>(item)) {
        // A new pipe is selected in its own mode, where the pipe tool draws
        // its path in the top view; the view stays where it is rather than
        // closing in on a path of one point.
        if (outputWindow)
            outputWindow->SetActiveView(1);
        SelectItem(item, true);
        if (outputWindow) {
            outputWindow->SetActiveView(0);
            outputWindow->hintText = "Click in the top view to add points to the pipe";
        }
        return;
    }
    document->selectedItem = item;
    CreateRectangle = false;
    g_RectangleLocked = false;
    if (auto* area = dynamic_cast<PortalProcessArea*>(item)) {
        if (!area->polygons.empty())
            area->polygons.front().ResetToOneVertex();
        document->newShapeKind = 5;
        document->SetMode(ModeNewPolygon);
    } else if (auto* shape = dynamic_cast<PortalShape*>(item); shape && shape->IsPolyObject()) {
        SetNodeTransformsInSlot(shape->GetSlot(), false);
        BeginEditSelected();
    }
    if (outputWindow && document->normalCursor)
        outputWindow->SetCursor(*document->normalCursor);
    currentItem = nullptr;
    if (EngineSlot* slot = item->GetSlot())
        slot->Refresh(true);
}

void EditorHost::BeginEditSelected()
{
    CEditorDocument* document = EditorDocumentPointer;
    if (!document)
        return;
    const int kind = document->newPolyObjectParameters.Kind;
    // Box, rounded cylinder, pyramid, cylinder and cone are finished primitives.
    if (kind != 1 && kind != 2 && kind != 3 && kind != 5 && kind != 6)
        return;
    auto* shape = dynamic_cast<PortalShape*>(document->selectedItem);
    if (shape) {
        shape->Refresh();
        shape->MakeDefaultLights();
    }
    // The new primitive stays the selection, in its own mode.
    builderBusy = false;
}

void EditorHost::SetWalkMouseMode(bool on)
{
    if (walkWindow)
        walkWindow->SetMouseMode(on);
}

void EditorHost::KeepNewShape()
{
    Pending = PendingShape();
}

bool EditorHost::HasNewShape() const
{
    return Pending.shape != nullptr;
}

void EditorHost::ReleaseNewShapes()
{
    DropNewShape();
    if (RunningZoneEdit)
        RunningZoneEdit->Abandon();
    LooseShapes.clear();
}

void EditorHost::DropNewShape()
{
    if (!Pending.shape)
        return;
    PendingShape pending = std::move(Pending);
    Pending = PendingShape();
    CEditorDocument* document = EditorDocumentPointer;
    if (document && document->selectedItem == pending.shape)
        document->selectedItem = nullptr;
    PortalShape* empty = nullptr;
    if (auto* handle = dynamic_cast<ShapeHandle*>(pending.replaced.get()))
        empty = handle->Get();
    if (empty)
        for (EngineSlot* child : pending.movedChildren)
            child->MoveBelow(empty->GetSlot());
    if (pending.object) {
        std::unique_ptr<ItemShape> dropped = std::move(pending.object->drawing.shape3D);
        pending.object->drawing.shape3D = std::move(pending.replaced);
    }
    if (document && empty)
        document->selectedItem = empty;
    if (EngineSlot* slot = empty ? empty->GetSlot() : nullptr)
        slot->Refresh(true);
}

} // namespace tarvik
