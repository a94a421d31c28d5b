/*
 * Edits the rings, columns and vertices of the selected poly object. The picked part is held as a
 * kind in flags plus a ring and a vertex index, and Picked gathers them for the functions that
 * change the shape. The kind is mirrored in the global PolyObjectSelectionKind, which wins in
 * UpdateControls when the two differ. Handlers get the object from CurrentObject, which drops the
 * indices when the selection has changed. Edits that may renumber the parts run ClearKind,
 * RebuildShape and UpdateControls in that order.
 */
#include "world/editor/panels/poly_object_panel.h"

#include "engine/scene/engine_slot.h"
#include "world/editor/editor_document.h"
#include "world/editor/output_window.h"
#include "world/model/polygon.h"
#include "world/model/portal_poly_object.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/scrolbar.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {

// The index is the kind minus one: the vertex box at index 2 is kind 3, and kind 0 means none. The
// order must agree with the RingPart kinds that Picked is compared with.
constexpr const char* kKindChecks[5] = {
    "ID_EDITOR3D_POLYGON_OBJECT_EDITOR_SINGLE_RING_CHECK",
    "ID_EDITOR3D_POLYGON_OBJECT_EDITOR_SEGMENT_RING_CHECK",
    "ID_EDITOR3D_POLYGON_OBJECT_EDITOR_VERTEX_CHECK",
    "ID_EDITOR3D_POLYGON_OBJECT_EDITOR_SINGLE_COLUMN_CHECK",
    "ID_EDITOR3D_POLYGON_OBJECT_EDITOR_SEGMENT_COLUMN_CHECK",
};

// The scroll bars show a length times ten, over 0 to 100.
constexpr int kScrollRange = 100;

// Turns a length into a thumb position: 1 gives 10, 2.34 gives 23, 12 is held at 100 and a
// negative length at 0.
int ScrollPositionOf(float length)
{
    // Tested before rounding, since lround has no defined result for infinity or NaN. Such a
    // length is shown as 10, the position of length 1.
    const float position = length * 10.0f;
    if (!std::isfinite(position))
        return 10;
    return static_cast<int>(std::clamp(std::lround(position), 0L, static_cast<long>(kScrollRange)));
}

} // namespace

// Null when there are no panes, when this pane is not among them, or when its panel is of another
// type.
wxPolyObjectDialog* PolyObjectPanel()
{
    PaneManager* panes = EditorPanes();
    wxToolWindow* pane = panes ? panes->FindPane(PanePolyObject) : nullptr;
    return pane ? dynamic_cast<wxPolyObjectDialog*>(pane->panel) : nullptr;
}

