/*
 * Drives the two form panels used to draw and to edit a polygon of the selected polygonal shape.
 * Neither panel keeps the shape or polygon: each action looks them up again through the document's
 * selected item and does nothing when they are missing. While a polygon is being drawn, its last
 * vertex is the one that follows the pointer, so the typed fields move that vertex and the buttons
 * hand inserting, finishing and cancelling to the drawing controller. Values flow back to the
 * fields in UpdateButtons and UpdateControls, and the flags applying and updating, along with
 * focus checks, keep such a refresh from being taken for typing. The edit panel works through
 * shared settings for the operation and the shown rings, and its Done leads back to the mode that
 * suits the shape.
 */
#include "world/editor/panels/polygon_panels.h"

#include "engine/scene/engine_slot.h"
#include "engine/scene/scene_nodes.h"
#include "world/editor/editor_controller.h"
#include "world/editor/editor_host.h"
#include "world/editor/output_window.h"
#include "world/editor/panels/panel_factory.h"
#include "world/editor/panels/placeholder_panel.h"
#include "world/editor/panels/poly_object_panel.h"
#include "world/model/polygon.h"
#include "world/model/polygonal_shape.h"
#include "world/model/portal_process_area.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace tarvik {

namespace {

// Null when there is no output window or when the controller registered for ModeNewPolygon is of
// another type, so callers test the result before each use.
ControllerTopOrthoEditPolyNewPoly* NewPolygonController()
{
    wxOutputWnd* output = TheEditorHost.outputWindow;
    return output ? dynamic_cast<ControllerTopOrthoEditPolyNewPoly*>(output->GetController(ModeNewPolygon))
                  : nullptr;
}

// The id alone does not prove the panel's type. The dynamic_cast turns a missing panel and one of
// another class alike into null, so a caller needs only one test.
template <class Panel>
Panel* PanelOfPane(int id)
{
    PaneManager* panes = EditorPanes();
    wxToolWindow* pane = panes ? panes->FindPane(id) : nullptr;
    return pane ? dynamic_cast<Panel*>(pane->panel) : nullptr;
}

// The caller owns the returned input, while the text controls belong to the form. A null label
// means that the field has no unit text beside it, as with the distance field.
std::unique_ptr<wxMetricInputEdit> MetricPair(CEditorDocument* document, wxFormPanel& panel, const char* edit,
                                              const char* label)
{
    return std::make_unique<wxMetricInputEdit>(document, panel.Find<wxTextCtrl>(edit),
                                               label ? panel.Find<wxStaticText>(label) : nullptr);
}

} // namespace

// Reads the selection afresh on each call, because it can change between two events. The result is
// null without a document, without a selection or when the selected item is another kind of shape.
PolygonalPortalShape* SelectedPolygonalShape()
{
    CEditorDocument* document = EditorDocumentPointer;
    return document ? dynamic_cast<PolygonalPortalShape*>(document->selectedItem) : nullptr;
}

OnePolygon* SelectedPolygon()
{
    PolygonalPortalShape* shape = SelectedPolygonalShape();
    return shape ? shape->GetCurrentPolygon() : nullptr;
}

wxCreateNewPolygon* NewPolygonPanel() { return PanelOfPane<wxCreateNewPolygon>(PaneNewPolygon); }
wxEditPolygonDialog* EditPolygonPanel() { return PanelOfPane<wxEditPolygonDialog>(PaneEditPolygon); }

// --- The new-polygon panel.

