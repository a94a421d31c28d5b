#pragma once
// Pane 3 ("Lights"): the interior and exterior light lists of the selected
// shape. Lights are added, removed or replaced by the default set; the chosen
// light's type, three colours, range and attenuations are edited here and its
// position by a drag in the 3D view while this pane is active. Each change
// shows at once and is saved with the shape.
#include "world/editor/panels/metric_input.h"
#include "world/editor/panels/panel_factory.h"

#include <memory>

class wxChoice;
class wxListBox;
class wxTextCtrl;

namespace tarvik {

class PortalShape;
struct LightParameters;

class wxLightEditorDialog : public wxFormPanel {
public:
    wxLightEditorDialog(wxWindow* parent, CEditorDocument* document);
    ~wxLightEditorDialog() override;

    void UpdateFromShape();
    void OnPaneActivated() override { UpdateFromShape(); }

private:
    PortalShape* Selection() const;
    void Changed();
    void ChooseColour(int which);
    void ApplyAttenuation(int which);

    CEditorDocument* document;
    bool updating = false;
    wxChoice* side = nullptr;
    wxListBox* list = nullptr;
    wxChoice* type = nullptr;
    wxTextCtrl* attenuation[3] = {};
    std::unique_ptr<wxMetricInputEdit> range;
    const PortalShape* shownShape = nullptr; // compared only, never followed
};

} // namespace tarvik
