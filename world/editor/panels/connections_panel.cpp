/*
 * Cuts rectangular openings into the selected wall of a polygonal shape and clears them again. The
 * modal dialog turns four typed percentages into corner fractions; AddWallOpening stores these as
 * a connection of the wall and, for a door, also adds a crossing zone to the shape's walk data.
 * The panel looks the selection up afresh for each action and each update instead of keeping the
 * wall. After a change the texture pane and the panel's own texts are brought up to date.
 */
#include "world/editor/panels/connections_panel.h"

#include "engine/scene/exclusion_zones.h"
#include "engine/scene/walk_data.h"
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

// The order matters: GetCorners reads the fields by index as left, right, bottom, top.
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

// The fallback gives its text controls the same XRC ids as the form, so one lookup serves both. A
// field that is not found stays null, and GetCorners then fails.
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
    // Skip lets the standard OK handling close the dialog. Without it the dialog stays open, so
    // the user can correct the entry.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
        Vec2 a, b;
        if (GetCorners(a, b))
            event.Skip();
        else
            wxBell();
    }, wxID_OK);
}

// Percent become fractions of the wall, and swapped sides are put in order: left 60 and right 40
// give a.x = 0.4 and b.x = 0.6. A rectangle without width or height fails only after a and b have
// been written, so use them only when this returns true.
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

namespace {

// The name is the sole link from a passage back to its wall: RemoveDoorPassages finds zones by it.
// Several doors in one wall share it and are removed together. Wall 0 gives "Door in wall 1", the
// number that the panel shows.
std::string DoorPassageName(int32_t wall)
{
    return "Door in wall " + std::to_string(wall + 1);
}

// Takes from <= to, as fractions along the floor edge that starts at vertex wall. Returns false,
// with no zone added, when no walk area is found beyond the door.
bool AddDoorPassage(PolygonalPortalShape& shape, int32_t wall, float from, float to)
{
    WalkData* data = shape.GetWalkData().Get();
    if (!data || data->GetZones().CrossPATransitionsLayerIndex() < 0 || shape.polygons.empty() ||
        shape.polygons.front().Count() < 3)
        return false;
    const OnePolygon& floor = shape.polygons.front();
    const Vec3 a = floor.GetVertex(wall).position, b = floor.GetVertex(wall + 1).position;
    Vec2 along(b.x - a.x, b.z - a.z);
    const float length = along.Length();
    // Keeps the division below away from a zero-length edge.
    if (length < 1.0f)
        return false;
    along = along * (1.0f / length);
    // Outwards is away from the middle of the floor.
    Vec2 middle(0.0f, 0.0f);
    for (const PolygonVertex& v : floor.vertices)
        middle = middle + Vec2(v.position.x, v.position.z) * (1.0f / static_cast<float>(floor.vertices.size()));
    const Vec2 foot = Vec2(a.x, a.z) + along * (length * (from + to) * 0.5f);
    // One of the edge's two normals; the test below flips it if it points towards the middle, so
    // the floor's winding does not matter.
    Vec2 out(along.y, -along.x);
    if ((foot - middle).Dot(out) < 0.0f)
        out = out * -1.0f;
    // The walker goes on into the area that holds the ground beyond the
    // door: the parent's where its walkers go (its outline, inset as their
    // walk area is), or else the one around that, past the parent's outline
    // (its walls, and the margin round it that the outer area's walkers keep).
    const Matrix4& world = shape.GetWorldMatrix();
    // Goes from the shape's space to world space, where the outlines of the areas around it are
    // tested.
    const auto ground = [&](float distance) {
        const Vec3 p = TransformCoord(Vec3(foot.x + out.x * distance, a.y, foot.y + out.y * distance), world);
        return Vec2(p.x, p.z);
    };
    const auto holds = [](EngineItem* item, const Vec2& p) {
        auto* area = dynamic_cast<PortalShape*>(item);
        ClosedPolygon outline;
        return area && !area->GetWalkData().IsEmpty() && area->GetOutline(outline, true) && outline.Contains(p);
    };
    EngineItem* parent = shape.GetParentItem();
    constexpr float Beyond = 60.0f, Step = 25.0f, Farthest = 2000.0f;
    int32_t target = -1;
    float outside = 100.0f;
    if (holds(parent, ground(Beyond))) {
        target = ZoneTargetParent;
    } else if (parent) {
        // Steps outwards until the point leaves the parent's outline. If that happens at 110, the
        // grandparent is tested at 170 and the zone reaches out to 210. A parent without an
        // outline leaves the distance at 60; reaching 2000 means no target.
        float distance = Beyond;
        auto* around = dynamic_cast<PortalShape*>(parent);
        ClosedPolygon outline;
        if (around && around->GetOutline(outline, false))
            while (distance < Farthest && outline.Contains(ground(distance)))
                distance += Step;
        if (distance < Farthest && holds(parent->GetParentItem(), ground(distance + Beyond))) {
            target = ZoneTargetGrandparent;
            outside = distance + 100.0f;
        }
    }
    if (target < 0)
        return false;
    // As wide as the door less a little each side, from inside the room out
    // past the walls.
    const float inset = std::min(10.0f, length * (to - from) * 0.2f);
    const Vec2 p0 = Vec2(a.x, a.z) + along * (length * from + inset);
    const Vec2 p1 = Vec2(a.x, a.z) + along * (length * to - inset);
    constexpr float Inside = 140.0f;
    ExclusionZone passage;
    passage.name = DoorPassageName(wall);
    // The corners run round the rectangle, not across it: along the inner side, then back along
    // the outer one.
    passage.points = {p0 - out * Inside, p1 - out * Inside, p1 + out * outside, p0 + out * outside};
    passage.fromLayer = 0;
    passage.toLayer = 0;
    passage.toKind = target;
    ExclusionZones& zones = data->GetZones();
    zones.layers[static_cast<size_t>(zones.CrossPATransitionsLayerIndex())].zones.push_back(std::move(passage));
    return true;
}

void RemoveDoorPassages(PolygonalPortalShape& shape, int32_t wall)
{
    WalkData* data = shape.GetWalkData().Get();
    if (!data || data->GetZones().CrossPATransitionsLayerIndex() < 0)
        return;
    ExclusionZones& zones = data->GetZones();
    std::erase_if(zones.layers[static_cast<size_t>(zones.CrossPATransitionsLayerIndex())].zones,
                  [name = DoorPassageName(wall)](const ExclusionZone& zone) { return zone.name == name; });
}

} // namespace