// Looks up the controls, ties them to their handlers and fills them once. The pointers kept here
// are tested for null before use, so a missing control is passed over.
wxPolyObjectDialog::wxPolyObjectDialog(wxWindow* parent, CEditorDocument* document)
    : wxFormPanel(parent, "ID_EDITOR3D_POLYGON_OBJECT_EDITOR_DIALOG"), document(document)
{
    for (int i = 0; i < 5; ++i) {
        kindChecks[i] = Find<wxCheckBox>(kKindChecks[i]);
        // The kind is i + 1 because 0 is kept for no kind.
        BindControl(wxEVT_CHECKBOX, kKindChecks[i], [this, i](wxCommandEvent&) { ChooseKind(i + 1); });
    }
    segmentHeight = std::make_unique<wxMetricInputEdit>(
        document, Find<wxTextCtrl>("ID_EDITOR3D_POLYGON_OBJECT_EDITOR_SEGMENT_HEIGHT_EDIT"),
        Find<wxStaticText>("ID_EDITOR3D_POLYGON_OBJECT_EDITOR_SEGMENT_HEIGHT_UNIT"));
    segmentHeight->OnChange([this] { OnSegmentHeight(); });

    customCheck = Find<wxCheckBox>("ID_EDITOR3D_POLYGON_OBJECT_EDITOR_NORMAL_CUSTOM_CHECK");
    sharpCheck = Find<wxCheckBox>("ID_EDITOR3D_POLYGON_OBJECT_EDITOR_NORMAL_SHARP_EDGE_CHECK");
    averageButton = Find<wxButton>("ID_EDITOR3D_POLYGON_OBJECT_EDITOR_NORMAL_AVERAGE_BUTTON");
    uScroll = Find<wxScrollBar>("ID_EDITOR3D_POLYGON_OBJECT_EDITOR_NORMAL_LENGTH_U_SCROLLBAR");
    vScroll = Find<wxScrollBar>("ID_EDITOR3D_POLYGON_OBJECT_EDITOR_NORMAL_LENGTH_V_SCROLLBAR");
    uReset = Find<wxButton>("ID_EDITOR3D_POLYGON_OBJECT_EDITOR_NORMAL_RESET_LENGTH_U_BUTTON");
    vReset = Find<wxButton>("ID_EDITOR3D_POLYGON_OBJECT_EDITOR_NORMAL_RESET_LENGTH_V_BUTTON");
    // The arguments are position, thumb size, range and page. The highest position is the range
    // less the thumb, 101 - 1 = 100, so the range has to be one more than kScrollRange.
    for (wxScrollBar* bar : {uScroll, vScroll})
        if (bar)
            bar->SetScrollbar(10, 1, kScrollRange + 1, 10);

    BindControl(wxEVT_CHECKBOX, "ID_EDITOR3D_POLYGON_OBJECT_EDITOR_NORMAL_CUSTOM_CHECK",
                [this](wxCommandEvent& event) { SetCustomNormal(event.IsChecked()); });
    BindControl(wxEVT_CHECKBOX, "ID_EDITOR3D_POLYGON_OBJECT_EDITOR_NORMAL_SHARP_EDGE_CHECK",
                [this](wxCommandEvent&) { MakeSharpEdge(); });
    BindControl(wxEVT_BUTTON, "ID_EDITOR3D_POLYGON_OBJECT_EDITOR_NORMAL_AVERAGE_BUTTON",
                [this](wxCommandEvent&) { AverageNormal(); });
    // Every scroll event (line, page, thumb) moves the length.
    for (bool u : {true, false}) {
        const char* name = u ? "ID_EDITOR3D_POLYGON_OBJECT_EDITOR_NORMAL_LENGTH_U_SCROLLBAR"
                             : "ID_EDITOR3D_POLYGON_OBJECT_EDITOR_NORMAL_LENGTH_V_SCROLLBAR";
        // One gesture can send several of these events. That does no harm to the value, because
        // the handler sets the length from the absolute position and does not add to it.
        Bind(
            wxEVT_SCROLL_CHANGED,
            [this, u](wxScrollEvent& event) { SetTangentLength(u, event.GetPosition()); }, XRCID(name));
        for (const auto& type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                                 wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
                                 wxEVT_SCROLL_THUMBRELEASE})
            Bind(
                type, [this, u](wxScrollEvent& event) { SetTangentLength(u, event.GetPosition()); }, XRCID(name));
    }
    BindControl(wxEVT_BUTTON, "ID_EDITOR3D_POLYGON_OBJECT_EDITOR_NORMAL_RESET_LENGTH_U_BUTTON",
                [this](wxCommandEvent&) { ResetTangentLength(true); });
    BindControl(wxEVT_BUTTON, "ID_EDITOR3D_POLYGON_OBJECT_EDITOR_NORMAL_RESET_LENGTH_V_BUTTON",
                [this](wxCommandEvent&) { ResetTangentLength(false); });
    BindControl(wxEVT_BUTTON, "ID_EDITOR3D_POLYGON_OBJECT_EDITOR_SHARPEN_BUTTON",
                [this](wxCommandEvent&) { Sharpen(false); });
    BindControl(wxEVT_BUTTON, "ID_EDITOR3D_POLYGON_OBJECT_EDITOR_SOFTEN_BUTTON",
                [this](wxCommandEvent&) { Sharpen(true); });
    BindControl(wxEVT_BUTTON, "ID_EDITOR3D_POLYGON_OBJECT_EDITOR_REFINE_BUTTON",
                [this](wxCommandEvent&) { Refine(); });
    BindControl(wxEVT_BUTTON, "ID_EDITOR3D_POLYGON_OBJECT_EDITOR_DELETE_BUTTON",
                [this](wxCommandEvent&) { Delete(); });
    BindControl(wxEVT_BUTTON, "ID_EDITOR3D_POLYGON_OBJECT_EDITOR_ADD_TOP_SEGMENT_BUTTON",
                [this](wxCommandEvent&) { AddSegment(true); });
    BindControl(wxEVT_BUTTON, "ID_EDITOR3D_POLYGON_OBJECT_EDITOR_ADD_BOTTOM_SEGMENT_BUTTON",
                [this](wxCommandEvent&) { AddSegment(false); });
    BindControl(wxEVT_BUTTON, "ID_EDITOR3D_POLYGON_OBJECT_EDITOR_EDIT_RING_BUTTON",
                [this](wxCommandEvent&) { EditRing(); });
    // Passing 1 fills the controls but leaves the shape's own selection alone, so that building
    // the panel does not change or rebuild the shape.
    UpdateControls(1);
}