wxCreateNewPolygon::wxCreateNewPolygon(wxWindow* parent, CEditorDocument* document)
    : wxFormPanel(parent, "ID_EDITOR3D_CREATE_NEW_POLYGON_DIALOG"), document(document)
{
    wxFormPanel* form = this;

    worldX = MetricPair(document, *form, "ID_EDITOR3D_CREATE_NEW_POLYGON_WORLD_POSITION_X_EDIT",
                        "ID_EDITOR3D_CREATE_NEW_POLYGON_WORLD_POSITION_X_UNIT");
    worldY = MetricPair(document, *form, "ID_EDITOR3D_CREATE_NEW_POLYGON_WORLD_POSITION_Y_EDIT",
                        "ID_EDITOR3D_CREATE_NEW_POLYGON_WORLD_POSITION_Y_UNIT");
    relativeX = MetricPair(document, *form, "ID_EDITOR3D_CREATE_NEW_POLYGON_REL_POSITION_X_EDIT",
                           "ID_EDITOR3D_CREATE_NEW_POLYGON_REL_POSITION_X_UNIT");
    relativeY = MetricPair(document, *form, "ID_EDITOR3D_CREATE_NEW_POLYGON_REL_POSITION_Y_EDIT",
                           "ID_EDITOR3D_CREATE_NEW_POLYGON_REL_POSITION_Y_UNIT");
    distance = MetricPair(document, *form, "ID_EDITOR3D_CREATE_NEW_POLYGON_DISTANCE_EDIT", nullptr);
    angle = form->Find<wxTextCtrl>("ID_EDITOR3D_CREATE_NEW_POLYGON_ANGLE_EDIT");
    rectangleCheck = form->Find<wxCheckBox>("ID_EDITOR3D_CREATE_NEW_POLYGON_RECTANGLE_CHECK");
    limitCheck = form->Find<wxCheckBox>("ID_EDITOR3D_CREATE_NEW_POLYGON_LIMIT_TO_PARENTS_SHAPE_CHECK");
    positions = form->Find<wxListCtrl>("ID_EDITOR3D_CREATE_NEW_POLYGON_POSITIONS_LISTCTRL");
    insertButton = form->Find<wxButton>("ID_EDITOR3D_CREATE_NEW_POLYGON_INSERT_BUTTON");
    finishButton = form->Find<wxButton>("ID_EDITOR3D_CREATE_NEW_POLYGON_FINISH_BUTTON");
    delLastButton = form->Find<wxButton>("ID_EDITOR3D_CREATE_NEW_POLYGON_DELLAST_BUTTON");
    // The columns are added only to a list that has none, so a list that already brings its
    // columns does not get them twice.
    if (positions && positions->GetColumnCount() == 0) {
        positions->InsertColumn(0, "x");
        positions->InsertColumn(1, "y");
    }

    form->BindControl(wxEVT_CHECKBOX, "ID_EDITOR3D_CREATE_NEW_POLYGON_RECTANGLE_CHECK",
                      [](wxCommandEvent& event) { CreateRectangle = event.IsChecked(); });
    form->BindControl(wxEVT_CHECKBOX, "ID_EDITOR3D_CREATE_NEW_POLYGON_LIMIT_TO_PARENTS_SHAPE_CHECK",
                      [](wxCommandEvent& event) { LimitToParentShape = event.IsChecked(); });
    // Only typing in the focused field may turn the edge. A text change that arrives while the
    // focus is elsewhere is ignored, so showing a measured angle does not move the vertex it was
    // measured from.
    form->BindControl(wxEVT_TEXT, "ID_EDITOR3D_CREATE_NEW_POLYGON_ANGLE_EDIT", [this](wxCommandEvent&) {
        if (angle && angle->HasFocus())
            ApplyTurn();
    });
    distance->OnChange([this] {
        if (distance->Edit() && distance->Edit()->HasFocus())
            ApplyTurn();
    });
    form->BindControl(wxEVT_CHECKBOX, "ID_EDITOR3D_CREATE_NEW_POLYGON_SHIFT_CTRL_ORTHO_MODE_CHECK",
                      [](wxCommandEvent& event) { OrthoModeOnShiftCtrl = event.IsChecked(); });
    form->BindControl(wxEVT_BUTTON, "ID_EDITOR3D_CREATE_NEW_POLYGON_INSERT_BUTTON",
                      [this](wxCommandEvent& event) { OnInsert(event); });
    form->BindControl(wxEVT_BUTTON, "ID_EDITOR3D_CREATE_NEW_POLYGON_FINISH_BUTTON",
                      [this](wxCommandEvent& event) { OnFinish(event); });
    form->BindControl(wxEVT_BUTTON, "ID_EDITOR3D_CREATE_NEW_POLYGON_RESET_BUTTON",
                      [this](wxCommandEvent&) { ResetPolygon(); });
    form->BindControl(wxEVT_BUTTON, "ID_EDITOR3D_CREATE_NEW_POLYGON_DELLAST_BUTTON",
                      [this](wxCommandEvent&) { DeleteLast(); });
    form->BindControl(wxEVT_BUTTON, "ID_EDITOR3D_CREATE_NEW_POLYGON_CANCEL_BUTTON",
                      [this](wxCommandEvent& event) { OnCancel(event); });
    // Both world fields share one handler because ApplyWorldPosition reads x and y together. The
    // focus test uses the captured input, so a change written into a field by UpdateButtons is not
    // applied to the polygon again.
    for (auto* input : {worldX.get(), worldY.get()})
        input->OnChange([this, input] {
            if (input->Edit() && input->Edit()->HasFocus())
                ApplyWorldPosition();
        });
    for (auto* input : {relativeX.get(), relativeY.get()})
        input->OnChange([this, input] {
            if (input->Edit() && input->Edit()->HasFocus())
                ApplyRelativePosition();
        });
}

