#include "world/editor/panels/pick_panels.h"

#include "world/editor/editor_document.h"
#include "world/editor/editor_host.h"
#include "world/model/portal_shape.h"

#include <wx/button.h>

namespace tarvik {

namespace {

// The overlay draws a highlighted shape's footprint green (in the top view,
// which shows the overlays).
void ShowHighlight(PortalShape& shape, bool on)
{
    shape.highlighted = on;
    shape.Rebuild();
}

} // namespace

wxPickItemDialog::wxPickItemDialog(wxWindow* parent, CEditorDocument* document)
    : wxFormPanel(parent, "ID_EDITOR3D_PICK_DIALOG"), document(document)
{
    BindControl(wxEVT_BUTTON, "ID_EDITOR3D_PICK_SELECT_BUTTON", [this](wxCommandEvent&) { SelectHighlightedItem(); });
}

wxPickItemDialog::~wxPickItemDialog()
{
    // The scene may be on its way out: only the flag goes back.
    if (auto* shape = dynamic_cast<PortalShape*>(highlighted.GetItem()))
        shape->highlighted = false;
}

void wxPickItemDialog::SetHighlightedItem(EngineItem* item)
{
    EngineItem* old = highlighted.GetItem();
    if (old == item)
        return;
    if (auto* shape = dynamic_cast<PortalShape*>(old))
        ShowHighlight(*shape, false);
    highlighted.Attach(item);
    if (auto* shape = dynamic_cast<PortalShape*>(item))
        ShowHighlight(*shape, true);
}

void wxPickItemDialog::SelectHighlightedItem()
{
    if (document && document->hostWindow)
        document->hostWindow->Enable(true);
    auto* shape = dynamic_cast<PortalShape*>(highlighted.GetItem());
    SimObjBase* object = shape ? shape->GetSimObject() : nullptr;
    if (object && SelectProgramObject)
        SelectProgramObject(object);
    // The program keeps only the objects it can show in 2D (a plain item such
    // as a stairway or a pipe it refuses); the 3D selection takes any shape.
    if (shape)
        TheEditorHost.SelectItem(shape, true);
}

wxGetWalkPositionDialog::wxGetWalkPositionDialog(wxWindow* parent, CEditorDocument* document)
    : wxFormPanel(parent, "ID_EDITOR3D_GET_WALK_POSITION_DIALOG"), document(document)
{
    // Cancel leaves the walk-position mode without a walk; the mode's pane
    // goes with it.
    BindControl(wxEVT_BUTTON, "ID_EDITOR3D_GET_WALK_POSITION_CANCEL_BUTTON", [this](wxCommandEvent&) {
        if (this->document && this->document->GetMode() == ModeGetWalkPosition)
            this->document->SetMode(ModeDefault);
    });
}

} // namespace tarvik
