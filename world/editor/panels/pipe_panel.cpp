/*
 * Shows the selected pipe in the pane's controls and writes edits back to it. The pipe is looked
 * up from the document's selection at each event and is not stored. An edit changes one field and
 * then goes through Changed, which rebuilds the pipe, redraws the view and ends in UpdateControls.
 * The updating flag marks the time when the panel itself fills the controls, so that events from
 * its own writes are not taken for user input.
 */
#include "world/editor/panels/pipe_panel.h"

#include "world/editor/editor_document.h"
#include "world/editor/editor_host.h"
#include "world/editor/length_unit.h"
#include "world/editor/output_window.h"
#include "world/model/portal_pipe.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace tarvik {

// Null while there are no panes, when the pane is not there, or when it holds another kind of
// panel.
wxPipesDialog* PipesPanel()
{
    PaneManager* panes = EditorPanes();
    wxToolWindow* pane = panes ? panes->FindPane(PanePipes) : nullptr;
    return pane ? dynamic_cast<wxPipesDialog*>(pane->panel) : nullptr;
}

wxPipesDialog::wxPipesDialog(wxWindow* parent, CEditorDocument* document)
    : wxFormPanel(parent, "ID_EDITOR3D_PIPES_DIALOG"), document(document)
{
    radius = std::make_unique<wxMetricInputEdit>(document, Find<wxTextCtrl>("ID_EDITOR3D_PIPES_RADIUS_EDIT"),
                                                 Find<wxStaticText>("ID_EDITOR3D_PIPES_RADIUS_UNIT"));
    points = Find<wxListCtrl>("ID_EDITOR3D_PIPES_POINTS_LISTCTRL");
    smooth = Find<wxCheckBox>("ID_EDITOR3D_PIPES_SMOOTH_CHECK");
    complexity = Find<wxSpinCtrl>("ID_EDITOR3D_PIPES_COMPLEXITY_SPIN");
    remove = Find<wxButton>("ID_EDITOR3D_PIPES_REMOVE_BUTTON");
    // Columns are added only when the form brought none, otherwise they would appear twice.
    if (points && points->GetColumnCount() == 0) {
        points->InsertColumn(0, "#", wxLIST_FORMAT_LEFT, 30);
        points->InsertColumn(1, "x", wxLIST_FORMAT_RIGHT, 64);
        points->InsertColumn(2, "y", wxLIST_FORMAT_RIGHT, 64);
        points->InsertColumn(3, "z", wxLIST_FORMAT_RIGHT, 64);
        points->InsertColumn(4, "radius", wxLIST_FORMAT_RIGHT, 64);
    }
    if (complexity)
        complexity->SetRange(0, 29);
    BindControl(wxEVT_LIST_ITEM_SELECTED, "ID_EDITOR3D_PIPES_POINTS_LISTCTRL",
                [this](wxListEvent& event) { OnPointChosen(event); });
    // Only a field with the focus is being typed in. Text changes that come from elsewhere, such
    // as UpdateControls showing another point's radius, must not be written to the pipe.
    radius->OnChange([this] {
        if (radius->Edit() && radius->Edit()->HasFocus())
            ApplyRadius();
    });
    BindControl(wxEVT_CHECKBOX, "ID_EDITOR3D_PIPES_SMOOTH_CHECK", [this](wxCommandEvent& event) {
        if (PortalPipe* pipe = Pipe(); pipe && !updating) {
            pipe->smooth = event.IsChecked();
            Changed(*pipe);
        }
    });
    BindControl(wxEVT_SPINCTRL, "ID_EDITOR3D_PIPES_COMPLEXITY_SPIN", [this](wxSpinEvent& event) {
        if (PortalPipe* pipe = Pipe(); pipe && !updating) {
            // The same limits as the control's range, so the pipe never gets a value from here
            // that the control could not show.
            pipe->complexity = std::clamp(event.GetPosition(), 0, 29);
            Changed(*pipe);
        }
    });
    BindControl(wxEVT_BUTTON, "ID_EDITOR3D_PIPES_REMOVE_BUTTON", [this](wxCommandEvent&) {
        if (PortalPipe* pipe = Pipe()) {
            RemoveSelectedPipePoint(*pipe, TheEditorHost.outputWindow);
            Changed(*pipe);
        }
    });
}

