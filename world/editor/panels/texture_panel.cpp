/*
 * Edits how materials lie on the faces of the selected shape: the material, its repeat lengths,
 * shifts and rotation, and the shape's tesselation. The panel stores no shape pointer; Selection()
 * reads the document each time. Placement edits pass through ForEachRecord, which hands over the
 * records picked by the kind of shape, MultiWallMode and TextureSide, and the shape is refreshed
 * after them. UpdateFromShape() carries values the other way, with updating set so that handlers
 * testing it ignore the panel's own writes. MultiWallMode and TextureSide are not members, because
 * the free function ForEachEditedTextureRecord reads them too.
 */
#include "world/editor/panels/texture_panel.h"

#include "engine/scene/engine_slot.h"
#include "engine/scene/material_library.h"
#include "world/editor/editor_document.h"
#include "world/editor/panels/material_dialog.h"
#include "world/model/face_textures.h"
#include "world/model/polygonal_shape.h"
#include "world/model/portal_ground.h"
#include "world/model/portal_stairway.h"
#include "world/model/shape_state.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/scrolbar.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <charconv>
#include <string>

namespace tarvik {

// The index of an entry is the value of TextureSide, so the order must agree with InteriorSide().
const char* const TextureSideEntries[2] = {"Interior", "Exterior"};
// The list index goes straight to PortalStairway::SelectSurface, so entries cannot be reordered or
// added on their own; OnTargetChoice also checks against the count of 9.
const char* const StairwaySurfaceEntries[9] = {
    "stair top",  "stair front", "left stair top",   "right stair top",   "stair connection",
    "wall front/back", "wall side", "left stair front", "right stair front",
};

namespace {

// The order U, V, TB is relied on by the scroll handler's index and by the array in
// UpdateFromShape.
const char* const kScrollBars[3] = {"ID_EDITOR3D_TEXTURES_TESSELATION_U_SCROLLBAR",
                                    "ID_EDITOR3D_TEXTURES_TESSELATION_V_SCROLLBAR",
                                    "ID_EDITOR3D_TEXTURES_TESSELATION_TB_SCROLLBAR"};

bool InteriorSide() { return TextureSide == 0; }

} // namespace

wxTextureDialog::wxTextureDialog(wxWindow* parent, CEditorDocument* document, bool stairMode)
    : wxFormPanel(parent, "ID_EDITOR3D_TEXTURES_DIALOG"), document(document), stairMode(stairMode)
{
    auto metric = [&](const char* edit, const char* unit) {
        return std::make_unique<wxMetricInputEdit>(document, Find<wxTextCtrl>(edit), Find<wxStaticText>(unit));
    };
    lengthU = metric("ID_EDITOR3D_TEXTURES_TEX_LEN_U_EDIT", "ID_EDITOR3D_TEXTURES_TEX_LEN_U_UNIT");
    lengthV = metric("ID_EDITOR3D_TEXTURES_TEX_LEN_V_EDIT", "ID_EDITOR3D_TEXTURES_TEX_LEN_V_UNIT");
    shiftU = metric("ID_EDITOR3D_TEXTURES_SHIFT_U_EDIT", "ID_EDITOR3D_TEXTURES_SHIFT_U_UNIT");
    shiftV = metric("ID_EDITOR3D_TEXTURES_SHIFT_V_EDIT", "ID_EDITOR3D_TEXTURES_SHIFT_V_UNIT");
    target = Find<wxChoice>("ID_EDITOR3D_TEXTURES_TARGET_CHOICE");
    materialName = Find<wxStaticText>("ID_EDITOR3D_TEXTURES_MATERIAL_NAME_STATIC");
    rotation = Find<wxTextCtrl>("ID_EDITOR3D_TEXTURES_ROTATION_EDIT");
    if (target) {
        target->Clear();
        if (stairMode)
            for (const char* entry : StairwaySurfaceEntries)
                target->Append(entry);
        else
            for (const char* entry : TextureSideEntries)
                target->Append(entry);
        target->SetSelection(0);
    }
    for (int i = 0; i < 3; ++i)
        if (auto* bar = Find<wxScrollBar>(kScrollBars[i]))
            bar->SetScrollbar(0, 1, 100, 10);

    // Tells the one shared change handler which input it serves. The lambda copies it, since the
    // list it comes from is gone once the loop ends; the input pointer stays good because the
    // panel owns the input.
    struct ValueInput {
        wxMetricInputEdit* input;
        bool isLength;
        bool isU;
    };
    for (const ValueInput& value : {ValueInput{lengthU.get(), true, true}, ValueInput{lengthV.get(), true, false},
                                    ValueInput{shiftU.get(), false, true}, ValueInput{shiftV.get(), false, false}})
        value.input->OnChange([this, value] {
            // Text that does not parse changes nothing. Shifts may be zero or negative; only
            // lengths must be positive, and the negated comparison turns away NaN as well.
            float world = 0.0f;
            if (updating || !value.input->TryGetValue(world))
                return;
            // A length of nothing would spread one texture repeat over no distance.
            if (value.isLength && !(world > 0.0f))
                return;
            SetPlacementValue(TextureSide, world, value.isLength, value.isU);
        });

    BindControl(wxEVT_BUTTON, "ID_EDITOR3D_TEXTURES_MATERIAL_BUTTON", [this](wxCommandEvent&) { ChooseMaterial(); });
    BindControl(wxEVT_CHOICE, "ID_EDITOR3D_TEXTURES_TARGET_CHOICE", [this](wxCommandEvent&) { OnTargetChoice(); });
    BindControl(wxEVT_CHECKBOX, "ID_EDITOR3D_TEXTURES_MULTIWALL_CHECK", [this](wxCommandEvent& event) {
        auto* shape = dynamic_cast<PolygonalPortalShape*>(Selection());
        if (!shape)
            return;
        // Mode 1 edits the walls together, and mode 2, chosen for a poly object, adds its floor
        // and ceiling.
        MultiWallMode = !event.IsChecked() ? 0 : shape->IsPolyObject() ? 2 : 1;
        shape->SyncFaceTextures();
        shape->Refresh();
    });
    BindControl(wxEVT_BUTTON, "ID_EDITOR3D_TEXTURES_FIT_BUTTON", [this](wxCommandEvent&) { FitTexture(); });
    BindControl(wxEVT_TEXT, "ID_EDITOR3D_TEXTURES_ROTATION_EDIT", [this](wxCommandEvent&) { OnRotation(); });
    BindControl(wxEVT_BUTTON, "ID_EDITOR3D_TEXTURES_TEX_LEN_U_INCREASE_BUTTON",
                [this](wxCommandEvent&) { StepLength(true, true); });
    BindControl(wxEVT_BUTTON, "ID_EDITOR3D_TEXTURES_TEX_LEN_V_INCREASE_BUTTON",
                [this](wxCommandEvent&) { StepLength(false, true); });
    BindControl(wxEVT_BUTTON, "ID_EDITOR3D_TEXTURES_TEX_LEN_U_DECREASE_BUTTON",
                [this](wxCommandEvent&) { StepLength(true, false); });
    BindControl(wxEVT_BUTTON, "ID_EDITOR3D_TEXTURES_TEX_LEN_V_DECREASE_BUTTON",
                [this](wxCommandEvent&) { StepLength(false, false); });
    for (int i = 0; i < 3; ++i)
        if (auto* bar = Find<wxScrollBar>(kScrollBars[i]))
            for (const auto& type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                                     wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
                                     wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
            bar->Bind(type, [this, i, bar](wxScrollEvent&) {
                // The thumb's position is passed on unscaled, and the captured index chooses the
                // direction. UpdateFromShape moves the thumbs too, which the updating test keeps
                // from coming back as an edit.
                PortalShape* shape = Selection();
                if (!shape || updating)
                    return;
                const int position = bar->GetThumbPosition();
                if (i == 0)
                    shape->SetTesselationU(position);
                else if (i == 1)
                    shape->SetTesselationV(position);
                else
                    shape->SetTesselationTB(position);
            });
}

wxTextureDialog::~wxTextureDialog() = default;

PortalShape* wxTextureDialog::Selection() const
{
    // Null without a document, without a selection, or when the selected item is not a
    // PortalShape.
    return document ? dynamic_cast<PortalShape*>(document->selectedItem) : nullptr;
}

// Three cases in order of precedence. A ground has both of its sides visited, whatever TextureSide
// says. A polygonal shape in a multi-wall mode has the chosen side of each wall visited, so four
// walls give four visits in mode 1 and six in mode 2. Anything else gets the current face alone,
// or no visit when there is none.
void ForEachEditedTextureRecord(PortalShape* shape, const std::function<void(INT_EXT_FACE_TEX_INFO&)>& visit)
{
    if (!shape)
        return;
    if (auto* ground = dynamic_cast<PortalGround*>(shape)) {
        visit(ground->surfaceTextures.interior);
        visit(ground->surfaceTextures.exterior);
        return;
    }
    auto* polygonal = dynamic_cast<PolygonalPortalShape*>(shape);
    if (MultiWallMode != 0 && polygonal) {
        for (FACE_TEX_INFO& wall : polygonal->wallTextures)
            visit(wall.Select(InteriorSide()));
        if (MultiWallMode == 2) {
            visit(polygonal->floorTextures.Select(InteriorSide()));
            visit(polygonal->ceilingTextures.Select(InteriorSide()));
        }
        return;
    }
    if (shape->currentFaceTextures)
        visit(shape->currentFaceTextures->Select(InteriorSide()));
}

template <class Visit>
void wxTextureDialog::ForEachRecord(Visit visit)
{
    ForEachEditedTextureRecord(Selection(), visit);
}

void wxTextureDialog::SetPlacementValue(int, float value, bool isLength, bool isU)
{
    ForEachRecord([&](INT_EXT_FACE_TEX_INFO& record) {
        // The two flags pick one of four fields, and the same value goes into that field of each
        // visited record. The refresh waits until all of them are written.
        float& field = isLength ? (isU ? record.lengthU : record.lengthV) : (isU ? record.shiftU : record.shiftV);
        field = value;
    });
    if (PortalShape* shape = Selection())
        shape->Refresh();
}

void wxTextureDialog::StepLength(bool isU, bool increase)
{
    PortalShape* shape = Selection();
    if (!shape)
        return;
    auto* polygonal = dynamic_cast<PolygonalPortalShape*>(shape);
    FACE_TEX_INFO* record = shape->currentFaceTextures;
    // Without a current record, or with the one shared by all walls, the step is a share of the
    // length itself; a single face steps by a share of its own axis instead.
    const bool own = !record || (polygonal && record == &polygonal->allWallsTextures);
    float length = 100.0f;
    if (record)
        length = isU ? record->Select(InteriorSide()).lengthU : record->Select(InteriorSide()).lengthV;
    if (own) {
        // From 100 this gives 105 or 95. Up and then down does not return exactly: 105 becomes
        // 99.75.
        length *= increase ? 1.05f : 0.95f;
    } else {
        const INT_EXT_FACE_TEX_INFO& side = record->Select(InteriorSide());
        const float axis = (isU ? side.uAxis : side.vAxis).Length();
        // A tenth of the face's extent along the axis: with an axis 300 long, a length of 100 goes
        // to 130 or 70.
        length += (increase ? 0.1f : -0.1f) * axis;
    }
    // A step down that would reach zero or less is dropped, as with a length of 100 and an axis of
    // 1000. In multi-wall mode the one computed length goes to all visited records, so differences
    // between them are lost.
    if (length > 0.0f)
        SetPlacementValue(TextureSide, length, true, isU);
    UpdateFromShape();
}

void wxTextureDialog::FitTexture()
{
    PortalShape* shape = Selection();
    if (!shape)
        return;
    ForEachRecord([](INT_EXT_FACE_TEX_INFO& record) {
        // Each record is fitted to its own axes: a repeat as long as the axis covers the face
        // once, and zero shifts start it at the face's edge. The rotation is left as it was.
        record.lengthU = record.uAxis.Length();
        record.lengthV = record.vAxis.Length();
        record.shiftU = 0.0f;
        record.shiftV = 0.0f;
    });
    shape->Refresh();
    UpdateFromShape();
}

void wxTextureDialog::ChooseMaterial()
{
    PortalShape* shape = Selection();
    if (!shape)
        return;
    // Stays at its default when the shape has no current face, so the dialog then opens without a
    // material taken from the shape.
    MaterialId current;
    if (shape->currentFaceTextures)
        current = shape->currentFaceTextures->Select(InteriorSide()).material;
    wxMaterialContainerDialog dialog(this, current);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const MaterialId chosen = dialog.GetChosenMaterial();
    // Only a material the container can find is assigned.
    if (!TheMaterialContainer.Find(chosen))
        return;
    // The dialog's handler may outlive a selection that changed meanwhile.
    if (Selection() != shape)
        return;
    shape->AssignTextureByName(chosen, TextureSide);
    shape->Refresh();
    UpdateFromShape();
}

void wxTextureDialog::OnTargetChoice()
{
    if (!target || updating)
        return;
    // The choice reports -1 when nothing is selected, which the range checks below turn away.
    const int chosen = target->GetSelection();
    if (stairMode) {
        // In stair mode the entry names a surface of the stairway, and TextureSide keeps its
        // value.
        if (auto* stairway = dynamic_cast<PortalStairway*>(Selection()); stairway && chosen >= 0 && chosen < 9)
            stairway->SelectSurface(chosen);
    } else if (chosen == 0 || chosen == 1) {
        TextureSide = chosen;
    }
    UpdateFromShape();
}

void wxTextureDialog::OnRotation()
{
    if (!rotation || updating || !Selection())
        return;
    const std::string text = rotation->GetValue().ToStdString();
    int32_t degrees = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), degrees);
    // The whole text must be one integer: "-90" is taken, while an empty input, "45 " and "4a"
    // change nothing. The number is stored as typed, so 450 is not brought back to 90.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return;
    ForEachRecord([degrees](INT_EXT_FACE_TEX_INFO& record) { record.rotation = degrees; });
    Selection()->Refresh();
}

