#pragma once
// Panes 1 and 2: the material and the texture placement of the selected
// shape's faces. In stairway mode (pane 2) the side choice lists the
// stairway's nine surfaces.
#include "world/editor/panels/metric_input.h"
#include "world/editor/panels/panel_factory.h"

#include <functional>
#include <memory>

class wxChoice;
class wxStaticText;
class wxTextCtrl;

namespace tarvik {

class INT_EXT_FACE_TEX_INFO;
class PortalShape;
class PortalStairway;

// The face side the panel edits outside stairway mode: 0 interior, 1 exterior.
inline int TextureSide = 0;

extern const char* const TextureSideEntries[2];
extern const char* const StairwaySurfaceEntries[9];

// The records a texture value of the edited side goes to: both sides of a
// ground, every wall (and for a poly object its top and bottom) while the
// sides count as one face, else the shape's current face record.
void ForEachEditedTextureRecord(PortalShape* shape, const std::function<void(INT_EXT_FACE_TEX_INFO&)>& visit);

class wxTextureDialog : public wxFormPanel {
public:
    wxTextureDialog(wxWindow* parent, CEditorDocument* document, bool stairMode);
    ~wxTextureDialog() override;

    // Re-reads the selection into every control.
    void UpdateFromShape();
    // Stairway mode: the side choice lists the stairway's surfaces.
    void SetShape(PortalStairway* stairway);
    void OnPaneActivated() override { UpdateFromShape(); }

    // The "Fit" button; named apart from wxWindow::Fit, which sizers call.
    void FitTexture();
    // Writes a length (isLength) or a shift, along U or V, where the shape keeps it.
    void SetPlacementValue(int side, float value, bool isLength, bool isU);
    // "+" and "-": the length scaled, or stepped by a tenth of the record's axis.
    void StepLength(bool isU, bool increase);
    void ChooseMaterial();

private:
    PortalShape* Selection() const;
    // The records a value goes to, for the side being edited.
    template <class Visit>
    void ForEachRecord(Visit visit);
    void OnTargetChoice();
    void OnRotation();

    CEditorDocument* document;
    bool stairMode;
    bool updating = false;
    std::unique_ptr<wxMetricInputEdit> lengthU, lengthV, shiftU, shiftV;
    wxChoice* target = nullptr;
    wxStaticText* materialName = nullptr;
    wxTextCtrl* rotation = nullptr;
};

} // namespace tarvik