// The return value tells only whether the wall exists. The opening stays even if no passage could
// be made, which is what the optional passage flag reports.
bool AddWallOpening(PolygonalPortalShape& shape, int32_t wall, const Vec2& a, const Vec2& b, bool* passage)
{
    if (passage)
        *passage = false;
    if (wall < 0 || wall >= static_cast<int32_t>(shape.wallTextures.size()))
        return false;
    // The wall's face frame starts at its top edge: heights run from -1 at
    // the foot to 0 at the top.
    LocalConnection opening;
    // Moves heights from 0..1 above the foot to the face's -1..0: a door from 0 to 0.8 is stored
    // as -1 to -0.2.
    SetRectangleOutline(opening.points, Vec2(a.x, a.y - 1.0f), Vec2(b.x, b.y - 1.0f));
    shape.wallTextures[static_cast<size_t>(wall)].connections.push_back(opening);
    // An opening down to the foot of the wall is a door: a walker goes
    // through it, where the rest of the wall stops him.
    const bool door = std::min(a.y, b.y) <= DoorSillFraction;
    const bool made = door && AddDoorPassage(shape, wall, std::min(a.x, b.x), std::max(a.x, b.x));
    if (passage)
        *passage = made;
    shape.Refresh();
    return true;
}

// Openings and passages must go together, or walkers could still cross where the wall is closed
// again.
void ClearWallOpenings(PolygonalPortalShape& shape, int32_t wall)
{
    if (wall < 0 || wall >= static_cast<int32_t>(shape.wallTextures.size()))
        return;
    shape.wallTextures[static_cast<size_t>(wall)].connections.clear();
    RemoveDoorPassages(shape, wall);
    shape.Refresh();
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
        // Compares before the old pointer is used, as the shape may no longer be the selected one.
        if (Selection(again) != shape || again != wall)
            return;
        AddWallOpening(*shape, wall, a, b);
        // The constructor's parameter has the same name and is not captured, so the member needs
        // the explicit this.
        this->document->UpdateSelection(shape);
        RefreshTextures();
        UpdateFromShape();
    });
    BindControl(wxEVT_BUTTON, "ID_EDITOR3D_CONNECTIONS_CLEAR_BUTTON", [this](wxCommandEvent&) {
        int32_t wall = -1;
        PolygonalPortalShape* shape = Selection(wall);
        if (!shape)
            return;
        ClearWallOpenings(*shape, wall);
        RefreshTextures();
        UpdateFromShape();
    });
}

// Sets wall only on success. Null covers no document, another kind of item, and a current face
// that is not one of the walls.
PolygonalPortalShape* wxConnectionsDialog::Selection(int32_t& wall) const
{
    auto* shape = document ? dynamic_cast<PolygonalPortalShape*>(document->selectedItem) : nullptr;
    if (!shape || shape->currentFace < 0 || shape->currentFace >= static_cast<int32_t>(shape->wallTextures.size()))
        return nullptr;
    wall = shape->currentFace;
    return shape;
}

// Without a selected wall the count is blank and both buttons are disabled.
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