void wxTextureDialog::SetShape(PortalStairway* stairway)
{
    // The argument only decides which list is shown; the values still come from the document's
    // selection.
    stairMode = stairway != nullptr;
    if (target) {
        target->Clear();
        if (stairMode)
            for (const char* entry : StairwaySurfaceEntries)
                target->Append(entry);
        else
            for (const char* entry : TextureSideEntries)
                target->Append(entry);
    }
    UpdateFromShape();
}

void wxTextureDialog::UpdateFromShape()
{
    PortalShape* shape = Selection();
    if (!shape)
        return;
    // No return may come between here and the reset at the end, or the handlers would stay deaf to
    // the user.
    updating = true;
    if (target && !stairMode)
        target->SetSelection(TextureSide);
    const INT_EXT_FACE_TEX_INFO* record = nullptr;
    // A ground shows its own surface record for the chosen side, although edits reach both sides.
    if (auto* ground = dynamic_cast<PortalGround*>(shape))
        record = &ground->surfaceTextures.Select(InteriorSide());
    else if (shape->currentFaceTextures)
        record = &shape->currentFaceTextures->Select(InteriorSide());
    if (record) {
        // A material the container does not know shows as a dash, while its placement values are
        // still displayed.
        const Material* material = TheMaterialContainer.Find(record->material);
        if (materialName)
            materialName->SetLabel(material ? wxString(material->name) : wxString("-"));
        lengthU->SetValue(record->lengthU);
        lengthV->SetValue(record->lengthV);
        shiftU->SetValue(record->shiftU);
        shiftV->SetValue(record->shiftV);
        if (rotation)
            rotation->ChangeValue(std::to_string(record->rotation));
    } else if (materialName) {
        // With no record to show, the length, shift and rotation inputs keep their previous
        // contents.
        materialName->SetLabel("-");
    }
    if (auto* multi = Find<wxCheckBox>("ID_EDITOR3D_TEXTURES_MULTIWALL_CHECK"))
        multi->SetValue(MultiWallMode != 0);
    const int tesselation[3] = {shape->GetTesselationU(), shape->GetTesselationV(), shape->GetTesselationTB()};
    for (int i = 0; i < 3; ++i)
        if (auto* bar = Find<wxScrollBar>(kScrollBars[i]))
            bar->SetThumbPosition(tesselation[i]);
    updating = false;
}

} // namespace tarvik
