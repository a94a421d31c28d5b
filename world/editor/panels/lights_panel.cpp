/*
 * Edits the light lists of the selected shape. The shared SelectedLight holds the side and the
 * index of the chosen light; ChosenLightList and ChosenLight turn it into the list and the light
 * to work on. Handlers write into the light, call Changed to redraw the 3D view and, where the
 * list or the other controls are affected, call UpdateFromShape to fill the pane again.
 * UpdateFromShape first makes the side and index fit the shape and only then reads the light.
 * While it fills the controls, updating keeps value handlers from writing back.
 */
#include "world/editor/panels/lights_panel.h"

#include "core/base/number_text.h"
#include "engine/gfx/light_parameters.h"
#include "world/editor/colour_chooser.h"
#include "world/editor/controllers_tabs.h"
#include "world/editor/editor_document.h"
#include "world/editor/output_window.h"
#include "engine/scene/scene_nodes.h"
#include "world/model/portal_shape.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace tarvik {

namespace {

const char* const kAttenuationEdits[3] = {"ID_EDITOR3D_LIGHTS_ATTENUATION0_EDIT", "ID_EDITOR3D_LIGHTS_ATTENUATION1_EDIT",
                                          "ID_EDITOR3D_LIGHTS_ATTENUATION2_EDIT"};
// The index is shared with kColourTitles and with ChooseColour: 0 diffuse, 1 specular, 2 ambient.
const char* const kColourButtons[3] = {"ID_EDITOR3D_LIGHTS_DIFFUSE_BUTTON", "ID_EDITOR3D_LIGHTS_SPECULAR_BUTTON",
                                       "ID_EDITOR3D_LIGHTS_AMBIENT_BUTTON"};
const char* const kColourTitles[3] = {"Diffuse colour", "Specular colour", "Ambient colour"};
const char* const kTypeNames[3] = {"point", "spot", "directional"};

// The choice's entries are the device's light types in order.
int TypeIndex(int32_t type)
{
    // A type outside the known range is shown as the first entry; the light itself is not altered.
    return type >= LightTypePoint && type <= LightTypeDirectional ? type - LightTypePoint : 0;
}

} // namespace

