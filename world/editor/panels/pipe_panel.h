#pragma once
// Pane 11: the selected pipe's path points (each with its radius), its
// shading and the number of points around the tube. Every change rebuilds
// the pipe at once; the points are added and moved with the mouse (the pipe
// tool of mode 9).
#include "world/editor/panels/metric_input.h"
#include "world/editor/panels/panel_factory.h"

#include <memory>

class wxButton;
class wxCheckBox;
class wxListCtrl;
class wxListEvent;
class wxSpinCtrl;

namespace tarvik {

class PortalPipe;
class wxOutputWnd;

class wxPipesDialog : public wxFormPanel {
public:
    wxPipesDialog(wxWindow* parent, CEditorDocument* document);
    ~wxPipesDialog() override;

    // The controls follow the selected pipe and its selected point.
    void UpdateControls();
    void OnPaneActivated() override { UpdateControls(); }

private:
    PortalPipe* Pipe() const;
    void OnPointChosen(wxListEvent& event);
    void ApplyRadius();
    void Changed(PortalPipe& pipe);

    CEditorDocument* document;
    std::unique_ptr<wxMetricInputEdit> radius;
    wxListCtrl* points = nullptr;
    wxCheckBox* smooth = nullptr;
    wxSpinCtrl* complexity = nullptr;
    wxButton* remove = nullptr;
    bool updating = false;
};

// The pipes pane, when it exists.
wxPipesDialog* PipesPanel();

// Removes the pipe's selected point, unless it is the last one (a pipe keeps
// at least one point, as its record does); the hint says why when owner is given.
bool RemoveSelectedPipePoint(PortalPipe& pipe, wxOutputWnd* owner);

} // namespace tarvik