wxPolyObjectDialog::~wxPolyObjectDialog() = default;

// Gives the selected poly object, or null when there is none or it is not editable. Ring and
// vertex numbers mean something only on the object they were picked on, so they are dropped here
// as soon as the object differs from the last one.
PortalPolyObject* wxPolyObjectDialog::CurrentObject()
{
    auto* object = document ? dynamic_cast<PortalPolyObject*>(document->selectedItem) : nullptr;
    if (object && !PolyObjectIsEditable(object))
        object = nullptr;
    if (object != polyObject) {
        polyObject = object;
        selectedRing = selectedVertex = -1;
    }
    return object;
}

// At most one flag is set, as the flags are cleared before one is raised. The indices are handed
// over unchecked and may be -1, so code that indexes with them has to call RingPartIsValid first.
RingPart wxPolyObjectDialog::Picked() const
{
    RingPart part;
    for (int i = 0; i < 5; ++i)
        if (flags[i])
            part.kind = i + 1;
    part.ring = selectedRing;
    part.vertex = selectedVertex;
    return part;
}

void wxPolyObjectDialog::SetPicked(int32_t ring, int32_t vertex)
{
    // Brings polyObject up to date first. Otherwise the next CurrentObject call would notice a
    // changed object and throw away the pick stored below.
    CurrentObject();
    selectedRing = ring;
    selectedVertex = vertex;
}

// Resets the state only; the boxes follow at the next UpdateControls. The global has to be cleared
// too, or UpdateControls would raise the old flag again from it.
void wxPolyObjectDialog::ClearKind()
{
    std::fill(std::begin(flags), std::end(flags), false);
    selectedRing = selectedVertex = -1;
    PolyObjectSelectionKind = 0;
}

// Makes one kind current and drops the pick made under the old one. Kind 4 sets flags[3], and a
// number outside 1 to 5 means none. Clicking a ticked box chooses the same kind again, so the box
// stays ticked.
void wxPolyObjectDialog::ChooseKind(int kind)
{
    CurrentObject();
    std::fill(std::begin(flags), std::end(flags), false);
    if (kind >= 1 && kind <= 5)
        flags[kind - 1] = true;
    selectedRing = selectedVertex = -1;
    PolyObjectSelectionKind = kind >= 1 && kind <= 5 ? kind : 0;
    UpdateControls(0);
}

// The custom and sharp boxes are left out on purpose: MakeSharpEdge turns these controls off while
// both boxes stay usable.
void wxPolyObjectDialog::EnableNormalControls(bool enable)
{
    for (wxWindow* control : std::initializer_list<wxWindow*>{averageButton, uScroll, vScroll, uReset, vReset})
        if (control)
            control->Enable(enable);
}

