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

// Adds the rectangle a-b as an opening of the wall; x is the fraction along
// the wall, y the fraction of its height up from the foot.
bool AddWallOpening(PolygonalPortalShape& shape, int32_t wall, const Vec2& a, const Vec2& b);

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
