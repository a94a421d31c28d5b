#pragma once
// Pane 4: positions, turns and sizes the selected shape. Positions and
// dimensions are typed in the current length unit.
#include "world/editor/panels/metric_input.h"
#include "world/editor/panels/panel_factory.h"

#include <memory>

class wxCheckBox;
class wxStaticText;

namespace tarvik {

class PortalShape;

// A drag in the 3D view turns only in steps of 15 degrees.
inline bool Rotate15DegreesOnly = false;
// The drag rotation gathered towards the next 15-degree step.
inline float AccumulatedDragRotation = 0.0f;
// Position changes take the shape's children along.
inline bool ApplyPositionOnChildren = false;

class wxPlacementDialog : public wxFormPanel {
public:
    wxPlacementDialog(wxWindow* parent, CEditorDocument* document);
    ~wxPlacementDialog() override;

    // Re-reads the selection into the controls.
    void UpdateFromSelection();
    void DisableDimensions();
    void UpdateNote();
    // While the pane is active the axes stand on the selection.
    void OnPaneActivated() override;
    void OnPaneDeactivated() override;

    void ApplyPosition();
    void ApplyDimension1();
    void ApplyDimension2();
    void ApplyHeight();

private:
    void UpdateModeChecks();
    void SetMode(int mode);
    PortalShape* Selection() const;
    void ShowDimension(int index, const char* label, bool shown);

    CEditorDocument* document;
    bool updating = false;
    bool active = false;
    std::unique_ptr<wxMetricInputEdit> dimensions[3];
    std::unique_ptr<wxMetricInputEdit> positions[3];
    wxStaticText* dimensionLabels[3] = {};
    wxCheckBox* adjustParent = nullptr;
};

} // namespace tarvik