// Fills the controls from the picked part. With keepShapeSelection 0 it also selects that part on
// the shape and redraws; with another value the shape is not touched.
void wxPolyObjectDialog::UpdateControls(int keepShapeSelection)
{
    // Set for the whole refill, so that the height and scroll handlers do not take the new values
    // for input.
    updating = true;
    PortalPolyObject* object = CurrentObject();
    // The kind is program-wide: finishing a ring edit resets it.
    if (PolyObjectSelectionKind != Picked().kind) {
        // The flags are rebuilt from the global kind, and the pick goes with the old kind it was
        // made for.
        std::fill(std::begin(flags), std::end(flags), false);
        if (PolyObjectSelectionKind >= 1 && PolyObjectSelectionKind <= 5)
            flags[PolyObjectSelectionKind - 1] = true;
        selectedRing = selectedVertex = -1;
    }
    const RingPart part = Picked();
    // The indexing below relies on this. Without a valid part the controls are emptied or set to
    // their resting position.
    const bool valid = object && RingPartIsValid(*object, part);
    for (int i = 0; i < 5; ++i)
        if (kindChecks[i])
            kindChecks[i]->SetValue(flags[i]);

    const bool segment = valid && part.kind == RingPartRingSegment;
    // More than looks: OnSegmentHeight ignores changes while the field is disabled.
    segmentHeight->Enable(segment);
    if (segment)
        segmentHeight->SetValue(RingSpacing(*object, part.ring));
    else if (segmentHeight->Edit())
        segmentHeight->Edit()->ChangeValue(wxString());

    // Null unless a valid vertex is picked, and everything from here to the scroll bars follows
    // from that.
    const PolygonVertex* vertex =
        valid && part.kind == RingPartVertex
            ? &object->polygons[static_cast<size_t>(part.ring)].vertices[static_cast<size_t>(part.vertex)]
            : nullptr;
    EnableNormalControls(vertex != nullptr);
    for (wxCheckBox* check : {customCheck, sharpCheck})
        if (check)
            check->Enable(vertex != nullptr);
    // SmoothCustom ticks the custom box and 0 the sharp one; any other value of smooth leaves both
    // clear.
    if (customCheck)
        customCheck->SetValue(vertex && vertex->smooth == SmoothCustom);
    if (sharpCheck)
        sharpCheck->SetValue(vertex && vertex->smooth == 0);
    // Without a vertex the thumb rests at 10, which stands for length 1.
    if (uScroll)
        uScroll->SetThumbPosition(vertex ? ScrollPositionOf(vertex->ringWeight) : 10);
    if (vScroll)
        vScroll->SetThumbPosition(vertex ? ScrollPositionOf(vertex->crossWeight) : 10);

    if (object && keepShapeSelection == 0) {
        const int32_t ring = valid ? part.ring : -1;
        const int32_t column = valid ? part.vertex : -1;
        // An invalid or missing part falls to the default case, which selects ring -1 and so drops
        // an earlier selection.
        switch (valid ? part.kind : RingPartNone) {
        case RingPartRing: object->SelectPolygon(ring, true); break;
        case RingPartRingSegment:
            // A ring segment is the band between a ring and the next one up, so both are selected.
            object->SelectPolygon(ring, true);
            object->SelectPolygon(ring + 1, false);
            // The lower ring is the current layer, whose spacing the input sets.
            object->currentPolygon = ring;
            break;
        case RingPartColumn: object->SelectColumn(column, true); break;
        case RingPartColumnSegment:
            object->SelectColumn(column, true);
            // Columns run round the object, so the last one pairs with the first: with 6 vertices,
            // column 5 gives (5 + 1) % 6 = 0. The first ring's count stands for all rings.
            object->SelectColumn((column + 1) % object->polygons.front().Count(), false);
            object->currentColumn = column;
            break;
        default: object->SelectPolygon(-1, true); break;
        }
        // Vertices are drawn as points while they are what a click picks.
        object->pointPolygons.clear();
        if (part.kind == RingPartVertex)
            for (int32_t r = 0; r < static_cast<int32_t>(object->polygons.size()); ++r)
                object->pointPolygons.insert(r);
        if (vertex)
            SelectVertex();
        else
            object->Rebuild();
        if (document && document->outputWindow)
            document->outputWindow->Refresh(false);
    }
    updating = false;
}