wxLightEditorDialog::wxLightEditorDialog(wxWindow* parent, CEditorDocument* document)
    : wxFormPanel(parent, "ID_EDITOR3D_LIGHTS_DIALOG"), document(document)
{
    side = Find<wxChoice>("ID_EDITOR3D_LIGHTS_SIDE_CHOICE");
    list = Find<wxListBox>("ID_EDITOR3D_LIGHTS_LIST");
    type = Find<wxChoice>("ID_EDITOR3D_LIGHTS_TYPE_CHOICE");
    for (int i = 0; i < 3; ++i)
        attenuation[i] = Find<wxTextCtrl>(kAttenuationEdits[i]);
    range = std::make_unique<wxMetricInputEdit>(document, Find<wxTextCtrl>("ID_EDITOR3D_LIGHTS_RANGE_EDIT"),
                                                Find<wxStaticText>("ID_EDITOR3D_LIGHTS_RANGE_UNIT"));
    range->OnChange([this] {
        float value = 0.0f;
        LightParameters* light = ChosenLight(Selection());
        // Only a range above zero is stored; other input leaves the light's last range in place.
        if (updating || !light || !range->TryGetValue(value) || value <= 0.0f)
            return;
        light->range = value;
        Changed();
    });
    BindControl(wxEVT_CHOICE, "ID_EDITOR3D_LIGHTS_SIDE_CHOICE", [this](wxCommandEvent& event) {
        SelectedLight.side = event.GetSelection() == 1 ? 1 : 0;
        // An index belongs to one side's list, so it is dropped when the side changes.
        SelectedLight.index = -1;
        UpdateFromShape();
    });
    BindControl(wxEVT_LISTBOX, "ID_EDITOR3D_LIGHTS_LIST", [this](wxCommandEvent& event) {
        SelectedLight.index = event.GetSelection();
        // The refill rebuilds the list and selects the same row again, then shows the newly chosen
        // light's values.
        UpdateFromShape();
    });
    BindControl(wxEVT_BUTTON, "ID_EDITOR3D_LIGHTS_ADD_BUTTON", [this](wxCommandEvent&) {
        PortalShape* shape = Selection();
        std::vector<LightParameters>* lights = ChosenLightList(shape);
        if (!lights)
            return;
        // A new light starts at the shape's centre, where the user sees it.
        LightParameters light = DefaultShapeLight();
        // Light positions are relative to the shape; UpdateFromShape applies the world matrix to
        // display them.
        light.position = shape->GetCenter();
        lights->push_back(light);
        // The new light is remembered by index, since push_back may move the lights in memory.
        // Added to three lights, it gets index 3.
        SelectedLight.index = static_cast<int>(lights->size()) - 1;
        Changed();
        UpdateFromShape();
    });
    BindControl(wxEVT_BUTTON, "ID_EDITOR3D_LIGHTS_REMOVE_BUTTON", [this](wxCommandEvent&) {
        PortalShape* shape = Selection();
        std::vector<LightParameters>* lights = ChosenLightList(shape);
        // The erase below needs an index inside the list, so a light must be chosen first.
        if (!lights || !ChosenLight(shape))
            return;
        lights->erase(lights->begin() + SelectedLight.index);
        // The choice moves to the light that took the removed one's place, or to the new last one.
        // Of three lights, removing index 2 leaves index 1; removing the only light gives -1, no
        // choice.
        SelectedLight.index = std::min(SelectedLight.index, static_cast<int>(lights->size()) - 1);
        Changed();
        UpdateFromShape();
    });
    BindControl(wxEVT_BUTTON, "ID_EDITOR3D_LIGHTS_DEFAULT_BUTTON", [this](wxCommandEvent&) {
        PortalShape* shape = Selection();
        if (!shape)
            return;
        shape->MakeDefaultLights();
        // The old index could now name a different light of the new set.
        SelectedLight.index = -1;
        Changed();
        UpdateFromShape();
    });
    BindControl(wxEVT_CHOICE, "ID_EDITOR3D_LIGHTS_TYPE_CHOICE", [this](wxCommandEvent& event) {
        LightParameters* light = ChosenLight(Selection());
        if (updating || !light || event.GetSelection() < 0)
            return;
        // Reverses TypeIndex: the first row is the point light and row 2 the directional one.
        light->type = LightTypePoint + event.GetSelection();
        Changed();
        // The list row carries the type's name, so it has to be written again.
        UpdateFromShape();
    });
    for (int i = 0; i < 3; ++i) {
        // The index is captured by value because the handlers run long after this loop has ended.
        BindControl(wxEVT_BUTTON, kColourButtons[i], [this, i](wxCommandEvent&) { ChooseColour(i); });
        BindControl(wxEVT_TEXT, kAttenuationEdits[i], [this, i](wxCommandEvent&) { ApplyAttenuation(i); });
    }
}

wxLightEditorDialog::~wxLightEditorDialog() = default;

PortalShape* wxLightEditorDialog::Selection() const
{
    return document ? dynamic_cast<PortalShape*>(document->selectedItem) : nullptr;
}

// Only redraws: callers have already written the edit into the light.
void wxLightEditorDialog::Changed()
{
    if (document && document->outputWindow)
        document->outputWindow->Refresh(false);
}

void wxLightEditorDialog::ChooseColour(int which)
{
    LightParameters* light = ChosenLight(Selection());
    if (!light)
        return;
    // A reference into the light, so the chooser's result lands there with no copy back.
    Vec4& colour = which == 0 ? light->diffuse : (which == 1 ? light->specular : light->ambient);
    // The namespace is needed because this method hides the free function of the same name.
    if (tarvik::ChooseColour(colour, this, kColourTitles[which]))
        Changed();
}

