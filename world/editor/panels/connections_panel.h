#pragma once
// Pane 6: the openings of the selected wall. An opening is typed in the
// manual entry dialog as a rectangle in fractions of the wall and becomes a
// connection outline of the wall's face record.
#include "core/math/vector.h"
#include "world/editor/panels/panel_factory.h"

#include <wx/dialog.h>

class wxTextCtrl;

namespace tarvik {

class PolygonalPortalShape;

// The rectangle of a new opening, in percent of the wall's length and height.
class wxManualConnectionEntryDialog : public wxDialog {
public:
    explicit wxManualConnectionEntryDialog(wxWindow* parent);
    // The two corners as fractions of the wall; false while a field holds no
    // number from 0 to 100 or the rectangle is empty.
    bool GetCorners(Vec2& a, Vec2& b) const;
    wxTextCtrl* Field(int i) const { return fields[i]; }

private:
    wxTextCtrl* fields[4] = {}; // along from, along to, up from, up to
};

// An opening whose sill is this low (a fraction of the wall's height) is a door.
inline constexpr float DoorSillFraction = 0.02f;

// Adds the rectangle a-b as an opening of the wall; x is the fraction along
// the wall, y the fraction of its height up from the foot. A door (down to
// the wall's foot) also gets a passage of the shape's walk data into the area
// beyond the wall, the parent's or the one around it; `passage` tells whether
// one was made (none when no area holds the ground beyond).
bool AddWallOpening(PolygonalPortalShape& shape, int32_t wall, const Vec2& a, const Vec2& b,
                    bool* passage = nullptr);
// Takes every opening out of the wall, and the passages of its doors.
void ClearWallOpenings(PolygonalPortalShape& shape, int32_t wall);

class wxConnectionsDialog : public wxFormPanel {
public:
    wxConnectionsDialog(wxWindow* parent, CEditorDocument* document);
    void UpdateFromShape();
    void OnPaneActivated() override { UpdateFromShape(); }

private:
    PolygonalPortalShape* Selection(int32_t& wall) const;

    CEditorDocument* document;
};

} // namespace tarvik
