#pragma once
// Pane 0 ("Main"): what every selected shape has: its simulation object's
// name, whether it is shown, whether it takes its parent's lights, its depth
// bias and its pivot; a process area also divides its height among its child
// areas from here. Each change applies at once and is saved with the shape.
#include "world/editor/panels/metric_input.h"
#include "world/editor/panels/panel_factory.h"

#include <memory>

class wxCheckBox;
class wxSpinCtrl;
class wxTextCtrl;

namespace tarvik {

class PortalProcessArea;
class PortalShape;

// The number of process areas right below the area: the storeys it holds.
int32_t CountChildAreas(const PortalProcessArea& area);
// Divides the area into as many storeys as it has child areas and shows the
// result; false when it has none.
bool DivideIntoChildStoreys(PortalProcessArea& area, CEditorDocument* document);

class wxMainDialog : public wxFormPanel {
public:
    wxMainDialog(wxWindow* parent, CEditorDocument* document);
    ~wxMainDialog() override;

    void UpdateFromShape();
    void OnPaneActivated() override { UpdateFromShape(); }

private:
    PortalShape* Selection() const;
    void ApplyPivot();
    void Changed(PortalShape& shape);

    CEditorDocument* document;
    bool updating = false;
    wxTextCtrl* name = nullptr;
    wxCheckBox* shown = nullptr;
    wxCheckBox* parentLights = nullptr;
    wxSpinCtrl* depthBias = nullptr;
    std::unique_ptr<wxMetricInputEdit> pivot[3];
};

} // namespace tarvik