wxCreateNewPolygon::~wxCreateNewPolygon() = default;

void wxCreateNewPolygon::OnPaneActivated()
{
    // The boxes mirror shared settings that can change while the pane is inactive, so they are
    // loaded again on each activation.
    if (rectangleCheck)
        rectangleCheck->SetValue(CreateRectangle);
    if (limitCheck)
        limitCheck->SetValue(LimitToParentShape);
    UpdateButtons();
}

void wxCreateNewPolygon::OnInsert(wxCommandEvent&)
{
    ControllerTopOrthoEditPolyNewPoly* controller = NewPolygonController();
    OnePolygon* polygon = SelectedPolygon();
    if (!controller || !polygon)
        return;
    // With a count of 3, two corners are fixed and the third still follows the pointer. For a
    // rectangle that is enough, so this click finishes the ring instead of fixing one more point.
    if (CreateRectangle && polygon->Count() == 3)
        controller->Finish();
    else
        controller->InsertPoint();
}

void wxCreateNewPolygon::OnFinish(wxCommandEvent&)
{
    if (ControllerTopOrthoEditPolyNewPoly* controller = NewPolygonController())
        controller->Finish();
}

void wxCreateNewPolygon::OnCancel(wxCommandEvent&)
{
    if (ControllerTopOrthoEditPolyNewPoly* controller = NewPolygonController())
        controller->Cancel();
}

// Call this after the last vertex has been moved: it reads the stored position, draws the
// crosshair there and then tells the controller. The vertex is kept in the shape's own space, so
// it goes through the shape's world matrix first.
void wxCreateNewPolygon::ShowLastVertex()
{
    OnePolygon* polygon = SelectedPolygon();
    PolygonalPortalShape* shape = SelectedPolygonalShape();
    Vec3 last;
    if (!polygon || !shape || !polygon->GetLastVertexPosition(last))
        return;
    if (TheEditorHost.outputWindow)
        TheEditorHost.outputWindow->ShowCrosshair(dynamic_cast<PortalShape*>(shape->GetParentItem()),
                                                  TransformCoord(last, shape->GetWorldMatrix()));
    if (ControllerTopOrthoEditPolyNewPoly* controller = NewPolygonController())
        controller->LastVertexMovedFromWorld();
}

