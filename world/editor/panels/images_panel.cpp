/*
 * Keeps the Images pane and the selected shape in step. UpdateFromShape carries data from the
 * shape into the controls; the handlers bound in the constructor carry edits back, each looking
 * the selection up afresh. The updating flag is raised while the controls are filled, and a
 * handler that tests it then leaves the shape alone. Text edits end in TextChanged, which repaints
 * the picture, and a face choice ends in ShowFaceImage. FaceOfRow and RowOfFace tie list rows to
 * face codes, so the order in which rows are appended matters.
 */
#include "world/editor/panels/images_panel.h"

#include "core/base/number_text.h"
#include "engine/scene/material_image.h"
#include "engine/scene/material_library.h"
#include "world/editor/controllers_tabs.h"
#include "world/editor/editor_document.h"
#include "world/editor/output_window.h"
#include "world/editor/panels/metric_input.h"
#include "world/editor/panels/texture_panel.h"
#include "world/model/portal_poly_object.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace tarvik {

namespace {

// The list's rows: floor, ceiling, then the walls.
int32_t FaceOfRow(int row)
{
    // Codes -1 and -2 are the floor and the ceiling, and walls count from 0: row 5 is wall index
    // 3.
    return row == 0 ? -1 : (row == 1 ? -2 : row - 2);
}

// Inverse of FaceOfRow: wall index 3 goes back to row 5. A code below -2 has no row.
int RowOfFace(int32_t face)
{
    return face == -1 ? 0 : (face == -2 ? 1 : (face >= 0 ? face + 2 : wxNOT_FOUND));
}

// A side whose material is not found or has no name shows a dash, so both halves of a row stay
// filled.
std::string MaterialName(const INT_EXT_FACE_TEX_INFO& side)
{
    const Material* material = TheMaterialContainer.Find(side.material);
    return material && !material->name.empty() ? material->name : std::string("-");
}

// The result points into the shape's own records, so a wall's record must not be held across a
// resize of wallTextures. A code that matches no face gives null.
const FACE_TEX_INFO* FaceRecord(const PolygonalPortalShape& shape, int32_t face)
{
    if (face == -1)
        return &shape.floorTextures;
    if (face == -2)
        return &shape.ceilingTextures;
    if (face >= 0 && face < static_cast<int32_t>(shape.wallTextures.size()))
        return &shape.wallTextures[static_cast<size_t>(face)];
    return nullptr;
}

} // namespace

wxImagesDialog::wxImagesDialog(wxWindow* parent, CEditorDocument* document)
    : wxFormPanel(parent, "ID_EDITOR3D_IMAGES_DIALOG"), document(document)
{
    textScale = Find<wxTextCtrl>("ID_EDITOR3D_IMAGES_TEXT_SCALE_EDIT");
    textureSize = Find<wxChoice>("ID_EDITOR3D_IMAGES_TEXTURE_SIZE_CHOICE");
    faces = Find<wxListBox>("ID_EDITOR3D_IMAGES_FACES_LIST");
    faceBitmap = Find<wxStaticBitmap>("ID_EDITOR3D_IMAGES_FACE_BITMAP");
    BindControl(wxEVT_TEXT, "ID_EDITOR3D_IMAGES_TEXT_SCALE_EDIT", [this](wxCommandEvent&) {
        PortalPolyObject* plane = TextPlane();
        float value = 0.0f;
        // This runs at each keystroke, so unfinished text is simply skipped and the last good
        // scale stays. On the way to "0.5" the leading "0" is refused because a scale must be
        // above zero.
        if (updating || !plane || !ParseMetricText(textScale->GetValue().ToStdString(), value) || value <= 0.0f)
            return;
        plane->textScale = value;
        TextChanged(*plane);
    });
    BindControl(wxEVT_CHOICE, "ID_EDITOR3D_IMAGES_TEXTURE_SIZE_CHOICE", [this](wxCommandEvent& event) {
        PortalPolyObject* plane = TextPlane();
        const int row = event.GetSelection();
        // The row indexes TextTextureSizes directly, hence the bound of 7; row 2 stands for 256.
        if (updating || !plane || row < 0 || row >= 7)
            return;
        plane->textTextureSize = TextTextureSizes[row];
        TextChanged(*plane);
    });
    BindControl(wxEVT_BUTTON, "ID_EDITOR3D_IMAGES_FIT_TEXT_BUTTON", [this](wxCommandEvent&) {
        if (PortalPolyObject* plane = TextPlane()) {
            // Only the request is set here; the refresh in TextChanged acts on it.
            plane->fitText = true;
            TextChanged(*plane);
        }
    });
    BindControl(wxEVT_LISTBOX, "ID_EDITOR3D_IMAGES_FACES_LIST", [this](wxCommandEvent& event) {
        auto* shape = dynamic_cast<PolygonalPortalShape*>(Selection());
        if (updating || !shape || event.GetSelection() < 0)
            return;
        // The chosen face is the one the Textures pane edits next.
        shape->SelectFace(FaceOfRow(event.GetSelection()), true);
        ControllerTabTextureOperator::UpdatePanel();
        // The face is read back from the shape, so the picture follows what SelectFace left
        // current, not the clicked row.
        ShowFaceImage(shape, shape->currentFace);
        if (this->document && this->document->outputWindow)
            this->document->outputWindow->Refresh(false);
    });
}