// Marks the picked vertex on the shape. MakeSharpEdge calls it directly after a rebuild, so it
// checks the pick again and does not rely on UpdateControls.
void wxPolyObjectDialog::SelectVertex()
{
    PortalPolyObject* object = CurrentObject();
    if (!object)
        return;
    // Without a picked vertex the shape keeps what UpdateControls selected.
    const RingPart part = Picked();
    if (part.kind != RingPartVertex || !RingPartIsValid(*object, part))
        return;
    object->SelectVertex(part.ring, part.vertex);
    if (document && document->outputWindow)
        document->outputWindow->Refresh(false);
}

// Carries a changed outline through to the view. Pass true when the number of walls may have
// changed, as Refine, Delete and AddSegment do; changes to normals, tangent lengths or spacing
// pass false.
void wxPolyObjectDialog::RebuildShape(bool structural)
{
    PortalPolyObject* object = CurrentObject();
    if (!object)
        return;
    // The per-wall records and their face groups follow a changed wall count.
    if (structural)
        object->SyncFaceTextures();
    // The order runs from the shape outwards: its own data, its box, its geometry, then the slot,
    // and last the document and the window, which then see the finished shape.
    object->Refresh();
    object->UpdateBoundingBox();
    object->Rebuild();
    if (EngineSlot* slot = object->GetSlot())
        slot->Refresh(true);
    if (document) {
        document->UpdateSelection(object);
        if (document->outputWindow)
            document->outputWindow->Refresh(false);
    }
}

void wxPolyObjectDialog::OnSegmentHeight()
{
    // UpdateControls empties and disables the field when no ring segment is picked, and such a
    // change must not reach the shape.
    if (updating || !segmentHeight->Edit() || !segmentHeight->Edit()->IsEnabled())
        return;
    PortalPolyObject* object = CurrentObject();
    const RingPart part = Picked();
    float spacing = 0.0f;
    if (!object || part.kind != RingPartRingSegment || !RingPartIsValid(*object, part) ||
        !segmentHeight->TryGetValue(spacing))
        return;
    // The index is the segment's lower ring, the same one UpdateControls read the spacing with.
    object->SetLayerSpacing(part.ring, spacing);
    RebuildShape(false);
}

// The number of vertices stays the same, so the pick is still good. UpdateControls(0) then shows
// the vertex's new state and selects it again on the rebuilt shape.
void wxPolyObjectDialog::SetCustomNormal(bool custom)
{
    PortalPolyObject* object = CurrentObject();
    const RingPart part = Picked();
    if (!object || part.kind != RingPartVertex || !RingPartIsValid(*object, part))
        return;
    SetVertexCustom(*object, part.ring, part.vertex, custom);
    RebuildShape(false);
    UpdateControls(0);
}

// Makes the picked vertex sharp whatever the box says, so a click on a ticked box leaves it
// ticked. It sets the controls by hand, because UpdateControls would turn the normal controls on
// again for the vertex.
void wxPolyObjectDialog::MakeSharpEdge()
{
    PortalPolyObject* object = CurrentObject();
    const RingPart part = Picked();
    if (!object || part.kind != RingPartVertex || !RingPartIsValid(*object, part))
        return;
    object->polygons[static_cast<size_t>(part.ring)].ClearSmooth(part.vertex);
    RebuildShape(false);
    SelectVertex();
    updating = true;
    if (sharpCheck)
        sharpCheck->SetValue(true);
    if (customCheck)
        customCheck->SetValue(false);
    // Until another vertex is picked: a sharp vertex has no normal to edit.
    EnableNormalControls(false);
    updating = false;
}

void wxPolyObjectDialog::AverageNormal()
{
    PortalPolyObject* object = CurrentObject();
    const RingPart part = Picked();
    if (!object || part.kind != RingPartVertex || !RingPartIsValid(*object, part))
        return;
    // The vertex is flagged smooth, and the refill below then shows the state and lengths it has
    // now.
    object->SetVertexSmooth(part.ring, part.vertex, true);
    RebuildShape(false);
    UpdateControls(0);
}