// The second field is labelled Y but carries world z, since the polygon is edited in the XZ plane.
// Both fields must parse, so a half-typed number in either one leaves the vertex where it is.
void wxCreateNewPolygon::ApplyWorldPosition()
{
    OnePolygon* polygon = SelectedPolygon();
    float x = 0.0f, z = 0.0f;
    if (applying || !polygon || polygon->vertices.empty() || !worldX->TryGetValue(x) || !worldY->TryGetValue(z))
        return;
    // While this flag is set the Apply methods return at once and UpdateButtons leaves the number
    // fields alone, so a refresh set off by the move can neither re-enter here nor overwrite what
    // is being typed. It must be cleared again on every way out, which is why the early returns
    // come before it.
    applying = true;
    Vec3 point = polygon->vertices.back().position;
    polygon->WorldToLocalXZ(point, Vec3(x, 0.0f, z));
    polygon->MoveLastVertex(point);
    ShowLastVertex();
    applying = false;
}

// Places the last vertex at an offset from the last fixed one, in the shape's own space, and keeps
// its height. With the fixed vertex at x 300, z 100 and typed offsets of 50 and -20, it lands at x
// 350, z 80. At least two vertices are needed, as the offset has no base otherwise.
void wxCreateNewPolygon::ApplyRelativePosition()
{
    OnePolygon* polygon = SelectedPolygon();
    float dx = 0.0f, dz = 0.0f;
    if (applying || !polygon || polygon->Count() < 2 || !relativeX->TryGetValue(dx) || !relativeY->TryGetValue(dz))
        return;
    applying = true;
    const Vec3 before = polygon->vertices[polygon->vertices.size() - 2].position;
    polygon->MoveLastVertex(Vec3(before.x + dx, polygon->vertices.back().position.y, before.z + dz));
    ShowLastVertex();
    applying = false;
}

// Places the last vertex from a typed turn in degrees and an edge length. Unlike the two position
// methods it reports the move through LastVertexMovedFromRelative and does not draw the crosshair
// itself.
void wxCreateNewPolygon::ApplyTurn()
{
    OnePolygon* polygon = SelectedPolygon();
    float length = 0.0f;
    if (applying || !polygon || polygon->Count() < 2 || !angle || !distance->TryGetValue(length))
        return;
    std::string text = angle->GetValue().ToStdString();
    // from_chars ignores the locale and accepts only a dot as the decimal separator, so "22,5"
    // becomes "22.5" before it is parsed.
    std::replace(text.begin(), text.end(), ',', '.');
    float degrees = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), degrees);
    // from_chars also accepts words such as "inf" and "nan", hence the finite tests; one such
    // value would spread into the vertex position. Text after a valid number is ignored, so "45 x"
    // counts as 45.
    if (error != std::errc() || end == text.data() || !std::isfinite(degrees) || !std::isfinite(length))
        return;
    // The turn is measured at the last fixed vertex q from the vertex before
    // it (or a point on q's left for the first edge) to the last vertex; of
    // the two rotations of that direction by the angle, the one that
    // measures as typed is taken.
    const size_t n = polygon->vertices.size();
    const Vec3 q = polygon->vertices[n - 2].position;
    // The first edge has no vertex before q, so a point 100 to the left stands in for it. Only its
    // direction matters, because d is scaled to length 1 below.
    const Vec3 p = n >= 3 ? polygon->vertices[n - 3].position : q - Vec3(100.0f, 0.0f, 0.0f);
    Vec3 d = p - q;
    d.y = 0.0f;
    const float l = d.Length();
    // When p and q coincide in the plane there is no direction to turn from, and the division
    // below would be by zero.
    if (l == 0.0f)
        return;
    d = d * (1.0f / l);
    const float radians = DegreesToRadians(degrees);
    const float y = polygon->vertices.back().position.y;
    Vec3 best = q;
    float bestError = HUGE_VALF;
    // Tries the turn both ways round q. For q at the origin, p on its left, 90 degrees and length
    // 200, d is (-1, 0): the first pass gives x 0, z -200 and the second x 0, z 200. The one whose
    // measured angle is nearer to the typed one wins.
    for (float sign : {1.0f, -1.0f}) {
        const float c = std::cos(radians), s = sign * std::sin(radians);
        const Vec3 r(q.x + (d.x * c - d.z * s) * length, y, q.z + (d.x * s + d.z * c) * length);
        const float measured = RadiansToDegrees(SignedAngleXZ(p, q, r));
        // The remainder makes angles that differ by whole turns equal: a measured -90 against a
        // typed 270 differs by -360, which gives an error of 0. Without it the right candidate
        // could lose to the wrong one.
        const float error = std::fabs(std::remainder(measured - degrees, 360.0f));
        if (error < bestError) {
            bestError = error;
            best = r;
        }
    }
    applying = true;
    polygon->MoveLastVertex(best);
    if (ControllerTopOrthoEditPolyNewPoly* controller = NewPolygonController())
        controller->LastVertexMovedFromRelative();
    applying = false;
}

