#pragma once
// The poly object editor panel (pane 5): it chooses what a click on the
// selected poly object picks (a ring, a segment of rings, a vertex, a column
// or a segment of columns), shows and changes the picked vertex's handles,
// smooths or sharpens the picked part, refines and deletes it, adds segments
// at the top or the bottom and hands one ring to the polygon editor. The
// poly-object tab controller does the picking and calls back here.
#include "world/editor/panels/metric_input.h"
#include "world/editor/panels/panel_factory.h"
#include "world/model/poly_object_rings.h"

#include <memory>

class wxButton;
class wxCheckBox;
class wxScrollBar;

namespace tarvik {

class PortalPolyObject;

// What a click on the selected poly object picks: 0 nothing, 1 a ring, 2 a
// segment of rings, 3 a vertex, 4 a column, 5 a segment of columns.
inline int PolyObjectSelectionKind = 0;

class wxPolyObjectDialog : public wxFormPanel {
public:
    wxPolyObjectDialog(wxWindow* parent, CEditorDocument* document);
    ~wxPolyObjectDialog() override;

    // Re-reads the poly object into the controls. With 0 the picked ring or
    // column is also selected again on the shape (after a pick, a change of
    // kind or an edit); otherwise the shape's selection is left as it is.
    void UpdateControls(int keepShapeSelection);
    // Selects the picked vertex on the shape, which places its marker.
    void SelectVertex();
    void OnPaneActivated() override { UpdateControls(1); }

    // The tab controller's pick: the ring (for rings, segments and vertices)
    // and the vertex or column index; -1 for none.
    void SetPicked(int32_t ring, int32_t vertex);
    int32_t PickedRing() const { return selectedRing; }
    int32_t PickedVertex() const { return selectedVertex; }
    // The selected editable poly object; a different one than before starts
    // without a pick.
    PortalPolyObject* CurrentObject();

    // The buttons' actions.
    void ChooseKind(int kind);
    void Sharpen(bool smooth);
    void Refine();
    void Delete();
    void AddSegment(bool top);
    void EditRing();
    void SetCustomNormal(bool custom);
    void MakeSharpEdge();
    void AverageNormal();
    void SetTangentLength(bool u, int position);
    void ResetTangentLength(bool u);

private:
    RingPart Picked() const;
    void ClearKind();
    // The meshes and the overlay follow the shape.
    void RebuildShape(bool structural);
    void EnableNormalControls(bool enable);
    void OnSegmentHeight();

    CEditorDocument* document;
    PortalPolyObject* polyObject = nullptr; // compared only, never followed unchecked
    int32_t selectedRing = -1;
    int32_t selectedVertex = -1;
    bool flags[5] = {false, false, false, false, false};
    bool updating = false;
    std::unique_ptr<wxMetricInputEdit> segmentHeight;
    wxCheckBox* kindChecks[5] = {};
    wxCheckBox* customCheck = nullptr;
    wxCheckBox* sharpCheck = nullptr;
    wxButton* averageButton = nullptr;
    wxScrollBar* uScroll = nullptr;
    wxScrollBar* vScroll = nullptr;
    wxButton* uReset = nullptr;
    wxButton* vReset = nullptr;
};

// The panel of pane 5, or null while it does not exist.
wxPolyObjectDialog* PolyObjectPanel();

} // namespace tarvik
