#pragma once
// "New Polygonal Object": the modal dialog in which the user picks the
// starting shape of a new poly object and its dimensions; it writes them
// into the document's new-poly-object parameters.
#include "world/editor/length_unit.h"

#include <wx/dialog.h>

#include <array>
#include <memory>

class wxButton;
class wxCheckBox;
class wxChoice;
class wxPaintEvent;
class wxTextCtrl;

namespace tarvik {

class CEditorDocument;
class PortalShape;

// The kinds in the order GetSelectedKind tests their boxes.
enum NewPolyObjectKind : int {
    KindNone = -1,
    KindPolygonBase = 0,
    KindRoundedCylinder = 1,
    KindBox = 2,
    KindPyramid = 3,
    KindSimplePlane = 4,
    KindCylinder = 5,
    KindCone = 6,
};

class wxNewPolyObjectDialog : public wxDialog {
public:
    // Without a parent shape the default size is 1200 units.
    wxNewPolyObjectDialog(CEditorDocument* document, PortalShape* parentShape);
    ~wxNewPolyObjectDialog() override;
    bool Destroy() override;

    int GetSelectedKind() const;
    void TransferToDocument();
    void UpdateControls();
    // Unregisters and deletes the four length inputs; safe to call twice.
    void ReleaseMetricInputs();

    wxCheckBox* KindCheck(int kind) const { return kindBoxes[static_cast<size_t>(kind)]; }
    wxTextCtrl* HeightSegments() const { return heightSegments; }
    wxTextCtrl* WidthSegments() const { return widthSegments; }
    wxTextCtrl* EndingHeightSegments() const { return endingHeightSegments; }
    wxButton* OkButton() const { return okButton; }
    // The length inputs (radius, ending radius, height, ending height).
    wxMetricInputCollection* Length(int i) const { return lengths[static_cast<size_t>(i)].get(); }
    wxRect PreviewRect() const { return preview; }

private:
    void OnKindCheck(int kind);
    void OnOk(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnPaint(wxPaintEvent& event);

    CEditorDocument* document;
    PortalShape* parentShape;
    std::array<wxCheckBox*, 7> kindBoxes{};
    wxChoice* planeChoice = nullptr;
    wxCheckBox* fetchText = nullptr;
    wxCheckBox* arbitrary = nullptr;
    wxTextCtrl* heightSegments = nullptr;
    wxTextCtrl* widthSegments = nullptr;
    wxTextCtrl* endingHeightSegments = nullptr;
    wxTextCtrl* lengthEdits[4] = {};
    wxButton* okButton = nullptr;
    std::array<std::unique_ptr<wxMetricInputCollection>, 4> lengths;
    wxRect preview;
};

// The default size of a new object inside `parent`, in whole units.
int DefaultNewObjectSize(const PortalShape* parent);

// Runs the dialog modally for a new object inside `parent`; the user's
// choice is left in the document's new-poly-object parameters.
void RunNewPolyObjectDialog(CEditorDocument* document, PortalShape* parent);
// What the host asks when it makes a poly object: the dialog by default;
// tests without a display answer it themselves.
using NewPolyObjectAsker = void (*)(CEditorDocument* document, PortalShape* parent);
inline NewPolyObjectAsker AskNewPolyObject = &RunNewPolyObjectDialog;

} // namespace tarvik