void wxCreateNewPolygon::DeleteLast()
{
    OnePolygon* polygon = SelectedPolygon();
    if (!polygon || polygon->Count() < 2)
        return;
    // Drops the last fixed vertex but keeps the one that follows the pointer: A, B, M becomes A,
    // M. Popping the back alone would remove M and leave B to be dragged instead. With two
    // vertices only the moving one remains.
    polygon->vertices[polygon->vertices.size() - 2] = polygon->vertices.back();
    polygon->vertices.pop_back();
    if (PolygonalPortalShape* shape = SelectedPolygonalShape())
        shape->Rebuild();
    UpdateButtons();
}

void wxCreateNewPolygon::ResetPolygon()
{
    OnePolygon* polygon = SelectedPolygon();
    if (!polygon)
        return;
    // Vertex 0 stays, so the polygon is not left without the moving vertex that drawing works on.
    // An already empty polygon is left empty, since resizing it would add a vertex.
    if (polygon->vertices.size() > 1)
        polygon->vertices.resize(1);
    if (PolygonalPortalShape* shape = SelectedPolygonalShape())
        shape->Rebuild();
    UpdateButtons();
    // UpdateButtons returns before it reaches the list when there is no last vertex position, so
    // the rows are removed here in any case.
    if (positions)
        positions->DeleteAllItems();
}

// Brings buttons, number fields and the position list in line with the selected polygon. The
// buttons come first, so they are still set correctly, mostly to disabled, when nothing suitable
// is selected and the rest is skipped.
void wxCreateNewPolygon::UpdateButtons()
{
    OnePolygon* polygon = SelectedPolygon();
    PolygonalPortalShape* shape = SelectedPolygonalShape();
    const int count = polygon ? polygon->Count() : 0;
    if (insertButton)
        insertButton->Enable(polygon && !polygon->closed);
    // The count includes the moving vertex, so 4 means that three corners are fixed, the fewest
    // that enclose an area.
    if (finishButton)
        finishButton->Enable(count >= 4);
    if (delLastButton)
        delLastButton->Enable(count >= 2);
    // The shape of the ring is chosen before its second vertex.
    if (rectangleCheck)
        rectangleCheck->Enable(count < 2 && !g_RectangleLocked);
    Vec3 last;
    if (!polygon || !shape || !polygon->GetLastVertexPosition(last))
        return;
    const Vec3 world = TransformCoord(last, shape->GetWorldMatrix());
    if (!applying) {
        // Each field that has the focus is skipped, so a refresh does not replace the text under
        // the user's cursor. The other fields still follow the vertex.
        if (!worldX->Edit() || !worldX->Edit()->HasFocus())
            worldX->SetValue(world.x);
        if (!worldY->Edit() || !worldY->Edit()->HasFocus())
            worldY->SetValue(world.z);
        if (count >= 2) {
            // The vertex at count - 2 is the last fixed one. The offsets are taken in the shape's
            // own space, matching the way ApplyRelativePosition adds them.
            const Vec3 before = polygon->vertices[static_cast<size_t>(count - 2)].position;
            if (!relativeX->Edit() || !relativeX->Edit()->HasFocus())
                relativeX->SetValue(last.x - before.x);
            if (!relativeY->Edit() || !relativeY->Edit()->HasFocus())
                relativeY->SetValue(last.z - before.z);
            float turn = 0.0f, length = 0.0f;
            if (polygon->GetLastTurn(turn, length)) {
                // Shown to one decimal: 33.333 becomes 333.33, rounds to 333 and appears as 33.3.
                // ChangeValue sends no text event, and FromCDouble writes a dot whatever the
                // locale, which ApplyTurn can read back.
                if (angle && !angle->HasFocus())
                    angle->ChangeValue(wxString::FromCDouble(std::round(turn * 10.0f) / 10.0f));
                if (!distance->Edit() || !distance->Edit()->HasFocus())
                    distance->SetValue(length);
            }
        }
    }
    if (positions) {
        // Every fixed vertex; the last one follows the pointer and is not listed.
        const int fixed = count - 1;
        // Rows are reused: surplus ones go from the end, missing ones are appended and all texts
        // are rewritten. A polygon of 4 vertices gives 3 rows, in world coordinates.
        while (positions->GetItemCount() > fixed)
            positions->DeleteItem(positions->GetItemCount() - 1);
        for (int i = 0; i < fixed; ++i) {
            const Vec3 p = TransformCoord(polygon->vertices[static_cast<size_t>(i)].position, shape->GetWorldMatrix());
            if (i >= positions->GetItemCount())
                positions->InsertItem(i, wxString());
            positions->SetItem(i, 0, FormatLength(p.x));
            positions->SetItem(i, 1, FormatLength(p.z));
        }
    }
}

