#pragma once
// The two panels of polygon drawing in the top view: the new-polygon panel
// (mode 1) and the edit-polygon panel (mode 2). They work on the current
// polygon of the selected polygonal shape and talk to the two polygon
// controllers, which do the mouse work.
#include "world/editor/panels/metric_input.h"
#include "world/editor/panels/panel_factory.h"
#include "world/model/shape_state.h"

#include <memory>

class wxButton;
class wxCheckBox;
class wxChoice;
class wxListCtrl;
class wxTextCtrl;

namespace tarvik {

class OnePolygon;
class PolygonalPortalShape;
struct Vec3;

// What a drag in mode 2 does: 0 move one vertex, 1 move all, 2 rotate,
// 3 scale, 4 scale horizontally, 5 scale vertically, 6 manual positions.
inline int EditPolygonOperation = 0;
// Which rings of a multi-ring shape are shown and edited: 0 all, 1 the
// current one, 2 with the one below, 3 with the one above.
inline int RingDisplayMode = 1;
// The polygon being edited is a zone outline of the placeholder panel.
inline bool EditingZonePolygon = false;
// While set the new-polygon panel keeps "Create a rectangle" as it is.
inline bool g_RectangleLocked = false;
// Holding Shift or Ctrl keeps a new edge on the axes.
inline bool OrthoModeOnShiftCtrl = false;
// "Limit to parent's shape": a new ring keeps inside the floor of the shape
// it is drawn in, and its edges do not cross that shape's outline.
inline bool LimitToParentShape = false;

// The selection as a polygonal shape with a current polygon, or null.
PolygonalPortalShape* SelectedPolygonalShape();
OnePolygon* SelectedPolygon();

class wxCreateNewPolygon : public wxFormPanel {
public:
    wxCreateNewPolygon(wxWindow* parent, CEditorDocument* document);
    ~wxCreateNewPolygon() override;

    // The controller inserted or moved a point: the inputs, the positions
    // list and the buttons follow the polygon.
    void UpdateButtons();
    void OnPaneActivated() override;

    void ApplyWorldPosition();
    void ApplyRelativePosition();
    // The typed turn at the last fixed vertex and length of the last edge
    // move the rubber-band vertex.
    void ApplyTurn();
    void DeleteLast();
    void ResetPolygon();

private:
    void OnInsert(wxCommandEvent& event);
    void OnFinish(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnWorldText(wxCommandEvent& event);
    void OnRelativeText(wxCommandEvent& event);
    void ShowLastVertex();

    CEditorDocument* document;
    std::unique_ptr<wxMetricInputEdit> worldX, worldY, relativeX, relativeY, distance;
    wxTextCtrl* angle = nullptr;
    wxCheckBox* rectangleCheck = nullptr;
    wxCheckBox* limitCheck = nullptr;
    wxListCtrl* positions = nullptr;
    wxButton* insertButton = nullptr;
    wxButton* finishButton = nullptr;
    wxButton* delLastButton = nullptr;
    bool applying = false;
};

class wxEditPolygonDialog : public wxFormPanel {
public:
    wxEditPolygonDialog(wxWindow* parent, CEditorDocument* document);
    ~wxEditPolygonDialog() override;

    void UpdateControls();
    void OnPaneActivated() override { UpdateControls(); }
    void Collapse();
    void ApplyRingDisplay();
    void Done();

    // The position of the vertex the edit controller picked, or null.
    Vec3* currentVertexPosition = nullptr;

private:
    void OnOperation(wxCommandEvent& event);
    void OnWorldText(wxCommandEvent& event);

    CEditorDocument* document;
    wxCheckBox* hide3D = nullptr;
    wxChoice* rings = nullptr;
    std::unique_ptr<wxMetricInputEdit> worldX, worldY;
    bool updating = false;
};

// The panels of the two mode panes, or null while they do not exist.
wxCreateNewPolygon* NewPolygonPanel();
wxEditPolygonDialog* EditPolygonPanel();

} // namespace tarvik
