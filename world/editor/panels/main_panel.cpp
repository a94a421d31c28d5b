/*
 * Edits the general properties of the selected shape: name, visibility, use of the parent's
 * lights, depth bias and pivot. UpdateFromShape fills the controls from the shape, and the
 * handlers apply each edit at once, those that alter the display passing through Changed to
 * refresh the slot and the view. For a process area the pane also offers a division into as many
 * storeys as it has child areas, which CountChildAreas finds and DivideIntoChildStoreys carries
 * out. The updating flag keeps handlers from taking the filling of controls for user input.
 */
#include "world/editor/panels/main_panel.h"

#include "engine/scene/engine_slot.h"
#include "simulation/objects/simobj_base.h"
#include "world/editor/editor_document.h"
#include "world/editor/output_window.h"
#include "world/model/portal_process_area.h"
#include "world/model/portal_shape.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace tarvik {

namespace {

// Both tables run x, y, z and share their index with the pivot fields.
const char* const kPivotEdits[3] = {"ID_EDITOR3D_MAIN_PIVOT_X_EDIT", "ID_EDITOR3D_MAIN_PIVOT_Y_EDIT",
                                    "ID_EDITOR3D_MAIN_PIVOT_Z_EDIT"};
const char* const kPivotUnits[3] = {"ID_EDITOR3D_MAIN_PIVOT_X_UNIT", "ID_EDITOR3D_MAIN_PIVOT_Y_UNIT",
                                    "ID_EDITOR3D_MAIN_PIVOT_Z_UNIT"};

} // namespace

// Looks only at the slots directly below the area's own; areas deeper down are not counted. An
// area without a slot has none.
int32_t CountChildAreas(const PortalProcessArea& area)
{
    int32_t count = 0;
    if (EngineSlot* slot = area.GetSlot())
        for (EngineSlot* child : slot->GetChildren())
            for (EngineItem* item : child->GetItems())
                if (dynamic_cast<PortalProcessArea*>(item))
                    ++count;
    return count;
}

// False means there were no child areas and nothing was touched. The document may be null: the
// division is still made, only the selection update and redraw are skipped.
bool DivideIntoChildStoreys(PortalProcessArea& area, CEditorDocument* document)
{
    const int32_t count = CountChildAreas(area);
    if (count == 0)
        return false;
    // With three child areas the area gets three storeys. Bounding box and geometry are then
    // renewed before the slot is refreshed, so the refresh works with the divided area.
    area.DivideIntoStoreys(count);
    area.UpdateBoundingBox();
    area.Rebuild();
    if (EngineSlot* slot = area.GetSlot())
        slot->Refresh(true);
    if (document) {
        document->UpdateSelection(&area);
        if (document->outputWindow)
            document->outputWindow->Refresh(false);
    }
    return true;
}

wxMainDialog::wxMainDialog(wxWindow* parent, CEditorDocument* document)
    : wxFormPanel(parent, "ID_EDITOR3D_MAIN_DIALOG"), document(document)
{
    name = Find<wxTextCtrl>("ID_EDITOR3D_MAIN_NAME_EDIT");
    shown = Find<wxCheckBox>("ID_EDITOR3D_MAIN_SHOWN_CHECK");
    parentLights = Find<wxCheckBox>("ID_EDITOR3D_MAIN_USE_PARENT_LIGHTS_CHECK");
    depthBias = Find<wxSpinCtrl>("ID_EDITOR3D_MAIN_DEPTH_BIAS_SPIN");
    for (int i = 0; i < 3; ++i) {
        pivot[i] = std::make_unique<wxMetricInputEdit>(document, Find<wxTextCtrl>(kPivotEdits[i]),
                                                       Find<wxStaticText>(kPivotUnits[i]));
        // A change in one field applies all three, as the pivot is stored as a whole.
        pivot[i]->OnChange([this] { ApplyPivot(); });
    }
    BindControl(wxEVT_TEXT, "ID_EDITOR3D_MAIN_NAME_EDIT", [this](wxCommandEvent&) {
        PortalShape* shape = Selection();
        SimObjBase* object = shape ? shape->GetSimObject() : nullptr;
        // An object keeps a name: an emptied field renames nothing.
        if (updating || !object || !name || name->GetValue().IsEmpty())
            return;
        // UTF-8 both ways: UpdateFromShape decodes the name with FromUTF8.
        const std::string text = name->GetValue().utf8_string();
        if (text != object->GetName())
            object->SetName(text);
    });
    BindControl(wxEVT_CHECKBOX, "ID_EDITOR3D_MAIN_SHOWN_CHECK", [this](wxCommandEvent& event) {
        PortalShape* shape = Selection();
        // Visibility is kept on the slot, so a shape without one cannot be hidden here.
        if (updating || !shape || !shape->GetSlot())
            return;
        // The slot's flag is what the shape record keeps.
        shape->GetSlot()->SetSuppressed(!event.IsChecked());
        Changed(*shape);
    });
    BindControl(wxEVT_CHECKBOX, "ID_EDITOR3D_MAIN_USE_PARENT_LIGHTS_CHECK", [this](wxCommandEvent& event) {
        PortalShape* shape = Selection();
        if (updating || !shape)
            return;
        shape->SetUseParentLights(event.IsChecked());
        Changed(*shape);
        // A shape without a lit ancestor keeps its own lights.
        updating = true;
        parentLights->SetValue(shape->useParentLights);
        updating = false;
    });
    BindControl(wxEVT_SPINCTRL, "ID_EDITOR3D_MAIN_DEPTH_BIAS_SPIN", [this](wxSpinEvent& event) {
        PortalShape* shape = Selection();
        if (updating || !shape)
            return;
        shape->SetDepthBias(event.GetPosition());
        Changed(*shape);
    });
    BindControl(wxEVT_BUTTON, "ID_EDITOR3D_MAIN_DIVIDE_STOREYS_BUTTON", [this](wxCommandEvent&) {
        // The bell tells the user that there were no child areas to divide by. For a shape that is
        // no area the button does nothing.
        if (auto* area = dynamic_cast<PortalProcessArea*>(Selection()))
            if (!DivideIntoChildStoreys(*area, this->document))
                wxBell();
        UpdateFromShape();
    });
}