// --- The edit-polygon panel.

namespace {

// Ties a check box of the form to the value that EditPolygonOperation takes when it is clicked.
// The same table serves for binding the handlers and for ticking the boxes, so a new operation
// needs only one new row.
struct OperationBox {
    const char* name;
    int operation;
};
constexpr OperationBox kOperationBoxes[] = {
    {"ID_EDITOR3D_EDIT_EXISTING_POLYGON_OP_MOVE_SINGLE_VERTEX_CHECK", 0},
    {"ID_EDITOR3D_EDIT_EXISTING_POLYGON_OP_MOVE_ALL_VERTICES_CHECK", 1},
    {"ID_EDITOR3D_EDIT_EXISTING_POLYGON_OP_ROTATE_CHECK", 2},
    {"ID_EDITOR3D_EDIT_EXISTING_POLYGON_OP_SCALE_CHECK", 3},
    {"ID_EDITOR3D_EDIT_EXISTING_POLYGON_OP_SCALE_HORIZONTAL_CHECK", 4},
    {"ID_EDITOR3D_EDIT_EXISTING_POLYGON_OP_SCALE_VERTICAL_CHECK", 5},
    {"ID_EDITOR3D_EDIT_EXISTING_POLYGON_OP_MANUAL_POS_EDITING_CHECK", 6},
};

} // namespace

