/*
 * Lets the user draw, reshape, flag and delete the exclusion zones of the selected area. To edit
 * an outline, ZonePolygonEdit selects a temporary PortalArea whose single ring carries the zone's
 * points, so that the ordinary polygon modes work on it; Finish copies the ring back, and End
 * restores the mode and selection from before. The panel finds the holder, lists its zones and
 * shows the chosen one as a preview on the floor. The chosen zone is shared through
 * TheWalkEditorSelection, which both the edit and the panel write and from which the list is
 * refilled.
 */
#include "world/editor/panels/placeholder_panel.h"

#include "engine/scene/engine_slot.h"
#include "engine/scene/exclusion_zones.h"
#include "engine/scene/scene_nodes.h"
#include "engine/scene/walk_data.h"
#include "world/editor/editor_cameras.h"
#include "world/editor/editor_document.h"
#include "world/editor/output_window.h"
#include "world/editor/panels/polygon_panels.h"
#include "world/model/polygon.h"
#include "world/model/portal_area.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>

#include <algorithm>
#include <string>

namespace tarvik {

namespace {

// Zones are drawn into the holder's first, ordinary layer.
constexpr int32_t ZoneLayer = 0;

// The order must match the indices of FlagOf, since the panel uses one number for both the check
// box and the flag.
const char* const kFlagChecks[3] = {"ID_EDITOR3D_PLACEHOLDER_HOLE_FLOOR_CHECK",
                                    "ID_EDITOR3D_PLACEHOLDER_HOLE_CEILING_CHECK",
                                    "ID_EDITOR3D_PLACEHOLDER_HOLE_ADJACENT_CHECK"};

// Gives a reference, so the same mapping serves to read a flag and to set it. Any index other than
// 0 or 1 means the adjacent-floors flag.
bool& FlagOf(ExclusionZone& zone, int which)
{
    return which == 0 ? zone.holeToFloor : which == 1 ? zone.holeToCeiling : zone.holeInAdjacentFloors;
}

// The preview that a holder's openingPreview points at. It is program-wide
// so that a shape still pointing at it never points at freed memory.
OpeningOutline PreviewStorage;

// The holder's floor in its own coordinates: zones lie on it.
float FloorOf(const PortalShape& holder)
{
    return holder.GetFloorPoint(true).y;
}

// Holes and the zone overlay follow the zones at the holder's next rebuild.
void RebuildHolder(PortalShape& holder)
{
    // The walk graph was built from the zones as they were, so it is dropped before the holder is
    // rebuilt.
    if (WalkData* walk = holder.GetWalkData().Get())
        walk->DiscardWalkGraph();
    holder.Refresh();
    holder.Rebuild();
    if (EngineSlot* slot = holder.GetSlot())
        slot->Refresh(true);
}

} // namespace

// Keeps x and z and drops the height: a vertex at (2, 0.5, 3) becomes the point (2, 3). With fewer
// than three vertices the zone is left untouched.
bool ZoneOutlineFromPolygon(const OnePolygon& ring, ExclusionZone& zone)
{
    if (ring.Count() < 3)
        return false;
    zone.points.clear();
    for (const PolygonVertex& v : ring.vertices)
        zone.points.emplace_back(v.position.x, v.position.z);
    return true;
}

void PolygonFromZoneOutline(const ExclusionZone& zone, float y, OnePolygon& ring)
{
    ring.vertices.clear();
    for (const Vec2& p : zone.points) {
        PolygonVertex v;
        v.position = Vec3(p.x, y, p.y);
        ring.vertices.push_back(v);
    }
    ring.closed = true;
}

OpeningOutline ZonePreviewOutline(const ExclusionZone& zone, const Matrix4& holderWorld, float y)
{
    OpeningOutline outline;
    // The edges below are differences of two transformed points, so the holder's translation
    // cancels out and only its rotation and scale remain. For a holder merely moved by (10, 0, 5),
    // the corner is (10, y, 5) and the edges are (1, 0, 0) and (0, 0, 1).
    const Vec3 origin = TransformCoord(Vec3(0.0f, y, 0.0f), holderWorld);
    outline.frame.corner = origin;
    // Frame x along the holder's x, frame y along its z: the frame's normal
    // points down, so the preview's small offset lifts it off the floor.
    outline.frame.edge1 = TransformCoord(Vec3(1.0f, y, 0.0f), holderWorld) - origin;
    outline.frame.edge2 = TransformCoord(Vec3(0.0f, y, 1.0f), holderWorld) - origin;
    outline.points.assign(zone.points.begin(), zone.points.end());
    return outline;
}

// Null for a shape without a walking area. A shape that has one but no walk data yet is given an
// empty set here, so even a lookup can add walk data to the shape.
ExclusionZones* ZonesOf(PortalShape* shape)
{
    if (!shape || !shape->HasWalkingArea())
        return nullptr;
    if (shape->GetWalkData().IsEmpty())
        shape->GetWalkData().Assign(WalkDataReference(new WalkData()));
    WalkData* walk = shape->GetWalkData().Get();
    return walk && walk->GetZones().LayerCount() > ZoneLayer ? &walk->GetZones() : nullptr;
}

// --- The edit without its window.

ZonePolygonEdit::~ZonePolygonEdit()
{
    Abandon();
}

// A negative index starts a new zone, any other reshapes that zone. All checks come before the
// first change, so a refused start leaves the document as it was.
bool ZonePolygonEdit::Start(CEditorDocument& document, PortalShape& shape, int32_t zoneIndex)
{
    ExclusionZones* zones = ZonesOf(&shape);
    if (IsEditing() || PolygonEditLock || !zones)
        return false;
    // An outline with fewer than three points is not a polygon that can be reshaped, so it is
    // refused like a missing zone.
    const ExclusionZone* existing = zoneIndex >= 0 ? zones->ZoneAt(ZoneLayer, zoneIndex) : nullptr;
    if (zoneIndex >= 0 && (!existing || existing->Count() < 3))
        return false;
    // The stand-in lives below the holder in the holder's own frame, so that
    // its ring's coordinates are the zone's.
    ShapeContext context;
    context.parentSlot = shape.GetSlot();
    standIn = std::make_unique<PortalArea>(context);
    standIn->SetFixedWorldMatrix(shape.GetWorldMatrix());
    standIn->polygons.assign(1, OnePolygon(standIn.get()));
    if (existing) {
        PolygonFromZoneOutline(*existing, FloorOf(shape), standIn->polygons.front());
        standIn->UpdateBoundingBox();
    } else {
        // The drawing tools move a ring's last vertex with the pointer.
        standIn->polygons.front().ResetToOneVertex();
    }
    // A zone has no geometry of its own: only its outline is shown.
    for (SceneNodeTriMesh* node : {standIn->InteriorMesh(), standIn->ExteriorMesh()})
        if (node)
            node->hidden = true;
    holder = &shape;
    zone = zoneIndex;
    // With nothing selected the holder is remembered instead, so that a selection exists when the
    // edit ends.
    savedSelection = document.selectedItem ? document.selectedItem : &shape;
    modeBefore = document.GetMode();
    RunningZoneEdit = this;
    EditingZonePolygon = true;
    TheWalkEditorSelection.layer = ZoneLayer;
    TheWalkEditorSelection.edited = zoneIndex;
    document.selectedItem = standIn.get();
    document.SetMode(zoneIndex < 0 ? ModeNewPolygon : ModeEditPolygon);
    // The top view frames the holder, where the outline goes.
    if (wxOutputWnd* output = document.outputWindow)
        if (TopView* top = output->GetTopView()) {
            top->FitToShape(&shape);
            top->Apply();
            output->Refresh(false);
        }
    return true;
}

// Returns false and leaves the edit running when the ring has fewer than three vertices, so the
// user can go on drawing.
bool ZonePolygonEdit::Finish(CEditorDocument& document)
{
    if (!IsEditing() || !standIn || standIn->polygons.empty())
        return false;
    ExclusionZones* zones = ZonesOf(holder);
    ExclusionZone outline;
    if (!zones || !ZoneOutlineFromPolygon(standIn->polygons.front(), outline))
        return false;
    std::deque<ExclusionZone>& list = zones->layers[static_cast<size_t>(ZoneLayer)].zones;
    // Only the points of an existing zone are replaced; its name and flags stay. A new zone goes
    // to the end of the list: with two zones there, it gets index 2. A zone that is no longer
    // found is also added as new.
    if (ExclusionZone* existing = zone >= 0 ? zones->ZoneAt(ZoneLayer, zone) : nullptr) {
        existing->points = outline.points;
        lastZone = zone;
    } else {
        list.push_back(outline);
        lastZone = static_cast<int32_t>(list.size()) - 1;
    }
    // Stored before End, which resets the edit's own index to -1 and brings back the earlier mode.
    TheWalkEditorSelection.zone = lastZone;
    End(document);
    return true;
}

void ZonePolygonEdit::Cancel(CEditorDocument& document)
{
    if (!IsEditing())
        return;
    lastZone = -1;
    End(document);
}

void ZonePolygonEdit::End(CEditorDocument& document)
{
    if (document.selectedItem == standIn.get())
        document.selectedItem = nullptr;
    standIn.reset();
    TheWalkEditorSelection.edited = -1;
    EditingZonePolygon = false;
    PolygonEditLock = false;
    if (holder)
        RebuildHolder(*holder);
    document.selectedItem = savedSelection;
    // The mode comes back while the saved selection is still held: the pane
    // choice then names this pane and the view stays on top.
    document.SetMode(modeBefore);
    savedSelection = nullptr;
    RunningZoneEdit = nullptr;
    // The selection can be an item that is no shape, and UpdateSelection is called for shapes
    // only.
    if (auto* shape = dynamic_cast<PortalShape*>(document.selectedItem))
        document.UpdateSelection(shape);
    holder = nullptr;
    zone = -1;
}

void ZonePolygonEdit::Abandon()
{
    if (standIn && EditorDocumentPointer && EditorDocumentPointer->selectedItem == standIn.get())
        EditorDocumentPointer->selectedItem = savedSelection;
    standIn.reset();
    // The shared state is cleared only by the edit that it belongs to.
    if (RunningZoneEdit == this) {
        RunningZoneEdit = nullptr;
        EditingZonePolygon = false;
    }
    savedSelection = nullptr;
    holder = nullptr;
}

// --- The panel.

wxPlaceholderDialog::wxPlaceholderDialog(wxWindow* parent, CEditorDocument* document)
    : wxFormPanel(parent, "ID_EDITOR3D_PLACEHOLDER_DIALOG"), document(document)
{
    zones = Find<wxChoice>("ID_EDITOR3D_PLACEHOLDER_ZONE_CHOICE");
    for (int i = 0; i < 3; ++i) {
        flags[i] = Find<wxCheckBox>(kFlagChecks[i]);
        BindControl(wxEVT_CHECKBOX, kFlagChecks[i], [this, i](wxCommandEvent& event) { OnFlag(i, event.IsChecked()); });
    }
    BindControl(wxEVT_CHOICE, "ID_EDITOR3D_PLACEHOLDER_ZONE_CHOICE", [this](wxCommandEvent&) { OnZoneChoice(); });
    BindControl(wxEVT_BUTTON, "ID_EDITOR3D_PLACEHOLDER_NEW_ZONE_BUTTON", [this](wxCommandEvent&) { StartNewZone(); });
    BindControl(wxEVT_BUTTON, "ID_EDITOR3D_PLACEHOLDER_EDIT_ZONE_BUTTON",
                [this](wxCommandEvent&) { StartEditZone(); });
    BindControl(wxEVT_BUTTON, "ID_EDITOR3D_PLACEHOLDER_DELETE_ZONE_BUTTON",
                [this](wxCommandEvent&) { DeleteZone(); });
}

wxPlaceholderDialog::~wxPlaceholderDialog()
{
    edit.Abandon();
}

PortalShape* wxPlaceholderDialog::Holder() const
{
    if (edit.IsEditing())
        return edit.Holder();
    EngineItem* item = document ? document->selectedItem : nullptr;
    // Climbs from the selected item to the nearest shape that can hold zones, so selecting
    // something inside an area still finds the area. The depth limit ends the walk even if the
    // parent chain were to loop.
    for (int depth = 0; item && depth < 256; item = item->GetParentItem(), ++depth)
        if (auto* shape = dynamic_cast<PortalShape*>(item); shape && ZonesOf(shape))
            return shape;
    return nullptr;
}

// Fills in the holder and the list index even when it returns null, and OnZoneChoice uses them in
// that case.
ExclusionZone* wxPlaceholderDialog::ChosenZone(PortalShape*& holder, int32_t& index) const
{
    holder = Holder();
    index = zones ? zones->GetSelection() : wxNOT_FOUND;
    ExclusionZones* list = ZonesOf(holder);
    return list && index != wxNOT_FOUND ? list->ZoneAt(ZoneLayer, index) : nullptr;
}

void wxPlaceholderDialog::UpdateFromSelection()
{
    PortalShape* holder = Holder();
    ExclusionZones* list = ZonesOf(holder);
    updating = true;
    if (auto* text = Find<wxStaticText>("ID_EDITOR3D_PLACEHOLDER_HOLDER_TEXT"))
        text->SetLabel(holder ? "Zones of " + (holder->HasName() ? holder->GetName() : std::string("the selection"))
                              : std::string("No area selected"));
    int32_t chosen = -1;
    if (zones) {
        // Clear loses the list's own selection, so it is read first; it is the fallback when the
        // shared selection is for another layer.
        const int before = zones->GetSelection();
        zones->Clear();
        const int32_t count = list ? static_cast<int32_t>(list->layers[ZoneLayer].zones.size()) : 0;
        for (int32_t i = 0; i < count; ++i) {
            const ExclusionZone& z = list->layers[ZoneLayer].zones[static_cast<size_t>(i)];
            zones->Append(z.name.empty() ? "Zone " + std::to_string(i + 1) : z.name);
        }
        chosen = TheWalkEditorSelection.layer == ZoneLayer ? TheWalkEditorSelection.zone : before;
        // An index that does not fit this holder falls back to its first zone, or to none when the
        // list is empty. Index 4 kept from another area with five zones becomes 0 in an area with
        // two.
        if (chosen < 0 || chosen >= count)
            chosen = count > 0 ? 0 : -1;
        if (chosen >= 0)
            zones->SetSelection(chosen);
    }
    ExclusionZone* current = list ? list->ZoneAt(ZoneLayer, chosen) : nullptr;
    for (int i = 0; i < 3; ++i)
        if (flags[i]) {
            flags[i]->SetValue(current && FlagOf(*current, i));
            flags[i]->Enable(current != nullptr);
        }
    for (const char* name : {"ID_EDITOR3D_PLACEHOLDER_EDIT_ZONE_BUTTON", "ID_EDITOR3D_PLACEHOLDER_DELETE_ZONE_BUTTON"})
        if (wxWindow* button = FindWindow(XRCID(name)))
            button->Enable(current != nullptr);
    if (wxWindow* button = FindWindow(XRCID("ID_EDITOR3D_PLACEHOLDER_NEW_ZONE_BUTTON")))
        button->Enable(holder != nullptr);
    updating = false;
    // The preview comes last, because showing a zone also writes the index settled above to the
    // shared selection.
    ShowPreview(holder, current ? chosen : -1);
}

void wxPlaceholderDialog::OnPaneDeactivated()
{
    ShowPreview(Holder(), -1);
}

// Shows the zone's outline on the holder, or takes the preview off when no zone is found, as
// callers intend with -1. Taking it off leaves the shared selection alone, so the same zone is
// chosen when the pane comes back.
void wxPlaceholderDialog::ShowPreview(PortalShape* holder, int32_t zone)
{
    auto* polygonal = dynamic_cast<PolygonalPortalShape*>(holder);
    ExclusionZones* list = ZonesOf(holder);
    const ExclusionZone* shown = list ? list->ZoneAt(ZoneLayer, zone) : nullptr;
    if (shown && holder) {
        PreviewStorage = ZonePreviewOutline(*shown, holder->GetWorldMatrix(), FloorOf(*holder));
        TheWalkEditorSelection.layer = ZoneLayer;
        TheWalkEditorSelection.zone = zone;
    }
    // Only polygonal shapes can draw the preview; for other holders just the shared selection is
    // updated.
    if (!polygonal)
        return;
    polygonal->openingPreview = shown ? &PreviewStorage : nullptr;
    polygonal->ShowOpeningPreview(false);
}

void wxPlaceholderDialog::OnZoneChoice()
{
    if (updating)
        return;
    PortalShape* holder = nullptr;
    int32_t index = -1;
    ChosenZone(holder, index);
    // The index must be stored before UpdateFromSelection, which refills the list and picks the
    // zone from here; otherwise the list would jump back to the previous zone.
    TheWalkEditorSelection.layer = ZoneLayer;
    TheWalkEditorSelection.zone = index;
    if (holder)
        holder->Rebuild();
    UpdateFromSelection();
}

void wxPlaceholderDialog::OnFlag(int which, bool value)
{
    PortalShape* holder = nullptr;
    int32_t index = -1;
    ExclusionZone* zone = updating ? nullptr : ChosenZone(holder, index);
    if (!zone || !holder)
        return;
    FlagOf(*zone, which) = value;
    RebuildHolder(*holder);
}

void wxPlaceholderDialog::StartNewZone()
{
    PortalShape* holder = Holder();
    if (!document || !holder)
        return;
    // The preview is taken off before drawing starts, so that it does not lie under the new
    // outline.
    ShowPreview(holder, -1);
    edit.Start(*document, *holder, -1);
}

void wxPlaceholderDialog::StartEditZone()
{
    PortalShape* holder = nullptr;
    int32_t index = -1;
    if (!document || !ChosenZone(holder, index) || !holder)
        return;
    // The index was read before this call and is passed on as a local, so hiding the preview does
    // not affect which zone is edited.
    ShowPreview(holder, -1);
    edit.Start(*document, *holder, index);
}

void wxPlaceholderDialog::DeleteZone()
{
    PortalShape* holder = nullptr;
    int32_t index = -1;
    if (!ChosenZone(holder, index) || !holder)
        return;
    ShowPreview(holder, -1);
    std::deque<ExclusionZone>& list = ZonesOf(holder)->layers[ZoneLayer].zones;
    list.erase(list.begin() + index);
    // The zone that moves into the gap becomes the chosen one, or the new last zone when the last
    // was deleted. Of three zones, deleting index 0 keeps 0, while deleting index 2 gives min(2,
    // 1) = 1.
    TheWalkEditorSelection.zone = list.empty() ? -1 : std::min<int32_t>(index, static_cast<int32_t>(list.size()) - 1);
    RebuildHolder(*holder);
    UpdateFromSelection();
}

} // namespace tarvik