// Looked up on each call, so the pane never holds a pointer to a shape that may be gone. Null
// without a document or when the selected item is no PortalShape.
PortalShape* wxImagesDialog::Selection() const
{
    return document ? dynamic_cast<PortalShape*>(document->selectedItem) : nullptr;
}

// Null also for a poly object that is not a text plane, which is what disables the text controls.
PortalPolyObject* wxImagesDialog::TextPlane() const
{
    auto* poly = dynamic_cast<PortalPolyObject*>(Selection());
    return poly && poly->IsTextPlane() ? poly : nullptr;
}

void wxImagesDialog::TextChanged(PortalPolyObject& plane)
{
    // The placement of the text follows the scale (and a fit) on refresh;
    // the picture is painted again at the new size.
    plane.Refresh();
    plane.RefreshNodeText(true);
    if (document && document->outputWindow)
        document->outputWindow->Refresh(false);
}

void wxImagesDialog::ShowFaceImage(PolygonalPortalShape* shape, int32_t face)
{
    if (!faceBitmap)
        return;
    const FACE_TEX_INFO* record = shape ? FaceRecord(*shape, face) : nullptr;
    // TextureSide picks the one side whose picture is shown, while the list names both sides.
    const Material* material =
        record ? TheMaterialContainer.Find(record->Select(TextureSide == 0).material) : nullptr;
    wxImage picture = material && material->image ? material->image->GetPicture() : wxImage();
    // Scaling needs a valid picture with a real size. The proportions are not kept: 256 by 64 is
    // squeezed to 64 by 64.
    if (picture.IsOk() && picture.GetWidth() > 0 && picture.GetHeight() > 0) {
        faceBitmap->SetBitmap(wxBitmap(picture.Scale(64, 64)));
    } else {
        // A missing shape, face, material or picture ends here, in a grey square of the same size
        // as a real preview.
        wxImage blank(64, 64);
        blank.SetRGB(wxRect(0, 0, 64, 64), 128, 128, 128);
        faceBitmap->SetBitmap(wxBitmap(blank));
    }
}

void wxImagesDialog::UpdateFromShape()
{
    PortalShape* shape = Selection();
    PortalPolyObject* plane = TextPlane();
    updating = true;
    Enable(shape != nullptr);
    if (auto* note = Find<wxStaticText>("ID_EDITOR3D_IMAGES_TEXT_PLANE_TEXT"))
        note->SetLabel(plane ? "Text plane" : "No text plane selected");
    if (textScale) {
        textScale->Enable(plane != nullptr);
        // ChangeValue sends no text event, so the shortened number is not read back over the exact
        // scale.
        textScale->ChangeValue(plane ? wxString::FromUTF8(FixedText(plane->textScale, 3)) : wxString());
    }
    if (textureSize) {
        textureSize->Enable(plane != nullptr);
        // Stays wxNOT_FOUND without a text plane or for a size not in the table, which leaves the
        // choice blank.
        int row = wxNOT_FOUND;
        for (int i = 0; plane && i < 7; ++i)
            if (TextTextureSizes[i] == plane->textTextureSize)
                row = i;
        textureSize->SetSelection(row);
    }
    if (auto* fit = Find<wxButton>("ID_EDITOR3D_IMAGES_FIT_TEXT_BUTTON"))
        fit->Enable(plane != nullptr);
    auto* polygonal = dynamic_cast<PolygonalPortalShape*>(shape);
    if (faces) {
        faces->Clear();
        if (polygonal) {
            const auto row = [](const std::string& label, const FACE_TEX_INFO& face) {
                return wxString::FromUTF8(label + ": " + MaterialName(face.interior) + " / " +
                                          MaterialName(face.exterior));
            };
            // Floor first, ceiling second: FaceOfRow relies on this order.
            faces->Append(row("Floor", polygonal->floorTextures));
            faces->Append(row("Ceiling", polygonal->ceilingTextures));
            // Labels count from 1 but indices from 0: "Wall 1" is index 0 in row 2.
            for (size_t i = 0; i < polygonal->wallTextures.size(); ++i)
                faces->Append(row("Wall " + std::to_string(i + 1), polygonal->wallTextures[i]));
            const int current = RowOfFace(polygonal->currentFace);
            // The current face may lie past the last wall. With three walls there are five rows,
            // so index 3, row 5, selects nothing.
            if (current != wxNOT_FOUND && current < static_cast<int>(faces->GetCount()))
                faces->SetSelection(current);
        }
        faces->Enable(polygonal != nullptr);
    }
    ShowFaceImage(polygonal, polygonal ? polygonal->currentFace : -3);
    Layout();
    updating = false;
}

} // namespace tarvik
