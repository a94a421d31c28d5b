#include "world/editor/panels/connections_panel.h"

#include "world/editor/editor_document.h"
#include "world/editor/panels/metric_input.h"
#include "world/editor/panels/texture_panel.h"
#include "world/model/face_textures.h"
#include "world/model/polygonal_shape.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <string>

namespace tarvik {

namespace {

const char* const kFields[4] = {"ID_EDITOR3D_MANUAL_CONNECTION_ENTRY_LEFT_EDIT",
                                "ID_EDITOR3D_MANUAL_CONNECTION_ENTRY_RIGHT_EDIT",
                                "ID_EDITOR3D_MANUAL_CONNECTION_ENTRY_BOTTOM_EDIT",
                                "ID_EDITOR3D_MANUAL_CONNECTION_ENTRY_TOP_EDIT"};

void RefreshTextures()
{
    PaneManager* panes = EditorPanes();
    wxToolWindow* pane = panes ? panes->FindPane(PaneTextures) : nullptr;
    if (auto* textures = pane ? dynamic_cast<wxTextureDialog*>(pane->panel) : nullptr)
        textures->UpdateFromShape();
}

} // namespace

wxManualConnectionEntryDialog::wxManualConnectionEntryDialog(wxWindow* parent)
{
    wxXmlResource* forms = wxXmlResource::Get();
    if (!forms->GetResourceNode("ID_EDITOR3D_MANUAL_CONNECTION_ENTRY_DIALOG") ||
        !forms->LoadDialog(this, parent, "ID_EDITOR3D_MANUAL_CONNECTION_ENTRY_DIALOG")) {
        Create(parent, wxID_ANY, "Opening");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        for (int i = 0; i < 4; ++i)
            sizer->Add(new wxTextCtrl(this, XRCID(kFields[i])), 0, wxALL, 3);
        sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL));
        SetSizerAndFit(sizer);
    }
    for (int i = 0; i < 4; ++i)
        fields[i] = dynamic_cast<wxTextCtrl*>(FindWindow(XRCID(kFields[i])));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
        Vec2 a, b;
        if (GetCorners(a, b))
            event.Skip();
        else
            wxBell();
    }, wxID_OK);
}

bool wxManualConnectionEntryDialog::GetCorners(Vec2& a, Vec2& b) const
{
    float v[4] = {};
    for (int i = 0; i < 4; ++i)
        if (!fields[i] || !ParseMetricText(fields[i]->GetValue().ToStdString(), v[i]) || v[i] < 0.0f || v[i] > 100.0f)
            return false;
    a = Vec2(std::min(v[0], v[1]) / 100.0f, std::min(v[2], v[3]) / 100.0f);
    b = Vec2(std::max(v[0], v[1]) / 100.0f, std::max(v[2], v[3]) / 100.0f);
    return b.x - a.x > 1e-4f && b.y - a.y > 1e-4f;
}

bool AddWallOpening(PolygonalPortalShape& shape, int32_t wall, const Vec2& a, const Vec2& b)
{
    if (wall < 0 || wall >= static_cast<int32_t>(shape.wallTextures.size()))
        return false;
    // The wall's face frame starts at its top edge: heights run from -1 at
    // the foot to 0 at the top.
    LocalConnection opening;
    SetRectangleOutline(opening.points, Vec2(a.x, a.y - 1.0f), Vec2(b.x, b.y - 1.0f));
    shape.wallTextures[static_cast<size_t>(wall)].connections.push_back(opening);
    shape.Refresh();
    return true;
}

wxConnectionsDialog::wxConnectionsDialog(wxWindow* parent, CEditorDocument* document)
    : wxFormPanel(parent, "ID_EDITOR3D_CONNECTIONS_DIALOG"), document(document)
{
    BindControl(wxEVT_BUTTON, "ID_EDITOR3D_CONNECTIONS_MANUAL_ENTRY_BUTTON", [this](wxCommandEvent&) {
        int32_t wall = -1;
        PolygonalPortalShape* shape = Selection(wall);
        if (!shape)
            return;
        wxManualConnectionEntryDialog dialog(this);
        Vec2 a, b;
        if (dialog.ShowModal() != wxID_OK || !dialog.GetCorners(a, b))
            return;
        // The selection may have changed while the dialog was open.
        int32_t again = -1;
        if (Selection(again) != shape || again != wall)
            return;
        AddWallOpening(*shape, wall, a, b);
        this->document->UpdateSelection(shape);
        RefreshTextures();
        UpdateFromShape();
    });
    BindControl(wxEVT_BUTTON, "ID_EDITOR3D_CONNECTIONS_CLEAR_BUTTON", [this](wxCommandEvent&) {
        int32_t wall = -1;
        PolygonalPortalShape* shape = Selection(wall);
        if (!shape)
            return;
        shape->wallTextures[static_cast<size_t>(wall)].connections.clear();
        shape->Refresh();
        RefreshTextures();
        UpdateFromShape();
    });
}

PolygonalPortalShape* wxConnectionsDialog::Selection(int32_t& wall) const
{
    auto* shape = document ? dynamic_cast<PolygonalPortalShape*>(document->selectedItem) : nullptr;
    if (!shape || shape->currentFace < 0 || shape->currentFace >= static_cast<int32_t>(shape->wallTextures.size()))
        return nullptr;
    wall = shape->currentFace;
    return shape;
}

void wxConnectionsDialog::UpdateFromShape()
{
    int32_t wall = -1;
    PolygonalPortalShape* shape = Selection(wall);
    auto* face = Find<wxStaticText>("ID_EDITOR3D_CONNECTIONS_FACE_TEXT");
    auto* count = Find<wxStaticText>("ID_EDITOR3D_CONNECTIONS_COUNT_TEXT");
    if (face)
        face->SetLabel(shape ? "Wall " + std::to_string(wall + 1) : std::string("No wall selected"));
    if (count)
        count->SetLabel(shape ? std::to_string(shape->wallTextures[static_cast<size_t>(wall)].connections.size()) +
                                    " opening(s)"
                              : std::string());
    for (const char* button : {"ID_EDITOR3D_CONNECTIONS_MANUAL_ENTRY_BUTTON", "ID_EDITOR3D_CONNECTIONS_CLEAR_BUTTON"})
        if (auto* control = Find<wxButton>(button))
            control->Enable(shape != nullptr);
}

} // namespace tarvik