// Position 25 becomes length 2.5. u chooses ringWeight, otherwise crossWeight is set. The kind is
// not looked at, only the two indices, which are checked against the object as it is now.
void wxPolyObjectDialog::SetTangentLength(bool u, int position)
{
    PortalPolyObject* object = CurrentObject();
    if (updating || !object || selectedRing < 0 || selectedVertex < 0 ||
        selectedRing >= static_cast<int32_t>(object->polygons.size()) ||
        selectedVertex >= object->polygons[static_cast<size_t>(selectedRing)].Count())
        return;
    PolygonVertex& v = object->polygons[static_cast<size_t>(selectedRing)].vertices[static_cast<size_t>(selectedVertex)];
    (u ? v.ringWeight : v.crossWeight) = static_cast<float>(position) * 0.1f;
    RebuildShape(false);
}

// Puts one length back to 1. The thumb is moved here, to 1 times ten, because UpdateControls is
// not called afterwards.
void wxPolyObjectDialog::ResetTangentLength(bool u)
{
    PortalPolyObject* object = CurrentObject();
    if (!object || selectedRing < 0 || selectedVertex < 0 ||
        selectedRing >= static_cast<int32_t>(object->polygons.size()) ||
        selectedVertex >= object->polygons[static_cast<size_t>(selectedRing)].Count())
        return;
    PolygonVertex& v = object->polygons[static_cast<size_t>(selectedRing)].vertices[static_cast<size_t>(selectedVertex)];
    (u ? v.ringWeight : v.crossWeight) = 1.0f;
    if (wxScrollBar* bar = u ? uScroll : vScroll)
        bar->SetThumbPosition(10);
    RebuildShape(false);
}

// Despite the name it works both ways: false sharpens the picked part and true softens it. When
// nothing could be changed the pick is kept.
void wxPolyObjectDialog::Sharpen(bool smooth)
{
    PortalPolyObject* object = CurrentObject();
    if (!object || !SetRingPartSmooth(*object, Picked(), smooth))
        return;
    // Comes after the change, which needs the pick, and before UpdateControls, which then finds no
    // kind and drops the selection on the shape.
    ClearKind();
    RebuildShape(false);
    UpdateControls(0);
}

// Refining adds to the outline, so the old indices may mean another part afterwards and the pick
// is cleared. A refusal leaves both shape and pick alone.
void wxPolyObjectDialog::Refine()
{
    PortalPolyObject* object = CurrentObject();
    if (!object || !RefineRingPart(*object, Picked()))
        return;
    ClearKind();
    RebuildShape(true);
    UpdateControls(0);
}

void wxPolyObjectDialog::Delete()
{
    PortalPolyObject* object = CurrentObject();
    // Picked is read before ClearKind empties it. If the part cannot be deleted, the method ends
    // here with the pick still in place.
    if (!object || !DeleteRingPart(*object, Picked()))
        return;
    ClearKind();
    RebuildShape(true);
    UpdateControls(0);
}

// Needs no picked part, only an object; top chooses the end that gets the new segment. The pick is
// cleared all the same, since ring numbers may shift when a ring is put in at the bottom.
void wxPolyObjectDialog::AddSegment(bool top)
{
    PortalPolyObject* object = CurrentObject();
    if (!object || !AddRingSegment(*object, top))
        return;
    ClearKind();
    RebuildShape(true);
    UpdateControls(0);
}

// Only starts the edit; the outline itself is not changed here. It needs a whole ring picked, not
// a segment or a column.
void wxPolyObjectDialog::EditRing()
{
    PortalPolyObject* object = CurrentObject();
    const RingPart part = Picked();
    if (!object || !document || part.kind != RingPartRing || !RingPartIsValid(*object, part))
        return;
    // The ring is selected before the mode changes, so that it is already the shape's selection
    // when polygon editing begins.
    object->SelectPolygon(part.ring, true);
    document->SetMode(ModeEditPolygon);
    PolyObjectRingEdited = true;
    object->Rebuild();
}

} // namespace tarvik