wxEditPolygonDialog::wxEditPolygonDialog(wxWindow* parent, CEditorDocument* document)
    : wxFormPanel(parent, "ID_EDITOR3D_EDIT_EXISTING_POLYGON_DIALOG"), document(document)
{
    wxFormPanel* form = this;

    hide3D = form->Find<wxCheckBox>("ID_EDITOR3D_EDIT_EXISTING_POLYGON_HIDE_3D_GEOMETRY");
    rings = form->Find<wxChoice>("ID_EDITOR3D_EDIT_EXISTING_POLYGON_SHOW_RINGS_CHECK");
    worldX = MetricPair(document, *form, "ID_EDITOR3D_EDIT_EXISTING_POLYGON_WORLD_POSITION_X_EDIT",
                        "ID_EDITOR3D_EDIT_EXISTING_POLYGON_WORLD_POSITION_X_UNIT");
    worldY = MetricPair(document, *form, "ID_EDITOR3D_EDIT_EXISTING_POLYGON_WORLD_POSITION_Y_EDIT",
                        "ID_EDITOR3D_EDIT_EXISTING_POLYGON_WORLD_POSITION_Y_UNIT");
    // Each entry carries its RingDisplayMode value as client data, stored in the pointer itself
    // and not pointing at anything. Readers therefore go by that value and not by the entry's
    // place in the list.
    if (rings && rings->GetCount() == 0) {
        static const char* const kRingEntries[] = {"All rings", "Current ring", "Current and below",
                                                   "Current and above"};
        for (int i = 0; i < 4; ++i)
            rings->Append(kRingEntries[i], reinterpret_cast<void*>(static_cast<intptr_t>(i)));
    }
    // The boxes behave like radio buttons. The handler ignores whether the box was ticked or
    // cleared and lets UpdateControls tick the one that matches, so clicking the active box leaves
    // it ticked.
    for (const OperationBox& box : kOperationBoxes)
        form->BindControl(wxEVT_CHECKBOX, box.name, [this, operation = box.operation](wxCommandEvent&) {
            EditPolygonOperation = operation;
            UpdateControls();
        });
    form->BindControl(wxEVT_BUTTON, "ID_EDITOR3D_EDIT_EXISTING_POLYGON_OP_COLLAPSE_BUTTON",
                      [this](wxCommandEvent&) { Collapse(); });
    form->BindControl(wxEVT_CHOICE, "ID_EDITOR3D_EDIT_EXISTING_POLYGON_SHOW_RINGS_CHECK", [this](wxCommandEvent&) {
        if (!rings || rings->GetSelection() == wxNOT_FOUND)
            return;
        RingDisplayMode = static_cast<int>(reinterpret_cast<intptr_t>(rings->GetClientData(rings->GetSelection())));
        ApplyRingDisplay();
        UpdateControls();
    });
    form->BindControl(wxEVT_CHECKBOX, "ID_EDITOR3D_EDIT_EXISTING_POLYGON_HIDE_3D_GEOMETRY",
                      [](wxCommandEvent& event) {
                          PolygonalPortalShape* shape = SelectedPolygonalShape();
                          if (!shape)
                              return;
                          // Either mesh may be absent, so each is tested. Hiding sets a flag on
                          // the nodes and leaves the shape's data alone.
                          for (SceneNodeTriMesh* node : {shape->InteriorMesh(), shape->ExteriorMesh()})
                              if (node)
                                  node->hidden = event.IsChecked();
                      });
    form->BindControl(wxEVT_BUTTON, "ID_EDITOR3D_EDIT_EXISTING_POLYGON_DONE_BUTTON",
                      [this](wxCommandEvent&) { Done(); });
    for (auto* input : {worldX.get(), worldY.get()})
        input->OnChange([this] {
            // A change is skipped while UpdateControls fills the fields, which would otherwise
            // write one new coordinate together with the old value of the other field. Without a
            // picked vertex there is nothing to write to.
            if (updating || !currentVertexPosition)
                return;
            PolygonalPortalShape* shape = SelectedPolygonalShape();
            float x = 0.0f, z = 0.0f;
            if (!shape || !worldX->TryGetValue(x) || !worldY->TryGetValue(z))
                return;
            // Writes straight into the vertex that the pointer refers to; the height stays as it
            // was. The rebuild must follow, because the shape is not told of the change in another
            // way.
            currentVertexPosition->x = x;
            currentVertexPosition->z = z;
            shape->Rebuild();
        });
}

wxEditPolygonDialog::~wxEditPolygonDialog() = default;

// Loads the controls from the shared settings. It has to run after a change of operation or ring
// display, since the handlers change only the setting and rely on this to show it.
void wxEditPolygonDialog::UpdateControls()
{
    updating = true;
    if (hide3D)
        hide3D->Enable(!EditingZonePolygon);
    if (rings) {
        rings->Enable(!EditingZonePolygon);
        // Cleared first, so the choice stays blank during a zone edit or when no entry carries the
        // current mode.
        rings->SetSelection(wxNOT_FOUND);
        if (!EditingZonePolygon)
            for (unsigned i = 0; i < rings->GetCount(); ++i)
                if (static_cast<int>(reinterpret_cast<intptr_t>(rings->GetClientData(i))) == RingDisplayMode)
                    rings->SetSelection(static_cast<int>(i));
    }
    for (const OperationBox& box : kOperationBoxes)
        if (auto* check = dynamic_cast<wxCheckBox*>(FindWindow(XRCID(box.name))))
            check->SetValue(box.operation == EditPolygonOperation);
    // Only operation 6, manual position editing, works on a picked vertex. Dropping the pointer
    // for the others disables both fields below and makes their change handler return, so no stale
    // vertex is written to.
    if (EditPolygonOperation != 6)
        currentVertexPosition = nullptr;
    worldX->Enable(currentVertexPosition != nullptr);
    worldY->Enable(currentVertexPosition != nullptr);
    if (currentVertexPosition) {
        worldX->SetValue(currentVertexPosition->x);
        worldY->SetValue(currentVertexPosition->z);
    }
    updating = false;
}

