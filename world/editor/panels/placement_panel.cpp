/*
 * Keeps the placement controls and the selected shape in step, in both directions.
 * UpdateFromSelection fills the controls with updating set, and the Apply methods write a typed
 * value back to the shape but return at once while updating is set, so a refill is not taken for
 * an edit. No method keeps the shape between calls: each asks Selection afresh. After a change the
 * shape goes back to the document through UpdateSelection. The placement mode and the drag and
 * children options are globals, so they outlast a change of selection.
 */
#include "world/editor/panels/placement_panel.h"

#include "core/base/number_text.h"
#include "engine/scene/engine_slot.h"
#include "world/editor/controllers_tabs.h"
#include "world/editor/editor_document.h"
#include "world/editor/editor_preferences.h"
#include "world/editor/output_window.h"
#include "world/model/polygonal_shape.h"
#include "world/model/portal_empty.h"
#include "world/model/portal_ground.h"
#include "world/model/portal_pipe.h"
#include "world/model/portal_positionable.h"
#include "world/model/portal_shape.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>


namespace tarvik {

namespace {

// The three dimension tables share one index: 0 is the length or diameter, 1 the width, 2 the
// height. The constructor ties the Apply methods to the same order.
const char* const kDimensionEdits[3] = {"ID_EDITOR3D_PLACEMENT_DIM1_EDIT", "ID_EDITOR3D_PLACEMENT_DIM2_EDIT",
                                        "ID_EDITOR3D_PLACEMENT_DIM3_EDIT"};
const char* const kDimensionUnits[3] = {"ID_EDITOR3D_PLACEMENT_DIM1_UNIT", "ID_EDITOR3D_PLACEMENT_DIM2_UNIT",
                                        "ID_EDITOR3D_PLACEMENT_DIM3_UNIT"};
const char* const kDimensionLabels[3] = {"ID_EDITOR3D_PLACEMENT_PREDIM1_TEXT", "ID_EDITOR3D_PLACEMENT_PREDIM2_TEXT",
                                         "ID_EDITOR3D_PLACEMENT_PREDIM3_TEXT"};
// Index 0, 1 and 2 stand for x, y and z, the order in which ApplyPosition puts the point together.
const char* const kPositionEdits[3] = {"ID_EDITOR3D_PLACEMENT_POSITION_X_EDIT", "ID_EDITOR3D_PLACEMENT_POSITION_Y_EDIT",
                                       "ID_EDITOR3D_PLACEMENT_POSITION_Z_EDIT"};
const char* const kPositionUnits[3] = {"ID_EDITOR3D_PLACEMENT_POSITION_X_UNIT", "ID_EDITOR3D_PLACEMENT_POSITION_Y_UNIT",
                                       "ID_EDITOR3D_PLACEMENT_POSITION_Z_UNIT"};
// The index is the value stored in g_PlacementMode, so changing the order here changes what each
// box selects.
const char* const kModeChecks[4] = {"ID_EDITOR3D_PLACEMENT_POSITION_CHECK", "ID_EDITOR3D_PLACEMENT_SCALE_CHECK",
                                    "ID_EDITOR3D_PLACEMENT_ROTATION_CHECK", "ID_EDITOR3D_PLACEMENT_RESIZE_PLANE_CHECK"};

// Only y counts: a ceiling point at 5.5 over a floor point at 3 gives 2.5.
float ShapeHeight(const PortalShape& shape)
{
    return shape.GetCeilingPoint(true).y - shape.GetFloorPoint(true).y;
}

// The placement moves by the difference, so that the world centre stays.
void KeepWorldCentre(PortalShape& shape, const Vec3& centreBefore)
{
    // centreBefore has to be read before the resize. If the centre was at y 1.5 and is now at 2,
    // position.y drops by 0.5. The caller still has to rebuild the shape.
    if (PortalPositionable* placement = PlacementOf(&shape))
        placement->position += centreBefore - shape.GetWorldCenter();
}

// A shape that has no slot is left alone.
void RefreshSlot(PortalShape& shape)
{
    if (EngineSlot* slot = shape.GetSlot())
        slot->Refresh(true);
}

} // namespace

// Pairs each text field with its unit label and ties the controls to their handlers. The dimension
// labels and the parent check box are kept as plain pointers and tested for null wherever they are
// used.
wxPlacementDialog::wxPlacementDialog(wxWindow* parent, CEditorDocument* document)
    : wxFormPanel(parent, "ID_EDITOR3D_PLACEMENT_DIALOG"), document(document)
{
    for (int i = 0; i < 3; ++i) {
        dimensions[i] = std::make_unique<wxMetricInputEdit>(document, Find<wxTextCtrl>(kDimensionEdits[i]),
                                                            Find<wxStaticText>(kDimensionUnits[i]));
        positions[i] = std::make_unique<wxMetricInputEdit>(document, Find<wxTextCtrl>(kPositionEdits[i]),
                                                           Find<wxStaticText>(kPositionUnits[i]));
        dimensionLabels[i] = Find<wxStaticText>(kDimensionLabels[i]);
        // All three coordinates share one handler, because a move needs the whole point even when
        // one number was typed.
        positions[i]->OnChange([this] { ApplyPosition(); });
    }
    // Each dimension has its own handler, so typing one size does not write the others back.
    dimensions[0]->OnChange([this] { ApplyDimension1(); });
    dimensions[1]->OnChange([this] { ApplyDimension2(); });
    dimensions[2]->OnChange([this] { ApplyHeight(); });
    adjustParent = Find<wxCheckBox>("ID_EDITOR3D_PLACEMENT_ADJUST_PARENT_BUILDING_CHECK");

    // mode is captured by value, one number for each box. The four boxes work like radio buttons:
    // a click on the ticked one goes through UpdateModeChecks, which ticks it again.
    for (int mode = 0; mode < 4; ++mode)
        BindControl(wxEVT_CHECKBOX, kModeChecks[mode], [this, mode](wxCommandEvent&) { SetMode(mode); });
    BindControl(wxEVT_CHECKBOX, "ID_EDITOR3D_PLACEMENT_ROTATION_15_DEG_CHECK", [](wxCommandEvent& event) {
        // The rotation gathered so far is dropped, or a part of a step from before the switch
        // would count in the next drag.
        AccumulatedDragRotation = 0.0f;
        Rotate15DegreesOnly = event.IsChecked();
    });
    BindControl(wxEVT_CHECKBOX, "ID_EDITOR3D_PLACEMENT_APPLY_ON_MAIN_AND_SUB_IMAGES_CHECK",
                [](wxCommandEvent& event) { ApplyOnMainAndSubImages = event.IsChecked(); });
    BindControl(wxEVT_CHECKBOX, "ID_EDITOR3D_PLACEMENT_APPLY_ON_CHILDREN_CHECK",
                [](wxCommandEvent& event) { ApplyPositionOnChildren = event.IsChecked(); });
    BindControl(wxEVT_BUTTON, "ID_EDITOR3D_PLACEMENT_RESET_OBJECT_BUTTON", [this](wxCommandEvent&) {
        PortalShape* shape = Selection();
        PortalPositionable* placement = PlacementOf(shape);
        if (!placement)
            return;
        // The history entry is pushed before the move, while the placement still has the position
        // being left.
        placement->PushHistory();
        placement->MoveTo(Vec3(), ApplyPositionOnChildren);
        SetNodeTransformsInSlot(shape->GetSlot(), false);
        // The member is named through this because a bare document would mean the constructor's
        // parameter, which the lambda does not capture.
        this->document->UpdateSelection(shape);
        UpdateFromSelection();
        RefreshSlot(*shape);
    });
    BindControl(wxEVT_BUTTON, "ID_EDITOR3D_PLACEMENT_UNDO_BUTTON", [this](wxCommandEvent&) {
        PortalShape* shape = Selection();
        PortalPositionable* placement = PlacementOf(shape);
        if (!placement)
            return;
        // The placement takes back its own last step, so no history entry is pushed here. The
        // fields are refilled afterwards to show the position that came back.
        placement->UndoPlacement();
        SetNodeTransformsInSlot(shape->GetSlot(), false);
        this->document->UpdateSelection(shape);
        UpdateFromSelection();
    });
}

wxPlacementDialog::~wxPlacementDialog() = default;

void wxPlacementDialog::OnPaneActivated()
{
    // Set before the refill, which ends by handing active to UpdatePlacementAxes.
    active = true;
    UpdateFromSelection();
}

void wxPlacementDialog::OnPaneDeactivated()
{
    // UpdateFromSelection can also run while the pane is inactive; with active cleared it then
    // passes false for the axes too.
    active = false;
    UpdatePlacementAxes(document, false);
}

PortalShape* wxPlacementDialog::Selection() const
{
    // The cast gives null both for no selection and for a selected item that is not a shape, so
    // callers have one test to make.
    return document ? dynamic_cast<PortalShape*>(document->selectedItem) : nullptr;
}

void wxPlacementDialog::SetMode(int mode)
{
    if (updating || !PlacementOf(Selection()))
        return;
    // The global is written first, since both calls below work from it.
    g_PlacementMode = mode;
    UpdateModeChecks();
    UpdatePlacementAxes(document, active);
}

// Ticks the box whose index equals g_PlacementMode; a mode outside 0 to 3 leaves all four clear.
// SetValue on a wxCheckBox sends no event, so SetMode is not called again from here.
void wxPlacementDialog::UpdateModeChecks()
{
    for (int mode = 0; mode < 4; ++mode)
        if (auto* check = Find<wxCheckBox>(kModeChecks[mode]))
            check->SetValue(mode == g_PlacementMode);
}

// Shows or hides a whole row: label, field and unit.
void wxPlacementDialog::ShowDimension(int index, const char* label, bool shown)
{
    if (dimensionLabels[index]) {
        dimensionLabels[index]->SetLabel(label);
        dimensionLabels[index]->Show(shown);
    }
    dimensions[index]->Enable(shown);
    if (auto* unit = Find<wxStaticText>(kDimensionUnits[index]))
        unit->Show(shown);
    if (wxTextCtrl* edit = dimensions[index]->Edit()) {
        edit->Show(shown);
        // A hidden field is emptied so that no number of an earlier shape stays in it.
        // ChangeValue, unlike SetValue, sends no text event.
        if (!shown)
            edit->ChangeValue(wxString());
    }
}

// Disables the fields without hiding them. The next UpdateFromSelection with a shape selected
// enables the ones it shows again.
void wxPlacementDialog::DisableDimensions()
{
    for (auto& dimension : dimensions)
        dimension->Enable(false);
}

void wxPlacementDialog::UpdateNote()
{
    auto* note = Find<wxStaticText>("ID_EDITOR3D_PLACEMENT_NOTE_TEXT");
    if (!note)
        return;
    const Vec3& c = TheEditorPreferences.centerMapsTo;
    // A centre of exactly zero counts as no mapping, and the note is emptied so that an older one
    // does not linger.
    if (c.x == 0.0f && c.y == 0.0f && c.z == 0.0f) {
        note->SetLabel(wxString());
        return;
    }
    note->SetLabel("Note: current center is mapped to (" + FixedText(c.x, 2) + ", " + FixedText(c.y, 2) + ", " +
                   FixedText(c.z, 2) + ")");
}

void wxPlacementDialog::UpdateFromSelection()
{
    PortalShape* shape = Selection();
    // Without a selected shape the controls keep what they last showed.
    if (!shape)
        return;
    // Stays set until the fields are filled. A return added in between would leave it set, and the
    // Apply methods would then ignore all input.
    updating = true;
    UpdateModeChecks();
    UpdateNote();
    if (auto* children = Find<wxCheckBox>("ID_EDITOR3D_PLACEMENT_APPLY_ON_CHILDREN_CHECK")) {
        children->SetValue(ApplyPositionOnChildren);
        // The option can be changed only when the shape's slot has children to take along; its
        // value is shown either way.
        children->Enable(shape->GetSlot() && !shape->GetSlot()->GetChildren().empty());
    }
    const bool polygonal = dynamic_cast<PolygonalPortalShape*>(shape) != nullptr;
    // The round test comes first, since a round base is a poly object too and would otherwise get
    // separate length and width fields. The static_cast relies on every poly object being a
    // polygonal shape.
    if (shape->IsPolyObject() && HasRoundBase(*static_cast<PolygonalPortalShape*>(shape))) {
        // One diameter sizes a round base both ways.
        ShowDimension(0, "Diam:", true);
        ShowDimension(1, "", false);
        ShowDimension(2, "Height:", true);
        dimensions[0]->SetValue(static_cast<PolygonalPortalShape*>(shape)->GetMaxWidth());
    } else if (shape->IsPolyObject()) {
        ShowDimension(0, "Length:", true);
        ShowDimension(1, "Width:", true);
        ShowDimension(2, "Height:", true);
        dimensions[0]->SetValue(static_cast<PolygonalPortalShape*>(shape)->GetMaxWidth());
        dimensions[1]->SetValue(static_cast<PolygonalPortalShape*>(shape)->GetMaxDepth());
    } else if (polygonal) {
        ShowDimension(0, "", false);
        ShowDimension(1, "", false);
        ShowDimension(2, "Height:", true);
    } else {
        // Empties, pipes and grounds have no dimension typed here.
        for (int i = 0; i < 3; ++i)
            ShowDimension(i, "", false);
    }
    // Serves all three polygonal cases above, each of which shows the height field.
    if (polygonal)
        dimensions[2]->SetValue(ShapeHeight(*shape));
    // A shape without a parent gives null here as well, so the option is not offered to it.
    const bool parentPolygonal = dynamic_cast<PolygonalPortalShape*>(shape->GetParentItem()) != nullptr;
    if (adjustParent) {
        const bool offered = parentPolygonal && !shape->IsPolyObject();
        // The tick is cleared and not just hidden, because ApplyHeight reads the box and would go
        // on resizing the parent.
        if (!offered)
            adjustParent->SetValue(false);
        adjustParent->Enable(offered);
        adjustParent->Show(offered);
    }
    if (const PortalPositionable* placement = PlacementOf(shape)) {
        // The position is shown relative to the shape's ground. ApplyPosition turns it back with
        // the same FindGround(true), and the two calls must stay matched.
        const Vec3 shown = wxOutputWnd::WorldToDisplay(shape->FindGround(true), placement->GetWorldPosition());
        positions[0]->SetValue(shown.x);
        positions[1]->SetValue(shown.y);
        positions[2]->SetValue(shown.z);
    }
    Layout();
    updating = false;
    UpdatePlacementAxes(document, active);
}

// Moves the shape to the typed point. All three fields must hold a number: with x and y valid and
// z half typed, nothing moves and no history entry is made.
void wxPlacementDialog::ApplyPosition()
{
    PortalShape* shape = Selection();
    PortalPositionable* placement = PlacementOf(shape);
    Vec3 shown;
    if (updating || !placement || !ControllerTabPlacement::IsPlacementActive() || !positions[0]->TryGetValue(shown.x) ||
        !positions[1]->TryGetValue(shown.y) || !positions[2]->TryGetValue(shown.z))
        return;
    placement->PushHistory();
    placement->MoveTo(wxOutputWnd::DisplayToWorld(shape->FindGround(true), shown), ApplyPositionOnChildren);
    SetNodeTransformsInSlot(shape->GetSlot(), false);
    document->UpdateSelection(shape);
    RefreshSlot(*shape);
}

// Sizes below 1e-8, zero and negative ones included, are refused. Zero is passed for a size that
// was not typed: a width of 4 goes on as 4, 4, 0 for a round base and as 4, 0, 0 for another
// shape.
void wxPlacementDialog::ApplyDimension1()
{
    auto* shape = dynamic_cast<PolygonalPortalShape*>(Selection());
    float width = 0.0f;
    if (updating || !shape || !ControllerTabPlacement::IsPlacementActive() || !dimensions[0]->TryGetValue(width) || width < 1e-8f)
        return;
    // A round base keeps round: its diameter is its depth as well.
    ResizeShape(*shape, width, HasRoundBase(*shape) ? width : 0.0f, 0.0f);
    RefreshSlot(*shape);
    document->UpdateSelection(shape);
    if (PortalPositionable* placement = PlacementOf(shape))
        placement->Update();
}

// Needs no round case, because UpdateFromSelection hides the width field for a round base.
void wxPlacementDialog::ApplyDimension2()
{
    auto* shape = dynamic_cast<PolygonalPortalShape*>(Selection());
    float depth = 0.0f;
    if (updating || !shape || !ControllerTabPlacement::IsPlacementActive() || !dimensions[1]->TryGetValue(depth) || depth < 1e-8f)
        return;
    ResizeShape(*shape, 0.0f, depth, 0.0f);
    RefreshSlot(*shape);
    document->UpdateSelection(shape);
    if (PortalPositionable* placement = PlacementOf(shape))
        placement->Update();
}

// Sets the height in one of two ways. Normally the shape is resized about its world centre. With
// the parent box ticked its own placement is left as it is, the later storeys shift, and the
// parent grows or shrinks by the same amount.
void wxPlacementDialog::ApplyHeight()
{
    auto* shape = dynamic_cast<PolygonalPortalShape*>(Selection());
    float height = 0.0f;
    if (updating || !shape || !ControllerTabPlacement::IsPlacementActive() || !dimensions[2]->TryGetValue(height) || height < 1e-8f)
        return;
    // Both values must be read before SpreadPolygonHeights changes the shape they are measured
    // from.
    const float oldHeight = ShapeHeight(*shape);
    const Vec3 centre = shape->GetWorldCenter();
    shape->SpreadPolygonHeights(height);
    auto* parent = dynamic_cast<PolygonalPortalShape*>(shape->GetParentItem());
    if (!(adjustParent && adjustParent->GetValue() && parent)) {
        KeepWorldCentre(*shape, centre);
        shape->Rebuild();
    } else {
        // Going from 3 to 3.5 gives 0.5: later storeys rise by 0.5 and a parent of height 9
        // becomes 9.5. A lower height gives a negative difference and moves them down.
        const float difference = height - oldHeight;
        // The storeys that follow this one in the parent move up with its top.
        bool after = false;
        // What follows is decided by the order of the slot's children, not by their height in the
        // world.
        for (EngineSlot* sibling : parent->GetSlot()->GetChildren()) {
            auto* item = dynamic_cast<PortalShape*>(sibling->GetItem());
            if (item == shape) {
                after = true;
                continue;
            }
            // Children ahead of the shape, and those that are not process areas, keep their place.
            if (!after || !item || !item->IsProcessAreaShape())
                continue;
            if (PortalPositionable* placement = PlacementOf(item)) {
                placement->position.y += difference;
                item->SetNodeTransforms(false);
            }
        }
        // The shape's own change is not in the parent's outline yet, so the difference is added to
        // the height the parent has now.
        parent->SpreadPolygonHeights(ShapeHeight(*parent) + difference);
        parent->Rebuild();
        shape->Rebuild();
    }
    // Both ways meet here, after the rebuild, so the box and the document see the new height.
    shape->UpdateBoundingBox();
    document->UpdateSelection(shape);
    if (PortalPositionable* placement = PlacementOf(shape))
        placement->Update();
}

} // namespace tarvik