void wxLightEditorDialog::ApplyAttenuation(int which)
{
    LightParameters* light = ChosenLight(Selection());
    float value = 0.0f;
    // The device takes no negative factor; all three zero would divide by zero.
    if (updating || !light || !attenuation[which] ||
        !ParseMetricText(attenuation[which]->GetValue().ToStdString(), value) || value < 0.0f)
        return;
    float factors[3] = {light->attenuation0, light->attenuation1, light->attenuation2};
    factors[which] = value;
    // The test is made on a copy, so a refused value never reaches the light. With factors 1, 0,
    // 0, typing 0 in the first field is refused; to get 0, 1, 0 the second field must be filled
    // first.
    if (factors[0] + factors[1] + factors[2] <= 0.0f)
        return;
    light->attenuation0 = factors[0];
    light->attenuation1 = factors[1];
    light->attenuation2 = factors[2];
    Changed();
}

void wxLightEditorDialog::UpdateFromShape()
{
    PortalShape* shape = Selection();
    // A newly shown shape that is seen only from outside (a poly object) has
    // nothing its interior lights could light: its exterior list comes first.
    if (shape != shownShape) {
        // A new shape starts with no light chosen. The side is kept from the previous shape unless
        // the test below turns it to the exterior.
        shownShape = shape;
        SelectedLight.index = -1;
        if (shape && shape->ExteriorMesh() && (!shape->InteriorMesh() || shape->InteriorMesh()->GetVertexCount() == 0))
            SelectedLight.side = 1;
    }
    // Must follow the block above, as the side decides which list is returned.
    std::vector<LightParameters>* lights = ChosenLightList(shape);
    updating = true;
    Enable(shape != nullptr);
    if (side)
        side->SetSelection(SelectedLight.side);
    // The list may have become shorter since the choice: index 2 is dropped when two lights
    // remain. The cast keeps the comparison signed; against an unsigned size, -1 would count as
    // huge.
    if (lights && SelectedLight.index >= static_cast<int>(lights->size()))
        SelectedLight.index = -1;
    if (list) {
        list->Clear();
        if (lights)
            for (size_t i = 0; i < lights->size(); ++i)
                list->Append(wxString::Format("Light %d (%s)", static_cast<int>(i + 1),
                                              kTypeNames[TypeIndex((*lights)[i].type)]));
        if (SelectedLight.index >= 0)
            list->SetSelection(SelectedLight.index);
    }
    // Read only after the index has been corrected, so a stale index is not used.
    const LightParameters* light = ChosenLight(shape);
    const bool chosen = light != nullptr;
    if (type) {
        type->Enable(chosen);
        // wxNOT_FOUND blanks the choice when there is no light.
        type->SetSelection(chosen ? TypeIndex(light->type) : wxNOT_FOUND);
    }
    for (const char* name : kColourButtons)
        if (auto* button = Find<wxButton>(name))
            button->Enable(chosen);
    if (auto* remove = Find<wxButton>("ID_EDITOR3D_LIGHTS_REMOVE_BUTTON"))
        remove->Enable(chosen);
    range->Enable(chosen);
    if (chosen)
        range->SetValue(light->range);
    const float factors[3] = {light ? light->attenuation0 : 0.0f, light ? light->attenuation1 : 0.0f,
                              light ? light->attenuation2 : 0.0f};
    for (int i = 0; i < 3; ++i)
        if (attenuation[i]) {
            attenuation[i]->Enable(chosen);
            // Sent without a text event, so the six-decimal text does not replace the stored
            // factor. Without a light the fields are emptied.
            attenuation[i]->ChangeValue(chosen ? wxString::FromUTF8(FixedText(factors[i], 6)) : wxString());
        }
    if (auto* where = Find<wxStaticText>("ID_EDITOR3D_LIGHTS_POSITION_TEXT")) {
        if (chosen) {
            // Shown in world coordinates, which differ from the stored position once the shape is
            // moved or turned.
            const Vec3 p = TransformCoord(light->position, shape->GetWorldMatrix());
            where->SetLabel(wxString::Format("Position (%.2f, %.2f, %.2f): drag it in the 3D view", p.x, p.y, p.z));
        } else {
            where->SetLabel("Choose a light to drag it in the 3D view");
        }
    }
    updating = false;
}

} // namespace tarvik