void wxEditPolygonDialog::Collapse()
{
    PolygonalPortalShape* shape = SelectedPolygonalShape();
    OnePolygon* polygon = SelectedPolygon();
    if (!shape || !polygon || polygon->vertices.empty())
        return;
    // Taken once before the loop. Computed again inside it, the centre would shift as vertices are
    // moved.
    const Vec3 centre = polygon->GetCentroid();
    for (int32_t i = 0; i < polygon->Count(); ++i) {
        // The whole vertex is read, changed and stored, so its other data survives. The number of
        // vertices stays the same; they merely share one position.
        PolygonVertex v = polygon->GetVertex(i);
        v.position = centre;
        polygon->SetVertex(i, v);
    }
    shape->Rebuild();
}

// Gives the shown and the selected polygons the same set, always with the current one in it. With
// polygons 0 to 4 and current 2, mode 0 gives all five, mode 1 gives 2, mode 2 gives 1 and 2, and
// mode 3 gives 2 and 3. At the lowest or highest ring the missing neighbour is left out.
void wxEditPolygonDialog::ApplyRingDisplay()
{
    PolygonalPortalShape* shape = SelectedPolygonalShape();
    if (!shape)
        return;
    // A negative index means that no polygon is current; ring 0 then takes its place.
    const int32_t current = shape->currentPolygon < 0 ? 0 : shape->currentPolygon;
    const int32_t last = static_cast<int32_t>(shape->polygons.size()) - 1;
    for (std::set<int32_t>* rings : {&shape->shownPolygons, &shape->selectedPolygons}) {
        rings->clear();
        rings->insert(current);
        if (RingDisplayMode == 0)
            for (int32_t i = 0; i <= last; ++i)
                rings->insert(i);
        else if (RingDisplayMode == 2 && current > 0)
            rings->insert(current - 1);
        else if (RingDisplayMode == 3 && current < last)
            rings->insert(current + 1);
    }
    shape->Rebuild();
}

// Ends the edit. A running zone edit is finished or cancelled on its own path and returns before
// the shape refresh and mode change below, which concern an ordinary polygon.
void wxEditPolygonDialog::Done()
{
    if (RunningZoneEdit && document) {
        // An outline that no longer makes a zone leaves the zone as it was.
        if (!RunningZoneEdit->Finish(*document))
            RunningZoneEdit->Cancel(*document);
        return;
    }
    auto* shape = dynamic_cast<PortalShape*>(document ? document->selectedItem : nullptr);
    if (shape) {
        // The shape is refreshed before its bounding box is updated, and the engine slot comes
        // last so that it follows the finished shape. A shape without a slot skips that step.
        shape->Refresh();
        shape->UpdateBoundingBox();
        if (EngineSlot* slot = shape->GetSlot())
            slot->Refresh(true);
    }
    // Released even when no shape is selected, so the lock does not outlast the edit, and before
    // the mode changes below.
    PolygonEditLock = false;
    // The ring numbers the poly object editor picked by may have changed.
    PolyObjectSelectionKind = 0;
    if (!document || !shape)
        return;
    // A shape that is neither a poly object nor a process area leaves the current mode as it is.
    if (shape->IsPolyObject())
        document->SetMode(ModeEditPolyObject);
    else if (shape->IsProcessAreaShape())
        document->SetMode(ModeProcessArea);
}

} // namespace tarvik