wxPipesDialog::~wxPipesDialog() = default;

PortalPipe* wxPipesDialog::Pipe() const
{
    return document ? dynamic_cast<PortalPipe*>(document->selectedItem) : nullptr;
}

// The pipe is brought up to date first, then the selection and the view that show it, and the
// controls last, so that they read the final state.
void wxPipesDialog::Changed(PortalPipe& pipe)
{
    pipe.Refresh();
    pipe.UpdateBoundingBox();
    pipe.Rebuild();
    if (document)
        document->UpdateSelection(&pipe);
    if (wxOutputWnd* output = TheEditorHost.outputWindow)
        output->Refresh(false);
    UpdateControls();
}

void wxPipesDialog::OnPointChosen(wxListEvent& event)
{
    PortalPipe* pipe = Pipe();
    if (!pipe || updating)
        return;
    const long i = event.GetIndex();
    // Row numbers equal path indices, because UpdateControls fills the rows in path order. An
    // index past the path is ignored.
    if (i < 0 || static_cast<size_t>(i) >= pipe->path.size())
        return;
    pipe->selectedPoint = static_cast<int32_t>(i);
    pipe->Rebuild();
    if (wxOutputWnd* output = TheEditorHost.outputWindow)
        output->Refresh(false);
    UpdateControls();
}

void wxPipesDialog::ApplyRadius()
{
    PortalPipe* pipe = Pipe();
    float value = 0.0f;
    // The index is checked before it is used below. Typing "0.5" passes through "0" and "0.",
    // which both read as zero and are refused; only the full text reaches the pipe. The negated
    // comparison would refuse NaN too.
    if (!pipe || updating || pipe->selectedPoint < 0 || static_cast<size_t>(pipe->selectedPoint) >= pipe->path.size() ||
        !radius->TryGetValue(value) || !(value > 0.0f))
        return;
    pipe->path[static_cast<size_t>(pipe->selectedPoint)].radius = value;
    Changed(*pipe);
}

void wxPipesDialog::UpdateControls()
{
    PortalPipe* pipe = Pipe();
    updating = true;
    const bool have = pipe != nullptr;
    // The selected point may be negative or past the end of the path, so the index is tested
    // before any use.
    const bool chosen = have && pipe->selectedPoint >= 0 && static_cast<size_t>(pipe->selectedPoint) < pipe->path.size();
    radius->Enable(chosen);
    if (smooth) {
        smooth->Enable(have);
        smooth->SetValue(have && pipe->smooth);
    }
    if (complexity) {
        complexity->Enable(have);
        complexity->SetValue(have ? pipe->complexity : 0);
    }
    // A lone point cannot be removed, so the button is off for it.
    if (remove)
        remove->Enable(chosen && pipe->path.size() > 1);
    // A field being typed in is left alone: Changed leads here after every accepted keystroke, and
    // a rewrite would disturb the text and the cursor.
    if (chosen && (!radius->Edit() || !radius->Edit()->HasFocus()))
        radius->SetValue(pipe->path[static_cast<size_t>(pipe->selectedPoint)].radius);
    if (points) {
        const long count = have ? static_cast<long>(pipe->path.size()) : 0;
        // Rows are reused and only the surplus goes, from the end: when a path shrinks from five
        // points to three, rows 4 and 3 are deleted.
        while (points->GetItemCount() > count)
            points->DeleteItem(points->GetItemCount() - 1);
        for (long i = 0; i < count; ++i) {
            const PipePoint& p = pipe->path[static_cast<size_t>(i)];
            // Path positions are in the pipe's own frame and are shown in world coordinates; the
            // radius is shown as stored.
            const Vec3 world = TransformCoord(p.position, pipe->GetWorldMatrix());
            if (i >= points->GetItemCount())
                points->InsertItem(i, wxString());
            points->SetItem(i, 0, wxString::Format("%ld", i + 1));
            points->SetItem(i, 1, FormatLength(world.x));
            points->SetItem(i, 2, FormatLength(world.y));
            points->SetItem(i, 3, FormatLength(world.z));
            points->SetItem(i, 4, FormatLength(p.radius));
            // Selecting a row sends the same event as a click, which OnPointChosen drops because
            // updating is still set.
            points->SetItemState(i, i == pipe->selectedPoint ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
        }
    }
    updating = false;
}

} // namespace tarvik