wxMainDialog::~wxMainDialog() = default;

PortalShape* wxMainDialog::Selection() const
{
    return document ? dynamic_cast<PortalShape*>(document->selectedItem) : nullptr;
}

// The slot is refreshed before the view, so that the redraw already shows the edit.
void wxMainDialog::Changed(PortalShape& shape)
{
    if (EngineSlot* slot = shape.GetSlot())
        slot->Refresh(true);
    if (document && document->outputWindow)
        document->outputWindow->Refresh(false);
}

void wxMainDialog::ApplyPivot()
{
    PortalShape* shape = Selection();
    Vec3 p;
    // All three fields must hold numbers before anything is stored. While y is half typed, the
    // shape keeps its old pivot, x included.
    if (updating || !shape || !pivot[0]->TryGetValue(p.x) || !pivot[1]->TryGetValue(p.y) || !pivot[2]->TryGetValue(p.z))
        return;
    shape->pivot = p;
}

void wxMainDialog::UpdateFromShape()
{
    PortalShape* shape = Selection();
    // Guards the pivot above all: if setting x ran ApplyPivot, the new shape would get its own x
    // with the previous shape's y and z.
    updating = true;
    Enable(shape != nullptr);
    // Without a shape the controls keep their last contents, disabled along with the form.
    if (shape) {
        SimObjBase* object = shape->GetSimObject();
        if (name) {
            name->ChangeValue(object ? wxString::FromUTF8(object->GetName()) : wxString());
            name->Enable(object != nullptr);
        }
        // The check box is the reverse of the slot's flag, and a shape without a slot counts as
        // shown.
        if (shown)
            shown->SetValue(!(shape->GetSlot() && shape->GetSlot()->IsSuppressed()));
        if (parentLights)
            parentLights->SetValue(shape->useParentLights);
        if (depthBias)
            depthBias->SetValue(shape->GetDepthBias());
        for (int i = 0; i < 3; ++i)
            pivot[i]->SetValue(i == 0 ? shape->pivot.x : (i == 1 ? shape->pivot.y : shape->pivot.z));
        auto* area = dynamic_cast<PortalProcessArea*>(shape);
        const int32_t storeys = area ? CountChildAreas(*area) : 0;
        if (auto* button = Find<wxButton>("ID_EDITOR3D_MAIN_DIVIDE_STOREYS_BUTTON")) {
            // Hidden for shapes that are no area; for an area without child areas it is visible
            // but disabled.
            button->Show(area != nullptr);
            button->Enable(storeys > 0);
        }
        if (auto* text = Find<wxStaticText>("ID_EDITOR3D_MAIN_STOREYS_TEXT")) {
            text->Show(area != nullptr);
            text->SetLabel(storeys > 0 ? wxString::Format("%d child areas", storeys) : wxString("No child areas"));
        }
        // Showing or hiding the storey controls changes the space the form needs.
        Layout();
    }
    updating = false;
}

} // namespace tarvik
