#include "world/editor/panels/pick_panels.h"

#include "engine/scene/scene_nodes.h"
#include "world/editor/editor_document.h"
#include "world/editor/output_window.h"
#include "world/model/portal_shape.h"

#include <wx/button.h>

namespace tarvik {

namespace {

// The perspective view hides every overlay; the highlighted shape's own
// stays shown there, so that the highlight is seen in both views.
void ShowHighlight(PortalShape& shape, bool on, const CEditorDocument* document)
{
    shape.highlighted = on;
    shape.Rebuild();
    if (!shape.overlayNode)
        return;
    const bool perspective = document && document->outputWindow && document->outputWindow->GetActiveView() == 1;
    shape.overlayNode->hidden = perspective && !on;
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
        ShowHighlight(*shape, false, document);
    highlighted.Attach(item);
    if (auto* shape = dynamic_cast<PortalShape*>(item))
        ShowHighlight(*shape, true, document);
}

void wxPickItemDialog::SelectHighlightedItem()
{
    if (document && document->hostWindow)
        document->hostWindow->Enable(true);
    auto* shape = dynamic_cast<PortalShape*>(highlighted.GetItem());
    SimObjBase* object = shape ? shape->GetSimObject() : nullptr;
    if (object && SelectProgramObject)
        SelectProgramObject(object);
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
